#include "primitives/Path.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <stdexcept>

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
inline prim::count pointsOf(int kind)
{
  return kind == Instruction::MoveTo || kind == Instruction::LineTo ? 1 : kind == Instruction::CubicTo ? 3 : 0;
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

Instruction Path::InstructionList::Iterator::operator*() const
{
  const unsigned tag = reinterpret_cast<const unsigned char*>(tags)[index % 16];
  Instruction result;
  result.kind = int(tag >> 3);
  const Cell* p = points;
  if ((tag & 1) != 0)
    result.control1 = *p++;
  if ((tag & 2) != 0)
    result.control2 = *p++;
  if ((tag & 4) != 0)
    result.end = *p;
  return result;
}

Path::InstructionList::Iterator& Path::InstructionList::Iterator::operator++()
{
  const unsigned tag = reinterpret_cast<const unsigned char*>(tags)[index % 16];
  points += (tag & 1) + (tag >> 1 & 1) + (tag >> 2 & 1);
  if (++index % 16 == 0)
  {
    // The next group's kind bytes come right after this group's points.
    tags = points;
    ++points;
  }
  return *this;
}

Path::InstructionList::Iterator Path::InstructionList::iteratorAt(std::size_t i) const
{
  Iterator it = begin();
  for (std::size_t k = 0; k < i; ++k)
    ++it;
  return it;
}

Instruction Path::InstructionList::operator[](std::size_t i) const { return *iteratorAt(i); }

Instruction Path::InstructionList::at(std::size_t i) const
{
  if (i >= size())
    throw std::out_of_range("lumo::Path: no instruction at that index");
  return (*this)[i];
}

bool Path::SameInstructions(const Path& other) const
{
  // The storage is a function of the instructions' bits alone (unused kind
  // bytes are 0), so equal storage is equal instructions.
  return count == other.count && cells.size() == other.cells.size() &&
         (cells.empty() || std::memcmp(cells.data(), other.cells.data(), cells.size() * sizeof(Cell)) == 0);
}

struct Path::DerivedForms
{
  std::vector<prim::planar::Polygon> polygons;
  juce::Path framework;
};

Path::Path(const Path& source, const prim::planar::Affine& affine) : Path() { AddTransformedPath(source, affine); }

Path::Path(Path&& other) noexcept
    : cells(std::move(other.cells)), bounds(other.bounds), polygonsBuilt(other.polygonsBuilt.load()),
      frameworkBuilt(other.frameworkBuilt.load()), count(other.count), started(other.started), tagCell(other.tagCell),
      derived(other.derived.exchange(nullptr))
{
  other.resetToEmpty();
}

Path& Path::operator=(Path&& other) noexcept
{
  if (this != &other)
  {
    cells = std::move(other.cells);
    bounds = other.bounds;
    count = other.count;
    started = other.started;
    tagCell = other.tagCell;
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
  cells.clear();
  bounds = prim::planar::Box();
  count = 0;
  started = 0;
  tagCell = 0;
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
  if (count == 0)
    return none;
  if (polygonsBuilt.load(std::memory_order_acquire) != count)
    buildPolygons();
  return derived.load(std::memory_order_acquire)->polygons;
}

const juce::Path& Path::getJucePath() const
{
  static const juce::Path none;
  if (count == 0)
    return none;
  if (frameworkBuilt.load(std::memory_order_acquire) != count)
    buildFramework();
  return derived.load(std::memory_order_acquire)->framework;
}

void Path::buildPolygons() const
{
  const std::lock_guard<std::mutex> lock(derivedFormsLock());
  const std::size_t total = count;
  std::size_t from = polygonsBuilt.load(std::memory_order_relaxed);
  if (from == total)
    return;
  std::vector<prim::planar::Polygon>& polygons = derivedForms().polygons;
  if (from == 0 || from > total)
  {
    polygons.clear();
    from = 0;
  }
  const InstructionList list = Instructions();
  const InstructionList::Iterator first = list.iteratorAt(from), last = list.end();

  std::size_t subpaths = 0;
  for (InstructionList::Iterator i = first; i != last; ++i)
    subpaths += i.kind() == Instruction::MoveTo;
  reserveMore(polygons, subpaths);

  // Each polygon is sized once for all the points its subpath adds: the
  // points up to the next move-to (the first run continues the last polygon).
  InstructionList::Iterator i = first;
  while (i != last)
  {
    if (i.kind() == Instruction::MoveTo)
      polygons.emplace_back();
    else if (polygons.empty())
    {
      ++i; // before any move-to: no polygon to extend
      continue;
    }
    InstructionList::Iterator end = i;
    prim::count points = pointsOf(i.kind());
    for (++end; end != last && end.kind() != Instruction::MoveTo; ++end)
      points += pointsOf(end.kind());
    prim::planar::Polygon& polygon = polygons.back();
    const prim::count at = polygon.n();
    if (points > 0 && polygon.Resize(at + points) != nullptr)
    {
      prim::Complex<double>* out = polygon.begin() + at;
      for (; i != end; ++i)
      {
        const Instruction in = *i;
        switch (in.kind)
        {
        case Instruction::MoveTo:
        case Instruction::LineTo:
          *out++ = in.end;
          break;
        case Instruction::CubicTo:
          *out++ = in.control1;
          *out++ = in.control2;
          *out++ = in.end;
          break;
        default:
          break;
        }
      }
    }
    i = end;
  }
  polygonsBuilt.store(std::uint32_t(total), std::memory_order_release);
}

void Path::buildFramework() const
{
  const std::lock_guard<std::mutex> lock(derivedFormsLock());
  const std::size_t total = count;
  std::size_t from = frameworkBuilt.load(std::memory_order_relaxed);
  if (from == total)
    return;
  juce::Path& framework = derivedForms().framework;
  if (from == 0 || from > total)
  {
    framework.clear();
    from = 0;
  }
  const InstructionList list = Instructions();
  const InstructionList::Iterator first = list.iteratorAt(from), last = list.end();

  // The framework path stores a marker and two floats per point; a line-to
  // or cubic on an empty framework path first gets a move-to there.
  prim::count coordinates = 0;
  bool empty = framework.isEmpty();
  for (InstructionList::Iterator i = first; i != last; ++i)
  {
    const int kind = i.kind();
    const bool drawing = kind == Instruction::LineTo || kind == Instruction::CubicTo;
    coordinates += (kind == Instruction::ClosePath ? 1 : 3 * pointsOf(kind)) + (empty && drawing ? 3 : 0);
    empty = empty && !(drawing || kind == Instruction::MoveTo || kind == Instruction::ClosePath);
  }
  if (coordinates <= prim::count(std::numeric_limits<int>::max()))
    framework.preallocateSpace(int(coordinates));

  auto f = [](prim::Complex<double> p) { return juce::Point<float>(float(p.x), float(p.y)); };
  for (InstructionList::Iterator i = first; i != last; ++i)
  {
    const Instruction in = *i;
    switch (in.kind)
    {
    case Instruction::MoveTo:
      framework.startNewSubPath(f(in.end));
      break;
    case Instruction::LineTo:
      framework.lineTo(f(in.end));
      break;
    case Instruction::CubicTo:
      framework.cubicTo(f(in.control1), f(in.control2), f(in.end));
      break;
    case Instruction::ClosePath:
      framework.closeSubPath();
      break;
    default:
      break;
    }
  }
  frameworkBuilt.store(std::uint32_t(total), std::memory_order_release);
}

void Path::reserve(prim::count moreInstructions)
{
  // One point and a kind byte for each.
  if (moreInstructions > 0)
    reserveMore(cells, std::size_t(moreInstructions) + std::size_t(moreInstructions) / 16 + 1);
}

void Path::shrinkToFit()
{
  cells.shrink_to_fit();
  if (DerivedForms* forms = derived.load(std::memory_order_acquire))
    forms->polygons.shrink_to_fit();
}

void Path::AddTransformedPath(const Path& source, const prim::planar::Affine& affine)
{
  // Appending a path to itself reads a copy, since Add grows the storage read.
  if (&source == this)
  {
    Path copy;
    copy.cells = cells;
    copy.count = count;
    AddTransformedPath(copy, affine);
    return;
  }
  reserveMore(cells, source.cells.size());
  for (const Instruction& instruction : source.Instructions())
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
