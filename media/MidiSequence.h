#pragma once
// A score as a time-ordered list of MIDI events, time stamps in beats
// (quarter notes): a position marker per instant (a song-position pointer
// holding the instant's index in 14 bits), note-ons and note-offs on channel
// 1 with one velocity per instant, key and time signatures. Playback builds
// it on the message thread and hands it to the playback thread in due parts.
#include "media/MidiPlaybackThread.h"
#include "score/Instant.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace graph
{
class Node;
}

namespace menc
{
// Moves the node to the top island of the next (previous) instant; null
// after the last (before the first) instant or for a node outside a score.
void nextInstant(graph::Node*& node);
void previousInstant(graph::Node*& node);
} // namespace menc

// The clef of every staff of the node's instant as it stands when the
// instant starts: the nearest island at or before it, along its staff, that
// opens with a clef; 0 for a staff without one.
void collectStartingClefs(graph::Node* node, menc::StaffClefList& clefs);
// The 0-based index of the node's instant in its score; -1 for null.
int countPrecedingInstants(graph::Node* node);

// Appends the events of every instant from the walk node's instant to the
// end of the score, starting at the beat. On return the walk node is null
// and the beat has moved past the converted music. A note outside the MIDI
// keys gives no events; its instant keeps its marker and its time. Where
// notes of one key overlap, the key is released when the last of them ends.
void buildMidiSequence(juce::MidiMessageSequence& sequence, graph::Node*& walk, double& beat);

// Meta events, time stamp 0.
juce::MidiMessage keySignatureMessage(int keyCode);
juce::MidiMessage timeSignatureMessage(int meterCode);
juce::MidiMessage tempoMessage(double beatsPerMinute);

// The diagnostic text of one message (its time stamp, a blank, its kind and
// values), and the whole sequence with its length on standard output.
juce::String describeMidiMessage(const juce::MidiMessage& message);
juce::String describeMidiSequence(const juce::MidiMessageSequence& sequence);
void printMidiSequence(const juce::MidiMessageSequence& sequence);

// Hands a playback thread the events of the sequence that are due at the
// position's beat, from the position's next event on, and moves the next
// event past them. Events on no channel (markers, meta events) are skipped
// whatever their time, unless withSystemEvents asks for them in time order
// too; note-ons carry their velocity times the level.
void handOutDueEvents(const juce::MidiMessageSequence& sequence, MidiPlaybackThread::MidiMessageQueue& queue,
                      MidiPlaybackThread::Position& position, double level, bool withSystemEvents = false);
