/*
 * Checks how a House, the set of engraving style values, gets its defaults, is copied and passes
 * through the archive, together with the optional styles, width lists and analysis settings stored
 * beside it. Round trips go through Save and Load, while hand-made files are put together from
 * Field, Body and Qvm to leave out keys, share entries or state wrong sizes. In those files the
 * first item of Body holds the root's fields, and Ref(1) points to the item after it. Whole styles
 * are compared through describe, which also prints the fields that are not stored.
 */
#include "engraving/House.h"
#include "tests/graph/ArchiveTestUtil.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace archive_test;
using modern::House;

// Builds a stored float: one leading byte, then the four bytes of its bit pattern. The memcpy
// takes the bits unchanged, where a cast to an integer would convert the value.
Bytes F32(float v)
{
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return Bytes(1, '\x08') + LE(bits, 4);
}
Bytes Bool(bool v) { return Bytes(1, '\x01') + Bytes(1, v ? '\x01' : '\x00'); }


// A root whose routine writes whatever the test asks for.
struct Writer
{
  std::function<void(Archive&)> write;
  void serialize(Archive& archive) { write(archive); }
};

// Every stored field moved off its default, and the three unstored ones too.
void changeEverything(House& h)
{
  h.SpaceHeight = 0.1f;
  h.StaffDistance = 10.5f;
  h.MaxDotsToConsider = 2;
  h.BarlineThickness = 0.3f;
  h.NoteheadWidthPrecise = 1.25f;
  h.StemHeight = 6;
  h.beamAdjLeft = -0.5f;
  h.showSonorityNumbers = false;
  h.systemTopPadding = 9.5f;
  h.showNHTLabels = false;
  h.engraveClef = false;
  h.musicSpacingAlgorithm = 3;
  h.lockSystems = true;
  h.errorColor = lumo::Color(1, 2, 3);
  h.theoryColor = lumo::Color(0.25f, 0.5f, 0.75f, 0.5f);
  h.assessmentType = -7;
  h.tupletBracketThickness = 0.3f;
  // This field and the two after it have no key in the file. A copy carries them over, but a save
  // and load does not, and the tests below depend on that difference.
  h.LedgerLineExtraOuter = 0.5f;
  h.showAllAnalysisSymbols = true;
  h.theoryLineDisplayStyle = 12;
}

TEST(House, DefaultsDeriveNoteheadStemAndMarkupSizes)
{
  const House h;
  EXPECT_EQ(h.SpaceHeight, 0.06944445f);
  EXPECT_EQ(h.NoteheadAngle, 0.34906584f);
  EXPECT_EQ(h.NoteheadWidthPrecise, 1.3593018f);
  EXPECT_EQ(h.beamAdjRight, 0.6096509f);
  // The left adjustment is the right one with its sign turned, so the two defaults have to change
  // together.
  EXPECT_EQ(h.beamAdjLeft, -0.6096509f);
  EXPECT_EQ(h.beamAdjUp, 0.113491364f); // 0.11349136 to eight digits
  EXPECT_EQ(h.markupTextSize, 14.0f);
  EXPECT_EQ(h.systemTopPadding, 8.0f);
  EXPECT_EQ(h.musicSpacingAlgorithm, 2);
  EXPECT_EQ(h.theoryLineDisplayStyle, 1);
  EXPECT_EQ(h.nonHarmonicColor.green, 149.0f / 255.0f);
  EXPECT_EQ(h.theoryColor.green, 102.0f / 255.0f);
  EXPECT_EQ(h.theoryColor.alpha, 1.0f);

  const juce::String text = h.describe();
  // Each text ends with its newline, so a value must match to its last digit: "markupTextSize=14"
  // alone would also be found in a line that reads 14.5. Whole floats print without a decimal
  // point, and a colour prints as four channels, here with green 69/255.
  for (const char* line : {"NoteheadWidthPrecise=1.3593018\n", "beamAdjRight=0.6096509\n", "markupTextSize=14\n",
                           "systemTopPadding=8\n", "errorColor=1,0.27058825,0,1\n", "engraveClef=true\n"})
    EXPECT_TRUE(text.contains(line)) << line;
}

TEST(House, CopyTakesTheUnstoredFieldsToo)
{
  House a;
  changeEverything(a);
  House b;
  b.copyFrom(a);
  EXPECT_EQ(b.describe(), a.describe());
}

// Comparing the whole list catches a key that is missing, added, renamed or moved. The three
// unstored fields must not turn up in it. Entry 0 is the style itself and entry 1 the first colour
// it refers to.
TEST(House, StoresItsSixtyEightKeysInFileOrder)
{
  House h;
  const std::vector<std::string> names = fieldNamesOfEntry(Save(h), 0);
  const std::vector<std::string> expected = {
      "SpaceHeight", "StaffDistance", "DefaultStemHeight", "MaxDotsToConsider", "StaffLineThickness",
      "BarlineThickness", "NoteheadWidth", "NoteheadAngle", "NoteheadWidthPrecise", "StemWidth", "StemCapHeight",
      "StemHeight", "LedgerLineExtraInner", "LedgerLineScrunch", "LedgerLineGap", "AccidentalExtraSpacing",
      "RhythmicDotSize", "RhythmicDotNoteheadDistance", "RhythmicDotSpacing", "NonInitialClefSize",
      "systemDistance", "analysisDistance", "topMarginPercentage", "instantSpacing", "markupTextSize",
      "sonorityNumberTextSize", "showInScoreGraphics", "showAbbreviationsAboveScore", "showAnalysisMarkup",
      "colorizeInScoreMarkup", "colorizeAnalysisMarkup", "showSonorityNumbers", "beamLength", "beamAdjRight",
      "beamAdjLeft", "beamAdjUp", "beamMaxSlope", "beamThickness", "beamDistance", "beamStemThickness",
      "systemTopPadding", "inStudentRole", "showNHTLabels", "showNHTColor", "showChordMembers", "showErrors",
      "showWarnings", "showRemarks", "showComments", "engraveTimeSig", "engraveClef", "musicSpacingAlgorithm",
      "lockSystems", "errorColor", "warningColor", "remarkColor", "commentColor", "nonHarmonicColor",
      "nonHarmonicTextColor", "sonorityNumberColor", "assessmentType", "theoryColor", "draggableColor",
      "tupletBracketSeparation", "tupletBracketHSeparation", "tupletBracketHeight", "tupletFontSize",
      "tupletBracketThickness"};
  EXPECT_EQ(names, expected);
  // A colour is an entry of its own.
  EXPECT_EQ(fieldNamesOfEntry(Save(h), 1), (std::vector<std::string>{"R", "G", "B", "A"}));
}

TEST(House, ReadingKeepsWhatTheReceiverHoldsInTheUnstoredFields)
{
  House written;
  changeEverything(written);
  House read;
  // These three values differ from the ones in written (0.5, true and 12), so the comparison fails
  // if loading touches the receiver's unstored fields.
  read.LedgerLineExtraOuter = 0.75f;
  read.showAllAnalysisSymbols = false;
  read.theoryLineDisplayStyle = 3;
  ASSERT_TRUE(Load(Save(written), read));

  House expected = written;
  expected.LedgerLineExtraOuter = 0.75f;
  expected.showAllAnalysisSymbols = false;
  expected.theoryLineDisplayStyle = 3;
  EXPECT_EQ(read.describe(), expected.describe());
}

// The three exceptions are systemTopPadding, engraveClef and musicSpacingAlgorithm. Their file
// defaults can differ from those of a new House: a missing musicSpacingAlgorithm reads as 1,
// although the constructor sets 2.
TEST(House, MissingKeysKeepTheFieldsExceptThreeThatHaveAFileDefault)
{
  struct Case
  {
    Bytes rootFields;
    float systemTopPadding;
  };
  // The padding's file default depends on showSonorityNumbers: 13 when that key is absent, 12 when
  // it is stored as false, and neither is the constructor's 8. That works because
  // showSonorityNumbers comes before systemTopPadding in the key order. A stored padding, 4.5
  // here, wins over both.
  const Case cases[] = {{"", 13.0f}, {Field("showSonorityNumbers", Bool(false)), 12.0f},
                        {Field("systemTopPadding", F32(4.5f)), 4.5f}};
  for (const Case& c : cases)
  {
    House h;
    // Set to false so that the true expected after loading can only come from the file default,
    // not from the value the receiver held.
    h.engraveClef = false;
    ASSERT_TRUE(Load(Qvm(Body({c.rootFields}, Root())), h));
    EXPECT_EQ(h.systemTopPadding, c.systemTopPadding);
    EXPECT_TRUE(h.engraveClef);
    EXPECT_EQ(h.musicSpacingAlgorithm, 1);

    House expected;
    // The padding and the sonority switch vary by case and are taken from the result. Every other
    // field that describe prints must equal a new House, apart from the spacing algorithm.
    expected.systemTopPadding = h.systemTopPadding;
    expected.showSonorityNumbers = h.showSonorityNumbers;
    expected.musicSpacingAlgorithm = 1;
    EXPECT_EQ(h.describe(), expected.describe());
  }
}

TEST(House, ColoursReadInPlaceWithMissingChannelsDefaulted)
{
  House h;
  h.warningColor = lumo::Color(0.5f, 0.5f, 0.5f, 0.5f);
  // errorColor holds only "R"; warningColor is not in the file.
  ASSERT_TRUE(Load(Qvm(Body({Field("errorColor", Ref(1)), Field("R", F32(0.25f))}, Root())), h));
  EXPECT_EQ(h.errorColor.red, 0.25f);
  // The default errorColor has green 69/255, so 0 shows that a missing channel takes a fixed
  // default, not the receiver's earlier value. Alpha defaults to 1, the others to 0. A colour
  // whose key is missing altogether keeps all its channels.
  EXPECT_EQ(h.errorColor.green, 0.0f);
  EXPECT_EQ(h.errorColor.blue, 0.0f);
  EXPECT_EQ(h.errorColor.alpha, 1.0f);
  EXPECT_EQ(h.warningColor.alpha, 0.5f);
}

TEST(House, AnyNumberIsAcceptedForAFloatKey)
{
  House h;
  // Integers of two widths are converted to float with their sign kept: 11 becomes 11.0 and -2
  // becomes -2.0.
  ASSERT_TRUE(Load(Qvm(Body({Field("StaffDistance", I32(11)) + Field("instantSpacing", I16(-2))}, Root())), h));
  EXPECT_EQ(h.StaffDistance, 11.0f);
  EXPECT_EQ(h.instantSpacing, -2.0f);
}

// A notation flow's share of the archive, as its routine will call it.
struct Flow
{
  House style;
  std::unique_ptr<House> backup, newStyle;
  norv::AnalysisSettings settings;
  juce::Array<float> widths;

  void serialize(Archive& archive)
  {
    archive.Field("HouseStyle", style);
    modern::serializeFloatList(archive, "systemWidths", widths);
    modern::serializeOptionalHouse(archive, "houseStyleBackup", backup);
    // The backup has to be handled before this call, because backup.get() is evaluated here. When
    // both keys name the same entry, the object just read into backup is what the new style is
    // copied from.
    modern::serializeOptionalHouse(archive, "newHouseStyle", newStyle, backup.get());
    archive.Field("analysisSettings", settings);
  }
};

TEST(House, AFlowsStylesSettingsAndWidthsRoundTrip)
{
  Flow flow;
  // The main style and the backup get different distances, 15 and 16, so a mix-up of the two would
  // show.
  flow.style.StaffDistance = 15.0f;
  flow.backup = std::make_unique<House>();
  flow.backup->StaffDistance = 16.0f;
  flow.settings.allowModulation = false;
  flow.settings.allowDeceptiveSecondaries = true;
  flow.widths = {1.5f, 2.25f, 0.0f};

  Flow read;
  read.newStyle = std::make_unique<House>(); // not in the file: kept
  ASSERT_TRUE(Load(Save(flow), read));
  EXPECT_EQ(read.style.StaffDistance, 15.0f);
  ASSERT_NE(read.backup, nullptr);
  EXPECT_EQ(read.backup->StaffDistance, 16.0f);
  EXPECT_NE(read.newStyle, nullptr);
  EXPECT_FALSE(read.settings.allowModulation);
  EXPECT_TRUE(read.settings.allowDeceptiveSecondaries);
  // Not changed before saving, so it shows that a setting at its default also comes through as
  // true.
  EXPECT_TRUE(read.settings.classifyNonHarmonicTones);
  EXPECT_EQ(read.widths, flow.widths);

  // Absent optional styles write no key at all.
  Flow bare;
  const std::vector<std::string> names = fieldNamesOfEntry(Save(bare), 0);
  // The empty width list still writes its key, unlike an optional style that is null.
  EXPECT_EQ(names, (std::vector<std::string>{"HouseStyle", "systemWidths", "analysisSettings"}));
}

TEST(House, OptionalStylesFromHandMadeFiles)
{
  // Both keys name entry 1; the first takes it, the second a copy of it.
  {
    Flow flow;
    const Bytes file = Qvm(Body({Field("houseStyleBackup", Ref(1)) + Field("newHouseStyle", Ref(1)),
                                 Field("StaffDistance", F32(20.0f))},
                                Root()));
    ASSERT_TRUE(Load(file, flow));
    ASSERT_NE(flow.backup, nullptr);
    ASSERT_NE(flow.newStyle, nullptr);
    // Each unique_ptr must own its own House. If both held the one object read from entry 1, it
    // would be deleted twice.
    EXPECT_NE(flow.backup.get(), flow.newStyle.get());
    EXPECT_EQ(flow.newStyle->StaffDistance, 20.0f);
    // The new style started from the defaults.
    EXPECT_EQ(flow.newStyle->musicSpacingAlgorithm, 1);
  }
  // A key without payload removes the style the flow had.
  {
    Flow flow;
    flow.backup = std::make_unique<House>();
    // An empty payload is not the same as a missing key: here the style is removed, while a
    // missing key leaves the receiver's style in place.
    ASSERT_TRUE(Load(Qvm(Body({Field("houseStyleBackup", "")}, Root())), flow));
    EXPECT_EQ(flow.backup, nullptr);
  }
}

// The stated size does not decide the length; the number of stored elements does. A list that
// states 1000000000 but holds 3 floats gives 3 elements, and one that states 1 and holds 3 also
// gives 3.
TEST(House, FloatListHoldsOneElementPerStoredFloat)
{
  auto listFile = [](std::uint64_t stated, int floats) {
    Bytes payload = Varint(stated);
    for (int i = 0; i < floats; ++i)
      payload += Element(F32(float(i) + 0.5f));
    return Qvm(Body({Field("systemWidths", payload)}, Root()));
  };
  struct Case
  {
    std::uint64_t stated;
    int floats;
  };
  for (const Case& c : {Case{1000000000, 3}, Case{3, 3}, Case{1, 3}, Case{0, 0}})
  {
    Flow flow;
    // Five old values, more than any case stores, show that loading replaces the list: three
    // floats leave 0.5, 1.5 and 2.5, and the case with none leaves it empty.
    flow.widths = {9.0f, 9.0f, 9.0f, 9.0f, 9.0f};
    ASSERT_TRUE(Load(listFile(c.stated, c.floats), flow)) << c.stated;
    ASSERT_EQ(flow.widths.size(), c.floats);
    for (int i = 0; i < c.floats; ++i)
      EXPECT_EQ(flow.widths[i], float(i) + 0.5f);
  }
  // A version-1 list has no size: one element per float all the same.
  Flow flow;
  ASSERT_TRUE(Load(Qvm(Body({Field("systemWidths", Element(F32(2.0f)) + Element(F32(3.0f)))}, Root()), '1'), flow));
  EXPECT_EQ(flow.widths, juce::Array<float>({2.0f, 3.0f}));
}

// All seven settings are written even at their defaults. The names are the keys in the file, so
// changing the spelling of one would keep its stored value from being found.
TEST(AnalysisSettings, StoredInFileOrderAndReadKeyByKey)
{
  Writer writer{[](Archive& a) {
    norv::AnalysisSettings s;
    norv::serialize(a, s);
  }};
  EXPECT_EQ(fieldNamesOfEntry(Save(writer), 0),
            (std::vector<std::string>{"allowModulation", "classifyNonHarmonicTones", "checkUnresolvedLeadingTones",
                                      "consolidateStrongAugmented", "allowDominantTriadConfirmsHomeKey",
                                      "allowLoweredSeventhScaleDegee", "allowDeceptiveSecondaries"}));

  norv::AnalysisSettings s;
  s.allowModulation = false;
  // The settings are captured by reference, so what Load reads is visible in s afterwards. They
  // must outlive the reader.
  Writer reader{[&](Archive& a) { norv::serialize(a, s); }};
  ASSERT_TRUE(Load(Qvm(Body({Field("allowLoweredSeventhScaleDegee", Bool(true))}, Root())), reader));
  EXPECT_TRUE(s.allowLoweredSeventhScaleDegee);
  EXPECT_FALSE(s.allowModulation); // not in the file: kept
}
} // namespace
