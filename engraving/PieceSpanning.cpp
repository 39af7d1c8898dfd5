// What the piece draws after a system is placed, joining several stamps:
// the stems and beams of beam groups with their stem directions voted, tuplet
// numbers and brackets, and ties.
#include "engraving/Piece.h"
#include "engraving/Markup.h"
#include "engraving/Spanning.h"
#include "engraving/TokenEngraving.h"

#include "score/Music.h"
#include "primitives/Shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

namespace modern
{
using prim::planar::Affine;
using prim::planar::Box;
using prim::planar::Vector;

namespace
{
using Voice = std::pair<prim::int32, prim::int64>; // (staff index, voice)

Voice voiceOf(const graph::ChordToken* chord) { return {chord->staffIndexID, chord->cachedVoiceID}; }

// Asks, to be written, for the lines that hold an object's fields past
// those of a base class (all that the steps below read of a chord).
template <class Derived, class Base>
void prefetchOwnFields(const Derived* object)
{
  static_assert(std::is_base_of_v<Base, Derived> && sizeof(Base) < sizeof(Derived));
  const char* start = reinterpret_cast<const char*>(object);
  for (std::size_t at = sizeof(Base); at < sizeof(Derived); at += 64)
    __builtin_prefetch(start + at, 1);
  __builtin_prefetch(start + sizeof(Derived) - 1, 1);
}

// One chord of the system with the stamp of its island and its notes.
struct Placed
{
  graph::ChordToken* chord;
  Stamp* stamp;
  graph::Island* island;
  const JoinNote* notesBegin;
  const JoinNote* notesEnd;
};

bool isRest(const Placed& p)
{
  // Known from the engraving of the chord's stamp when it was engraved.
  if (p.chord->engravedNotes != 0)
    return p.chord->engravedNotes == 2;
  for (const JoinNote* n = p.notesBegin; n != p.notesEnd; ++n)
    if (!n->note->raw.isRest())
      return false;
  return true;
}

bool hasNotes(const Placed& p) { return p.notesBegin != p.notesEnd; }

// The mean of the highest and lowest positions of the chord's notes other
// than rests, 0 without any (as chordMidpoint).
double midpointWithoutRests(const Placed& p)
{
  bool found = false;
  prim::int64 lowest = 0, highest = 0;
  for (const JoinNote* n = p.notesBegin; n != p.notesEnd; ++n)
  {
    if (n->note->raw.isRest())
      continue;
    const prim::int64 position = notePosition(n->note);
    if (!found || position < lowest)
      lowest = position;
    if (!found || position > highest)
      highest = position;
    found = true;
  }
  return found ? double(lowest + highest) / 2.0 : 0.0;
}

// Whether the next island of the staff carries a barline.
bool barlineFollows(graph::Island* island)
{
  graph::MusicNode* next = nullptr;
  graph::BarlineToken* barline = nullptr;
  return graph::MusicNode::findLinkedMusicNode(island, next, graph::PartWiseLink, graph::Forward) &&
         graph::Node::findLinkedBarline(next, barline, graph::TokenLink, graph::Forward);
}

int role(prim::uint16 entry) { return entry & 3; }
int level(prim::uint16 entry) { return (entry >> 8) >= 128 ? (entry >> 8) - 128 : 0; }
bool partial(prim::uint16 entry) { return (entry & 0xF0) == 0x20; }

prim::Rational<long> endOf(const graph::ChordToken* chord) { return chord->beat + chord->duration; }

std::string number(double value) { return shortestFloatText(float(value)).toStdString(); }
} // namespace

namespace
{
// The votes of two chords of one staff that sound together, y walked before
// z: a beamed chord's stem turns from an unbeamed one's, and of two beamed
// chords the higher one's goes up.
void vote(graph::ChordToken* y, graph::ChordToken* z)
{
  const bool yBeamed = !y->beams.isEmpty(), zBeamed = !z->beams.isEmpty();
  if (!yBeamed && zBeamed)
    z->stemScore -= 2 * y->direction;
  else if (yBeamed && !zBeamed)
    y->stemScore -= 2 * z->direction;
  else if (yBeamed && zBeamed)
  {
    const bool zHigher = !(y->middlePosition > z->middlePosition);
    z->stemScore += zHigher ? 2 : -2;
    y->stemScore += zHigher ? -2 : 2;
  }
}

bool soundTogether(const graph::ChordToken* y, const graph::ChordToken* z)
{
  return y->staffIndexID == z->staffIndexID && endOf(z) > y->beat && endOf(y) > z->beat;
}

// The beats and ends of the chords as integers over one common denominator.
// Possible when every denominator is positive and their least common multiple
// and the numerators are small enough that the difference of any two of the
// fractions is exact: the integers then compare as the fractions do.
bool commonScale(const std::vector<graph::ChordToken*>& chords, std::vector<std::pair<prim::int64, prim::int64>>& spans)
{
  constexpr prim::int64 largestDenominator = prim::int64(1) << 20, largestNumerator = prim::int64(1) << 40;
  prim::int64 common = 1;
  spans.clear();
  for (const graph::ChordToken* chord : chords)
    for (const prim::Rational<long>& r : {chord->beat, endOf(chord)})
    {
      const prim::int64 n = r.Numerator(), d = r.Denominator();
      if (d <= 0 || n > largestNumerator || n < -largestNumerator)
        return false;
      common = prim::lcm(common, d);
      if (common == 0 || common > largestDenominator)
        return false;
    }
  for (const graph::ChordToken* chord : chords)
  {
    const prim::Rational<long> beat = chord->beat, end = endOf(chord);
    spans.emplace_back(beat.Numerator() * (common / beat.Denominator()), end.Numerator() * (common / end.Denominator()));
  }
  return true;
}
} // namespace

void voteStemsOfSoundingChords(const std::vector<graph::ChordToken*>& chords)
{
  std::vector<std::pair<prim::int64, prim::int64>> spans;
  if (!commonScale(chords, spans))
  {
    // Fractions a file made too fine for one denominator: pair by pair.
    for (std::size_t y = 0; y < chords.size(); ++y)
      for (std::size_t z = y + 1; z < chords.size(); ++z)
        if (soundTogether(chords[y], chords[z]))
          vote(chords[y], chords[z]);
    return;
  }
  // Each staff's chords by beat, swept with those still sounding: the work
  // grows with the pairs that sound together, not with every pair.
  std::vector<std::size_t> order(chords.size());
  for (std::size_t k = 0; k < order.size(); ++k)
    order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const prim::int32 sa = chords[a]->staffIndexID, sb = chords[b]->staffIndexID;
    return sa != sb ? sa < sb : spans[a].first < spans[b].first;
  });
  std::vector<std::size_t> sounding;
  for (std::size_t i = 0; i < order.size(); ++i)
  {
    const std::size_t k = order[i];
    if (i > 0 && chords[order[i - 1]]->staffIndexID != chords[k]->staffIndexID)
      sounding.clear();
    std::size_t kept = 0;
    for (std::size_t a : sounding)
    {
      // Ended before this beat, so before every later one of the staff.
      if (spans[a].second <= spans[k].first)
        continue;
      sounding[kept++] = a;
      if (spans[k].second > spans[a].first)
      {
        if (a < k)
          vote(chords[a], chords[k]);
        else
          vote(chords[k], chords[a]);
      }
    }
    sounding.resize(kept);
    sounding.push_back(k);
  }
}

namespace
{
// Where a stem of the chord on the given side starts and stands: the
// outermost notes' y, eased towards the beam, and the stem's x.
struct StemBase
{
  double lo = 0, hi = 0, x = 0;
};

StemBase stemBase(const House& h, const Placed& p, bool up)
{
  StemBase base;
  for (const JoinNote* n = p.notesBegin; n != p.notesEnd; ++n)
  {
    const double y = double(notePosition(n->note)) / 2 + (up ? h.beamAdjUp : -h.beamAdjUp);
    const bool firstNote = n == p.notesBegin;
    base.lo = firstNote ? y : std::min(base.lo, y);
    base.hi = firstNote ? y : std::max(base.hi, y);
  }
  base.x = double(p.chord->offset) + (up ? h.beamAdjRight : h.beamAdjLeft);
  return base;
}

// A chord whose beam entries join it to no other chord (a file's stray
// "end", or a beam it carried over a barline, where groups close) had no
// stem and no flag: the token engraver leaves the stems of beamed chords to
// their beams. It gets the stem and flags of an unbeamed chord, on the side
// its noteheads were set for, one flag for each beam level it names.
void drawLoneChord(const House& h, lumo::Typeface* music, const Placed& p, std::vector<std::string>* log)
{
  graph::ChordToken* c = p.chord;
  if (isRest(p) || p.notesBegin == p.notesEnd)
    return;
  const bool up = c->direction >= 0;
  int levels = 0;
  for (prim::uint16 entry : c->beams)
    levels = std::max(levels, int(entry >> 8) - 127);
  levels = std::max(1, std::min(levels, 8));
  const StemBase base = stemBase(h, p, up);
  const double length = double(h.StemHeight + levels - 1) / 2, x = base.x;
  // Back into the staff from far outside it, the stem reaches the middle
  // line, as an unbeamed chord's does.
  const double tip = up ? std::max(base.hi + length, 0.0) : std::min(base.lo - length, 0.0);
  const Vector start(x, up ? base.lo : base.hi), end(x, tip);
  StampGraphic* stem = p.stamp->addOverlay();
  stem->node = c;
  lumo::AddThickLine(stem->outline, start, end, true, false, false, h.beamStemThickness, 1.0);
  lumo::Typeface::Glyph* flag = musicGlyph(music, 0xE240);
  Vector at(x + (up ? 1 : -1) * h.beamStemThickness / 2, end.y);
  for (int i = 0; i < levels; ++i)
  {
    StampGraphic* g = p.stamp->addOverlay();
    g->glyph = flag;
    g->transform = Affine::Translate(at) * Affine::Scale(4.0);
    if (!up)
      g->transform = g->transform * Affine::Scale(Vector(1, -1));
    g->node = c;
    at.y += up ? -1.0 : 1.0;
  }
  if (log != nullptr)
    log->push_back("lone staff " + std::to_string(c->staffIndexID) + " voice " + std::to_string(c->cachedVoiceID) +
                   " flags " + std::to_string(levels) + " direction " + (up ? "up" : "down"));
}

void drawBeamGroup(const House& h, TypefaceTable* typefaces, const std::vector<const Placed*>& group,
                   std::vector<std::string>* log)
{
  // 3. The group's direction from its votes.
  prim::int64 votes = 0;
  for (const Placed* p : group)
    votes += p->chord->stemScore;
  const bool up = votes >= 0;
  const int direction = up ? 1 : -1;

  // A rest under a beam takes no stem, and its place on the staff neither
  // tilts the beam nor pushes it away (a group is drawn with a note at
  // least).
  auto holdsBeam = [&](const Placed* p) { return !isRest(*p); };

  // 4. Each chord's stem and the beam's slope.
  double slopeSum = 0;
  int slopeCount = 0;
  graph::ChordToken* previous = nullptr;
  for (std::size_t k = 0; k < group.size(); ++k)
  {
    graph::ChordToken* c = group[k]->chord;
    c->beamedDirection = direction;
    const StemBase base = stemBase(h, *group[k], up);
    c->stemX = base.x;
    c->islandX = group[k]->stamp->placedX();
    c->stemStartY = up ? base.lo : base.hi;
    c->naturalStemEndY = up ? base.hi + h.beamLength : base.lo - h.beamLength;
    if (!holdsBeam(group[k]))
      continue;
    if (previous != nullptr && c->islandX != previous->islandX)
    {
      slopeSum += (c->naturalStemEndY - previous->naturalStemEndY) / (c->islandX - previous->islandX);
      ++slopeCount;
    }
    previous = c;
  }

  // 5. The beam line through the outermost natural stem end.
  double slope = slopeCount > 0 ? slopeSum / slopeCount : 0.0;
  slope = std::max(-double(h.beamMaxSlope), std::min(double(h.beamMaxSlope), slope));
  if (!std::isfinite(slope))
    slope = 0; // a house style's limit from a document may be NaN
  const double x0 = group.front()->chord->islandX;
  double anchor = 0;
  bool anchored = false;
  int levels = 0;
  for (std::size_t k = 0; k < group.size(); ++k)
  {
    graph::ChordToken* c = group[k]->chord;
    if (holdsBeam(group[k]))
    {
      const double y = c->naturalStemEndY - slope * (c->islandX - x0);
      anchor = !anchored ? y : up ? std::max(anchor, y) : std::min(anchor, y);
      anchored = true;
    }
    for (prim::uint16 entry : c->beams)
      levels = std::max(levels, int(entry >> 8) - 127);
  }
  anchor += (up ? 1 : -1) * h.beamDistance * levels;
  // Stems that point back into the staff from notes outside it reach the
  // middle line, as a lone stem does. The whole beam moves out, keeping the
  // slope its notes gave it: lengthening each short stem alone tilted the
  // beam against the notes under it.
  for (const Placed* p : group)
    if (!isRest(*p))
    {
      const double reach = -slope * (p->chord->islandX - x0);
      anchor = up ? std::max(anchor, reach) : std::min(anchor, reach);
    }
  auto line = [&](double x) { return anchor + slope * (x - x0); };

  // 6. Stems and beams, in the stamps of the chords that end them.
  std::string tupletLine;
  std::map<int, const Placed*> openAt;
  const double half = h.beamStemThickness / 2;
  for (std::size_t k = 0; k < group.size(); ++k)
  {
    const Placed& p = *group[k];
    graph::ChordToken* c = p.chord;
    const bool first = k == 0, last = k + 1 == group.size();
    c->beamY = line(c->islandX);
    if (holdsBeam(&p))
    {
      StampGraphic* stem = p.stamp->addOverlay();
      stem->node = c;
      lumo::AddThickLine(stem->outline, Vector(c->stemX, c->stemStartY), Vector(c->stemX, c->beamY), true, false,
                         false, h.beamStemThickness, 1.0);
    }
    for (prim::uint16 entry : c->beams)
    {
      const int lv = level(entry);
      if (first || role(entry) == 1)
        openAt[lv] = &p;
      if (!(last || role(entry) == 3 || partial(entry)))
        continue;
      const Placed* o = openAt.count(lv) != 0 ? openAt[lv] : nullptr;
      openAt.erase(lv);
      double x1, x2;
      if (o != nullptr && o != &p)
      {
        x1 = o->chord->stemX + (o->chord->islandX - c->islandX) - half;
        x2 = c->stemX + half;
      }
      else
      {
        auto third = [&](const Placed& other) {
          return (2 * c->stemX + other.chord->stemX + other.chord->islandX - c->islandX) / 3;
        };
        x1 = first || (entry & 0xFF) == 33 ? c->stemX - half : third(*group[k - 1]);
        x2 = last || (entry & 0xFF) == 35 ? c->stemX + half : third(*group[k + 1]);
      }
      const double shift = (up ? -1 : 1) * lv * h.beamDistance;
      StampGraphic* beam = p.stamp->addOverlay();
      beam->node = c;
      engraveBeam(*beam, Vector(x1, line(c->islandX + x1) + shift), Vector(x2, line(c->islandX + x2) + shift),
                  h.beamThickness);
    }
    graph::ChordToken* f = group.front()->chord;
    if (last && f->startTuplet && c->endTuplet)
    {
      StampGraphic* text = p.stamp->addOverlay();
      text->node = c;
      const Vector at((x0 - c->islandX) / 2 - 1, line((x0 + c->islandX) / 2) + (up ? 2.5 : -2.5));
      Stamp::addText(*text, tupletRatioText(f->tupletNum1, c->tupletNum2), typefaces, 0, 0, at, h.tupletFontSize, 0);
      f->tupletNumbered = true;
      tupletLine = "tuplet staff " + std::to_string(c->staffIndexID) + " voice " + std::to_string(c->cachedVoiceID) +
                   " text \"" + std::string(tupletRatioText(f->tupletNum1, c->tupletNum2).utf8()) + "\" beam " +
                   (up ? "above" : "below");
    }
  }
  if (log != nullptr)
  {
    const graph::ChordToken* f = group.front()->chord;
    log->push_back("beam staff " + std::to_string(f->staffIndexID) + " voice " + std::to_string(f->cachedVoiceID) +
                    " chords " + std::to_string(group.size()) + " direction " + (up ? "up" : "down") + " slope " +
                    number(slope) + " anchor " + number(anchor) + " levels " + std::to_string(levels));
    if (!tupletLine.empty())
      log->push_back(tupletLine);
  }
}

// underBeam tells the chords a beam was drawn over: the others reach as far
// as an unbeamed chord's stem would, whatever beam entries they carry (the
// beam line their entries once stood under is not drawn).
template <class UnderBeam>
void drawTupletBracket(const House& h, TypefaceTable* typefaces, const std::vector<const Placed*>& tuplet,
                       const UnderBeam& underBeam, Stamp* stamp, std::vector<std::string>* log)
{
  graph::ChordToken* f = tuplet.front()->chord;
  graph::ChordToken* l = tuplet.back()->chord;
  // A tuplet whose ends have no notes has no reach to draw against.
  if (!hasNotes(*tuplet.front()) || !hasNotes(*tuplet.back()))
    return;
  // The lowest and highest points of a chord: its notes and its stem tip
  // with room for the number beyond it.
  auto reach = [&](const Placed* p, double& low, double& high) {
    low = std::numeric_limits<double>::max();
    high = std::numeric_limits<double>::lowest();
    graph::ChordToken* c = p->chord;
    for (const JoinNote* n = p->notesBegin; n != p->notesEnd; ++n)
    {
      const double y = double(notePosition(n->note)) / 2;
      const double tip = c->beams.isEmpty() || !underBeam(p) ? y + c->beamedDirection * h.StemHeight / 2 : c->beamY;
      const double m = tip + 2.5 * c->beamedDirection;
      low = std::min({low, y, m});
      high = std::max({high, y, m});
    }
  };
  double lowA, highA, lowB, highB;
  reach(tuplet.front(), lowA, highA);
  reach(tuplet.back(), lowB, highB);
  const std::size_t n = tuplet.size();
  if (n > 1)
    for (std::size_t j = 1; j + 1 < n; ++j)
    {
      double low, high;
      reach(tuplet[j], low, high);
      if (low > high)
        continue; // no notes
      const double at = double(j) / double(n - 1);
      const double lowLine = lowA + at * (lowB - lowA), highLine = highA + at * (highB - highA);
      if (low < lowLine)
      {
        lowA -= lowLine - low;
        lowB -= lowLine - low;
      }
      if (high > highLine)
      {
        highA += high - highLine;
        highB += high - highLine;
      }
    }
  bool above;
  if (std::abs(prim::int64(l->stemScore)) < 2)
    above = -(lowA + lowB) > highA + highB;
  else
    above = l->beamedDirection >= 0;
  const double xA = f->islandX - l->islandX, xB = h.beamAdjRight;
  const double side = above ? 1 : -1;
  const double yA1 = (above ? highA : lowA) + side * h.tupletBracketSeparation;
  const double yB1 = (above ? highB : lowB) + side * h.tupletBracketSeparation;
  const double yA2 = yA1 + side * h.tupletBracketHeight, yB2 = yB1 + side * h.tupletBracketHeight;

  const double xm = (xA + xB) / 2;
  StampGraphic* text = stamp->addOverlay();
  text->node = l;
  const prim::String ratio = tupletRatioText(f->tupletNum1, l->tupletNum2);
  Stamp::addText(*text, ratio, typefaces, 0, 0, Vector(xm - 0.75, (yA2 + yB2) / 2 - 0.5), h.tupletFontSize, 0);
  const Box textBounds = text->outline.Bounds();
  const double g = (textBounds.IsEmpty() ? 0.0 : textBounds.Width() / 2) + h.tupletBracketHSeparation;
  const double xL = xm - g, xR = xm + g;
  auto onLine = [&](double x) { return xB == xA ? yA2 : yA2 + (yB2 - yA2) * (x - xA) / (xB - xA); };
  StampGraphic* bracket = stamp->addOverlay();
  bracket->node = l;
  const double t = h.tupletBracketThickness;
  lumo::AddThickLine(bracket->outline, Vector(xA, yA1), Vector(xA, yA2), true, false, false, t, 1.0);
  lumo::AddThickLine(bracket->outline, Vector(xA, yA2), Vector(xL, onLine(xL)), true, false, false, t, 1.0);
  lumo::AddThickLine(bracket->outline, Vector(xR, onLine(xR)), Vector(xB, yB2), true, false, false, t, 1.0);
  lumo::AddThickLine(bracket->outline, Vector(xB, yB2), Vector(xB, yB1), true, false, false, t, 1.0);
  if (log != nullptr)
    log->push_back("tuplet staff " + std::to_string(l->staffIndexID) + " voice " + std::to_string(l->cachedVoiceID) +
                   " text \"" + std::string(ratio.utf8()) + "\" bracket " + (above ? "above" : "below"));
}
} // namespace

JoinIsland JoinIndex::add(graph::Island* island)
{
  JoinIsland record;
  record.island = island;
  record.firstChord = std::uint32_t(chords.size());
  const std::size_t firstTie = ties.size();
  prim::Array<graph::ChordToken*> tokens;
  graph::Node::collectLinked<graph::ChordToken>(island, tokens, graph::TokenLink, graph::Forward, false);
  prim::Array<graph::NoteNode*> chordNotes;
  for (graph::ChordToken* chord : tokens)
  {
    JoinChord c;
    c.chord = chord;
    graph::Island* chordIsland = nullptr;
    graph::Node::findLinkedIsland(chord, chordIsland, graph::TokenLink, graph::Backward);
    c.firstNote = std::uint32_t(notes.size());
    chord->getNotes(chordNotes);
    for (graph::NoteNode* note : chordNotes)
    {
      JoinNote n;
      n.note = note;
      if (graph::NoteNode* from = note->getTiedFromNote())
      {
        JoinTie t;
        t.note = from;
        t.chord = from->getChordToken();
        if (t.chord != nullptr)
          graph::Node::findLinkedIsland(t.chord, t.island, graph::TokenLink, graph::Backward);
        t.toIsland = chordIsland;
        n.tie = std::uint32_t(ties.size());
        ties.push_back(t);
      }
      notes.push_back(n);
    }
    c.endNote = std::uint32_t(notes.size());
    chords.push_back(c);
  }
  record.endChord = std::uint32_t(chords.size());
  record.barlineFollows = barlineFollows(island);
  record.tiesInto = firstTie != ties.size();
  return record;
}

void Piece::indexJoins()
{
  const std::uint64_t changes = graph::LinkList::changeCount();
  if (graph == nullptr || gridArrayHolds(joinKey, joinIslands.size(), changes))
    return;
  joinKey = GridKey();
  joinIslands.clear();
  joinAnalyses.clear();
  joins.clear();
  // The grid's islands are those of the graph only while its ordering is
  // current.
  if (!ordering.keeps(*graph))
    return;
  joinIslands.assign(std::size_t(ordering.grid.n()), JoinIsland());
  joinAnalyses.assign(std::size_t(std::min(ordering.gridColumns, prim::int64(ordering.grid.n()))), nullptr);
  for (prim::count k = 0; k < ordering.grid.n(); ++k)
    if (graph::Island* island = ordering.grid[k])
    {
      JoinIsland& record = joinIslands[std::size_t(k)];
      record = joins.add(island);
      if (k < ordering.gridColumns)
      {
        record.analysisSought = true;
        joinAnalyses[std::size_t(k)] = instantAnalysisFrom(island);
      }
    }
  joinKey = GridKey{graph.get(), graph->getTop(), changes, ordering.gridColumns};
}

const JoinIsland* Piece::joinsOf(const Stamp* stamp) const
{
  if (stamp == nullptr || !joinKey.holds(graph.get(), graph::LinkList::changeCount()))
    return nullptr;
  const prim::int64 k = joinKey.slot(*stamp, joinIslands.size());
  if (k < 0)
    return nullptr;
  const JoinIsland& record = joinIslands[std::size_t(k)];
  return record.island != nullptr && record.island == stamp->node ? &record : nullptr;
}

void Piece::engraveBeamsAndTuplets(const Sequence<Instant>& instants, std::vector<std::string>* log)
{
  // Every chord token of the system's islands in walking order: instants,
  // then rows, then the island's tokens. An island the index does not hold
  // is followed here.
  JoinIndex followed;
  struct Entry
  {
    Stamp* stamp;
    graph::Island* island;
    const JoinIndex* index;
    JoinIsland record;
  };
  // The lists are kept from one system to the next: made anew for every
  // system, their blocks are large enough that the allocator first sweeps
  // every small block freed since (of the overlays and texts the layout drew
  // anew), long out of the cache on a long score.
  thread_local std::vector<Entry> entries;
  thread_local std::vector<Placed> chords;
  thread_local std::vector<bool> barlines; // by chord: whether a barline follows its island
  thread_local std::vector<bool> beamed;   // by chord: whether a beam was drawn over it
  entries.clear();
  chords.clear();
  barlines.clear();
  beamed.clear();
  for (prim::count i = 0; i < instants.size(); ++i)
    for (const prim::CountedPointer<Stamp>& slot : instants[i].stamps)
    {
      Stamp* stamp = slot.get();
      if (const JoinIsland* record = joinsOf(stamp))
      {
        entries.push_back({stamp, record->island, &joins, *record});
        continue;
      }
      auto* island = stamp != nullptr ? dynamic_cast<graph::Island*>(stamp->node) : nullptr;
      if (island != nullptr)
        entries.push_back({stamp, island, &followed, followed.add(island)});
    }
  for (const Entry& e : entries)
    for (const JoinChord* c = e.index->chordsBegin(e.record); c != e.index->chordsEnd(e.record); ++c)
    {
      // Each chord's token is read by every step below, the first of them
      // one chord at a time: asked for all at once here, the system's
      // tokens come from memory side by side rather than one after another.
      // The steps read and write the chord's own fields, past those of a
      // music node.
      prefetchOwnFields<graph::ChordToken, graph::MusicNode>(c->chord);
      chords.push_back({c->chord, e.stamp, e.island, e.index->notesBegin(*c), e.index->notesEnd(*c)});
      barlines.push_back(e.record.barlineFollows);
      beamed.push_back(false);
    }
  const auto* music = dynamic_cast<const menc::Music*>(graph.get());
  const int beamStyle = music != nullptr ? music->beamStyle : 1;
  const House& h = *house;

  // 1. Stem votes, compared within each measure of a staff.
  std::vector<graph::ChordToken*> measure;
  auto resolve = [&]() {
    voteStemsOfSoundingChords(measure);
    measure.clear();
  };
  for (std::size_t k = 0; k < chords.size(); ++k)
  {
    const Placed& p = chords[k];
    graph::ChordToken* chord = p.chord;
    if (isRest(p))
    {
      // A rest votes for no stem and stands for none. One that was a note
      // (a voice turned into rests) kept the note's vote and direction, and
      // a beam group or tuplet bracket around it read them: its layout
      // depended on what the rest had been.
      chord->beamedDirection = 0;
      chord->stemScore = 0;
      continue;
    }
    if (chord->engravedNotes == 0)
      chord->middlePosition = float(midpointWithoutRests(p));
    chord->beamedDirection = chord->direction;
    if (beamStyle == 2)
      chord->stemScore = chord->cachedVoiceID == 1 || chord->cachedVoiceID == 3 ? 100 : -100;
    else
      chord->stemScore = chord->direction;
    measure.push_back(chord);
    if (barlines[k])
      resolve();
  }
  measure.clear(); // after the last barline nothing is compared

  // 2 to 6. Beam groups per voice, drawn as each completes.
  std::map<Voice, std::vector<const Placed*>> groups;
  // A group of rests alone (a voice turned into rests for the student)
  // draws no beam: its rests stand as the rests of their value. The chords
  // keep their beam entries, so the beam is drawn again as soon as a note is
  // written back into the group.
  auto drawGroup = [&](const std::vector<const Placed*>& group) {
    const bool anyNote = std::any_of(group.begin(), group.end(), [](const Placed* p) { return !isRest(*p); });
    if (group.size() >= 2 && anyNote)
    {
      drawBeamGroup(h, typefaces, group, log);
      for (const Placed* p : group)
        beamed[std::size_t(p - chords.data())] = true;
    }
    else if (group.size() == 1)
      drawLoneChord(h, musicTypeface, *group.front(), log);
  };
  // Rests without beam entries held at the end of a voice's open group: a
  // file writes no beam on the rests a beam passes over, so they stay in the
  // group when the voice's next chord continues or ends it, and are left
  // out of it when that chord does not.
  std::map<Voice, std::size_t> held;
  for (std::size_t k = 0; k < chords.size(); ++k)
  {
    const Placed& p = chords[k];
    graph::ChordToken* chord = p.chord;
    chord->tupletNumbered = false;
    // Every chord's place, which a tuplet bracket reads of chords outside
    // any beam group too.
    chord->islandX = p.stamp->placedX();
    std::vector<const Placed*>& group = groups[voiceOf(chord)];
    std::size_t& rests = held[voiceOf(chord)];
    bool open = false, carried = false;
    for (prim::uint16 entry : chord->beams)
    {
      open = open || role(entry) == 1 || role(entry) == 2;
      carried = carried || role(entry) == 2 || role(entry) == 3;
    }
    const bool bare = chord->beams.isEmpty() && isRest(p) && !barlines[k];
    if (rests > 0 && !carried && !bare)
    {
      group.resize(group.size() - rests);
      drawGroup(group);
      group.clear();
    }
    if (!bare)
      rests = 0;
    group.push_back(&p);
    if (bare && group.size() > 1)
    {
      ++rests;
      continue;
    }
    if (open && !barlines[k])
      continue;
    // A chord without beam entries (a rest a file left out of the beam)
    // ends a group still open before it but is not beamed itself: as the
    // group's last chord it ended no beam level, so its stems stood with no
    // beam at all.
    if (chord->beams.isEmpty())
      group.pop_back();
    drawGroup(group);
    group.clear();
  }
  // Groups a file left open to the end of the system, with no end entry
  // and no barline after, are drawn as they stand.
  for (auto& open : groups)
  {
    open.second.resize(open.second.size() - std::min(open.second.size(), held[open.first]));
    drawGroup(open.second);
  }

  // 7. Brackets for the tuplets no beam group numbered.
  std::map<Voice, std::vector<const Placed*>> tuplets;
  for (const Placed& p : chords)
  {
    graph::ChordToken* chord = p.chord;
    std::vector<const Placed*>& tuplet = tuplets[voiceOf(chord)];
    if (chord->startTuplet || !tuplet.empty())
      tuplet.push_back(&p);
    if (!chord->endTuplet || tuplet.empty())
      continue;
    if (!tuplet.front()->chord->tupletNumbered)
      drawTupletBracket(
          h, typefaces, tuplet, [&](const Placed* q) { return bool(beamed[std::size_t(q - chords.data())]); },
          p.stamp, log);
    tuplet.clear();
  }
}

namespace
{
// What a tie needs to know of the noteheads of one of its chords: the
// chord's lowest and highest notes, and whether a second in it puts a
// notehead beside the stem (right of an up stem, left of a down one).
struct TiedChordHeads
{
  prim::int64 lowest = 0, highest = 0;
  bool found = false, beside = false;
};

TiedChordHeads tiedChordHeads(graph::ChordToken* chord)
{
  TiedChordHeads heads;
  prim::Array<graph::NoteNode*> notes;
  chord->getNotes(notes);
  std::vector<prim::int64> positions;
  for (graph::NoteNode* n : notes)
    if (!n->raw.isRest())
      positions.push_back(notePosition(n));
  std::sort(positions.begin(), positions.end());
  for (std::size_t i = 0; i < positions.size(); ++i)
    heads.beside = heads.beside || (i > 0 && positions[i] - positions[i - 1] == 1);
  if (!positions.empty())
  {
    heads.found = true;
    heads.lowest = positions.front();
    heads.highest = positions.back();
  }
  return heads;
}
} // namespace

void Piece::engraveCurves(const Instant& instant, double right, std::vector<std::string>* log)
{
  const juce::Array<int>& directions = graph->voiceDirections;
  // Below the notes unless the deciding chord's voice has its stems down. A
  // voice that fixes no direction has each chord's stem set by its notes:
  // the tie then curves away from the stem the chord was drawn with, as it
  // would otherwise run into it (below a high note whose stem points down).
  auto below = [&](graph::ChordToken* chord) {
    const prim::int64 voice = chord->cachedVoiceID;
    const int fixed = voice >= 0 && voice < directions.size() ? directions[int(voice)] : 0;
    return (fixed != 0 ? fixed : chord->direction) != -1;
  };
  JoinIndex followed;
  for (const prim::CountedPointer<Stamp>& slot : instant.stamps)
  {
    Stamp* slotStamp = slot.get();
    const JoinIndex* index = &joins;
    JoinIsland record;
    if (const JoinIsland* indexed = joinsOf(slotStamp))
      record = *indexed;
    else
    {
      auto* island = slotStamp != nullptr ? dynamic_cast<graph::Island*>(slotStamp->node) : nullptr;
      if (island == nullptr)
        continue;
      followed.clear();
      record = followed.add(island);
      index = &followed;
    }
    if (!record.tiesInto)
      continue;
    for (const JoinChord* c = index->chordsBegin(record); c != index->chordsEnd(record); ++c)
    {
      graph::ChordToken* nChord = c->chord;
      for (const JoinNote* note = index->notesBegin(*c); note != index->notesEnd(*c); ++note)
      {
        if (note->tie == JoinNote::noTie)
          continue;
        const JoinTie& tie = index->ties[note->tie];
        graph::NoteNode* n = note->note;
        graph::NoteNode* p = tie.note;
        graph::ChordToken* pChord = tie.chord;
        // The stamps of the two chords' islands. A tie from a note outside
        // the laid-out grid is not followed.
        Stamp* sp = tie.island != nullptr ? stampOf(tie.island) : nullptr;
        Stamp* sn = tie.toIsland != nullptr ? stampOf(tie.toIsland) : nullptr;
        if (sp == nullptr || sn == nullptr)
          continue;
        const double xP = sp->placedX(), xN = sn->placedX();
        const double oP = pChord->offset, oN = nChord->offset;
        const prim::int64 positionP = notePosition(p), positionN = notePosition(n);
        const double yP = double(positionP) / 2, yN = double(positionN) / 2;
        // A tie under or over a note that another note of either chord lies
        // beyond (an inner note of a tied chord) runs between the noteheads,
        // from after the first chord's heads and dots to before the second
        // chord's heads, close to its note: from the middle of the heads it
        // crossed the neighbouring noteheads and their ties.
        const TiedChordHeads headsP = tiedChordHeads(pChord), headsN = tiedChordHeads(nChord);
        auto inner = [&](bool down) {
          auto beyond = [&](const TiedChordHeads& heads, prim::int64 position) {
            return heads.found && (down ? heads.lowest < position : heads.highest > position);
          };
          return beyond(headsP, positionP) || beyond(headsN, positionN);
        };
        const double half = house->NoteheadWidthPrecise / 2, column = house->NoteheadWidthPrecise - house->StemWidth;
        constexpr double innerGap = 0.2, innerRise = 0.25;
        auto afterHeads = [&]() {
          double x = oP + half + (headsP.beside && pChord->direction > 0 ? column : 0.0);
          const lumo::Path* dot = shapes != nullptr ? &(*shapes)[NotationShapeTable::RhythmicDot] : nullptr;
          for (const StampGraphic* g : sp->graphics)
            if (g->node == pChord && dot != nullptr && g->glyph == dot)
              if (const Box b = g->bounds(Affine()); !b.IsEmpty())
                x = std::max(x, b.Right());
          return x + innerGap;
        };
        const double beforeHeads = oN - half - (headsN.beside && nChord->direction < 0 ? column : 0.0) - innerGap;
        auto curve = [&](Stamp* into, graph::ChordToken* deciding, Vector from, Vector to, bool fromStart,
                         bool toEnd) {
          const bool down = below(deciding);
          double d = down ? -0.65 : 0.65;
          if (inner(down))
          {
            d = down ? -innerRise : innerRise;
            if (fromStart)
              from.x += afterHeads() - oP;
            if (toEnd)
              to.x = beforeHeads;
          }
          StampGraphic* g = into->addOverlay();
          g->node = p;
          addCurve(*g, Vector(from.x, from.y + d), Vector(to.x, to.y + d), 1, down ? -0.11 : 0.11, 0.5, 0.2, 0.06f,
                   2.0f);
          return down;
        };
        // The shortest first half that still reads as a tie.
        constexpr double minimumHalf = 2.0;
        bool down;
        int halves = 1;
        if (xP <= xN)
          down = curve(sn, pChord, Vector(oP - std::abs(xN - xP), yP), Vector(oN, yN), true, true);
        else
        {
          // The first half runs to the end of its own system's staff, as
          // far as a last note without a barline after it allows; the end
          // of the next system's box says nothing of where this staff ends.
          const double end = std::isfinite(previousStaffEnd) ? previousStaffEnd : right;
          down = curve(sp, pChord, Vector(oP, yP), Vector(oP + std::max(end - xP, minimumHalf), yN), true, false);
          // The second half starts after the signs that open this system
          // (drawn from 4 spaces before the note it ran through the clef or
          // key signature), and never closer to its note than the first.
          const double gap = 0.4;
          const double start = std::min(std::max(oP - 4, inkBefore(xN) + gap - xN), oN - minimumHalf);
          curve(sn, nChord, Vector(start, yP), Vector(oN, yN), false, true);
          halves = 2;
        }
        if (log != nullptr)
          log->push_back("tie staff " + std::to_string(nChord->staffIndexID) + " voice " +
                         std::to_string(nChord->cachedVoiceID) + " from " + std::to_string(sp->instant()) + " to " +
                         std::to_string(sn->instant()) + " side " + (down ? "below" : "above") + " halves " +
                         std::to_string(halves));
      }
    }
  }
}
} // namespace modern
