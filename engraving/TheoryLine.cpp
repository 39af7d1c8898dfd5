/*
 * Turns the entries of a theory line, and the raw text typed into them, into graphics appended to
 * a Stamp. The entry functions read a TheoryLineEntry and hand strings to smaller builders for
 * pitch names, figures, key labels and signs. A builder draws from a pen position and commonly
 * returns the box it filled, whose right edge tells the next builder where to start. Groups are
 * then centred by their index range in stamp.graphics, so the order in which graphics are added
 * matters. Glyphs missing from the typefaces are left out or replaced by text.
 */
#include "engraving/TheoryLine.h"

#include "services/TypefaceTable.h"
#include "checker/KeyAnalysis.h"
#include "graph/ScoreNames.h"
#include "primitives/Shapes.h"
#include "theory/SymbolParsers.h"
#include "tonal/DegreeText.h"
#include "tonal/KeyCode.h"
#include "tonal/ScaleDegree.h"
#include "tonal/TextStyle.h"
#include "tonal/TheoryText.h"

#include <cmath>

namespace modern
{
using prim::planar::Affine;
using prim::planar::Vector;
using Point = prim::Complex<double>;

namespace
{
// Text is laid out at this point size and then scaled down where needed. By the size / 72 rule of
// addTextOutlines, 216 draws a glyph at three times its own units.
constexpr double textSize = 216.0;
constexpr int regularFont = 0;
constexpr int boldFont = 2;
constexpr int musicTextFont = 256;
constexpr int musicFont = 512;
// Between the ink of a pitch letter and of its accidental, in staff spaces.
constexpr double accidentalGap = 0.2;

// A missing glyph or an empty text has an empty box (not-a-number corners);
// it measures 0 so that nothing not-a-number reaches a transform.
double widthOf(const Box& box)
{
  return box.IsEmpty() ? 0.0 : box.Width();
}
double heightOf(const Box& box)
{
  return box.IsEmpty() ? 0.0 : box.Height();
}
// Guards the transforms: one not-a-number or infinite offset would otherwise spread into the
// bounds of the whole stamp and into each position computed from them.
double finite(double v)
{
  return std::isfinite(v) ? v : 0.0;
}

// The box in stamp coordinates, since the identity leaves just the graphic's own transform. A null
// graphic gives an empty box, so the result of addMusicGlyph can be measured without a check.
Box boundsOf(const StampGraphic* g)
{
  return g != nullptr ? g->bounds(Affine()) : Box();
}

// Replaces the transform, so an earlier shift is lost. The scale acts first and the move second: a
// point p of the graphic lands at p * scale + (x, y).
void place(StampGraphic* g, double x, double y, double scale)
{
  g->transform = Affine::Translate(Vector(finite(x), finite(y))) * Affine::Scale(scale);
}

// Moves a graphic by a finite amount (ahead of its own transform).
void shift(StampGraphic* g, double dx, double dy)
{
  g->transform = Affine::Translate(Vector(finite(dx), finite(dy))) * g->transform;
}

// The graphic is added before the text is laid out, so an empty text still takes an index in
// stamp.graphics. The text sits at the origin until the caller places it.
StampGraphic* addTextGraphic(Stamp& stamp, TypefaceTable* font, const juce::String& text, int fontId, double size)
{
  StampGraphic* g = stamp.addGraphic();
  Stamp::addText(*g, prim::String(text), font, fontId, 0, Vector(0, 0), size, 0);
  return g;
}

// Null when there is no table, no music typeface or no such glyph. Callers point a graphic at the
// result without owning it, so the typeface must outlive the stamp's use of it.
lumo::Typeface::Glyph* findMusicGlyph(TypefaceTable* font, int codePoint)
{
  lumo::Typeface* typeface = font != nullptr ? font->find(musicFont) : nullptr;
  return typeface != nullptr ? typeface->findGlyph(codePoint) : nullptr;
}

// A new graphic drawing the music glyph at (x, y) scaled; null (and nothing
// added) when the typeface lacks it.
StampGraphic* addMusicGlyph(Stamp& stamp, TypefaceTable* font, int codePoint, double x, double y, double scale)
{
  lumo::Typeface::Glyph* glyph = findMusicGlyph(font, codePoint);
  if (glyph == nullptr)
    return nullptr;
  StampGraphic* g = stamp.addGraphic();
  g->glyph = glyph;
  place(g, x, y, scale);
  return g;
}

// The result 0 means that the text is no accidental; engravePitchName relies on this to choose
// between a music glyph and ordinary text.
int accidentalGlyph(const juce::String& accidental)
{
  if (accidental == "bb")
    return 0xE264;
  if (accidental == "b")
    return 0xE260;
  if (accidental == "n")
    return 0xE261;
  if (accidental == "#")
    return 0xE262;
  if (accidental == "##")
    return 0xE263;
  return 0;
}

juce::String text(const prim::String& s)
{
  return s.juceString();
}

// Cuts the trailing figures off a raw text, on whole characters.
void splitFigures(juce::String& t, juce::String& figures)
{
  std::string body = t.toStdString(), digits;
  menc::splitTrailingFigures(body, digits);
  t = juce::String::fromUTF8(body.data(), int(body.size()));
  figures = juce::String::fromUTF8(digits.data(), int(digits.size()));
}

// Takes a leading pitch (letter and valid accidentals) off the text; -1 when
// the text does not start with one.
int takePitchPrefix(juce::String& t)
{
  std::string s = t.toStdString();
  int spelling = -1;
  if (s.empty() || !menc::parsePitchPrefix(s, spelling) || spelling < 0)
    return -1;
  t = juce::String::fromUTF8(s.data(), int(s.size()));
  return spelling;
}

juce::String pitchName(int spelling)
{
  return text(menc::Note::spellingToString(spelling, menc::SymbolsStyle));
}
} // namespace

// -- Emptiness, answer boxes, dashed outlines ----------------------------------

bool isEntryEmptyForStyle(const menc::TheoryLineEntry& e, int style)
{
  switch (style)
  {
  case RomanNumerals:
  case FiguredBassOverRomanNumerals:
    return e.getChordType().isEmpty() && e.getScaleDegree() == 0 && e.getTonicization() == 0 &&
           e.getKeyTonic() == -1 && e.getKeyMode() == 0 && e.getKeyTonic2() == -1 && e.getKeyMode2() == 0 &&
           e.getScaleDegree2() == 0;
  case FiguredBass: return e.getFiguredBass().isEmpty();
  case ChordSymbols: return e.getChordType().isEmpty() && e.getPitch() == -1;
  case ChordTypes: return e.getChordType().isEmpty();
  case Intervals: return e.getInterval().isUnset();
  case PitchNames: return e.getPitch() == -1 && e.getOctave() == -1;
  case PitchClasses: return e.getPitch() == -1;
  case ScaleDegrees: return e.getScaleDegree() == 0;
  default: return e.isEmpty();
  }
}

const lumo::Color answerBoxGrey(169, 169, 169);

// A box is recognised by its colour, not by a flag of its own: an outline graphic that keeps
// exactly answerBoxGrey counts as one. A box drawn in another grey would no longer be found here.
bool isAnswerBox(const StampGraphic& graphic)
{
  const lumo::Color& c = graphic.ownColor;
  return graphic.hasOwnColor && graphic.glyph == nullptr && c.red == answerBoxGrey.red &&
         c.green == answerBoxGrey.green && c.blue == answerBoxGrey.blue && c.alpha == answerBoxGrey.alpha;
}

void engraveEmptyEntryBox(Stamp& stamp, bool solid, double x, double y)
{
  StampGraphic* g = stamp.addGraphic();
  // Both colours are set: color is what is painted, and ownColor with hasOwnColor keeps resetColor
  // from replacing it by the node's colour.
  g->color = g->ownColor = answerBoxGrey;
  g->hasOwnColor = true;
  const Box box(x, y, x + 2, y + 3);
  if (solid)
    lumo::AddBoxOutline(g->outline, box, 0.1);
  else
    addDashedBoxOutline(g->outline, box, 0.1, 0.15, 0.2);
}

void addDashedLine(lumo::Path& path, Point a, Point b, bool cap1, bool cap2, bool cap3, double thickness,
                   double dash, double gap)
{
  // Written as negated comparisons so that not-a-number is refused too. A dash above 0 is what
  // makes the loop below advance.
  if (!(thickness > 0) || !(dash > 0) || !(gap >= 0))
    return;
  const Point d = b - a;
  double remaining = d.Mag();
  // An infinite length would never be used up by subtracting dashes, and the loop would not end.
  if (!std::isfinite(remaining))
    return;
  // Two equal points have no direction; the zero vector avoids dividing 0 by 0, and the loop then
  // draws nothing.
  const Point unit = remaining > 0 ? d / remaining : Point(0, 0);
  Point current = a;
  bool first = true;
  // Each turn uses up one dash and one gap. A length of 2 with dash 0.15 and gap 0.2 gives five
  // full turns (1.75), then a sixth dash from 1.75 to 1.9; the 0.1 left is less than the gap, so
  // the loop ends. A dash that would reach past b is cut to end exactly there.
  while (remaining > 0)
  {
    Point end;
    bool last = false;
    if (remaining <= dash)
    {
      end = b;
      remaining = 0;
      last = true;
    }
    else
    {
      end = current + unit * dash;
      remaining -= dash;
    }
    lumo::AddThickLine(path, current, end, cap1, first && cap2, last && cap3, thickness, 1.0);
    first = false;
    current = end + unit * gap;
    remaining -= gap;
  }
}

// The sides run round the box from the top right corner, and each starts its dashes afresh, so
// every corner has a dash beginning at it whatever the side's length.
void addDashedBoxOutline(lumo::Path& path, const Box& box, double thickness, double dash, double gap)
{
  addDashedLine(path, box.TopRight(), box.BottomRight(), true, true, true, thickness, dash, gap);
  addDashedLine(path, box.BottomRight(), box.BottomLeft(), true, true, true, thickness, dash, gap);
  addDashedLine(path, box.BottomLeft(), box.TopLeft(), true, true, true, thickness, dash, gap);
  addDashedLine(path, box.TopLeft(), box.TopRight(), true, true, true, thickness, dash, gap);
}

// -- Building blocks -------------------------------------------------------------

Box engraveText(const juce::String& t, Stamp& stamp, TypefaceTable* font, double x, double y, double scale)
{
  StampGraphic* g = addTextGraphic(stamp, font, t, regularFont, textSize);
  place(g, x, y, scale);
  return boundsOf(g);
}

// Draws the first character as text and the rest as an accidental glyph when it is one, otherwise
// as text too, so that "Key" also passes through here. The returned box starts as the point (0, 0)
// and therefore reaches to the origin; callers that draw at x = 0 can use its width as the next
// pen position.
Box engravePitchName(const juce::String& name, Stamp& stamp, TypefaceTable* font, int fontId, double x, double y)
{
  Box box(0, 0, 0, 0);
  if (name.isEmpty())
    return box;
  StampGraphic* g = addTextGraphic(stamp, font, name.substring(0, 1), fontId, textSize);
  place(g, x, y, 1);
  // The accidental starts a little after the letter's ink, not after its
  // width from the pen: a letter's left bearing would otherwise put the ink
  // of the two together ("E" and its flat, "f" and its sharp).
  const Box letter = boundsOf(g);
  if (!letter.IsEmpty())
    x = std::max(x, letter.Right() + accidentalGap);
  box = box + letter;
  const juce::String rest = name.substring(1);
  if (rest.isNotEmpty())
  {
    if (const int codePoint = accidentalGlyph(rest))
    {
      if (lumo::Typeface::Glyph* glyph = findMusicGlyph(font, codePoint))
      {
        // Sets the accidental's height from the glyph's unscaled bounds: a taller glyph is placed
        // lower, by 1.5 less its height above the letter's baseline.
        y += 1.5;
        g = stamp.addGraphic();
        g->glyph = glyph;
        y -= heightOf(glyph->Bounds());
        place(g, x, y, 4);
        x += widthOf(boundsOf(g));
      }
    }
    else
    {
      g = addTextGraphic(stamp, font, rest, fontId, textSize);
      place(g, x, y, 1);
    }
  }
  return box + boundsOf(g);
}

// Stacks the figures in two lines: the first character above, all the others below. "65" gives 6
// over 5. A trailing "-" is taken off and drawn as a long dash after both lines, so "64-" gives
// two dashed figures.
Box engraveFigures(const juce::String& figures, Stamp& stamp, TypefaceTable* font, double x, double y)
{
  Box box(0, 0, 0, 0);
  juce::String t = figures;
  if (t.isEmpty())
    return box;
  juce::String suffix;
  if (t.endsWithChar('-'))
  {
    suffix = juce::String::fromUTF8("\xE2\x80\x94");
    t = t.dropLastCharacters(1);
  }
  y += 2.4;
  auto line = [&](const juce::String& figure) {
    StampGraphic* g = addTextGraphic(stamp, font, figure + suffix, regularFont, textSize);
    // The pen drops by the height of the line about to be drawn, so its baseline lies that far
    // below the previous one. The outline is measured unscaled, hence the factor 0.6 that place
    // applies as well.
    y -= 0.6 * heightOf(g->outline.Bounds());
    place(g, x, y, 0.6);
    box = box + boundsOf(g);
  };
  line(t.substring(0, 1));
  if (t.length() > 1)
    line(t.substring(1));
  return box;
}

// Mode 6 is shown by a lower-case tonic, mode 1 by the plain name, mode 0 by a question mark and
// the others by the mode's name. A tonic without a name is written "Key".
Box engraveKeyLabel(int keyCode, Stamp& stamp, TypefaceTable* font, double x, double y)
{
  juce::String name = pitchName(menc::KeyCode::getTonic(keyCode));
  if (name.isEmpty())
    name = "Key";
  juce::String suffix;
  const int mode = menc::KeyCode::getMode(keyCode);
  if (mode == 6)
    name = name.toLowerCase();
  else if (mode == 0)
    suffix = "?";
  else if (mode != 1)
    suffix = text(menc::KeyCode::modeName(mode, menc::SymbolsStyle));
  suffix += ":";
  Box box = engravePitchName(name, stamp, font, boldFont, x, y);
  x += widthOf(box);
  // A lone colon keeps the full size; a suffix that carries a mode name or question mark is set
  // smaller.
  StampGraphic* g = addTextGraphic(stamp, font, suffix, boldFont, suffix == ":" ? textSize : textSize * 0.6);
  place(g, x, y, 1);
  box = box + boundsOf(g);
  // The extra 0.6 on the right is the space before whatever follows; the numeral after a key
  // prefix and engraveModulationKey both depend on it.
  return Box(box.Left(), box.Bottom(), box.Right() + 0.6, box.Top());
}

// The inversion and missing members are carried over so that the figures drawn still describe the
// chord of the entry.
menc::ChordType germanSixthFromSwiss(menc::ChordType swiss)
{
  return menc::ChordType(menc::GermanSixth, swiss.getInversion(), swiss.getMissingMembers());
}

// Draws from left to right: key label, leading accidental, numeral, quality sign, figures, closing
// bracket. Each part starts at the right edge of what precedes it. With no degree or no chord the
// work stops after the key label.
Box engraveRomanNumeral(menc::ChordType c, int degree, int usage, const StaffEngravingState& state, int keyCode,
                        double x, double y, bool keyPrefix, int root, Stamp& stamp, TypefaceTable* font,
                        bool showAll, bool bracket)
{
  // The numeral follows degree, chord kind and mode; the root changes nothing
  // drawn (the Swiss sixth's transposed root included).
  (void)root;
  // Spans from (x, y) to the origin, with normalize putting the corners in order. For x = 0 and y
  // = -5 it runs from (0, -5) to (0, 0), so the first part starts at 0.
  Box box = Box(x, y, 0, 0);
  box.normalize();
  if (keyPrefix)
    box = box + engraveKeyLabel(keyCode, stamp, font, box.Right(), y);
  if (degree == 0 || c.isEmpty())
  {
    if (showAll)
      engraveEmptyEntryBox(stamp, true, 0, 0);
    return box;
  }
  x = box.Right();
  juce::String t = bracket ? "[" : "";
  t += text(c.getRomanNumeral(degree, keyCode));
  // The wording is settled before the accidental is split off below, so "N" rewritten as "bII"
  // still gets a flat glyph in front of "II".
  if (usage == 1 && state.cadentialSixFourAsV)
    t = "V";
  else if (!state.neapolitanAsN && t == "N")
    t = "bII";
  if (t.startsWithChar('b') || t.startsWithChar('#'))
  {
    if (StampGraphic* g = addMusicGlyph(stamp, font, t[0] == 'b' ? 0xE260 : 0xE262, x, y + 0.6, 4))
      x += widthOf(boundsOf(g));
    t = t.substring(1);
  }
  StampGraphic* g = addTextGraphic(stamp, font, t, regularFont, textSize);
  place(g, x, y, 1);
  box = box + boundsOf(g);
  x = box.Right();
  int quality = 0;
  if (c.isHalfDiminishedSeventh())
    quality = 0xE871;
  else if (c.isDiminished())
    quality = 0xE870;
  else if (c.isAugmented())
    quality = 0xE872;
  if (quality != 0)
    if (StampGraphic* sign = addMusicGlyph(stamp, font, quality, x, y + 1.2, 1.8))
    {
      box = box + boundsOf(sign);
      x = box.Right();
    }
  juce::String figures = text(c.getInversionFigures(false));
  if (figures.isNotEmpty())
  {
    // The "-" makes engraveFigures draw a dash after each figure.
    if (usage == 1)
      figures += "-";
    box = box + engraveFigures(figures, stamp, font, x, y);
  }
  if (bracket)
  {
    g = addTextGraphic(stamp, font, "]", regularFont, textSize);
    place(g, box.Right(), y, 1);
    box = box + boundsOf(g);
  }
  return box;
}

void engraveSecondaryLine(const Box& b, Stamp& stamp)
{
  if (b.IsEmpty())
    return;
  StampGraphic* g = stamp.addGraphic();
  const double y = b.Bottom() - 0.6;
  lumo::AddThickLine(g->outline, Point(b.Left() - 0.1, y), Point(b.Right() + 0.1, y), true, true, true, 0.12, 1.0);
}

// Measures everything in the stamp, so it must follow both readings of the pivot. For bounds from
// (-1, -4) to (1, 2) the curve runs from (-1.3, -4) to (1.3, 2) with control points (-2.8, 3.2)
// and (2.8, -5.2), and crosses the middle at (0, -1). The stroke width makes it a line instead of
// a filled shape.
void engravePivotCurve(Stamp& stamp)
{
  const Box b = stamp.bounds(Affine());
  if (b.IsEmpty())
    return;
  const Point p0(b.Left() - 0.3, b.Bottom()), p3(b.Right() + 0.3, b.Top());
  const double m = (p0.y + p3.y) / 2;
  const Point p1(p0.x - 1.5, m + 4.2), p2(p3.x + 1.5, m - 4.2);
  StampGraphic* g = stamp.addGraphic();
  g->outline.Add(lumo::Instruction(p0, true));
  g->outline.Add(lumo::Instruction(p1, p2, p3));
  g->strokeWidth = 0.1;
}

// Draws the label at the origin first, because its size is needed to place it, then moves it left
// of the stamp's contents. With contents from -1.5 to 1.5 and a label 2 wide, it shifts by -3.5;
// the label's built-in 0.6 becomes the gap. A y of exactly -1 is no height but asks for the label
// to be set by half the difference of the two heights.
void engraveModulationKey(int keyCode, Stamp& stamp, TypefaceTable* font, double y)
{
  const prim::count n = stamp.graphics.n();
  const Box label = engraveKeyLabel(keyCode, stamp, font, 0, 0);
  const Box b = stamp.bounds(Affine());
  const double dx = (b.IsEmpty() ? 0.0 : b.Left()) - widthOf(label);
  const double dy = y != -1.0 ? y : -(heightOf(b) - heightOf(label)) / 2;
  // Moves just the graphics added by the label; those before index n are already in place.
  for (prim::count k = n; k < stamp.graphics.n(); ++k)
    shift(stamp.graphics[k], dx, dy);
}

// Draws the main numeral, then a second one below for a pivot or a secondary chord, and last the
// key of a direct modulation, which needs the extent of all before it. The index n marks where the
// group to be centred next begins.
void engraveRomanNumeralEntry(const menc::TheoryLineEntry& e, StaffEngravingState& s, Stamp& stamp,
                              TypefaceTable* font, double x, double y, bool showAll)
{
  menc::ChordType c = e.getChordType();
  int d = e.getScaleDegree();
  int r = e.getPitch();
  prim::count n = stamp.graphics.n();
  bool bracket = false;
  // A Swiss sixth is drawn as the German sixth in square brackets, with its own fixed degree.
  if (c.isSwissSixth())
  {
    c = germanSixthFromSwiss(c);
    d = 0x43;
    r = norv::transposePitchClass(r, 0x53);
    bracket = true;
  }
  Box main = engraveRomanNumeral(c, d, e.getChordUsage(), s, s.currentKey, x, y, false, r, stamp, font, showAll,
                                 bracket);
  centerGraphicsFrom(stamp, n);
  if (e.isPivot())
  {
    // Centring moves graphics across and not up or down, so the bottom of the box measured before
    // it still holds.
    const double y2 = main.Bottom() - 3;
    // Read again from the entry, since c may have become the German sixth above. The second
    // reading uses this same chord unless the entry carries a second chord type.
    c = e.getChordType();
    d = e.getScaleDegree2();
    const int key2 = e.getSecondaryKeyCode();
    // Without a second degree and key there is no second reading; the curve and the modulation key
    // are left out as well.
    if (d == 0 && key2 == 0)
      return;
    if (e.getChordType2().getKind() != 0)
    {
      c = e.getChordType2();
      r = -1;
    }
    const Box second = engraveRomanNumeral(c, d, 0, s, key2, x, y2, true, r, stamp, font, showAll, false);
    centerGraphicsFrom(stamp, n);
    main = main + second;
    engravePivotCurve(stamp);
  }
  else if (e.isSecondary())
  {
    const double y2 = main.Bottom() - 3;
    engraveSecondaryLine(main, stamp);
    // Steps back to take in the line just added, so the line and the second numeral move as one
    // group.
    n = stamp.graphics.n() - 1;
    const Box second = engraveRomanNumeral(e.getChordType2(), e.getScaleDegree2(), 0, s, s.currentKey, x, y2, false,
                                           -1, stamp, font, false, false);
    centerGraphicsFrom(stamp, n);
    main = main + second;
  }
  if (e.isDirect())
    engraveModulationKey(s.currentKey, stamp, font, e.isSecondary() ? y - 1 : y);
}

// For a pivot the text names the function of the chord's first reading, "=", and then the given
// function; the first part and its "=" drop out together when there is no name for it. The frame
// is measured from the placed label, so an empty label gets none.
void engraveHarmonicFunction(const menc::TheoryLineEntry& e, int function, Stamp& stamp, TypefaceTable* font,
                             double y)
{
  juce::String t;
  if (e.isPivot())
  {
    t = text(menc::harmonicFunctionText(norv::harmonicFunctionOf(e.getChordType(), e.getScaleDegree()),
                                        menc::SymbolsStyle));
    if (t.isNotEmpty())
      t += "=";
    y -= 0.5;
  }
  else
    y -= 3;
  t += text(menc::harmonicFunctionText(function, menc::SymbolsStyle));
  StampGraphic* label = addTextGraphic(stamp, font, t, boldFont, textSize * 0.8);
  place(label, 0, y, 1);
  Box frame = boundsOf(label);
  if (frame.IsEmpty())
    return;
  frame.Dilate(0.25);
  lumo::AddBoxOutline(stamp.addGraphic()->outline, frame, 0.12);
}

// Moves the group left by half its width, which centres it when it was drawn from x = 0: a group
// from 0 to 3 ends up from -1.5 to 1.5. On return start is the count of graphics, ready to mark
// the next group. A negative start, such as the count less one in an empty stamp, is taken as 0.
void centerGraphicsFrom(Stamp& stamp, prim::count& start)
{
  if (start < 0)
    start = 0;
  Box all;
  for (prim::count k = start; k < stamp.graphics.n(); ++k)
    all = all + boundsOf(stamp.graphics[k]);
  const double dx = -widthOf(all) / 2;
  for (prim::count k = start; k < stamp.graphics.n(); ++k)
    shift(stamp.graphics[k], dx, 0);
  start = stamp.graphics.n();
}

void centerTokenGraphics(Stamp& stamp)
{
  const double dx = -widthOf(stamp.bounds(Affine())) / 2;
  // Starts at 1: the first graphic stays where it is, although its box counts in the width.
  for (prim::count k = 1; k < stamp.graphics.n(); ++k)
    shift(stamp.graphics[k], dx, 0);
}

// -- The other notations -------------------------------------------------------------

void engraveFiguredBass(const menc::TheoryLineEntry& e, Stamp& stamp, TypefaceTable* font, double y)
{
  if (e.getChordType().isEmpty() || e.getFiguredBass().isEmpty())
    return;
  juce::StringArray lines;
  lines.addTokens(text(e.getFiguredBass()), "\n", "");
  lines.removeEmptyStrings(false);
  int longest = 0;
  for (const juce::String& line : lines)
    longest = juce::jmax(longest, line.length());
  const lumo::Typeface::Glyph* natural = findMusicGlyph(font, 0xE261);
  const double indent = natural != nullptr ? 3 * widthOf(natural->Bounds()) : 0.0;
  double baseline = y + 2.4 - 1.5;
  for (const juce::String& line : lines)
  {
    // A lone figure among longer rows is moved in by about the width of an accidental, so in "f6"
    // over "4" the 4 stands roughly under the 6.
    double x = longest > 1 && line.length() == 1 ? indent : 0.0;
    for (auto p = line.getCharPointer(); !p.isEmpty();)
    {
      const juce::juce_wchar ch = p.getAndAdvance();
      StampGraphic* g = nullptr;
      if ((ch >= '0' && ch <= '9') || ch == '-')
      {
        g = addTextGraphic(stamp, font, juce::String::charToString(ch), regularFont, textSize);
        place(g, x, baseline, 0.7);
      }
      else if (ch == 'f' || ch == 'n' || ch == 's')
        g = addMusicGlyph(stamp, font, ch == 'f' ? 0xE260 : ch == 'n' ? 0xE261 : 0xE262, x, baseline + 0.5, 2.8);
      if (g != nullptr)
        x += widthOf(boundsOf(g));
    }
    baseline -= 1.5;
  }
}

// The parts may be empty. Without a root the quality starts at 0 in full size; after a root it is
// drawn at 0.8. "om", "o" and "+" are matched as whole strings and become signs.
Box engraveChordSymbol(const juce::String& root, const juce::String& quality, const juce::String& figures,
                       Stamp& stamp, TypefaceTable* font)
{
  Box box(0, 0, 0, 0);
  double x = 0;
  if (root.isNotEmpty())
  {
    box = box + engravePitchName(root, stamp, font, regularFont, 0, 0);
    x = box.Right();
  }
  const int sign = quality == "om" ? 0xE871 : quality == "o" ? 0xE870 : quality == "+" ? 0xE872 : 0;
  if (sign != 0)
    box = box + boundsOf(addMusicGlyph(stamp, font, sign, x, 1.2, 1.8));
  else
  {
    StampGraphic* g = addTextGraphic(stamp, font, quality, regularFont, textSize);
    place(g, x, 0, root.isNotEmpty() ? 0.8 : 1.0);
    box = box + boundsOf(g);
  }
  if (figures.isNotEmpty())
    box = box + engraveFigures(figures, stamp, font, box.Right(), 0);
  return box;
}

void engraveChordSymbolEntry(const menc::TheoryLineEntry& e, int style, Stamp& stamp, TypefaceTable* font)
{
  const menc::ChordType c = e.getChordType();
  const juce::String root = style == ChordSymbols ? pitchName(e.getPitch()) : juce::String();
  engraveChordSymbol(root, text(c.getQualityText(menc::SymbolsStyle | menc::CollapseSeventhQuality)),
                     text(c.getInversionFigures(false)), stamp, font);
}

// Goes through the quality character by character, so a repeated "o" or "+" becomes a row of
// signs. A sign the typeface lacks measures 0 and leaves no gap.
Box engraveIntervalText(const juce::String& quality, const juce::String& number, Stamp& stamp, TypefaceTable* font)
{
  Box box(0, 0, 0, 0);
  double x = 0;
  for (auto p = quality.getCharPointer(); !p.isEmpty();)
  {
    const juce::juce_wchar ch = p.getAndAdvance();
    StampGraphic* g;
    if (ch == 'o' || ch == '+')
      g = addMusicGlyph(stamp, font, ch == 'o' ? 0xE870 : 0xE872, x, 1.2, 1.8);
    else
    {
      g = addTextGraphic(stamp, font, juce::String::charToString(ch), regularFont, textSize);
      place(g, x, 0, 1);
    }
    x += widthOf(boundsOf(g));
    box = box + boundsOf(g);
  }
  if (number.isNotEmpty())
  {
    StampGraphic* g = addTextGraphic(stamp, font, number, regularFont, textSize);
    place(g, x, 0, 1);
    box = box + boundsOf(g);
  }
  return box;
}

void engraveIntervalEntry(const menc::TheoryLineEntry& e, Stamp& stamp, TypefaceTable* font)
{
  const menc::Interval i = e.getInterval();
  // Compound intervals count seven steps for each octave: a third with one octave is written 10. A
  // sum of 0 means no number and draws none.
  const int number = i.getNumber() + 7 * i.getOctaves();
  engraveIntervalText(text(menc::intervalQualityText(i.getQuality(), menc::SymbolsStyle)),
                      number != 0 ? juce::String(number) : juce::String(), stamp, font);
}

void engravePitchEntry(int pitch, int octave, Stamp& stamp, TypefaceTable* font, bool withOctave)
{
  const Box box = engravePitchName(pitchName(pitch), stamp, font, regularFont, 0, 0);
  if (withOctave)
  {
    const juce::String digit = text(menc::FigureNumberToString(octave));
    if (digit.isNotEmpty())
      engraveText(digit, stamp, font, box.Right(), 0, 1);
  }
}

// Only "+" gives the upward arrow; any other sign gives the downward one.
Box engraveAlterationArrow(const juce::String& sign, Stamp& stamp, TypefaceTable* font, double x, double y)
{
  const juce::String arrow = juce::String::fromUTF8(sign == "+" ? "\xE2\x86\x91" : "\xE2\x86\x93");
  return engraveText(arrow, stamp, font, x, y + 0.25, 0.7);
}

void engraveScaleDegreeEntry(const menc::TheoryLineEntry& e, Stamp& stamp, TypefaceTable* font)
{
  Box box(0, 0, 0, 0);
  const int code = e.getScaleDegree();
  // An alteration of 2 is drawn without an arrow, 3 with the upward and others with the downward
  // one. The degree then starts at the box's right edge, which is 0 when there is no arrow.
  if (menc::scaleDegreeAlteration(code) != 2)
    box = box + engraveAlterationArrow(menc::scaleDegreeAlteration(code) == 3 ? "+" : "-", stamp, font,
                                       box.Left(), box.Bottom());
  const int n = menc::scaleDegreeNumber(code);
  // A number outside 1 to 7 would ask for a code point beyond the seven used here, so nothing more
  // is drawn.
  if (n < 1 || n > 7)
    return;
  prim::int64 index = -1;
  lumo::Typeface::Glyph* glyph = font != nullptr ? font->findGlyph(0xF800 + n, musicTextFont, index) : nullptr;
  if (glyph != nullptr)
  {
    StampGraphic* g = stamp.addGraphic();
    g->glyph = glyph;
    place(g, box.Right(), box.Bottom() + 0.1, 2.8);
  }
  else // without the degree glyphs the number stands in their place
    engraveText(juce::String(n), stamp, font, box.Right(), box.Bottom() + 0.1, 0.7);
}

namespace
{
// What a student types is drawn even where the typefaces lack a character:
// full-width letters and digits ("\uFF36") as their ordinary forms, anything
// else as "?". Left blank, the entry would look dropped although it is kept.
juce::String drawableText(const juce::String& raw, TypefaceTable* font)
{
  // Without a table there is nothing to look characters up in, so the text goes on unchanged.
  if (font == nullptr)
    return raw;
  juce::String out;
  for (auto p = raw.getCharPointer(); !p.isEmpty();)
  {
    juce::juce_wchar c = p.getAndAdvance();
    prim::int64 index = -1;
    if (c == 0x3000)
      c = ' ';
    else if (c > ' ' && font->findGlyph(int(c), regularFont, index) == nullptr)
    {
      // The full-width forms lie exactly 0xFEE0 above the ordinary characters 0x21 to 0x7E, so
      // 0xFF36 becomes 0x56, "V".
      if (c >= 0xFF01 && c <= 0xFF5E)
        c -= 0xFEE0;
      else
        c = '?';
    }
    out += juce::String::charToString(c);
  }
  return out;
}
} // namespace

// Draws typed text in the look of its style without needing it to be a valid entry: what cannot be
// parsed is kept and drawn as plain text. Styles without a case of their own are drawn as typed.
void engraveEntryText(const juce::String& raw, int style, Stamp& stamp, TypefaceTable* font)
{
  juce::String t = drawableText(raw, font);
  switch (style)
  {
  case ChordSymbols:
  case ChordTypes:
  {
    juce::String figures, root;
    // The figures come off the end first, then the pitch off the front; what is left between them
    // is the quality.
    splitFigures(t, figures);
    if (style == ChordSymbols && t.isNotEmpty())
    {
      const int spelling = takePitchPrefix(t);
      if (spelling >= 0)
        root = pitchName(spelling);
      else
      {
        // No valid pitch: the first character stands in as the root, in upper case, so that
        // nothing typed is lost.
        root = t.substring(0, 1).toUpperCase();
        t = t.substring(1);
      }
    }
    engraveChordSymbol(root, t, figures, stamp, font);
    return;
  }
  case RomanNumerals:
  case FiguredBassOverRomanNumerals:
  {
    double x = 0;
    const int colon = t.indexOfChar(':');
    if (colon >= 0)
    {
      // All up to and including the first colon is the key, drawn bold at the origin. "C:V7" gives
      // a bold "C:", then "V", then 7 as a figure. With nothing after the colon the key stands
      // alone.
      StampGraphic* g = addTextGraphic(stamp, font, t.substring(0, colon + 1), boldFont, textSize);
      x = widthOf(boundsOf(g));
      t = t.substring(colon + 1);
    }
    if (t.isEmpty())
      return;
    juce::String figures;
    splitFigures(t, figures);
    if (t.isNotEmpty())
    {
      StampGraphic* g = addTextGraphic(stamp, font, t, regularFont, textSize);
      place(g, x, 0, 1);
      x += widthOf(boundsOf(g));
    }
    if (figures.isNotEmpty())
      engraveFigures(figures, stamp, font, x, 0);
    return;
  }
  case PitchNames:
  case PitchClasses:
  {
    const int spelling = takePitchPrefix(t);
    if (spelling >= 0)
    {
      const Box box = engravePitchName(pitchName(spelling), stamp, font, regularFont, 0, 0);
      // Whatever follows the pitch, such as an octave number, is drawn as typed right after it.
      if (t.isNotEmpty())
        engraveText(t, stamp, font, box.Right(), 0, 1);
      return;
    }
    engraveText(t, stamp, font, 0, 0, 1);
    return;
  }
  default: engraveText(t, stamp, font, 0, 0, 1);
  }
}
} // namespace modern
