#pragma once
// The theory line: the analysis of each sonority drawn as text under the
// staves (Roman numerals with their figures, keys and tonicizations,
// function labels, figured bass, chord symbols, intervals, pitches and scale
// degrees), the answer boxes of empty entries, and the sonority numbers above
// the staves. Coordinates are staff spaces, y up, in the token's stamp with
// the entry's anchor at (0, 0). Theory-line text is typeset at point size 216
// and then scaled into place; music glyphs are full size at scale 4.
#include "engraving/Stamp.h"
#include "engraving/TokenEngraving.h"
#include "graph/AnalysisToken.h"
#include "tonal/TheoryLineEntry.h"

#include <juce_core/juce_core.h>

class TypefaceTable;

namespace modern
{
// What the theory line shows: the house style's choice, overridden by a
// token's "Style" when that is not 0. 6, 11 and every other value show nothing.
enum TheoryLineDisplayStyle : prim::int16
{
  NoSymbols = 0,
  RomanNumerals = 1,
  FiguredBass = 2,
  ChordSymbols = 3,
  ChordTypes = 4,
  Intervals = 5,
  HarmonicFunction = 7,
  PitchNames = 8,
  PitchClasses = 9,
  FiguredBassOverRomanNumerals = 10,
  ScaleDegrees = 12
};

using prim::planar::Box;

// Whether the entry holds nothing the style shows.
bool isEntryEmptyForStyle(const menc::TheoryLineEntry& entry, int style);

// The grey box (2 by 3) where an answer is to be typed: solid or dashed.
void engraveEmptyEntryBox(Stamp& stamp, bool solid, double x, double y);
bool isAnswerBox(const StampGraphic& graphic);
void addDashedLine(lumo::Path& path, prim::Complex<double> a, prim::Complex<double> b, bool cap1, bool cap2,
                   bool cap3, double thickness, double dash, double gap);
void addDashedBoxOutline(lumo::Path& path, const Box& box, double thickness, double dash, double gap);

// Building blocks; each returns the box of what it drew.
Box engraveText(const juce::String& text, Stamp& stamp, TypefaceTable* font, double x, double y, double scale);
// A letter followed by "bb", "b", "n", "#", "##" (drawn as glyphs) or other text.
Box engravePitchName(const juce::String& name, Stamp& stamp, TypefaceTable* font, int fontId, double x, double y);
// Stacked figures ("64" as 6 over 4); a trailing "-" follows each with a dash.
Box engraveFigures(const juce::String& figures, Stamp& stamp, TypefaceTable* font, double x, double y);
Box engraveKeyLabel(int keyCode, Stamp& stamp, TypefaceTable* font, double x, double y);
Box engraveRomanNumeral(menc::ChordType chordType, int degree, int usage, const StaffEngravingState& state,
                        int keyCode, double x, double y, bool keyPrefix, int root, Stamp& stamp, TypefaceTable* font,
                        bool showAll, bool bracket);
void engraveSecondaryLine(const Box& box, Stamp& stamp);
void engravePivotCurve(Stamp& stamp);
void engraveModulationKey(int keyCode, Stamp& stamp, TypefaceTable* font, double y);
menc::ChordType germanSixthFromSwiss(menc::ChordType swiss);

// A whole Roman-numeral entry: the numeral line, then the second line of a
// pivot (with its key and the curve) or of an applied chord (under a line),
// and the key label of a direct modulation.
void engraveRomanNumeralEntry(const menc::TheoryLineEntry& entry, StaffEngravingState& state, Stamp& stamp,
                              TypefaceTable* font, double x, double y, bool showAll);
// The boxed function label ("T", "PD", "D"; "T=D" for a pivot) below y.
void engraveHarmonicFunction(const menc::TheoryLineEntry& entry, int function, Stamp& stamp, TypefaceTable* font,
                             double y);

// Moves the graphics from index start on left by half their union's width;
// start becomes the graphic count.
void centerGraphicsFrom(Stamp& stamp, prim::count& start);
// Moves every graphic but the first left by half the stamp's width.
void centerTokenGraphics(Stamp& stamp);

// The other notations.
void engraveFiguredBass(const menc::TheoryLineEntry& entry, Stamp& stamp, TypefaceTable* font, double y);
void engraveChordSymbolEntry(const menc::TheoryLineEntry& entry, int style, Stamp& stamp, TypefaceTable* font);
Box engraveChordSymbol(const juce::String& root, const juce::String& quality, const juce::String& figures,
                       Stamp& stamp, TypefaceTable* font);
void engraveIntervalEntry(const menc::TheoryLineEntry& entry, Stamp& stamp, TypefaceTable* font);
Box engraveIntervalText(const juce::String& quality, const juce::String& number, Stamp& stamp, TypefaceTable* font);
void engravePitchEntry(int pitch, int octave, Stamp& stamp, TypefaceTable* font, bool withOctave);
void engraveScaleDegreeEntry(const menc::TheoryLineEntry& entry, Stamp& stamp, TypefaceTable* font);
Box engraveAlterationArrow(const juce::String& sign, Stamp& stamp, TypefaceTable* font, double x, double y);
// The raw text of an entry that did not parse, laid out as the style would.
void engraveEntryText(const juce::String& text, int style, Stamp& stamp, TypefaceTable* font);

// The analysis token's text, answer box, colour and highlight in its stamp.
void engraveAnalysisToken(graph::AnalysisToken* token, Stamp& stamp, EngravingContext& context);
// The token's sonority number (from 1) above the top staff of its instant,
// in that staff's stamp.
void engraveSonorityNumber(graph::AnalysisToken* token, TypefaceTable* font, const House& house);
// Where the sonority numbers stand over the top staff's middle line, and
// whether a graphic of a top staff's stamp is one of them.
double sonorityNumberHeight(const House& house);
bool isSonorityNumberGraphic(const StampGraphic& g);
} // namespace modern
