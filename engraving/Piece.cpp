#include "engraving/Piece.h"

#include "engraving/OutlineClearance.h"
#include "primitives/Shapes.h"
#include "graph/ScoreNames.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace modern
{
using prim::planar::Affine;
using prim::planar::Box;
using prim::planar::Vector;

Piece::Piece(std::unique_ptr<graph::MusicGraph> music, const House& applicationHouse,
             const NotationShapeTable* shapeTable, lumo::Typeface* music512, TypefaceTable* typefaceTable)
    : graph(std::move(music)), house(std::make_unique<House>(applicationHouse)), shapes(shapeTable),
      musicTypeface(music512), typefaces(typefaceTable)
{
}

Piece::~Piece()
{
  graph.reset();
  house.reset();
}

namespace
{
graph::Island* nextIsland(graph::Node* island, int linkKind)
{
  graph::Island* next = nullptr;
  graph::Node::findLinkedIsland(island, next, linkKind, graph::Forward);
  return next;
}

} // namespace

bool islandHasToken(graph::Island* island, int kind)
{
  const prim::int64 count = island->links.size();
  for (prim::int64 i = 0; i < count; ++i)
    if (graph::Node* other = graph::Link::follow(island, island->links[i], graph::TokenLink, graph::Forward))
      if (other->kind == kind)
        return true;
  return false;
}

bool Piece::islandsFormCycle() const
{
  const std::uint64_t changes = graph::LinkList::changeCount();
  if (graph != nullptr && acyclicGraph == graph.get() && acyclicTop == graph->getTop() && acyclicChanges == changes)
    return false;
  acyclicGraph = nullptr;
  graph::Island* top = graph != nullptr ? dynamic_cast<graph::Island*>(graph->getTop()) : nullptr;
  graph::ChainGuard rowGuard(top);
  for (graph::Island* row = top; row != nullptr;)
  {
    graph::ChainGuard islandGuard(row);
    for (graph::Island* island = nextIsland(row, graph::PartWiseLink); island != nullptr;
         island = nextIsland(island, graph::PartWiseLink))
      if (!islandGuard.step(island))
        return true;
    row = nextIsland(row, graph::InstantWiseLink);
    if (row != nullptr && !rowGuard.step(row))
      return true;
  }
  if (graph != nullptr)
  {
    acyclicGraph = graph.get();
    acyclicTop = graph->getTop();
    acyclicChanges = changes;
  }
  return false;
}

void Piece::prepareTypesetting(bool restampAll)
{
  // Typesetting may delete the graphics the last paint registered; a press
  // before the next paint must not find them.
  paintedGraphics.Clear();
  if (graph != nullptr && islandsFormCycle())
  {
    prim::console.Line("Error: the islands of the graph form a cycle; nothing is typeset.");
    return;
  }
  const bool placed = createStampsAndPlaces(restampAll);
  settledAt = 0;
  if (graph == nullptr)
    return;
  ordering.update(*graph, false, placed && ordering.keeps(*graph));
  if (walkKept && !walkPlacesSought && walkGraph == graph.get() && walkTop == graph->getTop() &&
      walkChanges == graph::LinkList::changeCount() && ordering.keeps(*graph))
    placeWalk();
  if (placed)
    settledAt = Stamp::placingCount();
}

void Piece::createStamps(bool restampAll) { createStampsAndPlaces(restampAll); }

void Piece::placeWalk()
{
  // The kept places stay while the links do, and so do the walk's islands:
  // the two cover the same islands when the walk meets each island the
  // ordering holds once.
  walkPlacesSought = true;
  if (walk.size() != std::size_t(ordering.islands.n()))
    return;
  std::unordered_set<const graph::Island*> ordered(ordering.islands.begin(), ordering.islands.end());
  for (WalkStep& step : walk)
    if (ordered.erase(step.island) == 0)
      return;
  for (WalkStep& step : walk)
  {
    Stamp* stamp = stampOf(step.island);
    step.row = stamp != nullptr ? stamp->index1 : -1;
    step.instant = stamp != nullptr ? stamp->index2 : -1;
  }
  walkPlaced = true;
}

bool Piece::createStampsAndPlaces(bool restampAll)
{
  if (graph == nullptr || house == nullptr || shapes == nullptr || musicTypeface == nullptr || typefaces == nullptr)
  {
    prim::console.Line("Typesetting objects for piece are uninitialized.");
    return false;
  }
  // A walk made while no list of links changed is replayed for as long as
  // none changes: a reflow then reaches the stamps without reading the links
  // and tokens of every island again, which on a long score are far more
  // memory than the stamps themselves. Should the links change on the way,
  // the walk goes on along them from where it is.
  const std::uint64_t changes = graph::LinkList::changeCount();
  bool replay = walkKept && walkGraph == graph.get() && walkTop == graph->getTop() && walkChanges == changes;
  if (replay && walkPlaced && !restampAll && settledAt != 0 && settledAt == Stamp::placingCount() &&
      replaySettledWalk(changes))
    return true;
  const bool record = !replay;
  std::vector<WalkStep> recorded;
  std::vector<graph::Property*> recordedFlags;
  std::size_t k = 0; // the current island's step
  // Whether every island came from the walk, with its place.
  const bool placing = replay && walkPlaced;
  bool allReplayed = true, allPlaced = true, wrotePlaces = false;
  // The link changes made by writing the flags of the walk's own top-row
  // islands: properties of the island written to, which nothing the walk
  // reads follows, so a walk that changed nothing else is still the walk a
  // new one would make.
  std::uint64_t ownFlagChanges = 0;
  auto replaying = [&] {
    return replay = replay && graph::LinkList::changeCount() == changes && k < walk.size();
  };

  bool topRow = true;
  StartMarks marks;
  graph::Island* row = nullptr;
  if (!replay)
    row = dynamic_cast<graph::Island*>(graph->getTop());
  else if (!walk.empty())
    row = walk.front().island;
  while (row != nullptr)
  {
    StaffEngravingState staff;
    startStaff(staff);
    for (graph::Island* island = row; island != nullptr;)
    {
      WalkStep step;
      bool fromWalk = false;
      if (replaying() && walk[k].island == island)
      {
        step = walk[k];
        fromWalk = true;
      }
      else
      {
        replay = false;
        allReplayed = false;
        step.island = island;
        step.rowStart = island == row;
        step.clef = islandHasToken(island, graph::NodeKind::ClefToken);
        graph::Token* first = nullptr;
        step.hasToken = graph::Node::findLinkedToken(island, first, graph::TokenLink, graph::Forward);
        step.firstKind = step.hasToken ? first->kind : 0;
      }
      if (record)
        recorded.push_back(step);
      Stamp* stamp = nullptr;
      if (island->hasTypesettingInfo())
      {
        stamp = dynamic_cast<Stamp*>(island->getTypesettingInfo());
        if (stamp == nullptr)
          prim::console.Line("Error: Non-Stamp class detected while initializing.");
        else if (restampAll)
          stamp->clear(island);
      }
      else
      {
        const auto made = prim::CountedPointer<Stamp>::make(island);
        stamp = made.get();
        island->typesettingInfo = prim::CountedPointer<graph::MusicNode::TypesettingInfo>(made);
      }
      // A clef is engraved again at every preparation (see replaySettledWalk).
      std::optional<Stamp::HeldDrawing> clefDrawing;
      if (stamp != nullptr && step.clef)
      {
        clefDrawing.emplace(stamp->holdDrawing());
        stamp->clear(island);
      }
      if (placing && allReplayed && stamp != nullptr && step.row >= 0)
      {
        wrotePlaces = wrotePlaces || stamp->index1 != step.row || stamp->index2 != step.instant;
        stamp->index1 = step.row;
        stamp->index2 = step.instant;
      }
      else
        allPlaced = false;
      if (stamp == nullptr)
        prim::console.Line("Warning: Stamp not created for MusicNode.");
      else if (stamp->needsEngraving)
        engraveStamp(staff, island, *stamp);
      if (clefDrawing)
        stamp->restoreIfSame(*clefDrawing);
      if (topRow && step.hasToken)
      {
        const InstantFlags flags = startFlags(step.firstKind, marks);
        // While no link changed, a replayed step knows where the instant's
        // flags hang without searching the links again.
        if (fromWalk && step.flagsFound && graph::LinkList::changeCount() == changes)
          writeInstantFlagsAt(flags, step.flagTop, walkFlags.data() + step.firstFlag, step.endFlag - step.firstFlag);
        else
        {
          graph::Node* top = nullptr;
          prim::Array<graph::Property*> properties;
          const std::uint64_t beforeWrite = graph::LinkList::changeCount();
          writeInstantFlags(flags, island, top, properties);
          if (top == island)
            ownFlagChanges += graph::LinkList::changeCount() - beforeWrite;
          if (record)
          {
            WalkStep& written = recorded.back();
            written.flagsFound = true;
            written.flagTop = top;
            written.firstFlag = std::uint32_t(recordedFlags.size());
            recordedFlags.insert(recordedFlags.end(), properties.begin(), properties.end());
            written.endFlag = std::uint32_t(recordedFlags.size());
          }
        }
      }
      ++k;
      if (replaying())
        island = walk[k].rowStart ? nullptr : walk[k].island;
      else
        island = nextIsland(island, graph::PartWiseLink);
    }
    topRow = false;
    if (replaying())
      row = walk[k].island;
    else
      row = nextIsland(row, graph::InstantWiseLink);
  }
  const std::uint64_t ended = graph::LinkList::changeCount();
  const bool unchanged = ended == changes;
  if (wrotePlaces)
    Stamp::notePlacingChange();
  if (record)
  {
    // Kept when no link changed during the walk but those of the flags it
    // wrote itself, which it recorded as they are now: the first layout of
    // a score, or of an edit that gave an instant new flags, writes some,
    // and walking every island again at the next one would only find the
    // same steps.
    walkKept = ended - changes == ownFlagChanges;
    // Nor do those flags make or break a cycle of rows and islands.
    if (walkKept && acyclicGraph == graph.get() && acyclicTop == graph->getTop() && acyclicChanges == changes)
      acyclicChanges = ended;
    walkPlaced = walkPlacesSought = false;
    walkBusySteps.clear();
    std::uint32_t rowIndex = 0;
    for (std::size_t s = 0; s < recorded.size(); ++s)
    {
      if (recorded[s].rowStart && s > 0)
        ++rowIndex;
      if (recorded[s].clef || (rowIndex == 0 && recorded[s].hasToken))
        walkBusySteps.emplace_back(std::uint32_t(s), rowIndex);
    }
    walk = std::move(recorded);
    walkFlags = std::move(recordedFlags);
    walkGraph = graph.get();
    walkTop = graph->getTop();
    walkChanges = ended;
  }
  return placing && allReplayed && allPlaced && unchanged && k == walk.size();
}

void Piece::startStaff(StaffEngravingState& staff) const
{
  staff.currentKey = scoreKey;
  staff.cadentialSixFourAsV = cadentialSixFourLabel;
  staff.neapolitanAsN = neapolitanLabel;
}

void Piece::engraveStamp(StaffEngravingState& staff, graph::Island* island, Stamp& stamp)
{
  EngravingContext context{&staff, graph.get(), house.get(), shapes, musicTypeface, typefaces};
  engraveTokens(context, island, stamp);
  std::copy(std::begin(staff.lastWrittenAlteration), std::end(staff.lastWrittenAlteration),
            std::begin(staff.baselineAlteration));
  stamp.needsEngraving = false;
}

bool Piece::replaySettledWalk(std::uint64_t changes)
{
  // What the whole walk does when every stamp is engraved and placed, in
  // the same order: each clef cleared and engraved again under its row's
  // state, which nothing else changes, and the flags of the top row's
  // instants written.
  std::optional<StaffEngravingState> staff;
  StartMarks marks;
  std::uint32_t row = std::uint32_t(-1);
  for (const auto& [s, stepRow] : walkBusySteps)
  {
    if (graph::LinkList::changeCount() != changes || s >= walk.size())
      return false;
    const WalkStep& step = walk[s];
    if (stepRow != row)
    {
      row = stepRow;
      startStaff(staff.emplace());
    }
    graph::Island* island = step.island;
    if (step.clef)
    {
      auto* stamp = dynamic_cast<Stamp*>(island->getTypesettingInfo());
      if (stamp == nullptr)
        return false;
      // A clef comes out as it was unless the last layout drew it smaller;
      // it then keeps the graphics it had, so that the copies the layout
      // made of it for the starts of systems are still its copies.
      Stamp::HeldDrawing held = stamp->holdDrawing();
      stamp->clear(island);
      engraveStamp(*staff, island, *stamp);
      stamp->restoreIfSame(held);
    }
    if (stepRow == 0 && step.hasToken)
    {
      const InstantFlags flags = startFlags(step.firstKind, marks);
      if (step.flagsFound && graph::LinkList::changeCount() == changes)
        writeInstantFlagsAt(flags, step.flagTop, walkFlags.data() + step.firstFlag, step.endFlag - step.firstFlag);
      else
      {
        graph::Node* top = nullptr;
        prim::Array<graph::Property*> properties;
        writeInstantFlags(flags, island, top, properties);
      }
    }
  }
  return graph::LinkList::changeCount() == changes;
}

namespace
{
prim::int32 voiceDirection(const graph::Graph& g, graph::ChordToken* chord)
{
  const prim::int64 voice = chord->cachedVoiceID;
  if (voice < 0 || voice >= g.voiceDirections.size())
    return 0;
  const int d = g.voiceDirections[int(voice)];
  return d > 0 ? 1 : d < 0 ? -1 : 0;
}

int voicesOnStaff(const graph::Graph& g, prim::int32 staff)
{
  if (staff < 0 || staff >= g.orderedVoicesPerStaff.size())
    return 0;
  return g.orderedVoicesPerStaff.getReference(staff).size();
}

// How far a fermata moved off its chord stays from it, in staff spaces.
constexpr double fermataClearance = 0.25;

bool hasFermata(graph::ChordToken* chord)
{
  prim::Array<graph::ArticulationMarking*> marks;
  graph::Node::collectLinked<graph::ArticulationMarking>(chord, marks, graph::MarkingLink, graph::Forward, false);
  for (graph::ArticulationMarking* m : marks)
    if (m->mark == 769)
      return true;
  return false;
}
// Whether the two chords have notes on one staff position written with
// different alterations (E flat against E): such a unison is two pitches, and
// one notehead drawn for both could not be read as either.
bool spelledApart(graph::ChordToken* a, graph::ChordToken* b)
{
  prim::Array<graph::NoteNode*> as, bs;
  a->getNotes(as);
  b->getNotes(bs);
  for (graph::NoteNode* m : as)
    for (graph::NoteNode* n : bs)
      if (!m->raw.isRest() && !n->raw.isRest() && m->getSignedField() == n->getSignedField() &&
          m->getValueField() != n->getValueField())
        return true;
  return false;
}

// The graphics one chord token of an island added to its stamp.
struct EngravedChord
{
  graph::ChordToken* chord;
  prim::count begin, end;
};

bool isRestGraphic(const StampGraphic* g);

// How far a rest stays from another voice's notes and stems, in staff spaces.
constexpr double restClearance = 0.25;

// A rest is placed by its own voice alone, so a lower voice's rest could
// stand on the upper voice's low note (a quarter rest over G4) and an upper
// voice's rest on the lower voice's high note. A rest of a voice with a stem
// direction that meets or touches another chord's notehead or stem moves away
// from the middle, a space at a time (keeping its place against the lines),
// until it stands clear of them: a tenor's rest resting on the bass's
// notehead read as part of it.
void clearRestsOfOtherChords(const graph::Graph& graph, const NotationShapeTable& shapes, Stamp& stamp,
                             const std::vector<EngravedChord>& chords,
                             prim::int32 (*direction)(const graph::Graph&, graph::ChordToken*))
{
  if (chords.size() < 2)
    return;
  auto isHead = [&](const StampGraphic* g) {
    return g->glyph == &shapes[NotationShapeTable::Notehead] ||
           g->glyph == &shapes[NotationShapeTable::HalfNotehead] ||
           g->glyph == &shapes[NotationShapeTable::WholeNotehead];
  };
  auto overlap = [](const Box& a, const Box& b) {
    constexpr double t = 1e-9;
    return a.Left() < b.Right() - t && b.Left() < a.Right() - t && a.Bottom() < b.Top() - t &&
           b.Bottom() < a.Top() - t;
  };
  // A stem is drawn with the notehead at its base, as a path of its own.
  auto isStem = [&](const StampGraphic* g) {
    auto* note = dynamic_cast<graph::NoteNode*>(g->node);
    return g->glyph == nullptr && note != nullptr && !note->raw.isRest();
  };
  for (const EngravedChord& c : chords)
  {
    const prim::int32 d = direction(graph, c.chord);
    if (d == 0)
      continue;
    std::vector<Box> heads;
    for (const EngravedChord& other : chords)
    {
      if (&other == &c)
        continue;
      for (prim::count i = other.begin; i < other.end; ++i)
      {
        const StampGraphic* g = stamp.graphics[i];
        const Box b = g->bounds(Affine());
        if (isHead(g))
          heads.push_back(Box(Vector(b.Left(), g->transform.f - 0.5), Vector(b.Right(), g->transform.f + 0.5)));
        else if (isStem(g) && !b.IsEmpty())
          heads.push_back(b);
      }
    }
    if (heads.empty())
      continue;
    for (prim::count i = c.begin; i < c.end; ++i)
    {
      StampGraphic* g = stamp.graphics[i];
      if (!isRestGraphic(g) || g->glyph == nullptr)
        continue;
      auto meets = [&] {
        Box rest = g->bounds(Affine());
        if (rest.IsEmpty())
          return false;
        rest.Dilate(restClearance);
        for (const Box& head : heads)
          if (overlap(rest, head))
            return true;
        return false;
      };
      // Far enough for any chord within the staff and its ledger lines.
      for (int k = 0; k < 12 && meets(); ++k)
        g->transform.f += d > 0 ? 1.0 : -1.0;
    }
  }
}

// A dot of a note on a line stands in the space above it. Where that puts
// the dot of a stem-down voice's note in the very place of another voice's
// dot (a dotted G under a dotted A), the two read as one dot and one of the
// notes as undotted: the stem-down voice's dot goes to the space below its
// line instead, as a lower voice's dot does. A unison the voices draw with
// one notehead keeps its one dot.
void separateDotsOfVoices(const graph::Graph& graph, const House& house, const NotationShapeTable& shapes,
                          Stamp& stamp, const std::vector<EngravedChord>& chords,
                          prim::int32 (*direction)(const graph::Graph&, graph::ChordToken*))
{
  if (chords.size() < 2)
    return;
  const lumo::Path* dot = &shapes[NotationShapeTable::RhythmicDot];
  constexpr double tolerance = 1e-9;
  auto positions = [](graph::ChordToken* chord) {
    std::vector<prim::int64> found;
    prim::Array<graph::NoteNode*> notes;
    chord->getNotes(notes);
    for (graph::NoteNode* n : notes)
      if (!n->raw.isRest())
        found.push_back(n->getSignedField());
    return found;
  };
  auto has = [](const std::vector<prim::int64>& list, prim::int64 p) {
    return std::find(list.begin(), list.end(), p) != list.end();
  };
  auto dotAt = [&](const EngravedChord& c, double y) {
    for (prim::count i = c.begin; i < c.end; ++i)
      if (stamp.graphics[i]->glyph == dot && std::abs(stamp.graphics[i]->transform.f - y) < tolerance)
        return true;
    return false;
  };
  for (const EngravedChord& lower : chords)
  {
    if (direction(graph, lower.chord) != -1)
      continue;
    const std::vector<prim::int64> own = positions(lower.chord);
    for (prim::int64 p : own)
    {
      // Lines are the even positions of the five-line staff.
      if (((p % 2) + 2) % 2 != 0 || has(own, p + 1) || has(own, p - 1))
        continue;
      const double above = staffPositionY(p + 1, 5, house), below = staffPositionY(p - 1, 5, house);
      if (!dotAt(lower, above))
        continue;
      bool clash = false;
      for (const EngravedChord& other : chords)
      {
        if (&other == &lower || !dotAt(other, above))
          continue;
        const bool sharedHead = has(positions(other.chord), p) && lower.chord->offset == 0 && other.chord->offset == 0;
        clash = clash || !sharedHead;
      }
      if (!clash)
        continue;
      for (prim::count i = lower.begin; i < lower.end; ++i)
      {
        StampGraphic* g = stamp.graphics[i];
        if (g->glyph == dot && std::abs(g->transform.f - above) < tolerance)
          g->transform.f = below;
      }
    }
  }
}

bool isRestGraphic(const StampGraphic* g)
{
  auto* note = dynamic_cast<graph::NoteNode*>(g->node);
  return note != nullptr && note->raw.isRest();
}

// A whole rest hangs from a line and a half rest sits on one; outside the
// staff (a voice's rest moved clear of the other voice, or placed there by
// the score) that line is a ledger line, and without it the two rests look
// alike. Such a rest is set on the ledger line of its height, where a note's
// would stand, and gets that line across it.
void addLedgerLinesOfRests(const House& house, lumo::Typeface* music, Stamp& stamp,
                           const std::vector<EngravedChord>& chords)
{
  if (music == nullptr)
    return;
  const lumo::Path* whole = music->findGlyph(0xE4E3);
  const lumo::Path* half = music->findGlyph(0xE4E4);
  constexpr prim::int64 staffLines = 5, top = staffLines - 1;
  for (const EngravedChord& c : chords)
    for (prim::count i = c.begin; i < c.end; ++i)
    {
      StampGraphic* g = stamp.graphics[i];
      if (g->glyph == nullptr || (g->glyph != whole && g->glyph != half) || !isRestGraphic(g))
        continue;
      const double y = g->transform.f;
      if (std::abs(y) <= staffPositionY(top, staffLines, house) + 1e-9)
        continue;
      // The nearest line outside the staff.
      const prim::int64 sign = y > 0 ? 1 : -1;
      prim::int64 line = sign * (top + 2);
      while (std::abs(staffPositionY(line + 2 * sign, staffLines, house) - y) <
             std::abs(staffPositionY(line, staffLines, house) - y))
        line += 2 * sign;
      const double ly = staffPositionY(line, staffLines, house);
      if (std::abs(ly - y) > 0.25)
        continue; // a rest in a space hangs from no line
      g->transform.f = ly;
      const Box b = g->bounds(Affine());
      if (b.IsEmpty())
        continue;
      StampGraphic* ledger = stamp.addGraphic();
      lumo::AddThickLine(ledger->outline, prim::Complex<double>(b.Left() - house.LedgerLineExtraOuter, ly),
                         prim::Complex<double>(b.Right() + house.LedgerLineExtraOuter, ly), true, true, true,
                         house.StaffLineThickness, 1.0);
    }
}

// Each chord placed its accidentals against its own noteheads only, so with
// two voices on a staff a sign could fall on the other voice's notehead (the
// moved voice of a second) or on the other voice's sign a third away. Every
// sign is checked against the noteheads and rests of all the island's chords
// and the signs placed before it, and only one that would touch them moves
// further left, by the same sweep its chord used. A unison of the two voices
// with the same sign shows it once.
void clearAccidentalsOfOtherChords(const NotationShapeTable& shapes, Stamp& stamp,
                                   const std::vector<EngravedChord>& chords)
{
  if (chords.size() < 2)
    return;
  auto isAccidental = [&](const StampGraphic* g) {
    for (int k = 0; k <= 4; ++k)
      if (g->glyph == &shapes[NotationShapeTable::DoubleFlat + k])
        return true;
    return false;
  };
  auto isHead = [&](const StampGraphic* g) {
    return g->glyph == &shapes[NotationShapeTable::Notehead] ||
           g->glyph == &shapes[NotationShapeTable::HalfNotehead] ||
           g->glyph == &shapes[NotationShapeTable::WholeNotehead];
  };
  bool anyAccidental = false;
  for (const EngravedChord& c : chords)
    for (prim::count i = c.begin; i < c.end; ++i)
      anyAccidental = anyAccidental || isAccidental(stamp.graphics[i]);
  if (!anyAccidental)
    return;

  // The boxes the chords' own placement used: a notehead's width and one
  // space of height, a rest's glyph.
  lumo::Path working;
  for (const EngravedChord& c : chords)
    for (prim::count i = c.begin; i < c.end; ++i)
    {
      const StampGraphic* g = stamp.graphics[i];
      if (isHead(g))
      {
        const Box head = g->bounds(Affine());
        working.AddBox(Box(Vector(head.Left(), g->transform.f - 0.5), Vector(head.Right(), g->transform.f + 0.5)),
                       true);
      }
      else if (isRestGraphic(g))
      {
        const Box rest = g->bounds(Affine());
        if (!rest.IsEmpty())
          working.AddBox(rest, true);
      }
    }

  constexpr double pi = 3.14159265358979323846, gap = 0.2, tolerance = 1e-6;
  std::vector<std::pair<const StampGraphic*, const EngravedChord*>> placed;
  for (const EngravedChord& c : chords)
  {
    const double originX = double(c.chord->offset);
    for (prim::count i = c.begin; i < c.end; ++i)
    {
      StampGraphic* g = stamp.graphics[i];
      if (!isAccidental(g))
        continue;
      const double y = g->transform.f;
      const StampGraphic* same = nullptr;
      for (const auto& [p, owner] : placed)
        if (owner != &c && p->glyph == g->glyph && std::abs(p->transform.f - y) < tolerance)
          same = p;
      if (same != nullptr)
      {
        g->transform = same->transform;
        continue;
      }
      // Where its chord put it, measured as the sweep measures: the sign is
      // drawn a small gap left of the place it holds in the outline.
      double x = g->transform.e + gap;
      const double c2 = placingClearance(working, *g->glyph, Vector(originX, y), pi, 0, 1.0);
      if (originX - c2 < x - tolerance)
      {
        x = originX - c2;
        g->transform = Affine::Translate(Vector(x - gap, y));
      }
      working.AddTransformedPath(*g->glyph, Affine::Translate(Vector(x, y)));
      placed.emplace_back(g, &c);
    }
  }
}
} // namespace

void Piece::engraveTokens(EngravingContext& context, graph::Island* island, Stamp& stamp)
{
  if (context.staff == nullptr || context.graph == nullptr || context.house == nullptr)
    return;
  StaffEngravingState& staff = *context.staff;
  const graph::Graph& g = *context.graph;
  prim::Array<graph::Token*> tokens;
  graph::Node::collectLinked<graph::Token>(island, tokens, graph::TokenLink, graph::Forward, false);

  // 1. The chord records, with the voices' stem directions.
  collectChordStates(island, staff.chords);
  bool anyChord = false;
  for (const ChordState& s : staff.chords)
    anyChord = anyChord || s.chord != nullptr;
  if (anyChord)
  {
    sortChordStates(staff.chords);
    for (ChordState& s : staff.chords)
      if (s.chord != nullptr)
        s.direction = voiceDirection(g, s.chord);
    for (graph::Token* token : tokens)
      if (auto* chord = dynamic_cast<graph::ChordToken*>(token))
        chord->voiceDirection = staff.chords[0].direction;
    staff.previousChords = staff.chords;
  }

  // 2. Two voices within a second of each other: one moves to the left.
  graph::ChordToken* shifted = nullptr;
  if (staff.chords.n() == 2 && staff.chords[0].chord != nullptr && staff.chords[1].chord != nullptr)
  {
    const ChordState& a = staff.chords[0].direction == -1 ? staff.chords[0] : staff.chords[1];
    const ChordState& b = &a == &staff.chords[0] ? staff.chords[1] : staff.chords[0];
    if (!a.restsOnly && !b.restsOnly && b.highest - 2 < a.lowest && a.highest - 2 < b.lowest)
    {
      const prim::Rational<long> da = a.chord->duration, db = b.chord->duration;
      const prim::Rational<long> whole(1, 1), quarter(1, 4);
      const bool sharePosition = b.highest == a.lowest || b.highest == a.highest || a.highest == b.lowest;
      bool shift = true;
      if (sharePosition && !spelledApart(a.chord, b.chord))
        shift = (db >= whole || da >= whole) || (da != db && da >= quarter && db >= quarter);
      if (shift)
        shifted = a.chord;
    }
  }

  // 3. The tokens in order.
  std::vector<const StampGraphic*> chordGraphics;
  std::vector<EngravedChord> engraved;
  for (graph::Token* token : tokens)
  {
    const prim::count before = stamp.graphics.n();
    engraveToken(context, token, stamp);
    if (auto* chord = dynamic_cast<graph::ChordToken*>(token))
    {
      engraved.push_back({chord, before, stamp.graphics.n()});
      for (prim::count i = before; i < stamp.graphics.n(); ++i)
        chordGraphics.push_back(stamp.graphics[i]);
      chord->offset = chord == shifted ? -1.4f : 0.0f;
      // The moved chord's rhythmic dots stay where they were made, in line
      // with the other voice's: moved along, they fell on its noteheads.
      const lumo::Path* dot =
          context.shapes != nullptr ? &(*context.shapes)[NotationShapeTable::RhythmicDot] : nullptr;
      if (chord == shifted)
        for (prim::count i = before; i < stamp.graphics.n(); ++i)
          if (dot == nullptr || stamp.graphics[i]->glyph != dot)
            stamp.graphics[i]->transform = Affine::Translate(Vector(-1.4, 0)) * stamp.graphics[i]->transform;
    }
  }

  if (context.shapes != nullptr)
  {
    clearRestsOfOtherChords(g, *context.shapes, stamp, engraved, voiceDirection);
    clearAccidentalsOfOtherChords(*context.shapes, stamp, engraved);
    separateDotsOfVoices(g, *context.house, *context.shapes, stamp, engraved, voiceDirection);
  }
  if (context.house != nullptr)
    addLedgerLinesOfRests(*context.house, context.musicTypeface, stamp, engraved);

  // 4. Fermatas.
  double top = 4.5, bottom = -4.5;
  std::vector<int> directions;
  graph::ChordToken* last = nullptr;
  for (graph::Token* token : tokens)
  {
    auto* chord = dynamic_cast<graph::ChordToken*>(token);
    if (chord == nullptr)
      continue;
    last = chord;
    if (!hasFermata(chord))
      continue;
    const int direction = voiceDirection(g, chord);
    directions.push_back(direction);
    double highest = double(highestNotePosition(chord)), lowest = double(lowestNotePosition(chord));
    const double stemLength = chord->duration < prim::Rational<long>(1, 1) ? context.house->StemHeight : 1;
    if (direction == 1)
    {
      highest += stemLength;
      lowest -= 1;
    }
    else if (direction == -1)
    {
      lowest -= stemLength;
      highest += 1;
    }
    top = std::max(top, highest);
    bottom = std::min(bottom, lowest);
  }
  if (directions.empty() || last == nullptr)
    return;
  lumo::Typeface::Glyph* glyph = musicGlyph(context.musicTypeface, 0xE4C0);
  if (glyph == nullptr)
    return; // a music typeface without the fermata leaves it out
  auto addFermata = [&](bool above) {
    StampGraphic* g = stamp.addGraphic();
    g->outline = lumo::Path(*glyph, Affine());
    const double w = g->bounds(Affine()).IsEmpty() ? 0.0 : g->bounds(Affine()).Width();
    g->transform = Affine::Translate(Vector(-2.5 * w, 0.5 * (above ? top : bottom))) *
                   (above ? Affine::Scale(5.0) : Affine::Scale(Vector(5, -5)));
    // The staff positions above leave out how far ledger lines, stem ends
    // and flags reach: where the fermata's box would take in part of a
    // notehead, ledger line, stem or flag of its chords (a stem reaching up
    // under the arc), it moves outward until it clears them.
    const prim::planar::Box placed = g->bounds(Affine());
    double reach = 0;
    bool overlaps = false;
    for (const StampGraphic* other : chordGraphics)
    {
      const prim::planar::Box b = other->bounds(Affine());
      if (b.IsEmpty() || b.Right() <= placed.Left() || b.Left() >= placed.Right())
        continue;
      const double into = above ? b.Top() - placed.Bottom() : placed.Top() - b.Bottom();
      overlaps = overlaps || into > 1e-9;
      reach = std::max(reach, into);
    }
    if (overlaps)
      g->transform = Affine::Translate(Vector(0, above ? reach + fermataClearance : -reach - fermataClearance)) *
                     g->transform;
  };
  const int voices = voicesOnStaff(g, last->staffIndexID);
  if (voices != 1 && voices != int(directions.size()))
    for (int d : directions)
      addFermata(d >= 0);
  else
    addFermata(last->staffIndexID == 1);
}

void Piece::markInstantFlags(graph::Island* island, StartMarks& marks)
{
  graph::Token* first = nullptr;
  if (graph::Node::findLinkedToken(island, first, graph::TokenLink, graph::Forward))
    markInstantFlags(first->kind, island, marks);
}

void Piece::markInstantFlags(int kind, graph::Island* island, StartMarks& marks)
{
  writeInstantFlags(startFlags(kind, marks), island);
}

InstantFlags Piece::startFlags(int kind, StartMarks& marks)
{
  InstantFlags flags;
  if (marks.atStart)
  {
    if (kind == graph::NodeKind::BarlineToken && !marks.barlineSeen)
    {
      addFlag(flags, RepeatingInstant);
      marks.barlineSeen = true;
    }
    else if (kind == graph::NodeKind::ClefToken && !marks.clefSeen)
    {
      addFlag(flags, RepeatingInstant);
      marks.clefSeen = true;
    }
    else if (kind == graph::NodeKind::KeySignatureToken && !marks.keySeen)
    {
      addFlag(flags, RepeatingInstant);
      marks.keySeen = true;
    }
    else
      marks.atStart = false;
  }
  else if (kind == graph::NodeKind::BarlineToken)
    addFlag(flags, OptionalBreak);
  return flags;
}

std::vector<FermataFigure> measureFermatas(const Stamp& stamp, lumo::Typeface* musicTypeface)
{
  std::vector<FermataFigure> figures;
  lumo::Typeface::Glyph* glyph = musicGlyph(musicTypeface, 0xE4C0);
  if (glyph == nullptr)
    return figures;
  // A fermata is the only graphic drawn from the glyph's outline with no
  // node of its own.
  const prim::planar::Box shape = lumo::Path(*glyph, Affine()).Bounds();
  auto isFermata = [&](const StampGraphic* g) {
    if (g->glyph != nullptr || g->node != nullptr)
      return false;
    const prim::planar::Box b = g->outline.Bounds();
    return b.Left() == shape.Left() && b.Right() == shape.Right() && b.Bottom() == shape.Bottom() &&
           b.Top() == shape.Top();
  };
  for (const StampGraphic* fermata : stamp.graphics)
  {
    if (!isFermata(fermata))
      continue;
    FermataFigure figure;
    figure.above = fermata->transform.d > 0;
    figure.clearance = std::numeric_limits<double>::infinity();
    const prim::planar::Box placed = fermata->bounds(Affine());
    auto clearFrom = [&](const StampGraphic* other) {
      const prim::planar::Box b = other->bounds(Affine());
      if (isFermata(other) || b.IsEmpty() || b.Right() <= placed.Left() || b.Left() >= placed.Right())
        return;
      // Only what lies on the chords' side counts: a graphic wholly beyond
      // the fermata is not beneath it.
      if (figure.above ? b.Bottom() >= placed.Top() : b.Top() <= placed.Bottom())
        return;
      figure.clearance =
          std::min(figure.clearance, figure.above ? placed.Bottom() - b.Top() : b.Bottom() - placed.Top());
    };
    for (const StampGraphic* other : stamp.graphics)
      clearFrom(other);
    for (const StampGraphic* other : stamp.overlays)
      clearFrom(other);
    figures.push_back(figure);
  }
  return figures;
}
} // namespace modern
