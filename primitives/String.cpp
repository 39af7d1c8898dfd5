#include "primitives/String.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace prim
{
//------------------------------------------------------------------------------
// NumberText

namespace
{
// Beyond 2^53 the scaled product has lost digits of its own, so the digits
// come from the exact decimal expansion of the value (which has fewer than 40
// fractional digits at this magnitude), rounded half up at the given place.
// Writes the digits of the rounded, scaled integer and returns their number.
int exactScaledDigits(double magnitude, int places, char* digits)
{
  char exact[128];
  std::snprintf(exact, sizeof exact, "%.40f", magnitude);
  const char* point = std::strchr(exact, '.');
  int n = 0;
  digits[n++] = '0'; // room for a carry
  for (const char* c = exact; c < point; ++c)
    digits[n++] = *c;
  for (int i = 1; i <= places; ++i)
    digits[n++] = point[i];
  if (point[places + 1] >= '5')
    for (int i = n - 1; i >= 0; --i)
    {
      if (digits[i] != '9')
      {
        ++digits[i];
        break;
      }
      digits[i] = '0';
    }
  int skip = 0;
  while (skip < n - 1 && digits[skip] == '0')
    ++skip;
  std::memmove(digits, digits + skip, size_t(n - skip));
  return n - skip;
}
} // namespace

NumberText::NumberText(double value, int64 places) noexcept
{
  static const double scale[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
  if (places >= 1 && places <= 6 && value > -1e20 && value < 1e20)
  {
    // v = the integer part of 10^places * |value| + 0.5, in double arithmetic
    // so that a value lying exactly on a half rounds up.
    const double scaled = scale[places] * std::fabs(value) + 0.5;
    char digits[80];
    int n;
    if (scaled < 9007199254740992.0) // 2^53: the double product is exact enough
      n = int(std::to_chars(digits, digits + sizeof digits, uint64(std::floor(scaled))).ptr - digits);
    else
      n = exactScaledDigits(std::fabs(value), int(places), digits);
    char* out = buffer;
    if (value < 0)
      *out++ = '-';
    const int p = int(places);
    if (n <= p)
    {
      // At least one digit before the point.
      *out++ = '0';
      *out++ = '.';
      for (int pad = p - n; pad > 0; --pad)
        *out++ = '0';
      std::memcpy(out, digits, size_t(n));
      out += n;
    }
    else
    {
      std::memcpy(out, digits, size_t(n - p));
      out += n - p;
      *out++ = '.';
      std::memcpy(out, digits + (n - p), size_t(p));
      out += p;
    }
    *out = 0;
    length = out - buffer;
    return;
  }
  // General notation, as a standard stream writes it with that precision.
  const int significant = places <= 0 ? 6 : int(places > 40 ? 40 : places);
  const int n = std::snprintf(buffer, sizeof buffer, "%.*g", significant, value);
  length = n < 0 ? 0 : (n >= int(sizeof buffer) ? count(sizeof buffer) - 1 : n);
  buffer[length] = 0;
}

void NumberText::formatSigned(int64 value) noexcept
{
  auto r = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
  *r.ptr = 0;
  length = r.ptr - buffer;
}

void NumberText::formatUnsigned(uint64 value) noexcept
{
  auto r = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
  *r.ptr = 0;
  length = r.ptr - buffer;
}

//------------------------------------------------------------------------------
// String

namespace
{
inline const char* orEmpty(const char* s) { return s ? s : ""; }
inline count byteLength(const char* s) { return s ? count(std::strlen(s)) : 0; }
} // namespace

String::String() noexcept = default;

String::String(const String& other)
    : precision(other.precision), text(other.text), endByte(other.endByte)
{
}

String::String(String&& other) noexcept
    : precision(other.precision), text(std::move(other.text)), endByte(other.endByte), reserved(other.reserved)
{
  other.textReplaced();
}

String::String(const char* t) : text(juce::CharPointer_UTF8(orEmpty(t))), endByte(-1) {}

String::String(const juce::String& t) : text(t), endByte(-1) {}

String::String(juce::CharPointer_UTF8 t) : endByte(-1)
{
  if (t.getAddress() != nullptr)
    text = juce::String(t);
}

String::String(const void* bytes, count n) { String::Append(bytes, n); }

String::String(int value) { String::operator<<(value); }
String::String(short value) { String::operator<<(int(value)); }
String::String(int64 value) { String::operator<<(value); }
String::String(bool value) { String::operator<<(value ? "True" : "False"); }
String::String(double value)
{
  NumberText t(value, 1);
  String::Append(t.c_str(), t.size());
}

String::~String() = default;

String& String::operator=(const String& other)
{
  if (this != &other)
  {
    text = other.text;
    precision = other.precision;
    textReplaced();
  }
  return *this;
}

String& String::operator=(String&& other) noexcept
{
  if (this != &other)
  {
    text = std::move(other.text);
    precision = other.precision;
    endByte = other.endByte;
    reserved = other.reserved;
    other.text = juce::String();
    other.textReplaced();
  }
  return *this;
}

String& String::operator=(const char* t)
{
  text = juce::String(juce::CharPointer_UTF8(orEmpty(t)));
  textReplaced();
  return *this;
}

String& String::operator=(const juce::String& t)
{
  text = t;
  textReplaced();
  return *this;
}

String& String::Append(const void* bytes, count n)
{
  if (bytes == nullptr || n <= 0)
    return *this;
  const char* run = static_cast<const char*>(bytes);
  if (const void* zero = std::memchr(run, 0, size_t(n)))
    n = static_cast<const char*>(zero) - run;
  if (n == 0)
    return *this;

  if (endByte < 0)
    endByte = count(text.getNumBytesAsUTF8());
  const char* old = text.toRawUTF8();
  juce::HeapBlock<char> selfCopy;
  if (run >= old && run <= old + endByte)
  {
    // Appending part of itself: the buffer may move below.
    selfCopy.malloc(size_t(n));
    std::memcpy(selfCopy.get(), run, size_t(n));
    run = selfCopy.get();
  }
  const count needed = endByte + n;
  if (needed > reserved)
    reserved = std::max<count>({needed, 2 * endByte, 32});
  // Makes the buffer unique to this string and at least reserved bytes long
  // (a no-op when it already is), so writing past the terminator is safe.
  text.preallocateBytes(size_t(reserved));
  char* dest = text.getCharPointer().getAddress();
  std::memcpy(dest + endByte, run, size_t(n));
  dest[needed] = 0;
  endByte = needed;
  return *this;
}

String& String::operator<<(const char* t) { return Append(t, byteLength(t)); }
String& String::operator<<(const juce::String& t) { return Append(t.toRawUTF8(), count(t.getNumBytesAsUTF8())); }
String& String::operator<<(const String& t) { return *this << t.text; }
String& String::operator<<(juce::CharPointer_UTF8 t) { return *this << t.getAddress(); }
String& String::operator<<(char c) { return Append(&c, 1); }

String& String::operator<<(int value)
{
  NumberText t(value);
  return Append(t.c_str(), t.size());
}

String& String::operator<<(int64 value)
{
  NumberText t(value);
  return Append(t.c_str(), t.size());
}

String& String::operator<<(double value)
{
  NumberText t(value, precision);
  return Append(t.c_str(), t.size());
}

void String::operator+=(const char* t) { *this << t; }

String& String::operator++(int) { return Append("\n", 1); }

String& String::Prepend(const char* t)
{
  if (t != nullptr && *t != 0)
  {
    text = juce::String(juce::CharPointer_UTF8(t)) + text;
    textReplaced();
  }
  return *this;
}

count String::length() const { return count(text.length()); }

uint8 String::charAt(int index) const
{
  if (index < 0 || index >= text.length())
    return 0;
  return uint8(uint32(text[index]) & 0xffu);
}

bool String::equals(const char* other) const { return std::strcmp(text.toRawUTF8(), orEmpty(other)) == 0; }

bool String::Contains(const char* search) const
{
  if (search == nullptr || *search == 0)
    return true;
  return std::strstr(text.toRawUTF8(), search) != nullptr;
}

bool String::StartsWith(const char* prefix) const
{
  if (prefix == nullptr || *prefix == 0)
    return false;
  const size_t n = std::strlen(prefix);
  return text.getNumBytesAsUTF8() >= n && std::memcmp(text.toRawUTF8(), prefix, n) == 0;
}

bool String::EndsWith(const char* suffix) const
{
  if (suffix == nullptr || *suffix == 0)
    return false;
  const size_t n = std::strlen(suffix);
  const size_t total = text.getNumBytesAsUTF8();
  return total >= n && std::memcmp(text.toRawUTF8() + (total - n), suffix, n) == 0;
}

count String::Replace(const char* search, const char* replacement)
{
  // UTF-8 is self-synchronising, so a byte match of valid UTF-8 is a match of
  // whole characters; one left-to-right pass gives the same result as
  // re-searching from the end of each inserted replacement.
  if (search == nullptr || *search == 0)
    return 0;
  const char* source = text.toRawUTF8();
  const char* hit = std::strstr(source, search);
  if (hit == nullptr)
    return 0;
  const size_t searchBytes = std::strlen(search);
  const size_t replacementBytes = std::strlen(orEmpty(replacement));
  juce::MemoryOutputStream out;
  count replaced = 0;
  const char* from = source;
  for (; hit != nullptr; hit = std::strstr(from, search))
  {
    out.write(from, size_t(hit - from));
    out.write(orEmpty(replacement), replacementBytes);
    from = hit + searchBytes;
    ++replaced;
  }
  out.write(from, std::strlen(from));
  text = juce::String::fromUTF8(static_cast<const char*>(out.getData()), int(out.getDataSize()));
  textReplaced();
  return replaced;
}

String String::Substring(count first, count last) const
{
  if (first < 0 || last < first || last >= length())
    return String();
  return String(text.substring(int(first), int(last + 1)));
}

String String::ToLower() const { return String(text.toLowerCase()); }

String operator+(const String& a, const String& b)
{
  String r(a.text);
  return r << b;
}

String operator+(const String& a, const char* b)
{
  String r(a.text);
  return r << b;
}

String operator+(const char* a, const String& b)
{
  String r(a);
  return r << b;
}

//------------------------------------------------------------------------------
// Console channels

namespace
{
// Bytes written by the console channels (standard output and standard error)
// since the process started: "untouched" is decided from this, not from the
// streams' positions, which are unknown on a pipe or terminal.
std::atomic<int64> channelBytesWritten{0};

void writeChannel(std::FILE* stream, const void* bytes, count n)
{
  if (bytes == nullptr || n <= 0)
    return;
  const char* run = static_cast<const char*>(bytes);
  if (const void* zero = std::memchr(run, 0, size_t(n)))
    n = static_cast<const char*>(zero) - run;
  if (n == 0)
    return;
  std::fwrite(run, 1, size_t(n), stream);
  std::fflush(stream);
  channelBytesWritten.fetch_add(n, std::memory_order_relaxed);
}
} // namespace

Console console;

String& Console::Append(const void* bytes, count n)
{
  writeChannel(stdout, bytes, n);
  return *this;
}

bool Console::IsUntouched()
{
  static const int64 atFirstCall = channelBytesWritten.load();
  return channelBytesWritten.load() == atFirstCall;
}

void Console::Prompt(const String& message)
{
  Line(message);
  char c;
  std::cin >> c;
}

String& Error::Append(const void* bytes, count n)
{
  String::Append(bytes, n);
  writeChannel(stderr, bytes, n);
  return *this;
}
} // namespace prim
