#include "primitives/Path.h"

namespace lumo
{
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

void Path::reserve(prim::count moreInstructions)
{
  if (moreInstructions > 0)
    instructions.reserve(instructions.size() + std::size_t(moreInstructions));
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
  instructions.reserve(instructions.size() + from.size());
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
