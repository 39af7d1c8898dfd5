/*
 * Splits styled characters into words, measures them with the font, fills lines from them and
 * gives each character its final origin, from which the painting methods draw. The words outlive a
 * change of width, while the line arrays and the per-word widths and line numbers are rebuilt by
 * breakLines. Those arrays are parallel and only ever appended to, so they have to be cleared
 * before lines are broken again. Positions pass through two stages in the same field: measuring
 * writes offsets inside the word, and getSize adds the word's place to them.
 */
#include "text/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr prim::int32 tab = 9, lineFeed = 10, carriageReturn = 13, space = 32;
constexpr prim::int32 fullwidthComma = 0xFF0C, ideographicFullStop = 0x3002;

// Characters that stay with the word before them.
bool neverStartsWord(prim::int32 code) { return code == fullwidthComma || code == ideographicFullStop; }

// Characters after which a line may break: tabs, hyphens, dashes, the
// fullwidth comma and every CJK character.
bool breaksAfter(prim::int32 code)
{
  // The break comes after the character, which stays with the word it ends: "re-do" becomes "re-"
  // and "do". The ideographic full stop lies inside the CJK range, but the fullwidth comma at
  // 0xFF0C does not and needs its own test.
  return code == tab || code == '-' || code == 0x2013 || code == 0x2014 || code == fullwidthComma ||
         (code >= 0x2E80 && code <= 0x9FFF);
}

bool isLineBreak(const TextLayout::Word& word) { return word.size() > 0 && word.characters[0].code == lineFeed; }
bool isTab(const TextLayout::Word& word) { return word.size() > 0 && word.characters[0].code == tab; }
// An empty word counts as spaces too, since the loop finds nothing to reject.
bool isSpace(const TextLayout::Word& word)
{
  for (const TextCharacter& c : word.characters)
    if (c.code != space)
      return false;
  return true;
}
} // namespace

TextLayout::TextLayout(lumo::Font* font, prim::int32 style, double pointSize, double width, lumo::Color colour,
                       prim::int64 justification, double tabStop)
    : font(font), style(style), pointSize(pointSize), width(width), colour(colour), justification(justification),
      tabStop(tabStop)
{
  // The height of a layout without lines is one empty line, so the line height has to be known
  // first.
  updateLineHeight();
  height = lineHeight;
}

void TextLayout::updateLineHeight()
{
  // A key the table lacks takes the regular text face's height, so that an
  // empty line of it is as high as a line of text.
  const lumo::Typeface* typeface = nullptr;
  if (font != nullptr)
  {
    typeface = font->findTypeface(style);
    if (typeface == nullptr)
      typeface = font->findTypeface(0);
  }
  // Typeface heights are scaled by the point size and turned into inches: at 12 points the factor
  // is 12 / 72, or 1/6. Without any typeface the height is 0.
  lineHeight = typeface != nullptr ? typeface->height * pointSize / 72.0 : 0.0;
}

void TextLayout::makeCharacters(const prim::String& text, prim::Array<TextCharacter>& characters) const
{
  characters.Clear();
  // Steps by code point and not by storage unit, so a character that takes several units still
  // becomes one entry.
  for (auto p = text.juceString().getCharPointer(); !p.isEmpty();)
  {
    TextCharacter& c = characters.Add();
    c = TextCharacter();
    c.code = prim::int32(p.getAndAdvance());
    c.style = style;
    c.size = pointSize;
    c.colour = colour;
  }
}

void TextLayout::typeset(const prim::String& text)
{
  prim::Array<TextCharacter> characters;
  makeCharacters(text, characters);
  typesetCharacters(characters);
}

void TextLayout::typesetCharacters(const prim::Array<TextCharacter>& characters)
{
  // The line arrays hold indexes into the words, so they are dropped together with them.
  words.Clear();
  clearLines();
  auto startWord = [this](prim::count first) {
    Word& word = words.Add();
    word.characters.Clear();
    word.first = first;
  };
  // Starting in the run when the text begins with a space keeps the leading spaces together: "  ab
  // cd" gives "  ", "ab", " " and "cd".
  bool inSpaceRun = characters.n() > 0 && characters[0].code == space;
  bool breakBefore = true;
  for (prim::count i = 0; i < characters.n(); ++i)
  {
    const TextCharacter& c = characters[i];
    // Dropping carriage returns makes a CR LF pair one line break; a carriage return alone breaks
    // nothing.
    if (c.code == carriageReturn)
      continue;
    if (c.code == lineFeed)
    {
      // A line feed opens its own word even in the middle of another, because breakLines
      // recognises a break by the first character of a word.
      startWord(i);
      words.fromEnd(0).characters.Add() = c;
      breakBefore = true;
      continue;
    }
    // A comma or full stop after a CJK character joins that character's word even though a break
    // is allowed there, so it cannot be wrapped to the start of the next line.
    if ((breakBefore || c.code == tab) && !neverStartsWord(c.code))
      startWord(i);
    // Taken after the possible startWord above. If a word has just been opened it is still empty,
    // and the branches below must not open a second one, which would leave an empty word behind.
    const bool lastWordHolds = words.n() > 0 && words.fromEnd(0).size() > 0;
    if (inSpaceRun)
    {
      if (c.code == space)
        breakBefore = false;
      else
      {
        breakBefore = breaksAfter(c.code);
        inSpaceRun = false;
        if (lastWordHolds)
          startWord(i);
      }
    }
    else if (c.code == space)
    {
      breakBefore = false;
      inSpaceRun = true;
      if (lastWordHolds)
        startWord(i);
    }
    else
      breakBefore = breaksAfter(c.code);
    // Reached when the text begins with a character that may not start a word: nothing has been
    // opened yet, and the append below needs a word.
    if (words.n() == 0)
      startWord(i);
    words.fromEnd(0).characters.Add() = c;
  }
}

void TextLayout::clearLines()
{
  wordLines.Clear();
  wordWidths.Clear();
  lineWidths.Clear();
  lineHeights.Clear();
  lineFirstWords.Clear();
  lineLastWords.Clear();
  lineFlags.Clear();
  height = lineHeight;
}

// Walks the word from x = 0 and overwrites earlier positions, which is why words already placed by
// getSize can be measured again. A character without a glyph takes no width, but it still gets a
// position, and paintBetween reads the position of a word's first character.
double TextLayout::measureWord(Word& word, double& lineHeightOut)
{
  lineHeightOut = 0;
  double x = 0;
  for (prim::count j = 0; j < word.size(); ++j)
  {
    TextCharacter& c = word.characters[j];
    c.position = prim::planar::Vector(x, 0);
    c.glyph = nullptr;
    prim::int64 index = -1;
    const lumo::Glyph* glyph = font != nullptr ? font->findGlyph(c.code, c.style, index) : nullptr;
    if (glyph == nullptr)
      continue;
    lumo::Typeface& typeface = *font->typefaces[index];
    double advance = glyph->advance;
    if (j > 0)
    {
      // A kerning pair belongs to one typeface at one size, so neighbours that differ in style or
      // size are not kerned.
      const TextCharacter& previous = word.characters[j - 1];
      if (previous.style == c.style && previous.size == c.size)
        if (const lumo::Glyph* before = typeface.findGlyph(previous.code))
          for (const lumo::Glyph::Kerning& pair : before->kerning)
            if (pair.codePoint == c.code)
            {
              advance += pair.value;
              break;
            }
    }
    const double k = c.size / 72.0;
    advance *= k;
    const double characterHeight = typeface.height * k;
    lineHeightOut = std::max(lineHeightOut, characterHeight);
    c.extent = prim::planar::Vector(advance, characterHeight);
    c.glyph = glyph;
    x += advance;
  }
  return x;
}

// Appends to all five line arrays at once to keep them equally long. The height starts at that of
// an empty line, so small text cannot make a line lower than that.
void TextLayout::openLine(prim::int64 firstWord, prim::int64 lastWord)
{
  lineHeights.Add() = lineHeight;
  lineWidths.Add() = 0;
  lineFirstWords.Add() = firstWord;
  lineLastWords.Add() = lastWord;
  lineFlags.Add() = 1;
}

void TextLayout::breakLines()
{
  prim::int64 line = 0;
  // The first line exists before any word is laid, so a layout without words still has one line
  // and its height.
  openLine(0, -1);
  height = 0;
  double x = 0;
  // Cutting words wider than the line puts the words as laid (whole words and
  // pieces) into a new sequence that replaces the old one at the end.
  const bool cutting = cutsWideWords && width > 0;
  prim::Array<Word> laid;
  prim::count at = 0;
  bool afterLineBreak = false;
  // Puts one word on the current line or on a new one. The counter at numbers the words as laid,
  // which differs from the index in words once a wide word has been cut. A line feed ends up as
  // the last word of its line, and the new line is opened only when the next word arrives.
  const auto lay = [&](Word& word, double w, double wordHeight) {
    const prim::count i = at++;
    if (afterLineBreak)
    {
      x = 0;
      openLine(i, i);
      ++line;
    }
    afterLineBreak = isLineBreak(word);
    // Blanks never wrap and do not touch lineWidths, so spaces at the end of a line are left out
    // when the line is centred or set right.
    if (isSpace(word) || isTab(word) || isLineBreak(word))
    {
      double used = w;
      if (isLineBreak(word))
        used = 0;
      else if (isTab(word))
      {
        // The distance to the next stop; a full stop from a stop itself.
        const double stops = std::fabs(x / tabStop);
        // With stops every 0.5 inch and x at 1.2 there are 2.4 stops, so the tab is 0.5 - 0.4 *
        // 0.5 = 0.3 wide and ends at 1.5. A tab stop of 0 makes the quotient infinite or not a
        // number, and the tab then has no width.
        used = std::isfinite(stops) ? tabStop - (stops - std::floor(stops)) * tabStop : 0;
      }
      x += used;
      wordWidths.Add() = used;
      wordLines.Add() = line;
      lineLastWords[line] = i;
      return;
    }
    // The test for x > 0 keeps a word wider than the line from leaving an empty line in front of
    // it.
    if (x + w > width && x > 0)
    {
      x = 0;
      openLine(i, i);
      ++line;
    }
    x += w;
    wordWidths.Add() = w;
    wordLines.Add() = line;
    lineHeights[line] = std::max(lineHeights[line], wordHeight);
    lineWidths[line] = x;
    lineLastWords[line] = i;
  };
  for (prim::count i = 0; i < words.n(); ++i)
  {
    Word& word = words[i];
    double wordHeight = 0;
    const double w = measureWord(word, wordHeight);
    if (!cutting || w <= width || isSpace(word) || isTab(word) || isLineBreak(word))
    {
      // Laying comes before the move below, because it still reads the word's characters.
      lay(word, w, wordHeight);
      if (cutting)
        laid.Add() = std::move(word);
      continue;
    }
    // A word no line holds goes in pieces, each as many characters as fill a
    // line (one at least), each on a line of its own.
    for (prim::count start = 0; start < word.size();)
    {
      // Offsets count from the start of the word, so the left edge of the piece is subtracted.
      // With characters 1 inch wide and a width of 2.5, five characters are cut into 2, 2 and 1.
      // Starting end one past start guarantees progress when even a single character is too wide.
      const double left = word.characters[start].position.x;
      prim::count end = start + 1;
      while (end < word.size() &&
             word.characters[end].position.x + word.characters[end].extent.x - left <= width)
        ++end;
      Word& piece = laid.Add();
      piece.first = word.first + start;
      piece.characters.Resize(end - start);
      for (prim::count j = start; j < end; ++j)
        piece.characters[j - start] = word.characters[j];
      double pieceHeight = 0;
      // Measured again because the copied offsets still count from the start of the whole word.
      const double pieceWidth = measureWord(piece, pieceHeight);
      lay(piece, pieceWidth, pieceHeight);
      start = end;
    }
  }
  if (cutting)
    words = std::move(laid);
  // A line feed at the end of the text is followed by an empty line. No word stands on it, so its
  // first word lies one past the end, which getSize uses to recognise it.
  if (words.n() > 0 && isLineBreak(words.fromEnd(0)))
  {
    ++line;
    wordWidths.Add() = 0;
    wordLines.Add() = line;
    openLine(words.n(), words.n() - 1);
  }
  for (double h : lineHeights)
    height += h;
}

// Works from the bottom line up, so each line lies at the sum of the heights below it: two lines
// of 0.2 get y 0 for the lower and 0.2 for the upper, and the total is 0.4. The offsets are added
// to the positions, so a second call would shift the text again.
prim::planar::Vector TextLayout::getSize()
{
  double y = 0;
  for (prim::count line = lineHeights.n() - 1; line >= 0; --line)
  {
    const prim::int64 first = lineFirstWords[line];
    // An empty line only takes up height. This covers both the line after a final line feed and a
    // layout without words.
    if (first >= words.n())
    {
      y += lineHeights[line];
      continue;
    }
    const prim::int64 last = std::min<prim::int64>(lineLastWords[line], words.n() - 1);
    // The slack is negative when a word runs past the line, and a centred or right-set line then
    // starts left of 0.
    const double slack = width - lineWidths[line];
    double x = 0, gap = 0;
    if (justification == 2)
      x = slack;
    else if (justification == 1)
      x = slack / 2;
    else if (justification == 3 && lineFlags[line] == 0 && last > first)
      gap = slack / double(last - first);
    for (prim::int64 i = first; i <= last; ++i)
    {
      for (TextCharacter& c : words[i].characters)
        c.position = prim::planar::Vector(c.position.x + x, c.position.y + y);
      x += wordWidths[i] + gap;
    }
    y += lineHeights[line];
  }
  return prim::planar::Vector(width, y);
}

void TextLayout::paint(lumo::Painter& painter, const prim::planar::Affine& transform) const
{
  painter.Transform(transform);
  paintWhere(painter, [](double) { return true; });
  painter.Revert(1);
}

namespace
{
// Draws the words from first up to but not including end. Scaling by size / 72 is the same factor
// that measuring used, so drawn glyphs fit their advances. The revert takes back the translation
// and the scale before the next character.
void drawWords(lumo::Painter& painter, const prim::Array<TextLayout::Word>& words, prim::count first,
               prim::count end, const std::function<bool(double y)>& shows)
{
  for (prim::count w = first; w < end; ++w)
    for (const TextCharacter& c : words[w].characters)
    {
      if (c.glyph == nullptr || !shows(c.position.y))
        continue;
      painter.Translate(c.position);
      painter.Scale(c.size / 72.0);
      painter.SetFill(c.colour);
      painter.Draw(*c.glyph);
      painter.Revert(2);
    }
}
} // namespace

void TextLayout::paintWhere(lumo::Painter& painter, const std::function<bool(double y)>& shows) const
{
  drawWords(painter, words, 0, words.n(), shows);
}

// The heights do not rise from one word to the next, so two halving searches find the range, with
// both bounds included. For one word on each of three lines at 0.4, 0.2 and 0, low 0.1 and high
// 0.3 give first = 1 and end = 2. The predicate is still asked for each character with a glyph.
void TextLayout::paintBetween(lumo::Painter& painter, double low, double high,
                              const std::function<bool(double y)>& shows) const
{
  // The height of a word's line; every word holds at least one character.
  const auto heightOf = [this](prim::count w) {
    return words[w].size() > 0 ? words[w].characters[0].position.y : -std::numeric_limits<double>::infinity();
  };
  // The first word not above high, then the first after it below low.
  prim::count first = 0;
  for (prim::count n = words.n(); n > 0;)
  {
    const prim::count half = n / 2;
    if (heightOf(first + half) > high)
    {
      first += half + 1;
      n -= half + 1;
    }
    else
      n = half;
  }
  prim::count end = first;
  for (prim::count n = words.n() - first; n > 0;)
  {
    const prim::count half = n / 2;
    if (heightOf(end + half) >= low)
    {
      end += half + 1;
      n -= half + 1;
    }
    else
      n = half;
  }
  drawWords(painter, words, first, end, shows);
}
