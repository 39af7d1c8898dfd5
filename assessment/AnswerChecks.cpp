// Answer checking and its feedback: the comparison of a student's entry with
// the answer, field by field, for each answer kind.
#include "assessment/AnswerChecks.h"

#include "checker/ErrorCodes.h"
#include "theory/SymbolParsers.h"
#include "theory/SymbolText.h"
#include "tonal/DegreeText.h"
#include "tonal/KeyCode.h"
#include "tonal/Note.h"
#include "tonal/ScaleDegree.h"
#include "tonal/TextStyle.h"
#include "tonal/TheoryText.h"

#include <string>
#include <unordered_map>

using menc::TheoryLineEntry;

namespace
{
// Slots of the Roman-numeral, chord and interval categories.
enum Slot
{
  // The points an item can earn, taken from the distribution by copyPointsPossible. The other
  // slots hold deductions, which are negative numbers when their category is switched on.
  PointsSlot = 0,
  QualitySlot = 1,
  // Interval answers use this slot for the distance, see reportIntervalDistance, so one
  // distribution layout serves both kinds of answer.
  InversionSlot = 2,
  // Holds the deduction for a wrong scale degree in a Roman numeral and for a wrong chord root in
  // a chord symbol or chord type answer.
  DegreeSlot = 3,
  KeySlot = 4,
  SecondarySlot = 5,
  PivotSlot = 6,
  UsageSlot = 8,
  // This slot and those after it are filled by compositionDeductions from annotations the entry
  // already carries, not by comparing two entries.
  ParallelMotionSlot = 9,
  DirectMotionSlot = 10,
  MelodicIntervalsSlot = 11,
  VoiceSpacingSlot = 12,
  VoiceOverlapSlot = 13,
  DoublingSlot = 14,
  ResolutionsSlot = 15
};

// Interval comparison bits.
constexpr int IntervalQualityDiffers = 512;
// A bit of its own, so that intervalDifference can report both findings at once.
// checkIntervalAnswer treats the sum of the two, 1536, as a whole-item failure.
constexpr int IntervalDistanceDiffers = 1024;

// Every check and every composition deduction calls this before it can return, so that a correct
// entry carries its possible points too.
void copyPointsPossible(TheoryLineEntry& gradee, const PointDistribution& points)
{
  gradee.getPoints().setPointsAndErrors(PointsSlot, points.getPointsAndErrors(PointsSlot));
}

// A whole-item finding: the item is worth nothing.
void failItem(TheoryLineEntry& gradee, const PointDistribution& points, int code, const prim::String& message)
{
  // With 2 possible points, the slots after the first all become -2, while slot 0 keeps the 2 that
  // was copied there earlier.
  deductAll(gradee, -points.getPointsAndErrors(PointsSlot));
  gradee.addAnnotation(makeGradingAnnotation(code, message));
}

// A field finding: nothing when the category is switched off (0, positive
// or not a number), else the category's deduction and the annotation.
void reportField(TheoryLineEntry& gradee, const PointDistribution& points, int slot, int code,
                 const prim::String& message)
{
  const double deduction = points.getPointsAndErrors(slot);
  // The test is negated on purpose: a comparison with NaN is false, so NaN returns here, whereas a
  // test for deduction >= 0 would let it through into the points.
  if (!(deduction < 0))
    return;
  // The slot is set, not added to. Two findings in one category, such as a wrong target quality
  // and a wrong target degree, deduct once but leave two annotations.
  gradee.getPoints().setPointsAndErrors(slot, deduction);
  gradee.addAnnotation(makeGradingAnnotation(code, message));
}

// The same condition as in reportField. The reports ask it first so that they build no message for
// a category that is off; a change to one test belongs in the other as well.
bool categoryOn(const PointDistribution& points, int slot) { return points.getPointsAndErrors(slot) < 0; }

// The chord's quality in words. The target of an applied chord is typed
// as a bare numeral, which gives a triad quality without a structure: it
// is named as the triad it stands for.
prim::String qualityText(const menc::ChordType& chord)
{
  // The result stays empty when neither the chord nor its bare triad quality has a name.
  // reportChordQuality relies on that to see that no chord was asked for.
  prim::String text = chord.getQualityText(menc::WordsStyle);
  // All three conditions are needed: a chord that already has words keeps them, and one that has a
  // structure is not renamed as a plain triad.
  if (text.isEmpty() && chord.getStructure() == 0 && chord.getTriadQuality() != 0)
  {
    text = menc::chordQualityText(chord.getTriadQuality(), menc::WordsStyle);
    if (text.isNotEmpty())
      text << " triad";
  }
  return text;
}

prim::String degreeName(int code) { return menc::scaleDegreeName(code, menc::WordsStyle); }

// The degree an answer asks for. An answer may leave the degree open (any
// degree that is set, as generated answers do); the degree names have no
// word for that, and an empty one left the message with a gap.
prim::String expectedDegreeName(int code)
{
  return code == menc::AnyScaleDegree ? prim::String("any degree") : degreeName(code);
}

prim::String keyText(int tonic, int mode) { return menc::KeyCode::formatName(tonic, mode, menc::WordsStyle); }

prim::String spellingName(int spelling) { return menc::Note::spellingToString(spelling, menc::SymbolsStyle); }

// "major third (M3)".
prim::String intervalName(menc::Interval interval)
{
  prim::String text = menc::intervalToText(interval, menc::WordsStyle);
  return text << " (" << menc::intervalToText(interval, menc::LettersStyle) << ")";
}

// The long inversion name of a second chord as the target or pivot reports
// word it: "invalid" for anything but the four inversions.
prim::String secondInversionName(int inversion)
{
  // The range test comes first because inversionName returns an empty string for 0 and words such
  // as "underspecified" for 10, which would not fit the sentence here.
  return inversion >= 1 && inversion <= 4 ? inversionName(inversion, true) : prim::String("invalid");
}

// Unset is -1 for a tonic but 0 for a mode, a degree or the tonicization, because 0 is not the
// empty value of a tonic here. An entry with only a key is not blank and so goes on to the
// separate field checks.
bool isBlankRomanNumeral(const TheoryLineEntry& e)
{
  return !e.hasChordType() && e.getScaleDegree() == 0 && e.getTonicization() == 0 && e.getKeyTonic() == -1 &&
         e.getKeyMode() == 0 && e.getKeyTonic2() == -1 && e.getKeyMode2() == 0 && e.getScaleDegree2() == 0;
}

// The pitch field serves as the root of a chord and as the note of a pitch answer, so
// checkPitchAnswer uses this test too.
bool hasRoot(const TheoryLineEntry& e) { return e.getPitch() != menc::NoSpelling; }

// An answer root of 63 takes any root that is set; an answer without a
// root takes anything.
bool rootsDiffer(const TheoryLineEntry& gradee, const TheoryLineEntry& authority)
{
  const int answer = authority.getPitch();
  if (answer == menc::NoSpelling)
    return false;
  if (answer == menc::AnySpelling)
    return !hasRoot(gradee);
  // An entry without a root needs no case of its own: it holds NoSpelling, which cannot equal the
  // answer at this point, so it counts as different.
  return gradee.getPitch() != answer;
}

// Quality differs (512) and distance differs (1024). An answer of a
// compound interval accepts the simple interval and any other octave count.
int intervalDifference(menc::Interval gradee, menc::Interval answer)
{
  // For an answer of a third with 0 octaves, a third with 1 octave sets the distance bit. For an
  // answer with 1 octave, the same third with 0 or 2 octaves passes, since octaves are compared
  // only when the answer has none.
  int result = 0;
  if (gradee.getQuality() != answer.getQuality())
    result |= IntervalQualityDiffers;
  if (gradee.getNumber() != answer.getNumber() ||
      (answer.getOctaves() == 0 && gradee.getOctaves() != answer.getOctaves()))
    result |= IntervalDistanceDiffers;
  return result;
}

// Whether the gradee holds no answer of its kind; incremental grading
// passes over such positions.
bool isUnanswered(const TheoryLineEntry& gradee, int kind)
{
  // Text is left on an entry when it could not be read. The student did type something, so the
  // position counts as answered and gets its feedback even in incremental grading.
  if (gradee.getText().isNotEmpty())
    return false;
  // The numbers are those GradeAnalysis takes out of the assessment type, and the two switches
  // have to agree on them.
  switch (kind)
  {
  case 1:
    // Only the first chord counts here. An entry that so far holds just a key is still passed
    // over, although isBlankRomanNumeral would not call it blank.
    return !gradee.hasChordType();
  case 2:
  case 3:
    return !gradee.hasChordType() && !hasRoot(gradee);
  case 5:
    return gradee.getInterval().isUnset();
  case 6:
    // Either half is enough to count as an answer, so an octave typed without a note name is
    // graded and reported as having no valid pitch.
    return !hasRoot(gradee) && gradee.getOctave() == -1;
  case 7:
    return !hasRoot(gradee);
  case 8:
    return gradee.getScaleDegree() == 0;
  // A kind without a check is reported as answered; GradeAnalysis then falls through its own
  // default and changes nothing.
  default:
    return false;
  }
}

void appendPart(prim::String& text, const prim::String& part)
{
  // The separator goes in front of a part, and only when text is already there, so callers may
  // leave out any part without a stray comma at either end.
  if (text.isNotEmpty())
    text << ", ";
  text << part;
}

// "key: ", "tonic: " or "mode: " by which half of the key is set.
void appendKey(prim::String& text, int tonic, int mode, const char* suffix)
{
  // A tonic of -1 and a mode of 0 mean unset. When both are unset nothing is appended, not even a
  // separator. The suffix tells the second key from the first, giving "key2: " for a pivot.
  if (tonic != -1 && mode != 0)
    appendPart(text, prim::String("key") << suffix << ": " << keyText(tonic, mode));
  else if (tonic != -1)
    appendPart(text, prim::String("tonic") << suffix << ": " << spellingName(tonic));
  else if (mode != 0)
    appendPart(text, prim::String("mode") << suffix << ": " << menc::KeyCode::modeName(mode, menc::WordsStyle));
}

// The three parts are independent, and a part whose value is 0 is left out. With the suffix "2"
// the labels read "triad2: ", "seventh2: " and "inversion2: ".
void appendChordType(prim::String& text, const menc::ChordType& chord, const char* suffix)
{
  if (chord.getTriadQuality() != 0)
    appendPart(text, prim::String("triad") << suffix << ": "
                                          << menc::chordQualityText(chord.getTriadQuality(), menc::SymbolsStyle));
  if (chord.getSeventhQuality() != 0)
    appendPart(text, prim::String("seventh") << suffix << ": "
                                            << menc::chordQualityText(chord.getSeventhQuality(), menc::SymbolsStyle));
  if (chord.getInversion() != 0)
    appendPart(text, prim::String("inversion") << suffix << ": " << inversionName(chord.getInversion(), false));
}
} // namespace

// -- Building blocks.

void deductAll(TheoryLineEntry& entry, double value)
{
  // Starts at 1 because slot 0 holds the possible points, which a deduction must not overwrite.
  for (int slot = 1; slot < PointDistribution::Slots; ++slot)
    entry.getPoints().setPointsAndErrors(slot, value);
}

// Collects one flag for each part the answer leaves at 0, for use in the difference functions. An
// answer with a triad quality but no seventh, inversion or tonicization yields StrictSeventh,
// StrictInversion and StrictTonicization together, but not StrictChordType.
int answerIgnoreFlags(const TheoryLineEntry& authority)
{
  const menc::ChordType chord = authority.getChordType();
  int flags = 0;
  if (chord.isEmpty() || chord.getTriadQuality() == 0)
    flags |= TheoryLineEntry::StrictChordType;
  if (chord.getSeventhQuality() == 0)
    flags |= TheoryLineEntry::StrictSeventh;
  if (chord.getInversion() == 0)
    flags |= TheoryLineEntry::StrictInversion;
  if (authority.getTonicization() == 0)
    flags |= TheoryLineEntry::StrictTonicization;
  return flags;
}

namespace
{
// The texts of an error code, looked up once per code and thread: grading
// makes one annotation for nearly every position it fails.
struct ErrorCodeTexts
{
  // Kept as a standard string because makeGradingAnnotation appends its bytes directly. It is the
  // form of the name made with false, while storedName is the form made with true.
  std::string name;
  prim::String storedName, label;
};

const ErrorCodeTexts& errorCodeTexts(int code)
{
  // One map per thread needs no lock. The price is that each thread looks up a code once for
  // itself.
  thread_local std::unordered_map<int, ErrorCodeTexts> known;
  auto found = known.find(code);
  if (found == known.end())
  {
    const prim::String name = norv::errorCodeName(code, false);
    found = known
                .emplace(code, ErrorCodeTexts{name.juceString().toStdString(),
                                              norv::errorCodeName(code, true), norv::errorCodeLabel(code)})
                .first;
  }
  // The reference stays good while later codes are added: an unordered_map may rehash, but it does
  // not move its elements, and nothing here erases them.
  return found->second;
}
} // namespace

menc::TheoryAnnotation makeGradingAnnotation(int code, const prim::String& message)
{
  const ErrorCodeTexts& texts = errorCodeTexts(code);
  // "Error: NAME. MESSAGE", put together once.
  std::string explanation;
  // Counted in UTF-8 bytes, not characters, because the same number is the length passed to
  // append. A character count would cut off the end of a message with non-ASCII symbols in it.
  const std::size_t messageBytes = message.juceString().getNumBytesAsUTF8();
  // The 9 is the fixed wording: 7 bytes for "Error: " and 2 for ". ". With the exact size
  // reserved, the appends below need no further allocation.
  explanation.reserve(9 + texts.name.size() + messageBytes);
  explanation.append("Error: ").append(texts.name).append(". ").append(message.utf8(), messageBytes);
  return menc::TheoryAnnotation(prim::uint16(code), norv::ErrorLevel, texts.storedName,
                                prim::String(explanation.data(), prim::count(explanation.size())), texts.label, 0, 0,
                                false);
}

// -- Wording.

void expectedBut(prim::String& message, const prim::String& text) { message << "Expected " << text << " but "; }

namespace
{
// A text that parses leaves the entry's text empty, so an empty text alone
// does not make an empty entry: one that read a key, a root or a chord
// without the part asked about holds something, just not that part.
bool holdsNothing(const TheoryLineEntry& e)
{
  // isBlankRomanNumeral looks only at the numeral's own fields, so the root, octave, interval,
  // usage and second chord are tested here as well. Leaving one out would call an entry empty that
  // holds just that part.
  return e.getText().isEmpty() && isBlankRomanNumeral(e) && e.getChordType2().getKind() == 0 && !hasRoot(e) &&
         e.getOctave() == -1 && e.getInterval().isUnset() && e.getChordUsage() == 0;
}
} // namespace

// Supplies the verb only, so the caller has to write "the entry " first. For an entry that has a
// root but no inversion, the result is "does not contain a valid inversion" and not "is empty".
void describeMissing(prim::String& message, const TheoryLineEntry& entry, const char* what)
{
  if (holdsNothing(entry))
    message << "is empty";
  else
    message << "does not contain a valid " << what;
}

// The numbers are one above the usual count, since 0 means no inversion: 1 is root position and 4
// is the third inversion. The values without a case, such as 0 and 12, give an empty string, which
// reportInversion takes to mean that none is expected.
prim::String inversionName(int inversion, bool longForm)
{
  switch (inversion)
  {
  case 1:
    return longForm ? "root position" : "Root";
  case 2:
    return longForm ? "first inversion" : "1st";
  case 3:
    return longForm ? "second inversion" : "2nd";
  case 4:
    return longForm ? "third inversion" : "3rd";
  case 5:
  case 6:
  case 7:
  case 8:
  case 9:
    // The words for 5 to 11 are the same in both forms, so the log text and the feedback show them
    // alike.
    return "illegal";
  case 10:
  case 11:
    return "underspecified";
  case 15:
    return longForm ? "wild inversion" : "*";
  default:
    return {};
  }
}

prim::String chordUsageName(int usage, bool longForm)
{
  static const char* const names[][2] = {{"cadential six-four", "Cad64"}, {"pedal six-four", "Ped64"},
                                         {"neighbor six-four", "N64"},    {"neighbor", "N"},
                                         {"incomplete neighbor", "IN"},   {"arpeggiation", "Arp"}};
  if (usage < 1 || usage > 6)
    return {};
  // Usages count from 1 and the table from 0, so usage 2 reads row 1 and gives "pedal six-four" or
  // "Ped64". The range test above keeps 0 and anything over 6 out of the table.
  return names[usage - 1][longForm ? 0 : 1];
}

prim::String describeRomanAnswer(const TheoryLineEntry& entry)
{
  prim::String text;
  if (entry.isDirect())
    text << "a direct tonicization of ";
  else if (entry.isPivot())
    text << "a pivot to ";
  else if (entry.isSecondary())
    text << "a secondary tonicization of ";
  const menc::ChordType chord = entry.getChordType();
  text << "a " << qualityText(chord);
  // Root position is taken for granted and left out; an inversion of 2 adds " in first inversion".
  if (chord.getInversion() != 1)
    text << " in " << inversionName(chord.getInversion(), true);
  const bool second = entry.isPivot() || entry.isSecondary();
  const int degree = second ? entry.getScaleDegree2() : entry.getScaleDegree();
  // The open degree needs its own wording, as in expectedDegreeName, but here it has to fit the
  // phrase "on any degree".
  if (degree == menc::AnyScaleDegree)
    text << " on any degree";
  else
    text << " on the " << degreeName(degree) << " degree";
  // An answer with a root names that root in parentheses instead of its key. A pivot names its
  // second key even when a root is set, because the key is what it leads to.
  if (!hasRoot(entry) || entry.isPivot())
  {
    // Only a pivot has a second key; any other answer is in its own key,
    // which a numeral typed without one does not carry: then no key is
    // named rather than an empty one.
    const int key = entry.isPivot() ? entry.getSecondaryKey() : entry.getKey();
    if (key != 0)
      text << " of " << menc::KeyCode::toString(key, menc::WordsStyle);
  }
  else
    text << " (" << spellingName(entry.getPitch()) << ")";
  return text;
}

// Lists only the fields that are set, in a fixed order, as in "pitch: ..., octave: 4". With
// showEmptyInput the result is never "Empty", because the input text is then shown even when it is
// blank.
prim::String TheoryLineEntryToString(const TheoryLineEntry& entry, bool showEmptyInput)
{
  prim::String text;
  appendKey(text, entry.getKeyTonic(), entry.getKeyMode(), "");
  if (entry.getPitch() != menc::NoSpelling)
    appendPart(text, prim::String("pitch: ") << spellingName(entry.getPitch()));
  if (entry.getOctave() != -1)
    appendPart(text, prim::String("octave: ") << prim::int64(entry.getOctave()));
  if (entry.getScaleDegree() != 0)
    appendPart(text, prim::String("degree: ") << degreeName(entry.getScaleDegree()));
  appendChordType(text, entry.getChordType(), "");
  if (entry.isDirect())
    appendPart(text, "direct=true");
  if (entry.isPivot())
  {
    // Both bits must be set. Testing the mask for non-zero would label every entry with just the
    // Pivot bit as reinterpreted.
    const int reinterpreted = TheoryLineEntry::Pivot | TheoryLineEntry::ReinterpretedPivot;
    appendPart(text, (entry.getTonicization() & reinterpreted) == reinterpreted ? "pivot=reinterpreted"
                                                                                  : "pivot=true");
    appendKey(text, entry.getKeyTonic2(), entry.getKeyMode2(), "2");
  }
  else if (entry.isSecondary())
    appendPart(text, "secondary=true");
  // A pivot and a secondary chord share the fields for a second degree and chord. The second key
  // above is printed for a pivot alone.
  if (entry.isPivot() || entry.isSecondary())
  {
    if (entry.getScaleDegree2() != 0)
      appendPart(text, prim::String("degree2: ") << degreeName(entry.getScaleDegree2()));
    appendChordType(text, entry.getChordType2(), "2");
  }
  if (entry.getChordFunction() != 0)
    appendPart(text, prim::String("function: ") << menc::harmonicFunctionText(entry.getChordFunction(), 0));
  if (entry.getChordUsage() != 0)
    appendPart(text, prim::String("usage: ") << chordUsageName(entry.getChordUsage(), false));
  if (entry.getMetricStress() != 0)
    appendPart(text, prim::String("stress: ") << prim::int64(entry.getMetricStress()));
  if (entry.getText().isNotEmpty())
    appendPart(text, prim::String("inputText: '") << entry.getText() << "'");
  else if (showEmptyInput)
    appendPart(text, "inputText: ''");
  return text.isEmpty() ? prim::String("Empty") : text;
}

// -- Field reports.

void reportChordQuality(TheoryLineEntry& gradee, const TheoryLineEntry& authority, const PointDistribution& points)
{
  if (!categoryOn(points, QualitySlot))
    return;
  prim::String message;
  // An answer that names a key alone asks for no chord.
  const prim::String expected = qualityText(authority.getChordType());
  // The message has three possible endings: the entry's own quality, "is empty", or "does not
  // contain a valid chord quality". The opening depends on the answer alone, so each one can
  // follow either opening.
  if (expected.isEmpty())
    message << "No chord quality is expected but ";
  else
    expectedBut(message, expected);
  message << "the entry ";
  if (gradee.getChordType().isDefined())
    message << "is " << qualityText(gradee.getChordType());
  else
    describeMissing(message, gradee, "chord quality");
  reportField(gradee, points, QualitySlot, norv::IncorrectChordQuality, message << ".");
}

void reportInversion(TheoryLineEntry& gradee, const TheoryLineEntry& authority, const PointDistribution& points)
{
  if (!categoryOn(points, InversionSlot))
    return;
  prim::String message;
  const prim::String expected = inversionName(authority.getChordType().getInversion(), true);
  if (expected.isEmpty())
    message << "No inversion is expected but ";
  else
    expectedBut(message, expected);
  message << "the entry ";
  const menc::ChordType chord = gradee.getChordType();
  const int inversion = chord.getInversion();
  // Only 1 to 4 are real inversions. The other non-zero values mean that something was given that
  // does not fit the chord, which is worded below; 0 means nothing was given at all.
  if (inversion >= 1 && inversion <= 4)
    message << "is " << inversionName(inversion, true);
  else if (inversion != 0)
  {
    // An inversion of 10 on a triad gives "is underspecified for a triad", and one of 7 gives "is
    // incompatible for a triad".
    message << "is " << (inversion == 10 || inversion == 11 ? "underspecified" : "incompatible") << " for ";
    // A four-note chord that is not a seventh chord is taken to be an augmented sixth, so a new
    // kind of four-note chord would need its own words here.
    if (chord.isFourNoteChord())
      message << (chord.isSeventhChord() ? "a seventh chord" : "an augmented sixth");
    else
      message << "a triad";
  }
  else
    describeMissing(message, gradee, "inversion");
  reportField(gradee, points, InversionSlot, norv::IncorrectInversion, message << ".");
}

void reportRomanDegree(TheoryLineEntry& gradee, const TheoryLineEntry& authority, const PointDistribution& points)
{
  if (!categoryOn(points, DegreeSlot))
    return;
  prim::String message;
  expectedBut(message, expectedDegreeName(authority.getScaleDegree()));
  message << "the entry ";
  // A degree of 0 means unset, so the sentence falls back on describeMissing instead of ending
  // after "is".
  if (gradee.getScaleDegree() != 0)
    message << "is " << degreeName(gradee.getScaleDegree());
  else
    describeMissing(message, gradee, "scale degree");
  reportField(gradee, points, DegreeSlot, norv::IncorrectRoot, message << ".");
}

void reportKey(TheoryLineEntry& gradee, const TheoryLineEntry& authority, const PointDistribution& points)
{
  if (!categoryOn(points, KeySlot))
    return;
  prim::String message;
  // Called for two mistakes: a direct answer whose key is missing or different in the entry, and
  // an entry that is direct when the answer is not. The second case has no answer key to name.
  if (authority.isDirect())
  {
    expectedBut(message, keyText(authority.getKeyTonic(), authority.getKeyMode()));
    message << "the entry ";
    if (gradee.isDirect())
      message << "is " << keyText(gradee.getKeyTonic(), gradee.getKeyMode());
    else
      describeMissing(message, gradee, "key");
  }
  else
    message << "no key is expected";
  reportField(gradee, points, KeySlot, norv::IncorrectKey, message << ".");
}

namespace
{
// Only an open answer degree reports an entry whose second degree is
// missing; its empty name would leave the sentence with a gap.
void describeSecondDegree(prim::String& message, const TheoryLineEntry& gradee)
{
  if (gradee.getScaleDegree2() != 0)
    message << "is " << degreeName(gradee.getScaleDegree2());
  else
    message << "does not contain a valid second degree";
}
} // namespace

// The number which selects the finding: 1 is the target's quality, 4 its inversion, 2 its degree,
// 0 a missing target, and any other value, -1 in practice, a secondary chord nobody asked for. All
// share one slot, so several findings on a chord deduct once.
void reportSecondary(TheoryLineEntry& gradee, const TheoryLineEntry& authority, const PointDistribution& points,
                     int which)
{
  if (!categoryOn(points, SecondarySlot))
    return;
  prim::String message;
  switch (which)
  {
  case 1:
    message << "Expected secondary chord's target to be " << qualityText(authority.getChordType2())
            << " but the entry is " << qualityText(gradee.getChordType2());
    break;
  case 4:
    message << "Expected secondary chord's target inversion to be "
            << inversionName(authority.getChordType2().getInversion(), true) << " but the entry is "
            << secondInversionName(gradee.getChordType2().getInversion());
    break;
  case 2:
    message << "Expected secondary chord's target to be " << expectedDegreeName(authority.getScaleDegree2())
            << " but the entry ";
    describeSecondDegree(message, gradee);
    break;
  case 0:
    // Leftover text, or a secondary mark without a target, shows that the student tried, so the
    // wording changes from no target to no valid target.
    message << "Expected secondary chord " << authority.getRomanNumeralText() << " but the entry "
            << (gradee.getText().isEmpty() && !gradee.isSecondary() ? "does not contain a secondary target"
                                                                     : "does not contain a valid secondary target");
    break;
  default:
    message << "a secondary chord is not expected";
    break;
  }
  reportField(gradee, points, SecondarySlot, norv::IncorrectTonicization, message << ".");
}

// Uses the same numbers as reportSecondary, with 8 added for the second key. It has a slot of its
// own, but its annotations carry the same error code as those for secondary chords.
void reportPivot(TheoryLineEntry& gradee, const TheoryLineEntry& authority, const PointDistribution& points,
                 int which)
{
  if (!categoryOn(points, PivotSlot))
    return;
  prim::String message;
  switch (which)
  {
  case 8:
    message << "Expected pivot's right-side key to be " << keyText(authority.getKeyTonic2(), authority.getKeyMode2())
            << " but the entry is " << keyText(gradee.getKeyTonic2(), gradee.getKeyMode2());
    break;
  case 1:
    message << "Expected pivot's right-side chord to be " << qualityText(authority.getChordType2())
            << " but the entry is " << qualityText(gradee.getChordType2());
    break;
  case 4:
    message << "Expected pivot's right-side inversion to be "
            << inversionName(authority.getChordType2().getInversion(), true) << " but the entry is "
            << secondInversionName(gradee.getChordType2().getInversion());
    break;
  case 2:
    message << "Expected pivot's right-side roman degree to be " << expectedDegreeName(authority.getScaleDegree2())
            << " but the entry ";
    describeSecondDegree(message, gradee);
    break;
  case 0:
    // As for secondary chords, "does not contain a pivot" is kept for an entry with no unread text
    // and no pivot mark.
    message << "Expected pivot chord " << authority.getRomanNumeralText() << " but the entry "
            << (gradee.getText().isEmpty() && !gradee.isPivot() ? "does not contain a pivot"
                                                                 : "does not contain a valid pivot chord");
    break;
  default:
    message << "a pivot chord is not expected";
    break;
  }
  reportField(gradee, points, PivotSlot, norv::IncorrectTonicization, message << ".");
}

void reportChordUsage(TheoryLineEntry& gradee, const TheoryLineEntry& authority, const PointDistribution& points)
{
  if (!categoryOn(points, UsageSlot))
    return;
  prim::String message;
  if (authority.getChordUsage() != 0)
    expectedBut(message, chordUsageName(authority.getChordUsage(), true));
  else
    message << "No chord usage is expected but ";
  message << "the entry ";
  // The caller reports only usages that differ, so when the entry has none the answer must have
  // one, and naming the answer's usage here leaves no gap.
  if (gradee.getChordUsage() != 0)
    message << "is " << chordUsageName(gradee.getChordUsage(), true);
  else
    message << "is not " << chordUsageName(authority.getChordUsage(), true);
  reportField(gradee, points, UsageSlot, norv::IncorrectChordUsage, message << ".");
}

void reportChordRoot(TheoryLineEntry& gradee, const TheoryLineEntry& authority, const PointDistribution& points,
                     bool isChordSymbol)
{
  if (!categoryOn(points, DegreeSlot))
    return;
  prim::String message;
  // For a chord type answer the caller comes here only when the entry has a root, so its spelling
  // can be named without a test. A chord symbol answer may find the root missing as well as wrong.
  if (isChordSymbol)
  {
    expectedBut(message, spellingName(authority.getPitch()));
    message << "the entry ";
    if (hasRoot(gradee))
      message << "is " << spellingName(gradee.getPitch());
    else
      describeMissing(message, gradee, "chord root");
  }
  else
    message << "no chord root is expected but the entry contains " << spellingName(gradee.getPitch());
  reportField(gradee, points, DegreeSlot, norv::IncorrectRoot2, message << ".");
}

void reportIntervalQuality(TheoryLineEntry& gradee, const TheoryLineEntry& authority,
                           const PointDistribution& points)
{
  if (!categoryOn(points, QualitySlot))
    return;
  prim::String message;
  // The whole interval is named, not just its quality, so that the student sees the quality
  // together with the distance it belongs to.
  expectedBut(message, intervalName(authority.getInterval()));
  message << "the entry ";
  if (gradee.getInterval().getQuality() == menc::UndeterminedQuality)
    describeMissing(message, gradee, "interval quality");
  else
    message << "is " << intervalName(gradee.getInterval());
  reportField(gradee, points, QualitySlot, norv::IncorrectIntervalQuality, message << ".");
}

void reportIntervalDistance(TheoryLineEntry& gradee, const TheoryLineEntry& authority,
                            const PointDistribution& points)
{
  // The inversion category stands for distance in interval answers; testing another slot here
  // would switch the report on and off with the wrong setting.
  if (!categoryOn(points, InversionSlot))
    return;
  prim::String message;
  expectedBut(message, intervalName(authority.getInterval()));
  message << "the entry ";
  if (gradee.getInterval().getNumber() == 0)
    describeMissing(message, gradee, "interval distance");
  else
    message << "is " << intervalName(gradee.getInterval());
  reportField(gradee, points, InversionSlot, norv::IncorrectIntervalDistance, message << ".");
}

// -- Checks by answer kind.

void checkRomanNumeralAnswer(TheoryLineEntry& gradee, const TheoryLineEntry& authority,
                             const PointDistribution& points, bool composing)
{
  const int flags = answerIgnoreFlags(authority);
  // Done before the blank test, since failItem fills only the slots after the first and leaves the
  // possible points to this call.
  copyPointsPossible(gradee, points);
  // A blank entry gets one annotation and loses the whole item. Without this return, the field
  // checks below would add a separate complaint for each missing part.
  if (isBlankRomanNumeral(gradee))
  {
    prim::String message;
    expectedBut(message, describeRomanAnswer(authority));
    message << "the entry ";
    describeMissing(message, gradee, "roman numeral");
    failItem(gradee, points, norv::UnidentifiedChord, message << ".");
    return;
  }

  // The result is a set of bits, so quality and inversion are tested one after the other and a
  // single chord can be reported for both.
  const int chordDifference = menc::ChordType::difference(gradee.getChordType(), authority.getChordType(), flags);
  if (chordDifference & TheoryLineEntry::ChordQualityDiffers)
    reportChordQuality(gradee, authority, points);
  if (chordDifference & TheoryLineEntry::InversionDiffers)
    reportInversion(gradee, authority, points);
  if (TheoryLineEntry::scaleDegreeDifference(gradee.getScaleDegree(), authority.getScaleDegree(), flags))
    reportRomanDegree(gradee, authority, points);
  // A composition is judged on its chords only.
  if (composing)
    return;

  // The key counts only when the answer or the entry is direct. If neither is, the keys are not
  // compared, even when the two entries carry different ones.
  if (authority.isDirect())
  {
    if (!gradee.isDirect() || TheoryLineEntry::keyDifference(gradee.getKeyTonic(), gradee.getKeyMode(),
                                                              authority.getKeyTonic(), authority.getKeyMode(), 0))
      reportKey(gradee, authority, points);
  }
  else if (gradee.isDirect())
    reportKey(gradee, authority, points);

  // "V/" marks an applied chord without naming its target: that is a
  // missing target, not a target of no quality on no degree.
  const bool gradeeTargetMissing =
      gradee.isSecondary() && gradee.getScaleDegree2() == 0 && gradee.getChordType2().getKind() == 0;
  // There are four cases. Both have a target: compare its parts. Only the answer has one, or the
  // entry's is missing: report 0. Only the entry is secondary: report -1. Neither is: nothing.
  if (authority.isSecondary() && gradee.isSecondary() && !gradeeTargetMissing)
  {
    // The target is compared with no flags, unlike the chord itself, whose flags come from the
    // parts the answer leaves unset.
    const int d = menc::ChordType::difference(gradee.getChordType2(), authority.getChordType2(), 0);
    if (d & TheoryLineEntry::ChordQualityDiffers)
      reportSecondary(gradee, authority, points, 1);
    if (d & TheoryLineEntry::InversionDiffers)
      reportSecondary(gradee, authority, points, 4);
    if (TheoryLineEntry::scaleDegreeDifference(gradee.getScaleDegree2(), authority.getScaleDegree2(), 0))
      reportSecondary(gradee, authority, points, 2);
  }
  else if (authority.isSecondary())
    reportSecondary(gradee, authority, points, 0);
  else if (gradee.isSecondary())
    reportSecondary(gradee, authority, points, -1);

  // "C:I=G:" names the second key without the chord read in it.
  const bool gradeePivotChordMissing = gradee.isPivot() && gradee.getScaleDegree2() == 0;
  // The same four cases as for secondary chords, with the second key as one more part to compare.
  // A missing second chord leads to report 0, so the student is told once that the pivot is not
  // valid, and not once for each part.
  if (authority.isPivot() && gradee.isPivot() && !gradeePivotChordMissing)
  {
    if (TheoryLineEntry::keyDifference(gradee.getKeyTonic2(), gradee.getKeyMode2(), authority.getKeyTonic2(),
                                       authority.getKeyMode2(), 0))
      reportPivot(gradee, authority, points, 8);
    if (TheoryLineEntry::scaleDegreeDifference(gradee.getScaleDegree2(), authority.getScaleDegree2(), 0))
      reportPivot(gradee, authority, points, 2);
    // If the second chord is undefined, its quality and inversion have nothing to be compared
    // with, so the entry is judged on its second key and degree.
    if (gradee.getChordType2().isDefined())
    {
      const int d = menc::ChordType::difference(gradee.getChordType2(), authority.getChordType2(), flags);
      if (d & TheoryLineEntry::ChordQualityDiffers)
        reportPivot(gradee, authority, points, 1);
      if (d & TheoryLineEntry::InversionDiffers)
        reportPivot(gradee, authority, points, 4);
    }
  }
  else if (authority.isPivot())
    reportPivot(gradee, authority, points, 0);
  else if (gradee.isPivot())
    reportPivot(gradee, authority, points, -1);

  const int answerUsage = authority.getChordUsage();
  // A usage that the answer does not ask for is reported too, not just one that is missing or
  // different.
  if (answerUsage != 0 ? gradee.getChordUsage() != answerUsage : gradee.getChordUsage() != 0)
    reportChordUsage(gradee, authority, points);
}

void checkChordSymbolAnswer(TheoryLineEntry& gradee, const TheoryLineEntry& authority,
                            const PointDistribution& points, bool isChordSymbol, bool)
{
  copyPointsPossible(gradee, points);
  const int flags = answerIgnoreFlags(authority);
  // A chord or a root alone is enough to go on to the separate checks, so a student with the right
  // root and no chord loses the quality category and not the whole item.
  if (!gradee.hasChordType() && !hasRoot(gradee))
  {
    prim::String message;
    expectedBut(message, isChordSymbol ? menc::entryChordSymbolText(authority, true)
                                       : menc::entryChordTypeText(authority, true));
    message << "the entry ";
    describeMissing(message, gradee, isChordSymbol ? "chord symbol" : "chord type");
    failItem(gradee, points, norv::UnidentifiedChord, message << ".");
    return;
  }
  const int d = menc::ChordType::difference(gradee.getChordType(), authority.getChordType(), flags);
  if (d & TheoryLineEntry::ChordQualityDiffers)
    reportChordQuality(gradee, authority, points);
  if (d & TheoryLineEntry::InversionDiffers)
    reportInversion(gradee, authority, points);
  // A chord symbol is compared by root. A chord type has no root, so there any root at all is the
  // mistake, whatever its spelling.
  if (isChordSymbol ? rootsDiffer(gradee, authority) : hasRoot(gradee))
    reportChordRoot(gradee, authority, points, isChordSymbol);
}

void checkIntervalAnswer(TheoryLineEntry& gradee, const TheoryLineEntry& authority, const PointDistribution& points,
                         bool)
{
  copyPointsPossible(gradee, points);
  const prim::String answerText = intervalName(authority.getInterval());
  const menc::Interval interval = gradee.getInterval();
  if (interval.isUnset())
  {
    prim::String message;
    expectedBut(message, answerText);
    message << "the entry ";
    describeMissing(message, gradee, "interval");
    failItem(gradee, points, norv::UnidentifiedInterval, message << ".");
    return;
  }
  // Looks at the entry alone, before the answer comes into it. A quality that cannot go with its
  // distance, such as a perfect third, names no interval, so it fails the item instead of being
  // scored as one wrong part.
  if (!menc::isIntervalQualityCompatible(interval.getQuality(), interval.getNumber()))
  {
    prim::String message;
    expectedBut(message, answerText);
    message << "the quality " << menc::intervalQualityText(interval.getQuality(), menc::WordsStyle)
            << " is incompatible with the distance.";
    failItem(gradee, points, norv::UnidentifiedInterval, message);
    return;
  }
  // The value is 0, 512, 1024 or 1536. Both parts wrong fails the item, one part wrong costs only
  // its own category, and 0 leaves the entry with nothing but its possible points.
  const int d = intervalDifference(interval, authority.getInterval());
  if (d == (IntervalQualityDiffers | IntervalDistanceDiffers))
  {
    prim::String message;
    expectedBut(message, answerText);
    message << "the entry is " << intervalName(interval) << ".";
    failItem(gradee, points, norv::IncorrectInterval, message);
  }
  else if (d == IntervalQualityDiffers)
    reportIntervalQuality(gradee, authority, points);
  else if (d == IntervalDistanceDiffers)
    reportIntervalDistance(gradee, authority, points);
}

void checkPitchAnswer(TheoryLineEntry& gradee, const TheoryLineEntry& authority, const PointDistribution& points,
                      bool withOctave, bool composing)
{
  copyPointsPossible(gradee, points);
  // Pitch answers have no categories of their own: any mistake fails the whole item, and the code
  // depends only on whether an octave is asked for.
  const int code = withOctave ? norv::IncorrectNote : norv::IncorrectPitchClass;
  const prim::String answerText = menc::entryPitchText(authority, withOctave);
  prim::String message;
  if (!hasRoot(gradee))
  {
    expectedBut(message, answerText);
    message << "the entry ";
    describeMissing(message, gradee, withOctave ? "pitch" : "pitch class");
    // A pitch class typed with its octave (or the reverse) is a note, which
    // tells the student what went wrong.
    menc::TheoryLineEntry note;
    prim::String ignored;
    // The text is read again into a scratch entry, so the student's own entry stays as it was. The
    // note is mentioned only if the parser succeeds and also sets a pitch.
    if (menc::SymbolParsers::parsePitch(note, gradee.getText(), true, 0, ignored) && hasRoot(note))
    {
      const prim::String noteText = menc::entryPitchText(note, note.getOctave() != -1);
      message << " (" << noteText << " is a note)";
      prim::console << "HERE: '" << noteText << "'\n";
    }
    message << ".";
  }
  else if ((withOctave && gradee.getOctave() == -1) || (!withOctave && !composing && gradee.getOctave() != -1))
  {
    // With an octave asked for, a missing one is the mistake; for a pitch class it is an extra
    // one, except in a composition, where written notes may carry their octave. This is settled
    // before the pitches are compared, so an entry with both faults hears about the octave.
    expectedBut(message, answerText);
    message << "the entry " << (withOctave ? "is missing" : "includes") << " an octave.";
  }
  else if (gradee.getPitch() != authority.getPitch() || (withOctave && gradee.getOctave() != authority.getOctave()))
  {
    expectedBut(message, answerText);
    message << "the entry is " << menc::entryPitchText(gradee, withOctave) << ".";
  }
  else
    return;
  // The wrong cases above all end here with their message complete; a correct entry has already
  // returned.
  failItem(gradee, points, code, message);
}

void checkScaleDegreeAnswer(TheoryLineEntry& gradee, const TheoryLineEntry& authority,
                            const PointDistribution& points, bool)
{
  copyPointsPossible(gradee, points);
  const prim::String answerText = menc::entryScaleDegreeText(authority);
  const int degree = gradee.getScaleDegree();
  // A degree code can be set and still have no step number, so the step is checked apart from the
  // test for 0 below.
  const int step = menc::scaleDegreeNumber(degree);
  prim::String message;
  // The opening is written before the entry is judged. For a correct degree the function returns
  // and the unfinished message is dropped.
  expectedBut(message, answerText);
  if (degree == 0)
  {
    message << "the entry ";
    describeMissing(message, gradee, "scale degree");
    message << ".";
  }
  else if (step < 1 || step > 7)
    message << (step == 0 ? "the scale degree number is missing." : "does not contain a valid step.");
  else if (TheoryLineEntry::scaleDegreeDifference(prim::uint16(degree), authority.getScaleDegree(), 0))
    message << "the entry is " << menc::entryScaleDegreeText(gradee) << ".";
  else
    return;
  // A scale degree is right or wrong as a whole, so there is one code and no deduction by
  // category.
  failItem(gradee, points, norv::IncorrectScaleDegree, message);
}

// -- Grading one position.

bool GradeAnalysis(TheoryLineEntry& gradee, const TheoryLineEntry& authority, int assessmentType,
                   const PointDistribution& points, bool composing, bool incrementalGrading)
{
  // An entry already marked as missing or unidentified in a composition is not compared again,
  // which would add a second annotation for the same problem. It still counts as graded.
  if (composing)
    for (int code : {norv::MissingAnswer, norv::UnidentifiedChord, norv::UnidentifiedInterval})
      if (gradee.hasAnnotationWithCode(prim::uint16(code)))
        return true;
  // The kind is the second hexadecimal digit of the type: 0x25 gives 2, a chord symbol, and 0x60
  // gives 6, a pitch with octave. The lowest four bits are ignored here.
  const int kind = (assessmentType >> 4) & 0xF;
  // The only way to get false, which means that the position was passed over. It comes before the
  // checks, so the entry's points and annotations are left untouched.
  if (incrementalGrading && isUnanswered(gradee, kind))
    return false;
  switch (kind)
  {
  case 1:
    checkRomanNumeralAnswer(gradee, authority, points, composing);
    break;
  case 2:
  case 3:
    checkChordSymbolAnswer(gradee, authority, points, kind == 2, composing);
    break;
  case 5:
    checkIntervalAnswer(gradee, authority, points, composing);
    break;
  case 6:
  case 7:
    checkPitchAnswer(gradee, authority, points, kind == 6, composing);
    break;
  case 8:
    checkScaleDegreeAnswer(gradee, authority, points, composing);
    break;
  default:
    break;
  }
  return true;
}

// -- Composition deductions.

void compositionDeductions(TheoryLineEntry& gradee, const TheoryLineEntry&, const PointDistribution& points)
{
  // Works from the annotations already on the entry, so those that judge the voice leading must be
  // added before this is called. The answer is not used.
  copyPointsPossible(gradee, points);
  // An unidentified chord costs the whole item and skips the categories, whose smaller deductions
  // would otherwise overwrite the full one in their slots.
  if (gradee.hasAnnotationWithCode(norv::UnidentifiedChord))
  {
    deductAll(gradee, -points.getPointsAndErrors(PointsSlot));
    return;
  }
  struct Category
  {
    int slot;
    // Says how many of the six places in codes are in use. The rest are filled with 0 and must not
    // be looked up, so a code added to a row needs its count raised too.
    int count;
    int codes[6];
  };
  // Codes 974 and 523 belong to two categories and deduct in both.
  static const Category categories[] = {{ParallelMotionSlot, 6, {513, 514, 515, 524, 525, 526}},
                                        {DirectMotionSlot, 3, {516, 517, 518}},
                                        {MelodicIntervalsSlot, 3, {519, 520, 523}},
                                        {VoiceSpacingSlot, 2, {360, 359}},
                                        {VoiceOverlapSlot, 2, {358, 357}},
                                        {DoublingSlot, 4, {974, 975, 977, 979}},
                                        {ResolutionsSlot, 4, {974, 521, 523, 527}}};
  // An entry with code 523 is charged under both melodic intervals and resolutions. One with 513
  // and 514 is charged once under parallel motion, because the search of a row ends at its first
  // match.
  for (const Category& category : categories)
    for (int i = 0; i < category.count; ++i)
      if (gradee.hasAnnotationWithCode(prim::uint16(category.codes[i])))
      {
        // The category's value is copied without asking whether it is negative, unlike in
        // reportField, and no annotation is added, since the one that was found already explains
        // the deduction.
        gradee.getPoints().setPointsAndErrors(category.slot, points.getPointsAndErrors(category.slot));
        break;
      }
}

void chordCompositionDeductions(TheoryLineEntry& gradee, const TheoryLineEntry&, const PointDistribution& points)
{
  copyPointsPossible(gradee, points);
  // Chords composed on their own have no voice-leading categories: either the chord was
  // unidentified and the item is lost, or only the possible points are set.
  if (gradee.hasAnnotationWithCode(norv::UnidentifiedChord))
    deductAll(gradee, -points.getPointsAndErrors(PointsSlot));
}

void intervalCompositionDeductions(TheoryLineEntry& gradee, const TheoryLineEntry&, const PointDistribution& points)
{
  copyPointsPossible(gradee, points);
  // The interval counterpart, which looks for the interval code instead. An unidentified chord
  // code on the entry has no effect here.
  if (gradee.hasAnnotationWithCode(norv::UnidentifiedInterval))
    deductAll(gradee, -points.getPointsAndErrors(PointsSlot));
}
