/*
 * Converts exact fractions to and from text in one left-to-right scan, where a failure at any
 * point returns the empty value.
 */
#include "primitives/RationalText.h"

namespace prim
{
namespace
{
// Reads one run of decimal digits; false when there is none or it overflows.
bool readDigits(juce::String::CharPointerType& p, long& value)
{
  if (!juce::CharacterFunctions::isDigit(*p))
    return false;
  value = 0;
  while (juce::CharacterFunctions::isDigit(*p))
  {
    const long digit = long(*p - '0');
    // Digits accumulate as a positive number, so negating the result in readRational cannot
    // overflow; the least long is therefore refused, even with its minus sign.
    if (__builtin_mul_overflow(value, 10L, &value) || __builtin_add_overflow(value, digit, &value))
      return false;
    ++p;
  }
  return true;
}
} // namespace

Rational<long> readRational(const juce::String& text)
{
  auto p = text.getCharPointer();
  const bool negative = *p == '-';
  if (negative)
    ++p;
  long numerator = 0, denominator = 1;
  if (!readDigits(p, numerator))
    return {};
  if (*p == '/')
  {
    ++p;
    if (!readDigits(p, denominator))
      return {};
  }
  // Leftover text, as in "3/4x" or "1/2/3", rejects the whole input.
  if (!p.isEmpty() || denominator == 0)
    return {};
  return Rational<long>(negative ? -numerator : numerator, denominator);
}

juce::String toString(const Rational<long>& value)
{
  if (value.IsEmpty())
    return "NaN";
  juce::String text(static_cast<juce::int64>(value.Numerator()));
  if (value.Numerator() != 0 && value.Denominator() != 1)
    text << "/" << static_cast<juce::int64>(value.Denominator());
  return text;
}
} // namespace prim
