#pragma once
// The music editor's "Notation" page: for now the "Playback" group with the
// transport that plays the active score; enabled only while a score is
// active.
#include "editors/MidiTransport.h"
#include "editors/TabbedEditor.h"

class NotationFlow;

class NotationPage : public EditPanel::TabbedEditorPage
{
public:
  NotationPage(Document& document, EditPanel::TabbedEditor& owner);
  ~NotationPage() override;

  void resized() override;
  // Disabled without a score, leaving the transport as it is; with one, the
  // transport follows the score and the player.
  void refresh(NotationFlow* flow);

  MidiTransport transport;
  juce::GroupComponent playbackGroup;
};
