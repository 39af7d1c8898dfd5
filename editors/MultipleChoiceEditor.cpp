/*
 * Edits the selected multiple-choice question: its text, choices, points, columns and styling. A
 * timer drives updateControls, which copies the question into the controls, while the callbacks
 * compare a control with the question and perform an undoable action on a difference; that
 * comparison is what stops a refresh from turning into edits. The choices are row components that
 * the list obtains through its model, and they share one pointer to the highlighted row, on which
 * the minus, up and down buttons act. The question is looked up again under the application lock
 * at every callback, and rows know their choice by index alone. Typed text that has not been
 * reported yet is stored before a refresh can overwrite it.
 */
#include "editors/MultipleChoiceEditor.h"

#include "services/Globals.h"
#include "services/Icons.h"
#include "services/Translation.h"
#include "assessment/MultipleChoiceEditing.h"
#include "document/Document.h"
#include "editors/SteppedRange.h"
#include "media/AttachmentsMenu.h"

namespace
{
constexpr int rowHeight = 50;

// The alpha is forced to 1, so any transparency set in the colour selector does not reach the
// question.
lumo::Color opaque(juce::Colour colour)
{
  return lumo::Color(colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), 1.0f);
}

// The alpha counts too: a stored colour that is partly transparent differs from the same colour
// made opaque, and choosing it again is a change.
bool sameColour(const lumo::Color& a, const lumo::Color& b)
{
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

void styleSlider(juce::Slider& slider, const char* tooltip, double low, double high, double step)
{
  slider.setTooltip(translateKey(tooltip));
  slider.setTextBoxStyle(juce::Slider::TextBoxLeft, false, 36, 24);
  slider.setIncDecButtonsMode(juce::Slider::incDecButtonsDraggable_Vertical);
  slider.setNormalisableRange(makeSteppedRange(low, high, step));
}

// The choice of the row in the current question, or none.
MultipleChoiceFlow::Choice* currentChoice(const Document& document, int row, MultipleChoiceFlow*& question)
{
  // The question is assigned in every case, null when none is selected. A returned choice implies
  // a question, so callers need to test the choice alone.
  question = getActiveMultipleChoiceFlow(document);
  return question != nullptr ? question->getChoice(row) : nullptr;
}
} // namespace

// The cast gives null both for no selection and for a selected object of another type.
MultipleChoiceFlow* getActiveMultipleChoiceFlow(const Document& document)
{
  return dynamic_cast<MultipleChoiceFlow*>(document.getSelectedFlowObject());
}

// -- The list model.

MCListBoxModel::MCListBoxModel(juce::ListBox& list, Document& document)
    : list(list), document(document), globals(document.getGlobals())
{
}

int MCListBoxModel::getNumRows()
{
  const juce::ScopedLock hold(globals.lock);
  if (document.isStudentRole())
    return 0;
  const MultipleChoiceFlow* question = getActiveMultipleChoiceFlow(document);
  // The list counts its rows in an int, so a larger count is capped at 2147483647 and cannot wrap
  // to a negative number.
  return question != nullptr ? int(std::min<prim::count>(question->getNumChoices(), 0x7FFFFFFF)) : 0;
}

void MCListBoxModel::paintListBoxItem(int row, juce::Graphics& g, int, int, bool)
{
  if (juce::Component* component = list.getComponentForRowNumber(row))
    component->paint(g);
}

// The list hands over the component it has for the row, and the one returned here takes its place.
// A row component is reused where possible, which keeps the text and caret of a field being typed
// in.
juce::Component* MCListBoxModel::refreshComponentForRow(int row, bool, juce::Component* existing)
{
  const juce::ScopedLock hold(globals.lock);
  const MultipleChoiceFlow* question = getActiveMultipleChoiceFlow(document);
  const MultipleChoiceFlow::Choice* choice =
      question != nullptr && !document.isStudentRole() ? question->getChoice(row) : nullptr;
  auto* component = dynamic_cast<MCListComponent*>(existing);
  if (choice == nullptr || (existing != nullptr && component == nullptr))
  {
    // Ownership of the old component lies with this method once the list passes it in, so one that
    // is not returned must be deleted. If it was merely of the wrong type, the code below makes a
    // new row in its place.
    delete existing;
    if (choice == nullptr)
      return nullptr;
  }
  if (component == nullptr)
    component = new MCListComponent(document, highlighted);
  component->update(row, choice->text.juceString(), choice->isCorrect, choice->explanation.juceString());
  return component;
}

// -- A row.

MCListComponent::MCListComponent(Document& document, juce::Component::SafePointer<MCListComponent>& highlighted)
    : juce::Label({}, {}), document(document), globals(document.getGlobals()), highlighted(highlighted)
{
  correct.setTooltip(translateKey("TipMCSelectedButton"));
  correct.setTopLeftPosition(0, 0);
  // Tab goes from a choice's explanation on to the next choice's answer, and
  // a click on the tick leaves the keys in the field being typed in: the
  // tick took them, so the words a teacher typed after it went nowhere. A
  // click still makes this the highlighted row (buttonClicked).
  correct.setWantsKeyboardFocus(false);
  correct.setMouseClickGrabsKeyboardFocus(false);
  for (juce::TextEditor* field : {&answer, &explanation})
    field->setMultiLine(false);
  answer.setTooltip(translateKey("TipMCAnswer"));
  explanation.setTooltip(translateKey("TipMCExplanation"));
  normalColour = answer.findColour(juce::TextEditor::backgroundColourId);
  dimmedColour = normalColour.darker(0.1f);
  // A row starts out dimmed; highlight alone gives it the normal colour.
  setFieldColour(dimmedColour);
  // Focus lands on the fields inside the row and not on the row itself, so the row listens to the
  // desktop's focus changes to learn of it.
  juce::Desktop::getInstance().addFocusChangeListener(this);
  setSize(200, rowHeight);
  resized();
  addAndMakeVisible(correct);
  addAndMakeVisible(answer);
  addAndMakeVisible(explanation);
  correct.addListener(this);
  answer.addListener(this);
  explanation.addListener(this);
}

MCListComponent::~MCListComponent()
{
  // The desktop outlives the row and would go on calling a deleted listener.
  juce::Desktop::getInstance().removeFocusChangeListener(this);
}

void MCListComponent::setFieldColour(juce::Colour colour)
{
  answer.setColour(juce::TextEditor::backgroundColourId, colour);
  explanation.setColour(juce::TextEditor::backgroundColourId, colour);
}

void MCListComponent::resized()
{
  // At the row height of 50 this is 24: a 24 by 24 tick, the answer to its right and the
  // explanation below the answer, with 2 left free at the bottom.
  const int a = (getHeight() - 2) / 2;
  correct.setBounds(0, 0, a, a);
  answer.setBounds(a, 0, getWidth() - a, a);
  explanation.setBounds(a, a, getWidth() - a, a);
}

// Brings the row in line with its choice. For the same row, text that was typed but not reported
// is stored first and wins over the arguments; for a component moved to another row, the arguments
// replace what the fields show.
void MCListComponent::update(int newRow, const juce::String& text, bool isCorrect, const juce::String& explanationText)
{
  bool answerTyped = false, explanationTyped = false;
  if (newRow != row)
  {
    row = newRow;
    // The highlight belonged to the choice shown before. Kept on a reused component, it would
    // point the list buttons at a different choice.
    if (highlighted == this)
    {
      setFieldColour(dimmedColour);
      highlighted = nullptr;
    }
  }
  else
  {
    // A field's text change reaches its listener later, as a message: a
    // refresh that comes first must not put the choice's older text back
    // over what was typed. The typed text is taken now.
    answerTyped = answer.getText() != shownAnswer;
    explanationTyped = explanation.getText() != shownExplanation;
    if (answerTyped)
      textEditorTextChanged(answer);
    if (explanationTyped)
      textEditorTextChanged(explanation);
  }
  // The arguments were handed over before the typed text was stored, so a field whose text was
  // just taken must not be set from them. The false keeps the field from reporting this as an
  // edit.
  if (!answerTyped && answer.getText() != text)
    answer.setText(text, false);
  if (correct.getToggleState() != isCorrect)
    correct.setToggleState(isCorrect, juce::dontSendNotification);
  if (!explanationTyped && explanation.getText() != explanationText)
    explanation.setText(explanationText, false);
  // Read back from the fields, so the next refresh compares each field with its own earlier
  // content and takes a difference as typing.
  shownAnswer = answer.getText();
  shownExplanation = explanation.getText();
}

void MCListComponent::highlight()
{
  if (highlighted == this)
    return;
  // The pointer clears itself when its component is deleted, so a previous row that the list has
  // thrown away is skipped.
  if (MCListComponent* previous = highlighted.getComponent())
    previous->setFieldColour(previous->dimmedColour);
  highlighted = this;
  setFieldColour(normalColour);
}

// Called for focus changes anywhere in the application. When the focus goes elsewhere the
// highlight stays, so the list buttons still know their row after the keys have left it.
void MCListComponent::globalFocusChanged(juce::Component* focused)
{
  if (focused == this || focused == &correct || focused == &answer || focused == &explanation)
    highlight();
}

// Also called directly by update for text whose message is still on its way. When that message
// arrives, the text already equals the choice's, so no second action is performed and the row is
// merely highlighted.
void MCListComponent::textEditorTextChanged(juce::TextEditor& editor)
{
  const juce::ScopedLock hold(globals.lock);
  MultipleChoiceFlow* question = nullptr;
  const MultipleChoiceFlow::Choice* choice = currentChoice(document, row, question);
  if (choice == nullptr || (&editor != &answer && &editor != &explanation))
    return;
  const prim::String text(editor.getText());
  const int index = row;
  (&editor == &answer ? shownAnswer : shownExplanation) = editor.getText();
  if (&editor == &answer)
  {
    if (text != choice->text)
      continueOrPerformOn<UndoMCAnswerText>(*question, text, index);
  }
  else if (text != choice->explanation)
    continueOrPerformOn<UndoMCExplanationText>(*question, text, index);
  highlight();
}

void MCListComponent::buttonClicked(juce::Button* button)
{
  const juce::ScopedLock hold(globals.lock);
  MultipleChoiceFlow* question = nullptr;
  const MultipleChoiceFlow::Choice* choice = currentChoice(document, row, question);
  if (choice == nullptr || button != &correct)
    return;
  const bool on = correct.getToggleState();
  const int index = row;
  if (on != choice->isCorrect)
    continueOrPerformOn<UndoMCCorrectButton>(*question, on, index);
  // The tick takes no focus, so globalFocusChanged would not highlight the row after this click.
  highlight();
}

// -- The editor.

MultipleChoiceEditor::MultipleChoiceEditor(Document& document, EditPanel& panel)
    : Editor(document, panel, kind, refreshInterval), model(std::make_unique<MCListBoxModel>(list, document)),
      attachments(std::make_unique<AttachmentsMenu>(document))
{
  setName("Multiple Choice Question");

  question.setMultiLine(false);
  question.setInputRestrictions(maximumQuestionLength);
  question.setTextToShowWhenEmpty(translateKey("LabelMCQuestion"), juce::Colour(191, 191, 191));
  question.setTooltip(translateKey("TipMCQuestion"));
  question.addListener(this);

  multiSel.setButtonText(translateKey("LabelMultiSel"));
  multiSel.setTooltip(translateKey("TipMultiSel"));
  // The toggle takes no keys, so the letters typed after a Tab out of the
  // question field, or after a click on the toggle, are not swallowed by it.
  multiSel.setWantsKeyboardFocus(false);
  multiSel.setMouseClickGrabsKeyboardFocus(false);

  list.setModel(model.get());
  list.setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
  list.setMultipleSelectionEnabled(false);
  list.setRowHeight(rowHeight);

  // The three arrays are read by the same index and must keep the same order.
  const char* listTips[] = {"TipMCPlusButton", "TipMCMinusButton", "TipMCUpButton", "TipMCDownButton"};
  juce::DrawableButton* listButtons[] = {&plus, &minus, &up, &down};
  const IconOutline listIcons[] = {IconPlus, IconMinus, IconArrowUp, IconArrowDown};
  for (int i = 0; i < 4; ++i)
  {
    setButtonIcon(*listButtons[i], listIcons[i]);
    listButtons[i]->setClickingTogglesState(false);
    listButtons[i]->setTooltip(translateKey(listTips[i]));
    // Listening to the buttons' mouse events lets mouseEnter and mouseExit change their look;
    // false leaves out events of components nested in them.
    listButtons[i]->addMouseListener(this, false);
  }

  columnsLabel.setText(translateKey("LabelNumColumns"), juce::dontSendNotification);
  styleSlider(columns, "TipNumColumns", 1, 8, 1);
  styleSlider(points, "InfoPoints", 0, 1000, 0.1);
  styleSlider(fontSize, "InfoTextSize", 8, 48, 1);

  using Edge = juce::Button::ConnectedEdgeFlags;
  bold.setTooltip(translateKey("InfoTextBold"));
  bold.setClickingTogglesState(true);
  // The joined edges make bold and italic look like one control of two halves.
  bold.setConnectedEdges(Edge::ConnectedOnRight);
  setButtonIcon(bold, IconBold);
  italic.setTooltip(translateKey("InfoTextItalic"));
  italic.setClickingTogglesState(true);
  italic.setConnectedEdges(Edge::ConnectedOnLeft);
  setButtonIcon(italic, IconItalic);

  textColour.setTooltip(translateKey("InfoTextColor"));
  textColour.setComponentID("Text");
  background.setTooltip(translateKey("InfoTextBackgroundColor"));
  background.setComponentID("Background");

  for (juce::Button* button : {static_cast<juce::Button*>(&multiSel), static_cast<juce::Button*>(&plus),
                               static_cast<juce::Button*>(&minus), static_cast<juce::Button*>(&up),
                               static_cast<juce::Button*>(&down), static_cast<juce::Button*>(&bold),
                               static_cast<juce::Button*>(&italic), static_cast<juce::Button*>(&textColour),
                               static_cast<juce::Button*>(&background)})
    button->addListener(this);
  for (juce::Slider* slider : {&columns, &points, &fontSize})
    slider->addListener(this);

  const char* titles[] = {"LabelEdit",     "LabelPoints", "LabelTextStyle", "LabelFontSize",
                          "LabelColoring", "LabelMediaAttachments"};
  juce::GroupComponent* groups[] = {&editGroup, &pointsGroup, &styleGroup, &sizeGroup, &colourGroup, &attachmentsGroup};
  for (int i = 0; i < 6; ++i)
    groups[i]->setText(translateKey(titles[i]));

  for (juce::Component* control :
       {static_cast<juce::Component*>(&question), static_cast<juce::Component*>(&multiSel),
        static_cast<juce::Component*>(&list), static_cast<juce::Component*>(&plus),
        static_cast<juce::Component*>(&minus), static_cast<juce::Component*>(&up),
        static_cast<juce::Component*>(&down), static_cast<juce::Component*>(&columnsLabel),
        static_cast<juce::Component*>(&columns), static_cast<juce::Component*>(&points),
        static_cast<juce::Component*>(&bold), static_cast<juce::Component*>(&italic),
        static_cast<juce::Component*>(&fontSize), static_cast<juce::Component*>(&textColour),
        static_cast<juce::Component*>(&background), static_cast<juce::Component*>(attachments.get())})
    addAndMakeVisible(control);
  for (juce::GroupComponent* group : {&editGroup, &pointsGroup, &styleGroup, &sizeGroup, &colourGroup, &attachmentsGroup})
    addAndMakeVisible(group);
}

MultipleChoiceEditor::~MultipleChoiceEditor()
{
  // The timer stops first: a refresh must not reach the controls while they are being taken apart.
  stopTimer();
  for (juce::DrawableButton* button : {&plus, &minus, &up, &down})
    button->removeMouseListener(this);
  // The rows go while the model they share is still there.
  list.setModel(nullptr);
}

juce::Array<juce::ColourSelector*> MultipleChoiceEditor::getOpenColourSelectors() const
{
  return colourCallOuts.getOpen();
}

// Null for a row outside the list and for one scrolled out of view, since the list keeps
// components just for the rows it shows. Callers have to test for it.
MCListComponent* MultipleChoiceEditor::getRowComponent(int row)
{
  return dynamic_cast<MCListComponent*>(list.getComponentForRowNumber(row));
}

void MultipleChoiceEditor::mouseEnter(const juce::MouseEvent& event)
{
  // The editor receives its own mouse events here as well, so the source is compared with the four
  // buttons. Their icons get a button background while the mouse is over them and lose it in
  // mouseExit.
  for (juce::DrawableButton* button : {&plus, &minus, &up, &down})
    if (event.eventComponent == button)
      button->setButtonStyle(juce::DrawableButton::ImageOnButtonBackground);
}

void MultipleChoiceEditor::mouseExit(const juce::MouseEvent& event)
{
  for (juce::DrawableButton* button : {&plus, &minus, &up, &down})
    if (event.eventComponent == button)
      button->setButtonStyle(juce::DrawableButton::ImageFitted);
}

void MultipleChoiceEditor::resized()
{
  const juce::ScopedLock hold(getGlobals().lock);
  // The panel's width decides the layout; the editor's own serves while the panel has none.
  const int w = getPanel().getWidth() > 0 ? getPanel().getWidth() : getWidth();
  const int c = 4 * w / 5;
  const int x = (w - c) / 2;
  constexpr int row = 24, gap = 30;

  // Places hang on the controls above, so the order of these lines matters. The question takes 48
  // to 72, the toggle runs to 96, the list from 120 to 336 and its buttons from 338 to 354; with
  // the gap of 30 the points box starts at 384.
  question.setBounds(x, 48, c, row);
  multiSel.setBounds(x, question.getBottom(), c, row);
  columnsLabel.setBounds((w - 138) / 2, multiSel.getBottom(), 50, 20);
  columns.setBounds(columnsLabel.getRight(), columnsLabel.getY(), 88, 20);
  list.setBounds(x, columns.getY() + row, c, 216);
  int buttonX = x + 16;
  for (juce::DrawableButton* button : {&plus, &minus, &up, &down})
  {
    button->setBounds(buttonX, list.getBottom() + 2, 16, 16);
    buttonX += 16;
  }
  points.setBounds((w - 88) / 2, plus.getBottom() + gap, 88, row);
  bold.setBounds((w - 64) / 2, points.getBottom() + gap, 32, row);
  italic.setBounds(bold.getRight(), bold.getY(), 32, row);
  fontSize.setBounds((w - 88) / 2, italic.getBottom() + gap, 88, row);
  textColour.setBounds((w - 184) / 2, fontSize.getBottom() + gap, 88, row);
  background.setBounds(textColour.getRight() + 8, textColour.getY(), 88, row);
  attachments->setTopLeftPosition((w - attachments->getWidth()) / 2, background.getBottom() + gap);

  // The group frames are fitted around controls that already have their places, so they come last.
  EditPanel::layoutGroupAround(editGroup, question, plus, x, c, 8);
  EditPanel::layoutGroupAround(pointsGroup, points, points, x, c, 8);
  EditPanel::layoutGroupAround(styleGroup, bold, italic, x, c, 8);
  EditPanel::layoutGroupAround(sizeGroup, fontSize, fontSize, x, c, 8);
  EditPanel::layoutGroupAround(colourGroup, textColour, background, x, c, 8);
  EditPanel::layoutGroupAround(attachmentsGroup, *attachments, *attachments, x, c, 8);
}

void MultipleChoiceEditor::timerCallback()
{
  updateControls();
}

void MultipleChoiceEditor::updateControls()
{
  const juce::ScopedLock hold(getGlobals().lock);
  MultipleChoiceFlow* q = getActiveMultipleChoiceFlow(getDocument());
  if (q == nullptr)
  {
    setEnabled(false);
    // The question shown may be gone (its insertion undone): the disabled
    // editor shows no text or rows of it.
    if (shownFor != nullptr)
    {
      question.setText({}, false);
      shownFor = nullptr;
      shownQuestion.clear();
      list.updateContent();
    }
    return;
  }
  if (getDocument().isStudentRole())
  {
    // A student still sees the question's points, set silently because nothing may be written back
    // in this role.
    points.setValue(q->points, juce::dontSendNotification);
    setEnabled(false);
    // The model has no rows for a student: none stay on show.
    list.updateContent();
    return;
  }
  setEnabled(true);
  // A text change of the field reaches the handler later, as a message: a
  // refresh that comes first takes what was typed into the question, rather
  // than putting the older text back over it.
  if (q == shownFor && question.getText() != shownQuestion)
    textEditorTextChanged(question);
  // A changed text is reported to textEditorTextChanged, which finds the field and the question
  // equal and performs no action.
  question.setText(q->text.juceString(), true);
  // The pointer records whose text the field shows. Without it, words typed for one question could
  // be stored in another that was selected before the refresh came.
  shownFor = q;
  shownQuestion = question.getText();
  // Makes the list ask the model for its rows again, which runs update on the visible ones and so
  // carries changed choices into their fields.
  list.updateContent();
  multiSel.setToggleState(q->multiSelection, juce::dontSendNotification);
  columns.setValue(q->numColumns, juce::dontSendNotification);
  // The style is a sum of flags, 2 for bold and 1 for italic, so 3 turns on both buttons.
  bold.setToggleState((q->styling.fontStyle & 2) != 0, juce::dontSendNotification);
  italic.setToggleState((q->styling.fontStyle & 1) != 0, juce::dontSendNotification);
  // The points and the font size notify, unlike the columns: a value that the box adjusts to its
  // range or step comes back through sliderValueChanged and is written to the question. One kept
  // as it was compares equal there and goes no further.
  points.setValue(q->points, juce::sendNotificationAsync);
  fontSize.setValue(q->styling.size, juce::sendNotificationAsync);
  // The buttons show the colours as their text colour. The background's is made opaque here, since
  // a transparent one would leave its button's text invisible.
  textColour.setColour(juce::TextButton::textColourOffId, toJuceColour(q->styling.textColor));
  background.setColour(juce::TextButton::textColourOffId, toJuceColour(q->styling.backgroundColor).withAlpha(1.0f));
}

// Finds the row by comparing components, as the shared pointer holds no index. A highlighted row
// that has scrolled away and lost its component gives noRow.
int MultipleChoiceEditor::getHighlightedRow()
{
  const int n = model->getNumRows();
  for (int row = 0; row < n; ++row)
  {
    juce::Component* component = list.getComponentForRowNumber(row);
    if (component != nullptr && component == model->highlighted.getComponent())
      return row;
  }
  return noRow;
}

void MultipleChoiceEditor::selectAndFocus(int row)
{
  // A row outside the list selects nothing and leaves the selection.
  list.selectRow(row);
  // Focusing the answer also highlights the row through globalFocusChanged, so repeated clicks on
  // up or down go on moving the same choice.
  if (MCListComponent* component = getRowComponent(row))
    component->getAnswerEditor().grabKeyboardFocus();
}

// The walk's fields: the question (0), the columns box (1), each choice's
// answer and explanation (2 + 2 row, 3 + 2 row), the points box and the font
// size box. By their places on the panel the framework went from the
// question into the columns box and on to the box's arrows and the list
// itself, which drop every letter typed.
namespace
{
// The editable text box of a slider.
juce::Label* sliderBox(juce::Slider& slider)
{
  // The slider keeps its text box as a child label and offers no access to it, so the children are
  // searched. A slider without a box gives null.
  for (juce::Component* child : slider.getChildren())
    if (auto* box = dynamic_cast<juce::Label*>(child))
      return box;
  return nullptr;
}
} // namespace

// With three choices there are 10 fields: the question 0, the columns 1, the choices 2 to 7, the
// points 8 and the font size 9.
int MultipleChoiceEditor::getFieldCount()
{
  return 4 + 2 * model->getNumRows();
}

int MultipleChoiceEditor::getFocusedField()
{
  juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
  if (focused == nullptr)
    return -1;
  const int n = getFieldCount();
  if (focused == &question)
    return 0;
  // While a number is typed, the focus is on an editor nested inside the slider's label, so the
  // test is for any descendant and not for the slider itself.
  if (columns.isParentOf(focused))
    return 1;
  if (points.isParentOf(focused))
    return n - 2;
  if (fontSize.isParentOf(focused))
    return n - 1;
  for (int row = 0; row < model->getNumRows(); ++row)
    if (MCListComponent* component = getRowComponent(row))
    {
      if (focused == &component->getAnswerEditor())
        return 2 + 2 * row;
      if (focused == &component->getExplanationEditor())
        return 3 + 2 * row;
    }
  return -1;
}

void MultipleChoiceEditor::focusField(int field)
{
  const int n = getFieldCount();
  // A box being typed in keeps its number before the keys go on.
  for (juce::Slider* slider : {&columns, &points, &fontSize})
    if (juce::Label* box = sliderBox(*slider); box != nullptr && box->isBeingEdited())
      box->hideEditor(false);
  // A field reached by Tab is typed over, as the boxes are.
  const auto enter = [](juce::TextEditor& editor) {
    editor.grabKeyboardFocus();
    editor.selectAll();
  };
  if (field == 0)
    enter(question);
  else if (field == 1 || field == n - 2 || field == n - 1)
  {
    // The last two places depend on the number of choices, so they are counted back from the end.
    juce::Slider& slider = field == 1 ? columns : field == n - 2 ? points : fontSize;
    if (juce::Label* box = sliderBox(slider))
      box->showEditor();
  }
  else
  {
    // Field 5 gives row 1, and being odd it is that row's explanation; field 4 is the same row's
    // answer.
    const int row = (field - 2) / 2;
    // A row out of view has no component to take the focus, so the list scrolls before the row is
    // looked up.
    list.scrollToEnsureRowIsOnscreen(row);
    if (MCListComponent* component = getRowComponent(row))
      enter(field % 2 == 0 ? component->getAnswerEditor() : component->getExplanationEditor());
  }
}

bool MultipleChoiceEditor::keyPressed(const juce::KeyPress& key)
{
  const juce::ModifierKeys modifiers = key.getModifiers();
  // Tab and Shift+Tab are handled here; other keys, and Tab with a command, control or alt key,
  // are passed on.
  if (key.getKeyCode() != juce::KeyPress::tabKey || modifiers.isCommandDown() || modifiers.isCtrlDown() ||
      modifiers.isAltDown())
    return false;
  const juce::ScopedLock hold(getGlobals().lock);
  // The walk wraps at both ends: with 10 fields, Tab on 9 goes to 0 and Shift+Tab on 0 goes to (0
  // + 9) % 10 = 9. From outside the fields, Tab enters at the first and Shift+Tab at the last.
  const int n = getFieldCount(), at = getFocusedField();
  if (modifiers.isShiftDown())
    focusField(at < 0 ? n - 1 : (at + n - 1) % n);
  else
    focusField(at < 0 ? 0 : (at + 1) % n);
  return true;
}

void MultipleChoiceEditor::buttonClicked(juce::Button* button)
{
  const juce::ScopedLock hold(getGlobals().lock);
  MultipleChoiceFlow* q = getActiveMultipleChoiceFlow(getDocument());
  if (q == nullptr)
    return;
  Document& document = getDocument();
  // Counts afresh at every call, because the actions below change the number of choices between
  // uses.
  const auto count = [q] { return int(std::min<prim::count>(q->getNumChoices(), 0x7FFFFFFF)); };
  if (button == &plus)
  {
    // A new transaction makes each added choice an undo step of its own.
    document.beginNewTransaction();
    document.perform(new UndoMCPlusButton(*q));
    // The list has to learn of the new choice first; until then there is no row to select or
    // focus.
    list.updateContent();
    selectAndFocus(count() - 1);
  }
  else if (button == &minus)
  {
    const int r = getHighlightedRow();
    // The choice is taken out of the question before the action exists, and the action then
    // becomes its owner. When nothing could be taken, no action and no empty transaction are made.
    if (std::unique_ptr<MultipleChoiceFlow::Choice> taken = q->takeChoice(r))
    {
      document.beginNewTransaction();
      document.perform(new UndoMCMinusButton(*q, std::move(taken), r));
    }
    list.updateContent();
    // The focus goes to the choice that moved up into the gap, or to the new last one: removing
    // row 2 of three leaves two, so row 1 gets it.
    selectAndFocus(r < count() ? r : count() - 1);
  }
  else if (button == &up || button == &down)
  {
    const int r = getHighlightedRow();
    document.beginNewTransaction();
    if (button == &up)
      document.perform(new UndoMCUpButton(*q, r));
    else
      document.perform(new UndoMCDownButton(*q, r));
    list.updateContent();
    // The focus follows the moved choice, from row 2 to row 1 on up, and stays on the same row at
    // either end of the list.
    if (button == &up)
      selectAndFocus(r > 0 ? r - 1 : r);
    else
      selectAndFocus(r < count() - 1 ? r + 1 : r);
  }
  else if (button == &bold || button == &italic)
  {
    // One number holds both flags, so both buttons are read whichever was clicked: bold alone
    // gives 2, bold with italic 3.
    const prim::int32 style = 2 * (bold.getToggleState() ? 1 : 0) + (italic.getToggleState() ? 1 : 0);
    if (style != q->styling.fontStyle)
      continueOrPerformOn<UndoMCStyleButton>(*q, style);
  }
  else if (button == &textColour || button == &background)
  {
    // Nothing changes in the question yet; the chosen colour arrives later through
    // changeListenerCallback.
    colourCallOuts.open(*static_cast<juce::TextButton*>(button));
  }
  else if (button == &multiSel)
  {
    const bool on = multiSel.getToggleState();
    if (on == q->multiSelection)
      return;
    // Multiple selection can be switched off while at most one choice is correct. With two correct
    // choices the click is refused and the toggle goes back on, silently, so that it matches the
    // question again.
    if (on || q->countCorrectChoices() < 2)
      continueOrPerformOn<UndoMCMultiSelButton>(*q, on);
    else
      multiSel.setToggleState(true, juce::dontSendNotification);
  }
}

void MultipleChoiceEditor::sliderValueChanged(juce::Slider* slider)
{
  const juce::ScopedLock hold(getGlobals().lock);
  MultipleChoiceFlow* q = getActiveMultipleChoiceFlow(getDocument());
  if (q == nullptr)
    return;
  const double v = slider->getValue();
  // Values set by a refresh also arrive here; comparing them with the question keeps them from
  // becoming undo steps.
  if (slider == &fontSize && v != q->styling.size)
    continueOrPerformOn<UndoMCFontSlider>(*q, v);
  else if (slider == &points && v != q->points)
    continueOrPerformOn<UndoMCPointsSlider>(*q, v);
  else if (slider == &columns && v != double(q->numColumns))
  {
    const auto n = prim::int32(v);
    continueOrPerformOn<UndoMCNumColumnsSlider>(*q, n);
  }
}

// Runs both for the field's own message and directly from updateControls when a refresh comes
// before that message. The second arrival finds the text already stored and performs nothing.
void MultipleChoiceEditor::textEditorTextChanged(juce::TextEditor& editor)
{
  const juce::ScopedLock hold(getGlobals().lock);
  MultipleChoiceFlow* q = getActiveMultipleChoiceFlow(getDocument());
  if (q == nullptr || &editor != &question)
    return;
  const prim::String text(question.getText());
  // Noted before the action is performed, so a refresh that follows from it finds no typed text
  // left to take.
  shownFor = q;
  shownQuestion = question.getText();
  if (text != q->text)
    continueOrPerformOn<UndoMCQuestion>(*q, text);
}

void MultipleChoiceEditor::changeListenerCallback(juce::ChangeBroadcaster* source)
{
  const juce::ScopedLock hold(getGlobals().lock);
  if (auto* selector = dynamic_cast<juce::ColourSelector*>(source))
    colourChosen(*selector);
}

void MultipleChoiceEditor::colourChosen(juce::ColourSelector& selector)
{
  MultipleChoiceFlow* q = getActiveMultipleChoiceFlow(getDocument());
  if (q == nullptr)
    return;
  // The selector itself does not say which colour it edits, so its button is looked up. A selector
  // with no button here is ignored.
  juce::TextButton* button = ColourCallOuts::findButton(*this, selector);
  if (button == nullptr)
    return;
  const juce::Colour chosen = selector.getCurrentColour();
  // The button shows the colour at once and does not wait for the next refresh.
  button->setColour(juce::TextButton::textColourOffId, chosen);
  const lumo::Color c = opaque(chosen);
  if (button == &textColour)
  {
    if (!sameColour(c, q->styling.textColor))
      continueOrPerformOn<UndoMCColorButton>(*q, c);
  }
  else if (!sameColour(c, q->styling.backgroundColor))
    continueOrPerformOn<UndoMCBackgroundColorButton>(*q, c);
}
