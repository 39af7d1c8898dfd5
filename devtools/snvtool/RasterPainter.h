#pragma once
// snvtool's raster painter: draws a portfolio's pages into framework images
// (no display needed), for the demo and rendering commands that write PNG.
#include "primitives/Painter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace snvtool
{
// Renders drawing coordinates (inches, y up) into a framework image at a
// fixed resolution, filling with the fill colour and stroking with the
// stroke colour of the current state.
class RasterPainter : public lumo::Painter
{
public:
  class Properties : public lumo::Painter::Properties
  {
  public:
    juce::Image* target = nullptr;
    double pixelsPerInch = 100.0;
  };

  void Paint(lumo::Portfolio& portfolio, lumo::Painter::Properties* properties) override
  {
    auto* own = dynamic_cast<Properties*>(properties);
    if (own == nullptr || own->target == nullptr)
      return;
    target = own;
    for (prim::int64 i = 0; i < portfolio.canvases.size(); ++i)
      if (lumo::Canvas* canvas = portfolio.canvases[i])
      {
        pageHeight = canvas->dimensions.y;
        PaintCanvas(*canvas, portfolio, i);
      }
    target = nullptr;
  }

  void Draw(const lumo::Path& path, const prim::planar::Affine& affine) override
  {
    if (target == nullptr)
      return;
    Transform(affine);
    const prim::planar::Affine t = GetTransform();
    const double s = target->pixelsPerInch;
    const juce::AffineTransform toPixels =
        juce::AffineTransform(float(t.a), float(t.c), float(t.e), float(t.b), float(t.d), float(t.f))
            .followedBy(juce::AffineTransform(float(s), 0.0f, 0.0f, 0.0f, float(-s), float(pageHeight * s)));
    juce::Graphics g(*target->target);
    if (state.fillColor.alpha > 0.0f)
    {
      g.setColour(colour(state.fillColor));
      g.fillPath(path.getJucePath(), toPixels);
    }
    if (state.strokeColor.alpha > 0.0f && state.lineWidth > 0.0)
    {
      // The width is in drawing units, so the outline is stroked before the
      // transform to pixels is applied, as a PDF viewer does.
      juce::Path stroked;
      juce::PathStrokeType(float(state.lineWidth)).createStrokedPath(stroked, path.getJucePath());
      g.setColour(colour(state.strokeColor));
      g.fillPath(stroked, toPixels);
    }
    Revert(1);
  }

private:
  static juce::Colour colour(const lumo::Color& c) { return juce::Colour::fromFloatRGBA(c.red, c.green, c.blue, c.alpha); }

  Properties* target = nullptr;
  double pageHeight = 0.0;
};


// Paints one page of the portfolio onto white at the resolution and writes it
// as PNG (through a temporary file beside the target); false after an
// "Error: cannot write PATH" line. The caller keeps the framework initialised
// (juce::ScopedJuceInitialiser_GUI) while it runs.
bool writePagePNG(lumo::Portfolio& portfolio, prim::int64 page, double pixelsPerInch, const std::string& path);

// Writes the image as PNG through a temporary file beside the target; false
// after an "Error: cannot write PATH" line.
bool writeImagePNG(const juce::Image& image, const std::string& path);

// Writes every page of the portfolio as one PDF file; false when the PDF
// painter could not write it (it prints why).
bool writePortfolioPDF(lumo::Portfolio& portfolio, const std::string& path);
} // namespace snvtool
