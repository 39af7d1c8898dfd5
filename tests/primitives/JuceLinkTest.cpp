/*
 * Shows that JUCE's core module links and its strings work.
 */
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

TEST(JuceLink, StringWorks) { EXPECT_EQ(juce::String("ab") + "c", juce::String("abc")); }
