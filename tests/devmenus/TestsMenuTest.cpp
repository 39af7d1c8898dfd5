// The tests menu: its warning without a focused document, the items that
// print, the analysis layers written for the browser, the panels a
// student's document refuses, and the key chooser's key codes.
#include "devmenus/OtherWidgets.h"
#include "devmenus/TestsMenu.h"
#include "graph/AnalysisToken.h"
#include "services/Links.h"
#include "tests/devmenus/DevToolsFixture.h"
#include "tests/support/ComponentTesting.h"
#include "tests/support/document/DocumentTestAccess.h"

class TestsMenuTest : public DevToolsFixture
{
protected:
  TestsMenuTest()
  {
    // The recorder takes the place of the real launcher, so opening a file only adds its command
    // line to launched and starts no browser.
    previousLauncher = installLaunchRecorder([this](const juce::StringArray& arguments) { launched.add(arguments); });
  }
  // The installed recorder refers to this object, so the previous one has to return before
  // launched is destroyed.
  ~TestsMenuTest() override { installLaunchRecorder(std::move(previousLauncher)); }

  LaunchRecorder previousLauncher;
  juce::Array<juce::StringArray> launched;
};

TEST_F(TestsMenuTest, WithoutAFocusedDocumentOnlyTheWarningShows)
{
  testing::internal::CaptureStdout();
  // Item 8 prints three lines when a document is given, so the empty output shows that the warning
  // came instead of the item.
  devmenus::performTestsMenuItem(nullptr, 8);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(boxes.shown.size(), 1);
  EXPECT_TRUE(boxes.shown[0].contains("Ooops!")) << boxes.shown[0];
  EXPECT_TRUE(boxes.shown[0].contains("You need to click on a document to set the focus first")) << boxes.shown[0];
}

TEST_F(TestsMenuTest, SandBoxPrintsTheSameThreeLinesEveryTime)
{
  EXPECT_EQ(invoke(57, 8), "3, 2, 1\n2, 1\n\n");
  // The second run would differ if the item kept anything from the first.
  EXPECT_EQ(invoke(57, 8), "3, 2, 1\n2, 1\n\n");
}

TEST_F(TestsMenuTest, LayersShowTheAuthorAsTheOverrideOrElseTheEngine)
{
  graph::AnalysisToken token;
  EXPECT_EQ(devmenus::AnalysisTokenLayersToString(token), "NORV: Empty\nOVR: Empty\nAUT: Empty\nSTU: Empty\n");
  token.automaticAnalysis.setKey(24);
  const juce::StringArray engineOnly = juce::StringArray::fromLines(devmenus::AnalysisTokenLayersToString(token));
  EXPECT_NE(engineOnly[0], "NORV: Empty");
  // The text after the first space is the layer without its label. With only the engine's key set,
  // the AUT line has to repeat what the NORV line says.
  EXPECT_EQ(engineOnly[2], "AUT: " + engineOnly[0].fromFirstOccurrenceOf(" ", false, false));
  token.overrideAnalysis.setKey(25);
  const juce::StringArray overridden = juce::StringArray::fromLines(devmenus::AnalysisTokenLayersToString(token));
  // Once an override exists the AUT line follows OVR instead. Keys 24 and 25 differ, so the check
  // against the earlier AUT line shows that it really changed.
  EXPECT_EQ(overridden[2], "AUT: " + overridden[1].fromFirstOccurrenceOf(" ", false, false));
  EXPECT_NE(overridden[2], engineOnly[2]);
}

TEST_F(TestsMenuTest, AScoreWithoutTokensGivesTheHeaderAlone)
{
  // Nothing without an active score.
  EXPECT_EQ(devmenus::showTLEs(current()), juce::File());
  EXPECT_TRUE(launched.isEmpty());

  NotationFlow& score = addScore("4/4 | C4");
  score.getMusic()->scoreInfo.title = "Study";
  // The listing works on the active score, so the score is selected before showTLEs is called
  // again.
  current().selectFlowObject(&score);
  current().setFilePath("/lessons/one.snv");
  const juce::File file = devmenus::showTLEs(current());
  EXPECT_EQ(file.getParentDirectory(), globals().temporaryFolder);
  EXPECT_TRUE(file.getFileName().startsWith("temp_"));
  EXPECT_EQ(file.getFileExtension(), ".txt");
  EXPECT_EQ(file.loadFileAsString(), "Document: '/lessons/one.snv'\nNotation: 'Study'\n\n");
  ASSERT_EQ(launched.size(), 1);
  // Exactly one launch is expected, and it has to name the very file that was returned.
  EXPECT_EQ(launched[0].joinIntoString(" "), "xdg-open file://" + file.getFullPathName());
}

TEST_F(TestsMenuTest, AStudentsDocumentOpensNoWidgetPanel)
{
  DocumentTestAccess::setStudentRole(current(), true);
  for (int index : {4, 5, 6})
  {
    EXPECT_EQ(invoke(57, index), "") << index;
    EXPECT_EQ(current().getPanelContent(devmenus::widgetPanelKind), nullptr) << index;
  }
  // The same item 6 is run again without the student role. That it now opens a key chooser shows
  // that the role, and not the item, kept the panel empty before.
  DocumentTestAccess::setStudentRole(current(), false);
  invoke(57, 6);
  EXPECT_NE(dynamic_cast<devmenus::KeyChooser*>(current().getPanelContent(devmenus::widgetPanelKind)), nullptr);
}

TEST_F(TestsMenuTest, KeyChooserNeedsAKeyAndAModeBeforeOK)
{
  devmenus::KeyChooser chooser(current());
  EXPECT_EQ(chooser.getWidth(), 392);
  EXPECT_EQ(chooser.getHeight(), 112);
  // A JUCE button handles triggerClick later, through the message queue, so the messages are
  // delivered before the caller looks at the result.
  const auto click = [](juce::Button& button) {
    button.triggerClick();
    componenttest::deliverPendingMessages();
  };
  struct Case
  {
    int button;
    bool minor;
    int key;
  } cases[] = {{0, false, 24}, {8, false, 24}, {0, true, 104}, {8, true, 104}, {15, true, 97}, {1, false, 25}};
  // Buttons 0 and 8 lead to the same key, 24 in major and 104 in minor, so a button's index is not
  // itself the key code. Button 1 in major gives 25.
  for (const Case& c : cases)
  {
    // Each case gets a new chooser, since a key or mode left from the previous case could enable
    // OK too early.
    devmenus::KeyChooser fresh(current());
    EXPECT_FALSE(fresh.okButton->isEnabled());
    click(*fresh.keyButtons[c.button]);
    // A key alone is not enough; only the mode chosen next completes the pair and enables OK.
    EXPECT_FALSE(fresh.okButton->isEnabled());
    click(c.minor ? *fresh.minorToggle : *fresh.majorToggle);
    ASSERT_TRUE(fresh.okButton->isEnabled());
    testing::internal::CaptureStdout();
    click(*fresh.okButton);
    const juce::String out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(fresh.getKey(), c.key) << c.button;
    EXPECT_TRUE(out.startsWith("KEY=")) << out;
  }
}
