#pragma once
// A piece of a flow object as one layout cut it: its size and, once placed,
// its bottom-left corner on a page, in inches with y upward. Sizes and
// positions are kept on a grid of 1/1024 inch.
#include "services/DocumentHandler.h"
#include "primitives/Color.h"
#include "primitives/Planar.h"

#include <vector>

class Document;

namespace lumo
{
class Painter;
}

// The coordinate rounded up to the layout grid: ceil(1024 c) / 1024, the
// ceiling taken as a 64-bit integer (NaN and huge values stay bounded).
double ceilToLayoutGrid(double c);

// One piece of an object taller than a page, from its bottom to its top in
// the object's own heights.
struct FlowPiece
{
  double bottom;
  double top;
};

// Cuts an object of the height into as few pieces as fill the space left on
// the current page and then whole pages, each cut made at one of the places
// (heights between the object's rows or lines, in any order); a stretch
// between two neighbouring places taller than a page is a piece alone. The
// pieces come from the top down. An object no taller than a page is one
// piece: the flow moves it whole to the next page when it does not fit the
// current one.
std::vector<FlowPiece> cutIntoPages(double height, std::vector<double> places, double spaceLeft, double pageHeight);

class FlowRegion : public DocumentHandler
{
public:
  explicit FlowRegion(Document& document);
  virtual ~FlowRegion() = default;
  FlowRegion(const FlowRegion&) = delete;
  FlowRegion& operator=(const FlowRegion&) = delete;

  // Draws the region in its local coordinates (origin at its bottom-left
  // corner, inches, y up); the painter's transform is already moved there.
  virtual void paint(lumo::Painter& painter);

  prim::planar::Vector getSize() const { return size; }
  prim::planar::Vector getPosition() const { return position; }
  prim::int64 getPage() const { return page; }
  // From the position to the position plus the size.
  prim::planar::Box getBox() const;

  // The position and the size in workspace pixels at the current zoom,
  // each coordinate truncated.
  prim::planar::IntVector getPixelPosition() const;
  prim::planar::IntVector getPixelSize() const;
  // A workspace pixel in the region's local coordinates: inches from its
  // bottom-left corner, in floating point.
  prim::planar::Vector toLocalPosition(prim::planar::IntVector pixel) const;

  void setSize(prim::planar::Vector newSize);
  void setPosition(prim::planar::Vector newPosition);
  void setPage(prim::int64 newPage) { page = newPage; }

  // A piece of an object taller than a page after its first: it starts a
  // line of its own, under the piece before it, never beside it.
  bool continuesObject = false;

private:
  prim::planar::Vector size;
  prim::planar::Vector position;
  prim::int64 page = 0;
};

// A region that only occupies space (line breaks, spacers, page breaks).
class FlowRegionTest : public FlowRegion
{
public:
  FlowRegionTest(Document& document, lumo::Color colour) : FlowRegion(document), colour(colour) {}
  void paint(lumo::Painter& painter) override;

  lumo::Color colour;
};
