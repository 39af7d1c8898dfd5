/*
 * Builds two panels for a document: a frame of 300 by 300 that centres an attachments menu, and a
 * key chooser with sixteen picture buttons, two mode toggles and an OK button. A click on a
 * picture or a toggle stores a key index or a mode, with 0 standing for no choice, and OK is
 * enabled only once both are set. OK combines the two into a key code and prints it to the
 * console. The pictures are drawn from typeface glyphs and shared through JUCE's image cache.
 */
#include "devmenus/OtherWidgets.h"

#include "document/Document.h"
#include "generatorpanels/GeneratorPanels.h"
#include "media/AttachmentsMenu.h"
#include "primitives/String.h"
#include "services/Globals.h"
#include "tonal/KeyCode.h"
#include "tonal/TextStyle.h"

namespace devmenus
{
AttachmentsMenuWidget::AttachmentsMenuWidget(Document& document) : DocumentHandler(document, document.getGlobals())
{
  setVisible(true);
  setSize(300, 300);
  menu = std::make_unique<AttachmentsMenu>(document);
  addAndMakeVisible(*menu);
  // Half of the free space goes on each side, so the menu needs its size before this line: a width
  // of 200 gives x = 50.
  menu->setTopLeftPosition((300 - menu->getWidth()) / 2, (300 - menu->getHeight()) / 2);
}

// Defined here because the header only declares AttachmentsMenu, and unique_ptr needs the complete
// type to delete it.
AttachmentsMenuWidget::~AttachmentsMenuWidget() = default;

namespace
{
constexpr int pictureWidth = 240, pictureHeight = 200;
// Staff geometry of the pictures: the top line's y and the distance of two
// lines.
constexpr float topLine = 60.0f, space = 20.0f;

// The staff steps below the top line (F5) at which the sharps and the flats
// of a treble-clef key signature stand, in order.
const int sharpSteps[7] = {0, 3, -1, 2, 5, 1, 4};
// A step is half the distance of two lines, counted downward. The first flat, step 4, stands on
// the middle line: y = 60 + 4 * 20 / 2 = 100.
const int flatSteps[7] = {4, 1, 5, 2, 6, 3, 7};

void drawGlyph(Globals& globals, juce::Graphics& g, int codePoint, juce::Rectangle<float> box)
{
  prim::int64 index = -1;
  const lumo::Typeface::Glyph* glyph = globals.typefaces.findGlyph(codePoint, 256, index);
  juce::DrawablePath drawable = makeGlyphDrawable(glyph, int(box.getWidth()), int(box.getHeight()));
  drawable.setFill(juce::Colours::black);
  drawable.drawAt(g, box.getX(), box.getY(), 1.0f);
}
} // namespace

int KeyChooser::keyIndexOfButton(int n)
{
  // Each row of eight starts with the empty signature. Button 3 gives 8 + 3 = 11, three sharps;
  // button 11 gives 8 - 3 = 5, three flats. Results run from 1 to 15, which leaves 0 free to mean
  // that no key is chosen.
  if (n <= 7)
    return 8 + n;
  return n == 8 ? 8 : 8 - (n - 8);
}

juce::Image KeyChooser::keySignaturePicture(Document& document, int index)
{
  // The cache serves the whole process, so the index is added to a fixed base to give each
  // signature its own entry.
  const juce::int64 hash = 0x6b6579736967LL + index;
  juce::Image cached = juce::ImageCache::getFromHashCode(hash);
  if (cached.isValid())
    return cached;
  juce::Image picture(juce::Image::ARGB, pictureWidth, pictureHeight, true);
  {
    // The inner block ends the drawing context before the picture is cached and returned.
    juce::Graphics g(picture);
    g.setColour(juce::Colours::black);
    for (int line = 0; line < 5; ++line)
      g.fillRect(juce::Rectangle<float>(8.0f, topLine + space * float(line) - 1.0f, 224.0f, 2.0f));
    // The heavy bar line closes the staff at the right.
    g.fillRect(juce::Rectangle<float>(220.0f, topLine - 1.0f, 12.0f, space * 4.0f + 2.0f));
    Globals& globals = document.getGlobals();
    // The treble clef reaches from above the staff to below it.
    drawGlyph(globals, g, 0xE050, {14.0f, topLine - 1.6f * space, 52.0f, 7.2f * space});
    // At most one of the two counts is above zero, and index 8 makes both zero. The loops stop at
    // seven because the step tables have seven entries.
    const int sharps = index > 8 ? index - 8 : 0, flats = index < 8 ? 8 - index : 0;
    for (int i = 0; i < sharps && i < 7; ++i)
    {
      const float y = topLine + float(sharpSteps[i]) * space / 2.0f;
      // The box is 2.8 spaces high and starts 1.4 above y, which centres the sharp on its step.
      // Step -1 gives y = 50, just above the top line.
      drawGlyph(globals, g, 0xE262, {76.0f + 19.0f * float(i), y - 1.4f * space, 17.0f, 2.8f * space});
    }
    for (int i = 0; i < flats && i < 7; ++i)
    {
      // A flat's bowl sits on its line or space, its stem rises above.
      const float y = topLine + float(flatSteps[i]) * space / 2.0f;
      drawGlyph(globals, g, 0xE260, {76.0f + 19.0f * float(i), y - 1.75f * space, 14.0f, 2.4f * space});
    }
  }
  juce::ImageCache::addImageToCache(picture, hash);
  return picture;
}

KeyChooser::KeyChooser(Document& document) : DocumentHandler(document, document.getGlobals())
{
  constexpr int cellWidth = 48, cellHeight = 40, x0 = 4, y0 = 0;
  setVisible(true);
  for (int n = 0; n < 16; ++n)
    addKeyButton(n, x0, y0, cellWidth, cellHeight);
  majorToggle = std::make_unique<juce::ToggleButton>("Major");
  minorToggle = std::make_unique<juce::ToggleButton>("Minor");
  for (juce::ToggleButton* toggle : {majorToggle.get(), minorToggle.get()})
  {
    // The group must differ from the 100 of the picture buttons: all are children of this
    // component, and with a shared id choosing a mode would clear the chosen key.
    toggle->setRadioGroupId(200);
    toggle->addListener(this);
    toggle->setSize(48, 19);
    addAndMakeVisible(toggle);
  }
  okButton = std::make_unique<juce::TextButton>("OK");
  okButton->setEnabled(false);
  okButton->addListener(this);
  okButton->setSize(40, 19);
  addAndMakeVisible(*okButton);

  const int width = 2 * x0 + 8 * cellWidth, row = 2 * cellHeight + 4;
  majorToggle->setTopLeftPosition((width - 2 * cellWidth - 8) / 2, row);
  minorToggle->setTopLeftPosition(majorToggle->getRight() + 8, row);
  okButton->setTopLeftPosition(width - 4 - okButton->getWidth(), row);
  setSize(width, row + 28);
}

KeyChooser::~KeyChooser()
{
  for (juce::ImageButton* button : keyButtons)
    button->removeListener(this);
  majorToggle->removeListener(this);
  minorToggle->removeListener(this);
  okButton->removeListener(this);
}

void KeyChooser::addKeyButton(int n, int x0, int y0, int cellWidth, int cellHeight)
{
  const juce::Image picture = keySignaturePicture(getDocument(), keyIndexOfButton(n));
  auto* button = new juce::ImageButton("Keysig" + juce::String(n));
  button->setImages(true, true, true, picture, 0.7f, juce::Colours::transparentBlack, picture, 1.0f,
                    juce::Colours::transparentBlack, picture, 1.0f, juce::Colour(0xff0000ff).withAlpha(0.8f), 0.0f);
  button->setBounds(x0 + (n % 8) * cellWidth, y0 + cellHeight * (n > 7 ? 1 : 0), cellWidth, cellHeight);
  button->setClickingTogglesState(true);
  button->setRadioGroupId(100);
  button->addListener(this);
  addAndMakeVisible(button);
  keyButtons.add(button);
}

void KeyChooser::paint(juce::Graphics& g)
{
  g.setColour(juce::Colours::white);
  // The height is 84 + 28 = 112, so the white ground ends at 80, the lower edge of the two picture
  // rows.
  g.fillRect(0, 0, getWidth(), getHeight() - 32);
}

void KeyChooser::buttonClicked(juce::Button* button)
{
  const juce::ScopedLock hold(getGlobals().lock);
  if (button == okButton.get())
  {
    key = menc::KeyCode::make(keyIndex, mode);
    prim::console << "KEY=" + prim::TextFromUTF8(menc::KeyCode::toString(key, menc::WordsStyle).utf8()) + "\n";
  }
  else if (button == majorToggle.get() || button == minorToggle.get())
    mode = short(button->getToggleState() ? (button == majorToggle.get() ? 1 : 6) : 0);
  else
  {
    // The constructor adds the buttons in order from 0 to 15, so the position in the array is n
    // itself. A button that is not found gives -1 and leaves the key index as it was.
    const int n = keyButtons.indexOf(dynamic_cast<juce::ImageButton*>(button));
    if (n >= 0)
      keyIndex = short(keyIndexOfButton(n));
  }
  // Runs after each click. A toggle that reports itself off sets the mode back to 0, which
  // disables OK again.
  okButton->setEnabled(keyIndex != 0 && mode != 0);
}
} // namespace devmenus
