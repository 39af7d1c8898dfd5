// snvtool theory-texts: prints the printed forms of the theory vocabulary
// (Roman numerals, chord symbols, intervals, chord spellings and names, tone
// labels) for a fixed set of examples, one per line as "what -> text".
#include "devtools/snvtool/Command.h"
#include "tonal/ChordNaming.h"
#include "tonal/ChordSpelling.h"
#include "tonal/ChordType.h"
#include "tonal/Interval.h"
#include "tonal/KeyCode.h"
#include "tonal/NonHarmonicToneCode.h"
#include "tonal/Note.h"
#include "tonal/TheoryText.h"

#include <iostream>

namespace
{
using namespace menc;

void show(const char* what, const prim::String& text) { std::cout << what << " -> " << text.utf8() << "\n"; }

// Joins the notes with single spaces in array order. The separator depends on the text so far, so
// no space leads the list and an empty array gives an empty string.
prim::String noteList(const juce::Array<Note>& notes)
{
  prim::String text;
  for (const auto& n : notes)
    text << (text.isEmpty() ? "" : " ") << Note::toString(n, SymbolsStyle);
  return text;
}

prim::String intervalBetween(Note from, Note to)
{
  return Note::toString(from, SymbolsStyle) << " to " << Note::toString(to, SymbolsStyle) << ": "
                                            << intervalToText(Interval::between(from, to), WordsStyle | ShowDirection);
}

int run(const snvtool::Args&)
{
  // The first argument of make is not the tonic: going by these two names, C takes 8 in Ionian and
  // 5 in Aeolian, so the number changes with the mode.
  const int cMajor = KeyCode::make(8, KeyCode::Ionian);
  const int cMinor = KeyCode::make(5, KeyCode::Aeolian);

  std::cout << "Roman numerals\n";
  // The second ChordType argument counts inversions from 1 for root position, so 2 is the first
  // inversion and 4 the third. In the hex code the high digit is the scale degree and the low
  // digit its alteration: by the labels, 0x52 is a plain V, 0x72 a plain vii and 0x73 a raised
  // vii.
  show("dominant seventh on V", ChordType(DominantSeventh, 1, 0).getRomanNumeralText(0x52, cMajor));
  show("minor triad on ii, first inversion", ChordType(MinorTriad, 2, 0).getRomanNumeralText(0x22, cMajor));
  show("fully diminished seventh on raised vii in c minor, third inversion",
       ChordType(FullyDiminishedSeventh, 4, 0).getRomanNumeralText(0x73, cMinor));
  show("half-diminished seventh on vii", ChordType(HalfDiminishedSeventh, 1, 0).getRomanNumeralText(0x72, cMajor));
  show("German sixth on raised iv", ChordType(GermanSixth, 1, 0).getRomanNumeralText(0x43, cMinor));
  show("Swiss sixth on raised ii", ChordType(SwissSixth, 1, 0).getRomanNumeralText(0x23, cMajor));

  std::cout << "\nChord symbols\n";
  show("dominant seventh on G", ChordType(DominantSeventh, 1, 0).getChordSymbolText(makeSpellingIndex(LetterG, Natural), false));
  show("half-diminished seventh on Bb, second inversion",
       ChordType(HalfDiminishedSeventh, 3, 0).getChordSymbolText(makeSpellingIndex(LetterB, Flat), false));
  show("German sixth on Ab", ChordType(GermanSixth, 1, 0).getChordSymbolText(makeSpellingIndex(LetterA, Flat), false));
  show("major seventh on B, first inversion, collapsed",
       ChordType(MajorSeventh, 2, 0).getChordSymbolText(makeSpellingIndex(LetterB, Natural), true));

  std::cout << "\nIntervals\n";
  // A compound interval is given as its simple size and a count of octaves: a third plus one
  // octave, 3 + 7, is the tenth.
  show("major tenth in words", intervalToText(Interval(Major, 3, 1, true), WordsStyle));
  show("major tenth in letters", intervalToText(Interval(Major, 3, 1, true), LettersStyle));
  show("perfect fifth up in symbols", intervalToText(Interval(0x65), SymbolsStyle | ShowDirection));
  show("between", intervalBetween(Note(LetterC, Natural, 4), Note(LetterD, Sharp, 4)));
  // B sharp 3 and C4 share a sounding key but not a letter, which makes this a second by spelling
  // although no semitone lies between them.
  show("between", intervalBetween(Note(LetterB, Sharp, 3), Note(LetterC, Natural, 4)));
  show("between", intervalBetween(Note(LetterE, Natural, 4), Note(LetterC, Natural, 4)));

  std::cout << "\nChord spelling\n";
  juce::Array<Note> notes;
  // The note passed is the bass, not the root: in third inversion the seventh of G7 lies lowest,
  // so F4 is given although the chord is on G.
  spellChord(ChordType(DominantSeventh, 4, 0), notes, Note(LetterF, Natural, 4));
  show("G7 in third inversion on F4", noteList(notes));
  notes.clear();
  spellChord(ChordType(SwissSixth, 1, 0), notes, Note(LetterA, Flat, 3));
  show("Swiss sixth on Ab3", noteList(notes));

  std::cout << "\nChord names\n";
  // The third ChordType argument, 4, marks the fifth as left out; the complete chords above pass
  // 0.
  show("major triad, first inversion, no fifth", chordName(ChordType(MajorTriad, 2, 4)));
  show("style 129, dominant seventh, first inversion, no fifth",
       chordInversionText(ChordType(DominantSeventh, 2, 4), LettersStyle | 1 | ShowMissingMembers));

  std::cout << "\nTone labels\n";
  for (int code : {17, 82, 137, 202})
    show(prim::String("code ") << code, nonHarmonicToneLabel(code));
  return 0;
}
} // namespace

SNVTOOL_COMMAND("theory-texts", "(examples of Roman numerals, chord symbols, intervals, spellings, chord names, tone labels)",
                run);
