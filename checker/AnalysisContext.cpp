/*
 * Drives one harmonic analysis from the score to the findings and holds the lookups its passes
 * share. A run clears the old results, lets the parser fill the context with sonorities, then
 * identifies chords, analyses keys and checks the part writing, each pass reading what the earlier
 * ones left in the context. The chord and scale-degree tables are built once in the constructor
 * and serve every run. Tonal centres are found or created by tonic, and confirmations point to
 * them and to the sonorities. The print methods only read the results.
 */
#include "checker/AnalysisContext.h"

#include "checker/GraphToSonorityParser.h"
#include "graph/ScoreNames.h"
#include "tonal/ChordNaming.h"
#include "tonal/TextStyle.h"

namespace norv
{
AnalysisContext::AnalysisContext(const AnalysisSettings& settings) : settings(settings)
{
  buildChordTypeTable(chordTypeTable);
  buildScaleDegreeTable(scaleDegreeTable);
  buildIncompleteChordTable(incompleteChordTable);
}

void AnalysisContext::run(menc::Music& music, int assessment)
{
  reset();
  // Set after the reset, which zeroes it, and before the part-writing checks, which depend on it.
  assessmentType = assessment;
  {
    GraphToSonorityParser parser(music, *this);
    parser.walk();
  }
  identifyChords();
  analyze();
  // Runs last because findings are recorded on the entries, and those exist only once the analysis
  // has made them.
  checkPartWriting();
}

void AnalysisContext::reset()
{
  // Confirmations refer to sonorities and centres they do not own, so they are deleted before
  // both.
  confirmations.clear();
  sonorities.clear();
  tonalCenters.clear();
  entries.clear();
  gaps.clear();
  title = prim::String();
  number = 0;
  presetKey = 0;
  presetMeter = 0;
  assessmentType = 0;
  voiceNumbers.clear();
}

// Ignores the mode: when two centres share the tonic, the one earlier in the list is returned.
TonalCenter* AnalysisContext::findTonalCenter(int tonic) const
{
  for (TonalCenter* center : tonalCenters)
    if (center->tonic == tonic)
      return center;
  return nullptr;
}

// The search can change a centre. The first one of the tonic that either matches or has no mode
// wins, so a centre without a mode takes the given one even if a later centre already has it.
// Asking for mode 0 finds only a centre whose mode is still unknown.
TonalCenter* AnalysisContext::findTonalCenterByKey(int tonic, int mode)
{
  for (TonalCenter* center : tonalCenters)
  {
    if (center->tonic != tonic)
      continue;
    if (center->mode == 0 && mode != 0)
    {
      center->mode = mode;
      return center;
    }
    if (center->mode == mode)
      return center;
  }
  return nullptr;
}

TonalCenter* AnalysisContext::getOrAddTonalCenter(int tonic)
{
  if (TonalCenter* center = findTonalCenter(tonic))
    return center;
  return tonalCenters.add(new TonalCenter(tonic));
}

// The index copies the list position, so it must be renewed after centres are removed or
// reordered.
void AnalysisContext::numberTonalCenters()
{
  for (int i = 0; i < tonalCenters.size(); ++i)
    tonalCenters[i]->index = i;
}

void AnalysisContext::addConfirmation(int tonic, Sonority* first, Sonority* second)
{
  TonalCenter* center = getOrAddTonalCenter(tonic);
  ++center->confirmations;
  // The constructor takes the later sonority first, hence the swapped order.
  confirmations.add(new KeyConfirmation(second, first, center));
}

// A negative first key region means the entry has no key. If entries 1, 2 and 4 of five lack one,
// the list becomes 1, 2, 4, 4: a run of one entry gives its index twice, and a run reaching the
// end is closed after the loop, so the values always come in pairs.
void AnalysisContext::findGaps()
{
  gaps.clear();
  bool open = false;
  for (int i = 0; i < entries.size(); ++i)
  {
    if (entries[i]->getKeyRegion1() >= 0)
    {
      if (open)
      {
        gaps.add(i - 1);
        open = false;
      }
    }
    else if (!open)
    {
      gaps.add(i);
      open = true;
    }
  }
  if (open)
    gaps.add(entries.size() - 1);
}

bool AnalysisContext::collectChangedNotes(const Sonority& s, juce::Array<Sonority::NoteInfo*>& list,
                                          bool strict) const
{
  const Sonority* p = s.getPrevious();
  if (p == nullptr)
  {
    for (Sonority::NoteInfo* info : s.notes)
      if (info != nullptr && !info->note.isRest())
        list.add(info);
    return !list.isEmpty();
  }
  bool appended = false;
  for (int v = 0; v < s.getVoiceCount(); ++v)
  {
    Sonority::NoteInfo* info = s.getNoteInfo(v);
    if (info == nullptr || info->note.isRest())
      continue;
    const Sonority::NoteInfo* m = p->getNoteInfo(v);
    // The same record in both sonorities means the note is held, not struck again.
    if (info == m)
      continue;
    if (strict)
    {
      // With one note per voice, only the voice's own previous pitch counts, so a pitch taken over
      // from another voice is new. Otherwise, or when the voice had no note before, the pitch is
      // sought among all the previous notes.
      if (voicedTexture && m != nullptr)
      {
        if (info->hasPitchOf(*m))
          continue;
      }
      else
      {
        bool sounded = false;
        for (const Sonority::NoteInfo* earlier : p->notes)
          sounded = sounded || (earlier != nullptr && !earlier->note.isRest() && earlier->hasPitchOf(*info));
        if (sounded)
          continue;
      }
    }
    list.add(info);
    appended = true;
  }
  return appended;
}

menc::ChordType AnalysisContext::identifyFromNotes(const juce::Array<Sonority::NoteInfo*>& notes,
                                                   juce::Array<menc::Note>& normalized) const
{
  juce::Array<menc::Note> pitches;
  for (const Sonority::NoteInfo* info : notes)
    if (info != nullptr)
      pitches.add(info->note);
  // The caller's list may already hold notes, so only those appended from here on are looked up in
  // the table.
  const int first = normalized.size();
  normalizeCloseChord(pitches, normalized);
  juce::Array<menc::Note> own;
  for (int i = first; i < normalized.size(); ++i)
    own.add(normalized.getReference(i));
  const ChordTableEntry* entry = findChordTableEntryByIntervals(chordTypeTable, own);
  return entry != nullptr ? entry->chordType : menc::ChordType();
}

void AnalysisContext::printScore() const
{
  prim::String line("Score: ");
  if (!title.StartsWith("\""))
    line << "\"";
  line << title;
  // A title that is a single quotation mark both starts and ends with one; the length test still
  // gives it a closing mark.
  if (!title.EndsWith("\"") || title.length() == 1)
    line << "\"";
  line << " ";
  if (number > 0)
    line << number;
  prim::console << line << "\n";
}

void AnalysisContext::printSonorities() const
{
  for (const Sonority* s : sonorities)
  {
    prim::String line;
    juce::Array<menc::Note> notes;
    s->getNotes(notes);
    line << (s->index + 1) << ": " << menc::RationalToString(s->time) << " " << s->metricStress << " "
         << notesToText(notes) << " ";
    const prim::String label = menc::chordInversionText(s->chordType, 129);
    line << (label.isEmpty() ? prim::String("empty") : label);
    // Tone codes and the phrase-end mark are printed only for a sonority with a chord.
    if (s->chordType.getKind() != 0)
    {
      line << " ";
      if (s->getVoiceCount() == 0)
        line << "empty";
      else
      {
        for (int v = 0; v < s->getVoiceCount(); ++v)
          line << (v > 0 ? " " : "") << menc::nonHarmonicToneLabel(s->getToneCode(v));
        if (s->phraseEnd)
          line << " EOP";
      }
    }
    prim::console << line << "\n";
  }
}

prim::String notesToText(const juce::Array<menc::Note>& notes, int style)
{
  prim::String text;
  for (int i = 0; i < notes.size(); ++i)
    text << (i > 0 ? " " : "") << menc::Note::toString(notes.getReference(i), style);
  return text;
}

void buildIncompleteChordTable(ChordTable& table)
{
  struct Row
  {
    int kind, inversion, interval;
  };
  // Inversion 1 is the root position and 2 the first inversion. Without the fifth, one interval
  // above the bass remains: the third over the root, or the sixth over the third.
  const Row rows[] = {{0x603, 1, 0x73}, {0x603, 2, 0x56}, {0x602, 1, 0x53}, {0x602, 2, 0x76}};
  for (const Row& row : rows)
  {
    auto* entry = table.add(new ChordTableEntry);
    entry->chordType = menc::ChordType(row.kind, row.inversion, 4);
    entry->intervals.add(menc::Interval(row.interval));
  }
}
} // namespace norv
