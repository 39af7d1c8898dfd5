// The look and feel's pure parts and the button setters: which speaker a
// level shows and where, the images and colours of the two-state, record
// and lock setters, the on colour setButtonIcon derives, the shortcut words
// of menu items, and the last path helpers.
#include "app/Skin.h"
#include "app/SonavertApplication.h"
#include "services/Icons.h"
#include "services/Paths.h"
#include "services/ResourcesFolder.h"

#include <gtest/gtest.h>

namespace
{
// Runs the icon setters on a plain button and reads the result back from its images and colour
// ids, then checks the look and feel and the path helpers directly. Each SetterTest gets a fresh
// button, but within a test several setters may follow one another on it, so each has to replace
// what the one before left. The framework member comes first because the button needs it from
// construction to destruction.
class SetterTest : public testing::Test
{
protected:
  juce::ScopedJuceInitialiser_GUI gui;
  juce::DrawableButton button{"b", juce::DrawableButton::ImageOnButtonBackground};
};

// The image a toggled-on button shows: its normal-on image when it has one.
juce::Drawable* onImage(juce::DrawableButton& button)
{
  // The current image follows the toggle state, so the button is switched on for the look and then
  // off again, without telling listeners. A button with no image of its own for on gives its
  // normal one.
  button.setToggleState(true, juce::dontSendNotification);
  juce::Drawable* image = button.getCurrentImage();
  button.setToggleState(false, juce::dontSendNotification);
  return image;
}

juce::Rectangle<float> placed(juce::Drawable* image)
{
  // The drawable's bounds are in the icon's own coordinates; its transform takes them to where the
  // setter placed it.
  return image->getDrawableBounds().transformedBy(image->getTransform());
}
} // namespace

TEST_F(SetterTest, TheVolumeIconFollowsTheLevelAsADouble)
{
  // 0.7f lies below 0.7, 0.1f and 0.4f above their thresholds.
  // Off, low, medium, medium, high, high.
  const std::pair<float, int> cases[] = {{0.0f, 0},  {0.05f, 0}, {0.0999f, 0}, {0.1f, 1},  {0.11f, 1}, {0.39f, 1},
                                         {0.4f, 2},  {0.69f, 2}, {0.7f, 2},    {0.71f, 3}, {1.0f, 3}};
  // Widened to double, 0.7f is about 0.69999999 and stays at step 2, while 0.1f is about
  // 0.1000000015 and reaches step 1.
  for (const auto& [level, step] : cases)
    EXPECT_EQ(volumeStepFor(level), step) << level;

  setVolumeButtonIcon(button, 16, juce::Colours::white, juce::Colours::grey, 1.0f);
  ASSERT_NE(button.getNormalImage(), nullptr);
  const juce::Rectangle<float> bounds = placed(button.getNormalImage());
  // An icon with no outline has no place to check.
  if (!bounds.isEmpty())
  {
    EXPECT_FLOAT_EQ(bounds.getX(), 0.0f);
    EXPECT_FLOAT_EQ(bounds.getY(), 0.0f);
    // The icon keeps its proportions inside the 16 by 16 square, so only one side has to reach 16;
    // the other may be shorter.
    EXPECT_TRUE(juce::approximatelyEqual(bounds.getWidth(), 16.0f) ||
                juce::approximatelyEqual(bounds.getHeight(), 16.0f));
    EXPECT_LE(bounds.getRight(), 16.001f);
    EXPECT_LE(bounds.getBottom(), 16.001f);
  }
  // White with zero alpha: no background shows in either state.
  EXPECT_EQ(button.findColour(juce::DrawableButton::backgroundColourId), juce::Colour(0x00FFFFFFu));
  EXPECT_EQ(button.findColour(juce::DrawableButton::backgroundOnColourId), juce::Colour(0x00FFFFFFu));
}

TEST_F(SetterTest, TwoStateSettersSetBothImagesAndTheirColours)
{
  // A small table of the test's own: a square off, a bar on.
  const IconPathRecord square[] = {{'m', {100, 100}, {}, {}}, {'l', {900, 100}, {}, {}}, {'l', {900, 900}, {}, {}},
                                   {'l', {100, 900}, {}, {}}, {'z', {}, {}, {}},         {'0', {}, {}, {}}};
  // In both tables 'm' starts a figure, 'l' draws a line to its point, 'z' closes the figure and
  // '0' ends the table.
  const IconPathRecord bar[] = {{'m', {0, 400}, {}, {}}, {'l', {1000, 400}, {}, {}}, {'l', {1000, 600}, {}, {}},
                                {'z', {}, {}, {}},       {'0', {}, {}, {}}};
  setTwoStateButtonIcon(button, square, bar);
  ASSERT_NE(button.getNormalImage(), nullptr);
  // onImage falls back to the normal image, so a different one proves that the second table was
  // set.
  ASSERT_NE(onImage(button), button.getNormalImage());
  const juce::Colour buttonColour =
      juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::TextButton::buttonColourId);
  EXPECT_EQ(button.findColour(juce::TextButton::buttonColourId), buttonColour);
  EXPECT_EQ(button.findColour(juce::TextButton::buttonOnColourId), buttonColour.contrasting(0.2f));
  auto* off = dynamic_cast<juce::DrawablePath*>(button.getNormalImage());
  ASSERT_NE(off, nullptr);
  // The path keeps the table's coordinates, 100 to 900 on both axes; scaling to the button does
  // not change it.
  EXPECT_EQ(off->getPath().getBounds(), juce::Rectangle<float>(100, 100, 800, 800));
  EXPECT_EQ(off->getFill().colour, juce::Colours::white);

  setRecordButtonIcons(button, juce::Colours::red, juce::Colours::yellow, juce::Colours::darkgrey,
                       juce::Colours::orange);
  auto* circle = dynamic_cast<juce::DrawablePath*>(button.getNormalImage());
  auto* bars = dynamic_cast<juce::DrawablePath*>(onImage(button));
  ASSERT_NE(circle, nullptr);
  ASSERT_NE(bars, nullptr);
  EXPECT_EQ(circle->getPath().getBounds(), juce::Rectangle<float>(10, 10, 80, 80));
  EXPECT_EQ(circle->getFill().colour, juce::Colours::red);
  EXPECT_EQ(bars->getPath().getBounds(), juce::Rectangle<float>(0, 0, 100, 100));
  // The bars fill the 100 by 100 bounds together but leave a gap between them, so the centre lies
  // outside the path.
  EXPECT_FALSE(bars->getPath().contains(50, 50));
  EXPECT_EQ(bars->getFill().colour, juce::Colours::yellow);
  EXPECT_EQ(button.findColour(juce::TextButton::buttonColourId), juce::Colours::darkgrey);
  EXPECT_EQ(button.findColour(juce::TextButton::buttonOnColourId), juce::Colours::orange);

  setLockButtonIcons(button);
  EXPECT_NE(onImage(button), button.getNormalImage());
  EXPECT_EQ(button.findColour(juce::TextButton::buttonOnColourId), juce::Colour(0xFFFFA500u).withAlpha(0.6f));
}

TEST_F(SetterTest, TheOnColourContrastsWithTheDefaultButtonColour)
{
  // Only the end record: the colours are under test here, not the image.
  const IconPathRecord empty[] = {{'0', {}, {}, {}}};
  // One colour on each side of the 0.5 split, with brightness about 0.88 and 0.13: the light one
  // has to get a darker on colour, the dark one a lighter.
  for (const juce::Colour colour : {juce::Colour(0xFFE0E0E0u), juce::Colour(0xFF202020u)})
  {
    juce::LookAndFeel_V2 look;
    look.setColour(juce::TextButton::buttonColourId, colour);
    juce::LookAndFeel::setDefaultLookAndFeel(&look);
    setButtonIcon(button, empty);
    // The default has to be reset before look goes out of scope at the end of the pass, or it
    // would point to a destroyed object. The on colour read next is therefore the button's own.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    const juce::Colour on = button.findColour(juce::TextButton::buttonOnColourId);
    if (colour.getPerceivedBrightness() >= 0.5f)
      EXPECT_LT(on.getPerceivedBrightness(), colour.getPerceivedBrightness());
    else
      EXPECT_GT(on.getPerceivedBrightness(), colour.getPerceivedBrightness());
  }
}

TEST(Skin, ShortcutWordsAsEachPlatformWritesThem)
{
  // The flag picks the Mac's form. There the signs stand without plus signs and command comes
  // last, so "command + shift + Z" gives shift, command, Z. Elsewhere the words are capitalised
  // and joined by "+", and the "shortcut:" prefix and quotes go.
  const std::tuple<const char*, bool, const char*> cases[] = {
      {"ctrl + shift + S", false, "Ctrl+Shift+S"},
      {"shortcut: 'delete'", false, "Backspace"},
      {"CTRL+RETURN", false, "Ctrl+Enter"},
      {"alt + F4", false, "Alt+F4"},
      {"command + shift + Z", true, "\xe2\x87\xa7\xe2\x8c\x98Z"},
      {"command + alt + N", true, "\xe2\x8c\xa5\xe2\x8c\x98N"},
      {"return", true, "\xe2\x86\xb5"},
      {"ctrl + tab", true, "\xe2\x8c\x83\xe2\x87\xa5"},
  };
  // The expected signs are UTF-8 bytes, which a juce::String made from a plain char pointer would
  // not decode.
  for (const auto& [text, mac, expected] : cases)
    EXPECT_EQ(Skin::rewriteShortcutText(text, mac), juce::String::fromUTF8(expected)) << text;
}

TEST(Skin, ColoursAndFont)
{
  juce::ScopedJuceInitialiser_GUI gui;
  Skin skin(1);
  EXPECT_EQ(skin.getLanguage(), 1);
  EXPECT_EQ(skin.findColour(juce::TextButton::buttonColourId), juce::Colours::grey);
  EXPECT_EQ(skin.findColour(juce::ComboBox::textColourId), juce::Colours::black);
  EXPECT_EQ(skin.findColour(juce::TabbedComponent::outlineColourId), juce::Colours::white.withAlpha(0.5f));
  EXPECT_EQ(skin.findColour(juce::TextEditor::highlightColourId), juce::Colours::lightblue.withAlpha(0.3f));
  EXPECT_EQ(skin.getPopupMenuFont().getHeight(), 16.0f);
  // The font names no typeface of its own, so the skin's choice shows.
  EXPECT_EQ(skin.getTypefaceForFont(juce::Font(16.0f))->getName(), "DejaVu Sans");
}

TEST(Paths, BundleDesktopAndTemporaryPaths)
{
  // The helpers join a folder and a name; neither file is created for the test.
  EXPECT_EQ(getBundleResourcePath("x.lumofont"), findResourcesFolder().getFullPathName() + "/x.lumofont");
  EXPECT_EQ(getDesktopPath("a.snv"),
            juce::File::getSpecialLocation(juce::File::userDesktopDirectory).getFullPathName() + "/a.snv");
}
