// The reader's message channel, the header, the part list, the numbering of
// staves and voices, and the building of the score from the parts.
#include "import/MusicXmlDocument.h"

#include <limits>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

namespace menc
{
namespace
{
// All elements of a name below an element, in document order.
void collectNamed(const XmlElement* element, const char* name, juce::Array<XmlElement*>& found)
{
  for (XmlElement* c = firstChild(element); c != nullptr; c = nextSibling(c))
  {
    if (hasName(c, name))
      found.add(c);
    collectNamed(c, name, found);
  }
}

// A name written over several lines ("Clarinet in B♭" above "1", as a
// score prints it beside its staff, or a title above its subtitle) as the
// one line it names: the line break, kept, split every message that names
// the part and stood in the stored names, and the import page's one-line
// header fields showed the first line with the second cut in half.
prim::String oneLine(const prim::String& text)
{
  juce::StringArray words = juce::StringArray::fromTokens(text.juceString(), false);
  words.removeEmptyStrings();
  return prim::String(words.joinIntoString(" "));
}

// The instrument code of a name as notation programs write it for one of the
// instruments the score model knows: the name itself, or, where that is not
// one of the table's names, the name without its player's number ("Violin 2",
// "Horn III"), its long form ("Violoncello") or the key it is written in
// ("Clarinet in B♭"). Every orchestral and band score names its parts so,
// and each read as a piano. 0 when none of these is known.
int instrumentOfName(const prim::String& text)
{
  if (const int code = getInstrumentType(text))
    return code;
  juce::String name = oneLine(text).juceString();
  const int space = name.lastIndexOfChar(' ');
  if (space > 0)
  {
    const juce::String last = name.substring(space + 1).upToFirstOccurrenceOf(".", false, false);
    const bool number = last.isNotEmpty() && (last.containsOnly("0123456789") || last.containsOnly("IVX"));
    if (number)
      name = name.substring(0, space).trimEnd();
  }
  // One spelling of a flat: "B♭", "B-flat" and "B flat" are all "Bb".
  name = name.replace(juce::CharPointer_UTF8("\xe2\x99\xad"), "b")
             .replace("-flat", "b", true)
             .replace(" flat", "b", true);
  static const char* const forms[][2] = {
      {"Violoncello", "Cello"},     {"Double Bass", "Contrabass"}, {"Horn", "French Horn"},
      {"Horn in F", "French Horn"}, {"F Horn", "French Horn"},     {"Clarinet in Bb", "Bf Clarinet"},
      {"Bb Clarinet", "Bf Clarinet"}, {"Trumpet in C", "C Trumpet"}, {"Trombone", "Tenor Trombone"},
  };
  for (const auto& form : forms)
    if (name.equalsIgnoreCase(form[0]))
      return getInstrumentType(form[1]);
  return getInstrumentType(name);
}

juce::Array<XmlElement*> elementsNamed(const XmlElement* root, const char* name)
{
  juce::Array<XmlElement*> found;
  collectNamed(root, name, found);
  return found;
}

// The children of an element with a name, in order. The grammar puts every
// score-part in the part list and every part under the root, so these are all
// of them in the document.
juce::Array<XmlElement*> childrenNamed(const XmlElement* element, const char* name)
{
  juce::Array<XmlElement*> found;
  for (XmlElement* c = firstChild(element); c != nullptr; c = nextSibling(c))
    if (hasName(c, name))
      found.add(c);
  return found;
}

// Every voice of a part holds its own copy of each clef, key, meter, tempo
// mark and barline, and every staff is a row of the score's graph, so the
// work of an import grows with voices or staves times measures. No score
// comes near these numbers; a file that names thousands of voices would make
// millions of records out of a few hundred kilobytes.
constexpr int MaxVoicesPerPart = 64;
constexpr int MaxStavesPerPart = 64;
// The engraving lays out at most 64 staff rows: a score of more staves would
// be read and stored whole (100,000 parts took half a minute and more than a
// gigabyte) only to show nothing.
constexpr int MaxStavesPerScore = 64;

// The clefs, keys, meters, tempo marks and barlines of a part's measures.
juce::int64 countMeasureRecords(const juce::Array<ScoreData*>& records)
{
  juce::int64 n = 0;
  for (const ScoreData* r : records)
    if (dynamic_cast<const NoteData*>(r) == nullptr)
      n++;
  return n;
}
} // namespace

void MusicXmlDocument::prefixMessage(prim::String& message) const
{
  if (currentPart.isNotEmpty())
    message << " in part " << currentPart << " measure " << (currentMeasure + 1);
}

void MusicXmlDocument::reportError(const prim::String& text)
{
  prim::String message = "Error: MusicXML";
  prefixMessage(message);
  message << ": " << text;
  addError(message);
}

void MusicXmlDocument::reportWarning(const prim::String& text)
{
  prim::String message = "Warning: MusicXML";
  prefixMessage(message);
  message << ": " << text;
  addWarning(message);
}

void MusicXmlDocument::readHeader(const XmlElement* root, Header& header)
{
  prim::String note;
  if (const XmlElement* e = findChild(root, "movement-title"))
  {
    header.title = oneLine(getText(e));
  }
  else if (const XmlElement* w = findChild(root, "work/work-title"))
  {
    header.title = oneLine(getText(w));
  }
  else if (const XmlElement* c = findChild(root, "credit/credit-words"))
  {
    header.title = oneLine(getText(c));
    note = "Used first credit-word element as the title.";
  }
  else
  {
    note = "Did not find a work-title or movement-title element.";
  }
  if (note.isNotEmpty())
  {
    prim::String text = header.title.isEmpty() ? "Title is empty. " + note : note;
    text << " Titles should be provided using the work-title or movement-title elements before importing the "
            "score into Sonavert.";
    reportWarning(text);
  }

  if (const XmlElement* e = findChild(root, "movement-number"))
    header.number = oneLine(getText(e));
  else if (const XmlElement* w = findChild(root, "work/work-number"))
    header.number = oneLine(getText(w));

  const XmlElement* identification = findChild(root, "identification");
  for (const XmlElement* c = firstChild(identification); c != nullptr; c = nextSibling(c))
  {
    if (hasNameIgnoringCase(c, "creator"))
    {
      if (getAttribute(c, "type").juceString().equalsIgnoreCase("composer"))
        header.composer = oneLine(getText(c));
    }
    else if (hasNameIgnoringCase(c, "rights"))
    {
      header.rights = oneLine(getText(c));
    }
    else if (hasNameIgnoringCase(c, "miscellaneous"))
    {
      for (const XmlElement* field : elementsNamed(root, "miscellaneous-field"))
        if (getAttribute(field, "name").juceString().equalsIgnoreCase("analysis-type"))
          if (const int code = getAnalysisType(getText(field)))
            header.analyses.add(code);
    }
  }
}

bool MusicXmlDocument::readPartList(const XmlElement* root, juce::Array<XmlElement*>& parts, juce::StringArray& names,
                                    juce::Array<int>& instruments)
{
  // The first part element of each id, found once: a search of all parts for
  // each score-part took time that grew with the square of the parts (11 s
  // for a file of 10000 one-measure parts, a fifth of that for 5000).
  std::unordered_map<std::string, XmlElement*> partsById;
  for (XmlElement* part : childrenNamed(root, "part"))
    partsById.emplace(getAttribute(part, "id").utf8(), part);
  for (const XmlElement* scorePart : childrenNamed(findChild(root, "part-list"), "score-part"))
  {
    const XmlElement* partName = findChild(scorePart, "part-name");
    if (partName == nullptr)
    {
      reportError("Missing part-name element, this should not happen!");
      return false;
    }
    const prim::String id = getAttribute(scorePart, "id");
    prim::String name = oneLine(getText(partName));
    if (name.isEmpty())
      name = id;
    names.add(name.juceString());

    // The score-instrument names the sound; where it names none the table
    // knows (a choir part whose instrument is "Choir Aahs", a program's own
    // sound names), the part's name still says what the part is.
    int instrument = 0;
    if (const XmlElement* scoreInstrument = findChild(scorePart, "score-instrument"))
      if (const XmlElement* instrumentName = findChild(scoreInstrument, "instrument-name"))
        instrument = instrumentOfName(getText(instrumentName));
    if (instrument == 0)
      instrument = instrumentOfName(name);
    instruments.add(instrument != 0 ? instrument : 64);

    XmlElement* match = nullptr;
    if (id.isNotEmpty())
      if (const auto found = partsById.find(id.utf8()); found != partsById.end())
        match = found->second;
    if (match == nullptr)
    {
      reportError("No part element found for part id " + id + ". This should not happen!");
      return false;
    }
    parts.add(match);
  }
  return true;
}

void scanVoicesAndStaves(const XmlElement* part, juce::Array<int>& voices, juce::Array<int>& staves,
                         const juce::Array<int>& splitVoices)
{
  // A file may name a new voice or staff at every note: the numbers seen are
  // looked up in sets, so the scan stays linear in the notes.
  std::set<int> seenVoices, seenStaves;
  const auto add = [](std::set<int>& seen, juce::Array<int>& numbers, int number) {
    if (seen.insert(number).second)
      numbers.add(number);
  };
  for (const XmlElement* measure = firstChild(part); measure != nullptr; measure = nextSibling(measure))
    for (const XmlElement* c = firstChild(measure); c != nullptr; c = nextSibling(c))
      if (hasName(c, "note"))
      {
        const int staff = readStaffNumber(findChild(c, "staff"));
        add(seenVoices, voices, voiceKey(readNoteVoice(findChild(c, "voice")), staff, splitVoices));
        // A staff whose notes are all hidden prints nothing but its lines;
        // read, it stood without them, its clef and meter alone in the
        // system. It goes with the staves that hold no notes.
        if (!getAttribute(c, "print-object").juceString().equalsIgnoreCase("no"))
          add(seenStaves, staves, staff);
      }
  // Staff 1 is the top staff of a part, whichever staff its first note is
  // on: a piano part whose first notes stand in the left hand, or whose
  // voice begins on the lower staff and crosses up, keeps its treble staff
  // on top.
  staves.sort();
}

juce::Array<int> findVoicesSharedByStaves(const XmlElement* part)
{
  // Exports write a measure voice by voice, going back with a backup before
  // each. A voice number that comes back after a backup on another staff is
  // used by two staves at once (some programs number the voices of each
  // staff from 1). A voice that only moves to the other staff for a while
  // goes on without a backup and stays one voice.
  // Past the bound of voices in a part the list stops growing: every voice
  // in it is at least one voice of the part, so the part is refused anyway,
  // and each note's voice is looked up in the list.
  juce::Array<int> shared;
  std::set<int> found;
  for (const XmlElement* measure = firstChild(part); measure != nullptr && found.size() <= std::size_t(MaxVoicesPerPart);
       measure = nextSibling(measure))
  {
    struct Last
    {
      int staff = 0;
      int backups = 0; // the backups of the measure before the voice's last note
    };
    std::map<int, Last> last; // voice number -> its last note in the measure
    int backups = 0;
    for (const XmlElement* c = firstChild(measure); c != nullptr; c = nextSibling(c))
      if (hasName(c, "backup"))
      {
        backups++;
      }
      else if (hasName(c, "note"))
      {
        const int voice = readNoteVoice(findChild(c, "voice"));
        const int staff = readStaffNumber(findChild(c, "staff"));
        const auto before = last.find(voice);
        if (before != last.end() && before->second.staff != staff && before->second.backups < backups &&
            found.insert(voice).second)
          shared.add(voice);
        last[voice] = {staff, backups};
      }
  }
  return shared;
}

int readVoiceNumber(const prim::String& text)
{
  const juce::String trimmed = text.juceString().trim();
  const juce::String digits = trimmed.startsWithChar('-') || trimmed.startsWithChar('+') ? trimmed.substring(1) : trimmed;
  if (trimmed.isEmpty() || juce::CharacterFunctions::isDigit(digits[0]))
    return readInteger(text);
  // Between the numbers of the voices split by staff (voiceKey) and any
  // number a file writes as such; names that share a number are one voice.
  return std::numeric_limits<int>::min() / 4 - int(juce::uint32(trimmed.hashCode()) & 0xffffff);
}

int readNoteVoice(const XmlElement* voice)
{
  const prim::String text = getText(voice);
  return text.juceString().trim().isEmpty() ? 1 : readVoiceNumber(text);
}

int readStaffNumber(const XmlElement* staff)
{
  const int number = readInteger(getText(staff));
  return number > 0 ? number : 1;
}

int voiceKey(int voice, int staff, const juce::Array<int>& splitVoices)
{
  if (!splitVoices.contains(voice))
    return voice;
  // A number no file writes: below every voice number read from text, one
  // for each pair of voice and staff.
  return std::numeric_limits<int>::min() / 2 + (voice & 0xffff) * 256 + (staff & 0xff);
}

int mapToGlobalNumber(const juce::Array<int>& numbers, int number)
{
  const int base = numbers[0];
  for (int i = 1; i < numbers.size(); i++)
    if (numbers[i] == number)
      return base + i - 1;
  return base;
}

// Measures line up across the parts only when every part has as many: the
// walk lets a shorter part end early, and its staves stand empty to the end
// of the score. Each such part is named at the first measure it lacks.
void MusicXmlDocument::warnOfShortParts(const juce::StringArray& names, const juce::Array<int>& measureCounts)
{
  int longest = 0;
  for (int p = 1; p < measureCounts.size(); p++)
    if (measureCounts[p] > measureCounts[longest])
      longest = p;
  const prim::String lastPart = currentPart;
  const int lastMeasure = currentMeasure;
  for (int p = 0; p < measureCounts.size(); p++)
    if (measureCounts[p] < measureCounts[longest])
    {
      currentPart = names[p];
      currentMeasure = measureCounts[p];
      prim::String text = "The part has ";
      text << measureCounts[p] << (measureCounts[p] == 1 ? " measure" : " measures") << " where part "
           << names[longest] << " has " << measureCounts[longest]
           << ". Measures must line up across all parts: the part is silent in the measures it lacks.";
      reportWarning(text);
    }
  currentPart = lastPart;
  currentMeasure = lastMeasure;
}

Score* MusicXmlDocument::createScore()
{
  const XmlElement* root = getRootElement();
  currentPart = prim::String();
  currentMeasure = 0;
  if (root == nullptr)
  {
    reportError("No root XML node, this should not happen!");
    return nullptr;
  }

  Header header;
  readHeader(root, header);
  // A score written at concert pitch (a newer version's choice) holds its
  // transposing parts as they sound already.
  concertScore = findChild(root, "defaults/concert-score") != nullptr;
  juce::Array<XmlElement*> partElements;
  juce::StringArray names;
  juce::Array<int> instruments;
  if (!readPartList(root, partElements, names, instruments))
    return nullptr;

  longestMeasures.clear();
  for (const XmlElement* element : partElements)
  {
    const std::vector<prim::Rational<long>> lengths = measureContentLengths(element);
    if (lengths.size() > longestMeasures.size())
      longestMeasures.resize(lengths.size(), prim::Rational<long>(0));
    for (size_t i = 0; i < lengths.size(); i++)
      if (lengths[i] > longestMeasures[i])
        longestMeasures[i] = lengths[i];
  }
  juce::Array<Part*> parts;
  juce::Array<int> measureCounts;
  int staffBase = 1, voiceBase = 1, partNumber = 1;
  juce::int64 voiceRecords = 0; // the measure records all voices read so far hold
  for (int p = 0; p < partElements.size(); p++)
  {
    currentPart = names[p];
    currentMeasure = 0;
    juce::Array<int> foundVoices, foundStaves;
    splitVoices = findVoicesSharedByStaves(partElements[p]);
    scanVoicesAndStaves(partElements[p], foundVoices, foundStaves, splitVoices);
    if (foundVoices.size() > MaxVoicesPerPart || foundStaves.size() > MaxStavesPerPart)
    {
      // Too many staves are named first: a voice shared by the staves counts
      // once for each of them.
      const bool voices = foundStaves.size() <= MaxStavesPerPart;
      prim::String text = "Found ";
      text << (voices ? foundVoices.size() : foundStaves.size()) << (voices ? " voices" : " staves")
           << " in one part. Sonavert will not import parts with more than "
           << (voices ? MaxVoicesPerPart : MaxStavesPerPart) << (voices ? " voices." : " staves.");
      reportError(text);
      break;
    }
    juce::Array<int> staves{staffBase}, voices{voiceBase};
    staves.addArray(foundStaves);
    voices.addArray(foundVoices);

    juce::Array<ScoreData*> records;
    if (!readPart(partElements[p], partNumber, records, staves, voices))
    {
      deleteScoreData(records);
      break;
    }
    juce::Array<int> globalStaves, globalVoices;
    for (int i = 0; i < juce::jmax(1, foundStaves.size()); i++)
      globalStaves.add(staffBase + i);
    if (staffBase - 1 + globalStaves.size() > MaxStavesPerScore)
    {
      currentPart = prim::String();
      prim::String text = "The score has more than ";
      text << MaxStavesPerScore << " staves. Sonavert will not import scores with more than " << MaxStavesPerScore
           << " staves.";
      reportError(text);
      deleteScoreData(records);
      break;
    }
    for (int i = 0; i < juce::jmax(1, foundVoices.size()); i++)
      globalVoices.add(voiceBase + i);
    // The per-part bounds leave the product open: many parts of many voices
    // over many empty measures make a few megabytes of file into gigabytes
    // of records. The score is refused before its voices are made.
    voiceRecords += countMeasureRecords(records) * globalVoices.size();
    if (voiceRecords > MaxVoiceMeasureRecords)
    {
      currentPart = prim::String();
      prim::String text = "The score is too large: its voices would hold more than ";
      text << MaxVoiceMeasureRecords
           << " clefs, keys, meters, tempo marks and barlines (each voice holds its own copy of its part's)."
              " Import the score in sections, or with fewer parts or voices.";
      reportError(text);
      deleteScoreData(records);
      break;
    }
    auto* part = new Part(partNumber, currentPart, instruments[p], globalStaves, globalVoices);
    parts.add(part);
    measureCounts.add(currentMeasure);
    createVoices(*part, records);
    records.clearQuick();
    partNumber++;
    staffBase += globalStaves.size();
    voiceBase += globalVoices.size();
  }

  if (hasErrors)
  {
    deleteParts(parts);
    return nullptr;
  }
  warnOfShortParts(names, measureCounts);
  info.title = header.title.juceString();
  info.number = header.number.juceString();
  info.composer = header.composer.juceString();
  info.copyright = header.rights.juceString();
  info.parts.addArray(names);
  info.instruments.addArray(instruments);
  info.analyses.addArray(header.analyses);
  return new Score(parts, info);
}
} // namespace menc
