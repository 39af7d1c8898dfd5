#pragma once
// Typesets styled characters into words and lines of a fixed width and draws
// them with a painter. Lengths are inches, y up; a point is 1/72 inch.
//
// Calling order: construct; typesetCharacters (or typeset); setWidth;
// breakLines; getSize; then paint as often as needed. After a change of width
// alone: clearLines, setWidth, breakLines, getSize.
#include "text/TextCharacter.h"
#include "primitives/Array.h"
#include "primitives/Painter.h"
#include "primitives/String.h"
#include "primitives/Typeface.h"

#include <functional>

class TextLayout
{
public:
  // One unbreakable run of characters (copies of the source characters).
  struct Word
  {
    prim::Array<TextCharacter> characters;
    // Index in the source array of the first character.
    prim::int64 first = 0;

    prim::count size() const { return characters.n(); }
  };

  // Justification: 0 left, 1 centre, 2 right, 3 full (laid out as left, since
  // no line is ever marked for stretching).
  TextLayout(lumo::Font* font, prim::int32 style, double pointSize, double width, lumo::Color colour,
             prim::int64 justification, double tabStop);

  // One character per code point of the text, in the layout's style, size
  // and colour, replacing the array's contents.
  // The height of an empty line for the layout's key and size; a key the
  // font lacks takes the regular text face's height.
  void updateLineHeight();
  void makeCharacters(const prim::String& text, prim::Array<TextCharacter>& characters) const;
  void typeset(const prim::String& text);
  // Builds the words of the characters; the lines are cleared.
  void typesetCharacters(const prim::Array<TextCharacter>& characters);
  void clearLines();
  void setWidth(double newWidth) { width = newWidth; }
  // Measures the words and breaks them into lines; once per clearLines.
  void breakLines();
  // Places every character at its origin in the layout; once per breakLines.
  // Returns (width, height).
  prim::planar::Vector getSize();
  // Draws the placed glyphs through the transform.
  void paint(lumo::Painter& painter, const prim::planar::Affine& transform) const;
  // Draws, at the painter's current transform, the placed glyphs whose height
  // in the layout `shows` accepts: a region holding one page's share of a text
  // cut over pages draws only its own lines.
  void paintWhere(lumo::Painter& painter, const std::function<bool(double y)>& shows) const;
  // As paintWhere, visiting only the words of the lines whose height lies
  // between low and high: the words run from the top line down, so they are
  // found by halving, and a region showing one page of a long text does not
  // walk the whole text. Once per getSize.
  void paintBetween(lumo::Painter& painter, double low, double high,
                    const std::function<bool(double y)>& shows) const;

  const prim::Array<Word>& getWords() const { return words; }

  lumo::Font* font;
  prim::int32 style;
  double pointSize;
  // The height of an empty line.
  double lineHeight = 0;
  double width;
  lumo::Color colour;
  prim::int64 justification;
  double tabStop;
  // A word wider than the line is cut into pieces that each fill a line;
  // otherwise it stands alone on its line and runs past its end.
  bool cutsWideWords = false;
  // The sum of the line heights after breakLines.
  double height = 0;
  prim::Array<Word> words;

  // Per word (one more when the last word is a line break).
  prim::Array<prim::int64> wordLines;
  prim::Array<double> wordWidths;
  // Per line; line 0 is the top line.
  prim::Array<double> lineWidths;
  prim::Array<double> lineHeights;
  prim::Array<prim::int64> lineFirstWords;
  prim::Array<prim::int64> lineLastWords;
  prim::Array<prim::byte> lineFlags;

private:
  // Measures a word's characters; returns its width, and its tallest line
  // height in lineHeightOut.
  double measureWord(Word& word, double& lineHeightOut);
  void openLine(prim::int64 firstWord, prim::int64 lastWord);
};

// A word is its character array (a pointer and a count) and an index: the
// layout's word array may move it by its bytes.
template <>
struct prim::IsRelocatable<TextLayout::Word> : std::true_type
{
};
