// The import panel's header page on its own: its layout, the meter and key
// choosers, the beam styles, clearing and enabling, the description that
// follows the analysis type, and the limits of the text fields.
#include "services/Translation.h"
#include "scorepanels/ScoreInfoEditor.h"
#include "tests/support/ComponentTesting.h"
#include "tonal/KeyCode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using menc::KeyCode;

// Reads the texts from first to last, so a comparison checks order as well as content. An empty
// chooser gives an empty vector.
std::vector<std::string> items(const juce::ComboBox& chooser)
{
  std::vector<std::string> texts;
  for (int i = 0; i < chooser.getNumItems(); i++)
    texts.push_back(chooser.getItemText(i).toStdString());
  return texts;
}

// The Gui base is constructed before page and destroyed after it, so the page lives only while
// that support is in place. GoogleTest builds a new fixture for each test, so nothing chosen in
// one test carries over into the next.
struct ScoreInfoEditorTest : ::testing::Test, componenttest::Gui
{
  ScoreInfoEditor page;
  // The layout is asked for directly, as no window is there to do it.
  ScoreInfoEditorTest() { page.resized(); }
};

TEST_F(ScoreInfoEditorTest, LaysOutItsRowsInsideSixHundredByOneNinetyTwo)
{
  EXPECT_EQ(page.getBounds(), juce::Rectangle<int>(0, 0, 600, 192));
  struct Case
  {
    const char* name;
    // A reference into the fixture's page: the table reads the live component and must not outlive
    // it.
    juce::Component& component;
    juce::Rectangle<int> bounds;
  };
  const Case cases[] = {
      {"choose", page.chooseButton, {0, 0, 60, 24}},
      {"file", page.fileLabel, {64, 0, 536, 24}},
      {"title label", page.titleLabel, {0, 28, 60, 24}},
      {"title", page.titleField, {64, 28, 536, 24}},
      {"composer label", page.composerLabel, {0, 56, 60, 24}},
      // Half the title field's width less 24.
      {"composer", page.composerField, {64, 56, 244, 24}},
      {"copyright label", page.copyrightLabel, {312, 56, 60, 24}},
      {"copyright", page.copyrightField, {376, 56, 224, 24}},
      {"analysis type", page.analysisTypeChooser, {0, 84, 180, 24}},
      {"meter label", page.meterLabel, {184, 84, 40, 24}},
      {"meter", page.meterChooser, {228, 84, 80, 24}},
      {"key label", page.keyLabel, {312, 84, 30, 24}},
      {"key", page.keyChooser, {346, 84, 92, 24}},
      {"beams label", page.beamsLabel, {442, 84, 40, 24}},
      {"beams", page.beamStyleChooser, {486, 84, 80, 24}},
      {"description", page.descriptionField, {0, 112, 598, 48}},
      {"import", page.importButton, {270, 168, 60, 24}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.component.getBounds(), c.bounds) << c.name;

  EXPECT_TRUE(page.descriptionField.isReadOnly());
  EXPECT_FALSE(page.descriptionField.isCaretVisible());
  EXPECT_TRUE(page.descriptionField.getFont().isItalic());
  EXPECT_EQ(page.descriptionField.findColour(juce::TextEditor::backgroundColourId), juce::Colour(118, 118, 118));
  EXPECT_EQ(page.descriptionField.findColour(juce::TextEditor::outlineColourId), juce::Colour(211, 211, 211));
  EXPECT_EQ(page.descriptionField.findColour(juce::TextEditor::textColourId), juce::Colours::white);
  // Compared through translateKey rather than with a fixed word, so the check does not depend on
  // the language in use.
  EXPECT_EQ(page.chooseButton.getButtonText(), translateKey("LabelChoose") + "...");
}

TEST_F(ScoreInfoEditorTest, MeterShowsOneItemInWordsAndZeroRemovesThem)
{
  page.setMeter(7); // 3/4
  EXPECT_EQ(items(page.meterChooser), (std::vector<std::string>{"three-four"}));
  // The getter returns the meter's code, 7, and not the position of the item, which is 0.
  EXPECT_EQ(page.getMeter(), 7);
  EXPECT_FALSE(page.meterChooser.isEnabled());
  page.enableControls(true);
  EXPECT_FALSE(page.meterChooser.isEnabled()) << "the user never changes the meter";

  // Zero stands for no meter: it empties the chooser instead of adding an item, and the getter
  // then reads zero again.
  page.setMeter(0);
  EXPECT_EQ(page.meterChooser.getNumItems(), 0);
  EXPECT_EQ(page.getMeter(), 0);
}

TEST_F(ScoreInfoEditorTest, KeyOffersItsRelativesOfTheSameSignature)
{
  struct Case
  {
    prim::int16 key;
    std::vector<std::string> offered;
  };
  // The first argument fixes the signature and the mode picks the tonic within it: 8 gives
  // C-major, A-minor and D-dorian alike, while 9 gives G-major and D-mixolydian. A major key
  // offers four items and a minor key two, with the key that was set at the head of the list.
  const Case cases[] = {
      {KeyCode::make(9, KeyCode::Ionian), {"G-major", "E-minor", "D-mixolydian", "A-dorian"}},
      {KeyCode::make(8, KeyCode::Ionian), {"C-major", "A-minor", "G-mixolydian", "D-dorian"}},
      {KeyCode::make(8, KeyCode::Aeolian), {"A-minor", "C-major"}},
      {KeyCode::make(7, KeyCode::Aeolian), {"D-minor", "F-major"}},
      // Other modes offer only themselves.
      {KeyCode::make(8, KeyCode::Dorian), {"D-dorian"}},
      {KeyCode::make(9, KeyCode::Mixolydian), {"D-mixolydian"}},
      {KeyCode::make(8, KeyCode::Lydian), {"F-lydian"}},
  };
  for (const Case& c : cases)
  {
    // A new editor for each key, so no item offered for the key before can be mistaken for one of
    // this key.
    ScoreInfoEditor fresh;
    fresh.setKey(c.key);
    EXPECT_EQ(items(fresh.keyChooser), c.offered) << c.key;
    // Besides filling the list, setKey must select the key itself and not one of its relatives.
    EXPECT_EQ(fresh.getKey(), c.key);
  }

  page.setKey(0);
  EXPECT_EQ(page.keyChooser.getNumItems(), 0) << "no item for no key";
  EXPECT_EQ(page.getKey(), 0);
}

TEST_F(ScoreInfoEditorTest, BeamStylesListInTheirOrderWithMusicXmlSelected)
{
  EXPECT_EQ(page.getBeamStyle(), 1) << "nothing selected reads as MusicXML";
  page.fillBeamStyles();
  EXPECT_EQ(items(page.beamStyleChooser), (std::vector<std::string>{"MusicXML", "Default", "Chorale"}));
  EXPECT_EQ(page.getBeamStyle(), 1);
  // Positions and values differ here: the second item, Default, reads as 3, and the third,
  // Chorale, as 2. Code that took the index plus one for the style would swap them.
  page.beamStyleChooser.setSelectedItemIndex(1);
  EXPECT_EQ(page.getBeamStyle(), 3);
  page.beamStyleChooser.setSelectedItemIndex(2);
  EXPECT_EQ(page.getBeamStyle(), 2);
}

TEST_F(ScoreInfoEditorTest, ClearKeepsCopyrightAndAnalysisType)
{
  page.setFile("/scores/a.xml");
  page.setTitle("  A title ");
  page.setComposer("Someone");
  page.setCopyright(" Public domain ");
  page.setMeter(8);
  page.setKey(KeyCode::make(9, KeyCode::Ionian));
  page.fillBeamStyles();
  // Selected by item id, which is also what getAnalysisType returns below.
  page.analysisTypeChooser.setSelectedId(3);
  EXPECT_EQ(page.getFile(), juce::File("/scores/a.xml"));
  EXPECT_EQ(page.getTitle().juceString(), "A title") << "getters trim";

  page.clear();
  EXPECT_EQ(page.getFile(), juce::File());
  EXPECT_EQ(page.getTitle().juceString(), "");
  EXPECT_EQ(page.getComposer().juceString(), "");
  // Counts are never negative, so a sum of zero proves all three choosers empty.
  EXPECT_EQ(page.meterChooser.getNumItems() + page.keyChooser.getNumItems() + page.beamStyleChooser.getNumItems(), 0);
  EXPECT_EQ(page.getCopyright().juceString(), "Public domain");
  EXPECT_EQ(page.getAnalysisType(), 3);
  // The six types belong to the page and not to a loaded file, so clear must leave the list itself
  // as well as the selection.
  EXPECT_EQ(page.analysisTypeChooser.getNumItems(), 6);
}

TEST_F(ScoreInfoEditorTest, EnableControlsLeavesMeterOffAndCopyrightAndAnalysisOn)
{
  // Off comes first and on second, so the fields that follow the flag are seen to change in both
  // directions, and the exceptions are checked against each value.
  for (const bool enabled : {false, true})
  {
    page.enableControls(enabled);
    for (juce::Component* c : {(juce::Component*)&page.fileLabel, (juce::Component*)&page.titleField,
                               (juce::Component*)&page.composerField, (juce::Component*)&page.keyChooser,
                               (juce::Component*)&page.importButton, (juce::Component*)&page.beamStyleChooser})
      EXPECT_EQ(c->isEnabled(), enabled) << enabled;
    EXPECT_FALSE(page.meterChooser.isEnabled());
    EXPECT_TRUE(page.copyrightField.isEnabled());
    EXPECT_TRUE(page.analysisTypeChooser.isEnabled());
  }
}

TEST_F(ScoreInfoEditorTest, DescriptionFollowsTheAnalysisType)
{
  // The list is not in the order of the ids: 4 stands last, after 6. Code that works out an id
  // from a position would go wrong from the fourth item on.
  const std::vector<int> ids = {1, 2, 3, 5, 6, 4};
  ASSERT_EQ(page.analysisTypeChooser.getNumItems(), 6);
  for (int i = 0; i < 6; i++)
    EXPECT_EQ(page.analysisTypeChooser.getItemId(i), ids[size_t(i)]);
  EXPECT_EQ(page.analysisTypeChooser.getTextWhenNothingSelected(), translateKey("LabelAnalysisType"));
  // Zero is the reading for nothing selected, so it cannot serve as the id of a type.
  EXPECT_EQ(page.getAnalysisType(), 0);

  struct Case
  {
    prim::int16 type;
    const char* description;
  };
  for (const Case& c : {Case{3, "InfoIntervalAnalysis"}, Case{1, "InfoHarmonicAnalysis"}, Case{4, "InfoBlankAnalysis"},
                        Case{6, "InfoScaleDegreeAnalysis"}})
  {
    page.setAnalysisType(c.type);
    // The description is read only after the queued messages have run, since a combo box can
    // report its change through the message queue.
    componenttest::deliverPendingMessages();
    EXPECT_EQ(page.getAnalysisType(), c.type);
    EXPECT_EQ(page.descriptionField.getText(), translateKey(c.description)) << c.type;
  }
  // A type the chooser does not list changes nothing.
  page.setAnalysisType(9);
  componenttest::deliverPendingMessages();
  // The last case of the loop left type 6 selected, and the unlisted 9 must not disturb it.
  EXPECT_EQ(page.getAnalysisType(), 6);
}

TEST_F(ScoreInfoEditorTest, FieldLimitsCutTypingButNotSetting)
{
  struct Case
  {
    juce::TextEditor& field;
    int limit;
  };
  // Longer than each of the limits below, so every field has something to cut.
  const juce::String longText = juce::String::repeatedString("x", 300);
  for (const Case& c : {Case{page.titleField, 128}, Case{page.composerField, 68}, Case{page.copyrightField, 128}})
  {
    c.field.clear();
    // Inserting at the caret passes through the field's input filter, as typing does, whereas
    // setText puts the text in directly.
    c.field.insertTextAtCaret(longText);
    EXPECT_EQ(c.field.getText().length(), c.limit);
    // The second argument keeps the field from sending a change message.
    c.field.setText(longText, false);
    EXPECT_EQ(c.field.getText().length(), 300) << "what a file holds is shown whole";
  }
}
} // namespace
