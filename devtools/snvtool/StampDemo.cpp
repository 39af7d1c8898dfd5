// snvtool stamp-demo OUT.png [--pdf OUT.pdf]: paints a few stamps through
// the raster painter (and the PDF painter): filled and stroked graphics, a
// glyph graphic, a selected graphic drawn in the selection colour on top of
// its neighbour, and a brace joining two staves.
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "devtools/snvtool/RasterPainter.h"
#include "engraving/Stamp.h"
#include "primitives/Shapes.h"
#include "primitives/Typeface.h"

#include <iostream>

namespace
{
using prim::planar::Affine;
using prim::planar::Box;
using prim::planar::Vector;

class DemoPage : public lumo::Canvas
{
public:
  DemoPage()
  {
    dimensions = Vector(8.0, 5.0);
    // A glyph of its own: a diamond, as a typeface would hold it.
    glyph.Add(lumo::Instruction(Vector(0, -1), true));
    glyph.Add(lumo::Instruction(Vector(1, 0), false));
    glyph.Add(lumo::Instruction(Vector(0, 1), false));
    glyph.Add(lumo::Instruction(Vector(-1, 0), false));
    glyph.Add(lumo::Instruction());

    // Two staves' worth of graphics, in staff spaces.
    for (int s = 0; s < 2; ++s)
    {
      modern::Stamp& stamp = stamps[s];
      stamp.placement = Affine::Translate(Vector(8, 30 - 14 * s));
      modern::StampGraphic* filled = stamp.addGraphic();
      lumo::Shapes::AddCircle(filled->outline, Vector(0, 0), true, 2.0);
      filled->color = s == 0 ? lumo::Colors::black : lumo::Colors::cornflowerblue;
      modern::StampGraphic* stroked = stamp.addGraphic();
      stroked->outline.AddBox(Box(3, -2, 9, 2), true);
      stroked->strokeWidth = 0.2;
      stroked->color = lumo::Colors::darkmagenta;
      modern::StampGraphic* glyphed = stamp.addGraphic();
      glyphed->glyph = &glyph;
      glyphed->transform = Affine::Translate(Vector(14, 0)) * Affine::Scale(2.0);
      // The selected graphic overlaps its neighbour and is painted last.
      modern::StampGraphic* selected = stamp.addGraphic();
      selected->outline.AddBox(Box(16, -1, 22, 1), true);
      selected->selectionKey = 1;
      selected->highlight(1, false, lumo::Colors::mediumseagreen);
      modern::StampGraphic* neighbour = stamp.addGraphic();
      neighbour->outline.AddBox(Box(19, -3, 21, 3), true);
      neighbour->color = lumo::Colors::gold;
      modern::StampGraphic* overlay = stamp.addOverlay();
      lumo::AddThickLine(overlay->outline, Vector(24, -2), Vector(40, 2), true, true, true, 0.5, 1.0);
      overlay->color = lumo::Colors::orangered;
    }
  }

  void Paint(lumo::Painter& painter, lumo::Portfolio&) override
  {
    // 0.1 inch per staff space.
    painter.Transform(Affine::Scale(0.1));
    lumo::Path staffLines;
    for (int s = 0; s < 2; ++s)
      for (int k = -2; k <= 2; ++k)
        staffLines.AddBox(Box(4, 30 - 14 * s + k - 0.05, 60, 30 - 14 * s + k + 0.05), true);
    painter.SetFill(lumo::Colors::black);
    painter.Draw(staffLines);
    for (modern::Stamp& stamp : stamps)
      stamp.paint(painter, 1);
    lumo::Path brace;
    modern::addBrace(brace, Vector(2, (30 + 16) / 2.0), 30 - 16 + 3, 0.1);
    painter.SetFill(lumo::Colors::black);
    painter.Draw(brace);
    painter.Revert(1);
  }

  lumo::Typeface::Glyph glyph;
  modern::Stamp stamps[2];
};

int stampDemo(const snvtool::Args& args)
{
  std::string png, pdf;
  for (std::size_t i = 0; i < args.size(); ++i)
  {
    if (args[i] == "--pdf" && i + 1 < args.size())
      pdf = args[++i];
    else if (png.empty())
      png = args[i];
    else
      png.clear(), i = args.size();
  }
  if (png.empty())
  {
    std::cerr << "usage: snvtool stamp-demo OUT.png [--pdf OUT.pdf]\n";
    return 2;
  }
  const juce::ScopedJuceInitialiser_GUI framework;
  DemoPage page;
  lumo::Portfolio portfolio;
  portfolio.canvases.append(&page);
  if (!snvtool::writePagePNG(portfolio, 0, 100.0, png))
    return 1;
  if (!pdf.empty() && !snvtool::writePortfolioPDF(portfolio, pdf))
    return 1;
  return 0;
}
} // namespace

SNVTOOL_COMMAND("stamp-demo", "OUT.png [--pdf OUT.pdf]  paint a few stamps into a PNG image (and a PDF)", stampDemo);
