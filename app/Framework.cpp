#include "app/Framework.h"

#include "app/core/Globals.h"
#include "document/Content.h"
#include "document/Document.h"
#include "document/Page.h"

#include "primitives/String.h"

Framework::Framework(Document& document, Globals& globals, Content* content)
    : DocumentHandler(document, globals)
{
  setVisible(true);
  pageView = std::make_unique<juce::Viewport>("");
  pageView->setWantsKeyboardFocus(false);
  pageView->setViewedComponent(content, true);
  addAndMakeVisible(*pageView);
  if (content != nullptr)
  {
    content->setWantsKeyboardFocus(true);
    content->addComponentListener(this);
  }
  topBar = std::make_unique<TopBar>(document, globals, *this);
  addAndMakeVisible(*topBar);
  addKeyListener(globals.commandManager->getKeyMappings());
}

Framework::~Framework()
{
  if (Content* content = getContent())
    content->removeComponentListener(this);
  prim::console << "Framework destructor\n";
}

Content* Framework::getContent() const
{
  return dynamic_cast<Content*>(pageView->getViewedComponent());
}

void Framework::resized()
{
  const juce::ScopedLock hold(getGlobals().lock);
  topBar->setBounds(0, 0, getWidth(), TopBar::height);
  if (zoomMode == 3)
    updatePageGroupWidth();
  else
    layoutViewport();
}

void Framework::componentMovedOrResized(juce::Component&, bool, bool)
{
  const juce::ScopedLock hold(getGlobals().lock);
  layoutViewport();
}

void Framework::updatePageGroupWidth()
{
  // The width beside the edit panel less two workspace margins on each side
  // of the page and the scroll bar.
  zoomMode = 3;
  if (PageGroup* group = getDocument().getPageGroup())
  {
    const prim::int64 width =
        prim::int64(getContentWidth()) - 4 * getGlobals().workspaceMargin - pageView->getScrollBarThickness();
    group->zoomToWidth(prim::int32(width));
  }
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
    const double excess = c - available > 0 ? (c - available) * half / twice : 0.0;
    start = int(start + (half - excess));
    return start < 0 ? 0 : start;
  };
  const int availableWidth = getWidth();
  const int availableHeight = getHeight() - TopBar::height;
  const int left = offset(availableWidth, content->getWidth());
  const int top = offset(availableHeight, content->getHeight());
  pageView->setBounds(left, top + TopBar::height, availableWidth - left, availableHeight - top);
}

void Framework::refreshControls()
{
  Document& document = getDocument();
  document.refreshTimerDisplay();
  if (document.isAssignment())
    showAssignmentSettings();
  updateGradeControls();
}

void Framework::refreshSignIn()
{
  // The course client comes later: nobody is signed in yet.
  topBar->setSignedIn(false);
  getDocument().refreshTimerDisplay();
}

void Framework::updateGradeControls()
{
  const Document& document = getDocument();
  const bool gradable = document.isStudentRole() && document.hasAssessment();
  topBar->gradeButton.setVisible(gradable);
  topBar->gradeButton.setEnabled(gradable && document.hasAssignmentMetadata());
  // The grade texts of a report come with grading.
  topBar->gradeLabel.setText({}, juce::dontSendNotification);
}

void Framework::showAssignmentSettings()
{
  showEditor(18);
}
