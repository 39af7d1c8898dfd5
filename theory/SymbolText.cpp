/*
 * Turns short typed fragments into integer codes, with a reserved value for text that does not
 * fit. The functions keep no state and build on each other: a tonic is split into its first byte
 * and the rest, read as letter and accidental, while a key takes its own tonic and passes a suffix
 * without a hyphen to the mode reader. A failed read is an ordinary integer too, so callers must
 * test it before packing it into a larger code.
 */
#include "theory/SymbolText.h"

#include "tonal/KeyCode.h"
#include "tonal/Note.h"
#include "theory/TextMatch.h"

namespace menc
{
int parseLetter(TypedText text) noexcept
{
  // Byte 0 of an empty view must not be read, so the size is tested first; this also turns away
  // multi-byte UTF-8 characters.
  if (text.bytes.size() != 1)
    return -1;
  switch (text.bytes[0])
  {
    case 'C': case 'c': return 0;
    case 'D': case 'd': return 1;
    case 'E': case 'e': return 2;
    case 'F': case 'f': return 3;
    case 'G': case 'g': return 4;
    case 'A': case 'a': return 5;
    case 'B': case 'b': return 6;
    case '*': return 7;
    default: return -1;
  }
}

int parseAccidental(TypedText text) noexcept
{
  const std::string_view t = text.bytes;
  if (t == "s" || t == "#" || equalsIgnoringCase(t, "Sharp"))
    return Sharp;
  if (t == "f" || t == "b" || equalsIgnoringCase(t, "Flat"))
    return Flat;
  if (t == "n" || equalsIgnoringCase(t, "Natural"))
    return Natural;
  if (t == "ss" || t == "##" || equalsIgnoringCase(t, "DoubleSharp"))
    return DoubleSharp;
  if (t == "ff" || t == "bb" || equalsIgnoringCase(t, "DoubleFlat"))
    return DoubleFlat;
  if (t == "*")
    return UnspecifiedAccidental;
  return -1;
}

int parseTonic(TypedText text) noexcept
{
  const std::string_view t = text.bytes;
  if (t.empty())
    return -1;
  if (t == "*")
    return AnySpelling;
  const int letter = parseLetter(t.substr(0, 1));
  if (letter == -1)
    return -1;
  if (t.size() == 1)
    return makeSpellingIndex(letter, Natural);
  // Everything after the first byte must form one accidental: "Bb" gives letter 6 and Flat, "Bbm"
  // fails. The wildcard stands only for a whole tonic, so "C*" is refused.
  const int accidental = parseAccidental(t.substr(1));
  if (accidental == -1 || accidental == UnspecifiedAccidental)
    return -1;
  return makeSpellingIndex(letter, accidental);
}

int parseMode(TypedText text) noexcept
{
  const std::string_view t = text.bytes;
  // The exact tests must precede the prefix loop, where "m" would match "major" first. The empty
  // text is a prefix of every word, so it has to leave before the loop as well.
  if (t == "M")
    return KeyCode::Ionian;
  if (t == "m")
    return KeyCode::Aeolian;
  if (t.empty())
    return KeyCode::NoMode;
  static const struct
  {
    const char* name;
    int mode;
  } names[] = {{"major", 1}, {"minor", 6}, {"dorian", 2}, {"phrygian", 3},
               {"lydian", 4}, {"mixolydian", 5}, {"locrian", 7}};
  for (const auto& n : names)
    if (isPrefixIgnoringCase(t, n.name))
      return n.mode;
  return KeyCode::NoMode;
}

std::int16_t parseKeyText(TypedText text) noexcept
{
  const std::string_view t = text.bytes;
  if (t.empty())
    return KeyCode::NoKey;
  const char first = t[0];
  int mode;
  // The letter's case sets only the default mode; a written suffix replaces it, so "cM" is major.
  if (first >= 'A' && first <= 'G')
    mode = KeyCode::Ionian;
  else if (first >= 'a' && first <= 'g')
    mode = KeyCode::Aeolian;
  else
    return KeyCode::NoKey;
  const int letter = parseLetter(t.substr(0, 1));

  std::size_t pos = 1;
  int accidental = Natural;
  // At most one sign is taken, ahead of any mode: "bb" is B flat minor.
  if (pos < t.size() && (t[pos] == '#' || t[pos] == 'b'))
    accidental = t[pos++] == '#' ? Sharp : Flat;

  if (pos < t.size())
  {
    if (t[pos] == '-')
    {
      static const struct
      {
        const char* name;
        int mode;
      } names[] = {{"major", 1}, {"minor", 6},      {"dorian", 2},  {"phrygian", 3}, {"lydian", 4},
                   {"mixolydian", 5}, {"locrian", 7}, {"ionian", 1}, {"aeolian", 6}};
      const std::string_view rest = t.substr(pos + 1);
      mode = KeyCode::NoMode;
      // After a hyphen the whole name must match, so "C-dor" names no key although "Cdor" is
      // dorian.
      for (const auto& n : names)
        if (equalsIgnoringCase(rest, n.name))
        {
          mode = n.mode;
          break;
        }
      if (mode == KeyCode::NoMode)
        return KeyCode::NoKey;
    }
    else
      mode = parseMode(t.substr(pos));
  }
  return KeyCode::fromTonic(makeSpellingIndex(letter, accidental), mode);
}

int parseDigit(TypedText text) noexcept
{
  const std::string_view t = text.bytes;
  return t.size() == 1 && t[0] >= '0' && t[0] <= '9' ? t[0] - '0' : -1;
}

int parseIntervalQuality(TypedText text) noexcept
{
  const std::string_view t = text.bytes;
  // Repeated marks: n times 'o' or 'd' (either case) is diminished n - 1
  // steps further, n times '+' or 'A' (either case) augmented.
  auto repeated = [t](char mark, char letter) {
    bool allMarks = true;
    bool allLetters = true;
    for (char c : t)
    {
      allMarks = allMarks && c == mark;
      allLetters = allLetters && lowerAscii(c) == letter;
    }
    return allMarks || allLetters;
  };
  if (equalsIgnoringCase(t, "p"))
    return 6;
  if (t == "M")
    return 7;
  if (t == "m")
    return 5;
  // The empty text must stop here: both flags in repeated stay true over no characters, so it
  // would come out as 5. The limit of five marks keeps the results below within 0..12.
  if (t.empty() || t.size() > 5)
    return 15;
  const int n = int(t.size());
  if (repeated('o', 'd'))
    return 5 - n; // "o" 4 .. "ooooo" 0
  if (repeated('+', 'a'))
    return 7 + n; // "+" 8 .. "+++++" 12
  return 15;
}

bool isIntervalQualityCompatible(int quality, int simpleNumber) noexcept
{
  if (simpleNumber == 0 || quality == 15)
    return true;
  switch (quality)
  {
    case 6: return simpleNumber == 1 || simpleNumber == 4 || simpleNumber == 5 || simpleNumber == 8;
    case 7:
    case 5: return simpleNumber == 2 || simpleNumber == 3 || simpleNumber == 6 || simpleNumber == 7;
    // With double accidentals as the limit, the diminished fifth B to F can shrink by four more
    // semitones (B## to Fbb), five steps in all; the fourth F to B widens likewise for 12.
    case 0: return simpleNumber == 5;
    case 12: return simpleNumber == 4;
    default: return (quality >= 1 && quality <= 4) || (quality >= 8 && quality <= 11);
  }
}

// Wider than parseAccidental, which does not read a single upper-case S, F or N. Upper-case B does
// not pass here either.
bool isAccidentalCharacter(int character) noexcept
{
  switch (character)
  {
    case 'S': case 's': case '#': case 'F': case 'f': case 'b': case 'N': case 'n': return true;
    default: return false;
  }
}
} // namespace menc
