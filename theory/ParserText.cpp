#include "theory/ParserText.h"

#include "theory/core/TheoryText.h"

#include <cstring>

namespace menc
{
std::string withoutBlanks(const prim::String& text)
{
  const char* bytes = text.utf8();
  std::string out;
  out.reserve(std::strlen(bytes));
  for (const char* p = bytes; *p != 0; ++p)
    if (*p != ' ' && *p != '\t' && *p != '\n')
      out += *p;
  return out;
}

std::string bytesOf(const prim::String& text)
{
  return std::string(text.utf8());
}

void normalizeRoman(std::string& text)
{
  // Each abbreviation holds a 'g', 'f', 't' or 's', the half-diminished
  // mark a '/': most numerals have none of them and need no rewriting.
  if (text.find_first_of("gGfFtTsS/") == std::string::npos)
    return;
  prim::String s(text.data(), prim::count(text.size()));
  normalizeRomanText(s);
  text.assign(s.utf8());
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
