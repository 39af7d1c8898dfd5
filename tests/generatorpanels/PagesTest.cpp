// The Romans, Chords, Scales, Intervals and Pitches pages: what their grids
// and toggles hand to the generators, the choices they refuse, their
// reports, and Generate at the cursor.
#include "generatorpanels/ChordSymbolGeneratorEditor.h"
#include "generatorpanels/GeneratorPageFrame.h"
#include "generatorpanels/IntervalGeneratorEditor.h"
#include "generatorpanels/PitchGeneratorEditor.h"
#include "generatorpanels/RomanGeneratorEditor.h"
#include "generatorpanels/ScaleGeneratorEditor.h"
#include "generators/Generators.h"
#include "tests/generatorpanels/DialogFixture.h"
#include "tests/support/ReadBack.h"
#include "tests/support/RomanGrid.h"
#include "tonal/KeyCode.h"
#include "tonal/TextStyle.h"

#include <algorithm>
#include <functional>
#include <set>

namespace
{
// Text stands in for field-by-field comparison, so a mismatch prints a readable choice. The mode
// is decimal and the root and chord kind are upper-case hex, which is the spelling the expected
// strings rely on: mode 1, root 0x52, kind 0xA23, first inversion value 1 gives
// "(1,0x52,0xA23,1)".
juce::String describe(const RomanChoice& c)
{
  return "(" + juce::String(c.mode) + ",0x" + juce::String::toHexString(c.rootCode).toUpperCase() + ",0x" +
         juce::String::toHexString(c.chordType.getKind()).toUpperCase() + "," +
         juce::String(c.chordType.getInversion()) + ")";
}

// The choices keep their array order, so an expectation against this text checks the order as well
// as the contents. An empty array gives an empty string.
juce::String describe(const juce::Array<RomanChoice>& choices)
{
  juce::StringArray texts;
  for (const RomanChoice& c : choices)
    texts.add(describe(c));
  return texts.joinIntoString(" ");
}

// Each interval is written as quality, number, octaves and direction, for example "q8 n5 o1 up".
// Numbers are the raw values the interval returns, not interval names.
juce::String describe(const juce::Array<menc::Interval>& intervals)
{
  juce::StringArray texts;
  for (const menc::Interval& i : intervals)
    texts.add("q" + juce::String(i.getQuality()) + " n" + juce::String(i.getNumber()) + " o" +
              juce::String(i.getOctaves()) + (i.isAscending() ? " up" : " down"));
  return texts.joinIntoString(" ");
}

// triggerClick only posts the click, so the message queue has to be emptied before the caller
// looks at any state. JUCE drops the click if the button is disabled by then, which is how the
// tests see a refused choice.
void press(juce::Button& button)
{
  button.triggerClick();
  componenttest::deliverPendingMessages();
}

// Going through press rather than setToggleState runs the panel's own click handling, including
// any rule that changes other toggles. It presses at most once and does not check the result, so a
// cell that refuses the click simply stays off.
void set(juce::Button& button, bool on)
{
  if (button.getToggleState() != on)
    press(button);
}

// JUCE has to be running before any component exists, so gui is declared first and is destroyed
// last. noTypefaces is a font with nothing loaded, for panels that need a font but whose glyphs do
// not matter to the test.
class PanelsTest : public testing::Test
{
protected:
  juce::ScopedJuceInitialiser_GUI gui;
  lumo::Font noTypefaces;
};

// One setting of the mode toggles with the cells to switch on, as row and column pairs, and the
// text that describe must give for the resulting choices.
struct RomanCase
{
  bool major, minor, mixed;
  std::vector<std::pair<int, int>> cells;
  const char* expected;
};
} // namespace

// The table shows that a cell has no fixed meaning. Cell (9, 3) gives root 0x23 with kind 0xB17 in
// mode 1 but root 0x43 with kind 0x915 in mode 6, so with both modes on it yields two choices.
// Mixture changes cell (0, 0) in minor from kind 0x602 to 0x603, yet leaves cell (4, 3) in major
// as it was.
TEST_F(PanelsTest, RomanCellsBecomeChoicesByModeAndMixture)
{
  const RomanCase cases[] = {
      {true, false, false, {{4, 3}}, "(1,0x52,0xA23,1)"},
      {true, false, true, {{4, 3}}, "(1,0x52,0xA23,1)"},
      {true, false, true, {{4, 3}, {5, 0}}, "(1,0x52,0xA23,1) (1,0x61,0x603,1)"},
      {true, true, false, {{9, 3}}, "(1,0x23,0xB17,2) (6,0x43,0x915,1)"},
      {true, false, false, {{9, 6}}, "(1,0x23,0xB17,1)"},
      {false, true, false, {{0, 0}, {6, 6}}, "(6,0x12,0x602,1) (6,0x72,0xA11,4)"},
      {false, true, true, {{0, 0}, {6, 6}}, "(6,0x12,0x603,1) (6,0x72,0xA21,4)"},
  };
  for (const RomanCase& c : cases)
  {
    // A new panel for each case starts in major with no cell on. Minor is set before major so that
    // major is switched off while the other mode is already on, and mixture comes last because its
    // toggle is disabled while both modes are on.
    RomanSelectionPanel panel(noTypefaces);
    set(panel.getMinor(), c.minor);
    set(panel.getMajor(), c.major);
    set(panel.getMixed(), c.mixed);
    for (const auto& [row, column] : c.cells)
      set(panel.getCell(row, column), true);
    EXPECT_EQ(describe(panel.getRomanChoices(panel.getModes(), panel.getMixedAllowed())), c.expected) << c.expected;
  }
}

TEST_F(PanelsTest, EveryEnabledRomanCellInEveryModeCoversTheGrid)
{
  // The four mode settings over every cell that can be switched on give
  // exactly the choices the generator's grid offers.
  std::set<juce::String> made;
  // Each pair is major and mixed; minor is set to the opposite of major, so exactly one mode is on
  // and mixture stays available.
  for (const auto& [major, mixed] : {std::pair{true, false}, {true, true}, {false, false}, {false, true}})
  {
    RomanSelectionPanel panel(noTypefaces);
    set(panel.getMinor(), !major);
    set(panel.getMajor(), major);
    set(panel.getMixed(), mixed);
    // Cells that hold no chord are pressed too. They stay off and add nothing, so the loop needs
    // no list of exceptions.
    for (int row = 0; row < RomanSelectionPanel::rows; ++row)
      for (int column = 0; column < RomanSelectionPanel::columns; ++column)
        set(panel.getCell(row, column), true);
    // The suffix keeps a mixed choice apart from an unmixed one with the same four values. Without
    // it the set would merge them, as happens for cell (4, 3) in major, and the count would come
    // out short.
    for (const RomanChoice& c : panel.getRomanChoices(panel.getModes(), panel.getMixedAllowed()))
      made.insert(describe(c) + (mixed ? " mixed" : ""));
  }
  std::set<juce::String> grid;
  const juce::Array<RomanChoice> all = snvtest::allRomanGridChoices();
  // The grid lists each cell's choices as major, major mixed, minor, minor
  // mixed.
  for (int i = 0; i < all.size(); ++i)
    grid.insert(describe(all[i]) + (i % 2 == 1 ? " mixed" : ""));
  // Comparing sets ignores order and repeats, so the size is checked separately. Rows 0 to 10 by
  // columns 0 to 6 are 77 cells, less the 14 without a chord leaves 63, and 63 over four settings
  // makes 252 distinct entries.
  EXPECT_EQ(made, grid);
  EXPECT_EQ(made.size(), 252u);
}

// Switching off the only mode that is on switches the other one on, so the generator is not handed
// an empty mode list. The presses walk through this both ways, then through the effect of having
// two modes on the mixture toggle.
TEST_F(PanelsTest, RomanModesNeverEmptyAndMixtureOnlyWithOneMode)
{
  RomanSelectionPanel panel(noTypefaces);
  EXPECT_EQ(panel.getModes(), juce::Array<short>{1});
  press(panel.getMajor());
  EXPECT_EQ(panel.getModes(), juce::Array<short>{6});
  press(panel.getMinor());
  EXPECT_EQ(panel.getModes(), juce::Array<short>{1});

  // Mixture is switched on while major is alone, then minor is added. Having both modes must both
  // disable the toggle and stop the mixture from counting.
  press(panel.getMixed());
  press(panel.getMinor());
  EXPECT_EQ(panel.getModes(), (juce::Array<short>{1, 6}));
  EXPECT_FALSE(panel.getMixedAllowed());
  EXPECT_FALSE(panel.getMixed().isEnabled());
  // Back to one mode the toggle can be used again, but the earlier mixture does not return; it has
  // to be pressed anew.
  press(panel.getMinor());
  EXPECT_TRUE(panel.getMixed().isEnabled());
  EXPECT_FALSE(panel.getMixedAllowed());
}

// Chords and intervals have such gaps as well as the Roman grid. The accepted cells include (7, 2)
// and (9, 3) of the Roman grid, which lie right beside refused ones, so a boundary shifted by one
// column would fail here.
TEST_F(PanelsTest, CellsWithoutAChordCannotBeSwitchedOn)
{
  RomanSelectionPanel roman(noTypefaces);
  ChordSelectionPanel chords;
  GenIntervalsPanel intervals;
  std::vector<juce::ToggleButton*> refused, accepted{&intervals.getPerfect(0, 2), &chords.getCell(12, 3),
                                                     &roman.getCell(7, 2), &roman.getCell(9, 3)};
  // The comparison of two conditions selects opposite sides of the grid: columns 3 to 6 in rows 7
  // and 8, and columns 0 to 2 in rows 9 and 10. That is 2 × 4 + 2 × 3 = 14 cells.
  for (int column = 0; column < 7; ++column)
    for (int row : {7, 8, 9, 10})
      if ((row <= 8) == (column >= 3))
        refused.push_back(&roman.getCell(row, column));
  for (int row : {0, 1, 2, 3, 9})
    refused.push_back(&chords.getCell(row, 3));
  refused.push_back(&intervals.getPerfect(0, 0));
  for (juce::ToggleButton* cell : refused)
  {
    // press is used instead of set so that a click is sent whatever the cell's present state.
    press(*cell);
    EXPECT_FALSE(cell->getToggleState()) << cell->getName();
  }
  for (juce::ToggleButton* cell : accepted)
  {
    press(*cell);
    EXPECT_TRUE(cell->getToggleState()) << cell->getName();
  }
  // Guards the loops that built the list: 14 Roman cells, 5 chord cells and 1 interval cell. If a
  // condition above were changed so that it matched fewer cells, the refusal checks would
  // otherwise pass without testing them.
  EXPECT_EQ(refused.size(), 14u + 5u + 1u);
}

// The cells are switched on out of order on purpose, so a panel that listed them in the order of
// clicking would fail.
TEST_F(PanelsTest, ChordsAndIntervalsListInGridOrder)
{
  ChordSelectionPanel chords;
  set(chords.getCell(10, 2), true);
  set(chords.getCell(7, 0), true);
  juce::StringArray types;
  for (const menc::ChordType& type : chords.getSelectedChordTypes())
    types.add(juce::String::toHexString(type.getKind()) + ":" + juce::String(type.getInversion()));
  // Row 7 comes before row 10 although it was pressed second. Column 0 reads as inversion 1 and
  // column 2 as inversion 3. The hex is lower case here because this text does not go through
  // describe.
  EXPECT_EQ(types, (juce::StringArray{"a23:1", "915:3"}));

  // Numbers up to 8 stay as they are with no extra octave, so an octave is 8 and 0, not 1 and 1.
  // Above 8, seven is taken off and one octave counted: 12 becomes 5 with 1 octave.
  for (const auto& [number, simple, octaves] :
       {std::tuple{1, 1, 0}, {2, 2, 0}, {7, 7, 0}, {8, 8, 0}, {9, 2, 1}, {10, 3, 1}, {11, 4, 1}, {12, 5, 1}})
  {
    EXPECT_EQ(simpleIntervalNumber(number), simple) << number;
    EXPECT_EQ(intervalOctaveCount(number), octaves) << number;
  }
  GenIntervalsPanel intervals;
  set(intervals.getPerfect(5, 2), true);
  // The compound fifth in the perfect grid shows the split at work: it is stored as number 5 with
  // one octave, not as 12.
  EXPECT_EQ(describe(intervals.getSelectedIntervals()), "q8 n5 o1 up");
  set(intervals.getPerfect(5, 2), false);
  set(intervals.getImperfect(1, 1), true);
  set(intervals.getPerfect(3, 1), true);
  // The perfect grid is listed whole before the imperfect one. The octave from row 3 therefore
  // precedes the third from row 1, even though the third was switched on first.
  EXPECT_EQ(describe(intervals.getSelectedIntervals()), "q6 n8 o0 up q5 n3 o0 up");
}

// The forms value is a pair of bits, 1 for ascending and 2 for descending, so 3 means both.
// Switching off the last direction that is on turns the other one on, which keeps the value from
// reaching 0.
TEST_F(PanelsTest, ScaleDirectionsNeverBothOff)
{
  GenScaleTypesPanel types;
  EXPECT_EQ(types.getSelectedScales(), (juce::Array<short>{0x100, 0x200, 0x201}));
  GenScaleFormattingPanel formatting;
  EXPECT_EQ(formatting.getForms(), 1);
  EXPECT_TRUE(formatting.getIncludeOctave());
  EXPECT_FALSE(formatting.getHideKeySigs());
  juce::Array<juce::Component*> children;
  juce::ToggleButton *ascending = nullptr, *descending = nullptr;
  // The two toggles are picked out of the panel's children by their button text, so a changed
  // label text leaves a pointer null. The assertion below then ends the test before either pointer
  // is used.
  for (juce::Component* c : formatting.getChildren())
    if (auto* toggle = dynamic_cast<juce::ToggleButton*>(c))
    {
      if (toggle->getButtonText() == "LabelAscendingScale")
        ascending = toggle;
      if (toggle->getButtonText() == "LabelDescendingScale")
        descending = toggle;
    }
  ASSERT_TRUE(ascending != nullptr && descending != nullptr);
  // Ascending is the only direction on at first, so this press moves the value from 1 to 2. The
  // next press adds ascending back for 3.
  press(*ascending);
  EXPECT_EQ(formatting.getForms(), 2);
  press(*ascending);
  EXPECT_EQ(formatting.getForms(), 3);
  // Descending goes off and leaves 1, then ascending goes off and forces descending on again, so
  // the result is 2 and not 0.
  press(*descending);
  press(*ascending);
  EXPECT_EQ(formatting.getForms(), 2);
}

// The mode is 0 for none, 1 for sharps and flats and 2 for all. Pressing one toggle must clear the
// one that was on.
TEST_F(PanelsTest, AccidentalsAreOneOfThreeAndDrawWithoutGlyphs)
{
  GenAccidentalsPanel panel(noTypefaces);
  EXPECT_EQ(panel.getAccidentalMode(), 1);
  EXPECT_FALSE(panel.getNone().isEnabled());
  press(panel.getAll());
  EXPECT_EQ(panel.getAccidentalMode(), 2);
  EXPECT_FALSE(panel.getSharpsFlats().getToggleState());
  // The panel starts with this toggle disabled, and a click on a disabled button has no effect, so
  // it must be enabled before the press.
  panel.getNone().setEnabled(true);
  press(panel.getNone());
  EXPECT_EQ(panel.getAccidentalMode(), 0);
  EXPECT_FALSE(panel.getAll().getToggleState());
  panel.setSize(240, 48);
  // The snapshot makes the panel paint itself with a font that has no typeface. The width check
  // only confirms that an image came back; how it looks is not tested.
  const juce::Image drawn = panel.createComponentSnapshot(panel.getLocalBounds());
  EXPECT_EQ(drawn.getWidth(), 240);
}

// Both ways of heading the rows are drawn: with glyphs for the seven degrees in the font, and
// without, when digits take their place. Either way some near-white pixels must appear beside each
// row.
TEST_F(PanelsTest, DegreeRowsAreHeadedByNumeralsOrDigitsInWhite)
{
  TypefaceTable withNumerals;
  lumo::Typeface* custom = withNumerals.add(256);
  // Seven code points in a row, one for each degree row. A plain box is enough of a shape, since
  // the test only looks for bright pixels and not for a numeral.
  for (int code = 0xF801; code <= 0xF807; ++code)
  {
    auto* glyph = new lumo::Typeface::Glyph;
    glyph->codePoint = code;
    glyph->AddBox(prim::planar::Box(0, 0, 0.6, 1.0), true);
    custom->glyphs.Add() = glyph;
  }
  for (lumo::Font* font : {static_cast<lumo::Font*>(&withNumerals), &noTypefaces})
  {
    RomanSelectionPanel panel(*font);
    EXPECT_EQ(panel.hasDegreeGlyphs(), font == &withNumerals);
    panel.setSize(240, 264);
    const juce::Image drawn = panel.createComponentSnapshot(panel.getLocalBounds());
    for (int row = 0; row < 7; ++row)
    {
      int white = 0;
      // The scan covers a 12 by 12 square at the left edge of the row, with rows 18 pixels apart:
      // row 0 covers y 61 to 72 and row 6 covers y 169 to 180. These figures follow the panel's
      // layout at 240 by 264 and must change with it.
      for (int y = 61 + 18 * row; y < 73 + 18 * row; ++y)
        for (int x = 8; x < 20; ++x)
          white += drawn.getPixelAt(x, y).getBrightness() > 0.9f ? 1 : 0;
      EXPECT_GT(white, 0) << row;
    }
  }
}

namespace
{
// Runs against the whole dialog with a document behind it, so Generate goes the same way as for a
// user. Each test gets its own dialog, and choices made on a page stay until the test changes
// them.
class PagesTest : public GeneratorDialogFixture
{
protected:
  void SetUp() override { open(); }

  // Returns what the generator printed to the console during the click. googletest allows one
  // stdout capture at a time, so this must not be called while another capture is open.
  template <typename Page>
  juce::String generate(Page& page)
  {
    testing::internal::CaptureStdout();
    press(page.getButtons().getGenerateButton());
    return testing::internal::GetCapturedStdout();
  }

  // Gives an empty string when no box was shown, so a missing warning fails as a text mismatch
  // instead of reading past the array.
  juce::String lastBox() const { return boxes.shown.isEmpty() ? juce::String() : boxes.shown[boxes.shown.size() - 1]; }

  static void noClefs(GenClefsPanel& clefs)
  {
    for (int i = 0; i < GenClefsPanel::numClefs; ++i)
      set(clefs.getClefToggle(i), false);
  }
};

// Ends with an opening quote. Each expectation adds the message and the closing quote to match the
// recorded box text.
const juce::String warningPrefix = "warning \"Content Generation\" \"";
} // namespace

// Choices are emptied one after another without restoring the earlier ones, so each new warning
// shows which check comes first when several would fail.
TEST_F(PagesTest, RomanAndChordPagesWarnInTheOrderOfTheirChecks)
{
  auto& roman = page<RomanGeneratorEditor>(1);
  EXPECT_EQ(roman.getName(), "Roman Generator");
  press(roman.getButtons().getGenerateButton());
  EXPECT_EQ(lastBox(), warningPrefix + "Select roman chords for generating scores.\"");
  set(roman.getSelection().getCell(0, 0), true);
  // A chord is now selected and the clefs are still at their defaults, which leaves the key
  // signatures as the only thing missing.
  for (int i = 0; i < GenKeySigsPanel::numToggles; ++i)
    set(roman.getKeySignatures().getToggle(i), false);
  press(roman.getButtons().getGenerateButton());
  EXPECT_EQ(lastBox(), warningPrefix + "Select allowable key signatures for generating scores.\"");
  // The key signatures are still all off here, yet the warning names the clefs. The clefs are
  // therefore checked before the key signatures.
  noClefs(roman.getClefs());
  press(roman.getButtons().getGenerateButton());
  EXPECT_EQ(lastBox(), warningPrefix + "Select allowable clefs for generating scores.\"");

  // This page offers a single staff, so its slider is disabled and reads 1.
  auto& chord = page<ChordSymbolGeneratorEditor>(2);
  EXPECT_EQ(chord.getClefs().getNumStaffs(), 1);
  EXPECT_FALSE(chord.getClefs().getStaffsSlider().isEnabled());
  EXPECT_TRUE(chord.getClefs().getClefsEachMeasure());
  generate(chord);
  EXPECT_EQ(lastBox(), warningPrefix + "Select allowable chords for generating scores.\"");
  set(chord.getSelection().getCell(0, 0), true);
  noClefs(chord.getClefs());
  generate(chord);
  EXPECT_EQ(lastBox(), warningPrefix + "Select allowable clefs for generating scores.\"");
  // A warning must stop the page before it touches the document, so after all five attempts the
  // flow is still empty.
  EXPECT_EQ(document->getFlow()->getObjectCount(), 0);
}

TEST_F(PagesTest, ScaleIntervalAndPitchPagesSayWhyNothingCame)
{
  // Each choice left empty, in the order the page checks them: the console
  // line and a warning naming what to select; nothing is inserted.
  auto& scale = page<ScaleGeneratorEditor>(3);
  auto& interval = page<IntervalGeneratorEditor>(4);
  auto& pitch = page<PitchGeneratorEditor>(5);
  EXPECT_EQ(interval.getClefs().getStaffsSlider().getMaximum(), 2.0);
  EXPECT_EQ(interval.getClefs().getNumStaffs(), 1);
  EXPECT_TRUE(pitch.getAccidentals().getNone().isEnabled());
  // change and generate are functions because the cases must act one at a time, in table order, on
  // pages that are already open.
  struct Case
  {
    const char* name;
    std::function<void()> change;
    std::function<juce::String()> generate;
    const char* console;
    const char* warning;
  };
  // The changes add up, so the order of the rows matters. On the scale page the scales are still
  // off when the key signatures are emptied, and both are still off when the clefs go; each time
  // the newly emptied choice is the one reported. The interval page instead gets an interval
  // before its clefs are cleared.
  const Case cases[] = {
      {"fresh interval page", [] {}, [&] { return generate(interval); }, "intervals array is empty.\n",
       "Select allowable intervals for generating scores."},
      {"interval page without clefs",
       [&] {
         set(interval.getIntervals().getPerfect(1, 1), true);
         noClefs(interval.getClefs());
       },
       [&] { return generate(interval); }, "clefs array is empty.\n", "Select allowable clefs for generating scores."},
      {"scale page without scales",
       [&] {
         for (int i = 0; i < GenScaleTypesPanel::numScales; ++i)
           set(scale.getScaleTypes().getToggle(i), false);
       },
       [&] { return generate(scale); }, "scales array is empty.\n", "Select allowable scale forms for generating scores."},
      {"scale page without key signatures",
       [&] {
         for (int i = 0; i < GenKeySigsPanel::numToggles; ++i)
           set(scale.getKeySignatures().getToggle(i), false);
       },
       [&] { return generate(scale); }, "sigs array is empty.\n",
       "Select allowable key signatures for generating scores."},
      {"scale page without clefs", [&] { noClefs(scale.getClefs()); }, [&] { return generate(scale); },
       "clefs array is empty.\n", "Select allowable clefs for generating scores."},
      {"pitch page without clefs", [&] { noClefs(pitch.getClefs()); }, [&] { return generate(pitch); },
       "clefs array is empty.\n\n", "Select allowable clefs for generating scores."},
  };
  for (const Case& c : cases)
  {
    c.change();
    // Counted after the change and before Generate, so the check below proves that one click shows
    // exactly one box.
    const int shown = boxes.shown.size();
    EXPECT_EQ(c.generate(), juce::String("Shouldn't happen: ") + c.console) << c.name;
    EXPECT_EQ(boxes.shown.size(), shown + 1) << c.name;
    EXPECT_EQ(lastBox(), warningPrefix + c.warning + "\"") << c.name;
  }
  EXPECT_EQ(document->getFlow()->getObjectCount(), 0);
}

// The Roman page inserts one score per item, here 4, while the other four pages insert one score
// each whatever their item count, which makes 8 in all. The fixed seed makes the draws repeatable.
TEST_F(PagesTest, EachPageInsertsItsScoresAtTheCursor)
{
  setGeneratorTestSeed(3);
  auto& roman = page<RomanGeneratorEditor>(1);
  set(roman.getSelection().getCell(4, 3), true);
  roman.getButtons().getItemsSlider().setValue(4.0, juce::sendNotificationSync);
  generate(roman);
  EXPECT_EQ(scoreCount(*document), 4);
  // The flow may hold other objects, so only the notation flows are looked at. The limit of 3
  // sharps or flats is the range of key signatures switched on at the start, and mode 1 is the
  // mode the page starts in.
  for (prim::count i = 0; i < document->getFlow()->getObjectCount(); ++i)
    if (auto* flow = dynamic_cast<NotationFlow*>(document->getFlow()->getObject(i)))
    {
      EXPECT_EQ(menc::KeyCode::getMode(flow->getKey()), 1);
      EXPECT_LE(std::abs(menc::KeyCode::getSharps(flow->getKey())), 3);
    }

  // Chords and intervals start with nothing selected and need a cell first. The scale and pitch
  // pages can generate from their start state.
  auto& chord = page<ChordSymbolGeneratorEditor>(2);
  set(chord.getSelection().getCell(7, 0), true);
  generate(chord);
  auto& scale = page<ScaleGeneratorEditor>(3);
  generate(scale);
  auto& interval = page<IntervalGeneratorEditor>(4);
  set(interval.getIntervals().getImperfect(1, 1), true);
  generate(interval);
  auto& pitch = page<PitchGeneratorEditor>(5);
  generate(pitch);
  EXPECT_EQ(scoreCount(*document), 8);
  EXPECT_TRUE(boxes.shown.isEmpty());
}

namespace
{
// What a page inserted, drawn again from the same seed with what the page
// hands its generator, so that the notes can be read back beside the
// analysis the insertion stored.
struct Drawn
{
  juce::OwnedArray<menc::Score> scores;
  // Runs parallel to scores on the Roman page and stays empty on the others, which is how the
  // reading back tells the two apart.
  juce::Array<RomanChoice> romans; // the Roman page's choice of each score
};

// Direction is left out, so an interval that comes out descending from its two notes still matches
// the ascending choice it was drawn from.
bool sameInterval(const menc::Interval& a, const menc::Interval& b)
{
  return a.getQuality() == b.getQuality() && a.getNumber() == b.getNumber() && a.getOctaves() == b.getOctaves();
}

juce::String noteName(const menc::Note& note)
{
  return menc::Note::toString(note, menc::SymbolsStyle).juceString();
}

// Every item reads back as drawn (the analysis of the item's kind names the
// notes, interval or chord the generator wrote) and is one of the choices.
void expectNotesReadBack(const menc::Score& score, double measureLength)
{
  // The analysis must have one entry for each note. Notes are flattened measure by measure to line
  // up with it, so measureLength has to match the score for the measures to be cut correctly.
  const auto entries = snvtest::readBack(score, 5);
  std::vector<menc::Note> notes;
  for (const auto& measure : snvtest::measureNotes(score, measureLength))
    for (const auto& placed : measure)
      notes.push_back(placed.note);
  // A fatal assertion in a helper returns from the helper only. It protects the indexing below,
  // while the calling test goes on with its next score.
  ASSERT_EQ(entries.size(), notes.size());
  for (size_t i = 0; i < notes.size(); ++i)
    EXPECT_EQ(noteName(menc::Note(entries[i].getPitch(), entries[i].getOctave())), noteName(notes[i])) << i;
}

// Two things are checked for each measure: the stored analysis agrees with the interval between
// the two written notes, and that interval is among those chosen.
void expectIntervalsReadBack(const menc::Score& score, const juce::Array<menc::Interval>& chosen, int accidentals)
{
  const auto entries = snvtest::readBack(score, 3);
  const auto measures = snvtest::measureNotes(score);
  ASSERT_EQ(entries.size(), measures.size());
  for (size_t i = 0; i < measures.size(); ++i)
  {
    ASSERT_EQ(measures[i].size(), 2u) << i;
    const menc::Interval drawn = menc::Interval::between(measures[i][1].note, measures[i][0].note);
    EXPECT_TRUE(sameInterval(entries[i].getInterval(), drawn)) << i;
    // Naturals only may change an interval's quality.
    if (accidentals != 0)
    {
      EXPECT_TRUE(std::any_of(chosen.begin(), chosen.end(), [&](const menc::Interval& c) {
        return sameInterval(c, drawn);
      })) << i;
    }
  }
}

// Each measure holds one chord and has one analysis entry. Only kind and inversion are compared,
// because the page's cells choose these and not the root.
void expectChordsReadBack(const menc::Score& score, const juce::Array<menc::ChordType>& chosen)
{
  const auto entries = snvtest::readBack(score, 2);
  ASSERT_EQ(entries.size(), snvtest::measureNotes(score).size());
  for (size_t i = 0; i < entries.size(); ++i)
  {
    const menc::ChordType read = entries[i].getChordType();
    EXPECT_TRUE(std::any_of(chosen.begin(), chosen.end(), [&](const menc::ChordType& c) {
      return c.getKind() == read.getKind() && c.getInversion() == read.getInversion();
    })) << i << ": " << juce::String::toHexString(read.getKind()) << ":" << read.getInversion();
  }
}

// Compares three things: the choice the generator reports must be one of those offered, the
// score's key must be in its mode, and the single stored analysis entry must give the same key,
// kind, inversion and root.
void expectRomanReadBack(const menc::Score& score, const RomanChoice& drawn, const juce::Array<RomanChoice>& chosen)
{
  EXPECT_TRUE(std::any_of(chosen.begin(), chosen.end(), [&](const RomanChoice& c) {
    return c.mode == drawn.mode && c.rootCode == drawn.rootCode && c.chordType.getKind() == drawn.chordType.getKind() &&
           c.chordType.getInversion() == drawn.chordType.getInversion();
  })) << describe(drawn);
  EXPECT_EQ(menc::KeyCode::getMode(score.info.key), drawn.mode) << describe(drawn);
  const auto entries = snvtest::readBack(score, 1);
  ASSERT_EQ(entries.size(), 1u) << describe(drawn);
  const menc::TheoryLineEntry& read = entries[0];
  EXPECT_EQ(read.getKey(), score.info.key);
  EXPECT_EQ(read.getChordType().getKind(), drawn.chordType.getKind()) << describe(drawn);
  EXPECT_EQ(read.getChordType().getInversion(), drawn.chordType.getInversion()) << describe(drawn);
  EXPECT_EQ(read.getScaleDegree(), drawn.rootCode) << describe(drawn);
}

// The tab index finds the page, and choose receives it as a plain Component. Each choose function
// casts to the page type it expects, and a reference cast throws if the index and the function do
// not belong together.
struct MusicCase
{
  const char* name;
  int tab;
  // Switches the page's choices on for the case.
  std::function<void(juce::Component&)> choose;
};
} // namespace

// Seeds 1 to 10 on every page in every mode it offers, every choice on: each
// Generate inserts what its generator draws, and every item reads back as
// written and is one of the choices made.
TEST_F(PagesTest, EveryPageInEveryModeInsertsMusicThatReadsBackAsChosen)
{
  const auto everyCell = [](RomanSelectionPanel& s) {
    for (int row = 0; row < RomanSelectionPanel::rows; ++row)
      for (int column = 0; column < RomanSelectionPanel::columns; ++column)
        set(s.getCell(row, column), true);
  };
  // The returned function captures by value because it is called long after this one has returned.
  // Major is switched on first so that minor can be changed without the panel forcing a mode. The
  // same page serves all four Roman cases, so the steps must work from whatever the previous case
  // left. Mixture comes last, as it needs a single mode.
  const auto romanModes = [everyCell](bool major, bool minor, bool mixed) {
    return [=](juce::Component& page) {
      RomanSelectionPanel& s = dynamic_cast<RomanGeneratorEditor&>(page).getSelection();
      everyCell(s);
      set(s.getMajor(), true);
      set(s.getMinor(), minor);
      set(s.getMajor(), major);
      set(s.getMixed(), mixed);
    };
  };
  const auto accidentals = [](int mode) {
    // Only the wanted toggle is pressed and the panel clears the others. Mode 0 depends on the
    // page having enabled the toggle for none, since a click on it would otherwise be dropped.
    return [mode](GenAccidentalsPanel& a) { set(mode == 0 ? a.getNone() : mode == 1 ? a.getSharpsFlats() : a.getAll(), true); };
  };
  const auto chords = [accidentals](int mode) {
    return [=](juce::Component& page) {
      auto& chord = dynamic_cast<ChordSymbolGeneratorEditor&>(page);
      for (int row = 0; row < ChordSelectionPanel::rows; ++row)
        for (int column = 0; column < ChordSelectionPanel::columns; ++column)
          set(chord.getSelection().getCell(row, column), true);
      accidentals(mode)(chord.getAccidentals());
    };
  };
  const auto intervals = [accidentals](int mode) {
    return [=](juce::Component& page) {
      auto& interval = dynamic_cast<IntervalGeneratorEditor&>(page);
      for (int row = 0; row < GenIntervalsPanel::numRows; ++row)
      {
        for (int column = 0; column < GenIntervalsPanel::perfectColumns; ++column)
          set(interval.getIntervals().getPerfect(row, column), true);
        for (int column = 0; column < GenIntervalsPanel::imperfectColumns; ++column)
          set(interval.getIntervals().getImperfect(row, column), true);
      }
      accidentals(mode)(interval.getAccidentals());
    };
  };
  const auto pitches = [accidentals](int mode) {
    return [=](juce::Component& page) { accidentals(mode)(dynamic_cast<PitchGeneratorEditor&>(page).getAccidentals()); };
  };
  // Thirteen cases with ten seeds each make 130 runs in one dialog. Cases that share a tab inherit
  // the choices of the one before, so each must set everything it depends on.
  const MusicCase cases[] = {
      {"Roman major", 1, romanModes(true, false, false)},
      {"Roman minor", 1, romanModes(false, true, false)},
      {"Roman major with mixture", 1, romanModes(true, false, true)},
      {"Roman minor with mixture", 1, romanModes(false, true, true)},
      {"chords, sharps and flats", 2, chords(1)},
      {"chords, every accidental", 2, chords(2)},
      {"every scale", 3,
       [](juce::Component& page) {
         auto& scale = dynamic_cast<ScaleGeneratorEditor&>(page);
         for (int i = 0; i < GenScaleTypesPanel::numScales; ++i)
           set(scale.getScaleTypes().getToggle(i), true);
       }},
      {"intervals, naturals", 4, intervals(0)},
      {"intervals, sharps and flats", 4, intervals(1)},
      {"intervals, every accidental", 4, intervals(2)},
      {"pitches, naturals", 5, pitches(0)},
      {"pitches, sharps and flats", 5, pitches(1)},
      {"pitches, every accidental", 5, pitches(2)},
  };
  for (const MusicCase& c : cases)
  {
    juce::Component& page = *dialog->tabs->getTabContentComponent(c.tab);
    c.choose(page);
    for (int seed = 1; seed <= 10; ++seed)
    {
      // Adds the case and the seed to every failure below, including those raised inside the
      // helpers, so a failing draw can be repeated.
      SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
      Drawn drawn;
      juce::Array<RomanChoice> chosen;
      // This capture spans both the click and the second drawing, and ends after both. Opening
      // another one in between, for instance through generate, would abort the test.
      testing::internal::CaptureStdout();
      setGeneratorTestSeed(seed);
      auto* romanPage = dynamic_cast<RomanGeneratorEditor*>(&page);
      // The Roman page is asked for its buttons through its own type; the other pages are reached
      // through their common frame.
      press((romanPage != nullptr ? romanPage->getButtons() : dynamic_cast<GeneratorPageFrame&>(page).getButtons())
                .getGenerateButton());
      // The seed is set again so that the second drawing starts from the same random state as the
      // click. Without this it would carry on from where the page stopped and draw other music.
      setGeneratorTestSeed(seed);
      if (auto* roman = dynamic_cast<RomanGeneratorEditor*>(&page))
      {
        // The arguments must be the ones the page itself passes, in number and order, or the two
        // drawings drift apart. This generator takes key signatures as indexes from 1 to 15, while
        // the scale generator further down takes signed counts. The other generators return a
        // single score, whose ownership is released into the array.
        RomanSelectionPanel& s = roman->getSelection();
        chosen = s.getRomanChoices(s.getModes(), s.getMixedAllowed());
        generateBlockRomanScores(drawn.scores, roman->getButtons().getNumItems(), roman->getClefs().getAllowedClefs(),
                                 getAllowedKeySignatureIndexes(roman->getKeySignatures()), chosen, &drawn.romans);
      }
      else if (auto* chord = dynamic_cast<ChordSymbolGeneratorEditor*>(&page))
        drawn.scores.add(generateChordScore(chord->getClefs().getNumStaffs(), chord->getButtons().getNumItems(),
                                            chord->getAccidentals().getAccidentalMode(),
                                            chord->getClefs().getAllowedClefs(),
                                            chord->getClefs().getClefsEachMeasure(),
                                            chord->getSelection().getSelectedChordTypes())
                             .release());
      else if (auto* scale = dynamic_cast<ScaleGeneratorEditor*>(&page))
        drawn.scores.add(generateScaleScore(scale->getClefs().getNumStaffs(), scale->getButtons().getNumItems(),
                                            scale->getClefs().getClefsEachMeasure(),
                                            scale->getFormatting().getIncludeOctave(),
                                            scale->getFormatting().getHideKeySigs(), scale->getFormatting().getForms(),
                                            scale->getClefs().getAllowedClefs(),
                                            getAllowedKeySignatures(scale->getKeySignatures()),
                                            scale->getScaleTypes().getSelectedScales())
                             .release());
      else if (auto* interval = dynamic_cast<IntervalGeneratorEditor*>(&page))
        drawn.scores.add(generateIntervalScore(interval->getClefs().getNumStaffs(),
                                               interval->getButtons().getNumItems(),
                                               interval->getAccidentals().getAccidentalMode(),
                                               interval->getClefs().getAllowedClefs(),
                                               interval->getClefs().getClefsEachMeasure(),
                                               interval->getIntervals().getSelectedIntervals())
                             .release());
      else if (auto* pitch = dynamic_cast<PitchGeneratorEditor*>(&page))
        drawn.scores.add(generatePitchScore(pitch->getClefs().getNumStaffs(), pitch->getButtons().getNumItems(),
                                            pitch->getAccidentals().getAccidentalMode(),
                                            pitch->getClefs().getAllowedClefs(),
                                            pitch->getClefs().getClefsEachMeasure())
                             .release());
      testing::internal::GetCapturedStdout();

      // The document holds what was drawn, in order.
      std::vector<NotationFlow*> flows;
      for (prim::count i = 0; i < document->getFlow()->getObjectCount(); ++i)
        if (auto* flow = dynamic_cast<NotationFlow*>(document->getFlow()->getObject(i)))
          flows.push_back(flow);
      // Both arrays are indexed together below, so their sizes must agree first. The second
      // assertion keeps a run that drew nothing from passing with no checks made.
      ASSERT_EQ(int(flows.size()), drawn.scores.size());
      ASSERT_GT(drawn.scores.size(), 0);
      for (int i = 0; i < drawn.scores.size(); ++i)
      {
        const menc::Score& score = *drawn.scores[i];
        // Only the Roman generator fills this array, so a filled one marks the Roman page. Its
        // scores also have their key compared with the flow at the same position, which confirms
        // the order of insertion.
        if (drawn.romans.size() > 0)
        {
          EXPECT_EQ(flows[size_t(i)]->getKey(), score.info.key) << i;
          expectRomanReadBack(score, drawn.romans[i], chosen);
        }
        else if (auto* chord = dynamic_cast<ChordSymbolGeneratorEditor*>(&page))
          expectChordsReadBack(score, chord->getSelection().getSelectedChordTypes());
        else if (auto* interval = dynamic_cast<IntervalGeneratorEditor*>(&page))
          expectIntervalsReadBack(score, interval->getIntervals().getSelectedIntervals(),
                                  interval->getAccidentals().getAccidentalMode());
        else
          expectNotesReadBack(score, dynamic_cast<ScaleGeneratorEditor*>(&page) != nullptr ? 2.0 : 1.0);
      }
      // Everything is undone so that the next seed starts with an empty document; flows left over
      // would upset the count above. The choices on the page stay for the remaining seeds. Output
      // from undoing is captured and dropped.
      testing::internal::CaptureStdout();
      while (document->canUndo())
        document->undo();
      testing::internal::GetCapturedStdout();
    }
  }
}
