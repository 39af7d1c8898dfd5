#include "services/TypefaceTable.h"
#include "engraving/EngravingSupport.h"
#include "engraving/TheoryLine.h"
#include "graph/MarkupToken.h"
#include "tests/graph/GraphFixtures.h"
#include "theory/SymbolParsers.h"
#include "theory/SymbolText.h"
#include "tonal/KeyCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using prim::planar::Affine;
using prim::planar::Box;
using Entry = menc::TheoryLineEntry;

// Typefaces of boxes. Every text glyph is 0.5 em wide and 0.7 em high with
// an advance of 0.6 em (so 1.5 by 2.1 spaces at point size 216); music
// glyphs are 0.25 em high and their widths tell the code points apart.
struct BoxFonts
{
  TypefaceTable table;

  explicit BoxFonts(bool withMusic = true)
  {
    for (int key : {0, 2})
    {
      lumo::Typeface* face = table.add(key);
      face->height = 1.0;
      face->ascender = 0.8;
      face->descender = -0.2;
      for (int c = 32; c < 127; ++c)
        addBox(*face, c, c == ' ' ? 0.0 : 0.5, 0.7, 0.6);
      for (int c : {0x2014, 0x2191, 0x2193})
        addBox(*face, c, 0.5, 0.7, 0.6);
    }
    lumo::Typeface* music = table.add(512);
    lumo::Typeface* degrees = table.add(256);
    if (!withMusic)
      return;
    for (int c : {0xE260, 0xE261, 0xE262, 0xE263, 0xE264, 0xE870, 0xE871, 0xE872})
      addBox(*music, c, 0.1 + (c % 16) * 0.01, 0.25, 0.0);
    for (int c = 0xF801; c <= 0xF807; ++c)
      addBox(*degrees, c, 0.2, 0.3, 0.0);
  }

  static void addBox(lumo::Typeface& face, int code, double width, double height, double advance)
  {
    auto* glyph = new lumo::Glyph;
    glyph->codePoint = code;
    glyph->advance = advance;
    if (width > 0)
      glyph->AddBox(Box(0, 0, width, height), true);
    face.glyphs.Add() = glyph;
    face.sorted = false;
  }
};

struct Line
{
  BoxFonts fonts;
  modern::House house;
  modern::StaffEngravingState staff;
  modern::EngravingContext context;
  modern::Stamp stamp;
  graph::AnalysisToken token;

  explicit Line(bool withMusic = true) : fonts(withMusic)
  {
    context.staff = &staff;
    context.house = &house;
    context.typefaces = &fonts.table;
    staff.currentKey = menc::parseKeyText("C");
  }

  void engrave(const Entry& entry, int role = 0)
  {
    if (role == 1 || role == 2)
      token.studentAnalysis = entry;
    else
      token.automaticAnalysis = entry;
    token.role = role;
    modern::engraveAnalysisToken(&token, stamp, context);
  }
};

Entry roman(const char* text, const char* key = "C")
{
  Entry e;
  prim::String message;
  const bool valid = menc::SymbolParsers::parseRomanNumeral(e, prim::String(text), menc::OverrideLayerOptions,
                                                            menc::parseKeyText(key), message);
  EXPECT_TRUE(valid) << text << ": " << message.utf8();
  return e;
}

int codeOf(const modern::StampGraphic* g)
{
  return g->glyph != nullptr ? static_cast<const lumo::Glyph*>(g->glyph)->codePoint : 0;
}

std::vector<const modern::StampGraphic*> glyphs(const modern::Stamp& s, int code)
{
  std::vector<const modern::StampGraphic*> found;
  for (const modern::StampGraphic* g : s.graphics)
    if (codeOf(g) == code)
      found.push_back(g);
  return found;
}

// Text graphics: non-empty outlines with one subpath per character.
std::vector<const modern::StampGraphic*> texts(const modern::Stamp& s)
{
  std::vector<const modern::StampGraphic*> found;
  for (const modern::StampGraphic* g : s.graphics)
    if (g->glyph == nullptr && g->strokeWidth == 0 && !g->outline.Instructions().empty() &&
        !modern::isAnswerBox(*g))
      found.push_back(g);
  return found;
}

Box bounds(const modern::StampGraphic* g)
{
  return g->bounds(Affine());
}

// No transform or bound of the stamp holds a number that is not finite.
void expectFinite(const modern::Stamp& s, const std::string& what)
{
  for (const modern::StampGraphic* g : s.graphics)
  {
    const Affine& t = g->transform;
    for (double v : {t.a, t.b, t.c, t.d, t.e, t.f})
      EXPECT_TRUE(std::isfinite(v)) << what;
    const Box b = bounds(g);
    if (!b.IsEmpty())
    {
      EXPECT_TRUE(std::isfinite(b.Left()) && std::isfinite(b.Top())) << what;
    }
  }
}

TEST(TheoryLineBlocks, PitchNamesFiguresAndKeyLabels)
{
  BoxFonts f;
  {
    modern::Stamp s;
    const Box box = modern::engravePitchName("C#", s, &f.table, 0, 0, 0);
    ASSERT_EQ(s.graphics.n(), 2);
    EXPECT_EQ(codeOf(s.graphics[1]), 0xE262);
    // The sharp follows the letter (1.5 wide at size 216) after a gap of
    // 0.2, at scale 4.
    EXPECT_NEAR(bounds(s.graphics[1]).Left(), 1.7, 1e-9);
    EXPECT_NEAR(box.Right(), 1.7 + 4 * (0.1 + 0.02), 1e-9);
  }
  {
    // A letter whose ink starts after its pen position (a left bearing, as
    // every serif capital has) keeps the gap to its flat: the flat is placed
    // after the ink, not after the ink's width from the pen.
    BoxFonts bearing;
    for (lumo::Glyph* glyph : bearing.table.find(2)->glyphs)
      if (glyph->codePoint == 'E')
      {
        *glyph = lumo::Glyph();
        glyph->codePoint = 'E';
        glyph->advance = 0.6;
        glyph->AddBox(Box(0.1, 0, 0.6, 0.7), true);
      }
    modern::Stamp s;
    modern::engraveKeyLabel(menc::parseKeyText("Eb"), s, &bearing.table, 0, 0);
    ASSERT_EQ(glyphs(s, 0xE260).size(), 1u);
    const Box letter = bounds(s.graphics[0]), flat = bounds(glyphs(s, 0xE260)[0]);
    EXPECT_NEAR(letter.Left(), 0.3, 1e-9);
    EXPECT_NEAR(flat.Left(), letter.Right() + 0.2, 1e-9);
  }
  {
    // The empty name draws nothing.
    modern::Stamp s;
    modern::engravePitchName("", s, &f.table, 0, 0, 0);
    EXPECT_EQ(s.graphics.n(), 0);
  }
  {
    // "64-": 6 over 4, each followed by a dash, at 0.6 of the text size.
    modern::Stamp s;
    modern::engraveFigures("64-", s, &f.table, 0, 0);
    ASSERT_EQ(s.graphics.n(), 2);
    const Box six = bounds(s.graphics[0]), four = bounds(s.graphics[1]);
    EXPECT_EQ(s.graphics[0]->outline.Polygons().size(), 2u);
    EXPECT_NEAR(six.Height(), 0.6 * 2.1, 1e-9);
    EXPECT_NEAR(six.Bottom(), 2.4 - 0.6 * 2.1, 1e-9);
    EXPECT_NEAR(four.Top(), six.Bottom(), 1e-9);
    EXPECT_NEAR(four.Left(), six.Left(), 1e-9);
  }
  struct KeyCase
  {
    const char* key;
    int textGraphics;      // name letter(s) and suffix
    int accidental;        // glyph, or 0
    double suffixHeight;   // 2.1 for ":", 0.6 x 2.1 for the longer suffixes
  };
  const KeyCase keys[] = {
      {"C", 2, 0, 2.1},
      {"f#", 2, 0xE262, 2.1},
      {"D-dorian", 2, 0, 0.6 * 2.1},
  };
  for (const KeyCase& k : keys)
  {
    modern::Stamp s;
    const Box box = modern::engraveKeyLabel(menc::parseKeyText(k.key), s, &f.table, 0, 0);
    EXPECT_EQ(int(texts(s).size()), k.textGraphics) << k.key;
    EXPECT_EQ(glyphs(s, 0xE262).size(), k.accidental != 0 ? 1u : 0u) << k.key;
    EXPECT_NEAR(bounds(texts(s).back()).Height(), k.suffixHeight, 1e-9) << k.key;
    // A gap of 0.6 follows the label.
    EXPECT_NEAR(box.Right(), bounds(s.lastGraphic()).Right() + 0.6, 1e-9) << k.key;
  }
  {
    // No tonic: "Key" then "?:" at the smaller size.
    modern::Stamp s;
    modern::engraveKeyLabel(0, s, &f.table, 0, 0);
    ASSERT_EQ(texts(s).size(), 3u); // "K", "ey", "?:"
    EXPECT_EQ(s.graphics[1]->outline.Polygons().size(), 2u);
    EXPECT_EQ(s.graphics[2]->outline.Polygons().size(), 2u);
    EXPECT_NEAR(bounds(s.graphics[2]).Height(), 0.6 * 2.1, 1e-9);
  }
}

TEST(TheoryLineBlocks, DashedAndSolidAnswerBoxes)
{
  modern::Stamp s;
  modern::engraveEmptyEntryBox(s, true, 0, 0);
  modern::engraveEmptyEntryBox(s, false, 1, -4.75);
  ASSERT_EQ(s.graphics.n(), 2);
  // The solid box is four thick lines, the dashed one many short dashes.
  EXPECT_EQ(s.graphics[0]->outline.Polygons().size(), 4u);
  EXPECT_GT(s.graphics[1]->outline.Polygons().size(), 20u);
  const Box dashed = bounds(s.graphics[1]);
  EXPECT_NEAR(dashed.Left(), 1 - 0.05, 1e-9);
  EXPECT_NEAR(dashed.Top(), -4.75 + 3 + 0.05, 1e-9);
  EXPECT_TRUE(modern::isAnswerBox(*s.graphics[0]));
  EXPECT_NEAR(s.graphics[0]->color.red, 169 / 255.0, 1e-6);

  // A line shorter than a dash is one dash; no thickness, no dashes.
  lumo::Path path;
  modern::addDashedLine(path, {0, 0}, {0.1, 0}, true, true, true, 0.1, 0.15, 0.2);
  EXPECT_EQ(path.Polygons().size(), 1u);
  modern::addDashedLine(path, {0, 0}, {5, 0}, true, true, true, 0, 0.15, 0.2);
  EXPECT_EQ(path.Polygons().size(), 1u);
}

TEST(RomanNumerals, SecondaryPivotAndModulation)
{
  {
    // V7/V: V7 over a line over V, the target three spaces below.
    Line l;
    l.engrave(roman("V7/V"));
    const auto t = texts(l.stamp);
    ASSERT_EQ(t.size(), 4u); // "V", "7", line, "V"
    const Box main = bounds(t[0]) + bounds(t[1]), target = bounds(t[3]);
    EXPECT_NEAR(target.Bottom(), main.Bottom() - 3, 1e-9);
    const Box line = bounds(t[2]);
    EXPECT_NEAR(line.Height(), 0.12, 1e-9);
    EXPECT_NEAR((line.Top() + line.Bottom()) / 2, main.Bottom() - 0.6, 1e-9);
    EXPECT_TRUE(glyphs(l.stamp, 0xE870).empty());
    EXPECT_NEAR(l.token.color.green, 102 / 255.0, 1e-6);
  }
  {
    // C:I=G:IV6: the new key, the pivot's two lines, the curve and C:.
    Line l;
    l.engrave(roman("C:I=G:IV6", "C"));
    EXPECT_EQ(l.staff.currentKey, menc::parseKeyText("G"));
    int curves = 0;
    for (const modern::StampGraphic* g : l.stamp.graphics)
      curves += g->strokeWidth == 0.1 ? 1 : 0;
    EXPECT_EQ(curves, 1);
    // The direct key label ends where the numerals begin.
    const modern::StampGraphic* colon = l.stamp.lastGraphic();
    double numeralsLeft = 1e9;
    for (prim::count k = 1; k < l.stamp.graphics.n() - 3; ++k)
      if (l.stamp.graphics[k]->strokeWidth == 0)
        numeralsLeft = std::min(numeralsLeft, bounds(l.stamp.graphics[k]).Left());
    EXPECT_LT(bounds(colon).Right(), numeralsLeft);
  }
  {
    // A pivot without a second degree or key: one line, no curve.
    Entry e = roman("I");
    e.setTonicization(Entry::Pivot);
    Line l;
    l.engrave(e);
    EXPECT_EQ(texts(l.stamp).size(), 1u);
    // With a second degree but no key: "Key" "?:" before the second numeral.
    e.setScaleDegree2(0x52);
    Line m;
    m.engrave(e);
    EXPECT_EQ(texts(m.stamp).size(), 1u + 3u + 1u); // I, "K" "ey" "?:", V
    EXPECT_EQ(m.stamp.lastGraphic()->strokeWidth, 0.1); // the curve
  }
  // Direct modulation placement: on the baseline, centred on two lines, or
  // at the numeral's lower line in style 10.
  struct ModCase
  {
    const char* text;
    int style;
    double labelBottom; // of the colon, which sits on the label's baseline
  };
  for (const ModCase& c : {ModCase{"G:V", 1, 0.0}, ModCase{"G:V", 10, -4.75}, ModCase{"G:V7/V", 10, -5.75}})
  {
    Line l;
    l.house.theoryLineDisplayStyle = prim::int16(c.style);
    l.engrave(roman(c.text));
    EXPECT_NEAR(bounds(l.stamp.lastGraphic()).Bottom(), c.labelBottom, 1e-9) << c.text << " " << c.style;
  }
}

TEST(RomanNumerals, SignsFiguresAndLabelSettings)
{
  struct Case
  {
    const char* text;
    const char* key;
    bool cad64AsV, neapolitanAsN;
    int glyph;    // expected music glyph (0: none)
    int texts;    // text graphics
  };
  const Case cases[] = {
      {"Cad64", "C", false, false, 0, 3},   // I, 6—, 4—
      {"Cad64", "C", true, false, 0, 3},    // V, 6—, 4—
      {"N6", "c", false, false, 0xE260, 2}, // flat, II, 6
      {"N6", "c", false, true, 0, 2},       // N, 6
      {"viio7", "c", false, false, 0xE870, 2},
      {"vii/o7", "C", false, false, 0xE871, 2},
  };
  for (const Case& c : cases)
  {
    Line l;
    l.staff.currentKey = menc::parseKeyText(c.key);
    l.staff.cadentialSixFourAsV = c.cad64AsV;
    l.staff.neapolitanAsN = c.neapolitanAsN;
    l.engrave(roman(c.text, c.key));
    EXPECT_EQ(int(texts(l.stamp).size()), c.texts) << c.text;
    for (int code : {0xE260, 0xE870, 0xE871, 0xE872})
      EXPECT_EQ(glyphs(l.stamp, code).size(), code == c.glyph ? 1u : 0u) << c.text << " " << std::hex << code;
  }
  {
    // The quality sign at (x, y + 1.2) scaled 1.8; the flat at y + 0.6, scaled 4.
    Line l;
    l.engrave(roman("vii/o7"));
    EXPECT_NEAR(bounds(glyphs(l.stamp, 0xE871)[0]).Bottom(), 1.2, 1e-9);
    EXPECT_NEAR(bounds(glyphs(l.stamp, 0xE871)[0]).Height(), 1.8 * 0.25, 1e-9);
    Line n;
    n.staff.currentKey = menc::parseKeyText("c");
    n.engrave(roman("N6", "c"));
    EXPECT_NEAR(bounds(glyphs(n.stamp, 0xE260)[0]).Bottom(), 0.6, 1e-9);
    // An augmented triad carries the augmented sign.
    Entry augmented;
    augmented.setChordType(menc::ChordType(menc::AugmentedTriad, 0, 0));
    augmented.setScaleDegree(0x32);
    Line a;
    a.engrave(augmented);
    EXPECT_EQ(glyphs(a.stamp, 0xE872).size(), 1u);
  }
  {
    // The Swiss sixth: "[Ger", its figures, "]".
    Line l;
    l.staff.currentKey = menc::parseKeyText("c");
    l.engrave(roman("Sw", "c"));
    const auto t = texts(l.stamp);
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ(t[0]->outline.Polygons().size(), 4u); // "[Ger"
    EXPECT_EQ(t.back()->outline.Polygons().size(), 1u);
    EXPECT_GE(bounds(t.back()).Left(), bounds(t[t.size() - 2]).Right() - 1e-9);
  }
  {
    // Degree 0 or no chord type: nothing, or with show-all a solid box at the anchor.
    Entry e;
    e.setChordType(menc::ChordType(menc::MajorTriad, 0, 0));
    e.setKeyTonic(0);
    e.setKeyMode(1);
    Line l;
    l.engrave(e);
    EXPECT_EQ(l.stamp.graphics.n(), 1);
    Line m;
    m.house.showAllAnalysisSymbols = true;
    m.engrave(e);
    ASSERT_EQ(m.stamp.graphics.n(), 2);
    EXPECT_TRUE(modern::isAnswerBox(*m.stamp.graphics[1]));
    EXPECT_NEAR(bounds(m.stamp.graphics[1]).Width(), 2.1, 1e-9);
  }
}

TEST(OtherNotations, FiguredBassChordsIntervalsPitchesDegrees)
{
  {
    // "s6" over "4": the 4 in the column of the 6, three natural widths in.
    Entry e = roman("I");
    e.setFiguredBass("s6\n4");
    Line l;
    l.house.theoryLineDisplayStyle = 2;
    l.engrave(e);
    ASSERT_EQ(l.stamp.graphics.n(), 4);
    const Box sharp = bounds(l.stamp.graphics[1]), six = bounds(l.stamp.graphics[2]), four = bounds(l.stamp.graphics[3]);
    EXPECT_EQ(codeOf(l.stamp.graphics[1]), 0xE262);
    EXPECT_NEAR(six.Left() - sharp.Left(), 2.8 * (0.1 + 0.02), 1e-9);
    EXPECT_NEAR(four.Left() - sharp.Left(), 3 * (0.1 + 0.01), 1e-9);
    EXPECT_NEAR(six.Bottom() - four.Bottom(), 1.5, 1e-9);
    EXPECT_NEAR(six.Bottom(), 0.25 + 2.4 - 1.5, 1e-9);
    EXPECT_NEAR(six.Height(), 0.7 * 2.1, 1e-9);
    // A blank is skipped without a gap; no chord type draws nothing.
    e.setFiguredBass("6 5");
    Line m;
    m.house.theoryLineDisplayStyle = 2;
    m.engrave(e);
    ASSERT_EQ(m.stamp.graphics.n(), 3);
    EXPECT_NEAR(bounds(m.stamp.graphics[2]).Left(), bounds(m.stamp.graphics[1]).Right(), 1e-9);
    e.setChordType(menc::ChordType());
    Line n;
    n.house.theoryLineDisplayStyle = 2;
    n.engrave(e);
    EXPECT_EQ(n.stamp.graphics.n(), 1);
  }
  BoxFonts f;
  {
    // Quality text at 0.8 after a root, 1.0 without; the dominant seventh "Mm".
    modern::Stamp withRoot, without;
    modern::engraveChordSymbol("C", "Mm", "", withRoot, &f.table);
    modern::engraveChordSymbol("", "Mm", "", without, &f.table);
    EXPECT_NEAR(bounds(withRoot.lastGraphic()).Height(), 0.8 * 2.1, 1e-9);
    EXPECT_NEAR(bounds(without.lastGraphic()).Height(), 2.1, 1e-9);
    modern::Stamp half;
    modern::engraveChordSymbol("", "om", "7", half, &f.table);
    EXPECT_EQ(codeOf(half.graphics[0]), 0xE871);
  }
  {
    modern::Stamp s;
    modern::engraveIntervalText("oo", "10", s, &f.table);
    ASSERT_EQ(s.graphics.n(), 3);
    EXPECT_EQ(glyphs(s, 0xE870).size(), 2u);
    EXPECT_NEAR(bounds(s.graphics[1]).Left(), bounds(s.graphics[0]).Right(), 1e-9);
    EXPECT_EQ(s.graphics[2]->outline.Polygons().size(), 2u);
  }
  struct DegreeCase
  {
    int code;
    int arrows;
    int glyph;
  };
  for (const DegreeCase& c : {DegreeCase{0x43, 1, 0xF804}, DegreeCase{0x61, 1, 0xF806}, DegreeCase{0x52, 0, 0xF805}})
  {
    modern::Stamp s;
    Entry e;
    e.setScaleDegree(prim::uint16(c.code));
    modern::engraveScaleDegreeEntry(e, s, &f.table);
    EXPECT_EQ(int(texts(s).size()), c.arrows);
    ASSERT_EQ(glyphs(s, c.glyph).size(), 1u) << c.code;
    const Box g = bounds(glyphs(s, c.glyph)[0]);
    EXPECT_NEAR(g.Height(), 2.8 * 0.3, 1e-9);
    if (c.arrows == 0)
    {
      EXPECT_NEAR(g.Bottom(), 0.1, 1e-9);
    }
  }
  {
    modern::Stamp eight, nine;
    std::string name = "C#";
    int cSharp = -1;
    ASSERT_TRUE(menc::parsePitchPrefix(name, cSharp));
    modern::engravePitchEntry(cSharp, 4, eight, &f.table, true);
    modern::engravePitchEntry(cSharp, 4, nine, &f.table, false);
    EXPECT_EQ(eight.graphics.n(), 3);
    EXPECT_EQ(nine.graphics.n(), 2);
    EXPECT_EQ(codeOf(nine.graphics[1]), 0xE262);
  }
}

TEST(OtherNotations, RawTexts)
{
  BoxFonts f;
  {
    // G:V65 as typed: "G:" bold, "V", 6 over 5.
    modern::Stamp s;
    modern::engraveEntryText("G:V65", 1, s, &f.table);
    ASSERT_EQ(s.graphics.n(), 4);
    EXPECT_EQ(s.graphics[0]->outline.Polygons().size(), 2u);
    EXPECT_NEAR(bounds(s.graphics[1]).Left(), bounds(s.graphics[0]).Right(), 1e-9);
    EXPECT_NEAR(bounds(s.graphics[2]).Bottom(), bounds(s.graphics[3]).Top(), 1e-9);
  }
  {
    // x7 in the chord-symbol style: root X, empty quality, figure 7.
    modern::Stamp s;
    modern::engraveEntryText("x7", 3, s, &f.table);
    ASSERT_EQ(s.graphics.n(), 3);
    EXPECT_EQ(s.graphics[0]->outline.Polygons().size(), 1u);
    EXPECT_TRUE(s.graphics[1]->outline.Instructions().empty());
  }
  {
    // A multibyte character is never cut.
    modern::Stamp s;
    modern::engraveEntryText(juce::String::fromUTF8("\xC3\xA9x"), 3, s, &f.table);
    modern::engraveEntryText(juce::String::fromUTF8("\xE2\x86\x91:"), 1, s, &f.table);
    expectFinite(s, "multibyte");
  }
  {
    // Characters the typefaces cannot draw still show: a full-width letter
    // as its ordinary form, anything else as "?", never as nothing. The
    // fonts hold ASCII and the arrows only.
    struct Case
    {
      const char* typed;
      const char* drawnAs;
      int style;
    };
    const Case cases[] = {
        {"\xEF\xBC\xB6", "V", 1},                 // full-width V
        {"\xEF\xBC\xB6\xEF\xBC\x97", "V7", 1},   // full-width V and 7
        {"\xE2\x85\xA4", "?", 1},                 // the Roman-numeral-five character
        {"\xE2\x86\x91x", "\xE2\x86\x91x", 12}, // a drawable arrow is kept
        {"\xEF\xBC\xA3\xE3\x80\x80m", "C m", 3},  // full-width C, ideographic space
    };
    for (const Case& c : cases)
    {
      modern::Stamp typed, expected;
      modern::engraveEntryText(juce::String::fromUTF8(c.typed), c.style, typed, &f.table);
      modern::engraveEntryText(juce::String::fromUTF8(c.drawnAs), c.style, expected, &f.table);
      ASSERT_EQ(typed.graphics.n(), expected.graphics.n()) << c.drawnAs;
      size_t ink = 0;
      for (prim::count i = 0; i < typed.graphics.n(); ++i)
      {
        EXPECT_EQ(typed.graphics[i]->outline.Polygons().size(), expected.graphics[i]->outline.Polygons().size())
            << c.drawnAs << " graphic " << i;
        ink += typed.graphics[i]->outline.Polygons().size();
      }
      EXPECT_GT(ink, 0u) << c.drawnAs;
    }
  }
}

TEST(AnalysisTokens, RolesBoxesAndColours)
{
  struct Case
  {
    const char* name;
    int role;
    bool locked, studentRole, showAll;
    int flags;
    int graphics;  // including the reserved first one
    bool box, dashed, coloured;
  };
  const Case cases[] = {
      {"student, empty", 2, false, false, false, 0, 2, true, false, false},
      {"student, locked, in the student role", 2, true, true, false, 0, 1, false, false, true},
      {"student, locked", 2, true, false, false, 0, 2, true, true, false},
      {"engine layer, empty", 0, false, false, false, 0, 1, false, false, true},
      {"engine layer, empty, show all", 0, false, false, true, 0, 2, true, false, false},
  };
  for (const Case& c : cases)
  {
    Line l;
    l.token.analysisLocked = c.locked;
    l.house.inStudentRole = c.studentRole;
    l.house.showAllAnalysisSymbols = c.showAll;
    l.token.flags = c.flags;
    l.engrave(Entry(), c.role);
    ASSERT_EQ(l.stamp.graphics.n(), c.graphics) << c.name;
    if (c.box)
    {
      EXPECT_TRUE(modern::isAnswerBox(*l.stamp.graphics[1])) << c.name;
      EXPECT_EQ(l.stamp.graphics[1]->outline.Polygons().size() > 4, c.dashed) << c.name;
      // Pressed as the token, painted in its own grey whatever the token's
      // colour.
      modern::StampGraphic& box = *l.stamp.graphics[1];
      EXPECT_EQ(box.node, &l.token) << c.name;
      l.token.color = lumo::Color(255, 0, 0);
      box.resetColor(c.studentRole);
      EXPECT_FLOAT_EQ(box.color.red, 169 / 255.0f) << c.name;
      EXPECT_TRUE(modern::isAnswerBox(box)) << c.name;
      l.token.color = lumo::Color(0, 0, 0);
    }
    const bool black = l.token.color.red == 0 && l.token.color.green == 0;
    EXPECT_EQ(!black, c.coloured) << c.name;
  }
  {
    // A friendly-key entry: the key label and an answer box.
    Entry e;
    e.setKey(menc::parseKeyText("G"));
    e.setTonicization(Entry::Direct);
    Line l;
    l.token.flags = 1;
    l.engrave(e, 1);
    EXPECT_EQ(texts(l.stamp).size(), 2u);
    int boxes = 0;
    for (const modern::StampGraphic* g : l.stamp.graphics)
      boxes += modern::isAnswerBox(*g) ? 1 : 0;
    EXPECT_EQ(boxes, 1);
  }
  {
    // A locked token is drawn half-way to white; its graphics name it.
    Line l;
    l.token.analysisLocked = true;
    l.engrave(roman("V"));
    EXPECT_NEAR(l.token.color.red, 128 / 255.0, 0.01);
    EXPECT_EQ(l.stamp.graphics[1]->node, &l.token);
    EXPECT_EQ(l.stamp.graphics[0]->node, nullptr);
  }
  {
    // A plain repetition shows nothing unless every entry is shown.
    Entry e = roman("V");
    e.setRedundant(2);
    Line l;
    l.engrave(e);
    EXPECT_EQ(l.stamp.graphics.n(), 1);
    Line m;
    m.house.showAllAnalysisSymbols = true;
    m.engrave(e);
    EXPECT_EQ(m.stamp.graphics.n(), 2);
  }
  // Nothing at all: style 0, a silent entry, styles 6 and 11.
  for (int style : {0, 6, 11})
  {
    Line l;
    l.house.theoryLineDisplayStyle = prim::int16(style);
    l.engrave(roman("V"));
    EXPECT_LE(l.stamp.graphics.n(), 1) << style;
    EXPECT_TRUE(l.stamp.bounds(Affine()).IsEmpty()) << style;
  }
  Entry silent = roman("V");
  silent.setInactive(menc::TheoryLineEntry::Silent);
  Line l;
  l.engrave(silent);
  EXPECT_EQ(l.stamp.graphics.n(), 0);
}

TEST(AnalysisTokens, FunctionsFiguredBassOverNumeralsAndHighlight)
{
  {
    // T, T, D: a label under the first and the third only.
    Line l;
    l.house.theoryLineDisplayStyle = 7;
    int labels[3] = {};
    const char* numerals[] = {"I", "vi", "V"};
    for (int k = 0; k < 3; ++k)
    {
      modern::Stamp stamp;
      Entry e = roman(numerals[k]);
      e.setChordFunction(prim::int16(k < 2 ? 1 : 5));
      l.token.automaticAnalysis = e;
      modern::engraveAnalysisToken(&l.token, stamp, l.context);
      labels[k] = int(stamp.graphics.n());
    }
    EXPECT_EQ(labels[0], labels[1] + 2);
    EXPECT_EQ(labels[2], labels[1] + 2);
    EXPECT_EQ(l.staff.lastHarmonicFunction, 5);
  }
  {
    // The frame: 0.25 beyond the bold label, 3 below the numeral's bottom.
    Line l;
    l.house.theoryLineDisplayStyle = 7;
    Entry e = roman("V");
    e.setChordFunction(5);
    l.engrave(e);
    ASSERT_EQ(l.stamp.graphics.n(), 4);
    const Box numeral = bounds(l.stamp.graphics[1]), label = bounds(l.stamp.graphics[2]),
              frame = bounds(l.stamp.graphics[3]);
    EXPECT_NEAR(label.Bottom(), numeral.Bottom() - 3, 1e-9);
    EXPECT_NEAR(label.Height(), 0.8 * 2.1, 1e-9);
    EXPECT_NEAR(frame.Left(), label.Left() - 0.25 - 0.06, 1e-9);
  }
  {
    // Style 10 on a student token: the author's figures, the student's numeral lower.
    Line l;
    l.house.theoryLineDisplayStyle = 10;
    Entry author = roman("I");
    author.setFiguredBass("6");
    l.token.automaticAnalysis = author;
    l.engrave(roman("IV"), 2);
    ASSERT_EQ(l.stamp.graphics.n(), 3);
    EXPECT_NEAR(bounds(l.stamp.graphics[1]).Bottom(), 0.25 + 0.9, 1e-9);
    EXPECT_NEAR(bounds(l.stamp.graphics[2]).Bottom(), -4.75, 1e-9);
  }
  {
    // The highlight: a gold rounded box one space beyond the text, first.
    Line l;
    l.token.propertyRef("Highlighted") = "1";
    l.engrave(roman("V"));
    const modern::StampGraphic& highlight = *l.stamp.graphics[0];
    const Box text = bounds(l.stamp.graphics[1]), box = bounds(&highlight);
    EXPECT_NEAR(box.Left(), text.Left() - 1, 1e-9);
    EXPECT_NEAR(box.Top(), text.Top() + 1, 1e-9);
    EXPECT_NEAR(highlight.color.green, 215 / 255.0, 1e-6);
    // Centred on the anchor.
    EXPECT_NEAR(text.Left(), -text.Right(), 1e-9);
  }
}

TEST(AnalysisTokens, MarkupTokenBecomesTheNodeWhenItHasAFinding)
{
  Line l;
  l.house.showAnalysisMarkup = true;
  auto* markup = new graph::MarkupToken;
  l.token.connect(markup, graph::TokenLink, graph::Forward);
  l.engrave(roman("V"));
  EXPECT_EQ(l.stamp.graphics[1]->node, &l.token);
  markup->annotation.code = 357;
  modern::Stamp again;
  modern::engraveAnalysisToken(&l.token, again, l.context);
  EXPECT_EQ(again.graphics[1]->node, markup);
  l.token.disconnect(markup);
  delete markup;
}

TEST(SonorityNumbers, AboveTheTopStaffCentred)
{
  graph::Graph g;
  auto rows = fixtures::makeGrid(g, 3, 1);
  std::vector<std::unique_ptr<modern::Stamp>> stamps;
  for (auto& row : rows)
  {
    stamps.push_back(std::make_unique<modern::Stamp>(row[0]));
    row[0]->typesettingInfo = prim::CountedPointer<graph::MusicNode::TypesettingInfo>(stamps.back().get());
  }
  auto* token = new graph::AnalysisToken;
  rows[2][0]->connect(token, graph::TokenLink, graph::Forward);
  BoxFonts f;
  modern::House house;
  modern::engraveSonorityNumber(token, &f.table, house);
  EXPECT_EQ(stamps[0]->graphics.n(), 0); // unset number
  token->automaticAnalysis.setSonorityNumber(0);
  modern::engraveSonorityNumber(token, &f.table, house);
  ASSERT_EQ(stamps[0]->graphics.n(), 1);
  EXPECT_EQ(stamps[2]->graphics.n(), 0);
  const modern::StampGraphic* number = stamps[0]->graphics[0];
  const Box b = bounds(number);
  EXPECT_NEAR(b.Left(), -b.Right(), 1e-9);
  EXPECT_NEAR(number->transform.f, house.systemTopPadding - 1, 1e-6);
  EXPECT_NEAR(number->color.red, 128 / 255.0, 1e-6);
  for (auto& row : rows)
    row[0]->typesettingInfo = prim::CountedPointer<graph::MusicNode::TypesettingInfo>();
  for (auto& s : stamps)
    s.release();
}

TEST(AnalysisTokens, MissingGlyphsAndCraftedEntriesStayFinite)
{
  {
    // Without music glyphs: signs are left out; the degree shows its number.
    Line l(false);
    l.house.theoryLineDisplayStyle = 12;
    Entry e;
    e.setScaleDegree(0x43);
    l.engrave(e);
    EXPECT_EQ(texts(l.stamp).size(), 2u);
    expectFinite(l.stamp, "degree");
    for (const char* text : {"vii/o7", "N6", "Sw", "C:I=G:IV6"})
    {
      Line m(false);
      m.staff.currentKey = menc::parseKeyText("c");
      m.engrave(roman(text, "c"));
      expectFinite(m.stamp, text);
    }
  }
  std::string longText(100000, 'V');
  longText += "\xFF\xFE";
  std::string manyLines;
  for (int k = 0; k < 10000; ++k)
    manyLines += "s6\n\x01\x02";
  for (int style : {-1, 1, 2, 3, 4, 5, 7, 8, 9, 10, 12, 999})
    for (int variant = 0; variant < 5; ++variant)
    {
      Entry e;
      switch (variant)
      {
      case 0:
        e.setChordType(menc::ChordType(0xFFF, 15, 0));
        e.setScaleDegree(0x7F);
        e.setKeyTonic(200);
        e.setKeyMode(15);
        e.setTonicization(7);
        e.setKeyTonic2(63);
        e.setKeyMode2(8);
        e.setScaleDegree2(0xFFFF);
        break;
      case 1:
        e.setInterval(menc::Interval(0x1E));
        e.setPitch(-1);
        e.setOctave(4);
        break;
      case 2:
        e.setText(prim::String(longText.data(), prim::count(longText.size())));
        break;
      case 3:
        e.setChordType(menc::ChordType(menc::MajorTriad, 0, 0));
        e.setFiguredBass(prim::String(manyLines.data(), prim::count(manyLines.size())));
        break;
      default:
        e.setPitch(500);
        e.setOctave(-7);
        e.setScaleDegree(prim::uint16(-1));
        e.setChordFunction(77);
        break;
      }
      // The long text is laid out glyph by glyph into one outline, which
      // takes a while (most of all under the sanitizers): it is drawn once,
      // in the numeral style, whose reading of a raw text cuts it up the
      // most; every style draws what is left through the same text path.
      if (variant == 2 && style != 1)
        continue;
      Line l;
      l.token.style = prim::int16(style);
      l.engrave(e, variant == 2 ? 2 : 77);
      expectFinite(l.stamp, "style " + std::to_string(style) + " variant " + std::to_string(variant));
    }
}
} // namespace
