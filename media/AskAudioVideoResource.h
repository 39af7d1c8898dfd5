#pragma once
// The media import dialog of the Import Video and Import Audio commands: a
// drop area and an Import button that imports what was dropped and closes
// the dialog's task view, whether or not anything was imported.
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Document;
class DragAndDropResourceTarget;

class AskAudioVideoResource : public juce::Component, public juce::Button::Listener
{
public:
  AskAudioVideoResource(Document& document, bool video);
  ~AskAudioVideoResource() override;

  void buttonClicked(juce::Button* button) override;

  DragAndDropResourceTarget& getDropArea() { return *dropArea; }
  juce::TextButton& getImportButton() { return *importButton; }

private:
  std::unique_ptr<DragAndDropResourceTarget> dropArea;
  std::unique_ptr<juce::TextButton> importButton;
};
