#pragma once
// The score and question operations the document reaches through its
// AssessmentServices seam, and the engraving resources every notation flow
// shares: the application's house style and the notation shapes built from
// it and the music typeface (key 512) of the Globals' typeface table.
// Whoever makes the Globals makes one after loading the typefaces and
// installs it (Globals::assessments).
#include "document/AssessmentServices.h"
#include "engraving/House.h"
#include "engraving/NotationShapes.h"

class Globals;
class NotationFlow;

class NotationServices : public AssessmentServices
{
public:
  explicit NotationServices(Globals& globals);
  // Builds the shapes again from the house style and the typeface table.
  void rebuildShapes();

  // The installed services of the Globals when they are these, else none.
  static NotationServices* of(Globals& globals);

  bool isScore(const FlowObject& object) const override;
  void refreshAndReanalyze(FlowObject& score) override;
  void analyzeAndReflow(FlowObject& score) override;
  void reflow(FlowObject& score, bool force) override;
  void refreshMarkupTokens(FlowObject& score) override;
  void analyze(FlowObject& score) override;
  void randomizeKey(FlowObject& score) override;
  bool isTransposingAssignment(const FlowObject& score) const override;
  juce::int64 getRandomWidth(const FlowObject& score) const override;
  juce::int64 getRandomAccidentals(const FlowObject& score) const override;
  ScoreFacts getScoreFacts(const FlowObject& score) const override;
  void useNewHouseStyle(FlowObject& score) override;
  void prepareWithheldHouseStyle(FlowObject& score) override;
  void useWithheldHouseStyle(FlowObject& score) override;
  void clearClickThroughs(FlowObject& score) override;
  void advanceClickThroughCounter(FlowObject& score) override;
  FlowObject* makeScore(Document& document) override;
  FlowObject* makeQuestion(Document& document) override;
  FlowObject* makeAnalyzedScore(Document& document, std::unique_ptr<menc::Music> music) override;
  FlowObject* makeFlowObject(const juce::String& registryName, Document& document) override;

  Globals& globals;
  modern::House houseStyle;
  modern::NotationShapeTable shapes;
};
