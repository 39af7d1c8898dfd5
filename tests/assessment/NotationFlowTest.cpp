// The notation flow's data, its layout into regions and their painting.
#include "tests/assessment/NotationFlowFixture.h"

#include "graph/AnalysisToken.h"
#include "graph/MusicNode.h"
#include "tests/support/RecordingPainter.h"
#include "theory/SymbolParsers.h"

#include <cmath>

namespace
{
using prim::planar::Vector;

TEST_F(NotationFlowTest, ConstructorsTakeTheAnalysisTypeFromTheScore)
{
  struct Case
  {
    juce::Array<juce::int32> analyses;
    int analysisType, style;
  };
  const Case cases[] = {{{3, 5}, 3, 5}, {{}, 1, 1}, {{5, 1}, 1, 1}, {{6}, 6, 12}, {{2}, 2, 3}};
  for (const Case& c : cases)
  {
    auto music = snvtest::scoreFromText("4/4 | C4");
    music->scoreInfo.analyses = c.analyses;
    NotationFlow flow(*document, std::move(music));
    EXPECT_EQ(flow.AnalysisType, c.analysisType) << c.analyses.size();
    EXPECT_EQ(flow.TheoryLineDisplayStyle, c.style) << c.analysisType;
  }

  // The reader's constructor checks nothing and keeps every default.
  NotationFlow empty(*document);
  EXPECT_NE(empty.getMusic(), nullptr);
  EXPECT_EQ(empty.AnalysisType, 1);
  EXPECT_EQ(empty.TheoryLineDisplayStyle, 1);
  EXPECT_EQ(empty.assessmentType, 0);
  EXPECT_FALSE(empty.hasAssessment());
  EXPECT_EQ(empty.RandomWidth, 0);
  EXPECT_FLOAT_EQ(empty.GradingWeight, 1.0f);
  EXPECT_TRUE(empty.PlaybackEnabled);
  EXPECT_EQ(empty.counter, 0);
  EXPECT_EQ(empty.activeRegionIndex, 0);
  EXPECT_TRUE(empty.analysisSettings.allowModulation);
  EXPECT_FALSE(empty.analysisSettings.allowDeceptiveSecondaries);
  EXPECT_EQ(empty.houseStyleBackup, nullptr);

  // The given house style is copied, not shared.
  modern::House style;
  style.SpaceHeight = 0.2f;
  NotationFlow styled(*document, snvtest::scoreFromText("4/4 | C4"), style);
  EXPECT_FLOAT_EQ(styled.house->SpaceHeight, 0.2f);
  EXPECT_NE(styled.house.get(), &style);
}

TEST_F(NotationFlowTest, GetMusicOnAnotherGraphIsAnErrorAndNull)
{
  NotationFlow flow(*document);
  flow.graph = std::make_unique<graph::MusicGraph>();
  testing::internal::CaptureStdout();
  EXPECT_EQ(flow.getMusic(), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: menc::Music not found in dynamic cast\n");
}

TEST_F(NotationFlowTest, SelectionAndNoteField)
{
  NotationFlow flow(*document);
  graph::NoteNode note;
  flow.setSelectedNode(&note);
  EXPECT_EQ(flow.getSelectedNote(), &note);
  EXPECT_EQ(flow.counter, 0);
  flow.setSelectedNode(nullptr);
  flow.setSelectedNode(nullptr);
  EXPECT_EQ(flow.counter, 2);
  EXPECT_EQ(flow.previousSelectedNode, nullptr);
  EXPECT_EQ(flow.getSelectedNote(), nullptr);

  // Only bits 1-5 change: the rest bit and the staff position stay.
  note.raw.setWord(0);
  note.raw.init();
  note.raw.setStaffPosition(-7);
  const auto before = note.raw.getWord();
  NotationFlow::setNoteField(note, 0x3F);
  EXPECT_EQ(note.raw.getWord() & ~menc::Word(0x3E), before & ~menc::Word(0x3E));
  EXPECT_EQ(note.raw.getWord() & 0x3E, 0x3Eu);
  EXPECT_EQ(note.raw.getStaffPosition(), -7);
}

TEST_F(NotationFlowTest, RefreshHouseStyleTakesTheApplicationsColoursStyleAndRole)
{
  NotationFlow flow(*document);
  for (int k = 0; k < 9; ++k)
    globals.colours[4 + k] = juce::Colour(juce::uint8(10 * k), 0, 255, juce::uint8(255));
  flow.TheoryLineDisplayStyle = 7;
  DocumentTestAccess::setStudentRole(*document, true);
  flow.refreshHouseStyle();
  const modern::House& h = *flow.house;
  const lumo::Color* colours[] = {&h.errorColor,          &h.warningColor, &h.remarkColor,
                                  &h.commentColor,        &h.nonHarmonicColor, &h.nonHarmonicTextColor,
                                  &h.sonorityNumberColor, &h.theoryColor,  &h.draggableColor};
  for (int k = 0; k < 9; ++k)
  {
    EXPECT_NEAR(colours[k]->red, 10 * k / 255.0, 1e-6) << k;
    EXPECT_NEAR(colours[k]->blue, 1.0, 1e-6) << k;
  }
  EXPECT_EQ(h.theoryLineDisplayStyle, 7);
  EXPECT_TRUE(h.inStudentRole);
}

TEST_F(NotationFlowTest, CourseSettingsComeFromAssignmentMetadata)
{
  NotationFlow flow(*document);
  EXPECT_FALSE(flow.readCourseFlag("Cad64Label"));
  DocumentTestAccess::setMetadata(*document, juce::parseXML("<metadata type=\"course-assignment\"><course><settings>"
                                                            "<setting name=\"Cad64Label\" value=\"1\"/>"
                                                            "<setting name=\"NeapolitanLabel\" value=\"0\"/>"
                                                            "</settings></course></metadata>"));
  EXPECT_TRUE(flow.readCourseFlag("Cad64Label"));
  EXPECT_FALSE(flow.readCourseFlag("NeapolitanLabel"));
  flow.makeRegions(Vector(6.5, 0), Vector(6.5, 9));
  EXPECT_TRUE(flow.cadentialSixFourLabel);
  EXPECT_FALSE(flow.neapolitanLabel);

  // Metadata that is not an assignment's carries no course settings.
  DocumentTestAccess::setMetadata(*document, juce::parseXML("<metadata type=\"other\"><course><settings>"
                                                            "<setting name=\"Cad64Label\" value=\"1\"/>"
                                                            "</settings></course></metadata>"));
  EXPECT_FALSE(flow.readCourseFlag("Cad64Label"));
}

// Each region reaches from the padding above the first staff to 4.5 spaces
// under the last, or a space under the system's lowest mark where that is
// lower, with one system distance under every system but the last.
void expectRegionsFollowTheirSystems(NotationFlow& flow, double lineWidth, double fullWidth)
{
  const modern::House& h = *flow.house;
  const double s = h.SpaceHeight;
  ASSERT_EQ(flow.regions.size(), flow.systems.size());
  for (prim::count i = 0; i < flow.systems.size(); ++i)
  {
    auto* region = dynamic_cast<NotationFlowRegion*>(flow.regions[i]);
    ASSERT_NE(region, nullptr);
    const modern::System& system = flow.systems[i];
    EXPECT_EQ(region->system, &system);
    const double top = system.staffHeights[0] + h.systemTopPadding + system.topSymbolsRaise;
    const double gap = i + 1 == flow.systems.size() ? 0.0 : h.systemDistance;
    const double bottom =
        std::min(system.staffHeights[system.staffHeights.n() - 1] - 4.5, system.box.Bottom() - 1.0) - gap;
    EXPECT_NEAR(region->yOffset, -bottom * s, 1e-9) << i;
    EXPECT_NEAR(region->getSize().y, (top - bottom) * s, 1.0 / 1024) << i;
    const double width = std::min(system.box.Width() * s + 0.3, i == 0 ? lineWidth : fullWidth);
    EXPECT_NEAR(region->getSize().x, width, 1.0 / 1024) << i;
    EXPECT_LE(region->getSize().x, (i == 0 ? lineWidth : fullWidth) + 1.0 / 1024);
  }
}

TEST_F(NotationFlowTest, RegionsFollowTheSystems)
{
  auto flow = makeFlow(chorale(40).toRawUTF8());
  flow->makeRegions(Vector(4, 0), Vector(5, 9));
  ASSERT_GE(flow->systems.size(), 2);
  expectRegionsFollowTheirSystems(*flow, 4, 5);
  EXPECT_EQ(flow->systemWidths.size(), flow->systems.size());
  EXPECT_FALSE(flow->keepSystemWidths);

  // With less than two inches left the first system takes the full width.
  flow->systemWidths.clear();
  flow->makeRegions(Vector(1.5, 0), Vector(5, 9));
  expectRegionsFollowTheirSystems(*flow, 5, 5);

  // A single system has no system distance under it.
  auto one = makeFlow("4/4 key:0 grand analysis | C3 G3 E4 C5");
  one->makeRegions(Vector(6.5, 0), Vector(6.5, 9));
  ASSERT_EQ(one->regions.size(), 1);
  expectRegionsFollowTheirSystems(*one, 6.5, 6.5);
}

TEST_F(NotationFlowTest, AFiguredBassRegionHoldsTheNumeralsUnderTheFigures)
{
  // The figured-bass display draws the figures on the theory line and the
  // numerals (or their empty boxes) 4.75 spaces under it, below where the
  // region used to end: the numerals crossed the score's outline and stood
  // on the text of the next object. The region reaches under its system's
  // lowest mark; where nothing is drawn that low it keeps its 4.5 spaces.
  const char* const answers[][4] = {{"", "", "", ""}, {"C:I", "IV", "V65", "V7/V"}};
  for (const auto& typed : answers)
  {
    SCOPED_TRACE(typed[0]);
    auto flow = makeFlow(chorale(4).toRawUTF8());
    testing::internal::CaptureStdout();
    flow->analyze();
    flow->setAssessmentType(0x113);
    testing::internal::GetCapturedStdout();
    prim::Array<graph::AnalysisToken*> tokens;
    graph::MusicNode::collectAnalysisTokens(flow->graph->getTop(), tokens);
    ASSERT_EQ(tokens.n(), 4);
    for (int i = 0; i < 4; ++i)
    {
      prim::String message;
      tokens[i]->studentAnalysis.clear();
      if (*typed[i] != 0)
      {
        ASSERT_TRUE(menc::SymbolParsers::parseRomanNumeral(tokens[i]->studentAnalysis, typed[i],
                                                           menc::StudentLayerOptions, menc::parseKeyText("C"),
                                                           message))
            << typed[i];
      }
    }
    flow->makeRegions(Vector(6.5, 0), Vector(6.5, 9));
    ASSERT_EQ(flow->regions.size(), 1);
    const modern::System& system = flow->systems[0];
    const double s = flow->house->SpaceHeight;
    auto* region = dynamic_cast<NotationFlowRegion*>(flow->regions[0]);
    ASSERT_NE(region, nullptr);
    const double bottom = -region->yOffset / s;
    EXPECT_LT(bottom, system.box.Bottom());
    EXPECT_LE(bottom, system.staffHeights[system.staffHeights.n() - 1] - 4.5 + 1e-9);
  }
}

TEST_F(NotationFlowTest, LayoutRulesChooseBetweenBreakingAndKeeping)
{
  auto flow = makeFlow(chorale(24).toRawUTF8());
  flow->house->musicSpacingAlgorithm = 0;
  flow->makeRegions(Vector(3, 0), Vector(3, 9));
  const prim::count broken = flow->systems.size();
  ASSERT_GE(broken, 2);

  // Kept widths re-engrave the systems even where the line would now hold
  // more; the layout clears the flag.
  flow->keepSystemWidths = true;
  flow->makeRegions(Vector(12, 0), Vector(12, 9));
  EXPECT_EQ(flow->systems.size(), broken);
  EXPECT_FALSE(flow->keepSystemWidths);

  // Without the flag the score breaks anew for the wider line.
  flow->makeRegions(Vector(12, 0), Vector(12, 9));
  EXPECT_LT(flow->systems.size(), broken);

  // Spacing by duration always breaks anew.
  flow->makeRegions(Vector(3, 0), Vector(3, 9));
  flow->house->musicSpacingAlgorithm = 1;
  flow->keepSystemWidths = true;
  flow->makeRegions(Vector(12, 0), Vector(12, 9));
  EXPECT_LT(flow->systems.size(), broken);

  // Locked systems without systems are rebuilt from the stored ranges.
  flow->house->musicSpacingAlgorithm = 0;
  flow->makeRegions(Vector(3, 0), Vector(3, 9));
  const juce::Array<juce::Array<int>> ranges = flow->instantsPerSystem;
  auto reread = makeFlow(chorale(24).toRawUTF8());
  reread->house->musicSpacingAlgorithm = 0;
  reread->house->lockSystems = true;
  reread->instantsPerSystem = ranges;
  reread->systemWidths = flow->systemWidths;
  reread->makeRegions(Vector(12, 0), Vector(12, 9));
  EXPECT_EQ(reread->systems.size(), ranges.size());
  // ... and, once they exist, re-engraved.
  reread->makeRegions(Vector(12, 0), Vector(12, 9));
  EXPECT_EQ(reread->systems.size(), ranges.size());

  // Stored widths with no usable range break anew instead of showing nothing.
  auto damaged = makeFlow(chorale(8).toRawUTF8());
  damaged->house->musicSpacingAlgorithm = 0;
  damaged->house->lockSystems = true;
  damaged->instantsPerSystem = {juce::Array<int>{-5, 1000000}};
  damaged->systemWidths = {50.0f};
  damaged->makeRegions(Vector(6.5, 0), Vector(6.5, 9));
  EXPECT_GE(damaged->regions.size(), 1);
}

// Long numerals typed on the theory line of a full system, laid out again
// with the system widths kept as while typing.
TEST_F(NotationFlowTest, KeptSystemsThatOutgrowTheirWidthsBreakAnewUnlessLocked)
{
  // The numerals' letters get box glyphs, so that they take room.
  lumo::Typeface* text = globals.typefaces.find(0);
  for (const char c : {'C', 'G', 'i', 'v', ':', '='})
  {
    auto* glyph = new lumo::Typeface::Glyph;
    glyph->codePoint = c;
    glyph->advance = 0.5;
    glyph->AddBox(prim::planar::Box(0, 0, 0.4, 0.6), true);
    text->glyphs.Add() = glyph;
  }
  auto widen = [](NotationFlow& flow) {
    prim::Array<graph::AnalysisToken*> tokens;
    graph::MusicNode::collectAnalysisTokens(flow.graph->getTop(), tokens);
    ASSERT_GT(tokens.n(), 0);
    for (graph::AnalysisToken* token : tokens)
    {
      prim::String message;
      ASSERT_TRUE(
          menc::SymbolParsers::parseRomanNumeral(token->overrideAnalysis, "C:vi=G:ii65", 0, 0, message))
          << message;
    }
    flow.restamp = true;
    flow.keepSystemWidths = true;
  };
  for (bool locked : {false, true})
  {
    auto flow = makeFlow(chorale(24).toRawUTF8());
    flow->house->musicSpacingAlgorithm = 0;
    flow->analyze();
    flow->makeRegions(Vector(4, 0), Vector(4, 9));
    const prim::count broken = flow->systems.size();
    ASSERT_GE(broken, 2);
    flow->house->lockSystems = locked;
    widen(*flow);
    flow->makeRegions(Vector(4, 0), Vector(4, 9));
    if (locked)
    {
      // Locked systems keep their instants, however wide they grow.
      EXPECT_EQ(flow->systems.size(), broken);
      continue;
    }
    // Kept, the first system ran past its line: it now breaks anew, and every
    // system fits the width it is stretched to.
    EXPECT_GT(flow->systems.size(), broken);
    ASSERT_EQ(flow->systemWidths.size(), flow->systems.size());
    for (prim::count i = 0; i + 1 < flow->systems.size(); ++i)
      EXPECT_LE(flow->systems[i].naturalRight, flow->systemWidths[int(i)] + 1e-3) << i;
    expectRegionsFollowTheirSystems(*flow, 4, 4);

    // Typed again with nothing wider, the new systems are kept.
    const prim::count rebroken = flow->systems.size();
    flow->restamp = true;
    flow->keepSystemWidths = true;
    flow->makeRegions(Vector(4, 0), Vector(4, 9));
    EXPECT_EQ(flow->systems.size(), rebroken);
  }
}

// Numerals typed on the theory line that widen a system without taking it
// past its width: kept as while typing, the system shows what the score
// shows when it is opened again, instead of its chords and numerals pushed
// edge to edge (the first chord onto the meter) by the width they ate up.
TEST_F(NotationFlowTest, KeptSystemsWidenedByTypingAreSpacedAsWhenOpenedAgain)
{
  lumo::Typeface* text = globals.typefaces.find(0);
  for (const char c : {'C', 'V', 'I', 'i', 'v', ':', '4', '2'})
  {
    auto* glyph = new lumo::Typeface::Glyph;
    glyph->codePoint = c;
    glyph->advance = 0.5;
    glyph->AddBox(prim::planar::Box(0, 0, 0.4, 0.6), true);
    text->glyphs.Add() = glyph;
  }
  struct Case
  {
    int instants;
    double line;
    const char* numeral;
  };
  // A score of one system (the last, whose width follows its content) and
  // one of several full systems.
  const Case cases[] = {{4, 6.5, "V42"}, {24, 4, "V7"}};
  for (const Case& c : cases)
  {
    auto flow = makeFlow(chorale(c.instants).toRawUTF8());
    flow->house->musicSpacingAlgorithm = 0;
    flow->analyze();
    flow->makeRegions(Vector(c.line, 0), Vector(c.line, 9));
    const juce::Array<float> typedOver = flow->systemWidths;
    prim::Array<graph::AnalysisToken*> tokens;
    graph::MusicNode::collectAnalysisTokens(flow->graph->getTop(), tokens);
    ASSERT_GT(tokens.n(), 0);
    for (graph::AnalysisToken* token : tokens)
    {
      prim::String message;
      ASSERT_TRUE(menc::SymbolParsers::parseRomanNumeral(token->overrideAnalysis, c.numeral, 0, 0, message))
          << message;
    }
    flow->restamp = true;
    flow->keepSystemWidths = true;
    flow->makeRegions(Vector(c.line, 0), Vector(c.line, 9));
    std::vector<std::vector<double>> kept;
    for (prim::count s = 0; s < flow->systems.size(); ++s)
    {
      // No system ran past its line.
      EXPECT_LE(flow->systems[s].naturalRight, flow->systemWidths[int(s)] + 1e-3) << c.instants << " " << s;
      std::vector<double>& positions = kept.emplace_back();
      for (prim::count i = 0; i < flow->systems[s].positions.size(); ++i)
        positions.push_back(flow->systems[s].positions[i]);
    }

    // The same score opened again.
    flow->restamp = true;
    flow->keepSystemWidths = false;
    flow->systemWidths.clear();
    flow->makeRegions(Vector(c.line, 0), Vector(c.line, 9));
    ASSERT_EQ(flow->systems.size(), prim::count(kept.size())) << c.instants;
    for (prim::count s = 0; s < flow->systems.size(); ++s)
    {
      const modern::System& opened = flow->systems[s];
      ASSERT_EQ(opened.positions.size(), prim::count(kept[std::size_t(s)].size())) << c.instants << " " << s;
      for (prim::count i = 0; i < opened.positions.size(); ++i)
        EXPECT_NEAR(kept[std::size_t(s)][std::size_t(i)], opened.positions[i], 1e-6)
            << c.instants << " system " << s << " instant " << i;
    }
    // The widths typing started from were not already those of the numerals.
    EXPECT_NE(typedOver, flow->systemWidths) << c.instants;
  }
}

TEST_F(NotationFlowTest, UnusableStaffSpaceLaysOutNothing)
{
  for (float space : {0.0f, -1.0f, NAN})
  {
    auto flow = makeFlow(chorale(4).toRawUTF8());
    flow->house->SpaceHeight = space;
    flow->makeRegions(Vector(6.5, 0), Vector(6.5, 9));
    EXPECT_EQ(flow->regions.size(), 0) << space;
  }
}

TEST_F(NotationFlowTest, RegionPaintsItsSystemAtTheOffsetAndScale)
{
  auto flow = makeFlow("4/4 key:0 grand analysis | C3 G3 E4 C5 | F3 A3 F4 C5");
  flow->makeRegions(Vector(6.5, 0), Vector(6.5, 9));
  ASSERT_EQ(flow->regions.size(), 1);
  auto& region = *dynamic_cast<NotationFlowRegion*>(flow->regions[0]);
  ASSERT_EQ(region.system->staffHeights.n(), 3);

  snvtest::RecordingPainter painter;
  region.paint(painter);
  ASSERT_FALSE(painter.drawn.empty());
  EXPECT_EQ(painter.pushes, painter.reverts);
  // The first thing drawn is a staff line, in system coordinates moved to
  // (0.1, yOffset) and scaled by the staff space.
  const double s = flow->house->SpaceHeight;
  const prim::planar::Affine& t = painter.drawn.front().transform;
  const Vector origin = t * Vector(0, 0);
  EXPECT_NEAR(origin.x, 0.1, 1e-9);
  EXPECT_NEAR(origin.y, region.yOffset, 1e-9);
  EXPECT_NEAR((t * Vector(1, 0)).x - origin.x, s, 1e-9);

  // Every graphic painted is registered for the click-through selection.
  EXPECT_GT(flow->paintedGraphics.n(), 0);
}

// Records the page box of every path when it is drawn (paths drawn once may
// be temporaries).
class BoxRecordingPainter : public snvtest::RecordingPainter
{
public:
  void Draw(const lumo::Path& path, const prim::planar::Affine& affine) override
  {
    const prim::planar::Box box = path.Bounds();
    const prim::planar::Affine t = GetTransform() * affine;
    if (!box.IsEmpty())
      boxes.push_back(prim::planar::Box(t * box.a, t * box.b));
  }
  using lumo::Painter::Draw;
  std::vector<prim::planar::Box> boxes;
};

TEST_F(NotationFlowTest, OnlyAGrandStaffWithItsTheoryLineIsBraced)
{
  // Counts the paths drawn left of the staff lines, which start at 0.1 inch:
  // the brace.
  const auto bracesPainted = [this](const char* score) {
    auto flow = makeFlow(score);
    flow->makeRegions(Vector(6.5, 0), Vector(6.5, 9));
    BoxRecordingPainter painter;
    if (flow->regions.size() > 0)
      flow->regions[0]->paint(painter);
    int braces = 0;
    for (const prim::planar::Box& box : painter.boxes)
      braces += box.a.x < 0 ? 1 : 0;
    return braces;
  };
  EXPECT_EQ(bracesPainted("4/4 key:0 grand analysis | C3 G3 E4 C5"), 1);
  EXPECT_EQ(bracesPainted("4/4 key:0 grand | C3 G3 E4 C5"), 0);
  EXPECT_EQ(bracesPainted("4/4 key:0 analysis | C4"), 0);
}
} // namespace

#include "document/Content.h"
#include "document/Page.h"

namespace
{
// The document's workspace painted as the window paints it: on the white
// page, the five lines of each staff of the score's first system, and the
// brace left of them.
TEST_F(NotationFlowTest, PaintedPageShowsStaffLinesAndBrace)
{
  NotationFlow& flow = addFlow("4/4 key:0 grand analysis | C3 G3 E4 C5 | F3 A3 F4 C5 | G3 B3 D4 G4");
  flow.house->SpaceHeight = 0.1f; // 11 pixels a space at 110 per inch
  ASSERT_TRUE(flow.reflow(false));
  document->getPageGroup()->setZoomFactor(1.0f);
  document->refresh(true);
  Content* content = document->getContent();
  ASSERT_NE(content, nullptr);
  ASSERT_GT(content->getWidth(), 0);
  juce::Image image(juce::Image::ARGB, content->getWidth(), content->getHeight(), true);
  {
    juce::Graphics g(image);
    content->paint(g);
  }
  const Page& page = *document->getPageGroup()->getPage(0);
  const double ppi = globals.pixelsPerInch * document->getPageGroup()->getZoom();
  const auto brightness = [&](Vector inches) {
    const int x = int(page.positionInWorkspace.x + inches.x * ppi);
    const int y = content->getHeight() - 1 - int(page.positionInWorkspace.y + inches.y * ppi);
    return image.getPixelAt(x, y).getBrightness();
  };
  const auto& region = *dynamic_cast<NotationFlowRegion*>(flow.regions[0]);
  const modern::System& system = *region.system;
  const double s = flow.house->SpaceHeight;
  const Vector origin = region.getPosition() + Vector(0.1, region.yOffset);
  const double right = system.box.Right() - 0.5;
  int staves = 0;
  for (prim::count k = 0; k < system.staffHeights.n(); ++k)
  {
    if (system.staffUsed[k] == 0)
      continue;
    ++staves;
    for (int line = -2; line <= 2; ++line)
    {
      const double y = origin.y + (system.staffHeights[k] + line) * s;
      EXPECT_LT(brightness({origin.x + right * s, y}), 0.5) << k << " " << line;
      // Half a space off the line the paper shows through, along most of
      // the staff (notes, clefs and barlines cover some of it).
      if (line < 2)
      {
        int light = 0, samples = 0;
        for (double x = 1; x < right; x += 0.5, ++samples)
          light += brightness({origin.x + x * s, y + 0.5 * s}) > 0.8 ? 1 : 0;
        EXPECT_GT(light, samples / 2) << k << " " << line;
      }
    }
  }
  EXPECT_EQ(staves, 2);
  // The brace: dark pixels one to two spaces left of the staves, between
  // the two staves.
  const double middle = origin.y + (system.staffHeights[0] + system.staffHeights[1]) / 2 * s;
  float darkest = 1;
  for (double x = origin.x - 2.5 * s; x < origin.x; x += 0.2 * s)
    darkest = std::min(darkest, brightness({x, middle}));
  EXPECT_LT(darkest, 0.5);
  EXPECT_GT(brightness({origin.x - 6 * s, middle}), 0.8) << "the paper left of the brace";
}
} // namespace

