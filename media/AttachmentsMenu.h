#pragma once
// The "A/V Resources" combo box that the object editors place: pressed, it
// lists the document's audio and video resources (item i + 1 for the
// resource at position i; images keep their places but get no item), ticked
// where the selected flow object has the resource attached; choosing one
// attaches or detaches it as one undoable step. It never keeps a selection.
#include "services/DocumentHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AttachmentsMenu : public DocumentHandler, public juce::ComboBox, public juce::ComboBox::Listener
{
public:
  explicit AttachmentsMenu(Document& document);
  ~AttachmentsMenu() override;

  // Rebuilds the items from the document's resources and selection.
  void refresh();

  // The list is rebuilt before every pop-up.
  void mouseDown(const juce::MouseEvent& event) override;
  bool keyPressed(const juce::KeyPress& key) override;
  void comboBoxChanged(juce::ComboBox* box) override;
  void lookAndFeelChanged() override;

private:
  // The box and the label inside it, which the framework makes anew when
  // the look changes, leave the keys where they were when clicked.
  void leaveTheKeys();
};
