/*
 * Writes chord qualities and intervals as text, and prepares and classifies the characters of
 * typed Roman numerals. On the output side a quality indexes a table whose row holds words,
 * symbols and letters, and the style picks the column; values outside a table give empty text. On
 * the input side normalizeRomanText folds abbreviations into single characters that the character
 * tests accept. Folding has to come before testing, since the "t" of "it" and the "w" of "sw"
 * belong to no accepted set.
 */
#include "tonal/TheoryText.h"

#include <cstring>
#include <string>

namespace menc
{
namespace
{
/// One entry of a text table in its three forms.
struct Forms
{
  const char* words;
  const char* symbols;
  const char* letters;

  // Extra bits do not disturb the choice: style 0x22 masks to 2 and gives symbols, while an
  // unknown form such as 5 falls back to letters.
  const char* in(int style) const
  {
    switch (textForm(style))
    {
      case WordsStyle: return words;
      case SymbolsStyle: return symbols;
      default: return letters;
    }
  }
};

const char* chordQualityCString(int quality, int style)
{
  // The blank first row keeps the index equal to the quality. The last three rows use L, K and Z,
  // the same letters normalizeRomanText puts for "it", "fr" and "sw".
  static const Forms names[] = {
      {"", "", ""},
      {"diminished", "o", "d"},
      {"minor", "m", "m"},
      {"major", "M", "M"},
      {"augmented", "+", "A"},
      {"Italian", "L", "L"},
      {"French", "K", "K"},
      {"Swiss", "Z", "Z"},
  };
  // The wildcard quality has no row of its own and reads the same in every form.
  if (quality == 15)
    return "*";
  return quality >= 1 && quality <= 7 ? names[quality].in(style) : "";
}

const char* intervalQualityCString(int quality, int style)
{
  // Here 0 is a real quality, the narrowest one; perfect sits in the middle at 6, with minor at 5
  // and major at 7.
  static const Forms names[] = {
      {"quintuply-diminished", "ooooo", "ddddd"},
      {"quadruply-diminished", "oooo", "dddd"},
      {"triply-diminished", "ooo", "ddd"},
      {"doubly-diminished", "oo", "dd"},
      {"diminished", "o", "d"},
      {"minor", "m", "m"},
      {"perfect", "P", "P"},
      {"major", "M", "M"},
      {"augmented", "+", "A"},
      {"doubly-augmented", "++", "AA"},
      {"triply-augmented", "+++", "AAA"},
      {"quadruply-augmented", "++++", "AAAA"},
      {"quintuply-augmented", "+++++", "AAAAA"},
  };
  return quality >= 0 && quality <= 12 ? names[quality].in(style) : "";
}

const char* intervalNumberWord(int number)
{
  static const char* const words[] = {"",      "unison", "second",  "third", "fourth",
                                      "fifth", "sixth",  "seventh", "octave"};
  return number >= 0 && number <= 8 ? words[number] : "";
}

bool inSet(int character, const char* set, bool allowWildcards)
{
  if (allowWildcards && character == '*')
    return true;
  // Only single bytes can match; a zero byte would match the terminator.
  return character > 0 && character < 128 && std::strchr(set, character) != nullptr;
}
} // namespace

prim::String chordQualityText(int quality, int style) { return prim::String(chordQualityCString(quality, style)); }

prim::String intervalQualityText(int quality, int style)
{
  return prim::String(intervalQualityCString(quality, style));
}

prim::String intervalNumberText(int number, int style)
{
  // Number 0 gives no text in any form, so a digit 0 is never written.
  if (number == 0)
    return prim::String();
  if (textForm(style) == WordsStyle)
    return prim::String(intervalNumberWord(number));
  return prim::String(number);
}

// A major third widened by one octave gives "M10" in letters, from 3 + 7 * 1, and "compound major
// third" in words. An invalid interval gives empty text.
prim::String intervalToText(Interval interval, int style)
{
  if (!interval.isValid())
    return prim::String();
  const int quality = interval.getQuality();
  const int number = interval.getNumber();
  const int octaves = interval.getOctaves();
  const bool words = textForm(style) == WordsStyle;

  prim::String text;
  if (octaves > 0 && words)
    text << "compound ";
  text << intervalQualityCString(quality, style);
  if (words)
    text << " " << intervalNumberWord(number);
  else if (number >= 1 && number <= 8)
    text << number + 7 * octaves; // a number without a name has no compound number
  // The direction comes last, so a plus sign at the end means ascending while one in front belongs
  // to an augmented quality: "+4+" is an ascending augmented fourth in symbols.
  if (style & ShowDirection)
  {
    if (words)
      text << (interval.isAscending() ? " up" : " down");
    else
      text << (interval.isAscending() ? "+" : "-");
  }
  return text;
}

// Folds the typed text in place: "Ger65" becomes "J65" and "vii/o7" becomes "vii|7". The slash of
// "V/V" stays, because only a slash directly before a small "o" is folded.
void normalizeRomanText(prim::String& text)
{
  // One pass over the bytes: replacing each abbreviation through the whole
  // text in turn copies the text once per occurrence, which a long typed
  // text turns into minutes. No abbreviation ends with what another begins
  // with and no replacement letter is part of one, so one pass trying them
  // in order at each place gives what replacing them one after another would.
  static const char* const abbreviations[][2] = {
      {"ger", "J"}, {"ge", "J"}, {"gr", "J"}, {"fr", "K"}, {"it", "L"}, {"sw", "Z"}};
  const std::string in = text.utf8();
  std::string out;
  out.reserve(in.size());
  auto startsHere = [&in](std::size_t at, const char* word, bool ignoreCase) {
    for (std::size_t k = 0; word[k] != 0; ++k)
    {
      // An abbreviation cut off by the end of the text is no match, and nothing past the end is
      // read.
      if (at + k >= in.size())
        return false;
      char c = in[at + k];
      // Only the ASCII capitals are lowered, so bytes of multibyte characters are compared
      // unchanged.
      if (ignoreCase && c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
      if (c != word[k])
        return false;
    }
    return true;
  };
  for (std::size_t i = 0; i < in.size();)
  {
    bool replaced = false;
    for (const auto& a : abbreviations)
      if (startsHere(i, a[0], true))
      {
        out += a[1];
        i += std::strlen(a[0]);
        replaced = true;
        break;
      }
    if (!replaced && startsHere(i, "/o", false))
    {
      out += '|';
      i += 2;
      replaced = true;
    }
    // Each pass of the loop moves on by at least one byte, here or by the length of the match, so
    // it ends.
    if (!replaced)
      out += in[i++];
  }
  text = out.c_str();
}

bool isKeyCharacter(int character, bool allowWildcards)
{
  return inSet(character, "CcDdEeFfGgAaBb#:OoRrIiJjNnPpHhYyLlMmXx", allowWildcards);
}

bool isNumeralCharacter(int character, bool allowWildcards)
{
  return inSet(character, "bIiVvNnGgFfSsJKLZCcad", allowWildcards);
}

bool isQualityCharacter(int character, bool allowWildcards) { return inSet(character, "+o|-", allowWildcards); }

// Figures run from 2 to 7; the digits 0, 1, 8 and 9 are refused.
bool isFigureCharacter(int character, bool allowWildcards) { return inSet(character, "765432", allowWildcards); }

bool isRomanNumeralCharacter(int character, bool allowWildcards)
{
  // The slash and equals sign, which introduce an applied target or a pivot's second key, are
  // accepted here and in none of the four sets. Single characters are judged, not their order, so
  // a text that passes may still be no valid numeral.
  return character == '/' || character == '=' || isKeyCharacter(character, allowWildcards) ||
         isNumeralCharacter(character, allowWildcards) || isQualityCharacter(character, allowWildcards) ||
         isFigureCharacter(character, allowWildcards);
}
} // namespace menc
