// The message boxes: the box's layout and results, the task view it runs in
// over the document's pages, and the hosts' mouse handling.
#include "app/Translation.h"
#include "app/Window.h"
#include "app/WindowMessageBoxes.h"
#include "services/Globals.h"
#include "services/InfoComponent.h"
#include "services/TaskView.h"
#include "document/Document.h"
#include "tests/support/ComponentTesting.h"
#include "tests/support/document/DesktopSession.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
juce::String describeButtons(const InfoComponent& box)
{
  juce::StringArray buttons;
  for (juce::TextButton* b : {box.getSecondButton(), box.getFirstButton(), box.getThirdButton()})
    if (b != nullptr)
      buttons.add(b->getButtonText() + "@" + juce::String(b->getX()) + "," + juce::String(b->getY()));
  return buttons.joinIntoString(" ");
}
} // namespace

class InfoComponentTest : public testing::Test, public componenttest::Gui
{
protected:
  InfoComponentTest() { installInterfaceLanguage(1); }
};

TEST_F(InfoComponentTest, SizesAndButtonRows)
{
  struct Case
  {
    const char* what;
    int kind;
    bool yesNo;
    const char *first, *second, *third;
    int width, height, lines;
    bool progress;
    int boxWidth, boxHeight;
    const char* buttons; // left to right: second, first, third
  };
  const Case cases[] = {
      {"information", 0, false, "", "", "", 0, 0, 1, false, 500, 104, "OK@210,72"},
      {"warning", 2, false, "", "", "", 0, 0, 1, false, 550, 104, "OK@210,72"},
      {"question", 0, true, "", "", "Later", 0, 0, 1, false, 500, 104, "No@122,72 Yes@210,72 Later@298,72"},
      {"two choices", 0, false, "Go", "", "Stay", 0, 0, 1, false, 500, 104, "Go@166,72 Stay@254,72"},
      {"second choice only", 0, false, "", "", "Go", 0, 0, 1, false, 500, 104, "Go@210,72"},
      {"four lines given", 0, false, "", "", "", 0, 0, 4, false, 500, 176, "OK@210,144"},
      {"progress", 0, false, "", "", "", 0, 0, 1, true, 500, 136, "OK@210,104"},
      {"given size", 1, false, "", "", "", 300, 90, 1, false, 350, 90, "OK@110,58"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    InfoComponent box(c.kind, "Title", "One line.", c.yesNo, c.first, c.second, c.third, c.width, c.height, c.lines,
                      c.progress);
    EXPECT_EQ(box.getWidth(), c.boxWidth);
    EXPECT_EQ(box.getHeight(), c.boxHeight);
    EXPECT_EQ(describeButtons(box), c.buttons);
    EXPECT_EQ(box.getBody().getX(), c.kind != 0 ? 50 : 0);
    EXPECT_EQ(box.getTitleLabel()->getBounds(), juce::Rectangle<int>(0, 8, box.getBody().getWidth(), 24));
    EXPECT_EQ(box.getIcon() != nullptr, c.kind != 0);
    if (c.progress)
    {
      EXPECT_EQ(box.getProgressBar()->getBounds(), juce::Rectangle<int>(0, 72, 500, 24));
    }
    EXPECT_EQ(box.getResult(), 3);
  }
  // Three wrapped lines at width 500 in the 15-pixel label font.
  juce::Label label;
  juce::String three = "words";
  while (countTextLines(three, label.getFont(), 500) < 3)
    three << " wrapping words";
  EXPECT_EQ(countTextLines(three, label.getFont(), 500), 3);
  EXPECT_EQ(countTextLines(three, label.getFont(), 2000), 1);
  InfoComponent wrapped(0, "T", three, false, {}, {}, {}, 0, 0, 1, false);
  EXPECT_EQ(wrapped.getHeight(), 152);
}

TEST_F(InfoComponentTest, HostileSizesAndTextsMakeABox)
{
  const juce::String huge = juce::String::repeatedString("x ", 50000);
  InfoComponent tiny(2, "", "", true, {}, {}, "Third", 1, 1, 1, true);
  EXPECT_EQ(tiny.getWidth(), 51);
  InfoComponent big(0, "", huge, false, {}, {}, {}, 0, 0, 1, false);
  EXPECT_GT(big.getHeight(), 1000);
  InfoComponent negative(0, "T", "M", false, {}, {}, {}, -5, -5, -3, false);
  EXPECT_EQ(negative.getWidth(), 500);
  EXPECT_EQ(negative.getHeight(), 80);
}

class TaskViewMouseTest : public testing::Test, public componenttest::Gui
{
};

TEST_F(TaskViewMouseTest, PressesOnControlsNeverMoveTheView)
{
  juce::Component parent;
  parent.setSize(800, 600);
  struct Host : juce::Component
  {
    juce::TextButton button;
    juce::TextEditor editor;
    juce::Slider slider;
    juce::ListBox list;
    juce::TableHeaderComponent header;
    juce::ScrollBar scrollBar{true};
    juce::Component plain;
  };
  auto* host = new Host;
  host->setSize(200, 100);
  TaskView view(1, "Panel", host);
  parent.addAndMakeVisible(view);
  const auto dragOn = [&view](juce::Component& pressed) {
    view.setTopLeftPosition(100, 100);
    const juce::Time now = juce::Time::getCurrentTime();
    const auto event = [&](juce::Point<float> at) {
      return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                              0.0f, &pressed, &pressed, now, {10.0f, 10.0f}, now, 1, at != juce::Point<float>(10, 10));
    };
    view.mouseDown(event({10.0f, 10.0f}));
    view.mouseDrag(event({40.0f, 30.0f}));
    return view.getPosition();
  };
  for (juce::Component* control : std::initializer_list<juce::Component*>{
           &host->button, &host->editor, &host->slider, &host->list, &host->header, &host->scrollBar})
  {
    EXPECT_TRUE(isControlComponent(control));
    EXPECT_EQ(dragOn(*control), juce::Point<int>(100, 100)) << typeid(*control).name();
  }
  EXPECT_FALSE(isControlComponent(&host->plain));
  EXPECT_EQ(dragOn(host->plain), juce::Point<int>(130, 120));
  EXPECT_EQ(dragOn(*host), juce::Point<int>(130, 120));
}

// The window boxes over a document's window, answered from inside their loop.
class WindowBoxTest : public testing::Test
{
protected:
  WindowBoxTest()
  {
    installInterfaceLanguage(1);
    globals.shell = &shell;
    previous = installMessageBoxLayer(&boxes);
    document = new Document(globals);
  }
  ~WindowBoxTest() override
  {
    installMessageBoxLayer(previous);
    while (Document* d = globals.getCurrentDocument())
      d->clear(true);
    componenttest::deliverPendingMessages();
  }

  const bool standalone = (actAsStandaloneApplication(), true);
  juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  WindowShell shell;
  WindowMessageBoxes boxes;
  MessageBoxLayer* previous = nullptr;
  Document* document = nullptr;
};

TEST_F(WindowBoxTest, EachButtonGivesItsResult)
{
  // 1 Yes, 2 No, 0 the third button, 3 the view's close button.
  for (int answer : {1, 2, 0, 3})
  {
    SCOPED_TRACE(answer);
    juce::String seen;
    boxes.onShown = [&](InfoComponent& box) {
      auto* view = dynamic_cast<TaskView*>(box.getParentComponent());
      ASSERT_NE(view, nullptr);
      seen << view->getType() << " " << view->getWidth() << "x" << view->getHeight() << " "
           << (globals.modalLoopRunning ? "modal" : "");
      juce::Button* b = &view->getCloseButton();
      if (answer != 3)
        b = answer == 1 ? box.getFirstButton() : answer == 2 ? box.getSecondButton() : box.getThirdButton();
      b->triggerClick();
    };
    EXPECT_EQ(showQuestion("T", "Q?", "", "", "Later", document), answer);
    EXPECT_EQ(seen, "14 546x142 modal");
    EXPECT_FALSE(globals.modalLoopRunning);
  }
  // A choice's second button is its third place: 0.
  boxes.onShown = [](InfoComponent& box) { box.getThirdButton()->triggerClick(); };
  EXPECT_EQ(showChoice("T", "M", "", "Go", document), 0);
  EXPECT_EQ(showChoice("T", "M", "", "Go", nullptr), 0);
  int shown = 0;
  boxes.onShown = [&shown](InfoComponent& box) {
    ++shown;
    box.getFirstButton()->triggerClick();
  };
  showInformationMessage("T", "One line.", document);
  showWarningMessage("", "", document, 1, 1);
  EXPECT_EQ(shown, 2);
}

TEST_F(WindowBoxTest, ReturnPressesTheFirstButtonAndEscapeTheWayOut)
{
  // The key goes where a window sends it: to the component that the view
  // gives the keys when it runs modally (the first its focus order names),
  // then up through its parents until one takes it.
  const auto press = [](int keyCode) {
    return [keyCode](InfoComponent& box) {
      juce::Component* view = box.getParentComponent();
      juce::Component* focused = view != nullptr ? view->createKeyboardFocusTraverser()->getDefaultComponent(view) : nullptr;
      EXPECT_TRUE(focused != nullptr && box.isParentOf(focused)) << "the box has the keys";
      EXPECT_EQ(focused, box.getFirstButton()) << "the first button is the default";
      for (juce::Component* c = focused; c != nullptr && (c == &box || box.isParentOf(c));
           c = c->getParentComponent())
        if (c->keyPressed(juce::KeyPress(keyCode)))
          return;
      ADD_FAILURE() << "the box took no key";
      InfoComponent::closeWithResult(&box, -1);
    };
  };
  struct Case
  {
    const char* what;
    int key;
    std::function<int()> ask;
    int result;
  };
  const Case cases[] = {
      // Left to the order of the screen the keys went to Don't Save, the
      // leftmost button, and Return threw the changes away.
      {"save: Return saves", juce::KeyPress::returnKey,
       [this] { return showQuestion("Save Document", "Save?", "Save", "Don't Save", "Cancel", document); }, 1},
      {"save: Escape cancels", juce::KeyPress::escapeKey,
       [this] { return showQuestion("Save Document", "Save?", "Save", "Don't Save", "Cancel", document); }, 0},
      {"yes or no: Return", juce::KeyPress::returnKey,
       [this] { return showQuestion("T", "Q?", "", "", "", document); }, 1},
      {"yes or no: Escape says no", juce::KeyPress::escapeKey,
       [this] { return showQuestion("T", "Q?", "", "", "", document); }, 2},
      {"choice: Escape is its second button", juce::KeyPress::escapeKey,
       [this] { return showChoice("T", "M", "Yes", "Cancel", document); }, 0},
      {"choice: Return", juce::KeyPress::returnKey,
       [this] { return showChoice("T", "M", "Yes", "Cancel", document); }, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    boxes.onShown = press(c.key);
    EXPECT_EQ(c.ask(), c.result);
  }
  // An information box closes on either key.
  for (int key : {int(juce::KeyPress::returnKey), int(juce::KeyPress::escapeKey)})
  {
    boxes.onShown = press(key);
    showInformationMessage("T", "One line.", document);
    EXPECT_FALSE(globals.modalLoopRunning);
  }
}

TEST_F(WindowBoxTest, KeysReachABoxShownBeforeItsWindowHadThem)
{
  // A load error is shown in the window opened for the file, before that
  // window has the keys: when they come, the window takes them itself, and
  // the window's peer hands each key to the modal view, the component the
  // window's own would have reached through, and up from there.
  const auto press = [](int keyCode) {
    return [keyCode](InfoComponent& box) {
      juce::Component* view = box.getParentComponent();
      ASSERT_NE(view, nullptr);
      // Nothing inside the window has the keys.
      juce::Component::unfocusAllComponents();
      juce::Component* target = view->getTopLevelComponent();
      if (target->isCurrentlyBlockedByAnotherModalComponent())
        target = juce::Component::getCurrentlyModalComponent();
      EXPECT_EQ(target, view) << "the modal view is where the keys arrive";
      const juce::Component::SafePointer<InfoComponent> shown(&box);
      bool taken = false;
      for (juce::Component* c = target; c != nullptr && !taken; c = c->getParentComponent())
        taken = c->keyPressed(juce::KeyPress(keyCode));
      // A button's Return clicks it through a message of its own, posted
      // before this look; the window's own handling of a key may take it and
      // leave the box up.
      const juce::Component::SafePointer<juce::Component> shownView(view);
      juce::MessageManager::callAsync([shown, shownView, taken] {
        if (shown == nullptr || shownView == nullptr || juce::Component::getCurrentlyModalComponent() != shownView)
          return;
        ADD_FAILURE() << "the box is still up; the key was " << (taken ? "taken elsewhere" : "taken by nothing");
        InfoComponent::closeWithResult(shown.getComponent(), -1);
      });
    };
  };
  struct Case
  {
    const char* what;
    int key;
    int result;
  };
  const Case cases[] = {{"Return saves", juce::KeyPress::returnKey, 1},
                        {"Escape cancels", juce::KeyPress::escapeKey, 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    boxes.onShown = press(c.key);
    EXPECT_EQ(showQuestion("Save Document", "Save?", "Save", "Don't Save", "Cancel", document), c.result);
    EXPECT_FALSE(globals.modalLoopRunning);
  }
  boxes.onShown = press(juce::KeyPress::escapeKey);
  showWarningMessage("Not a Sonavert Document", "This file is not a Sonavert document.", document);
  EXPECT_FALSE(globals.modalLoopRunning);
}

TEST_F(WindowBoxTest, DocumentOrViewGoneDuringTheLoop)
{
  // The view deleted under the box: the box is the caller's and goes once.
  boxes.onShown = [](InfoComponent& box) { delete box.getParentComponent(); };
  EXPECT_EQ(showQuestion("T", "Q?", "", "", "", document), 3);
  // The document closed programmatically: 0.
  boxes.onShown = [this](InfoComponent&) { document->clear(true); };
  EXPECT_EQ(showQuestion("T", "Q?", "", "", "", document), 0);
}

TEST_F(InfoComponentTest, ConfirmationsAndWarningsShowTheirBadgeAtItsDesignPlace)
{
  // The badges are drawn at their design coordinates in the icon column:
  // the disc's centre 24 from the top and left, its top at y 11.75.
  const juce::Colour green(96, 255, 96), red(255, 128, 128);
  InfoComponent confirmation(1, "Title", "Done.", false, {}, {}, {}, 0, 0, 1, false);
  const juce::Image a = componenttest::snapshot(confirmation);
  const juce::Colour background = a.getPixelAt(24, 60);
  EXPECT_EQ(a.getPixelAt(24, 14), green);
  EXPECT_EQ(a.getPixelAt(14, 24), green);
  // The check mark is cut out: background on the centre line of each arm.
  EXPECT_EQ(a.getPixelAt(19, 26), background);
  EXPECT_EQ(a.getPixelAt(27, 24), background);
  EXPECT_EQ(a.getPixelAt(5, 5), background);

  InfoComponent warning(2, "Title", "Careful.", false, {}, {}, {}, 0, 0, 1, false);
  const juce::Image b = componenttest::snapshot(warning);
  EXPECT_EQ(b.getPixelAt(24, 14), red);
  EXPECT_EQ(b.getPixelAt(14, 24), red);
  EXPECT_EQ(b.getPixelAt(24, 18), background) << "the bar";
  EXPECT_EQ(b.getPixelAt(24, 30), background) << "the dot";
}
