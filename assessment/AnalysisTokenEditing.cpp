// How a notation flow hosts the analysis-token editor: opening it on a
// pressed token (a new undo step once its text changes the token), moving
// it along the staff from the keyboard, closing it, and the undo step that
// keeps the token's edited layer before the editor opened and after its
// last accepted text.
#include "assessment/AnalysisTokenEditor.h"
#include "assessment/NotationFlow.h"

#include "document/Content.h"
#include "document/Document.h"
#include "document/Page.h"
#include "document/ShellServices.h"
#include "engraving/Stamp.h"
#include "graph/AnalysisToken.h"
#include "primitives/Painter.h"

#include <unordered_set>

namespace
{
constexpr int MusicEditorKind = 5;

// A painter that draws nothing: painting through it records where each
// graphic lands on its page, as the screen's paint does.
class MeasuringPainter : public lumo::Painter
{
public:
  void Paint(lumo::Portfolio&, Properties*) override {}
  void Draw(const lumo::Path&, const prim::planar::Affine&) override {}
  void setPage(prim::int64 index) { pageIndex = index; }
};

// The graphic of the token in its island's stamp that a move can anchor
// at: painted, and right of the page's origin.
modern::StampGraphic* anchorGraphic(graph::AnalysisToken* token, modern::Stamp*& stamp, bool& unpainted)
{
  graph::Island* island = token->findIsland();
  stamp = island != nullptr ? dynamic_cast<modern::Stamp*>(island->getTypesettingInfo()) : nullptr;
  if (stamp == nullptr)
    return nullptr;
  for (modern::StampGraphic* graphic : stamp->graphics)
  {
    if (graphic == nullptr || graphic->node != token)
      continue;
    if (graphic->paintedPage < 0)
    {
      unpainted = true;
      continue;
    }
    const prim::planar::Box& b = graphic->paintedBounds;
    if (b.Left() >= 0 && b.Right() >= 0)
      return graphic;
  }
  return nullptr;
}

template <class Step>
modern::StampGraphic* findTokenGraphic(NotationFlow& flow, graph::AnalysisToken* token, modern::Stamp*& stamp,
                                       Step step)
{
  stamp = nullptr;
  // The graphics of the tokens ahead may not have been painted since the
  // last layout (the editor lays the score out at every accepted text):
  // they are measured once, then looked at again.
  for (int attempt = 0; attempt < 2; ++attempt)
  {
    bool unpainted = false;
    std::unordered_set<graph::AnalysisToken*> seen;
    for (graph::AnalysisToken* u = step(token); u != nullptr && seen.insert(u).second; u = step(u))
      if (modern::StampGraphic* graphic = anchorGraphic(u, stamp, unpainted))
        return graphic;
    if (!unpainted)
      break;
    flow.measureGraphics();
  }
  stamp = nullptr;
  return nullptr;
}

// The field takes the keys, and its window is made to remember it as the
// component that holds them. A click that opens the editor while another
// window of the program had the focus (a call-out box of the side panel, a
// file chooser) makes this window the focused one; the framework hears of
// that only after the click, and then gives the keys to the component it
// remembered from before (the page, or the window itself), away from the
// field the click had just given them to. Typing then went nowhere until
// the field was clicked a second time.
void giveFieldTheKeys(juce::TextEditor& field)
{
  field.grabKeyboardFocus();
  juce::ComponentPeer* peer = field.getPeer();
  if (peer == nullptr || !field.hasKeyboardFocus(false))
    return;
  // A window records the component with the keys only as it loses them.
  peer->handleFocusLoss();
  field.grabKeyboardFocus();
}
} // namespace

// -- Flow object.

void NotationFlow::showEditor()
{
  if (WindowHost* window = getDocument().getFramework())
    window->showEditor(MusicEditorKind);
}

void NotationFlow::hideEditor()
{
  closeAnalysisTokenEditor();
  hideTip();
  if (selectedNode != nullptr)
    setSelectedNode(nullptr);
}

// -- The editor.

AnalysisTokenEditor* NotationFlow::findAnalysisTokenEditor(Document& document)
{
  Content* content = document.getContent();
  if (content == nullptr)
    return nullptr;
  for (juce::Component* child : content->getChildren())
    if (child->getComponentID() == "AnalysisTokenEditor")
      if (auto* editor = dynamic_cast<AnalysisTokenEditor*>(child))
        return editor;
  return nullptr;
}

bool NotationFlow::openAnalysisTokenEditor(graph::AnalysisToken* token, prim::planar::IntVector anchor)
{
  if (token == nullptr || token->analysisLocked)
    return false;
  Document& document = getDocument();
  Content* content = document.getContent();
  if (content == nullptr)
    return false;
  if (AnalysisTokenEditor* open = findAnalysisTokenEditor(document))
  {
    if (&open->getToken() == token && &open->getFlow() == this)
      return true;
    open->commitPendingText();
    delete open;
  }
  const int x = int(prim::Max(prim::int64(-1000000000), prim::Min(prim::int64(1000000000), anchor.x)));
  const int y = int(prim::Max(prim::int64(-1000000000),
                              prim::Min(prim::int64(1000000000), prim::int64(content->getHeight()) - anchor.y)));
  auto* editor = new AnalysisTokenEditor(*this, *token);
  document.beginNewTransaction();
  editor->holdOpeningEdit(std::make_unique<UndoAnalysisEdit>(this, token));
  editor->setTopLeftPosition(x - editor->getWidth() / 2, y + int(editor->getHeight() * 0.5));
  content->addAndMakeVisible(editor);
  editor->toFront(false);
  if (content->isShowing())
    giveFieldTheKeys(editor->getField());
  return true;
}

void NotationFlow::closeAnalysisTokenEditor()
{
  if (AnalysisTokenEditor* editor = findAnalysisTokenEditor(getDocument()))
  {
    editor->commitPendingText();
    delete findAnalysisTokenEditor(getDocument());
  }
}

void NotationFlow::moveAnalysisTokenEditor(graph::AnalysisToken* token, bool forward)
{
  modern::Stamp* stamp = nullptr;
  modern::StampGraphic* graphic =
      forward ? findNextTokenGraphic(token, stamp) : findPreviousTokenGraphic(token, stamp);
  if (graphic == nullptr)
    return;
  Document& document = getDocument();
  PageGroup* group = document.getPageGroup();
  const Page* page = group != nullptr ? group->getPage(graphic->paintedPage) : nullptr;
  if (page == nullptr)
    return;
  const prim::planar::Box& b = graphic->paintedBounds;
  const prim::planar::IntVector anchor =
      group->toPixelPosition(*page, prim::planar::Vector((b.Left() + b.Right()) / 2, b.Bottom()));
  auto* next = dynamic_cast<graph::AnalysisToken*>(graphic->node);
  // Opening deletes the editor that asked for the move: nothing of it is
  // touched after this.
  if (next == nullptr || !openAnalysisTokenEditor(next, anchor))
    return;
  markTokenGraphics(*this, stamp, next);
  setSelectedNode(next);
  document.markDirty();
  document.refresh(false);
}

modern::StampGraphic* NotationFlow::findNextTokenGraphic(graph::AnalysisToken* token, modern::Stamp*& stamp)
{
  return findTokenGraphic(*this, token, stamp,
                          [](graph::AnalysisToken* t) { return NotationFlow::nextAnalysisToken(t, true); });
}

modern::StampGraphic* NotationFlow::findPreviousTokenGraphic(graph::AnalysisToken* token, modern::Stamp*& stamp)
{
  return findTokenGraphic(*this, token, stamp,
                          [](graph::AnalysisToken* t) { return t != nullptr ? t->findPreviousToken(true) : nullptr; });
}

void NotationFlow::markTokenGraphics(modern::ClickThroughManager& manager, modern::Stamp* stamp,
                                     graph::AnalysisToken* token)
{
  if (stamp == nullptr)
    return;
  bool first = true;
  for (modern::StampGraphic* graphic : stamp->graphics)
    if (graphic != nullptr && graphic->node == token)
    {
      if (first)
        ++manager.counter;
      first = false;
      graphic->selectionKey = manager.counter;
    }
}

void NotationFlow::measureGraphics()
{
  paintedGraphics.Clear();
  MeasuringPainter painter;
  for (prim::count i = 0; i < regions.size(); ++i)
  {
    FlowRegion* region = regions[i];
    if (region == nullptr || region->getPage() < 0)
      continue;
    painter.setPage(region->getPage());
    painter.Translate(region->getPosition());
    region->paint(painter);
    painter.Revert(1);
  }
}

// -- The undo step of one opening.

UndoAnalysisEdit* NotationFlow::findPendingAnalysisEdit(Document& document)
{
  for (juce::UndoableAction* action : document.getActionsInCurrentTransaction())
    if (auto* edit = dynamic_cast<UndoAnalysisEdit*>(action))
      return edit;
  return nullptr;
}

void NotationFlow::recordAnalysisEdit()
{
  UndoAnalysisEdit* pending = findPendingAnalysisEdit(getDocument());
  if (pending != nullptr && pending->flow == this)
    pending->captureAfter();
}

UndoAnalysisEdit::UndoAnalysisEdit(NotationFlow* flow, graph::AnalysisToken* token)
    : flow(flow), token(token), assessment(flow != nullptr && flow->hasAssessment()), studentLayer(assessment)
{
  if (token != nullptr)
    before = after = layer();
}

menc::TheoryLineEntry& UndoAnalysisEdit::layer() const
{
  return studentLayer ? token->studentAnalysis : token->overrideAnalysis;
}

bool UndoAnalysisEdit::perform()
{
  if (flow == nullptr || token == nullptr || flow->hasAssessment() != assessment)
    return false;
  if (skip)
  {
    skip = false;
    return true;
  }
  layer() = after;
  flow->reflow(true);
  return true;
}

bool UndoAnalysisEdit::undo()
{
  if (flow == nullptr || token == nullptr || flow->hasAssessment() != assessment)
    return false;
  layer() = before;
  flow->reflow(true);
  return true;
}

void UndoAnalysisEdit::captureAfter()
{
  if (token == nullptr)
    return;
  after = layer();
  skip = true;
  perform();
}
