// The theory-line entry: its empty value, the order of its findings and the
// comparison that grading and the score search use.
#include "tonal/TheoryLineEntry.h"

#include "tonal/KeyCode.h"

#include <gtest/gtest.h>

using menc::ChordType;
using menc::TheoryAnnotation;
using menc::TheoryLineEntry;

namespace
{
// The ignored flag is assigned after set, which has no parameter for it. The second datum is fixed
// at 0, so two findings built here with the same code and level can differ only in voice or flag.
TheoryAnnotation finding(prim::uint16 code, prim::uint16 level, prim::int32 voice = 0, bool ignored = false)
{
  TheoryAnnotation a;
  a.set(code, level, voice, 0);
  a.ignored = ignored;
  return a;
}

// Collects the codes in stored order, so that one comparison checks both which findings an entry
// holds and how they are sorted.
std::vector<int> codes(const TheoryLineEntry& entry)
{
  std::vector<int> result;
  for (int i = 0; i < entry.getNumAnnotations(); i++)
    result.push_back(entry.getAnnotation(i).code);
  return result;
}
} // namespace

TEST(TheoryLineEntry, EmptyValue)
{
  TheoryLineEntry entry;
  EXPECT_TRUE(entry.isEmpty());
  EXPECT_EQ(entry.getKeyTonic(), -1);
  EXPECT_EQ(entry.getPitch(), -1);
  EXPECT_EQ(entry.getSonorityNumber(), -1);
  EXPECT_TRUE(entry.getInterval().isUnset());
  EXPECT_TRUE(entry.getDuration().IsEmpty());

  // These four setters change the entry and yet leave it empty, so isEmpty means that nothing is
  // there to compare, not that nothing was set.
  entry.setText("V7");
  entry.setFiguredBass("6");
  entry.getPoints().setPointsAndErrors(0, 1);
  entry.setSonorityNumber(4);
  EXPECT_TRUE(entry.isEmpty()) << "text, figured bass, points and working fields are not looked at";

  entry.addAnnotation(finding(513, 4));
  EXPECT_FALSE(entry.isEmpty());
  // The entry now holds a finding as well as the text, points and sonority number set above, so
  // clear has to reset the uncompared fields too, back to the values of a new entry.
  entry.clear();
  EXPECT_TRUE(entry.isEmpty());
  EXPECT_EQ(entry.getText(), "");
  EXPECT_EQ(entry.getSonorityNumber(), -1);
  EXPECT_EQ(entry.getPoints().getPointsAndErrors(0), 0.0);

  // Each compared field on its own makes the entry non-empty.
  std::vector<void (*)(TheoryLineEntry&)> setters = {
      [](TheoryLineEntry& e) { e.setRedundant(1); },
      [](TheoryLineEntry& e) { e.setChordType2(ChordType(menc::MajorTriad, 1, 0)); },
      [](TheoryLineEntry& e) { e.setKeyTonic2(0); },
      [](TheoryLineEntry& e) { e.setScaleDegree(0x10); },
      [](TheoryLineEntry& e) { e.setInterval(menc::Interval(0x65)); },
      [](TheoryLineEntry& e) { e.setDuration(prim::Rational<long>(1, 4)); },
      [](TheoryLineEntry& e) { e.setOctave2(4); },
      [](TheoryLineEntry& e) { e.setInactive(1); },
  };
  // Each setter gets a fresh entry. On a shared one the first setter would make it non-empty and
  // hide a later field that isEmpty overlooks.
  for (auto set : setters)
  {
    TheoryLineEntry e;
    set(e);
    EXPECT_FALSE(e.isEmpty());
  }
}

TEST(TheoryLineEntry, KeyCodes)
{
  // The key is a code combined from tonic and mode, and both directions are checked: tonic 34 with
  // mode 6 gives 102, and key 99 splits into tonic 49 and mode 6. Key 0 means no key and puts the
  // tonic back to -1, not to 0.
  TheoryLineEntry entry;
  EXPECT_EQ(entry.getKey(), 0);
  entry.setKeyTonic(34); // G
  EXPECT_EQ(entry.getKey(), 0) << "a tonic without a mode has no key";
  entry.setKeyMode(6);
  EXPECT_EQ(entry.getKey(), 102);
  entry.setKey(99); // B flat minor
  EXPECT_EQ(entry.getKeyTonic(), 49);
  EXPECT_EQ(entry.getKeyMode(), 6);
  entry.setKey(0);
  EXPECT_EQ(entry.getKeyTonic(), -1);
  EXPECT_EQ(entry.getKeyMode(), 0);
}

TEST(TheoryLineEntry, FindingsKeepTheirOrder)
{
  // The findings go in as 970, 357, 513. The level 4 findings come before 970 with level 2, and
  // between them the group decides: 513 is 0x201 and 357 is 0x165, so the higher group leads.
  TheoryLineEntry entry;
  entry.addAnnotation(finding(970, 2));
  entry.addAnnotation(finding(357, 4));
  entry.addAnnotation(finding(513, 4));
  EXPECT_EQ(codes(entry), (std::vector<int>{513, 357, 970})) << "level, then group downwards, then code";

  entry.addAnnotation(finding(100, 1, 0, true));
  entry.addAnnotation(finding(900, 1));
  EXPECT_EQ(codes(entry), (std::vector<int>{513, 357, 970, 900, 100})) << "ignored findings go last";

  // Both findings have code 514 and level 4 and differ only in the voice, which set stores as
  // data1. Reading data1 of the second shows that insertion is stable.
  TheoryLineEntry pair;
  pair.addAnnotation(finding(514, 4, 1));
  pair.addAnnotation(finding(514, 4, 2));
  ASSERT_EQ(pair.getNumAnnotations(), 2);
  EXPECT_EQ(pair.getAnnotation(1).data1, 2) << "an equal finding goes after the earlier one";
  EXPECT_TRUE(pair.hasAnnotationWithCode(514));
  EXPECT_FALSE(pair.hasAnnotationWithCode(513));

  // A copy has its own list of findings: emptying the copy leaves all five in the source.
  TheoryLineEntry copy = entry;
  EXPECT_EQ(codes(copy), codes(entry));
  copy.clearAnnotations();
  EXPECT_EQ(entry.getNumAnnotations(), 5);
}

TEST(TheoryLineEntry, Annotations)
{
  // Equality covers the code, the level and the two data values. The constructor takes the texts
  // between the level and the data, while set takes no texts at all.
  TheoryAnnotation a(513, 4, "Parallel\nFifths", "why", "P5", 0, 2);
  TheoryAnnotation b;
  b.set(513, 4, 0, 2);
  EXPECT_EQ(a, b) << "texts and flag are not compared";
  EXPECT_EQ(a.getName(), "Parallel Fifths");
  EXPECT_EQ(a.getName(true), "Parallel\nFifths");
  EXPECT_EQ(a.getGroup(), 0x200);
  EXPECT_TRUE(TheoryAnnotation().isEmpty());
  EXPECT_FALSE(b.isEmpty());
  // At this point a still holds the texts from its constructor, so the check fails if set replaces
  // only the numbers.
  a.set(0, 0, 0, 0);
  EXPECT_TRUE(a.isEmpty()) << "set empties the texts";
}

namespace
{
TheoryLineEntry withChord(int kind, int inversion)
{
  TheoryLineEntry e;
  e.setChordType(ChordType(kind, inversion, 0));
  return e;
}

TheoryLineEntry direct(prim::int16 key)
{
  TheoryLineEntry e;
  e.setTonicization(TheoryLineEntry::Direct);
  e.setKey(key);
  return e;
}
} // namespace

// The result is a sum of values for the parts that differ: 1 for the chord quality, 4 for the
// inversion, 32 and 64 for the tonicization, 256 for findings. The arguments are not
// interchangeable, since a field left open in the pattern accepts what the candidate has, unless a
// strictness bit demands equality.
TEST(TheoryLineEntry, DifferenceOfCandidateAndPattern)
{
  // As a pattern this chord type asks only that the candidate has some chord: a major triad gives
  // 0 and an entry without a chord gives 1.
  const ChordType undetermined(0xFFF, 15, 0);
  TheoryLineEntry anyChord;
  anyChord.setChordType(undetermined);

  struct Case
  {
    const char* what;
    TheoryLineEntry candidate, pattern;
    int strictness;
    int expected;
  } cases[] = {
      {"undetermined pattern, candidate with a chord", withChord(menc::MajorTriad, 1), anyChord, 0, 0},
      {"undetermined pattern, candidate without", TheoryLineEntry(), anyChord, 0, 1},
      {"empty pattern matches anything", withChord(menc::MajorTriad, 1), TheoryLineEntry(), 0, 0},
      {"empty pattern, strict chord type", withChord(menc::MajorTriad, 1), TheoryLineEntry(), 0x40, 1},
      {"inversion 0 in the pattern", withChord(menc::MajorTriad, 2), withChord(menc::MajorTriad, 0), 0, 0},
      {"inversion 0, strict", withChord(menc::MajorTriad, 2), withChord(menc::MajorTriad, 0), 0x100, 4},
      {"quality and inversion", withChord(menc::MinorTriad, 2), withChord(menc::MajorTriad, 0), 0x100, 5},
      {"wrong quality stops first", withChord(menc::MinorTriad, 1), withChord(menc::MajorTriad, 1), 0, 1},
      {"direct C major vs direct A minor", direct(menc::KeyCode::fromTonic(42, 6)),
       direct(menc::KeyCode::fromTonic(2, 1)), 0, 40},
      {"pattern direct, candidate plain", TheoryLineEntry(), direct(menc::KeyCode::fromTonic(2, 1)), 0, 32},
  };
  // Quality and inversion add up within the chord part, 1 + 4 = 5 under strictness 0x100. Two
  // direct entries in different keys give 40, which is 32 + 8, while a plain candidate against a
  // direct pattern gives 32 alone.
  for (const Case& c : cases)
    EXPECT_EQ(TheoryLineEntry::difference(c.candidate, c.pattern, c.strictness), c.expected) << c.what;

  TheoryLineEntry secondary;
  secondary.setTonicization(TheoryLineEntry::Secondary);
  TheoryLineEntry plain;
  // A secondary pattern rejects a plain candidate with 64. The other way round the plain pattern
  // leaves the matter open and gives 0, until strictness 0x1000 makes it count.
  EXPECT_EQ(TheoryLineEntry::difference(plain, secondary, 0), 64);
  EXPECT_EQ(TheoryLineEntry::difference(secondary, plain, 0), 0);
  EXPECT_EQ(TheoryLineEntry::difference(secondary, plain, 0x1000), 64);

  // The two entries differ in chord quality and in scale degree, 0x20 against 0x50. Only the 1 of
  // the chord part comes back, so a result names the first part that differs and says nothing
  // about later ones.
  TheoryLineEntry wrongDegree = withChord(menc::MinorTriad, 1);
  wrongDegree.setScaleDegree(0x20);
  TheoryLineEntry answer = withChord(menc::MajorTriad, 1);
  answer.setScaleDegree(0x50);
  EXPECT_EQ(TheoryLineEntry::difference(wrongDegree, answer, 0), 1) << "returns at the first part";

  TheoryLineEntry withFinding;
  withFinding.addAnnotation(finding(969, 4));
  EXPECT_EQ(TheoryLineEntry::difference(plain, withFinding, 0), 256);
  EXPECT_EQ(TheoryLineEntry::difference(withFinding, withFinding, 0), 0);
}
