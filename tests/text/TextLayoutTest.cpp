/*
 * Checks how text becomes words, lines and glyph positions, using small hand-made typefaces whose
 * widths can be added up by hand. Characters are typeset into words, a width is set, lines are
 * broken against it, and getSize is called before positions are read. The lay helpers run these
 * steps and return the layout with its size, and the tests compare its arrays of words, widths and
 * lines with expected values. The tests for cut words, missing typefaces and painting drive a
 * layout directly.
 */
#include "text/TextLayout.h"
#include "tests/support/RecordingPainter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Hand-made typefaces: at 72 points one em is one inch, so the advances
// below are the widths the layout measures.
struct Table
{
  // The font refers to both faces by address, so a Table must stay where it was built and outlive
  // the layouts that use it.
  lumo::Typeface regular, italic;
  lumo::Font font;

  Table()
  {
    regular.height = 1.25;
    italic.height = 1.5;
    // Apart from x and y, the advances are exact in binary, so their sums are too and the tests
    // can compare doubles with EXPECT_EQ.
    const std::pair<int, double> advances[] = {{'a', 0.25}, {'-', 0.125}, {'b', 0.25},  {' ', 0.125},
                                               {'c', 0.25}, {'x', 0.1},   {'y', 0.1},   {'A', 0.5},
                                               {'V', 0.5},  {0x4E2D, 1},  {0x6587, 1},  {0x3002, 0.5},
                                               {0xFF0C, 0.5}};
    for (const auto& entry : advances)
      add(regular, entry.first, entry.second);
    // Only the italic face has 'i'; only it kerns 'A' 'V' differently.
    add(italic, 'i', 0.2);
    // 'A' gets two entries, so a search for 'V' must not stop at the one for 'x'. "AV" then
    // measures 0.5 + 0.5 - 0.125 = 0.875.
    for (lumo::Glyph* glyph : regular.glyphs)
      if (glyph->codePoint == 'A')
      {
        glyph->kerning.Add() = {'x', 0.5};
        glyph->kerning.Add() = {'V', -0.125};
      }
    // Entries at the same index belong together: key 0 stands for the regular face, key 1 for the
    // italic one.
    font.styles.Add() = 0;
    font.typefaces.Add() = &regular;
    font.styles.Add() = 1;
    font.typefaces.Add() = &italic;
  }

  static void add(lumo::Typeface& face, int code, double advance)
  {
    auto* glyph = new lumo::Glyph;
    glyph->codePoint = code;
    glyph->advance = advance;
    glyph->AddBox(prim::planar::Box(0, 0, advance, 0.5), true);
    face.glyphs.Add() = glyph;
    // Glyphs are appended in the order given, not by code point, so the face must not count as
    // sorted.
    face.sorted = false;
  }
};

// Rebuilds the text from the codes the layout stored, so a character dropped while typesetting is
// missing here too.
std::string utf8(const TextLayout::Word& word)
{
  juce::String text;
  for (const TextCharacter& c : word.characters)
    text += juce::String::charToString(juce::juce_wchar(c.code));
  return text.toStdString();
}

// The words joined with '|'.
std::string words(const TextLayout& layout)
{
  std::string joined;
  for (const TextLayout::Word& word : layout.getWords())
    joined += (joined.empty() ? "" : "|") + utf8(word);
  return joined;
}

// Copies into a standard vector, which the test macros can compare with an expected list and print
// on failure.
template <class T>
std::vector<T> values(const prim::Array<T>& array)
{
  return std::vector<T>(array.begin(), array.end());
}

struct Laid
{
  std::unique_ptr<TextLayout> layout;
  prim::planar::Vector size;
};

// Lays out ready-made characters, so a test can change the size or style of single ones first. The
// width has to be set before breakLines, which breaks against it, and getSize comes last because
// it needs the lines. The layout is built on the table's font, so the table must outlive the
// result.
Laid lay(Table& table, const prim::Array<TextCharacter>& characters, double width, prim::int64 justification = 0,
         double tabStop = 0.5)
{
  Laid laid;
  laid.layout = std::make_unique<TextLayout>(&table.font, 0, 72.0, 0.0, lumo::Color(), justification, tabStop);
  laid.layout->typesetCharacters(characters);
  laid.layout->setWidth(width);
  laid.layout->breakLines();
  laid.size = laid.layout->getSize();
  return laid;
}

Laid lay(Table& table, const char* text, double width, prim::int64 justification = 0, double tabStop = 0.5)
{
  // This layout only turns text into characters of style 0 at 72 points and is never broken into
  // lines. The text is decoded explicitly as UTF-8 because some cases hold CJK characters.
  TextLayout maker(&table.font, 0, 72.0, 0.0, lumo::Color(), 0, tabStop);
  prim::Array<TextCharacter> characters;
  maker.makeCharacters(prim::String(juce::CharPointer_UTF8(text)), characters);
  return lay(table, characters, width, justification, tabStop);
}
} // namespace

TEST(TextLayout, WordsLinesAndWidths)
{
  struct Case
  {
    const char* what;
    const char* text;
    double width;
    std::string words;
    std::vector<prim::int64> lineFirstWords;
    std::vector<double> wordWidths;
  };
  // In the first case "a-" and "b" need 0.375 + 0.25 = 0.625, more than 0.6, and so do "b", the
  // space and "c", which makes three lines. After "abc\n" the second line starts at word 2
  // although there are only two words, and the widths get an extra 0 for that empty line. The last
  // case splits its literals because the 'a' after the escape would be read as another hex digit.
  const Case cases[] = {
      {"break after a hyphen: narrower than a-b, the line breaks between the first two words (and b c is too wide)",
       "a-b c", 0.6, "a-|b| |c", {0, 1, 3},
       {0.375, 0.25, 0.125, 0.25}},
      {"the same text fits a wide line", "a-b c", 10, "a-|b| |c", {0}, {0.375, 0.25, 0.125, 0.25}},
      {"two spaces form one word; the next character starts a new one", "a  b", 10, "a|  |b", {0},
       {0.25, 0.25, 0.25}},
      {"a tab runs to the next stop", "x\ty", 10, "x|\t|y", {0}, {0.1, 0.4, 0.1}},
      {"a tab at a stop advances a full stop", "\ty", 10, "\t|y", {0}, {0.5, 0.1}},
      {"each CJK character is a word; a full stop and a comma join the one before",
       "\xE4\xB8\xAD\xE6\x96\x87\xE3\x80\x82\xEF\xBC\x8C", 10,
       "\xE4\xB8\xAD|\xE6\x96\x87\xE3\x80\x82\xEF\xBC\x8C", {0}, {1, 2}},
      {"a final line feed ends the line and leaves an empty last line", "abc\n", 10, "abc|\n", {0, 2},
       {0.75, 0, 0}},
      {"a carriage return belongs to no word", "ab\rc", 10, "abc", {0}, {0.75}},
      {"a word wider than the line overflows; the next wraps", "aaaaaaaa b", 1, "aaaaaaaa| |b", {0, 2},
       {2, 0.125, 0.25}},
      {"a missing glyph takes no space", "a\xF4\x8F\xBF\xBF" "a", 10, "a\xF4\x8F\xBF\xBF" "a", {0}, {0.5}},
  };
  Table table;
  for (const Case& c : cases)
  {
    Laid laid = lay(table, c.text, c.width);
    EXPECT_EQ(words(*laid.layout), c.words) << c.what;
    EXPECT_EQ(values(laid.layout->lineFirstWords), c.lineFirstWords) << c.what;
    EXPECT_EQ(values(laid.layout->wordWidths), c.wordWidths) << c.what;
    EXPECT_EQ(laid.layout->lineHeights.n(), prim::count(c.lineFirstWords.size())) << c.what;
    // All cases use the regular face at 72 points, so each line is 1.25 high, an empty last line
    // included.
    EXPECT_EQ(laid.size.y, 1.25 * double(c.lineFirstWords.size())) << c.what;
  }
}

// With cutting on, a word no line holds goes in pieces of as many characters
// as fill a line, each piece on a line of its own; every other word is laid
// as before.
TEST(TextLayout, WideWordsCutIntoLines)
{
  struct Case
  {
    const char* what;
    const char* text;
    double width;
    std::string words;
    std::vector<prim::int64> lineFirstWords;
    std::vector<double> wordWidths;
    std::vector<prim::int64> firsts; // each word's index in the source
  };
  // Four 'a's measure exactly 1, so a piece may fill the line to its edge: nine of them give
  // pieces of 4, 4 and 1. In "AA" each character is 0.5 wide against a line of 0.3, yet a piece
  // keeps at least one character, or cutting would never end. A width of 0 means no limit here.
  // The last list gives source indexes: a cut at width 1 moves the next piece on by 4.
  const Case cases[] = {
      {"a wide first word; the next word wraps behind its last piece", "aaaaaaaa b", 1, "aaaa|aaaa| |b",
       {0, 1, 3}, {1, 1, 0.125, 0.25}, {0, 4, 8, 9}},
      {"a wide word after a short one starts a new line", "b aaaaaaaa", 1, "b| |aaaa|aaaa", {0, 2, 3},
       {0.25, 0.125, 1, 1}, {0, 1, 2, 6}},
      {"the last piece holds what is left", "aaaaaaaaa", 1, "aaaa|aaaa|a", {0, 1, 2}, {1, 1, 0.25}, {0, 4, 8}},
      {"a character wider than the line stands alone", "AA", 0.3, "A|A", {0, 1}, {0.5, 0.5}, {0, 1}},
      {"a word that fits stays whole", "aaaa b", 1, "aaaa| |b", {0, 2}, {1, 0.125, 0.25}, {0, 4, 5}},
      {"no width cuts nothing", "aaaa", 0, "aaaa", {0}, {1}, {0}},
      {"after a line feed", "a\naaaaaa", 1, "a|\n|aaaa|aa", {0, 2, 3}, {0.25, 0, 1, 0.5}, {0, 1, 2, 6}},
  };
  Table table;
  TextLayout maker(&table.font, 0, 72.0, 0.0, lumo::Color(), 0, 0.5);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    prim::Array<TextCharacter> characters;
    maker.makeCharacters(prim::String(c.text), characters);
    TextLayout layout(&table.font, 0, 72.0, 0.0, lumo::Color(), 0, 0.5);
    // The lay helpers cannot turn cutting on, so their steps are written out here.
    layout.cutsWideWords = true;
    layout.typesetCharacters(characters);
    layout.setWidth(c.width);
    layout.breakLines();
    const prim::planar::Vector size = layout.getSize();
    EXPECT_EQ(words(layout), c.words);
    EXPECT_EQ(values(layout.lineFirstWords), c.lineFirstWords);
    EXPECT_EQ(values(layout.wordWidths), c.wordWidths);
    std::vector<prim::int64> firsts;
    for (const TextLayout::Word& word : layout.getWords())
      firsts.push_back(word.first);
    EXPECT_EQ(firsts, c.firsts);
    EXPECT_EQ(size.y, 1.25 * double(c.lineFirstWords.size()));
    // Every piece starts at its line's left edge.
    for (prim::int64 first : c.lineFirstWords)
      EXPECT_EQ(layout.getWords()[first].characters[0].position.x, 0.0);
  }

  // Laid again at a width that holds the whole word, the pieces stand side by
  // side on one line.
  prim::Array<TextCharacter> characters;
  maker.makeCharacters(prim::String("aaaaaaaa"), characters);
  TextLayout layout(&table.font, 0, 72.0, 0.0, lumo::Color(), 0, 0.5);
  layout.cutsWideWords = true;
  layout.typesetCharacters(characters);
  layout.setWidth(1);
  layout.breakLines();
  layout.getSize();
  // Clearing the lines does not rejoin the word: the two pieces cut at width 1 stay separate
  // words. Each is 1 wide, so the new line measures 2 and the second piece starts at 1.
  layout.clearLines();
  layout.setWidth(10);
  layout.breakLines();
  // The result is dropped; the call is made so that the positions can be read below.
  layout.getSize();
  EXPECT_EQ(values(layout.lineFirstWords), (std::vector<prim::int64>{0}));
  EXPECT_EQ(layout.lineWidths[0], 2.0);
  EXPECT_EQ(layout.getWords()[1].characters[0].position.x, 1.0);
}

TEST(TextLayout, FinalLineFeedLines)
{
  Table table;
  Laid laid = lay(table, "abc\n", 10);
  const TextLayout& layout = *laid.layout;
  // The first line holds both words; the second starts at the word count.
  EXPECT_EQ(values(layout.lineLastWords), (std::vector<prim::int64>{1, 1}));
  // The arrays have an extra entry for the empty line, which holds no word: its last word, 1,
  // comes before its first, 2, so a loop from first to last does nothing.
  EXPECT_EQ(values(layout.wordLines), (std::vector<prim::int64>{0, 0, 1}));
  EXPECT_EQ(layout.lineFirstWords[1], layout.getWords().n());
  EXPECT_EQ(layout.height, 2.5);
  // y grows upwards: the top line sits on the empty line below it.
  EXPECT_EQ(layout.getWords()[0].characters[1].position, prim::planar::Vector(0.25, 1.25));
}

TEST(TextLayout, Justification)
{
  Table table;
  struct Case
  {
    prim::int64 justification;
    double firstX;
  };
  // Trailing spaces hang past the edge and do not shift the line.
  // "VV VV" is 2.125 wide, leaving 0.875 of the 3.
  for (const Case& c : {Case{0, 0}, Case{1, 0.4375}, Case{2, 0.875}, Case{3, 0}})
  {
    // The four words are "VV", a space, "VV" and the two trailing spaces. Value 1 halves the free
    // 0.875, value 2 puts all of it in front, and 3 leaves this single line at the left like 0.
    Laid laid = lay(table, "VV VV  ", 3, c.justification);
    const auto& layoutWords = laid.layout->getWords();
    ASSERT_EQ(layoutWords.n(), 4);
    EXPECT_EQ(laid.layout->lineWidths[0], 2.125);
    EXPECT_EQ(layoutWords[0].characters[0].position.x, c.firstX) << c.justification;
    // The last 'V' follows a word of 1, a space of 0.125 and another 'V' of 0.5, which makes 1.625
    // whatever the shift.
    EXPECT_EQ(layoutWords[2].characters[1].position.x, layoutWords[0].characters[0].position.x + 1.625);
  }

  // A centred line of width 2 in a layout of width 3.
  Laid two = lay(table, "VVVV  ", 3, 1);
  EXPECT_EQ(two.layout->getWords()[0].characters[0].position.x, 0.5);
  // The size reports the width that was set, not the 2 the line takes up.
  EXPECT_EQ(two.size, prim::planar::Vector(3, 1.25));
}

TEST(TextLayout, KerningOnlyWithinAWordOfOneStyleAndSize)
{
  Table table;
  TextLayout maker(&table.font, 0, 72.0, 0.0, lumo::Color(), 0, 0.5);
  // Returns the characters before layout so that the cases below can alter one of them.
  auto characters = [&](const char* text) {
    prim::Array<TextCharacter> result;
    maker.makeCharacters(text, result);
    return result;
  };
  EXPECT_EQ(lay(table, characters("AV"), 10).layout->wordWidths[0], 0.875);
  // The space puts 'A' and 'V' in different words, so the first word keeps the full 0.5.
  EXPECT_EQ(lay(table, characters("A V"), 10).layout->wordWidths[0], 0.5);

  auto resized = characters("AV");
  // At twice the size 'V' is 1 wide; with 'A' that gives 1.5, and no kerning is taken off.
  resized[1].size = 144;
  EXPECT_EQ(lay(table, resized, 10).layout->wordWidths[0], 1.5);

  // Styles are compared whole, not under the style mask.
  auto restyled = characters("AV");
  // 'V' still measures 0.5, so a glyph is found for this style, but the pair is no longer kerned:
  // 1.0 instead of 0.875.
  restyled[1].style = 0x1000;
  EXPECT_EQ(lay(table, restyled, 10).layout->wordWidths[0], 1.0);

  // Each character's height is its own typeface's; the line takes the tallest.
  auto mixed = characters("ai");
  mixed[1].style = 1;
  Laid laid = lay(table, mixed, 10);
  EXPECT_EQ(laid.layout->getWords()[0].characters[1].extent, prim::planar::Vector(0.2, 1.5));
  EXPECT_EQ(laid.layout->lineHeights[0], 1.5);
}

TEST(TextLayout, EmptyTextAndUnknownStyles)
{
  Table table;
  Laid empty = lay(table, "", 4);
  // Text without words still gets one line at the height of the layout's own style, so an empty
  // text takes up room.
  EXPECT_EQ(empty.layout->getWords().n(), 0);
  EXPECT_EQ(empty.layout->lineHeights.n(), 1);
  EXPECT_EQ(empty.size, prim::planar::Vector(4, 1.25));

  // A key the table lacks takes the height of the first key-0 face.
  TextLayout unknown(&table.font, 0x700, 36.0, 4.0, lumo::Color(), 0, 0.5);
  // At 36 points an em is half an inch, so the regular height of 1.25 becomes 0.625 and the italic
  // 1.5 below becomes 0.75.
  EXPECT_EQ(unknown.lineHeight, 0.625);
  EXPECT_EQ(unknown.height, 0.625);
  TextLayout italic(&table.font, 1, 36.0, 4.0, lumo::Color(), 0, 0.5);
  EXPECT_EQ(italic.lineHeight, 0.75);

  lumo::Font noRegular;
  noRegular.styles.Add() = 1;
  noRegular.typefaces.Add() = &table.italic;
  // With no key-0 face to fall back on, the height is 0; typesetting must still work, and the size
  // keeps its width of 4.
  TextLayout none(&noRegular, 0x700, 36.0, 4.0, lumo::Color(), 0, 0.5);
  EXPECT_EQ(none.lineHeight, 0.0);
  none.typeset("ab");
  none.breakLines();
  EXPECT_EQ(none.getSize(), prim::planar::Vector(4, 0));
}

TEST(TextLayout, PaintDrawsEachGlyphAtItsPlaceAndSize)
{
  Table table;
  const lumo::Color red(255, 0, 0);
  TextLayout layout(&table.font, 0, 36.0, 10.0, red, 0, 0.5);
  // The literal is split because the 'b' would otherwise be read as part of the hex escape.
  layout.typeset("a\t\xF4\x8F\xBF\xBF" "b");
  layout.breakLines();
  layout.getSize();

  snvtest::RecordingPainter painter;
  layout.paint(painter, prim::planar::Affine::Translate(prim::Complex<double>(1, 2)));
  // One transform for the layout, two per glyph; the tab and the missing code
  // point draw nothing; every push is reverted.
  EXPECT_EQ(painter.pushes, 5);
  EXPECT_EQ(painter.reverts, 5);
  ASSERT_EQ(painter.drawn.size(), 2u);
  EXPECT_EQ(painter.drawn[0].path, table.regular.findGlyph('a'));
  EXPECT_EQ(painter.drawn[1].path, table.regular.findGlyph('b'));
  // 'b' follows 'a' (0.125 at 36 points) and the tab to the stop at 0.5.
  const prim::planar::Affine expected(0.5, 0, 0, 0.5, 1.5, 2.0);
  const prim::planar::Affine& got = painter.drawn[1].transform;
  EXPECT_EQ(std::vector<double>({got.a, got.d, got.e, got.f}),
            std::vector<double>({expected.a, expected.d, expected.e, expected.f}));
  EXPECT_EQ(painter.drawn[1].state.fillColor.red, 1.0f);
  EXPECT_EQ(painter.drawn[1].state.strokeColor.alpha, 0.0f);
  // The translation passed to paint is gone again, so the painter is left as it was found.
  EXPECT_EQ(painter.GetTransform().e, 0.0);
}
