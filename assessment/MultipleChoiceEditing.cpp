/*
 * Changes a multiple-choice question's list of choices and its settings, and wraps those changes
 * in undoable actions. An action's perform and undo first check that the question is still in its
 * document's flow, then apply the stored new or old value through a shared helper, which also lays
 * out the flow and refreshes the document where the display depends on the value. Choices are
 * addressed by index, so actions have to be undone and redone in strict history order for an index
 * to mean the same choice. A removed choice moves as one owned object between the question and its
 * action.
 */
#include "assessment/MultipleChoiceEditing.h"

#include "document/Document.h"
#include "document/Flow.h"

#include <algorithm>

// -- The question's list operations.

std::unique_ptr<MultipleChoiceFlow::Choice> MultipleChoiceFlow::takeChoice(prim::int64 index)
{
  // The bounds are tested on the 64-bit index, so the narrowing to int below cannot lose anything.
  if (index < 0 || index >= items.size())
    return nullptr;
  // removeAndReturn takes the choice out of the owning array without deleting it, so the returned
  // pointer becomes its sole owner.
  return std::unique_ptr<Choice>(items.removeAndReturn(int(index)));
}

std::unique_ptr<MultipleChoiceFlow::Choice> MultipleChoiceFlow::insertChoice(prim::int64 index,
                                                                             std::unique_ptr<Choice> choice)
{
  // An index equal to the size is accepted and appends. A refused choice goes back to the caller,
  // so a null result means the question has taken it, or that there was none to insert.
  if (choice == nullptr || index < 0 || index > items.size())
    return choice;
  choice->owner = this;
  items.insert(int(index), choice.release());
  return nullptr;
}

void MultipleChoiceFlow::swapChoices(prim::int64 a, prim::int64 b)
{
  // Out-of-range positions are a normal case here: moving the first choice up asks for -1, moving
  // the last one down asks for the size, and both leave the list as it is.
  if (a < 0 || b < 0 || a >= items.size() || b >= items.size())
    return;
  items.swap(int(a), int(b));
}

void MultipleChoiceFlow::removeChoice(prim::int64 index)
{
  // Unlike takeChoice this deletes the choice. On an empty question the undo of an added choice
  // passes -1, which is ignored.
  if (index >= 0 && index < items.size())
    items.remove(int(index), true);
}

void MultipleChoiceFlow::setBackgroundColour(lumo::Color colour)
{
  styling.backgroundColor = colour;
}

void MultipleChoiceFlow::setText(const prim::String& newText)
{
  text = newText;
  // Sends the unchanged style id through its setter again now that the text has been replaced.
  setTextStyleId(styling.fontStyle);
}

void MultipleChoiceFlow::refreshSelection()
{
  Flow* flow = getDocument().getFlow();
  if (flow == nullptr)
    return;
  // The region indices are looked up in the flow at the time of the call, so after a layout change
  // this has to run after the layout. The end passed on is one past the last region; a negative
  // first index leaves the selection alone.
  const prim::int64 first = flow->getFirstRegionIndex(this);
  if (first >= 0)
    flow->showSelection(first, flow->getLastRegionIndex(this) + 1, 1);
}

// -- The actions.

namespace
{
// The question is still one of its document's flow objects.
bool isThere(const MultipleChoiceFlow* question)
{
  // The document is reached through the question, so the question object must still exist even
  // when it has left the flow.
  const Flow* flow = question->getDocument().getFlow();
  return flow != nullptr && flow->getObjectIndex(question) >= 0;
}

void relayout(MultipleChoiceFlow& question)
{
  Document& document = question.getDocument();
  if (Flow* flow = document.getFlow())
    flow->layout();
  document.refresh(false);
}

void relayoutWithSelection(MultipleChoiceFlow& question)
{
  Document& document = question.getDocument();
  if (Flow* flow = document.getFlow())
    flow->layout();
  // The selection is set between layout and refresh: it needs the new regions, and the refresh
  // then comes after both changes.
  question.refreshSelection();
  document.refresh(false);
}

prim::String textOf(const MultipleChoiceFlow& question, int index)
{
  const MultipleChoiceFlow::Choice* choice = question.getChoice(index);
  // An index without a choice gives an empty text, so an action can be constructed for it and
  // simply has no old value.
  return choice != nullptr ? choice->text : prim::String();
}

prim::String explanationOf(const MultipleChoiceFlow& question, int index)
{
  const MultipleChoiceFlow::Choice* choice = question.getChoice(index);
  return choice != nullptr ? choice->explanation : prim::String();
}

void setAnswer(MultipleChoiceFlow& question, int index, const prim::String& text)
{
  if (!isThere(&question))
    return;
  if (MultipleChoiceFlow::Choice* choice = question.getChoice(index))
  {
    choice->text = text;
    // The choice is typeset again in the colour it already has, so an edit of the text does not
    // change its colour. This has to precede the flow's layout below.
    choice->retypeset(choice->layout.colour);
  }
  relayoutWithSelection(question);
}

// Sets one of a question's values through the setter, unless the question
// has left its flow since the action was made. Both directions of every
// value action go through here.
template <class Value, class Setter>
bool change(MultipleChoiceFlow* question, const Value& value, Setter set)
{
  if (isThere(question))
    set(*question, value);
  // True is returned even when nothing was changed. JUCE's UndoManager drops an action whose
  // perform fails and clears its whole history when an undo fails, so one vanished question would
  // otherwise cost the user all other undo steps.
  return true;
}

void setTextSize(MultipleChoiceFlow& q, double size)
{
  q.setTextSize(size);
  relayoutWithSelection(q);
}

void setPoints(MultipleChoiceFlow& q, double points)
{
  q.points = points;
}

void setNumColumns(MultipleChoiceFlow& q, prim::int32 columns)
{
  q.numColumns = columns;
  relayoutWithSelection(q);
}

void setStyle(MultipleChoiceFlow& q, prim::int32 style)
{
  q.setTextStyleId(style);
  relayoutWithSelection(q);
}

void setMultiSelection(MultipleChoiceFlow& q, bool multiple)
{
  // Only the mode changes. The correct flags stay as they are, so switching to single selection
  // can leave several choices marked until the next correct-flag edit.
  q.multiSelection = multiple;
}

void setQuestionText(MultipleChoiceFlow& q, const prim::String& text)
{
  q.setText(text);
  relayoutWithSelection(q);
}

void setTextColour(MultipleChoiceFlow& q, lumo::Color colour)
{
  q.setTextColour(colour);
  relayout(q);
}

void setBackgroundColour(MultipleChoiceFlow& q, lumo::Color colour)
{
  q.setBackgroundColour(colour);
  relayout(q);
}
} // namespace

UndoMCAnswerText::UndoMCAnswerText(MultipleChoiceFlow& question, int index, const prim::String& after)
    : question(&question), index(index), before(textOf(question, index)), after(after)
{
}

bool UndoMCAnswerText::perform()
{
  setAnswer(*question, index, after);
  return true;
}

bool UndoMCAnswerText::undo()
{
  setAnswer(*question, index, before);
  return true;
}

UndoMCExplanationText::UndoMCExplanationText(MultipleChoiceFlow& question, int index, const prim::String& after)
    : question(&question), index(index), before(explanationOf(question, index)), after(after)
{
}

bool UndoMCExplanationText::perform()
{
  if (MultipleChoiceFlow::Choice* choice = isThere(question) ? question->getChoice(index) : nullptr)
    choice->explanation = after;
  return true;
}

bool UndoMCExplanationText::undo()
{
  if (MultipleChoiceFlow::Choice* choice = isThere(question) ? question->getChoice(index) : nullptr)
    choice->explanation = before;
  return true;
}

UndoMCCorrectButton::UndoMCCorrectButton(MultipleChoiceFlow& question, int index, bool after)
    : question(&question), index(index),
      before(question.getChoice(index) != nullptr && question.getChoice(index)->isCorrect), after(after)
{
}

bool UndoMCCorrectButton::perform()
{
  MultipleChoiceFlow::Choice* choice = isThere(question) ? question->getChoice(index) : nullptr;
  if (choice == nullptr)
    return true;
  if (!question->multiSelection)
  {
    // Recording once matters when a continued action performs again: by then the flags are already
    // cleared, and a second record would overwrite the real starting state.
    if (!recorded)
    {
      flagsBefore.clear();
      for (const MultipleChoiceFlow::Choice* c : question->items)
        flagsBefore.push_back(c->isCorrect);
      recorded = true;
    }
    // Clearing comes before the edited flag is set. With flags 1,0,0 and choice 1 turned on, the
    // record holds 1,0,0 and the result is 0,1,0; undo then brings back 1,0,0.
    question->clearCorrectFlags();
  }
  choice->isCorrect = after;
  return true;
}

bool UndoMCCorrectButton::undo()
{
  MultipleChoiceFlow::Choice* choice = isThere(question) ? question->getChoice(index) : nullptr;
  if (choice == nullptr)
    return true;
  if (recorded && !question->multiSelection)
  {
    // The shorter of the two lengths bounds the copy, so a list whose size differs from the record
    // is never indexed past its end.
    const std::size_t n = std::min(flagsBefore.size(), std::size_t(question->items.size()));
    for (std::size_t i = 0; i < n; ++i)
      question->items.getUnchecked(int(i))->isCorrect = flagsBefore[i];
  }
  // With multiple selection this is the whole undo, since no record was made.
  choice->isCorrect = before;
  return true;
}

UndoMCFontSlider::UndoMCFontSlider(MultipleChoiceFlow& question, double after)
    : question(&question), before(question.styling.size), after(after)
{
}

bool UndoMCFontSlider::perform()
{
  return change(question, after, setTextSize);
}

bool UndoMCFontSlider::undo()
{
  return change(question, before, setTextSize);
}

UndoMCPointsSlider::UndoMCPointsSlider(MultipleChoiceFlow& question, double after)
    : question(&question), before(question.points), after(after)
{
}

// Points go through a setter that does no layout or refresh, unlike size, columns and style.
bool UndoMCPointsSlider::perform()
{
  return change(question, after, setPoints);
}

bool UndoMCPointsSlider::undo()
{
  return change(question, before, setPoints);
}

UndoMCNumColumnsSlider::UndoMCNumColumnsSlider(MultipleChoiceFlow& question, prim::int32 after)
    : question(&question), before(question.numColumns), after(after)
{
}

bool UndoMCNumColumnsSlider::perform()
{
  return change(question, after, setNumColumns);
}

bool UndoMCNumColumnsSlider::undo()
{
  return change(question, before, setNumColumns);
}

UndoMCStyleButton::UndoMCStyleButton(MultipleChoiceFlow& question, prim::int32 after)
    : question(&question), before(question.styling.fontStyle), after(after)
{
}

bool UndoMCStyleButton::perform()
{
  return change(question, after, setStyle);
}

bool UndoMCStyleButton::undo()
{
  return change(question, before, setStyle);
}

UndoMCMultiSelButton::UndoMCMultiSelButton(MultipleChoiceFlow& question, bool after)
    : question(&question), before(question.multiSelection), after(after)
{
}

bool UndoMCMultiSelButton::perform()
{
  return change(question, after, setMultiSelection);
}

bool UndoMCMultiSelButton::undo()
{
  return change(question, before, setMultiSelection);
}

UndoMCPlusButton::UndoMCPlusButton(MultipleChoiceFlow& question) : question(&question) {}

bool UndoMCPlusButton::perform()
{
  if (isThere(question))
  {
    // A redo builds a fresh empty choice, because undo deleted the earlier one. Pointers to the
    // added choice therefore do not survive an undo and redo.
    question->addChoice({}, false, {}, false);
    relayoutWithSelection(*question);
  }
  return true;
}

bool UndoMCPlusButton::undo()
{
  if (isThere(question))
  {
    // The last choice is the added one as long as later edits have been undone first.
    question->removeChoice(question->getNumChoices() - 1);
    relayoutWithSelection(*question);
  }
  return true;
}

UndoMCMinusButton::UndoMCMinusButton(MultipleChoiceFlow& question, std::unique_ptr<MultipleChoiceFlow::Choice> removed,
                                     int index)
    : question(&question), held(std::move(removed)), index(index)
{
}

bool UndoMCMinusButton::perform()
{
  if (isThere(question))
  {
    // On the first perform the choice is already held, so only the layout is brought up to date.
    // After an undo the action holds nothing, and redo takes the choice out again.
    if (held == nullptr)
      held = question->takeChoice(index);
    relayoutWithSelection(*question);
  }
  return true;
}

bool UndoMCMinusButton::undo()
{
  if (isThere(question))
  {
    // A choice the question refuses stays held, and is deleted with the
    // action at the latest.
    held = question->insertChoice(index, std::move(held));
    relayoutWithSelection(*question);
  }
  return true;
}

bool UndoMCUpButton::perform()
{
  if (isThere(question))
  {
    // With index 2 this swaps positions 2 and 1. The stored index does not follow the choice, so a
    // second call swaps the same two positions back, which is what undo uses.
    question->swapChoices(index, prim::int64(index) - 1);
    relayout(*question);
  }
  return true;
}

bool UndoMCUpButton::undo()
{
  return perform();
}

bool UndoMCDownButton::perform()
{
  if (isThere(question))
  {
    // The neighbour is the next position: with three choices, index 1 swaps with 2, while index 2
    // asks for 3 and is refused.
    question->swapChoices(index, prim::int64(index) + 1);
    relayout(*question);
  }
  return true;
}

bool UndoMCDownButton::undo()
{
  return perform();
}

UndoMCQuestion::UndoMCQuestion(MultipleChoiceFlow& question, const prim::String& after)
    : question(&question), before(question.text), after(after)
{
}

bool UndoMCQuestion::perform()
{
  // The new text is laid out and the question's selection is shown again, because a different
  // length can change its regions.
  return change(question, after, setQuestionText);
}

bool UndoMCQuestion::undo()
{
  return change(question, before, setQuestionText);
}

UndoMCColorButton::UndoMCColorButton(MultipleChoiceFlow& question, lumo::Color after)
    : question(&question), before(question.styling.textColor), after(after)
{
}

bool UndoMCColorButton::perform()
{
  // The colour actions lay out and refresh but leave the selection untouched, unlike the text and
  // size edits.
  return change(question, after, setTextColour);
}

bool UndoMCColorButton::undo()
{
  return change(question, before, setTextColour);
}

UndoMCBackgroundColorButton::UndoMCBackgroundColorButton(MultipleChoiceFlow& question, lumo::Color after)
    : question(&question), before(question.styling.backgroundColor), after(after)
{
}

bool UndoMCBackgroundColorButton::perform()
{
  return change(question, after, setBackgroundColour);
}

bool UndoMCBackgroundColorButton::undo()
{
  return change(question, before, setBackgroundColour);
}
