#pragma once
// The undoable steps of styling a text box: point size, style key and text
// colour (on the box's typing style and its selected characters), the
// justification, the background colour, and the student-answer switch and
// identifier.
//
// A side-panel editor changes one value step by step (a slider dragged, an
// identifier typed): performStyleStep merges such a series into the action
// of the current transaction, so that one undo takes the whole series back.
//
// The classes stay in the global namespace: the document names a
// transaction after its action's class ("21UndoTextBoxFontSlider").
#include "document/ContinuedAction.h"
#include "document/Document.h"
#include "document/TextUndo.h"

// The three steps on the selected characters. The first perform takes the
// selection of that moment and records what every selected character had;
// a redo or a merged step puts that selection back and records nothing new.
// The undo sets the box's style to the old value and gives every character
// its own value back, so that mixed sizes, keys or colours survive.
template <class Value>
class TextSelectionStyleAction : public TextUndoAction
{
public:
  bool perform() override;
  bool undo() override;
  // A step merges into this action when it is on the same box and the
  // same selection.
  bool mergesWith(const TextBox& box) const { return textBox == &box && savedSelection == box.selection; }

  juce::Range<int> savedSelection;
  Value oldValue;
  Value newValue;

protected:
  TextSelectionStyleAction(TextBox& textBox, Value oldValue, Value newValue);
  // The box's setter, without layout.
  virtual void set(const Value& value) = 0;
  virtual Value current() const = 0;
  virtual Value of(const TextCharacter& c) const = 0;
  virtual void give(TextCharacter& c, const Value& value) const = 0;
  virtual bool repaintsContent() const { return true; }

  // The selected characters' own values at the first perform.
  juce::Array<Value> before;

private:
  // The saved selection, within the text as it is now.
  void restoreSelection();
  void finish();
};

class UndoTextBoxFontSlider : public TextSelectionStyleAction<double>
{
public:
  UndoTextBoxFontSlider(TextBox& textBox, double newSize);

private:
  void set(const double& value) override;
  double current() const override;
  double of(const TextCharacter& c) const override;
  void give(TextCharacter& c, const double& value) const override;
};

class UndoTextBoxStyleButton : public TextSelectionStyleAction<prim::int32>
{
public:
  UndoTextBoxStyleButton(TextBox& textBox, prim::int32 newKey);

private:
  void set(const prim::int32& value) override;
  prim::int32 current() const override;
  prim::int32 of(const TextCharacter& c) const override;
  void give(TextCharacter& c, const prim::int32& value) const override;
};

class UndoTextBoxColorButton : public TextSelectionStyleAction<lumo::Color>
{
public:
  UndoTextBoxColorButton(TextBox& textBox, lumo::Color newColour);

private:
  void set(const lumo::Color& value) override;
  lumo::Color current() const override;
  lumo::Color of(const TextCharacter& c) const override;
  void give(TextCharacter& c, const lumo::Color& value) const override;
  // Colour moves no text: the flow's layout repaints what changed.
  bool repaintsContent() const override { return false; }
};

// The shared part of the four steps on the whole box.
class TextBoxStyleAction : public TextUndoAction
{
public:
  bool mergesWith(const TextBox& box) const { return textBox == &box; }

protected:
  using TextUndoAction::TextUndoAction;
};

class UndoTextBoxJustifyButton : public TextBoxStyleAction
{
public:
  UndoTextBoxJustifyButton(TextBox& textBox, prim::int64 newJustification);
  bool perform() override;
  bool undo() override;

  prim::int64 oldValue;
  prim::int64 newValue;
};

class UndoTextBoxStudentCanEditButton : public TextBoxStyleAction
{
public:
  UndoTextBoxStudentCanEditButton(TextBox& textBox, bool on);
  bool perform() override;
  bool undo() override;

  bool oldValue;
  bool newValue;
};

class UndoTextBoxStudentEditID : public TextBoxStyleAction
{
public:
  UndoTextBoxStudentEditID(TextBox& textBox, const juce::String& id);
  bool perform() override;
  bool undo() override;

  juce::String oldValue;
  juce::String newValue;
};

class UndoTextBoxBackgroundColorButton : public TextBoxStyleAction
{
public:
  UndoTextBoxBackgroundColorButton(TextBox& textBox, lumo::Color newColour);
  bool perform() override;
  bool undo() override;

  lumo::Color oldValue;
  lumo::Color newValue;
};

// One step of an editor on the box: when the current transaction's first
// action of the class is on the same box (and, for the selection actions,
// the same selection), it takes the value and performs again, keeping its
// first old value; otherwise a new transaction performs a new action.
template <class Action, class Value>
void performStyleStep(TextBox& box, const Value& value)
{
  continueOrPerform<Action>(
      box.getDocument(),
      [&](Action& action) {
        if (!action.mergesWith(box))
          return false;
        action.newValue = value;
        return true;
      },
      [&] { return new Action(box, value); });
}
