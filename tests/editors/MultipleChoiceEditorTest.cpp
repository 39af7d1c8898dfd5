// The multiple-choice and image editors in a document window's edit panel:
// their layout, the refresh from the current question or image, the rows of
// the choice list with their highlight, the handlers with their undo steps,
// and objects that change or go under the editors.
#include "app/EditPanel.h"
#include "app/Framework.h"
#include "app/Window.h"
#include "services/Globals.h"
#include "assessment/MultipleChoiceFlow.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/FlowEditing.h"
#include "document/ImageFlow.h"
#include "editors/Editors.h"
#include "editors/ImageEditor.h"
#include "editors/MultipleChoiceEditor.h"
#include "media/AttachmentsMenu.h"
#include "tests/support/ComponentTesting.h"
#include "tests/support/document/DesktopSession.h"
#include "tests/support/document/DocumentTestAccess.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

namespace
{
// Drives the multiple-choice and image editors of a real document window headlessly. Each test
// puts a question or picture into the document, selects it, and lets a refresh carry its state
// into the controls; clicks, typed text and slider moves then carry changes back as undo steps.
// The fixture's document, its edit panel and the two editors found there are shared by the
// helpers. Button clicks and text changes arrive as posted messages, so results are read only
// after these are delivered, except where a test looks at the state in between.
class SideEditorTest : public testing::Test
{
protected:
  SideEditorTest()
  {
    // The shell and a typeface must be in place before the document is made, since its window and
    // text layout draw on the globals.
    globals.shell = &shell;
    lumo::Typeface* text = globals.typefaces.add(0);
    text->height = 1.0;
    // Printable ASCII, space to tilde, each glyph half a unit wide, so text can be laid out
    // without loading a real font.
    for (int code = ' '; code < 127; ++code)
    {
      auto* glyph = new lumo::Glyph;
      glyph->codePoint = code;
      glyph->advance = 0.5;
      text->glyphs.Add() = glyph;
    }
    // The glyphs were appended straight to the array, so the typeface is marked as not yet sorted.
    text->sorted = false;
    document = new Document(globals);
    // A failed cast leaves null here. LayoutsFollowThePanelWidth asserts both pointers; the other
    // tests use them unchecked.
    mc = dynamic_cast<MultipleChoiceEditor*>(panel().getEditor(MultipleChoiceEditor::kind));
    image = dynamic_cast<ImageEditor*>(panel().getEditor(ImageEditor::kind));
  }
  ~SideEditorTest() override
  {
    // Clearing a document has to take it off as the current one, or this loop would not end. It
    // also covers documents a test opened besides the fixture's own.
    while (Document* open = globals.getCurrentDocument())
      open->clear(true);
    // Messages posted during the clearing are delivered while the globals and JUCE still exist;
    // the editor factory goes back last, once no window needs it.
    componenttest::deliverPendingMessages();
    EditPanel::installEditorFactory(std::move(previousEditors));
  }

  EditPanel& panel() { return dynamic_cast<Window*>(document->getWindow())->getFramework()->getEditPanel(); }

  // The question a new insertion makes ("Choice 1", "Choice 2"), selected.
  MultipleChoiceFlow& addQuestion()
  {
    // The question goes in without an undo action and is then selected, because the editor shows
    // the selected object. The refresh builds the rows, so row(0) and row(1) exist on return.
    MultipleChoiceFlow* question = makeNewQuestion(*document);
    document->getFlow()->addObject(question);
    document->selectFlowObject(question);
    refresh();
    return *question;
  }

  // One refresh of the editor, and what it posted delivered.
  void refresh()
  {
    // Both editors are refreshed whichever kind of object is selected, so the one without a
    // matching object goes through its empty case too.
    mc->updateControls();
    image->updateControls();
    componenttest::deliverPendingMessages();
  }

  void click(juce::Button& button)
  {
    // triggerClick only posts the click; the button's handler runs during the delivery, so callers
    // can check its effects at once.
    button.triggerClick();
    componenttest::deliverPendingMessages();
  }

  MCListComponent& row(int r)
  {
    // Precondition: row r is in the list now. The expectation only adds the row number to the
    // report; it does not stop the test.
    MCListComponent* component = mc->getRowComponent(r);
    EXPECT_NE(component, nullptr) << "row " << r;
    return *component;
  }

  // Newest step first, so history()[0] is the step the next undo takes back.
  juce::StringArray history() const { return document->getUndoDescriptions(); }

  // The comma operator runs the call and yields true. Members are initialised in declaration
  // order, so this happens before JUCE starts in the next one.
  const bool standalone = (actAsStandaloneApplication(), true);
  juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  WindowShell shell;
  ScriptedMessageBoxes boxes;
  // Installs the editors under test and keeps the factory that was there for the destructor. As a
  // member initialiser it runs before the constructor body, hence before the document's panel asks
  // for its editors.
  EditPanel::EditorFactory previousEditors = installEditors();
  // Held as a plain pointer: the destructor ends it through clear(true), not through delete.
  Document* document = nullptr;
  MultipleChoiceEditor* mc = nullptr;
  ImageEditor* image = nullptr;
};

// Expected horizontal positions at one panel width. The vertical ones do not depend on the width
// and stand in the test itself.
struct McLayoutCase
{
  int width, x, c, columnsX, pointsX, boldX, textX;
};

// Fixed-width controls are centred: at 256 the columns label and slider take 50 + 88 = 138, so
// they start at (256 - 138) / 2 = 59. Two colour buttons of 88 with a gap of 8 take 184 and start
// at 36. The list and the question field stretch instead: 26 + 204 + 26 = 256.
const McLayoutCase mcLayoutCases[] = {
    {256, 26, 204, 59, 84, 96, 36},
    {300, 30, 240, 81, 106, 118, 58},
};

struct ImageLayoutCase
{
  int width, leftX, sliderX, groupX, groupWidth;
};

// Three justification buttons of 32 take 96, so at 256 they start at (256 - 96) / 2 = 80, and the
// slider of 88 starts at 84.
const ImageLayoutCase imageLayoutCases[] = {
    {256, 80, 84, 13, 229},
    {300, 102, 106, 17, 266},
};
} // namespace

TEST_F(SideEditorTest, LayoutsFollowThePanelWidth)
{
  ASSERT_NE(mc, nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(mc->getName(), "Multiple Choice Question");
  EXPECT_EQ(image->getName(), "Image");
  EXPECT_EQ(mc->getInterval(), 150);
  EXPECT_EQ(image->getInterval(), 150);
  EXPECT_EQ(mc->getList().getRowHeight(), 50);
  for (const McLayoutCase& c : mcLayoutCases)
  {
    SCOPED_TRACE(c.width);
    panel().setSize(c.width, 900);
    // Called directly, so the bounds are those of this width even if the panel has not laid out
    // this editor itself.
    mc->resized();
    EXPECT_EQ(mc->getQuestionEditor().getBounds(), juce::Rectangle<int>(c.x, 48, c.c, 24));
    EXPECT_EQ(mc->getMultiSelToggle().getBounds(), juce::Rectangle<int>(c.x, 72, c.c, 24));
    EXPECT_EQ(mc->getColumnsLabel().getBounds(), juce::Rectangle<int>(c.columnsX, 96, 50, 20));
    EXPECT_EQ(mc->getColumnsSlider().getBounds(), juce::Rectangle<int>(c.columnsX + 50, 96, 88, 20));
    EXPECT_EQ(mc->getList().getBounds(), juce::Rectangle<int>(c.x, 120, c.c, 216));
    // The four list buttons stand side by side without gaps, two pixels below the list (120 + 216
    // = 336). At width 256 they start at 42, 58, 74 and 90.
    int x = c.x + 16;
    for (juce::Button* button : {&mc->getPlusButton(), &mc->getMinusButton(), &mc->getUpButton(), &mc->getDownButton()})
    {
      EXPECT_EQ(button->getBounds(), juce::Rectangle<int>(x, 338, 16, 16)) << button->getName();
      x += 16;
    }
    EXPECT_EQ(mc->getPointsSlider().getBounds(), juce::Rectangle<int>(c.pointsX, 384, 88, 24));
    EXPECT_EQ(mc->getBoldButton().getBounds(), juce::Rectangle<int>(c.boldX, 438, 32, 24));
    EXPECT_EQ(mc->getItalicButton().getBounds(), juce::Rectangle<int>(c.boldX + 32, 438, 32, 24));
    EXPECT_EQ(mc->getFontSizeSlider().getBounds(), juce::Rectangle<int>(c.pointsX, 492, 88, 24));
    EXPECT_EQ(mc->getTextColourButton().getBounds(), juce::Rectangle<int>(c.textX, 546, 88, 24));
    EXPECT_EQ(mc->getBackgroundButton().getBounds(), juce::Rectangle<int>(c.textX + 96, 546, 88, 24));
    // The sections below the list repeat every 54 pixels: controls at 384, 438, 492 and 546, then
    // the attachments at 600.
    EXPECT_EQ(mc->getAttachmentsMenu().getY(), 600);
    juce::Array<juce::Rectangle<int>> groups;
    for (juce::Component* child : mc->getChildren())
      if (dynamic_cast<juce::GroupComponent*>(child) != nullptr)
        groups.add(child->getBounds());
    // Groups are gathered in child order, so the indices below depend on the order in which the
    // editor adds them. The count is asserted first because they read entries 0 and 1.
    ASSERT_EQ(groups.size(), 6);
    // A group frame reaches 8 pixels past its contents on both sides, hence x - 8 and c + 16.
    EXPECT_EQ(groups[0], juce::Rectangle<int>(c.x - 8, 32, c.c + 16, 330));
    EXPECT_EQ(groups[1], juce::Rectangle<int>(c.x - 8, 368, c.c + 16, 48));
  }
  for (const ImageLayoutCase& c : imageLayoutCases)
  {
    SCOPED_TRACE(c.width);
    panel().setSize(c.width, 900);
    image->resized();
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(image->getJustifyButton(j).getBounds(), juce::Rectangle<int>(c.leftX + 32 * j, 48, 32, 24));
    EXPECT_EQ(image->getSizeSlider().getBounds(), juce::Rectangle<int>(c.sliderX, 108, 88, 24));
    EXPECT_EQ(image->getAttachmentsMenu().getY(), 168);
    juce::StringArray titles;
    for (juce::Component* child : image->getChildren())
      if (auto* group = dynamic_cast<juce::GroupComponent*>(child))
      {
        titles.add(group->getText());
        // The title has just been added, so size 1 is the first group at y = 32 and size 2 the
        // second at 32 + 60 = 92. The third is checked by its title only.
        if (titles.size() <= 2)
        {
          EXPECT_EQ(group->getBounds(), juce::Rectangle<int>(c.groupX, 32 + 60 * (titles.size() - 1), c.groupWidth, 48));
        }
      }
    EXPECT_EQ(titles.joinIntoString("|"), "Image Justification|Image Size|Media Attachments");
  }
}

TEST_F(SideEditorTest, RefreshFollowsTheQuestionAndTheRoleWithoutRecording)
{
  refresh();
  EXPECT_FALSE(mc->isEnabled()) << "no question";
  EXPECT_EQ(mc->getModel().getNumRows(), 0);

  MultipleChoiceFlow& q = addQuestion();
  // Written straight into the question, past the handlers and the undo history, so the controls
  // can get these values only from the refresh.
  q.points = 2.5;
  q.numColumns = 3;
  q.multiSelection = true;
  q.styling.fontStyle = 2;
  q.styling.size = 20;
  q.styling.backgroundColor = lumo::Color(0.0f, 0.0f, 1.0f, 0.0f);
  // Starts from an empty history, so that any step found below must come from the refresh.
  DocumentTestAccess::dropHistory(*document);
  refresh();
  EXPECT_TRUE(mc->isEnabled());
  EXPECT_EQ(mc->getQuestionEditor().getText(), "Question");
  EXPECT_EQ(mc->getModel().getNumRows(), 2);
  EXPECT_EQ(row(1).getAnswerEditor().getText(), "Choice 2");
  EXPECT_TRUE(mc->getMultiSelToggle().getToggleState());
  EXPECT_EQ(mc->getColumnsSlider().getValue(), 3);
  EXPECT_TRUE(mc->getBoldButton().getToggleState());
  EXPECT_FALSE(mc->getItalicButton().getToggleState());
  EXPECT_EQ(mc->getPointsSlider().getValue(), 2.5);
  EXPECT_EQ(mc->getFontSizeSlider().getValue(), 20);
  EXPECT_EQ(mc->getTextColourButton().findColour(juce::TextButton::textColourOffId), juce::Colour(0, 0, 0));
  // A transparent background is white without alpha, then made opaque.
  EXPECT_EQ(mc->getBackgroundButton().findColour(juce::TextButton::textColourOffId), juce::Colours::white);
  EXPECT_TRUE(history().isEmpty()) << "a refresh records nothing";

  DocumentTestAccess::setStudentRole(*document, true);
  // A new value, to show that the disabled editor still reads the question: the slider goes from
  // 2.5 to 7 although the student may not change it, while the choice rows are taken down.
  q.points = 7;
  refresh();
  EXPECT_FALSE(mc->isEnabled());
  EXPECT_EQ(mc->getPointsSlider().getValue(), 7);
  EXPECT_EQ(mc->getModel().getNumRows(), 0);
  EXPECT_EQ(mc->getRowComponent(0), nullptr);
  EXPECT_TRUE(history().isEmpty());
}

TEST_F(SideEditorTest, RowsHighlightThroughFocusAndLoseItWhenReused)
{
  addQuestion();
  EXPECT_EQ(mc->getHighlightedRow(), MultipleChoiceEditor::noRow);
  MCListComponent& first = row(0);
  MCListComponent& second = row(1);
  EXPECT_EQ(first.getNormalColour().darker(0.1f), first.getDimmedColour());
  const auto colour = [](MCListComponent& r) {
    return r.getAnswerEditor().findColour(juce::TextEditor::backgroundColourId);
  };
  EXPECT_EQ(colour(first), first.getDimmedColour());

  // Focus changes are handed to the rows by hand. Each row hears of each change and decides from
  // the focused component whether it is the one being edited.
  first.globalFocusChanged(&first.getExplanationEditor());
  second.globalFocusChanged(&first.getExplanationEditor());
  EXPECT_EQ(mc->getHighlightedRow(), 0);
  EXPECT_EQ(colour(first), first.getNormalColour());
  EXPECT_EQ(colour(second), second.getDimmedColour());

  // The order is turned round here: the row gaining focus hears of it first, the row losing it
  // second. The late loss in row 0 must dim that row without clearing the highlight row 1 has just
  // taken.
  second.globalFocusChanged(&second.getCorrectToggle());
  first.globalFocusChanged(&second.getCorrectToggle());
  EXPECT_EQ(mc->getHighlightedRow(), 1);
  EXPECT_EQ(colour(first), first.getDimmedColour());
  EXPECT_EQ(colour(second), second.getNormalColour());
  // Focus elsewhere keeps the row being edited.
  second.globalFocusChanged(&mc->getQuestionEditor());
  EXPECT_EQ(mc->getHighlightedRow(), 1);

  // Reused for another row, the component is no longer the edited one.
  second.update(5, "x", false, "");
  EXPECT_FALSE(second.isHighlighted());
  EXPECT_EQ(colour(second), second.getDimmedColour());
  EXPECT_EQ(mc->getHighlightedRow(), MultipleChoiceEditor::noRow);
}

TEST_F(SideEditorTest, TabAndClicksOnTheTicksLeaveTheKeysWithTheTextFields)
{
  // A teacher types a choice, its explanation, Tab, the next choice: the
  // letters after Tab went to a tick, which drops them.
  addQuestion();
  juce::KeyboardFocusTraverser traverser;
  // The traverser gives the order of Tab without a real focus change. It passes over components
  // that do not want the keyboard, which is how the ticks drop out of the chain.
  EXPECT_EQ(traverser.getNextComponent(&row(0).getAnswerEditor()), &row(0).getExplanationEditor());
  EXPECT_EQ(traverser.getNextComponent(&row(0).getExplanationEditor()), &row(1).getAnswerEditor());
  EXPECT_EQ(traverser.getPreviousComponent(&row(1).getAnswerEditor()), &row(0).getExplanationEditor());
  juce::Component* afterQuestion = traverser.getNextComponent(&mc->getQuestionEditor());
  // Needed beside the next check: a null result would also cast to null and pass it.
  EXPECT_NE(afterQuestion, nullptr);
  EXPECT_EQ(dynamic_cast<juce::Button*>(afterQuestion), nullptr) << "Tab from the question stops on a button";

  // A click on a tick keeps the keys where they were and still marks its row
  // as the one the list buttons act on.
  for (juce::Button* tick : {static_cast<juce::Button*>(&mc->getMultiSelToggle()),
                             static_cast<juce::Button*>(&row(0).getCorrectToggle())})
    EXPECT_FALSE(tick->getMouseClickGrabsKeyboardFocus());
  // The tick takes no focus, so the highlight comes from handling the click and not from a focus
  // change.
  click(row(1).getCorrectToggle());
  EXPECT_EQ(mc->getHighlightedRow(), 1);
}

TEST_F(SideEditorTest, ListButtonsShowThePlusMinusAndArrowIcons)
{
  for (juce::DrawableButton* button : {&mc->getPlusButton(), &mc->getMinusButton(), &mc->getUpButton(), &mc->getDownButton()})
  {
    SCOPED_TRACE(button->getName());
    // This local hides the fixture's image editor. The checks after the loop cast the same way
    // without a test for null, so the assertion here vouches for them.
    auto* image = dynamic_cast<juce::DrawablePath*>(button->getNormalImage());
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->getPath().isEmpty());
  }
  // Up is down turned round: the same box, the point at the other end.
  const auto path = [](juce::DrawableButton& b) { return dynamic_cast<juce::DrawablePath*>(b.getNormalImage())->getPath(); };
  const juce::Rectangle<float> up = path(mc->getUpButton()).getBounds(), down = path(mc->getDownButton()).getBounds();
  EXPECT_NEAR(up.getWidth(), down.getWidth(), 0.01f);
  EXPECT_TRUE(path(mc->getUpButton()).contains(24.0f, 15.0f));
  // Fails only if the down arrow holds both points; one of them lying outside is enough.
  EXPECT_FALSE(path(mc->getDownButton()).contains(24.0f, 15.0f) && path(mc->getDownButton()).contains(17.0f, 15.0f));
  // The point lies on the part of the plus that the minus does not have, which tells the two icons
  // apart.
  EXPECT_TRUE(path(mc->getPlusButton()).contains(500.0f, 150.0f));
  EXPECT_FALSE(path(mc->getMinusButton()).contains(500.0f, 150.0f));
}

TEST_F(SideEditorTest, ListButtonsShowTheirBackgroundWhileHovered)
{
  for (juce::DrawableButton* button : {&mc->getPlusButton(), &mc->getMinusButton(), &mc->getUpButton(), &mc->getDownButton()})
  {
    SCOPED_TRACE(button->getName());
    EXPECT_EQ(button->getStyle(), juce::DrawableButton::ImageFitted);
    // The event names the button as its component; the editor's one handler reads from it which
    // button to change.
    mc->mouseEnter(componenttest::mouseEvent(*button, {4, 4}, 0));
    EXPECT_EQ(button->getStyle(), juce::DrawableButton::ImageOnButtonBackground);
    mc->mouseExit(componenttest::mouseEvent(*button, {4, 4}, 0));
    EXPECT_EQ(button->getStyle(), juce::DrawableButton::ImageFitted);
  }
  // Bold has a background without hovering, so entering it must leave its style alone and must not
  // touch the list buttons either.
  mc->mouseEnter(componenttest::mouseEvent(mc->getBoldButton(), {4, 4}, 0));
  EXPECT_EQ(mc->getBoldButton().getStyle(), juce::DrawableButton::ImageOnButtonBackground) << "as it was";
  EXPECT_EQ(mc->getPlusButton().getStyle(), juce::DrawableButton::ImageFitted);
}

TEST_F(SideEditorTest, ListButtonsActOnTheHighlightedRow)
{
  MultipleChoiceFlow& q = addQuestion();
  // Adding a question highlights no row, so minus has nothing to act on and returns before
  // recording. Up, clicked next, does record a step although no choice moves.
  click(mc->getMinusButton());
  EXPECT_TRUE(history().isEmpty()) << "no highlighted row: nothing removed";
  click(mc->getUpButton());
  EXPECT_EQ(history(), juce::StringArray("14UndoMCUpButton")) << "a step that changes nothing";
  EXPECT_EQ(q.getChoice(0)->text, "Choice 1");

  click(mc->getPlusButton());
  EXPECT_EQ(q.getNumChoices(), 3);
  EXPECT_EQ(mc->getList().getSelectedRow(), 2);
  // Plus selects the new row in the list but does not stand for editing it, so focus is given by
  // hand before up is clicked. The new choice has an empty text, by which it is recognised after
  // the move from 2 to 1.
  row(2).globalFocusChanged(&row(2).getAnswerEditor());
  click(mc->getUpButton());
  EXPECT_EQ(q.getChoice(1)->text.juceString(), "");
  EXPECT_EQ(mc->getList().getSelectedRow(), 1);

  row(1).globalFocusChanged(&row(1).getAnswerEditor());
  click(mc->getMinusButton());
  EXPECT_EQ(q.getNumChoices(), 2);
  // Three choices less the one at row 1 leave two, and the selection stays at 1, now the choice
  // that followed.
  EXPECT_EQ(mc->getList().getSelectedRow(), 1);
  EXPECT_EQ(history()[0], "17UndoMCMinusButton");
  document->undo();
  EXPECT_EQ(q.getNumChoices(), 3);
  // Undo puts the removed choice back in its place and not at the end.
  EXPECT_EQ(q.getChoice(1)->text.juceString(), "");
}

TEST_F(SideEditorTest, RowsEditTheirChoiceInOneStepPerRun)
{
  MultipleChoiceFlow& q = addQuestion();
  for (const char* text : {"a", "ab", "abc"})
  {
    row(0).getAnswerEditor().setText(text, true);
    // Delivered after each text, so the handler runs three times; without this the three changes
    // could arrive as one and the joining of steps would go untested.
    componenttest::deliverPendingMessages();
  }
  row(0).getExplanationEditor().setText("because", true);
  componenttest::deliverPendingMessages();
  EXPECT_EQ(q.getChoice(0)->text, "abc");
  EXPECT_EQ(q.getChoice(0)->explanation, "because");
  EXPECT_TRUE(row(0).isHighlighted());
  row(1).getAnswerEditor().setText("x", true);
  componenttest::deliverPendingMessages();
  EXPECT_TRUE(row(1).isHighlighted());
  // Five edits give three steps. Edits of the same field in the same row join; another field or
  // another row starts a new step, even when its kind has occurred before.
  EXPECT_EQ(history(), juce::StringArray({"16UndoMCAnswerText", "21UndoMCExplanationText", "16UndoMCAnswerText"}));

  click(row(1).getCorrectToggle());
  // The question is in single selection, so ticking choice 0 takes the tick from choice 1. Both
  // changes belong to one step, and one undo restores both.
  click(row(0).getCorrectToggle());
  EXPECT_FALSE(q.getChoice(1)->isCorrect);
  EXPECT_TRUE(q.getChoice(0)->isCorrect);
  document->undo();
  EXPECT_TRUE(q.getChoice(1)->isCorrect) << "the choice correct before";
}

TEST_F(SideEditorTest, MultipleSelectionCannotBeSwitchedOffOverTwoCorrectChoices)
{
  MultipleChoiceFlow& q = addQuestion();
  click(mc->getMultiSelToggle());
  EXPECT_TRUE(q.multiSelection);
  // Set directly on the choices, so no step is recorded and the history below counts the toggle's
  // clicks only.
  q.getChoice(0)->isCorrect = true;
  q.getChoice(1)->isCorrect = true;
  click(mc->getMultiSelToggle());
  EXPECT_TRUE(q.multiSelection);
  // The click had already flipped the button, so the refusal must also set it back on, or it would
  // contradict the question.
  EXPECT_TRUE(mc->getMultiSelToggle().getToggleState());
  EXPECT_EQ(history(), juce::StringArray("20UndoMCMultiSelButton"));
  q.getChoice(1)->isCorrect = false;
  click(mc->getMultiSelToggle());
  EXPECT_FALSE(q.multiSelection);
  // Switching off joins the step that switched on, as no other action came between them.
  EXPECT_EQ(history().size(), 1) << "continued";
}

TEST_F(SideEditorTest, ColoursFromTheSelectorAreStoredOpaque)
{
  MultipleChoiceFlow& q = addQuestion();
  juce::ColourSelector selector;
  // The component ID tells the callback which colour the selector is for. The colour is set
  // without a notification and the callback called by hand, so each change is handled exactly
  // once.
  selector.setComponentID("Text");
  selector.setCurrentColour(juce::Colour(juce::uint8(255), juce::uint8(0), juce::uint8(0), juce::uint8(128)), juce::dontSendNotification);
  mc->changeListenerCallback(&selector);
  EXPECT_EQ(q.styling.textColor.red, 1.0f);
  EXPECT_EQ(q.styling.textColor.alpha, 1.0f);
  EXPECT_EQ(mc->getTextColourButton().findColour(juce::TextButton::textColourOffId).getAlpha(), 128)
      << "the button shows the colour as chosen";
  selector.setCurrentColour(juce::Colour(0, 255, 0), juce::dontSendNotification);
  mc->changeListenerCallback(&selector);
  // Red and then green make one step, so the undo goes past red to the original black.
  EXPECT_EQ(history(), juce::StringArray("17UndoMCColorButton"));
  document->undo();
  EXPECT_EQ(q.styling.textColor.red, 0.0f);
  EXPECT_EQ(q.styling.textColor.green, 0.0f);

  selector.setComponentID("Background");
  // The selector still holds green. The text step was undone, so this background step is the only
  // one left in the history.
  mc->changeListenerCallback(&selector);
  EXPECT_EQ(q.styling.backgroundColor.green, 1.0f);
  EXPECT_EQ(history()[0], "27UndoMCBackgroundColorButton");

  // A selector naming no child of the editor, another broadcaster, and a
  // selector reporting after the question went are ignored.
  selector.setComponentID("Nothing");
  mc->changeListenerCallback(&selector);
  juce::ChangeBroadcaster other;
  mc->changeListenerCallback(&other);
  document->selectFlowObject(nullptr);
  document->enterCursorMode();
  selector.setComponentID("Text");
  mc->changeListenerCallback(&selector);
  // Still just the background step: none of the four ignored calls added another.
  EXPECT_EQ(history().size(), 1);
}

TEST_F(SideEditorTest, HandlersWithoutAQuestionDoNothing)
{
  MultipleChoiceFlow& q = addQuestion();
  // Taken while the question is selected. Leaving it does not remove the row until the next
  // refresh, so its handlers can still be called in between.
  MCListComponent& first = row(0);
  document->enterCursorMode();
  // A row's handlers before the refresh takes the rows down.
  first.textEditorTextChanged(first.getAnswerEditor());
  first.buttonClicked(&first.getCorrectToggle());
  refresh();
  EXPECT_FALSE(mc->isEnabled());
  // The handlers are called directly, so they are reached although the editor is disabled. The
  // casts give the braced list one element type, as the buttons are of different classes.
  for (juce::Button* button : {static_cast<juce::Button*>(&mc->getPlusButton()),
                               static_cast<juce::Button*>(&mc->getMinusButton()),
                               static_cast<juce::Button*>(&mc->getUpButton()),
                               static_cast<juce::Button*>(&mc->getBoldButton()),
                               static_cast<juce::Button*>(&mc->getMultiSelToggle())})
    mc->buttonClicked(button);
  mc->sliderValueChanged(&mc->getFontSizeSlider());
  // Set without a notification, so the handler call that follows is the only one and the field's
  // text differs from the question's.
  mc->getQuestionEditor().setText("gone", false);
  mc->textEditorTextChanged(mc->getQuestionEditor());
  EXPECT_TRUE(history().isEmpty());
  EXPECT_EQ(q.text, "Question");
  EXPECT_EQ(q.getNumChoices(), 2);
}

TEST_F(SideEditorTest, AQuestionWhoseInsertionIsUndoneLeavesNothingShown)
{
  // Puts the insertion into a transaction of its own, so the undo below takes back exactly that.
  document->beginNewTransaction();
  document->perform(new UndoAddMultiChoiceAtCursor(*document, makeNewQuestion(*document), true));
  refresh();
  ASSERT_TRUE(mc->isEnabled());
  ASSERT_EQ(mc->getModel().getNumRows(), 2);

  document->undo();
  // The question has left the document but the editor last showed it; the refresh must let go of
  // it, clear the field and take down the rows.
  refresh();
  EXPECT_FALSE(mc->isEnabled());
  EXPECT_EQ(mc->getQuestionEditor().getText(), "");
  EXPECT_EQ(mc->getModel().getNumRows(), 0);
  EXPECT_EQ(mc->getRowComponent(0), nullptr);

  // Redone and selected, the question shows whole again.
  document->redo();
  // Selects the object explicitly, so the check does not rest on what redo leaves selected.
  document->selectFlowObject(document->getFlow()->getObject(0));
  refresh();

  EXPECT_TRUE(mc->isEnabled());
  EXPECT_EQ(mc->getQuestionEditor().getText(), "Question");
  EXPECT_EQ(row(1).getAnswerEditor().getText(), "Choice 2");
}

TEST_F(SideEditorTest, ImageJustificationAndScale)
{
  auto* picture = new ImageFlow(*document, ResourceId());
  document->getFlow()->addObject(picture);
  document->selectFlowObject(picture);
  refresh();
  EXPECT_TRUE(image->isEnabled()) << "also without its resource";
  // A new picture starts with justification 1, the value the undo below returns to.
  EXPECT_TRUE(image->getJustifyButton(1).getToggleState());

  click(image->getJustifyButton(1));
  EXPECT_EQ(history(), juce::StringArray("28UndoImageJustificationButton")) << "a click on the button that is on";
  // Closes the step of the first click; otherwise the next three would join it and the history
  // would stay at one entry.
  document->beginNewTransaction();
  // Button 0, 1, then 2: the values in between are not kept, and one undo goes from 2 back to the
  // 1 before the run.
  for (int j : {0, 1, 2})
    click(image->getJustifyButton(j));
  EXPECT_EQ(picture->getJustification(), 2);
  EXPECT_EQ(history().size(), 2);
  document->undo();
  EXPECT_EQ(picture->getJustification(), 1) << "three clicks, one step";

  image->getSizeSlider().setValue(2.5, juce::sendNotificationSync);
  image->getSizeSlider().setValue(2.6, juce::sendNotificationSync);
  EXPECT_EQ(picture->getScale(), 2.6);
  EXPECT_EQ(history()[0], "20UndoImageScaleButton");
  // The justification step that was not undone, plus one step for both slider values.
  EXPECT_EQ(history().size(), 2);
  EXPECT_EQ(document->getSelectedFlowObject(), picture) << "still selected";
  refresh();
  EXPECT_EQ(history().size(), 2) << "the refresh records nothing";
  document->undo();
  EXPECT_EQ(picture->getScale(), 1.0);

  // A stored scale beyond the slider: one step to its end, no more.
  picture->scale = 10;
  refresh();
  refresh();
  EXPECT_EQ(picture->getScale(), 5.0);

  DocumentTestAccess::setStudentRole(*document, true);
  refresh();
  EXPECT_FALSE(image->isEnabled());
}

TEST_F(SideEditorTest, SliderTextsBeyondTheirRangesGiveTheirEnds)
{
  MultipleChoiceFlow& q = addQuestion();
  struct Entry
  {
    const char* text;
    double points, size;
  };
  // As the slider's text box takes a typed text: its value, snapped.
  const Entry entries[] = {{"-5", 0, 8}, {"5000", 1000, 48}, {"1e9", 1, 8}, {"abc", 0, 8}, {"0.36", 0.4, 8}, {"nan", 0, 8}};
  for (const Entry& e : entries)
  {
    SCOPED_TRACE(e.text);
    for (juce::Slider* slider : {&mc->getPointsSlider(), &mc->getFontSizeSlider(), &mc->getColumnsSlider()})
      slider->setValue(slider->getValueFromText(e.text), juce::sendNotificationSync);
    componenttest::deliverPendingMessages();
    EXPECT_EQ(q.points, e.points);
    EXPECT_EQ(q.styling.size, e.size);
    // The column count is checked by range only, 1 to 8, for each of the texts.
    EXPECT_GE(q.numColumns, 1);
    EXPECT_LE(q.numColumns, 8);
  }

  // Values read from a file beyond the ranges: one step to the end, no more.
  DocumentTestAccess::dropHistory(*document);
  q.points = 5000;
  q.styling.size = 72;
  // More than one refresh, to show that the corrected values settle: if each recorded again, the
  // history would hold more than one entry per slider.
  for (int i = 0; i < 3; ++i)
    refresh();
  EXPECT_EQ(q.points, 1000);
  EXPECT_EQ(q.styling.size, 48);
  EXPECT_EQ(history(), juce::StringArray({"16UndoMCFontSlider", "18UndoMCPointsSlider"}));
}

TEST_F(SideEditorTest, ARefreshBeforeTheTextChangeArrivesKeepsWhatWasTyped)
{
  MultipleChoiceFlow& q = addQuestion();
  // Typed, with the fields' change messages not yet delivered when the
  // refresh comes.
  mc->getQuestionEditor().selectAll();
  mc->getQuestionEditor().insertTextAtCaret("Why");
  row(1).getAnswerEditor().selectAll();
  row(1).getAnswerEditor().insertTextAtCaret("Because");
  // Called without refresh(), which would deliver the messages as well. The editor itself has to
  // notice the typed text and write it to the question before it fills the fields, or the old text
  // would overwrite it.
  mc->updateControls();
  EXPECT_EQ(mc->getQuestionEditor().getText(), "Why");
  EXPECT_EQ(row(1).getAnswerEditor().getText(), "Because");
  EXPECT_EQ(q.text, "Why");
  EXPECT_EQ(q.getChoice(1)->text, "Because");
  componenttest::deliverPendingMessages();
  // The change messages arrive after the text was already stored and must not record it again: two
  // fields, two steps.
  EXPECT_EQ(history(), juce::StringArray({"16UndoMCAnswerText", "14UndoMCQuestion"}));

  // An undo is shown: the fields were not typed in since.
  document->undo();
  document->undo();
  refresh();
  EXPECT_EQ(mc->getQuestionEditor().getText(), "Question");
  EXPECT_EQ(row(1).getAnswerEditor().getText(), "Choice 2");
}

TEST_F(SideEditorTest, LongTexts)
{
  MultipleChoiceFlow& q = addQuestion();
  // A stored question longer than the field takes is shown whole and not
  // cut by a refresh.
  const juce::String stored = juce::String::repeatedString("x", 100000);
  q.text = prim::String(stored);
  refresh();
  refresh();
  EXPECT_EQ(q.text.juceString(), stored);
  EXPECT_TRUE(history().isEmpty());

  // Typing keeps to the field's 256 characters.
  mc->getQuestionEditor().selectAll();
  // 400 characters offered, 256 kept. insertTextAtCaret passes through the field's input filter as
  // typing does; setText would not.
  mc->getQuestionEditor().insertTextAtCaret(juce::String::repeatedString("ab", 200));
  componenttest::deliverPendingMessages();
  EXPECT_EQ(q.text.juceString().length(), MultipleChoiceEditor::maximumQuestionLength);

  const juce::String answer = juce::String::repeatedString("y", 100000);
  // A choice's text has no such bound in its handler: all 100000 characters reach the question, as
  // one step.
  row(0).getAnswerEditor().setText(answer, true);
  componenttest::deliverPendingMessages();
  EXPECT_EQ(q.getChoice(0)->text.juceString(), answer);
  EXPECT_EQ(history(), juce::StringArray({"16UndoMCAnswerText", "14UndoMCQuestion"}));
}
