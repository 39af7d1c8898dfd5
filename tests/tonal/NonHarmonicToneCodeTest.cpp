/*
 * Checks the packed code that says what role a note plays against its chord. The low four bits
 * hold the kind and the next four the detail, so kind 9 with detail 8 is 8 * 16 + 9 = 137. The
 * tests go from building and matching codes, to the label each code prints, to markChordTones,
 * which writes chord tone codes into an array running parallel to the notes.
 */
#include "tonal/NonHarmonicToneCode.h"

#include <gtest/gtest.h>

using namespace menc;

namespace
{
std::string str(const prim::String& s) { return s.utf8(); }
} // namespace

TEST(NonHarmonicToneCode, Fields)
{
  const NonHarmonicToneCode none;
  EXPECT_TRUE(none.isValid());
  EXPECT_EQ(none.getCode(), 0);
  EXPECT_EQ(none.getWord(), 0x04800000u);

  const NonHarmonicToneCode suspension(NonHarmonicToneCode::Suspension, 8);
  EXPECT_EQ(suspension.getCode(), 137);
  EXPECT_TRUE(suspension.is(137));
  // A detail of 0 in the query stands for whatever detail the code has; any other value must agree
  // exactly.
  EXPECT_TRUE(suspension.matches(9, 0));
  EXPECT_TRUE(suspension.matches(9, 8));
  EXPECT_FALSE(suspension.matches(9, 7));
  EXPECT_FALSE(suspension.matches(10, 0));
  EXPECT_TRUE(suspension.isNonHarmonic());
  EXPECT_FALSE(NonHarmonicToneCode(17).isNonHarmonic());
  EXPECT_FALSE(none.isNonHarmonic());

  // Codes and nibbles are cut to their fields.
  EXPECT_EQ(NonHarmonicToneCode(0x1CA).getCode(), 0xCA);
  EXPECT_EQ(NonHarmonicToneCode(-1).getCode(), 0xFF);
  EXPECT_EQ(NonHarmonicToneCode(0x13, 0x12).getCode(), 0x23);

  NonHarmonicToneCode cleared(202);
  // Clearing the valid flag wipes the code as well: 202 is gone and just the top byte 4 remains.
  cleared.setValid(false);
  EXPECT_FALSE(cleared.isValid());
  EXPECT_EQ(cleared.getWord(), 0x04000000u);
}

TEST(NonHarmonicToneCode, Labels)
{
  struct Case
  {
    int code;
    const char* label;
  };
  // The detail refines the kind and may rule a label out. 201 is 0xC9 and prints nothing, while
  // 202 is 0xCA and prints "R7-8", so detail 12 has a text under kind 10 but not under kind 9.
  const Case cases[] = {
      {0, ""},      {16, ""},     {1, ""},      {17, "1"},    {33, "3"},     {49, "5"},     {65, "7"},
      {81, ""},     {2, "NT"},    {82, "NT"},   {98, "NT"},   {83, "PT"},    {99, "PT"},    {84, "ET"},
      {100, "ET"},  {85, "CT"},   {101, "CT"},  {86, "APP"},  {102, "APP"},  {87, "ANT"},   {103, "ANT"},
      {88, "PED"},  {104, "PED"}, {8, "PED"},   {9, "SUS"},   {10, "RET"},   {11, "ORN"},   {12, "NHT"},
      {121, "7-6"}, {137, "4-3"}, {153, "9-8"}, {169, "2-3"}, {185, "2-1"},  {170, "R2-3"}, {202, "R7-8"},
      {201, ""},    {186, ""},    {18, ""},     {114, ""},    {13, ""},      {15, ""},      {93, ""},
      {255, ""},    {256, ""},    {-1, ""},     {1 << 30, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(str(nonHarmonicToneLabel(c.code)), c.label) << c.code;
  EXPECT_EQ(str(nonHarmonicToneLabel(NonHarmonicToneCode(10, 12))), "R7-8");
}

TEST(NonHarmonicToneCode, MarkChordTones)
{
  // A dominant seventh G B D F with a doubled root and a passing A.
  const int G = 34, B = 50, D = 10, F = 26;
  juce::Array<Note> notes;
  notes.add(Note(G, 2), Note(D, 4), Note(G, 4), Note(42 /* A */, 4), Note(F, 5), Note(B, 5));
  notes.add(Note::rest());

  juce::Array<NonHarmonicToneCode> codes;
  for (int i = 0; i < 4; ++i)
    codes.add(NonHarmonicToneCode());
  codes.set(3, NonHarmonicToneCode(99));

  const int members[4] = {G, B, D, F};
  // The member's place gives the detail: root 17, third 33, fifth 49, seventh 65. The A is in no
  // member, so its 99 stays.
  markChordTones(notes, members, codes);
  std::vector<int> got;
  for (const auto& c : codes)
    got.push_back(c.getCode());
  // Voices beyond the codes held are appended; the rest adds nothing.
  EXPECT_EQ(got, (std::vector<int>{17, 49, 17, 99, 65, 33}));

  // An unidentified chord marks nothing; the first equal member wins.
  juce::Array<NonHarmonicToneCode> none;
  const int unidentified[4] = {-1, -1, -1, -1};
  markChordTones(notes, unidentified, none);
  EXPECT_TRUE(none.isEmpty());
  juce::Array<NonHarmonicToneCode> twice;
  const int repeated[4] = {-1, G, G, -1};
  juce::Array<Note> one;
  one.add(Note(G, 3));
  markChordTones(one, repeated, twice);
  ASSERT_EQ(twice.size(), 1);
  EXPECT_EQ(twice[0].getCode(), 33);
}
