#include "primitives/Path.h"

#include <algorithm>
#include <limits>
#include <mutex>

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

// How many outline points an instruction adds to its subpath's polygon.
inline prim::count pointsOf(const Instruction& instruction)
{
  return instruction.kind == Instruction::MoveTo || instruction.kind == Instruction::LineTo ? 1
         : instruction.kind == Instruction::CubicTo                                          ? 3
                                                                                              : 0;
}

// Guards the first build of a path's derived forms, which a reader may start
// from any thread. Held only while a form is built.
std::mutex& derivedFormsLock()
{
  static std::mutex lock;
  return lock;
}
} // namespace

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

struct Path::DerivedForms
{
  std::vector<prim::planar::Polygon> polygons;
  juce::Path framework;
};

Path::Path(const Path& source, const prim::planar::Affine& affine) { AddTransformedPath(source, affine); }

Path::Path(Path&& other) noexcept
    : instructions(std::move(other.instructions)), bounds(other.bounds),
      polygonsBuilt(other.polygonsBuilt.load()), frameworkBuilt(other.frameworkBuilt.load()), started(other.started),
      derived(other.derived.exchange(nullptr))
{
  other.resetToEmpty();
}

Path& Path::operator=(Path&& other) noexcept
{
  if (this != &other)
  {
    instructions = std::move(other.instructions);
    bounds = other.bounds;
    started = other.started;
    delete derived.exchange(other.derived.exchange(nullptr));
    polygonsBuilt.store(other.polygonsBuilt.load());
    frameworkBuilt.store(other.frameworkBuilt.load());
    other.resetToEmpty();
  }
  return *this;
}

Path::~Path() { delete derived.load(); }

void Path::resetToEmpty()
{
  // What a moved-from vector holds is unspecified: the path starts over. The
  // derived forms are left as they are: with their counts at 0 nothing of
  // them is read, and the next build empties them first.
  instructions.clear();
  bounds = prim::planar::Box();
  started = false;
  polygonsBuilt.store(0);
  frameworkBuilt.store(0);
}

Path::DerivedForms& Path::derivedForms() const
{
  // Only ever called with the lock held, so one block is made.
  DerivedForms* forms = derived.load(std::memory_order_acquire);
  if (forms == nullptr)
  {
    forms = new DerivedForms;
    derived.store(forms, std::memory_order_release);
  }
  return *forms;
}

const std::vector<prim::planar::Polygon>& Path::Polygons() const
{
  static const std::vector<prim::planar::Polygon> none;
  if (instructions.empty())
    return none;
  if (polygonsBuilt.load(std::memory_order_acquire) != instructions.size())
    buildPolygons();
  return derived.load(std::memory_order_acquire)->polygons;
}

const juce::Path& Path::getJucePath() const
{
  static const juce::Path none;
  if (instructions.empty())
    return none;
  if (frameworkBuilt.load(std::memory_order_acquire) != instructions.size())
    buildFramework();
  return derived.load(std::memory_order_acquire)->framework;
}

void Path::buildPolygons() const
{
  const std::lock_guard<std::mutex> lock(derivedFormsLock());
  const std::size_t total = instructions.size();
  std::size_t from = polygonsBuilt.load(std::memory_order_relaxed);
  if (from == total)
    return;
  std::vector<prim::planar::Polygon>& polygons = derivedForms().polygons;
  if (from == 0 || from > total)
  {
    polygons.clear();
    from = 0;
  }
  const Instruction* const first = instructions.data() + from;
  const Instruction* const last = instructions.data() + total;

  std::size_t subpaths = 0;
  for (const Instruction* i = first; i != last; ++i)
    subpaths += i->kind == Instruction::MoveTo;
  reserveMore(polygons, subpaths);

  // Each polygon is sized once for all the points its subpath adds: the
  // points up to the next move-to (the first run continues the last polygon).
  const Instruction* i = first;
  while (i != last)
  {
    if (i->kind == Instruction::MoveTo)
      polygons.emplace_back();
    else if (polygons.empty())
    {
      ++i; // before any move-to: no polygon to extend
      continue;
    }
    const Instruction* end = i + 1;
    prim::count points = pointsOf(*i);
    for (; end != last && end->kind != Instruction::MoveTo; ++end)
      points += pointsOf(*end);
    prim::planar::Polygon& polygon = polygons.back();
    const prim::count at = polygon.n();
    if (points > 0 && polygon.Resize(at + points) != nullptr)
    {
      prim::Complex<double>* out = polygon.begin() + at;
      for (; i != end; ++i)
        switch (i->kind)
        {
        case Instruction::MoveTo:
        case Instruction::LineTo:
          *out++ = i->end;
          break;
        case Instruction::CubicTo:
          *out++ = i->control1;
          *out++ = i->control2;
          *out++ = i->end;
          break;
        default:
          break;
        }
    }
    i = end;
  }
  polygonsBuilt.store(std::uint32_t(total), std::memory_order_release);
}

void Path::buildFramework() const
{
  const std::lock_guard<std::mutex> lock(derivedFormsLock());
  const std::size_t total = instructions.size();
  std::size_t from = frameworkBuilt.load(std::memory_order_relaxed);
  if (from == total)
    return;
  juce::Path& framework = derivedForms().framework;
  if (from == 0 || from > total)
  {
    framework.clear();
    from = 0;
  }
  const Instruction* const first = instructions.data() + from;
  const Instruction* const last = instructions.data() + total;

  // The framework path stores a marker and two floats per point; a line-to
  // or cubic on an empty framework path first gets a move-to there.
  prim::count coordinates = 0;
  bool empty = framework.isEmpty();
  for (const Instruction* i = first; i != last; ++i)
  {
    const bool drawing = i->kind == Instruction::LineTo || i->kind == Instruction::CubicTo;
    coordinates += (i->kind == Instruction::ClosePath ? 1 : 3 * pointsOf(*i)) + (empty && drawing ? 3 : 0);
    empty = empty && !(drawing || i->kind == Instruction::MoveTo || i->kind == Instruction::ClosePath);
  }
  if (coordinates <= prim::count(std::numeric_limits<int>::max()))
    framework.preallocateSpace(int(coordinates));

  auto f = [](prim::Complex<double> p) { return juce::Point<float>(float(p.x), float(p.y)); };
  for (const Instruction* i = first; i != last; ++i)
    switch (i->kind)
    {
    case Instruction::MoveTo:
      framework.startNewSubPath(f(i->end));
      break;
    case Instruction::LineTo:
      framework.lineTo(f(i->end));
      break;
    case Instruction::CubicTo:
      framework.cubicTo(f(i->control1), f(i->control2), f(i->end));
      break;
    case Instruction::ClosePath:
      framework.closeSubPath();
      break;
    default:
      break;
    }
  frameworkBuilt.store(std::uint32_t(total), std::memory_order_release);
}

void Path::reserve(prim::count moreInstructions)
{
  if (moreInstructions > 0)
    reserveMore(instructions, std::size_t(moreInstructions));
}

void Path::shrinkToFit()
{
  instructions.shrink_to_fit();
  if (DerivedForms* forms = derived.load(std::memory_order_acquire))
    forms->polygons.shrink_to_fit();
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
