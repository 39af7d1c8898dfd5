#pragma once
// The edit panel's editor of the selected text box: bold and italic,
// justification, point size, text and background colour, attachments, the
// student-answer switch and identifier, and music-symbol buttons that type
// into the box. Every change is one of the box's undoable style steps, a
// series of steps of one kind on one box merged into one action.
//
// The editor keeps no state of the box: each refresh and each handler looks
// up the document's selected box anew, so a box deselected or deleted
// meanwhile is never touched.
#include "app/EditPanel.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>
#include <vector>

class AttachmentsMenu;
class TextBox;

class TextBoxEditor : public EditPanel::Editor,
                      public juce::Button::Listener,
                      public juce::Slider::Listener,
                      public juce::ChangeListener,
                      public juce::TextEditor::Listener
{
public:
  static constexpr int kind = 1;
  static constexpr int refreshInterval = 150;
  static constexpr int maximumIdLength = 32;

  // The symbol buttons' code points, in button order, and the scale of
  // each glyph on its 24-pixel button.
  static const std::vector<int>& symbolCodes();
  static double symbolScale(int code);

  TextBoxEditor(Document& document, EditPanel& panel);
  ~TextBoxEditor() override;

  void resized() override;
  void buttonClicked(juce::Button* button) override;
  void sliderValueChanged(juce::Slider* slider) override;
  void textEditorTextChanged(juce::TextEditor& editor) override;
  void changeListenerCallback(juce::ChangeBroadcaster* source) override;
  // The controls brought in step with the selected box.
  void timerCallback() override;

  juce::DrawableButton& getBoldButton() { return bold; }
  juce::DrawableButton& getItalicButton() { return italic; }
  juce::DrawableButton& getJustifyButton(int justification);
  juce::TextButton& getTextColourButton() { return textColour; }
  juce::TextButton& getBackgroundButton() { return background; }
  juce::Slider& getSizeSlider() { return size; }
  juce::ToggleButton& getStudentToggle() { return student; }
  juce::TextEditor& getIdField() { return id; }
  int getNumSymbolButtons() const { return int(symbols.size()); }
  juce::DrawableButton& getSymbolButton(int index) { return *symbols[size_t(index)]; }
  // The selectors opened from the colour buttons that are still open.
  juce::Array<juce::ColourSelector*> getOpenColourSelectors() const;

private:
  TextBox* selectedBox() const;
  void colourChosen(juce::ColourSelector& selector);
  // Takes down every value a box left in the controls.
  void showNoBox();

  juce::DrawableButton bold{"Bold", juce::DrawableButton::ImageOnButtonBackground};
  juce::DrawableButton italic{"Italic", juce::DrawableButton::ImageOnButtonBackground};
  juce::DrawableButton left{"Left", juce::DrawableButton::ImageOnButtonBackground};
  juce::DrawableButton center{"Center", juce::DrawableButton::ImageOnButtonBackground};
  juce::DrawableButton right{"Right", juce::DrawableButton::ImageOnButtonBackground};
  juce::TextButton textColour{"Text"};
  juce::TextButton background{"Background"};
  juce::Slider size{juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft};
  std::unique_ptr<AttachmentsMenu> attachments;
  juce::ToggleButton student{"StudentCanEdit"};
  juce::TextEditor id{"StudentEditID"};
  // The field's text as the box last held it: anything else in the field
  // was typed since, and its change message may not have arrived yet.
  juce::String shownId;
  // Whether the controls show a box's values; without one the size field
  // stays empty.
  bool showingBox = false;
  juce::GroupComponent styleGroup, justificationGroup, sizeGroup, colourGroup, attachmentsGroup, otherGroup,
      symbolsGroup;
  std::vector<std::unique_ptr<juce::DrawableButton>> symbols;
  ColourCallOuts colourCallOuts{*this};
};
