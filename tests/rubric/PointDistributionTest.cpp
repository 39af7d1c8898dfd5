/*
 * Checks the sixteen slots of a point distribution through their getter and setter, and the
 * default values filled in for an assessment type. Standard output is captured around calls that
 * may print, because the exact warning text is part of the checked behaviour. Reads outside slots
 * 0 to 15 give zero.
 */
#include "rubric/PointDistribution.h"

#include <gtest/gtest.h>

TEST(PointDistribution, SlotsReadAndWrite)
{
  PointDistribution points;
  for (int i = 0; i < 16; i++)
    EXPECT_EQ(points.getPointsAndErrors(i), 0.0);
  EXPECT_EQ(points.getPointsAndErrors(16), 0.0);
  EXPECT_EQ(points.getPointsAndErrors(-1), 0.0);

  testing::internal::CaptureStdout();
  // A positive value in slot 0 and a write outside the range must both pass silently, so the
  // captured text is empty.
  points.setPointsAndErrors(0, 2);
  points.setPointsAndErrors(16, -1); // ignored
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(points.getPointsAndErrors(0), 2.0);

  testing::internal::CaptureStdout();
  points.setPointsAndErrors(3, 0.5);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Warning: PointsAndErrors index 3 is being set to a positive value (0.500000)!\n");
  EXPECT_EQ(points.getPointsAndErrors(3), 0.5) << "stored anyway";

  PointDistribution copy;
  copy = points;
  EXPECT_EQ(copy.getPointsAndErrors(0), 2.0);
  EXPECT_EQ(copy.getPointsAndErrors(3), 0.5);
}

TEST(PointDistribution, DefaultRowsByAssessmentType)
{
  struct Case
  {
    int type;
    double slot0, slot1, slot4, slot9, slot15;
  } cases[] = {
      {0x111, 1, -0.5, -1, 0, 0},  {0x112, 1, -0.5, -1, -1, -1}, {0x113, 1, -0.5, -1, -1, -1},
      {0x221, 1, -0.5, 0, 0, 0},   {0x232, 1, -0.5, 0, 0, 0},    {0x351, 1, -0.5, 0, 0, 0},
      {0x682, 1, -1, 0, 0, 0},
  };
  for (const Case& c : cases)
  {
    PointDistribution points;
    points.setDefaultPointsAndErrors(c.type);
    EXPECT_EQ(points.getPointsAndErrors(0), c.slot0) << c.type;
    EXPECT_EQ(points.getPointsAndErrors(1), c.slot1) << c.type;
    EXPECT_EQ(points.getPointsAndErrors(4), c.slot4) << c.type;
    EXPECT_EQ(points.getPointsAndErrors(9), c.slot9) << c.type;
    EXPECT_EQ(points.getPointsAndErrors(15), c.slot15) << c.type;
  }
  // Slot 0 starts at 3 so that an unwanted reset would show. The code 0x0B0 has no row, and the
  // message prints it in decimal: 11 times 16 is 176.
  PointDistribution points;
  points.setPointsAndErrors(0, 3);
  testing::internal::CaptureStdout();
  points.setDefaultPointsAndErrors(0x0B0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "PointDistribution::setDefaultPointsAndErrors(): no defaults for AssessmentType 176\n");
  EXPECT_EQ(points.getPointsAndErrors(0), 3.0) << "left unchanged";
}
