#include "engraving/Piece.h"
#include "engraving/TokenEngraving.h"
#include "tests/graph/GraphFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
using prim::planar::Affine;
using prim::planar::Box;
using prim::planar::Vector;
using Q = prim::Rational<long>;

// A music typeface of boxes: each glyph a box 1 em high whose width tells
// the code points apart.
struct BoxTypeface : lumo::Typeface
{
  BoxTypeface()
  {
    std::vector<int> codes = {0xE050, 0xE052, 0xE062, 0xE05C, 0xE08A, 0xE08B, 0xE240, 0xE4C0};
    for (int c = 0xE260; c <= 0xE264; ++c)
      codes.push_back(c);
    for (int c = 0xE080; c <= 0xE089; ++c)
      codes.push_back(c);
    for (int c = 0xE4E3; c <= 0xE4EA; ++c)
      codes.push_back(c);
    for (int code : codes)
    {
      auto* glyph = new Glyph;
      glyph->codePoint = code;
      // The G clef with the 8 below ends in the F clef's digit: it is made
      // wider to tell the two apart.
      const double width = 0.1 + (code % 16) * 0.01 + (code == 0xE052 ? 0.5 : 0.0);
      glyph->AddBox(Box(0, 0, width, 0.25), true);
      glyph->advance = width + 0.02;
      glyphs.Add() = glyph;
    }
  }
};

struct Engraver
{
  BoxTypeface music;
  modern::House house;
  modern::NotationShapeTable shapes;
  modern::StaffEngravingState staff;
  graph::Graph graph;
  modern::EngravingContext context;

  Engraver()
  {
    modern::buildNotationShapes(shapes, house, &music);
    // A staff starts its measures at a key signature.
    modern::setKeyAlterations(staff, 8);
    modern::resetMeasureAlterations(staff);
    context = modern::EngravingContext{&staff, &graph, &house, &shapes, &music, nullptr};
  }

  // Engraves the token into a new stamp (its chord record with the given
  // stem direction) and returns the stamp.
  std::unique_ptr<modern::Stamp> engrave(graph::Token* token, int direction = 1)
  {
    auto stamp = std::make_unique<modern::Stamp>();
    staff.chords.Clear();
    if (auto* chord = dynamic_cast<graph::ChordToken*>(token))
    {
      modern::ChordState& s = staff.chords.Add();
      s.chord = chord;
      s.direction = direction;
    }
    modern::engraveToken(context, token, *stamp);
    return stamp;
  }
};

graph::NoteNode* addNote(graph::ChordToken* chord, int position, int accidental = 2)
{
  auto* note = new graph::NoteNode;
  note->raw.init();
  note->raw.setStaffPosition(position);
  note->raw.setStaffAccidental(accidental);
  chord->connect(note, graph::NoteLink, graph::Forward);
  return note;
}

graph::NoteNode* addRest(graph::ChordToken* chord, int restPosition)
{
  auto* rest = new graph::NoteNode;
  rest->raw = menc::Note::rest();
  rest->restPosition = restPosition;
  chord->connect(rest, graph::NoteLink, graph::Forward);
  return rest;
}

// A chord hung from its own island (kept alive by the island).
graph::ChordToken* chordOf(graph::Island& island, Q duration, std::initializer_list<int> positions)
{
  auto* chord = new graph::ChordToken;
  chord->duration = duration;
  island.connect(chord, graph::TokenLink, graph::Forward);
  for (int p : positions)
    addNote(chord, p);
  return chord;
}

int codeOf(const modern::StampGraphic* g)
{
  auto* glyph = static_cast<const lumo::Typeface::Glyph*>(g->glyph);
  return glyph != nullptr ? glyph->codePoint : 0;
}

std::vector<const modern::StampGraphic*> withShape(const modern::Stamp& stamp, const lumo::Path& shape)
{
  std::vector<const modern::StampGraphic*> found;
  for (const modern::StampGraphic* g : stamp.graphics)
    if (g->glyph == &shape)
      found.push_back(g);
  return found;
}

std::string captured(const std::function<void()>& f)
{
  testing::internal::CaptureStdout();
  f();
  std::string out = testing::internal::GetCapturedStdout();
  if (!out.empty() && out[0] == '\n')
    out.erase(0, 1);
  return out;
}
} // namespace

TEST(Rhythm, BaseValuesFlagsAndDots)
{
  struct Case
  {
    Q duration;
    bool hasBase;
    int exponent, flags, dots;
  };
  const Case cases[] = {
      {Q(1, 4), true, -2, 0, 0},     {Q(1, 8), true, -3, 1, 0},    {Q(1, 32), true, -5, 3, 0},
      {Q(3, 4), true, -1, 0, 1},     {Q(7, 8), true, -1, 0, 2},    {Q(3, 16), true, -3, 1, 1},
      {Q(1, 12), true, -4, 2, -1},   {Q(2, 1), true, 1, 0, 0},     {Q(5, 8), true, -1, 0, -1},
      {Q(31, 32), true, -1, 0, 4},   {Q(63, 64), true, -1, 0, -1}, // five dots, more than MaxDotsToConsider
      {Q(0, 1), false, 0, 0, -1},    {Q(-1, 4), false, 0, 0, -1},  {Q(1, 0), false, 0, 0, -1},
      {Q(1, 1L << 62), true, -62, 60, 0},
      {Q((1L << 62) - 1, 1L << 61), true, 0, 0, -1}, // 61 dots: beyond any house limit here
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.duration.Numerator()) + "/" + std::to_string(c.duration.Denominator()));
    int exponent = 0;
    EXPECT_EQ(modern::baseValueExponent(c.duration, exponent), c.hasBase);
    if (c.hasBase)
    {
      EXPECT_EQ(exponent, c.exponent);
    }
    EXPECT_EQ(modern::flagCount(c.duration), c.flags);
    EXPECT_EQ(modern::countRhythmicDots(c.duration, 4), c.dots);
  }
  EXPECT_EQ(modern::countRhythmicDots(Q((1L << 62) - 1, 1L << 61), 1000), 61) << "the search stops at 62 dots";
}

TEST(Rhythm, StaffPositionsAndSteps)
{
  const modern::House house;
  EXPECT_NEAR(modern::staffPositionY(5, 5, house), 2.5, 1e-6);
  EXPECT_NEAR(modern::staffPositionY(6, 5, house), 3.1, 1e-6);
  EXPECT_NEAR(modern::staffPositionY(8, 5, house), 3.1 + 0.96, 1e-6);
  EXPECT_NEAR(modern::staffPositionY(-6, 5, house), -3.1, 1e-6);
  // Treble: the middle line is B; bass: D; alto: C; codes 0 and 16 as treble.
  EXPECT_EQ(modern::diatonicStep(1, 0), 6);
  EXPECT_EQ(modern::diatonicStep(2, 0), 1);
  EXPECT_EQ(modern::diatonicStep(9, 0), 0);
  EXPECT_EQ(modern::diatonicStep(0, -1), 5);
  EXPECT_EQ(modern::diatonicStep(16, 1), 0);
  EXPECT_EQ(modern::diatonicStep(40, 3), 0);
}

TEST(StaffSigns, Clefs)
{
  struct Case
  {
    int clef, code;
    double x, y;
    bool red;
  };
  const Case cases[] = {{1, 0xE050, 1, -1, false},  {2, 0xE062, 1, 1, false}, {9, 0xE05C, 1, 0, false},
                        {10, 0xE052, 1, -1, false}, {11, 0xE05C, 1, 1, false}, {16, 0xE062, 1, 0, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.clef);
    Engraver e;
    graph::ClefToken clef;
    clef.clef = prim::int16(c.clef);
    auto stamp = e.engrave(&clef);
    EXPECT_EQ(e.staff.clef, c.clef);
    ASSERT_EQ(stamp->graphics.n(), 1);
    const modern::StampGraphic* g = stamp->graphics[0];
    EXPECT_EQ(g->glyph, nullptr) << "the clef's outline is a copy";
    EXPECT_EQ(g->outline.Bounds().Width(), e.music.findGlyph(c.code)->Bounds().Width());
    EXPECT_EQ(g->transform.a, 4.0);
    EXPECT_EQ(g->transform.e, c.x);
    EXPECT_EQ(g->transform.f, c.y);
    EXPECT_EQ(g->color.red, c.red ? 1.0f : 0.0f);
  }

  // A typeface without the G clef with the 8 below draws the tenor voice's
  // clef as the treble clef.
  {
    Engraver e;
    lumo::Typeface trebleOnly;
    auto* glyph = new lumo::Typeface::Glyph;
    glyph->codePoint = 0xE050;
    glyph->AddBox(Box(0, 0, 0.3, 0.25), true);
    trebleOnly.glyphs.Add() = glyph;
    e.context.musicTypeface = &trebleOnly;
    graph::ClefToken clef;
    clef.clef = 10;
    std::unique_ptr<modern::Stamp> stamp;
    EXPECT_EQ(captured([&] { stamp = e.engrave(&clef); }), "");
    ASSERT_EQ(stamp->graphics.n(), 1);
    EXPECT_EQ(stamp->graphics[0]->outline.Bounds().Width(), glyph->Bounds().Width());
    EXPECT_EQ(stamp->graphics[0]->color.red, 0.0f);
  }

  // A typeface without the clef glyph: an empty graphic and an error line.
  Engraver e;
  lumo::Typeface empty;
  e.context.musicTypeface = &empty;
  graph::ClefToken clef;
  clef.clef = 1;
  std::unique_ptr<modern::Stamp> stamp;
  EXPECT_EQ(captured([&] { stamp = e.engrave(&clef); }), "Error: the music typeface has no glyph U+E050.");
  ASSERT_EQ(stamp->graphics.n(), 1);
  EXPECT_TRUE(stamp->graphics[0]->bounds(Affine()).IsEmpty());
}

TEST(StaffSigns, KeySignatures)
{
  struct Case
  {
    int clef, key, keySignature, code;
    std::vector<Vector> places;
    std::string output;
  };
  const Case cases[] = {
      {1, 0, 5, 0xE260, {{0, 0}, {1, 1.5}, {2, -0.5}}, ""},
      {2, 0, 10, 0xE262, {{0, 1}, {1, -0.5}}, ""},
      {1, 16 + 10, 0, 0xE262, {{0, 2}, {1, 0.5}}, ""}, // the key code's index wins
      {1, 0, 8, 0, {}, ""},
      {1, 0, 0, 0, {}, "Warning: key signature index 0 is outside 1 to 15; drawn as no key."},
      {1, 0, 40, 0, {}, "Warning: key signature index 40 is outside 1 to 15; drawn as no key."},
      {7, 0, 1, 0xE260, {{0, 1}, {1, -1}, {2, 0.5}, {3, 2}, {4, 0}, {5, 1.5}, {6, -0.5}}, ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.key) + " " + std::to_string(c.keySignature));
    Engraver e;
    e.staff.clef = prim::int16(c.clef);
    graph::KeySignatureToken key;
    key.key = prim::int16(c.key);
    key.keySignature = prim::int16(c.keySignature);
    std::unique_ptr<modern::Stamp> stamp;
    const std::string out = captured([&] { stamp = e.engrave(&key); });
    EXPECT_NE(out.find(c.output), std::string::npos) << out;
    ASSERT_EQ(stamp->graphics.n(), prim::count(c.places.size()));
    for (std::size_t i = 0; i < c.places.size(); ++i)
    {
      const modern::StampGraphic* g = stamp->graphics[prim::count(i)];
      EXPECT_EQ(codeOf(g), c.code);
      EXPECT_EQ(g->transform.e, c.places[i].x);
      EXPECT_EQ(g->transform.f, c.places[i].y);
      EXPECT_EQ(g->node, &key);
    }
  }

  // Two sharps in the bass clef: F and C sharp, the rest natural.
  modern::StaffEngravingState staff;
  staff.clef = 2;
  modern::setKeyAlterations(staff, 10);
  const prim::int16 expected[7] = {3, 2, 2, 3, 2, 2, 2};
  for (int s = 0; s < 7; ++s)
    EXPECT_EQ(staff.keyAlteration[s], expected[s]) << s;
  modern::setKeyAlterations(staff, 8);
  for (int s = 0; s < 7; ++s)
    EXPECT_EQ(staff.keyAlteration[s], 2);
}

// A key change cancels with naturals, ahead of the new key, the old key's
// accidentals that the new one does not keep; the copy that repeats the key
// at a later system's start shows the key alone, from x = 0.
TEST(StaffSigns, AKeyChangeCancelsTheAccidentalsItDrops)
{
  struct Case
  {
    const char* name;
    int clef, from, to;
    std::vector<Vector> naturals, accidentals;
  };
  const Case cases[] = {
      {"D major to C", 1, 10, 8, {{0, 2}, {1, 0.5}}, {}},
      {"four sharps to one", 1, 12, 9, {{0, 0.5}, {1, 2.5}, {2, 1}}, {{3.5, 2}}},
      {"two flats to two sharps", 1, 6, 10, {{0, 0}, {1, 1.5}}, {{2.5, 2}, {3.5, 0.5}}},
      {"five flats to two", 1, 3, 6, {{0, -0.5}, {1, 1}, {2, -1}}, {{3.5, 0}, {4.5, 1.5}}},
      {"three flats to C in the bass clef", 2, 5, 8, {{0, -1}, {1, 0.5}, {2, -1.5}}, {}},
      {"one sharp to three", 1, 9, 11, {}, {{0, 2}, {1, 0.5}, {2, 2.5}}},
      {"the same key again", 1, 10, 10, {}, {{0, 2}, {1, 0.5}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Engraver e;
    e.staff.clef = prim::int16(c.clef);
    graph::KeySignatureToken first, second;
    first.keySignature = prim::int16(c.from);
    second.keySignature = prim::int16(c.to);
    e.engrave(&first);
    const std::unique_ptr<modern::Stamp> stamp = e.engrave(&second);
    std::vector<Vector> naturals, accidentals;
    for (const modern::StampGraphic* g : stamp->graphics)
    {
      EXPECT_EQ(g->node, &second);
      (codeOf(g) == 0xE261 ? naturals : accidentals).push_back(Vector(g->transform.e, g->transform.f));
      if (codeOf(g) != 0xE261)
      {
        EXPECT_EQ(codeOf(g), c.to < 8 ? 0xE260 : 0xE262);
      }
    }
    EXPECT_EQ(naturals, c.naturals);
    EXPECT_EQ(accidentals, c.accidentals);
    // The new key rules the measure: no sign of the old one is left over.
    for (int step = 0; step < 7; ++step)
      EXPECT_EQ(e.staff.baselineAlteration[step], e.staff.keyAlteration[step]);

    modern::Stamp repeated(*stamp);
    modern::dropKeyCancellation(repeated);
    std::vector<Vector> alone;
    for (const modern::StampGraphic* g : repeated.graphics)
    {
      EXPECT_NE(codeOf(g), 0xE261);
      alone.push_back(Vector(g->transform.e, g->transform.f));
    }
    std::vector<Vector> expected;
    for (const Vector& v : c.accidentals)
      expected.push_back(Vector(v.x - (c.naturals.empty() ? 0 : c.naturals.size() + 0.5), v.y));
    EXPECT_EQ(alone, expected);
  }
}

// On every clef with pitches, in every key: each accidental of
// the signature sits on its own letter (B E A D G C F for flats, F C G D A E
// B for sharps) no further than the space beyond the staff, and the key
// alters exactly those letters, so no note repeats what the key gives.
TEST(StaffSigns, KeySignatureAccidentalsSitOnTheirLettersOnEveryPitchedClef)
{
  const int flatLetters[7] = {6, 2, 5, 1, 4, 0, 3}, sharpLetters[7] = {3, 0, 4, 1, 5, 2, 6};
  for (int clef = 1; clef <= 15; ++clef)
    for (int key = 1; key <= 15; ++key)
    {
      SCOPED_TRACE("clef " + std::to_string(clef) + " key " + std::to_string(key));
      const int count = key < 8 ? 8 - key : key - 8;
      prim::int16 expected[7] = {2, 2, 2, 2, 2, 2, 2};
      for (int i = 0; i < count; ++i)
      {
        const int position = modern::keyAccidentalPosition(clef, key, i);
        const int letter = key < 8 ? flatLetters[i] : sharpLetters[i];
        EXPECT_EQ(modern::diatonicStep(clef, position), letter) << "accidental " << i;
        EXPECT_LE(std::abs(position), 5) << "accidental " << i;
        expected[letter] = key < 8 ? 1 : 3;
      }
      modern::StaffEngravingState staff;
      staff.clef = prim::int16(clef);
      modern::setKeyAlterations(staff, key);
      for (int s = 0; s < 7; ++s)
        EXPECT_EQ(staff.keyAlteration[s], expected[s]) << "letter " << s;
    }
}

// Meters of two-digit figures (12/8, 6/16, 12/16) are drawn like the others,
// digit beside digit, the shorter figure centred on the longer: they used to
// draw nothing at all, a published score in 12/8 showing no meter.
TEST(StaffSigns, Meters)
{
  struct Case
  {
    int meter;
    std::vector<int> codes;
    int numeratorDigits;
  };
  const Case cases[] = {{7, {0xE083, 0xE084}, 1},
                        {14, {0xE081, 0xE082, 0xE088}, 2},
                        {18, {0xE086, 0xE081, 0xE086}, 1},
                        {20, {0xE081, 0xE082, 0xE081, 0xE086}, 2},
                        {1, {0xE08A}, 0},
                        {2, {0xE08B}, 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.meter);
    Engraver e;
    graph::MeterToken meter;
    meter.meter = prim::int16(c.meter);
    std::unique_ptr<modern::Stamp> stamp;
    EXPECT_EQ(captured([&] { stamp = e.engrave(&meter); }), "");
    ASSERT_EQ(stamp->graphics.n(), prim::count(c.codes.size()));
    for (std::size_t i = 0; i < c.codes.size(); ++i)
    {
      EXPECT_EQ(codeOf(stamp->graphics[prim::count(i)]), c.codes[i]);
      EXPECT_EQ(stamp->graphics[prim::count(i)]->transform.a, 4.0);
    }
    if (c.numeratorDigits == 0)
      continue;
    // The numerator on the upper half of the staff, the denominator on the
    // lower; the figures' ink neither overlaps within a figure nor strays
    // from a common centre.
    const prim::count split = c.numeratorDigits, n = stamp->graphics.n();
    prim::planar::Box figures[2];
    for (prim::count i = 0; i < n; ++i)
    {
      const modern::StampGraphic* g = stamp->graphics[i];
      EXPECT_EQ(g->transform.f, i < split ? 1.0 : -1.0) << i;
      const prim::planar::Box ink = g->bounds(prim::planar::Affine());
      if (i > 0 && i != split)
      {
        EXPECT_GE(ink.Left(), stamp->graphics[i - 1]->bounds(prim::planar::Affine()).Right() - 1e-9) << i;
      }
      figures[i < split ? 0 : 1] = figures[i < split ? 0 : 1] + ink;
    }
    if (c.codes.size() == 2)
      EXPECT_EQ(stamp->graphics[1]->transform.e, 0.0) << "two single digits stand at the same x";
    else
      EXPECT_NEAR((figures[0].Left() + figures[0].Right()) / 2, (figures[1].Left() + figures[1].Right()) / 2, 0.15)
          << "the figures share their centre";
  }
}

TEST(StaffSigns, Barlines)
{
  graph::Graph g;
  auto rows = fixtures::makeGrid(g, 2, 1);
  struct Case
  {
    int type;
    bool below;
    double bottom, left, right;
    bool red;
  };
  const Case cases[] = {
      {8, true, -2 - 8, -0.1, 0.8 + 0.3, false}, {8, false, -2, -0.1, 1.1, false},
      {7, false, -2, -0.1, 0.6, false},          {12, false, -2, -1.05, 1.1, false},
      {11, false, -2, -0.1, 0.1, true},          {1, false, -2, -0.1, 0.1, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.type);
    Engraver e;
    auto* barline = new graph::BarlineToken;
    barline->barline = prim::int16(c.type);
    rows[0][0]->connect(barline, graph::TokenLink, graph::Forward);
    graph::BarlineToken* partner = nullptr;
    if (c.below)
    {
      partner = new graph::BarlineToken;
      rows[1][0]->connect(partner, graph::TokenLink, graph::Forward);
    }
    auto stamp = e.engrave(barline);
    ASSERT_EQ(stamp->graphics.n(), 1);
    const Box b = stamp->bounds(Affine());
    EXPECT_NEAR(b.Top(), 2, 1e-6);
    EXPECT_NEAR(b.Bottom(), c.bottom, 1e-6);
    EXPECT_NEAR(b.Left(), c.left, 1e-6);
    EXPECT_NEAR(b.Right(), c.right, 1e-6);
    EXPECT_EQ(stamp->graphics[0]->color.red, c.red ? 1.0f : 0.0f);
    delete barline;
    delete partner;
  }
}

TEST(Chords, NoteheadsStemsAndLedgerLines)
{
  Engraver e;
  const double w = e.house.NoteheadWidthPrecise, s = e.house.StemWidth;
  graph::Graph owner; // frees the island with everything hung from it
  graph::Island& island = *fixtures::makeGrid(owner, 1, 1)[0][0];
  struct Case
  {
    const char* name;
    std::vector<int> positions;
    int direction;
    std::vector<double> columnsX; // notehead centres in sorted order
  };
  const Case cases[] = {
      {"C E G close, stem up", {-6, -4, -2}, 1, {0, 0, 0}},
      {"a second, stem up", {0, 1}, 1, {0, w - s}},
      {"a second, stem down", {0, 1}, -1, {0, -(w - s)}},
      {"three adjacent notes", {0, 1, 2}, 1, {0, w - s, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    graph::ChordToken* chord = chordOf(island, Q(1, 4), {});
    for (int p : c.positions)
      addNote(chord, p);
    auto stamp = e.engrave(chord, c.direction);
    const auto heads = withShape(*stamp, e.shapes[modern::NotationShapeTable::Notehead]);
    ASSERT_EQ(heads.size(), c.columnsX.size());
    for (std::size_t i = 0; i < heads.size(); ++i)
      EXPECT_NEAR(heads[i]->transform.e, c.columnsX[i], 1e-9) << i;
    EXPECT_EQ(chord->direction, c.direction);
    // The stem is the first graphic after any ledger lines: its own path.
    const modern::StampGraphic* stem = nullptr;
    for (const modern::StampGraphic* g : stamp->graphics)
      if (g->glyph == nullptr)
        stem = g;
    ASSERT_NE(stem, nullptr);
  }

  // The close triad's stem ends StemHeight positions above its highest note.
  graph::ChordToken* triad = chordOf(island, Q(1, 4), {-6, -4, -2});
  modern::ChordEngravingState state;
  modern::fillChordEngravingState(state, triad);
  modern::Stamp stamp;
  modern::engraveChord(state, stamp, e.house, e.shapes, &e.music, nullptr);
  EXPECT_NEAR(state.stemEnd.y, modern::staffPositionY(-2 + 7, 5, e.house), 1e-9);

  // Two ledger lines above the staff; in a second above the first ledger
  // line that line is the wide one.
  auto high = e.engrave(chordOf(island, Q(1, 4), {8}));
  auto ledgers = withShape(*high, e.shapes[modern::NotationShapeTable::LedgerLineStemUp]);
  ASSERT_EQ(ledgers.size(), 2u);
  EXPECT_NEAR(ledgers[0]->transform.f, 3.1, 1e-6);
  EXPECT_NEAR(ledgers[1]->transform.f, 4.06, 1e-6);
  auto second = e.engrave(chordOf(island, Q(1, 4), {6, 7}));
  EXPECT_EQ(withShape(*second, e.shapes[modern::NotationShapeTable::WideLedgerLineStemUp]).size(), 1u);
}

// A stem is StemHeight positions long (longer for more flags), and one that
// points back into the staff from a note far outside it reaches the middle
// line; pointing away from the staff it keeps its length.
TEST(Chords, StemsOfNotesFarOutsideTheStaffReachTheMiddleLine)
{
  struct Case
  {
    const char* name;
    std::vector<int> positions;
    bool up;
    Q duration;
    int endPosition; // where the stem ends
  };
  const Case cases[] = {
      {"in the staff, up", {-2}, true, Q(1, 4), 5},
      {"one ledger line below, up: past the middle line already", {-6}, true, Q(1, 4), 1},
      {"two ledger lines below, up: to the middle line", {-8}, true, Q(1, 4), 0},
      {"four ledger lines above, down: to the middle line", {12}, false, Q(1, 4), 0},
      {"a chord whose top note is far below, up", {-14, -10}, true, Q(1, 4), 0},
      {"far below, down: away from the staff", {-10}, false, Q(1, 4), -17},
      {"a sixteenth under the first ledger line: lengthened for its flags, past the line", {-7}, true, Q(1, 16), 1},
      {"a thirty-second three ledger lines above, down", {10}, false, Q(1, 32), 0},
  };
  Engraver e;
  graph::Graph owner;
  graph::Island& island = *fixtures::makeGrid(owner, 1, 1)[0][0];
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    graph::ChordToken* chord = chordOf(island, c.duration, {});
    for (int p : c.positions)
      addNote(chord, p);
    modern::ChordEngravingState state;
    modern::fillChordEngravingState(state, chord);
    state.stemUp = c.up;
    modern::Stamp stamp;
    modern::engraveChord(state, stamp, e.house, e.shapes, &e.music, nullptr);
    EXPECT_NEAR(state.stemEnd.y, modern::staffPositionY(c.endPosition, 5, e.house), 1e-9);
  }
}

TEST(Chords, DurationsRestsAndFlags)
{
  Engraver e;
  graph::Graph owner; // frees the island with everything hung from it
  graph::Island& island = *fixtures::makeGrid(owner, 1, 1)[0][0];
  const lumo::Path& dot = e.shapes[modern::NotationShapeTable::RhythmicDot];

  auto whole = e.engrave(chordOf(island, Q(1, 1), {0}));
  ASSERT_EQ(whole->graphics.n(), 1);
  EXPECT_EQ(whole->graphics[0]->glyph, &e.shapes[modern::NotationShapeTable::WholeNotehead]);

  auto half = e.engrave(chordOf(island, Q(1, 2), {0}));
  ASSERT_EQ(half->graphics.n(), 2);
  EXPECT_EQ(half->graphics[0]->glyph, nullptr) << "the hollow stem shape";
  EXPECT_EQ(half->graphics[1]->glyph, &e.shapes[modern::NotationShapeTable::HalfNotehead]);

  auto dottedHalf = e.engrave(chordOf(island, Q(3, 4), {0}));
  EXPECT_EQ(withShape(*dottedHalf, dot).size(), 1u);

  // A dotted quarter rest alone: glyph at scale 4, the dot at the rest scale.
  graph::ChordToken* rest = chordOf(island, Q(3, 8), {});
  addRest(rest, 0);
  auto restStamp = e.engrave(rest);
  ASSERT_EQ(restStamp->graphics.n(), 2);
  EXPECT_EQ(codeOf(restStamp->graphics[0]), 0xE4E5);
  EXPECT_EQ(restStamp->graphics[0]->transform.a, 4.0);
  EXPECT_EQ(restStamp->graphics[1]->glyph, &dot);
  EXPECT_EQ(restStamp->graphics[1]->node, rest);

  graph::ChordToken* twoRests = chordOf(island, Q(1, 4), {});
  addRest(twoRests, 4);
  addRest(twoRests, -4);
  auto twoStamp = e.engrave(twoRests);
  ASSERT_EQ(twoStamp->graphics.n(), 2);
  EXPECT_FLOAT_EQ(float(twoStamp->graphics[0]->transform.a), 4.0f * 0.6f);

  // Where each rest glyph's origin stands: a lone voice's whole rest hangs
  // from the fourth line, its other rests keep the middle line, and the
  // rests of several voices keep their voices' places.
  struct RestCase
  {
    int num, den, position, glyph;
    prim::int64 at;
  };
  const RestCase rests[] = {
      {1, 1, 0, 0xE4E3, 2}, {1, 2, 0, 0xE4E4, 0}, {1, 4, 0, 0xE4E5, 0}, {3, 2, 0, 0xE4E3, 2},
      {1, 1, 4, 0xE4E3, 4}, {1, 1, -4, 0xE4E3, -4}, {1, 2, -4, 0xE4E4, -4},
  };
  for (const RestCase& c : rests)
  {
    graph::ChordToken* chord = chordOf(island, Q(c.num, c.den), {});
    addRest(chord, c.position);
    auto stamp = e.engrave(chord);
    ASSERT_GE(stamp->graphics.n(), 1);
    EXPECT_EQ(codeOf(stamp->graphics[0]), c.glyph) << c.num << "/" << c.den;
    EXPECT_DOUBLE_EQ(stamp->graphics[0]->transform.f, modern::staffPositionY(c.at, 5, e.house))
        << c.num << "/" << c.den << " at " << c.position;
  }

  graph::ChordToken* beamed = chordOf(island, Q(1, 8), {0});
  beamed->beams.add(0x8011);
  auto beamedStamp = e.engrave(beamed);
  ASSERT_EQ(beamedStamp->graphics.n(), 1) << "notehead only";

  auto eighth = e.engrave(chordOf(island, Q(1, 8), {0}));
  graph::ChordToken* triplet = chordOf(island, Q(1, 12), {0});
  triplet->tupletNum1 = 3;
  triplet->tupletNum2a = 2;
  auto tripletStamp = e.engrave(triplet);
  std::vector<int> flags;
  for (const modern::StampGraphic* g : tripletStamp->graphics)
    if (codeOf(g) == 0xE240)
      flags.push_back(1);
  EXPECT_EQ(flags.size(), 1u);
  // One position longer: beyond the staff a position is half a scrunched space.
  EXPECT_NEAR(tripletStamp->graphics[0]->outline.Bounds().Top() - eighth->graphics[0]->outline.Bounds().Top(),
              e.house.LedgerLineScrunch / 2, 1e-6);

  // A duration with no base value: notehead 0 only.
  auto broken = e.engrave(chordOf(island, Q(0, 1), {0}));
  ASSERT_EQ(broken->graphics.n(), 1);
  EXPECT_EQ(broken->graphics[0]->glyph, &e.shapes[modern::NotationShapeTable::Notehead]);
}

TEST(Chords, AccidentalsFollowTheMeasure)
{
  Engraver e;
  e.staff.clef = 1;
  modern::setKeyAlterations(e.staff, 8);
  modern::resetMeasureAlterations(e.staff);
  graph::Graph owner; // frees the island with everything hung from it
  graph::Island& island = *fixtures::makeGrid(owner, 1, 1)[0][0];
  auto accidentals = [&](graph::ChordToken* chord) {
    auto stamp = e.engrave(chord);
    std::vector<int> codes;
    for (int k = 0; k < 5; ++k)
      codes.push_back(int(withShape(*stamp, e.shapes[modern::NotationShapeTable::DoubleFlat + k]).size()));
    std::copy(std::begin(e.staff.lastWrittenAlteration), std::end(e.staff.lastWrittenAlteration),
              std::begin(e.staff.baselineAlteration));
    return codes;
  };
  auto fSharp = [&](int position) {
    graph::ChordToken* c = chordOf(island, Q(1, 4), {});
    addNote(c, position, 3);
    return c;
  };
  // F sharp (top line), then again at the same place: printed once.
  EXPECT_EQ(accidentals(fSharp(4)), (std::vector<int>{0, 0, 0, 1, 0}));
  EXPECT_EQ(accidentals(fSharp(4)), (std::vector<int>{0, 0, 0, 0, 0}));
  // Then F natural: the natural is printed.
  graph::ChordToken* natural = chordOf(island, Q(1, 4), {});
  addNote(natural, 4, 2);
  EXPECT_EQ(accidentals(natural), (std::vector<int>{0, 0, 1, 0, 0}));
  // A new measure: F sharp with F natural an octave higher in one chord.
  modern::resetMeasureAlterations(e.staff);
  graph::ChordToken* both = chordOf(island, Q(1, 4), {});
  addNote(both, -3, 3);
  addNote(both, 4, 2);
  EXPECT_EQ(accidentals(both), (std::vector<int>{0, 0, 1, 1, 0}));
  // One chord writing F two ways shows both signs, in whichever order its
  // notes come: the F an octave below an F sharp keeps its natural.
  for (bool naturalFirst : {false, true})
  {
    SCOPED_TRACE(naturalFirst ? "the natural's note first" : "the sharp's note first");
    modern::resetMeasureAlterations(e.staff);
    graph::ChordToken* mixed = chordOf(island, Q(1, 4), {});
    addNote(mixed, naturalFirst ? -3 : 4, naturalFirst ? 2 : 3);
    addNote(mixed, naturalFirst ? 4 : -3, naturalFirst ? 3 : 2);
    EXPECT_EQ(accidentals(mixed), (std::vector<int>{0, 0, 1, 1, 0}));
  }
  // Where the measure already carries the sharp, both signs still show.
  modern::resetMeasureAlterations(e.staff);
  EXPECT_EQ(accidentals(fSharp(-3)), (std::vector<int>{0, 0, 0, 1, 0}));
  graph::ChordToken* carried = chordOf(island, Q(1, 4), {});
  addNote(carried, -3, 3);
  addNote(carried, 4, 2);
  EXPECT_EQ(accidentals(carried), (std::vector<int>{0, 0, 1, 1, 0}));
  // A crafted alteration code of 6 prints nothing and reads nothing beyond.
  graph::ChordToken* crafted = chordOf(island, Q(1, 4), {});
  addNote(crafted, 0, 6);
  EXPECT_EQ(accidentals(crafted), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST(Chords, ANoteCarriedOnByATieShowsNoSign)
{
  struct Case
  {
    const char* name;
    int tiedFrom, tiedTo; // alterations of the two notes
    std::vector<int> continuation, struckAgain;
  };
  const Case cases[] = {
      {"F sharp tied over the barline: no sign; F sharp struck again: its sharp", 3, 3, {0, 0, 0, 0, 0},
       {0, 0, 0, 1, 0}},
      {"a tie onto another alteration is no continuation: its double sharp shows", 3, 4, {0, 0, 0, 0, 1},
       {0, 0, 0, 1, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Engraver e;
    e.staff.clef = 1;
    graph::Graph owner;
    graph::Island& island = *fixtures::makeGrid(owner, 1, 1)[0][0];
    auto accidentals = [&](graph::ChordToken* chord) {
      auto stamp = e.engrave(chord);
      std::vector<int> codes;
      for (int k = 0; k < 5; ++k)
        codes.push_back(int(withShape(*stamp, e.shapes[modern::NotationShapeTable::DoubleFlat + k]).size()));
      std::copy(std::begin(e.staff.lastWrittenAlteration), std::end(e.staff.lastWrittenAlteration),
                std::begin(e.staff.baselineAlteration));
      return codes;
    };
    auto f = [&](int alteration) {
      graph::ChordToken* chord = chordOf(island, Q(1, 4), {});
      addNote(chord, 4, alteration);
      return chord;
    };
    graph::ChordToken* before = f(c.tiedFrom);
    EXPECT_EQ(accidentals(before), (std::vector<int>{0, 0, 0, 1, 0}));
    modern::resetMeasureAlterations(e.staff); // the barline
    graph::ChordToken* after = f(c.tiedTo);
    fixtures::tie(before, after);
    EXPECT_EQ(accidentals(after), c.continuation);
    EXPECT_EQ(accidentals(f(3)), c.struckAgain);
  }
}

TEST(Chords, AccidentalsPlacedAgainstTheOutline)
{
  Engraver e;
  modern::setKeyAlterations(e.staff, 8);
  modern::resetMeasureAlterations(e.staff);
  e.staff.clef = 1;
  graph::Graph owner; // frees the island with everything hung from it
  graph::Island& island = *fixtures::makeGrid(owner, 1, 1)[0][0];
  // C, E flat, G flat, B flat in the treble staff.
  graph::ChordToken* chord = chordOf(island, Q(1, 4), {});
  addNote(chord, -6, 2);
  addNote(chord, -4, 1);
  addNote(chord, -2, 1);
  addNote(chord, 0, 1);
  auto stamp = e.engrave(chord);
  const auto flats = withShape(*stamp, e.shapes[modern::NotationShapeTable::Flat]);
  ASSERT_EQ(flats.size(), 3u);
  // Placed highest first, then lowest (C, without one), then inwards: B flat,
  // G flat, E flat.
  EXPECT_NEAR(flats[0]->transform.f, 0, 1e-9);
  EXPECT_NEAR(flats[1]->transform.f, -1, 1e-9);
  EXPECT_NEAR(flats[2]->transform.f, -2, 1e-9);
  const double headLeft = e.shapes[modern::NotationShapeTable::Notehead].Bounds().Left();
  for (const modern::StampGraphic* g : flats)
  {
    // Clear of the noteheads, 0.2 further left than touching.
    EXPECT_LE(g->bounds(Affine()).Right(), headLeft - 0.2 + 1e-9);
    EXPECT_EQ(g->node->kind, graph::NodeKind::Note);
  }
  EXPECT_NEAR(flats[0]->bounds(Affine()).Right(), headLeft - 0.2, 1e-9) << "as far right as the outline allows";
}

// Signs of one chord never stand on each other or on a notehead, however
// many columns they take: a unison of two spellings, seconds and clusters
// with signs on every note.
TEST(Chords, AccidentalsOfDenseChordsStandApart)
{
  struct Note
  {
    int position, sign;
  };
  struct Case
  {
    const char* name;
    std::vector<Note> notes;
    int direction;
  };
  const Case cases[] = {
      {"C sharp and C double sharp, stem down", {{1, 3}, {1, 4}}, -1},
      {"C sharp and C double sharp, stem up", {{-6, 3}, {-6, 4}}, 1},
      {"E flat and E, stem up", {{-4, 1}, {-4, 2}}, 1},
      {"a second of a flat and a sharp", {{-4, 1}, {-3, 3}}, 1},
      {"a cluster of five signs", {{-2, 1}, {-1, 3}, {0, 1}, {1, 3}, {2, 0}}, 1},
      {"a cluster of five signs, stem down", {{-2, 1}, {-1, 3}, {0, 1}, {1, 3}, {2, 0}}, -1},
      {"seven signs over an octave", {{-6, 3}, {-5, 1}, {-4, 3}, {-3, 4}, {-2, 1}, {-1, 3}, {1, 0}}, 1},
  };
  auto overlap = [](const Box& a, const Box& b) {
    return a.Left() < b.Right() - 1e-9 && b.Left() < a.Right() - 1e-9 && a.Bottom() < b.Top() - 1e-9 &&
           b.Bottom() < a.Top() - 1e-9;
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Engraver e;
    e.staff.clef = 1;
    graph::Graph owner; // frees the island with everything hung from it
    graph::Island& island = *fixtures::makeGrid(owner, 1, 1)[0][0];
    graph::ChordToken* chord = chordOf(island, Q(1, 4), {});
    for (const Note& n : c.notes)
      addNote(chord, n.position, n.sign);
    auto stamp = e.engrave(chord, c.direction);
    std::vector<Box> signs, heads;
    for (const modern::StampGraphic* g : stamp->graphics)
    {
      bool sign = false;
      for (int k = 0; k <= 4; ++k)
        sign = sign || g->glyph == &e.shapes[modern::NotationShapeTable::DoubleFlat + k];
      const Box b = g->bounds(Affine());
      if (sign)
        signs.push_back(b);
      else if (g->glyph == &e.shapes[modern::NotationShapeTable::Notehead])
        heads.push_back(Box(Vector(b.Left(), g->transform.f - 0.5), Vector(b.Right(), g->transform.f + 0.5)));
    }
    ASSERT_EQ(signs.size(), c.notes.size()) << "every note shows its sign";
    for (std::size_t i = 0; i < signs.size(); ++i)
    {
      for (std::size_t j = i + 1; j < signs.size(); ++j)
        EXPECT_FALSE(overlap(signs[i], signs[j])) << "signs " << i << " and " << j;
      for (const Box& head : heads)
        EXPECT_FALSE(overlap(signs[i], head)) << "sign " << i << " on a notehead";
    }
  }
}

TEST(Chords, DispatchMessages)
{
  Engraver e;
  graph::Graph owner; // frees the island with everything hung from it
  graph::Island& island = *fixtures::makeGrid(owner, 1, 1)[0][0];
  graph::ChordToken* chord = chordOf(island, Q(1, 4), {3});
  modern::Stamp stamp;
  e.staff.chords.Clear();
  EXPECT_EQ(captured([&] { modern::engraveToken(e.context, chord, stamp); }), "ChordState not found");
  EXPECT_EQ(chord->direction, 1);
  EXPECT_EQ(captured([&] { e.engrave(chord, 0); }), "Position based used..");
  EXPECT_EQ(chord->direction, -1) << "a note above the middle line";
}

namespace
{
// One island of a staff whose voices 1 (stem up) and 2 (stem down) are the
// graph's; its chords carry staff index 1 unless told otherwise.
struct TwoVoices
{
  Engraver e;
  std::vector<std::vector<graph::Island*>> rows = fixtures::makeGrid(e.graph, 1, 1);
  graph::Island* island = rows[0][0];
  modern::Piece piece;

  TwoVoices()
  {
    for (int d : {0, 1, -1})
      e.graph.voiceDirections.add(d);
    e.graph.orderedVoicesPerStaff.add(juce::Array<int>());
    e.graph.orderedVoicesPerStaff.add(juce::Array<int>({1, 2}));
  }

  graph::ChordToken* voice(int v, Q duration, std::initializer_list<int> positions, bool fermata = false,
                           int staffIndex = 1)
  {
    graph::ChordToken* c = chordOf(*island, duration, positions);
    c->cachedVoiceID = v;
    c->staffIndexID = staffIndex;
    if (fermata)
    {
      auto* mark = new graph::ArticulationMarking;
      mark->mark = 769;
      c->connect(mark, graph::MarkingLink, graph::Forward);
    }
    return c;
  }

  std::unique_ptr<modern::Stamp> engrave()
  {
    auto stamp = std::make_unique<modern::Stamp>(island);
    piece.engraveTokens(e.context, island, *stamp);
    return stamp;
  }

  std::vector<const modern::StampGraphic*> fermatas(const modern::Stamp& stamp)
  {
    std::vector<const modern::StampGraphic*> found;
    const double width = e.music.findGlyph(0xE4C0)->Bounds().Width();
    for (const modern::StampGraphic* g : stamp.graphics)
      if (g->glyph == nullptr && g->node == nullptr && std::abs(g->outline.Bounds().Width() - width) < 1e-12)
        found.push_back(g);
    return found;
  }
};
} // namespace

TEST(Islands, TwoVoicesASecondApart)
{
  struct Case
  {
    const char* name;
    Q upper, lower;
    std::initializer_list<int> upperPositions, lowerPositions;
    bool upperFirstDown;
    int shifted; // 0 none, 1 the upper voice's chord, 2 the lower's
    int upperSign = 2, lowerSign = 2;
  };
  const Case cases[] = {
      {"a second: the stem-down voice moves", Q(1, 4), Q(1, 4), {1}, {0}, false, 2},
      {"unison quarters stay", Q(1, 4), Q(1, 4), {0}, {0}, false, 0},
      {"unison quarter and half move", Q(1, 4), Q(1, 2), {0}, {0}, false, 2},
      {"unison with a whole moves", Q(1, 1), Q(1, 1), {0}, {0}, false, 2},
      {"a third apart stays", Q(1, 4), Q(1, 4), {2}, {0}, false, 0},
      // Two spellings on one position are two pitches: never one notehead.
      {"unison quarters, E flat against E, move", Q(1, 4), Q(1, 4), {-4}, {-4}, false, 2, 1, 2},
      {"unison quarters, E against E flat, move", Q(1, 4), Q(1, 4), {-4}, {-4}, false, 2, 2, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    TwoVoices t;
    graph::ChordToken* upper = t.voice(1, c.upper, {});
    graph::ChordToken* lower = t.voice(2, c.lower, {});
    for (int p : c.upperPositions)
      addNote(upper, p, c.upperSign);
    for (int p : c.lowerPositions)
      addNote(lower, p, c.lowerSign);
    auto stamp = t.engrave();
    EXPECT_EQ(upper->offset, c.shifted == 1 ? -1.4f : 0.0f);
    EXPECT_EQ(lower->offset, c.shifted == 2 ? -1.4f : 0.0f);
    if (c.shifted == 2)
    {
      const auto heads = withShape(*stamp, t.e.shapes[modern::NotationShapeTable::Notehead]);
      bool movedHead = false;
      for (const modern::StampGraphic* g : heads)
        movedHead = movedHead || std::abs(g->transform.e + 1.4) < 1e-9;
      EXPECT_TRUE(movedHead || c.lower >= Q(1, 2));
    }
    EXPECT_EQ(upper->voiceDirection, lower->voiceDirection) << "the first record's direction for all";
  }
}

TEST(Islands, AccidentalsOfTwoVoicesClearEachOther)
{
  struct Case
  {
    const char* name;
    int upperPosition, upperSign, lowerPosition, lowerSign;
    bool sharedSign; // one sign drawn twice in one place
    bool lowerFirst = false; // the lower voice's chord comes first in the island
  };
  const Case cases[] = {
      {"a second: the upper sign clears the moved lower notehead", 1, 3, 0, 1, false},
      {"a chromatic unison: two signs side by side", 0, 3, 0, 2, false},
      {"a chromatic unison, the natural's voice first", 0, 3, 0, 2, false, true},
      {"E flat against E, the E's voice first", -4, 1, -4, 2, false, true},
      {"E against E flat, the E's voice first", -4, 2, -4, 1, false},
      {"a unison with the same sign: one sign", 0, 3, 0, 3, true},
      {"far apart: each sign beside its notehead", 6, 3, -6, 1, false},
  };
  using prim::planar::Affine;
  using prim::planar::Box;
  auto overlap = [](const Box& a, const Box& b) {
    return a.Left() < b.Right() - 1e-9 && b.Left() < a.Right() - 1e-9 && a.Bottom() < b.Top() - 1e-9 &&
           b.Bottom() < a.Top() - 1e-9;
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    TwoVoices t;
    if (c.lowerFirst)
    {
      addNote(t.voice(2, Q(1, 4), {}), c.lowerPosition, c.lowerSign);
      addNote(t.voice(1, Q(1, 4), {}), c.upperPosition, c.upperSign);
    }
    else
    {
      addNote(t.voice(1, Q(1, 4), {}), c.upperPosition, c.upperSign);
      addNote(t.voice(2, Q(1, 4), {}), c.lowerPosition, c.lowerSign);
    }
    auto stamp = t.engrave();
    std::vector<Box> signs, heads;
    for (const modern::StampGraphic* g : stamp->graphics)
    {
      bool sign = false;
      for (int k = 0; k <= 4; ++k)
        sign = sign || g->glyph == &t.e.shapes[modern::NotationShapeTable::DoubleFlat + k];
      if (sign)
        signs.push_back(g->bounds(Affine()));
      else if (g->glyph == &t.e.shapes[modern::NotationShapeTable::Notehead])
      {
        // The height a notehead keeps clear: one space.
        const Box head = g->bounds(Affine());
        heads.push_back(Box(prim::planar::Vector(head.Left(), g->transform.f - 0.5),
                            prim::planar::Vector(head.Right(), g->transform.f + 0.5)));
      }
    }
    ASSERT_EQ(signs.size(), 2u);
    ASSERT_EQ(heads.size(), 2u);
    if (c.sharedSign)
      EXPECT_EQ(signs[0].Left(), signs[1].Left());
    else
      EXPECT_FALSE(overlap(signs[0], signs[1]));
    for (const Box& sign : signs)
      for (const Box& head : heads)
        EXPECT_FALSE(overlap(sign, head));
    if (c.upperPosition - c.lowerPosition > 6)
    {
      EXPECT_NEAR(signs[0].Right(), signs[1].Right(), 1e-9) << "signs far apart stay in the first column";
    }
  }
}

TEST(Islands, DotsOfTwoVoicesASecondApartStandInOneColumn)
{
  // A dotted G above a dotted F: the F's chord moves left, its dot does not
  // fall on the G's notehead.
  TwoVoices t;
  t.voice(1, Q(3, 8), {-2});
  graph::ChordToken* lower = t.voice(2, Q(3, 8), {-3});
  auto stamp = t.engrave();
  ASSERT_EQ(lower->offset, -1.4f);
  const auto dots = withShape(*stamp, t.e.shapes[modern::NotationShapeTable::RhythmicDot]);
  ASSERT_EQ(dots.size(), 2u);
  EXPECT_NEAR(dots[0]->transform.e, dots[1]->transform.e, 1e-9);
  for (const modern::StampGraphic* head : withShape(*stamp, t.e.shapes[modern::NotationShapeTable::Notehead]))
    EXPECT_GT(dots[0]->bounds(prim::planar::Affine()).Left(), head->bounds(prim::planar::Affine()).Right());
}

// Each dotted note of two voices keeps a dot of its own: where the lower
// voice's dot, up from its line, would stand on the upper voice's dot it
// goes to the space below.
TEST(Islands, DotsOfTwoVoicesStayApart)
{
  struct Case
  {
    const char* name;
    Q upperDuration, lowerDuration;
    int upper, lower;
    std::vector<double> dotHeights; // upper voice's, then lower's
  };
  const Case cases[] = {
      {"A over G: G's dot below its line", Q(3, 8), Q(3, 8), -1, -2, {-0.5, -1.5}},
      {"C over B, half and quarter: B's dot below", Q(3, 4), Q(3, 8), 1, 0, {0.5, -0.5}},
      {"G over F: each in its own space", Q(3, 8), Q(3, 8), -2, -3, {-0.5, -1.5}},
      {"a third apart: both up", Q(3, 8), Q(3, 8), 0, -2, {0.5, -0.5}},
      {"a unison on one notehead: one dot place", Q(3, 8), Q(3, 8), -2, -2, {-0.5, -0.5}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    TwoVoices t;
    graph::ChordToken* upper = t.voice(1, c.upperDuration, {c.upper});
    graph::ChordToken* lower = t.voice(2, c.lowerDuration, {c.lower});
    auto stamp = t.engrave();
    std::vector<double> heights;
    for (graph::ChordToken* chord : {upper, lower})
      for (const modern::StampGraphic* g : withShape(*stamp, t.e.shapes[modern::NotationShapeTable::RhythmicDot]))
        if (g->node == chord)
          heights.push_back(g->transform.f);
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_NEAR(heights[0], c.dotHeights[0], 1e-9);
    EXPECT_NEAR(heights[1], c.dotHeights[1], 1e-9);
  }
}

// A rest of one voice never stands on or against the other voice's notehead
// or stem: it moves away from the other voice a space at a time until a
// quarter space lies between them; a rest already clear stays.
TEST(Islands, RestsOfTwoVoicesClearTheOtherVoicesNotes)
{
  struct Case
  {
    const char* name;
    int restVoice, restPosition, notePosition;
    double restY;         // the rest's origin
    bool bothStemsUp = false; // the note's voice has its stem up too
  };
  const Case cases[] = {
      {"a lower rest under a low upper note: down", 2, -4, -2, -3},
      {"a lower rest under a high upper note: stays", 2, -4, 4, -2},
      {"an upper rest over a high lower note: up", 1, 2, 2, 2},
      {"an upper rest over a low lower note: stays", 1, 2, -4, 1},
      {"an upper rest resting on the lower note's head: up", 1, 2, 1, 2},
      {"a lower rest touching the upper note's head: down", 2, -4, -1, -3},
      {"an upper rest on the stem of a stem-up lower note: up", 2, 2, -4, 2, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    TwoVoices t;
    if (c.bothStemsUp)
      t.e.graph.voiceDirections.set(2, 1);
    graph::ChordToken* restChord = t.voice(c.restVoice, Q(1, 4), {});
    addRest(restChord, c.restPosition);
    t.voice(c.restVoice == 1 ? 2 : 1, Q(1, 4), {c.notePosition});
    auto stamp = t.engrave();
    const modern::StampGraphic* rest = nullptr;
    std::vector<Box> heads;
    for (const modern::StampGraphic* g : stamp->graphics)
    {
      if (codeOf(g) == 0xE4E5)
        rest = g;
      else if (g->glyph == &t.e.shapes[modern::NotationShapeTable::Notehead])
      {
        const Box b = g->bounds(Affine());
        heads.push_back(Box(Vector(b.Left(), g->transform.f - 0.5), Vector(b.Right(), g->transform.f + 0.5)));
      }
      else if (g->glyph == nullptr && g->node != nullptr && !g->outline.Instructions().empty())
        heads.push_back(g->bounds(Affine())); // the stem, drawn with the notehead at its base
    }
    ASSERT_NE(rest, nullptr);
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_NEAR(rest->transform.f, c.restY, 1e-9);
    Box r = rest->bounds(Affine());
    r.Dilate(0.25 - 1e-9);
    for (const Box& head : heads)
      EXPECT_FALSE(r.Bottom() < head.Top() && head.Bottom() < r.Top() && r.Left() < head.Right() &&
                   head.Left() < r.Right());
  }
}

TEST(Islands, WholeAndHalfRestsOutsideTheStaffGetTheirLedgerLine)
{
  struct Case
  {
    const char* name;
    Q duration;
    int restPosition;
    int notePosition; // of voice 1, or 99 for none
    double restY;
    bool ledger;
  };
  const Case cases[] = {
      {"a lower voice's whole rest moved under the staff", Q(1, 1), -4, -2, -3.1, true},
      {"a half rest written above the staff", Q(1, 2), 6, 99, 3.1, true},
      {"a half rest on the top line", Q(1, 2), 4, 99, 2.0, false},
      {"a quarter rest above the staff", Q(1, 4), 6, 99, 3.1, false},
      {"a whole rest in a space above the staff hangs from no line", Q(1, 1), 7, 99, 3.58, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    TwoVoices t;
    if (c.notePosition != 99)
      t.voice(1, c.duration, {c.notePosition});
    addRest(t.voice(2, c.duration, {}), c.restPosition);
    auto stamp = t.engrave();
    const modern::StampGraphic* rest = nullptr;
    std::vector<Box> ledgers;
    for (const modern::StampGraphic* g : stamp->graphics)
      if (codeOf(g) >= 0xE4E3 && codeOf(g) <= 0xE4E5)
        rest = g;
      else if (g->glyph == nullptr && g->node == nullptr &&
               std::abs(g->outline.Bounds().Height() - t.e.house.StaffLineThickness) < 1e-6)
        ledgers.push_back(g->outline.Bounds());
    ASSERT_NE(rest, nullptr);
    EXPECT_NEAR(rest->transform.f, c.restY, 1e-6);
    ASSERT_EQ(ledgers.size(), c.ledger ? 1u : 0u);
    if (c.ledger)
    {
      const Box r = rest->bounds(Affine());
      EXPECT_NEAR((ledgers[0].Top() + ledgers[0].Bottom()) / 2, c.restY, 1e-6);
      EXPECT_LT(ledgers[0].Left(), r.Left());
      EXPECT_GT(ledgers[0].Right(), r.Right());
    }
  }
}

TEST(Islands, Fermatas)
{
  {
    TwoVoices t; // one voice on staff index 1: above
    t.e.graph.orderedVoicesPerStaff.getReference(1) = juce::Array<int>({1});
    t.voice(1, Q(1, 4), {0}, true);
    auto stamp = t.engrave();
    const auto f = t.fermatas(*stamp);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0]->transform.d, 5.0);
    EXPECT_GT(f[0]->transform.f, 0.5 * 7) << "above the stem";
  }
  {
    TwoVoices t; // one voice on another staff: below, mirrored
    t.e.graph.orderedVoicesPerStaff.add(juce::Array<int>({1}));
    t.voice(1, Q(1, 4), {0}, true, 2);
    auto stamp = t.engrave();
    const auto f = t.fermatas(*stamp);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0]->transform.d, -5.0);
  }
  {
    TwoVoices t; // both voices: one fermata
    t.voice(1, Q(1, 4), {2}, true);
    t.voice(2, Q(1, 4), {-2}, true);
    EXPECT_EQ(t.fermatas(*t.engrave()).size(), 1u);
  }
  {
    TwoVoices t; // only the stem-down voice: below
    t.voice(1, Q(1, 4), {2});
    t.voice(2, Q(1, 4), {-2}, true);
    auto stamp = t.engrave();
    const auto f = t.fermatas(*stamp);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0]->transform.d, -5.0);
  }
  {
    TwoVoices t; // a voice outside the graph's lists has no direction
    t.voice(40, Q(1, 4), {0}, true, 7);
    EXPECT_EQ(t.fermatas(*t.engrave()).size(), 1u);
  }
}

// Where the placement by staff positions would put a fermata on a notehead,
// ledger line, stem or flag of its chords, it moves outward until it clears
// them by a quarter space; one that already clears stays.
TEST(Islands, FermatasClearTheirChords)
{
  struct Case
  {
    const char* name;
    int voice;                              // 1 stem up, 2 stem down
    Q duration;
    std::initializer_list<int> positions;
    int staffIndex;                         // 1 above, any other below
    bool moves;
    double top, bottom;                     // the positions' reach, where it stays
  };
  const Case cases[] = {
      // The stem's end reaches a little past the positions the placement
      // counts, up under the arc.
      {"a quarter in the staff, stem up", 1, Q(1, 4), {0}, 1, true, 0, 0},
      {"a stem-down quarter in the staff: above the staff", 2, Q(1, 4), {2}, 1, false, 4.5, 0},
      {"stem down on ledger lines above", 2, Q(1, 4), {12}, 1, true, 0, 0},
      {"a chord up to ledger lines above, stem down", 2, Q(1, 2), {4, 8, 11}, 1, true, 0, 0},
      {"a whole note on ledger lines above", 2, Q(1, 1), {10}, 1, true, 0, 0},
      {"an eighth with its flag, stem up, high", 1, Q(1, 8), {6}, 1, true, 0, 0},
      {"stem up on ledger lines below, fermata below", 1, Q(1, 4), {-12}, 2, true, 0, 0},
      {"a stem-up quarter in the staff: below the staff", 1, Q(1, 4), {-2}, 2, false, 0, -4.5},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    TwoVoices t;
    t.e.graph.orderedVoicesPerStaff.getReference(1) = juce::Array<int>({c.voice});
    if (c.staffIndex != 1)
      t.e.graph.orderedVoicesPerStaff.add(juce::Array<int>({c.voice}));
    t.voice(c.voice, c.duration, c.positions, true, c.staffIndex);
    auto stamp = t.engrave();
    const auto f = t.fermatas(*stamp);
    ASSERT_EQ(f.size(), 1u);
    const bool above = f[0]->transform.d > 0;
    EXPECT_EQ(above, c.staffIndex == 1);
    // The gap between the fermata's box and the nearest box of its chord's
    // noteheads, ledger lines, stems and flags beneath it (above it when the
    // fermata is below).
    const prim::planar::Box placed = f[0]->bounds(prim::planar::Affine());
    double gap = 1e9;
    for (const modern::StampGraphic* g : stamp->graphics)
    {
      const prim::planar::Box b = g->bounds(prim::planar::Affine());
      if (g != f[0] && !b.IsEmpty() && b.Right() > placed.Left() && b.Left() < placed.Right())
        gap = std::min(gap, above ? placed.Bottom() - b.Top() : b.Bottom() - placed.Top());
    }
    EXPECT_GE(gap, c.moves ? 0.25 - 1e-9 : -1e-9) << "the chord's outline reaches the fermata";
    const double y = 0.5 * (above ? std::max(4.5, c.top) : std::min(-4.5, c.bottom));
    if (c.moves)
      EXPECT_NEAR(gap, 0.25, 1e-9) << "moved just as far as it must";
    else
      EXPECT_NEAR(f[0]->transform.f, y, 1e-9) << "left where the positions put it";
  }
}

// A rest that fills its voice's measure is a whole rest in every meter; a
// rest that shares its measure with its voice's other chords, starts after
// the measure's first sound, ends before the barline or stands in an open
// measure at the score's end keeps the glyph and dots of its length.
TEST(Islands, ARestFillingItsMeasureIsAWholeRestInEveryMeter)
{
  // Columns of one staff, apart by spaces: "|" a barline; otherwise chords
  // joined by "+", "R" a rest and "N" a note of voice 1, "r" and "n" of
  // voice 2, each with its length; "=" ends the column with the time to the
  // next column when that is not its shortest chord. The first rest of
  // voice 1 is the one looked at.
  struct Case
  {
    const char* name;
    const char* columns;
    int glyph;
    int dots;
  };
  const Case cases[] = {
      {"3/4 at the score's start", "R3/4 | N1/4", 0xE4E3, 0},
      {"12/8", "| R3/2 |", 0xE4E3, 0},
      {"4/2, whose rest had no glyph", "| R2 |", 0xE4E3, 0},
      {"4/4", "| R1 |", 0xE4E3, 0},
      {"3/4 beside a second voice's notes", "| R3/4+n1/4 n1/4 n1/4 |", 0xE4E3, 0},
      {"after a note of its voice", "| N1/4 R1/2 |", 0xE4E4, 0},
      {"before a note of its voice", "| R3/4 N1/4 |", 0xE4E4, 1},
      {"after the other voice's first note", "| n1/4 R1/2+n1/2 |", 0xE4E4, 0},
      {"ending before the barline", "| R1/4+n3/4=3/4 |", 0xE4E5, 0},
      {"in the open measure at the end", "| R3/4", 0xE4E4, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const juce::StringArray columns = juce::StringArray::fromTokens(c.columns, " ", "");
    Engraver e;
    e.graph.voiceDirections.add(0);
    e.graph.orderedVoicesPerStaff.add(juce::Array<int>());
    e.graph.orderedVoicesPerStaff.add(juce::Array<int>({1, 2}));
    auto rows = fixtures::makeGrid(e.graph, 1, columns.size());
    graph::ChordToken* looked = nullptr;
    graph::Island* lookedIsland = nullptr;
    for (int i = 0; i < columns.size(); ++i)
    {
      graph::Island* island = rows[0][size_t(i)];
      if (columns[i] == "|")
      {
        auto* barline = new graph::BarlineToken;
        barline->barline = 1;
        island->connect(barline, graph::TokenLink, graph::Forward);
        continue;
      }
      std::vector<graph::ChordToken*> chords;
      Q shortest;
      const juce::String time = columns[i].fromFirstOccurrenceOf("=", false, false);
      for (const juce::String& token :
           juce::StringArray::fromTokens(columns[i].upToFirstOccurrenceOf("=", false, false), "+", ""))
      {
        const juce::String length = token.substring(1);
        const Q d(length.upToFirstOccurrenceOf("/", false, false).getIntValue(),
                  length.contains("/") ? length.fromFirstOccurrenceOf("/", false, false).getIntValue() : 1);
        const bool rest = token[0] == 'R' || token[0] == 'r';
        graph::ChordToken* chord = chordOf(*island, d, {});
        chord->cachedVoiceID = token[0] == 'R' || token[0] == 'N' ? 1 : 2;
        chord->staffIndexID = 1;
        if (rest)
          addRest(chord, 0);
        else
          addNote(chord, 2);
        if (rest && chord->cachedVoiceID == 1 && looked == nullptr)
        {
          looked = chord;
          lookedIsland = island;
        }
        shortest = shortest.IsEmpty() || d < shortest ? d : shortest;
        chords.push_back(chord);
      }
      for (graph::ChordToken* chord : chords)
        chord->instantDuration =
            time.isEmpty() ? shortest
                           : Q(time.upToFirstOccurrenceOf("/", false, false).getIntValue(),
                               time.fromFirstOccurrenceOf("/", false, false).getIntValue());
    }
    ASSERT_NE(looked, nullptr);
    modern::Piece piece;
    modern::Stamp stamp(lookedIsland);
    captured([&] { piece.engraveTokens(e.context, lookedIsland, stamp); });
    std::vector<int> glyphs;
    int dots = 0;
    for (const modern::StampGraphic* g : stamp.graphics)
      if (codeOf(g) >= 0xE4E3 && codeOf(g) <= 0xE4EA && g->node != nullptr &&
          g->node->next(graph::NoteLink, graph::Backward) == looked)
        glyphs.push_back(codeOf(g));
      else if (g->glyph == &e.shapes[modern::NotationShapeTable::RhythmicDot] && g->node == looked)
        ++dots;
    EXPECT_EQ(glyphs, std::vector<int>({c.glyph}));
    EXPECT_EQ(dots, c.dots);
  }
}

// A tuplet's notes and rests show the value they are written as: a half-note
// triplet a hollow head, a quarter-note triplet's rest a quarter rest, a
// dotted eighth in a triplet its dot.
TEST(Chords, TupletValuesAreDrawnAsWritten)
{
  struct Case
  {
    const char* name;
    Q duration;
    int actual, normal;
    bool rest;
    int shape; // notehead table entry, or the rest's code point
    bool stem;
    std::size_t dots;
  };
  const Case cases[] = {
      {"half-note triplet", Q(1, 3), 3, 2, false, modern::NotationShapeTable::HalfNotehead, true, 0},
      {"whole-note triplet", Q(2, 3), 3, 2, false, modern::NotationShapeTable::WholeNotehead, false, 0},
      {"dotted eighth of a triplet", Q(1, 8), 3, 2, false, modern::NotationShapeTable::Notehead, true, 1},
      {"quarter-note triplet rest", Q(1, 6), 3, 2, true, 0xE4E5, false, 0},
      {"eighth-note triplet rest", Q(1, 12), 3, 2, true, 0xE4E6, false, 0},
      {"quintuplet sixteenth rest", Q(1, 20), 5, 4, true, 0xE4E7, false, 0},
      {"duplet eighth in 6/8", Q(3, 16), 2, 3, false, modern::NotationShapeTable::Notehead, true, 0},
  };
  Engraver e;
  graph::Graph owner;
  graph::Island& island = *fixtures::makeGrid(owner, 1, 1)[0][0];
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    graph::ChordToken* chord = chordOf(island, c.duration, c.rest ? std::initializer_list<int>{} : std::initializer_list<int>{0});
    if (c.rest)
      addRest(chord, 0);
    chord->tupletNum1 = c.actual;
    chord->tupletNum2a = c.normal;
    auto stamp = e.engrave(chord);
    bool stem = false;
    int shape = -1;
    for (const modern::StampGraphic* g : stamp->graphics)
    {
      stem = stem || (g->glyph == nullptr && !g->outline.Bounds().IsEmpty());
      if (c.rest && codeOf(g) >= 0xE4E3 && codeOf(g) <= 0xE4EA)
        shape = codeOf(g);
      for (int k : {modern::NotationShapeTable::Notehead, modern::NotationShapeTable::HalfNotehead,
                    modern::NotationShapeTable::WholeNotehead})
        if (!c.rest && g->glyph == &e.shapes[k])
          shape = k;
    }
    EXPECT_EQ(shape, c.shape);
    EXPECT_EQ(stem, c.stem);
    EXPECT_EQ(withShape(*stamp, e.shapes[modern::NotationShapeTable::RhythmicDot]).size(), c.dots);
  }
}
