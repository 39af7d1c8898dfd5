// Styling a text box: the style setters, the style source that typed text
// follows, and the undoable style steps with their merging.
#include "document/Flow.h"
#include "document/TextBox.h"
#include "document/TextStyleUndo.h"
#include "tests/document/DocumentFixture.h"
#include "tests/support/document/FlowTestAccess.h"

#include <string>
#include <vector>

namespace
{
const lumo::Color red{1.0f, 0.0f, 0.0f, 1.0f};
const lumo::Color blue{0.0f, 0.0f, 1.0f, 1.0f};
const lumo::Color black{0.0f, 0.0f, 0.0f, 1.0f};

bool same(const lumo::Color& a, const lumo::Color& b)
{
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// A regular face (key 0, 1 inch high at 72 points) and a bold one (key 2,
// 1.5 inches), every glyph half an em wide.
class TextBoxStylingTest : public DocumentTest
{
protected:
  TextBoxStylingTest()
  {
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
    auto* box = new TextBox(document, text, makeDefaultTextStyle());
    document.getFlow()->addObject(box);
    document.selectFlowObject(box);
    return *box;
  }

  static std::vector<double> sizes(const TextBox& box)
  {
    std::vector<double> result;
    for (const TextCharacter& c : box.characters)
      result.push_back(c.size);
    return result;
  }

  static std::string captured(const std::function<void()>& body)
  {
    testing::internal::CaptureStdout();
    body();
    return testing::internal::GetCapturedStdout();
  }

  Document& document = makeDocument();
};

// Where the box takes its typing style from, for a caret or a selection.
struct SourceCase
{
  const char* text;
  int cursor;
  juce::Range<int> selection;
  int expected;
};

const SourceCase sourceCases[] = {
    {"abc", 0, {-1, -1}, 0},  // before the first character: the first
    {"abc", 2, {-1, -1}, 1},  // the character before the caret
    {"abc", 3, {-1, -1}, 2},  // at the end: the last
    {"abcd", 1, {2, 4}, 2},   // a selection's start, wherever the caret is
    {"abc", 3, {3, 3}, 2},    // Shift+Right at the end: an empty selection past the text
    {"", 0, {-1, -1}, 0},     // an empty box
    {"abc", 9, {7, 9}, 2},    // positions beyond the text are clamped
};
} // namespace

TEST_F(TextBoxStylingTest, StyleSourcePositions)
{
  for (const SourceCase& c : sourceCases)
  {
    TextBox box(document, c.text, makeDefaultTextStyle());
    box.cursor = c.cursor;
    box.selection = c.selection;
    EXPECT_EQ(box.getStyleSourcePosition(), c.expected) << c.text << " " << c.cursor;
  }
}

TEST_F(TextBoxStylingTest, TheTypingStyleFollowsTheSourceOncePerMove)
{
  TextBox& box = addBox("ab");
  box.characters[1].size = 18;
  box.characters[1].style = 2;
  box.characters[1].colour = red;
  box.setCursor(2);
  box.adoptStyleSource();
  EXPECT_EQ(box.getPointSize(), 18.0);
  EXPECT_EQ(box.getStyleKey(), 2);
  EXPECT_TRUE(same(box.getTextColour(), red));
  EXPECT_EQ(box.layout.lineHeight, 1.5 * 18 / 72);
  // The source has not moved: a style set since stays.
  box.setPointSize(false, 30);
  box.adoptStyleSource();
  EXPECT_EQ(box.getPointSize(), 30.0);
  box.setCursor(1);
  box.adoptStyleSource();
  EXPECT_EQ(box.getPointSize(), 12.0);
  EXPECT_EQ(box.getStyleKey(), 0);

  // An empty box keeps the layout's own key, size and colour.
  TextBox& empty = addBox("");
  empty.setPointSize(false, 20);
  empty.setStyleKey(2, false);
  empty.setTextColour(false, blue);
  empty.styleSource = 5;
  empty.adoptStyleSource();
  EXPECT_EQ(empty.styleSource, 0);
  EXPECT_EQ(empty.getPointSize(), 20.0);
  EXPECT_EQ(empty.getStyleKey(), 2);
  EXPECT_TRUE(same(empty.getTextColour(), blue));
}

TEST_F(TextBoxStylingTest, SettersChangeTheSelectedCharactersAndTheTypingStyle)
{
  TextBox& box = addBox("abcdef");
  // A selection further in: only those characters turn red.
  box.selection = {2, 5};
  box.setTextColour(true, red);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(same(box.characters[i].colour, red), i >= 2 && i < 5) << i;
  EXPECT_TRUE(same(box.layout.colour, red));

  // Without a selection only the style and the layout change.
  box.clearSelection();
  box.setTextColour(true, blue);
  EXPECT_TRUE(same(box.getTextColour(), blue));
  EXPECT_TRUE(same(box.layout.colour, blue));
  EXPECT_TRUE(same(box.characters[0].colour, black));
  EXPECT_TRUE(same(box.characters[2].colour, red));

  // A key without a typeface measures its empty line with the regular face.
  box.setStyleKey(0x301, false);
  EXPECT_EQ(box.layout.style, 0x301);
  EXPECT_EQ(box.layout.lineHeight, 12.0 / 72);

  // The same size with a selection still lays the box out again: the
  // characters may have had other sizes.
  box.characters[0].size = 40;
  box.relayoutText();
  box.selection = {0, 1};
  DocumentTestAccess::clearRefresh(document);
  box.setPointSize(true, 12);
  EXPECT_TRUE(DocumentTestAccess::needsRefresh(document));
  EXPECT_EQ(box.layout.getWords()[0].characters[0].size, 12.0);
  // The same size without a selection lays out nothing.
  box.clearSelection();
  DocumentTestAccess::clearRefresh(document);
  box.setPointSize(true, 12);
  EXPECT_FALSE(DocumentTestAccess::needsRefresh(document));
}

TEST_F(TextBoxStylingTest, BackgroundMarksTheDocumentOnlyWhenItChanges)
{
  TextBox& box = addBox("ab");
  DocumentTestAccess::clearRefresh(document);
  // Equal to the text colour, but not to the old background.
  box.setBackgroundColour(true, black);
  EXPECT_TRUE(DocumentTestAccess::needsRefresh(document));
  DocumentTestAccess::clearRefresh(document);
  box.setBackgroundColour(true, black);
  EXPECT_FALSE(DocumentTestAccess::needsRefresh(document));

  // Only the undo speaks.
  EXPECT_EQ(captured([&] { performStyleStep<UndoTextBoxBackgroundColorButton>(box, red); }), "");
  EXPECT_TRUE(same(box.getBackgroundColour(), red));
  EXPECT_EQ(captured([&] { document.undo(); }), "undoing TextBoxBackgroundColorButton\n");
  EXPECT_TRUE(same(box.getBackgroundColour(), black));
}

// The mend: an undo gives every character its own size back, not the size
// the style source had.
TEST_F(TextBoxStylingTest, UndoRestoresEachCharactersOwnStyle)
{
  TextBox& box = addBox("abc");
  box.characters[1].size = 18;
  box.characters[2].style = 2;
  box.characters[2].colour = red;
  box.selection = {0, 3};
  box.styleSource = -1;
  box.adoptStyleSource();

  performStyleStep<UndoTextBoxFontSlider>(box, 14.0);
  performStyleStep<UndoTextBoxStyleButton>(box, prim::int32(1));
  performStyleStep<UndoTextBoxColorButton>(box, blue);
  EXPECT_EQ(sizes(box), (std::vector<double>{14, 14, 14}));
  for (const TextCharacter& c : box.characters)
  {
    EXPECT_EQ(c.style, 1);
    EXPECT_TRUE(same(c.colour, blue));
  }
  EXPECT_EQ(document.getUndoDescriptions().size(), 3);

  document.undo();
  document.undo();
  document.undo();
  EXPECT_EQ(sizes(box), (std::vector<double>{12, 18, 12}));
  EXPECT_EQ(box.characters[2].style, 2);
  EXPECT_EQ(box.characters[1].style, 0);
  EXPECT_TRUE(same(box.characters[2].colour, red));
  EXPECT_TRUE(same(box.characters[0].colour, black));
  // The typing style goes back to the old value, the style source's.
  EXPECT_EQ(box.getPointSize(), 12.0);
  EXPECT_EQ(box.getStyleKey(), 0);
  EXPECT_EQ(box.layout.getWords()[0].characters[1].size, 18.0);

  // Redo after the selection moved changes the action's own characters.
  box.selection = {2, 3};
  document.redo();
  box.selection = {0, 1};
  document.redo();
  EXPECT_EQ(box.selection, juce::Range<int>(0, 3));
  EXPECT_EQ(sizes(box), (std::vector<double>{14, 14, 14}));
  for (const TextCharacter& c : box.characters)
    EXPECT_EQ(c.style, 1);
}

TEST_F(TextBoxStylingTest, StepsOfOneKindOnOneBoxMergeIntoOneTransaction)
{
  TextBox& box = addBox("abc");
  box.selection = {0, 3};
  for (double size = 13; size <= 20; ++size)
    performStyleStep<UndoTextBoxFontSlider>(box, size);
  EXPECT_EQ(document.getUndoDescriptions(), juce::StringArray("21UndoTextBoxFontSlider"));
  EXPECT_EQ(sizes(box), (std::vector<double>{20, 20, 20}));
  // A step merged after a save still leaves the document changed.
  document.setUnchanged();
  EXPECT_FALSE(document.hasUnsavedChanges());
  performStyleStep<UndoTextBoxFontSlider>(box, 21.0);
  EXPECT_TRUE(document.hasUnsavedChanges());
  performStyleStep<UndoTextBoxFontSlider>(box, 20.0);
  // Another selection makes another action.
  box.selection = {1, 2};
  performStyleStep<UndoTextBoxFontSlider>(box, 30.0);
  EXPECT_EQ(document.getUndoDescriptions().size(), 2);
  document.undo();
  EXPECT_EQ(sizes(box), (std::vector<double>{20, 20, 20}));
  document.undo();
  EXPECT_EQ(sizes(box), (std::vector<double>{12, 12, 12}));

  // Right then Left: one action whose undo restores the centring.
  performStyleStep<UndoTextBoxJustifyButton>(box, prim::int64(1));
  document.beginNewTransaction();
  performStyleStep<UndoTextBoxJustifyButton>(box, prim::int64(2));
  performStyleStep<UndoTextBoxJustifyButton>(box, prim::int64(0));
  EXPECT_EQ(box.layout.justification, 0);
  document.undo();
  EXPECT_EQ(box.getJustification(), 1);
  EXPECT_EQ(box.layout.justification, 1);

  // An identifier typed character by character is one action.
  box.setStudentEditId("old");
  performStyleStep<UndoTextBoxStudentEditID>(box, juce::String("Q"));
  performStyleStep<UndoTextBoxStudentEditID>(box, juce::String("Q1"));
  EXPECT_EQ(box.getStudentEditId(), "Q1");
  document.undo();
  EXPECT_EQ(box.getStudentEditId(), "old");

  // A step on another box does not merge into this box's action.
  TextBox& other = addBox("x");
  performStyleStep<UndoTextBoxStudentCanEditButton>(box, true);
  performStyleStep<UndoTextBoxStudentCanEditButton>(other, true);
  document.undo();
  EXPECT_TRUE(box.isStudentEditable());
  EXPECT_FALSE(other.isStudentEditable());
}

TEST_F(TextBoxStylingTest, StepsSurviveTextThatShrankOrABoxThatLeft)
{
  TextBox& box = addBox("abcdef");
  box.selection = {3, 6};
  performStyleStep<UndoTextBoxFontSlider>(box, 20.0);
  // The characters go behind the action's back; the box keeps its saved
  // selection, so the next step merges.
  box.characters.Resize(4);
  box.selection = {3, 6};
  performStyleStep<UndoTextBoxFontSlider>(box, 22.0);
  document.undo();
  document.redo();
  EXPECT_EQ(sizes(box), (std::vector<double>{12, 12, 12, 22}));
  EXPECT_LE(box.selection.getEnd(), 4);
  box.characters.Resize(0);
  document.undo();
  document.redo();
  EXPECT_EQ(box.characters.n(), 0);

  // Steps of a box that left the flow touch nothing.
  performStyleStep<UndoTextBoxColorButton>(box, red);
  FlowTestAccess::deleteObject(*document.getFlow(), 0);
  document.getFlow()->layout();
  const std::string out = captured([&] {
    document.undo();
    document.redo();
  });
  EXPECT_EQ(out, "");
}
