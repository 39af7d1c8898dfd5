/*
 * Splits a text one token per call: each call decodes whole UTF-8 characters from the caller's
 * byte position and leaves the position on the separator that ended the token, for the next call
 * to skip.
 */
#include "services/NextToken.h"

namespace
{
bool isSeparator(juce::juce_wchar c, const juce::String& separators)
{
  // Only low bytes are compared, so U+0120 counts as a space (0x20) too.
  const juce::juce_wchar low = c & 0xff;
  for (auto p = separators.getCharPointer(); !p.isEmpty();)
    if ((p.getAndAdvance() & 0xff) == low)
      return true;
  return false;
}
} // namespace

bool nextToken(const prim::String& text, prim::String& token, prim::count& position,
               const prim::String& separators)
{
  // The text is walked up to its terminator, never measured: measuring on
  // every call would make a caller's loop quadratic.
  const char* const bytes = text.utf8();
  if (position < 0)
    return false;
  prim::count start = position;
  while (bytes[start] != 0)
  {
    juce::CharPointer_UTF8 p(bytes + start);
    const char* before = p.getAddress();
    if (!isSeparator(p.getAndAdvance(), separators))
      break;
    start += p.getAddress() - before;
  }
  if (bytes[start] == 0)
    return false;
  prim::count end = start;
  while (bytes[end] != 0)
  {
    juce::CharPointer_UTF8 p(bytes + end);
    const char* before = p.getAddress();
    if (isSeparator(p.getAndAdvance(), separators))
      break;
    end += p.getAddress() - before;
  }
  token = prim::String(bytes + start, end - start);
  // With the separators " ,", the text "a, b" moves the position from 0 to 1, then to 4.
  position = end;
  return true;
}
