#pragma once
// Laying a typeset score out in systems, and painting a system: the records
// of a laid-out system and the painting the notation regions use.
#include "engraving/EngravingSupport.h"
#include "engraving/Stamp.h"
#include "primitives/Array.h"
#include "primitives/List.h"
#include "primitives/Painter.h"
#include "primitives/Planar.h"

#include <cstddef>
#include <string>
#include <vector>

namespace modern
{
// A system's instants or positions in order, side by side in one block: a
// long score's layout then makes and lets go of one block per system rather
// than one per instant, and reading them in order reads neighbouring memory.
// As with the score's other lists, an index outside 0..size()-1 yields a
// scratch value reset to its default on every such access.
template <class T>
class Sequence
{
public:
  prim::count size() const { return prim::count(values.size()); }

  T& operator[](prim::count i) { return inRange(i) ? values[std::size_t(i)] : scratch(); }
  const T& operator[](prim::count i) const { return inRange(i) ? values[std::size_t(i)] : scratch(); }

  // operator[] of size()-1-i: 0 is the last value.
  T& fromEnd(prim::count i) { return (*this)[size() - 1 - i]; }
  const T& fromEnd(prim::count i) const { return (*this)[size() - 1 - i]; }

  // Appends a default value and returns it; a reference to an earlier value
  // does not survive an append.
  T& appendNew() { return values.emplace_back(); }
  void append(const T& value) { values.push_back(value); }
  // Removes the value at index i (nothing for an index out of range).
  void removeAt(prim::count i)
  {
    if (inRange(i))
      values.erase(values.begin() + std::ptrdiff_t(i));
  }

private:
  bool inRange(prim::count i) const { return i >= 0 && i < size(); }
  static T& scratch()
  {
    static thread_local T spare{};
    spare = T{};
    return spare;
  }
  std::vector<T> values;
};

// One line of music: its instants left to right with their x positions, the
// y of each staff row's middle line (the last row is the theory line) and
// which rows show staff lines.
struct System
{
  Sequence<Instant> instants;
  Sequence<double> positions;
  prim::Array<double> leadingEdge; // per row: the rightmost x reached while instants are appended
  prim::Array<double> staffHeights;
  prim::Array<prim::byte> staffUsed;
  double naturalRight = 0;
  double height = 0;
  prim::planar::Box box;
  // How far the sonority numbers and selector diamonds over the top staff
  // were raised clear of its notes: the system's top padding grows by as
  // much.
  double topSymbolsRaise = 0;
  // What joins its stamps, one line per beam group, tuplet and tie drawn.
  std::vector<std::string> parts;
  // The copies of stamps it repeats at its start, each with its original,
  // the drawing versions of both when it was made and whether the graphics
  // it copied were keyed for selection.
  struct RepeatedCopy
  {
    prim::CountedPointer<Stamp> original, copy;
    std::uint32_t originalVersion = 0, copyVersion = 0;
    bool keyed = false;
  };
  std::vector<RepeatedCopy> copies;
};

// The chord tokens' shortest duration across an instant; 0/1 without chords.
prim::Rational<long> shortestDuration(const Instant& instant);

// A copy of the instant whose stamps are new copies of its stamps.
Instant duplicateInstant(const Instant& instant);
// duplicateInstant for the start of system, whose copies it records; a copy
// that before (the system at the same place in the layout being replaced,
// or null; afterBefore is the replaced system after it) recorded of the same
// stamp is taken over instead of a new one, when neither has been drawn
// differently since, neither the original's graphics nor those the copy took
// are keyed for selection and no other list of systems shows the copy. What
// a new copy takes of its original besides the graphics is written into a
// copy taken over.
Instant repeatInstant(const Instant& instant, System& system, System* before, const System* afterBefore);

// Paints a system at the offset and scale: the staff lines of the rows in
// use, the stamps (the manager's selection highlighted and painted last, and
// every graphic registered with it) and, with the brace flag, the brace of a
// grand staff with its theory line.
void paintSystem(System& system, lumo::Painter& painter, prim::planar::Vector offset, ClickThroughManager* manager,
                 bool brace, bool studentRole, double scale);
} // namespace modern
