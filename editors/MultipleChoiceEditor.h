#pragma once
// The edit panel's editor of the current multiple-choice question: the
// question text, the list of choices (answer, explanation and correct flag
// of each; added, removed and moved up and down), multiple selection, the
// columns, the points, and the text style and colours. Every change is one
// of the question's undoable actions; a run of changes of one kind (a
// slider dragged, a word typed) continues one action.
//
// The editor keeps no state of the question: its refresh sets every control
// from the document's current question again, and each handler compares
// the control with the question before it records anything. Without a
// current question, and in the student role, it is disabled.
#include "app/EditPanel.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

class AttachmentsMenu;
class MultipleChoiceFlow;

// The document's current flow object when it is a multiple-choice
// question, else none.
MultipleChoiceFlow* getActiveMultipleChoiceFlow(const Document& document);

class MCListComponent;

// Feeds the choice list: one row per choice of the current question, none
// in the student role. It names the row component being edited.
class MCListBoxModel : public juce::ListBoxModel
{
public:
  MCListBoxModel(juce::ListBox& list, Document& document);

  int getNumRows() override;
  void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
  juce::Component* refreshComponentForRow(int row, bool selected, juce::Component* existing) override;

  juce::ListBox& list;
  Document& document;
  Globals& globals;
  // The row component that has the keyboard focus, shared by all rows.
  juce::Component::SafePointer<MCListComponent> highlighted;
};

// One row of the choice list: the correct toggle, the answer field and
// below it the explanation field. The row being edited shows its fields in
// the editor's normal colour, every other row 10% darker.
class MCListComponent : public juce::Label, public juce::Button::Listener, public juce::FocusChangeListener
{
public:
  MCListComponent(Document& document, juce::Component::SafePointer<MCListComponent>& highlighted);
  ~MCListComponent() override;

  void resized() override;
  void textEditorTextChanged(juce::TextEditor& editor) override;
  // The label would take a field's focus loss for a text change, which
  // would highlight this row again after the focus went to another row.
  void textEditorFocusLost(juce::TextEditor&) override {}
  void globalFocusChanged(juce::Component* focused) override;
  void buttonClicked(juce::Button* button) override;

  // Shows the choice of the row. A component that moves to another row
  // loses the highlight; a field is set only when it differs, so a text
  // being typed is never overwritten.
  void update(int newRow, const juce::String& text, bool correct, const juce::String& explanation);

  int getRow() const { return row; }
  juce::ToggleButton& getCorrectToggle() { return correct; }
  juce::TextEditor& getAnswerEditor() { return answer; }
  juce::TextEditor& getExplanationEditor() { return explanation; }
  bool isHighlighted() const { return highlighted == this; }
  juce::Colour getNormalColour() const { return normalColour; }
  juce::Colour getDimmedColour() const { return dimmedColour; }

private:
  void highlight();
  void setFieldColour(juce::Colour colour);

  int row = -1;
  juce::ToggleButton correct;
  juce::TextEditor answer;
  juce::TextEditor explanation;
  Document& document;
  Globals& globals;
  juce::Colour normalColour;
  juce::Colour dimmedColour;
  juce::Component::SafePointer<MCListComponent>& highlighted;
  // The fields' texts as last set or handled: a field that differs holds
  // typed text whose change has not reached the handler yet.
  juce::String shownAnswer, shownExplanation;
};

class MultipleChoiceEditor : public EditPanel::Editor,
                             public juce::Button::Listener,
                             public juce::Slider::Listener,
                             public juce::ChangeListener,
                             public juce::TextEditor::Listener
{
public:
  static constexpr int kind = 22;
  static constexpr int refreshInterval = 150;
  static constexpr int maximumQuestionLength = 256;
  static constexpr int noRow = -1000;

  MultipleChoiceEditor(Document& document, EditPanel& panel);
  ~MultipleChoiceEditor() override;

  void mouseEnter(const juce::MouseEvent& event) override;
  void mouseExit(const juce::MouseEvent& event) override;
  void resized() override;
  // Tab and Shift+Tab walk the panel's text fields: the question, the
  // columns box, each choice's answer and explanation, the points box and
  // the font size box, and round again.
  bool keyPressed(const juce::KeyPress& key) override;
  void buttonClicked(juce::Button* button) override;
  void sliderValueChanged(juce::Slider* slider) override;
  void textEditorTextChanged(juce::TextEditor& editor) override;
  void changeListenerCallback(juce::ChangeBroadcaster* source) override;
  void timerCallback() override;

  // The controls set from the current question.
  void updateControls();
  // The row whose component is the highlighted one, or noRow.
  int getHighlightedRow();

  juce::TextEditor& getQuestionEditor() { return question; }
  juce::ToggleButton& getMultiSelToggle() { return multiSel; }
  juce::ListBox& getList() { return list; }
  MCListBoxModel& getModel() { return *model; }
  juce::DrawableButton& getPlusButton() { return plus; }
  juce::DrawableButton& getMinusButton() { return minus; }
  juce::DrawableButton& getUpButton() { return up; }
  juce::DrawableButton& getDownButton() { return down; }
  juce::Label& getColumnsLabel() { return columnsLabel; }
  juce::Slider& getColumnsSlider() { return columns; }
  juce::Slider& getPointsSlider() { return points; }
  juce::DrawableButton& getBoldButton() { return bold; }
  juce::DrawableButton& getItalicButton() { return italic; }
  juce::Slider& getFontSizeSlider() { return fontSize; }
  juce::TextButton& getTextColourButton() { return textColour; }
  juce::TextButton& getBackgroundButton() { return background; }
  AttachmentsMenu& getAttachmentsMenu() { return *attachments; }
  // The row component of the row when it is on screen, else none.
  MCListComponent* getRowComponent(int row);
  // The selectors opened from the colour buttons that are still open.
  juce::Array<juce::ColourSelector*> getOpenColourSelectors() const;

private:
  // The row selected in the list and its answer field given the keyboard
  // focus.
  void selectAndFocus(int row);
  // The field of the walk that holds the keyboard focus (-1 for none), the
  // number of fields, and the keyboard focus given to a field.
  int getFocusedField();
  int getFieldCount();
  void focusField(int field);
  void colourChosen(juce::ColourSelector& selector);

  juce::TextEditor question{"MCQuestion"};
  juce::ToggleButton multiSel{"MultiSel"};
  juce::ListBox list{"MCAnswers"};
  std::unique_ptr<MCListBoxModel> model;
  juce::DrawableButton plus{"PlusButton", juce::DrawableButton::ImageFitted};
  juce::DrawableButton minus{"MinusButton", juce::DrawableButton::ImageFitted};
  juce::DrawableButton up{"UpButton", juce::DrawableButton::ImageFitted};
  juce::DrawableButton down{"DownButton", juce::DrawableButton::ImageFitted};
  juce::Label columnsLabel;
  juce::Slider columns{juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft};
  juce::Slider points{juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft};
  juce::DrawableButton bold{"Bold", juce::DrawableButton::ImageOnButtonBackground};
  juce::DrawableButton italic{"Italic", juce::DrawableButton::ImageOnButtonBackground};
  juce::Slider fontSize{juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft};
  juce::TextButton textColour{"Text"};
  juce::TextButton background{"Background"};
  std::unique_ptr<AttachmentsMenu> attachments;
  juce::GroupComponent editGroup, pointsGroup, styleGroup, sizeGroup, colourGroup, attachmentsGroup;
  ColourCallOuts colourCallOuts{*this};
  // The question field's text as last set or handled, and the question it
  // was for (compared, never followed).
  juce::String shownQuestion;
  const MultipleChoiceFlow* shownFor = nullptr;
};
