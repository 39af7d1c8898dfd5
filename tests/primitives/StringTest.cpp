#include "primitives/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using prim::String;

namespace
{
struct NumberCase
{
  double value;
  int places;
  const char* text;
};

TEST(NumberText, DoublesAreWrittenWithFixedDecimalsHalfUp)
{
  const NumberCase cases[] = {
      {1.5, 6, "1.500000"},
      {0.25, 6, "0.250000"},
      {0.5, 6, "0.500000"},
      {0.0078125, 6, "0.007813"}, // exactly on a half: rounds up
      {-0.0078125, 6, "-0.007813"},
      {-1e-7, 6, "-0.000000"},    // sign kept when every digit is zero
      {0.0, 6, "0.000000"},
      {-0.0, 6, "0.000000"},
      {2.25, 1, "2.3"},
      {-2.25, 1, "-2.3"},
      {123.0, 3, "123.000"},
      {1e-6, 6, "0.000001"},
      {999999.9999995, 6, "1000000.000000"},
      // Beyond the 64-bit integer range of the scaled value, still fixed.
      {123456789012345.0, 6, "123456789012345.000000"},
      {-9.5e19, 6, "-95000000000000000000.000000"},
      {10000000000.0078125, 6, "10000000000.007813"}, // a half, rounded up there too
      {99999999999.9999995, 6, "100000000000.000000"},
      // General notation outside the fixed range or precision.
      {1e25, 6, "1e+25"},
      {-1e20, 6, "-1e+20"},
      {1234567.0, 0, "1.23457e+06"},
      {0.125, 7, "0.125"},
      {std::numeric_limits<double>::infinity(), 6, "inf"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(prim::NumberText(c.value, c.places).c_str(), c.text) << c.value << " places " << c.places;
  EXPECT_EQ(std::string(prim::NumberText(1.5).c_str()).size(), size_t(prim::NumberText(1.5).size()));
  EXPECT_NE(std::string(prim::NumberText(std::nan(""), 6).c_str()).find("nan"), std::string::npos);
}

TEST(NumberText, IntegersAreWrittenPlainly)
{
  EXPECT_STREQ(prim::NumberText(0).c_str(), "0");
  EXPECT_STREQ(prim::NumberText(-42).c_str(), "-42");
  EXPECT_STREQ(prim::NumberText(std::numeric_limits<prim::int64>::min()).c_str(), "-9223372036854775808");
  EXPECT_STREQ(prim::NumberText(std::numeric_limits<prim::uint64>::max()).c_str(), "18446744073709551615");
}

TEST(String, Constructors)
{
  EXPECT_EQ(String(), "");
  EXPECT_EQ(String(static_cast<const char*>(nullptr)), "");
  EXPECT_EQ(String("h\xC3\xA9llo"), "h\xC3\xA9llo");
  EXPECT_EQ(String(juce::String("abc")), "abc");
  EXPECT_EQ(String(juce::CharPointer_UTF8("abc")), "abc");
  EXPECT_EQ(String("ab\0cd", 5), "ab");
  EXPECT_EQ(String("abcd", 2), "ab");
  EXPECT_EQ(String(nullptr, 4), "");
  EXPECT_EQ(String(-17), "-17");
  EXPECT_EQ(String(short(-3)), "-3");
  EXPECT_EQ(String(prim::int64(1) << 40), "1099511627776");
  EXPECT_EQ(String(true), "True");
  EXPECT_EQ(String(false), "False");
  EXPECT_EQ(String(2.25), "2.3"); // one decimal place
  EXPECT_EQ(String("x").precision, 6);
}

TEST(String, PrecisionIsCopiedOnlyWithTheString)
{
  String a("x");
  a.precision = 2;
  String copy(a);
  EXPECT_EQ(copy.precision, 2);
  copy << 1.0;
  EXPECT_EQ(copy, "x1.00");

  String b;
  b = a;
  EXPECT_EQ(b.precision, 2);
  String c;
  c = "text";
  c = juce::String("other");
  EXPECT_EQ(c.precision, 6);
  a = "y"; // text only
  EXPECT_EQ(a.precision, 2);
  String other("y");
  other.precision = 3;
  EXPECT_TRUE(a == other); // precision is not compared
}

TEST(String, AppendsChainAndFormatNumbers)
{
  String s;
  s << "a" << 1 << 'c' << 0.5 << prim::int64(-7) << juce::String("j") << String("p") << static_cast<const char*>(nullptr);
  s += "e";
  s.Append("xyz", 0);
  s.Append("\0yz", 3);
  EXPECT_EQ(s, "a1c0.500000-7jpe");
  s++;
  EXPECT_TRUE(s.EndsWith("\n"));
  s << 3u << 1.0e25;
  EXPECT_TRUE(s.EndsWith("31e+25"));
}

TEST(String, LineBreaksOnlyAfterText)
{
  String s;
  s.Line("one");
  EXPECT_EQ(s, "one");
  s.Line(2);
  EXPECT_EQ(s, "one\n2");
  s << "\n";
  s.Line("x");
  EXPECT_EQ(s, "one\n2\n\nx");
}

TEST(String, AppendingNeverChangesOtherCopies)
{
  String a("x");
  String b(a);
  juce::String j = a;
  a << "y";
  String c;
  c = a;
  a << "z";
  EXPECT_EQ(a, "xyz");
  EXPECT_EQ(b, "x");
  EXPECT_EQ(j, juce::String("x"));
  EXPECT_EQ(c, "xy");

  // Appending itself, also after the buffer has grown.
  for (int i = 0; i < 5; ++i)
    a << a;
  EXPECT_EQ(a.length(), 3 * 32);
  a << a.utf8() + 90;
  EXPECT_TRUE(a.EndsWith("xyzxyzxyz"));
}

TEST(String, ManySmallAppendsKeepEveryByte)
{
  String s;
  std::string expected;
  for (int i = 0; i < 20000; ++i)
  {
    s << i << ",";
    expected += std::to_string(i) + ",";
    if (i == 777)
    {
      s.Prepend("P");
      expected = "P" + expected;
    }
  }
  EXPECT_EQ(std::string(s.utf8()), expected);
  EXPECT_EQ(s.length(), prim::count(expected.size()));
}

class RecordingString : public String
{
public:
  std::vector<std::string> runs;
  String& Append(const void* bytes, prim::count n) override
  {
    runs.emplace_back(static_cast<const char*>(bytes), size_t(n));
    return String::Append(bytes, n);
  }
};

TEST(String, EveryAppendPassesThroughAppendOnceInOrder)
{
  RecordingString r;
  r << "ab" << 5 << 'c' << 1.5 << String("s") << juce::String("j");
  r += "d";
  r.Line("e");
  r++;
  r.Prepend("p");    // not an append
  r.Replace("a", "A"); // not an append
  const std::vector<std::string> expected = {"ab", "5", "c", "1.500000", "s", "j", "d", "\n", "e", "\n"};
  EXPECT_EQ(r.runs, expected);
  EXPECT_EQ(r, "pAb5c1.500000sjd\ne\n");
}

TEST(String, Replace)
{
  struct Case
  {
    const char* text;
    const char* search;
    const char* replacement;
    const char* result;
    prim::count count;
  } cases[] = {
      {"aaa", "a", "aa", "aaaaaa", 3},
      {"aaa", "", "x", "aaa", 0},
      {"aaa", nullptr, "x", "aaa", 0},
      {"abcabc", "bc", "", "aa", 2},
      {"abcabc", "bc", nullptr, "aa", 2},
      {"aaaa", "aa", "a", "aa", 2},      // no overlap, inserted text not searched again
      {"ab", "a", "ba", "bab", 1},
      {"h\xC3\xA9h\xC3\xA9", "\xC3\xA9", "e", "hehe", 2},
      {"none", "x", "y", "none", 0},
  };
  for (const auto& c : cases)
  {
    String s(c.text);
    EXPECT_EQ(s.Replace(c.search, c.replacement), c.count) << c.text;
    EXPECT_EQ(s, c.result) << c.text;
  }
}

TEST(String, Queries)
{
  const String s("hello");
  EXPECT_TRUE(s.Contains(""));
  EXPECT_TRUE(String().Contains(""));
  EXPECT_TRUE(s.Contains(nullptr));
  EXPECT_TRUE(s.Contains("ell"));
  EXPECT_FALSE(s.Contains("elo"));
  EXPECT_FALSE(s.StartsWith(""));
  EXPECT_FALSE(s.EndsWith(""));
  EXPECT_TRUE(s.StartsWith("he"));
  EXPECT_TRUE(s.EndsWith("llo"));
  EXPECT_FALSE(s.EndsWith("hello!"));
  EXPECT_TRUE(s.equals("hello"));
  EXPECT_TRUE(s != "hell");
  EXPECT_TRUE(String() == static_cast<const char*>(nullptr));
  EXPECT_TRUE(s.isNotEmpty());
  EXPECT_FALSE(String().isNotEmpty());
  EXPECT_STREQ(static_cast<const char*>(s), "hello");
  const juce::String& j = s;
  EXPECT_EQ(j, juce::String("hello"));
  EXPECT_EQ(String("a") + "b" + String("c"), "abc");
  EXPECT_EQ("a" + String("b"), "ab");
}

TEST(String, CharactersAreCodePoints)
{
  const String accented("\xC3\xA9");       // U+00E9, two bytes
  EXPECT_EQ(accented.length(), 1);
  EXPECT_EQ(accented.charAt(0), 0xE9);
  EXPECT_EQ(String("\xC5\x91").charAt(0), 0x51); // U+0151: low 8 bits
  EXPECT_EQ(accented.charAt(1), 0);              // index length gives 0
  EXPECT_EQ(accented.charAt(7), 0);
  EXPECT_EQ(accented.charAt(-1), 0);

  const String five("a\xC3\xA9" "cde");
  EXPECT_EQ(five.Substring(0, 2), "a\xC3\xA9" "c");
  EXPECT_EQ(five.Substring(3, 4), "de");
  EXPECT_EQ(five.Substring(0, 5), "");
  EXPECT_EQ(five.Substring(-1, 2), "");
  EXPECT_EQ(five.Substring(3, 2), "");

  String mixed("AbC");
  EXPECT_EQ(mixed.ToLower(), "abc");
  EXPECT_EQ(mixed, "AbC");
}

// Runs body in a child process whose standard output and error are pipes, as
// they are under a test runner or a shell pipeline, and returns what it wrote.
//
// The console decides whether a line starts with a line feed from what the
// process wrote before, so a forked copy of this process would inherit
// whatever earlier tests printed. The child therefore starts this executable
// afresh for the current test alone, naming the pipes' write ends in an
// environment variable; there runInChild finds them and runs the body.
struct ChildOutput
{
  std::string out, err;
};

constexpr const char* childPipes = "SNV_CONSOLE_TEST_PIPES";

std::string drain(int fd)
{
  std::string s;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
    s.append(buf, size_t(n));
  close(fd);
  return s;
}

ChildOutput runInChild(const std::function<void()>& body)
{
  if (const char* pipes = std::getenv(childPipes))
  {
    int out = -1, err = -1;
    if (std::sscanf(pipes, "%d %d", &out, &err) != 2)
      _exit(2);
    std::fflush(nullptr);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    body();
    std::fflush(nullptr);
    _exit(0);
  }

  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0)
    return {};
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter =
      std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  const std::string pipesSetting =
      std::string(childPipes) + "=" + std::to_string(out[1]) + " " + std::to_string(err[1]);
  // Everything the child needs is made before the fork.
  std::vector<char*> environment;
  for (char** e = environ; *e != nullptr; ++e)
    environment.push_back(*e);
  environment.push_back(const_cast<char*>(pipesSetting.c_str()));
  environment.push_back(nullptr);
  char* arguments[] = {const_cast<char*>("primitives_tests"), const_cast<char*>(filter.c_str()), nullptr};

  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0)
  {
    // The test framework's own report in the child goes nowhere; only the
    // body writes to the pipes.
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    close(out[0]);
    close(err[0]);
    execve("/proc/self/exe", arguments, environment.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  ChildOutput r;
  r.err = drain(err[0]); // small outputs: the pipes never fill
  r.out = drain(out[0]);
  int status = -1;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  return r;
}

TEST(Console, LinesStartOnTheirOwnLineOnAPipe)
{
  const ChildOutput r = runInChild([] {
    prim::console.Line("first");
    prim::console.Line("second") << 1.5;
    prim::Error e;
    e << "oops";
    prim::console.Line("third");
    prim::console << "tail";
    prim::console++;
  });
  EXPECT_EQ(r.out, "first\nsecond1.500000\nthird" "tail\n");
  EXPECT_EQ(r.err, "oops");
}

TEST(Console, FirstLineNeverStartsWithALineFeed)
{
  const ChildOutput r = runInChild([] {
    std::printf("before\n");
    std::fflush(stdout);
    prim::console.Line("a");
  });
  EXPECT_EQ(r.out, "before\na");
}

TEST(Console, AWriteToTheErrorChannelBreaksTheConsoleLine)
{
  const ChildOutput r = runInChild([] {
    prim::console.Line("a");
    prim::Error e;
    e.Line("warning");
    prim::console.Line("b");
    if (e != "warning") // the error channel keeps its text
      prim::console << "lost";
  });
  EXPECT_EQ(r.out, "a\nb");
  EXPECT_EQ(r.err, "warning");
}

TEST(Console, ACopyIsAPlainString)
{
  const ChildOutput r = runInChild([] {
    String copy(prim::console);
    copy << "quiet";
    copy.Line("still quiet");
  });
  EXPECT_EQ(r.out, "");
}
} // namespace
