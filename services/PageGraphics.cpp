/*
 * Turns page coordinates, with y growing upward, into the component's and hands each shape to the
 * framework's context. Points are mirrored as H - y, boxes as H - y - height because the framework
 * wants their top-left corner, and caller's paths through one transform. Circles go through the
 * ellipse methods, and the icon methods first build a path from the table. Colour and opacity live
 * in the context, so they are set before the shape is drawn.
 */
#include "services/PageGraphics.h"

#include "services/Icons.h"

namespace
{
juce::uint8 clippedChannel(double v)
{
  // Clipped before the cast, since a double outside the byte's range has no defined conversion;
  // 0.5 gives 127, and 255 needs a full 1.0.
  return juce::uint8(juce::jlimit(0.0, 1.0, v) * 255.0);
}
} // namespace

// The cast to float picks the framework's constructor that takes alpha as a fraction, not as a
// byte.
ClippedColour::ClippedColour(double red, double green, double blue, double alpha)
    : colour(clippedChannel(red), clippedChannel(green), clippedChannel(blue), float(alpha))
{
}

prim::Complex<double> PageGraphics::toScreen(prim::Complex<double>& point) const
{
  // Changes the caller's point, so a second call on the same point undoes the first: H - (H - y) =
  // y.
  point.y = height() - point.y;
  return point;
}

prim::planar::IntVector PageGraphics::toScreen(prim::planar::IntVector& point) const
{
  point.y = height() - point.y;
  return point;
}

juce::AffineTransform PageGraphics::upright() const
{
  // The shift comes before the flip: with H = 100, y = 30 becomes -70, then 70.
  return juce::AffineTransform::translation(0.0f, -float(height())).scaled(1.0f, -1.0f);
}

void PageGraphics::setOpacity(double opacity, double factor)
{
  graphics->setOpacity(float(opacity * factor));
}

void PageGraphics::setGradient(juce::Colour colour1, juce::Colour colour2, prim::Complex<double> point1,
                               prim::Complex<double> point2)
{
  // The points are this method's own copies, so mirroring them in place does not reach the caller.
  toScreen(point1);
  toScreen(point2);
  graphics->setGradientFill(
      juce::ColourGradient(colour1, float(point1.x), float(point1.y), colour2, float(point2.x), float(point2.y), false));
}

void PageGraphics::fillRect(prim::planar::IntVector position, prim::planar::IntVector size)
{
  // With H = 100, a box at y = 10 of height 20 gets its top at 70.
  graphics->fillRect(int(position.x), int(height() - position.y - size.y), int(size.x), int(size.y));
}

void PageGraphics::drawRect(prim::planar::IntVector position, prim::planar::IntVector size)
{
  graphics->drawRect(int(position.x), int(height() - position.y - size.y), int(size.x), int(size.y), 1);
}

void PageGraphics::fillRoundedRectangle(prim::Complex<double> position, prim::Complex<double> size, double corner)
{
  graphics->fillRoundedRectangle(float(position.x), float(height() - position.y - size.y), float(size.x),
                                 float(size.y), float(corner));
}

void PageGraphics::drawRoundedRectangle(prim::Complex<double> position, prim::Complex<double> size, double corner,
                                        double thickness)
{
  graphics->drawRoundedRectangle(float(position.x), float(height() - position.y - size.y), float(size.x),
                                 float(size.y), float(corner), float(thickness));
}

void PageGraphics::fillEllipse(prim::Complex<double> centre, prim::Complex<double> size)
{
  // The bottom-left corner, still in page coordinates: centre y 30 and height 20 give 20, and with
  // H = 100 a top of 60.
  const prim::Complex<double> corner(centre.x - size.x / 2, centre.y - size.y / 2);
  graphics->fillEllipse(float(corner.x), float(height() - corner.y - size.y), float(size.x), float(size.y));
}

void PageGraphics::drawEllipse(prim::Complex<double> centre, prim::Complex<double> size, double thickness)
{
  const prim::Complex<double> corner(centre.x - size.x / 2, centre.y - size.y / 2);
  graphics->drawEllipse(float(corner.x), float(height() - corner.y - size.y), float(size.x), float(size.y),
                        float(thickness));
}

void PageGraphics::fillCircle(prim::Complex<double> centre, double radius)
{
  fillEllipse(centre, prim::Complex<double>(2 * radius, 2 * radius));
}

void PageGraphics::drawCircle(prim::Complex<double> centre, double radius, double thickness)
{
  drawEllipse(centre, prim::Complex<double>(2 * radius, 2 * radius), thickness);
}

void PageGraphics::fillPath(const juce::Path& path)
{
  // The transform is applied while drawing, so the caller's path stays in page coordinates.
  graphics->fillPath(path, upright());
}

void PageGraphics::strokePath(const juce::Path& path, float thickness)
{
  graphics->strokePath(path, juce::PathStrokeType(thickness), upright());
}

void PageGraphics::fillIcon(IconOutline table, prim::Complex<double> position, double size)
{
  juce::Path path;
  iconToPath(table, path);
  // A size of 20 scales by 0.02, so 500 in the table lands at 10. The table's y already grows
  // downward here, so it is moved but not mirrored.
  const float s = float(size / 1000.0);
  graphics->fillPath(path, juce::AffineTransform::scale(s).translated(float(position.x),
                                                                        float((height() - 1) - position.y - size)));
}

void PageGraphics::appendIcon(IconOutline table, juce::Path& path, prim::Complex<double> offset, double scale)
{
  // A path of its own, so that the transform leaves what the caller's path already holds alone.
  juce::Path icon;
  iconToPath(table, icon);
  const float s = float(scale);
  // The result is in screen coordinates: it must be drawn without upright(), which would mirror it
  // again.
  path.addPath(icon, juce::AffineTransform(s, 0.0f, float(offset.x), 0.0f, -s, float((height() - 1) - offset.y)));
}

void PageGraphics::fillIconAt(IconOutline table, prim::Complex<double> offset, double scale)
{
  juce::Path path;
  appendIcon(table, path, offset, scale);
  graphics->fillPath(path);
}

void PageGraphics::strokeIconAt(IconOutline table, prim::Complex<double> offset, double thickness, double scale)
{
  juce::Path path;
  appendIcon(table, path, offset, scale);
  // The scale is already in the path's points, so the thickness does not grow with it.
  graphics->strokePath(path, juce::PathStrokeType(float(thickness)));
}

void setGraphicsColour(PageGraphics& context, juce::Colour colour, double alphaFactor)
{
  // An alpha of 204 with a factor of 0.5 becomes 0.8 * 0.5 = 0.4.
  context.getGraphics().setColour(juce::Colour(ClippedColour(colour.getRed() / 255.0, colour.getGreen() / 255.0,
                                                colour.getBlue() / 255.0, colour.getAlpha() / 255.0 * alphaFactor)));
}
