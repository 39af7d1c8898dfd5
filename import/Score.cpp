/*
 * Implements the ownership tree of an imported score and the lookups that turn names into its
 * integer codes. Deletion runs down the tree: a score deletes its parts, a part its voices and a
 * voice its records, so a raw pointer taken from any level dies with its owner. The lookups share
 * one convention, with 0 meaning that the text is unknown.
 */
#include "import/Score.h"

#include "graph/ScoreNames.h"

namespace menc
{
namespace
{
// The cast skips clefs, barlines and other records that are not notes, and also the null that
// getItem gives outside the list.
bool anyChordTone(const Voice& voice)
{
  for (int i = 0; i < voice.size(); i++)
    if (auto* note = dynamic_cast<const NoteData*>(voice.getItem(i)))
      if (note->isChordTone())
        return true;
  return false;
}

// Takes its argument by value, so the sort works on a copy and the caller's list keeps its order.
juce::Array<int> sorted(juce::Array<int> numbers)
{
  numbers.sort();
  return numbers;
}

bool sameWord(const prim::String& text, const char* word)
{
  return text.juceString().equalsIgnoreCase(word);
}

struct NamedCode
{
  const char* name;
  int code;
};

// The code of a name in a table, compared without regard to case; 0 when absent.
template <std::size_t N>
int lookUp(const NamedCode (&table)[N], const prim::String& name)
{
  for (const NamedCode& entry : table)
    if (sameWord(name, entry.name))
      return entry.code;
  return 0;
}
} // namespace

// The countdown starts at size() - 1, so an empty list runs no iteration.
Voice::~Voice()
{
  for (int i = items.size(); --i >= 0;)
    delete items[i];
}

bool Voice::hasChordTones() const
{
  return anyChordTone(*this);
}

// Inside sorted(...) the names mean the parameters, which hide the members of the same name.
Part::Part(int number, const prim::String& name, int instrument, const juce::Array<int>& staves,
           const juce::Array<int>& voices)
    : number(number), name(name), instrument(instrument), staves(sorted(staves)), voices(sorted(voices))
{
}

Part::~Part()
{
  for (int i = voiceList.size(); --i >= 0;)
    delete voiceList[i];
}

bool Part::hasChordTones() const
{
  for (auto* voice : voiceList)
    if (anyChordTone(*voice))
      return true;
  return false;
}

// The new voice belongs to this part and the caller must not delete it. The number is not added to
// voices, so getNumVoices counts the declared numbers and getNumVoiceList the voices really added.
Voice* Part::addVoice(int voiceNumber)
{
  auto* voice = new Voice(voiceNumber);
  voiceList.add(voice);
  return voice;
}

Score::Score(const juce::Array<Part*>& parts, const ScoreInfo& info) : info(info), parts(parts) {}

Score::~Score()
{
  for (int i = parts.size(); --i >= 0;)
    delete parts[i];
}

int getMeterType(const prim::String& text)
{
  // Case is ignored, so "C" gives 1 here and "C|" gives 2 below; the whole text must match, so the
  // bar is enough to tell them apart.
  for (const char* word : {"common-time", "common", "c"})
    if (sameWord(text, word))
      return 1;
  for (const char* word : {"cut-time", "cut", "c|"})
    if (sameWord(text, word))
      return 2;
  // Codes 3 to 26: the word name, or the fraction written exactly.
  for (int code = 3; code <= 26; code++)
    if (sameWord(text, MeterTypeToString(code, 4)) || text == MeterTypeToString(code, 1))
      return code;
  return 0;
}

prim::Rational<long> getMeterDuration(int meter)
{
  return prim::Rational<long>(getMeterBeats(meter), getMeterBeatUnit(meter));
}

int getInstrumentType(const prim::String& name)
{
  // The codes have gaps, such as 11 to 16, so they cannot serve as indexes into this table.
  static const NamedCode instruments[] = {
      {"Soprano", 1},        {"Mezzo-Soprano", 2},    {"Alto", 3},          {"Contralto", 4},  {"Tenor", 5},
      {"Baritone", 6},       {"Bass", 7},             {"Soprano Choir", 8}, {"Alto Choir", 9}, {"Tenor Choir", 10},
      {"Bass Choir", 11},    {"Violin", 16},          {"Viola", 17},        {"Cello", 18},     {"Contrabass", 19},
      {"Flute", 32},         {"Oboe", 33},            {"Bf Clarinet", 34},  {"Bassoon", 35},   {"C Trumpet", 48},
      {"French Horn", 49},   {"Tenor Trombone", 50},  {"Tuba", 51},         {"Piano", 64},
  };
  return lookUp(instruments, name);
}

int getAnalysisType(const prim::String& name)
{
  // Several names may share a code: "Degree" and "ScaleDegree" both give 6.
  static const NamedCode analyses[] = {
      {"Roman", 1},    {"RomanAnalysis", 1},    {"Chordal", 2}, {"ChordalAnalysis", 2}, {"Interval", 3},
      {"IntervalAnalysis", 3}, {"Blank", 4},    {"BlankAnalysis", 4}, {"Note", 5}, {"NoteAnalysis", 5},
      {"Degree", 6},   {"ScaleDegree", 6},
  };
  return lookUp(analyses, name);
}

void deleteParts(juce::Array<Part*>& parts)
{
  for (int i = parts.size(); --i >= 0;)
    delete parts[i];
  // Clearing drops the dangling pointers. Parts already handed to a Score must not pass through
  // here, since the score deletes them too.
  parts.clear();
}
} // namespace menc
