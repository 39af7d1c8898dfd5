// Turning a notation flow into an assessment of a given type: which notes
// and positions become fixed, which positions become blanks for the student
// and how the theory line is shown.
#include "assessment/AssessmentSetting.h"
#include "assessment/NotationFlow.h"
#include "rubric/AssessmentTypes.h"
#include "document/Document.h"
#include "graph/AnalysisToken.h"
#include "graph/MarkupToken.h"
#include "graph/MusicNode.h"
#include "primitives/String.h"

namespace
{
const lumo::Color black(0, 0, 0);

void lockNotes(graph::AnalysisToken& token)
{
  for (graph::NoteNode* note : token.noteNodes)
    if (note != nullptr)
      note->locked = true;
}

// The theory-line display style an analysis type selects; 0 keeps the
// flow's.
prim::int16 analysisDisplayStyle(int code)
{
  switch (code)
  {
  case 0x111:
    return 1;
  case 0x221:
    return 3;
  case 0x231:
    return 4;
  case 0x351:
    return 5;
  case 0x561:
    return 8;
  case 0x571:
    return 9;
  case 0x681:
    return 12;
  default:
    return 0;
  }
}
} // namespace

void setSonorityLocked(graph::AnalysisToken& token, bool locked)
{
  if (!locked && token.noteNodes.n() > 0)
  {
    bool allLocked = true;
    for (graph::NoteNode* note : token.noteNodes)
      allLocked = allLocked && note != nullptr && note->locked;
    if (allLocked)
    {
      prim::console << "Warning: trying to unlock sonority whose notes are all locked.\n";
      return;
    }
  }
  token.sonorityLocked = locked;
}

void resetColorizedNotes(graph::Node* top)
{
  // The theory line's tokens: the first analysis token of every instant.
  // (The instant of the top node itself holds the opening clefs and never a
  // token, so the line is found instant by instant, not from there alone.)
  prim::Array<graph::AnalysisToken*> tokens;
  if (top != nullptr)
    graph::MusicNode::collectAnalysisTokens(top, tokens);
  for (graph::AnalysisToken* token : tokens)
  {
    graph::MarkupTokenContainer* container = nullptr;
    if (!graph::findMarkupTokenContainer(token, container, graph::TokenLink, graph::Forward))
      continue;
    if (graph::MarkupToken* shown = container->getTokenToDisplay())
      for (graph::NoteNode* note : shown->colorizedNotes)
        if (note != nullptr)
          note->color = black;
  }
}

void NotationFlow::setAssessmentType(int code)
{
  assessmentType = prim::int16(code);
  pointDistribution.setDefaultPointsAndErrors(code);
  setSelectedNode(nullptr);
  graph::Node* top = graph != nullptr ? graph->getTop() : nullptr;
  resetColorizedNotes(top);

  house->assessmentType = prim::int16(code);
  house->showInScoreGraphics = false;
  house->showAnalysisMarkup = false;
  house->lockSystems = true;

  // A repeated position is given unless the teacher shows every position.
  const bool hideRedundant = !house->showAllAnalysisSymbols;
  const bool blankAnalysis = AnalysisType == 4;
  if (isAnalysisAssessmentType(code, true))
  {
    prim::Array<graph::Node*> nodes;
    prim::Array<graph::Link*> links;
    if (graph != nullptr && top != nullptr)
      graph->numberNodes(nodes, links);
    for (graph::Node* node : nodes)
    {
      if (auto* note = dynamic_cast<graph::NoteNode*>(node))
      {
        note->locked = true;
        continue;
      }
      auto* token = dynamic_cast<graph::AnalysisToken*>(node);
      if (token == nullptr)
        continue;
      token->role = 2;
      setSonorityLocked(*token, true);
      token->independentStudentAnalysis = true;
      const menc::TheoryLineEntry& author = token->getAuthorEntry();
      token->setAnalysisLocked(author.getInactive() != 0 || (author.isRedundant(true) && hideRedundant));
      if (blankAnalysis && token->overrideAnalysis.isEmpty())
        token->setAnalysisLocked(true);
      token->studentAnalysis.clear();
    }
    if (const prim::int16 style = analysisDisplayStyle(code))
      setTheoryLineDisplayStyle(style, false);
  }
  else if (isCompositionAssessmentType(code, true))
  {
    prim::Array<graph::AnalysisToken*> tokens;
    collectTokens(tokens);
    for (graph::AnalysisToken* token : tokens)
    {
      token->role = 2;
      const menc::TheoryLineEntry author = token->getAuthorEntry();
      if (author.getInactive() != 0)
      {
        lockNotes(*token);
        setSonorityLocked(*token, true);
      }
      else
        setSonorityLocked(*token, false);
      token->studentAnalysis = author;
      token->studentAnalysis.clearAnnotations();
      token->setAnalysisLocked(true);
      // The given numerals read as the teacher's theory line does: a position
      // that only repeats the chord before it (a passing tone inside a beat)
      // stays hidden, so one chord is not labelled twice, unless every
      // position is shown.
      if (!(author.isRedundant(true) && hideRedundant))
        token->studentAnalysis.setRedundant(0);
    }
  }
  else if (code == 0x113)
  {
    // Figured bass: the teacher's answer is frozen in the override layer.
    prim::Array<graph::AnalysisToken*> tokens;
    collectTokens(tokens);
    for (graph::AnalysisToken* token : tokens)
    {
      token->role = 2;
      const menc::TheoryLineEntry author = token->getAuthorEntry();
      token->overrideAnalysis = author;
      token->independentStudentAnalysis = true;
      if (author.getInactive() != 0 || (author.isRedundant(true) && hideRedundant))
      {
        lockNotes(*token);
        token->setAnalysisLocked(true);
      }
      else
        token->setAnalysisLocked(false);
      if (blankAnalysis && token->overrideAnalysis.isEmpty())
        token->setAnalysisLocked(true);
      token->studentAnalysis.clear();
    }
    setTheoryLineDisplayStyle(10, false);
  }

  getDocument().setChanged();
  reflow(false);
}
