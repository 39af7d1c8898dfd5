// Editing a text box in place: keys, typing, the mouse, the caret and
// highlight overlays, the clipboards and the undo steps of every edit.
#include "document/Annotation.h"
#include "document/Content.h"
#include "document/Flow.h"
#include "document/FlowBreaks.h"
#include "document/Page.h"
#include "document/TextBox.h"
#include "document/TextUndo.h"
#include "tests/document/DocumentFixture.h"
#include "tests/support/document/FlowTestAccess.h"

#include <cctype>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
using prim::planar::Vector;

constexpr int up = 0xF700, down = 0xF701, left = 0xF702, right = 0xF703, home = 0xF729, end = 0xF72B;
constexpr prim::int64 shift = 1, control = 2, option = 4, command = 8;

// Hand-made typefaces: at 72 points one em is one inch, every glyph half
// an inch wide. The regular face (key 0) is 1 inch high, the bold one (key
// 2) 1.5. Line feeds and tabs have no glyph. Boxes are 3 inches wide inside
// their insets: six characters to a line.
class TextEditTest : public DocumentTest
{
protected:
  TextEditTest()
  {
    // The X clipboard is shared by every test on the display: these tests
    // keep to the application's own.
    globals.systemClipboard = false;
    for (auto [key, height] : {std::pair<int, double>{0, 1.0}, {2, 1.5}})
    {
      lumo::Typeface* face = globals.typefaces.add(key);
      face->height = height;
      for (int code = ' '; code < 127; ++code)
      {
        auto* glyph = new lumo::Glyph;
        glyph->codePoint = code;
        glyph->advance = 0.5;
        face->glyphs.Add() = glyph;
      }
      face->sorted = false;
    }
  }

  TextBox& addBox(const juce::String& text)
  {
    TextStyle style = makeDefaultTextStyle();
    style.size = 72;
    style.width = 3 + 2 * style.getInset();
    auto* box = new TextBox(document, text, style);
    document.getFlow()->addObject(box);
    document.selectFlowObject(box);
    return *box;
  }

  void dispatch(const InputEvent& event) { document.getEventStack()->dispatch(event); }
  void key(int code, prim::int64 modifiers = 0) { dispatch(InputEvent(code, true, modifiers)); }
  void type(const juce::String& text)
  {
    for (auto p = text.getCharPointer(); !p.isEmpty();)
      dispatch(InputEvent(prim::int32(p.getAndAdvance()), false, 0));
  }

  // The workspace pixel of a point of the box in inches.
  prim::planar::IntVector pixel(const TextBox& box, double x, double y)
  {
    const FlowRegion& region = *box.regions[0];
    const Page* page = document.getPageGroup()->getPage(region.getPage());
    const double scale = globals.pixelsPerInch * document.getPageGroup()->getZoom();
    const prim::planar::IntVector at = region.getPixelPosition();
    return {page->positionInWorkspace.x + at.x + prim::int64(std::lround(x * scale)),
            page->positionInWorkspace.y + at.y + prim::int64(std::lround(y * scale))};
  }
  void press(const TextBox& box, double x, double y, int clicks = 1)
  {
    InputEvent down(pixel(box, x, y), InputEvent::MouseDown, InputEvent::LeftButton);
    down.clickCount = clicks;
    dispatch(down);
    InputEvent up(down.position, InputEvent::MouseUp, 0);
    up.mouseDownPosition = down.position;
    dispatch(up);
  }
  void drag(const TextBox& box, Vector from, Vector to)
  {
    const prim::planar::IntVector a = pixel(box, from.x, from.y), b = pixel(box, to.x, to.y);
    dispatch(InputEvent(a, InputEvent::MouseDown, InputEvent::LeftButton));
    InputEvent moved(b, InputEvent::MouseDrag, InputEvent::LeftButton);
    moved.mouseDownPosition = a;
    dispatch(moved);
    InputEvent up(b, InputEvent::MouseUp, 0);
    up.mouseDownPosition = a;
    up.wasDragged = true;
    dispatch(up);
  }

  const BlinkingCursor* caret() const
  {
    const Flow& flow = *document.getFlow();
    for (prim::count i = 0; i < flow.getAnnotationCount(); ++i)
      if (auto* cursor = dynamic_cast<const BlinkingCursor*>(flow.getAnnotation(i)))
        return cursor;
    return nullptr;
  }

  static juce::Array<TextCharacter> styled(const juce::String& text, prim::int32 key, double size)
  {
    juce::Array<TextCharacter> result;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
      TextCharacter c;
      c.code = prim::int32(p.getAndAdvance());
      c.style = key;
      c.size = size;
      result.add(c);
    }
    return result;
  }

  Document& document = makeDocument();
};

// Records where each glyph is drawn.
class DrawCounter : public lumo::Painter
{
public:
  void Paint(lumo::Portfolio&, lumo::Painter::Properties*) override {}
  void Draw(const lumo::Path& path, const prim::planar::Affine& affine) override
  {
    Transform(affine);
    transforms.push_back(GetTransform());
    Revert(1);
    (void)path;
  }
  using lumo::Painter::Draw;
  std::vector<prim::planar::Affine> transforms;
};

std::string run(const std::function<void()>& body)
{
  testing::internal::CaptureStdout();
  body();
  return testing::internal::GetCapturedStdout();
}

// One key sequence on a text from a caret index: the caret and selection
// it leaves. Lines of "abab\nabab\nabab" start at 0, 5 and 10.
struct KeyCase
{
  const char* name;
  const char* text;
  int start;
  std::vector<std::pair<int, prim::int64>> keys;
  int cursor;
  juce::Range<int> selection;
};

const char* const lines = "abab\nabab\nabab";

const KeyCase keyCases[] = {
    {"Shift+Left from a fresh place", "ab ab ab", 4, {{left, shift}}, 3, {3, 4}},
    {"then Shift+Right empties it", "ab ab ab", 4, {{left, shift}, {right, shift}}, 4, {-1, -1}},
    {"Shift+Left twice, Shift+Right", "ab ab ab", 4, {{left, shift}, {left, shift}, {right, shift}}, 3, {3, 4}},
    {"Shift+Left at the start", "ab", 0, {{left, shift}}, 0, {-1, -1}},
    {"Left over a selection goes to its start", "ab ab ab", 4, {{left, shift}, {left, shift}, {left, 0}}, 2, {-1, -1}},
    {"Right over a selection goes to its end", "ab ab ab", 4, {{left, shift}, {left, shift}, {right, 0}}, 4, {-1, -1}},
    {"two Shift+Up, then Shift+Down", lines, 12, {{up, shift}, {up, shift}, {down, shift}}, 7, {7, 12}},
    {"Shift+Down past the end of a selection", lines, 2, {{down, shift}, {down, shift}}, 12, {2, 12}},
    {"Up keeps the column", lines, 12, {{up, 0}, {up, 0}}, 2, {-1, -1}},
    {"Down keeps the column", lines, 1, {{down, 0}, {down, 0}}, 11, {-1, -1}},
    {"Up on the first line", lines, 2, {{up, 0}}, 2, {-1, -1}},
    {"Down on the last line", lines, 12, {{down, 0}}, 12, {-1, -1}},
    {"Up from the empty line after a final line feed", "ab\n", 3, {{up, 0}}, 0, {-1, -1}},
    {"Ctrl+Up", lines, 7, {{up, command}}, 0, {-1, -1}},
    {"Ctrl+Down", lines, 7, {{down, command}}, 14, {-1, -1}},
    {"Alt+Left inside the first word", "ab ab ab", 1, {{left, option}}, 0, {-1, -1}},
    {"Alt+Left stops at a word's end", "ab ab ab", 4, {{left, option}}, 2, {-1, -1}},
    {"Alt+Right stops at a word's end", "ab ab ab", 0, {{right, option}}, 2, {-1, -1}},
    {"Ctrl+Right on a line ending in a line feed", lines, 1, {{right, command}}, 5, {-1, -1}},
    {"Ctrl+Left", lines, 7, {{left, command}}, 5, {-1, -1}},
    {"Home", lines, 7, {{left, shift}, {home, 0}}, 5, {-1, -1}},
    {"End", lines, 7, {{left, shift}, {end, 0}}, 10, {-1, -1}},
    {"Ctrl+Home", lines, 7, {{left, shift}, {home, command}}, 0, {-1, -1}},
    {"Ctrl+End", lines, 7, {{left, shift}, {end, command}}, 14, {-1, -1}},
    {"Control+N", lines, 2, {{left, shift}, {'N', control}}, 6, {-1, -1}},
    {"Control+P", lines, 7, {{'P', control}}, 2, {-1, -1}},
    {"Control+A", lines, 7, {{'A', control}}, 5, {-1, -1}},
    {"Control+B", lines, 7, {{left, shift}, {'B', control}}, 5, {-1, -1}},
    {"Control+E", lines, 7, {{'E', control}}, 10, {-1, -1}},
    {"Control+F", lines, 7, {{'F', control}}, 8, {-1, -1}},
    {"Option+B", "ab ab ab", 4, {{'B', option}}, 2, {-1, -1}},
    {"Option+F", "ab ab ab", 0, {{'F', option}}, 2, {-1, -1}},
    {"Ctrl+A selects all", "ab ab", 1, {{'A', command}}, 1, {0, 5}},
    {"Home and End with Shift match no row", lines, 7, {{home, shift}, {end, option}}, 7, {-1, -1}},
    {"the text's end on a wrapped line", "ab ab ab", 0, {{end, command}, {home, 0}}, 6, {-1, -1}},
};

class TextEditKeys : public TextEditTest, public testing::WithParamInterface<KeyCase>
{
};
} // namespace

TEST_P(TextEditKeys, MoveTheCaretAndSelection)
{
  const KeyCase& c = GetParam();
  TextBox& box = addBox(c.text);
  box.setCursor(c.start);
  for (auto [code, modifiers] : c.keys)
    key(code, modifiers);
  EXPECT_EQ(box.cursor, c.cursor);
  EXPECT_EQ(box.selection, c.selection);
  EXPECT_EQ(box.getPlainText(), juce::String(c.text));
}

INSTANTIATE_TEST_SUITE_P(Cases, TextEditKeys, testing::ValuesIn(keyCases),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p != 0; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p)))
                               name += *p;
                           return name;
                         });

TEST_F(TextEditTest, TypingReturnTabAndTheCharacterWithoutACode)
{
  TextBox& box = addBox("ab");
  box.setCursor(1);
  key(9);
  key(13, command);
  key(13);
  EXPECT_EQ(box.getPlainText(), juce::String("a\t\nb"));
  EXPECT_EQ(box.cursor, 3);
  // A Character event without a code is a backspace.
  const std::string out = run([&] { dispatch(InputEvent(0, false, 0)); });
  EXPECT_NE(out.find("???\n"), std::string::npos);
  EXPECT_NE(out.find("performing DeleteCharBeforeCursor\n"), std::string::npos);
  EXPECT_EQ(box.getPlainText(), juce::String("a\tb"));
  // Typed characters take the box's key, size and colour.
  box.style.fontStyle = 2;
  box.style.size = 18;
  type("x");
  EXPECT_EQ(box.characters[2].style, 2);
  EXPECT_EQ(box.characters[2].size, 18.0);
}

TEST_F(TextEditTest, KeysOutsideTheTableAndOddModifiersChangeNothing)
{
  TextBox& box = addBox("ab ab");
  box.setCursor(2);
  const int codes[] = {up, down, left, right, home, end, 'A', 'B', 'C', 'E', 'F', 'N', 'P', 'V', 'X', 13, 127, 0x1234, -5};
  for (prim::int64 modifiers : {3, 5, 6, 7, 9, 12, 15, 16, 1 << 20, -1})
    for (int code : codes)
    {
      dispatch(InputEvent(code, true, modifiers));
      ASSERT_GE(box.cursor, 0);
      ASSERT_LE(box.cursor, box.characters.n());
    }
  // Only Delete (any modifiers) and Return (not with Command) edit.
  EXPECT_FALSE(box.respond(InputEvent(0x1234, true, 0)));
  EXPECT_TRUE(box.respond(InputEvent('C', true, command)));
}

TEST_F(TextEditTest, StudentsTypeOnlyIntoBoxesMarkedForThem)
{
  TextBox& box = addBox("ab ab");
  DocumentTestAccess::setStudentRole(document, true);
  box.setCursor(2);
  const prim::int32 before = document.getUndoPosition();
  type("x");
  key(13);
  key(127);
  key('V', command);
  key(left, shift);
  key('X', command);
  EXPECT_EQ(box.getPlainText(), juce::String("ab ab"));
  EXPECT_EQ(document.getUndoPosition(), before);
  // The arrows still move the index; select all and copy still work.
  EXPECT_EQ(box.cursor, 1);
  key('A', command);
  key('C', command);
  EXPECT_EQ(globals.textClipboard.size(), 5);

  box.studentCanEdit = true;
  type("x");
  EXPECT_EQ(box.getPlainText(), juce::String("x"));

  // Once the time is up, or the answers are graded, the student's answer
  // box is as closed as the rest: the grade report holds what it said then.
  for (const bool timedOut : {true, false})
  {
    DocumentTestAccess::setCountingState(document, timedOut ? 2 : 0);
    DocumentTestAccess::setMetadata(document, timedOut ? nullptr
                                                       : juce::parseXML("<filemetadata type=\"course-assignment\">"
                                                                       "<gradereport/></filemetadata>"));
    ASSERT_TRUE(document.isReadOnlyForStudent());
    const prim::int32 graded = document.getUndoPosition();
    type("late");
    key(127);
    key('V', command);
    EXPECT_EQ(box.getPlainText(), juce::String("x")) << timedOut;
    EXPECT_EQ(document.getUndoPosition(), graded);
  }
  // The teacher still edits the graded copy.
  DocumentTestAccess::setStudentRole(document, false);
  type("y");
  EXPECT_EQ(box.getPlainText(), juce::String("xy"));
}

TEST_F(TextEditTest, CaretOverlayRunsFromBelowTheLineToNearItsTop)
{
  TextBox& box = addBox("ab ab ab");
  box.setCursor(7);
  const BlinkingCursor* cursor = caret();
  ASSERT_NE(cursor, nullptr);
  const double inset = box.style.getInset();
  const Vector at = box.regions[0]->getPosition();
  // Second line, one character in: its bottom is at the text's bottom.
  EXPECT_NEAR(cursor->bottom.x, at.x + inset + 0.5, 1e-9);
  EXPECT_NEAR(cursor->bottom.y, at.y + inset - 0.18, 1e-9);
  EXPECT_NEAR(cursor->top.y, at.y + inset + 0.72, 1e-9);
  // The quarter line below a line belongs to it.
  EXPECT_EQ(box.getLineAt({0, 1.0}), 0);
  EXPECT_EQ(box.getLineAt({0, 0.76}), 0);
  EXPECT_EQ(box.getLineAt({0, 0.74}), 1);
  EXPECT_EQ(box.getLineAt({0, 5}), 0);
  EXPECT_EQ(box.getLineAt({0, -5}), 1);
  // A selection hides the caret behind its highlight; emptied, the caret
  // comes back.
  key(left, shift);
  EXPECT_EQ(caret(), nullptr);
  key(right, shift);
  EXPECT_NE(caret(), nullptr);
}

TEST_F(TextEditTest, TypingBringsACaretOutOfTheWindowsViewIntoIt)
{
  // Lines of one inch, well past the 656-pixel view of the window.
  juce::String text = "ab";
  for (int i = 0; i < 30; ++i)
    text << "\nab";
  TextBox& box = addBox(text);
  juce::Viewport& view = host(document).frame.pageView;
  document.refresh(true);
  ASSERT_GT(document.getContent()->getHeight(), 3 * view.getViewHeight());
  // Where the caret's bottom point lies in the Content.
  const auto caretPoint = [&] {
    const BlinkingCursor* cursor = caret();
    const Page* page = cursor != nullptr ? document.getPageGroup()->getPage(cursor->page) : nullptr;
    if (page == nullptr)
      return juce::Point<int>(-1, -1);
    const prim::planar::IntVector p = document.getPageGroup()->toPixelPosition(*page, cursor->bottom);
    return juce::Point<int>(int(p.x), document.getContent()->getHeight() - 1 - int(p.y));
  };

  const struct
  {
    const char* name;
    int cursor;
    bool moves;
  } cases[] = {{"a caret far below the view", int(text.length()), true},
               {"a caret the view shows", 1, false}};
  for (const auto& c : cases)
  {
    view.setViewPosition(0, 0);
    box.setCursor(c.cursor);
    type("x");
    EXPECT_TRUE(view.getViewArea().contains(caretPoint())) << c.name;
    EXPECT_EQ(view.getViewPosition() != juce::Point<int>(0, 0), c.moves) << c.name;
  }
}

TEST_F(TextEditTest, PointsInNoCharacterFindTheirOwnLine)
{
  // The tab stretches to the stop at 1.5 inches but has no glyph: a point
  // in its blank part puts the caret after it, on its line.
  TextBox& box = addBox("ab\tx\nab");
  const TextBox::Location hit = box.hitTest({1.3, 1.5}, 1);
  EXPECT_EQ(box.getCharacterIndex(hit), 3);
  EXPECT_EQ(box.getLineOf(hit), 0);
  // Far outside the text: the nearest end of the nearest line.
  EXPECT_EQ(box.getCharacterIndex(box.hitTest({-100, 100}, 1)), 0);
  EXPECT_EQ(box.getCharacterIndex(box.hitTest({100, -100}, 1)), 7);
  // The wrong word index of a caret point is reported and held at the end.
  const std::string out = run([&] { box.getCaretPoint({99, 0}, false); });
  EXPECT_NE(out.find("WordIndex out of bounds: WordIndex=99 NumWords=5"), std::string::npos);
}

TEST_F(TextEditTest, ClicksDoubleClicksAndDrags)
{
  TextBox& box = addBox("ab abab\nxy");
  const double inset = box.style.getInset();
  // Lines: "ab " (0-2) over "abab\n" (3-7) over "xy" (8-9), each 1 inch.
  const auto at = [&](double column, int line) { return Vector(inset + 0.5 * column, inset + 2.5 - line); };

  press(box, at(1.1, 0).x, at(1.1, 0).y);
  EXPECT_EQ(box.cursor, 1);
  press(box, at(1.8, 0).x, at(1.8, 0).y);
  EXPECT_EQ(box.cursor, 2);

  // A double click on a word takes it without the space after it.
  press(box, at(0.5, 0).x, at(0.5, 0).y, 2);
  EXPECT_EQ(box.selection, juce::Range<int>(0, 2));
  press(box, at(2.2, 1).x, at(2.2, 1).y, 2);
  EXPECT_EQ(box.selection, juce::Range<int>(3, 7));
  // On the space or the line feed it clears the selection.
  press(box, at(2.3, 0).x, at(2.3, 0).y, 2);
  EXPECT_FALSE(box.hasSelection());
  press(box, at(0.5, 0).x, at(0.5, 0).y, 2);
  box.selectWord(box.locate(7));
  EXPECT_FALSE(box.hasSelection());

  // Drags select the characters between, in either direction.
  drag(box, at(1, 0), at(2, 1));
  EXPECT_EQ(box.selection, juce::Range<int>(1, 5));
  drag(box, at(2, 1), at(1, 0));
  EXPECT_EQ(box.selection, juce::Range<int>(1, 5));
  press(box, at(1, 2).x, at(1, 2).y);
  EXPECT_FALSE(box.hasSelection());
  EXPECT_EQ(box.cursor, 9);

  // The frame's band selects the box but leaves caret and selection.
  key(left, shift);
  InputEvent band(pixel(box, 0.005, 1.0), InputEvent::MouseDown, InputEvent::LeftButton);
  band.clickCount = 1;
  EXPECT_TRUE(box.respond(band));
  EXPECT_EQ(box.cursor, 8);
  EXPECT_EQ(box.selection, juce::Range<int>(8, 9));
  EXPECT_EQ(document.getSelectedTextBox(), &box);

  // Hostile gestures leave the caret inside the text.
  press(box, at(1, 0).x, at(1, 0).y, 1000);
  press(box, 1.0e7, -1.0e7, -3);
  drag(box, Vector(-1.0e6, 1.0e6), Vector(1.0e6, -1.0e6));
  EXPECT_GE(box.cursor, 0);
  EXPECT_LE(box.cursor, box.characters.n());
}

TEST_F(TextEditTest, TypingOverASelectionUndoesAndRedoesWhole)
{
  TextBox& box = addBox("Hello world");
  box.setCursor(11);
  key(left, shift);
  key(left, shift);
  std::string out = run([&] { type("X"); });
  EXPECT_EQ(box.getPlainText(), juce::String("Hello worX"));
  EXPECT_EQ(box.cursor, 10);
  EXPECT_NE(out.find("performing InsertText\n"), std::string::npos);
  out = run([&] { document.undo(); });
  EXPECT_NE(out.find("undoing InsertText\n"), std::string::npos);
  EXPECT_EQ(box.getPlainText(), juce::String("Hello world"));
  EXPECT_EQ(box.cursor, 11);
  document.redo();
  EXPECT_EQ(box.getPlainText(), juce::String("Hello worX"));
}

TEST_F(TextEditTest, PasteOverARightToLeftSelectionAndWithoutOne)
{
  TextBox& box = addBox("one two");
  globals.setTextClipboard(styled("XY", 2, 18), 0, -1);
  box.setCursor(7);
  for (int i = 0; i < 3; ++i)
    key(left, shift);
  EXPECT_EQ(box.cursor, 4);
  key('V', command);
  EXPECT_EQ(box.getPlainText(), juce::String("one XY"));
  EXPECT_EQ(box.characters[4].style, 2);
  document.undo();
  EXPECT_EQ(box.getPlainText(), juce::String("one two"));
  document.redo();
  EXPECT_EQ(box.getPlainText(), juce::String("one XY"));

  // Without a selection nothing after the caret is lost.
  box.setCursor(1);
  box.paste();
  EXPECT_EQ(box.getPlainText(), juce::String("oXYne XY"));
  document.undo();
  EXPECT_EQ(box.getPlainText(), juce::String("one XY"));
  document.redo();
  EXPECT_EQ(box.getPlainText(), juce::String("oXYne XY"));
  EXPECT_EQ(box.cursor, 3);
}

TEST_F(TextEditTest, TextFromElsewhereKeepsItsLineEndsAsLineFeeds)
{
  // How other programs end lines: Windows, old Macintosh files, web pages
  // and word processors.
  const struct
  {
    const char* copied;
    const char* pasted;
    int lines;
  } cases[] = {
      {"ab\r\ncd", "ab\ncd", 2},           {"ab\rcd", "ab\ncd", 2},
      {"ab\xe2\x80\xa8" "cd", "ab\ncd", 2}, {"ab\xe2\x80\xa9" "cd", "ab\ncd", 2},
      {"ab\xc2\x85" "cd", "ab\ncd", 2},     {"a\r\r\nb\r\n", "a\n\nb\n", 4},
      {"ab\ncd", "ab\ncd", 2},
  };
  for (const auto& c : cases)
  {
    TextBox& box = addBox("");
    globals.setTextClipboardFromText(juce::String::fromUTF8(c.copied));
    box.paste();
    EXPECT_EQ(box.getPlainText(), juce::String(c.pasted)) << c.copied;
    EXPECT_EQ(box.layout.lineHeights.n(), c.lines) << c.copied;
    document.undo();
    EXPECT_EQ(box.getPlainText(), juce::String()) << c.copied;
    document.redo();
    EXPECT_EQ(box.getPlainText(), juce::String(c.pasted)) << c.copied;
  }
}

TEST_F(TextEditTest, CutPutsStyledCharactersOnTheClipboardAndAnEmptyCutDoesNothing)
{
  TextBox& box = addBox("abc");
  box.characters[1].style = 2;
  box.characters[1].size = 18;
  globals.flowObjectClipboard.append("x", 1);
  box.setCursor(0);
  key(right, shift);
  key(right, shift);
  std::string out = run([&] { key('X', command); });
  EXPECT_NE(out.find("performing TextCut\n"), std::string::npos);
  EXPECT_EQ(box.getPlainText(), juce::String("c"));
  ASSERT_EQ(globals.textClipboard.size(), 2);
  EXPECT_EQ(globals.textClipboard[1].style, 2);
  EXPECT_EQ(globals.textClipboard[1].size, 18.0);
  EXPECT_EQ(globals.flowObjectClipboard.getSize(), 0u);
  document.undo();
  EXPECT_EQ(box.getPlainText(), juce::String("abc"));
  EXPECT_EQ(box.characters[1].size, 18.0);
  EXPECT_EQ(box.cursor, 2);

  // Without a selection: no step, no line, the clipboards as they were.
  box.setCursor(0);
  const prim::int32 position = document.getUndoPosition();
  out = run([&] { box.cut(true); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(document.getUndoPosition(), position);
  EXPECT_EQ(globals.textClipboard.size(), 2);
  EXPECT_EQ(box.cursor, 0);
}

TEST_F(TextEditTest, BackspaceKeepsWhatItRemovesForTheUndo)
{
  TextBox& box = addBox("ab");
  box.characters[1].style = 2;
  box.characters[1].size = 18;
  box.characters[1].colour = lumo::Color(1.0f, 0.0f, 0.0f, 1.0f);
  box.setCursor(2);
  key(127);
  EXPECT_EQ(box.getPlainText(), juce::String("a"));
  document.undo();
  ASSERT_EQ(box.characters.n(), 2);
  EXPECT_EQ(box.characters[1].style, 2);
  EXPECT_EQ(box.characters[1].size, 18.0);
  EXPECT_EQ(box.characters[1].colour.red, 1.0f);
  EXPECT_EQ(box.cursor, 2);

  // At the start of a non-empty box: nothing, and its undo inserts nothing.
  box.setCursor(0);
  key(127);
  EXPECT_EQ(box.getPlainText(), juce::String("ab"));
  document.undo();
  EXPECT_EQ(box.getPlainText(), juce::String("ab"));
  EXPECT_EQ(box.cursor, 0);
}

TEST_F(TextEditTest, BackspaceInAnEmptyBoxGivesWayToTheFlowCursor)
{
  document.getFlow()->addObject(new FlowLineSpacer(document, 0.5));
  TextBox& box = addBox("");
  key(127);
  EXPECT_TRUE(document.isCursorMode());
  const PageGroup& group = *document.getPageGroup();
  EXPECT_EQ(group.cursor.region, document.getFlow()->getFirstRegionIndex(&box));
  EXPECT_TRUE(group.cursor.after);
}

TEST_F(TextEditTest, CopyAndSelectedTextGiveReplacementsForCodesThatAreNoCharacters)
{
  TextBox& box = addBox("abcd");
  box.characters[1].code = 0;
  box.characters[2].code = 0xD800;
  box.selectAll();
  EXPECT_EQ(box.getSelectedText().juceString(), juce::String::fromUTF8("a\xef\xbf\xbd\xef\xbf\xbd" "d"));
  box.setSelection({1, 99});
  EXPECT_EQ(box.selection, juce::Range<int>(1, 4));
  box.copy();
  ASSERT_EQ(globals.textClipboard.size(), 3);
  EXPECT_EQ(globals.textClipboard[0].code, 0);
}

TEST_F(TextEditTest, TheTextClipboardTakesARangeOfCharacters)
{
  const juce::Array<TextCharacter> text = styled("abcde", 0, 12);
  const struct
  {
    prim::int64 start, count;
    const char* expected;
  } cases[] = {{1, 2, "bc"}, {-4, 2, "ab"}, {3, -1, "de"}, {3, 99, "de"}, {9, 1, ""}, {0, 0, ""}};
  for (const auto& c : cases)
  {
    globals.flowObjectClipboard.append("x", 1);
    globals.setTextClipboard(text, c.start, c.count);
    EXPECT_EQ(textOfCharacters(globals.textClipboard), juce::String(c.expected)) << c.start << " " << c.count;
    EXPECT_EQ(globals.flowObjectClipboard.getSize(), 0u);
  }
}

TEST_F(TextEditTest, ActionsOfABoxThatLeftTheFlowDoNothing)
{
  TextBox& box = addBox("ab");
  box.setCursor(2);
  type("c");
  key(127);
  // The box goes while the caret blinks and undo steps still name it.
  FlowTestAccess::deleteObject(*document.getFlow(), 0);
  document.getFlow()->layout();
  runMessages(50);
  document.undo();
  document.undo();
  document.redo();
  EXPECT_EQ(document.getFlow()->getObjectCount(), 0);
}

TEST_F(TextEditTest, HugeWordsAndManyLineFeeds)
{
  // The word goes on over many lines; Down and Shift+Up take the caret one
  // line down and select that line's run back to where it started.
  TextBox& word = addBox(juce::String::repeatedString("a", 100000));
  word.setCursor(50000);
  key(down);
  const int below = word.cursor;
  EXPECT_GT(below, 50000);
  key(up, shift);
  EXPECT_EQ(word.selection, juce::Range<int>(50000, below));
  type("b");
  EXPECT_EQ(word.characters.n(), 100000 - (below - 50000) + 1);
  EXPECT_EQ(word.cursor, 50001);
  key(end, command);
  EXPECT_EQ(word.cursor, word.characters.n());

  TextBox& feeds = addBox(juce::String::repeatedString("\n", 10000));
  feeds.setCursor(5000);
  key(up);
  EXPECT_EQ(feeds.cursor, 4999);
  key(down);
  key(down);
  EXPECT_EQ(feeds.cursor, 5001);
  key(127);
  EXPECT_EQ(feeds.characters.n(), 9999);
}

// Random edits, undos and redos against a model: the text with every
// character's style after each step.
TEST_F(TextEditTest, MixedEditsUndoAndRedoFollowAModel)
{
  TextBox& box = addBox("seed text");
  using State = std::vector<std::pair<prim::int32, prim::int32>>; // code, style
  const auto state = [&] {
    State s;
    for (const TextCharacter& c : box.characters)
      s.push_back({c.code, c.style});
    return s;
  };
  std::vector<State> history{state()};
  size_t now = 0;
  std::vector<std::pair<prim::int32, prim::int32>> clipboard;
  std::mt19937 random(38);
  const auto pick = [&](int n) { return int(random() % unsigned(n)); };
  testing::internal::CaptureStdout();
  for (int step = 0; step < 10000; ++step)
  {
    State model = history[now];
    const int n = int(model.size());
    const int op = pick(10);
    bool edits = true;
    if (op <= 2 && n < 60)
    {
      box.style.fontStyle = pick(2) * 2;
      const int code = 'a' + pick(26);
      box.clearSelection();
      box.setCursor(pick(n + 1));
      if (pick(3) == 0 && n > 0)
        box.setSelection({pick(n + 1), pick(n + 1)});
      int at = box.cursor;
      if (box.hasSelection())
      {
        at = box.selection.getStart();
        model.erase(model.begin() + at, model.begin() + box.selection.getEnd());
      }
      model.insert(model.begin() + at, {code, box.style.fontStyle});
      type(juce::String::charToString(juce::juce_wchar(code)));
    }
    else if (op == 3 && n > 0)
    {
      box.clearSelection();
      box.setCursor(1 + pick(n));
      model.erase(model.begin() + box.cursor - 1);
      key(127);
    }
    else if (op == 4 && n > 1)
    {
      const int a = pick(n), b = a + 1 + pick(n - a);
      box.setSelection({a, b});
      clipboard.assign(model.begin() + a, model.begin() + b);
      model.erase(model.begin() + a, model.begin() + b);
      key('X', command);
    }
    else if (op == 5 && n < 60)
    {
      box.clearSelection();
      box.setCursor(pick(n + 1));
      model.insert(model.begin() + box.cursor, clipboard.begin(), clipboard.end());
      if (clipboard.empty())
        model = history[now];
      key('V', command);
    }
    else if (op >= 6 && op <= 7 && now > 0 && document.canUndo())
    {
      edits = false;
      document.undo();
      --now;
    }
    else if (op >= 8 && now + 1 < history.size())
    {
      edits = false;
      document.redo();
      ++now;
    }
    else
      continue;
    if (edits)
    {
      history.resize(now + 1);
      history.push_back(model);
      ++now;
    }
    ASSERT_EQ(state(), history[now]) << "step " << step;
    ASSERT_GE(box.cursor, 0);
    ASSERT_LE(box.cursor, box.characters.n());
  }
  testing::internal::GetCapturedStdout();
}

TEST_F(TextEditTest, TheContentReportsAndSetsTheSelectedBoxsText)
{
  TextBox& box = addBox("abcd");
  Content& content = *document.getContent();
  box.setCursor(2);
  EXPECT_EQ(content.getHighlightedRegion(), juce::Range<int>(2, 2));
  content.setHighlightedRegion({1, 3});
  EXPECT_EQ(box.selection, juce::Range<int>(1, 3));
  EXPECT_EQ(content.getTextInRange({0, 0}), juce::String("bc"));
  document.enterCursorMode();
  EXPECT_EQ(content.getHighlightedRegion(), juce::Range<int>());
  EXPECT_EQ(content.getTextInRange({0, 4}), juce::String());
}

TEST_F(TextEditTest, UndoAfterALoadAndADragWhoseBoxWent)
{
  TextBox& box = addBox("ab");
  juce::String path = "saved";
  juce::MemoryBlock file;
  document.save(path, true, &file);
  box.setCursor(2);
  type("c");
  ASSERT_EQ(document.load("saved", true, &file), &document);
  // The load replaced the text and its history: nothing to undo or redo.
  document.undo();
  document.redo();
  EXPECT_FALSE(document.canUndo());

  Flow& flow = *document.getFlow();
  TextBox& gone = addBox("one");
  TextBox& kept = addBox("two");
  const prim::planar::IntVector from = pixel(gone, 0.3, 0.5), to = pixel(kept, 0.8, 0.5);
  dispatch(InputEvent(from, InputEvent::MouseDown, InputEvent::LeftButton));
  FlowTestAccess::deleteObject(flow, flow.getObjectIndex(&gone));
  flow.layout();
  InputEvent moved(to, InputEvent::MouseDrag, InputEvent::LeftButton);
  moved.mouseDownPosition = from;
  dispatch(moved);
  InputEvent up(to, InputEvent::MouseUp, 0);
  up.mouseDownPosition = from;
  up.wasDragged = true;
  dispatch(up);
  EXPECT_EQ(kept.getPlainText(), juce::String("two"));
  EXPECT_GE(kept.cursor, 0);
  EXPECT_LE(kept.cursor, 3);
}

// Text typed into a box until it is taller than a page ran off the page's
// bottom, and the PDF lost what lay below it: the box goes on over the
// pages, cut between its lines, and its caret, clicks and highlights follow
// the text onto each page. Undone, it is one region again.
TEST_F(TextEditTest, AnEditedTextTallerThanAPageGoesOnOverThePages)
{
  TextBox& box = addBox("ab");
  box.setCursor(2);
  const double pageHeight = document.getFlow()->getFullPageHeight();
  ASSERT_GT(pageHeight, 2);
  // Lines of one inch: enough for a little over two pages.
  const int lines = int(2.3 * pageHeight);
  run([&] {
    for (int i = 1; i < lines; ++i)
    {
      key(13);
      type("ab");
    }
  });
  ASSERT_EQ(box.layout.lineHeights.n(), lines);
  const prim::count n = box.regions.size();
  ASSERT_EQ(n, 3);
  PageGroup& group = *document.getPageGroup();
  const auto region = [&](prim::count k) { return static_cast<const TextBoxFlowRegion*>(box.regions[k]); };
  EXPECT_EQ(box.region, region(0));
  for (prim::count k = 0; k < n; ++k)
  {
    const TextBoxFlowRegion& r = *region(k);
    const Page* page = group.getPage(r.getPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(r.getPage(), k) << k;
    EXPECT_GE(r.getPosition().y, page->contentArea.a.y - 1e-9) << k;
    EXPECT_LE(r.getPosition().y + r.getSize().y, page->contentArea.b.y + 1e-9) << k;
    if (k > 0)
    {
      EXPECT_EQ(r.top, region(k - 1)->bottom) << k;
    }
  }
  EXPECT_EQ(region(n - 1)->bottom, 0.0);

  // Every glyph is drawn once, by the region showing its line, inside it.
  const double inset = box.style.getInset();
  std::size_t glyphs = 0;
  for (prim::count k = 0; k < n; ++k)
  {
    DrawCounter painter;
    box.regions[k]->paint(painter);
    for (const prim::planar::Affine& at : painter.transforms)
    {
      const Vector origin = at * Vector(0, 0);
      EXPECT_GE(origin.y, -1e-9) << k;
      EXPECT_LE(origin.y + 1.0, box.regions[k]->getSize().y + inset + 1e-9) << k;
    }
    glyphs += painter.transforms.size();
  }
  EXPECT_EQ(glyphs, std::size_t(2 * lines));

  // The caret at the end stands on the last page, inside its content.
  const BlinkingCursor* cursor = caret();
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->page, region(n - 1)->getPage());
  const Page& lastPage = *group.getPage(cursor->page);
  EXPECT_GE(cursor->bottom.y, lastPage.contentArea.a.y - 0.5);
  EXPECT_LE(cursor->top.y, lastPage.contentArea.b.y);

  // A click on the second page's first line finds that line.
  const TextBoxFlowRegion& second = *region(1);
  prim::int64 firstLine = 0;
  while (!second.holds(inset + box.layout.lineHeights[0] * double(lines - 1 - firstLine)))
    ++firstLine;
  const Vector local = second.toRegion(Vector(inset + 0.6, inset + double(lines - 1 - firstLine) + 0.5));
  const Page& secondPage = *group.getPage(second.getPage());
  const double scale = globals.pixelsPerInch * group.getZoom();
  const prim::planar::IntVector at = second.getPixelPosition();
  InputEvent down({secondPage.positionInWorkspace.x + at.x + prim::int64(std::lround(local.x * scale)),
                   secondPage.positionInWorkspace.y + at.y + prim::int64(std::lround(local.y * scale))},
                  InputEvent::MouseDown, InputEvent::LeftButton);
  down.clickCount = 1;
  dispatch(down);
  InputEvent release(down.position, InputEvent::MouseUp, 0);
  release.mouseDownPosition = down.position;
  dispatch(release);
  EXPECT_EQ(box.cursor, 3 * firstLine + 1);
  ASSERT_NE(caret(), nullptr);
  EXPECT_EQ(caret()->page, second.getPage());

  // Selecting everything highlights the text on each page.
  box.selectAll();
  std::vector<prim::int64> lassoPages;
  for (prim::count i = 0; i < document.getFlow()->getAnnotationCount(); ++i)
    if (auto* lasso = dynamic_cast<const TextLasso*>(document.getFlow()->getAnnotation(i)))
    {
      lassoPages.push_back(lasso->page);
      const Page& page = *group.getPage(lasso->page);
      EXPECT_GE(lasso->outer.a.y, page.contentArea.a.y - 0.5);
      EXPECT_LE(lasso->outer.b.y, page.contentArea.b.y + 0.5);
    }
  EXPECT_EQ(lassoPages, (std::vector<prim::int64>{0, 1, 2}));

  run([&] {
    for (int i = 0; i < 3 * (lines - 1); ++i)
      document.undo();
  });
  EXPECT_EQ(box.getPlainText(), "ab");
  EXPECT_EQ(box.regions.size(), 1);
  EXPECT_EQ(group.getPageCount(), 1);
}

// A line taller than a whole page (a type size from a file) cannot be cut:
// it stands alone on its page, running past its bottom, and the layout goes
// on with the box's next line and the next object on the pages after it,
// instead of making pages without end or leaving a page blank.
TEST_F(TextEditTest, LinesTallerThanAPageStandAloneOnTheirPages)
{
  const double pageHeight = document.getFlow()->getFullPageHeight();
  ASSERT_GT(pageHeight, 2);
  TextStyle style = makeDefaultTextStyle();
  style.size = 72 * (pageHeight + 1);
  // As wide as the page: the next box cannot stand beside it.
  style.width = 0;
  auto* tall = new TextBox(document, "ab\ncd", style);
  document.getFlow()->addObject(tall);
  TextBox& next = addBox("ef");

  // Two letters are wider than the page at that size: each line goes on as
  // two, one letter on each, and each stands on a page of its own.
  ASSERT_EQ(tall->regions.size(), 4);
  for (prim::count k = 0; k < 4; ++k)
    EXPECT_EQ(tall->regions[k]->getPage(), k);
  ASSERT_EQ(next.regions.size(), 1);
  EXPECT_EQ(next.regions[0]->getPage(), 4);
  EXPECT_EQ(document.getPageGroup()->getPageCount(), 5);

  // Each glyph is drawn once.
  std::size_t glyphs = 0;
  for (prim::count k = 0; k < tall->regions.size(); ++k)
  {
    DrawCounter painter;
    tall->regions[k]->paint(painter);
    EXPECT_EQ(painter.transforms.size(), 1u) << k;
    glyphs += painter.transforms.size();
  }
  EXPECT_EQ(glyphs, 4u);
  EXPECT_EQ(tall->getPlainText(), "ab\ncd");

  // The caret at its end stands on the last line's page.
  document.selectFlowObject(tall);
  run([&] { tall->setCursor(5); });
  ASSERT_NE(caret(), nullptr);
  EXPECT_EQ(caret()->page, 3);
}

// Each page of a text cut over pages draws its own lines and only them, also
// where the line bottoms summed over many lines differ in their last bits
// from the heights the glyphs were placed at.
TEST_F(TextEditTest, EachPageOfATallTextDrawsItsOwnLines)
{
  const double pageHeight = document.getFlow()->getFullPageHeight();
  TextStyle style = makeDefaultTextStyle();
  style.size = 72 * (pageHeight + 1);
  style.width = 0;
  auto* tall = new TextBox(document, "a\nb\nc\nd\ne", style);
  document.getFlow()->addObject(tall);
  ASSERT_EQ(tall->regions.size(), 5);
  for (prim::count k = 0; k < tall->regions.size(); ++k)
  {
    DrawCounter painter;
    tall->regions[k]->paint(painter);
    EXPECT_EQ(painter.transforms.size(), 1u) << k;
  }
}
