#pragma once
// The edit panel's editor of the current image: its justification on its
// line and its scale, each change an undoable action; a run of clicks or a
// slider drag continues one action. Like the other side-panel editors it
// keeps no state of the image: its refresh sets the controls from the
// document's current image again. Without a current image, and in the
// student role, it is disabled.
#include "app/EditPanel.h"

#include "primitives/Types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AttachmentsMenu;
class ImageFlow;

// The document's current flow object when it is an image, else none.
ImageFlow* getActiveImageFlow(const Document& document);

class ImageEditor : public EditPanel::Editor, public juce::Button::Listener, public juce::Slider::Listener
{
public:
  static constexpr int kind = 2;
  static constexpr int refreshInterval = 150;

  ImageEditor(Document& document, EditPanel& panel);
  ~ImageEditor() override;

  void resized() override;
  void buttonClicked(juce::Button* button) override;
  void sliderValueChanged(juce::Slider* slider) override;
  void timerCallback() override;

  // The controls set from the current image.
  void updateControls();

  // 0 left, 1 centre, 2 right.
  juce::DrawableButton& getJustifyButton(int justification);
  juce::Slider& getSizeSlider() { return size; }
  AttachmentsMenu& getAttachmentsMenu() { return *attachments; }

private:
  juce::DrawableButton left{"Left", juce::DrawableButton::ImageOnButtonBackground};
  juce::DrawableButton center{"Center", juce::DrawableButton::ImageOnButtonBackground};
  juce::DrawableButton right{"Right", juce::DrawableButton::ImageOnButtonBackground};
  juce::Slider size{juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft};
  std::unique_ptr<AttachmentsMenu> attachments;
  juce::GroupComponent justificationGroup, sizeGroup, attachmentsGroup;
};

// The image's justification before and after.
class UndoImageJustificationButton : public juce::UndoableAction
{
public:
  UndoImageJustificationButton(ImageFlow& image, prim::int64 after);
  bool perform() override;
  bool undo() override;
  bool edits(const ImageFlow& other) const { return image == &other; }

  ImageFlow* image;
  prim::int64 before, after;
};

// The image's scale before and after; the document is laid out again and
// the image stays selected, its outline around its new size.
class UndoImageScaleButton : public juce::UndoableAction
{
public:
  UndoImageScaleButton(ImageFlow& image, double after);
  bool perform() override;
  bool undo() override;
  bool edits(const ImageFlow& other) const { return image == &other; }

  ImageFlow* image;
  double before, after;
};
