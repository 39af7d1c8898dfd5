/*
 * Draws one page's canvas into a JUCE graphics context. Paint holds the portfolio and properties
 * for the length of the call, and both Draw overloads return early without them. Each Draw maps to
 * pixels through toJuceTransform and drops what isVisible finds outside the component before it
 * draws.
 */
#include "document/ScreenPainter.h"

#include "primitives/Math.h"

#include <cmath>

namespace lumo::painters
{
namespace
{
// A colour channel of 0 to 1 times 255, truncated toward zero, its low 8
// bits.
juce::uint8 channel(float value)
{
  // For example, 0.5 becomes 127.5 and then 127.
  return juce::uint8(prim::Truncate(double(value) * 255.0) & 0xff);
}

juce::Colour colourOf(const Color& c)
{
  return juce::Colour(channel(c.red), channel(c.green), channel(c.blue), c.alpha);
}
} // namespace

void JUCE::Paint(Portfolio& painted, Painter::Properties* given)
{
  portfolio = &painted;
  properties = asJuceProperties(given);
  if (properties != nullptr)
  {
    const prim::int64 index = properties->pageIndex;
    if (index >= 0 && index < painted.canvases.size() && painted.canvases[index] != nullptr)
      PaintCanvas(*painted.canvases[index], painted, index);
  }
  // Both pointers are borrowed for this call alone; clearing them makes isReady false, so a later
  // Draw does nothing.
  properties = nullptr;
  portfolio = nullptr;
}

juce::AffineTransform JUCE::toJuceTransform(const prim::planar::Affine& affine) const
{
  const prim::planar::Affine m = GetTransform() * affine;
  juce::AffineTransform j(float(m.a), float(m.c), float(m.e), float(m.b), float(m.d), float(m.f));
  // Without a page width there is no scale to compute, so the result stays in page units.
  if (properties == nullptr || properties->pageDimensions.x == 0)
    return j;
  const prim::planar::IntBox& box = properties->pageBox;
  const double s = double(box.Right() - box.Left()) / properties->pageDimensions.x;
  const double componentHeight = properties->component != nullptr ? properties->component->getHeight() : 0;
  // The page's top edge moves to zero, then the negative y scale turns the axis downward. With a
  // box 816 pixels wide for 8.5 by 11 inches, s is 96; in a component 1100 high with box top 1080,
  // y = 11 lands at pixel 20 and y = 0 at 1076.
  return j.translated(0.0f, float(-properties->pageDimensions.y))
      .scaled(float(s), float(-s))
      .translated(float(box.Left()), float(componentHeight - double(box.Top())));
}

bool JUCE::isVisible(const prim::planar::Box& box, const juce::AffineTransform& transform) const
{
  if (box.IsEmpty() || properties == nullptr || properties->component == nullptr)
    return false;
  float x0 = float(box.a.x), y0 = float(box.a.y), x1 = float(box.b.x), y1 = float(box.b.y);
  transform.transformPoint(x0, y0);
  transform.transformPoint(x1, y1);
  const double width = properties->component->getWidth(), height = properties->component->getHeight();
  // The y flip swaps which corner is upper, so min and max sort them again before clipping.
  const double left = std::max(double(std::min(x0, x1)), 0.0), right = std::min(double(std::max(x0, x1)), width);
  const double top = std::max(double(std::min(y0, y1)), 0.0), bottom = std::min(double(std::max(y0, y1)), height);
  return left <= right && top <= bottom;
}

JUCE::Image* JUCE::findImage(const ResourceId& id) const
{
  return portfolio != nullptr ? portfolio->FindImage<Image>(id) : nullptr;
}

void JUCE::Draw(const Path& path, const prim::planar::Affine& affine)
{
  if (!isReady() || properties->graphics == nullptr)
    return;
  const juce::AffineTransform j = toJuceTransform(affine);
  if (!isVisible(path.Bounds(), j))
    return;
  juce::Graphics& g = *properties->graphics;
  if (state.fillColor.alpha > 0)
  {
    g.setColour(colourOf(state.fillColor));
    g.fillPath(path.getJucePath(), j);
  }
  if (state.strokeColor.alpha > 0)
  {
    g.setColour(colourOf(state.strokeColor));
    // JUCE transforms the path before stroking it, so the line width must be scaled here as well.
    const double scale = std::hypot(double(j.mat00), double(j.mat01));
    g.strokePath(path.getJucePath(), juce::PathStrokeType(float(state.lineWidth * scale / std::sqrt(2.0))), j);
  }
}

void JUCE::Draw(const ResourceId& id, prim::planar::Vector size)
{
  if (!isReady() || properties->graphics == nullptr)
    return;
  Image* image = findImage(id);
  if (image == nullptr || image->image == nullptr)
    return;
  const prim::planar::IntVector pixels = image->Size();
  if (pixels.x == 0 || pixels.y == 0)
    return;
  // Pixel rows count downward: for 200 by 100 pixels at size 2 by 1, row 0 maps to y = 1 and row
  // 100 to y = 0.
  const prim::planar::Affine m = prim::planar::Affine::Translate({0, size.y}) *
                                 prim::planar::Affine::Scale(prim::Complex<double>(size.x / double(pixels.x),
                                                                                   -size.y / double(pixels.y)));
  if (!isVisible(prim::planar::Box(0, 0, size.x, size.y), toJuceTransform(prim::planar::Affine())))
    return;
  properties->graphics->drawImageTransformed(*image->image, toJuceTransform(m), false);
}
} // namespace lumo::painters

lumo::painters::JUCE::Properties* asJuceProperties(lumo::Painter::Properties* properties)
{
  // Null for another painter's properties, in which case Paint draws nothing.
  return dynamic_cast<lumo::painters::JUCE::Properties*>(properties);
}
