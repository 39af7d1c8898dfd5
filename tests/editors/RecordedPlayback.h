#pragma once
// A stand-in for the application's player that records the calls made to it;
// playing, the source and the end are what a test sets.
#include "services/Globals.h"

#include <juce_core/juce_core.h>

class RecordedPlayback : public AudioMidiService
{
public:
  void playTestChords() override {}
  void showAudioSettings() override {}
  void showSynthesizerSettings() override {}
  void play(menc::Music* music) override
  {
    calls.add("play");
    source = music;
    atEnd = false;
  }
  void resume(menc::Music* music) override
  {
    calls.add("resume");
    source = music;
    atEnd = false;
  }
  void pause() override { calls.add("pause"); }
  // As the player: rewound, it holds no events and so is at its end.
  void rewind() override
  {
    calls.add("rewind");
    source = nullptr;
    atEnd = true;
  }
  bool isPlayingSource(const menc::Music* music) const override { return music != nullptr && music == source; }
  bool isAtEnd() const override { return atEnd; }
  void setTempo(double t) override { calls.add("tempo " + juce::String(t)); }
  void setLevel(double l) override { calls.add("level " + juce::String(l)); }
  bool canSound() const override { return sounding; }

  juce::StringArray take()
  {
    juce::StringArray taken = calls;
    calls.clear();
    return taken;
  }

  juce::StringArray calls;
  const menc::Music* source = nullptr;
  bool atEnd = false;
  bool sounding = true;
};

