#include "engraving/TokenEngraving.h"

#include "engraving/Markup.h"
#include "engraving/OutlineClearance.h"
#include "engraving/TheoryLine.h"
#include "graph/AnalysisToken.h"
#include "graph/ScoreNames.h"
#include "primitives/Shapes.h"
#include "score/Instant.h"
#include "tonal/Note.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <vector>

namespace modern
{
using prim::planar::Affine;
using prim::planar::Box;
using prim::planar::Vector;

namespace
{
const double pi = 3.14159265358979323846;

int bitLength(unsigned long long v) { return v == 0 ? 0 : 64 - __builtin_clzll(v); }

using Wide = unsigned __int128;

// Whether the glyph code point exists; an error line names a missing one
// where the drawing depends on it.
lumo::Typeface::Glyph* requiredGlyph(lumo::Typeface* typeface, int codePoint)
{
  lumo::Typeface::Glyph* glyph = musicGlyph(typeface, codePoint);
  if (glyph == nullptr)
  {
    char text[80];
    std::snprintf(text, sizeof text, "Error: the music typeface has no glyph U+%04X.", codePoint);
    prim::console.Line(text);
  }
  return glyph;
}
} // namespace

lumo::Typeface::Glyph* musicGlyph(lumo::Typeface* musicTypeface, int codePoint)
{
  return musicTypeface != nullptr ? musicTypeface->findGlyph(codePoint) : nullptr;
}

// -- Rhythmic values ---------------------------------------------------------

bool baseValueExponent(const prim::Rational<long>& duration, int& exponent)
{
  const long n = duration.Numerator(), d = duration.Denominator();
  if (n <= 0 || d <= 0)
    return false;
  int e = bitLength((unsigned long long)n) - bitLength((unsigned long long)d);
  // 2^e <= n/d ?
  auto fits = [&](int k) {
    return k >= 0 ? (Wide(d) << k) <= Wide(n) : Wide(d) <= (Wide(n) << -k);
  };
  if (!fits(e))
    --e;
  exponent = e;
  return true;
}

int flagCount(const prim::Rational<long>& duration)
{
  int k = 0;
  if (!baseValueExponent(duration, k))
    return 0;
  return k < -2 ? -2 - k : 0;
}

int countRhythmicDots(const prim::Rational<long>& duration, int maxDots)
{
  int k = 0;
  if (!baseValueExponent(duration, k))
    return -1;
  // duration / 2^k as p / q, 1 <= p/q < 2.
  Wide p = Wide((unsigned long long)duration.Numerator());
  Wide q = Wide((unsigned long long)duration.Denominator());
  if (k >= 0)
    q <<= k;
  else
    p <<= -k;
  Wide a = p, b = q;
  while (b != 0)
  {
    const Wide r = a % b;
    a = b;
    b = r;
  }
  p /= a;
  q /= a;
  if (q == 1)
    return 0;
  // d = 2^k (2 - 2^-i) = 2^k (2^(i+1) - 1) / 2^i: q is 2^i and p is 2q - 1.
  if ((q & (q - 1)) != 0 || p != 2 * q - 1)
    return -1;
  int i = 0;
  while ((Wide(1) << i) < q)
    ++i;
  const int limit = std::min(maxDots, 62);
  return i >= 1 && i <= limit ? i : -1;
}

// -- Staff geometry ----------------------------------------------------------

double staffPositionY(prim::int64 p, prim::int64 staffLines, const House& house)
{
  const prim::int64 top = staffLines - 1, bottom = 1 - staffLines;
  if (p >= bottom - 1 && p <= top + 1)
    return double(p) / 2.0;
  if (p > top + 1)
    return double(top + 2) / 2.0 + double(p - top - 2) / 2.0 * house.LedgerLineScrunch + house.LedgerLineGap;
  return double(bottom - 2) / 2.0 + double(p - bottom + 2) / 2.0 * house.LedgerLineScrunch - house.LedgerLineGap;
}

int diatonicStep(int clef, prim::int64 position)
{
  int k = 6;
  switch (clef)
  {
  case 2: case 4: case 6: case 15: k = 1; break;
  case 7: k = 4; break;
  case 8: k = 2; break;
  case 9: k = 0; break;
  case 11: k = 5; break;
  case 12: case 13: k = 3; break;
  case 0: case 1: case 3: case 5: case 10: case 14: case 16: k = 6; break;
  default: return 0;
  }
  const prim::int64 step = (position % 7 + 7 + k) % 7;
  return int(step);
}

prim::int16 displayedAlteration(StaffEngravingState& staff, const ChordEntry& entry, bool mustShow)
{
  if (entry.rest)
    return -1;
  const int step = diatonicStep(staff.clef, entry.position);
  const prim::int16 w = entry.alteration;
  const int position = int(entry.position);
  const bool sameAtPosition = staff.positionMap.contains(position) && staff.positionMap[position] == w;
  if (!mustShow && w == staff.baselineAlteration[step] && (!staff.altered[step] || sameAtPosition))
    return -1;
  staff.altered[step] = true;
  staff.lastWrittenAlteration[step] = w;
  staff.positionMap.set(position, w);
  return w;
}

bool stemUpByPosition(const ChordEngravingState& state, bool tie)
{
  prim::int64 highest = 0, lowest = 0;
  bool found = false;
  for (prim::count i = 0; i < state.entries.size(); ++i)
  {
    const ChordEntry& e = state.entries[i];
    if (e.rest)
      continue;
    highest = found ? std::max(highest, e.position) : e.position;
    lowest = found ? std::min(lowest, e.position) : e.position;
    found = true;
  }
  if (highest < 0)
    return true;
  if (lowest > 0)
    return false;
  const prim::int64 absLowest = lowest < 0 ? -lowest : lowest;
  if (highest == absLowest)
    return tie;
  if (highest > absLowest)
    return false;
  return true;
}

// -- Chords ------------------------------------------------------------------

namespace
{
struct Chord
{
  ChordEngravingState& state;
  Stamp& stamp;
  const House& house;
  const NotationShapeTable& shapes;
  lumo::Typeface* music;
  TypefaceTable* typefaces;
  std::vector<ChordEntry> entries; // sorted: the note at the stem's base first
  std::vector<int> columns;        // per entry: 0, +1 or -1 (rests 0)
  std::vector<Vector> centres;     // per entry: the notehead's centre
  lumo::Path collision;
  bool hasBase = false;
  int baseExponent = 0;

  double y(prim::int64 p) const { return staffPositionY(p, state.staffLines, house); }

  // The value the chord is written as: a tuplet's notes and rests are drawn
  // as the value they stand in for (a triplet eighth, a twelfth of a whole,
  // as an eighth), not as the nearest power of two below what they last.
  prim::Rational<long> written() const
  {
    return state.tupletDenominator != 0
               ? state.duration * prim::Rational<long>(state.tupletNumerator, state.tupletDenominator)
               : state.duration;
  }

  void groupSeconds()
  {
    entries.clear();
    for (prim::count i = 0; i < state.entries.size(); ++i)
      entries.push_back(state.entries[i]);
    const bool up = state.stemUp;
    std::stable_sort(entries.begin(), entries.end(), [up](const ChordEntry& a, const ChordEntry& b) {
      const int aa = a.alteration >= 0 && a.alteration <= 4 ? a.alteration : -1;
      const int ba = b.alteration >= 0 && b.alteration <= 4 ? b.alteration : -1;
      if (a.position != b.position)
        return up ? a.position < b.position : a.position > b.position;
      return up ? aa < ba : aa > ba;
    });
    state.entries = prim::List<ChordEntry>();
    for (const ChordEntry& e : entries)
      state.entries.append(e);

    state.clusters.Clear();
    columns.assign(entries.size(), 0);
    bool any = false;
    prim::int64 previous = 0, index = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
      if (entries[i].rest)
        continue;
      const prim::int64 p = entries[i].position;
      const prim::int64 distance = p > previous ? p - previous : previous - p;
      if (!any || distance >= 2)
      {
        state.clusters.Add();
        index = 0;
      }
      else
        ++index;
      state.clusters.fromEnd(0).append(entries[i]);
      columns[i] = index % 2 == 0 ? 0 : (state.stemUp ? 1 : -1);
      previous = p;
      any = true;
    }
  }

  void engraveLedgerLines()
  {
    prim::int64 highest = 0, lowest = 0, cHighest = 0, cLowest = 0;
    bool found = false, clustered = false;
    for (prim::count c = 0; c < state.clusters.n(); ++c)
    {
      const prim::List<ChordEntry>& cluster = state.clusters[c];
      for (prim::count i = 0; i < cluster.size(); ++i)
      {
        const prim::int64 p = cluster[i].position;
        highest = found ? std::max(highest, p) : p;
        lowest = found ? std::min(lowest, p) : p;
        found = true;
        if (cluster.size() > 1)
        {
          cHighest = clustered ? std::max(cHighest, p) : p;
          cLowest = clustered ? std::min(cLowest, p) : p;
          clustered = true;
        }
      }
    }
    if (!found)
      return;
    const prim::int64 top = state.staffLines - 1, bottom = 1 - state.staffLines;
    const int down = state.stemUp ? 0 : 1;
    auto line = [&](prim::int64 p, bool wide) {
      StampGraphic* g = stamp.addGraphic();
      g->glyph = &shapes[NotationShapeTable::LedgerLineStemUp + 2 * (wide ? 1 : 0) + down];
      g->transform = Affine::Translate(Vector(0, y(p)));
    };
    for (prim::int64 p = top + 2; p <= highest; p += 2)
      line(p, p < cHighest);
    for (prim::int64 p = bottom - 2; p >= lowest; p -= 2)
      line(p, cLowest < p);
  }

  int noteheadShape() const
  {
    if (!hasBase || baseExponent <= -2)
      return NotationShapeTable::Notehead;
    return baseExponent == -1 ? NotationShapeTable::HalfNotehead : NotationShapeTable::WholeNotehead;
  }

  void engraveNoteheadsAndStem()
  {
    bool stemPending = !state.beamed;
    const double w = house.NoteheadWidthPrecise, s = house.StemWidth;
    centres.assign(entries.size(), Vector(0, 0));
    prim::int64 lastNotePosition = 0;
    for (const ChordEntry& e : entries)
      if (!e.rest)
        lastNotePosition = e.position;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
      const ChordEntry& e = entries[i];
      if (e.rest)
        continue;
      const double ey = y(e.position);
      const int col = columns[i];
      const Vector centre(col * w - col * s, ey);
      centres[i] = centre;
      if (stemPending && hasBase && baseExponent < 0)
      {
        stemPending = false;
        const int sign = state.stemUp ? 1 : -1;
        const int flags = flagCount(state.duration);
        prim::int64 endPosition = lastNotePosition + sign * (house.StemHeight + std::max(0, flags - 1));
        // A stem that points back into the staff from a note far outside it
        // (a low note with its stem up) reaches the middle line: one of the
        // usual length ended among the ledger lines, away from the staff the
        // note is read against.
        endPosition = sign > 0 ? std::max<prim::int64>(endPosition, 0) : std::min<prim::int64>(endPosition, 0);
        StampGraphic* stem = stamp.addGraphic();
        prim::Complex<double> stemEnd;
        lumo::Shapes::AddNote(stem->outline, prim::Complex<double>(0, ey), true, &stemEnd, baseExponent == -1, 1.0,
                              y(endPosition) - ey, house.NoteheadAngle, house.NoteheadWidth, house.StemWidth,
                              house.StemCapHeight, HollowNoteheadHoleRatio, HollowNoteheadHoleAngle);
        stem->node = e.note;
        state.stemEnd = stemEnd;
      }
      StampGraphic* head = stamp.addGraphic();
      const lumo::Path& shape = shapes[noteheadShape()];
      head->glyph = &shape;
      head->transform = Affine::Translate(centre);
      head->node = e.note;
      const Box b = shape.Bounds();
      if (!b.IsEmpty())
        collision.AddBox(Box(b.Left() + centre.x, centre.y - 0.5, b.Right() + centre.x, centre.y + 0.5), true);
      if (e.note != nullptr)
        addAnnotation(e, col);
    }
  }

  // The note's "Annotation" text beside it, lower right.
  void addAnnotation(const ChordEntry& e, int col)
  {
    const prim::String text = e.note->getProperty("Annotation");
    if (text.isEmpty())
      return;
    StampGraphic* g = stamp.addGraphic();
    Stamp::addText(*g, text, typefaces, 0, 0, Vector(0, 0), 86.4, 20);
    const double y2 = y(e.position % 2 == 0 ? e.position - 2 : e.position - 1);
    double x = col * house.NoteheadWidthPrecise + 1;
    if (countRhythmicDots(written(), house.MaxDotsToConsider) >= 1)
      x += house.RhythmicDotNoteheadDistance;
    g->transform = Affine::Translate(Vector(x, y2 + 0.11));
    g->color = house.nonHarmonicTextColor;
  }

  void engraveRests()
  {
    if (state.entries.size() > 1)
      state.restScale = written() > prim::Rational<long>(1, 2) ? 0.85f : 0.6f;
    for (const ChordEntry& e : entries)
    {
      if (!e.rest)
        continue;
      if (!hasBase || baseExponent > 0 || baseExponent < -7)
        return;
      const int codePoint = 0xE4E3 + (-baseExponent);
      // The whole rest's glyph hangs from the line at its origin; a lone
      // voice's rests stand at the middle line, from which it would hang
      // into the second space and read as a half rest. It hangs from the
      // fourth line instead, as engravers place it.
      const prim::int64 position = codePoint == 0xE4E3 && e.position == 0 ? 2 : e.position;
      StampGraphic* g = stamp.addGraphic();
      g->glyph = musicGlyph(music, codePoint);
      g->transform = Affine::Translate(Vector(0, y(position))) * Affine::Scale(4.0 * state.restScale);
      g->node = e.note;
      const Box placed = g->bounds(Affine());
      if (!placed.IsEmpty())
        collision.AddBox(placed, true);
    }
  }

  void engraveRhythmicDots()
  {
    const int n = state.measureRest ? 0 : countRhythmicDots(written(), house.MaxDotsToConsider);
    if (n < 1)
      return;
    const double d = house.RhythmicDotNoteheadDistance;
    const Box outline = collision.Bounds();
    const double x0 = (outline.IsEmpty() ? 0.0 : outline.Right()) + d;
    const double scale = state.restsOnly ? state.restScale : 1.0;
    const prim::int64 lineParity = (state.staffLines - 1) % 2;
    bool first = true;
    prim::int64 previousDot = 0;
    for (const ChordEntry& e : entries)
    {
      const prim::int64 p = e.position;
      const prim::int64 dot = ((p % 2 + 2) % 2) == lineParity ? p + 1 : p;
      const prim::int64 compare = first ? p - 1 : previousDot;
      first = false;
      previousDot = dot;
      if (dot == compare)
        continue;
      for (int i = 0; i < n; ++i)
      {
        StampGraphic* g = stamp.addGraphic();
        g->glyph = &shapes[NotationShapeTable::RhythmicDot];
        g->transform =
            Affine::Translate(Vector(x0 - d * (1 - scale) + i * house.RhythmicDotSpacing * scale, y(dot))) *
            Affine::Scale(scale);
        g->node = state.chord;
      }
    }
  }

  void engraveAccidentals()
  {
    const std::size_t n = entries.size();
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < n; ++i)
    {
      const std::size_t fromTop = n - 1 - i / 2, fromBottom = i / 2;
      const std::size_t pick = (i % 2 == 0) == state.stemUp ? fromTop : fromBottom;
      order.push_back(pick);
    }
    lumo::Path working(collision, Affine());
    for (std::size_t index : order)
    {
      const ChordEntry& e = entries[index];
      if (e.alteration < 0 || e.alteration > 4)
        continue;
      const lumo::Path& shape = shapes[NotationShapeTable::DoubleFlat + e.alteration];
      const double ey = y(e.position);
      const double c = placingClearance(working, shape, Vector(0, ey), pi, 0, 1.0);
      working.AddTransformedPath(shape, Affine::Translate(Vector(-c, ey)));
      StampGraphic* g = stamp.addGraphic();
      g->glyph = &shape;
      g->transform = Affine::Translate(Vector(-c - 0.2, ey));
      g->node = e.note;
    }
  }

  void engraveFlags()
  {
    const int count = flagCount(written());
    lumo::Typeface::Glyph* flag = musicGlyph(music, 0xE240);
    Vector p = state.stemEnd;
    graph::MusicNode* node = state.entries.size() == 1 ? static_cast<graph::MusicNode*>(state.entries[0].note)
                                                       : static_cast<graph::MusicNode*>(state.chord);
    for (int i = 0; i < count; ++i)
    {
      StampGraphic* g = stamp.addGraphic();
      g->glyph = flag;
      g->transform = Affine::Translate(p) * Affine::Scale(4.0);
      if (!state.stemUp)
        g->transform = g->transform * Affine::Scale(Vector(1, -1));
      g->node = node;
      p.y += state.stemUp ? -1.0 : 1.0;
    }
  }
};
} // namespace

void engraveChord(ChordEngravingState& state, Stamp& stamp, const House& house, const NotationShapeTable& shapes,
                  lumo::Typeface* musicTypeface, TypefaceTable* typefaces)
{
  if (state.entries.size() == 0 && !state.restsOnly)
    return;
  Chord chord{state, stamp, house, shapes, musicTypeface, typefaces};
  chord.hasBase = baseValueExponent(chord.written(), chord.baseExponent);
  if (state.restsOnly && state.measureRest)
  {
    chord.hasBase = true;
    chord.baseExponent = 0;
  }
  chord.groupSeconds();
  if (!state.restsOnly)
  {
    chord.engraveLedgerLines();
    chord.engraveNoteheadsAndStem();
  }
  chord.engraveRests();
  chord.engraveRhythmicDots();
  if (!state.restsOnly)
    chord.engraveAccidentals();
  if (!state.restsOnly && !state.beamed)
    chord.engraveFlags();
}

namespace
{
using StepsWritten = std::bitset<7>;

// The steps that notes sounding together on the staff (this chord's and the
// other chords of its island) write with different alterations. Each of
// those notes shows its sign whatever the measure carries: a note that
// matched the measure would otherwise show none and could not be told from
// the other spelling beside it (E flat against E in a unison of two voices,
// F sharp with F an octave higher), and which of the two kept its sign would
// depend on the order in which the chords were engraved.
StepsWritten stepsWrittenTwoWays(const StaffEngravingState& staff, graph::ChordToken* token)
{
  prim::int16 seen[7] = {-1, -1, -1, -1, -1, -1, -1};
  StepsWritten mixed;
  auto add = [&](graph::ChordToken* chord) {
    prim::Array<graph::NoteNode*> notes;
    chord->getNotes(notes);
    for (graph::NoteNode* note : notes)
    {
      if (note->raw.isRest())
        continue;
      const prim::int64 w = note->getValueField();
      if (w < 0 || w > 4)
        continue;
      const int step = diatonicStep(staff.clef, note->getSignedField());
      if (seen[step] >= 0 && seen[step] != w)
        mixed.set(std::size_t(step));
      seen[step] = prim::int16(w);
    }
  };
  add(token);
  for (const ChordState& s : staff.chords)
    if (s.chord != nullptr && s.chord != token)
      add(s.chord);
  return mixed;
}

// A note that a tie carries on from the same note sounds on from it and is
// not struck again: it shows no sign of its own, even past a barline, and
// leaves the measure's signs as they were, so a later note of its step that
// is struck anew in the measure shows its sign.
bool continuesTie(const ChordEntry& e)
{
  if (e.rest || e.note == nullptr)
    return false;
  graph::NoteNode* from = e.note->getTiedFromNote();
  return from != nullptr && !from->raw.isRest() && prim::int64(from->getSignedField()) == e.position &&
         prim::int64(from->getValueField()) == e.alteration;
}

// Whether a chord of rests is the only chord of its voice from one barline to
// the next and lasts the whole measure. Such a rest is written as a whole
// rest in every meter: spelled by its length, a 12/8 measure's rest showed a
// dotted whole rest, a 3/4 measure's a dotted half, and a 4/2 measure's none
// at all. The rest must start at the measure's first sounding instant of the
// staff and reach the barline, counted by the instants' durations; a measure
// without a barline after it (the open end of a score) keeps the rest's own
// value.
bool restsForItsMeasure(graph::ChordToken* chord)
{
  graph::Node* island = chord->next(graph::TokenLink, graph::Backward);
  if (island == nullptr)
    return false;
  prim::Array<graph::Token*> tokens;
  auto scan = [&](graph::Node* i, bool& barline, bool& chordOfVoice, bool& anyChord) {
    graph::Node::collectLinked<graph::Token>(i, tokens, graph::TokenLink, graph::Forward, false);
    barline = chordOfVoice = anyChord = false;
    for (graph::Token* t : tokens)
      if (dynamic_cast<graph::BarlineToken*>(t) != nullptr)
        barline = true;
      else if (auto* other = dynamic_cast<graph::ChordToken*>(t))
      {
        anyChord = true;
        chordOfVoice = chordOfVoice || other->cachedVoiceID == chord->cachedVoiceID;
      }
  };
  bool barline = false, chordOfVoice = false, anyChord = false;
  for (graph::Node* i = island->next(graph::PartWiseLink, graph::Backward); i != nullptr;
       i = i->next(graph::PartWiseLink, graph::Backward))
  {
    scan(i, barline, chordOfVoice, anyChord);
    if (barline)
      break;
    if (anyChord)
      return false;
  }
  auto top = [](graph::Node* i) {
    while (graph::Node* above = i->next(graph::InstantWiseLink, graph::Backward))
      i = above;
    return i;
  };
  prim::Rational<long> length(0);
  for (graph::Node* i = island; i != nullptr; i = i->next(graph::PartWiseLink, graph::Forward))
  {
    if (i != island)
    {
      scan(i, barline, chordOfVoice, anyChord);
      if (barline)
        return length > prim::Rational<long>(0) && chord->duration >= length;
      if (chordOfVoice)
        return false;
    }
    length += menc::instantDuration(top(i));
  }
  return false;
}

void engraveChordToken(EngravingContext& context, graph::ChordToken* token, Stamp& stamp)
{
  ChordEngravingState state;
  fillChordEngravingState(state, token);
  state.measureRest = state.restsOnly && restsForItsMeasure(token);
  // The joining of chords at every layout asks whether the chord has a note
  // other than a rest and where their middle is; answered here, where the
  // notes are read anyway, it need not read every note of a long score.
  {
    bool found = false;
    prim::int64 lowest = 0, highest = 0;
    for (prim::count i = 0; i < state.entries.size(); ++i)
      if (const ChordEntry& e = state.entries[i]; !e.rest)
      {
        lowest = !found ? e.position : std::min(lowest, e.position);
        highest = !found ? e.position : std::max(highest, e.position);
        found = true;
      }
    token->engravedNotes = found ? 1 : 2;
    if (found)
      token->middlePosition = float(double(lowest + highest) / 2.0);
  }
  const StepsWritten mixed = stepsWrittenTwoWays(*context.staff, token);
  for (prim::count i = 0; i < state.entries.size(); ++i)
  {
    const ChordEntry& e = state.entries[i];
    if (continuesTie(e))
    {
      state.entries[i].alteration = -1;
      continue;
    }
    const bool mustShow = !e.rest && mixed.test(std::size_t(diatonicStep(context.staff->clef, e.position)));
    state.entries[i].alteration = displayedAlteration(*context.staff, e, mustShow);
  }

  const ChordState* found = nullptr;
  for (const ChordState& s : context.staff->chords)
    if (s.chord == token)
    {
      found = &s;
      break;
    }
  if (found == nullptr)
    prim::console.Line("ChordState not found");
  else if (found->direction == 0)
  {
    state.stemUp = stemUpByPosition(state, true);
    prim::console.Line("Position based used..");
  }
  else
    state.stemUp = found->direction == 1;

  if (token->tupletNum1 != 0 && token->tupletNum2a != 0)
  {
    state.tupletNumerator = token->tupletNum1;
    state.tupletDenominator = token->tupletNum2a;
  }
  engraveChord(state, stamp, *context.house, *context.shapes, context.musicTypeface, context.typefaces);
  token->direction = state.stemUp ? 1 : -1;
}
} // namespace

void engraveToken(EngravingContext& context, graph::Token* token, Stamp& stamp)
{
  if (token == nullptr || context.staff == nullptr || context.house == nullptr || context.shapes == nullptr)
    return;
  if (auto* chord = dynamic_cast<graph::ChordToken*>(token))
    engraveChordToken(context, chord, stamp);
  else if (auto* clef = dynamic_cast<graph::ClefToken*>(token))
  {
    context.staff->clef = clef->clef;
    if (context.house->engraveClef)
      engraveClef(context, stamp, clef->clef, 1.0);
  }
  else if (auto* key = dynamic_cast<graph::KeySignatureToken*>(token))
  {
    const int index = keyIndexOf(key);
    const int previous = context.staff->keyIndex;
    setKeyAlterations(*context.staff, index);
    resetMeasureAlterations(*context.staff);
    const int naturals = engraveKeyCancellation(context, stamp, key, previous);
    const prim::count before = stamp.graphics.n();
    engraveKeySignature(context, stamp, key);
    if (naturals > 0)
    {
      for (prim::count i = before; i < stamp.graphics.n(); ++i)
        stamp.graphics[i]->transform = Affine::Translate(Vector(naturals + 0.5, 0)) * stamp.graphics[i]->transform;
      stamp.forgetBounds();
    }
    context.staff->keyIndex = prim::int16(index);
  }
  else if (auto* meter = dynamic_cast<graph::MeterToken*>(token))
  {
    if (context.house->engraveTimeSig)
      Meter::Engrave(context, stamp, meter);
  }
  else if (auto* barline = dynamic_cast<graph::BarlineToken*>(token))
  {
    engraveBarline(context, stamp, barline);
    resetMeasureAlterations(*context.staff);
  }
  else if (auto* analysis = dynamic_cast<graph::AnalysisToken*>(token))
  {
    engraveAnalysisToken(analysis, stamp, context);
    if (context.house->showSonorityNumbers)
      engraveSonorityNumber(analysis, context.typefaces, *context.house);
    graph::MarkupTokenContainer* markup = nullptr;
    if (graph::findMarkupTokenContainer(analysis, markup, graph::TokenLink, graph::Forward) && markup != nullptr)
      engraveNonSpanningMarkupTokens(markup, context.house, context.shapes, context.typefaces);
  }
  else
    token->engrave(nullptr, nullptr);
}

// -- Staff signs ---------------------------------------------------------------

void engraveClef(EngravingContext& context, Stamp& stamp, int clef, double size)
{
  int codePoint = 0xE062;
  bool supported = true;
  switch (clef)
  {
  case 1: codePoint = 0xE050; break;
  case 2: codePoint = 0xE062; break;
  case 7: case 8: case 9: case 11: case 12: codePoint = 0xE05C; break;
  // The tenor voice's treble clef with the 8 below; a typeface without that
  // glyph still shows the treble clef.
  case 10: codePoint = musicGlyph(context.musicTypeface, 0xE052) != nullptr ? 0xE052 : 0xE050; break;
  default: supported = false;
  }
  StampGraphic* g = stamp.addGraphic();
  if (lumo::Typeface::Glyph* glyph = requiredGlyph(context.musicTypeface, codePoint))
    g->outline = lumo::Path(*glyph, Affine());
  g->transform = Affine::Translate(Vector(1.0, menc::clefStaffOffset(clef) / 2.0)) * Affine::Scale(4.0 * size);
  if (!supported)
    g->color = lumo::Colors::red;
}

namespace
{
// Staff positions of the key's accidentals, B E A D G C F for flats and
// F C G D A E B for sharps, by clef type 0 to 16.
// The mezzo-soprano (8) and C-baritone (12) rows carry the treble shape moved
// to their middle lines (E4, F3); where that shape leaves the staff it folds
// into it as the tenor and soprano rows do. A clef whose lines hold the same
// letters as another's takes that one's rows: the bass clef's octave forms
// (4, 6) and the French violin clef (15) the bass clef's, the F-baritone
// clef (13) the C-baritone's, the sub-bass clef (14) the treble clef's. With
// every accidental on the middle line, a key read there would also put its
// alteration on the wrong letter and the notes would carry accidentals their
// key already gives. The percussion clef (16) has no letters.
const prim::int16 flatPositions[17][7] = {
    {0, 0, 0, 0, 0, 0, 0},       {0, 3, -1, 2, -2, 1, -3},   {-2, 1, -3, 0, -4, -1, -5}, {0, 3, -1, 2, -2, 1, -3},
    {-2, 1, -3, 0, -4, -1, -5}, {0, 3, -1, 2, -2, 1, -3},   {-2, 1, -3, 0, -4, -1, -5}, {2, -2, 1, 4, 0, 3, -1},
    {4, 0, 3, -1, 2, -2, 1},     {-1, 2, -2, 1, -3, 0, -4}, {0, 3, -1, 2, -2, 1, -3},   {1, 4, 0, 3, -1, 2, -2},
    {3, -1, 2, -2, 1, 4, 0},     {3, -1, 2, -2, 1, 4, 0},     {0, 3, -1, 2, -2, 1, -3},   {-2, 1, -3, 0, -4, -1, -5},
    {0, 0, 0, 0, 0, 0, 0}};
const prim::int16 sharpPositions[17][7] = {
    {0, 0, 0, 0, 0, 0, 0},       {4, 1, 5, 2, -1, 3, 0},     {2, -1, 3, 0, -3, 1, -2},   {4, 1, 5, 2, -1, 3, 0},
    {2, -1, 3, 0, -3, 1, -2},   {4, 1, 5, 2, -1, 3, 0},     {2, -1, 3, 0, -3, 1, -2},   {-1, 3, 0, 4, 1, -2, 2},
    {1, -2, 2, -1, -4, 0, -3},  {3, 0, 4, 1, -2, 2, -1},    {4, 1, 5, 2, -1, 3, 0},     {-2, 2, -1, 3, 0, 4, 1},
    {0, -3, 1, -2, -5, -1, -4}, {0, -3, 1, -2, -5, -1, -4}, {4, 1, 5, 2, -1, 3, 0},     {2, -1, 3, 0, -3, 1, -2},
    {0, 0, 0, 0, 0, 0, 0}};

int keyAccidentalKind(int keyIndex) { return keyIndex < 8 ? 1 : keyIndex == 8 ? 2 : 3; }
} // namespace

int keyIndexOf(const graph::KeySignatureToken* token)
{
  if (token == nullptr)
    return 8;
  const int index = token->key != 0 ? (token->key & 0xF) : token->keySignature;
  if (index < 1 || index > 15)
  {
    prim::console.Line("Warning: key signature index ") << index << " is outside 1 to 15; drawn as no key.";
    return 8;
  }
  return index;
}

int keyAccidentalPosition(int clef, int keyIndex, int i)
{
  if (clef < 0 || clef > 16 || i < 0 || i > 6)
    return 0;
  return keyIndex < 8 ? flatPositions[clef][i] : sharpPositions[clef][i];
}

void setKeyAlterations(StaffEngravingState& staff, int keyIndex)
{
  if (keyIndex < 1 || keyIndex > 15)
    keyIndex = 8;
  for (prim::int16& a : staff.keyAlteration)
    a = 2;
  const int count = keyIndex > 8 ? keyIndex - 8 : 8 - keyIndex;
  for (int i = 0; i < count; ++i)
    staff.keyAlteration[diatonicStep(staff.clef, keyAccidentalPosition(staff.clef, keyIndex, i))] =
        prim::int16(keyAccidentalKind(keyIndex));
}

void resetMeasureAlterations(StaffEngravingState& staff)
{
  for (int s = 0; s < 7; ++s)
  {
    staff.baselineAlteration[s] = staff.keyAlteration[s];
    staff.lastWrittenAlteration[s] = staff.keyAlteration[s];
    staff.altered[s] = false;
  }
  staff.positionMap.clear();
}

void engraveKeySignature(EngravingContext& context, Stamp& stamp, graph::KeySignatureToken* token)
{
  if (token == nullptr)
    return;
  const int index = keyIndexOf(token);
  const int n = index - 8;
  lumo::Typeface::Glyph* glyph = musicGlyph(context.musicTypeface, n < 0 ? 0xE260 : 0xE262);
  const int clef = context.staff != nullptr ? context.staff->clef : 0;
  for (int i = 0; i < (n < 0 ? -n : n); ++i)
  {
    StampGraphic* g = stamp.addGraphic();
    g->glyph = glyph;
    g->transform = Affine::Translate(Vector(i, keyAccidentalPosition(clef, index, i) / 2.0)) * Affine::Scale(4.0);
    g->node = token;
  }
}

int engraveKeyCancellation(EngravingContext& context, Stamp& stamp, graph::KeySignatureToken* token,
                           int previousKeyIndex)
{
  if (token == nullptr || previousKeyIndex < 1 || previousKeyIndex > 15)
    return 0;
  const int index = keyIndexOf(token);
  const int was = previousKeyIndex - 8, now = index - 8;
  const int count = was < 0 ? -was : was;
  // A key of the same kind keeps its first accidentals; any other key, C
  // major included, keeps none.
  int kept = 0;
  if ((was < 0 && now < 0) || (was > 0 && now > 0))
    kept = std::min(count, now < 0 ? -now : now);
  const int clef = context.staff != nullptr ? context.staff->clef : 0;
  lumo::Typeface::Glyph* natural = musicGlyph(context.musicTypeface, 0xE261);
  for (int i = kept; i < count; ++i)
  {
    StampGraphic* g = stamp.addGraphic();
    g->glyph = natural;
    g->transform = Affine::Translate(Vector(i - kept, keyAccidentalPosition(clef, previousKeyIndex, i) / 2.0)) *
                   Affine::Scale(4.0);
    g->node = token;
  }
  return count - kept;
}

void dropKeyCancellation(Stamp& stamp)
{
  graph::KeySignatureToken* key = nullptr;
  for (const StampGraphic* g : stamp.graphics)
    if (auto* k = dynamic_cast<graph::KeySignatureToken*>(g->node))
      key = k;
  if (key == nullptr)
    return;
  auto isNatural = [key](const StampGraphic* g) {
    return g->node == key && g->glyph != nullptr &&
           static_cast<const lumo::Typeface::Glyph*>(g->glyph)->codePoint == 0xE261;
  };
  prim::count kept = 0;
  double start = 0;
  bool any = false;
  for (prim::count i = 0; i < stamp.graphics.n(); ++i)
  {
    StampGraphic* g = stamp.graphics[i];
    if (isNatural(g))
    {
      delete g;
      continue;
    }
    if (g->node == key)
    {
      start = any ? std::min(start, g->transform.e) : g->transform.e;
      any = true;
    }
    stamp.graphics[kept++] = g;
  }
  if (kept == stamp.graphics.n())
    return;
  stamp.graphics.Resize(kept);
  for (StampGraphic* g : stamp.graphics)
    if (g->node == key)
      g->transform = Affine::Translate(Vector(-start, 0)) * g->transform;
  stamp.forgetBounds();
}

void Meter::Engrave(EngravingContext& context, Stamp& stamp, graph::MeterToken* token)
{
  if (token == nullptr)
    return;
  if (token->meter == 1 || token->meter == 2)
  {
    StampGraphic* g = stamp.addGraphic();
    g->glyph = musicGlyph(context.musicTypeface, token->meter == 1 ? 0xE08A : 0xE08B);
    g->transform = Affine::Scale(4.0);
    g->node = token;
    return;
  }
  const int numerator = menc::getMeterBeats(token->meter), denominator = menc::getMeterBeatUnit(token->meter);
  // Each figure is written in time-signature digits; a figure of two digits
  // (12/8, 6/16) has its digits side by side, a little apart (the digits'
  // advances let them touch), and the other figure centred under or over
  // it. Two single digits both stand at x = 0.
  constexpr double digitGap = 0.15;
  const int figures[2] = {numerator, denominator};
  std::vector<int> digits[2];
  std::vector<double> places[2];
  double lefts[2] = {0, 0}, rights[2] = {0, 0};
  for (int k = 0; k < 2; ++k)
  {
    int n = std::max(figures[k], 0);
    do
    {
      digits[k].insert(digits[k].begin(), n % 10);
      n /= 10;
    } while (n > 0);
    // Each digit's ink starts where the ink of the one before ended.
    double x = 0;
    for (std::size_t i = 0; i < digits[k].size(); ++i)
    {
      const lumo::Typeface::Glyph* glyph = musicGlyph(context.musicTypeface, 0xE080 + digits[k][i]);
      const Box ink = glyph != nullptr ? glyph->Bounds() : Box();
      const double left = ink.IsEmpty() ? 0.0 : ink.Left() * 4.0, right = ink.IsEmpty() ? 0.0 : ink.Right() * 4.0;
      const double place = i == 0 ? 0.0 : x + digitGap - left;
      if (i == 0)
        lefts[k] = left;
      places[k].push_back(place);
      x = place + right;
    }
    rights[k] = x;
  }
  const bool single = digits[0].size() == 1 && digits[1].size() == 1;
  const int wide = rights[0] - lefts[0] >= rights[1] - lefts[1] ? 0 : 1;
  auto centre = [&](int k) { return (lefts[k] + rights[k]) / 2; };
  for (int k = 0; k < 2; ++k)
    for (std::size_t i = 0; i < digits[k].size(); ++i)
    {
      StampGraphic* g = stamp.addGraphic();
      g->glyph = musicGlyph(context.musicTypeface, 0xE080 + digits[k][i]);
      const double x = places[k][i] + (single ? 0.0 : centre(wide) - centre(k));
      g->transform = Affine::Translate(Vector(x, k == 0 ? 1 : -1)) * Affine::Scale(4.0);
      g->node = token;
    }
}

void engraveBarline(EngravingContext& context, Stamp& stamp, graph::BarlineToken* token)
{
  if (token == nullptr)
    return;
  const House& house = *context.house;
  const double e = hasBarlineBelow(token) ? house.StaffDistance - 4.0 : 0.0;
  StampGraphic* g = stamp.addGraphic();
  auto line = [&](double x, double width) {
    lumo::AddThickLine(g->outline, prim::Complex<double>(x, 2), prim::Complex<double>(x, -2 - e), true, false, false,
                       width, 1.0);
  };
  const double t = house.BarlineThickness;
  switch (token->barline)
  {
  case 1: line(0, t); break;
  case 7:
    line(0, t);
    line(0.5, t);
    break;
  case 8:
  case 12:
    line(0, t);
    line(0.8, 3 * t);
    if (token->barline == 12)
    {
      lumo::Shapes::AddCircle(g->outline, prim::Complex<double>(-0.8, 0.5), true, 0.5);
      lumo::Shapes::AddCircle(g->outline, prim::Complex<double>(-0.8, -0.5), true, 0.5);
    }
    break;
  default:
    line(0, t);
    g->color = lumo::Colors::red;
  }
}
} // namespace modern
