// snvtool engrave FILE.mgf|--example NAME [--resources DIR] [--dump]
// [--strip OUT.png|OUT.pdf]: engraves every island of a score into its stamp
// and prints "islands N, graphics M"; --dump lists each island's graphics,
// --strip draws the stamps on a fixed grid (row r's staff at y = -12 r,
// instant i at x = 6 i), a debugging view of the stamps, not a layout.
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "devtools/snvtool/EngraveScore.h"
#include "devtools/snvtool/RasterPainter.h"

#include <cstdio>
#include <iostream>

namespace
{
using prim::planar::Affine;
using prim::planar::Box;
using prim::planar::Vector;

// Names the graphic by the first test that holds: a shape index when its glyph pointer is one of
// the table's own, a code point for another glyph, an instruction count for a bare outline. The
// order matters, because the cast to a typeface glyph is made only once the table's shapes are
// ruled out.
std::string describe(const modern::StampGraphic& g, const modern::NotationShapeTable& shapes)
{
  using snvtool::shortestNumber;
  std::string text;
  int shape = -1;
  // The comparison is by address, not by content, so at most one index can match.
  for (int k = 0; k < modern::NotationShapeTable::Count; ++k)
    if (g.glyph == &shapes.shapes[k])
      shape = k;
  if (shape >= 0)
    text += "shape " + std::to_string(shape);
  else if (g.glyph != nullptr)
  {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<const lumo::Typeface::Glyph*>(g.glyph)->codePoint);
    text += std::string("glyph ") + code;
  }
  else
    text += "path " + std::to_string(g.outline.Instructions().size());
  // The six coefficients a to f are printed in that order.
  const Affine& t = g.transform;
  text += " transform";
  for (double v : {t.a, t.b, t.c, t.d, t.e, t.f})
    text += " " + shortestNumber(v);
  const Box b = g.bounds(Affine());
  text += " bounds";
  if (b.IsEmpty())
    text += " empty";
  else
    for (double v : {b.Left(), b.Bottom(), b.Right(), b.Top()})
      text += " " + shortestNumber(v);
  text += " node ";
  text += g.node != nullptr ? graph::NodeKindToString(g.node->kind).utf8() : "none";
  text += " colour " + shortestNumber(g.color.red) + "," + shortestNumber(g.color.green) + "," +
          shortestNumber(g.color.blue) + "," + shortestNumber(g.color.alpha);
  text += " stroke " + shortestNumber(g.strokeWidth);
  return text;
}

// Every stamp at its grid place, with five staff lines per row.
class StripPage : public lumo::Canvas
{
public:
  explicit StripPage(modern::Piece& piece) : piece(piece)
  {
    const double rows = double(piece.ordering.rows), instants = double(piece.ordering.instantCount);
    // Each instant takes 6 spaces and each row 12, with 8 more both ways: 10 instants and 2 rows
    // give 68 by 32 spaces, or 5.44 by 2.56 inches.
    dimensions = Vector((6 * instants + 8) * unit, (12 * rows + 8) * unit);
  }

  void Paint(lumo::Painter& painter, lumo::Portfolio&) override
  {
    const modern::StaffOrdering& o = piece.ordering;
    // Puts the middle line of the first and of the last staff 10 spaces from the page edges: with
    // 2 rows the page is 32 spaces high, row 0 lies at 22 and row 1 at 10.
    painter.Transform(Affine::Scale(unit) * Affine::Translate(Vector(4, 12 * double(o.rows) - 2)));
    lumo::Path lines;
    for (prim::int64 r = 0; r < o.rows; ++r)
      for (int k = -2; k <= 2; ++k)
        lines.AddBox(Box(-2, -12.0 * double(r) + k - 0.05, 6.0 * double(o.instantCount), -12.0 * double(r) + k + 0.05),
                     true);
    painter.SetFill(lumo::Colors::gray);
    painter.Draw(lines);
    for (prim::int64 r = 0; r < o.rows; ++r)
      for (prim::int64 i = 0; i < o.instantCount; ++i)
        if (modern::Stamp* stamp = modern::stampOf(o.island(r, i)))
        {
          // The stamp carries its own placement, so it is moved to its grid cell for painting and
          // then put back for whoever uses the piece next.
          const Affine placement = stamp->placement;
          stamp->placement = Affine::Translate(Vector(6.0 * double(i), -12.0 * double(r)));
          // Colours, unlike the placement, stay reset; the dump text is built before the page is
          // painted and so shows the earlier ones.
          for (modern::StampGraphic* g : stamp->graphics)
            g->resetColor(false);
          stamp->paint(painter, 0);
          stamp->placement = placement;
        }
    painter.Revert(1);
  }

  modern::Piece& piece;
  // At the 150 pixels per inch used for PNG this makes 12 pixels per space.
  static constexpr double unit = 0.08; // inches per staff space
};

// Takes its own options out first, then lets the loader and the setup take theirs, so whatever
// remains is an error. Returns 1 when loading or writing fails and 2 for bad usage.
int engrave(const snvtool::Args& given)
{
  snvtool::Args args = given;
  bool dump = false;
  std::string strip;
  // The index advances only when nothing was erased, since erasing brings the next argument to the
  // same place.
  for (std::size_t i = 0; i < args.size();)
  {
    if (args[i] == "--dump")
    {
      dump = true;
      args.erase(args.begin() + long(i));
    }
    else if (args[i] == "--strip" && i + 1 < args.size())
    {
      strip = args[i + 1];
      args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
    }
    else
      ++i;
  }
  // Declared before the music and the setup, so it is destroyed after both.
  const juce::ScopedJuceInitialiser_GUI framework;
  std::unique_ptr<menc::Music> music = snvtool::loadEngravingScore(args);
  if (music == nullptr)
    return 1;
  snvtool::EngravingSetup setup;
  if (!snvtool::setUpEngraving(args, std::move(music), setup) || !args.empty())
  {
    std::cerr << "usage: snvtool engrave FILE.mgf|--example NAME [--resources DIR] [--dump] "
                 "[--strip OUT.png|OUT.pdf]\n";
    return 2;
  }
  modern::Piece& piece = *setup.piece;
  piece.prepareTypesetting(true);

  prim::int64 graphics = 0;
  for (graph::Island* island : piece.ordering.islands)
    if (modern::Stamp* stamp = modern::stampOf(island))
      graphics += stamp->graphics.n();
  std::string text = "islands " + std::to_string(piece.ordering.islands.n()) + ", graphics " +
                     std::to_string(graphics);
  if (dump)
    for (graph::Island* island : piece.ordering.islands)
    {
      text += "\n";
      text += island->toString().utf8();
      if (modern::Stamp* stamp = modern::stampOf(island))
        for (prim::count k = 0; k < stamp->graphics.n(); ++k)
          text += "\n  " + std::to_string(k) + " " + describe(*stamp->graphics[k], setup.shapes);
    }
  prim::console.Line(text.c_str());
  prim::console << "\n";

  if (!strip.empty())
  {
    StripPage page(piece);
    lumo::Portfolio portfolio;
    portfolio.canvases.append(&page);
    // Letter case is ignored, so "Out.PDF" gives a PDF; any other ending gives a PNG.
    if (juce::String(strip).endsWithIgnoreCase(".pdf"))
    {
      if (!snvtool::writePortfolioPDF(portfolio, strip))
        return 1;
    }
    else if (!snvtool::writePagePNG(portfolio, 0, 150.0, strip))
      return 1;
  }
  return 0;
}
} // namespace

SNVTOOL_COMMAND("engrave",
                "FILE.mgf|--example NAME [--resources DIR] [--dump] [--strip OUT.png|OUT.pdf]  engrave every "
                "island of a score into its stamp",
                engrave);
