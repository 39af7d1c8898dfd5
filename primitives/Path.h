#pragma once
// Drawing instructions and paths: every vector graphic (engraved notation,
// typeface glyphs, markup shapes, page overlays) is a lumo::Path that the
// painters draw.
#include "primitives/Bezier.h"
#include "primitives/Planar.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <iterator>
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
// The instructions are kept compact: a point of 16 bytes for each point an
// instruction uses that is not (+0, +0), and one byte for its kind and which
// points it holds, in cells of 16 bytes where each cell of such bytes comes
// before the points of its 16 instructions. A stem or beam drawn anew at
// every layout then writes 80 bytes instead of 280, which on a long score is
// a cache line written back to memory less for every ~64 bytes saved. Every
// instruction reads back bit for bit as appended, unused points included.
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
  using Cell = prim::Complex<double>;

public:
  // The instructions of a path, in order, each read back from the compact
  // storage as a whole instruction. Valid until the path changes.
  class InstructionList
  {
  public:
    class Iterator
    {
    public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = Instruction;
      using difference_type = std::ptrdiff_t;
      using pointer = const Instruction*;
      using reference = Instruction;

      Iterator() = default;
      Iterator(const Cell* cells, std::uint32_t index)
          : tags(cells), points(cells != nullptr ? cells + 1 : nullptr), index(index)
      {
      }
      Instruction operator*() const;
      // The kind of the instruction, without reading its points.
      int kind() const { return reinterpret_cast<const unsigned char*>(tags)[index % 16] >> 3; }
      Iterator& operator++();
      Iterator operator++(int)
      {
        Iterator before = *this;
        ++*this;
        return before;
      }
      bool operator==(const Iterator& other) const { return index == other.index; }
      bool operator!=(const Iterator& other) const { return index != other.index; }

    private:
      // The cell of kind bytes of the current instruction's group, and the
      // first point of the current instruction.
      const Cell* tags = nullptr;
      const Cell* points = nullptr;
      std::uint32_t index = 0;
    };

    explicit InstructionList(const Path& path) : path(&path) {}
    Iterator begin() const { return Iterator(path->cells.data(), 0); }
    Iterator end() const { return Iterator(nullptr, path->count); }
    std::size_t size() const { return path->count; }
    bool empty() const { return path->count == 0; }
    // The cells of 16 bytes the instructions take, and the room of the
    // storage in cells (a cleared path keeps it).
    std::size_t cellsUsed() const { return path->cells.size(); }
    std::size_t capacity() const { return path->cells.capacity(); }
    // The instruction at that index, found by reading from the first one:
    // for checks and single looks, not for loops over the path.
    Instruction operator[](std::size_t i) const;
    // The same, throwing std::out_of_range past the end.
    Instruction at(std::size_t i) const;
    // An iterator at that index, reached the same way.
    Iterator iteratorAt(std::size_t i) const;
    Instruction front() const { return *begin(); }
    Instruction back() const { return (*this)[size() - 1]; }

  private:
    const Path* path;
  };

  Path() : count(0), started(0) {}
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
    store(instruction);
    switch (instruction.kind)
    {
    case Instruction::MoveTo:
      started = 1;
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
  InstructionList Instructions() const { return InstructionList(*this); }
  // Whether both paths hold the same instructions, every coordinate of every
  // point (unused ones included) the same bit for bit.
  bool SameInstructions(const Path& other) const;
  const std::vector<prim::planar::Polygon>& Polygons() const;

  // The framework's copy of the path (single-precision points, nonzero
  // winding).
  const juce::Path& getJucePath() const;

protected:
  // Makes room for that many more instructions of one point each, so that a
  // path whose length is known mostly grows without copying.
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

  // A point is stored unless all its bits are 0 (+0, +0), which every unused
  // point of a constructed instruction is.
  static bool isZero(const Cell& p)
  {
    std::uint64_t x, y;
    std::memcpy(&x, &p.x, sizeof x);
    std::memcpy(&y, &p.y, sizeof y);
    return (x | y) == 0;
  }

  // Appends the instruction to the compact storage: its kind byte (the kind
  // in the upper five bits, one bit for each stored point in the lower three:
  // first control point, second control point, end point) and its points.
  void store(const Instruction& instruction)
  {
    const std::uint32_t slot = count % 16;
    if (slot == 0)
    {
      tagCell = std::uint32_t(cells.size());
      cells.emplace_back();
    }
    const bool c1 = !isZero(instruction.control1), c2 = !isZero(instruction.control2),
               e = !isZero(instruction.end);
    const unsigned kind = unsigned(instruction.kind) < 32 ? unsigned(instruction.kind) : unsigned(Instruction::ClosePath);
    const auto tag = static_cast<unsigned char>(kind << 3 | unsigned(e) << 2 | unsigned(c2) << 1 | unsigned(c1));
    reinterpret_cast<unsigned char*>(&cells[tagCell])[slot] = tag;
    if (c1)
      cells.push_back(instruction.control1);
    if (c2)
      cells.push_back(instruction.control2);
    if (e)
      cells.push_back(instruction.end);
    ++count;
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

  std::vector<Cell> cells;
  prim::planar::Box bounds;
  // How many instructions each derived form holds; 0 for none, whatever the
  // block still holds of before (a cleared path keeps its block). A path
  // holds far fewer than 2^31 instructions (each takes a byte at least).
  mutable std::atomic<std::uint32_t> polygonsBuilt{0}, frameworkBuilt{0};
  // How many instructions the path holds, and whether a move-to was added
  // (points before the first one extend nothing).
  std::uint32_t count : 31;
  std::uint32_t started : 1;
  // The cell of kind bytes of the last 16 instructions or fewer.
  std::uint32_t tagCell = 0;
  mutable std::atomic<DerivedForms*> derived{nullptr};
};
} // namespace lumo
