#pragma once
// The video panel's content: a player of video bytes or of a web address.
// Now it keeps what it was given; decoding and showing come with the player.
#include <juce_gui_basics/juce_gui_basics.h>

class Document;

class MultimediaPlayer : public juce::Component
{
public:
  void playData(const juce::MemoryBlock& video)
  {
    data = video;
    address.clear();
  }
  void playAddress(const juce::String& text)
  {
    address = text;
    data.reset();
  }

  const juce::MemoryBlock& getData() const { return data; }
  const juce::String& getAddress() const { return address; }

private:
  juce::MemoryBlock data;
  juce::String address;
};

class VideoViewer2 : public MultimediaPlayer
{
public:
  explicit VideoViewer2(Document& document);

private:
  Document& document;
};
