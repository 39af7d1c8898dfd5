#pragma once
// Laying a typeset score out in systems, and painting a system: the records
// of a laid-out system and the painting the notation regions use.
#include "engraving/EngravingSupport.h"
#include "engraving/Stamp.h"
#include "primitives/Array.h"
#include "primitives/List.h"
#include "primitives/Painter.h"
#include "primitives/Planar.h"

#include <string>
#include <vector>

namespace modern
{
// One line of music: its instants left to right with their x positions, the
// y of each staff row's middle line (the last row is the theory line) and
// which rows show staff lines.
struct System
{
  prim::List<Instant> instants;
  prim::List<double> positions;
  prim::Array<double> leadingEdge; // per row: the rightmost x reached while instants are appended
  prim::Array<double> staffHeights;
  prim::Array<prim::byte> staffUsed;
  double naturalRight = 0;
  double height = 0;
  prim::planar::Box box;
  // What joins its stamps, one line per beam group, tuplet and tie drawn.
  std::vector<std::string> parts;
};

// The chord tokens' shortest duration across an instant; 0/1 without chords.
prim::Rational<long> shortestDuration(const Instant& instant);

// A copy of the instant whose stamps are new copies of its stamps.
Instant duplicateInstant(const Instant& instant);

// Paints a system at the offset and scale: the staff lines of the rows in
// use, the stamps (the manager's selection highlighted and painted last, and
// every graphic registered with it) and, with the brace flag, the brace of a
// grand staff with its theory line.
void paintSystem(System& system, lumo::Painter& painter, prim::planar::Vector offset, ClickThroughManager* manager,
                 bool brace, bool studentRole, double scale);
} // namespace modern
