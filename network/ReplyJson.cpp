#include "network/ReplyJson.h"

#include <limits>

namespace
{
// True when the text stays within the parser's safe bounds: nesting depth
// and the digits of each number outside strings.
bool withinBounds(const juce::String& text)
{
  int depth = 0;
  bool inString = false;
  // The framework reads strings in either quote, each ended by its own.
  juce::juce_wchar quote = 0;
  bool escaped = false;
  int digits = 0;
  bool inNumber = false;
  // The significant digits of the number's exponent; -1 before its "e".
  int exponentDigits = -1;
  for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
  {
    const juce::juce_wchar c = *p;
    if (inString)
    {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == quote)
        inString = false;
      continue;
    }
    if (c >= '0' && c <= '9')
    {
      if (!inNumber)
      {
        inNumber = true;
        digits = 0;
        exponentDigits = -1;
      }
      // The framework reads the exponent into an int, skipping its leading
      // zeros.
      if (exponentDigits >= 0 && (exponentDigits > 0 || c != '0') &&
          ++exponentDigits > replyjson::maxExponentDigits)
        return false;
      // Only the leading run counts: the fraction and exponent are read as a
      // double.
      if (digits >= 0 && ++digits > replyjson::maxIntegerDigits)
        return false;
      continue;
    }
    if (inNumber && (c == '.' || c == 'e' || c == 'E'))
    {
      digits = -1; // the rest of the number is not an integer run
      if (c != '.')
        exponentDigits = 0;
    }
    else if (!(inNumber && (c == '+' || c == '-') && digits < 0))
      inNumber = false;
    if (c == '"' || c == '\'')
    {
      inString = true;
      quote = c;
    }
    else if (c == '[' || c == '{')
    {
      if (++depth > replyjson::maxDepth)
        return false;
    }
    else if (c == ']' || c == '}')
      --depth;
  }
  return true;
}
} // namespace

juce::var replyjson::parse(const juce::String& text)
{
  // A byte-order mark that a server's script writes before its reply is not
  // part of the text: the framework's parser would refuse the whole reply.
  const juce::String body = text.startsWithChar(0xfeff) ? text.substring(1) : text;
  if (!withinBounds(body))
    return {};
  juce::var result;
  if (juce::JSON::parse(body, result).failed())
    return {};
  return result;
}

int replyjson::codeValue(const juce::var& code)
{
  const juce::String text = code.toString().trimStart();
  auto p = text.getCharPointer();
  bool negative = false;
  if (*p == '-' || *p == '+')
  {
    negative = *p == '-';
    ++p;
  }
  juce::int64 value = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
  {
    value = value * 10 + int(*p - '0');
    if (value > juce::int64(std::numeric_limits<int>::max()) + 1)
      break; // clamped below; the remaining digits cannot bring it back
  }
  if (negative)
    value = -value;
  return int(juce::jlimit<juce::int64>(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value));
}

bool replyjson::isVoid(const juce::var& value)
{
  if (value.isVoid() || value.isUndefined())
    return true;
  if (value.isString())
    return value.toString().isEmpty();
  if (value.isBool())
    return !bool(value);
  if (value.isInt() || value.isInt64() || value.isDouble())
    return double(value) == 0.0;
  return false;
}
