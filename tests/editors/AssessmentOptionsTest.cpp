// The Configure and Grading pages of a converted score: which option groups
// each kind of type shows, the random transposition's writes, playback
// switched off while the score plays, the grading modes, the rows of the deduction pane, and the pane that stops writing
// once its score has left the document.
#include "tests/editors/AssessmentEditorFixture.h"
#include "tests/editors/RecordedPlayback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
class AssessmentOptionsTest : public AssessmentEditorFixture
{
protected:
  AssessmentEditor& assessment() { return *music().getAssessmentEditor(); }
  RomanConfigPage& options() { return assessment().getOptionsPage(); }
  GradingPage& grading() { return assessment().getGradingPage(); }
  RandomTranspositionConfig& random() { return options().getRandomTransposition(); }

  // A chorale converted to the type, the changed mark cleared.
  NotationFlow& converted(int code)
  {
    NotationFlow& flow = addScore(chorale());
    flow.setAssessmentType(code);
    document->setUnchanged();
    return flow;
  }

  static void click(juce::Button& button)
  {
    button.triggerClick();
    componenttest::deliverPendingMessages();
  }

  DistributionPane& openPane(NotationFlow& flow)
  {
    grading().openPane(flow);
    componenttest::deliverPendingMessages();
    return *grading().getPane();
  }
};
} // namespace

TEST_F(AssessmentOptionsTest, EachKindOfTypeShowsItsGroups)
{
  // Type, then draggables, locking and theory groups visible.
  const std::tuple<int, bool, bool, bool> table[] = {
      {0x111, false, false, true}, {0x112, true, true, false}, {0x113, true, true, true}, {0x351, false, false, true},
      {0x222, true, true, false},
  };
  RomanConfigPage& page = options();
  page.setSize(300, 900);
  for (const auto& [code, draggables, locking, theory] : table)
  {
    page.setAssessmentType(code);
    EXPECT_EQ(page.draggablesGroup.isVisible(), draggables) << std::hex << code;
    EXPECT_EQ(page.convertAll.isVisible(), draggables) << std::hex << code;
    EXPECT_EQ(page.lockingGroup.isVisible(), locking) << std::hex << code;
    EXPECT_EQ(page.theoryGroup.isVisible(), theory) << std::hex << code;
    EXPECT_EQ(page.friendlyKey.isVisible(), theory) << std::hex << code;
    EXPECT_TRUE(page.playback.isVisible());
    // The groups stack without overlapping, the randomisation group last.
    juce::Rectangle<int> above;
    for (juce::GroupComponent* group : {&page.draggablesGroup, &page.lockingGroup, &page.theoryGroup})
      if (group->isVisible())
      {
        EXPECT_GE(group->getY(), above.getBottom()) << std::hex << code;
        above = group->getBounds();
      }
    EXPECT_GT(page.randomGroup.getY(), above.getBottom()) << std::hex << code;
    EXPECT_TRUE(page.randomGroup.getBounds().contains(page.random.getBounds()));
  }
}

TEST_F(AssessmentOptionsTest, AnAnalysisAssessmentKeepsItsNotesLocked)
{
  NotationFlow& flow = converted(0x111);
  assessment().refresh(&flow);
  assessment().tabs->setCurrentTabIndex(0);
  assessment().refresh(&flow);
  EXPECT_TRUE(options().lockNote.getToggleState());
  EXPECT_FALSE(options().lockNote.isEnabled());
  EXPECT_FALSE(options().convertAll.isEnabled());
  // No token selected: nothing to change in the theory line.
  EXPECT_FALSE(options().showAnswer.isEnabled());
  EXPECT_FALSE(options().friendlyKey.isEnabled());
  // The random transposition is not offered for analysis.
  EXPECT_FALSE(random().isEnabled());
}

// The buttons that convert, lock or answer the selection leave the keys
// with the page: a teacher goes on along the voice with the arrows after
// Convert Voice or Lock Voice.
TEST_F(AssessmentOptionsTest, TheSelectionsButtonsLeaveTheKeysWithThePage)
{
  RomanConfigPage& page = options();
  const juce::Array<juce::Button*> buttons{&page.convertNote, &page.convertChord, &page.convertVoice,
                                            &page.convertAll,  &page.lockNote,     &page.lockVoice,
                                            &page.unlockVoice, &page.clearAnswer,  &page.showAnswer,
                                            &page.hideEntry,   &page.unhideEntry,  &page.friendlyKey};
  for (juce::Button* button : buttons)
  {
    EXPECT_FALSE(button->getWantsKeyboardFocus()) << button->getButtonText();
    EXPECT_FALSE(button->getMouseClickGrabsKeyboardFocus()) << button->getButtonText();
  }
}

// The settings beside them leave the keys with the page too: a switch, a
// slider's step buttons (the points, the deductions, the random
// transposition's range) clicked, and the letter typed next at the score
// went into the panel instead of moving the selected note.
TEST_F(AssessmentOptionsTest, TheSettingsSwitchesAndStepsLeaveTheKeysWithThePage)
{
  NotationFlow& flow = converted(0x112);
  juce::Array<juce::Component*> controls{&options().playback, &random().apply, &grading().additive,
                                         &grading().subtractive};
  juce::Array<juce::Slider*> sliders{&random().semitones, &random().accidentals, &grading().points};
  DistributionPane& pane = openPane(flow);
  for (int slot = 0; slot < 256; ++slot)
    if (juce::Slider* deduction = pane.getSliderForSlot(slot))
      sliders.add(deduction);
  EXPECT_GT(sliders.size(), 3) << "the deductions' sliders";
  for (juce::Slider* slider : sliders)
  {
    int buttons = 0;
    for (juce::Component* child : slider->getChildren())
      if (dynamic_cast<juce::Button*>(child) != nullptr)
      {
        controls.add(child);
        ++buttons;
      }
    EXPECT_EQ(buttons, 2) << slider->getTooltip();
  }
  for (juce::Component* control : controls)
  {
    EXPECT_FALSE(control->getWantsKeyboardFocus()) << control->getName();
    EXPECT_FALSE(control->getMouseClickGrabsKeyboardFocus()) << control->getName();
  }
  grading().closePane();
}

TEST_F(AssessmentOptionsTest, RandomTranspositionWritesTheSlidersAndMarksTheDocument)
{
  NotationFlow& flow = converted(0x112);
  RandomTranspositionConfig& panel = random();
  panel.refresh(&flow);
  // Switched off, the sliders show the least they can.
  EXPECT_FALSE(panel.apply.getToggleState());
  EXPECT_EQ(panel.semitones.getValue(), 1.0);
  EXPECT_FALSE(panel.semitones.isEnabled());
  EXPECT_EQ(panel.possibleKeys.getText(), "");

  // Switching on writes what the sliders show.
  click(panel.apply);
  EXPECT_EQ(flow.RandomWidth, 1);
  EXPECT_EQ(flow.RandomAccidentals, 0);
  EXPECT_TRUE(document->hasUnsavedChanges());
  panel.refresh(&flow);
  EXPECT_TRUE(panel.semitones.isEnabled());

  document->setUnchanged();
  panel.semitones.setValue(3, juce::sendNotificationSync);
  panel.accidentals.setValue(7, juce::sendNotificationSync);
  EXPECT_EQ(flow.RandomWidth, 3);
  EXPECT_EQ(flow.RandomAccidentals, 7);
  EXPECT_TRUE(document->hasUnsavedChanges());
  panel.refresh(&flow);
  EXPECT_EQ(panel.possibleKeys.getText(), RandomTranspositionConfig::possibleKeysText(flow, 3, 7));
  EXPECT_TRUE(panel.possibleKeys.getText().startsWith("Possible keys: ")) << panel.possibleKeys.getText();

  // Off again: both values 0 and no keys.
  click(panel.apply);
  EXPECT_EQ(flow.RandomWidth, 0);
  EXPECT_EQ(flow.RandomAccidentals, 0);
  panel.refresh(&flow);
  EXPECT_EQ(panel.possibleKeys.getText(), "");

  // A value the flow already holds marks nothing.
  options().refresh(&flow);
  document->setUnchanged();
  click(options().playback);
  EXPECT_EQ(flow.PlaybackEnabled, options().playback.getToggleState());
  EXPECT_TRUE(document->hasUnsavedChanges());
  document->setUnchanged();
  options().playback.setToggleState(flow.PlaybackEnabled, juce::dontSendNotification);
  options().buttonClicked(&options().playback);
  EXPECT_FALSE(document->hasUnsavedChanges());
}

TEST_F(AssessmentOptionsTest, SwitchingPlaybackOffStopsTheScoreAsItPlays)
{
  auto owned = std::make_unique<RecordedPlayback>();
  RecordedPlayback& player = *owned;
  globals.audioMidiManager = std::move(owned);
  NotationFlow& other = addScore("4/4 | C4");
  NotationFlow& flow = converted(0x111);
  options().refresh(&flow);
  ASSERT_TRUE(options().playback.getToggleState());
  componenttest::deliverPendingMessages();

  // Another score playing plays on.
  player.play(other.getMusic());
  player.take();
  click(options().playback);
  EXPECT_FALSE(flow.PlaybackEnabled);
  EXPECT_TRUE(player.take().isEmpty());
  click(options().playback);
  EXPECT_TRUE(flow.PlaybackEnabled);

  // This score stops; switching playback on again starts nothing.
  player.play(flow.getMusic());
  player.take();
  click(options().playback);
  EXPECT_EQ(player.take(), juce::StringArray({"rewind"}));
  click(options().playback);
  EXPECT_TRUE(player.take().isEmpty());
}

TEST_F(AssessmentOptionsTest, TheGradingModesFollowTheFlow)
{
  NotationFlow& flow = converted(0x111);
  GradingPage& page = grading();

  // Stored subtractive grading: shown, editable, but the toggle stays off limits.
  flow.GradingPoints = 25.0f;
  GradingPage::rememberedFlow = nullptr;
  page.refresh(&flow);
  EXPECT_TRUE(page.subtractive.getToggleState());
  EXPECT_FALSE(page.subtractive.isEnabled());
  EXPECT_EQ(page.pointsLabel.getText(), "Total Points:");
  EXPECT_EQ(page.points.getValue(), 25.0);
  EXPECT_EQ(page.points.getMaximum(), 100.0);

  // The radio group first switches subtractive off, then additive on.
  click(page.additive);
  EXPECT_EQ(flow.GradingPoints, 0.0f);
  EXPECT_EQ(flow.pointDistribution.getPointsAndErrors(0), 1.0);
  EXPECT_EQ(page.pointsLabel.getText(), "Points per Item:");
  EXPECT_EQ(page.points.getMaximum(), 10.0);
  EXPECT_TRUE(document->hasUnsavedChanges());

  document->setUnchanged();
  page.points.setValue(7, juce::sendNotificationSync);
  EXPECT_EQ(flow.pointDistribution.getPointsAndErrors(0), 7.0);
  EXPECT_EQ(flow.GradingPoints, 0.0f);
  EXPECT_TRUE(document->hasUnsavedChanges());

  // The same flow again leaves the controls alone; a student sees the page disabled.
  page.points.setValue(2, juce::dontSendNotification);
  page.refresh(&flow);
  EXPECT_EQ(page.points.getValue(), 2.0);
  DocumentTestAccess::setStudentRole(*document, true);
  page.refresh(&flow);
  EXPECT_FALSE(page.isEnabled());
  document->setUnchanged();
  page.points.setValue(5, juce::sendNotificationSync);
  EXPECT_EQ(flow.pointDistribution.getPointsAndErrors(0), 7.0);
  EXPECT_FALSE(document->hasUnsavedChanges());
  DocumentTestAccess::setStudentRole(*document, false);
}

TEST_F(AssessmentOptionsTest, TheGradingPageFitsTheEditPanel)
{
  NotationFlow& flow = converted(0x111);
  AssessmentEditor& editor = assessment();
  editor.refresh(&flow);
  editor.tabs->setCurrentTabIndex(1, false);
  GradingPage& page = grading();
  flow.GradingPoints = 100.0f;
  GradingPage::rememberedFlow = nullptr;
  page.refresh(&flow);
  page.resized();
  ASSERT_GT(page.getWidth(), 100);

  // Every control lies inside the page and none covers another.
  juce::Array<juce::Component*> controls{&page.additive, &page.subtractive, &page.pointsLabel, &page.points,
                                         &page.deductions, &page.explanation};
  for (juce::Component* c : controls)
  {
    EXPECT_TRUE(page.getLocalBounds().contains(c->getBounds())) << c->getBounds().toString();
    for (juce::Component* other : controls)
      EXPECT_TRUE(c == other || !c->getBounds().intersects(other->getBounds()))
          << c->getBounds().toString() << " " << other->getBounds().toString();
  }
  // Each toggle shows its whole text.
  for (juce::ToggleButton* toggle : {&page.additive, &page.subtractive})
  {
    const int width = toggle->getWidth();
    toggle->changeWidthToFitText();
    EXPECT_EQ(toggle->getWidth(), width) << toggle->getButtonText();
  }
  page.resized();

  // The stepper's box holds its largest total, and its buttons their signs
  // (a button narrower than its text and the look's indents shows "..").
  const juce::Label* box = nullptr;
  juce::Array<juce::Button*> buttons;
  for (juce::Component* child : page.points.getChildren())
  {
    if (auto* label = dynamic_cast<juce::Label*>(child))
      box = label;
    else if (auto* button = dynamic_cast<juce::Button*>(child))
      buttons.add(button);
  }
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->getText(), "100");
  const juce::BorderSize<int> border = box->getBorderSize();
  EXPECT_LE(box->getFont().getStringWidth("100"), box->getWidth() - border.getLeftAndRight());
  ASSERT_EQ(buttons.size(), 2);
  for (juce::Button* button : buttons)
  {
    const juce::Font font(juce::jmin(15.0f, float(button->getHeight()) * 0.6f));
    const int indent = juce::jmin(juce::roundToInt(font.getHeight() * 0.6f),
                                  2 + juce::jmin(button->getWidth(), button->getHeight()) / 2 / 4);
    EXPECT_LE(font.getStringWidthFloat(button->getButtonText()), float(button->getWidth() - 2 * indent))
        << button->getButtonText() << " in " << button->getWidth();
  }
}

TEST_F(AssessmentOptionsTest, ThePaneHasARowPerErrorOfTheType)
{
  struct Case
  {
    int code;
    double points;
    int rows, height;
    std::vector<int> slots;
  };
  const Case table[] = {
      {0x111, 2, 8, 264, {1, 2, 3, 4, 5, 6, 8, 7}},
      {0x112, 1, 15, 456, {1, 2, 3, 4, 5, 6, 8, 7, 9, 10, 11, 12, 13, 14, 15}},
      {0x571, 1, 1, 120, {1}},
      {0xB0, 1, 0, 72, {}},
  };
  NotationFlow& flow = converted(0x111);
  for (const Case& c : table)
  {
    SCOPED_TRACE(c.code);
    DistributionPane pane(*document, flow, c.code, true, c.points);
    pane.resized();
    EXPECT_EQ(pane.getNumRows(), c.rows);
    EXPECT_EQ(pane.getWidth(), 250);
    EXPECT_EQ(pane.getHeight(), c.height);
    EXPECT_EQ(std::vector<int>(pane.slots.begin(), pane.slots.end()), c.slots);
    for (juce::Slider* slider : pane.sliders)
    {
      EXPECT_EQ(slider->getMinimum(), -c.points);
      EXPECT_EQ(slider->getMaximum(), 0.0);
      EXPECT_DOUBLE_EQ(slider->getInterval(), c.points / 100);
      EXPECT_EQ(slider->findColour(juce::Slider::textBoxTextColourId), juce::Colour(0xFFFF0000u));
    }
    if (c.rows == 1)
    {
      EXPECT_EQ(pane.sliders[0]->getX(), (250 - 80) / 2);
    }
    if (c.rows == 15)
    {
      // The odd last row stands alone at the left.
      EXPECT_EQ(pane.sliders[14]->getX(), pane.sliders[0]->getX());
      EXPECT_EQ(pane.getLabel(14)->getText(), "Resolutions");
      EXPECT_EQ(pane.getLabel(6)->getText(), "Chord Usage");
      EXPECT_EQ(pane.getLabel(7)->getText(), "Harmonic Function");
    }
  }
}

TEST_F(AssessmentOptionsTest, ThePaneClampsWhatItShowsAndWritesOnlyAChange)
{
  NotationFlow& flow = converted(0x111);
  flow.pointDistribution.setPointsAndErrors(3, std::numeric_limits<double>::quiet_NaN());
  const double before4 = flow.pointDistribution.getPointsAndErrors(4);
  DistributionPane& pane = openPane(flow);
  EXPECT_EQ(pane.getSliderForSlot(3)->getValue(), 0.0);
  EXPECT_EQ(pane.getSliderForSlot(0), nullptr);
  EXPECT_EQ(pane.getSliderForSlot(16), nullptr);
  // Showing wrote nothing back.
  EXPECT_TRUE(std::isnan(flow.pointDistribution.getPointsAndErrors(3)));
  EXPECT_FALSE(document->hasUnsavedChanges());

  pane.getSliderForSlot(4)->setValue(before4, juce::sendNotificationSync);
  EXPECT_FALSE(document->hasUnsavedChanges());
  pane.getSliderForSlot(4)->setValue(-0.75, juce::sendNotificationSync);
  EXPECT_EQ(flow.pointDistribution.getPointsAndErrors(4), -0.75);
  EXPECT_TRUE(document->hasUnsavedChanges());
  grading().closePane();
  componenttest::deliverPendingMessages();
  EXPECT_EQ(grading().getPane(), nullptr);
  EXPECT_EQ(flow.pointDistribution.getPointsAndErrors(4), -0.75);
}

// The pane lives in a call-out box the framework owns. Its score may go
// while it is up; the sanitizer build reports any write into the freed score.
TEST_F(AssessmentOptionsTest, ThePaneWritesNothingOnceItsScoreIsGone)
{
  NotationFlow& flow = converted(0x112);
  DistributionPane& pane = openPane(flow);
  juce::Component::SafePointer<juce::CallOutBox> box = grading().getPaneBox();
  ASSERT_NE(box.getComponent(), nullptr);

  Flow& objects = *document->getFlow();
  delete objects.takeObject(objects.getObjectIndex(&flow));
  objects.layout();
  document->setUnchanged();
  pane.getSliderForSlot(9)->setValue(-0.25, juce::sendNotificationSync);
  EXPECT_FALSE(document->hasUnsavedChanges());

  // The window closing takes the box with its page.
  document->clear(true);
  componenttest::deliverPendingMessages();
  EXPECT_EQ(box.getComponent(), nullptr);
}
