#pragma once
// The score and question operations the document calls. The assessments
// library implements them above the document and installs them in the
// Globals; without them no flow object is a score.
#include "score/Music.h"

#include <juce_core/juce_core.h>

#include <memory>

class Document;
class FlowObject;

// The settings of a score that the diagnostic report lists.
struct ScoreFacts
{
  int analysisType = 0;
  int theoryLineDisplayStyle = 0;
  int assessmentType = 0;
  juce::int64 randomWidth = 0;
  juce::int64 randomAccidentals = 0;
  bool hideKeySignature = false;
};

class AssessmentServices
{
public:
  virtual ~AssessmentServices() = default;

  // Whether the flow object is a score (a notation flow).
  virtual bool isScore(const FlowObject& object) const = 0;

  // Takes the application's markup colours and settings into the score's
  // house style, analyses it again and reflows it.
  virtual void refreshAndReanalyze(FlowObject& score) = 0;
  virtual void analyzeAndReflow(FlowObject& score) = 0;
  virtual void reflow(FlowObject& score, bool force) = 0;
  virtual void refreshMarkupTokens(FlowObject& score) = 0;
  virtual void analyze(FlowObject& score) = 0;
  // Transposes an assignment score by a random interval in its limits.
  virtual void randomizeKey(FlowObject& score) = 0;
  virtual bool isTransposingAssignment(const FlowObject& score) const = 0;
  // The score's "RandomWidth" and "RandomAccidentals" assessment settings.
  virtual juce::int64 getRandomWidth(const FlowObject&) const { return 0; }
  virtual juce::int64 getRandomAccidentals(const FlowObject&) const { return 0; }
  virtual ScoreFacts getScoreFacts(const FlowObject&) const { return {}; }

  // The house-style switch of a withheld grade.
  virtual void useNewHouseStyle(FlowObject& score) = 0;
  virtual void prepareWithheldHouseStyle(FlowObject& score) = 0;
  virtual void useWithheldHouseStyle(FlowObject& score) = 0;

  // Empties the score's click-through list (painting fills it again).
  virtual void clearClickThroughs(FlowObject& score) = 0;
  // Advances the score's click-through counter, as deselecting its node
  // does, so that graphics highlighted by earlier clicks paint plainly.
  virtual void advanceClickThroughCounter(FlowObject&) {}

  // A new empty score and a new question of the document; the caller owns them.
  virtual FlowObject* makeScore(Document& document) = 0;
  virtual FlowObject* makeQuestion(Document& document) = 0;
  // A new score of the document showing the music, analysed at once; the
  // caller owns it. None from a service that makes no scores.
  virtual FlowObject* makeAnalyzedScore(Document&, std::unique_ptr<menc::Music>) { return nullptr; }
  // The flow object of a class registry name ("NotationFlow",
  // "MultipleChoiceFlow"), or none for a name it does not make.
  virtual FlowObject* makeFlowObject(const juce::String& registryName, Document& document) = 0;
};
