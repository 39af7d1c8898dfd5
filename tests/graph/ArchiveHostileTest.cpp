// Archives that are damaged or made to hurt: each load fails cleanly with one
// console line (or, where the damage only affects data, loads what is
// there), never reads outside its blocks, never leaks and stays bounded.
#include "ArchiveTestModel.h"
#include "ArchiveTestUtil.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

using namespace archive_test;
using namespace archive_model;

namespace
{
struct Pair
{
  juce::OwnedArray<Leaf> leaves;
  juce::OwnedArray<Shape> shapes;
  Leaf* leaf = nullptr;
  Info info;
  void serialize(Archive& a)
  {
    a.Field("leaves", leaves);
    a.Field("shapes", shapes);
    a.Field("leaf", leaf);
    a.Field("info", info);
  }
};

// A record that refers to a record of its own kind.
struct Nest
{
  std::unique_ptr<Nest> child;
  void serialize(Archive& a)
  {
    child = std::make_unique<Nest>();
    a.Field("n", *child);
  }
};

// A record that reads every field "n" as a record of its own kind.
struct Fan
{
  void serialize(Archive& a)
  {
    Fan child;
    while (a.Field("n", child))
    {
    }
  }
};

struct Texts
{
  juce::String text;
  std::unique_ptr<juce::XmlElement> xml;
  prim::StringMap map;
  void serialize(Archive& a)
  {
    a.Field("text", text);
    a.Field("xml", xml);
    a.Field("map", map);
  }
};

template <class T>
std::string failure(const Bytes& file)
{
  T target;
  std::string error;
  EXPECT_FALSE(Load(file, target, &error));
  return error;
}
} // namespace

TEST(ArchiveHostile, BrokenStructureFailsTheLoadWithItsReason)
{
  const Bytes lie = "\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x01"; // an 11-byte number
  const struct
  {
    Bytes body;
    const char* error;
  } cases[] = {
      {Body({""}, ""), "Qvm archive has no root object"},
      {Body({""}, Field("", "")), "Qvm archive has no root object"},
      {Body({""}, Root(7)), "Qvm archive is damaged: a reference names entry 7 of 1"},
      {Body({""}, Field("", I32(0))), "Qvm archive is damaged: a reference has tag 4"},
      {Body({""}, Field("", Bytes("\x05\x00", 2))), "Qvm archive is damaged: a reference is cut short"},
      {lie + Varint(0), "Qvm archive is damaged: its object table runs past the body"},
      {Varint(50) + Element(""), "Qvm archive is damaged: its object table runs past the body"},
      {Varint(3) + Varint(9) + "ab" + Varint(0), "Qvm archive is damaged: an object entry runs past the object table"},
      {Body({""}, "") + "x", "Qvm archive is damaged: bytes follow its root block"},
      {Varint(1) + Element("") + Varint(9), "Qvm archive is damaged: its root block runs past the body"},
      {Body({""}, Bytes(1, '\0') + lie), "Qvm archive is damaged: a root field runs past the root block"},
      {Body({Bytes("s16\0", 4) + lie}, Root()), "Qvm archive is damaged: a field runs past its entry"},
      {Body({Bytes("s16\0\x09", 5)}, Root()), "Qvm archive is damaged: a field runs past its entry"},
      {Body({Bytes("s16")}, Root()), "Qvm archive is damaged: a field runs past its entry"},
      {Body({Field("s16", "\x02\x01")}, Root()), "Qvm archive is damaged: a number field is cut short"},
      {Body({Field("s16", "")}, Root()), "Qvm archive is damaged: a number field is empty"},
      {Body({Field("numbers", Varint(std::uint64_t(1) << 40) + Element(I32(1)))}, Root()),
       "Qvm archive is damaged: a container's element count exceeds its block"},
      {Body({Field("numbers", lie)}, Root()), "Qvm archive is damaged: a container's element count is malformed"},
      {Body({Field("numbers", Varint(1) + Varint(5) + "ab")}, Root()),
       "Qvm archive is damaged: a container element runs past its block"},
      {Body({Field("label", "ab\xC0\xAF")}, Root()), "Qvm archive is damaged: a text field is not valid UTF-8"},
      {Body({Field("names", Varint(0) + Element("\xED\xA0\x80"))}, Root()),
       "Qvm archive is damaged: a text field is not valid UTF-8"},
      {Body({Field("favourite", Ref(0))}, Root()), "Qvm archive is damaged: a reference names a record's entry"},
      {Body({Field("favourite", Ref(1)), ""}, Root()), "Qvm archive holds an object that nothing owns"},
      {Body({Field("leaves", Varint(0) + Element(Ref(1)) + Element(Ref(1))), ""}, Root()),
       "Qvm archive is damaged: an object is owned twice"},
      {Body({Field("info", Ref(0))}, Root()), ""}, // the root record read again: allowed
  };
  for (const auto& c : cases)
  {
    Model m;
    std::string error;
    const bool ok = Load(Qvm(c.body), m, &error);
    EXPECT_EQ(ok, *c.error == 0) << Hex(c.body);
    EXPECT_EQ(error, c.error) << Hex(c.body);
  }
}

namespace
{
struct NestedLists
{
  juce::Array<juce::Array<int>> lists;
  void serialize(Archive& a) { a.Field("lists", lists); }
};

struct StringList
{
  prim::Array<prim::String> texts;
  void serialize(Archive& a) { a.Field("texts", texts); }
};

// Loads the file in a child process whose address space cannot hold the
// storage the file's counts ask for: the child's exit status, 0 when the load
// failed with the expected line, or the signal that killed it as 128 + n.
template <class T>
int loadWithLittleMemory(const Bytes& file)
{
  const pid_t pid = fork();
  if (pid == 0)
  {
    long sizeKiB = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmSize:", 0) == 0)
        sizeKiB = std::atol(line.c_str() + 7);
    const rlim_t limit = rlim_t(sizeKiB + 700 * 1024) * 1024;
    const rlimit r{limit, limit};
    setrlimit(RLIMIT_AS, &r);
    T target;
    std::string error;
    const bool ok = Load(file, target, &error);
    _exit(!ok && error == "Qvm archive needs more memory than there is" ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}
} // namespace

// A count is only checked against the bytes of its block, and each element
// it presizes (each entry of the object table) may take many more bytes in
// memory: storage that cannot be had fails the load instead of crashing it.
TEST(ArchiveHostile, ACountBeyondMemoryFailsTheLoad)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit a limited address space";
#else
  constexpr std::uint64_t count = 60000000; // 1.4 GB of storage for the nested lists
  auto file = [&](const char* field) {
    return ContainerOf(Deflate(Body({Field(field, Varint(count) + Element(Bytes(count, '\0')))}, Root()), 1));
  };
  EXPECT_EQ(loadWithLittleMemory<NestedLists>(file("lists")), 0);
  EXPECT_EQ(loadWithLittleMemory<StringList>(file("texts")), 0);
  // An object table of empty entries, one byte each.
  EXPECT_EQ(loadWithLittleMemory<NestedLists>(
                ContainerOf(Deflate(Varint(count) + Bytes(count, '\0') + Varint(Root().size()) + Root(), 1))),
            0);
#endif
}

TEST(ArchiveHostile, ReferencesAreFollowedOnlyToObjectsOfTheirClass)
{
  const Bytes circleWrapper = Field("", "Circle") + Field("", Ref(2));
  const Bytes shapes = Field("shapes", Varint(0) + Element(Ref(1)));
  // A Leaf reference to the circle's slot.
  EXPECT_EQ(failure<Pair>(Qvm(Body({shapes + Field("leaf", Ref(2)), circleWrapper, ""}, Root()))),
            "Qvm archive is damaged: a reference names an object of another class");
  // A wrapper naming "Square" for the circle's slot.
  EXPECT_EQ(failure<Pair>(Qvm(Body({Field("shapes", Varint(0) + Element(Ref(1)) + Element(Ref(3))), circleWrapper,
                                    "", Field("", "Square") + Field("", Ref(2))},
                                   Root()))),
            "Qvm archive is damaged: a reference names an object of another class");
  // A record read from an object's entry.
  EXPECT_EQ(failure<Pair>(Qvm(Body({shapes + Field("info", Ref(2)), circleWrapper, ""}, Root()))),
            "Qvm archive is damaged: a record refers to an object's entry");
  // A registered name of another registry's class, or another case: left out.
  Pair pair;
  ASSERT_TRUE(Load(Qvm(Body({Field("shapes", Varint(0) + Element(Ref(1)) + Element(Ref(2))),
                             Field("", "circle") + Field("", Ref(3)), Field("", "Leaf") + Field("", Ref(3)), ""},
                            Root())),
                   pair));
  EXPECT_EQ(pair.shapes.size(), 0);
}

TEST(ArchiveHostile, NestingAndRepeatedReferencesAreBounded)
{
  EXPECT_EQ(failure<Nest>(Qvm(Body({Field("n", Ref(0))}, Root()))), "Qvm archive is nested too deeply");

  // Each level refers 40 times to the next: 40^6 reads if followed blindly.
  std::vector<Bytes> entries;
  for (std::uint32_t level = 0; level < 7; ++level)
  {
    Bytes fields;
    for (int i = 0; i < 40 && level < 6; ++i)
      fields += Field("n", Ref(level + 1));
    entries.push_back(fields);
  }
  EXPECT_EQ(failure<Fan>(Qvm(Body(entries, Root()))), "Qvm archive refers to its entries too often");
}

TEST(ArchiveHostile, XmlThatTheParserOrItsWriterMishandlesGivesNoElement)
{
  const Bytes laughs = "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"&b;&b;\"><!ENTITY b \"&a;&a;\">]><l>&a;</l>";
  Bytes deep;
  for (int i = 0; i < 100000; ++i)
    deep += "<a>";
  // The parser loops for ever on an instruction inside an element that text
  // follows, also where a broken tag hides it from a simpler reading.
  const Bytes instructions[] = {"<a><?x?>b</a>", "<?xml version=\"1.0\"?><a><b\x01<?x y=\"1\"?>c</a>"};
  // Its reading of a hexadecimal character reference that the text's end
  // cuts off runs past the end, also inside an unknown entity whose name is
  // parsed again as markup.
  const Bytes cutReferences[] = {"<a>&#x", "<a>&#x4", "<a b=\"&#X41", "<a>&#x41;&#x", "<a>&<b>&#x4;</a>"};
  // The one-line writer dereferences a null line ending writing an element
  // that follows text and has children of its own or a long attribute list.
  const Bytes mixed[] = {"<a>t<b><c/></b></a>", "<a>t<b x=\"" + Bytes(70, 'x') + "\" y=\"2\"/></a>"};
  const Bytes cases[] = {laughs,          deep,           "not xml",       instructions[0], instructions[1],
                         cutReferences[0], cutReferences[1], cutReferences[2], cutReferences[3],
                         cutReferences[4], mixed[0],         mixed[1]};
  for (const auto& xml : cases)
  {
    Texts t;
    t.xml = juce::parseXML("<old/>");
    ASSERT_TRUE(Load(Qvm(Body({Field("xml", xml)}, Root())), t)) << xml.substr(0, 20);
    EXPECT_EQ(t.xml, nullptr) << xml.substr(0, 20);
  }
  Texts t;
  ASSERT_TRUE(Load(Qvm(Body({Field("xml", "<?xml version=\"1.0\"?><a><!-- <b> --><![CDATA[<c>]]><d/></a>")}, Root())), t));
  ASSERT_NE(t.xml, nullptr);
  EXPECT_NE(t.xml->getChildByName("d"), nullptr);
  ASSERT_TRUE(Load(Qvm(Body({Field("xml", "<a b=\"&#x41;\">&#66;&#x43;</a>")}, Root())), t));
  ASSERT_NE(t.xml, nullptr);
  EXPECT_EQ(t.xml->getStringAttribute("b"), "A");
  EXPECT_EQ(t.xml->getAllSubText(), "BC");
  // Where the parser's text would end early, at a zero byte, nothing is parsed.
  EXPECT_FALSE(archive_detail::XmlLooksSafe("<a>&#x\0;</a>", 12));
}

TEST(ArchiveHostile, TextsEndAtAZeroByteAndMapsDropAKeyWithoutValue)
{
  Texts t;
  ASSERT_TRUE(Load(Qvm(Body({Field("text", Bytes("ab\0\xFF", 4)) +
                             Field("map", Varint(0) + Element("k") + Element("v") + Element("lonely"))},
                            Root())),
                   t));
  EXPECT_EQ(t.text, "ab");
  EXPECT_EQ(t.map.n(), 1);
  EXPECT_EQ(t.map[prim::String("k")], "v");
}

// Loading a map whose keys come in descending order must not cost more than
// loading the same keys in ascending order: an insertion that shifts the
// entries one by one would make it quadratic (seconds here, against a
// fraction of a second). Both loads are timed in the same run, so a slow or
// busy machine slows both alike.
TEST(ArchiveHostile, ManyMapEntriesInReverseOrderLoadQuickly)
{
  const int n = 100000;
  Bytes ascending = Varint(0), descending = Varint(0);
  for (int i = 1; i <= n; ++i)
  {
    const Bytes up = std::to_string(1000000 + i), down = std::to_string(1000000 + n + 1 - i);
    ascending += Element(up) + Element("v" + up);
    descending += Element(down) + Element("v" + down);
  }
  const Bytes files[] = {Qvm(Body({Field("map", ascending)}, Root())), Qvm(Body({Field("map", descending)}, Root()))};
  double millis[2] = {};
  for (int k = 0; k < 2; ++k)
  {
    Texts t;
    const double start = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE(Load(files[k], t));
    millis[k] = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_EQ(t.map.n(), n);
    EXPECT_EQ(t.map[prim::String("1000001")], "v1000001");
  }
  EXPECT_LT(millis[1], 3 * millis[0] + 1000.0) << "ascending " << millis[0] << " ms, descending " << millis[1] << " ms";
}

TEST(ArchiveHostile, EveryTruncatedBodyFails)
{
  Model m;
  Fill(m);
  const Bytes body = Inflated(Save(m));
  ASSERT_FALSE(body.empty());
  for (std::size_t n = 0; n < body.size(); ++n)
  {
    Model r;
    EXPECT_FALSE(Load(Qvm(body.substr(0, n)), r)) << n;
  }
}

TEST(ArchiveHostile, BitFlipsWithARecomputedDigestNeverCrash)
{
  Model m;
  Fill(m);
  const Bytes body = Inflated(Save(m));
  int loaded = 0, failed = 0;
  for (std::size_t i = 0; i < body.size(); ++i)
    for (unsigned char mask : {0x01, 0x10, 0x80, 0xFF})
    {
      Bytes changed = body;
      changed[i] = char(changed[i] ^ mask);
      Model r;
      if (Load(Qvm(changed), r))
        ++loaded;
      else
        ++failed;
    }
  // Most damage is caught; flips inside values simply change them.
  EXPECT_GT(failed, 0);
  EXPECT_GT(loaded, 0);
}

TEST(ArchiveHostile, AFailureIsOneConsoleLine)
{
  testing::internal::CaptureStdout();
  Model m;
  EXPECT_FALSE(Load(Qvm(Body({Field("favourite", I32(3)) + Field("numbers", Varint(9))}, Root())), m));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Error: Qvm archive is damaged: a reference has tag 4"), std::string::npos) << out;
  EXPECT_EQ(out.find("Error:"), out.rfind("Error:")) << out;
  // The line ends with its line end, so what is printed next (a message of
  // the caller, a line of a script's output) starts a line of its own.
  EXPECT_EQ(out.substr(out.find("Error:")), "Error: Qvm archive is damaged: a reference has tag 4\n") << out;
}
