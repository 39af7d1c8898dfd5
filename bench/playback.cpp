// bench_playback: how closely the playback thread keeps time. The thread and
// a peer that waits each tick for the tick's length truncated to whole
// milliseconds, without counting the loop's own time, play the same
// 400-beat sequence at tempo 88 side by side to destinations that record
// the high-resolution time of every note-on. Printed for both: the error of
// the last note-on's time against its due time in percent, and the p50 and
// p99 deviation of each note-on from its due time in ticks (6.8 ms).
// Targets for the thread: below 0.1 % and below one tick.
// bench_playback --beats N plays N beats instead (a quick look).
#include "media/MidiPlaybackThread.h"
#include "media/MidiSequence.h"



#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{
constexpr double tempo = 88;
constexpr int ticksPerBeat = 100;

double nowSeconds()
{
  return juce::Time::getMillisecondCounterHiRes() * 0.001;
}

class Source : public MidiPlaybackThread::MidiMessageSource
{
public:
  explicit Source(const juce::MidiMessageSequence& sequence) : sequence(sequence) {}
  void getMessages(MidiPlaybackThread::MidiMessageQueue& queue, MidiPlaybackThread::Position& position) override
  {
    handOutDueEvents(sequence, queue, position, 1.0);
  }

private:
  const juce::MidiMessageSequence& sequence;
};

class Recorder : public MidiPlaybackThread::MidiMessageDestination
{
public:
  void sendMessage(const juce::MidiMessage& message) override
  {
    const double time = nowSeconds();
    if (!message.isNoteOn())
      return;
    const std::lock_guard<std::mutex> held(mutex);
    sends.push_back({message.getTimeStamp(), time});
  }

  struct Send
  {
    double beat, time;
  };
  std::vector<Send> take()
  {
    const std::lock_guard<std::mutex> held(mutex);
    return sends;
  }

private:
  std::mutex mutex;
  std::vector<Send> sends;
};

// The loop as first written: the beat advances a tick per pass and each pass
// waits the tick's length cut to whole milliseconds.
class TruncatedWaitPlayer : public juce::Thread
{
public:
  TruncatedWaitPlayer(const juce::MidiMessageSequence& sequence, Recorder& recorder, double end)
      : juce::Thread("Truncated Wait Player"), source(sequence), recorder(recorder), end(end)
  {
    position.tickBeats = 1.0 / ticksPerBeat;
    position.eventCount = sequence.getNumEvents();
    position.endBeat = end;
  }
  ~TruncatedWaitPlayer() override { stopThread(1000); }

  void run() override
  {
    MidiPlaybackThread::MidiMessageQueue queue;
    while (!threadShouldExit())
    {
      const bool finished = position.isFinished();
      if (finished && queue.size() == 0)
        return;
      const double now = position.beat;
      if (!finished)
      {
        MidiPlaybackThread::MidiMessageQueue local;
        source.getMessages(local, position);
        while (local.size() > 0)
          queue.add(local.removeFirst());
      }
      while (queue.size() > 0 && queue[0]->getTimeStamp() <= now)
        recorder.sendMessage(*queue.removeFirst());
      position.beat += position.tickBeats;
      wait(int(position.tickBeats / tempo * 60000));
    }
  }

private:
  Source source;
  Recorder& recorder;
  MidiPlaybackThread::Position position;
  double end;
};

struct Figures
{
  double endErrorPercent = 0, p50 = 0, p99 = 0;
};

Figures measure(const std::vector<Recorder::Send>& sends)
{
  Figures figures;
  if (sends.size() < 2)
    return figures;
  const double secondsPerBeat = 60.0 / tempo;
  const double tick = secondsPerBeat / ticksPerBeat;
  const Recorder::Send& first = sends.front();
  const Recorder::Send& last = sends.back();
  const double due = (last.beat - first.beat) * secondsPerBeat;
  figures.endErrorPercent = ((last.time - first.time) - due) / due * 100;
  std::vector<double> deviations;
  for (const Recorder::Send& s : sends)
    deviations.push_back(std::abs((s.time - first.time) - (s.beat - first.beat) * secondsPerBeat) / tick);
  std::sort(deviations.begin(), deviations.end());
  figures.p50 = deviations[deviations.size() / 2];
  figures.p99 = deviations[std::min(deviations.size() - 1, size_t(double(deviations.size()) * 0.99))];
  return figures;
}
} // namespace

int main(int argc, char** argv)
{
  double beats = 400;
  if (argc == 3 && std::strcmp(argv[1], "--beats") == 0)
    beats = std::max(2.0, std::atof(argv[2]));

  // Eighth notes on a scale, the last ending at the final beat.
  juce::MidiMessageSequence sequence;
  for (int i = 0; i < int(beats * 2); ++i)
  {
    const int key = 60 + (i % 12);
    auto* on = sequence.addEvent(juce::MidiMessage::noteOn(1, key, juce::uint8(100)), i * 0.5);
    auto* off = sequence.addEvent(juce::MidiMessage::noteOff(1, key), i * 0.5 + 0.5);
    on->noteOffObject = off;
  }
  const double end = beats + 0.01;

  Recorder threadSends, peerSends;
  Source source(sequence);
  MidiPlaybackThread thread(&source, &threadSends, ticksPerBeat, 60);
  thread.setEnd(sequence.getNumEvents(), end);
  thread.setTempo(tempo);
  TruncatedWaitPlayer peer(sequence, peerSends, end);

  std::printf("playing %g beats at %g on both (%.1f s)\n", beats, tempo, beats * 60 / tempo);
  std::fflush(stdout);
  thread.startThread();
  peer.startThread();
  thread.setPaused(false);
  while (!thread.isPaused() || peer.isThreadRunning())
    juce::Thread::sleep(20);
  thread.stopThread(1000);

  const Figures ours = measure(threadSends.take());
  const Figures theirs = measure(peerSends.take());
  std::printf("end-time error: thread %.4f %%, truncated-wait peer %.4f %% (target below 0.1 %%)\n",
              ours.endErrorPercent, theirs.endErrorPercent);
  std::printf("deviation from due time in ticks of %.2f ms: thread p50 %.3f p99 %.3f, peer p50 %.3f p99 %.3f "
              "(target p99 below 1)\n",
              60000.0 / tempo / ticksPerBeat, ours.p50, ours.p99, theirs.p50, theirs.p99);
  return 0;
}
