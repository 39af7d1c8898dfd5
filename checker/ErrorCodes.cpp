/*
 * Turns a finding's code into text for the user: a name, a short label and an explanation of one
 * or more sentences. Names and labels come from one table searched by code. For explanations,
 * errorCodeExplanation picks a builder by code, and the builder joins fixed teaching text with the
 * voices, notes and intervals it reads from the sonority. Builders for moving voices also look
 * ahead to each voice's next new note, so the sonority passed in must be the one the motion starts
 * from. Nothing here checks the music again: the wording takes the recorded code and voice numbers
 * as given.
 */
#include "checker/ErrorCodes.h"

#include "checker/AnalysisContext.h"
#include "tonal/ChordNaming.h"
#include "tonal/TextStyle.h"
#include "tonal/TheoryText.h"

#include <string>

namespace norv
{
namespace
{
// One row per code. Names and labels are not unique: IncorrectRoot and IncorrectRoot2 share both,
// and "lt" stands for the unresolved as well as the doubled leading tone. Only the code identifies
// a finding, so text can't be mapped back to it.
struct CodeText
{
  int code;
  // A '\n' marks where the name may be broken over two lines; errorCodeName turns it into a blank
  // on request. Names such as "N6 Motion" carry no break and come out the same either way.
  const char* name;
  // UTF-8 bytes. Where an arrow is followed by 8 or D the literal is split in two, because a \x
  // escape takes in every hex digit after it: "\x95" "8" written as one literal would be read as
  // the single escape \x958. Q, ? and ! are not hex digits and need no split.
  const char* label;
};

// The arrows (U+2192) and the double arrow (U+21D5) are written as UTF-8.
const CodeText codeTexts[] = {
    {VoiceCrossing, "Voice\nCrossing", "X!"},
    {VoiceOverlap, "Voice\nOverlap", "%!"},
    {VoiceRange, "Voice\nRange", "{!"},
    {VoiceSpacing, "Voice\nSpacing", "\xE2\x87\x95" "8"},
    {ParallelOctaves, "Parallel\nOctaves", "||8"},
    {ParallelFifths, "Parallel\nFifths", "||5"},
    {ParallelUnisons, "Parallel\nUnisons", "||1"},
    {DirectOctaves, "Direct\nOctaves", "//8"},
    {DirectFifths, "Direct\nFifths", "//5"},
    {DirectUnisons, "Direct\nUnisons", "//1"},
    {DiminishedInterval, "Diminished\nInterval", "oI"},
    {AugmentedInterval, "Augmented\nInterval", "+I"},
    {UnresolvedSeventh, "Unresolved\nSeventh", "7!"},
    {NeapolitanMotion, "N6 Motion", "N6\xE2\x86\x92"},
    {AugmentedSixthMotion, "Aug6 Motion", "A6\xE2\x86\x92"},
    {ContraryOctaves, "Contrary\nOctaves", "<>8"},
    {ContraryFifths, "Contrary\nFifths", "<>5"},
    {ContraryUnisons, "Contrary\nUnisons", "<>1"},
    {UnresolvedLeadingTone, "Unresolved\nLeading Tone", "lt"},
    {UnidentifiedChord, "Unidentified\nChord", "?!"},
    {MissingRoot, "Missing\nRoot", "R?"},
    {MissingThird, "Missing\nThird", "3?"},
    {MissingFifth, "Missing\nFifth", "5?"},
    {MissingSeventh, "Missing\nSeventh", "7?"},
    {DoubledLeadingTone, "Doubled\nLeading Tone", "lt"},
    {DoubledSeventh, "Doubled\nSeventh", "7!"},
    {AtypicalNeapolitan, "Atypical\nNeapolitan", "N6!"},
    {AtypicalAugmentedSixth, "Atypical\nAugmented Sixth", "A6!"},
    {NeapolitanDoubling, "N6 Doubling", "N6!"},
    {AugmentedSixthDoubling, "Aug6 Doubling", "+6!"},
    {IncorrectKey, "Incorrect\nKey", "Key"},
    {IncorrectChordQuality, "Incorrect\nChord Quality", "Qual"},
    {IncorrectInversion, "Incorrect\nInversion", "Inv"},
    {IncorrectRoot, "Incorrect\nRoot", "Root"},
    {IncorrectTonicization, "Incorrect\nTonicization", "Ton"},
    {IncorrectRoot2, "Incorrect\nRoot", "Root"},
    {IncorrectChordFunction, "Incorrect\nChord Function", "Func"},
    {IncorrectChordUsage, "Incorrect\nChord Usage", "Use"},
    {IncorrectIntervalQuality, "Incorrect\nInterval Quality", "\xE2\x87\x95Q"},
    {IncorrectIntervalDistance, "Incorrect\nInterval Distance", "\xE2\x87\x95" "D"},
    {UnidentifiedInterval, "Unidentified\nInterval", "\xE2\x87\x95?"},
    {MissingAnswer, "Missing\nAnswer", "ans?"},
    {IncorrectInterval, "Incorrect\nInterval", "\xE2\x87\x95!"},
    {IncorrectNote, "Incorrect\nNote", "!N"},
    {IncorrectPitchClass, "Incorrect\nPitch Class", "!P"},
    {IncorrectScaleDegree, "Incorrect\nScale Degree", "!^"},
};

// An explanation built in one buffer and handed over as a string at the end:
// explanations run to a few hundred bytes of many short pieces.
class Sentence
{
public:
  // The reserve saves repeated growth while pieces are appended; it is no limit, and a longer
  // explanation simply makes the string grow.
  Sentence() { text.reserve(512); }
  // The piece must be a terminated, non-null string, as std::string reads it up to its zero byte.
  // Returning the object itself is what lets pieces be chained in one expression.
  Sentence& operator<<(const char* piece)
  {
    text += piece;
    return *this;
  }
  Sentence& operator<<(const prim::String& piece)
  {
    text += piece.utf8();
    return *this;
  }
  // Left implicit on purpose of use: a builder can end with "return text;" although its return
  // type is prim::String. The length is passed along, so the end of the text need not be searched
  // for.
  operator prim::String() const { return prim::String(text.data(), prim::count(text.size())); }

private:
  std::string text;
};

// Linear search, first match wins, so a second row with the same code would never be reached. The
// pointer leads into the constant table and stays valid for the whole run; callers must handle
// null for a code without a row.
const CodeText* findCode(int code)
{
  for (const CodeText& row : codeTexts)
    if (row.code == code)
      return &row;
  return nullptr;
}

prim::String symbols(menc::Note note)
{
  return menc::Note::toString(note, menc::SymbolsStyle);
}

prim::String letters(menc::Note note)
{
  return menc::Note::toString(note, menc::LettersStyle);
}

// The arguments are in the order of the movement, the note left first and the note reached second;
// the builders below keep to that order.
prim::String intervalWords(menc::Note from, menc::Note to)
{
  return menc::intervalToText(menc::Interval::between(from, to), menc::WordsStyle);
}

// The note the voice moves to: its note in the next sonority in which it has
// a new note; null when there is none.
const Sonority* nextNoteOf(const Sonority& sonority, int voice)
{
  // The search goes by voice, not by chord: sonorities in which this voice merely holds its note
  // are passed over. Two voices of one finding can therefore end up at different sonorities.
  return sonority.findNext(NewNoteInVoice, voice);
}
} // namespace

bool isVoicePairMotion(int code)
{
  // Relies on the enum values being consecutive within each range: 513 to 518 for parallel and
  // direct motion, 524 to 526 for contrary motion. The codes between, 519 to 523, concern a single
  // voice or a chord and must stay out; 519 (DiminishedInterval) gives false, 525 (ContraryFifths)
  // true. A new code placed inside a range would be sent to explainParallels.
  return (code >= ParallelOctaves && code <= DirectUnisons) || (code >= ContraryOctaves && code <= ContraryUnisons);
}

prim::String errorCodeName(int code, bool keepLineBreaks)
{
  const CodeText* row = findCode(code);
  // A copy is made because the table is constant and the loop below writes into the text:
  // "Parallel\nFifths" becomes "Parallel Fifths" here while the row keeps its break.
  std::string name(row != nullptr ? row->name : "<<No Label>>");
  if (!keepLineBreaks)
    for (char& c : name)
      if (c == '\n')
        c = ' ';
  return prim::String(name.data(), prim::count(name.size()));
}

prim::String errorCodeLabel(int code)
{
  const CodeText* row = findCode(code);
  // The row is tested before its label is read, so an unknown code yields the placeholder instead
  // of a null access.
  return prim::String(row != nullptr ? row->label : "<NoLbl>");
}

prim::String errorCodeExplanation(const AnalysisContext& context, const menc::TheoryAnnotation& annotation,
                                  const Sonority& sonority)
{
  const int code = annotation.getCode();
  // Taken out before the switch, so the nine codes of the two ranges need no case labels there.
  // Without this test they would end in the default branch.
  if (isVoicePairMotion(code))
    return explainParallels(context, annotation, sonority);
  switch (code)
  {
  case VoiceCrossing:
  case VoiceOverlap:
    return explainVoiceCrossing(context, annotation, sonority);
  case VoiceSpacing:
    return explainSpacing(context, annotation, sonority);
  case DiminishedInterval:
  case AugmentedInterval:
    return explainMelodic(context, annotation, sonority);
  // These builders describe a chord rather than a voice, so no voice names are looked up and the
  // context is not passed on.
  case UnresolvedSeventh:
  case UnidentifiedChord:
  case MissingRoot:
  case MissingThird:
  case MissingFifth:
  case MissingSeventh:
  case DoubledLeadingTone:
  case DoubledSeventh:
    return explainChord(annotation, sonority);
  // Here even the sonority is left out: the code and the case number in data1 are enough to choose
  // the sentence.
  case NeapolitanMotion:
  case AugmentedSixthMotion:
  case AtypicalNeapolitan:
  case AtypicalAugmentedSixth:
  case NeapolitanDoubling:
  case AugmentedSixthDoubling:
    return explainChromaticChord(annotation);
  case UnresolvedLeadingTone:
    return explainLeadingTone(context, annotation, sonority);
  default:
  {
    // Reached by VoiceRange, by the answer checking codes from 1325 on and by values outside the
    // enum. The name is taken from the annotation, not looked up in the table.
    Sentence text;
    text << "Sorry, no explanation for " << annotation.getName(false) << ".";
    return text;
  }
  }
}

prim::String explainVoiceCrossing(const AnalysisContext& context, const menc::TheoryAnnotation& annotation,
                                  const Sonority& sonority)
{
  // Voice numbers count upward from the bass, which is voice 0; the overlap wording further down
  // depends on that order.
  const int a = annotation.getVoiceA();
  const int b = annotation.getVoiceB();
  Sentence text;
  text << annotation.getName(false);
  text << " between voice " << context.getVoiceName(sonority, a) << " and voice "
       << context.getVoiceName(sonority, b) << ". ";
  // Voice A's note comes from this sonority in both cases. What differs is where B's note is read:
  // from the same sonority for a crossing, from an earlier one for an overlap.
  const menc::Note noteA = sonority.getNote(a);
  if (annotation.getCode() == VoiceCrossing)
  {
    const menc::Note noteB = sonority.getNote(b);
    // The direction is found by comparing the two sounding notes: with C5 in voice A and A4 in
    // voice B the sentence says "above".
    text << "Voice crossing occurs when a lower voice is higher than an upper voice, or vice versa."
         << " In this case the note " << symbols(noteA) << " in voice " << context.getVoiceName(sonority, a)
         << " is " << (noteA > noteB ? "above" : "below") << " the note " << symbols(noteB) << " in voice "
         << context.getVoiceName(sonority, b) << ".";
  }
  else if (annotation.getCode() == VoiceOverlap)
  {
    // B's note before it moved; its own note when the voice never had another.
    const Sonority* previous = sonority.findPrevious(NewNoteInVoice, b);
    // For an overlap the direction follows from the voice order, not from a pitch comparison. If A
    // is voice 2 and B is voice 1, A is the upper voice and can only overlap by going under B's
    // earlier note: A now on G4 with B previously on A4 reads "below". With the voices swapped it
    // reads "above".
    const menc::Note noteB = (previous != nullptr ? *previous : sonority).getNote(b);
    text << "Voice overlap occurs when a lower voice moves above an upper voice from the previous chord, or vice "
            "versa."
         << " In this case the note " << symbols(noteA) << " in voice " << context.getVoiceName(sonority, a)
         << " is " << (b < a ? "below" : "above") << " the note " << symbols(noteB) << " in voice "
         << context.getVoiceName(sonority, b) << ".";
  }
  // A code other than the two above gets just the name and the two voices.
  return text;
}

prim::String explainSpacing(const AnalysisContext& context, const menc::TheoryAnnotation& annotation,
                            const Sonority& sonority)
{
  const int a = annotation.getVoiceA();
  const int b = annotation.getVoiceB();
  Sentence text;
  text << annotation.getName(false);
  // The distance is not measured here; "more than an octave" rests on the check that recorded the
  // finding. Both notes are read from the same sonority, as spacing concerns notes that sound
  // together.
  text << " is more than an octave between the note " << symbols(sonority.getNote(a)) << " in voice "
       << context.getVoiceName(sonority, a) << " and the note " << symbols(sonority.getNote(b)) << " in voice "
       << context.getVoiceName(sonority, b)
       << ". Intervals larger than an octave should only occur between the bass and tenor.";
  return text;
}

prim::String explainParallels(const AnalysisContext& context, const menc::TheoryAnnotation& annotation,
                              const Sonority& sonority)
{
  const int a = annotation.getVoiceA();
  const int b = annotation.getVoiceB();
  // Each voice is followed on its own, so nextA and nextB may be different sonorities when one
  // voice moves later than the other. Each may then be asked only for its own voice's note.
  const Sonority* nextA = nextNoteOf(sonority, a);
  const Sonority* nextB = nextNoteOf(sonority, b);
  if (nextA == nullptr || nextB == nullptr)
    return prim::String("explainParallels: Shouldn't happen: missing a next event");

  // The names are fetched once, as each appears both in the opening and in the closing sentence.
  const prim::String voiceA = context.getVoiceName(sonority, a);
  const prim::String voiceB = context.getVoiceName(sonority, b);
  Sentence text;
  text << annotation.getName(false);
  text << " between voice " << voiceA << " and voice " << voiceB << ".";
  // The code selects only the general definition; the closing sentence about the actual notes is
  // the same for all nine. With any other code the definition is left out and the rest still reads
  // properly.
  switch (annotation.getCode())
  {
  case ParallelOctaves:
    text << " Parallel octaves occur when two voices, separated by an octave, move melodically by the same interval "
            "from one chord to the next.";
    break;
  case ParallelFifths:
    text << " Parallel fifths occur when two voices, separated by a perfect fifth, move melodically by the same "
            "interval from one chord to the next.";
    break;
  case ParallelUnisons:
    text << " Parallel unisons occur when two voices, separated by a unison, move melodically by the same interval "
            "from one chord to the next.";
    break;
  case DirectOctaves:
    text << " Direct octaves occur when the soprano leaps and the bass moves in similar motion to an octave.";
    break;
  case DirectFifths:
    text << " Direct fifths occur when the soprano leaps and the bass moves in similar motion to a perfect fifth.";
    break;
  case DirectUnisons:
    text << " Direct unisons occur when the soprano leaps and the bass moves in similar motion to a unison.";
    break;
  case ContraryOctaves:
    text << " Contrary octaves occur when non-parallel motion between two voices produce consecutive octaves from "
            "one chord to the next.";
    break;
  case ContraryFifths:
    text << " Contrary fifths occur when non-parallel motion between two voices produce consecutive fifths from one "
            "chord to the next.";
    break;
  case ContraryUnisons:
    text << " Contrary unisons occur when non-parallel motion between two voices produce consecutive unisons, or "
            "involve an octave and unison, from one chord to the next.";
    break;
  default:
    break;
  }
  // Both steps start from this sonority and end at the voice's own next new note. If A goes from
  // G4 to A4 while B goes from C4 to D4, each movement is measured separately and each is a major
  // second, the equal motion that makes their fifths parallel. The pointers were tested above,
  // before being used here.
  const menc::Note fromA = sonority.getNote(a);
  const menc::Note toA = nextA->getNote(a);
  const menc::Note fromB = sonority.getNote(b);
  const menc::Note toB = nextB->getNote(b);
  text << " In this case voice " << voiceA << " moves by " << intervalWords(fromA, toA) << " from " << symbols(fromA)
       << " to " << letters(toA) << " and voice " << voiceB << " moves by " << intervalWords(fromB, toB) << " from " << symbols(fromB) << " to " << letters(toB) << ".";
  return text;
}

prim::String explainMelodic(const AnalysisContext& context, const menc::TheoryAnnotation& annotation,
                            const Sonority& sonority)
{
  const int a = annotation.getVoiceA();
  // Only voice A matters: a melodic interval lies between two successive notes of one voice. The
  // null test has to come before the next note is read.
  const Sonority* next = nextNoteOf(sonority, a);
  if (next == nullptr)
    return prim::String("explainMelodic: Shouldn't happen: missing a previous event");
  const menc::Note from = sonority.getNote(a);
  const menc::Note to = next->getNote(a);
  Sentence text;
  text << annotation.getName(false);
  // The article is chosen from the code, the interval's words from the notes themselves. They
  // agree, "a diminished" or "an augmented", as long as the notes are those the finding was
  // recorded for.
  text << " in voice " << context.getVoiceName(sonority, a) << "."
       << (annotation.getCode() == DiminishedInterval ? " In this case a " : " In this case an ")
       << intervalWords(from, to) << " is formed when voice " << context.getVoiceName(sonority, a) << " moves from "
       << symbols(from) << " to " << symbols(to) << ".";
  return text;
}

prim::String explainLeadingTone(const AnalysisContext&, const menc::TheoryAnnotation& annotation,
                                const Sonority& sonority)
{
  const int a = annotation.getVoiceA();
  // Voice 0 is worded as the bass and every other number as the soprano, so the text fits findings
  // on outer voices. The names are fixed here, which is why the context parameter stays unnamed.
  const char* voice = a == 0 ? "bass" : "soprano";
  Sentence text;
  text << annotation.getName(false);
  text << " in the " << voice
       << " voice. A leading tone in an outer voice normally resolves up a minor second to the note of resolution";
  // The note the leading tone went to is the voice's next new note, the one
  // the check measured; the sonority right after may still hold the leading
  // tone itself.
  if (const Sonority* next = nextNoteOf(sonority, a))
    text << " but in this case the " << voice << " moved to " << symbols(next->getNote(a));
  // The full stop is added last because the clause about the actual movement is optional: when the
  // voice has no further new note, the sentence ends after "the note of resolution".
  text << ".";
  return text;
}

prim::String explainChord(const menc::TheoryAnnotation& annotation, const Sonority& sonority)
{
  Sentence text;
  text << annotation.getName(false);
  // Each branch continues the sentence begun by the name, so its text starts with a blank or a
  // full stop: "Missing Third" goes on as " of chord. In this case ...". The sonority is used only
  // for an unidentified chord and for missing members.
  switch (annotation.getCode())
  {
  case UnresolvedSeventh:
    text << " of chord. Seventh tones typically resolve downward by step to the third or fifth of the next chord.";
    break;
  case UnidentifiedChord:
  {
    // With no recognized chord there is no chord name to give, so the notes of the sonority are
    // listed instead.
    juce::Array<menc::Note> notes;
    sonority.getNotes(notes);
    text << ". The notes " << notesToText(notes, menc::LettersStyle) << " are not recognized as a chord.";
    break;
  }
  case MissingRoot:
  case MissingThird:
  case MissingFifth:
  case MissingSeventh:
    // The chord type is still known although a member is absent, so the text can name the chord
    // the missing member belongs to.
    text << " of chord. In this case the chord is a " << menc::chordName(sonority.chordType) << ".";
    break;
  case DoubledLeadingTone:
    text << " in chord.  Doubled leading tones may cause parallel octaves when resolved.";
    break;
  case DoubledSeventh:
    text << " of chord. Seventh tones should not be doubled since their proper resolution would then involve "
            "parallel octaves.";
    break;
  default:
    break;
  }
  return text;
}

prim::String explainChromaticChord(const menc::TheoryAnnotation& annotation)
{
  // One table row per sentence, looked up by code and case together, since a single code such as
  // AugmentedSixthMotion covers many different rules.
  struct Row
  {
    int code;
    // For AugmentedSixthMotion the sign matters: with 2, 5 and 6 the negative number is the move
    // to the tonic 64 chord and the positive one the move to the dominant, so -5 and 5 are the
    // same tone of the French chord with different goals. With -1 and 1 the sign instead tells two
    // chord tones apart.
    int case_; // data1; AnyCase matches every value
    const char* sentence;
  };
  // Must differ from every real case number, as a row holding it matches whatever data1 is; the
  // cases in the table run from -8 to 6.
  constexpr int AnyCase = 1000;
  static const Row rows[] = {
      {AtypicalNeapolitan, AnyCase,
       "The Neapolitan chord is a major chord built on the lowered second scale degree. This chord is typically "
       "found in first inversion, that is, with the fourth scale degree in the bass, and with that bass note "
       "doubled."},
      {NeapolitanDoubling, AnyCase,
       "The Neapolitan sixth chord should not contain a doubled root because its proper resolution (typically by "
       "step downward to the first scale degee or by a diminished third to the leading tone) would then involve "
       "parallel octaves."},
      {NeapolitanMotion, AnyCase,
       "The lowered second scale degree of the Neapolitan sixth chord must resolve downward."},
      {AtypicalAugmentedSixth, 0,
       "The Augmented sixth chord must contain the interval of an augmented sixth between the lowest voice and one "
       "of the upper voice."},
      {AtypicalAugmentedSixth, 1,
       "The Augmented sixth chord should resolve to either a (tonic) six-four chord or a root-position dominant "
       "chord."},
      {AtypicalAugmentedSixth, 2,
       "The German Augmented sixth chord should not resolve directly to the dominant chord because proper voice "
       "leading would then involve parallel fifths between the bass and the note a perfect fifth above that"},
      {AugmentedSixthDoubling, -1,
       "The lowest tone of the Augmented Sixth Chord should not be doubled because its proper resolution a "
       "half-step downward would then involve parallel octaves or unisons."},
      {AugmentedSixthDoubling, 1,
       "The augmented sixth tone in the Augmented Sixth Chord should not be doubled because its proper resolution "
       "a half-step up would then involve parallel octaves or unisons."},
      {AugmentedSixthDoubling, 2, "In the Italian Augmented Sixth Chord the third above the bass should be doubled."},
      {AugmentedSixthMotion, -1,
       "The minor sixth scale degree in the Augmented Sixth chord should resolve down by half-step."},
      {AugmentedSixthMotion, 1,
       "The raised fourth scale degree in the Augmented Sixth chord should resolve up by half-step."},
      {AugmentedSixthMotion, -2,
       "When the Italian Augmented Sixth chord moves to the tonic 64 chord, one of the doubled tonic tones should "
       "remain as a common tone and the other should move up to the third of the tonic 64 chord."},
      {AugmentedSixthMotion, 2,
       "When the Italian Augmented Sixth chord moves to the dominant chord, one of the doubled (tonic) tones should "
       "descend by half-step to the third of the dominant chord and the other should move up a whole-step to the "
       "fifth of the dominant chord."},
      {AugmentedSixthMotion, -3,
       "When the German Augmented Sixth chord moves to the tonic 64 chord the third above the bass is a common tone "
       "and should be repeated in the same voice."},
      {AugmentedSixthMotion, -4,
       "When the German Augmented Sixth chord moves to the tonic 64 chord the fifth above the bass should become "
       "the third of the minor tonic chord or, less often, move an augmented unison up to become the third of the "
       "major tonic chord."},
      {AugmentedSixthMotion, -5,
       "When a French Augmented Sixth chord moves to the tonic 64 chord the third above the bass is a common tone "
       "and should be repeated in the same voice."},
      {AugmentedSixthMotion, -6,
       "When a French Augmented Sixth chord moves to the tonic 64 chord the augmented fourth above the bass should "
       "move up a step to the third of the tonic chord."},
      {AugmentedSixthMotion, 5,
       "When a French Augmented Sixth chord moves to the dominant chord the third above the bass shuld descend by "
       "half-step to the third of the dominant chord."},
      {AugmentedSixthMotion, 6,
       "When a French Augmented Sixth chord moves to the dominant chord the augmented fourth above the bass is a "
       "common tone and should be repeated in the same voice."},
      {AugmentedSixthMotion, -7,
       "When an enharmonically spelled German Augmented Sixth chord moves to the tonic 64 chord the third above the "
       "bass is a common tone and should be repeated in the same voice."},
      {AugmentedSixthMotion, -8,
       "When an enharmonically spelled German Augmented Sixth chord moves to the tonic 64 chord the fifth above the "
       "bass should move up a half-step to the third of the major tonic chord."},
  };
  Sentence text;
  // The name is written first and stands alone if no row fits, for instance AugmentedSixthMotion
  // with case 0.
  text << annotation.getName(false);
  for (const Row& row : rows)
    if (row.code == annotation.getCode() && (row.case_ == AnyCase || row.case_ == annotation.data1))
    {
      // The first matching row ends the search. AugmentedSixthDoubling with data1 2 passes over
      // the rows for -1 and 1 and takes the Italian sentence. A code given both an AnyCase row and
      // particular ones would need the particular rows first, or they would never be chosen.
      text << ". " << row.sentence;
      break;
    }
  return text;
}
} // namespace norv
