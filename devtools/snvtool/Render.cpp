// snvtool render FILE.mgf|--example NAME [--resources DIR] [--width 6.5]
// [--first-width IN] [--pdf OUT.pdf] [--png OUT.png] [--page N] [--dpi 150]
// [--dump] [--spacing-algorithm N] [--instant-spacing F] [--beam-style N]
// [--style N] [--analyze N] [--cad64-as-v] [--neapolitan-as-n] [--show-marking K] [--markup-flags G,C,A,S]: analyses the
// score when asked (without --style the display style is then the analysis
// type's), lays a score out in systems at the widths and places one
// region per system on US-letter pages with 1-inch margins, top to bottom.
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "devtools/snvtool/EngraveScore.h"
#include "devtools/snvtool/RasterPainter.h"
#include "devtools/snvtool/RenderAnalysis.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace
{
using prim::planar::Affine;
using prim::planar::Vector;

// One system's region: its place on its page (inches from the page's
// bottom-left corner) and its size.
struct Region
{
  modern::System* system;
  // yOffset is the height in inches of the system's own origin above the region's bottom edge;
  // Paint needs it because y marks that edge, not the origin.
  double x, y, width, height, yOffset;
};

// A US-letter page that paints the regions render has placed on it. The regions point at systems
// they do not own, so the list of systems must outlive the painting.
class Page : public lumo::Canvas
{
public:
  Page(double scale) : scale(scale) { dimensions = Vector(8.5, 11); }

  void Paint(lumo::Painter& painter, lumo::Portfolio&) override
  {
    for (const Region& r : regions)
    {
      // The translation makes the region's bottom-left corner the origin; Revert(1) takes it off
      // again, so the next region starts from page coordinates.
      painter.Transform(Affine::Translate(Vector(r.x, r.y)));
      modern::ClickThroughManager manager;
      modern::paintSystem(*r.system, painter, Vector(0.1, r.yOffset), &manager, true, false, scale);
      painter.Revert(1);
    }
  }

  std::vector<Region> regions;
  double scale;
};

// Removes the first NAME VALUE pair from args and leaves value untouched when there is none. A
// name in last place has no value and is not taken, and a repeated pair stays behind; both then
// count as leftover arguments.
bool takeOption(snvtool::Args& args, const char* name, std::string& value)
{
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == name)
    {
      value = args[i + 1];
      args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
      return true;
    }
  return false;
}

bool takeFlag(snvtool::Args& args, const char* name)
{
  for (std::size_t i = 0; i < args.size(); ++i)
    if (args[i] == name)
    {
      args.erase(args.begin() + long(i));
      return true;
    }
  return false;
}

// Accepts a text only when strtod consumes all of it: "6.5" passes, "6.5in" stops at the i and
// fails. On failure value keeps its default.
bool numberText(const std::string& text, double& value)
{
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || end == nullptr || *end != 0)
    return false;
  value = v;
  return true;
}

int render(const snvtool::Args& given)
{
  // Options are erased from this copy as they are recognised, so whatever remains after the set-up
  // is an unknown argument and leads to the usage line.
  snvtool::Args args = given;
  std::string widthText, firstText, pdf, png, pageText, dpiText, algorithmText, spacingText, styleText;
  takeOption(args, "--width", widthText);
  takeOption(args, "--first-width", firstText);
  takeOption(args, "--pdf", pdf);
  takeOption(args, "--png", png);
  takeOption(args, "--page", pageText);
  takeOption(args, "--dpi", dpiText);
  takeOption(args, "--spacing-algorithm", algorithmText);
  takeOption(args, "--instant-spacing", spacingText);
  takeOption(args, "--style", styleText);
  const bool dump = takeFlag(args, "--dump");
  snvtool::RenderAnalysis analysis;
  if (!snvtool::takeRenderAnalysis(args, analysis))
    return 2;
  double width = 6.5, first = -1, dpi = 150, spacing = 0;
  int page = 1, algorithm = 0, style = 0;
  // An empty text means the option was not given, so its default stays in force and is not parsed.
  const bool ok = (widthText.empty() || numberText(widthText, width)) &&
                  (firstText.empty() || numberText(firstText, first)) &&
                  (dpiText.empty() || numberText(dpiText, dpi)) &&
                  (pageText.empty() || snvtool::numberArgument(pageText, page)) &&
                  (algorithmText.empty() || snvtool::numberArgument(algorithmText, algorithm)) &&
                  (spacingText.empty() || numberText(spacingText, spacing)) &&
                  (styleText.empty() || snvtool::numberArgument(styleText, style));
  // Declared before the score and the pages so that the framework is still initialised while they
  // are painted and destroyed; writePagePNG relies on it.
  const juce::ScopedJuceInitialiser_GUI framework;
  // A bad number skips the loading. With null music, ok then tells the two cases apart: exit code
  // 1 for a score that did not load, 2 for a wrong command line.
  std::unique_ptr<menc::Music> music = ok ? snvtool::loadEngravingScore(args) : nullptr;
  if (!ok)
    std::cerr << "Error: a number option is not a number\n";
  if (music == nullptr)
    return ok ? 1 : 2;
  snvtool::EngravingSetup setup;
  if (!snvtool::setUpEngraving(args, std::move(music), setup) || !args.empty())
  {
    std::cerr << "usage: snvtool render FILE.mgf|--example NAME [--resources DIR] [--width 6.5] [--first-width IN] "
                 "[--pdf OUT.pdf] [--png OUT.png] [--page N] [--dpi 150] [--dump] [--spacing-algorithm N] "
                 "[--instant-spacing F] [--beam-style N] [--style N] [--analyze N] [--cad64-as-v] [--neapolitan-as-n] [--show-marking K] [--markup-flags G,C,A,S]\n";
    return 2;
  }
  // The -1 default stands for "not given"; the first system is then as wide as the others.
  if (first < 0)
    first = width;
  modern::Piece& piece = *setup.piece;
  modern::House& house = *piece.house;
  // House settings from the command line go in after the set-up and before the layout that reads
  // them. The texts are tested, not the numbers, so that an explicit 0 still overrides the house's
  // value.
  if (!algorithmText.empty())
    house.musicSpacingAlgorithm = algorithm;
  if (!spacingText.empty())
    house.instantSpacing = float(spacing);
  if (!styleText.empty())
    house.theoryLineDisplayStyle = prim::int16(style);
  snvtool::prepareRenderAnalysis(piece, analysis, !styleText.empty());

  prim::List<modern::System> systems;
  juce::Array<juce::Array<int>> ranges;
  juce::Array<float> widths;
  piece.restamp = true;
  // The 0.1 inch taken off is the left inset at which Page::Paint draws a system, so a width of
  // 6.5 leaves 6.4 for the music.
  piece.layOutAutomatically(systems, ranges, widths, first - 0.1, width - 0.1);

  // Regions on pages.
  const double s = house.SpaceHeight;
  // The portfolio below holds plain pointers to these pages, so this vector keeps ownership until
  // the files are written.
  std::vector<std::unique_ptr<Page>> pages;
  double used = 0;
  for (prim::count i = 0; i < systems.size(); ++i)
  {
    modern::System& system = systems[i];
    // A system without a box or staves takes no room on a page, though the summary line still
    // counts it.
    if (system.box.IsEmpty() || system.staffHeights.n() == 0)
      continue;
    double w = system.box.Width() * s + 0.2 + 0.1;
    w = std::min(w, i == 0 ? first : width);
    const double top = system.staffHeights[0] + house.systemTopPadding + system.topSymbolsRaise;
    // The bottom lies 4.5 spaces below the last staff's height, plus the gap to the next system
    // unless this is the last one. With that staff at -10 and a systemDistance of 6, bottom is
    // -20.5, or -14.5 for the last system.
    const double bottom =
        system.staffHeights.fromEnd(0) - 4.5 - (i == systems.size() - 1 ? 0.0 : house.systemDistance);
    const double height = (top - bottom) * s;
    // 9.0 is the 11-inch page less its two margins. With 5.0 used, a system of 4.5 would reach 9.5
    // and opens a new page. The test on used keeps a system taller than 9 inches on the fresh page
    // it already has instead of leaving that one blank.
    if (pages.empty() || (used + height > 9.0 && used > 0))
    {
      pages.push_back(std::make_unique<Page>(s));
      used = 0;
    }
    // The top margin ends at y = 10 and regions stack downwards: a first system 3 inches high gets
    // y = 7, and a second of 2 inches gets y = 5. Since bottom is measured from the system's
    // origin, -bottom * s lifts the origin by that distance.
    pages.back()->regions.push_back({&system, 1.0, 10.0 - used - height, w, height, -bottom * s});
    used += height;
  }

  std::string text = "systems " + std::to_string(systems.size()) + ", pages " + std::to_string(pages.size());
  if (dump)
    for (prim::count i = 0; i < systems.size(); ++i)
    {
      using snvtool::shortestNumber;
      const modern::System& system = systems[i];
      text += "\nsystem " + std::to_string(i) + ": range";
      if (i < ranges.size())
        for (int v : ranges.getReference(int(i)))
          text += " " + std::to_string(v);
      text += ", width " + shortestNumber(i < widths.size() ? widths[int(i)] : 0.0f);
      text += ", right " + shortestNumber(system.naturalRight) + ", height " + shortestNumber(system.height) + ", box";
      if (system.box.IsEmpty())
        text += " empty";
      else
        for (double v : {system.box.Left(), system.box.Bottom(), system.box.Right(), system.box.Top()})
          text += " " + shortestNumber(v);
      text += "\n  staff heights";
      for (double h : system.staffHeights)
        text += " " + shortestNumber(h);
      text += "\n  staff lines";
      for (prim::byte u : system.staffUsed)
        text += " " + std::to_string(int(u));
      for (prim::count j = 0; j < system.instants.size(); ++j)
      {
        text += "\n  instant " + std::to_string(j) + ": flags";
        for (prim::int64 f : system.instants[j].flags)
          text += " " + std::to_string(f);
        text += ", x " + shortestNumber(system.positions[j]);
      }
      for (const std::string& part : system.parts)
        text += "\n  " + part;
      // Each fermata's side and how far it stays from its chords' outline.
      for (prim::count j = 0; j < system.instants.size(); ++j)
        for (const auto& slot : system.instants[j].stamps)
          if (const modern::Stamp* stamp = slot.get())
            for (const modern::FermataFigure& f : modern::measureFermatas(*stamp, piece.musicTypeface))
            {
              // A clearance that is not finite has no distance to print and stays "none".
              char clearance[32] = "none";
              if (std::isfinite(f.clearance))
                std::snprintf(clearance, sizeof clearance, "%.3f",
                              std::abs(f.clearance) < 0.0005 ? 0.0 : f.clearance); // no "-0.000"
              text += "\n  fermata row " + std::to_string(stamp->staffRow()) + " instant " + std::to_string(j) +
                      (f.above ? " above" : " below") + " clearance " + clearance;
            }
    }
  if (dump)
    text += snvtool::dumpTheoryLine(piece);
  prim::console.Line(text.c_str());
  prim::console << "\n";

  lumo::Portfolio portfolio;
  for (auto& p : pages)
    portfolio.canvases.append(p.get());
  if (!pdf.empty() && !snvtool::writePortfolioPDF(portfolio, pdf))
    return 1;
  if (!png.empty())
  {
    // With no system placed there is still a PNG to write: a blank letter page, whatever page
    // number was asked for.
    if (pages.empty())
    {
      Page blank(s);
      lumo::Portfolio one;
      one.canvases.append(&blank);
      return snvtool::writePagePNG(one, 0, dpi, png) ? 0 : 1;
    }
    // The page option counts from 1 and writePagePNG from 0. At the upper limit of 1200 a letter
    // page is already 10200 by 13200 pixels; the negated form of the range test also refuses a
    // NaN.
    if (!(dpi > 0 && dpi <= 1200) || !snvtool::writePagePNG(portfolio, page - 1, dpi, png))
      return 1;
  }
  return 0;
}
} // namespace

SNVTOOL_COMMAND("render",
                "FILE.mgf|--example NAME [--resources DIR] [--width 6.5] [--first-width IN] [--pdf OUT.pdf] "
                "[--png OUT.png] [--page N] [--dpi 150] [--dump] [--spacing-algorithm N] [--instant-spacing F] "
                "[--beam-style N] [--style N] [--analyze N] [--cad64-as-v] [--neapolitan-as-n] [--show-marking K] [--markup-flags G,C,A,S]  lay a score out in systems on pages",
                render);
