/*
 * Turns one line of text into a music graph and stops with a message at the first thing it cannot
 * read. The text is split at "|" and then at blanks; options, voices, staves and opening clefs are
 * settled by looking ahead through the segments, and only then is the graph created from left to
 * right. Builder lays down one column of islands per instant, while each Voice remembers when its
 * current note ends and which chord and tied note the next one must be joined to. Time moves on
 * only after a segment of notes.
 */
#include "tests/support/ScoreText.h"

#include "graph/MusicNode.h"
#include "graph/ScoreNames.h"
#include "tests/support/Pitches.h"
#include "tonal/KeyCode.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace snvtest
{
namespace
{
using R = prim::Rational<long>;

constexpr prim::uint16 fermataMark = 0x301;

// Parts that the token does not write keep these defaults.
struct NoteToken
{
  menc::Note pitch;
  R duration{1, 4};
  bool tie = false;
  bool fermata = false;
  int voice = 0; // 0: the voice of its position
};

// Accepts "n" or "n/d" with at most nine digits each: "1" is a whole note, while "1/", "/2" and
// "0/4" fail.
bool parseDuration(const juce::String& text, R& duration)
{
  const juce::String numerator = text.upToFirstOccurrenceOf("/", false, false);
  const juce::String denominator = text.contains("/") ? text.fromFirstOccurrenceOf("/", false, false) : "1";
  if (!numerator.containsOnly("0123456789") || !denominator.containsOnly("0123456789") || numerator.isEmpty() ||
      denominator.isEmpty() || numerator.length() > 9 || denominator.length() > 9)
    return false;
  duration = R(numerator.getLargeIntValue(), denominator.getLargeIntValue());
  return duration.IsNotEmpty() && duration > R(0);
}

// Peels the token from its end, so its parts must be written in the order pitch, duration, marks,
// voice: "G4:1/2~@3" loses "@3", then "~", then ":1/2", and "G4" goes to parsePitch. On failure
// the note may already be partly filled.
bool parseNote(juce::String text, NoteToken& note)
{
  const int at = text.indexOfChar('@');
  if (at >= 0)
  {
    const juce::String number = text.substring(at + 1);
    if (number.isEmpty() || !number.containsOnly("0123456789") || number.length() > 6)
      return false;
    note.voice = number.getIntValue();
    text = text.substring(0, at);
  }
  while (text.endsWithChar('~') || text.endsWithChar('^'))
  {
    (text.endsWithChar('~') ? note.tie : note.fermata) = true;
    text = text.dropLastCharacters(1);
  }
  const int colon = text.indexOfChar(':');
  if (colon >= 0)
  {
    if (!parseDuration(text.substring(colon + 1), note.duration))
      return false;
    text = text.substring(0, colon);
  }
  return parsePitch(text, note.pitch);
}

int meterCode(const juce::String& text)
{
  if (text == "C")
    return 1;
  if (text == "C|")
    return 2;
  const int beats = text.upToFirstOccurrenceOf("/", false, false).getIntValue();
  const int unit = text.fromFirstOccurrenceOf("/", false, false).getIntValue();
  // The text is compared with the rebuilt "beats/unit" because getIntValue stops at the first
  // character that is not a digit: "4/4x" also reads as 4 and 4, but must not match.
  for (int code = 3; code <= 26; ++code)
    if (menc::getMeterBeats(code) == beats && menc::getMeterBeatUnit(code) == unit &&
        text == juce::String(beats) + "/" + juce::String(unit))
      return code;
  return 0;
}

// Gives -1 for text that is not a key. "-3m" loses its "m" and passes 8 - 3 = 5 with Aeolian; "2"
// passes 10 with Ionian. The range check keeps that first argument within 1 to 15.
int keyCode(juce::String text)
{
  const bool minor = text.endsWithChar('m');
  if (minor)
    text = text.dropLastCharacters(1);
  if (text.isEmpty() || !text.trimCharactersAtStart("-+").containsOnly("0123456789") || text.length() > 3)
    return -1;
  const int sharps = text.getIntValue();
  if (sharps < -7 || sharps > 7)
    return -1;
  return menc::KeyCode::make(8 + sharps, minor ? menc::KeyCode::Aeolian : menc::KeyCode::Ionian);
}

// Finds the code by its name, "bass" being compared as "bass-clef"; 0 means there is no such clef.
int clefCode(const juce::String& name)
{
  for (int code = 1; code <= 16; ++code)
    if (menc::ClefTypeToString(code) == (name + "-clef").toRawUTF8())
      return code;
  return 0;
}

class Builder
{
public:
  // An analysis row is one more row of islands under the staves that
  // carries nothing.
  Builder(menc::Music& music, int staves, bool analysisRow)
      : music(music), rows(size_t(staves + (analysisRow ? 1 : 0))), staves(size_t(staves))
  {
  }

  // A new instant: one island per staff, linked into the grid.
  std::vector<graph::Island*> addInstant()
  {
    std::vector<graph::Island*> column;
    for (size_t staff = 0; staff < rows.size(); ++staff)
    {
      auto* island = new graph::Island;
      // Each island is linked from the previous one in its row and from the one just above it in
      // the new column, so the grid can be walked in both directions of time and score.
      if (!rows[staff].empty())
        rows[staff].back()->connect(island, graph::PartWiseLink, graph::Forward);
      if (staff > 0)
        column.back()->connect(island, graph::InstantWiseLink, graph::Forward);
      rows[staff].push_back(island);
      column.push_back(island);
    }
    // The top island of the first column becomes the entry to the graph; later instants leave it
    // alone.
    if (music.getTop() == nullptr)
      music.setTop(column.front());
    return column;
  }

  // Calls make once per staff, from the top staff down, so each staff gets a token of its own and
  // a callback may count its calls to know the staff. The island of an analysis row gets none.
  template <class MakeToken>
  void addTokenInstant(MakeToken make)
  {
    const std::vector<graph::Island*> column = addInstant();
    for (size_t staff = 0; staff < staves; ++staff)
      column[staff]->connect(make(), graph::TokenLink, graph::Forward);
  }

private:
  menc::Music& music;
  std::vector<std::vector<graph::Island*>> rows;
  size_t staves;
};

struct Voice
{
  int staff = 0;
  int number = 1;
  int clef = 1;
  // The time at which the latest note stops; a voice whose end is not after the current time is
  // silent.
  R end{0};
  graph::ChordToken* lastChord = nullptr;
  // The note still waiting for the far end of its tie, or null.
  graph::NoteNode* tiedFrom = nullptr;
};

graph::ChordToken* makeChord(const R& beat, const R& duration, int voice)
{
  auto* chord = new graph::ChordToken;
  chord->beat = beat;
  chord->duration = duration;
  chord->cachedVoiceID = voice;
  return chord;
}

// The clef goes into the value of a pitched note, so the caller must pass the one in force at this
// instant; a rest ignores it.
graph::NoteNode* addNote(graph::ChordToken* chord, const menc::Note& pitch, int clef)
{
  auto* note = new graph::NoteNode;
  note->raw = pitch.isRest() ? menc::Note::rest() : menc::Note(clef, pitch);
  chord->connect(note, graph::NoteLink, graph::Forward);
  return note;
}

void addFermata(graph::ChordToken* chord)
{
  auto* marking = new graph::ArticulationMarking;
  marking->mark = fermataMark;
  chord->connect(marking, graph::MarkingLink, graph::Forward);
}

// Both notes connect to one shared span, the earlier note first.
void tieNotes(graph::NoteNode* earlier, graph::NoteNode* later)
{
  auto* span = new graph::TieSpan;
  earlier->connect(span, graph::FloatLink, graph::Forward);
  later->connect(span, graph::FloatLink, graph::Forward);
}

bool fail(juce::String& error, const juce::String& message)
{
  error = message;
  return false;
}

// Returns false with the error set at the first fault. What was built up to then stays in the
// music, so the caller must discard it.
bool build(menc::Music& music, const juce::String& text, juce::String& error)
{
  // A text of blanks is the empty score.
  if (text.trim().isEmpty())
    return true;
  juce::StringArray segments = juce::StringArray::fromTokens(text, "|", "");
  std::vector<juce::StringArray> tokens;
  for (const auto& segment : segments)
    tokens.push_back(juce::StringArray::fromTokens(segment.trim(), " ", ""));
  for (auto& list : tokens)
    list.removeEmptyStrings();

  // 0 means that the option was not given, and no instant is made for it.
  int meter = 0, key = 0;
  bool grand = false, chordal = false, analysisRow = false;
  for (const auto& option : tokens[0])
  {
    if (option == "grand")
      grand = true;
    else if (option == "chordal")
      chordal = true;
    else if (option == "analysis")
      analysisRow = true;
    else if (option.startsWith("key:"))
    {
      if ((key = keyCode(option.substring(4))) < 0)
        return fail(error, "bad key: " + option);
    }
    else if ((meter = meterCode(option)) == 0)
      return fail(error, "unknown option: " + option);
  }

  // The voices come from the first segment of notes.
  auto isDirective = [](const juce::String& token) {
    return token == "bar" || token.startsWith("key:") || token.startsWith("meter:") || token.startsWith("clef:");
  };
  // Stays 0 when no segment holds notes; the jmax calls below still provide one voice then.
  int voiceCount = 0;
  for (size_t s = 1; s < tokens.size() && voiceCount == 0; ++s)
    if (!tokens[s].isEmpty() && !isDirective(tokens[s][0]))
      voiceCount = chordal ? 1 : tokens[s].size();

  const int staves = chordal ? 1 : grand ? 2 : juce::jmax(1, voiceCount);
  std::vector<Voice> voices(size_t(juce::jmax(1, voiceCount)));
  for (int v = 0; v < int(voices.size()); ++v)
  {
    // Token position v is the v-th voice from the bass.
    const int fromTop = int(voices.size()) - 1 - v;
    voices[size_t(v)].number = fromTop + 1;
    // On a grand staff the upper staff takes the odd voice: with three voices (3 + 1) / 2 = 2, so
    // voices 1 and 2 go on staff 0 and voice 3 on staff 1.
    voices[size_t(v)].staff = chordal ? 0 : grand ? (fromTop < (voiceCount + 1) / 2 ? 0 : 1) : fromTop;
  }
  // Clefs: treble for a staff whose first pitch is in octave 4 or above.
  std::vector<int> clefs(size_t(staves), 0);
  if (grand)
    clefs = {1, 2};
  // Directives and "-" fail to parse as notes and are passed over, as are malformed notes, which
  // the main loop reports later. In chordal texture only the first token of a segment is looked
  // at.
  for (size_t s = 1; s < tokens.size(); ++s)
    for (int t = 0; t < tokens[s].size() && t < int(voices.size()); ++t)
    {
      NoteToken note;
      const int staff = voices[size_t(t)].staff;
      if (clefs[size_t(staff)] == 0 && parseNote(tokens[s][t], note) && !note.pitch.isRest())
        clefs[size_t(staff)] = note.pitch.getOctave() >= 4 ? 1 : 2;
    }
  // A staff without any pitch gets the treble clef.
  for (int& clef : clefs)
    clef = clef == 0 ? 1 : clef;

  music.orderedVoicesPerStaff.clear();
  // Entry 0 stays empty because staves count from 1 here, as they do in staffIndexID. Each list
  // starts with the highest voice: four voices on a grand staff give {}, {1, 2}, {3, 4}.
  music.orderedVoicesPerStaff.add({});
  for (int staff = 0; staff < staves; ++staff)
  {
    juce::Array<int> numbers;
    for (int v = int(voices.size()); --v >= 0;)
      if (voices[size_t(v)].staff == staff)
        numbers.add(voices[size_t(v)].number);
    music.orderedVoicesPerStaff.add(numbers);
  }
  for (Voice& voice : voices)
    voice.clef = clefs[size_t(voice.staff)];

  Builder builder(music, staves, analysisRow);
  int staffOfClef = 0;
  // The clefs take the first instant, before key and meter. The counter picks the clef of each
  // staff, relying on one call per staff from the top down.
  builder.addTokenInstant([&] {
    auto* clef = new graph::ClefToken;
    clef->clef = prim::int16(clefs[size_t(staffOfClef++)]);
    return clef;
  });
  auto addKey = [&](int code) {
    builder.addTokenInstant([&] {
      auto* token = new graph::KeySignatureToken;
      token->key = prim::int16(code);
      token->keySignature = prim::int16(menc::KeyCode::getIndex(code));
      return token;
    });
  };
  auto addMeter = [&](int code) {
    builder.addTokenInstant([&] {
      auto* token = new graph::MeterToken;
      token->meter = prim::int16(code);
      return token;
    });
  };
  if (key != 0)
    addKey(key);
  if (meter != 0)
    addMeter(meter);

  // In chordal texture a tie joins the notes at one position of two chords.
  std::vector<graph::NoteNode*> chordalTies;
  R time(0);
  for (size_t s = 1; s < tokens.size(); ++s)
  {
    const juce::StringArray& list = tokens[s];
    if (list.isEmpty())
      return fail(error, "empty instant");
    const juce::String& first = list[0];
    if (first == "bar")
    {
      builder.addTokenInstant([] { return new graph::BarlineToken; });
      continue;
    }
    if (isDirective(first))
    {
      const juce::String value = first.fromFirstOccurrenceOf(":", false, false);
      if (first.startsWith("key:"))
      {
        const int code = keyCode(value);
        if (code < 0)
          return fail(error, "bad key: " + first);
        addKey(code);
      }
      else if (first.startsWith("meter:"))
      {
        const int code = meterCode(value);
        if (code == 0)
          return fail(error, "bad meter: " + first);
        addMeter(code);
      }
      else
      {
        const int code = clefCode(value);
        if (code == 0)
          return fail(error, "bad clef: " + first);
        // Later notes are built with the clef held by their voice, so it must change together with
        // the tokens.
        for (Voice& voice : voices)
          voice.clef = code;
        builder.addTokenInstant([&] {
          auto* clef = new graph::ClefToken;
          clef->clef = prim::int16(code);
          return clef;
        });
      }
      continue;
    }

    // A token's position decides its voice, so a voice with nothing new must be written as "-" and
    // not left out.
    if (!chordal && list.size() != int(voices.size()))
      return fail(error, "instant " + juce::String(int(s)) + " has " + juce::String(list.size()) + " notes for " +
                             juce::String(int(voices.size())) + " voices");
    const std::vector<graph::Island*> column = builder.addInstant();
    // The list only grows: each position of this chord has a slot, and a tie pending at a higher
    // position outlasts a shorter chord.
    if (chordal)
      chordalTies.resize(juce::jmax(chordalTies.size(), size_t(list.size())), nullptr);
    std::vector<graph::ChordToken*> chords;
    graph::ChordToken* shared = nullptr;
    for (int t = 0; t < list.size(); ++t)
    {
      // A held voice keeps its end, its last chord and its pending tie.
      if (list[t] == "-")
        continue;
      NoteToken note;
      if (!parseNote(list[t], note))
        return fail(error, "bad note: " + list[t]);
      Voice& voice = voices[size_t(chordal ? 0 : t)];
      // In chordal texture the first note creates the chord and sets its duration and voice
      // number; the other notes join it through shared.
      graph::ChordToken* chord = shared;
      if (chord == nullptr)
      {
        chord = makeChord(time, note.duration, note.voice != 0 ? note.voice : voice.number);
        chord->staffIndexID = voice.staff + 1;
        column[size_t(voice.staff)]->connect(chord, graph::TokenLink, graph::Forward);
        // Rests make chords too, so a voice's chain runs on through them.
        if (voice.lastChord != nullptr)
        {
          voice.lastChord->connect(chord, graph::ContinuityLink, graph::Forward);
          voice.lastChord->connect(chord, graph::VoiceLink, graph::Forward);
        }
        voice.lastChord = chord;
        voice.end = time + note.duration;
        chords.push_back(chord);
        if (chordal)
          shared = chord;
      }
      graph::NoteNode* node = addNote(chord, note.pitch, voice.clef);
      if (note.fermata)
        addFermata(chord);
      // Taken by reference so that the assignment below changes the slot itself: this note closes
      // a pending tie, then leaves its own or clears the slot.
      graph::NoteNode*& tiedFrom = chordal ? chordalTies[size_t(t)] : voice.tiedFrom;
      if (tiedFrom != nullptr)
        tieNotes(tiedFrom, node);
      tiedFrom = note.tie ? node : nullptr;
    }
    R duration;
    // The instant lasts until the first sounding note ends. If "D3:1/2 A3 F4 D5" starts at 1/4, D3
    // ends at 3/4 and the others at 1/2, so it lasts 1/4, and D3 has 1/4 left for a following "-".
    for (const Voice& voice : voices)
      if (voice.end > time && (duration.IsEmpty() || voice.end - time < duration))
        duration = voice.end - time;
    if (duration.IsEmpty())
      return fail(error, "nothing sounds in instant " + juce::String(int(s)));
    // Only chords that start here are set; a held chord keeps the value from the instant in which
    // it began.
    for (graph::ChordToken* chord : chords)
      chord->instantDuration = duration;
    time += duration;
  }
  return true;
}
} // namespace

std::unique_ptr<menc::Music> scoreFromText(const juce::String& text, juce::String& error)
{
  auto music = std::make_unique<menc::Music>();
  if (!build(*music, text, error))
    return nullptr;
  return music;
}

std::unique_ptr<menc::Music> scoreFromText(const juce::String& text)
{
  juce::String error;
  auto music = scoreFromText(text, error);
  if (music == nullptr)
  {
    // The message is printed here because this overload has no way to hand it to the caller.
    std::fprintf(stderr, "bad score text \"%s\": %s\n", text.toRawUTF8(), error.toRawUTF8());
    std::abort();
  }
  return music;
}
} // namespace snvtest
