#include "theory/ParserText.h"

#include "theory/TextMatch.h"
#include "tonal/TheoryText.h"

#include <cstring>

namespace menc
{
namespace
{
// The UTF-8 length of a no-break space at p (U+00A0, the figure space
// U+2007 and the narrow U+202F), 0 when there is none. Keyboards type it
// with Option or AltGr and the space bar, and pasted text brings it; it
// looks like any blank.
std::size_t noBreakSpaceAt(const char* p)
{
  if (p[0] == '\xC2' && p[1] == '\xA0')
    return 2;
  if (p[0] == '\xE2' && p[1] == '\x80' && (p[2] == '\x87' || p[2] == '\xAF'))
    return 3;
  return 0;
}
} // namespace

std::string withoutBlanks(const prim::String& text)
{
  const char* bytes = text.utf8();
  std::string out;
  out.reserve(std::strlen(bytes));
  for (const char* p = bytes; *p != 0;)
  {
    if (*p == ' ' || *p == '\t' || *p == '\n')
      ++p;
    else if (const std::size_t n = noBreakSpaceAt(p); n != 0)
      p += n;
    else
      out += *p++;
  }
  return out;
}

std::string bytesOf(const prim::String& text)
{
  return std::string(text.utf8());
}

namespace
{
// Every abbreviation begins with "ge", "gr", "fr", "it" or "sw" (in any
// case) and the half-diminished mark is "/o": most numerals hold none of
// these pairs and need no rewriting.
bool holdsAbbreviation(std::string_view text)
{
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
  {
    const char a = lowerAscii(text[i]);
    const char b = lowerAscii(text[i + 1]);
    if ((a == 'g' && (b == 'e' || b == 'r')) || (a == 'f' && b == 'r') || (a == 'i' && b == 't') ||
        (a == 's' && b == 'w') || (text[i] == '/' && text[i + 1] == 'o'))
      return true;
  }
  return false;
}

bool isAscii(char c)
{
  return static_cast<unsigned char>(c) < 0x80;
}
} // namespace

void normalizeRoman(std::string& text)
{
  if (!holdsAbbreviation(text))
    return;
  // Abbreviations are ASCII, so each run of ASCII characters is rewritten on
  // its own and every other byte is kept as it is: the framework's string
  // never sees a byte that is not ASCII, valid UTF-8 or not.
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();)
  {
    std::size_t end = i;
    while (end < text.size() && isAscii(text[end]) == isAscii(text[i]))
      ++end;
    const std::string_view run = std::string_view(text).substr(i, end - i);
    if (isAscii(text[i]) && holdsAbbreviation(run))
    {
      prim::String ascii(run.data(), prim::count(run.size()));
      normalizeRomanText(ascii);
      out += ascii.utf8();
    }
    else
      out += run;
    i = end;
  }
  text = std::move(out);
}

namespace
{
struct Mark
{
  std::string_view written;
  std::string_view replacement;
};
} // namespace

void rewriteAccidentalSigns(std::string& text)
{
  // UTF-8 of the music flat and sharp signs.
  static const Mark signs[] = {{"\xE2\x99\xAD", "b"}, {"\xE2\x99\xAF", "#"}};
  for (const Mark& sign : signs)
    for (std::size_t at = text.find(sign.written); at != std::string::npos;
         at = text.find(sign.written, at + sign.replacement.size()))
      text.replace(at, sign.written.size(), sign.replacement);
}

void rewriteRaisedDigits(std::string& text)
{
  // A figure pasted from a text that sets it as a superscript or subscript
  // ("V⁶₅", "C₄"): the ASCII digit of each raised or lowered one.
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();)
  {
    const auto b0 = static_cast<unsigned char>(text[i]);
    const auto b1 = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
    const auto b2 = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0u;
    if (b0 == 0xC2 && (b1 == 0xB2 || b1 == 0xB3 || b1 == 0xB9)) // ² ³ ¹
    {
      out += b1 == 0xB9 ? '1' : char('2' + (b1 - 0xB2));
      i += 2;
    }
    else if (b0 == 0xE2 && b1 == 0x81 && (b2 == 0xB0 || (b2 >= 0xB4 && b2 <= 0xB9))) // ⁰ ⁴-⁹
    {
      out += char('0' + (b2 - 0xB0));
      i += 3;
    }
    else if (b0 == 0xE2 && b1 == 0x81 && b2 == 0xBA) // ⁺, set with the sixth of "It⁺⁶"
    {
      out += '+';
      i += 3;
    }
    else if (b0 == 0xE2 && b1 == 0x82 && b2 >= 0x80 && b2 <= 0x89) // ₀-₉
    {
      out += char('0' + (b2 - 0x80));
      i += 3;
    }
    else
      out += text[i++];
  }
  text = std::move(out);
}

void rewriteWrittenMarks(std::string& text)
{
  rewriteAccidentalSigns(text);
  rewriteRaisedDigits(text);
  // UTF-8 of the degree sign and the masculine ordinal (diminished), and of
  // the slashed o in both cases, the diameter sign and the empty-set sign,
  // which symbol pickers offer for it (half-diminished).
  static const Mark marks[] = {{"\xC2\xB0", "o"},  {"\xC2\xBA", "o"},       {"\xC3\xB8", "/o"},
                               {"\xC3\x98", "/o"}, {"\xE2\x8C\x80", "/o"}, {"\xE2\x88\x85", "/o"}};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();)
  {
    const std::string_view rest = std::string_view(text).substr(i);
    bool replaced = false;
    for (const Mark& m : marks)
      if (rest.substr(0, m.written.size()) == m.written)
      {
        out += m.replacement;
        i += m.written.size();
        replaced = true;
        break;
      }
    if (replaced)
      continue;
    // A slash between two digits stacks figures; an applied chord's target
    // never begins with a digit.
    if (text[i] == '/' && i > 0 && isDecimalDigit(text[i - 1]) && i + 1 < text.size() &&
        isDecimalDigit(text[i + 1]))
    {
      ++i;
      continue;
    }
    out += text[i++];
  }
  text = std::move(out);
}

void dropAugmentedSixthSign(std::string& text)
{
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
  {
    out += text[i];
    const char c = text[i];
    if ((c == 'J' || c == 'K' || c == 'L' || c == 'Z') && i + 2 < text.size() && text[i + 1] == '+' &&
        text[i + 2] == '6' && (i + 3 == text.size() || !isDecimalDigit(text[i + 3])))
      i += 2;
  }
  text = std::move(out);
}

std::string_view characterAt(std::string_view text, std::size_t i)
{
  if (i >= text.size())
    return {};
  std::size_t n = 1;
  if (static_cast<unsigned char>(text[i]) >= 0xC0)
    while (n < 4 && i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
      ++n;
  return text.substr(i, n);
}

void appendText(prim::String& message, std::string_view text)
{
  message.Append(text.data(), prim::count(text.size()));
}
} // namespace menc
