// Text from outside bytes is always well-formed UTF-8: the framework's
// string code walks past the end of its buffer otherwise. Run under
// scripts/test --asan, these cases show any read beyond a buffer.
#include "primitives/String.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

using prim::String;

namespace
{
// Whether glibc's decoder takes the bytes as UTF-8: an independent check that
// rejects overlong forms, surrogates and code points above U+10FFFF.
bool decodes(const std::string& bytes)
{
  static iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::vector<char> in(bytes.begin(), bytes.end());
  std::vector<char> out(4 * bytes.size() + 4);
  char* inPtr = in.data();
  size_t inLeft = in.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  return iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0;
}

std::string bytesOf(const juce::String& text) { return std::string(text.toRawUTF8()); }
std::string bytesOf(const String& text) { return std::string(text.utf8()); }

// Each byte outside a well-formed sequence becomes its Latin-1 character.
struct BrokenCase
{
  const char* what;
  std::string bytes;
  std::string text;
  int length; // characters
};

const std::vector<BrokenCase>& brokenCases()
{
  static const std::vector<BrokenCase> cases = {
      {"2-byte sequence cut at the end", "ab\xC3", "ab\xC3\x83", 3},
      {"3-byte sequence cut at the end", "x\xE2\x99", "x\xC3\xA2\xC2\x99", 3},
      {"4-byte sequence cut at the end", "\xF0\x9D\x84", "\xC3\xB0\xC2\x9D\xC2\x84", 3},
      {"lead byte before ASCII", "\xE2(x", "\xC3\xA2(x", 3},
      {"overlong slash", "\xC0\xAF", "\xC3\x80\xC2\xAF", 2},
      {"overlong zero", "a\xC0\x80z", "a\xC3\x80\xC2\x80z", 4},
      {"3-byte overlong", "\xE0\x80\xAF", "\xC3\xA0\xC2\x80\xC2\xAF", 3},
      {"4-byte overlong", "\xF0\x80\x80\xAF", "\xC3\xB0\xC2\x80\xC2\x80\xC2\xAF", 4},
      {"high surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80", 3},
      {"low surrogate after a letter", "\xC3\xA9\xED\xBF\xBF", "\xC3\xA9\xC3\xAD\xC2\xBF\xC2\xBF", 4},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80", 4},
      {"F5 lead", "\xF5\x80\x80\x80", "\xC3\xB5\xC2\x80\xC2\x80\xC2\x80", 4},
      {"5-byte form", "\xF8\x88\x80\x80\x80", "\xC3\xB8\xC2\x88\xC2\x80\xC2\x80\xC2\x80", 5},
      {"stray continuation bytes", "\x80I\xBF", "\xC2\x80I\xC2\xBF", 3},
      {"FF and FE", "\xFF\xFE", "\xC3\xBF\xC3\xBE", 2},
      {"Latin-1 text", "R\xE9 mineur", "R\xC3\xA9 mineur", 9},
      {"broken byte between valid ones", "\xE2\x99\xAD\xFF\xF0\x9D\x84\xAA", "\xE2\x99\xAD\xC3\xBF\xF0\x9D\x84\xAA", 3},
  };
  return cases;
}

// The bytes in a heap block of exactly their size, so that a read past the
// end is a reported error under the address sanitizer.
std::vector<char> exactBlock(const std::string& bytes) { return std::vector<char>(bytes.begin(), bytes.end()); }

// Every operation that walks the characters of the string.
void exercise(const String& s, const BrokenCase& c)
{
  const juce::String& j = s.juceString();
  EXPECT_EQ(s.length(), c.length);
  EXPECT_EQ(j.length(), c.length);
  EXPECT_EQ(j.indexOf("z"), j.indexOfChar('z'));
  EXPECT_EQ(j.lastIndexOf(juce::String::charToString(0xFFFD)), -1);
  EXPECT_TRUE(decodes(bytesOf(j.toUpperCase())));
  EXPECT_TRUE(decodes(bytesOf(j.replace("a", "b"))));
  EXPECT_TRUE(decodes(bytesOf(j.substring(1))));
  EXPECT_TRUE(decodes(bytesOf(j.trim())));
  EXPECT_EQ(j.compare(juce::String::fromUTF8(c.text.data(), int(c.text.size()))), 0);
  EXPECT_EQ(j.compareIgnoreCase(j.toUpperCase()), 0);
  EXPECT_EQ(j.compareNatural(juce::String(j)), 0);
  EXPECT_TRUE(decodes(bytesOf(s.ToLower())));
  EXPECT_EQ(bytesOf(s.Substring(0, c.length - 1)), c.text);

  String appended(s);
  appended << s << juce::String(j) << "\xC3\xA9";
  appended.Prepend("\xE2\x99\xAF");
  appended << appended;
  EXPECT_EQ(appended.length(), 2 * (1 + 3 * c.length + 1));
  EXPECT_EQ(bytesOf(s + s), c.text + c.text);
}
} // namespace

TEST(UTF8, BrokenBytesBecomeLatin1CharactersThroughEveryWayIn)
{
  for (const BrokenCase& c : brokenCases())
  {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(decodes(c.bytes));
    ASSERT_TRUE(decodes(c.text));
    const std::vector<char> block = exactBlock(c.bytes);
    const std::string terminated = c.bytes;

    String assigned;
    assigned = terminated.c_str();
    String assignedJuce;
    assignedJuce = juce::String::fromUTF8(block.data(), int(block.size()));
    String appended("");
    appended.Append(block.data(), prim::count(block.size()));
    String prepended;
    prepended.Prepend(terminated.c_str());
    String replaced("#");
    replaced.Replace("#", terminated.c_str());

    const String ways[] = {String(block.data(), prim::count(block.size())),
                           String(terminated.c_str()),
                           String(juce::CharPointer_UTF8(terminated.c_str())),
                           String(juce::String::fromUTF8(block.data(), int(block.size()))),
                           assigned,
                           assignedJuce,
                           appended,
                           prepended,
                           replaced};
    for (const String& s : ways)
    {
      EXPECT_EQ(bytesOf(s), c.text);
      exercise(s, c);
    }
    EXPECT_EQ(bytesOf(prim::TextFromUTF8(block.data(), prim::count(block.size()))), c.text);
    EXPECT_EQ(bytesOf(prim::TextFromUTF8(terminated.c_str())), c.text);
  }
}

TEST(UTF8, ReplaceTakesBrokenSearchTextAsItsRepairedCharacters)
{
  // A lone continuation byte never matches inside a character, and a Latin-1
  // byte finds the letter it stands for.
  String s("h\xC3\xA9 \xC3\xA9");
  EXPECT_EQ(s.Replace("\xA9", "x"), 0);
  EXPECT_EQ(bytesOf(s), "h\xC3\xA9 \xC3\xA9");
  EXPECT_EQ(s.Replace("\xE9", "\xFF"), 2);
  EXPECT_EQ(bytesOf(s), "h\xC3\xBF \xC3\xBF");
}

TEST(UTF8, WellFormedTextIsKeptByteForByte)
{
  const char* texts[] = {
      "",
      "plain ASCII, long enough to take the eight-byte path: 0123456789",
      "Ré mineur, Sänger, Ωμέγα, ♭ ♯ 𝄪 𝄫 ♮",
      "\xEF\xBF\xBF\xF4\x8F\xBF\xBF\xED\x9F\xBF\xEE\x80\x80", // U+FFFF, U+10FFFF, U+D7FF, U+E000
      "\xC2\x80\xDF\xBF\xE0\xA0\x80\xF0\x90\x80\x80",         // the smallest of each length
  };
  for (const char* t : texts)
  {
    SCOPED_TRACE(t);
    ASSERT_TRUE(decodes(t));
    const juce::String original = juce::String::fromUTF8(t, int(std::strlen(t)));
    EXPECT_EQ(bytesOf(String(t)), t);
    EXPECT_EQ(bytesOf(String(t, prim::count(std::strlen(t)))), t);
    EXPECT_EQ(bytesOf(prim::TextFromUTF8(t)), t);
    // Well-formed text is shared, not copied.
    EXPECT_EQ(prim::TextFromUTF8(original).toRawUTF8(), original.toRawUTF8());
    String appended("<");
    appended << t << ">";
    EXPECT_EQ(bytesOf(appended), std::string("<") + t + ">");
  }
  // The text ends at a zero byte, as it always has.
  EXPECT_EQ(bytesOf(String("ab\0\xFF", 4)), "ab");
  EXPECT_EQ(bytesOf(prim::TextFromUTF8("\xFF\0\xFF", 3)), "\xC3\xBF");
  EXPECT_EQ(bytesOf(prim::TextFromUTF8(static_cast<const char*>(nullptr))), "");
  EXPECT_EQ(bytesOf(prim::TextFromUTF8(nullptr, 5)), "");
}

TEST(UTF8, EveryShortInputComesOutWellFormedAndUnchangedWhenItWasSo)
{
  // Every one- and two-byte input, and three- and four-byte inputs over every
  // lead byte with the boundary values of the bytes after it, at the very end
  // of an exactly sized block. The check alone agrees with glibc's decoder,
  // zero bytes included.
  const unsigned char edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xF4, 0xFF};
  std::vector<std::string> inputs;
  for (int a = 0; a < 256; ++a)
  {
    inputs.push_back(std::string(1, char(a)));
    for (int b = 0; b < 256; ++b)
      inputs.push_back({char(a), char(b)});
    if (a >= 0xE0)
      for (unsigned char b : edges)
        for (unsigned char c : edges)
        {
          inputs.push_back({char(a), char(b), char(c)});
          for (unsigned char d : edges)
            inputs.push_back({char(a), char(b), char(c), char(d)});
        }
  }
  for (const std::string& in : inputs)
  {
    const std::vector<char> block = exactBlock(in);
    ASSERT_EQ(prim::IsWellFormedUTF8(block.data(), prim::count(block.size())), decodes(in))
        << juce::String::toHexString(in.data(), int(in.size()));
    const std::string out = bytesOf(String(block.data(), prim::count(block.size())));
    const std::string untilZero = in.substr(0, in.find('\0'));
    if (decodes(untilZero))
      ASSERT_EQ(out, untilZero);
    else
      ASSERT_TRUE(decodes(out)) << juce::String::toHexString(in.data(), int(in.size()));
  }
}
