// The notation flow's keys written and read back, and files written before
// some keys existed or holding other number types.
#include "tests/assessment/NotationFlowFixture.h"

#include "tests/graph/ArchiveTestUtil.h"
#include "tests/support/RecordingPainter.h"

#include <cstring>
#include <functional>

namespace
{
using namespace archive_test;
// These tests take a flow through its archive format and then through bad data. The first saves a
// flow with changed values, checks the names and order of the written fields, and loads the bytes
// into a fresh flow on the same document. The second builds small files by hand that hold two keys
// and loads them the same way, so that absent keys and other number types are covered. The last
// skips the archive: it puts unusable values straight into a laid-out flow, then analyses, lays
// out and paints it.
TEST_F(NotationFlowTest, FlowKeysRoundTripInOrder)
{
  auto flow = makeFlow("4/4 key:0 grand analysis | C3 G3 E4 C5 | F3 A3 F4 C5");
  flow->assessmentType = 0x111;
  flow->RandomWidth = 5;
  flow->RandomAccidentals = -2;
  flow->HideKeysig = true;
  flow->GradingWeight = 2.5f;
  flow->GradingPoints = 7.25f;
  flow->PlaybackEnabled = false;
  flow->AnalysisType = 3;
  flow->TheoryLineDisplayStyle = 5;
  flow->pointDistribution.setPointsAndErrors(0, 4.0);
  flow->house->SpaceHeight = 0.1f;
  flow->instantsPerSystem = {juce::Array<int>{0, 2}};
  flow->systemWidths = {40.5f};
  flow->newHouseStyle = std::make_unique<modern::House>();
  flow->newHouseStyle->StaffDistance = 17.0f;
  flow->analysisSettings.allowModulation = false;

  const Bytes file = Save(*flow);
  // houseStyleBackup is null in this flow, yet its name is expected here: a missing style still
  // takes its place in the order and reads back as null.
  EXPECT_EQ(fieldNamesOfEntry(file, 0),
            (std::vector<std::string>{"Type", "RandomWidth", "RandomAccidentals", "HideKeysig", "GradingWeight",
                                      "GradingPoints", "PlaybackEnabled", "AnalysisType", "TheoryLineDisplayStyle",
                                      "PointDistribution", "Music", "HouseStyle", "instantsPerSystem",
                                      "systemWidths", "houseStyleBackup", "newHouseStyle", "analysisSettings"}));
  // A fresh flow starts with defaults such as assessmentType 0, GradingWeight 1 and
  // PlaybackEnabled true. The values set above differ from these, so a key that was not read shows
  // up.
  NotationFlow read(*document);
  ASSERT_TRUE(Load(file, read));
  EXPECT_EQ(read.assessmentType, 0x111);
  EXPECT_EQ(read.RandomWidth, 5);
  EXPECT_EQ(read.RandomAccidentals, -2);
  EXPECT_TRUE(read.HideKeysig);
  EXPECT_EQ(read.GradingWeight, 2.5f);
  EXPECT_EQ(read.GradingPoints, 7.25f);
  EXPECT_FALSE(read.PlaybackEnabled);
  EXPECT_EQ(read.AnalysisType, 3);
  EXPECT_EQ(read.TheoryLineDisplayStyle, 5);
  EXPECT_EQ(read.pointDistribution.getPointsAndErrors(0), 4.0);
  EXPECT_EQ(read.house->SpaceHeight, 0.1f);
  EXPECT_EQ(read.instantsPerSystem.size(), 1);
  EXPECT_EQ(read.systemWidths, juce::Array<float>({40.5f}));
  EXPECT_EQ(read.houseStyleBackup, nullptr);
  ASSERT_NE(read.newHouseStyle, nullptr);
  EXPECT_EQ(read.newHouseStyle->StaffDistance, 17.0f);
  EXPECT_FALSE(read.analysisSettings.allowModulation);
  ASSERT_NE(read.getMusic(), nullptr);
  // Laying out the loaded flow shows that its music came back as a usable score: two chords fit
  // one line and give one region.
  read.makeRegions({6.5, 0}, {6.5, 9});
  EXPECT_EQ(read.regions.size(), 1);
}

TEST_F(NotationFlowTest, OlderFilesAndOtherNumberTypesRead)
{
  // No spare styles or settings: none and the defaults. Grading weights
  // stored as a 64-bit integer and as a double read as the nearest float.
  struct Case
  {
    Bytes weight;
    float expected;
  };
  Bytes f64(1, '\x09');
  {
    const double value = 0.1;
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    // The double is laid out by hand, one leading byte and then its 64 bits. memcpy takes the bits
    // over without converting the value.
    f64 += LE(bits, 8);
  }
  // The -2 also checks the sign: its 16 bits read as unsigned would give 65534.
  const Case cases[] = {{I64(3), 3.0f}, {f64, 0.1f}, {I16(-2), -2.0f}};
  for (const Case& c : cases)
  {
    NotationFlow read(*document);
    // The default is true, so false tells a value that was left alone from one reset to its
    // default.
    read.analysisSettings.allowModulation = false;
    ASSERT_TRUE(Load(Qvm(Body({Field("GradingWeight", c.weight) + Field("AnalysisType", I16(2))}, Root())), read));
    EXPECT_EQ(read.GradingWeight, c.expected);
    EXPECT_EQ(read.AnalysisType, 2);
    EXPECT_EQ(read.houseStyleBackup, nullptr);
    EXPECT_EQ(read.newHouseStyle, nullptr);
    EXPECT_FALSE(read.analysisSettings.allowModulation) << "a missing key keeps the value";
  }
}
} // namespace

namespace
{
// Values a damaged or hostile file may leave in a flow: each lays out
// without a crash or a hang (no region is allowed), paints and analyses.
TEST_F(NotationFlowTest, HostileValuesLayOutPaintAndAnalyse)
{
  const std::function<void(NotationFlow&)> damages[] = {
      [](NotationFlow& f) { f.assessmentType = prim::int16(0xFFFF); },
      [](NotationFlow& f) { f.AnalysisType = 99; },
      [](NotationFlow& f) { f.AnalysisType = -1; },
      [](NotationFlow& f) { f.TheoryLineDisplayStyle = 1000; },
      [](NotationFlow& f) {
        f.house->lockSystems = true;
        // Negative positions, a range that runs backwards and one that lacks its end.
        f.instantsPerSystem = {juce::Array<int>{-3, -1}, juce::Array<int>{5, 2}, juce::Array<int>{4}};
        f.systemWidths = {10.0f, 10.0f, 10.0f};
      },
      [](NotationFlow& f) {
        f.house->lockSystems = true;
        f.instantsPerSystem = {juce::Array<int>{0, 2}, juce::Array<int>{2, 4}};
        // Two ranges but a single width, and that one is not a number.
        f.systemWidths = {NAN};
      },
      [](NotationFlow& f) {
        f.house->musicSpacingAlgorithm = 0;
        f.keepSystemWidths = true;
        f.systemWidths = {-1.0f, 1e30f};
      },
      [](NotationFlow& f) { f.house->SpaceHeight = NAN; },
      [](NotationFlow& f) { f.house->SpaceHeight = -1; },
  };
  int k = 0;
  for (const auto& damage : damages)
  {
    auto flow = makeFlow(chorale(8).toRawUTF8());
    // The layout before the damage gives the flow systems, so the kept widths below have something
    // to apply to.
    flow->makeRegions({6.5, 0}, {6.5, 9});
    damage(*flow);
    testing::internal::CaptureStdout();
    flow->analyze();
    flow->makeRegions({6.5, 0}, {6.5, 9});
    snvtest::RecordingPainter painter;
    for (prim::count i = 0; i < flow->regions.size(); ++i)
      flow->regions[i]->paint(painter);
    testing::internal::GetCapturedStdout();
    // A flow left without regions passes too, with 0 pushes and 0 reverts.
    EXPECT_EQ(painter.pushes, painter.reverts) << k++;
  }
}
} // namespace
