#include "engraving/Piece.h"
#include "engraving/Markup.h"
#include "engraving/TheoryLine.h"

#include "primitives/Shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace modern
{
using prim::planar::Affine;
using prim::planar::Box;
using prim::planar::Vector;

namespace
{
graph::Island* islandOf(const prim::CountedPointer<Stamp>& stamp)
{
  return stamp.isValid() ? dynamic_cast<graph::Island*>(stamp.get()->node) : nullptr;
}

// The bit of a node kind in a summary's sets; 0 for a kind they cannot hold.
std::uint64_t kindBit(int kind)
{
  return kind >= 1000 && kind < 1064 ? std::uint64_t(1) << (kind - 1000) : 0;
}

// The staff lines end this far inside the system's ink, their round caps
// reaching its edges.
constexpr double staffLineCap = 0.075;
} // namespace

prim::int64 Piece::GridKey::slot(const Stamp& stamp, std::size_t size) const
{
  const prim::int64 row = stamp.staffRow(), instant = stamp.instant();
  if (row < 0 || instant < 0 || instant >= columns)
    return -1;
  const prim::int64 k = instant + row * columns;
  return k < prim::int64(size) ? k : -1;
}

bool Piece::gridArrayHolds(const GridKey& key, std::size_t size, std::uint64_t changes) const
{
  return key.holds(graph.get(), changes) && key.columns == ordering.gridColumns &&
         size == std::size_t(ordering.grid.n());
}

void Piece::summarizeTokens()
{
  const std::uint64_t changes = graph::LinkList::changeCount();
  if (graph == nullptr || gridArrayHolds(summaryKey, summaries.size(), changes))
    return;
  summaryKey = GridKey();
  summaries.clear();
  summaryLinks.clear();
  // The grid's islands are those of the graph only while its ordering is
  // current: a preparation that stopped on a cycle leaves the grid of an
  // earlier graph, whose islands may since have been deleted. Without
  // summaries every question reads the graph itself.
  if (!ordering.keeps(*graph))
    return;
  summaries.assign(std::size_t(ordering.grid.n()), TokenSummary());
  summaryLinks.assign(std::size_t(ordering.grid.n()), 0);
  for (prim::count k = 0; k < ordering.grid.n(); ++k)
  {
    graph::Island* island = ordering.grid[k];
    if (island == nullptr)
      continue;
    TokenSummary& s = summaries[std::size_t(k)];
    s.island = island;
    graph::Token* first = nullptr;
    s.firstKind = graph::Node::findLinkedToken(island, first, graph::TokenLink, graph::Forward) ? first->kind : 0;
    std::uint64_t& linked = summaryLinks[std::size_t(k)];
    for (prim::count i = 0; i < island->links.size(); ++i)
      if (graph::Node* other = graph::Link::follow(island, island->links[i], graph::TokenLink, graph::Forward))
      {
        linked |= kindBit(other->kind);
        if (dynamic_cast<graph::Token*>(other) != nullptr)
        {
          s.clefToken = s.clefToken || other->kind == graph::NodeKind::ClefToken;
          s.chordToken = s.chordToken || other->kind == graph::NodeKind::ChordToken;
        }
      }
  }
  summaryKey = GridKey{graph.get(), graph->getTop(), changes, ordering.gridColumns};
}

const Piece::TokenSummary* Piece::summaryOf(const Stamp* stamp) const
{
  if (stamp == nullptr || !summaryKey.holds(graph.get(), graph::LinkList::changeCount()))
    return nullptr;
  const prim::int64 k = summaryKey.slot(*stamp, summaries.size());
  if (k < 0)
    return nullptr;
  const TokenSummary& s = summaries[std::size_t(k)];
  return s.island != nullptr && s.island == stamp->node ? &s : nullptr;
}

int Piece::firstTokenKind(const prim::CountedPointer<Stamp>& stamp) const
{
  if (const TokenSummary* s = summaryOf(stamp.get()))
    return s->firstKind;
  graph::Token* token = nullptr;
  if (graph::Node::findLinkedToken(islandOf(stamp), token, graph::TokenLink, graph::Forward))
    return token->kind;
  return 0;
}

bool Piece::instantHasToken(const Instant& instant, int kind) const
{
  const std::uint64_t bit = kindBit(kind);
  for (const prim::CountedPointer<Stamp>& stamp : instant.stamps)
  {
    const TokenSummary* s = bit != 0 ? summaryOf(stamp.get()) : nullptr;
    if (s != nullptr)
    {
      if ((summaryLinks[std::size_t(s - summaries.data())] & bit) != 0)
        return true;
    }
    else if (graph::Island* island = islandOf(stamp))
      if (islandHasToken(island, kind))
        return true;
  }
  return false;
}

prim::Rational<long> shortestDuration(const Instant& instant)
{
  prim::Rational<long> shortest(1, 1);
  bool any = false;
  for (const prim::CountedPointer<Stamp>& stamp : instant.stamps)
  {
    graph::Island* island = islandOf(stamp);
    if (island == nullptr)
      continue;
    prim::Array<graph::ChordToken*> chords;
    graph::Node::collectLinked<graph::ChordToken>(island, chords, graph::TokenLink, graph::Forward, false);
    for (graph::ChordToken* chord : chords)
    {
      any = true;
      if (chord->duration < shortest)
        shortest = chord->duration;
    }
  }
  return any ? shortest : prim::Rational<long>(0, 1);
}

Instant duplicateInstant(const Instant& instant)
{
  Instant copy;
  copy.flags = instant.flags;
  copy.stamps.Resize(instant.stamps.n());
  for (prim::count r = 0; r < instant.stamps.n(); ++r)
    if (instant.stamps[r].isValid())
    {
      copy.stamps[r] = prim::CountedPointer<Stamp>::make(*instant.stamps[r].get());
      dropKeyCancellation(*copy.stamps[r].get());
    }
  return copy;
}

namespace
{
bool keyedForSelection(const Stamp& stamp)
{
  for (const StampGraphic* g : stamp.graphics)
    if (g->selectionKey != 0)
      return true;
  return false;
}

// How many of the system's copies were made from the stamp.
prim::count copiesOf(const System* system, const Stamp* original)
{
  prim::count n = 0;
  if (system != nullptr)
    for (const System::RepeatedCopy& c : system->copies)
      n += c.original.get() == original ? 1 : 0;
  return n;
}

} // namespace

Instant repeatInstant(const Instant& instant, System& system, System* before, const System* afterBefore)
{
  Instant copy;
  copy.flags = instant.flags;
  copy.stamps.Resize(instant.stamps.n());
  for (prim::count r = 0; r < instant.stamps.n(); ++r)
  {
    Stamp* original = instant.stamps[r].get();
    if (original == nullptr)
      continue;
    prim::CountedPointer<Stamp> made;
    const bool keyed = keyedForSelection(*original);
    if (before != nullptr && !keyed)
      for (System::RepeatedCopy& old : before->copies)
        // Held by the record and the replaced system's instant, and by the
        // records of the system after it that copied it in turn, only: a copy
        // some other list of systems still shows keeps its place there.
        if (!old.keyed && old.original.get() == original && old.originalVersion == original->drawingVersion() &&
            old.copy.isValid() && old.copy.get()->drawingVersion() == old.copyVersion &&
            old.copy.owners() <= 2 + copiesOf(afterBefore, old.copy.get()))
        {
          made = old.copy;
          old = System::RepeatedCopy();
          made.get()->takeAllButGraphics(*original);
          break;
        }
    if (!made.isValid())
    {
      made = prim::CountedPointer<Stamp>::make(*original);
      dropKeyCancellation(*made.get());
    }
    copy.stamps[r] = made;
    system.copies.push_back({instant.stamps[r], made, original->drawingVersion(), made.get()->drawingVersion(), keyed});
  }
  return copy;
}

Instant Piece::instantAt(prim::int64 index) const
{
  if (index >= 0 && index < prim::int64(keptInstants.size()))
    return keptInstants[std::size_t(index)];
  return buildInstant(index);
}

Instant* Piece::replacedInstant(prim::List<System>& replaced, const std::vector<SystemStart>& starts,
                                prim::int64 index, std::size_t& system) const
{
  if (index < 0 || index >= prim::int64(keptInstants.size()))
    return nullptr;
  const std::size_t systems = std::min(starts.size(), std::size_t(replaced.size()));
  for (; system < systems; ++system)
  {
    const SystemStart& start = starts[system];
    const prim::count shown = replaced[prim::count(system)].instants.size() - start.repeated;
    if (index < start.first + shown)
      break;
  }
  if (system >= systems || index < starts[system].first)
    return nullptr;
  const SystemStart& start = starts[system];
  Instant& slot = replaced[prim::count(system)].instants[start.repeated + prim::count(index - start.first)];
  const std::size_t rows = keptStamps.size() / keptInstants.size(), k = std::size_t(index);
  const std::size_t firstFlag = k == 0 ? 0 : keptFlagEnds[k - 1];
  if (slot.stamps.n() != prim::count(rows) || slot.flags.n() != prim::count(keptFlagEnds[k] - firstFlag))
    return nullptr;
  for (std::size_t r = 0; r < rows; ++r)
    if (slot.stamps[prim::count(r)].get() != keptStamps[k * rows + r])
      return nullptr;
  for (prim::count f = 0; f < slot.flags.n(); ++f)
    if (slot.flags[f] != keptFlagValues[firstFlag + std::size_t(f)])
      return nullptr;
  return &slot;
}

void Piece::keepInstants()
{
  const std::uint64_t changes = graph::LinkList::changeCount();
  // Every kept instant has a slot per row.
  if (keptInstantsKey.holds(graph.get(), changes) && keptInstantsKey.columns == ordering.gridColumns &&
      prim::int64(keptInstants.size()) == ordering.instantCount && keptInstants[0].stamps.n() == ordering.rows)
    return;
  keptInstants.clear();
  keptStamps.clear();
  keptFlagValues.clear();
  keptFlagEnds.clear();
  keptInstantsKey = GridKey();
  if (graph == nullptr || ordering.instantCount <= 0)
    return;
  keptInstants.reserve(std::size_t(ordering.instantCount));
  for (prim::int64 i = 0; i < ordering.instantCount; ++i)
  {
    keptInstants.push_back(buildInstant(i));
    const Instant& kept = keptInstants.back();
    for (const prim::CountedPointer<Stamp>& stamp : kept.stamps)
      keptStamps.push_back(stamp.get());
    keptFlagValues.insert(keptFlagValues.end(), kept.flags.begin(), kept.flags.end());
    keptFlagEnds.push_back(keptFlagValues.size());
  }
  keptInstantsKey = GridKey{graph.get(), graph->getTop(), changes, ordering.gridColumns};
}

Instant Piece::buildInstant(prim::int64 index) const
{
  Instant instant;
  for (prim::int64 r = 0; r < ordering.rows; ++r)
    if (graph::Island* island = ordering.island(r, index))
    {
      instant.build(island, ordering.rows);
      return instant;
    }
  instant.stamps.Resize(ordering.rows);
  return instant;
}

double Piece::placeInstant(const Instant& instant, prim::Array<double>& edge, double& position, double factor)
{
  return placeAlongEdge(instant, edge, position, factor, 0.0f, false);
}

double Piece::placeInstantByDuration(const Instant& instant, prim::Array<double>& edge, double& position,
                                     double factor)
{
  const prim::Rational<long> d = shortestDuration(instant);
  float f = 0;
  if (d >= prim::Rational<long>(1, 4))
    f = 1.8f;
  else if (d >= prim::Rational<long>(1, 8))
    f = 1.6f;
  else if (d >= prim::Rational<long>(1, 16))
    f = 1.4f;
  f = f * house->instantSpacing;
  // Instants without a duration step (signs, the shortest notes) are placed
  // by width, their edge summed in single precision.
  return placeAlongEdge(instant, edge, position, factor, f, true);
}

double Piece::placeAlongEdge(const Instant& instant, prim::Array<double>& edge, double& position, double factor,
                             float step, bool singleSum)
{
  if (edge.n() != instant.stamps.n())
  {
    prim::console.Line("Error: Leading edge length (") << edge.n() << ") does not match number of parts ("
                                                        << instant.stamps.n() << ").";
    return 0;
  }
  // The rows that take part: a stamp with ink.
  std::vector<std::pair<prim::count, Stamp::Extent>> inked;
  for (prim::count r = 0; r < edge.n(); ++r)
    if (instant.stamps[r].isValid())
    {
      const Stamp::Extent b = instant.stamps[r].get()->layoutExtent(boundsPass);
      if (!b.empty())
        inked.emplace_back(r, b);
    }
  for (std::size_t k = 0; k < inked.size(); ++k)
  {
    const double offset = step != 0 ? double(step) : -inked[k].second.left;
    const double x = edge[inked[k].first] + offset;
    position = k == 0 ? x : std::max(position, x);
  }
  for (const auto& [r, b] : inked)
  {
    if (step != 0)
      edge[r] = position + double(step) * factor;
    else
      edge[r] = singleSum ? double(float(position + b.right * factor)) : position + b.right * factor;
  }
  double result = 0;
  for (double e : edge)
    result = std::max(result, e);
  return result;
}

void Piece::considerForRepeat(prim::List<Instant>& repeating, const Instant& instant)
{
  if (!house->engraveClef && instantHasToken(instant, graph::NodeKind::ClefToken))
    return;
  if (containsFlag(instant.flags, RepeatingInstant))
  {
    Instant copy = instant;
    copy.flags.Clear();
    repeating.append(copy);
    return;
  }
  for (prim::count r = 0; r < instant.stamps.n(); ++r)
  {
    if (!instant.stamps[r].isValid())
      continue;
    for (prim::count k = 0; k < repeating.size(); ++k)
    {
      Instant& repeat = repeating[k];
      if (r >= repeat.stamps.n() || !repeat.stamps[r].isValid())
        continue;
      graph::MusicNode* a = repeat.stamps[r].get()->node;
      graph::MusicNode* b = instant.stamps[r].get()->node;
      if (a == nullptr || b == nullptr)
      {
        prim::console.Line("Error: Stamp with no parent: ") << k << ", " << r << ": " << addressText(a) << ", "
                                                            << addressText(b);
        continue;
      }
      const int kind = firstTokenKind(repeat.stamps[r]);
      if (kind != 0 && kind == firstTokenKind(instant.stamps[r]))
      {
        repeat.stamps[r] = instant.stamps[r];
        break;
      }
    }
  }
}

double Piece::appendInstant(System& system, Instant&& appended, double factor, bool byDuration)
{
  Instant& instant = system.instants.appendNew();
  instant = std::move(appended);
  double position = system.positions.size() > 0 ? system.positions.fromEnd(0) : 0.0;
  const double e = byDuration ? placeInstantByDuration(instant, system.leadingEdge, position, factor)
                              : placeInstant(instant, system.leadingEdge, position, factor);
  system.positions.append(position);
  return e;
}

namespace
{
System& newSystem(prim::List<System>& systems, prim::int64 rows)
{
  System& system = systems.appendNew();
  system.leadingEdge.Resize(rows);
  for (double& x : system.leadingEdge)
    x = 0;
  return system;
}

void cutBack(System& system, prim::count keep)
{
  while (system.instants.size() > keep)
    system.instants.removeAt(system.instants.size() - 1);
  while (system.positions.size() > keep)
    system.positions.removeAt(system.positions.size() - 1);
}
} // namespace

void Piece::breakSystemsWithRepeats(prim::List<System>& systems, juce::Array<juce::Array<int>>& ranges,
                                    double firstLimit, double otherLimit,
                                    const std::function<void(prim::count)>& finished,
                                    prim::List<System>* before)
{
  ranges.clear();
  systems = prim::List<System>();
  const prim::int64 rows = ordering.rows, n = ordering.instantCount;
  const bool byDuration = house->musicSpacingAlgorithm == 1;
  prim::int64 start = 0, next = 0;
  juce::Array<int> range;
  prim::List<Instant> repeating;
  // Each instant moves into the system that shows it, and back when the
  // system is cut before it: a copy would touch every stamp's count twice.
  // An instant is copied from those kept when the breaking first reaches it,
  // so that its stamps are read once, just before they are placed, rather
  // than all of them in a pass of their own first. The list keeps its memory
  // from one layout to the next: a new block of that size each time makes
  // the allocator sweep every small block freed since the last, all of them
  // out of the cache on a long score.
  // The breaking reaches the instants in order, so those copied are the
  // first ones; the room reserved for all keeps references to them valid.
  // An instant the replaced systems show as it is kept moves out of them:
  // neither a copy of its slots nor the release of the old one touches its
  // stamps' counts or the allocator.
  std::vector<Instant>& instants = layoutInstants;
  instants.clear();
  instants.reserve(std::size_t(std::max<prim::int64>(n, 0)));
  std::vector<SystemStart> replacedStarts;
  std::swap(replacedStarts, systemStarts);
  systemStarts.clear();
  std::size_t searched = 0;
  const std::size_t keptRows = keptInstants.empty() ? 0 : keptStamps.size() / keptInstants.size();
  auto instant = [&](prim::int64 j) -> Instant& {
    while (prim::int64(instants.size()) <= j)
    {
      const prim::int64 i = prim::int64(instants.size());
      // The breaking reaches the stamps in the order of the instants, and on
      // a long score each one's lines come from memory: asked for a few
      // instants ahead, they arrive while the ones before are placed.
      if (const std::size_t ahead = std::size_t(i) + 6; ahead < keptInstants.size())
        for (std::size_t r = 0; r < keptRows; ++r)
          if (const char* s = reinterpret_cast<const char*>(keptStamps[ahead * keptRows + r]))
          {
            __builtin_prefetch(s, 1);
            __builtin_prefetch(s + 64, 1);
            __builtin_prefetch(s + 128, 1);
          }
      if (Instant* shown = before != nullptr ? replacedInstant(*before, replacedStarts, i, searched) : nullptr)
        instants.push_back(std::move(*shown));
      else
        instants.push_back(instantAt(i));
    }
    return instants[std::size_t(j)];
  };
  while (next < n)
  {
    if (systems.size() > 0)
    {
      System& last = systems.fromEnd(0);
      for (prim::count k = 0; k < last.instants.size(); ++k)
        considerForRepeat(repeating, last.instants[k]);
      prim::int64 first = start;
      while (first < n && !instantHasToken(instant(first), graph::NodeKind::ChordToken))
        ++first;
      if (first >= n)
        break; // nothing but signs is left
      // A meter change at the break opens the new system after the repeated
      // clef and key: dropped, the measures that follow read in the old meter.
      prim::int64 meter = start;
      while (meter < first && !instantHasToken(instant(meter), graph::NodeKind::MeterToken))
        ++meter;
      first = meter;
      for (prim::int64 j = start; j < first; ++j)
      {
        const Instant& skipped = instant(j);
        if (instantHasToken(skipped, graph::NodeKind::ClefToken) ||
            instantHasToken(skipped, graph::NodeKind::KeySignatureToken))
          considerForRepeat(repeating, skipped);
      }
      start = first;
      next = std::max(next, start);
    }
    System& system = newSystem(systems, rows);
    const prim::count index = systems.size() - 1;
    System* replaced = before != nullptr && index < before->size() ? &(*before)[index] : nullptr;
    const System* following = before != nullptr && index + 1 < before->size() ? &(*before)[index + 1] : nullptr;
    for (prim::count k = 0; k < repeating.size(); ++k)
      appendInstant(system, repeatInstant(repeating[k], system, replaced, following), 1.0, byDuration);
    // The system before is final now, and the signs it hands on are copied.
    if (finished && systems.size() > 1)
      finished(systems.size() - 2);
    prim::count keep = system.instants.size();
    const prim::count base = keep; // the system's index of instant start
    systemStarts.push_back({start, base});
    bool cut = false;
    for (prim::int64 j = start; j < n; ++j)
    {
      if (j == start)
        range.add(int(start));
      const bool optional = containsFlag(instant(j).flags, OptionalBreak);
      const double e = appendInstant(system, std::move(instant(j)), house->instantSpacing, byDuration);
      const double limit = systems.size() == 1 ? firstLimit : otherLimit;
      if (e > limit && start < next)
      {
        for (prim::count k = keep; k < system.instants.size(); ++k)
          instants[std::size_t(start + (k - base))] = std::move(system.instants[k]);
        cutBack(system, keep);
        range.add(int(next));
        ranges.add(range);
        range.clear();
        start = next;
        cut = true;
        break;
      }
      if (optional || j == n - 1)
      {
        keep = system.instants.size();
        next = j + 1;
        if (next == n)
        {
          range.add(int(next));
          ranges.add(range);
          range.clear();
        }
      }
    }
    if (!cut && next < n)
      break; // cannot happen: the loop above reaches the end of the score
  }
  // What no system took (signs at the end) lets go of its stamps now.
  instants.clear();
}

void Piece::breakSystems(prim::List<System>& systems, const juce::Array<juce::Array<int>>& ranges)
{
  const prim::int64 n = ordering.instantCount;
  prim::List<Instant> repeating;
  systemStarts.clear();
  for (const juce::Array<int>& stored : ranges)
  {
    // Ranges come from documents: clamped to the score, malformed ones skipped.
    if (stored.size() < 2)
      continue;
    const prim::int64 first = std::max<prim::int64>(0, stored[0]), end = std::min<prim::int64>(n, stored[1]);
    if (first >= end)
      continue;
    if (systems.size() > 0)
    {
      System& last = systems.fromEnd(0);
      for (prim::count k = 0; k < last.instants.size(); ++k)
        considerForRepeat(repeating, last.instants[k]);
    }
    System& system = newSystem(systems, ordering.rows);
    for (prim::count k = 0; k < repeating.size(); ++k)
      appendInstant(system, duplicateInstant(repeating[k]), 1.0, false);
    systemStarts.push_back({first, system.instants.size()});
    for (prim::int64 j = first; j < end; ++j)
      appendInstant(system, instantAt(j), house->instantSpacing, false);
  }
}

void Piece::respaceSystems(prim::List<System>& systems)
{
  for (prim::count s = 0; s < systems.size(); ++s)
  {
    System& system = systems[s];
    for (double& x : system.leadingEdge)
      x = 0;
    for (prim::count j = 0; j < system.instants.size(); ++j)
    {
      double position = j == 0 ? 0.0 : system.positions[j - 1];
      if (system.positions.size() <= j)
        system.positions.append(position);
      placeInstant(system.instants[j], system.leadingEdge, position, house->instantSpacing);
      system.positions[j] = position;
    }
  }
}

void Piece::justifySystem(System& system, double targetWidth)
{
  const prim::count n = system.instants.size();
  if (n < 2)
    return;
  const double extra = (targetWidth - system.naturalRight) / double(n - 1);
  if (extra >= 0 || !std::isfinite(extra))
  {
    // The gaps between the signs that open the system (clef, key and time
    // signature, before its first chord) take at most a space and a half of
    // the room, about what a full system gives every gap; the rest goes to
    // the gaps from there on. Shared among every gap alike, a system of a
    // few instants (one short measure before a measure too long to join it)
    // stood its opening signs apart across the whole line.
    constexpr double openingStretch = 1.5;
    prim::count first = 0;
    while (first < n && !instantHasToken(system.instants[first], graph::NodeKind::ChordToken))
      ++first;
    if (extra <= openingStretch || first == n || first < 2 || !std::isfinite(extra))
    {
      for (prim::count i = 0; i < n; ++i)
        system.positions[i] += double(i) * extra;
      return;
    }
    const double share = (extra * double(n - 1) - openingStretch * double(first - 1)) / double(n - first);
    for (prim::count i = 1; i < n; ++i)
      system.positions[i] += i < first ? double(i) * openingStretch
                                       : double(first - 1) * openingStretch + double(i - first + 1) * share;
    return;
  }
  // A system wider than its target (a measure that alone outgrows it) is
  // drawn closer by narrowing every gap in proportion: taking the same
  // amount from each would close the narrow gaps first and then turn them
  // round, a barline coming before the notes of its measure.
  const double first = system.positions[0], last = system.positions[n - 1];
  const double span = last - first, tail = system.naturalRight - last;
  if (!(span > 0))
    return;
  const double factor = std::clamp((targetWidth - tail - first) / span, 0.0, 1.0);
  for (prim::count i = 1; i < n; ++i)
    system.positions[i] = first + (system.positions[i] - first) * factor;
}

namespace
{
// Calls f(instant index, row, stamp) for every stamp of the system, the rows
// limited to the first instant's count.
template <class F>
void forEachStamp(System& system, prim::count rows, F&& f)
{
  for (prim::count i = 0; i < system.instants.size(); ++i)
  {
    Instant& instant = system.instants[i];
    for (prim::count r = 0; r < instant.stamps.n() && r < rows; ++r)
      if (Stamp* stamp = instant.stamps[r].get())
        f(i, r, *stamp);
  }
}

} // namespace

void Piece::tokenKinds(const Stamp& stamp, bool& clef, bool& chord) const
{
  if (const TokenSummary* s = summaryOf(&stamp))
  {
    clef = s->clefToken;
    chord = s->chordToken;
    return;
  }
  clef = chord = false;
  prim::Array<graph::Token*> tokens;
  graph::Node::collectLinked<graph::Token>(dynamic_cast<graph::Island*>(stamp.node), tokens, graph::TokenLink,
                                           graph::Forward, false);
  for (graph::Token* t : tokens)
  {
    clef = clef || t->kind == graph::NodeKind::ClefToken;
    chord = chord || t->kind == graph::NodeKind::ChordToken;
  }
}

void Piece::engraveSystem(System& system, double d, double a, double targetWidth, bool keepContentWidth)
{
  if (system.instants.size() == 0)
  {
    prim::console.Line("Error: No instants in this system.");
    return;
  }
  const prim::count rows = system.instants[0].stamps.n();
  system.staffHeights.Resize(rows);
  for (prim::count r = 0; r < rows; ++r)
    system.staffHeights[r] = r == 0 ? double(rows - 1) * d : system.staffHeights[r - 1] - (r == rows - 1 ? a : d);

  auto at = [&](prim::count i, prim::count r) {
    return Affine::Translate(Vector(system.positions[i], system.staffHeights[r]));
  };
  // Every stamp the system shows, in however many rows, has its overlays
  // drawn anew by this layout.
  for (prim::count i = 0; i < system.instants.size(); ++i)
    for (const prim::CountedPointer<Stamp>& slot : system.instants[i].stamps)
      if (Stamp* stamp = slot.get())
        stamp->dropStaleOverlays();
  const Box all = systemUnion(system, rows);
  if (all.IsEmpty())
  {
    prim::console.Line("Error: System bound is empty.");
    return;
  }
  system.naturalRight = all.Right();
  system.height = all.Height();
  // Instants placed by width stand edge to edge: narrowed, they would run
  // into each other (a locked system after grading has added its signs).
  if (keepContentWidth)
    targetWidth = std::max(targetWidth, system.naturalRight);
  if (targetWidth > 0)
    justifySystem(system, targetWidth);
  for (double& h : system.staffHeights)
    h -= all.Bottom();

  system.staffUsed.Resize(rows);
  for (prim::byte& used : system.staffUsed)
    used = 0;
  forEachStamp(system, rows, [&](prim::count i, prim::count r, Stamp& stamp) {
    stamp.placement = at(i, r);
    bool clef, chord;
    tokenKinds(stamp, clef, chord);
    // A clef change is drawn smaller, once per layout however often its
    // system is engraved.
    if (i >= 2 && clef && shrunkClefs.insert(&stamp).second)
    {
      for (StampGraphic* g : stamp.graphics)
        g->transform = g->transform * Affine::Scale(0.8);
      stamp.forgetBounds();
    }
    if (chord)
      system.staffUsed[r] = 1;
  });
  // Each stamp measured where it was just placed, and drawn smaller first
  // when it was.
  system.box = systemUnion(system, rows);
}

Box Piece::systemUnion(System& system, prim::count rows)
{
  auto measure = [&] {
    Box all;
    forEachStamp(system, rows, [&](prim::count i, prim::count r, Stamp& stamp) {
      all = all + stamp.layoutBounds(Affine::Translate(Vector(system.positions[i], system.staffHeights[r])),
                                     boundsPass);
    });
    return all;
  };
  if (boundsPass == 0)
    return measure();
  std::vector<std::uint64_t>& stamps = unionStamps;
  stamps.clear();
  for (prim::count i = 0; i < system.instants.size(); ++i)
  {
    const Instant& instant = system.instants[i];
    const prim::count slots = std::min(instant.stamps.n(), rows);
    stamps.push_back(std::uint64_t(std::max<prim::count>(slots, 0)));
    for (prim::count r = 0; r < slots; ++r)
    {
      const Stamp* stamp = instant.stamps[r].get();
      stamps.push_back(stamp != nullptr ? stamp->layoutCopy(boundsPass) : 0);
    }
  }
  if (unionsMeasured == keptUnions.size())
    keptUnions.emplace_back();
  KeptUnion& kept = keptUnions[unionsMeasured++];
  auto sameDoubles = [](const std::vector<double>& kept, const double* now, std::size_t n) {
    return kept.size() == n && (n == 0 || std::memcmp(kept.data(), now, n * sizeof(double)) == 0);
  };
  const std::size_t instants = std::size_t(system.instants.size()), heights = std::size_t(rows);
  bool same = kept.stamps == stamps && kept.positions.size() == instants && heights <= std::size_t(system.staffHeights.n()) &&
              sameDoubles(kept.heights, system.staffHeights.begin(), heights);
  for (std::size_t i = 0; same && i < instants; ++i)
    same = std::memcmp(&kept.positions[i], &system.positions[prim::count(i)], sizeof(double)) == 0;
  if (same)
    return kept.box;
  kept.box = measure();
  std::swap(kept.stamps, stamps);
  kept.positions.resize(instants);
  for (std::size_t i = 0; i < instants; ++i)
    kept.positions[i] = system.positions[prim::count(i)];
  kept.heights.assign(system.staffHeights.begin(), system.staffHeights.begin() + std::min(heights, std::size_t(system.staffHeights.n())));
  return kept.box;
}

void Piece::engraveSystemParts(const Sequence<Instant>& instants, double, double right)
{
  partsLog.clear();
  partsInstants = &instants;
  // The spanning theory-check markup of each instant goes before its ties.
  for (prim::count i = 0; i < instants.size(); ++i)
  {
    const Instant& instant = instants[i];
    const JoinIsland* top = instant.stamps.n() > 0 ? joinsOf(instant.stamps[0].get()) : nullptr;
    if (top != nullptr && top->analysisSought && house != nullptr && house->showInScoreGraphics)
      engraveSpanningMarkup(joinAnalyses[std::size_t(top - joinIslands.data())], *house);
    else
      engraveSpanningMarkupTokens(instant, house.get(), typefaces);
    engraveCurves(instant, right, &partsLog);
  }
  engraveBeamsAndTuplets(instants, &partsLog);
  partsInstants = nullptr;
  // Measured by the copies a layout keeps: on a long score every system's
  // first and last stamps' graphics would otherwise be read from memory.
  previousStaffEnd = staffEnd(instants, boundsPass);
}

double Piece::inkBefore(double x) const
{
  double right = -std::numeric_limits<double>::infinity();
  if (partsInstants == nullptr)
    return right;
  for (prim::count i = 0; i < partsInstants->size(); ++i)
  {
    bool before = false;
    for (const prim::CountedPointer<Stamp>& slot : (*partsInstants)[i].stamps)
      if (const Stamp* stamp = slot.get(); stamp != nullptr && stamp->placedX() < x)
      {
        before = true;
        if (const Box b = stamp->layoutBounds(stamp->placement, boundsPass); !b.IsEmpty())
          right = std::max(right, b.Right());
      }
    if (!before)
      break;
  }
  return right;
}

double Piece::staffEnd(const Sequence<Instant>& instants, std::uint64_t pass)
{
  const prim::count count = instants.size();
  Box bounds;
  if (count > 0)
    for (const Instant* instant : {&instants[0], &instants[count - 1]})
      for (const prim::CountedPointer<Stamp>& stamp : instant->stamps)
        if (stamp.isValid())
          bounds = bounds + stamp.get()->layoutBounds(stamp.get()->placement, pass);
  return bounds.IsEmpty() ? std::numeric_limits<double>::quiet_NaN() : bounds.Right() - staffLineCap;
}

void Piece::beginLayout()
{
  Stamp::beginOverlayPass();
  prepareTypesetting(restamp);
  summarizeTokens();
  indexJoins();
  keepInstants();
  restamp = false;
  previousStaffEnd = std::numeric_limits<double>::quiet_NaN();
  shrunkClefs.clear();
  unionsMeasured = 0;
  if (piecePass == 0)
    piecePass = Stamp::newLayoutPass();
  boundsPass = piecePass;
}

void Piece::engraveSystems(prim::List<System>& systems, const std::function<double(prim::count, const System&)>& width,
                           bool lastTwice, prim::count from, bool keepContentWidth)
{
  const prim::count n = systems.size();
  for (prim::count i = std::max<prim::count>(from, 0); i < n; ++i)
  {
    System& system = systems[i];
    // The last system is first engraved at its natural width, which its
    // final width may depend on.
    if (lastTwice && i == n - 1)
      engraveSystem(system, house->StaffDistance, house->analysisDistance, 0.0);
    engraveWithParts(system, width(i, system), keepContentWidth);
  }
  laidOutInstants = ordering.instantCount;
}

namespace
{
// How far the symbols of the theory line stay below what the staves draw
// above them, in staff spaces.
constexpr double theoryLineClearance = 0.5;

// The theory line stands at a fixed distance under the lowest staff, and a
// low note's stem, its ledger lines, a beam under the staff or a fermata
// below it reached into the numerals and figures (a fermata under the bass
// was drawn over the "V" beneath it). The whole line moves down, so that its
// symbols stay on one line, until everything the staves draw above any of
// its symbols stays clear of it; the system then takes the extra height.
// Run after the spanning parts, which lie in the stamps' own coordinates and
// move with them.
void lowerTheoryLineClearOfStaves(System& system, std::uint64_t pass)
{
  const prim::count rows = system.staffHeights.n();
  if (rows < 2)
    return;
  const prim::count line = rows - 1;
  std::vector<Box> symbols, staves;
  for (prim::count i = 0; i < system.instants.size(); ++i)
  {
    const Instant& instant = system.instants[i];
    if (line < instant.stamps.n())
      if (const Stamp* stamp = instant.stamps[line].get())
        if (const Box b = stamp->layoutBounds(stamp->placement, pass); !b.IsEmpty())
          symbols.push_back(b);
  }
  // A system with nothing on its theory line (a score without analysis) has
  // nothing to keep clear: its staves' marks are not read at all, since a
  // long score pays for that at every reflow.
  if (symbols.empty())
    return;
  for (prim::count i = 0; i < system.instants.size(); ++i)
  {
    const Instant& instant = system.instants[i];
    for (prim::count r = 0; r < instant.stamps.n() && r < line; ++r)
      if (const Stamp* stamp = instant.stamps[r].get())
      {
        // Each mark on its own: a stamp's box would take in the space between
        // a low stem and the accidental far to its left.
        auto add = [&](const StampGraphic* g) {
          if (const Box b = g->bounds(stamp->placement); !b.IsEmpty())
            staves.push_back(b);
        };
        for (const StampGraphic* g : stamp->graphics)
          add(g);
        for (const StampGraphic* g : stamp->overlays)
          add(g);
      }
  }
  double drop = 0;
  for (const Box& s : symbols)
    for (const Box& above : staves)
      if (above.Left() < s.Right() && s.Left() < above.Right())
        drop = std::max(drop, s.Top() + theoryLineClearance - above.Bottom());
  if (!(drop > 0) || !std::isfinite(drop))
    return;
  system.staffHeights[line] -= drop;
  // The lowest ink of the system stands at y = 0 again.
  auto at = [&](prim::count i, prim::count r) {
    return Affine::Translate(Vector(system.positions[i], system.staffHeights[r]));
  };
  Box all;
  for (prim::count i = 0; i < system.instants.size(); ++i)
  {
    const Instant& instant = system.instants[i];
    for (prim::count r = 0; r < instant.stamps.n() && r < rows; ++r)
      if (const Stamp* stamp = instant.stamps[r].get())
        all = all + stamp->layoutBounds(at(i, r), pass);
  }
  if (all.IsEmpty())
    return;
  for (double& h : system.staffHeights)
    h -= all.Bottom();
  system.height = all.Height();
  Box placed;
  for (prim::count i = 0; i < system.instants.size(); ++i)
  {
    Instant& instant = system.instants[i];
    for (prim::count r = 0; r < instant.stamps.n() && r < rows; ++r)
      if (Stamp* stamp = instant.stamps[r].get())
      {
        stamp->placement = at(i, r);
        placed = placed + stamp->layoutBounds(stamp->placement, pass);
      }
  }
  system.box = placed;
}

// How far the sonority numbers and selector diamonds stay above what the top
// staff draws under them, in staff spaces.
constexpr double topSymbolsClearance = 0.5;

// The sonority numbers and the markings' selector diamonds stand at a fixed
// height over the top staff, and a very high note, its ledger lines, its
// stem or a beam over the staff ran into them. They move up together, so
// that they stay on one line, until everything the top staff draws under
// any of them stays clear; the system's top padding grows by as much. They
// are set from their own height each time, as a stamp keeps its graphics
// from one layout to the next.
void raiseTopSymbolsClearOfStaff(System& system, const House& house, std::uint64_t pass)
{
  system.topSymbolsRaise = 0;
  struct Symbol
  {
    Stamp* stamp;
    StampGraphic* graphic;
    double height; // its own, before any raise
  };
  // Found first, among the graphics of the top row's stamps that note
  // holding any: a system without them (a score without analysis) has
  // neither its graphics read nor its staff's marks measured, since a long
  // score pays for that at every reflow.
  std::vector<Symbol> symbols;
  const double numbers = sonorityNumberHeight(house), diamonds = markupSelectorHeight(house);
  for (prim::count i = 0; i < system.instants.size(); ++i)
  {
    const Instant& instant = system.instants[i];
    Stamp* stamp = instant.stamps.n() > 0 ? instant.stamps[0].get() : nullptr;
    if (stamp != nullptr && stamp->mayHoldTopSymbols(pass))
      for (StampGraphic* g : stamp->graphics)
      {
        if (isSonorityNumberGraphic(*g))
          symbols.push_back({stamp, g, numbers});
        else if (isMarkupSelectorGraphic(*g))
          symbols.push_back({stamp, g, diamonds});
      }
  }
  if (symbols.empty())
    return;
  std::vector<Box> marks;
  for (prim::count i = 0; i < system.instants.size(); ++i)
  {
    const Instant& instant = system.instants[i];
    const Stamp* stamp = instant.stamps.n() > 0 ? instant.stamps[0].get() : nullptr;
    if (stamp == nullptr)
      continue;
    auto mark = [&](const StampGraphic* g) {
      if (const Box b = g->bounds(stamp->placement); !b.IsEmpty())
        marks.push_back(b);
    };
    for (const StampGraphic* g : stamp->graphics)
      if (!isSonorityNumberGraphic(*g) && !isMarkupSelectorGraphic(*g))
        mark(g);
    for (const StampGraphic* g : stamp->overlays)
      mark(g);
  }
  double raise = 0;
  for (const Symbol& s : symbols)
  {
    const Box b = s.graphic->bounds(s.stamp->placement * Affine::Translate(Vector(0, s.height - s.graphic->transform.f)));
    if (b.IsEmpty())
      continue;
    for (const Box& under : marks)
      if (under.Left() < b.Right() && b.Left() < under.Right())
        raise = std::max(raise, under.Top() + topSymbolsClearance - b.Bottom());
  }
  if (!(raise > 0) || !std::isfinite(raise))
    raise = 0;
  bool moved = false;
  for (const Symbol& s : symbols)
    if (s.graphic->transform.f != s.height + raise)
    {
      s.graphic->transform.f = s.height + raise;
      s.stamp->forgetBounds();
      moved = true;
    }
  system.topSymbolsRaise = raise;
  if (!moved)
    return;
  const prim::count rows = system.staffHeights.n();
  Box placed;
  for (prim::count i = 0; i < system.instants.size(); ++i)
  {
    const Instant& instant = system.instants[i];
    for (prim::count r = 0; r < instant.stamps.n() && r < rows; ++r)
      if (const Stamp* stamp = instant.stamps[r].get())
        placed = placed + stamp->layoutBounds(stamp->placement, pass);
  }
  if (placed.IsEmpty())
    return;
  system.box = placed;
  system.height = placed.Height();
}
} // namespace

void Piece::engraveWithParts(System& system, double width, bool keepContentWidth)
{
  engraveSystem(system, house->StaffDistance, house->analysisDistance, width, keepContentWidth);
  engraveSystemParts(system.instants, system.box.Left(), system.box.Right());
  lowerTheoryLineClearOfStaves(system, boundsPass);
  raiseTopSymbolsClearOfStaff(system, *house, boundsPass);
  system.parts = std::move(partsLog);
  partsLog.clear();
}

void Piece::layOutAutomatically(prim::List<System>& systems, juce::Array<juce::Array<int>>& ranges,
                                juce::Array<float>& widths, double firstWidth, double otherWidth)
{
  beginLayout();
  const PassEnd end{boundsPass};
  widths.clear();
  // The systems of the layout before let go of their stamps one by one as
  // the new systems at their places are engraved, when those stamps are
  // mostly the ones just read: all at once, on a long score, every stamp's
  // count would be read from memory in a pass of its own.
  prim::List<System> before = std::move(systems);
  systems = prim::List<System>();
  ranges.clear();
  const double space = house->SpaceHeight;
  if (!(space > 0) || !std::isfinite(space) || ordering.rows <= 0)
    return;
  double first = firstWidth / space, other = otherWidth / space;
  if (!std::isfinite(first))
    first = 0;
  if (!std::isfinite(other))
    other = 0;
  // Each system but the last is engraved as soon as the breaking has passed
  // it, while its stamps are still at hand: on a long score they would
  // otherwise all be read from memory once more. Engraving a system touches
  // only its own stamps, and the signs the next system repeats are copied
  // before it, so the result is that of breaking everything first.
  prim::count engraved = 0;
  breakSystemsWithRepeats(
      systems, ranges, first / 1.5, other / 1.5,
      [&](prim::count k) {
        const double target = k == 0 ? first : other;
        widths.add(float(target));
        engraveWithParts(systems[k], target);
        engraved = k + 1;
        if (k < before.size())
          before[k] = System();
      },
      &before);
  const prim::count n = systems.size();
  engraveSystems(
      systems,
      [&](prim::count i, const System& system) {
        double target = i == 0 ? first : other;
        if (i == n - 1)
          target = system.box.IsEmpty() ? 0 : 1.5 * system.box.Width();
        widths.add(float(target));
        return target;
      },
      true, engraved);
}

namespace
{
// The stored width of the k-th system made; a missing or unusable width is 0.
double storedWidth(const juce::Array<float>& widths, prim::count k)
{
  const double w = k < widths.size() ? double(widths[int(k)]) : 0.0;
  return std::isfinite(w) ? w : 0.0;
}
} // namespace

bool Piece::rebuildFromRanges(prim::List<System>& systems, const juce::Array<juce::Array<int>>& ranges,
                              const juce::Array<float>& widths)
{
  systems = prim::List<System>();
  if (ordering.rows <= 0)
    return false;
  breakSystems(systems, ranges);
  // The widths of the ranges that made a system.
  juce::Array<float> kept;
  const prim::int64 n = ordering.instantCount;
  for (int k = 0; k < ranges.size(); ++k)
  {
    const juce::Array<int>& stored = ranges.getReference(k);
    if (stored.size() >= 2 && std::max<prim::int64>(0, stored[0]) < std::min<prim::int64>(n, stored[1]))
      kept.add(float(storedWidth(widths, k)));
  }
  engraveSystems(systems, [&](prim::count i, const System&) { return storedWidth(kept, i); }, true, 0, true);
  if (systems.size() == 0)
  {
    prim::console.Line("Warning: no stored system range fits the score; it is laid out anew.");
    return false;
  }
  return true;
}

bool Piece::layOutSystems(prim::List<System>& systems, const juce::Array<juce::Array<int>>& ranges,
                          const juce::Array<float>& widths)
{
  beginLayout();
  const PassEnd end{boundsPass};
  return rebuildFromRanges(systems, ranges, widths);
}

bool Piece::systemsStillFit(const prim::List<System>& systems) const
{
  if (laidOutInstants != ordering.instantCount)
    return false;
  std::unordered_set<const graph::MusicNode*> islands;
  for (prim::int64 r = 0; r < ordering.rows; ++r)
    for (prim::int64 i = 0; i < ordering.instantCount; ++i)
      if (graph::Island* island = ordering.island(r, i))
        islands.insert(island);
  // Only addresses are compared: a stamp may outlive its deleted island.
  for (prim::count s = 0; s < systems.size(); ++s)
    for (prim::count i = 0; i < systems[s].instants.size(); ++i)
      for (const prim::CountedPointer<Stamp>& stamp : systems[s].instants[i].stamps)
        if (stamp.isValid() && islands.count(stamp.get()->node) == 0)
          return false;
  return true;
}

bool Piece::layOutWithWidths(prim::List<System>& systems, const juce::Array<juce::Array<int>>& ranges,
                             const juce::Array<float>& widths)
{
  beginLayout();
  const PassEnd end{boundsPass};
  if (!systemsStillFit(systems))
    return rebuildFromRanges(systems, ranges, widths);
  respaceSystems(systems);
  engraveSystems(systems, [&](prim::count i, const System&) { return storedWidth(widths, i); }, false, 0, true);
  return true;
}

void paintSystem(System& system, lumo::Painter& painter, Vector offset, ClickThroughManager* manager, bool brace,
                 bool studentRole, double scale)
{
  const prim::count count = system.instants.size();
  if (count == 0)
    return;
  painter.Transform(Affine::Translate(offset));
  painter.Transform(Affine::Scale(scale));

  const double end = Piece::staffEnd(system.instants);
  if (std::isfinite(end))
  {
    lumo::Path lines;
    for (prim::count r = 0; r < system.staffHeights.n(); ++r)
      if (r < system.staffUsed.n() && system.staffUsed[r] == 1)
        for (int k = -2; k <= 2; ++k)
        {
          const double y = system.staffHeights[r] + k;
          lumo::AddThickLine(lines, prim::Complex<double>(staffLineCap, y), prim::Complex<double>(end, y), true, true,
                             true, 0.15, 1.0);
        }
    painter.SetFill(lumo::Colors::black);
    painter.Draw(lines);
  }

  const prim::int64 key = manager != nullptr ? manager->counter : 0;
  std::vector<Stamp*> later;
  for (prim::count i = 0; i < count; ++i)
    for (const prim::CountedPointer<Stamp>& slot : system.instants[i].stamps)
    {
      Stamp* stamp = slot.get();
      if (stamp == nullptr)
        continue;
      bool highlighted = false;
      for (StampGraphic* g : stamp->graphics)
        highlighted = g->highlight(key, studentRole, lumo::Colors::mediumseagreen) || highlighted;
      for (StampGraphic* g : stamp->overlays)
        highlighted = g->highlight(key, studentRole, lumo::Colors::mediumseagreen) || highlighted;
      if (highlighted)
      {
        later.push_back(stamp);
        continue;
      }
      stamp->paint(painter, prim::int32(key));
      if (manager != nullptr)
      {
        for (StampGraphic* g : stamp->graphics)
          manager->registerGraphic(g);
        for (StampGraphic* g : stamp->overlays)
          manager->registerGraphic(g);
      }
    }
  for (Stamp* stamp : later)
  {
    stamp->paint(painter, prim::int32(key));
    if (manager != nullptr)
    {
      for (StampGraphic* g : stamp->graphics)
        manager->registerGraphic(g);
      for (StampGraphic* g : stamp->overlays)
        manager->registerGraphic(g);
    }
  }

  if (brace && system.staffHeights.n() == 3)
  {
    const double y0 = system.staffHeights[0], y1 = system.staffHeights[1];
    lumo::Path outline;
    addBrace(outline, Vector(-2, (y0 + y1) / 2), y0 - y1 + 3, 0.1);
    painter.SetFill(lumo::Colors::black);
    painter.Draw(outline);
  }
  painter.Revert(2);
}
} // namespace modern

namespace modern
{
LayoutMode chooseLayoutMode(const House& house, bool haveStoredWidths, bool haveSystems, bool keepSystemWidths)
{
  if (house.musicSpacingAlgorithm == 1 || !haveStoredWidths)
    return LayoutMode::Automatic;
  if (house.lockSystems)
    return haveSystems ? LayoutMode::GivenWidths : LayoutMode::StoredRanges;
  return keepSystemWidths && haveSystems ? LayoutMode::GivenWidths : LayoutMode::Automatic;
}
} // namespace modern
