#pragma once
// Drawing with the origin at the bottom-left and y growing upward, as pages
// are kept, into the framework's graphics context of a component, whose
// origin is at the top-left with y growing downward. Each operation converts
// its coordinates by the component's height H at the moment of the call. One
// lives for one paint call and keeps no drawing state of its own.
#include "icons/IconOutline.h"
#include "primitives/Planar.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A framework colour from four doubles: red, green and blue clipped to 0..1,
// times 255, truncated; alpha as the framework takes a float alpha. (The
// framework's colour class cannot be derived from, so this one converts.)
class ClippedColour
{
public:
  ClippedColour(double red, double green, double blue, double alpha);
  ClippedColour(const juce::Colour& colour) : colour(colour) {}
  operator juce::Colour() const { return colour; }

private:
  juce::Colour colour;
};

class PageGraphics
{
public:
  PageGraphics(juce::Component& component, juce::Graphics& graphics) : component(&component), graphics(&graphics) {}

  juce::Graphics& getGraphics() const { return *graphics; }
  juce::Component& getComponent() const { return *component; }

  // Replaces the point by (x, H - y) and returns a copy of the result.
  prim::Complex<double> toScreen(prim::Complex<double>& point) const;
  prim::planar::IntVector toScreen(prim::planar::IntVector& point) const;

  void setOpacity(double opacity, double factor);
  void setGradient(juce::Colour colour1, juce::Colour colour2, prim::Complex<double> point1,
                   prim::Complex<double> point2);

  // Rectangles by their bottom-left corner and size.
  void fillRect(prim::planar::IntVector position, prim::planar::IntVector size);
  void drawRect(prim::planar::IntVector position, prim::planar::IntVector size);
  void fillRoundedRectangle(prim::Complex<double> position, prim::Complex<double> size, double corner);
  void drawRoundedRectangle(prim::Complex<double> position, prim::Complex<double> size, double corner,
                            double thickness);
  // Ellipses by their centre and size, circles by their centre and radius.
  void fillEllipse(prim::Complex<double> centre, prim::Complex<double> size);
  void drawEllipse(prim::Complex<double> centre, prim::Complex<double> size, double thickness);
  void fillCircle(prim::Complex<double> centre, double radius);
  void drawCircle(prim::Complex<double> centre, double radius, double thickness);

  // Paths in upright coordinates, drawn through y -> H - y.
  void fillPath(const juce::Path& path);
  void strokePath(const juce::Path& path, float thickness);

  // The table upright in a size x size square whose lower-left corner is
  // at the position (one pixel higher).
  void fillIcon(IconOutline table, prim::Complex<double> position, double size);
  // Appends the table mirrored, its y read as upward: (x s + ox, H - 1 - (y s + oy)).
  void appendIcon(IconOutline table, juce::Path& path, prim::Complex<double> offset, double scale);
  void fillIconAt(IconOutline table, prim::Complex<double> offset, double scale);
  void strokeIconAt(IconOutline table, prim::Complex<double> offset, double thickness, double scale);

private:
  int height() const { return component->getHeight(); }
  juce::AffineTransform upright() const;

  juce::Component* component;
  juce::Graphics* graphics;
};

// Sets the context's colour to the colour with its alpha multiplied by the factor.
void setGraphicsColour(PageGraphics& context, juce::Colour colour, double alphaFactor);
