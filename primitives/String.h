#pragma once
// prim::String: the text type of the program's own code (UTF-8, held in a
// juce::String), and the console channels prim::Console / prim::Error whose
// appended text is echoed to standard output / standard error.
//
// Every appending operation funnels its UTF-8 bytes through the virtual
// Append, so a channel sees each appended run exactly once, in order.
// Assignment, Prepend and Replace are not appends.
//
// A prim::String always holds well-formed UTF-8: every way text enters it
// (constructors, assignment, Append, Prepend, Replace) passes the bytes
// through TextFromUTF8 below.
#include "primitives/Relocatable.h"
#include "primitives/Types.h"

#include <juce_core/juce_core.h>

#include <type_traits>

namespace prim
{
// The text of a number as this system writes it. Doubles with 1 to 6 places
// and a magnitude below 1e20 are written in fixed notation with exactly that
// many decimals, rounding half up on the magnitude (0.0078125 -> "0.007813")
// and keeping the sign of a negative value even when every digit is zero
// (-1e-7 -> "-0.000000"). Anything else uses general notation with that many
// significant digits (6 when places <= 0): 1e25 -> "1e+25". Integers are
// written plainly. Every number this system writes as text goes through here.
class NumberText
{
public:
  explicit NumberText(double value, int64 places = 6) noexcept;

  template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  explicit NumberText(T value) noexcept
  {
    if constexpr (std::is_signed_v<T>)
      formatSigned(static_cast<int64>(value));
    else
      formatUnsigned(static_cast<uint64>(value));
  }

  const char* c_str() const noexcept { return buffer; }
  count size() const noexcept { return length; }

private:
  void formatSigned(int64 value) noexcept;
  void formatUnsigned(uint64 value) noexcept;

  char buffer[64];
  count length = 0;
};

// The framework's string code trusts UTF-8: a lead byte that announces
// continuation bytes makes its character walkers step over them without
// looking, past the terminator and the end of the buffer, and an overlong
// encoding makes its copying constructor size the buffer too small. So bytes
// from outside (files, archives, typed or pasted text, arguments) become a
// juce::String only through these functions, which return well-formed UTF-8:
// valid input byte for byte (ASCII is checked eight bytes at a time), and
// every byte that is not part of a well-formed sequence (stray continuation
// bytes, truncated sequences, overlong forms, surrogates, code points above
// U+10FFFF, C0, C1, F5..FF) taken as the Latin-1 character of that value
// (one character per byte, so different inputs stay different texts).
// The text ends at a zero byte.
juce::String TextFromUTF8(const void* bytes, count n);
juce::String TextFromUTF8(const char* text);          // up to its terminator; null acts as empty
juce::String TextFromUTF8(const juce::String& text);  // shares the text when it is well-formed

// Whether the n bytes are well-formed UTF-8 as a whole (zero bytes count as
// characters here), for readers that refuse broken text instead.
bool IsWellFormedUTF8(const void* bytes, count n);

class String
{
public:
  // Decimal places used when a double is appended. Every constructor sets it
  // to 6 except the copy constructor, which copies it.
  int64 precision = 6;

  String() noexcept;
  String(const String& other);
  String(String&& other) noexcept;
  String(const char* text);                 // null acts as empty
  String(const juce::String& text);
  String(juce::CharPointer_UTF8 text);      // up to its terminator
  String(const void* bytes, count n);       // ends at a zero byte among them
  explicit String(int value);
  explicit String(short value);
  explicit String(int64 value);
  explicit String(bool value);              // "True" or "False"
  explicit String(double value);            // one decimal place
  virtual ~String();

  String& operator=(const String& other);   // text and precision
  String& operator=(String&& other) noexcept;
  String& operator=(const char* text);      // text only
  String& operator=(const juce::String& text);

  // Appends count bytes taken as UTF-8; a zero byte ends the run. A run is
  // made well-formed on its own (see TextFromUTF8), so it must hold whole
  // characters: a character split over two runs is taken as two broken ones.
  // Channels override it to echo what is appended.
  virtual String& Append(const void* bytes, count n);

  String& operator<<(const char* text);
  String& operator<<(const juce::String& text);
  String& operator<<(const String& text);
  String& operator<<(juce::CharPointer_UTF8 text);
  String& operator<<(char c);
  String& operator<<(int value);
  String& operator<<(int64 value);
  String& operator<<(double value);
  template <typename T,
            std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>, int> = 0>
  String& operator<<(T value)
  {
    NumberText t(value);
    return Append(t.c_str(), t.size());
  }
  // A bool would silently become 1 or 0; say String(flag) to get "True"/"False".
  String& operator<<(bool) = delete;
  void operator+=(const char* text);

  // A line feed when a line break is due (for a plain string: when it already
  // holds text), then the value as operator<< appends it.
  template <typename T>
  String& Line(const T& value)
  {
    if (LineBreakDue())
      Append("\n", 1);
    return *this << value;
  }
  String& operator++(int);                  // appends a line feed

  String& Prepend(const char* text);

  count length() const;                     // characters, not bytes
  uint8 charAt(int index) const;            // low 8 bits; 0 at and beyond the end
  bool isNotEmpty() const noexcept { return text.isNotEmpty(); }
  bool isEmpty() const noexcept { return text.isEmpty(); }
  const char* utf8() const noexcept { return text.toRawUTF8(); }
  operator const char*() const noexcept { return utf8(); }
  const juce::String& juceString() const noexcept { return text; }
  operator const juce::String&() const noexcept { return text; }

  bool equals(const char* other) const;
  bool Contains(const char* search) const;  // the empty text always occurs
  bool StartsWith(const char* prefix) const;  // false for the empty text
  bool EndsWith(const char* suffix) const;    // false for the empty text

  // Replaces every occurrence of search, left to right without overlap; the
  // inserted text is never searched again. Returns the number replaced. Both
  // texts are made well-formed first, so a match is always whole characters.
  count Replace(const char* search, const char* replacement);
  // Characters first..last inclusive; empty when the range is not inside.
  String Substring(count first, count last) const;
  String ToLower() const;

  friend bool operator==(const String& a, const String& b) { return a.text == b.text; }
  friend bool operator!=(const String& a, const String& b) { return a.text != b.text; }
  friend bool operator==(const String& a, const char* b) { return a.equals(b); }
  friend bool operator!=(const String& a, const char* b) { return !a.equals(b); }
  friend bool operator==(const char* a, const String& b) { return b.equals(a); }
  friend bool operator!=(const char* a, const String& b) { return !b.equals(a); }
  friend bool operator==(const String& a, const juce::String& b) { return a.text == b; }
  friend bool operator!=(const String& a, const juce::String& b) { return a.text != b; }

  friend String operator+(const String& a, const String& b);
  friend String operator+(const String& a, const char* b);
  friend String operator+(const char* a, const String& b);

protected:
  // Whether Line starts with a line feed.
  virtual bool LineBreakDue() const { return text.isNotEmpty(); }

private:
  // A string holding text already known to be well-formed (derived from a
  // string's own text), without checking it again.
  static String OfWellFormed(juce::String text);

  void textReplaced() noexcept
  {
    endByte = -1;
    reserved = 0;
  }

  juce::String text;
  // Byte offset of the terminator (-1: not known) and the size requested for
  // the buffer, so that repeated appends neither rescan the text nor grow it
  // one append at a time.
  count endByte = 0;
  count reserved = 0;
};

// The program's console: what is appended is written to standard output at
// once and flushed. Its text is not kept (nothing reads it back).
class Console : public String
{
public:
  Console() = default;
  String& Append(const void* bytes, count n) override;

  // True while neither console channel (standard output and standard error
  // through prim::Console and prim::Error) has written anything since the
  // first call in this process.
  static bool IsUntouched();

  // A line with the message, then waits for one non-blank character on
  // standard input and discards it.
  void Prompt(const String& message);

protected:
  bool LineBreakDue() const override { return !IsUntouched(); }
};

// An error channel: appends are kept and also written to standard error.
class Error : public String
{
public:
  Error() = default;
  String& Append(const void* bytes, count n) override;
};

extern Console console;

// A string is a vtable pointer, a juce::String (one pointer to shared text)
// and plain numbers, so arrays may move it by its bytes.
template <>
struct IsRelocatable<String> : std::true_type
{
};
} // namespace prim
