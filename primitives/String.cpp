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
// Well-formed UTF-8

namespace
{
inline const char* orEmpty(const char* s) { return s ? s : ""; }
inline count byteLength(const char* s) { return s ? count(std::strlen(s)) : 0; }

// The byte count of the well-formed sequence that starts with the byte
// p[0] >= 0x80, 0 when there is none (the well-formed sequences of Unicode,
// table 3-7). Only the available bytes are read, and a byte is read only when
// all before it belong to the sequence, so a zero byte stops the check.
inline int sequenceLength(const uint8* p, count available) noexcept
{
  const uint8 lead = p[0];
  if (lead < 0xC2) // a continuation byte, or the lead of an overlong pair
    return 0;
  if (lead < 0xE0)
    return available >= 2 && (p[1] & 0xC0) == 0x80 ? 2 : 0;
  if (lead < 0xF0)
  {
    // E0 needs A0..BF next (shorter forms are overlong), ED needs 80..9F
    // (above them lie the surrogates).
    const uint8 low = lead == 0xE0 ? 0xA0 : 0x80;
    const uint8 high = lead == 0xED ? 0x9F : 0xBF;
    return available >= 3 && p[1] >= low && p[1] <= high && (p[2] & 0xC0) == 0x80 ? 3 : 0;
  }
  if (lead < 0xF5)
  {
    // F0 needs 90..BF next (shorter forms are overlong), F4 needs 80..8F
    // (above them lies everything past U+10FFFF).
    const uint8 low = lead == 0xF0 ? 0x90 : 0x80;
    const uint8 high = lead == 0xF4 ? 0x8F : 0xBF;
    return available >= 4 && p[1] >= low && p[1] <= high && (p[2] & 0xC0) == 0x80 && (p[3] & 0xC0) == 0x80 ? 4
                                                                                                            : 0;
  }
  return 0;
}

// The number of leading bytes among the n at s that are well-formed UTF-8
// without a zero byte: n when all are.
inline count wellFormedPrefix(const char* s, count n) noexcept
{
  const uint8* p = reinterpret_cast<const uint8*>(s);
  count i = 0;
  for (;;)
  {
    // Eight bytes at a time while they are ASCII and not zero: subtracting 1
    // from each byte sets a top bit only where a byte was zero (or lent to
    // one that was), and or-ing the word itself adds the bytes >= 0x80.
    for (; n - i >= 8; i += 8)
    {
      uint64 word;
      std::memcpy(&word, p + i, 8);
      if (((word - 0x0101010101010101ull) | word) & 0x8080808080808080ull)
        break;
    }
    // Then byte by byte up to the next byte that is zero or not ASCII.
    while (i < n && uint8(p[i] - 1) < 0x7F)
      ++i;
    if (i == n || p[i] == 0)
      return i;
    const int k = sequenceLength(p + i, n - i);
    if (k == 0)
      return i;
    i += k;
  }
}

// The bytes of a text, made well-formed: the given bytes themselves when they
// are (the usual case, which copies nothing), otherwise a repaired copy.
//
// A byte that belongs to no well-formed sequence is taken as Latin-1 rather
// than replaced by U+FFFD: the mapping keeps one character per byte, so it
// loses nothing (two different damaged names, say keys read from a damaged
// archive, never become the same text, and the bytes can be recovered), and
// text written by older 8-bit tools (a Latin-1 file name or title) reads as
// it was meant. The repaired text is at most twice as long.
class WellFormed
{
public:
  WellFormed(const char* s, count n)
  {
    if (s == nullptr || n <= 0)
      return;
    const count valid = wellFormedPrefix(s, n);
    if (valid == n || s[valid] == 0)
    {
      bytes = s;
      size = valid;
    }
    else
      repair(s, n, valid);
  }
  explicit WellFormed(const char* s) : WellFormed(s, byteLength(s)) {}
  WellFormed(const WellFormed&) = delete;
  WellFormed& operator=(const WellFormed&) = delete;

  const char* bytes = "";
  count size = 0; // without the terminator

  juce::String text() const
  {
    return juce::String(juce::CharPointer_UTF8(bytes), juce::CharPointer_UTF8(bytes + size));
  }

private:
  // Out of line: well-formed text, the usual case, never comes here.
  [[gnu::noinline, gnu::cold]] void repair(const char* s, count n, count valid)
  {
    // The text ends at a zero byte, which may come long before n (in a binary
    // file, say).
    if (const void* zero = std::memchr(s + valid, 0, size_t(n - valid)))
      n = static_cast<const char*>(zero) - s;
    repaired.reserve(size_t(n + n / 4));
    repaired.append(s, size_t(valid));
    for (count i = valid; i < n;)
    {
      // s[i] starts no well-formed sequence.
      const uint8 c = uint8(s[i++]);
      repaired += char(0xC0 | (c >> 6));
      repaired += char(0x80 | (c & 0x3F));
      const count k = wellFormedPrefix(s + i, n - i);
      repaired.append(s + i, size_t(k));
      i += k;
    }
    bytes = repaired.data();
    size = count(repaired.size());
  }

  std::string repaired;
};
} // namespace

juce::String TextFromUTF8(const void* bytes, count n) { return WellFormed(static_cast<const char*>(bytes), n).text(); }

juce::String TextFromUTF8(const char* text) { return WellFormed(text).text(); }

juce::String TextFromUTF8(const juce::String& text)
{
  // Counted with strlen: the framework's byte count decodes the characters,
  // and an overlong zero in broken text would end it early.
  const char* s = text.toRawUTF8();
  const count n = count(std::strlen(s));
  if (wellFormedPrefix(s, n) == n)
    return text;
  return WellFormed(s, n).text();
}

bool IsWellFormedUTF8(const void* bytes, count n)
{
  const char* s = static_cast<const char*>(bytes);
  if (s == nullptr)
    return n <= 0;
  for (count i = 0; i < n; ++i)
  {
    i += wellFormedPrefix(s + i, n - i);
    if (i < n && s[i] != 0)
      return false;
  }
  return true;
}

//------------------------------------------------------------------------------
// String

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

String::String(const char* t) : text(TextFromUTF8(t)), endByte(-1) {}

String::String(const juce::String& t) : text(TextFromUTF8(t)), endByte(-1) {}

String::String(juce::CharPointer_UTF8 t) : text(TextFromUTF8(t.getAddress())), endByte(-1) {}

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
  text = TextFromUTF8(t);
  textReplaced();
  return *this;
}

String& String::operator=(const juce::String& t)
{
  text = TextFromUTF8(t);
  textReplaced();
  return *this;
}

String& String::Append(const void* bytes, count n)
{
  const WellFormed wellFormed(static_cast<const char*>(bytes), n);
  const char* run = wellFormed.bytes;
  n = wellFormed.size;
  if (n == 0)
    return *this;

  if (endByte < 0)
    endByte = count(std::strlen(text.toRawUTF8()));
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
String& String::operator<<(const juce::String& t)
{
  const char* bytes = t.toRawUTF8();
  return Append(bytes, byteLength(bytes));
}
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
    text = TextFromUTF8(t) + text;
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
  return std::strlen(text.toRawUTF8()) >= n && std::memcmp(text.toRawUTF8(), prefix, n) == 0;
}

bool String::EndsWith(const char* suffix) const
{
  if (suffix == nullptr || *suffix == 0)
    return false;
  const size_t n = std::strlen(suffix);
  const size_t total = std::strlen(text.toRawUTF8());
  return total >= n && std::memcmp(text.toRawUTF8() + (total - n), suffix, n) == 0;
}

count String::Replace(const char* search, const char* replacement)
{
  // UTF-8 is self-synchronising, so a byte match of well-formed UTF-8 is a
  // match of whole characters; one left-to-right pass gives the same result as
  // re-searching from the end of each inserted replacement.
  const WellFormed find(search);
  if (find.size == 0)
    return 0;
  const char* source = text.toRawUTF8();
  const char* hit = std::strstr(source, find.bytes);
  if (hit == nullptr)
    return 0;
  const WellFormed insert(replacement);
  juce::MemoryOutputStream out;
  count replaced = 0;
  const char* from = source;
  for (; hit != nullptr; hit = std::strstr(from, find.bytes))
  {
    out.write(from, size_t(hit - from));
    out.write(insert.bytes, size_t(insert.size));
    from = hit + find.size;
    ++replaced;
  }
  out.write(from, std::strlen(from));
  text = juce::String(juce::CharPointer_UTF8(static_cast<const char*>(out.getData())),
                      juce::CharPointer_UTF8(static_cast<const char*>(out.getData()) + out.getDataSize()));
  textReplaced();
  return replaced;
}

String String::OfWellFormed(juce::String t)
{
  String r;
  r.text = std::move(t);
  r.textReplaced();
  return r;
}

String String::Substring(count first, count last) const
{
  if (first < 0 || last < first || last >= length())
    return String();
  return OfWellFormed(text.substring(int(first), int(last + 1)));
}

String String::ToLower() const { return OfWellFormed(text.toLowerCase()); }

String operator+(const String& a, const String& b)
{
  String r = String::OfWellFormed(a.text);
  return r << b;
}

String operator+(const String& a, const char* b)
{
  String r = String::OfWellFormed(a.text);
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
