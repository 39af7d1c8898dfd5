#pragma once
// The one drawing interface of the system. A painter is handed a portfolio
// (an ordered set of pages with the images they use) and properties of its own
// kind; it asks each page to paint itself back onto the painter. While a page
// paints, the painter keeps a drawing state and a stack of transforms.
//
// Drawing coordinates are inches with the origin at the bottom-left corner of
// the page and y growing upwards. The current transform composes the stack:
// the most recently pushed transform acts first on a drawing coordinate, as
// nested PDF "cm" operators do. Every Transform is closed by one unit of Revert.
#include "primitives/ResourceId.h"
#include "primitives/Color.h"
#include "primitives/Planar.h"
#include "primitives/List.h"
#include "primitives/Array.h"
#include "primitives/Path.h"

#include <typeinfo>

namespace lumo
{
class Canvas;
class Portfolio;

// The identity of a painter resource: the identifier of the document
// resource it stands for.
struct Resource
{
  explicit Resource(const ResourceId& identifier) : id(identifier) {}
  ResourceId id;
};

// A bitmap image usable by a painter.
class Image : public Resource
{
public:
  using Resource::Resource;
  virtual ~Image() = default;
  // Width and height in pixels; (0, 0) when the image holds no pixels.
  virtual prim::planar::IntVector Size() const = 0;
};

class Painter
{
public:
  struct State
  {
    Color strokeColor = Colors::transparent;
    Color fillColor = Colors::transparent;
    double lineWidth = 0.0;
  };

  // Base of the properties each painter kind takes; a painter accepts only
  // its own subclass.
  class Properties
  {
  public:
    virtual ~Properties() = default;
  };

  Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Paints the portfolio with painter-specific properties.
  virtual void Paint(Portfolio& portfolio, Properties* properties) = 0;
  virtual void SetState(const State& newState);
  // Warns on the console when the transform stack is not back to its one
  // initial entry, that is when some Transform was not reverted.
  virtual ~Painter();
  // Pushes a transform; it acts on drawing coordinates before those pushed
  // earlier.
  virtual void Transform(const prim::planar::Affine& affine);
  // Pops count transforms (none for a count of 0 or below).
  virtual void Revert(prim::int64 count = 1);
  // Pushes a translation by the offset.
  void Translate(prim::planar::Vector offset) { Transform(prim::planar::Affine::Translate(offset)); }
  // Pushes a uniform scale about the origin.
  void Scale(double factor) { Transform(prim::planar::Affine::Scale(factor)); }
  // Draws the path in the coordinates of the affine taken inside the current
  // transform.
  virtual void Draw(const Path& path, const prim::planar::Affine& affine = prim::planar::Affine()) = 0;
  // Draws the image resource with that identifier into the box from the
  // origin to the size, its top edge at y = size.y. The base draws nothing.
  virtual void Draw(const ResourceId& id, prim::planar::Vector size);

  // A state with only a fill colour (no stroke).
  void SetFill(Color color);
  // A state with only a stroke colour and width (no fill).
  void SetStroke(Color color, double width);

  prim::int64 GetPageIndex() const { return pageIndex; }
  prim::planar::Affine GetTransform() const { return currentTransform; }

protected:
  // Paints one canvas of the portfolio: the page index is set around the
  // canvas's own Paint call.
  void PaintCanvas(Canvas& canvas, Portfolio& portfolio, prim::int64 index);

  prim::int64 pageIndex = -1;
  State state;
  prim::planar::Affine currentTransform;
  prim::List<prim::planar::Affine> transformStack;

private:
  void ComputeTransform();
};

// One page: its size in inches, and the drawing of its content through a
// painter, which tells the page by its page index which page it is.
class Canvas
{
public:
  virtual ~Canvas() = default;
  virtual void Paint(Painter& painter, Portfolio& portfolio) = 0;

  prim::planar::Vector dimensions;
};

// An ordered set of pages with the painter images they use. It owns neither
// the pages nor the images.
class Portfolio
{
public:
  virtual ~Portfolio() = default;

  // The first image with that identifier whose class is exactly T (each
  // painter kind looks for its own), or null.
  template <class T>
  T* FindImage(const ResourceId& id) const
  {
    for (Image* image : images)
      if (image != nullptr && image->id == id && typeid(*image) == typeid(T))
        return static_cast<T*>(image);
    return nullptr;
  }

  prim::List<Canvas*> canvases;
  prim::Array<Image*> images;
};
} // namespace lumo
