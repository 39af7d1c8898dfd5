#pragma once
// Drawing instructions and paths: every vector graphic (engraved notation,
// typeface glyphs, markup shapes, page overlays) is a lumo::Path that the
// painters draw.
#include "primitives/Bezier.h"
#include "primitives/Planar.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cstdint>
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
  Instruction(prim::Complex<double> point, bool isMove) : kind(isMove ? MoveTo : LineTo), end(point) {}
  // A cubic curve-to through the two control points to the end point.
  Instruction(prim::Complex<double> c1, prim::Complex<double> c2, prim::Complex<double> endPoint)
      : kind(CubicTo), control1(c1), control2(c2), end(endPoint)
  {
  }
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

// A drawing path: its instructions in the order appended, the bounding box of
// every polygon point (kept up to date on every append), and two forms derived
// from the instructions: one outline polygon per subpath (curves contribute
// their control points; nothing is flattened) and the framework's path (what a
// screen painter fills). Paths grow only through Add.
//
// The two derived forms are built when first read and brought up to date on
// the next read after an append: most paths (the glyphs of every typeface
// above all) are only ever copied through AddTransformedPath, so building
// them eagerly cost most of the time and memory of loading the typefaces.
// They live in a block of their own, made at the first read: a path that is
// drawn anew and not yet read (an overlay of a stamp at every layout) writes
// only the few lines of the path itself, which on a long score are read
// from memory each time. Reading a path from several threads at once is
// safe; appending to it while another thread reads it is not.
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
  ~Path();

  // Appends one instruction. Every subpath starts with a move-to; a line-to
  // or cubic before any move-to extends no polygon and no bounds, but still
  // reaches the framework path.
  void Add(const Instruction& instruction)
  {
    instructions.push_back(instruction);
    switch (instruction.kind)
    {
    case Instruction::MoveTo:
      started = true;
      extendBounds(instruction.end);
      break;
    case Instruction::LineTo:
      if (started)
        extendBounds(instruction.end);
      break;
    case Instruction::CubicTo:
      if (started)
      {
        extendBounds(instruction.control1);
        extendBounds(instruction.control2);
        extendBounds(instruction.end);
      }
      break;
    default:
      break;
    }
  }

  // Empties the path, its bounds and its derived forms as a new path is,
  // keeping the storage of the instructions: a path drawn anew at every
  // layout then grows into memory it already has, instead of freeing its
  // list and allocating it again append by append.
  void Clear() { resetToEmpty(); }

  // Appends every instruction of the source mapped by the transform.
  void AddTransformedPath(const Path& source, const prim::planar::Affine& affine);

  // Appends the rectangle of the box as a closed subpath starting at its
  // bottom-left corner, counter-clockwise or clockwise (y grows upwards).
  void AddBox(const prim::planar::Box& box, bool counterClockwise);

  prim::planar::Box Bounds() const { return bounds; }
  const std::vector<Instruction>& Instructions() const { return instructions; }
  const std::vector<prim::planar::Polygon>& Polygons() const;

  // The framework's copy of the path (single-precision points, nonzero
  // winding).
  const juce::Path& getJucePath() const;

protected:
  // Makes room for that many more instructions, so that a path whose length
  // is known grows without copying.
  void reserve(prim::count moreInstructions);
  // Releases the spare capacity of the instruction and polygon lists. A
  // polygon keeps its array's capacity class.
  void shrinkToFit();

private:
  // The bounds grown to hold the point, as Box's operator+ grows a box, but
  // inline: every point of every path goes through here. The bounds are
  // either empty with all four coordinates NaN or hold no NaN at all, and
  // prim::Min and prim::Max return their second operand against a NaN, so an
  // empty box becomes the point itself.
  void extendBounds(const prim::Complex<double>& p)
  {
    if (p.IsUndefined())
      return;
    bounds = prim::planar::Box(prim::Min(bounds.a.x, p.x), prim::Min(bounds.a.y, p.y), prim::Max(bounds.b.x, p.x),
                               prim::Max(bounds.b.y, p.y));
  }

  // Bring the derived form up to date with the instructions, appending only
  // what the instructions added since the last read.
  void buildPolygons() const;
  void buildFramework() const;
  // Leaves a moved-from path empty.
  void resetToEmpty();

  struct DerivedForms;
  // The block of the derived forms, made by the first build.
  DerivedForms& derivedForms() const;

  std::vector<Instruction> instructions;
  prim::planar::Box bounds;
  // How many instructions each derived form holds; 0 for none, whatever the
  // block still holds of before (a cleared path keeps its block). A path
  // holds far fewer than 2^32 instructions (each is 56 bytes).
  mutable std::atomic<std::uint32_t> polygonsBuilt{0}, frameworkBuilt{0};
  // Whether a move-to was added: points before the first one extend nothing.
  bool started = false;
  mutable std::atomic<DerivedForms*> derived{nullptr};
};
} // namespace lumo
