#include "media/MidiPlaybackThread.h"

#include "primitives/String.h"

#include <cmath>
#include <cstdio>
#include <thread>

namespace
{
double clockSeconds()
{
  return juce::Time::getMillisecondCounterHiRes() * 0.001;
}

bool isNoteOffLike(const juce::MidiMessage& message)
{
  return message.isNoteOff(true);
}

// Ticks taken without waiting before the clock gives up catching up and
// starts counting again from now.
constexpr int maxLateTicks = 10;

// The beat one tick on. Sums of a tick such as 0.01 drift below the beats
// they stand for (fifty ticks make 0.49999999999999994), which would leave a
// message stamped at 0.5 for the pass after; the sum is kept on a grid of a
// billionth of a beat instead.
double advance(double beat, double tickBeats)
{
  return std::round((beat + tickBeats) * 1e9) / 1e9;
}
} // namespace

void MidiPlaybackThread::MidiMessageQueue::add(juce::MidiMessage* message)
{
  if (message == nullptr)
    return;
  int low = 0;
  int high = messages.size();
  while (low < high)
  {
    const int middle = (low + high) / 2;
    if (compareElements(message, messages.getUnchecked(middle)) < 0)
      high = middle;
    else
      low = middle + 1;
  }
  messages.insert(low, message);
}

int MidiPlaybackThread::MidiMessageQueue::compareElements(const juce::MidiMessage* a, const juce::MidiMessage* b)
{
  const double ta = a->getTimeStamp();
  const double tb = b->getTimeStamp();
  if (ta < tb)
    return -1;
  if (ta > tb)
    return 1;
  const bool offA = isNoteOffLike(*a);
  const bool offB = isNoteOffLike(*b);
  if (offA == offB)
    return 0;
  return offA ? -1 : 1;
}

std::unique_ptr<juce::MidiMessage> MidiPlaybackThread::MidiMessageQueue::removeFirst()
{
  if (messages.isEmpty())
    return nullptr;
  return std::unique_ptr<juce::MidiMessage>(messages.removeAndReturn(0));
}

bool MidiPlaybackThread::Position::isFinished() const
{
  return finished || beat > endBeat + tickBeats / 2 || (eventCount > 0 && nextEvent >= eventCount);
}

void MidiPlaybackThread::Position::reset()
{
  beat = 0;
  nextEvent = 0;
  finished = false;
  ++changes;
}

MidiPlaybackThread::MidiPlaybackThread(MidiMessageSource* source, MidiMessageDestination* destination,
                                       int ticksPerBeat, double tempo)
    : juce::Thread("Midi Playback Thread"), source(source), destination(destination),
      tempo(tempo > 0 ? tempo : 60), ticksPerBeat(ticksPerBeat > 0 ? ticksPerBeat : 1)
{
  position.tickBeats = 1.0 / this->ticksPerBeat;
}

MidiPlaybackThread::~MidiPlaybackThread()
{
  // Wait for the loop to notice rather than kill it: a thread killed by force
  // takes the process down, and on a loaded machine a thread that is merely
  // not scheduled, or is inside the destination's hand-over, misses any short
  // limit. The loop checks the request before every pass and a notify ends
  // its waits, so the wait is short whenever the thread runs at all.
  stopThread(-1);
}

void MidiPlaybackThread::setEnd(int eventCount, double endBeat)
{
  const juce::ScopedLock held(lock);
  position.eventCount = eventCount;
  position.endBeat = endBeat;
  ++position.changes;
}

void MidiPlaybackThread::setPosition(int eventIndex, double beat)
{
  const juce::ScopedLock held(lock);
  if (beat >= 0)
    position.beat = beat;
  if (eventIndex >= 0)
    position.nextEvent = eventIndex;
  ++position.changes;
  ++timingChanges;
}

double MidiPlaybackThread::getPosition() const
{
  const juce::ScopedLock held(lock);
  return position.beat;
}

bool MidiPlaybackThread::isPaused() const
{
  const juce::ScopedLock held(lock);
  return paused;
}

void MidiPlaybackThread::setPaused(bool shouldPause)
{
  const juce::ScopedLock held(lock);
  if (paused == shouldPause)
    return;
  paused = shouldPause;
  if (!paused)
  {
    ++timingChanges;
    notify();
  }
  else if (queue.size() > 0)
    sendAllNotesOff();
}

void MidiPlaybackThread::setTempo(double beatsPerMinute)
{
  const juce::ScopedLock held(lock);
  const double value = beatsPerMinute > 0 && std::isfinite(beatsPerMinute) ? beatsPerMinute : 60;
  if (value == tempo)
    return;
  tempo = value;
  ++timingChanges;
}

void MidiPlaybackThread::sendAllNotesOff()
{
  if (destination == nullptr)
    return;
  std::fputs("sending AllNotesOff...\n", stdout);
  std::fflush(stdout);
  for (int channel = 1; channel <= 16; ++channel)
    destination->sendMessage(juce::MidiMessage::allNotesOff(channel));
}

void MidiPlaybackThread::sendDue(double beat)
{
  while (queue.size() > 0 && queue[0]->getTimeStamp() <= beat)
  {
    const std::unique_ptr<juce::MidiMessage> message = queue.removeFirst();
    if (destination != nullptr)
      destination->sendMessage(*message);
  }
}

void MidiPlaybackThread::waitUntil(double deadline, juce::uint32 timing)
{
  while (!threadShouldExit() && timingChanges.load() == timing)
  {
    const double remaining = deadline - clockSeconds();
    if (remaining <= 0)
      return;
    // The event's wait counts whole milliseconds; the last fraction sleeps.
    if (remaining >= 0.001)
      wait(int(remaining * 1000));
    else
      std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
  }
}

void MidiPlaybackThread::run()
{
  double anchor = 0;        // when the tick counted from was due
  juce::int64 ticks = 0;    // ticks since the anchor
  int lateTicks = 0;        // ticks taken in a row without waiting
  bool anchored = false;
  juce::uint32 seenTiming = 0;

  while (!threadShouldExit())
  {
    bool isPausedNow, finishedNow;
    int queued;
    double tickTempo, tickBeats;
    const juce::uint32 timing = timingChanges.load();
    {
      const juce::ScopedLock held(lock);
      isPausedNow = paused;
      finishedNow = position.isFinished();
      queued = queue.size();
      tickTempo = tempo;
      tickBeats = position.tickBeats;
    }
    const double passStart = clockSeconds();

    if (isPausedNow)
    {
      wait(-1);
      continue;
    }
    if (finishedNow && queued == 0)
    {
      const juce::ScopedLock held(lock);
      // The owner may have set a new position or unpaused since the state
      // was read; only a position that is still finished ends playback.
      if (!paused && position.isFinished() && queue.size() == 0)
      {
        paused = true;
        position.reset();
      }
      continue;
    }

    if (finishedNow)
    {
      const juce::ScopedLock held(lock);
      // Paused since the state was read: the owner has silenced the notes
      // and nothing may sound after that.
      if (paused)
        continue;
      sendDue(position.beat);
      position.beat = advance(position.beat, position.tickBeats);
    }
    else
    {
      Position copy;
      {
        const juce::ScopedLock held(lock);
        copy = position;
      }
      const double now = copy.beat;
      MidiMessageQueue local;
      if (source != nullptr)
        source->getMessages(local, copy);
      const juce::ScopedLock held(lock);
      // Paused while the source ran: the owner silences every channel once
      // the pause returns, so a note sent now would sound on until playback
      // resumed. The pass is dropped with the position as it was, and the
      // source hands the same events out again when playback goes on.
      if (paused)
        continue;
      if (position.changes == copy.changes)
      {
        while (local.size() > 0)
          queue.add(local.removeFirst());
        position.nextEvent = copy.nextEvent;
        position.eventCount = copy.eventCount;
        position.finished = copy.finished;
        sendDue(now);
        position.beat = advance(position.beat, position.tickBeats);
      }
      // Otherwise the owner moved the position while the source ran: what the
      // source handed out belongs to the old position and is dropped, and the
      // next pass plays the new position from its own beat.
    }

    // The clock: this pass's tick falls due one tick after the previous one.
    const double tickSeconds = tickBeats * 60.0 / tickTempo;
    if (!anchored || timing != seenTiming)
    {
      anchored = true;
      seenTiming = timing;
      anchor = passStart;
      ticks = 0;
      lateTicks = 0;
    }
    ++ticks;
    const double deadline = anchor + double(ticks) * tickSeconds;
    if (deadline > clockSeconds())
    {
      lateTicks = 0;
      waitUntil(deadline, timing);
    }
    else if (++lateTicks > maxLateTicks)
    {
      // A stall: start counting from now instead of sending a burst.
      anchor = clockSeconds();
      ticks = 0;
      lateTicks = 0;
    }
  }
}

juce::String MidiPlaybackThread::messageLine(const juce::MidiMessage& message)
{
  const juce::uint8* data = message.getRawData();
  const int size = message.getRawDataSize();
  const int status = size > 0 ? data[0] : 0;
  int op = status >> 4;
  const int d1 = size > 1 ? data[1] & 0x7F : 0;
  const int d2 = size > 2 ? data[2] & 0x7F : 0;
  if (op == 9 && d2 == 0)
    op = 8;
  const int channel = message.getChannel() - 1;
  juce::String line;
  line << midiTimeText(message.getTimeStamp()) << " op=" << op << " ch=" << channel << " d1=" << d1 << " d2=" << d2;
  return line;
}

void MidiPlaybackThread::printMessage(const juce::MidiMessage& message)
{
  const juce::String line = messageLine(message) + "\n";
  std::fputs(line.toRawUTF8(), stdout);
  std::fflush(stdout);
}

juce::String midiTimeText(double value)
{
  if (!std::isfinite(value))
    return "0";
  const prim::NumberText text(value, 6);
  juce::String result(text.c_str());
  if (result.containsChar('.') && !result.containsAnyOf("eE"))
  {
    result = result.trimCharactersAtEnd("0");
    if (result.endsWithChar('.'))
      result = result.dropLastCharacters(1);
  }
  return result == "-0" ? juce::String("0") : result;
}
