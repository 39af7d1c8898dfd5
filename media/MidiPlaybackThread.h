#pragma once
// A worker thread that plays time-stamped MIDI messages in real time. Its
// position is measured in beats and advances by one tick per pass; each pass
// asks a source for the messages due at the position, keeps them in a queue
// sorted by time and hands every due one to a destination. Pause, position,
// end and tempo come from the message thread through the thread's own lock.
//
// Ticks fall due on a deadline clock: tick n after the last re-anchoring is
// due at t0 + n * tick length on the high-resolution clock, so the time the
// loop itself takes does not add up and no tempo is rounded to whole
// milliseconds per tick.
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

class MidiPlaybackThread : public juce::Thread
{
public:
  // Owns MIDI messages kept in time order.
  class MidiMessageQueue
  {
  public:
    // Inserts the message after every message that does not come later
    // (found by bisection) and takes ownership.
    void add(juce::MidiMessage* message);
    void add(std::unique_ptr<juce::MidiMessage> message) { add(message.release()); }
    // -1 when a comes first: the earlier time stamp, and at equal stamps a
    // note-off (or a note-on of velocity 0) before anything else; 0 when
    // neither comes first.
    static int compareElements(const juce::MidiMessage* a, const juce::MidiMessage* b);

    int size() const { return messages.size(); }
    const juce::MidiMessage* operator[](int index) const { return messages[index]; }
    // The first message, taken out of the queue; null when it is empty.
    std::unique_ptr<juce::MidiMessage> removeFirst();
    void clear() { messages.clear(); }

  private:
    juce::OwnedArray<juce::MidiMessage> messages;
  };

  struct Position
  {
    double beat = 0;      // the current position
    double endBeat = 0;   // the end of the material
    double tickBeats = 0; // the length of one tick
    int nextEvent = 0;    // the next event the source looks at
    int eventCount = 0;   // the events the source has
    bool finished = false;
    // Raised by every change the owner makes (position, end) and by the
    // reset at the end, so that a copy the source filled meanwhile is known
    // to be out of date.
    juce::uint32 changes = 0;

    bool isFinished() const;
    // Back to beat 0 and event 0; end, tick and event count stay.
    void reset();
  };

  class MidiMessageSource
  {
  public:
    virtual ~MidiMessageSource() = default;
    // Adds copies of the messages due at the position's beat; may move the
    // position's next event, event count and finished flag.
    virtual void getMessages(MidiMessageQueue& queue, Position& position) = 0;
  };

  class MidiMessageDestination
  {
  public:
    virtual ~MidiMessageDestination() = default;
    virtual void sendMessage(const juce::MidiMessage& message) = 0;
  };

  // Paused and not started; source and destination are not owned and may be
  // null.
  MidiPlaybackThread(MidiMessageSource* source, MidiMessageDestination* destination, int ticksPerBeat,
                     double tempo);
  // Stops the thread when the owner has not, waiting until its loop ends.
  ~MidiPlaybackThread() override;

  void setEnd(int eventCount, double endBeat);
  // A negative index or beat leaves that field as it is.
  void setPosition(int eventIndex, double beat);
  double getPosition() const;
  bool isPaused() const;
  // Pausing with queued messages silences every channel; unpausing wakes the
  // thread at once.
  void setPaused(bool shouldPause);
  // Beats per minute; 0 or less plays at 60.
  void setTempo(double beatsPerMinute);
  // All-notes-off (controller 123) on channels 1 to 16 to the destination.
  // Takes no lock of its own.
  void sendAllNotesOff();

  void run() override;

  // One diagnostic line on standard output.
  static void printMessage(const juce::MidiMessage& message);
  static juce::String messageLine(const juce::MidiMessage& message);

private:
  // Sends and deletes every queued message stamped at or before the beat.
  // Called with the lock held.
  void sendDue(double beat);
  // Waits until the deadline (seconds on the high-resolution clock), a
  // timing change or the request to exit.
  void waitUntil(double deadline, juce::uint32 timing);

  MidiMessageQueue queue;
  Position position;
  MidiMessageSource* const source;
  MidiMessageDestination* const destination;
  juce::CriticalSection lock;
  bool paused = true;
  double tempo;
  const int ticksPerBeat;
  // Raised on unpausing, a position set and a tempo change: the clock takes
  // its next deadlines from the pass that sees it.
  std::atomic<juce::uint32> timingChanges{0};

  JUCE_DECLARE_NON_COPYABLE(MidiPlaybackThread)
};

// A time stamp as the MIDI diagnostics write it: at most six decimals,
// without trailing zeros ("0.25", "3").
juce::String midiTimeText(double value);
