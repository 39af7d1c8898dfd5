#include "media/MidiPlaybackThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace
{
using Queue = MidiPlaybackThread::MidiMessageQueue;
using Position = MidiPlaybackThread::Position;

juce::MidiMessage stamped(juce::MidiMessage message, double beat)
{
  message.setTimeStamp(beat);
  return message;
}

TEST(MidiPlaybackThread, QueueOrder)
{
  const juce::MidiMessage on = juce::MidiMessage::noteOn(1, 60, juce::uint8(100));
  const juce::MidiMessage off = juce::MidiMessage::noteOff(1, 60, juce::uint8(100));
  const juce::MidiMessage silentOn = juce::MidiMessage::noteOn(1, 60, juce::uint8(0));
  const juce::MidiMessage controller = juce::MidiMessage::allNotesOff(1);
  struct Case
  {
    juce::MidiMessage a, b;
    int expected;
  } cases[] = {
      {stamped(on, 1), stamped(off, 2), -1},           // the earlier stamp first, whatever the kinds
      {stamped(off, 2), stamped(on, 1), 1},
      {stamped(off, 1), stamped(on, 1), -1},           // at one stamp a note-off goes first
      {stamped(on, 1), stamped(off, 1), 1},
      {stamped(silentOn, 1), stamped(controller, 1), -1}, // a silent note-on counts as an off
      {stamped(off, 1), stamped(silentOn, 1), 0},
      {stamped(on, 1), stamped(controller, 1), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Queue::compareElements(&c.a, &c.b), c.expected)
        << c.a.getDescription() << " @" << c.a.getTimeStamp() << " vs " << c.b.getDescription() << " @"
        << c.b.getTimeStamp();

  // Sorted insertion keeps every note-off ahead of the note-ons of its stamp,
  // and equal messages in the order they came.
  Queue queue;
  queue.add(new juce::MidiMessage(stamped(juce::MidiMessage::noteOn(1, 62, juce::uint8(90)), 2)));
  queue.add(new juce::MidiMessage(stamped(juce::MidiMessage::noteOn(1, 64, juce::uint8(90)), 1)));
  queue.add(new juce::MidiMessage(stamped(juce::MidiMessage::noteOn(1, 65, juce::uint8(90)), 1)));
  queue.add(new juce::MidiMessage(stamped(juce::MidiMessage::noteOff(1, 60), 1)));
  queue.add(new juce::MidiMessage(stamped(juce::MidiMessage::noteOn(1, 67, juce::uint8(90)), 0.5)));
  std::vector<int> keys;
  while (auto message = queue.removeFirst())
    keys.push_back(message->getNoteNumber());
  EXPECT_EQ(keys, (std::vector<int>{67, 60, 64, 65, 62}));
}

TEST(MidiPlaybackThread, PositionFinished)
{
  struct Case
  {
    double beat, endBeat;
    int nextEvent, eventCount;
    bool flag, finished;
  } cases[] = {
      {0, 0.01, 0, 0, false, false},
      {0.01, 0.01, 0, 0, false, false},  // the end itself is still played
      {0.02, 0.01, 0, 0, false, true},   // half a tick past the end: the second tick
      {0, 10, 3, 3, false, true},        // every event handed out
      {0, 10, 2, 3, false, false},
      {0, 10, 5, 0, false, false},       // no event count: only the end beat counts
      {0, 10, 0, 3, true, true},         // the source says so
  };
  for (const Case& c : cases)
  {
    Position p;
    p.beat = c.beat;
    p.endBeat = c.endBeat;
    p.tickBeats = 0.01;
    p.nextEvent = c.nextEvent;
    p.eventCount = c.eventCount;
    p.finished = c.flag;
    EXPECT_EQ(p.isFinished(), c.finished) << c.beat << " " << c.endBeat << " " << c.nextEvent << "/" << c.eventCount;
  }
}

// A source that records the positions it is given and hands out the
// messages it is told to, each once due (or the given beats ahead of it).
class ScriptedSource : public MidiPlaybackThread::MidiMessageSource
{
public:
  void getMessages(Queue& queue, Position& position) override
  {
    std::unique_lock<std::mutex> held(mutex);
    seen.push_back(position);
    while (next < int(messages.size()) && messages[size_t(next)].getTimeStamp() <= position.beat + ahead)
      queue.add(new juce::MidiMessage(messages[size_t(next++)]));
    position.nextEvent = next;
    if (onCall)
      onCall(position, held);
  }

  std::vector<Position> positions()
  {
    const std::lock_guard<std::mutex> held(mutex);
    return seen;
  }

  std::mutex mutex;
  std::vector<juce::MidiMessage> messages;
  double ahead = 0;
  int next = 0;
  std::vector<Position> seen;
  std::function<void(Position&, std::unique_lock<std::mutex>&)> onCall;
};

class RecordingDestination : public MidiPlaybackThread::MidiMessageDestination
{
public:
  void sendMessage(const juce::MidiMessage& message) override
  {
    const std::lock_guard<std::mutex> held(mutex);
    sent.push_back(message);
  }
  std::vector<juce::MidiMessage> messages()
  {
    const std::lock_guard<std::mutex> held(mutex);
    return sent;
  }

private:
  std::mutex mutex;
  std::vector<juce::MidiMessage> sent;
};

// Waits up to five seconds for the condition.
template <class F>
bool eventually(F condition)
{
  for (int i = 0; i < 5000; ++i)
  {
    if (condition())
      return true;
    juce::Thread::sleep(1);
  }
  return condition();
}

TEST(MidiPlaybackThread, PositionSetWithoutIndexKeepsTheNextEvent)
{
  ScriptedSource source;
  MidiPlaybackThread thread(&source, nullptr, 100, 600);
  thread.setEnd(10, 5);
  thread.setPosition(3, 2);
  thread.setPosition(-1, 0);
  EXPECT_EQ(thread.getPosition(), 0);
  thread.startThread();
  thread.setPaused(false);
  ASSERT_TRUE(eventually([&] { return !source.positions().empty(); }));
  const Position first = source.positions().front();
  EXPECT_EQ(first.nextEvent, 3);
  EXPECT_EQ(first.beat, 0);
  thread.stopThread(1000);
}

TEST(MidiPlaybackThread, RewindWhileTheSourceRunsHolds)
{
  // The source is held inside its hand-over at beat 0.5 while the owner
  // rewinds: what the source writes back must not undo the rewind.
  ScriptedSource source;
  juce::WaitableEvent entered, release;
  bool holding = false;
  source.onCall = [&](Position& position, std::unique_lock<std::mutex>& held) {
    if (position.beat >= 0.5 && !holding)
    {
      holding = true;
      position.nextEvent = 40;
      position.finished = true;
      held.unlock();
      entered.signal();
      release.wait(5000);
      held.lock();
    }
  };
  RecordingDestination destination;
  MidiPlaybackThread thread(&source, &destination, 100, 600);
  thread.setEnd(50, 100);
  thread.startThread();
  thread.setPaused(false);
  ASSERT_TRUE(entered.wait(5000));
  thread.setPosition(0, 0);
  release.signal();
  ASSERT_TRUE(eventually([&] {
    const auto seen = source.positions();
    return seen.size() >= 2 && seen.back().beat < 0.5;
  }));
  const auto seen = source.positions();
  auto after = std::find_if(seen.begin(), seen.end(), [](const Position& p) { return p.nextEvent == 0 && p.beat == 0; });
  EXPECT_NE(after, seen.end()) << "the rewound position never reached the source";
  EXPECT_FALSE(thread.isPaused()) << "the stale finished flag ended playback";
  thread.stopThread(1000);
}

TEST(MidiPlaybackThread, NothingLeavesAfterThePauseAndTheHeldPassIsPlayedOnResuming)
{
  // The owner pauses while the source hands out a note that has come due,
  // then silences every channel: a note sent after the pause would sound on
  // until playback resumed. Unpaused, the note is played once.
  ScriptedSource source;
  source.messages = {stamped(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0.5),
                     stamped(juce::MidiMessage::noteOff(1, 60), 1.0)};
  juce::WaitableEvent entered, release;
  bool holding = false;
  source.onCall = [&](Position& position, std::unique_lock<std::mutex>& held) {
    if (position.beat >= 0.5 && !holding)
    {
      holding = true;
      held.unlock();
      entered.signal();
      release.wait(5000);
      held.lock();
    }
  };
  RecordingDestination destination;
  MidiPlaybackThread thread(&source, &destination, 100, 600);
  thread.setEnd(2, 1.01);
  thread.startThread();
  thread.setPaused(false);
  ASSERT_TRUE(entered.wait(5000));
  thread.setPaused(true);
  const double pausedAt = thread.getPosition();
  release.signal();
  // Stopping waits for the held pass to end.
  thread.stopThread(-1);
  EXPECT_TRUE(destination.messages().empty()) << "a note left after the pause";
  EXPECT_EQ(thread.getPosition(), pausedAt);

  // The pass that was cut short is handed out again: the source is asked
  // from the same event at the same beat.
  const size_t asked = source.positions().size();
  source.next = 0;
  thread.startThread();
  thread.setPaused(false);
  ASSERT_TRUE(eventually([&] { return thread.isPaused(); }));
  thread.stopThread(-1);
  const auto seen = source.positions();
  ASSERT_GT(seen.size(), asked);
  EXPECT_EQ(seen[asked].beat, pausedAt);
  EXPECT_EQ(seen[asked].nextEvent, 0);
  const auto sent = destination.messages();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(sent[0].isNoteOn());
  EXPECT_EQ(sent[0].getTimeStamp(), 0.5);
  EXPECT_TRUE(sent[1].isNoteOff());
}

TEST(MidiPlaybackThread, DestroyingWaitsForALoopThatIsSlowToNotice)
{
  // The destination holds the thread inside its hand-over for longer than a
  // short stop limit, as a busy synthesiser or an unscheduled thread on a
  // loaded machine does. Destroying the thread must wait for the loop, not
  // kill it: a thread killed by force takes the whole process down.
  class SlowDestination : public MidiPlaybackThread::MidiMessageDestination
  {
  public:
    void sendMessage(const juce::MidiMessage&) override
    {
      entered.signal();
      juce::Thread::sleep(400);
      left = true;
    }
    juce::WaitableEvent entered;
    std::atomic<bool> left{false};
  };
  ScriptedSource source;
  source.messages = {stamped(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0)};
  SlowDestination destination;
  {
    MidiPlaybackThread thread(&source, &destination, 100, 600);
    thread.setEnd(1, 10);
    thread.startThread();
    thread.setPaused(false);
    ASSERT_TRUE(destination.entered.wait(5000));
  }
  EXPECT_TRUE(destination.left) << "the thread was ended inside the destination";
}

TEST(MidiPlaybackThread, NoDestinationDropsDueMessagesAndEnds)
{
  ScriptedSource source;
  source.messages = {stamped(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0),
                     stamped(juce::MidiMessage::noteOff(1, 60), 0.02)};
  MidiPlaybackThread thread(&source, nullptr, 100, 600);
  thread.setEnd(0, 0.03);
  thread.startThread();
  thread.setPaused(false);
  ASSERT_TRUE(eventually([&] { return thread.isPaused(); }));
  EXPECT_EQ(thread.getPosition(), 0) << "the end resets the position";
  thread.stopThread(1000);
}

TEST(MidiPlaybackThread, PausingSilencesOnlyWhenNotesAreQueued)
{
  ScriptedSource source;
  source.messages = {stamped(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0),
                     stamped(juce::MidiMessage::noteOff(1, 60), 50)};
  source.ahead = 100; // the note-off waits in the thread's queue
  RecordingDestination destination;
  MidiPlaybackThread thread(&source, &destination, 100, 600);
  thread.setEnd(2, 60);
  thread.startThread();
  thread.setPaused(false);
  ASSERT_TRUE(eventually([&] { return destination.messages().size() == 1; }));
  thread.setPaused(false); // already running: nothing
  thread.setPaused(true);
  thread.setPaused(true); // already paused: nothing
  const auto sent = destination.messages();
  ASSERT_EQ(sent.size(), 17u);
  for (int channel = 1; channel <= 16; ++channel)
  {
    EXPECT_TRUE(sent[size_t(channel)].isAllNotesOff());
    EXPECT_EQ(sent[size_t(channel)].getChannel(), channel);
  }
  thread.stopThread(1000);
}

TEST(MidiPlaybackThread, DueMessageLeavesOnItsOwnTick)
{
  // Fifty and a hundred ticks of 0.01 beats: each message leaves in the pass
  // at its own beat, not one tick later.
  struct BeatRecorder : MidiPlaybackThread::MidiMessageDestination
  {
    MidiPlaybackThread* thread = nullptr;
    std::vector<double> beats;
    void sendMessage(const juce::MidiMessage&) override { beats.push_back(thread->getPosition()); }
  } destination;
  ScriptedSource source;
  source.messages = {stamped(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0.5),
                     stamped(juce::MidiMessage::noteOff(1, 60), 1.0)};
  MidiPlaybackThread thread(&source, &destination, 100, 600);
  destination.thread = &thread;
  thread.setEnd(2, 1.01);
  thread.startThread();
  thread.setPaused(false);
  ASSERT_TRUE(eventually([&] { return thread.isPaused(); }));
  thread.stopThread(1000);
  EXPECT_EQ(destination.beats, (std::vector<double>{0.5, 1.0}));
}

TEST(MidiPlaybackThread, PrintedLine)
{
  struct Case
  {
    juce::MidiMessage message;
    const char* line;
  } cases[] = {
      {stamped(juce::MidiMessage::noteOn(2, 61, juce::uint8(127)), 1.5), "1.5 op=9 ch=1 d1=61 d2=127"},
      {stamped(juce::MidiMessage::noteOn(1, 61, juce::uint8(0)), 0.25), "0.25 op=8 ch=0 d1=61 d2=0"},
      {juce::MidiMessage::allNotesOff(16), "0 op=11 ch=15 d1=123 d2=0"},
      {stamped(juce::MidiMessage::songPositionPointer(200), 3), "3 op=15 ch=-1 d1=72 d2=1"},
      {juce::MidiMessage::programChange(1, 5), "0 op=12 ch=0 d1=5 d2=0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MidiPlaybackThread::messageLine(c.message), c.line);
}
} // namespace
