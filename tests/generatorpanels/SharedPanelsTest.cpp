// The panels the generator pages share: their start states, what their
// accessors read from the controls, and their layout at the pages' width.
#include "generatorpanels/GeneratorPanels.h"
#include "tests/support/ComponentTesting.h"

#include <gtest/gtest.h>

namespace
{
class SharedPanelsTest : public testing::Test
{
protected:
  juce::ScopedJuceInitialiser_GUI gui;
  lumo::Font noTypefaces;
};

// Copies into a vector so that results compare directly with a braced list, and googletest prints
// the elements when they differ.
template <typename T>
std::vector<T> values(const juce::Array<T>& array)
{
  return std::vector<T>(array.begin(), array.end());
}
} // namespace

// Toggles 0 to 7 stand for that many sharps and toggles 8 to 14 for one to seven flats, but the
// lists run from flats to sharps. The index is the count plus 8, so -7 gives 1, 0 gives 8 and 7
// gives 15.
TEST_F(SharedPanelsTest, KeySignaturesReadSevenFlatsFirstAsCountsAndCodes)
{
  GenKeySigsPanel panel(noTypefaces);
  EXPECT_EQ(values(getAllowedKeySignatures(panel)), (std::vector<int>{-3, -2, -1, 0, 1, 2, 3}));
  EXPECT_EQ(values(getAllowedKeySignatureIndexes(panel)), (std::vector<short>{5, 6, 7, 8, 9, 10, 11}));

  // Toggle 14 is seven flats and toggle 7 seven sharps, so the later toggle is read first. The
  // loop also clears the seven that start switched on.
  for (int i = 0; i < GenKeySigsPanel::numToggles; ++i)
    panel.getToggle(i).setToggleState(i == 7 || i == 14, juce::dontSendNotification);
  EXPECT_EQ(values(getAllowedKeySignatures(panel)), (std::vector<int>{-7, 7}));
  EXPECT_EQ(values(getAllowedKeySignatureIndexes(panel)), (std::vector<short>{1, 15}));

  panel.getToggle(7).setToggleState(false, juce::dontSendNotification);
  panel.getToggle(14).setToggleState(false, juce::dontSendNotification);
  EXPECT_TRUE(getAllowedKeySignatures(panel).isEmpty());
  EXPECT_TRUE(getAllowedKeySignatureIndexes(panel).isEmpty());
}

// Columns are 26 pixels apart from x = 28. The toggle for no accidentals sits at y = 39, halfway
// between the rows at 30 and 48.
TEST_F(SharedPanelsTest, KeySignatureGridPutsNoAccidentalsBetweenTheRows)
{
  GenKeySigsPanel panel(noTypefaces);
  panel.setSize(240, 78);
  EXPECT_EQ(panel.getToggle(0).getPosition(), juce::Point<int>(28, 39));
  EXPECT_EQ(panel.getToggle(3).getPosition(), juce::Point<int>(28 + 3 * 26, 30));
  // The flat row starts under column "1".
  EXPECT_EQ(panel.getToggle(8).getPosition(), juce::Point<int>(28 + 26, 48));
  EXPECT_EQ(panel.getToggle(14).getPosition(), juce::Point<int>(28 + 7 * 26, 48));
}

TEST_F(SharedPanelsTest, ItemsStayBetweenOneAndTwenty)
{
  GenButtonPanel panel(nullptr);
  EXPECT_EQ(panel.getNumItems(), 10);
  // Values beyond the ends are held at 20 or 1, and fractions go to the nearest whole number, so
  // 7.6 reads as 8.
  for (const auto& [typed, read] : {std::pair{50.0, 20}, {0.0, 1}, {-3.0, 1}, {7.6, 8}})
  {
    panel.getItemsSlider().setValue(typed, juce::sendNotificationSync);
    EXPECT_EQ(panel.getNumItems(), read) << typed;
  }
}

// A panel built without a staff count reads as 0 staffs and no clef change per measure. With one
// staff the slider is disabled; with two it works but holds a typed 5 at 2.
TEST_F(SharedPanelsTest, ClefsReadInToggleOrderAndHiddenControlsReadAsNone)
{
  GenClefsPanel plain;
  EXPECT_EQ(values(plain.getAllowedClefs()), (std::vector<short>{1, 2, 9}));
  EXPECT_EQ(plain.getNumStaffs(), 0);
  EXPECT_FALSE(plain.getClefsEachMeasure());
  for (int i = 0; i < GenClefsPanel::numClefs; ++i)
    plain.getClefToggle(i).setToggleState(i == 6, juce::dontSendNotification);
  EXPECT_EQ(values(plain.getAllowedClefs()), (std::vector<short>{7}));

  GenClefsPanel one(1);
  EXPECT_EQ(one.getNumStaffs(), 1);
  EXPECT_TRUE(one.getClefsEachMeasure());
  EXPECT_FALSE(one.getStaffsSlider().isEnabled());

  GenClefsPanel two(2);
  EXPECT_TRUE(two.getStaffsSlider().isEnabled());
  two.getStaffsSlider().setValue(5.0, juce::sendNotificationSync);
  EXPECT_EQ(two.getNumStaffs(), 2);
}

// A null glyph is accepted and gives an empty path. The second half checks the fit: a box 0.5 by
// 1.0 in a 13 by 13 area is scaled by 13 to 6.5 by 13, leaving (13 - 6.5) / 2 = 3.25 on the left.
TEST_F(SharedPanelsTest, AMissingGlyphDrawsNothing)
{
  const juce::DrawablePath empty = makeGlyphDrawable(nullptr, 13, 13);
  EXPECT_TRUE(empty.getPath().isEmpty());

  lumo::Typeface::Glyph square;
  square.codePoint = 0xE262;
  square.AddBox(prim::planar::Box(0.0, 0.0, 0.5, 1.0), false);
  const juce::DrawablePath drawn = makeGlyphDrawable(&square, 13, 13);
  const juce::Rectangle<float> box = drawn.getPath().getBounds();
  // Fitted to the height, centred across the width.
  EXPECT_NEAR(box.getHeight(), 13.0f, 0.01f);
  EXPECT_NEAR(box.getX(), 3.25f, 0.01f);
}
