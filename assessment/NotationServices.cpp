/*
 * Turns requests on a plain FlowObject into calls on the NotationFlow behind it, so a caller needs
 * no knowledge of the score class. Each request casts its argument first: for an object of another
 * class a command does nothing and a query answers false, zero or default facts. The constructor
 * builds the shared shapes and then registers how stored scores and questions are made. A stored
 * score starts from its document alone, while makeScore and makeAnalyzedScore also pass in music
 * and the shared house style.
 */
#include "assessment/NotationServices.h"

#include "services/Globals.h"
#include "assessment/MultipleChoiceFlow.h"
#include "assessment/NotationFlow.h"
#include "document/FlowArchive.h"

namespace
{
// A score read from a document file starts empty in the document being
// loaded; its keys follow.
FlowObject* makeStoredScore(const ArchiveConstruction& construction)
{
  // The cast is not checked at run time, so the context has to be the Document being loaded or
  // null; null yields no score.
  auto* document = static_cast<Document*>(construction.context);
  return document != nullptr ? new NotationFlow(*document) : nullptr;
}

NotationFlow* asScore(FlowObject& object)
{
  return dynamic_cast<NotationFlow*>(&object);
}
} // namespace

NotationServices::NotationServices(Globals& globals) : globals(globals)
{
  rebuildShapes();
  // makeFlowObject compares against the same two names, so a name changed here has to change there
  // as well.
  flowObjectRegistry().Install<NotationFlow>("NotationFlow", &makeStoredScore);
  flowObjectRegistry().Install<MultipleChoiceFlow>("MultipleChoiceFlow", &makeStoredQuestion);
}

void NotationServices::rebuildShapes()
{
  modern::buildNotationShapes(shapes, houseStyle, globals.typefaces.find(512));
}

NotationServices* NotationServices::of(Globals& globals)
{
  // A dynamic_cast of null is null, so this also answers null while no services are installed.
  return dynamic_cast<NotationServices*>(globals.assessments);
}

bool NotationServices::isScore(const FlowObject& object) const
{
  return dynamic_cast<const NotationFlow*>(&object) != nullptr;
}

void NotationServices::refreshAndReanalyze(FlowObject& score)
{
  if (NotationFlow* flow = asScore(score))
    flow->refreshAndReanalyze();
}

void NotationServices::analyzeAndReflow(FlowObject& score)
{
  if (NotationFlow* flow = asScore(score))
    flow->analyzeAndReflow();
}

void NotationServices::reflow(FlowObject& score, bool force)
{
  if (NotationFlow* flow = asScore(score))
    flow->reflow(force);
}

void NotationServices::refreshMarkupTokens(FlowObject& score)
{
  if (NotationFlow* flow = asScore(score))
    flow->refreshMarkupTokens();
}

void NotationServices::analyze(FlowObject& score)
{
  if (NotationFlow* flow = asScore(score))
    flow->analyze();
}

void NotationServices::randomizeKey(FlowObject& score)
{
  if (NotationFlow* flow = asScore(score))
    flow->randomizeKey();
}

bool NotationServices::isTransposingAssignment(const FlowObject& score) const
{
  const auto* flow = dynamic_cast<const NotationFlow*>(&score);
  return flow != nullptr && flow->isTransposingAssignment();
}

juce::int64 NotationServices::getRandomWidth(const FlowObject& score) const
{
  const auto* flow = dynamic_cast<const NotationFlow*>(&score);
  // Zero does not tell a score with that width from an object that is no score; isScore does.
  return flow != nullptr ? flow->RandomWidth : 0;
}

juce::int64 NotationServices::getRandomAccidentals(const FlowObject& score) const
{
  const auto* flow = dynamic_cast<const NotationFlow*>(&score);
  return flow != nullptr ? flow->RandomAccidentals : 0;
}

ScoreFacts NotationServices::getScoreFacts(const FlowObject& score) const
{
  ScoreFacts facts;
  if (const auto* flow = dynamic_cast<const NotationFlow*>(&score))
  {
    facts.analysisType = flow->AnalysisType;
    facts.theoryLineDisplayStyle = flow->TheoryLineDisplayStyle;
    facts.assessmentType = flow->assessmentType;
    facts.randomWidth = flow->RandomWidth;
    facts.randomAccidentals = flow->RandomAccidentals;
    facts.hideKeySignature = flow->HideKeysig;
  }
  return facts;
}

void NotationServices::useNewHouseStyle(FlowObject& score)
{
  if (NotationFlow* flow = asScore(score))
    flow->useNewHouseStyle();
}

void NotationServices::prepareWithheldHouseStyle(FlowObject& score)
{
  if (NotationFlow* flow = asScore(score))
    flow->prepareWithheldHouseStyle();
}

void NotationServices::useWithheldHouseStyle(FlowObject& score)
{
  if (NotationFlow* flow = asScore(score))
    flow->useWithheldHouseStyle();
}

void NotationServices::clearClickThroughs(FlowObject& score)
{
  if (NotationFlow* flow = asScore(score))
    flow->paintedGraphics.Clear();
}

void NotationServices::advanceClickThroughCounter(FlowObject& score)
{
  // NotationFlow::markClickThrough raises the same counter and stores the result as a graphic's
  // selectionKey, so after this call the key given last no longer equals the counter.
  if (NotationFlow* flow = asScore(score))
    ++flow->counter;
}

FlowObject* NotationServices::makeScore(Document& document)
{
  return new NotationFlow(document, std::make_unique<menc::Music>(), houseStyle);
}

FlowObject* NotationServices::makeAnalyzedScore(Document& document, std::unique_ptr<menc::Music> music)
{
  // Without music no score is made, so the caller must be ready for null.
  if (music == nullptr)
    return nullptr;
  auto* score = new NotationFlow(document, std::move(music), houseStyle);
  // The analysis runs before the score is handed out; makeScore leaves that step to its caller.
  score->analyze();
  return score;
}

FlowObject* NotationServices::makeQuestion(Document& document)
{
  return makeNewQuestion(document);
}

FlowObject* NotationServices::makeFlowObject(const juce::String& registryName, Document& document)
{
  // The comparison is case-sensitive: "NotationFlow" gives a score with no music or house style
  // passed in, "notationflow" falls through to null.
  if (registryName == "NotationFlow")
    return new NotationFlow(document);
  if (registryName == "MultipleChoiceFlow")
    return new MultipleChoiceFlow(document);
  return nullptr;
}
