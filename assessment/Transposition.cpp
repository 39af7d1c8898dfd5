// The random key of an assignment: the candidate keys around the score's
// key, the draw, and the transposition of the score.
#include "assessment/Transposition.h"

#include "assessment/NotationFlow.h"
#include "assessment/ScoreWalks.h"
#include "graph/AnalysisToken.h"
#include "graph/MusicNode.h"
#include "primitives/Random.h"
#include "primitives/String.h"
#include "tonal/KeyCode.h"
#include "tonal/Note.h"
#include "tonal/TheoryText.h"

#include <unordered_set>

namespace
{
// Negative codes, which also serve as the failure value here, are refused before letter and
// accidental are taken from the spelling.
bool isPitchName(int spelling)
{
  return spelling >= 0 && menc::spellingLetter(spelling) <= 6 && menc::spellingAccidental(spelling) <= menc::DoubleSharp;
}

bool isUnset(const menc::Interval& interval)
{
  return !interval.isValid() || interval.isUnset() || interval.getNumber() < 1 || interval.getNumber() > 8;
}

// The octave passed in drops out in the remainder, so enharmonic spellings such as C sharp and D
// flat both give 1. The result is 0 to 11, or -1 when the note has no MIDI key.
int pitchClass(int spelling)
{
  const int key = menc::Note(spelling, 4).getMIDIKey();
  return key < 0 ? -1 : key % 12;
}

// The % operator keeps the sign of the dividend: -2 % 12 is -2, which becomes 10 here.
prim::int64 floorMod12(prim::int64 value)
{
  const prim::int64 r = value % 12;
  return r < 0 ? r + 12 : r;
}

// The tonic of the key with seven flats in each mode.
int sevenFlatTonic(int mode)
{
  // These are the degrees of C flat major, indexed by mode - 1: mode 6 gives A flat, the minor key
  // with seven flats. A mode outside 1 to 7 falls back to C flat.
  static const int tonics[] = {menc::makeSpellingIndex(menc::LetterC, menc::Flat),
                               menc::makeSpellingIndex(menc::LetterD, menc::Flat),
                               menc::makeSpellingIndex(menc::LetterE, menc::Flat),
                               menc::makeSpellingIndex(menc::LetterF, menc::Flat),
                               menc::makeSpellingIndex(menc::LetterG, menc::Flat),
                               menc::makeSpellingIndex(menc::LetterA, menc::Flat),
                               menc::makeSpellingIndex(menc::LetterB, menc::Flat)};
  return mode >= 1 && mode <= 7 ? tonics[mode - 1] : tonics[0];
}

// The setter is called only when the move succeeds. A marker value, a code that is no pitch name
// or a move without a result leaves the field as it was, and the caller is not told.
void transposeField(prim::int16 value, void (menc::TheoryLineEntry::*set)(prim::int16), menc::TheoryLineEntry& entry,
                    const menc::Interval& interval)
{
  if (value == menc::NoSpelling || value == menc::AnySpelling || !isPitchName(value))
    return;
  const int moved = transposeSpelling(value, interval);
  if (moved >= 0)
    (entry.*set)(prim::int16(moved));
}

void transposeEntry(menc::TheoryLineEntry& entry, const menc::Interval& interval)
{
  transposeField(entry.getKeyTonic(), &menc::TheoryLineEntry::setKeyTonic, entry, interval);
  transposeField(entry.getKeyTonic2(), &menc::TheoryLineEntry::setKeyTonic2, entry, interval);
  transposeField(entry.getPitch(), &menc::TheoryLineEntry::setPitch, entry, interval);
  transposeField(entry.getPitch2(), &menc::TheoryLineEntry::setPitch2, entry, interval);
}

// The stored value is read through the note's clef into a pitch, moved, and turned back with the
// same clef. Only the last step writes to the note, so a failure at an earlier one leaves it
// unchanged.
bool transposeNote(graph::NoteNode& note, const menc::Interval& interval)
{
  // A rest has no pitch to move.
  if (note.raw.isRest())
    return true;
  const prim::int16 clef = NotationFlow::clefCodeOf(&note);
  if (clef == 0)
    return false;
  if (!note.raw.isValid() || note.raw.isEmpty())
    return false;
  const menc::Note pitch = menc::MakePitch(note.raw, clef);
  if (!pitch.isValid() || pitch.isEmpty())
    return false;
  const menc::Note moved = pitch.transpose(interval);
  if (!moved.isValid() || moved.isEmpty())
    return false;
  const menc::Note value(clef, moved);
  if (!value.isValid())
    return false;
  note.raw = value;
  return true;
}

bool transposeKeySignature(graph::KeySignatureToken& token, const menc::Interval& interval)
{
  // A key with a mode is moved as a key code, and the separate signature is cleared so that it
  // cannot contradict the new key. Without a mode only the signature is moved, and one outside 1
  // to 15 counts as a failure.
  if (menc::KeyCode::getMode(token.key) != menc::KeyCode::NoMode)
  {
    const prim::int16 key = transposeKeyCode(token.key, interval);
    if (key == 0)
      return false;
    token.key = key;
    token.keySignature = 0;
    return true;
  }
  const prim::int16 signature = transposeSignature(token.keySignature, interval);
  if (signature == 0)
    return false;
  token.keySignature = signature;
  return true;
}
} // namespace

int transposeSpelling(int spelling, const menc::Interval& interval)
{
  if (!isPitchName(spelling) || isUnset(interval))
    return -1;
  const menc::Note moved = menc::Note(spelling, 4).transpose(interval);
  return moved.isValid() && !moved.isEmpty() ? moved.getSpelling() : -1;
}

prim::int16 transposeKeyCode(prim::int16 key, const menc::Interval& interval)
{
  if (key == 0 || isUnset(interval))
    return 0;
  const int number = interval.getNumber();
  // Returned before the mode is filled in below, so a code without a mode comes back exactly as it
  // was. An augmented unison is not caught here and does move the key.
  if (interval.getQuality() == menc::Perfect && (number == 1 || number == 8))
    return key;
  int mode = menc::KeyCode::getMode(key);
  if (mode == menc::KeyCode::NoMode)
    mode = menc::KeyCode::Ionian;
  const int tonic = menc::KeyCode::getTonic(menc::KeyCode::make(menc::KeyCode::getIndex(key), mode));
  const int moved = transposeSpelling(tonic, interval);
  return moved < 0 ? prim::int16(0) : menc::KeyCode::fromTonic(moved, mode);
}

prim::int16 transposeSignature(prim::int16 signature, const menc::Interval& interval)
{
  if (signature < 1 || signature > 15)
    return 0;
  // Finds the new signature by comparing the moved tonic with the fifteen major tonics, spelling
  // by spelling. C sharp major up a major second gives D sharp, which matches none of them, so the
  // result is 0.
  const int moved = transposeSpelling(menc::KeyCode::majorTonic(signature), interval);
  for (int index = 1; index <= 15; ++index)
    if (moved >= 0 && menc::KeyCode::majorTonic(index) == moved)
      return prim::int16(index);
  return 0;
}

menc::Interval keyTransposition(prim::int16 from, prim::int16 to)
{
  menc::Interval interval =
      menc::Interval::betweenSpellings(menc::KeyCode::getTonic(from), menc::KeyCode::getTonic(to));
  // C to G is a fifth up and becomes a fourth down; C to F, a fourth up, stays as it is.
  if (interval.getNumber() >= 5)
    interval.invert(true);
  interval.setOctaveField(0);
  return interval;
}

bool transposeScore(graph::MusicGraph& graph, const menc::Interval& interval)
{
  prim::Array<graph::Node*> nodes;
  prim::Array<graph::Link*> links;
  graph.numberNodes(nodes, links);
  bool moved = true;
  for (graph::Node* node : nodes)
  {
    // The call stands to the left of && so that it still runs after an earlier failure; the other
    // way round, the first failure would leave the rest of the score untransposed.
    if (auto* note = dynamic_cast<graph::NoteNode*>(node))
      moved = transposeNote(*note, interval) && moved;
    else if (auto* key = dynamic_cast<graph::KeySignatureToken*>(node))
      moved = transposeKeySignature(*key, interval) && moved;
  }
  // Spellings that cannot be moved do not affect the returned result.
  for (graph::Node* node : nodes)
    if (auto* token = dynamic_cast<graph::AnalysisToken*>(node))
    {
      transposeEntry(token->automaticAnalysis, interval);
      transposeEntry(token->overrideAnalysis, interval);
      transposeEntry(token->studentAnalysis, interval);
    }
  return moved;
}

// -- The flow's key and its random change.

prim::int16 NotationFlow::getKey()
{
  // The first key signature found along the first staff decides, even when it yields 0; later ones
  // are not looked at.
  std::unordered_set<graph::Node*> seen;
  graph::Island* island = graph != nullptr ? dynamic_cast<graph::Island*>(graph->getTop()) : nullptr;
  while (island != nullptr && seen.insert(island).second)
  {
    graph::KeySignatureToken* token = nullptr;
    if (graph::Node::findLinked<graph::KeySignatureToken>(island, token, graph::TokenLink, graph::Forward))
    {
      if (token->key != 0)
        return token->key;
      // A bare signature is read as a major key.
      return token->keySignature >= 1 && token->keySignature <= 15
                 ? menc::KeyCode::make(token->keySignature, menc::KeyCode::Ionian)
                 : prim::int16(0);
    }
    graph::Island* next = nullptr;
    graph::Node::findLinkedIsland(island, next, graph::PartWiseLink, graph::Forward);
    island = next;
  }
  return 0;
}

// Steps up by perfect fifths from the mode's seven-flat tonic through up to fifteen keys, keeping
// those near the score's tonic in semitones and within the accidental limit. For C major with
// width 2 and at most 3 accidentals, it keeps B flat, C and D. D flat and B are near enough but
// have five accidentals.
void NotationFlow::collectCandidateKeys(prim::int64 width, prim::int64 maxAccidentals, juce::Array<prim::int16>& keys)
{
  const prim::int16 key = getKey();
  if (key == 0)
    return;
  // With no width the score's own key is the only candidate, and the accidental limit is not
  // applied to it.
  if (width <= 0)
  {
    keys.add(key);
    return;
  }
  const int tonic = menc::KeyCode::getTonic(key);
  const int t = isPitchName(tonic) ? pitchClass(tonic) : -1;
  if (t < 0)
    return;
  // Six semitones each way already reach every pitch class; a wider window
  // would wrap past itself and shrink again.
  width = juce::jmin<prim::int64>(width, 6);
  const prim::int64 low = floorMod12(t - width), high = floorMod12(t + width);
  const int mode = menc::KeyCode::getMode(key);
  const menc::Interval fifth(menc::Perfect, 5, 0, true);
  int s = sevenFlatTonic(mode);
  for (int i = 0; i < 15 && s >= 0; ++i)
  {
    const int f = pitchClass(s);
    // The window may run across 0: tonic 0 with width 2 gives low 10 and high 2, so 10, 11, 0, 1
    // and 2 are inside. At width 6 both ends are equal, and the second branch then accepts every
    // pitch class.
    const bool inside = low < high ? (low <= f && f <= high) : (f >= low || f <= high);
    if (inside)
    {
      const prim::int16 candidate = menc::KeyCode::fromTonic(s, mode);
      // Index 8 is the key without accidentals, so the distance from it counts the sharps or
      // flats. Enharmonic keys such as C flat and B are separate candidates.
      const int accidentals = std::abs(menc::KeyCode::getIndex(candidate) - 8);
      if (candidate != 0 && accidentals <= maxAccidentals)
        keys.add(candidate);
    }
    s = transposeSpelling(s, fifth);
  }
}

// Neither form of randomizeKey asks this itself.
bool NotationFlow::isTransposingAssignment() const
{
  return assessmentType != 0 && RandomWidth > 0 && RandomAccidentals > 0;
}

prim::int16 NotationFlow::randomizeKey()
{
  // The processor-time clock reads nearly the same at every opening, which
  // would give every student the same key.
  return randomizeKey(prim::uint32(prim::uint64(juce::Time::getHighResolutionTicks())));
}

// Returns the drawn key, which may be the score's own, or 0 when there is no candidate. The same
// seed and the same candidates are meant to give the same draw.
prim::int16 NotationFlow::randomizeKey(prim::uint32 seed)
{
  juce::Array<prim::int16> keys;
  collectCandidateKeys(RandomWidth, RandomAccidentals, keys);
  // No key of the mode within the limits: the score keeps its key.
  if (keys.isEmpty())
    return 0;
  prim::Random random(seed);
  const prim::int16 chosen = keys[int(random.between(0, keys.size()))];
  const prim::int16 key = getKey();
  if (chosen == key || graph == nullptr)
    return chosen;
  const menc::Interval interval = keyTransposition(key, chosen);
  // A failure is only logged: what could be moved stays moved, and the chosen key is still
  // returned.
  if (!transposeScore(*graph, interval))
    prim::console << "Error: Assignment randomization of key = " << menc::KeyCode::toString(key, 4) << " to "
                  << menc::KeyCode::toString(chosen, 4) << " (interval=" << menc::intervalToText(interval, 0)
                  << ") failed.\n";
  return chosen;
}
