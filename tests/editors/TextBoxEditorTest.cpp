// The text box editor in a document window's edit panel: its layout, the
// refresh from the selected box, the handlers and their merged undo steps,
// the colour selectors and the symbol buttons, and boxes that change under
// it.
#include "app/EditPanel.h"
#include "app/Framework.h"
#include "app/Window.h"
#include "services/Globals.h"
#include "services/Icons.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/FlowEditing.h"
#include "document/TextBox.h"
#include "editors/Editors.h"
#include "editors/TextBoxEditor.h"
#include "tests/support/ComponentTesting.h"
#include "tests/support/document/DesktopSession.h"
#include "tests/support/document/DocumentTestAccess.h"
#include "tests/support/document/FlowTestAccess.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

namespace
{
// The code that button 1 is expected to show and type; it is the one symbol given a glyph in the
// fixture's music face, so other symbol buttons serve as the case without one.
constexpr int symbolWithGlyph = 0xE1D3;

// Opens a real document window and drives the text box editor found in its panel. Members are
// initialised in the order they are declared, so the application mode, JUCE, the globals and the
// editor factory are all in place before the constructor body makes the document. Tests call
// timerCallback() themselves, which gives them a refresh at a chosen moment instead of after a
// wait.
class TextBoxEditorTest : public testing::Test
{
protected:
  // The editor is fetched last because panel() goes through the document's window. It stays null
  // if the panel has no TextBoxEditor for that kind.
  TextBoxEditorTest()
  {
    globals.shell = &shell;
    // A regular face for the text and a music text face with one symbol:
    // a square half an em wide.
    lumo::Typeface* text = globals.typefaces.add(0);
    text->height = 1.0;
    // Codes 32 to 126, the printable ASCII characters, get an advance but no outline: text has a
    // width, yet draws no ink.
    for (int code = ' '; code < 127; ++code)
      addGlyph(*text, code, false);
    lumo::Typeface* music = globals.typefaces.add(0x100);
    music->height = 1.0;
    addGlyph(*music, symbolWithGlyph, true);
    document = new Document(globals);
    editor = dynamic_cast<TextBoxEditor*>(panel().getEditor(TextBoxEditor::kind));
  }
  ~TextBoxEditorTest() override
  {
    // Ends only when no document is current, so it also copes with a test that has already closed
    // its own document.
    while (Document* open = globals.getCurrentDocument())
      open->clear(true);
    // Messages still queued run here, while the globals and the shell they may reach are alive;
    // members are destroyed only after this body.
    componenttest::deliverPendingMessages();
    // The factory is installed for the whole process, so the earlier one is put back for the tests
    // that follow.
    EditPanel::installEditorFactory(std::move(previousEditors));
  }

  // Appends a glyph with an advance of 0.5, half the face's height of 1.0. With square set, the
  // glyph also gets a box as wide as that advance.
  static void addGlyph(lumo::Typeface& face, int code, bool square)
  {
    auto* glyph = new lumo::Glyph;
    glyph->codePoint = code;
    glyph->advance = 0.5;
    if (square)
    {
      glyph->AddBox(prim::planar::Box(0, 0, 0.5, 0.5), false);
    }
    face.glyphs.Add() = glyph;
    // The new code may not follow the last one in order, so the list can no longer count as
    // sorted.
    face.sorted = false;
  }

  EditPanel& panel() { return dynamic_cast<Window*>(document->getWindow())->getFramework()->getEditPanel(); }

  // Adds a box to the flow and selects it without going through an undo action, so a test's
  // history starts empty. The flag is likewise written straight to the box.
  TextBox& addBox(const juce::String& text, bool studentCanEdit = false)
  {
    auto* box = new TextBox(*document, text, makeDefaultTextStyle());
    box->studentCanEdit = studentCanEdit;
    document->getFlow()->addObject(box);
    document->selectFlowObject(box);
    return *box;
  }

  // triggerClick() only posts the click, so the messages are delivered before returning and the
  // handler has run by the time the caller checks its effect. A disabled button ignores such a
  // click; tests that want the handler anyway call buttonClicked() directly.
  void click(juce::Button& button)
  {
    button.triggerClick();
    componenttest::deliverPendingMessages();
  }

  // The newest action comes first, which is why tests look for the latest one at index 0.
  juce::StringArray history() const { return document->getUndoDescriptions(); }

  // The comma expression makes the call during member initialisation, ahead of JUCE and everything
  // else declared below.
  const bool standalone = (actAsStandaloneApplication(), true);
  juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  WindowShell shell;
  ScriptedMessageBoxes boxes;
  // Installs the editors and keeps the factory they replaced. It must be initialised before the
  // constructor body, whose document window asks for the editor.
  EditPanel::EditorFactory previousEditors = installEditors();
  Document* document = nullptr;
  // Belongs to the panel, so it must not be used once the document has been closed.
  TextBoxEditor* editor = nullptr;
};

// Expected horizontal places for one panel width; the vertical ones are the same at both widths
// and stand in the test. Each row is centred: at 300 the two 32-pixel style buttons start at 118
// and meet at 150, and the colour buttons cover 58 to 146 and 154 to 242, an even 8-pixel gap
// around 150.
struct LayoutCase
{
  int width;
  int boldX, leftX, sliderX, textX, backgroundX, idWidth, groupX, groupWidth, symbolsPerRow;
};

const LayoutCase layoutCases[] = {
    {300, 118, 102, 106, 58, 154, 168, 22, 256, 9},
    {256, 96, 80, 84, 36, 132, 142, 18, 220, 8},
};
} // namespace

TEST_F(TextBoxEditorTest, LayoutFollowsThePanelWidth)
{
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->getName(), "Text Box");
  EXPECT_EQ(editor->getInterval(), 150);
  // Stops the test here if buttons are lacking, since the loop below indexes them.
  ASSERT_EQ(editor->getNumSymbolButtons(), 45);
  for (const LayoutCase& c : layoutCases)
  {
    SCOPED_TRACE(c.width);
    panel().setSize(c.width, 900);
    editor->setSize(c.width, 900);
    // setSize() lays out only when the size really changes, so resized() is called as well to have
    // the layout run in any case.
    editor->resized();
    EXPECT_EQ(editor->getBoldButton().getBounds(), juce::Rectangle<int>(c.boldX, 48, 32, 24));
    EXPECT_EQ(editor->getItalicButton().getBounds(), juce::Rectangle<int>(c.boldX + 32, 48, 32, 24));
    // The index gives the justification: 0 is left, 1 centre and 2 right.
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(editor->getJustifyButton(j).getPosition(), juce::Point<int>(c.leftX + 32 * j, 108));
    EXPECT_EQ(editor->getSizeSlider().getBounds(), juce::Rectangle<int>(c.sliderX, 168, 88, 24));
    EXPECT_EQ(editor->getTextColourButton().getBounds(), juce::Rectangle<int>(c.textX, 228, 88, 24));
    EXPECT_EQ(editor->getBackgroundButton().getBounds(), juce::Rectangle<int>(c.backgroundX, 228, 88, 24));
    EXPECT_EQ(editor->getIdField().getWidth(), c.idWidth);
    EXPECT_EQ(editor->getIdField().getY(), editor->getStudentToggle().getBottom());
    juce::StringArray groups;
    for (juce::Component* child : editor->getChildren())
      if (auto* group = dynamic_cast<juce::GroupComponent*>(child))
      {
        groups.add(group->getText());
        // Only the first four groups share a fixed pitch. The size is read after the add, so the
        // first group gives 32 + 60 * 0 = 32 and the fourth 32 + 60 * 3 = 212. Their controls
        // start 16 pixels lower, such as the colour buttons at 228.
        if (groups.size() <= 4)
        {
          EXPECT_EQ(group->getBounds(), juce::Rectangle<int>(c.groupX, 32 + 60 * (groups.size() - 1), c.groupWidth, 48))
              << group->getText();
        }
      }
    EXPECT_EQ(groups.joinIntoString("|"),
              "Text Style|Text Justification|Font Size|Coloring|Media Attachments|Other Attributes|Notation Symbols");
    const juce::Point<int> first = editor->getSymbolButton(0).getPosition();
    EXPECT_EQ(first, juce::Point<int>(32, editor->getIdField().getBottom() + 36));
    // The last button of the first row, then the first of the second. At width 300, button 8 sits
    // at 32 + 24 * 8 = 224 and button 9 wraps back to 32, one row of 24 pixels down.
    EXPECT_EQ(editor->getSymbolButton(c.symbolsPerRow - 1).getPosition(),
              juce::Point<int>(32 + 24 * (c.symbolsPerRow - 1), first.y));
    EXPECT_EQ(editor->getSymbolButton(c.symbolsPerRow).getPosition(), juce::Point<int>(32, first.y + 24));
  }
}

TEST_F(TextBoxEditorTest, RefreshFollowsTheSelectedBoxAndTheRole)
{
  // Nothing selected: disabled, and a click changes nothing.
  editor->timerCallback();
  EXPECT_FALSE(editor->isEnabled());
  // The handler is called directly because a posted click would never reach it on a disabled
  // button. The slider's synchronous notification likewise arrives although the editor is
  // disabled.
  editor->buttonClicked(&editor->getBoldButton());
  editor->getSizeSlider().setValue(30, juce::sendNotificationSync);
  EXPECT_TRUE(history().isEmpty());

  TextBox& box = addBox("ab");
  // Only the second character is bold and 18 points. With the cursor behind it, the controls have
  // to show that character's style and not the first one's.
  box.characters[1].style = 2;
  box.characters[1].size = 18;
  box.style.justification = 2;
  box.studentEditID = "Q7";
  box.setCursor(2);
  editor->timerCallback();
  EXPECT_TRUE(editor->isEnabled());
  EXPECT_TRUE(editor->getBoldButton().getToggleState());
  EXPECT_FALSE(editor->getItalicButton().getToggleState());
  EXPECT_TRUE(editor->getJustifyButton(2).getToggleState());
  EXPECT_EQ(editor->getSizeSlider().getValue(), 18.0);
  EXPECT_EQ(editor->getIdField().getText(), "Q7");
  EXPECT_TRUE(editor->getStudentToggle().isEnabled());
  // Filling the controls from the box must not be taken for edits by their own handlers.
  EXPECT_TRUE(history().isEmpty());

  // A student gets the editor only for a box marked as editable, and even then the mark itself and
  // the identifier stay locked.
  DocumentTestAccess::setStudentRole(*document, true);
  editor->timerCallback();
  EXPECT_FALSE(editor->isEnabled());
  box.studentCanEdit = true;
  editor->timerCallback();
  EXPECT_TRUE(editor->isEnabled());
  EXPECT_FALSE(editor->getStudentToggle().isEnabled());
  EXPECT_FALSE(editor->getIdField().isEnabled());
}

TEST_F(TextBoxEditorTest, ControlsMakeOneActionPerSeries)
{
  TextBox& box = addBox("abc");
  // The end of a selection is exclusive, so {0, 3} covers all of "abc".
  box.setSelection({0, 3});
  editor->timerCallback();
  for (int size = 12; size <= 20; ++size)
    editor->getSizeSlider().setValue(size, juce::sendNotificationSync);
  // The number is the length of the class name after it, here 21, as the Itanium C++ ABI writes
  // type names; renaming an undo class means changing both parts.
  EXPECT_EQ(history(), juce::StringArray("21UndoTextBoxFontSlider"));
  // One undo goes back to the starting 12, not to 19, because the whole drag was merged into a
  // single action.
  document->undo();
  EXPECT_EQ(box.characters[2].size, 12.0);

  // Bold on the selection.
  click(editor->getBoldButton());
  EXPECT_EQ(box.characters[0].style, 2);
  EXPECT_EQ(history()[0], "22UndoTextBoxStyleButton");

  // "Center" on a centred box does nothing; "Right" then "Left" is one
  // action whose undo centres again.
  box.style.justification = 1;
  // The justification was written straight to the box, so the editor needs a refresh to learn of
  // it, and no action is recorded.
  editor->timerCallback();
  const int before = history().size();
  click(editor->getJustifyButton(1));
  EXPECT_EQ(history().size(), before);
  click(editor->getJustifyButton(2));
  click(editor->getJustifyButton(0));
  EXPECT_EQ(history().size(), before + 1);
  EXPECT_EQ(box.getJustification(), 0);
  document->undo();
  EXPECT_EQ(box.getJustification(), 1);

  // An identifier typed is one action; one pasted past the limit is cut.
  box.studentEditID = "old";
  editor->timerCallback();
  juce::TextEditor& field = editor->getIdField();
  // Cleared without a notification, so that emptying the field is no edit and the undo below has
  // to return to "old".
  field.setText({}, juce::dontSendNotification);
  for (const char* c : {"Q", "1"})
  {
    field.insertTextAtCaret(c);
    // A text field reports its changes through a posted message, so each character is delivered as
    // a change of its own before the next one is typed.
    componenttest::deliverPendingMessages();
  }
  EXPECT_EQ(box.getStudentEditId(), "Q1");
  document->undo();
  EXPECT_EQ(box.getStudentEditId(), "old");
  field.setText(juce::String::repeatedString("x", 40), juce::sendNotification);
  componenttest::deliverPendingMessages();
  EXPECT_EQ(box.getStudentEditId().length(), 32);
  // A refresh between a key and its change message takes the key into the
  // box instead of writing the box's older identifier over it.
  editor->timerCallback();
  // With everything selected, the inserted letter replaces the 32 characters instead of joining
  // them.
  field.selectAll();
  field.insertTextAtCaret("R");
  editor->timerCallback();
  EXPECT_EQ(field.getText(), "R");
  EXPECT_EQ(box.getStudentEditId(), "R");
  // The change message that was still waiting arrives now and must leave the identifier as the
  // refresh stored it.
  componenttest::deliverPendingMessages();
  EXPECT_EQ(box.getStudentEditId(), "R");

  click(editor->getStudentToggle());
  EXPECT_TRUE(box.isStudentEditable());
  EXPECT_EQ(history()[0], "31UndoTextBoxStudentCanEditButton");
}

TEST_F(TextBoxEditorTest, ColourSelectorsStoreOpaqueColours)
{
  // The framework closes a call-out by itself once the process has lost
  // the focus, which the windows of the tests beside this one on the same
  // display can take: a selector is held through a safe pointer, and one
  // closed that way before it was used is opened again.
  const auto openSelector = [&](juce::Button& button) {
    juce::Component::SafePointer<juce::ColourSelector> selector;
    for (int attempt = 0; attempt < 5 && selector == nullptr; ++attempt)
    {
      click(button);
      // The newest selector is the last in the list. If five attempts leave none open, the null
      // pointer returned fails the caller's assertion.
      const juce::Array<juce::ColourSelector*> open = editor->getOpenColourSelectors();
      if (!open.isEmpty())
        selector = open.getLast();
    }
    return selector;
  };
  TextBox& box = addBox("abcd");
  // Covers characters 1 and 2; characters 0 and 3 are checked below for staying black.
  box.setSelection({1, 3});
  editor->timerCallback();
  juce::Component::SafePointer<juce::ColourSelector> selector = openSelector(editor->getTextColourButton());
  ASSERT_NE(selector, nullptr);
  // Half transparent on purpose: the stored alpha has to come out as 1. The background below
  // repeats this with 0.25.
  selector->setCurrentColour(juce::Colour::fromFloatRGBA(1.0f, 0.0f, 0.0f, 0.5f), juce::sendNotificationSync);
  componenttest::deliverPendingMessages();
  EXPECT_EQ(box.characters[1].colour.red, 1.0f);
  EXPECT_EQ(box.characters[2].colour.alpha, 1.0f);
  EXPECT_EQ(box.characters[0].colour.red, 0.0f);
  EXPECT_EQ(box.characters[3].colour.red, 0.0f);
  EXPECT_EQ(history(), juce::StringArray("22UndoTextBoxColorButton"));

  juce::Component::SafePointer<juce::ColourSelector> back = openSelector(editor->getBackgroundButton());
  ASSERT_NE(back, nullptr);
  back->setCurrentColour(juce::Colour::fromFloatRGBA(0.0f, 0.0f, 1.0f, 0.25f), juce::sendNotificationSync);
  componenttest::deliverPendingMessages();
  EXPECT_EQ(box.getBackgroundColour().blue, 1.0f);
  EXPECT_EQ(box.getBackgroundColour().alpha, 1.0f);

  // A change after the box went touches nothing; nor one after the window
  // with the editor closed.
  FlowTestAccess::deleteObject(*document->getFlow(), 0);
  document->getFlow()->layout();
  // The call-out may have closed meanwhile, which clears the pointer; the change is tried only if
  // the selector still exists.
  if (back != nullptr)
    back->setCurrentColour(juce::Colours::green, juce::sendNotificationSync);
  componenttest::deliverPendingMessages();
  const int steps = history().size();
  // The text colour and the background made one action each; the change after the deletion added
  // none.
  EXPECT_EQ(steps, 2);
  TextBox& other = addBox("x");
  click(editor->getTextColourButton());
  // Opened for the new box and left open while the document closes, so that its late change finds
  // neither box nor editor.
  juce::Component::SafePointer<juce::ColourSelector> open(editor->getOpenColourSelectors().getLast());
  document->clear(true);
  componenttest::deliverPendingMessages();
  if (open != nullptr)
    open->setCurrentColour(juce::Colours::green, juce::sendNotificationSync);
  componenttest::deliverPendingMessages();
  (void)other;
}

TEST_F(TextBoxEditorTest, SymbolButtonsTypeTheirCharacterInTheTypingStyle)
{
  // The glyph fills its centred square; a code point without one leaves the
  // image empty.
  auto imageOf = [&](int index) {
    // A button whose image is of another kind gives an invalid image, which the isValid()
    // assertions catch before pixels are read.
    auto* drawable = dynamic_cast<juce::DrawableImage*>(editor->getSymbolButton(index).getNormalImage());
    return drawable != nullptr ? drawable->getImage() : juce::Image();
  };
  const juce::Image square = imageOf(1);
  ASSERT_TRUE(square.isValid());
  EXPECT_EQ(square.getPixelAt(12, 12).getAlpha(), 255);
  EXPECT_EQ(square.getPixelAt(2, 2).getAlpha(), 0);
  // trunc(24 x 0.85) = 20: a 10-pixel square from 7 to 16.
  EXPECT_EQ(square.getPixelAt(7, 7).getAlpha(), 255);
  EXPECT_EQ(square.getPixelAt(17, 17).getAlpha(), 0);
  const juce::Image empty = imageOf(0);
  ASSERT_TRUE(empty.isValid());
  EXPECT_EQ(empty.getPixelAt(12, 12).getAlpha(), 0);

  // No box: nothing.
  click(editor->getSymbolButton(1));
  EXPECT_TRUE(history().isEmpty());

  TextBox& box = addBox("");
  // An empty box has no character to take a size from, so this sets the typing style that the
  // symbol below must pick up.
  box.setPointSize(false, 20);
  click(editor->getSymbolButton(1));
  ASSERT_EQ(box.characters.n(), 1);
  EXPECT_EQ(box.characters[0].code, symbolWithGlyph);
  EXPECT_EQ(box.characters[0].size, 20.0);
  EXPECT_EQ(box.characters[0].style, 0);
  EXPECT_EQ(box.cursor, 1);
}

TEST_F(TextBoxEditorTest, BoxesThatChangeUnderTheEditor)
{
  TextBox& first = addBox("abc");
  // Leaves character 2 outside the selection, so its size of 12 can be checked at the end as
  // untouched.
  first.setSelection({0, 2});
  editor->timerCallback();
  editor->getSizeSlider().setValue(30, juce::sendNotificationSync);
  // Another box selected: the next step acts on it, in a new action.
  TextBox& second = addBox("xyz");
  // No refresh has run since the other box was selected: the handler must look up the selected box
  // itself and not rely on the one last shown.
  editor->getSizeSlider().setValue(31, juce::sendNotificationSync);
  EXPECT_EQ(first.characters[0].size, 30.0);
  EXPECT_EQ(second.getPointSize(), 31.0);
  EXPECT_EQ(history().size(), 2);

  // Deselected and deleted: every handler and the refresh find no box.
  document->selectFlowObject(nullptr);
  // Index 1 is the second box; the first stays in the flow but is not selected.
  FlowTestAccess::deleteObject(*document->getFlow(), 1);
  document->getFlow()->layout();
  editor->timerCallback();
  EXPECT_FALSE(editor->isEnabled());
  editor->getSizeSlider().setValue(40, juce::sendNotificationSync);
  editor->buttonClicked(&editor->getBoldButton());
  editor->buttonClicked(&editor->getStudentToggle());
  editor->buttonClicked(&editor->getSymbolButton(3));
  editor->getIdField().setText("Z", juce::sendNotification);
  componenttest::deliverPendingMessages();
  // Still the two slider actions from above: none of the five controls recorded anything without a
  // box.
  EXPECT_EQ(history().size(), 2);
  EXPECT_EQ(first.characters[2].size, 12.0);
  EXPECT_EQ(first.getStudentEditId(), "");

  // An undo of typing leaves the saved selection past the text: merged
  // steps never reach beyond it.
  document->selectFlowObject(&first);
  first.setSelection({1, 3});
  editor->getSizeSlider().setValue(14, juce::sendNotificationSync);
  // Cut directly, without an action, and the old selection is set again on the next line. It now
  // starts at the end of the one character left, so the slider step, the undo and the redo have
  // nothing in range to change.
  first.characters.Resize(1);
  first.selection = {1, 3};
  editor->getSizeSlider().setValue(15, juce::sendNotificationSync);
  document->undo();
  document->redo();
  EXPECT_EQ(first.characters.n(), 1);
}

TEST_F(TextBoxEditorTest, ABoxWhoseInsertionIsUndoneLeavesNothingShown)
{
  // Checks that no value of an earlier box lingers in the controls.
  const auto shownNothing = [&] {
    EXPECT_FALSE(editor->isEnabled());
    for (juce::Button* button : {static_cast<juce::Button*>(&editor->getBoldButton()),
                                 static_cast<juce::Button*>(&editor->getItalicButton()),
                                 static_cast<juce::Button*>(&editor->getJustifyButton(0)),
                                 static_cast<juce::Button*>(&editor->getJustifyButton(1)),
                                 static_cast<juce::Button*>(&editor->getJustifyButton(2)),
                                 static_cast<juce::Button*>(&editor->getStudentToggle())})
      EXPECT_FALSE(button->getToggleState()) << button->getName();
    // A slider always holds some number, so showing nothing means that its value is turned into
    // empty text.
    EXPECT_EQ(editor->getSizeSlider().getTextFromValue(editor->getSizeSlider().getValue()), "");
    EXPECT_EQ(editor->getIdField().getText(), "");
    // True only for a colour set on the button itself, so a false result means that the colour of
    // an earlier box was taken off again.
    EXPECT_FALSE(editor->getTextColourButton().isColourSpecified(juce::TextButton::textColourOffId));
    EXPECT_FALSE(editor->getBackgroundButton().isColourSpecified(juce::TextButton::textColourOffId));
  };
  // Before any box the editor shows nothing either.
  editor->timerCallback();
  shownNothing();

  document->beginNewTransaction();
  // Inserted through an undoable action, unlike addBox(), so that undoing everything takes the box
  // itself away.
  document->perform(new UndoAddTextAtCursor(*document, new TextBox(*document, "ab", makeDefaultTextStyle()), true,
                                            true));
  auto* box = dynamic_cast<TextBox*>(document->getFlow()->getObject(0));
  ASSERT_NE(box, nullptr);
  document->selectFlowObject(box);
  box->setSelection({0, 2});
  editor->timerCallback();
  click(editor->getBoldButton());
  click(editor->getJustifyButton(2));
  click(editor->getStudentToggle());
  editor->getSizeSlider().setValue(20, juce::sendNotificationSync);
  editor->getIdField().setText("Q3", juce::sendNotification);
  componenttest::deliverPendingMessages();
  editor->timerCallback();
  ASSERT_TRUE(editor->isEnabled());
  EXPECT_EQ(editor->getSizeSlider().getTextFromValue(editor->getSizeSlider().getValue()), "20");

  // Goes back through the edits and then the insertion. From here on the old box pointer must not
  // be used.
  while (document->canUndo())
    document->undo();
  ASSERT_EQ(document->getFlow()->getObject(0), nullptr);
  editor->timerCallback();
  shownNothing();

  // Redone and selected, the box shows whole again.
  while (document->canRedo())
    document->redo();
  // The box is looked up afresh after the redo, and selected again explicitly before the refresh.
  box = dynamic_cast<TextBox*>(document->getFlow()->getObject(0));
  ASSERT_NE(box, nullptr);
  document->selectFlowObject(box);
  box->setSelection({0, 2});
  editor->timerCallback();
  EXPECT_TRUE(editor->isEnabled());
  EXPECT_TRUE(editor->getBoldButton().getToggleState());
  EXPECT_TRUE(editor->getJustifyButton(2).getToggleState());
  EXPECT_TRUE(editor->getStudentToggle().getToggleState());
  EXPECT_EQ(editor->getSizeSlider().getTextFromValue(editor->getSizeSlider().getValue()), "20");
  EXPECT_EQ(editor->getIdField().getText(), "Q3");
}

// The style buttons' icons: their cut-outs are wound against their outlines,
// so both fill rules paint the same, and each keeps to its bounds.
TEST(TextStyleIcons, BothFillRulesPaintTheSameWithinTheirBounds)
{
  // Drawing makes the framework's typeface cache, which its shutdown takes.
  const juce::ScopedJuceInitialiser_GUI gui;
  struct IconCase
  {
    const char* name;
    // Outline coordinates run up to roughly 1000 in each direction; the expected bounds below are
    // given as x, y, width and height in those units.
    IconOutline table;
    juce::Rectangle<float> bounds;
  };
  const IconCase cases[] = {
      {"bold", IconBold, {136, 19, 757, 967}},
      {"italic", IconItalic, {237, 25, 521, 958}},
      {"centre", IconAlignCenter, {35.755f, 93.785f, 928.485f, 812.425f}},
      {"left", IconAlignLeft, {35.755f, 146.14f, 928.485f, 812.43f}},
      {"right", IconAlignRight, {35.755f, 146.14f, 928.485f, 812.43f}},
  };
  for (const IconCase& c : cases)
  {
    juce::Path path;
    iconToPath(c.table, path);
    const juce::Rectangle<float> bounds = path.getBounds();
    EXPECT_NEAR(bounds.getX(), c.bounds.getX(), 0.01) << c.name;
    EXPECT_NEAR(bounds.getY(), c.bounds.getY(), 0.01) << c.name;
    EXPECT_NEAR(bounds.getRight(), c.bounds.getRight(), 0.01) << c.name;
    EXPECT_NEAR(bounds.getBottom(), c.bounds.getBottom(), 0.01) << c.name;
    juce::Image filled[2];
    // Pass 0 fills by non-zero winding and pass 1 by the even-odd rule, each into its own image
    // that starts out transparent.
    for (int rule = 0; rule < 2; ++rule)
    {
      path.setUsingNonZeroWinding(rule == 0);
      filled[rule] = juce::Image(juce::Image::ARGB, 100, 100, true);
      juce::Graphics g(filled[rule]);
      g.setColour(juce::Colours::black);
      // Brings the outline down to the 100-pixel image: the bold icon, from 136 to 893 across,
      // covers about 13.6 to 89.3.
      g.fillPath(path, juce::AffineTransform::scale(0.1f));
    }
    int differing = 0, painted = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x)
      {
        differing += filled[0].getPixelAt(x, y) != filled[1].getPixelAt(x, y);
        painted += filled[0].getPixelAt(x, y).getAlpha() > 128;
      }
    EXPECT_EQ(differing, 0) << c.name;
    // Two blank images would also be equal, so more than a tenth of the 10,000 pixels must be over
    // half opaque.
    EXPECT_GT(painted, 1000) << c.name;
  }
}
