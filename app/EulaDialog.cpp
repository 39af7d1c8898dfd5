/*
 * Shows the licence agreement in a read-only text box above a quit and an accept button, and
 * separately draws a splash picture. The dialog's constructor splits the embedded text into lines
 * and turns a leading marker into bold type. A click ends the modal state of whichever component
 * is modal at that moment, with 1 for accept and 0 for quit, so the buttons act only while
 * something is modal. The splash shares its picture through the image cache and draws it again
 * when the cache has none.
 */
#include "app/EulaDialog.h"

#include "services/Globals.h"
#include "services/Translation.h"
#include "document/Document.h"

namespace
{
// A line that starts with /b is shown in bold, the whole line and no further. The line breaks of
// this raw string are those of the text box, so the first line follows the opening bracket
// directly to leave no empty line above the title.
const char* const agreementText = R"(/bSonavert End-User Licence Agreement
Please read this agreement before you use Sonavert. By choosing Accept you agree to its terms.
/b1. The licence
Tavrik grants you a personal, non-exclusive licence to install and use Sonavert for teaching and learning music.
You may install the program on the computers you use for your own study or for the classes you teach.
/b2. What you may not do
You may not copy the program for others, except as this agreement allows.
You may not sell, rent or lend the program, or remove its notices.
You may not pass the program off as your own work.
/b3. Your documents
You are responsible for the rights to the music you import into a document.
The assignments, scores and answers you write remain yours.
Sonavert stores them only where you save them, and in the queue of grade reports waiting to be sent.
/b4. The course server
When you sign in, your grade reports and the documents you upload are sent to the course server of your teacher.
Your user name and an enciphered password are kept in the program's settings file on this computer.
/b5. Privacy
The program asks the course server for its time so that due dates are kept.
Sonavert records in its log what it does, so that faults can be found; the log stays on this computer.
The log is sent to nobody unless you save it and send it yourself.
/b6. Updates
Installing an update replaces the program; your settings and documents are kept.
Tavrik may offer new versions of the program; this agreement covers them unless they come with their own.
/b7. Ownership
The program, its typefaces, its pictures and its example scores belong to Tavrik and its licensors.
The example scores are included for study and may not be published on their own.
/b8. No warranty
Check the findings of the theory engine against your own judgement.
The program is provided as it is, without any warranty.
Tavrik does not promise that the program is free of faults or that its analyses are right in every case.
A teacher remains responsible for the grades given to students.
/b9. Limitation of liability
Tavrik is not liable for lost work, lost data or any other loss that comes from using the program.
Keep copies of the documents that matter to you.
/b10. Ending the licence
Your documents are yours to keep after the licence ends.
The licence ends when you stop using the program and remove it.
It also ends when you break its terms; you must then remove the program.
/b11. Students
A student who is under age uses the program with the consent of a parent, a guardian or the school.
Grades shown by the program are those the assignment and the teacher's settings give.
/b12. The whole agreement
The law of the country in which you obtained the program governs this agreement.
This is the whole agreement between you and Tavrik about the program.
If a part of it cannot be enforced, the rest stays in force.
Choose Accept to agree and go on, or Quit Application to leave without using the program.
Thank you for choosing Sonavert.
Tavrik)";

// Used here as a cache key: its hash is what getPicture looks up and stores under.
const juce::String splashCacheName = "res/artwork/sonavertsplash.png";
} // namespace

// The lines still carry their /b markers; the constructor strips them.
juce::StringArray EulaDialog::getAgreementLines()
{
  return juce::StringArray::fromLines(agreementText);
}

EulaDialog::EulaDialog(Document& document) : DocumentHandler(document, document.getGlobals())
{
  setVisible(true);
  text.setMultiLine(true, true);
  text.setReadOnly(true);
  text.setScrollbarsShown(true);
  addAndMakeVisible(text);
  quitButton.setButtonText(translateKey("LabelQuitApplication"));
  acceptButton.setButtonText(translateKey("Accept"));
  addAndMakeVisible(quitButton);
  addAndMakeVisible(acceptButton);
  quitButton.addListener(this);
  acceptButton.addListener(this);

  const juce::Font regular("Helvetica", 10.0f, juce::Font::plain);
  const juce::Font bold("Helvetica", 10.0f, juce::Font::bold);
  text.setFont(regular);
  // Follows the font last set, so that setFont is called only where the style changes. It affects
  // text inserted afterwards and leaves earlier lines as they are.
  bool isBold = false;
  for (juce::String line : getAgreementLines())
  {
    if (line.startsWith("/b"))
    {
      if (!isBold)
        text.setFont(bold);
      isBold = true;
      // "/b1. The licence" becomes "1. The licence".
      line = line.substring(2);
    }
    else if (isBold)
    {
      text.setFont(regular);
      isBold = false;
    }
    text.insertTextAtCaret(line + "\n");
    text.moveCaretToEnd();
  }
  // The reader starts at the title.
  text.moveCaretToTop(false);
  // Comes last because it calls resized, which places the children added above.
  setSize(408, 208);
}

EulaDialog::~EulaDialog()
{
  quitButton.removeListener(this);
  acceptButton.removeListener(this);
}

void EulaDialog::resized()
{
  const int w = getWidth(), h = getHeight();
  // The 48 pixels are 8 above the text, 8 below it, 24 for the buttons and 8 under them. At 408 by
  // 208 the text is 392 by 160 and the buttons stand at x 104 and 208, y 176.
  text.setBounds(8, 8, w - 16, h - 48);
  quitButton.setBounds((w - 200) / 2, text.getBottom() + 8, 96, 24);
  acceptButton.setBounds(quitButton.getRight() + 8, quitButton.getY(), 96, 24);
}

void EulaDialog::buttonClicked(juce::Button* button)
{
  const juce::ScopedLock hold(getGlobals().lock);
  // The modal component may be a window around this dialog, so it is asked for rather than assumed
  // to be this one.
  juce::Component* modal = juce::Component::getCurrentlyModalComponent();
  if (modal == nullptr)
    return;
  if (button == &acceptButton)
  {
    // Set before the modal state ends, so whoever handles the result finds it true already.
    // Quitting leaves it untouched.
    accepted = true;
    modal->exitModalState(1);
  }
  else if (button == &quitButton)
    modal->exitModalState(0);
}

SonavertSplash::SonavertSplash(int width, int height)
{
  setVisible(true);
  setAlwaysOnTop(true);
  setSize(width, height);
}

juce::Image SonavertSplash::getPicture()
{
  // A miss gives an invalid image, which leads on to the drawing below.
  juce::Image picture = juce::ImageCache::getFromHashCode(splashCacheName.hashCode64());
  if (picture.isValid())
    return picture;
  // A light ground with the product's name.
  picture = juce::Image(juce::Image::RGB, 1616, 1000, true);
  juce::Graphics g(picture);
  g.fillAll(juce::Colour(245, 248, 250));
  g.setColour(juce::Colour(60, 60, 70));
  g.setFont(juce::Font(juce::Font::getDefaultSerifFontName(), 220.0f, juce::Font::plain));
  // The box spans rows 300 to 700, which centres the name on the middle of the 1000 rows.
  g.drawText("Sonavert", juce::Rectangle<int>(0, 300, 1616, 400), juce::Justification::centred);
  juce::ImageCache::addImageToCache(picture, splashCacheName.hashCode64());
  return picture;
}

void SonavertSplash::paint(juce::Graphics& g)
{
  const juce::Image picture = getPicture();
  // Keeps the picture's proportions inside a 50 pixel margin: a 908 by 600 component leaves 808 by
  // 500, exactly half scale.
  g.drawImage(picture, juce::Rectangle<float>(50.0f, 50.0f, float(getWidth() - 100), float(getHeight() - 100)),
              juce::RectanglePlacement::centred);
}

void SonavertSplash::resized()
{
  // Each change of size puts the splash back at the origin; a move alone does not call resized, so
  // this cannot recurse.
  setTopLeftPosition(0, 0);
}
