#pragma once
// snvtool doc run: the attachments menu of the object editors on the current
// document (attach-menu, attach-choose ID) and the selected flow object's
// attachment list (attachments).
#include <juce_core/juce_core.h>

class Document;

bool runAttachmentCommand(Document& document, const juce::StringArray& words);
