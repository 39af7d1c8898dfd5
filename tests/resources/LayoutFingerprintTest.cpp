// The layout of every example score and of every score the rendering
// benchmark writes, held to fingerprints recorded from the layout as it
// stood: what the layout's speed-ups must not change. For each score and each
// layout mode (a first layout that stamps anew, a reflow, a layout that keeps
// its systems and one rebuilt from the stored ranges) three 64-bit digests:
// the stamps of every system (placement, each graphic's and overlay's path,
// transform, stroke and colour), the lines `snvtool render --dump` prints for
// the systems, and the bytes of the PDF of their pages at a fixed clock (its
// identifiers blanked).
//
// A change that is meant to alter the layout records the fingerprints again:
// the failure message lists every line of the new fixture.
#include "analysis/AnalysisDispatch.h"
#include "bench/MusicXmlFiles.h"
#include "engraving/Piece.h"
#include "engraving/TheoryLine.h"
#include "import/AutoBeam.h"
#include "import/MusicXmlImport.h"
#include "import/ScoreLibrary.h"
#include "import/XercesPlatform.h"
#include "primitives/PDFPainter.h"
#include "primitives/TemporaryFolder.h"
#include "services/TypefaceTable.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using prim::planar::Affine;
using prim::planar::Vector;

// A letter page 8.5 inches wide with two 1-inch margins leaves 6.5 inches; the other 0.1 is the
// indent at which Page::Paint draws each system.
constexpr double width = 6.5 - 0.1;

// FNV-1a over bytes: a digest that is the same on every run and machine of
// one byte order.
struct Digest
{
  std::uint64_t value = 0xcbf29ce484222325ull;

  // Bytes go in one after another, so the same values in another order give another digest. The
  // unsigned product wraps modulo 2^64, as the hash needs.
  void bytes(const void* data, std::size_t size)
  {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
      value = (value ^ p[i]) * 0x100000001b3ull;
  }
  // Hashes the bit pattern, with no tolerance: a change in the last bit of a coordinate changes
  // the digest, and 0.0 differs from -0.0.
  void number(double v) { bytes(&v, sizeof v); }
  // Booleans, enums and counts are all widened to 64 bits, so the digest does not depend on the
  // size of their own types.
  void integer(std::int64_t v) { bytes(&v, sizeof v); }
  void affine(const Affine& a)
  {
    for (double v : {a.a, a.b, a.c, a.d, a.e, a.f})
      number(v);
  }
  std::string hex() const
  {
    // Sixteen digits, padded with zeros, and the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
  }
};

// Feeds in values only, never addresses, since those change from run to run: a glyph counts as
// present or absent, and a node gives its kind, or 0 if there is none.
void addGraphic(Digest& d, const modern::StampGraphic& g)
{
  d.affine(g.transform);
  d.number(g.strokeWidth);
  for (float c : {g.color.red, g.color.green, g.color.blue, g.color.alpha})
    d.number(double(c));
  d.integer(g.glyph != nullptr);
  d.integer(g.node != nullptr ? g.node->kind : 0);
  d.integer(g.hasOwnColor);
  const lumo::Path::InstructionList path = g.drawnPath().Instructions();
  // The length goes in ahead of the instructions, so that the end of one path cannot be mistaken
  // for the start of the next.
  d.integer(std::int64_t(path.size()));
  for (const lumo::Instruction& i : path)
  {
    d.integer(i.kind);
    // All three points are hashed whatever the kind of instruction, which gives each one the same
    // number of fields.
    for (const prim::Complex<double>& p : {i.control1, i.control2, i.end})
    {
      d.number(p.x);
      d.number(p.y);
    }
  }
}

// Walks systems, instants and stamp slots in their stored order, so a stamp that moves to another
// slot changes the digest even if it looks the same.
std::string stampsDigest(const prim::List<modern::System>& systems)
{
  Digest d;
  for (prim::count s = 0; s < systems.size(); ++s)
  {
    const modern::System& system = systems[s];
    d.integer(system.instants.size());
    for (prim::count i = 0; i < system.instants.size(); ++i)
      for (const prim::CountedPointer<modern::Stamp>& slot : system.instants[i].stamps)
      {
        const modern::Stamp* stamp = slot.get();
        // An empty slot leaves a 0 of its own instead of being passed over, which keeps the
        // positions of the later stamps significant.
        d.integer(stamp != nullptr);
        if (stamp == nullptr)
          continue;
        d.integer(stamp->staffRow());
        d.integer(stamp->instant());
        d.affine(stamp->placement);
        d.integer(stamp->graphics.n());
        for (const modern::StampGraphic* g : stamp->graphics)
          addGraphic(d, *g);
        // With a count before each of the two lists, a graphic that moves from the graphics to the
        // overlays is noticed.
        d.integer(stamp->overlays.n());
        for (const modern::StampGraphic* g : stamp->overlays)
          addGraphic(d, *g);
      }
  }
  return d.hex();
}

// to_chars without a precision gives the shortest text that reads back as the same double,
// whatever the locale. Negative zero is caught first and printed as "0". The longest such text has
// 24 characters, so the buffer is ample.
std::string shortest(double value)
{
  if (value == 0)
    return "0";
  char text[40];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// The systems as `snvtool render --dump` prints them.
std::string dumpLines(const prim::List<modern::System>& systems, const juce::Array<juce::Array<int>>& ranges,
                      const juce::Array<float>& widths)
{
  std::string text = "systems " + std::to_string(systems.size());
  for (prim::count i = 0; i < systems.size(); ++i)
  {
    const modern::System& system = systems[i];
    text += "\nsystem " + std::to_string(i) + ": range";
    // A system beyond the end of the ranges prints no numbers here, and one beyond the end of the
    // widths prints width 0.
    if (i < ranges.size())
      for (int v : ranges.getReference(int(i)))
        text += " " + std::to_string(v);
    // The widths are floats widened to double, so a stored 6.4 prints as 6.400000095367432.
    text += ", width " + shortest(i < widths.size() ? widths[int(i)] : 0.0f);
    text += ", right " + shortest(system.naturalRight) + ", height " + shortest(system.height) + ", box";
    if (system.box.IsEmpty())
      text += " empty";
    else
      for (double v : {system.box.Left(), system.box.Bottom(), system.box.Right(), system.box.Top()})
        text += " " + shortest(v);
    text += "\n  staff heights";
    for (double h : system.staffHeights)
      text += " " + shortest(h);
    text += "\n  staff lines";
    for (prim::byte u : system.staffUsed)
      text += " " + std::to_string(int(u));
    for (prim::count j = 0; j < system.instants.size(); ++j)
    {
      text += "\n  instant " + std::to_string(j) + ": flags";
      for (prim::int64 f : system.instants[j].flags)
        text += " " + std::to_string(f);
      text += ", x " + shortest(system.positions[j]);
    }
    for (const std::string& part : system.parts)
      text += "\n  " + part;
  }
  return text;
}

// The systems on letter pages with 1-inch margins, as the notation flow
// places them.
class Page : public lumo::Canvas
{
public:
  struct Region
  {
    modern::System* system;
    // The lower edge of the region on the page, in inches, and the height of the system's origin
    // above that edge.
    double y, yOffset;
  };
  explicit Page(double scale) : scale(scale) { dimensions = Vector(8.5, 11); }

  void Paint(lumo::Painter& painter, lumo::Portfolio&) override
  {
    for (const Region& r : regions)
    {
      painter.Transform(Affine::Translate(Vector(1, r.y)));
      modern::paintSystem(*r.system, painter, Vector(0.1, r.yOffset), nullptr, true, false, scale);
      // Takes back the one translation above, so that each region is placed from the page's own
      // origin and not from the region before it.
      painter.Revert(1);
    }
  }

  // The regions point into the caller's list of systems, which must stay alive and unchanged until
  // the page has been painted.
  std::vector<Region> regions;
  double scale;
};

std::time_t fixedClock() { return 1700000000; }

// Fills pages from the top down, paints them to a PDF in memory at the fixed clock, blanks the
// identifiers and hashes the rest. A system that has no ink or no staves takes no space.
std::string pdfDigest(prim::List<modern::System>& systems, const modern::House& house)
{
  std::vector<std::unique_ptr<Page>> pages;
  double used = 0;
  for (prim::count i = 0; i < systems.size(); ++i)
  {
    modern::System& system = systems[i];
    if (system.box.IsEmpty() || system.staffHeights.n() == 0)
      continue;
    // Top and bottom are in staff spaces and SpaceHeight turns their difference into inches. The
    // bottom lies 4.5 spaces below the last staff height, and lower by the system distance unless
    // this is the last system.
    const double top = system.staffHeights[0] + house.systemTopPadding + system.topSymbolsRaise;
    const double bottom =
        system.staffHeights.fromEnd(0) - 4.5 - (i == systems.size() - 1 ? 0.0 : house.systemDistance);
    const double height = (top - bottom) * house.SpaceHeight;
    // Eleven inches less two margins leave 9. With 5 used, a system of 4.5 would reach 9.5 and so
    // opens a new page; one taller than 9 inches gets a page to itself.
    if (pages.empty() || (used + height > 9.0 && used > 0))
    {
      pages.push_back(std::make_unique<Page>(house.SpaceHeight));
      used = 0;
    }
    // 10 is the top margin's height above the foot of the page. With 2 inches used and a height of
    // 3, the region runs from 5 up to 8.
    pages.back()->regions.push_back({&system, 10.0 - used - height, -bottom * house.SpaceHeight});
    used += height;
  }
  lumo::Portfolio portfolio;
  // The portfolio is handed plain pointers; the pages vector keeps ownership and outlives it.
  for (auto& p : pages)
    portfolio.canvases.append(p.get());
  lumo::painters::PDF::Properties properties;
  prim::DateTime::SetClock(fixedClock);
  {
    // The inner block destroys the painter while the fixed clock is still set, so nothing it does
    // on the way out can read the real time.
    lumo::painters::PDF painter;
    painter.Paint(portfolio, &properties);
  }
  prim::DateTime::SetClock(nullptr);
  // Every export gets identifiers of its own (the packet, document and
  // instance identifiers and the trailer's /ID): runs of 32 lowercase
  // hexadecimal digits, which the deflated page streams never hold.
  std::string bytes(static_cast<const char*>(properties.output.getData()), properties.output.getDataSize());
  // Length of the run of hexadecimal digits that ends at the current byte.
  std::size_t run = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i)
  {
    const char c = bytes[i];
    run = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ? run + 1 : 0;
    // True once per run, at its 32nd digit: a run ending at byte 40 began at byte 9, which is 40 -
    // 31. Zeros of the same length take its place, so the size and later offsets stay as they were
    // and the loop can go on.
    if (run == 32)
      bytes.replace(i - 31, 32, 32, '0');
  }
  Digest d;
  d.bytes(bytes.data(), bytes.size());
  return d.hex();
}

// Holds what the layouts share. Members are destroyed in reverse order, so the framework, declared
// first, outlasts the typefaces and shapes.
struct Fixture
{
  const juce::ScopedJuceInitialiser_GUI framework;
  menc::XercesPlatform platform;
  prim::TemporaryFolder temporary;
  TypefaceTable typefaces;
  modern::NotationShapeTable shapes;
  lumo::Typeface* music = nullptr;
  bool ready = false;

  Fixture()
  {
    const bool loaded = typefaces.loadTypefaces(juce::File(SNV_RESOURCES_DIR),
                                                [](const prim::String&, const prim::String&) {});
    music = typefaces.find(512);
    // Without the music typeface no shapes are built and ready stays false, which stops the test
    // before any layout.
    if (music != nullptr)
      modern::buildNotationShapes(shapes, modern::House(), music);
    ready = loaded && music != nullptr && platform.isReady() && temporary.isValid();
  }

  // The score file of generated MusicXML, imported as the program imports it.
  std::unique_ptr<menc::Music> imported(const std::string& name, const std::string& xml)
  {
    // The XML is written to the temporary folder, imported into a score file under "support", and
    // that file is read back. A step that fails gives null. The name serves as the file name at
    // both ends, so it must be unique among the generated scores.
    const juce::File folder(juce::String(temporary.path()));
    const juce::File file = folder.getChildFile(juce::String(name) + ".xml");
    const juce::File support = folder.getChildFile("support");
    if (!file.replaceWithText(juce::String(xml)))
      return nullptr;
    menc::MusicXmlImport import(temporary);
    if (!import.loadFile(file))
      return nullptr;
    menc::MusicXmlImport::Header header = import.getHeader();
    header.analysisType = 1;
    if (!import.importScore(support, header))
      return nullptr;
    juce::FileInputStream in(support.getChildFile(menc::MusicXmlImport::importedFolderName)
                                 .getChildFile(juce::String(name) + ".mgf"));
    return in.openedOk() ? menc::readScoreFile(in) : nullptr;
  }

  // "name mode stamps dump pdf", one line per layout mode.
  std::string fingerprints(const std::string& name, std::unique_ptr<menc::Music> score, bool analysed)
  {
    // Beams go in before the Piece is built, because the score is moved into it and the pointer is
    // empty afterwards.
    menc::addBeams(*score, score->beamStyle);
    modern::Piece piece(std::move(score), modern::House(), &shapes, music, &typefaces);
    if (analysed)
    {
      // The music now belongs to the piece, so the analysis reaches it through the graph.
      auto* m = dynamic_cast<menc::Music*>(piece.graph.get());
      piece.scoreKey = m->scoreInfo.key;
      piece.house->theoryLineDisplayStyle = modern::RomanNumerals;
      norv::analyzeMusic(*m, 1, *piece.house, norv::AnalysisSettings(), 0);
    }
    std::string lines;
    prim::List<modern::System> systems;
    juce::Array<juce::Array<int>> ranges;
    juce::Array<float> widths;
    // Captures by reference: each call digests the systems, ranges and widths as the latest layout
    // left them.
    auto add = [&](const char* mode) {
      Digest dump;
      const std::string text = dumpLines(systems, ranges, widths);
      dump.bytes(text.data(), text.size());
      lines += name + " " + mode + " " + stampsDigest(systems) + " " + dump.hex() + " " +
               pdfDigest(systems, *piece.house) + "\n";
    };
    // Set for the first layout only. The four modes work on the same piece and lists, each
    // starting from what the one before left, so their order is part of what the fixture records.
    piece.restamp = true;
    piece.layOutAutomatically(systems, ranges, widths, width, width);
    add("layout");
    piece.layOutAutomatically(systems, ranges, widths, width, width);
    add("reflow");
    piece.layOutWithWidths(systems, ranges, widths);
    add("kept");
    // Emptied so that the last mode has only the stored ranges and widths to build from.
    systems = prim::List<modern::System>();
    piece.layOutSystems(systems, ranges, widths);
    add("ranges");
    return lines;
  }
};

// Maps "name mode" to the whole recorded line, skipping blank lines and those that start with '#'.
// A file that cannot be opened gives an empty map, and then every comparison in the test fails. If
// a key occurs twice, the later line wins.
std::map<std::string, std::string> readFixture(const std::string& path)
{
  std::map<std::string, std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#')
    {
      std::istringstream fields(line);
      std::string name, mode;
      // Fields are split at white space, so the name of a score must not contain any.
      fields >> name >> mode;
      lines[name + " " + mode] = line;
    }
  return lines;
}

TEST(LayoutFingerprints, EveryExampleAndBenchmarkScoreLaysOutAsRecorded)
{
  Fixture f;
  ASSERT_TRUE(f.ready) << "typefaces, XML platform or temporary folder missing";
  // The console lines of the engraving are not what is compared here.
  testing::internal::CaptureStdout();
  std::string actual;
  const auto archive = menc::openExampleScoreArchive();
  ASSERT_NE(archive, nullptr);
  for (const juce::String& entry : archive->getEntryNames())
  {
    if (!entry.endsWith(".mgf"))
      continue;
    for (bool analysed : {false, true})
    {
      // Loaded again for each pass, since fingerprints() consumes the score and the plain pass
      // must not see an analysis.
      auto score = menc::loadLibraryScore(*archive, prim::String(entry));
      ASSERT_NE(score, nullptr) << entry;
      actual += f.fingerprints((analysed ? "analysed:" : "example:") + entry.toStdString(), std::move(score),
                               analysed);
    }
  }
  std::vector<std::pair<std::string, std::string>> generated;
  // Ten chorales, of 12, 16 and so on up to 48 measures. With the four scores added below that
  // makes 14, and at four modes each they give 56 lines.
  for (int measures = 12; measures <= 48; measures += 4)
    generated.emplace_back("chorale" + std::to_string(measures), bench::musicxml::chorale(measures));
  generated.emplace_back("chorale192", bench::musicxml::chorale(192));
  generated.emplace_back("piano32", bench::musicxml::piano(32));
  for (int notes : {100, 1200})
    generated.emplace_back("measure" + std::to_string(notes), bench::musicxml::longMeasure(notes));
  for (const auto& [name, xml] : generated)
  {
    auto score = f.imported(name, xml);
    ASSERT_NE(score, nullptr) << name;
    actual += f.fingerprints("generated:" + name, std::move(score), false);
  }
  // The capture ends before the comparison, so that the failure messages reach the console.
  testing::internal::GetCapturedStdout();

  const std::map<std::string, std::string> recorded =
      readFixture(std::string(SNV_TEST_DATA_DIR) + "/fixtures/layout-fingerprints.txt");
  std::istringstream lines(actual);
  std::string line;
  int compared = 0;
  while (std::getline(lines, line))
  {
    std::istringstream fields(line);
    std::string name, mode;
    fields >> name >> mode;
    const auto found = recorded.find(name + " " + mode);
    // The whole lines are compared, all three digests at once; a line with no record fails too and
    // shows "(none)".
    EXPECT_TRUE(found != recorded.end() && found->second == line)
        << "recorded: " << (found != recorded.end() ? found->second : "(none)") << "\nnow:      " << line;
    ++compared;
  }
  // Catches the opposite case: a recorded line for a score or mode that was not laid out this
  // time.
  EXPECT_EQ(std::size_t(compared), recorded.size());
  if (HasFailure())
    ADD_FAILURE() << "the fingerprints of the layout as it is now:\n" << actual;
}
} // namespace
