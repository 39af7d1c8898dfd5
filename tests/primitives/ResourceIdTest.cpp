/*
 * Checks how identifiers are made, at random, from hexadecimal text or from a name, and that
 * copying and array growth preserve them. Results are compared mainly through toString, which
 * gives 32 hexadecimal digits.
 */
#include "primitives/ResourceId.h"
#include "primitives/Array.h"

#include <gtest/gtest.h>

TEST(ResourceId, NewIdentifiersAreRandomCopiesEqual)
{
  const ResourceId a, b;
  EXPECT_NE(a, b);
  ResourceId c(a);
  EXPECT_EQ(c, a);
  c = b;
  EXPECT_EQ(c, b);
  EXPECT_EQ(a.toString().length(), 32);
}

TEST(ResourceId, FromTextReadsHexadecimalPairs)
{
  struct Case
  {
    const char* text;
    const char* expected;
  };
  // Characters that are not hexadecimal digits are skipped, missing digits become zeros and those
  // after the 32nd are ignored. In "xyz1" the one digit left fills the high half of the first
  // byte, giving 10.
  const Case cases[] = {
      {"70258e2b-3676-4237-9042-6af17c45dd48", "70258e2b367642379042" "6af17c45dd48"},
      {"{70258E2B 3676}", "70258e2b367600000000" "000000000000"},
      {"", "00000000000000000000" "000000000000"},
      {"0102030405060708090a0b0c0d0e0f10ffff", "0102030405060708090a" "0b0c0d0e0f10"},
      {"xyz1", "10000000000000000000" "000000000000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResourceId(juce::String(c.text)).toString(), juce::String(c.expected)) << c.text;
}

TEST(ResourceId, NameBasedIdentifiers)
{
  // The version-3 identifiers of RFC 4122 under the resources' namespace.
  EXPECT_EQ(ResourceId::fromName("/home/user/Pictures/cat.png").toString(),
            juce::String("5e347161fb02395b943e10b56501afd6"));
  EXPECT_EQ(ResourceId::fromName("https://www.youtube.com/watch?v=abc").toString(),
            juce::String("bc0ecaddf2763f919207efe08cd5d3cd"));
  EXPECT_EQ(ResourceId::fromName("").toString(), juce::String("3aaa7fcbaf8b3bfbadccbf1c83550774"));
  EXPECT_EQ(ResourceId::fromName("a"), ResourceId::fromName("a"));
  EXPECT_NE(ResourceId::fromName("a"), ResourceId::fromName("A"));
}

TEST(ResourceId, ArraysKeepIdentifiersAcrossGrowth)
{
  prim::Array<ResourceId> ids;
  std::vector<juce::String> texts;
  for (int i = 0; i < 40; ++i)
  {
    // Growing may move the elements to new storage, so the text is saved at once and compared
    // after all 40 have been added.
    ids.Add() = ResourceId::fromName(juce::String(i));
    texts.push_back(ids[i].toString());
  }
  for (int i = 0; i < 40; ++i)
    EXPECT_EQ(ids[i].toString(), texts[size_t(i)]);
}
