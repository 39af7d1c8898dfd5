#pragma once
// ASCII case folding for the readers of typed symbols. Bytes outside ASCII
// are compared as they are.
#include <string_view>

namespace menc
{
constexpr char lowerAscii(char c) noexcept
{
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

constexpr bool isDecimalDigit(char c) noexcept
{
  return c >= '0' && c <= '9';
}

constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b) noexcept
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i]))
      return false;
  return true;
}

// Whether the text is a prefix of the word, ignoring case.
constexpr bool isPrefixIgnoringCase(std::string_view text, std::string_view word) noexcept
{
  return text.size() <= word.size() && equalsIgnoringCase(text, word.substr(0, text.size()));
}
} // namespace menc
