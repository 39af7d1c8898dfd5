#pragma once
// The audio panel's content: it plays the audio bytes it is given. Now it
// keeps them; playback and its transport come with the audio manager.
#include <juce_gui_basics/juce_gui_basics.h>

class Document;

class AudioControls : public juce::Component
{
public:
  AudioControls(Document& document, bool recorder);

  void loadData(const juce::MemoryBlock& audio) { data = audio; }
  const juce::MemoryBlock& getData() const { return data; }

private:
  Document& document;
  juce::MemoryBlock data;
};
