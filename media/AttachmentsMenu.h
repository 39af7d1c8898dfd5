#pragma once
// The "A/V Resources" combo box that the object editors place, through
// which the selected flow object's audio and video attachments are chosen.
// It is placed and sized here; choosing an item changes nothing yet.
#include "services/DocumentHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AttachmentsMenu : public DocumentHandler, public juce::ComboBox
{
public:
  explicit AttachmentsMenu(Document& document);
};
