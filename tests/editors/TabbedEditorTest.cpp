// The bases of the tabbed editors: the tabs below the title strip, the timer
// of an editor without an interval, pages owned by the tabs or held by their
// editor across a change of tabs, and a refresh that reaches only the page
// on show.
#include "app/EditPanel.h"
#include "app/Translation.h"
#include "app/Framework.h"
#include "app/Window.h"
#include "document/Document.h"
#include "editors/Editors.h"
#include "editors/TabbedEditor.h"
#include "services/Globals.h"
#include "tests/support/ComponentTesting.h"
#include "tests/support/document/DesktopSession.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

namespace
{
// Runs the message loop for a while, so that timers fire.
void runFor(int milliseconds)
{
  juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

class CountingPage : public EditPanel::TabbedEditorPage
{
public:
  CountingPage(Document& document, EditPanel::TabbedEditor& owner, int& deletions)
      : TabbedEditorPage(document, owner), deletions(deletions)
  {
  }
  ~CountingPage() override { ++deletions; }
  int refreshes = 0;
  int& deletions;
};

// A tabbed editor holding two pages of its own and counting its ticks.
class HoldingEditor : public EditPanel::TabbedEditor
{
public:
  HoldingEditor(Document& document, EditPanel& panel, int kind, int interval, int& deletions)
      : TabbedEditor(document, panel, kind, interval), first(std::make_unique<CountingPage>(document, *this, deletions)),
        second(std::make_unique<CountingPage>(document, *this, deletions))
  {
    addPage("LabelConfigure", first.get(), false);
    addPage("LabelGrading", second.get(), false);
  }
  ~HoldingEditor() override { tabs->clearTabs(); }

  void refreshCurrentPage(juce::Component* page) override
  {
    ++ticks;
    if (auto* counting = dynamic_cast<CountingPage*>(page))
      ++counting->refreshes;
  }

  std::unique_ptr<CountingPage> first, second;
  int ticks = 0;
};

class TabbedEditorTest : public testing::Test
{
protected:
  TabbedEditorTest()
  {
    installInterfaceLanguage(1);
    globals.shell = &shell;
    // The two places the panel has no editor for hold test editors, one
    // with a timer and one without.
    previous = EditPanel::installEditorFactory(
        [this](int kind, Document& document, EditPanel& panel) -> std::unique_ptr<EditPanel::Editor> {
          if (kind != 19 && kind != 23)
            return nullptr;
          auto editor = std::make_unique<HoldingEditor>(document, panel, kind, kind == 19 ? 20 : 0, deletions);
          (kind == 19 ? timed : untimed) = editor.get();
          return editor;
        });
    document = new Document(globals);
  }
  ~TabbedEditorTest() override
  {
    while (Document* open = globals.getCurrentDocument())
      open->clear(true);
    componenttest::deliverPendingMessages();
    EditPanel::installEditorFactory(std::move(previous));
  }

  EditPanel& panel() { return dynamic_cast<Window*>(document->getWindow())->getFramework()->getEditPanel(); }

  const bool standalone = (actAsStandaloneApplication(), true);
  juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  WindowShell shell;
  ScriptedMessageBoxes boxes;
  EditPanel::EditorFactory previous;
  int deletions = 0;
  HoldingEditor* timed = nullptr;
  HoldingEditor* untimed = nullptr;
  Document* document = nullptr;
};
} // namespace

TEST_F(TabbedEditorTest, TheTabsSitBelowTheTitleStrip)
{
  ASSERT_NE(timed, nullptr);
  for (int height : {200, 900})
  {
    timed->setSize(256, height);
    EXPECT_EQ(timed->tabs->getBounds(), juce::Rectangle<int>(0, 32, 256, height - 32));
  }
  EXPECT_EQ(timed->tabs->getOrientation(), juce::TabbedButtonBar::TabsAtTop);
  EXPECT_EQ(timed->tabs->getTabBackgroundColour(0), juce::Colour(0xFF767676u));
  EXPECT_EQ(timed->tabs->getTabNames().joinIntoString("|"), "Configure|Grading");
}

TEST_F(TabbedEditorTest, OnlyAnEditorWithAnIntervalTicksAndOnlyItsPageOnShowRefreshes)
{
  ASSERT_NE(untimed, nullptr);
  panel().showEditor(23);
  ASSERT_EQ(panel().getCurrentEditor(), untimed);
  runFor(200);
  EXPECT_EQ(untimed->ticks, 0);
  EXPECT_FALSE(untimed->isTimerRunning());

  panel().showEditor(19);
  timed->tabs->setCurrentTabIndex(1);
  // A loaded machine can hold the timer back well past its interval.
  for (int waited = 0; waited < 20000 && timed->ticks == 0; waited += 50)
    runFor(50);
  EXPECT_GT(timed->ticks, 0);
  EXPECT_EQ(timed->first->refreshes, 0);
  EXPECT_EQ(timed->second->refreshes, timed->ticks);
}

TEST_F(TabbedEditorTest, HeldPagesOutliveTheirTabsAndGoOnceWithTheirEditor)
{
  ASSERT_NE(timed, nullptr);
  timed->tabs->clearTabs();
  EXPECT_EQ(deletions, 0);
  timed->addPage("LabelGrading", timed->second.get(), false);
  timed->tabs->setCurrentTabIndex(0, true);
  EXPECT_EQ(timed->tabs->getCurrentContentComponent(), timed->second.get());
  // The window goes with its editors: four pages, each deleted once (the
  // sanitizer build reports a second delete).
  document->clear(true);
  componenttest::deliverPendingMessages();
  EXPECT_EQ(deletions, 4);
}

// A student chooses a tab between edits: the keys stay where they were, so
// the letter typed next still reaches the note selected in the score, not a
// control of the page brought to the front.
TEST_F(TabbedEditorTest, ChoosingATabLeavesTheKeysWhereTheyWere)
{
  ASSERT_NE(timed, nullptr);
  panel().showEditor(19);
  juce::TextEditor field;
  field.setBounds(0, 0, 60, 20);
  timed->second->addAndMakeVisible(field);
  juce::Component scoreView;
  scoreView.setWantsKeyboardFocus(true);
  scoreView.setBounds(0, 0, 20, 20);
  dynamic_cast<Window*>(document->getWindow())->getFramework()->addAndMakeVisible(scoreView);
  scoreView.grabKeyboardFocus();
  ASSERT_TRUE(scoreView.hasKeyboardFocus(false));

  juce::TabBarButton* tab = timed->tabs->getTabbedButtonBar().getTabButton(1);
  ASSERT_NE(tab, nullptr);
  EXPECT_FALSE(tab->getMouseClickGrabsKeyboardFocus());
  tab->clicked(juce::ModifierKeys());
  EXPECT_EQ(timed->tabs->getCurrentContentComponent(), timed->second.get());
  EXPECT_TRUE(scoreView.hasKeyboardFocus(false));
  EXPECT_FALSE(field.hasKeyboardFocus(false));
}
