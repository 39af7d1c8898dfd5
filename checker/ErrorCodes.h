#pragma once
// The error codes of the engine's findings with their long names, short
// labels and explanation sentences. The code alone decides the name, the
// label and which explanation is written; the part-writing checks record
// findings through AnalysisContext::addError, which fills in all three.
#include "primitives/String.h"
#include "primitives/Types.h"
#include "tonal/TheoryAnnotation.h"

namespace norv
{
class AnalysisContext;
class Sonority;

enum ErrorCode : prim::uint16
{
  // Voicing (group 0x100).
  VoiceCrossing = 357,
  VoiceOverlap = 358,
  VoiceRange = 359, // no check records it
  VoiceSpacing = 360,
  // Voice leading (group 0x200).
  ParallelOctaves = 513,
  ParallelFifths = 514,
  ParallelUnisons = 515,
  DirectOctaves = 516,
  DirectFifths = 517,
  DirectUnisons = 518,
  DiminishedInterval = 519,
  AugmentedInterval = 520,
  UnresolvedSeventh = 521,
  NeapolitanMotion = 522,
  AugmentedSixthMotion = 523,
  ContraryOctaves = 524,
  ContraryFifths = 525,
  ContraryUnisons = 526,
  UnresolvedLeadingTone = 527,
  // Chord members and doubling (group 0x300).
  UnidentifiedChord = 969,
  MissingRoot = 970,
  MissingThird = 971,
  MissingFifth = 972, // no check records it
  MissingSeventh = 973,
  DoubledLeadingTone = 974,
  DoubledSeventh = 975,
  AtypicalNeapolitan = 976,
  AtypicalAugmentedSixth = 977,
  NeapolitanDoubling = 978,
  AugmentedSixthDoubling = 979,
  // Answer checking (group 0x500), recorded by the answer checks and grading.
  IncorrectKey = 1325,
  IncorrectChordQuality = 1326,
  IncorrectInversion = 1327,
  IncorrectRoot = 1328,
  IncorrectTonicization = 1329,
  IncorrectRoot2 = 1330,
  IncorrectChordFunction = 1331,
  IncorrectChordUsage = 1332,
  IncorrectIntervalQuality = 1333,
  IncorrectIntervalDistance = 1334,
  UnidentifiedInterval = 1335,
  MissingAnswer = 1336,
  IncorrectInterval = 1337,
  IncorrectNote = 1338,
  IncorrectPitchClass = 1339,
  IncorrectScaleDegree = 1340
};

// Levels of a finding.
enum FindingLevel : prim::uint16
{
  CommentLevel = 1,
  RemarkLevel = 2,
  WarningLevel = 3,
  ErrorLevel = 4
};

// Octaves, fifths and unisons in parallel, direct or contrary motion: the
// findings between two voices that both move.
bool isVoicePairMotion(int code);

// The long name ("Parallel\nFifths"); with keepLineBreaks false the line
// break becomes a blank. "<<No Label>>" for a code outside the table.
prim::String errorCodeName(int code, bool keepLineBreaks);
// The short label ("||5"); "<NoLbl>" for a code outside the table.
prim::String errorCodeLabel(int code);

// The explanation of a finding recorded on the sonority: the builder of its
// code, or "Sorry, no explanation for " and the name.
prim::String errorCodeExplanation(const AnalysisContext& context, const menc::TheoryAnnotation& annotation,
                                  const Sonority& sonority);

// The builders. data1 and data2 are voice A and voice B (or a case number,
// for the chromatic chords); the sonority is the one the finding is recorded
// on, the earlier of the two for a voice-leading finding.
prim::String explainVoiceCrossing(const AnalysisContext& context, const menc::TheoryAnnotation& annotation,
                                  const Sonority& sonority);
prim::String explainSpacing(const AnalysisContext& context, const menc::TheoryAnnotation& annotation,
                            const Sonority& sonority);
prim::String explainParallels(const AnalysisContext& context, const menc::TheoryAnnotation& annotation,
                              const Sonority& sonority);
prim::String explainMelodic(const AnalysisContext& context, const menc::TheoryAnnotation& annotation,
                            const Sonority& sonority);
prim::String explainLeadingTone(const AnalysisContext& context, const menc::TheoryAnnotation& annotation,
                                const Sonority& sonority);
prim::String explainChord(const menc::TheoryAnnotation& annotation, const Sonority& sonority);
prim::String explainChromaticChord(const menc::TheoryAnnotation& annotation);
} // namespace norv
