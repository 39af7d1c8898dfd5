// The media services a document calls, with the real audio and MIDI manager
// behind them: a score that leaves the document while it plays stops, and
// only that score.
#include "assessment/NotationFlow.h"
#include "assessment/NotationServices.h"
#include "document/Content.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/FlowEditing.h"
#include "media/AudioMidiManager.h"
#include "media/MediaPanels.h"
#include "media/VirtualAudioDevice.h"
#include "services/Globals.h"
#include "tests/engraving/PieceFixture.h"
#include "tests/support/ScoreText.h"
#include "tests/support/document/HeadlessWindow.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
class MediaPanelsTest : public testing::Test
{
protected:
  MediaPanelsTest()
  {
    snvtest::addBoxFaces(globals.typefaces);
    services = std::make_unique<NotationServices>(globals);
    globals.shell = &shell;
    globals.assessments = services.get();
    globals.media = &media;
    AudioMidiManager::Setup setup;
    setup.midiRecorder = &recorder;
    setup.soundfont = juce::File("/nonexistent/none.sf2");
    setup.addDeviceTypes = [](juce::AudioDeviceManager& devices) {
      devices.addAudioDeviceType(std::make_unique<VirtualFileDeviceType>(juce::File(), juce::File()));
    };
    auto made = std::make_unique<AudioMidiManager>(globals, setup);
    manager = made.get();
    globals.audioMidiManager = std::move(made);
    document = new Document(globals);
  }
  ~MediaPanelsTest() override
  {
    while (Document* open = globals.getCurrentDocument())
      open->clear(true);
    globals.audioMidiManager.reset();
    globals.media = nullptr;
  }

  // A score inserted at the cursor as the user inserts one, selected.
  NotationFlow& insertScore(const char* text)
  {
    auto* flow = new NotationFlow(*document, snvtest::scoreFromText(text));
    document->beginNewTransaction();
    document->perform(new UndoAddScoreAtCursor(*document, flow, true));
    return *flow;
  }

  // Played slowly enough to be playing still when the test looks.
  void play(NotationFlow& flow)
  {
    manager->setTempo(40);
    manager->resume(flow.getMusic());
    ASSERT_TRUE(manager->isPlaying());
  }

  // The score's regions selected and deleted, as the Delete key does.
  void deleteScore(NotationFlow& flow)
  {
    Flow& objects = *document->getFlow();
    document->setSelectionRange(objects.getFirstRegionIndex(&flow), objects.getLastRegionIndex(&flow) + 1);
    document->getContent()->deleteSelectedObjects();
  }

  juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  HeadlessShell shell;
  ScriptedMessageBoxes boxes;
  MediaPanels media;
  juce::MemoryOutputStream sink;
  MidiRecordingOutput recorder{&sink};
  std::unique_ptr<NotationServices> services;
  AudioMidiManager* manager = nullptr;
  Document* document = nullptr;
};

TEST_F(MediaPanelsTest, AScoreLeavingTheDocumentStopsPlaying)
{
  struct Case
  {
    const char* name;
    std::function<void(NotationFlow&)> remove;
  };
  const Case cases[] = {
      {"insertion undone", [this](NotationFlow&) { document->undo(); }},
      {"deleted", [this](NotationFlow& flow) { deleteScore(flow); }},
      // Brought back by undo, played again, and deleted once more by redo.
      {"deletion redone",
       [this](NotationFlow& flow) {
         deleteScore(flow);
         document->undo();
         play(flow);
         document->redo();
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    NotationFlow& flow = insertScore("4/4 | C4 | D4 | E4 | F4");
    play(flow);
    c.remove(flow);
    ASSERT_EQ(document->getFlow()->getObjectIndex(&flow), -1);
    EXPECT_FALSE(manager->isPlaying());
    EXPECT_FALSE(manager->isPlayingSource(flow.getMusic()));
    EXPECT_EQ(manager->getEventCount(), 0);
    document->clear(true);
    document = new Document(globals);
  }
}

TEST_F(MediaPanelsTest, AnotherScoreLeavingLeavesThePlayingOneAlone)
{
  NotationFlow& playing = insertScore("4/4 | C4 | D4 | E4 | F4");
  NotationFlow& other = insertScore("4/4 | G4 | A4");
  play(playing);
  deleteScore(other);
  ASSERT_EQ(document->getFlow()->getObjectIndex(&other), -1);
  EXPECT_TRUE(manager->isPlaying());
  EXPECT_TRUE(manager->isPlayingSource(playing.getMusic()));

  // Nor does a score of another document.
  auto* second = new Document(globals);
  auto* theirs = new NotationFlow(*second, snvtest::scoreFromText("4/4 | E4"));
  second->beginNewTransaction();
  second->perform(new UndoAddScoreAtCursor(*second, theirs, true));
  second->undo();
  EXPECT_TRUE(manager->isPlayingSource(playing.getMusic()));
}
} // namespace
