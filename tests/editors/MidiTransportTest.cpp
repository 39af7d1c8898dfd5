// The MIDI transport on its own, driving a service that records its calls:
// start values, play, pause and resume, a change of score, the end of the
// score, disabled playback, the level button and slider, the layout, the
// rewind on destruction and two windows sharing the player.
#include "assessment/NotationFlow.h"
#include "assessment/NotationServices.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "editors/MidiTransport.h"
#include "services/Globals.h"
#include "services/Icons.h"
#include "icons/IconOutline.h"
#include "tests/editors/RecordedPlayback.h"
#include "tests/engraving/PieceFixture.h"
#include "tests/support/ComponentTesting.h"
#include "tests/support/ScoreText.h"
#include "tests/support/document/HeadlessWindow.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

namespace
{
class MidiTransportTest : public testing::Test
{
protected:
  MidiTransportTest()
  {
    snvtest::addBoxFaces(globals.typefaces);
    services = std::make_unique<NotationServices>(globals);
    globals.shell = &shell;
    globals.assessments = services.get();
    auto recorded = std::make_unique<RecordedPlayback>();
    playback = recorded.get();
    globals.audioMidiManager = std::move(recorded);
    document = new Document(globals);
  }
  ~MidiTransportTest() override
  {
    transport.reset();
    while (Document* open = globals.getCurrentDocument())
      open->clear(true);
  }

  NotationFlow& addFlow(const char* score)
  {
    auto* flow = new NotationFlow(*document, snvtest::scoreFromText(score));
    document->getFlow()->addObject(flow);
    return *flow;
  }

  MidiTransport& make()
  {
    transport = std::make_unique<MidiTransport>(*document, globals);
    componenttest::deliverPendingMessages();
    return *transport;
  }

  void click(juce::Button& button)
  {
    button.triggerClick();
    componenttest::deliverPendingMessages();
  }

  juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  HeadlessShell shell;
  ScriptedMessageBoxes boxes;
  std::unique_ptr<NotationServices> services;
  RecordedPlayback* playback = nullptr;
  Document* document = nullptr;
  std::unique_ptr<MidiTransport> transport;
};

TEST_F(MidiTransportTest, StartValuesArriveAfterConstruction)
{
  MidiTransport& t = make();
  EXPECT_EQ(playback->take(), juce::StringArray({"level 1", "tempo 88"}));
  EXPECT_EQ(t.getWidth(), 184);
  EXPECT_EQ(t.getHeight(), 76);
  EXPECT_FALSE(t.toEnd.isEnabled());
  EXPECT_TRUE(t.levelButton.getToggleState());
  EXPECT_EQ(t.tempoSlider.getTextFromValue(t.tempoSlider.getValue()), "88 mm");
  // Only whole tempos from 40 to 208.
  t.tempoSlider.setValue(300.4, juce::dontSendNotification);
  EXPECT_EQ(t.tempoSlider.getValue(), 208);
  t.tempoSlider.setValue(10, juce::dontSendNotification);
  EXPECT_EQ(t.tempoSlider.getValue(), 40);

  transport.reset();
  document->setFilePath("/tutorials/Introducing Sonavert.snv");
  playback->take();
  make();
  EXPECT_EQ(playback->take(), juce::StringArray({"level 1", "tempo 48"}));
}

TEST_F(MidiTransportTest, Layout)
{
  MidiTransport& t = make();
  struct Case
  {
    juce::Component& c;
    juce::Rectangle<int> bounds;
  } cases[] = {
      {t.playPause, {74, 0, 36, 36}},    {t.rewindButton, {46, 6, 24, 24}}, {t.toEnd, {114, 6, 24, 24}},
      {t.levelButton, {0, 50, 16, 16}}, {t.levelSlider, {18, 46, 70, 24}},  {t.tempoSlider, {96, 40, 88, 36}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.c.getBounds(), c.bounds) << c.c.getName();
}

TEST_F(MidiTransportTest, PlayPauseResumeAndTheEnd)
{
  NotationFlow& flow = addFlow("4/4 | C4 | D4");
  document->selectFlowObject(&flow);
  MidiTransport& t = make();
  playback->take();

  // The tempo and the level reach the player before it starts: set after,
  // the first chord could leave at the player's own start values (a muted
  // score's first chord at full level). From the start the player is
  // rewound first, and resumes from the beginning.
  t.levelSlider.setValue(0.5, juce::sendNotificationSync);
  t.tempoSlider.setValue(120, juce::sendNotificationSync);
  playback->take();
  click(t.playPause);
  EXPECT_EQ(playback->take(), juce::StringArray({"rewind", "tempo 120", "level 0.5", "resume"}));
  EXPECT_EQ(playback->source, flow.getMusic());
  click(t.playPause);
  EXPECT_EQ(playback->take(), juce::StringArray({"pause"}));
  click(t.playPause);
  EXPECT_EQ(playback->take(), juce::StringArray({"tempo 120", "level 0.5", "resume"}));

  // Playing on: nothing changes at a refresh.
  t.refresh(&flow);
  EXPECT_TRUE(playback->take().isEmpty());
  EXPECT_TRUE(t.playPause.getToggleState());

  // At the end the refresh turns the toggle off through a pause, and the
  // next click starts from the beginning.
  playback->atEnd = true;
  t.refresh(&flow);
  EXPECT_FALSE(t.playPause.getToggleState());
  EXPECT_EQ(playback->take(), juce::StringArray({"pause"}));
  click(t.playPause);
  EXPECT_EQ(playback->take(), juce::StringArray({"rewind", "tempo 120", "level 0.5", "resume"}));
}

// With no MIDI output and no audio device running the instrument, Play
// stayed on over silence to the score's end. It turns off and says why; an
// output lost while the score plays stops it at the next refresh.
TEST_F(MidiTransportTest, PlayWhereNothingCanBeHeardTurnsOffAndSaysWhy)
{
  NotationFlow& flow = addFlow("4/4 | C4 | D4");
  document->selectFlowObject(&flow);
  MidiTransport& t = make();
  playback->take();

  playback->sounding = false;
  click(t.playPause);
  EXPECT_FALSE(t.playPause.getToggleState());
  EXPECT_TRUE(playback->take().isEmpty());
  ASSERT_EQ(boxes.shown.size(), 1);
  EXPECT_TRUE(boxes.shown[0].contains("cannot be heard")) << boxes.shown[0];

  playback->sounding = true;
  click(t.playPause);
  EXPECT_TRUE(t.playPause.getToggleState());
  EXPECT_EQ(playback->source, flow.getMusic());
  playback->take();
  playback->sounding = false;
  t.refresh(&flow);
  EXPECT_FALSE(t.playPause.getToggleState());
  EXPECT_EQ(playback->take(), juce::StringArray({"pause"}));
  EXPECT_EQ(boxes.shown.size(), 1);
}

TEST_F(MidiTransportTest, AnotherScoreOrNoneRewinds)
{
  NotationFlow& first = addFlow("4/4 | C4 | D4");
  NotationFlow& second = addFlow("4/4 | E4 | F4");
  document->selectFlowObject(&first);
  MidiTransport& t = make();
  click(t.playPause);
  playback->take();

  t.refresh(&second);
  EXPECT_FALSE(t.playPause.getToggleState());
  EXPECT_EQ(playback->take(), juce::StringArray({"rewind"}));
  EXPECT_TRUE(t.isEnabled());

  // No score: disabled, and a toggle left on is turned off with a rewind.
  t.refresh(&first);
  click(t.playPause);
  playback->take();
  t.refresh(nullptr);
  EXPECT_FALSE(t.isEnabled());
  EXPECT_FALSE(t.playPause.getToggleState());
  EXPECT_EQ(playback->take(), juce::StringArray({"rewind"}));

  // The rewind button only rewinds; the next refresh turns the toggle off.
  t.refresh(&first);
  click(t.playPause);
  playback->take();
  click(t.rewindButton);
  EXPECT_EQ(playback->take(), juce::StringArray({"rewind"}));
  EXPECT_TRUE(t.playPause.getToggleState());
  t.refresh(&first);
  EXPECT_FALSE(t.playPause.getToggleState());
}

TEST_F(MidiTransportTest, AClickWithoutAScoreRewinds)
{
  MidiTransport& t = make();
  playback->take();
  click(t.playPause);
  EXPECT_FALSE(t.playPause.getToggleState());
  EXPECT_EQ(playback->take(), juce::StringArray({"rewind"}));
}

TEST_F(MidiTransportTest, PlaybackDisabledGreysTheTransport)
{
  NotationFlow& flow = addFlow("4/4 | C4");
  document->selectFlowObject(&flow);
  flow.PlaybackEnabled = false;
  MidiTransport& t = make();
  t.refresh(&flow);
  EXPECT_FALSE(t.isEnabled());
  EXPECT_FALSE(t.tempoSlider.isEnabled());
  flow.PlaybackEnabled = true;
  t.refresh(&flow);
  EXPECT_TRUE(t.isEnabled());
  EXPECT_FALSE(t.toEnd.isEnabled());

  // Switched off while it plays, the score stops: greyed out, the transport
  // could not stop it any more.
  click(t.playPause);
  playback->take();
  flow.PlaybackEnabled = false;
  t.refresh(&flow);
  EXPECT_FALSE(t.isEnabled());
  EXPECT_FALSE(t.playPause.getToggleState());
  EXPECT_EQ(playback->take(), juce::StringArray({"rewind"}));
  // Switched off while paused: nothing sounds, and nothing is called.
  flow.PlaybackEnabled = true;
  t.refresh(&flow);
  click(t.playPause);
  click(t.playPause);
  playback->take();
  flow.PlaybackEnabled = false;
  t.refresh(&flow);
  EXPECT_TRUE(playback->take().isEmpty());
}

TEST_F(MidiTransportTest, LevelButtonAndSlider)
{
  MidiTransport& t = make();
  playback->take();
  t.levelSlider.setValue(0.35, juce::sendNotificationSync);
  EXPECT_TRUE(t.levelButton.getToggleState());
  t.levelSlider.setValue(0, juce::sendNotificationSync);
  EXPECT_FALSE(t.levelButton.getToggleState());
  EXPECT_EQ(playback->take(), juce::StringArray({"level 0.35", "level 0"}));
  // Un-muting gives the full level, not the one before muting.
  click(t.levelButton);
  EXPECT_TRUE(t.levelButton.getToggleState());
  EXPECT_EQ(t.levelSlider.getValue(), 1.0);
  EXPECT_EQ(playback->take(), juce::StringArray({"level 1"}));
  click(t.levelButton);
  EXPECT_EQ(t.levelSlider.getValue(), 0.0);
  EXPECT_EQ(playback->take(), juce::StringArray({"level 0"}));
  t.tempoSlider.setValue(120, juce::sendNotificationSync);
  EXPECT_EQ(playback->take(), juce::StringArray({"tempo 120"}));
}

// The path a button shows in its normal (or normal-on) image.
juce::Path shownPath(juce::Drawable* image)
{
  const auto* drawn = dynamic_cast<juce::DrawablePath*>(image);
  return drawn != nullptr ? drawn->getPath() : juce::Path();
}

juce::Path tablePath(IconOutline table)
{
  juce::Path path;
  iconToPath(table, path);
  return path;
}

TEST_F(MidiTransportTest, ButtonsShowTheBuiltInIconsAndTheSpeakerFollowsTheLevel)
{
  MidiTransport& t = make();
  EXPECT_TRUE(shownPath(t.playPause.getNormalImage()) == tablePath(IconPlay));
  t.playPause.setToggleState(true, juce::dontSendNotification);
  EXPECT_TRUE(shownPath(t.playPause.getCurrentImage()) == tablePath(IconPause)) << "pause while playing";
  t.playPause.setToggleState(false, juce::dontSendNotification);
  EXPECT_TRUE(shownPath(t.rewindButton.getNormalImage()) == tablePath(IconSkipToStart));
  EXPECT_TRUE(shownPath(t.toEnd.getNormalImage()) == tablePath(IconSkipToEnd));
  EXPECT_TRUE(shownPath(t.levelButton.getNormalImage()) == tablePath(IconVolumeHigh)) << "full level at the start";

  // The slider's steps of 0.05, handed on as floats: 0.1f and 0.4f lie just
  // above their thresholds, 0.7f just below.
  const std::pair<double, IconOutline> levels[] = {
      {0.0, IconVolumeOff},     {0.05, IconVolumeOff},    {0.1, IconVolumeLow},     {0.35, IconVolumeLow},
      {0.4, IconVolumeMedium},  {0.65, IconVolumeMedium}, {0.7, IconVolumeMedium},  {0.75, IconVolumeHigh},
      {1.0, IconVolumeHigh},
  };
  for (const auto& [level, icon] : levels)
  {
    t.levelSlider.setValue(level, juce::sendNotificationSync);
    EXPECT_TRUE(shownPath(t.levelButton.getNormalImage()) == tablePath(icon)) << level;
  }
}

TEST_F(MidiTransportTest, ClosingStopsTheScoreItPlays)
{
  NotationFlow& flow = addFlow("4/4 | C4");
  document->selectFlowObject(&flow);
  MidiTransport& t = make();
  click(t.playPause);
  click(t.playPause);
  playback->take();
  // Paused counts: the player still holds the score.
  transport.reset();
  EXPECT_EQ(playback->take(), juce::StringArray({"rewind"}));
}

// Every window has a transport, and all drive the one player: a window must
// not stop the score another window plays.
TEST_F(MidiTransportTest, WindowsShareThePlayerWithoutStoppingEachOther)
{
  NotationFlow& mine = addFlow("4/4 | C4 | D4");
  document->selectFlowObject(&mine);
  MidiTransport& t = make();
  auto* otherDocument = new Document(globals);
  auto* theirs = new NotationFlow(*otherDocument, snvtest::scoreFromText("4/4 | E4 | F4"));
  otherDocument->getFlow()->addObject(theirs);
  otherDocument->selectFlowObject(theirs);
  auto other = std::make_unique<MidiTransport>(*otherDocument, globals);
  componenttest::deliverPendingMessages();

  // Started while this window's score plays, the other score replaces it.
  click(t.playPause);
  click(other->playPause);
  playback->take();
  t.refresh(&mine);
  EXPECT_FALSE(t.playPause.getToggleState());
  other->refresh(theirs);
  EXPECT_TRUE(other->playPause.getToggleState());
  EXPECT_TRUE(playback->take().isEmpty());
  EXPECT_TRUE(playback->isPlayingSource(theirs->getMusic()));

  // Closing this window leaves it playing; closing the other stops it.
  transport.reset();
  EXPECT_TRUE(playback->take().isEmpty());
  other.reset();
  EXPECT_EQ(playback->take(), juce::StringArray({"rewind"}));
}
} // namespace
