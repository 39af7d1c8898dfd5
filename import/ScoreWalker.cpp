/*
 * Runs through all voices of a score in parallel and cuts them into moments. Each voice has a
 * cursor built by makeCursor; walk first hands out records that may stand alone, then classifies
 * the rest, passes on what is fresh and shortens every cursor by the moment's duration, replacing
 * those used up. classifyMoment leaves its report in message, which the checking subclass puts
 * into the document at the end. That subclass also compares the records of each moment and counts
 * barlines so that its findings can name a measure.
 */
#include "import/ScoreWalker.h"

#include "graph/ScoreNames.h"
#include "import/XercesXmlDocument.h"
#include "score/BarlineData.h"
#include "score/TempoData.h"
#include "tonal/KeyCode.h"

namespace menc
{
namespace
{
using Cursors = std::vector<std::unique_ptr<ScoreWalker::VoiceCursor>>;

// Null gives false, so empty slots can be passed in.
template <class T>
bool is(const ScoreData* record)
{
  return dynamic_cast<const T*>(record) != nullptr;
}

// Deletes the walk's copies that are still in the moment lists.
void deleteMoments(std::vector<ScoreWalker::Records>& moments)
{
  for (ScoreWalker::Records& records : moments)
    deleteScoreData(records);
  moments.clear();
}

// Looking at the first item is enough, because makeCursor never mixes attribute classes in one
// cursor.
template <class T>
bool startsWith(const ScoreWalker::VoiceCursor* c)
{
  return c != nullptr && c->kind == ScoreWalker::VoiceCursor::Attributes && c->items.size() > 0 &&
         is<T>(c->items[0]);
}

// Tempo marks and clefs belong to one part or one staff: a part may carry
// the only tempo mark, or change its clef, while the others go on with their
// notes. Such cursors are handed out on their own, in a moment of no
// duration, before the walk compares the cursors: tempo marks always, clefs
// unless another voice stands at a key or meter (a clef against those is
// a finding of the checking walk). The answer marks them; it is empty when
// every cursor takes part in the moment.
std::vector<bool> standAlone(const Cursors& cursors)
{
  bool keyOrMeter = false;
  for (const auto& c : cursors)
    keyOrMeter = keyOrMeter || startsWith<KeyData>(c.get()) || startsWith<MeterData>(c.get());
  // Tempo marks are tried first, so with voices at a tempo mark, a clef and a note, the tempo mark
  // goes out alone and the clef follows on the next pass of the walk.
  for (bool (*test)(const ScoreWalker::VoiceCursor*) : {startsWith<TempoData>, startsWith<ClefData>})
  {
    if (test == startsWith<ClefData> && keyOrMeter)
      break;
    std::vector<bool> marked(cursors.size(), false);
    size_t present = 0, found = 0;
    for (size_t i = 0; i < cursors.size(); i++)
      if (cursors[i] != nullptr)
      {
        present++;
        marked[i] = test(cursors[i].get());
        found += marked[i] ? 1 : 0;
      }
    // Finished voices (null cursors) are not counted in present. One tempo mark among two live
    // voices is set apart; two among two form an ordinary moment.
    if (found > 0 && found < present)
      return marked;
  }
  return {};
}
} // namespace

// Does nothing, so a deferred walk replays its moments unchanged unless a subclass overrides this.
void ScoreWalker::scoreWalkerMomentsCollected(const Score&, juce::Array<Rational>&, std::vector<Records>&) {}

bool ScoreWalker::walk(const Score& score, bool deferred)
{
  scoreWalkerBegin(score);

  struct VoiceState
  {
    const Voice* voice;
    int position;
    int length;
  };
  // voices and cursors are filled together and share their index: cursors[i] always belongs to
  // voices[i]. An empty voice gets a null cursor and counts as complete from the start.
  std::vector<VoiceState> voices;
  Cursors cursors;
  for (int p = 0; p < score.getNumParts(); p++)
    if (const Part* part = score.getPart(p))
      for (int v = 0; v < part->getNumVoiceList(); v++)
        if (const Voice* voice = part->getVoice(v))
        {
          voices.push_back({voice, 0, voice->size()});
          cursors.push_back(voice->size() > 0 ? makeCursor(voice, 0) : nullptr);
        }

  juce::Array<Rational> durations;
  std::vector<Records> moments;
  auto handOut = [&](const Records& records, const Rational& d) {
    if (deferred)
    {
      durations.add(d);
      moments.push_back(copyMomentData(records));
    }
    else
    {
      scoreWalkerMoment(score, d, records);
    }
  };
  // The position advances by the number of items, which works because a cursor holds consecutive
  // records from that position on. makeCursor adds at least one item, even a null record, so every
  // call makes progress.
  auto moveOn = [&](size_t i) {
    VoiceState& v = voices[i];
    v.position += cursors[i]->items.size();
    cursors[i].reset();
    if (v.position < v.length)
      cursors[i] = makeCursor(v.voice, v.position);
  };

  bool failed = false;
  for (;;)
  {
    bool complete = true;
    for (const VoiceState& v : voices)
      complete = complete && v.position >= v.length;
    if (complete)
      break;
    // The marked voices move past their records while the others keep their cursors and remaining
    // time untouched. The next pass then compares the voices afresh.
    if (const std::vector<bool> alone = standAlone(cursors); !alone.empty())
    {
      Records records;
      for (size_t i = 0; i < cursors.size(); i++)
        if (alone[i])
          records.addArray(cursors[i]->items);
      handOut(records, Rational(0));
      for (size_t i = 0; i < cursors.size(); i++)
        if (alone[i])
          moveOn(i);
      continue;
    }
    // Kind 0 means that records are left but no voice has a cursor. Going on would change nothing
    // and never end, so it stops the walk like a misalignment.
    const int kind = classifyMoment(cursors);
    if (kind == 3 || kind == 0)
    {
      failed = true;
      break;
    }
    Rational d(0);
    if (kind == VoiceCursor::Notes)
    {
      // The moment lasts as long as the shortest positive remainder. With notes of 1/2 and 1/4, d
      // is 1/4: the second voice moves on, the first keeps 1/4 and is no longer fresh, so its note
      // is not handed out again. The flag is needed because d starts at 0, and no positive
      // remainder is below that.
      bool found = false;
      for (const auto& c : cursors)
        if (c != nullptr && c->remaining > Rational(0) && (!found || c->remaining < d))
        {
          d = c->remaining;
          found = true;
        }
    }
    handOut(collectMomentData(cursors), d);
    for (size_t i = 0; i < cursors.size(); i++)
    {
      auto& c = cursors[i];
      if (c == nullptr)
        continue;
      c->remaining -= d;
      c->fresh = false;
      // An empty rational (an overflow in a damaged score) counts as used up.
      if (c->remaining.IsEmpty() || c->remaining <= Rational(0))
        moveOn(i);
    }
  }

  // A failed deferred walk replays nothing: the subclass sees only the begin and finalize calls.
  // The replay pairs the lists by index, so a subclass that adds or drops a moment must change
  // durations and moments alike.
  if (deferred && !failed)
  {
    scoreWalkerMomentsCollected(score, durations, moments);
    for (size_t k = 0; k < moments.size(); k++)
      scoreWalkerMoment(score, durations[int(k)], moments[k]);
  }
  // This comes before scoreWalkerFinalize, which therefore must not touch records seen in a
  // deferred moment.
  deleteMoments(moments);
  cursors.clear();
  scoreWalkerFinalize(score, failed);
  return !failed;
}

std::unique_ptr<ScoreWalker::VoiceCursor> ScoreWalker::makeCursor(const Voice* voice, int index)
{
  auto cursor = std::make_unique<VoiceCursor>();
  cursor->voice = voice;
  ScoreData* r = voice != nullptr ? voice->getItem(index) : nullptr;
  const int length = voice != nullptr ? voice->size() : 0;
  if (auto* note = dynamic_cast<NoteData*>(r))
  {
    cursor->kind = VoiceCursor::Notes;
    cursor->start = note->getBeat();
    cursor->remaining = note->getDuration();
    cursor->items.add(note);
    // Only neighbouring notes with the same onset join the chord. It lasts as long as its shortest
    // note: durations 1/2 and 1/4 give 1/4, after which the voice moves past the whole chord.
    for (int i = index + 1; i < length; i++)
    {
      auto* next = dynamic_cast<NoteData*>(voice->getItem(i));
      if (next == nullptr || next->getBeat() != cursor->start)
        break;
      if (next->getDuration() < cursor->remaining)
        cursor->remaining = next->getDuration();
      cursor->items.add(next);
    }
    return cursor;
  }
  // remaining stays 0 for attributes, so the cursor is used up after one moment.
  cursor->kind = VoiceCursor::Attributes;
  cursor->items.add(r);
  // Records of other classes stay single. Two barlines in a row thus make two moments, which the
  // measure count in MusicXmlMomentWalker relies on.
  bool (*sameClass)(const ScoreData*) = nullptr;
  if (is<ClefData>(r))
    sameClass = is<ClefData>;
  else if (is<KeyData>(r))
    sameClass = is<KeyData>;
  else if (is<MeterData>(r))
    sameClass = is<MeterData>;
  if (sameClass != nullptr)
    for (int i = index + 1; i < length && sameClass(voice->getItem(i)); i++)
      cursor->items.add(voice->getItem(i));
  return cursor;
}

// The results 1 and 2 equal VoiceCursor::Notes and VoiceCursor::Attributes, and walk compares them
// as such.
int ScoreWalker::classifyMoment(const Cursors& cursors)
{
  bool notes = false, attributes = false;
  for (const auto& c : cursors)
  {
    if (c == nullptr)
      continue;
    notes = notes || c->kind == VoiceCursor::Notes;
    attributes = attributes || c->kind == VoiceCursor::Attributes;
    if (notes && attributes)
    {
      // The report names the earliest measure among the voices: cursors in measures 5 and 4 give
      // 4. Zero stands for no measure yet.
      int measure = 0;
      prim::String report;
      for (const auto& other : cursors)
        if (other != nullptr && other->items.size() > 0)
        {
          const int m = other->voice != nullptr ? measureOfRecord(*other->voice, other->items[0]) : 0;
          if (measure == 0 || m < measure)
            measure = m;
          report << "  " << describeCursor(other.get());
        }
      message << "Misaligned score data: In measure " << measure << ":\n" << report;
      return 3;
    }
  }
  return notes ? 1 : (attributes ? 2 : 0);
}

// Notes still sounding from an earlier moment are left out. The records keep the order of the
// voices, so the first one, against which the checks compare, comes from the first voice with
// something new. The pointers still belong to the score.
ScoreWalker::Records ScoreWalker::collectMomentData(const Cursors& cursors)
{
  Records records;
  for (const auto& c : cursors)
    if (c != nullptr && c->fresh)
      records.addArray(c->items);
  return records;
}

prim::String ScoreWalker::describeCursor(const VoiceCursor* cursor)
{
  if (cursor == nullptr || cursor->voice == nullptr)
    return "0\n";
  prim::String text("Voice ");
  text << cursor->voice->getNumber() << ":\n";
  for (const ScoreData* record : cursor->items)
    text << "  " << (record != nullptr ? record->toString() : prim::String()) << "\n";
  return text;
}

// Compares pointers, so a clone is not found and gives 0. A barline belongs to the measure it
// closes: in note, barline, note the results are 1, 1 and 2.
int ScoreWalker::measureOfRecord(const Voice& voice, const ScoreData* record)
{
  int barlines = 0;
  for (int i = 0; i < voice.size(); i++)
  {
    const ScoreData* item = voice.getItem(i);
    if (item == record)
      return 1 + barlines;
    if (is<BarlineData>(item))
      barlines++;
  }
  return 0;
}

// The caller owns the clones. Null entries are kept so that the positions match the source list.
ScoreWalker::Records ScoreWalker::copyMomentData(const Records& records)
{
  Records copies;
  for (const ScoreData* r : records)
    copies.add(r != nullptr ? r->clone() : nullptr);
  return copies;
}

void MusicXmlMomentWalker::scoreWalkerBegin(const Score&)
{
  measure = 0;
}

void MusicXmlMomentWalker::scoreWalkerFinalize(const Score&, bool failed)
{
  // Reset before reporting, because message already names its measure and inMeasure would
  // otherwise put a second one in front.
  measure = -1;
  if (failed)
    reportError(message);
}

void MusicXmlMomentWalker::reportError(const prim::String& text)
{
  xmlDocument.addError("Error: Xml Score Walker: " + inMeasure() + text);
}

void MusicXmlMomentWalker::reportWarning(const prim::String& text)
{
  xmlDocument.addWarning("Warning: Xml Score Walker: " + inMeasure() + text);
}

// measure counts from 0 and is printed from 1; the value -1, held outside a walk, leaves the
// prefix out.
prim::String MusicXmlMomentWalker::inMeasure() const
{
  prim::String text;
  if (measure >= 0)
    text << "In measure " << (measure + 1) << ": ";
  return text;
}

void MusicXmlMomentWalker::checkKeys(const Records& records)
{
  // The cast is unchecked: the caller must have made sure that the first record is a key.
  const int firstCode = static_cast<const KeyData*>(records[0])->getType();
  const prim::String firstName = KeyCode::toString(firstCode, 4);
  bool warned = false;
  for (int i = 1; i < records.size(); i++)
  {
    const ScoreData* r = records[i];
    if (r == nullptr)
      continue;
    auto* key = dynamic_cast<const KeyData*>(r);
    if (key == nullptr)
    {
      reportError("Key " + firstName + " is aligned with non-key data.");
      return;
    }
    const int code = key->getType();
    if (code == firstCode)
      continue;
    const prim::String finding = "Key " + firstName + " is aligned with the different key " +
                                 KeyCode::toString(code, 4) + ".";
    if (KeyCode::getIndex(code) != KeyCode::getIndex(firstCode))
    {
      reportError(finding);
      return;
    }
    // One signature that the parts name in different modes is one key: worth
    // a note, not a reason to doubt the score. Later records are still checked
    // for a signature that really differs.
    if (!warned)
      reportWarning(finding);
    warned = true;
  }
}

// The first record must be a T, as the cast does not check it. The code and name functions let
// meters and barlines share one loop, which stops at its first finding, so a moment adds at most
// one error here.
template <class T, class Code, class Name>
void MusicXmlMomentWalker::checkSameCodes(const Records& records, const char* label, const char* noun, Code code,
                                          Name name)
{
  const int firstCode = code(*static_cast<const T*>(records[0]));
  for (int i = 1; i < records.size(); i++)
  {
    const ScoreData* r = records[i];
    if (r == nullptr)
      continue;
    auto* same = dynamic_cast<const T*>(r);
    if (same == nullptr)
    {
      reportError(label + name(firstCode) + " is aligned with non-" + noun + " data.");
      return;
    }
    if (code(*same) != firstCode)
    {
      reportError(label + name(firstCode) + " is aligned with the different " + noun + " " + name(code(*same)) +
                  ".");
      return;
    }
  }
}
// The class of the first record picks the check; a moment led by a note, a tempo mark or null
// passes without one. Clefs need only meet other clefs, since staves may differ in clef type,
// while keys, meters and barlines are also compared by value.
void MusicXmlMomentWalker::scoreWalkerMoment(const Score&, const Rational&, const Records& records)
{
  if (records.isEmpty())
  {
    reportError("Score moment has no data. This should not happen!");
    return;
  }
  const ScoreData* first = records[0];
  if (auto* clef = dynamic_cast<const ClefData*>(first))
  {
    for (int i = 1; i < records.size(); i++)
      if (records[i] != nullptr && !is<ClefData>(records[i]))
      {
        reportError("Clef " + ClefTypeToString(clef->getType()) + " is aligned with non-clef data.");
        break;
      }
  }
  else if (is<KeyData>(first))
  {
    checkKeys(records);
  }
  else if (is<MeterData>(first))
  {
    checkSameCodes<MeterData>(records, "Meter ", "meter", [](const MeterData& m) { return int(m.getType()); },
                              [](int code) { return MeterTypeToString(code, 1); });
  }
  else if (is<BarlineData>(first))
  {
    checkSameCodes<BarlineData>(records, "Barline ", "barline",
                                [](const BarlineData& b) { return int(b.getKind()); },
                                [](int code) { return BarlineTypeToString(code); });
    // Counted after the check, so an error at the first barline still reads measure 1, the one it
    // closes.
    measure++;
  }
}

} // namespace menc
