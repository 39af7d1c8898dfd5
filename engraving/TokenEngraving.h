#pragma once
// Engraving the tokens of an island into its stamp: chords and rests
// (noteheads in clusters of seconds, stems, ledger lines, rests, rhythmic
// dots, accidentals placed against what is already drawn, flags), clefs, key
// signatures with the accidental bookkeeping of a measure, time signatures
// and barlines. Lengths are staff spaces, y up, staff positions count half
// spaces from the middle line; music glyphs are drawn at scale 4.
#include "engraving/EngravingSupport.h"
#include "engraving/House.h"
#include "engraving/NotationShapes.h"
#include "engraving/Stamp.h"
#include "graph/Graph.h"
#include "primitives/Typeface.h"

#include <juce_core/juce_core.h>

class TypefaceTable;

namespace modern
{
// The state of one staff's walk from left to right.
struct StaffEngravingState
{
  prim::int16 clef = 0;
  // Per diatonic step C..B: what the measure holds so far (reset at every
  // barline and key signature), what was last printed, whether an accidental
  // was printed since the last reset, and what the key signature gives.
  prim::int16 baselineAlteration[7] = {-1, -1, -1, -1, -1, -1, -1};
  prim::int16 lastWrittenAlteration[7] = {-1, -1, -1, -1, -1, -1, -1};
  bool altered[7] = {};
  prim::int16 keyAlteration[7] = {-1, -1, -1, -1, -1, -1, -1};
  // The index of the key signature in force (8 without accidentals); 0 before
  // the staff's first, which has nothing to cancel.
  prim::int16 keyIndex = 0;
  // The alteration last printed at each exact staff position since the reset.
  juce::HashMap<int, int> positionMap{101};
  ChordStates previousChords; // the last island that had chords
  ChordStates chords;         // the island being engraved
  // For the theory line.
  prim::int16 currentKey = 0;
  prim::int16 lastHarmonicFunction = 0;
  bool cadentialSixFourAsV = false;
  bool neapolitanAsN = false;
};

// What every token engraver is handed for one staff.
struct EngravingContext
{
  StaffEngravingState* staff = nullptr;
  graph::Graph* graph = nullptr;
  House* house = nullptr;
  const NotationShapeTable* shapes = nullptr;
  lumo::Typeface* musicTypeface = nullptr;
  TypefaceTable* typefaces = nullptr;
};

void engraveToken(EngravingContext& context, graph::Token* token, Stamp& stamp);
void engraveChord(ChordEngravingState& state, Stamp& stamp, const House& house, const NotationShapeTable& shapes,
                  lumo::Typeface* musicTypeface, TypefaceTable* typefaces);

// The y of a staff position on a staff of the given number of lines: half a
// space per position on and next to the staff, closed up by the scrunch
// beyond it, the first ledger line the gap further out.
double staffPositionY(prim::int64 position, prim::int64 staffLines, const House& house);
// The diatonic step (0 C .. 6 B) of a staff position under a clef.
int diatonicStep(int clef, prim::int64 position);
// The alteration to print for an entry (-1 for none), keeping the staff's
// bookkeeping of what the measure has printed. An entry that must show its
// sign prints it even where the measure already carries it.
prim::int16 displayedAlteration(StaffEngravingState& staff, const ChordEntry& entry, bool mustShow = false);
// Up when the notes lie below the middle line, down when above; ties up.
bool stemUpByPosition(const ChordEngravingState& state, bool tie);

// Rhythmic values. A duration that is not positive has no base value.
// The exponent k of the base value 2^k (the largest power of two not above
// the duration); false when there is none.
bool baseValueExponent(const prim::Rational<long>& duration, int& exponent);
// How many flags: doublings of the base value up to a quarter (0 for a
// quarter or longer, or no base value).
int flagCount(const prim::Rational<long>& duration);
// 0 for an undotted value, the dots (1 .. max, at most 62) that make the
// duration, -1 when none do.
int countRhythmicDots(const prim::Rational<long>& duration, int maxDots);

// The staff signs.
void engraveClef(EngravingContext& context, Stamp& stamp, int clef, double size);
void engraveKeySignature(EngravingContext& context, Stamp& stamp, graph::KeySignatureToken* token);
// A key change first cancels, with naturals ahead of the new key, the
// accidentals of the key before it that the new key does not keep: without
// them a change to C major shows nothing at all, and the old sharps or flats
// seem to hold on. The naturals are the graphics of the token with the
// natural glyph; the new key's accidentals stand half a space after them.
// Answers how many were drawn.
int engraveKeyCancellation(EngravingContext& context, Stamp& stamp, graph::KeySignatureToken* token,
                           int previousKeyIndex);
// The key repeated at the start of a later system stands without the
// naturals of the change it copies, moved back to where a key starts.
void dropKeyCancellation(Stamp& stamp);
void setKeyAlterations(StaffEngravingState& staff, int keyIndex);
void resetMeasureAlterations(StaffEngravingState& staff);
void engraveBarline(EngravingContext& context, Stamp& stamp, graph::BarlineToken* token);
// The key index (1 to 15, 8 without accidentals) of a key-signature token; an
// index outside the tables is reported and read as 8.
int keyIndexOf(const graph::KeySignatureToken* token);
// The staff position of a key's i-th accidental under a clef.
int keyAccidentalPosition(int clef, int keyIndex, int i);

class Meter
{
public:
  static void Engrave(EngravingContext& context, Stamp& stamp, graph::MeterToken* token);
};

// The music glyph of a code point, or null.
lumo::Typeface::Glyph* musicGlyph(lumo::Typeface* musicTypeface, int codePoint);
} // namespace modern
