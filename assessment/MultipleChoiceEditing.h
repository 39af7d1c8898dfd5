#pragma once
// The undoable edits of a multiple-choice question that its side-panel
// editor makes: the question text, each choice's answer, explanation and
// correct flag, adding, removing and moving choices, multiple selection,
// columns, points and the text style and colours.
//
// Every action refers to its question without owning it, reads its
// "before" value when it is made and takes its "after" value from the
// caller. The editor continues the current transaction's action of a class
// while one value changes step by step (see document/ContinuedAction.h):
// it sets the action's "after" value and performs it again. Adding,
// removing and moving always make a new action.
//
// An action whose question has left the document's flow changes nothing;
// a per-choice action whose index names no choice changes nothing either.
//
// The classes stay in the global namespace: the document names a
// transaction after its action's class ("16UndoMCAnswerText").
#include "assessment/MultipleChoiceFlow.h"
#include "document/ContinuedAction.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

class UndoMCAnswerText : public juce::UndoableAction
{
public:
  UndoMCAnswerText(MultipleChoiceFlow& question, int index, const prim::String& after);
  bool perform() override;
  bool undo() override;
  bool edits(const MultipleChoiceFlow& q, int i) const { return question == &q && index == i; }

  MultipleChoiceFlow* question;
  int index;
  prim::String before, after;
};

class UndoMCExplanationText : public juce::UndoableAction
{
public:
  UndoMCExplanationText(MultipleChoiceFlow& question, int index, const prim::String& after);
  bool perform() override;
  bool undo() override;
  bool edits(const MultipleChoiceFlow& q, int i) const { return question == &q && index == i; }

  MultipleChoiceFlow* question;
  int index;
  prim::String before, after;
};

// Without multiple selection the first perform records every choice's flag
// before clearing them all, and undo puts that record back, so the choice
// that was correct before is correct again; a continued action keeps its
// first record. With multiple selection only the edited flag changes.
class UndoMCCorrectButton : public juce::UndoableAction
{
public:
  UndoMCCorrectButton(MultipleChoiceFlow& question, int index, bool after);
  bool perform() override;
  bool undo() override;
  bool edits(const MultipleChoiceFlow& q, int i) const { return question == &q && index == i; }

  MultipleChoiceFlow* question;
  int index;
  bool before, after;

private:
  std::vector<bool> flagsBefore;
  bool recorded = false;
};

class UndoMCFontSlider : public juce::UndoableAction
{
public:
  UndoMCFontSlider(MultipleChoiceFlow& question, double after);
  bool perform() override;
  bool undo() override;
  bool edits(const MultipleChoiceFlow& q) const { return question == &q; }

  MultipleChoiceFlow* question;
  double before, after;
};

class UndoMCPointsSlider : public juce::UndoableAction
{
public:
  UndoMCPointsSlider(MultipleChoiceFlow& question, double after);
  bool perform() override;
  bool undo() override;
  bool edits(const MultipleChoiceFlow& q) const { return question == &q; }

  MultipleChoiceFlow* question;
  double before, after;
};

class UndoMCNumColumnsSlider : public juce::UndoableAction
{
public:
  UndoMCNumColumnsSlider(MultipleChoiceFlow& question, prim::int32 after);
  bool perform() override;
  bool undo() override;
  bool edits(const MultipleChoiceFlow& q) const { return question == &q; }

  MultipleChoiceFlow* question;
  prim::int32 before, after;
};

// The style id: bit 0 italic, bit 1 bold.
class UndoMCStyleButton : public juce::UndoableAction
{
public:
  UndoMCStyleButton(MultipleChoiceFlow& question, prim::int32 after);
  bool perform() override;
  bool undo() override;
  bool edits(const MultipleChoiceFlow& q) const { return question == &q; }

  MultipleChoiceFlow* question;
  prim::int32 before, after;
};

class UndoMCMultiSelButton : public juce::UndoableAction
{
public:
  UndoMCMultiSelButton(MultipleChoiceFlow& question, bool after);
  bool perform() override;
  bool undo() override;
  bool edits(const MultipleChoiceFlow& q) const { return question == &q; }

  MultipleChoiceFlow* question;
  bool before, after;
};

// Appends an empty choice; undo removes the last choice.
class UndoMCPlusButton : public juce::UndoableAction
{
public:
  explicit UndoMCPlusButton(MultipleChoiceFlow& question);
  bool perform() override;
  bool undo() override;

  MultipleChoiceFlow* question;
};

// Made with the choice the editor has already taken out of the question and
// the index it had. The action owns the choice while it holds it: perform
// takes the choice at the index out when it holds none, undo gives the held
// one back at the index. The same choice travels between the two.
class UndoMCMinusButton : public juce::UndoableAction
{
public:
  UndoMCMinusButton(MultipleChoiceFlow& question, std::unique_ptr<MultipleChoiceFlow::Choice> removed, int index);
  bool perform() override;
  bool undo() override;
  const MultipleChoiceFlow::Choice* getHeldChoice() const { return held.get(); }

  MultipleChoiceFlow* question;
  std::unique_ptr<MultipleChoiceFlow::Choice> held;
  int index;
};

// Up and down are swaps with the neighbour, which undo themselves; at the
// ends of the list they change nothing.
class UndoMCUpButton : public juce::UndoableAction
{
public:
  UndoMCUpButton(MultipleChoiceFlow& question, int index) : question(&question), index(index) {}
  bool perform() override;
  bool undo() override;

  MultipleChoiceFlow* question;
  int index;
};

class UndoMCDownButton : public juce::UndoableAction
{
public:
  UndoMCDownButton(MultipleChoiceFlow& question, int index) : question(&question), index(index) {}
  bool perform() override;
  bool undo() override;

  MultipleChoiceFlow* question;
  int index;
};

class UndoMCQuestion : public juce::UndoableAction
{
public:
  UndoMCQuestion(MultipleChoiceFlow& question, const prim::String& after);
  bool perform() override;
  bool undo() override;
  bool edits(const MultipleChoiceFlow& q) const { return question == &q; }

  MultipleChoiceFlow* question;
  prim::String before, after;
};

class UndoMCColorButton : public juce::UndoableAction
{
public:
  UndoMCColorButton(MultipleChoiceFlow& question, lumo::Color after);
  bool perform() override;
  bool undo() override;
  bool edits(const MultipleChoiceFlow& q) const { return question == &q; }

  MultipleChoiceFlow* question;
  lumo::Color before, after;
};

class UndoMCBackgroundColorButton : public juce::UndoableAction
{
public:
  UndoMCBackgroundColorButton(MultipleChoiceFlow& question, lumo::Color after);
  bool perform() override;
  bool undo() override;
  bool edits(const MultipleChoiceFlow& q) const { return question == &q; }

  MultipleChoiceFlow* question;
  lumo::Color before, after;
};

// Continues the current transaction's action of the class when it edits
// the same question (and, given an index, the same choice) with the new
// "after" value, or performs a new one in a new transaction.
template <class Action, class Value, class... Index>
void continueOrPerformOn(MultipleChoiceFlow& question, const Value& after, Index... index)
{
  continueOrPerform<Action>(
      question.getDocument(),
      [&](Action& action) {
        if (!action.edits(question, index...))
          return false;
        action.after = after;
        return true;
      },
      [&] { return new Action(question, index..., after); });
}
