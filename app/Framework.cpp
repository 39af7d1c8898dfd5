#include "app/Framework.h"
#include "app/TokenEditorPlace.h"

#include "services/Globals.h"
#include "document/Annotation.h"
#include "document/Content.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/GradeReportTexts.h"
#include "document/Page.h"
#include "assessment/NotationFlow.h"

#include "primitives/String.h"

#include <optional>

namespace
{
// The frame's shortcuts reach the commands after the component with the
// keys passes them on, and a text field passes on nothing it can type: the
// X server gives Ctrl with a digit, "=" or "-" its plain character, so
// Zoom In, Zoom Out, Actual Size and the page layouts typed "=", "-", "0"
// or "1" into a panel's field (a change of the document) instead. Put on a
// field of the frame, this hands a shortcut with Ctrl (Command) and such a
// character to the commands first; the field keeps its own Ctrl-letter
// keys (select all, copy, paste, undo) and every key no command takes.
class FieldShortcuts : public juce::KeyListener
{
public:
  bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override
  {
    const juce::ModifierKeys modifiers = key.getModifiers();
    const juce::juce_wchar c = key.getTextCharacter();
    if (!modifiers.isCommandDown() || modifiers.isAltDown() || c <= ' ' || juce::CharacterFunctions::isLetter(c))
      return false;
    Framework* frame = origin != nullptr ? origin->findParentComponentOfClass<Framework>() : nullptr;
    if (frame == nullptr || frame->getGlobals().commandManager == nullptr)
      return false;
    return frame->getGlobals().commandManager->getKeyMappings()->keyPressed(key, origin);
  }
};

// One for every field of every frame: it holds nothing that could go
// before the fields it is put on.
FieldShortcuts& fieldShortcuts()
{
  static FieldShortcuts shortcuts;
  return shortcuts;
}

// The spot a person is working at, kept in sight while a resized window
// refits the pages: the view keeps its pixel offset into the rescaled
// Content, so a window made larger pushed the caret being typed at, or the
// note being moved, below the view. It is the element selected in the
// current score, else the text caret. Only a spot the view showed before
// the resize and no longer shows after it moves the view, back to where the
// spot stood in the view (or to the middle of a view too small for that):
// at start-up, and whenever the spot stays in sight or was out of sight
// already, the view keeps its offset.
class WorkInView
{
public:
  WorkInView(Document& document, juce::Viewport& view) : document(document), view(view)
  {
    const auto spot = find();
    const juce::Rectangle<int> shown = view.getViewArea();
    if (spot && shown.intersects(*spot))
      inView = spot->getPosition() - shown.getPosition();
  }

  void restore()
  {
    if (!inView)
      return;
    const auto spot = find();
    if (!spot)
      return;
    const juce::Rectangle<int> shown = view.getViewArea();
    const bool across = inSight(spot->getX(), spot->getWidth(), shown.getX(), shown.getWidth());
    const bool along = inSight(spot->getY(), spot->getHeight(), shown.getY(), shown.getHeight());
    if (across && along)
      return;
    // Each direction moves only when the spot is out of view along it.
    const auto place = [](int at, int size, int offset, int length) {
      return offset >= 0 && offset + size <= length ? at - offset : at + size / 2 - length / 2;
    };
    view.setViewPosition(across ? shown.getX() : place(spot->getX(), spot->getWidth(), inView->x, shown.getWidth()),
                         along ? shown.getY() : place(spot->getY(), spot->getHeight(), inView->y, shown.getHeight()));
  }

private:
  // Wholly in view along one direction, or, for a spot longer than the
  // view (the caret beside a page-high object), reaching into it.
  static bool inSight(int at, int size, int start, int length)
  {
    if (size > length)
      return at < start + length && at + size > start;
    return at >= start && at + size <= start + length;
  }

  // The spot's box in the Content's pixels as the pages lie now.
  std::optional<juce::Rectangle<int>> find() const
  {
    PageGroup* group = document.getPageGroup();
    const Content* content = document.getContent();
    if (group == nullptr || content == nullptr || view.getViewedComponent() != content)
      return std::nullopt;
    // Workspace pixels count upwards from the Content's bottom edge.
    const int flip = content->getHeight() - 1;
    const auto box = [&](prim::int64 pageIndex, const prim::planar::Box& onPage) -> std::optional<juce::Rectangle<int>> {
      const Page* page = pageIndex >= 0 && pageIndex < group->getPageCount() ? group->getPage(pageIndex) : nullptr;
      if (page == nullptr || onPage.IsEmpty())
        return std::nullopt;
      const prim::planar::IntVector a = group->toPixelPosition(*page, onPage.a);
      const prim::planar::IntVector b = group->toPixelPosition(*page, onPage.b);
      return juce::Rectangle<int>::leftTopRightBottom(int(std::min(a.x, b.x)), flip - int(std::max(a.y, b.y)),
                                                      int(std::max(a.x, b.x)) + 1, flip - int(std::min(a.y, b.y)) + 1);
    };
    if (const auto* score = dynamic_cast<const NotationFlow*>(document.getSelectedFlowObject());
        score != nullptr && score->selectedNode != nullptr)
    {
      // The graphics of the selected element as the last painting placed
      // them on their page.
      prim::planar::Box drawn;
      prim::int64 page = -1;
      for (prim::count i = 0; i < score->paintedGraphics.n(); ++i)
      {
        const modern::StampGraphic* graphic = score->paintedGraphics[i];
        if (graphic == nullptr || graphic->node != score->selectedNode || graphic->paintedBounds.IsEmpty())
          continue;
        if (page < 0)
          page = graphic->paintedPage;
        if (graphic->paintedPage == page)
          drawn = drawn + graphic->paintedBounds;
      }
      if (auto found = box(page, drawn))
        return found;
    }
    if (const Flow* flow = document.getFlow())
      for (prim::count i = 0; i < flow->getAnnotationCount(); ++i)
        if (const auto* caret = dynamic_cast<const BlinkingCursor*>(flow->getAnnotation(i)))
        {
          return box(caret->page, prim::planar::Box() + caret->bottom + caret->top);
        }
    return std::nullopt;
  }

  Document& document;
  juce::Viewport& view;
  std::optional<juce::Point<int>> inView;
};
} // namespace

Framework::Framework(Document& document, Globals& globals, Content* content)
    : DocumentHandler(document, globals)
{
  setVisible(true);
  pageView = std::make_unique<juce::Viewport>("");
  pageView->setWantsKeyboardFocus(false);
  pageView->setViewedComponent(content, true);
  addAndMakeVisible(*pageView);
  if (content != nullptr)
    content->setWantsKeyboardFocus(true);
  topBar = std::make_unique<TopBar>(document, globals, *this);
  addAndMakeVisible(*topBar);
  editPanel = std::make_unique<EditPanel>(document, *this);
  addAndMakeVisible(*editPanel);
  showEditor(0);
  if (content != nullptr)
    content->addComponentListener(this);
  if (globals.commandManager != nullptr)
    addKeyListener(globals.commandManager->getKeyMappings());
  juce::Desktop::getInstance().addFocusChangeListener(this);
}

void Framework::globalFocusChanged(juce::Component* focused)
{
  if (auto* field = dynamic_cast<juce::TextEditor*>(focused); field != nullptr && isParentOf(field))
    field->addKeyListener(&fieldShortcuts());
}

Framework::~Framework()
{
  juce::Desktop::getInstance().removeFocusChangeListener(this);
  if (Content* content = getContent())
    content->removeComponentListener(this);
  if (getGlobals().commandManager != nullptr)
    removeKeyListener(getGlobals().commandManager->getKeyMappings());
  prim::console << "Framework destructor\n";
}

Content* Framework::getContent() const
{
  return dynamic_cast<Content*>(pageView->getViewedComponent());
}

bool Framework::isEditPanelShowing() const
{
  return editPanel->isShowing();
}

int Framework::getContentWidth() const
{
  return getWidth() - (isEditPanelShowing() ? EditPanel::width : 0);
}

void Framework::resized()
{
  const juce::ScopedLock hold(getGlobals().lock);
  WorkInView work(getDocument(), *pageView);
  const int w = getWidth();
  const int h = getHeight();
  topBar->setBounds(0, 0, w, TopBar::height);
  editPanel->setBounds(w - EditPanel::width, topBar->getHeight(), EditPanel::width, h - topBar->getHeight());
  layoutTip();
  // In the fitting modes the page view is placed when the refitted Content
  // reports its new size.
  if (zoomMode == 3)
    updatePageGroupWidth();
  else if (zoomMode == 2)
    updatePageGroupSize();
  else
    layoutViewport();
  work.restore();
  if (coverText != nullptr)
    coverText->setBounds(pageView->getLocalBounds());
}

void Framework::componentMovedOrResized(juce::Component&, bool, bool)
{
  const juce::ScopedLock hold(getGlobals().lock);
  layoutViewport();
}

void Framework::buttonClicked(juce::Button*)
{
  hideCoverText();
}

void Framework::setEditPanelVisible(bool show)
{
  editPanel->setVisible(show);
  resized();
  topBar->resized();
}

void Framework::showEditor(int kind)
{
  editPanel->showEditor(kind);
}

bool Framework::isShowingEditor(int kind) const
{
  const EditPanel::Editor* current = editPanel->getCurrentEditor();
  return current != nullptr && current->getKind() == kind;
}

// Each zoom keeps an open analysis-token editor under its token: in the
// fitting modes a resized window zooms the pages, and the box stayed where
// it was, under another sonority or over the staves.
void Framework::setZoom(double factor)
{
  zoomMode = 1;
  TokenEditorPlace editor(getDocument());
  if (PageGroup* group = getDocument().getPageGroup())
    group->setZoomFactor(float(factor));
  editor.restore();
}

void Framework::updatePageGroupSize()
{
  zoomMode = 2;
  TokenEditorPlace editor(getDocument());
  const prim::int64 room = 4 * getGlobals().workspaceMargin + pageView->getScrollBarThickness();
  if (PageGroup* group = getDocument().getPageGroup())
    group->zoomToFit(prim::int32(juce::jmax<prim::int64>(1, getContentWidth() - room)),
                     prim::int32(juce::jmax<prim::int64>(1, getHeight() - TopBar::height - room)));
  editor.restore();
  layoutViewport();
}

void Framework::updatePageGroupWidth()
{
  // The width beside the edit panel less two workspace margins on each side
  // of the page and the scroll bar.
  zoomMode = 3;
  TokenEditorPlace editor(getDocument());
  if (PageGroup* group = getDocument().getPageGroup())
  {
    const prim::int64 width =
        prim::int64(getContentWidth()) - 4 * getGlobals().workspaceMargin - pageView->getScrollBarThickness();
    group->zoomToWidth(prim::int32(juce::jmax<prim::int64>(1, width)));
  }
  editor.restore();
  layoutViewport();
}

void Framework::layoutViewport()
{
  Content* content = getContent();
  if (content == nullptr)
    return;
  const double half = pageView->getScrollBarThickness() / 2.0;
  const double twice = 2.0 * double(getGlobals().workspaceMargin);
  const auto offset = [&](int available, int contentSize) {
    const int c = int(contentSize + twice);
    int start = available > c ? (available - c) / 2 : 0;
    const double excess = c - available > 0 && twice > 0 ? (c - available) * half / twice : 0.0;
    start = int(start + (half - excess));
    return start < 0 ? 0 : start;
  };
  const int availableWidth = getContentWidth();
  const int availableHeight = getHeight() - TopBar::height;
  const int left = offset(availableWidth, content->getWidth());
  const int top = offset(availableHeight, content->getHeight());
  pageView->setBounds(left, top + TopBar::height, juce::jmax(0, availableWidth - left),
                      juce::jmax(0, availableHeight - top));
}

void Framework::refreshControls()
{
  Document& document = getDocument();
  document.refreshTimerDisplay();
  // A student meets the course, the dates and the teacher's comments as the
  // assignment opens. Not while a timed assignment counts down: laid over
  // the pages, the cover would hide the work the time is for.
  if (document.isStudentRole() && document.hasAssessment() && !(document.isShowingTimer() && document.isCountingDown()))
    document.showAssignmentInfo();
  if (EditPanel::Editor* settings = editPanel->getEditorAt(2))
    settings->refreshAssignmentPage();
  if (document.isAssignment())
    showAssignmentSettings();
  updateGradeControls();
}

void Framework::refreshSignIn()
{
  topBar->setSignedIn(getGlobals().network != nullptr && getGlobals().network->isSignedIn());
  getDocument().refreshTimerDisplay();
}

void Framework::updateGradeControls()
{
  const Document& document = getDocument();
  const bool gradable = document.isStudentRole() && document.hasAssessment();
  topBar->gradeButton.setVisible(gradable);
  // The button grades as Grade Document does: an assignment handed out as a
  // file is graded here without assignment metadata.
  topBar->gradeButton.setEnabled(gradable && (document.hasAssignmentMetadata() || document.isLocalAssignment()));
  const juce::XmlElement* report = document.getGradeReport();
  topBar->gradeLabel.setText(report != nullptr && document.canShowGrade() ? gradeShortText(report) : juce::String(),
                             juce::dontSendNotification);
  topBar->resized();
}

void Framework::showAssignmentSettings()
{
  showEditor(18);
  if (EditPanel::Editor* current = editPanel->getCurrentEditor(); current != nullptr && current->getKind() == 18)
    current->showAssignmentTab();
}

void Framework::showTip(int kind, const juce::String& text, juce::Colour colour)
{
  if (tip != nullptr)
  {
    tip->setContent(kind, text, colour);
    layoutTip();
    tip->repaint();
    return;
  }
  tip = std::make_unique<Tip>(kind, text, colour);
  addAndMakeVisible(*tip);
  layoutTip();
}

void Framework::hideTip()
{
  tip.reset();
}

void Framework::layoutTip()
{
  if (tip == nullptr)
    return;
  int w = topBar->getWidth();
  if (isEditPanelShowing())
    w -= EditPanel::width;
  if (pageView->isVerticalScrollBarShown())
    w -= pageView->getScrollBarThickness();
  const int h = tip->layoutText(juce::Font(), w);
  tip->setBounds(topBar->getX(), topBar->getBottom(), juce::jmax(0, w), h);
  tip->toFront(false);
}

void Framework::showCoverText(const juce::String& title, const juce::String& text, const juce::String& notes)
{
  hideCoverText();
  coverText = std::make_unique<CoverText>(title, text, notes, getGlobals().colours[0], this);
  coverText->setVisible(false);
  pageView->addChildComponent(*coverText);
  coverText->setBounds(pageView->getLocalBounds());
  juce::Desktop::getInstance().getAnimator().fadeIn(coverText.get(), 1000);
}

void Framework::hideCoverText()
{
  if (coverText == nullptr)
    return;
  // The OK button that asks for this is the cover's own child and still in
  // its click handler: the cover leaves the window now and is deleted once
  // the handler has returned.
  std::shared_ptr<CoverText> leaving(coverText.release());
  leaving->setVisible(false);
  if (juce::Component* parent = leaving->getParentComponent())
    parent->removeChildComponent(leaving.get());
  juce::MessageManager::callAsync([leaving] {});
}
