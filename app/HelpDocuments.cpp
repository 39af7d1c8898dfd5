/*
 * Builds the program's own documents by appending text boxes, spaces and embedded images from top
 * to bottom. ShowAboutBox asks the Globals for a document of its own, while MakeQuickStart fills
 * the one its caller passes. Each names its document first and marks it unchanged last, after
 * everything has been added. The About box's pictures are encoded in memory, so no image file is
 * read here.
 */
#include "app/HelpDocuments.h"
#include "app/DocumentBuilder.h"
#include "app/EulaDialog.h"
#include "app/SonavertApplication.h"
#include "services/Globals.h"
#include "services/Links.h"
#include "services/Translation.h"
#include "document/Document.h"
#include "document/Page.h"
#include "document/ShellServices.h"

#include <juce_graphics/juce_graphics.h>

namespace
{
const lumo::Color grey = builderColour(128, 128, 128);

TextStyle noticeStyle()
{
  return WithTextColor(MakeCentred(MakeBold(makeDefaultTextStyle())), grey);
}

// The title is stored as the file path although no file stands behind it.
void nameDocument(Document& document, const juce::String& title)
{
  document.setFilePath(title);
  // A document without a window gets the path alone.
  if (WindowHost* window = document.getWindow())
    window->setName(title);
}
} // namespace

juce::MemoryBlock encodeSplashPicture()
{
  juce::MemoryBlock bytes;
  juce::MemoryOutputStream out(bytes, false);
  juce::PNGImageFormat().writeImageToStream(SonavertSplash::getPicture(), out);
  // The stream may grow the block beyond what was written, and flushing trims it to the exact
  // size. The stream's destructor trims too, but that may come after the returned block has been
  // formed.
  out.flush();
  return bytes;
}

juce::MemoryBlock encodeAboutPicture()
{
  // A blue-grey disc holding a white eighth note.
  juce::Image picture(juce::Image::RGB, 166, 167, true);
  {
    // The inner scope ends the Graphics before the picture is encoded, so that all drawing has
    // reached the image.
    juce::Graphics g(picture);
    g.fillAll(juce::Colours::white);
    g.setColour(juce::Colour(112, 149, 193));
    // Centred in the picture: 8 + 75 = 83 across and 8.5 + 75 = 83.5 down, half of 166 and 167.
    g.fillEllipse(8.0f, 8.5f, 150.0f, 150.0f);
    g.setColour(juce::Colours::white);
    juce::Path head;
    // Laid out around the origin so that the rotation tilts the head about its own centre before
    // it moves to (70, 115).
    head.addEllipse(-19.0f, -13.0f, 38.0f, 26.0f);
    g.fillPath(head, juce::AffineTransform::rotation(-0.35f).translated(70.0f, 115.0f));
    g.fillRect(84.0f, 38.0f, 6.0f, 76.0f);
    juce::Path flag;
    // Starts at the stem's top right corner (84 + 6 = 90, 38) and returns to the stem 20 pixels
    // lower, so closing the path runs along the stem's edge.
    flag.startNewSubPath(90.0f, 38.0f);
    flag.cubicTo(96.0f, 58.0f, 122.0f, 62.0f, 112.0f, 94.0f);
    flag.cubicTo(116.0f, 70.0f, 100.0f, 64.0f, 90.0f, 58.0f);
    flag.closeSubPath();
    g.fillPath(flag);
  }
  juce::MemoryBlock bytes;
  juce::MemoryOutputStream out(bytes, false);
  juce::JPEGImageFormat jpeg;
  jpeg.setQuality(0.9f);
  jpeg.writeImageToStream(picture, out);
  out.flush();
  return bytes;
}

juce::String makeAboutNotice(int year)
{
  // The sign is not ASCII, so its bytes need the UTF-8 wrapper; the space after them also ends the
  // hex escape.
  return juce::String(juce::CharPointer_UTF8("Copyright \xc2\xa9 ")) + juce::String(year) +
         " Tavrik. All rights reserved.\n" + "Sonavert is a trademark of Tavrik.\n";
}

void AddVersionInfo(Document& document)
{
  const Globals& globals = document.getGlobals();
  AddTextBox(document, "Version " + globals.version, WithTextColor(MakeCentred(MakeHeadingStyle()), grey));
  AddTextBox(document,
             "Build " + globals.build + " (Release)\n" + juce::SystemStats::getJUCEVersion() + "\n",
             WithTextColor(MakeBold(MakeCentred(makeDefaultTextStyle())), grey));
}

void ShowAboutBox(Globals& globals)
{
  // Without a document nothing is shown.
  Document* document = globals.createDocument();
  if (document == nullptr)
    return;
  nameDocument(*document, "About Sonavert");
  const juce::MemoryBlock splash = encodeSplashPicture();
  AddEmbeddedImage(*document, "res/artwork/sonavertsplash.png", splash.getData(), int(splash.getSize()), 1, 0.45);
  AddSpace(*document, 0.35);
  AddVersionInfo(*document);
  AddSpace(*document, 0.25);
  // Made once and used twice, as the text and as the small picture's name, so both carry the same
  // year.
  const juce::String notice = makeAboutNotice(juce::Time::getCurrentTime().getYear());
  AddTextBox(*document, notice, noticeStyle());
  AddSpace(*document, 0.5);
  const juce::MemoryBlock small = encodeAboutPicture();
  AddEmbeddedImage(*document, notice, small.getData(), int(small.getSize()), 1, 0.45);
  AddTextBox(*document, "Sonavert's development was supported in part by a grant for innovation in music education.",
             noticeStyle());
  document->setUnchanged();
}

void MakeQuickStart(Document& document)
{
  const juce::String title = translateKey("LabelSonavertQuickStart");
  nameDocument(document, title);
  // Without a page group the layout is skipped, but the text is still added.
  if (PageGroup* group = document.getPageGroup())
  {
    group->setLayout(1);
    group->setZoomFactor(0.6f);
    group->setPortrait(false);
  }
  // The same colour as the disc in encodeAboutPicture.
  const lumo::Color blueGrey = builderColour(112, 149, 193);
  AddTextBox(document, title, WithTextColor(MakeBold(MakeItalic(WithTextSize(MakeTitleStyle(), 32))), blueGrey));
  AddSpace(document, 0.3);
  const TextStyle body = WithTextSize(makeDefaultTextStyle(), 16);
  // Starting from a juce::String makes each + join text; only the first piece holds characters
  // beyond ASCII.
  const juce::String text =
      juce::String(juce::CharPointer_UTF8("\xe2\x86\x90 Click here to stream a short video on getting started (you'll "
                                          "need to be connected to the internet to watch the video).\n\n")) +
      "Congratulations, you are just three easy steps away from accessing our hosted courses and demo materials!\n\n" +
      "Step 1. Click on the Cloud icon in the top-left corner of this window.\n\n" +
      "Step 2. In the dialog that opens, type your account id (the e-mail address you registered with Tavrik) and "
      "your account password, then click the \"Sign In To Tavrik Cloud\" button at the bottom of the dialog. If you "
      "have no account, tick the \"Sign in as visitor\" checkbox and connect without an id or password.\n\n" +
      "Step 3. When the Cloud icon turns blue you can access instructional content under the Cloud menu located in "
      "Sonavert's main menu bar. If you are a student please start with the introductory README listed at the top of "
      "your course menu!";
  // The box is kept because the video is attached to it.
  FlowObject* bodyBox = AddTextBox(document, text, body);
  AttachVideo(document, bodyBox, links::quickStartVideo);
  AddSpace(document, 0.2);
  AddTextBox(document, "To learn more about Sonavert see the various HowTo documents in the Help menu.",
             MakeCentred(WithBackgroundColor(MakeBold(WithTextColor(body, builderColour(0, 128, 0))),
                                             builderColour(250, 250, 210))));
  document.setUnchanged();
}
