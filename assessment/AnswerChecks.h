#pragma once
// Answer checking: one student entry (the gradee) compared with its answer
// (the authority) for the answer kind of an assessment. Every check writes
// the points possible and the deductions into the gradee's own point record
// and adds one error annotation per finding, worded for the student. The
// checks read the flow's points and the document's incremental-grading flag
// from their caller, so they run without a document.
#include "rubric/PointDistribution.h"
#include "primitives/String.h"
#include "tonal/TheoryAnnotation.h"
#include "tonal/TheoryLineEntry.h"

// -- Grading one position.

// True when the position counts as a graded item, false when incremental
// grading skips it (the gradee is unanswered for its kind). In a
// composition an entry the engine already marked as unidentified or missing
// counts as it stands. An answer kind without a check counts uncompared.
bool GradeAnalysis(menc::TheoryLineEntry& gradee, const menc::TheoryLineEntry& authority, int assessmentType,
                   const PointDistribution& points, bool composing, bool incrementalGrading);

// The checks by answer kind.
void checkRomanNumeralAnswer(menc::TheoryLineEntry& gradee, const menc::TheoryLineEntry& authority,
                             const PointDistribution& points, bool composing);
void checkChordSymbolAnswer(menc::TheoryLineEntry& gradee, const menc::TheoryLineEntry& authority,
                            const PointDistribution& points, bool isChordSymbol, bool composing);
void checkIntervalAnswer(menc::TheoryLineEntry& gradee, const menc::TheoryLineEntry& authority,
                         const PointDistribution& points, bool composing);
void checkPitchAnswer(menc::TheoryLineEntry& gradee, const menc::TheoryLineEntry& authority,
                      const PointDistribution& points, bool withOctave, bool composing);
void checkScaleDegreeAnswer(menc::TheoryLineEntry& gradee, const menc::TheoryLineEntry& authority,
                            const PointDistribution& points, bool composing);

// -- Field reports. Each does nothing when the flow's slot of its category
// is 0 or positive (switched off); otherwise it copies that slot into the
// gradee and adds its annotation, so a category deducts once per position.
void reportChordQuality(menc::TheoryLineEntry& gradee, const menc::TheoryLineEntry& authority,
                        const PointDistribution& points);
void reportInversion(menc::TheoryLineEntry& gradee, const menc::TheoryLineEntry& authority,
                     const PointDistribution& points);
void reportRomanDegree(menc::TheoryLineEntry& gradee, const menc::TheoryLineEntry& authority,
                       const PointDistribution& points);
void reportKey(menc::TheoryLineEntry& gradee, const menc::TheoryLineEntry& authority, const PointDistribution& points);
// Cases: 1 target quality, 4 target inversion, 2 target degree, 0 secondary
// missing, -1 secondary not expected.
void reportSecondary(menc::TheoryLineEntry& gradee, const menc::TheoryLineEntry& authority,
                     const PointDistribution& points, int which);
// Cases: 8 second key, 1 chord, 4 inversion, 2 degree, 0 pivot missing,
// -1 pivot not expected.
void reportPivot(menc::TheoryLineEntry& gradee, const menc::TheoryLineEntry& authority,
                 const PointDistribution& points, int which);
void reportChordUsage(menc::TheoryLineEntry& gradee, const menc::TheoryLineEntry& authority,
                      const PointDistribution& points);
void reportChordRoot(menc::TheoryLineEntry& gradee, const menc::TheoryLineEntry& authority,
                     const PointDistribution& points, bool isChordSymbol);
void reportIntervalQuality(menc::TheoryLineEntry& gradee, const menc::TheoryLineEntry& authority,
                           const PointDistribution& points);
void reportIntervalDistance(menc::TheoryLineEntry& gradee, const menc::TheoryLineEntry& authority,
                            const PointDistribution& points);

// -- Deductions of a graded composition position, from the findings the
// engine left on its reading of the student's notes.
void compositionDeductions(menc::TheoryLineEntry& gradee, const menc::TheoryLineEntry& authority,
                           const PointDistribution& points);
void chordCompositionDeductions(menc::TheoryLineEntry& gradee, const menc::TheoryLineEntry& authority,
                                const PointDistribution& points);
void intervalCompositionDeductions(menc::TheoryLineEntry& gradee, const menc::TheoryLineEntry& authority,
                                   const PointDistribution& points);

// -- Building blocks.

// Slots 1 to 15 of the entry's points set to the value.
void deductAll(menc::TheoryLineEntry& entry, double value);
// The strictness flags of an answer: every part it leaves unset must stay
// unset in the entry (0x40 chord type or triad quality, 0x80 seventh,
// 0x100 inversion, 0x1000 tonicization).
int answerIgnoreFlags(const menc::TheoryLineEntry& authority);
// An error finding of a check: level 4, no voices, the code's name and
// label, and "Error: " + the name on one line + ". " + the message.
menc::TheoryAnnotation makeGradingAnnotation(int code, const prim::String& message);

// -- Wording.

// Appends "Expected " + text + " but ".
void expectedBut(prim::String& message, const prim::String& text);
// Appends "is empty" for an entry without text, else "does not contain a
// valid " + what.
void describeMissing(prim::String& message, const menc::TheoryLineEntry& entry, const char* what);
// "root position" / "Root" .. "third inversion" / "3rd", "illegal" for
// 5-9, "underspecified" for 10 and 11, "wild inversion" / "*" for 15, else "".
prim::String inversionName(int inversion, bool longForm);
// "cadential six-four" / "Cad64" .. "arpeggiation" / "Arp"; "" for any
// other usage.
prim::String chordUsageName(int usage, bool longForm);
// What a Roman-numeral answer asks for, in words: "a major triad in first
// inversion on the dominant degree (G)".
prim::String describeRomanAnswer(const menc::TheoryLineEntry& entry);

// Every field of the entry that is set, on one line for diagnostics
// ("key: C-major, degree: dominant, triad: M, inversion: Root"); "Empty"
// when none is. An empty input text is shown only when asked.
prim::String TheoryLineEntryToString(const menc::TheoryLineEntry& entry, bool showEmptyInput);
