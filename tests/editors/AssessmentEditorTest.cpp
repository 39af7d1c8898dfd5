// The music editor and its assessment tab: its three tabs, the held pages
// that survive a change of tabs and go once with their editor, the
// conversion page's refusal of an altered theory line, and the catalogue of
// types a score converts to with their help texts.
#include "tests/editors/AssessmentEditorFixture.h"

#include <gtest/gtest.h>

using AssessmentEditorTest = AssessmentEditorFixture;

TEST_F(AssessmentEditorTest, TheMusicEditorHoldsItsThreeTabs)
{
  MusicEditor& editor = music();
  EXPECT_EQ(editor.getName(), "Music");
  EXPECT_EQ(editor.getInterval(), 150);
  EXPECT_EQ(editor.tabs->getTabNames().joinIntoString("|"), "Notation|Analysis|Assessment");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(editor.tabs->getTabBackgroundColour(i), juce::Colour(0xFF767676u));
  EXPECT_EQ(editor.getAssessmentEditor()->getKind(), 4);
  EXPECT_EQ(editor.getAssessmentEditor()->getInterval(), 0);
}

TEST_F(AssessmentEditorTest, TheNotationPageHoldsTheTransportInItsPlaybackGroup)
{
  NotationFlow& flow = addScore(chorale());
  NotationPage& page = *music().getNotationPage();
  page.setSize(256, 600);
  EXPECT_EQ(page.transport.getParentComponent(), &page);
  EXPECT_EQ(page.playbackGroup.getText(), "Playback");
  EXPECT_EQ(page.transport.getBounds(), juce::Rectangle<int>((256 - 184) / 2, 48, 184, 76));
  EXPECT_TRUE(page.playbackGroup.getBounds().contains(page.transport.getBounds()));

  // The page passes its score on; without one it is disabled as a whole.
  flow.PlaybackEnabled = false;
  page.refresh(&flow);
  EXPECT_TRUE(page.isEnabled());
  EXPECT_FALSE(page.transport.isEnabled());
  flow.PlaybackEnabled = true;
  page.refresh(&flow);
  EXPECT_TRUE(page.transport.isEnabled());
  page.refresh(nullptr);
  EXPECT_FALSE(page.isEnabled());
  EXPECT_FALSE(page.transport.playPause.isEnabled());
}

TEST_F(AssessmentEditorTest, AScoreWhoseInsertionIsUndoneLeavesNoPageShown)
{
  MusicEditor& editor = music();
  document->beginNewTransaction();
  document->perform(new UndoAddScoreAtCursor(
      *document, new NotationFlow(*document, snvtest::scoreFromText(chorale().toRawUTF8())), true));
  document->selectFlowObject(document->getFlow()->getObject(0));
  editor.timerCallback();
  juce::Component* notation = editor.getNotationPage();
  ASSERT_TRUE(notation->isVisible());
  ASSERT_TRUE(notation->isEnabled());

  // Gone, the score leaves no page on show, whichever tab is chosen.
  document->undo();
  ASSERT_EQ(document->getFlow()->getObject(0), nullptr);
  for (int tab = 0; tab < 3; ++tab)
  {
    SCOPED_TRACE(tab);
    editor.tabs->setCurrentTabIndex(tab);
    editor.timerCallback();
    juce::Component* page = editor.tabs->getCurrentContentComponent();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isVisible());
    EXPECT_FALSE(page->isEnabled());
    EXPECT_EQ(editor.tabs->getNumTabs(), 3);
  }

  // Redone and selected, the page shows again.
  document->redo();
  document->selectFlowObject(document->getFlow()->getObject(0));
  editor.tabs->setCurrentTabIndex(0);
  editor.timerCallback();
  EXPECT_TRUE(notation->isVisible());
  EXPECT_TRUE(notation->isEnabled());
}

TEST_F(AssessmentEditorTest, ConvertingSwitchesTheTabsAndKeepsThePages)
{
  NotationFlow& flow = addScore(chorale());
  AssessmentEditor& editor = *music().getAssessmentEditor();
  juce::Component::SafePointer<juce::Component> pages[] = {&editor.getConvertPage(), &editor.getOptionsPage(),
                                                           &editor.getGradingPage()};
  editor.refresh(&flow);
  EXPECT_EQ(editor.tabs->getTabNames().joinIntoString("|"), "Convert|Grading");
  EXPECT_EQ(editor.tabs->getCurrentContentComponent(), &editor.getConvertPage());

  DocumentTestAccess::setAssignmentType(*document, 0);
  document->setUnchanged();
  editor.getConvertPage().types.setSelectedId(0x111, juce::sendNotificationSync);
  EXPECT_TRUE(editor.getConvertPage().convert.isEnabled());
  editor.getConvertPage().convert.triggerClick();
  componenttest::deliverPendingMessages();
  EXPECT_EQ(flow.assessmentType, 0x111);
  // The document became a graded assignment, and closing it would ask.
  EXPECT_EQ(document->getAssignmentType(), 2);
  EXPECT_TRUE(document->hasUnsavedChanges());
  // No second pre-assessment copy once a score is an assessment.
  editor.getConvertPage().refresh(&flow);
  EXPECT_FALSE(editor.getConvertPage().save.isEnabled());

  editor.refresh(&flow);
  EXPECT_EQ(editor.tabs->getTabNames().joinIntoString("|"), "Configure|Grading");
  EXPECT_EQ(editor.tabs->getCurrentContentComponent(), &editor.getOptionsPage());
  // The conversion page left the tabs but lives on.
  EXPECT_NE(pages[0].getComponent(), nullptr);

  // Without a score the editor is disabled and keeps its tabs.
  editor.refresh(nullptr);
  EXPECT_FALSE(editor.isEnabled());
  EXPECT_EQ(editor.tabs->getNumTabs(), 2);

  // The window goes with its editors: each page once (the sanitizer build
  // reports a second delete).
  document->clear(true);
  componenttest::deliverPendingMessages();
  for (auto& page : pages)
    EXPECT_EQ(page.getComponent(), nullptr);
}

TEST_F(AssessmentEditorTest, AnAlteredTheoryLineRefusesOnlyComposition)
{
  NotationFlow& flow = addScore(chorale());
  flow.analyze();
  prim::Array<graph::AnalysisToken*> tokens;
  graph::MusicNode::collectAnalysisTokens(flow.graph->getTop(), tokens);
  ASSERT_GT(tokens.n(), 1);
  // The teacher's own entry, here the engine's answer copied over.
  tokens[1]->overrideAnalysis = tokens[1]->automaticAnalysis;
  ASSERT_FALSE(tokens[1]->overrideAnalysis.isEmpty());

  AssessmentConvertPage& page = music().getAssessmentEditor()->getConvertPage();
  page.types.setSelectedId(0x112, juce::sendNotificationSync);
  page.convert.triggerClick();
  componenttest::deliverPendingMessages();
  EXPECT_EQ(flow.assessmentType, 0);
  ASSERT_EQ(boxes.shown.size(), 1);
  EXPECT_TRUE(boxes.shown[0].startsWith("information \"Composition with Altered Theory Line\"")) << boxes.shown[0];

  page.types.setSelectedId(0x113, juce::sendNotificationSync);
  page.convert.triggerClick();
  componenttest::deliverPendingMessages();
  EXPECT_EQ(flow.assessmentType, 0x113);
}

TEST_F(AssessmentEditorTest, AScoreIsConvertedOnlyToATypeItsAnalysisAllows)
{
  // A type chosen for a Roman score does not carry over to an interval
  // score selected next: it is no longer chosen, and Convert stays off.
  NotationFlow& roman = addScore(chorale());
  AssessmentConvertPage& page = music().getAssessmentEditor()->getConvertPage();
  page.refresh(&roman);
  page.types.setSelectedId(0x111, juce::sendNotificationSync);
  page.refresh(&roman);
  ASSERT_TRUE(page.convert.isEnabled());
  NotationFlow& intervals = addScore(chorale());
  intervals.AnalysisType = 3;
  page.refresh(&intervals);
  EXPECT_EQ(page.types.getSelectedId(), 0);
  EXPECT_FALSE(page.convert.isEnabled());
  EXPECT_TRUE(page.information.isEmpty());

  // Whatever the box holds, a type the analysis does not allow converts
  // nothing; an allowed one converts.
  page.types.setSelectedId(0x111, juce::sendNotificationSync);
  page.convert.triggerClick();
  componenttest::deliverPendingMessages();
  EXPECT_EQ(intervals.assessmentType, 0);
  page.types.setSelectedId(0x351, juce::sendNotificationSync);
  page.convert.triggerClick();
  componenttest::deliverPendingMessages();
  EXPECT_EQ(intervals.assessmentType, 0x351);

  // A second window's page offers its own interval score only the interval
  // types, though the first window's page last saw the same analysis type.
  Document* second = new Document(globals);
  auto* other = new NotationFlow(*second, snvtest::scoreFromText(chorale().toRawUTF8()));
  other->AnalysisType = 3;
  second->getFlow()->addObject(other);
  second->selectFlowObject(other);
  auto& secondPanel = dynamic_cast<Window*>(second->getWindow())->getFramework()->getEditPanel();
  AssessmentConvertPage& secondPage =
      dynamic_cast<MusicEditor*>(secondPanel.getEditor(MusicEditor::kind))->getAssessmentEditor()->getConvertPage();
  secondPage.refresh(other);
  for (int code : AssessmentConvertPage::conversionCodes)
    EXPECT_EQ(secondPage.types.isItemEnabled(code), code == 0x351 || code == 0x352) << code;
}

TEST(AssessmentTypes, WhatEachAnalysisTypeConvertsTo)
{
  const int codes[] = {0x111, 0x112, 0x113, 0x221, 0x222, 0x231, 0x232, 0x351,
                       0x352, 0x561, 0x562, 0x571, 0x572, 0x681, 0x682};
  // For each analysis type, the codes offered as a mask over the list.
  const std::pair<int, const char*> table[] = {
      {1, "111111100000000"}, {2, "000111100000000"}, {3, "000000011000000"}, {4, "100101010101010"},
      {5, "000000000111100"}, {6, "000000000000011"}, {0, "000000000000000"}, {7, "000000000000000"},
  };
  for (const auto& [analysisType, mask] : table)
    for (int i = 0; i < 15; ++i)
      EXPECT_EQ(isAssessmentTypeAvailable(analysisType, codes[i]), mask[i] == '1')
          << "analysis " << analysisType << " code " << std::hex << codes[i];
  EXPECT_FALSE(isAssessmentTypeAvailable(4, 0xB0));
}

TEST(AssessmentTypes, HelpTextsComeFromTheTranslation)
{
  juce::ScopedJuceInitialiser_GUI gui;
  installInterfaceLanguage(1);
  const std::pair<int, const char*> table[] = {
      {0x111, "Student completes a roman numeral analysis that is compared against the authority analysis."},
      {0x113, "Student completes a four part composition and a roman numeral analysis that is compared against the "
              "authority analysis."},
      {0x222, "Student completes a chord composition (triads and/or sevenths) that is compared against the authority "
              "analysis."},
      {0x571, "Student completes a pitch analysis that is compared against the authority analysis."},
      {0x682, "Student completes a scale degree composition that is compared against the authority analysis."},
      {0xB0, "(no text avaliable)"},
      {0xC0, "(no text avaliable)"},
      {0x999, "(no text avaliable)"},
  };
  for (const auto& [code, text] : table)
    EXPECT_EQ(getAssessmentTypeHelp(code), text) << std::hex << code;
  // Every notation type has a text of its own, not its key.
  for (int code : AssessmentConvertPage::conversionCodes)
    EXPECT_FALSE(getAssessmentTypeHelp(code).startsWith("Info")) << std::hex << code;
}
