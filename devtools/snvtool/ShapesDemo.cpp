// snvtool shapes-demo OUT.png: draws the shape builders' outlines through a
// painter that renders into a framework image (no display needed) and writes
// the image as PNG. Rows, top to bottom: thick lines (no caps, both caps,
// start cap only, end cap only, slanted with both caps); a box outline and a
// circle with a reverse-wound hole; notes with stems up and down (joined and
// separate), a hollow note and a whole note.
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "devtools/snvtool/RasterPainter.h"
#include "primitives/Painter.h"
#include "primitives/Shapes.h"
#include "primitives/String.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
using prim::Complex;
using prim::planar::Affine;

class DemoPage : public lumo::Canvas
{
public:
  DemoPage() { dimensions = prim::planar::Vector(8.0, 5.0); }

  void Paint(lumo::Painter& painter, lumo::Portfolio&) override
  {
    const double pi = 3.14159265358979323846;
    painter.SetFill(lumo::Colors::black);

    // Thick lines, 0.2 inch thick and 1.2 inch long.
    lumo::Path lines;
    const bool caps[4][2] = {{false, false}, {true, true}, {true, false}, {false, true}};
    for (int i = 0; i < 4; ++i)
      lumo::AddThickLine(lines, Complex<double>(0.4 + 1.5 * i, 4.4), Complex<double>(1.6 + 1.5 * i, 4.4), true,
                         caps[i][0], caps[i][1], 0.2, 1.0);
    lumo::AddThickLine(lines, Complex<double>(6.4, 3.9), Complex<double>(7.5, 4.6), false, true, true, 0.2, 0.6);
    painter.Draw(lines);

    // A box outline, and a circle with a smaller clockwise circle inside it
    // off centre, which the nonzero rule leaves unfilled.
    lumo::Path outline;
    lumo::AddBoxOutline(outline, prim::planar::Box(0.5, 2.4, 2.5, 3.6), 0.08);
    painter.Draw(outline);
    lumo::Path ring;
    lumo::Shapes::AddCircle(ring, Complex<double>(4.0, 3.0), true, 1.2);
    lumo::Shapes::AddCircle(ring, Complex<double>(4.15, 3.05), false, 0.6);
    painter.Draw(ring);

    // A box drawn under a scaling transform, stroked, to show the stack.
    lumo::Path square;
    square.AddBox(prim::planar::Box(0.0, 0.0, 1.0, 1.0), true);
    painter.SetStroke(lumo::Colors::dodgerblue, 0.04);
    painter.Transform(Affine::Translate(prim::planar::Vector(5.6, 2.4)));
    painter.Draw(square, Affine::Scale(1.2));
    painter.Revert(1);

    // Notes: size 0.4 inch, stem 3.5 notehead heights, tilted by 20 degrees.
    painter.SetFill(lumo::Colors::black);
    const double size = 0.4, stem = 3.5, tilt = 20.0 * pi / 180.0, aspect = 1.4;
    const double stemThickness = 0.1, capRatio = 0.8, holeSize = 0.48, holeAngle = 0.4 * pi / 2.0;
    lumo::Path notes;
    lumo::Shapes::AddNote(notes, Complex<double>(0.8, 0.6), true, nullptr, false, size, stem, tilt, aspect,
                          stemThickness, capRatio, holeSize, holeAngle);
    lumo::Shapes::AddNote(notes, Complex<double>(1.8, 1.8), true, nullptr, false, size, -stem, tilt, aspect,
                          stemThickness, capRatio, holeSize, holeAngle);
    lumo::Shapes::AddNote(notes, Complex<double>(2.8, 0.6), false, nullptr, false, size, stem, tilt, aspect,
                          stemThickness, capRatio, holeSize, holeAngle);
    lumo::Shapes::AddNote(notes, Complex<double>(3.8, 1.8), false, nullptr, false, size, -stem, tilt, aspect,
                          stemThickness, capRatio, holeSize, holeAngle);
    lumo::Shapes::AddHollowNote(notes, Complex<double>(4.8, 0.6), true, nullptr, size, stem, tilt, aspect,
                                stemThickness, capRatio, holeSize, holeAngle);
    lumo::Shapes::AddNote(notes, Complex<double>(5.8, 1.0), false, nullptr, true, size, 0.0, tilt, aspect,
                          stemThickness, capRatio, holeSize, holeAngle);
    lumo::Shapes::AddWholeNote(notes, Complex<double>(7.0, 1.0), 1.0, 1.7, 0.55, 3.0 * pi / 4.0);
    painter.Draw(notes);
  }
};

int shapesDemo(const snvtool::Args& args)
{
  if (args.size() != 1)
  {
    std::cerr << "usage: snvtool shapes-demo OUT.png\n";
    return 2;
  }
  // The software renderer keeps font caches that only the framework's
  // shutdown releases.
  const juce::ScopedJuceInitialiser_GUI framework;
  DemoPage page;
  lumo::Portfolio portfolio;
  portfolio.canvases.append(&page);

  return snvtool::writePagePNG(portfolio, 0, 100.0, args[0]) ? 0 : 1;
}
} // namespace

SNVTOOL_COMMAND("shapes-demo", "OUT.png  draw the shape builders' outlines into a PNG image", shapesDemo);
