#pragma once
// The screen painter: draws one page of the workspace through the
// framework's 2-D graphics into the document's Content. Paths and images
// arrive in page inches; each is culled by its bounding box against the
// Content before anything is set, then mapped to Content pixels (y down).
#include "primitives/Painter.h"
#include "primitives/PainterImages.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumo::painters
{
class JUCE : public Painter
{
public:
  using Image = JUCEImage;

  // What painting one page needs.
  class Properties : public Painter::Properties
  {
  public:
    juce::Graphics* graphics = nullptr;
    juce::Component* component = nullptr;
    prim::int64 pageIndex = -1;
    prim::planar::Vector pageDimensions;
    // The part of the page inside the component, relative to the page's
    // position; the page's pixel box in the workspace.
    prim::planar::IntBox visibleArea;
    prim::planar::IntBox pageBox;
  };

  // Paints the canvas of the properties' page index.
  void Paint(Portfolio& portfolio, Painter::Properties* properties) override;
  // Fills, then strokes, in the state's colours.
  void Draw(const Path& path, const prim::planar::Affine& affine = prim::planar::Affine()) override;
  // The screen image with the identifier stretched over the box from the
  // origin to the size, upright.
  void Draw(const ResourceId& id, prim::planar::Vector size) override;

  // Page inches after the transform and the stack to Content pixels, y down.
  juce::AffineTransform toJuceTransform(const prim::planar::Affine& affine) const;
  // Whether the box mapped by the transform meets the Content.
  bool isVisible(const prim::planar::Box& box, const juce::AffineTransform& transform) const;
  bool isReady() const { return properties != nullptr && portfolio != nullptr; }
  // The first screen image of the portfolio with the identifier, or none.
  Image* findImage(const ResourceId& id) const;

private:
  Properties* properties = nullptr;
  Portfolio* portfolio = nullptr;
};
} // namespace lumo::painters

// The painter properties when they are the screen painter's, else none.
lumo::painters::JUCE::Properties* asJuceProperties(lumo::Painter::Properties* properties);
