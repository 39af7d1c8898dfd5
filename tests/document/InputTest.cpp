/*
 * Checks the way from the framework's input to the document's events, and the drawing that goes
 * the other way. Key presses and modifier flags are translated by free functions and compared with
 * tables of expected values. The document tests then send typed text through a Content to handlers
 * pushed on the flow, and paint that Content into an image whose pixels are read back. Both
 * handlers of the painting test write to one shared list, which shows what input got through. The
 * last tests draw with PageGraphics alone, to fix how its upright coordinates fall on image rows
 * that count downwards.
 */
#include "tests/document/DocumentFixture.h"

#include "services/PageGraphics.h"
#include "document/Content.h"
#include "document/Page.h"
#include "document/Event.h"
#include "document/Flow.h"

#include <vector>

namespace
{
using juce::KeyPress;
using juce::ModifierKeys;

// The first three fields build the framework's key press; the last three are the event expected
// from it.
struct KeyCase
{
  int keyCode;
  int modifiers;
  juce::juce_wchar text;
  // A press becomes a Character carrying its text when the table has that text and neither Ctrl
  // nor Alt is held. Otherwise it is a Key carrying a code, with letters in upper case: Ctrl and
  // 'a' give Key 'A'.
  prim::int32 type, code;
  // Shift counts 1, Alt 4 and Ctrl 8, so all three together give 13.
  prim::int64 mods;
};

// On Linux the framework's command flag is the same as its Ctrl flag, so joining them changes
// nothing there. Where they differ, both still translate to 8.
const int shift = ModifierKeys::shiftModifier, ctrl = ModifierKeys::ctrlModifier | ModifierKeys::commandModifier,
          alt = ModifierKeys::altModifier;

// Keys as the framework reports them on Linux, and what the document sees.
const KeyCase keyCases[] = {
    {'x', 0, 'x', InputEvent::Character, 'x', 0},
    {'a', shift, 'A', InputEvent::Character, 'A', 1},
    {'a', ctrl, 'a', InputEvent::Key, 'A', 8},
    {'b', alt, 'b', InputEvent::Key, 'B', 4},
    {'z', ctrl | alt | shift, 'Z', InputEvent::Key, 'Z', 13},
    {KeyPress::backspaceKey, 0, 8, InputEvent::Key, 127, 0},
    {KeyPress::leftKey, 0, 0, InputEvent::Key, 0xF702, 0},
    {KeyPress::rightKey, 0, 0, InputEvent::Key, 0xF703, 0},
    {KeyPress::upKey, shift, 0, InputEvent::Key, 0xF700, 1},
    {KeyPress::downKey, ctrl, 0, InputEvent::Key, 0xF701, 8},
    {KeyPress::deleteKey, 0, 0, InputEvent::Key, 0xF728, 0},
    {KeyPress::homeKey, 0, 0, InputEvent::Key, 0xF729, 0},
    {KeyPress::endKey, shift, 0, InputEvent::Key, 0xF72B, 1},
    {KeyPress::escapeKey, 0, 27, InputEvent::Key, 27, 0},
    {KeyPress::returnKey, 0, 13, InputEvent::Key, 13, 0},
    {KeyPress::tabKey, shift, 9, InputEvent::Key, 9, 1},
    // AltGr sets no flag and produces its character.
    {'q', 0, '@', InputEvent::Character, '@', 0},
    // A character no loaded typeface has, and codes the document does not know.
    {0x20AC, 0, 0x20AC, InputEvent::Key, 0x20AC, 0},
    {0x12345678, alt, 0, InputEvent::Key, 0x12345678, 4},
    {-1, 0, 0, InputEvent::Key, -1, 0},
    {' ', 0, ' ', InputEvent::Character, ' ', 0},
};

// Holds the printable ASCII characters, 32 to 126. The texts 8, 9, 13 and 27 of Backspace, Tab,
// Return and Escape fall outside it, as does 0x20AC, and so those presses become Key events.
juce::Array<juce::juce_wchar> asciiTable()
{
  juce::Array<juce::juce_wchar> table;
  for (juce::juce_wchar c = 32; c < 127; ++c)
    table.add(c);
  return table;
}
} // namespace

TEST(KeyTranslation, LinuxKeysBecomeTheDocumentsKeys)
{
  const juce::Array<juce::juce_wchar> table = asciiTable();
  for (const KeyCase& k : keyCases)
  {
    const InputEvent e = keyEventFor(KeyPress(k.keyCode, ModifierKeys(k.modifiers), k.text), table);
    SCOPED_TRACE(k.keyCode);
    EXPECT_EQ(e.type, k.type);
    EXPECT_EQ(e.code, k.code);
    EXPECT_EQ(e.modifiers, k.mods);
  }
}

TEST(KeyTranslation, EveryModifierCombination)
{
  // Bit 2 (Control) never appears; the mouse buttons are 16 left, 32 middle,
  // 64 right whatever the framework's own flag values.
  const std::pair<int, prim::int64> flags[] = {{ModifierKeys::shiftModifier, 1},
                                               {ModifierKeys::ctrlModifier, 8},
                                               {ModifierKeys::commandModifier, 8},
                                               {ModifierKeys::altModifier, 4},
                                               {ModifierKeys::leftButtonModifier, 16},
                                               {ModifierKeys::middleButtonModifier, 32},
                                               {ModifierKeys::rightButtonModifier, 64}};
  // Each of the 7 bits of the counter switches one flag on, which makes 128 combinations. For
  // example, 5 sets bits 0 and 2, shift and command, and expects 1 + 8 = 9.
  for (int combination = 0; combination < 128; ++combination)
  {
    int raw = 0;
    prim::int64 expected = 0;
    for (int i = 0; i < 7; ++i)
      if ((combination & (1 << i)) != 0)
      {
        raw |= flags[i].first;
        // The bits are joined with OR because Ctrl and command share the value 8; adding them
        // would give 16, which stands for the left button.
        expected |= flags[i].second;
      }
    EXPECT_EQ(modifierBits(ModifierKeys(raw)), expected) << combination;
  }
}

TEST(KeyTranslation, CodePointSearch)
{
  juce::Array<juce::juce_wchar> table;
  EXPECT_FALSE(hasCodePoint(table, 'a'));
  // The entries go in ascending order. 0x1D11E does not fit in 16 bits, so code points have to be
  // compared whole.
  for (juce::juce_wchar c : {32, 65, 97, 233, 0x20AC, 0x1D11E})
    table.add(c);
  for (juce::juce_wchar c : {32, 65, 97, 233, 0x20AC, 0x1D11E})
    EXPECT_TRUE(hasCodePoint(table, c)) << int(c);
  // These values lie below the first entry, between two entries and above the last one.
  for (juce::juce_wchar c : {0, 31, 66, 234, 0x10FFFF})
    EXPECT_FALSE(hasCodePoint(table, c)) << int(c);
}

namespace
{
// A handler that paints a filled rectangle in its colour and records events.
class PaintingHandler : public Event
{
public:
  // The list is held by reference, so it must outlive every event sent to the handler.
  PaintingHandler(Document& document, juce::Colour colour, int x, std::vector<InputEvent>& seen)
      : Event(document), colour(colour), x(x), seen(seen)
  {
  }
  bool respond(const InputEvent& event) override
  {
    seen.push_back(event);
    return true;
  }
  void paint(PageGraphics& graphics) override
  {
    setGraphicsColour(graphics, colour, 1.0);
    graphics.fillRect({x, 0}, {10, 10});
  }

private:
  juce::Colour colour;
  int x;
  std::vector<InputEvent>& seen;
};

// The image starts out transparent, so a pixel with alpha 0 afterwards means that the content
// painted nothing there.
juce::Image paintContent(Content& content)
{
  juce::Image image(juce::Image::ARGB, content.getWidth(), content.getHeight(), true);
  juce::Graphics g(image);
  content.paint(g);
  return image;
}
} // namespace

TEST_F(DocumentTest, ContentPaintsItsHandlersFromTheBottomUp)
{
  Document& document = makeDocument();
  Content& content = *document.getContent();
  // The handlers' rectangles are 10 high and stand on the bottom, so in a height of 50 they cover
  // rows 40 to 49. Red takes columns 0 to 9 and blue 5 to 14: column 2 is red alone, column 7 is
  // where they overlap.
  content.setSize(100, 50);
  std::vector<InputEvent> seen;
  document.getFlow()->push(new PaintingHandler(document, juce::Colours::red, 0, seen), false);
  document.getFlow()->push(new PaintingHandler(document, juce::Colours::blue, 5, seen), false);
  // The page stands far off, so the Content's own background shows.
  document.getPageGroup()->workspaceOffset = {100000, 0};
  document.getPageGroup()->arrangePages();

  juce::Image image = paintContent(content);
  EXPECT_EQ(image.getPixelAt(50, 10), juce::Colour(235, 250, 250));
  // Upright coordinates: the rectangles stand on the bottom edge, the later
  // handler over the earlier one.
  EXPECT_EQ(image.getPixelAt(2, 45), juce::Colours::red);
  EXPECT_EQ(image.getPixelAt(7, 45), juce::Colours::blue);
  EXPECT_EQ(image.getPixelAt(2, 35), juce::Colour(235, 250, 250));

  // Nothing of the handlers while a timed assignment waits for its start,
  // and no input either.
  DocumentTestAccess::setStudentRole(document, true);
  DocumentTestAccess::setAssignmentTime(document, 600);
  image = paintContent(content);
  EXPECT_EQ(image.getPixelAt(50, 10).getAlpha(), 0);
  // The key counts as handled although no handler sees it.
  EXPECT_TRUE(content.keyPressed(KeyPress('x', ModifierKeys(), 'x')));
  content.insertTextAtCaret("abc");
  EXPECT_TRUE(seen.empty());
  // A time of 0 ends the waiting even though the student role stays set. The input sent meanwhile
  // is dropped, not held back: only the two characters typed next are counted below.
  DocumentTestAccess::setAssignmentTime(document, 0);

  // Typed text arrives one Character event per character, without modifiers.
  content.insertTextAtCaret(juce::String::fromUTF8("a\xc3\xa9"));
  // Three UTF-8 bytes make two characters. Two handlers are on the flow, yet there are two events
  // and not four, so each event reached just one of them.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].type, InputEvent::Character);
  EXPECT_EQ(seen[1].code, 0xE9);
}

TEST_F(DocumentTest, FrameStatisticsAreDrawnOverThePage)
{
  Document& document = makeDocument();
  Content& content = *document.getContent();
  content.setSize(400, 300);
  globals.showPaintStatistics = true;
  juce::Image image = paintContent(content);
  const double first = globals.firstPaintTime;
  EXPECT_GT(first, 0);
  paintContent(content);
  // Only the first paint sets the time; a later one must leave it alone.
  EXPECT_EQ(globals.firstPaintTime, first);
  // Faint red text near the top left of the view.
  bool reddish = false;
  // Glyph shapes depend on the font, so an area is searched instead of one pixel. Red has to
  // exceed green by more than 20, which neither white nor the background (235, 250, 250) can do.
  for (int y = 0; y < 80 && !reddish; ++y)
    for (int x = 20; x < 200 && !reddish; ++x)
      reddish = image.getPixelAt(x, y).getRed() > image.getPixelAt(x, y).getGreen() + 20;
  EXPECT_TRUE(reddish);
}

TEST(PageGraphics, UprightCoordinates)
{
  // Declared first so that it is destroyed last, after the component that needs the framework
  // running.
  const juce::ScopedJuceInitialiser_GUI gui;
  juce::Component component;
  component.setSize(100, 500);
  juce::Image image(juce::Image::ARGB, 100, 500, true);
  juce::Graphics g(image);
  PageGraphics graphics(component, g);

  g.setColour(juce::Colours::black);
  // In a height of 500, a rectangle 40 high standing at 20 covers rows 500 - 20 - 40 = 440 to 479.
  // The pixels read are two opposite corners and their neighbours just outside.
  graphics.fillRect({10, 20}, {30, 40});
  EXPECT_EQ(image.getPixelAt(10, 440).getAlpha(), 255);
  EXPECT_EQ(image.getPixelAt(39, 479).getAlpha(), 255);
  EXPECT_EQ(image.getPixelAt(10, 439).getAlpha(), 0);
  EXPECT_EQ(image.getPixelAt(40, 479).getAlpha(), 0);
  EXPECT_EQ(image.getPixelAt(10, 480).getAlpha(), 0);

  prim::Complex<double> p(3, 100);
  // The point passed in is changed as well as returned: y 100 becomes 500 - 100 = 400 in both.
  const prim::Complex<double> q = graphics.toScreen(p);
  EXPECT_EQ(p.y, 400);
  EXPECT_EQ(q.y, 400);

  // Alpha factor 0 draws nothing; 2 keeps an opaque colour opaque.
  setGraphicsColour(graphics, juce::Colours::blue, 0.0);
  graphics.fillRect({50, 0}, {10, 10});
  EXPECT_EQ(image.getPixelAt(55, 495).getAlpha(), 0);
  setGraphicsColour(graphics, juce::Colours::blue, 2.0);
  graphics.fillRect({50, 0}, {10, 10});
  EXPECT_EQ(image.getPixelAt(55, 495), juce::Colours::blue);
  const juce::Colour clipped = ClippedColour(1.5, -1, 0.5, 0.5);
  EXPECT_EQ(clipped.getRed(), 255);
  EXPECT_EQ(clipped.getGreen(), 0);
  // 0.5 * 255 is 127.5, and the fraction is cut off, not rounded up.
  EXPECT_EQ(clipped.getBlue(), 127);
}

TEST(PageGraphics, FillIconKeepsTheTableUprightFillIconAtMirrorsIt)
{
  const juce::ScopedJuceInitialiser_GUI gui;
  juce::Component component;
  component.setSize(100, 100);
  // A triangle with its point at the top of the design box (y down).
  const IconPathRecord triangle[] = {{'m', {500, 0}, {}, {}},  {'l', {1000, 1000}, {}, {}},
                                     {'l', {0, 1000}, {}, {}}, {'z', {}, {}, {}},
                                     {'0', {}, {}, {}}};
  // Size 100 in one call and factor 0.1 in the other both bring the 1000 unit design box to 100
  // pixels, so the images differ only in direction. Near the base the triangle reaches column 5;
  // near the point it is only a few pixels wide around column 50.
  juce::Image upright(juce::Image::ARGB, 100, 100, true), mirrored(juce::Image::ARGB, 100, 100, true);
  {
    juce::Graphics g(upright);
    g.setColour(juce::Colours::black);
    PageGraphics(component, g).fillIcon(triangle, {0, 0}, 100);
  }
  {
    juce::Graphics g(mirrored);
    g.setColour(juce::Colours::black);
    PageGraphics(component, g).fillIconAt(triangle, {0, 0}, 0.1);
  }
  // Upright: the point at the top, the base at the bottom.
  EXPECT_EQ(upright.getPixelAt(5, 97).getAlpha(), 255);
  EXPECT_EQ(upright.getPixelAt(5, 3).getAlpha(), 0);
  // Mirrored: the base at the top.
  EXPECT_EQ(mirrored.getPixelAt(5, 3).getAlpha(), 255);
  EXPECT_EQ(mirrored.getPixelAt(5, 97).getAlpha(), 0);
}
