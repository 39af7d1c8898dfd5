// The document window's frame under the test run's X server: the page view's
// placement and zoom modes, the edit panel and its editors, the top bar, the
// tip bar and the cover text.
#include "network/CloudRecords.h"
#include "app/EditPanel.h"
#include "app/Framework.h"
#include "app/Menu.h"
#include "app/Translation.h"
#include "app/Window.h"
#include "services/Globals.h"
#include "services/Links.h"
#include "assessment/NotationFlow.h"
#include "assessment/NotationServices.h"
#include "document/Annotation.h"
#include "document/Content.h"
#include "document/Document.h"
#include "document/Event.h"
#include "document/Flow.h"
#include "document/FlowBreaks.h"
#include "document/FlowObject.h"
#include "document/Page.h"
#include "tests/engraving/PieceFixture.h"
#include "tests/support/ComponentTesting.h"
#include "tests/support/ScoreText.h"
#include "tests/support/document/DesktopSession.h"
#include "tests/support/document/DocumentTestAccess.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
// An editor of any kind that counts what the panel does with it.
class CountingEditor : public EditPanel::Editor
{
public:
  CountingEditor(Document& document, EditPanel& panel, int kind, const juce::String& name)
      : Editor(document, panel, kind, 150)
  {
    setName(name);
  }
  void editorShown() override { ++shown; }
  void editorHiding() override { ++hidden; }
  void refreshAssignmentPage() override { ++pageRefreshes; }
  void showAssignmentTab() override { ++tabShown; }
  int shown = 0, hidden = 0, pageRefreshes = 0, tabShown = 0;
};

// Makes counting editors of the listed kinds only.
class EditorsOfKinds
{
public:
  explicit EditorsOfKinds(std::vector<int> kinds)
  {
    previous = EditPanel::installEditorFactory(
        [kinds](int kind, Document& document, EditPanel& panel) -> std::unique_ptr<EditPanel::Editor> {
          if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
            return nullptr;
          return std::make_unique<CountingEditor>(document, panel, kind, "Kind " + juce::String(kind));
        });
  }
  ~EditorsOfKinds() { EditPanel::installEditorFactory(std::move(previous)); }

private:
  EditPanel::EditorFactory previous;
};

// The first command target: claims every command of the table's kinds,
// records each invocation and performs nothing.
class RecordingTarget : public juce::ApplicationCommandTarget
{
public:
  juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
  void getAllCommands(juce::Array<juce::CommandID>& commands) override
  {
    for (int kind = 0; kind < 128; ++kind)
      commands.add(Menu::makeCommandId(kind));
  }
  void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
  {
    info.setInfo("command", {}, {}, 0);
  }
  bool perform(const InvocationInfo& info) override
  {
    invoked.add(juce::String(info.commandID >> 16) + " from " +
                (info.originatingComponent != nullptr ? info.originatingComponent->getName() : juce::String("-")) +
                (info.invocationMethod == InvocationInfo::fromButton ? " button" : ""));
    return true;
  }
  juce::StringArray invoked;
};

// Answers pop-up menus from a list (then 0) and records the links opened.
class ScriptedDesktop : public PopupMenuLayer
{
public:
  ScriptedDesktop() : previousMenus(installPopupMenuLayer(this))
  {
    previousRecorder = installLaunchRecorder([this](const juce::StringArray& arguments) {
      launched.add(arguments.joinIntoString(" "));
    });
  }
  ~ScriptedDesktop() override
  {
    installPopupMenuLayer(previousMenus);
    installLaunchRecorder(std::move(previousRecorder));
  }
  int show(const juce::PopupMenu& menu, juce::Component*) override
  {
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
      items.add(it.getItem().text);
    menus.add(items.joinIntoString("|"));
    const int answer = answers.empty() ? 0 : answers.front();
    if (!answers.empty())
      answers.pop_front();
    return answer;
  }
  std::deque<int> answers;
  juce::StringArray menus, launched;

private:
  PopupMenuLayer* previousMenus;
  LaunchRecorder previousRecorder;
};
} // namespace

class FrameTest : public testing::Test
{
protected:
  FrameTest()
  {
    installInterfaceLanguage(1);
    globals.shell = &shell;
  }
  ~FrameTest() override
  {
    while (Document* document = globals.getCurrentDocument())
      document->clear(true);
    componenttest::deliverPendingMessages();
  }

  Framework& openFrame()
  {
    document = new Document(globals);
    return *dynamic_cast<Window*>(document->getWindow())->getFramework();
  }

  const bool standalone = (actAsStandaloneApplication(), true);
  juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  WindowShell shell;
  ScriptedMessageBoxes boxes;
  std::unique_ptr<NotationServices> services;
  Document* document = nullptr;
};

TEST_F(FrameTest, PageViewIsCentredThenMovesToTheCornerAsTheContentGrows)
{
  Framework& frame = openFrame();
  frame.setZoomMode(1);
  frame.getViewport().setScrollBarThickness(16);
  struct Case
  {
    bool panel;
    int contentSize;
    int offset;
  };
  // cw = size + 20: centred plus half the scroll bar (8); 10 over the area:
  // 8 - 10 * 8 / 20 = 4; 40 over: nothing.
  const Case cases[] = {{false, 600, 198}, {false, 990, 4}, {false, 1020, 0},
                        {true, 600, 198},  {true, 990, 4},  {true, 1020, 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(juce::String(c.contentSize) + (c.panel ? " beside the panel" : ""));
    frame.setEditPanelVisible(c.panel);
    // The free area is 1000 x 1000 either way.
    frame.setSize(c.panel ? 1256 : 1000, 1048);
    document->getContent()->setSize(c.contentSize, c.contentSize);
    const juce::Rectangle<int> view = frame.getViewport().getBounds();
    EXPECT_EQ(view, juce::Rectangle<int>(c.offset, 48 + c.offset, 1000 - c.offset, 1000 - c.offset));
  }
}

TEST_F(FrameTest, FrameLaysOutBarPanelAndPageView)
{
  Framework& frame = openFrame();
  frame.setSize(1024, 680);
  EXPECT_EQ(frame.getTopBar().getBounds(), juce::Rectangle<int>(0, 0, 1024, 48));
  EXPECT_EQ(frame.getEditPanel().getBounds(), juce::Rectangle<int>(768, 48, 256, 632));
  EXPECT_TRUE(frame.isEditPanelShowing());
  EXPECT_EQ(frame.getContentWidth(), 768);
  EXPECT_LE(frame.getViewport().getRight(), 768);
  EXPECT_EQ(frame.getViewport().getName(), "");
  EXPECT_FALSE(frame.getViewport().getWantsKeyboardFocus());
  EXPECT_TRUE(document->getContent()->getWantsKeyboardFocus());
  EXPECT_TRUE(frame.getTopBar().editPanelButton.getToggleState());

  // Hidden, the panel keeps its place; the page view and the bar take the
  // whole width.
  frame.setEditPanelVisible(false);
  EXPECT_FALSE(frame.isEditPanelShowing());
  EXPECT_EQ(frame.getEditPanel().getBounds(), juce::Rectangle<int>(768, 48, 256, 632));
  EXPECT_EQ(frame.getContentWidth(), 1024);
  EXPECT_GT(frame.getViewport().getRight(), 768);
  EXPECT_EQ(frame.getTopBar().getWidth(), 1024);
}

TEST_F(FrameTest, ZoomModesFollowResizing)
{
  Framework& frame = openFrame();
  PageGroup& pages = *document->getPageGroup();
  frame.setEditPanelVisible(false);
  const int s = frame.getViewport().getScrollBarThickness();

  // Fit width: each width refits the page to AW - 40 - S.
  frame.setSize(900, 700);
  frame.updatePageGroupWidth();
  const double narrow = pages.getZoom();
  frame.setSize(1300, 700);
  EXPECT_EQ(frame.getZoomMode(), 3);
  EXPECT_GT(pages.getZoom(), narrow);
  const double wide = pages.getZoom();
  pages.zoomToWidth(1300 - 40 - s);
  EXPECT_DOUBLE_EQ(pages.getZoom(), wide);

  // Fit page: the height binds in a wide, low frame.
  frame.updatePageGroupSize();
  EXPECT_EQ(frame.getZoomMode(), 2);
  const double low = pages.getZoom();
  frame.setSize(1300, 1000);
  EXPECT_GT(pages.getZoom(), low);
  const double high = pages.getZoom();
  pages.zoomToFit(1300 - 40 - s, 1000 - 48 - 40 - s);
  EXPECT_DOUBLE_EQ(pages.getZoom(), high);

  // A fixed zoom stays and the page view is centred again.
  frame.setZoom(1.0);
  EXPECT_EQ(frame.getZoomMode(), 1);
  const int left = frame.getViewport().getX();
  frame.setSize(1700, 1000);
  EXPECT_DOUBLE_EQ(pages.getZoom(), 1.0);
  EXPECT_EQ(frame.getViewport().getX(), left + 200);
}

TEST_F(FrameTest, AResizeKeepsTheSpotBeingWorkedAtInSight)
{
  snvtest::addBoxFaces(globals.typefaces);
  services = std::make_unique<NotationServices>(globals);
  globals.assessments = services.get();
  Framework& frame = openFrame();
  frame.setEditPanelVisible(false);
  Flow& flow = *document->getFlow();
  juce::Viewport& view = frame.getViewport();
  const struct
  {
    int width, height;
  } sizes[] = {{1800, 704}, {700, 500}, {1024, 1000}, {1400, 900}};

  // A new window: the caret at the top of the empty page. Every size keeps
  // the page's top in sight, as it was.
  frame.setSize(1024, 704);
  frame.updatePageGroupWidth();
  flow.placeCursor(FlowGap(), false);
  ASSERT_TRUE(flow.showsBlinkingCursor());
  view.setViewPosition(0, 0);
  for (const auto& size : sizes)
  {
    frame.setSize(size.width, size.height);
    EXPECT_EQ(view.getViewPosition(), juce::Point<int>(0, 0)) << size.width << " x " << size.height;
  }

  for (int i = 0; i < 3; ++i)
    flow.addObject(new FlowPageBreak(*document));
  auto* score = new NotationFlow(*document, snvtest::scoreFromText("4/4 | C4 | D4 | E4 | F4"));
  flow.addObject(score);
  PageGroup& pages = *document->getPageGroup();
  const auto inContent = [&](prim::int64 page, const prim::planar::Box& box) {
    const prim::planar::IntVector a = pages.toPixelPosition(*pages.getPage(page), box.a);
    const prim::planar::IntVector b = pages.toPixelPosition(*pages.getPage(page), box.b);
    const int flip = document->getContent()->getHeight() - 1;
    return juce::Rectangle<int>::leftTopRightBottom(int(std::min(a.x, b.x)), flip - int(std::max(a.y, b.y)),
                                                    int(std::max(a.x, b.x)) + 1, flip - int(std::min(a.y, b.y)) + 1);
  };
  const auto caret = [&] {
    for (prim::count i = 0; i < flow.getAnnotationCount(); ++i)
      if (const auto* cursor = dynamic_cast<const BlinkingCursor*>(flow.getAnnotation(i)))
        return inContent(cursor->page, prim::planar::Box() + cursor->bottom + cursor->top);
    return juce::Rectangle<int>();
  };
  // The selected note's head as the last painting placed it.
  const auto note = [&] {
    prim::planar::Box drawn;
    prim::int64 page = -1;
    for (prim::count i = 0; i < score->paintedGraphics.n(); ++i)
      if (const modern::StampGraphic* g = score->paintedGraphics[i]; g->node == score->selectedNode)
      {
        drawn = drawn + g->paintedBounds;
        page = g->paintedPage;
      }
    return page >= 0 ? inContent(page, drawn) : juce::Rectangle<int>();
  };
  const struct
  {
    const char* what;
    bool selectNote;
    prim::int64 gap;        // the caret's place: after this many page breaks
    bool scrolledToSpot;    // the view shows the spot near its bottom, else the view is at the top
    bool fitPage;
  } cases[] = {
      {"the caret on the third page, out of sight", false, 2, false, false},
      {"the caret on the third page in sight", false, 2, true, false},
      {"the caret in sight, the whole page fitted", false, 2, true, true},
      {"a selected note on the fourth page in sight", true, 0, true, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    frame.setSize(1024, 704);
    if (c.fitPage)
      frame.updatePageGroupSize();
    else
      frame.updatePageGroupWidth();
    flow.layout();
    document->refresh(true);
    score->setSelectedNode(nullptr);
    document->selectFlowObject(nullptr);
    flow.placeCursor(FlowGap(c.gap, c.gap > 0), false);
    view.setViewPosition(0, 0);
    std::function<juce::Rectangle<int>()> spot = caret;
    if (c.selectNote)
    {
      ASSERT_GE(flow.getFirstRegionIndex(score), 0);
      prim::Array<graph::Node*> nodes;
      prim::Array<graph::Link*> links;
      score->graph->numberNodes(nodes, links);
      graph::NoteNode* first = nullptr;
      for (graph::Node* node : nodes)
        if ((first = dynamic_cast<graph::NoteNode*>(node)) != nullptr)
          break;
      ASSERT_NE(first, nullptr);
      document->selectFlowObject(score);
      score->setSelectedNode(first);
      spot = note;
    }
    if (c.scrolledToSpot || c.selectNote)
    {
      // The spot's page in view, painted so that the selected note's
      // graphics know their places.
      view.setViewPosition(0, 0);
      const int target = c.selectNote ? [&] {
        const FlowRegion* r = flow.getRegion(flow.getFirstRegionIndex(score));
        return inContent(r->getPage(), prim::planar::Box() + r->getPosition() + (r->getPosition() + r->getSize()))
            .getBottom();
      }()
                                      : caret().getBottom();
      view.setViewPosition(0, target - view.getViewHeight() + 30);
      document->getContent()->createComponentSnapshot(view.getViewArea());
      ASSERT_FALSE(spot().isEmpty());
      ASSERT_TRUE(view.getViewArea().contains(spot())) << spot().toString() << " in " << view.getViewArea().toString();
    }
    for (const auto& size : sizes)
    {
      SCOPED_TRACE(juce::String(size.width) + " x " + juce::String(size.height));
      const juce::Point<int> before = view.getViewPosition();
      const bool shown = view.getViewArea().intersects(spot());
      frame.setSize(size.width, size.height);
      if (shown)
      {
        EXPECT_TRUE(view.getViewArea().contains(spot())) << spot().toString() << " in " << view.getViewArea().toString();
        // A spot the view still shows keeps the view where it was.
        if (!c.scrolledToSpot)
        {
          EXPECT_EQ(view.getViewPosition(), before);
        }
      }
      else
      {
        EXPECT_EQ(view.getViewPosition(), before);
      }
    }
  }
}

TEST_F(FrameTest, NothingSelectedEditorFocusesTheContentOnceAndStops)
{
  Framework& frame = openFrame();
  EditPanel& panel = frame.getEditPanel();
  auto& none = *dynamic_cast<NoOpEditor*>(panel.getEditorAt(0));
  EXPECT_EQ(panel.getCurrentEditor(), &none);
  EXPECT_EQ(none.getTimerInterval(), 250);
  EXPECT_EQ(panel.getName(), "");
  // Its one tick may come late on a loaded machine: wait for it, not for a time.
  for (int wait = 0; wait < 600 && none.isTimerRunning(); ++wait)
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
  EXPECT_EQ(none.getInterval(), 0);
  EXPECT_FALSE(none.isTimerRunning());
  // The X input focus belongs to the whole display, and the tests running
  // beside this one open windows of their own that can take it between the
  // grab and its check; a grab lost that way is run again.
  for (int again = 0; again < 20 && !document->getContent()->hasKeyboardFocus(false); ++again)
  {
    none.startTimer(50);
    for (int wait = 0; wait < 600 && none.isTimerRunning(); ++wait)
      juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    EXPECT_FALSE(none.isTimerRunning());
  }
  EXPECT_TRUE(document->getContent()->hasKeyboardFocus(false));

  // Shown again later, it starts no timer.
  frame.showEditor(-1);
  frame.showEditor(0);
  EXPECT_FALSE(none.isTimerRunning());
}

TEST_F(FrameTest, NothingSelectedEditorLateTickLeavesTheNewerWindowCurrent)
{
  Framework& frame = openFrame();
  auto& none = *dynamic_cast<NoOpEditor*>(frame.getEditPanel().getEditorAt(0));
  Document* first = document;
  Framework& newerFrame = openFrame();
  Document* second = document;
  auto* newer = dynamic_cast<Window*>(second->getWindow());
  auto* older = dynamic_cast<Window*>(first->getWindow());
  for (int wait = 0; wait < 600 && !newer->isActiveWindow(); ++wait)
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
  ASSERT_TRUE(newer->isActiveWindow());
  ASSERT_NE(older->getPeer(), nullptr);

  // The older window's tick, late: the input focus and the current
  // document stay where they are. Asking the server for the focus waits
  // for any focus request sent before.
  none.timerCallback();
  EXPECT_FALSE(older->getPeer()->isFocused());
  EXPECT_TRUE(newer->getPeer()->isFocused());
  componenttest::deliverPendingMessages();
  EXPECT_EQ(globals.getCurrentDocument(), second);
  EXPECT_FALSE(none.isTimerRunning());

  // The same tick while no window is active, as before a window manager (or
  // the X server) has activated the newer window: the newer document is
  // current from the start and stays so. A window of no document takes the
  // keyboard and goes, which leaves the input focus with the display's
  // root; the newer window's own tick has run before, or it would take it
  // back. A grab that a test beside this one undid is made again.
  auto& newerNone = *dynamic_cast<NoOpEditor*>(newerFrame.getEditPanel().getEditorAt(0));
  for (int wait = 0; wait < 600 && newerNone.isTimerRunning(); ++wait)
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
  {
    juce::DocumentWindow other("Other", juce::Colours::white, 0);
    other.setWantsKeyboardFocus(true);
    other.setVisible(true);
    for (int again = 0; again < 20 && !other.isActiveWindow(); ++again)
    {
      other.grabKeyboardFocus();
      componenttest::deliverPendingMessages();
    }
    ASSERT_TRUE(other.isActiveWindow());
  }
  componenttest::deliverPendingMessages();
  ASSERT_FALSE(older->isActiveWindow() || newer->isActiveWindow());
  none.timerCallback();
  EXPECT_FALSE(older->getPeer()->isFocused());
  componenttest::deliverPendingMessages();
  EXPECT_FALSE(older->isActiveWindow());
  EXPECT_EQ(globals.getCurrentDocument(), second);
}

TEST_F(FrameTest, EditorSwitchingShowsOneEditorAndRunsOnlyItsTimer)
{
  EditorsOfKinds made({1, 22});
  Framework& frame = openFrame();
  EditPanel& panel = frame.getEditPanel();
  // The places keep their order; kinds without an editor leave theirs empty.
  for (int i = 0; i < 8; ++i)
  {
    EditPanel::Editor* editor = panel.getEditorAt(i);
    const bool made = i == 0 || EditPanel::placeKinds[i] == 1 || EditPanel::placeKinds[i] == 22;
    EXPECT_EQ(editor != nullptr, made) << i;
    if (editor != nullptr)
    {
      EXPECT_EQ(editor->getKind(), EditPanel::placeKinds[i]);
    }
  }
  auto& text = *dynamic_cast<CountingEditor*>(panel.getEditor(1));
  auto& question = *dynamic_cast<CountingEditor*>(panel.getEditor(22));

  frame.showEditor(22);
  frame.showEditor(1);
  EXPECT_EQ(panel.getCurrentEditor(), &text);
  EXPECT_EQ(panel.getName(), "Kind 1");
  EXPECT_TRUE(text.isVisible());
  EXPECT_EQ(text.getBounds(), panel.getLocalBounds());
  EXPECT_TRUE(text.isTimerRunning());
  EXPECT_EQ(text.getTimerInterval(), 150);
  EXPECT_FALSE(question.isVisible());
  EXPECT_FALSE(question.isTimerRunning());
  EXPECT_FALSE(panel.getEditorAt(0)->isTimerRunning());
  EXPECT_EQ(question.hidden, 1);

  // Asked for again: untouched.
  frame.showEditor(1);
  EXPECT_EQ(text.shown, 1);
  EXPECT_EQ(text.hidden, 0);

  // A kind without an editor (or no kind at all) leaves the panel empty; the
  // editor hidden on the way comes back when its kind is asked for again.
  for (int kind : {18, -1, 4, 99, INT_MAX})
  {
    SCOPED_TRACE(kind);
    frame.showEditor(1);
    frame.showEditor(kind);
    EXPECT_EQ(panel.getCurrentEditor(), nullptr);
    EXPECT_FALSE(frame.isShowingEditor(kind));
    EXPECT_EQ(panel.getName(), "");
    EXPECT_FALSE(text.isVisible());
    EXPECT_FALSE(text.isTimerRunning());
  }
  frame.showEditor(1);
  EXPECT_TRUE(frame.isShowingEditor(1));
  EXPECT_TRUE(text.isVisible());
}

// An editor whose last control sits at a fixed place near the bottom of a
// tall panel, inside a group as the editors place theirs.
class TallEditor : public EditPanel::Editor
{
public:
  TallEditor(Document& document, EditPanel& panel) : Editor(document, panel, 1, 150)
  {
    addAndMakeVisible(group);
    group.addAndMakeVisible(last);
    // A small control whose list lies beyond it, cut off: no room for it.
    addAndMakeVisible(menu);
    menu.addAndMakeVisible(list);
    // A control that shows later (a tab's page, an option's extra field).
    addChildComponent(later);
  }
  void resized() override
  {
    group.setBounds(8, 400, getWidth() - 16, 240);
    last.setBounds(8, 200, 100, 24); // reaches down to 624
    menu.setBounds(8, 100, 100, 24);
    list.setBounds(0, 24, 100, 2000);
    later.setBounds(8, 700, 100, 24);
  }
  juce::GroupComponent group;
  juce::TextButton last;
  juce::Component menu, list;
  juce::TextButton later;
};

TEST_F(FrameTest, AShortWindowScrollsThePanelToItsLowestControls)
{
  struct TallEditors
  {
    EditPanel::EditorFactory previous = EditPanel::installEditorFactory(
        [](int kind, Document& document, EditPanel& panel) -> std::unique_ptr<EditPanel::Editor> {
          if (kind != 1)
            return nullptr;
          return std::make_unique<TallEditor>(document, panel);
        });
    ~TallEditors() { EditPanel::installEditorFactory(std::move(previous)); }
  } made;
  Framework& frame = openFrame();
  EditPanel& panel = frame.getEditPanel();
  frame.showEditor(1);
  auto& editor = *dynamic_cast<TallEditor*>(panel.getCurrentEditor());
  struct Case
  {
    int height, panelHeight, contentHeight;
  };
  // The panel is the window less the 48-pixel bar; the controls need 648
  // (640 and 8 below).
  const Case cases[] = {{900, 852, 852}, {600, 552, 648}, {696, 648, 648}, {1000, 952, 952}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.height);
    frame.setSize(1024, c.height);
    ASSERT_EQ(panel.getHeight(), c.panelHeight);
    EXPECT_EQ(panel.getContentHeight(), c.contentHeight);
    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(0, 0, 256, c.contentHeight));
    // Scrolled to the end, the lowest control shows whole.
    panel.getViewport().setViewPosition(0, 10000);
    const juce::Rectangle<int> shown =
        panel.getLocalArea(&editor.group, editor.last.getBounds()).getIntersection(panel.getLocalBounds());
    EXPECT_EQ(shown.getHeight(), 24);
    panel.getViewport().setViewPosition(0, 0);
  }
  // Another editor starts at its top.
  frame.setSize(1024, 600);
  panel.getViewport().setViewPosition(0, 50);
  frame.showEditor(0);
  frame.showEditor(1);
  EXPECT_EQ(panel.getViewport().getViewPositionY(), 0);

  // A control that shows in the editor on show, or one added to it, makes
  // room for itself as soon as the messages of the moment are handled.
  ASSERT_EQ(panel.getContentHeight(), 648);
  editor.later.setVisible(true);
  componenttest::deliverPendingMessages();
  EXPECT_EQ(panel.getContentHeight(), 732);
  juce::Component field;
  field.setBounds(8, 760, 100, 24);
  editor.addAndMakeVisible(field);
  componenttest::deliverPendingMessages();
  EXPECT_EQ(panel.getContentHeight(), 792);
  // And a control added since moving lower.
  field.setTopLeftPosition(8, 900);
  componenttest::deliverPendingMessages();
  EXPECT_EQ(panel.getContentHeight(), 932);
  editor.removeChildComponent(&field);
}

TEST_F(FrameTest, RefreshControlsOpensTheAssignmentSettings)
{
  EditorsOfKinds made({18});
  Framework& frame = openFrame();
  auto& settings = *dynamic_cast<CountingEditor*>(frame.getEditPanel().getEditorAt(2));
  DocumentTestAccess::setAssignmentType(*document, 0);
  settings.pageRefreshes = settings.tabShown = 0;
  frame.refreshControls();
  EXPECT_TRUE(frame.isShowingEditor(0));
  EXPECT_EQ(settings.pageRefreshes, 1);

  DocumentTestAccess::setAssignmentType(*document, 2);
  frame.refreshControls();
  EXPECT_TRUE(frame.isShowingEditor(18));
  EXPECT_EQ(settings.tabShown, 1);
  EXPECT_EQ(settings.pageRefreshes, 2);
  // A teacher's document: no grade button, an empty grade label.
  EXPECT_FALSE(frame.getTopBar().gradeButton.isVisible());
  EXPECT_EQ(frame.getTopBar().gradeLabel.getText(), "");
}

namespace
{
// Makes its document an assessment without a score to lay out.
class GradedObject : public FlowObject
{
public:
  explicit GradedObject(Document& document) : FlowObject(document) {}
  void makeRegions(prim::planar::Vector, prim::planar::Vector) override {}
  bool hasAssessment() override { return true; }
};

class NoEdit : public juce::UndoableAction
{
public:
  bool perform() override { return true; }
  bool undo() override { return true; }
};
} // namespace

TEST_F(FrameTest, RefreshControlsShowsAStudentTheAssignmentInformation)
{
  struct Case
  {
    const char* name;
    bool student, assessed;
    prim::int32 timeAllowed, countingState;
    bool shown;
  } const cases[] = {
      {"a student's assignment", true, true, 0, 0, true},
      {"the teacher's copy", false, true, 0, 0, false},
      {"a student's document without an assessment", true, false, 0, 0, false},
      {"a timed assignment waiting for its start", true, true, 600, 0, true},
      {"a timed assignment counting down", true, true, 600, 1, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Framework& frame = openFrame();
    DocumentTestAccess::setMetadata(
        *document, juce::parseXML("<filemetadata type=\"course-assignment\"><course><title>Theory I</title>"
                                  "<instructors><instructor><name>R. Alder</name></instructor></instructors></course>"
                                  "<assignment><uuid>a-1</uuid><title>Chorale</title><filetype>practice</filetype>"
                                  "<duedate>1720055107</duedate><comments>Bring a pencil.</comments></assignment>"
                                  "</filemetadata>"));
    DocumentTestAccess::setAssignmentType(*document, 1);
    if (c.assessed)
      document->getFlow()->addObject(new GradedObject(*document));
    DocumentTestAccess::setStudentRole(*document, c.student);
    DocumentTestAccess::setAssignmentTime(*document, c.timeAllowed);
    DocumentTestAccess::setTimeCounter(*document, c.timeAllowed);
    DocumentTestAccess::setCountingState(*document, c.countingState);
    frame.refreshControls();
    ASSERT_EQ(frame.hasCoverText(), c.shown);
    if (c.shown)
    {
      // The course block, then the sections in their order.
      const juce::String notes = frame.getCoverText()->getNotes();
      const juce::StringArray parts = {"Course: Theory I", "Instructor: R. Alder", "Due Date: ",
                                       "This is a practice assignment.", "Comments:\nBring a pencil."};
      int at = 0;
      for (const juce::String& part : parts)
      {
        const int found = notes.indexOf(at, part);
        EXPECT_GE(found, at) << part << " in " << notes;
        at = juce::jmax(at, found);
      }
      EXPECT_EQ(frame.getCoverText()->getTitle(), "Chorale");
    }
    if (c.shown && c.timeAllowed == 0)
    {
      // Closed with OK, it stays closed while the student works.
      frame.getCoverText()->getOkButton()->triggerClick();
      componenttest::deliverPendingMessages();
      ASSERT_FALSE(frame.hasCoverText());
      document->perform(new NoEdit);
      document->refresh(true);
      componenttest::deliverPendingMessages();
      EXPECT_FALSE(frame.hasCoverText());
    }
    document->clear(true);
    componenttest::deliverPendingMessages();
  }
}

TEST_F(FrameTest, TopBarLaysOutItsGroups)
{
  TopBar& bar = openFrame().getTopBar();
  bar.setSize(1000, 48);
  const auto x = [](const juce::Component& c) { return c.getX(); };
  EXPECT_EQ(bar.signInButton.getBounds(), juce::Rectangle<int>(8, 8, 32, 32));
  EXPECT_EQ(x(bar.chatButton), 56);
  EXPECT_EQ(x(bar.emailButton), 88);
  EXPECT_EQ(x(bar.facebookButton), 120);
  EXPECT_EQ(bar.gradeLabel.getBounds(), juce::Rectangle<int>(168, 8, 128, 32));
  // The strip without the teacher's button starts at 500 - 80; the hidden
  // button is placed there too.
  EXPECT_EQ(x(bar.teacherButton), 420);
  EXPECT_EQ(x(bar.scoreButton), 420);
  EXPECT_EQ(x(bar.audioButton), 580);
  EXPECT_EQ(x(bar.editPanelButton), 960);
  EXPECT_EQ(x(bar.applicationButton), 912);
  EXPECT_EQ(x(bar.documentButton), 880);
  EXPECT_EQ(x(bar.gradeButton), 848);
  EXPECT_EQ(bar.countdownLabel.getRight(), 848);
  EXPECT_EQ(bar.startTimerButton.getRight(), bar.countdownLabel.getX());
  EXPECT_FALSE(bar.pastDueLabel.isVisible());
  for (juce::Component* child : bar.getChildren())
    EXPECT_FALSE(child->getWantsKeyboardFocus()) << child->getName();

  bar.teacherButton.setVisible(true);
  bar.resized();
  EXPECT_EQ(x(bar.teacherButton), 404);
  EXPECT_EQ(x(bar.scoreButton), 436);

  // Past due and not graded: "Past Due" left of the document button, the
  // grade button left of it; graded, the grade button moves back.
  DocumentTestAccess::setPastDue(*document, true);
  bar.resized();
  EXPECT_TRUE(bar.pastDueLabel.isVisible());
  EXPECT_EQ(bar.pastDueLabel.getText(), "Past Due");
  EXPECT_EQ(bar.pastDueLabel.getRight(), 880);
  EXPECT_EQ(bar.gradeButton.getRight(), bar.pastDueLabel.getX());
  auto metadata = std::make_unique<juce::XmlElement>("metadata");
  metadata->setAttribute("type", "course-assignment");
  metadata->createNewChildElement("gradereport");
  DocumentTestAccess::setMetadata(*document, std::move(metadata));
  if (document->hasGradeReport())
  {
    bar.resized();
    EXPECT_FALSE(bar.pastDueLabel.isVisible());
    EXPECT_EQ(x(bar.gradeButton), 848);
  }
}

TEST_F(FrameTest, TopBarButtonsAndTheCoverClockShowTheirIcons)
{
  Framework& frame = openFrame();
  int buttons = 0;
  for (juce::Component* child : frame.getTopBar().getChildren())
    if (auto* button = dynamic_cast<juce::DrawableButton*>(child))
    {
      SCOPED_TRACE(button->getName());
      auto* image = dynamic_cast<juce::DrawablePath*>(button->getNormalImage());
      ASSERT_NE(image, nullptr);
      EXPECT_FALSE(image->getPath().isEmpty());
      ++buttons;
    }
  EXPECT_GE(buttons, 16);
  frame.showCoverText("Timed", "Start the timer.", "Notes");
  ASSERT_NE(frame.getCoverText(), nullptr);
  EXPECT_FALSE(frame.getCoverText()->getIcon().getPath().isEmpty());
}

TEST_F(FrameTest, TopBarButtonsInvokeTheirCommandsFromTheButton)
{
  TopBar& bar = openFrame().getTopBar();
  RecordingTarget target;
  globals.commandManager->setFirstCommandTarget(&target);
  for (juce::Button* b : {(juce::Button*)&bar.signInButton, (juce::Button*)&bar.scoreButton,
                          (juce::Button*)&bar.textButton, (juce::Button*)&bar.questionButton,
                          (juce::Button*)&bar.imageButton, (juce::Button*)&bar.videoButton,
                          (juce::Button*)&bar.audioButton, (juce::Button*)&bar.gradeButton,
                          (juce::Button*)&bar.startTimerButton})
    bar.buttonClicked(b);
  globals.commandManager->setFirstCommandTarget(nullptr);
  EXPECT_EQ(target.invoked, juce::StringArray({"37 from signin button", "78 from Score button", "76 from Text button",
                                               "81 from Multiple Choice Question button", "77 from Image button",
                                               "43 from Video button", "44 from Audio button",
                                               "10 from GradeDoc button", "27 from StartTimer button"}));
  EXPECT_FALSE(bar.startTimerButton.isVisible());
}

TEST_F(FrameTest, SettingsButtonsAndTheToggleDriveThePanel)
{
  Framework& frame = openFrame();
  TopBar& bar = frame.getTopBar();
  frame.setEditPanelVisible(false);
  bar.editPanelButton.setToggleState(false, juce::dontSendNotification);
  bar.buttonClicked(&bar.documentButton);
  EXPECT_TRUE(frame.isEditPanelShowing());
  EXPECT_TRUE(bar.editPanelButton.getToggleState());
  EXPECT_EQ(frame.getEditPanel().getCurrentEditor(), nullptr);
  bar.editPanelButton.setToggleState(false, juce::dontSendNotification);
  bar.buttonClicked(&bar.editPanelButton);
  EXPECT_FALSE(frame.isEditPanelShowing());
  frame.showEditor(0);
  EXPECT_TRUE(frame.isShowingEditor(0));
}

TEST_F(FrameTest, CommunityButtonsOpenTheirLinks)
{
  TopBar& bar = openFrame().getTopBar();
  ScriptedDesktop desktop;
  desktop.answers = {1, 1, 2, 3, 0, 1};
  for (juce::Button* b : {(juce::Button*)&bar.chatButton, (juce::Button*)&bar.emailButton,
                          (juce::Button*)&bar.emailButton, (juce::Button*)&bar.emailButton,
                          (juce::Button*)&bar.emailButton, (juce::Button*)&bar.facebookButton})
    bar.buttonClicked(b);
  EXPECT_EQ(desktop.menus[0], "Go To Tavrik Forums...");
  EXPECT_EQ(desktop.menus[1],
            "Send Tavrik Email...|Send Tavrik Bug Report...|Send Tavrik Accessibility Request...");
  EXPECT_EQ(desktop.menus[5], "Go To Sonavert Facebook Page...");
  // The dismissed menu opened nothing.
  EXPECT_EQ(desktop.launched,
            juce::StringArray(
                {"xdg-open https://www.tavrik.example/forum",
                 "xdg-open mailto:feedback@tavrik.example?subject=Sonavert%20Feedback&body=Thank%20you%20for%20your%"
                 "20feedback!",
                 "xdg-open "
                 "mailto:bugs@tavrik.example?subject=Sonavert%20Bug%20Report&body=Thank%20you%20for%20your%"
                 "20bugreport!%20Please%20help%20us%20by%20being%20as%20specific%20as%20possible.%20If%20Sonavert%"
                 "20crashed%20we%20ask%20that%20you%20please%20copy%2Fpaste%20the%20crash%20report%20into%20this%"
                 "20message%20if%20possible.",
                 "xdg-open "
                 "mailto:feedback@tavrik.example?subject=Accessibility%20Request&body=Thank%20you%20for%20contacting%"
                 "20us%20regarding%20an%20accessibility%20issue%20in%20our%20application.%20%20We%20are%20committed%"
                 "20to%20making%20Sonavert%20flexible%20and%20adaptive%20to%20all%20users.",
                 "xdg-open http://www.facebook.example/sonavert"}));
}

TEST(MailtoLinks, FieldsKeepOnlyTheUnreservedCharacters)
{
  EXPECT_EQ(percentEncodeMailtoField("a-._~!$'()*+,;:@Z9"), "a-._~!$'()*+,;:@Z9");
  // Query and fragment marks, blanks, line breaks and non-ASCII letters are
  // encoded byte by byte, in upper-case hex.
  EXPECT_EQ(percentEncodeMailtoField(juce::String::fromUTF8("a&b=c?d#e f\n\xc3\xa9/%")),
            "a%26b%3Dc%3Fd%23e%20f%0A%C3%A9%2F%25");
}

TEST_F(FrameTest, AWindowOpenedAfterSigningInShowsTheAccount)
{
  EditorsOfKinds made({23});
  globals.network->account = std::make_unique<UserInformation>();
  globals.network->account->showTeacherMenu = true;
  TopBar& bar = openFrame().getTopBar();
  EXPECT_EQ(bar.signInButton.getName(), "signout");
  EXPECT_TRUE(bar.teacherButton.isVisible());
  globals.network->signOut();
}

TEST_F(FrameTest, SigningInShowsTheTeachersButtonForTeachersOnly)
{
  EditorsOfKinds made({23});
  Framework& frame = openFrame();
  TopBar& bar = frame.getTopBar();
  bar.setSize(1024, 48);
  globals.network->account = std::make_unique<UserInformation>();
  frame.refreshSignIn();
  EXPECT_EQ(bar.signInButton.getName(), "signout");
  EXPECT_EQ(bar.signInButton.getTooltip(), "Sign out from Sonavert's content cloud.");
  EXPECT_FALSE(bar.teacherButton.isVisible());
  EXPECT_EQ(bar.scoreButton.getX(), 432);

  globals.network->account->showTeacherMenu = true;
  frame.refreshSignIn();
  EXPECT_TRUE(bar.teacherButton.isVisible());
  EXPECT_EQ(bar.teacherButton.getX(), 416);
  EXPECT_EQ(bar.scoreButton.getX(), 448);

  // Signing out while the score generators show: back to nothing selected.
  bar.buttonClicked(&bar.teacherButton);
  EXPECT_TRUE(frame.isShowingEditor(23));
  globals.network->signOut();
  frame.refreshSignIn();
  EXPECT_EQ(bar.signInButton.getName(), "signin");
  EXPECT_FALSE(bar.teacherButton.isVisible());
  EXPECT_EQ(bar.scoreButton.getX(), 432);
  EXPECT_TRUE(frame.isShowingEditor(0));
}

TEST(EditPanelHelpers, LayoutNumbers)
{
  juce::GroupComponent group;
  juce::Component top, bottom;
  top.setBounds(20, 60, 200, 24);
  bottom.setBounds(20, 150, 200, 30);
  EditPanel::layoutGroupAround(group, top, bottom, 20, 200, 8);
  EXPECT_EQ(group.getBounds(), juce::Rectangle<int>(12, 44, 216, 144));
  EditPanel::layoutGroupAroundComponents(group, top, bottom, 8);
  EXPECT_EQ(group.getBounds(), juce::Rectangle<int>(12, 44, 216, 144));

  juce::Component control;
  control.setBounds(20, 100, 200, 24);
  juce::Label label({}, "Size");
  label.setFont(juce::Font(15.0f));
  EditPanel::layoutLabelAbove(control, label, 0, 0);
  EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(20, 81, 200, 19));
  EditPanel::sizeLabelToText(label, 0);
  EXPECT_EQ(label.getHeight(), 27);
  EXPECT_EQ(label.getWidth(), int(std::ceil(label.getFont().getStringWidthFloat("Size"))) + 12);

  juce::ToggleButton toggle("A longer toggle text");
  EditPanel::setRowComponentSize(toggle, 20);
  EXPECT_EQ(toggle.getHeight(), 20);
  EXPECT_GT(toggle.getWidth(), 24);

  juce::TextEditor editor;
  EditPanel::styleTextEditor(editor);
  EXPECT_TRUE(editor.isReadOnly());
  EXPECT_TRUE(editor.isMultiLine());
  EXPECT_TRUE(editor.getFont().isItalic());
  EXPECT_FALSE(editor.isCaretVisible());
  EXPECT_EQ(editor.findColour(juce::TextEditor::backgroundColourId), juce::Colour(118, 118, 118));
}

TEST_F(FrameTest, PanelAndBarPaintTheirColours)
{
  Framework& frame = openFrame();
  frame.setSize(1024, 600);
  const juce::Image panel = componenttest::snapshot(frame.getEditPanel());
  EXPECT_EQ(panel.getPixelAt(100, 0), juce::Colour(164, 164, 164));
  EXPECT_EQ(panel.getPixelAt(100, 1), juce::Colour(118, 118, 118));
  EXPECT_EQ(panel.getPixelAt(5, 5), juce::Colour(118, 118, 118));
  // "Nothing selected for editing." across the middle line.
  bool text = false;
  for (int x = 0; x < panel.getWidth(); ++x)
    for (int y = panel.getHeight() / 2 - 10; y < panel.getHeight() / 2; ++y)
      text = text || panel.getPixelAt(x, y) != juce::Colour(118, 118, 118);
  EXPECT_TRUE(text);
  const juce::Image bar = componenttest::snapshot(frame.getTopBar());
  EXPECT_EQ(bar.getPixelAt(300, 2), juce::Colour(118, 118, 118));
}

TEST_F(FrameTest, TipBarHeightWidthAndUpdates)
{
  Framework& frame = openFrame();
  frame.setSize(1024, 600);
  const int s = frame.getViewport().getScrollBarThickness();
  frame.showTip(4, "One line.", juce::Colour(255, 162, 128));
  Tip* tip = frame.getTip();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->getBounds(), juce::Rectangle<int>(0, 48, 768 - s, 31));
  EXPECT_EQ(document->getWindow()->getTipKind(), 4);

  // A second tip updates the bar in place.
  frame.showTip(2, "One\ntwo\nthree", juce::Colours::yellow);
  EXPECT_EQ(frame.getTip(), tip);
  EXPECT_EQ(tip->getKind(), 2);
  EXPECT_EQ(tip->getHeight(), 59);

  // No panel and no vertical scroll bar: the whole width of the bar.
  frame.setEditPanelVisible(false);
  frame.getViewport().setScrollBarsShown(false, false);
  frame.layoutTip();
  EXPECT_EQ(tip->getWidth(), 1024);

  // Long texts and texts of line breaks only lay out without harm.
  frame.showTip(3, juce::String::repeatedString("word ", 20000), juce::Colours::red);
  EXPECT_GT(tip->getHeight(), 59);
  frame.showTip(3, juce::String::repeatedString("\n", 50), juce::Colours::red);
  EXPECT_GT(tip->getHeight(), 0);
  for (int i = 0; i < 100; ++i)
    frame.showTip(i, "Tip " + juce::String(i), juce::Colours::white);
  EXPECT_EQ(frame.getTip(), tip);
  frame.hideTip();
  EXPECT_EQ(frame.getTip(), nullptr);
  EXPECT_EQ(document->getWindow()->getTipKind(), 0);
}

TEST_F(FrameTest, CoverTextLaysOutAndGoesWithItsButton)
{
  Framework& frame = openFrame();
  frame.setSize(1024, 700);
  frame.showCoverText("Assignment", "", "");
  CoverText* cover = frame.getCoverText();
  ASSERT_NE(cover, nullptr);
  EXPECT_EQ(cover->getParentComponent(), &frame.getViewport());
  EXPECT_EQ(cover->getBounds(), frame.getViewport().getLocalBounds());
  EXPECT_TRUE(cover->isVisible());
  juce::TextButton* ok = cover->getOkButton();
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->getButtonText(), "OK");
  EXPECT_EQ(ok->getWidth(), 50);
  EXPECT_EQ(ok->getHeight(), 25);
  const float title = cover->getTitleArea().getHeight();
  const float top = (float(cover->getHeight()) - (title + 25.0f + 16.0f)) * 0.4f;
  EXPECT_FLOAT_EQ(cover->getTitleArea().getY(), top);
  EXPECT_EQ(ok->getX(), (cover->getWidth() - 50) / 2);
  EXPECT_EQ(ok->getY(), int(top + title + 16.0f));

  // The frame follows its page view.
  frame.setSize(900, 600);
  EXPECT_EQ(cover->getBounds(), frame.getViewport().getLocalBounds());

  // An instruction: the clock beside it, the notes below, no OK button.
  frame.showCoverText("Timed", "Start the timer.", "Notes");
  EXPECT_TRUE(frame.hasCoverText());
  cover = frame.getCoverText();
  EXPECT_EQ(cover->getOkButton(), nullptr);
  const juce::Rectangle<float> icon = cover->getIconArea();
  EXPECT_EQ(icon.getWidth(), 32.0f);
  EXPECT_FLOAT_EQ(icon.getY(), cover->getTitleArea().getBottom() + 8.0f);
  EXPECT_FLOAT_EQ(cover->getTextArea().getX(), icon.getRight() + 8.0f);
  EXPECT_FLOAT_EQ(cover->getNotesArea().getY(),
                  icon.getY() + juce::jmax(32.0f, cover->getTextArea().getHeight()) + 8.0f);

  // OK removes it.
  frame.showCoverText(juce::String::repeatedString("Title ", 2000), "", "");
  frame.getCoverText()->getOkButton()->triggerClick();
  componenttest::deliverPendingMessages();
  EXPECT_FALSE(frame.hasCoverText());
  componenttest::deliverPendingMessages();
}

TEST_F(FrameTest, FrameGoesWhileItsCoverFadesIn)
{
  Framework& frame = openFrame();
  frame.showCoverText("Fading", "", "Notes");
  juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
  document->clear(true);
  juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
}

TEST_F(FrameTest, WindowsOfOddSizesLayOut)
{
  Framework& frame = openFrame();
  frame.showTip(2, "A tip", juce::Colours::yellow);
  frame.showCoverText("T", "", "");
  for (const juce::Point<int> size : {juce::Point<int>(1, 1), {40, 40}, {10000, 10000}})
  {
    for (int mode : {1, 2, 3})
    {
      frame.setZoomMode(mode);
      frame.setSize(size.x, size.y);
    }
    EXPECT_EQ(frame.getTopBar().getWidth(), size.x);
  }
  document->getContent()->setSize(0, 0);
  frame.setZoomMode(1);
  frame.resized();
  EXPECT_GE(frame.getViewport().getWidth(), 0);
}

namespace
{
// Records what reaches the page's input.
class RecordingHandler : public Event
{
public:
  RecordingHandler(Document& document, std::vector<InputEvent>& seen) : Event(document), seen(seen) {}
  bool respond(const InputEvent& event) override
  {
    seen.push_back(event);
    return true;
  }
  void paint(PageGraphics&) override {}

private:
  std::vector<InputEvent>& seen;
};
} // namespace

TEST_F(FrameTest, ShortcutsThatAFieldWouldTypeReachTheCommandsFirst)
{
  // A field of the edit panel holds the keys. Ctrl with a digit, "=" or "-"
  // comes with its plain character, which the field typed instead of the
  // command's shortcut reaching the frame.
  Framework& frame = openFrame();
  auto* window = dynamic_cast<Window*>(document->getWindow());
  ASSERT_NE(window->getPeer(), nullptr);
  RecordingTarget target;
  globals.commandManager->registerAllCommandsForTarget(&target);
  globals.commandManager->setFirstCommandTarget(&target);
  juce::KeyPressMappingSet& keys = *globals.commandManager->getKeyMappings();
  keys.addKeyPress(Menu::makeCommandId(28), juce::KeyPress('=', juce::ModifierKeys::commandModifier, '='));
  keys.addKeyPress(Menu::makeCommandId(32), juce::KeyPress('1', juce::ModifierKeys::commandModifier, '1'));

  EditPanel::Editor& editor = *frame.getEditPanel().getCurrentEditor();
  juce::TextEditor field;
  editor.addAndMakeVisible(field);
  field.setBounds(0, 0, 80, 20);
  field.grabKeyboardFocus();
  componenttest::deliverPendingMessages();
  ASSERT_TRUE(field.hasKeyboardFocus(false));

  juce::ComponentPeer& peer = *window->getPeer();
  EXPECT_TRUE(peer.handleKeyPress(juce::KeyPress('=', juce::ModifierKeys::commandModifier, '=')));
  EXPECT_TRUE(peer.handleKeyPress(juce::KeyPress('1', juce::ModifierKeys::commandModifier, '1')));
  // Keys no command takes, and the field's own Ctrl-letter keys, stay with it.
  EXPECT_TRUE(peer.handleKeyPress(juce::KeyPress('7', juce::ModifierKeys::commandModifier, '7')));
  EXPECT_TRUE(peer.handleKeyPress(juce::KeyPress('b', {}, 'b')));
  EXPECT_TRUE(peer.handleKeyPress(juce::KeyPress('a', juce::ModifierKeys::commandModifier, 'a')));
  componenttest::deliverPendingMessages();
  ASSERT_EQ(target.invoked.size(), 2);
  EXPECT_TRUE(target.invoked[0].startsWith("28 from ")) << target.invoked[0];
  EXPECT_TRUE(target.invoked[1].startsWith("32 from ")) << target.invoked[1];
  EXPECT_EQ(field.getText(), "7b");
  EXPECT_EQ(field.getHighlightedText(), "7b") << "Ctrl+A selected the field's text";
  globals.commandManager->setFirstCommandTarget(nullptr);
  editor.removeChildComponent(&field);
}

TEST_F(FrameTest, KeysReachThePageAfterTheFocusedPanelControlIsDisabled)
{
  // A button of the edit panel holds the keyboard after a click; an undo that
  // takes the edited object away disables the editor and the button loses
  // the keyboard to nobody. Later keys and shortcuts still reach the page.
  Framework& frame = openFrame();
  auto* window = dynamic_cast<Window*>(document->getWindow());
  ASSERT_NE(window->getPeer(), nullptr);
  std::vector<InputEvent> seen;
  document->getFlow()->push(new RecordingHandler(*document, seen), false);
  RecordingTarget target;
  globals.commandManager->registerAllCommandsForTarget(&target);
  globals.commandManager->setFirstCommandTarget(&target);
  const juce::CommandID undo = Menu::makeCommandId(19);
  globals.commandManager->getKeyMappings()->addKeyPress(undo, juce::KeyPress('z', juce::ModifierKeys::commandModifier, 0));

  EditPanel::Editor& editor = *frame.getEditPanel().getCurrentEditor();
  juce::TextButton button("Bold");
  editor.addAndMakeVisible(button);
  button.setBounds(0, 0, 40, 20);
  button.grabKeyboardFocus();
  ASSERT_TRUE(button.hasKeyboardFocus(false));
  editor.setEnabled(false);
  ASSERT_FALSE(button.hasKeyboardFocus(false));

  EXPECT_TRUE(window->getPeer()->handleKeyPress(juce::KeyPress('z', juce::ModifierKeys::commandModifier, 0)));
  componenttest::deliverPendingMessages();
  ASSERT_EQ(target.invoked.size(), 1);
  EXPECT_TRUE(target.invoked[0].startsWith("19 from ")) << target.invoked[0];
  EXPECT_TRUE(window->getPeer()->handleKeyPress(juce::KeyPress('x', {}, 'x')));
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_TRUE(document->getContent()->hasKeyboardFocus(false));
  globals.commandManager->setFirstCommandTarget(nullptr);
  editor.removeChildComponent(&button);
}
