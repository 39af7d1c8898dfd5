#pragma once
// The application-wide audio and MIDI service. Devices, the synthesiser and
// playback are not built yet: the settings windows and the test playback do
// nothing, and each call is counted.
#include "services/Globals.h"

class AudioMidiManager : public AudioMidiService
{
public:
  explicit AudioMidiManager(Globals& globals) : globals(globals) {}

  void playTestChords() override { ++testPlaybacks; }
  void showAudioSettings() override { ++audioSettingsShown; }
  void showSynthesizerSettings() override { ++synthesizerSettingsShown; }

  Globals& globals;
  int testPlaybacks = 0;
  int audioSettingsShown = 0;
  int synthesizerSettingsShown = 0;
};
