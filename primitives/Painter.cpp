/*
 * Keeps the drawing state and the transform stack that concrete painters build on. Transform and
 * Revert change the stack and recompute the current transform from it. SetFill and SetStroke go
 * through the virtual SetState, so a subclass sees those changes too.
 */
#include "primitives/Painter.h"

#include "primitives/String.h"

namespace lumo
{
Painter::Painter() { transformStack.append(prim::planar::Affine()); }

Painter::~Painter()
{
  if (transformStack.size() != 1)
  {
    prim::console.Line("Warning: transformation stack incorrectly collapsed.");
    prim::console.Line("Did you use Revert() for each transformation?");
  }
}

void Painter::SetState(const State& newState) { state = newState; }

void Painter::Transform(const prim::planar::Affine& affine)
{
  transformStack.append(affine);
  ComputeTransform();
}

void Painter::Revert(prim::int64 count)
{
  for (prim::int64 i = 0; i < count && transformStack.size() > 0; ++i)
    transformStack.removeAt(transformStack.size() - 1);
  ComputeTransform();
}

void Painter::Draw(const ResourceId&, prim::planar::Vector) {}

void Painter::SetFill(Color color)
{
  // Starts from the defaults, so any earlier stroke colour and width are dropped.
  State fill;
  fill.fillColor = color;
  SetState(fill);
}

void Painter::SetStroke(Color color, double width)
{
  State stroke;
  stroke.strokeColor = color;
  stroke.lineWidth = width;
  SetState(stroke);
}

void Painter::PaintCanvas(Canvas& canvas, Portfolio& portfolio, prim::int64 index)
{
  pageIndex = index;
  canvas.Paint(*this, portfolio);
  pageIndex = -1;
}

void Painter::ComputeTransform()
{
  // The first entry is the identity put there at construction and never part
  // of the product.
  prim::planar::Affine product;
  // Pushing A and then B gives A * B, so the order of the factors matters.
  for (prim::int64 i = 1; i < transformStack.size(); ++i)
    product = product * transformStack[i];
  currentTransform = product;
}
} // namespace lumo
