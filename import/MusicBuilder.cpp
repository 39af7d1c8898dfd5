/*
 * Turns the moments of an imported score into a grid of islands with their tokens. The walk first
 * sets up the voices and an opening column, then hands over the collected moments together for
 * stem decisions, merging and reordering, then replays them one by one, and finally closes the
 * grid with the analysis row. The current column, the clefs in force and one Info per voice carry
 * over from moment to moment, so the replay must follow time order. A new chord is linked from
 * what its voice's Info remembered before it, and ties are matched through the pitch keys of
 * earlier notes.
 */
#include "import/MusicBuilder.h"

#include "graph/AnalysisToken.h"
#include "graph/MusicNode.h"
#include "import/StemDirections.h"
#include "score/BarlineData.h"
#include "score/TempoData.h"

#include <algorithm>

namespace menc
{
namespace
{
template <class T>
bool holds(const ScoreWalker::Records& records)
{
  // Null slots need no test of their own: dynamic_cast of a null pointer gives null. mergeRuns
  // leaves such slots behind.
  for (const ScoreData* r : records)
    if (dynamic_cast<const T*>(r) != nullptr)
      return true;
  return false;
}

// Moves the first record of class T of each following moment into moment i,
// up to the first following moment without one.
template <class T>
void mergeRuns(std::vector<ScoreWalker::Records>& moments)
{
  // With moments [clef A], [clef B, clef C], [note], moment 0 takes clef B and stops at the note.
  // Clef C stays, and moment 1 then starts a run of its own.
  for (size_t i = 0; i < moments.size(); i++)
  {
    if (!holds<T>(moments[i]))
      continue;
    bool moved = false;
    for (size_t j = i + 1; j < moments.size(); j++)
    {
      ScoreWalker::Records& later = moments[j];
      int found = -1;
      for (int k = 0; k < later.size() && found < 0; k++)
        if (dynamic_cast<const T*>(later[k]) != nullptr)
          found = k;
      if (found < 0)
        break;
      moments[i].add(later[found]);
      // The slot is nulled rather than removed, so the moment keeps its index and stays paired
      // with its duration until the emptied moments are dropped.
      later.set(found, nullptr);
      moved = true;
    }
    // The added records stand at the end, while the replay detects a new part by a change from one
    // record to the next, so the order by part has to be restored.
    if (moved)
      MusicBuilder::SortScoreData(moments[i]);
  }
}

// Goes by content, not size: a moment whose slots are all null counts as empty, just like one
// without slots.
bool isEmptyMoment(const ScoreWalker::Records& records)
{
  for (const ScoreData* r : records)
    if (r != nullptr)
      return false;
  return true;
}

template <class T>
T* firstLinked(graph::Node* node, int linkKind)
{
  T* found = nullptr;
  graph::Node::findLinked(node, found, linkKind, graph::Forward);
  return found;
}

bool endsTie(const NoteData& record)
{
  return record.slurs.contains(18);
}
} // namespace

void MusicBuilder::SortScoreData(Records& records)
{
  // The sort is stable, so records of the same part and staff keep their order. Two nulls compare
  // as equal, which keeps this a valid ordering for the algorithm.
  std::stable_sort(records.begin(), records.end(), [](const ScoreData* a, const ScoreData* b) {
    if (a == nullptr || b == nullptr)
      return a != nullptr && b == nullptr;
    if (a->getPart() != b->getPart())
      return a->getPart() < b->getPart();
    return a->getStaff() < b->getStaff();
  });
}

void MusicBuilder::scoreWalkerBegin(const Score& score)
{
  // The column must be empty before makeColumn runs below: that is how it knows to set the graph's
  // top and to reset the clefs.
  music.clearIslands();
  pitchKeys.clear();
  column.clear();
  lastChords.clear();
  firstStaff = 1;
  lastStaff = 0;
  int lastVoice = 0;
  partsByNumber.clear();
  for (int p = 0; p < score.getNumParts(); p++)
    if (const Part* part = score.getPart(p))
    {
      // emplace keeps the first part when a number occurs twice.
      partsByNumber.emplace(part->getNumber(), part);
      lastStaff += part->getNumStaves();
      for (int v : part->getVoices())
        lastVoice = std::max(lastVoice, v);
    }
  staffCount = lastStaff - firstStaff + 1;
  music.scoreInfo = score.info;
  // Sized by the highest voice number, not by the count of voices: voices 1 and 4 give four
  // entries, two of them unused.
  voices.assign(size_t(lastVoice), Info());
  makeColumn();
  for (int s = 1; s <= staffCount; s++)
  {
    auto* barline = new graph::BarlineToken;
    barline->barline = 1;
    hang(s, barline);
  }
}

// Builds one island per staff, each linked from the island to its left in the old column and from
// the one above it in the new column. Both links are needed, because addAnalysisRow finds its way
// down and to the right by them.
void MusicBuilder::makeColumn()
{
  std::vector<graph::Island*> next;
  for (int s = 0; s < staffCount; s++)
  {
    auto* island = new graph::Island;
    if (column.empty())
    {
      if (s == 0)
        music.setTop(island);
    }
    else
    {
      column[size_t(s)]->connect(island, graph::PartWiseLink, graph::Forward);
    }
    if (s > 0)
      next[size_t(s - 1)]->connect(island, graph::InstantWiseLink, graph::Forward);
    next.push_back(island);
  }
  // Tested before the new column is stored, so the clefs are reset just for the first column and
  // otherwise carry over.
  if (column.empty())
    clefs.assign(size_t(std::max(staffCount, 0)), short(0));
  column = next;
}

graph::Island* MusicBuilder::island(int staff) const
{
  return staff >= 1 && staff <= int(column.size()) ? column[size_t(staff - 1)] : nullptr;
}

// Takes over the token: it is hung from the staff's island, or deleted when the current column has
// no such staff. Null is accepted, so the result of ScoreDataToToken can be passed straight in.
void MusicBuilder::hang(int staff, graph::Token* token)
{
  if (token == nullptr)
    return;
  if (graph::Island* i = island(staff))
    i->connect(token, graph::TokenLink, graph::Forward);
  else
    delete token;
}

short MusicBuilder::clefOf(int staffIndex) const
{
  return staffIndex >= 0 && staffIndex < int(clefs.size()) ? clefs[size_t(staffIndex)] : short(0);
}

void MusicBuilder::scoreWalkerMomentsCollected(const Score&, juce::Array<Rational>& durations,
                                               std::vector<Records>& moments)
{
  // The stem directions are worked out on the moments as collected, before merging and dropping
  // change them, and are stored in the music before the first chord is built.
  StemDirectionMomentTracker tracker;
  tracker.findHomeStaves(moments);
  for (size_t i = 0; i < moments.size(); i++)
  {
    tracker.addMoment(moments[i], durations[int(i)]);
    tracker.advance(durations[int(i)]);
  }
  tracker.buildVoiceMap();
  tracker.storeInto(music);

  mergeRuns<ClefData>(moments);
  mergeRuns<MeterData>(moments);
  mergeRuns<KeyData>(moments);
  // Puts a clef change in front of the barline it follows: [barline], [clef] becomes [clef],
  // [barline]. This comes after the merging, so a run of clefs moves as one moment.
  for (size_t i = 0; i + 1 < moments.size(); i++)
    if (holds<BarlineData>(moments[i]) && holds<ClefData>(moments[i + 1]))
      std::swap(moments[i], moments[i + 1]);
  // Emptied moments go with their durations, in one pass.
  size_t kept = 0;
  // kept never runs ahead of i, so nothing unread is overwritten. If moment 1 of four is empty,
  // moments 2 and 3 move to places 1 and 2, and both lists shrink to three.
  for (size_t i = 0; i < moments.size(); i++)
    if (!isEmptyMoment(moments[i]))
    {
      durations.set(int(kept), durations[int(i)]);
      std::swap(moments[kept++], moments[i]);
    }
  moments.resize(kept);
  durations.resize(int(kept));
}

void MusicBuilder::noteSilences(const Records& records)
{
  // Staff 0 marks the rests that have no place on a staff. A rest written on a real staff does not
  // set the flag.
  for (const ScoreData* r : records)
    if (auto* note = dynamic_cast<const NoteData*>(r); note != nullptr && note->getStaff() == 0)
      if (const int v = note->getVoice(); v >= 1 && v <= int(voices.size()))
        voices[size_t(v - 1)].silentSinceLast = true;
}

void MusicBuilder::scoreWalkerMoment(const Score&, const Rational& duration, const Records& records)
{
  // Must come before the early returns below, or a silence in a moment that makes no column would
  // go unnoticed and a tie could reach across it.
  noteSilences(records);
  if (!records.isEmpty() && dynamic_cast<const TempoData*>(records[0]) != nullptr)
    return;
  bool placed = false;
  for (const ScoreData* r : records)
    placed = placed || (r != nullptr && r->getStaff() != 0);
  if (!placed)
  {
    carrySilentMoment(duration, records);
    return;
  }

  makeColumn();
  // From here on a null current means that the voice has no chord in this column yet, so its first
  // note makes the chord and later ones join it.
  for (Info& v : voices)
    v.current = nullptr;
  int barlines = 1;
  int lastPart = -1;
  const Part* part = nullptr;
  bool notes = false;
  for (const ScoreData* r : records)
  {
    if (r == nullptr || r->getStaff() == 0)
      continue;
    bool firstOfPart = false;
    if (r->getPart() != lastPart)
    {
      lastPart = r->getPart();
      const auto found = partsByNumber.find(lastPart);
      part = found != partsByNumber.end() ? found->second : nullptr;
      firstOfPart = true;
    }
    const int staff = r->getStaff();
    if (auto* note = dynamic_cast<const NoteData*>(r))
    {
      const int v = note->getVoice();
      if (v < 1 || v > int(voices.size()) || island(staff) == nullptr)
        continue;
      notes = true;
      Info& info = voices[size_t(v - 1)];
      if (info.current != nullptr)
      {
        // A chord hangs from its first note's staff, and its notes are placed
        // by that staff's clef: a chord tone written on the other staff of a
        // piano part, placed by its own staff's clef, read back as another
        // pitch (a bass-clef G3 as a treble E5).
        addNote(*info.current, *note, info.current->staffIndexID - 1, info.tiedFrom);
        continue;
      }
      // Read before last is replaced by the new chord below; afterwards it would name the chord
      // itself.
      info.tiedFrom = info.silentSinceLast ? nullptr : info.last;
      info.silentSinceLast = false;
      auto* chord = static_cast<graph::ChordToken*>(
          ScoreDataToToken(*note, staff - 1, duration, info.continuing, info.last, info.tiedFrom));
      chord->staffIndexID = staff;
      chord->measure = barlines;
      info.current = chord;
      info.last = chord;
      hang(staff, chord);
      info.started = true;
      info.remaining = note->getDuration();
    }
    else if (dynamic_cast<const ClefData*>(r) != nullptr)
    {
      hang(staff, ScoreDataToToken(*r, staff - 1, duration, nullptr, nullptr));
    }
    else if (dynamic_cast<const KeyData*>(r) != nullptr || dynamic_cast<const MeterData*>(r) != nullptr ||
             dynamic_cast<const BarlineData*>(r) != nullptr)
    {
      if (dynamic_cast<const BarlineData*>(r) != nullptr)
        barlines++;
      // Just the first record of a part in this moment is spread over the part's staves. The
      // copies that follow from the same part add nothing, so a staff does not get the same token
      // twice.
      if (firstOfPart && part != nullptr)
        for (int s : part->getStaves())
          if (island(s) != nullptr)
            hang(s, ScoreDataToToken(*r, s - 1, duration, nullptr, nullptr));
    }
  }
  // A column of clefs, keys, meters or barlines takes no time from the voices. Their continuing
  // chords and lastChords stay, so the next notes still link back across a barline.
  if (!notes)
    return;
  lastChords.clear();
  for (const Info& v : voices)
    if (v.current != nullptr)
      lastChords.push_back(v.current);
  advanceVoices(duration);
}

void MusicBuilder::carrySilentMoment(const Rational& duration, const Records& records)
{
  bool rests = false;
  for (const ScoreData* r : records)
    rests = rests || dynamic_cast<const NoteData*>(r) != nullptr;
  // Without a chord column before it there is nothing to lengthen, so an opening silence is passed
  // over.
  if (!rests || !(duration > Rational(0)) || lastChords.empty())
    return;
  // The instant lasts until the next onset, so the time the score walks
  // through is kept: without it every later note stood early by the length
  // of the silence (a forward in a second voice while the first held its
  // note), and the other staves' notes no longer lined up with it.
  for (graph::ChordToken* chord : lastChords)
    chord->instantDuration += duration;
  // The current chords were not reset for this moment, so a held note can stay the continuing one:
  // a half note with 1/4 already counted uses up its other 1/4 here, and the voice's next chord
  // still gets its ContinuityLink.
  advanceVoices(duration);
}

void MusicBuilder::advanceVoices(const Rational& duration)
{
  for (Info& v : voices)
  {
    // The voice's note had run out before this moment and no new one began, so the next chord is
    // not continuous with it.
    if (v.remaining == 0 && v.continuing != nullptr)
    {
      v.continuing = nullptr;
    }
    else if (v.started)
    {
      // Current is null when the voice merely holds its note through a new column, which drops the
      // continuing chord. A half note over two quarters of another voice is remembered after the
      // first quarter and forgotten after the second.
      v.continuing = v.current;
      if (v.remaining > Rational(0))
      {
        v.remaining -= duration;
        // A moment longer than what is left of the note must not leave a negative remainder, since
        // the test above looks for exactly 0.
        if (v.remaining.IsEmpty() || v.remaining < Rational(0))
          v.remaining = Rational(0);
      }
    }
  }
}

graph::Token* MusicBuilder::ScoreDataToToken(const ScoreData& record, int staffIndex, const Rational& duration,
                                             graph::ChordToken* continuing, graph::ChordToken* last,
                                             graph::ChordToken* tiedFrom)
{
  if (auto* note = dynamic_cast<const NoteData*>(&record))
  {
    auto* chord = new graph::ChordToken;
    chord->duration = note->getDuration();
    chord->beat = note->getBeat();
    // The chord has two lengths: its own written one and the time until the next moment. A half
    // note against quarters has 1/2 and 1/4, and carrySilentMoment may extend the second.
    chord->instantDuration = duration;
    chord->cachedVoiceID = note->getVoice();
    chord->staffIndexID = note->getStaff();
    chord->measure = 1;
    for (unsigned short beam : note->beams)
      chord->beams.add(beam);
    chord->startTuplet = note->rhythm.tupletStart;
    // A note that both stops one tuplet and starts another is marked as a start alone.
    chord->endTuplet = note->rhythm.tupletStop && !note->rhythm.tupletStart;
    // Missing tuplet numbers become 1, so a plain note has the neutral ratio 1 to 1.
    chord->tupletNum1 = note->rhythm.actualNotes > 0 ? note->rhythm.actualNotes : 1;
    chord->tupletNum2a = note->rhythm.normalNotes > 0 ? note->rhythm.normalNotes : 1;
    chord->tupletNum2 = graph::ChordToken::derivedTupletNumber(chord->tupletNum2a);
    addNote(*chord, *note, staffIndex, tiedFrom);
    if (continuing != nullptr)
      continuing->connect(chord, graph::ContinuityLink, graph::Forward);
    if (last != nullptr)
      last->connect(chord, graph::VoiceLink, graph::Forward);
    for (unsigned short mark : note->marks)
    {
      // The high byte gives the kind and the low byte the mark within it: 770 & 0xFF00 is 768, an
      // articulation. Marks of kinds not listed here are dropped.
      const int kind = mark & 0xFF00;
      if (kind == 768)
      {
        auto* marking = new graph::ArticulationMarking;
        marking->mark = mark;
        chord->connect(marking, graph::MarkingLink, graph::Forward);
      }
      else if (kind == 256 || kind == 512 || kind == 1024 || kind == 1280)
      {
        auto* mf = new graph::MarkFloat;
        mf->mark = mark;
        chord->connect(mf, graph::FloatLink, graph::Forward);
      }
    }
    return chord;
  }
  if (auto* clef = dynamic_cast<const ClefData*>(&record))
  {
    auto* token = new graph::ClefToken;
    token->clef = clef->getType();
    // Making the token also puts the clef in force, so the order of calls matters: notes added on
    // this staff from now on are placed by it.
    if (staffIndex >= 0 && staffIndex < int(clefs.size()))
      clefs[size_t(staffIndex)] = clef->getType();
    return token;
  }
  if (auto* meter = dynamic_cast<const MeterData*>(&record))
  {
    auto* token = new graph::MeterToken;
    token->meter = meter->getType();
    return token;
  }
  if (auto* key = dynamic_cast<const KeyData*>(&record))
  {
    auto* token = new graph::KeySignatureToken;
    token->key = key->getType();
    return token;
  }
  if (auto* barline = dynamic_cast<const BarlineData*>(&record))
  {
    auto* token = new graph::BarlineToken;
    token->barline = barline->getKind();
    return token;
  }
  return nullptr;
}

void MusicBuilder::addNote(graph::ChordToken& chord, const NoteData& record, int staffIndex,
                           graph::ChordToken* tiedFrom)
{
  auto* noteNode = new graph::NoteNode;
  // The clef comes from staffIndex, the chord's staff, while the rest position below goes by the
  // record's own staff; the two differ for a chord tone written on another staff.
  noteNode->raw = Note(clefOf(staffIndex), record.getNote());
  noteNode->restPosition = music.getRestPosition(record.getStaff(), record.getVoice());
  chord.connect(noteNode, graph::NoteLink, graph::Forward);
  // Rests get no key, so they can never be found as the start of a tie.
  if (!record.getNote().isRest())
    pitchKeys[noteNode] = record.getNote().getPitchKey();
  tieTo(*noteNode, record, tiedFrom);
}

void MusicBuilder::tieTo(graph::Node& note, const NoteData& record, graph::ChordToken* tiedFrom)
{
  // A record that ends a tie without a matching earlier note is simply left untied.
  if (tiedFrom == nullptr || !endsTie(record) || record.getNote().isRest())
    return;
  prim::Array<graph::NoteNode*> earlier;
  tiedFrom->getNotes(earlier);
  const int key = record.getNote().getPitchKey();
  // The earlier notes are compared by the pitches they were made from, not
  // read back through today's clef: a clef may have changed in between, or
  // the voice crossed to another staff. A note tied on already (a unison in
  // the chord) leaves the tie to the next one of its pitch.
  for (graph::NoteNode* candidate : earlier)
    if (const auto found = pitchKeys.find(candidate);
        found != pitchKeys.end() && found->second == key && candidate->getTiedToNote() == nullptr)
    {
      auto* tie = new graph::TieSpan;
      candidate->connect(tie, graph::FloatLink, graph::Forward);
      note.connect(tie, graph::FloatLink, graph::Forward);
      return;
    }
}

void MusicBuilder::scoreWalkerFinalize(const Score& score, bool failed)
{
  if (failed)
  {
    prim::console.Line("Graph failed from scoreWalkerFinalize (need to implement Graph cleanup)");
    // A failed walk keeps the columns built so far but gets neither an analysis row nor the
    // score's beam style.
    return;
  }
  addAnalysisRow();
  music.beamStyle = score.beamStyle;
}

void MusicBuilder::addAnalysisRow()
{
  graph::Node* top = music.getTop();
  if (top == nullptr)
  {
    prim::console.Line("Error: could not get music node top.");
    return;
  }
  // Goes down the first column to the lowest staff, stopping above an island that already carries
  // an analysis token. A second run therefore finds the existing row instead of adding another
  // below it.
  graph::Node* bottom = top;
  {
    graph::ChainGuard guard(bottom);
    for (;;)
    {
      graph::Node* below = bottom->next(graph::InstantWiseLink, graph::Forward);
      if (below == nullptr || firstLinked<graph::AnalysisToken>(below, graph::TokenLink) != nullptr ||
          !guard.step(below))
        break;
      bottom = below;
    }
  }
  graph::Node* previous = nullptr;
  graph::ChainGuard guard(bottom);
  // Follows the lowest staff from left to right, giving each column an analysis island and
  // chaining these islands by PartWiseLink. A link that leads to some other island is replaced, so
  // the row runs in column order.
  for (graph::Node* x = bottom; x != nullptr;)
  {
    graph::Node* y = x->next(graph::InstantWiseLink, graph::Forward);
    if (y != nullptr)
    {
      if (firstLinked<graph::AnalysisToken>(y, graph::TokenLink) == nullptr)
        prim::console.Line("Warning: empty island without analysis token found");
    }
    else
    {
      y = new graph::Island;
      x->connect(y, graph::InstantWiseLink, graph::Forward);
      y->connect(new graph::AnalysisToken, graph::TokenLink, graph::Forward);
    }
    if (previous != nullptr)
    {
      graph::Node* successor = previous->next(graph::PartWiseLink, graph::Forward);
      if (successor != y)
      {
        if (successor != nullptr)
          previous->disconnect(successor);
        previous->connect(y, graph::PartWiseLink, graph::Forward);
      }
    }
    previous = y;
    graph::Node* next = x->next(graph::PartWiseLink, graph::Forward);
    x = next != nullptr && guard.step(next) ? next : nullptr;
  }
}

bool buildFromScore(Music& music, const Score& score)
{
  // The builder lives just for this walk; its voices, clefs and pitch keys go with it, and the
  // graph in music is what remains.
  MusicBuilder builder(music);
  return builder.walk(score, true);
}
} // namespace menc
