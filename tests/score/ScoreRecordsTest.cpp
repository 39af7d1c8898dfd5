/*
 * Builds tempo and barline records directly and checks their printed text, their kind, and copies
 * made through the common ScoreData base.
 */
#include "score/BarlineData.h"
#include "score/TempoData.h"

#include <gtest/gtest.h>

#include <memory>

using namespace menc;

TEST(ImportRecords, PrintedForms)
{
  EXPECT_EQ(TempoData("Allegro", 1, 2, 96).toString(), "<Tempo type: 96.0 marking: 'Allegro' part: 1 staff: 2>");
  // 72.25 lies exactly halfway between two one-decimal values, so this fixes the tie as going up
  // to 72.3.
  EXPECT_EQ(TempoData("", 0, 0, 72.25).toString(), "<Tempo type: 72.3 marking: '' part: 0 staff: 0>");
  EXPECT_EQ(BarlineData(8, 1, 1).toString(), "<Barline type: final-double-barline part: 1 staff: 1>");
  // A kind without a name prints as empty text, which leaves two spaces after "type:".
  EXPECT_EQ(BarlineData(15, 1, 1).toString(), "<Barline type:  part: 1 staff: 1>");
  // 0x10001 comes back as 1: the bit above the low 16 is dropped.
  EXPECT_EQ(BarlineData(0x10001, 0, 0).getKind(), 1);
}

TEST(ImportRecords, CloneAndDuration)
{
  juce::Array<ScoreData*> records;
  records.add(new TempoData("Largo", 3, 4, 40.5));
  records.add(new BarlineData(12, 3, 4));
  for (ScoreData* record : records)
  {
    std::unique_ptr<ScoreData> copy(record->clone());
    // typeid of the dereferenced pointers compares the dynamic types, so a clone cut down to the
    // base class would fail.
    EXPECT_EQ(typeid(*copy), typeid(*record));
    EXPECT_EQ(copy->toString(), record->toString());
    EXPECT_EQ(copy->getPart(), 3);
    EXPECT_EQ(copy->getStaff(), 4);
    EXPECT_EQ(copy->getDuration(), prim::Rational<long>(0));
  }
  // The array holds raw pointers and frees nothing itself; the helper must also leave it empty.
  deleteScoreData(records);
  EXPECT_EQ(records.size(), 0);
}
