/*
 * Turns the words of a text command into listings of a score's notes and voices, or into edits of
 * its notes, rests and key. Notes are named by position and voice, and a position is an index into
 * the analysis tokens collected afresh from the graph, so a name holds only for the graph as it
 * stands. The two public runners check the words, look up the note and call the score, and results
 * go to the console. They return false for words they do not accept; a well-formed command whose
 * note is missing prints an error and still returns true.
 */
#include "devtools/snvtool/DocNoteActions.h"

#include "assessment/NotationFlow.h"
#include "assessment/NoteActions.h"
#include "assessment/RestSpacing.h"
#include "assessment/ScoreWalks.h"
#include "assessment/Transposition.h"
#include "document/Document.h"
#include "graph/AnalysisToken.h"
#include "graph/MusicNode.h"
#include "primitives/String.h"
#include "tonal/KeyCode.h"
#include "tonal/TheoryText.h"

#include <cerrno>
#include <cstdlib>

namespace
{
void say(const prim::String& line)
{
  prim::console << line << "\n";
}

// Accepts the word only if all of it is a decimal number within low and high, both included. "12x"
// fails because parsing stops at the x, and a number too large for long long fails through errno.
// The value is written only on success, so callers keep their default otherwise.
bool whole(const juce::String& word, prim::int64& value, prim::int64 low, prim::int64 high)
{
  const std::string text = word.toStdString();
  if (text.empty())
    return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so an older error would otherwise make a
  // good number fail.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || end != text.c_str() + text.size() || v < low || v > high)
    return false;
  value = v;
  return true;
}

// The order of this list defines the P of every note name, for reading and for printing alike.
// Without a graph or a top node the list is empty, and then every position is out of range.
prim::Array<graph::AnalysisToken*> positions(NotationFlow& score)
{
  prim::Array<graph::AnalysisToken*> tokens;
  if (score.graph != nullptr && score.graph->getTop() != nullptr)
    graph::MusicNode::collectAnalysisTokens(score.graph->getTop(), tokens);
  return tokens;
}

// Follows the token's link backward to its island. A position outside the list gives null.
graph::Island* islandAt(NotationFlow& score, prim::int64 position)
{
  const prim::Array<graph::AnalysisToken*> tokens = positions(score);
  if (position < 0 || position >= tokens.n())
    return nullptr;
  graph::Island* island = nullptr;
  graph::Node::findLinkedIsland(tokens[position], island, graph::TokenLink, graph::Backward);
  return island;
}

// The note named "P.V": the first note of voice V's chord at position P.
graph::NoteNode* noteAt(NotationFlow& score, const juce::String& name)
{
  // The name splits at its first dot: "3.1" gives position 3 and voice 1, while "3.1.2" leaves
  // "1.2" for the voice and is refused. The voice may be negative, the position may not.
  prim::int64 p = 0, v = 0;
  if (!name.containsChar('.') || !whole(name.upToFirstOccurrenceOf(".", false, false), p, 0, 1 << 30) ||
      !whole(name.fromFirstOccurrenceOf(".", false, false), v, -(prim::int64(1) << 40), prim::int64(1) << 40))
    return nullptr;
  for (graph::Island* island : ScoreWalk::instantOf(islandAt(score, p)))
    for (graph::ChordToken* chord : ScoreWalk::chordsOf(island))
      if (chord->cachedVoiceID == v)
      {
        // A chord of the voice without notes does not end the search; a later chord of the same
        // voice in this instant can still match.
        const juce::Array<graph::NoteNode*> notes = ScoreWalk::notesOf(chord);
        if (!notes.isEmpty())
          return notes.getFirst();
      }
  return nullptr;
}

// Gives "R" for a rest and "-" when there is no clef code or the pitch has no text, so a listing
// line has a word in this column in each of these cases.
juce::String pitchText(graph::NoteNode& note)
{
  if (note.raw.isRest())
    return "R";
  const prim::int16 clef = NotationFlow::clefCodeOf(&note);
  const menc::Note pitch = menc::MakePitch(note.raw, clef);
  const prim::String text = clef != 0 ? menc::Note::toString(pitch, 2) : prim::String();
  return text.isEmpty() ? juce::String("-") : text.juceString();
}

// Prints one line for each note, with the numbering noteAt reads back. The notes of one chord
// share the same P.V, and looking that name up gives only the first of them.
void listNotes(NotationFlow& score)
{
  const prim::Array<graph::AnalysisToken*> tokens = positions(score);
  for (prim::count p = 0; p < tokens.n(); ++p)
  {
    graph::Island* island = nullptr;
    graph::Node::findLinkedIsland(tokens[p], island, graph::TokenLink, graph::Backward);
    for (graph::Island* each : ScoreWalk::instantOf(island))
      for (graph::ChordToken* chord : ScoreWalk::chordsOf(each))
        for (graph::NoteNode* note : ScoreWalk::notesOf(chord))
        {
          prim::String line;
          line << "note " << prim::int64(p) << "." << prim::int64(chord->cachedVoiceID) << " "
               << prim::String(pitchText(*note)) << " pos " << prim::int64(note->raw.getStaffPosition()) << " acc "
               << prim::int64(note->raw.getStaffAccidental()) << " rest " << prim::int64(note->raw.isRest() ? 1 : 0)
               << " offset " << prim::int64(note->restPosition) << " lock " << prim::int64(note->locked ? 1 : 0);
          say(line);
        }
  }
}

// The island of staff S at position P, or null.
graph::Island* staffIsland(NotationFlow& score, prim::int64 position, prim::int64 staff)
{
  for (graph::Island* island : ScoreWalk::instantOf(islandAt(score, position)))
  {
    // The first chord speaks for the whole island, so an island without chords matches no staff.
    const juce::Array<graph::ChordToken*> chords = ScoreWalk::chordsOf(island);
    if (!chords.isEmpty() && chords.getFirst()->staffIndexID == staff)
      return island;
  }
  return nullptr;
}

// An interval written as its letters text ("P4", "m3", "d2").
bool parseInterval(const juce::String& text, bool up, menc::Interval& interval)
{
  // Works backward: it renders each of the 13 x 8 candidates as text and takes the first that
  // equals the word. The comparison is case-sensitive, which keeps "m3" and "M3" apart. The
  // direction is not part of the word; it comes from the caller and goes into the candidate.
  // Without a match the interval is left untouched.
  for (int quality = 0; quality <= 12; ++quality)
    for (int number = 1; number <= 8; ++number)
    {
      const menc::Interval candidate(quality, number, 0, up);
      if (menc::intervalToText(candidate, 0).juceString() == text)
      {
        interval = candidate;
        return true;
      }
    }
  return false;
}

prim::String keyName(prim::int16 key)
{
  return menc::KeyCode::toString(key, 4);
}

// Calls the score's rest conversions directly, without opening a transaction here. The optional
// sixth word sets the flag, and any word there other than "respace" or "on" makes the command
// malformed.
bool runRestOperation(NotationFlow& score, const juce::StringArray& words)
{
  // flow K rests OP P.V [respace|on]
  if (words.size() != 5 && words.size() != 6)
    return false;
  const bool flag = words.size() == 6 && (words[5] == "respace" || words[5] == "on");
  if (words.size() == 6 && !flag)
    return false;
  const juce::String op = words[3];
  graph::NoteNode* note = words[4] == "none" ? nullptr : noteAt(score, words[4]);
  // Only toggleAllRests may run without a note, and only when "none" is written out. A mistyped
  // name is reported for it as for the others, and "none" with another operation is reported as a
  // missing note.
  if (note == nullptr && !(op == "toggleAllRests" && words[4] == "none"))
  {
    say("Error: no note " + prim::String(words[4]));
    return true;
  }
  graph::ChordToken* chord = note != nullptr ? note->getChordToken() : nullptr;
  if (op == "chordToRests")
    score.chordToRests(chord, flag);
  else if (op == "chordToNotes")
    score.chordToNotes(chord, flag);
  else if (op == "noteChordToRests")
    score.noteChordToRests(note, flag);
  else if (op == "noteChordToNotes")
    score.noteChordToNotes(note, flag);
  else if (op == "toggleChordRests")
    score.toggleChordRests(note, flag);
  else if (op == "toggleSonorityRests")
    score.toggleSonorityRests(note, flag);
  else if (op == "voiceToRests")
    score.voiceToRests(chord, flag);
  else if (op == "voiceToNotes")
    score.voiceToNotes(chord, flag);
  else if (op == "noteVoiceToRests")
    score.noteVoiceToRests(note, flag);
  else if (op == "noteVoiceToNotes")
    score.noteVoiceToNotes(note, flag);
  else if (op == "toggleVoiceRests")
    score.toggleVoiceRests(note, flag);
  else if (op == "toggleAllRests")
    score.toggleAllRests(note);
  else if (op == "setVoiceLockFlags")
    score.setVoiceLockFlags(note, flag);
  else
    return false;
  // One reflow serves whichever conversion ran; an unknown operation has already returned above.
  score.reflow(true);
  return true;
}

// Each branch tests its word count and numbers together with its name, so a malformed command
// falls through all of them to the final false.
bool runRandomCommand(NotationFlow& score, const juce::StringArray& words)
{
  const juce::String what = words[2];
  prim::int64 a = 0, b = 0;
  if (what == "candidates" && words.size() == 5 && whole(words[3], a, INT64_MIN, INT64_MAX) &&
      whole(words[4], b, INT64_MIN, INT64_MAX))
  {
    juce::Array<prim::int16> keys;
    score.collectCandidateKeys(a, b, keys);
    prim::String line("candidates");
    for (prim::int16 key : keys)
      line << " " << keyName(key);
    say(line);
    return true;
  }
  if (what == "random-limits" && words.size() == 5 && whole(words[3], a, INT32_MIN, INT32_MAX) &&
      whole(words[4], b, INT32_MIN, INT32_MAX))
  {
    // The range given to whole() already fits 32 bits, so these casts keep the value.
    score.RandomWidth = prim::int32(a);
    score.RandomAccidentals = prim::int32(b);
    return true;
  }
  if (what == "randomize" && (words.size() == 3 || (words.size() == 5 && words[3] == "--seed")))
  {
    prim::int64 seed = 0;
    if (words.size() == 5 && !whole(words[4], seed, INT64_MIN, INT64_MAX))
      return false;
    // Read before the draw, so that the report can compare the old key with the chosen one.
    const prim::int16 before = score.getKey();
    // A seed may be any 64-bit number, but only its low 32 bits count: -1 becomes 4294967295, and
    // 4294967297 gives the same seed as 1.
    const prim::int16 chosen =
        words.size() == 5 ? score.randomizeKey(prim::uint32(prim::uint64(seed))) : score.randomizeKey();
    if (chosen == 0)
      say("randomize no candidates");
    else if (chosen == before)
      say("randomize keeps " + keyName(before));
    else
    {
      // This interval serves the printed report only.
      const menc::Interval interval = keyTransposition(before, chosen);
      say("randomize " + keyName(before) + " -> " + keyName(chosen) + " by " +
          menc::intervalToText(interval, 0) + (interval.isAscending() ? " up" : " down"));
    }
    // Runs for all three outcomes, even when no key was found or the key stayed the same.
    score.analyzeAndReflow();
    return true;
  }
  menc::Interval interval;
  // The direction word is checked first, so the comparison passed to parseInterval can only mean
  // up or down.
  if (what == "transpose" && words.size() == 5 && (words[4] == "up" || words[4] == "down") &&
      parseInterval(words[3], words[4] == "up", interval))
  {
    // Without a graph nothing is transposed and the line reads "transposed 0"; the analysis and
    // reflow follow either way.
    const bool moved = score.graph != nullptr && transposeScore(*score.graph, interval);
    say(prim::String("transposed ") << prim::int64(moved ? 1 : 0));
    score.analyzeAndReflow();
    return true;
  }
  return false;
}
} // namespace

graph::NoteNode* findNamedNote(NotationFlow& score, const juce::String& name)
{
  return noteAt(score, name);
}

// The reverse of noteAt, with a chord standing for its first note. A null node, a node of another
// kind, a chord without notes and a note without a chord all give "none". A lower note and its
// chord's first note get the same name, so reading a name back may return a different note of that
// chord.
juce::String noteName(NotationFlow& score, graph::MusicNode* node)
{
  auto* note = dynamic_cast<graph::NoteNode*>(node);
  if (auto* chord = dynamic_cast<graph::ChordToken*>(node))
  {
    const juce::Array<graph::NoteNode*> notes = ScoreWalk::notesOf(chord);
    note = notes.isEmpty() ? nullptr : notes.getFirst();
  }
  graph::ChordToken* chord = note != nullptr ? note->getChordToken() : nullptr;
  if (chord == nullptr)
    return "none";
  graph::AnalysisToken* token = graph::MusicNode::findFirstTokenOfInstant(ScoreWalk::islandOf(chord));
  const prim::Array<graph::AnalysisToken*> tokens = positions(score);
  prim::int64 p = -1;
  // Finds the position by comparing token pointers and stops at the first match. If the token is
  // not in the list P stays -1, a name that noteAt refuses.
  for (prim::count i = 0; i < tokens.n() && p < 0; ++i)
    if (tokens[i] == token)
      p = i;
  return juce::String(p) + "." + juce::String(chord->cachedVoiceID);
}

bool runNoteListing(NotationFlow& score, const juce::StringArray& words)
{
  prim::int64 staff = 0;
  // Only the word count is checked here; words[1] is not read, since the score is already chosen
  // by the caller.
  if (words[0] == "notes" && words.size() == 2)
    listNotes(score);
  else if (words[0] == "voices" && words.size() == 3 && whole(words[2], staff, 0, 1 << 30))
  {
    prim::String line;
    line << "voices " << staff;
    // getReference needs an index inside the array, so the staff is compared with the size first.
    // A staff past the end still prints its line, with no voices after the number.
    if (score.graph != nullptr && staff < score.graph->orderedVoicesPerStaff.size())
      for (int voice : score.graph->orderedVoicesPerStaff.getReference(int(staff)))
        line << " " << prim::int64(voice);
    say(line);
  }
  else
    return false;
  return true;
}

bool runNoteActionCommand(NotationFlow& score, const juce::StringArray& words)
{
  // StringArray gives an empty string for an index past its end, so a command that is too short
  // matches no name below.
  const juce::String what = words[2];
  if (what == "rests")
    return runRestOperation(score, words);
  if (what == "candidates" || what == "random-limits" || what == "randomize" || what == "transpose")
    return runRandomCommand(score, words);
  if (what == "set-all-rest" && words.size() == 4 && (words[3] == "on" || words[3] == "off"))
  {
    score.setAllToRest(words[3] == "on");
    return true;
  }
  if (what == "space-rests" && words.size() == 5)
  {
    prim::int64 p = 0, s = 0;
    if (!whole(words[3], p, 0, 1 << 30) || !whole(words[4], s, INT32_MIN, INT32_MAX))
      return false;
    spaceRestsAmongNotes(score, staffIsland(score, p, s));
    score.reflow(true);
    return true;
  }
  // Names are checked before the note is looked up, so an unknown command returns false instead of
  // printing a note error. A new action needs its name here as well as a branch below.
  static const juce::StringArray actions = {"lock-note", "note-lock",     "lock-voice", "voice-lock",
                                            "note-rest", "sonority-rest", "chord-rest", "voice-rest",
                                            "all-rest",  "drag-rest",     "drag-note"};
  if (!actions.contains(what) || words.size() < 4)
    return false;
  graph::NoteNode* note = noteAt(score, words[3]);
  if (note == nullptr)
  {
    say("Error: no note " + prim::String(words[3]));
    return true;
  }
  // on is false both for "off" and for a wrong word; onOff tells the two apart, so the lock
  // branches test it first.
  const bool onOff = words.size() == 5 && (words[4] == "on" || words[4] == "off");
  const bool on = words.size() == 5 && words[4] == "on";
  Document& document = score.getDocument();
  prim::int64 a = 0, b = 0;
  if (what == "lock-note" && words.size() == 4)
    score.toggleLockNote(note);
  else if (what == "note-lock" && onOff)
    score.setNoteLock(note, on);
  else if (what == "lock-voice" && words.size() == 4)
    score.toggleLockVoice(note);
  else if (what == "voice-lock" && onOff)
    score.setVoiceLock(note, on);
  else if (what == "note-rest" && words.size() == 4)
    score.toggleNoteToRest(note);
  else if (what == "sonority-rest" && words.size() == 4)
    score.toggleSonorityToRest(note);
  else if (what == "chord-rest" && words.size() == 4)
    score.toggleChordToRest(note, note->getChordToken());
  else if (what == "voice-rest" && words.size() == 4)
    score.toggleVoiceToRest(note);
  else if (what == "all-rest" && words.size() == 4)
    score.toggleAllToRest(note);
  else if (what == "drag-rest" && words.size() == 5 && whole(words[4], a, INT32_MIN, INT32_MAX))
  {
    // Opens a new transaction so that this drag is not joined to the action performed before it.
    document.beginNewTransaction();
    document.perform(new UndoDragRepositionRest(&score, note, prim::int32(a)));
  }
  else if (what == "drag-note" && (words.size() == 6 || (words.size() == 7 && words[6] == "reanalyze")) &&
           whole(words[4], a, -127, 127) && whole(words[5], b, 0, 31))
  {
    document.beginNewTransaction();
    // In "flow 0 drag-note 3.1 -2 4 reanalyze" a is -2 and b is 4, and the seventh word makes the
    // last argument true. The ranges checked above keep both numbers within 16 bits.
    document.perform(new UndoDragRestOrNote(&score, note, NotationFlow::makeNoteValue(int(a), int(b)),
                                            prim::int16(a), prim::int16(b), words.size() == 7));
  }
  else
    return false;
  return true;
}
