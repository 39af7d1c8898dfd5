#include "primitives/Path.h"

#include <algorithm>
#include <limits>

namespace lumo
{
namespace
{
// Makes room for `more` elements beyond the vector's size. Reserving exactly
// what each append needs would reallocate on every append, so a path built
// from many small appends (a long text, glyph by glyph) would copy itself once
// per append; the capacity at least doubles instead. A first reserve on an
// empty vector stays exact, so a path whose length is known is sized once.
template <class T>
void reserveMore(std::vector<T>& v, std::size_t more)
{
  const std::size_t needed = v.size() + more;
  if (needed <= v.capacity())
    return;
  v.reserve(std::max(needed, 2 * v.capacity()));
}
} // namespace

Instruction::Instruction(prim::Complex<double> point, bool isMove) : kind(isMove ? MoveTo : LineTo), end(point) {}

Instruction::Instruction(prim::Complex<double> c1, prim::Complex<double> c2, prim::Complex<double> endPoint)
    : kind(CubicTo), control1(c1), control2(c2), end(endPoint)
{
}

Instruction::Instruction(const prim::planar::Bezier& curve) : kind(CubicTo)
{
  prim::Complex<double> start;
  curve.GetControlPoints(start, control1, control2, end);
}

Instruction Instruction::Transformed(const Instruction& instruction, const prim::planar::Affine& affine)
{
  Instruction result = instruction;
  result.control1 = affine * instruction.control1;
  result.control2 = affine * instruction.control2;
  result.end = affine * instruction.end;
  return result;
}

Path::Path(const Path& source, const prim::planar::Affine& affine) { AddTransformedPath(source, affine); }

Path::Path(Path&& other) noexcept
    : framework(std::move(other.framework)), instructions(std::move(other.instructions)),
      polygons(std::move(other.polygons)), bounds(other.bounds)
{
}

Path& Path::operator=(Path&& other) noexcept
{
  if (this != &other)
  {
    framework = std::move(other.framework);
    instructions = std::move(other.instructions);
    polygons = std::move(other.polygons);
    bounds = other.bounds;
  }
  return *this;
}

void Path::Add(const Instruction& instruction)
{
  instructions.push_back(instruction);

  auto extend = [this](prim::Complex<double> point) {
    polygons.back().Add() = point;
    bounds = bounds + point;
  };
  switch (instruction.kind)
  {
  case Instruction::MoveTo:
    polygons.emplace_back();
    extend(instruction.end);
    break;
  case Instruction::LineTo:
    if (!polygons.empty())
      extend(instruction.end);
    break;
  case Instruction::CubicTo:
    if (!polygons.empty())
    {
      extend(instruction.control1);
      extend(instruction.control2);
      extend(instruction.end);
    }
    break;
  default:
    break;
  }

  auto f = [](prim::Complex<double> p) { return juce::Point<float>(float(p.x), float(p.y)); };
  switch (instruction.kind)
  {
  case Instruction::MoveTo:
    framework.startNewSubPath(f(instruction.end));
    break;
  case Instruction::LineTo:
    framework.lineTo(f(instruction.end));
    break;
  case Instruction::CubicTo:
    framework.cubicTo(f(instruction.control1), f(instruction.control2), f(instruction.end));
    break;
  case Instruction::ClosePath:
    framework.closeSubPath();
    break;
  default:
    break;
  }
}

void Path::AddAll(const Instruction* first, prim::count count)
{
  if (first == nullptr || count <= 0)
    return;
  const Instruction* const last = first + count;

  // Exact sizes: the framework path stores a marker and two floats per point;
  // a line-to or cubic on an empty framework path first gets a move-to there.
  std::size_t subpaths = 0;
  prim::count coordinates = 0;
  bool frameworkEmpty = framework.isEmpty();
  for (const Instruction* i = first; i != last; ++i)
  {
    switch (i->kind)
    {
    case Instruction::MoveTo:
      ++subpaths;
      coordinates += 3;
      break;
    case Instruction::LineTo:
      coordinates += frameworkEmpty ? 6 : 3;
      break;
    case Instruction::CubicTo:
      coordinates += frameworkEmpty ? 10 : 7;
      break;
    case Instruction::ClosePath:
      coordinates += 1;
      break;
    default:
      continue;
    }
    frameworkEmpty = false;
  }
  reserveMore(instructions, std::size_t(count));
  reserveMore(polygons, subpaths);
  if (coordinates <= prim::count(std::numeric_limits<int>::max()))
    framework.preallocateSpace(int(coordinates));

  auto f = [](prim::Complex<double> p) { return juce::Point<float>(float(p.x), float(p.y)); };
  for (const Instruction* i = first; i != last; ++i)
  {
    instructions.push_back(*i);
    switch (i->kind)
    {
    case Instruction::MoveTo:
    {
      // The subpath's points, counted up to the next move-to, are placed in
      // one allocation.
      prim::count points = 1;
      for (const Instruction* j = i + 1; j != last && j->kind != Instruction::MoveTo; ++j)
        points += j->kind == Instruction::LineTo ? 1 : j->kind == Instruction::CubicTo ? 3 : 0;
      polygons.emplace_back();
      prim::planar::Polygon& polygon = polygons.back();
      if (polygon.Resize(points) == nullptr)
      {
        // No storage for the whole subpath: fall back to growing it.
        polygons.pop_back();
        instructions.pop_back();
        Add(*i);
        break;
      }
      polygon[0] = i->end;
      bounds = bounds + i->end;
      prim::count at = 1;
      const Instruction* j = i + 1;
      framework.startNewSubPath(f(i->end));
      for (; j != last && j->kind != Instruction::MoveTo; ++j)
      {
        instructions.push_back(*j);
        switch (j->kind)
        {
        case Instruction::LineTo:
          polygon[at++] = j->end;
          bounds = bounds + j->end;
          framework.lineTo(f(j->end));
          break;
        case Instruction::CubicTo:
          polygon[at++] = j->control1;
          polygon[at++] = j->control2;
          polygon[at++] = j->end;
          bounds = bounds + j->control1;
          bounds = bounds + j->control2;
          bounds = bounds + j->end;
          framework.cubicTo(f(j->control1), f(j->control2), f(j->end));
          break;
        case Instruction::ClosePath:
          framework.closeSubPath();
          break;
        default:
          break;
        }
      }
      i = j - 1;
      break;
    }
    default:
      instructions.pop_back();
      Add(*i);
      break;
    }
  }
}

void Path::reserve(prim::count moreInstructions)
{
  if (moreInstructions > 0)
    reserveMore(instructions, std::size_t(moreInstructions));
}

void Path::shrinkToFit()
{
  instructions.shrink_to_fit();
  polygons.shrink_to_fit();
}

void Path::AddTransformedPath(const Path& source, const prim::planar::Affine& affine)
{
  // Appending a path to itself reads a copy, since Add grows the vector read.
  const std::vector<Instruction> copy = &source == this ? instructions : std::vector<Instruction>();
  const std::vector<Instruction>& from = &source == this ? copy : source.instructions;
  reserveMore(instructions, from.size());
  for (const Instruction& instruction : from)
    Add(Instruction::Transformed(instruction, affine));
}

void Path::AddBox(const prim::planar::Box& box, bool counterClockwise)
{
  const prim::Complex<double> bottomLeft = box.BottomLeft(), bottomRight = box.BottomRight();
  const prim::Complex<double> topLeft = box.TopLeft(), topRight = box.TopRight();
  Add(Instruction(bottomLeft, true));
  if (counterClockwise)
  {
    Add(Instruction(bottomRight, false));
    Add(Instruction(topRight, false));
    Add(Instruction(topLeft, false));
  }
  else
  {
    Add(Instruction(topLeft, false));
    Add(Instruction(topRight, false));
    Add(Instruction(bottomRight, false));
  }
  Add(Instruction());
}
} // namespace lumo
