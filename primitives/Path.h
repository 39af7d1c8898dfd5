#pragma once
// Drawing instructions and paths: every vector graphic (engraved notation,
// typeface glyphs, markup shapes, page overlays) is a lumo::Path that the
// painters draw.
#include "primitives/Bezier.h"
#include "primitives/Planar.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace lumo
{
// One drawing instruction. The three points are, in order, the first control
// point, the second control point and the end point; move-to and line-to use
// only the end point, close-path none, and every unused point is (0, 0).
struct Instruction
{
  enum Kind
  {
    MoveTo = 1,
    LineTo = 2,
    CubicTo = 3,
    ClosePath = 4
  };

  int kind = ClosePath;
  prim::Complex<double> control1, control2, end;

  // A close-path.
  Instruction() = default;
  // A move-to (isMove) or line-to the point.
  Instruction(prim::Complex<double> point, bool isMove);
  // A cubic curve-to through the two control points to the end point.
  Instruction(prim::Complex<double> c1, prim::Complex<double> c2, prim::Complex<double> endPoint);
  // A cubic curve-to continuing from the current point along the curve: its
  // start point is dropped.
  explicit Instruction(const prim::planar::Bezier& curve);

  bool IsMove() const { return kind == MoveTo; }
  bool IsLine() const { return kind == LineTo; }
  bool IsCubic() const { return kind == CubicTo; }
  bool IsClose() const { return kind == ClosePath; }

  // The same instruction with all three points mapped by the transform.
  static Instruction Transformed(const Instruction& instruction, const prim::planar::Affine& affine);
};

// A drawing path: its instructions in the order appended, plus three forms
// derived on every append and never recomputed: the framework's path (what a
// screen painter fills), one outline polygon per subpath (curves contribute
// their control points; nothing is flattened) and the bounding box of every
// polygon point. Paths grow only through Add.
class Path
{
public:
  Path() = default;
  // An empty path followed by AddTransformedPath (source, affine).
  Path(const Path& source, const prim::planar::Affine& affine);
  Path(Path&& other) noexcept;
  Path& operator=(Path&& other) noexcept;
  // Copies are made explicitly, through the transformed copy.
  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;
  ~Path() = default;

  // Appends one instruction and updates the derived forms. Every subpath
  // starts with a move-to; a line-to or cubic before any move-to extends no
  // polygon and no bounds, but still reaches the framework path.
  void Add(const Instruction& instruction);

  // Appends every instruction of the source mapped by the transform.
  void AddTransformedPath(const Path& source, const prim::planar::Affine& affine);

  // Appends the rectangle of the box as a closed subpath starting at its
  // bottom-left corner, counter-clockwise or clockwise (y grows upwards).
  void AddBox(const prim::planar::Box& box, bool counterClockwise);

  prim::planar::Box Bounds() const { return bounds; }
  const std::vector<Instruction>& Instructions() const { return instructions; }
  const std::vector<prim::planar::Polygon>& Polygons() const { return polygons; }

  // The framework's copy of the path, kept in step with the instructions
  // (single-precision points, nonzero winding).
  const juce::Path& getJucePath() const { return framework; }

protected:
  // Makes room for that many more instructions, so that a path whose length
  // is known grows without copying.
  void reserve(prim::count moreInstructions);
  // Releases the spare capacity of the instruction and polygon lists. A
  // polygon keeps its array's capacity class.
  void shrinkToFit();
  // Appends the instructions as Add would, one by one, but sizes every
  // derived form once from the whole list first: outlines read from files
  // arrive complete, and growing four containers an instruction at a time
  // made loading them mostly allocation and copying.
  void AddAll(const Instruction* first, prim::count count);

private:
  juce::Path framework;
  std::vector<Instruction> instructions;
  std::vector<prim::planar::Polygon> polygons;
  prim::planar::Box bounds;
};
} // namespace lumo
