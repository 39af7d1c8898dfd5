#pragma once
// The node that carries the analysis of one sonority. It hangs from the
// sonority's island (TokenLink) and holds three layers: the engine's result,
// the teacher's override and the student's entry. The author layer, the
// answer, is the override when it holds anything and the engine's otherwise.
#include "graph/MusicNode.h"
#include "tonal/NonHarmonicToneCode.h"
#include "tonal/TheoryLineEntry.h"

namespace graph
{
class AnalysisToken : public Token
{
public:
  menc::TheoryLineEntry automaticAnalysis; // the engine layer
  menc::TheoryLineEntry overrideAnalysis;  // the teacher's answer where it departs from the engine
  menc::TheoryLineEntry studentAnalysis;   // the student's entry
  // The notes of the sonority, voice by voice, as the last analysis left
  // them; not owned.
  prim::Array<NoteNode*> noteNodes;
  // The non-harmonic-tone code of each of those notes; not stored.
  juce::Array<menc::NonHarmonicToneCode> toneCodes;
  bool analysisLocked = false;
  bool sonorityLocked = false;
  // False is derived mode: the student layer is not separate and grading
  // reads the author layer.
  bool independentStudentAnalysis = true;
  prim::int16 style = 0; // display style; 0 takes the score's
  // Which layer is shown: 1 and 2 the graded layer, 3 the override, any
  // other value the author layer.
  prim::int64 role = 0;
  prim::int32 flags = 0; // bit 0: the student's entry starts from the author's key

  AnalysisToken();
  // Deletes the markup containers that hang from the token as theirs: left
  // behind they would hang from nothing, out of reach of the graph's
  // teardown, with markings that name the deleted token.
  ~AnalysisToken() override;
  void serialize(Archive& archive);

  const menc::TheoryLineEntry& getAuthorEntry() const;
  const menc::TheoryLineEntry& getGradedEntry() const;
  const menc::TheoryLineEntry& getDisplayedEntry() const;

  bool isIndependentStudentAnalysis() const { return independentStudentAnalysis; }
  bool isDerived() const { return !independentStudentAnalysis; }
  bool isAnalysisLocked() const { return analysisLocked; }
  // An unlock in derived mode is refused with a warning on the console.
  void setAnalysisLocked(bool locked);
  // The engine layer's sonority number (-1 before the first analysis).
  prim::int32 getSonorityNumber() const { return automaticAnalysis.getSonorityNumber(); }

  // The island the token hangs from, or null.
  Island* findIsland();
  // The analysis token of the nearest earlier island of the same staff that
  // has one, passing over locked ones when asked; null at the staff's start.
  AnalysisToken* findPreviousToken(bool skipLocked);
};
} // namespace graph
