// The node encoding: LEB128 numbers, the size and write passes, and the
// bounded read side.
#include "ArchiveTestUtil.h"
#include "graph/ArchiveNode.h"

#include <gtest/gtest.h>

using namespace archive_test;

namespace
{
Bytes written(ArchiveNode& node, bool named)
{
  juce::MemoryOutputStream out;
  node.ComputeSize(named);
  EXPECT_TRUE(node.WriteTo(out, named));
  return Bytes(static_cast<const char*>(out.getData()), out.getDataSize());
}
} // namespace

TEST(ArchiveVarint, RoundTripsAndUsesTheShortestForm)
{
  const struct
  {
    std::uint64_t value;
    const char* hex;
  } cases[] = {
      {0, "00"},
      {127, "7F"},
      {128, "80 01"},
      {300, "AC 02"},
      {~std::uint64_t(0), "FF FF FF FF FF FF FF FF FF 01"},
  };
  for (const auto& c : cases)
  {
    const Bytes b = Varint(c.value);
    EXPECT_EQ(Hex(b), c.hex) << c.value;
    EXPECT_EQ(ArchiveVarintSize(c.value), int(b.size()));
    ArchiveCursor cursor(b.data(), b.size());
    std::uint64_t back = 1;
    EXPECT_TRUE(cursor.ReadVarint(back));
    EXPECT_EQ(back, c.value);
    EXPECT_TRUE(cursor.AtEnd());
  }
}

TEST(ArchiveVarint, RejectsCutOffTooLongAndOverflowingNumbers)
{
  const Bytes bad[] = {
      "",                                                        // nothing
      "\x80",                                                    // cut off
      "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x02",                // bit 64 set
      "\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x00",            // 11 bytes
      "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01",    // 13 bytes
  };
  for (const auto& b : bad)
  {
    ArchiveCursor cursor(b.data(), b.size());
    std::uint64_t value = 0;
    EXPECT_FALSE(cursor.ReadVarint(value)) << Hex(b);
  }
}

TEST(ArchiveNode, SizeAndWritePassesEncodeNamesLengthsAndChildren)
{
  // The root field "" holding a reference: 00 05 05 and the index.
  ArchiveNode rootField("");
  rootField.Append("\x05\x00\x00\x00\x00", 5);
  EXPECT_EQ(rootField.ComputeSize(true), 7u);
  juce::MemoryOutputStream out;
  EXPECT_TRUE(rootField.WriteTo(out, true));
  EXPECT_EQ(Hex(Bytes(static_cast<const char*>(out.getData()), out.getDataSize())), "00 05 05 00 00 00 00");

  // An empty string field: its name, its 0 byte and the length 00.
  ArchiveNode text("s");
  EXPECT_EQ(Hex(written(text, true)), "73 00 00");

  // Unnamed children come before named ones whatever the order they were
  // added in; a container's count goes in front of its payload.
  ArchiveNode parent;
  parent.AddNamedChild("b").Append("\x01", 1);
  parent.AddUnnamedChild().Append("\x02", 1);
  EXPECT_EQ(parent.PrefixLength(3), 1u);
  EXPECT_EQ(Hex(written(parent, false)), "07 03 01 02 62 00 01 01");
}

TEST(ArchiveNode, LongPayloadsTakeMultiByteLengths)
{
  ArchiveNode node("x");
  const Bytes payload(200, 'a');
  node.Append(payload.data(), payload.size());
  const Bytes bytes = written(node, true);
  EXPECT_EQ(Hex(bytes.substr(0, 4)), "78 00 C8 01");
  EXPECT_EQ(bytes.size(), 2 + 2 + 200u);
}

TEST(ArchiveNode, AFailedWriteStillReleasesTheTree)
{
  // A stream that accepts nothing.
  struct Refusing : juce::OutputStream
  {
    void flush() override {}
    bool setPosition(juce::int64) override { return false; }
    juce::int64 getPosition() override { return 0; }
    bool write(const void*, size_t) override { return false; }
  } refusing;
  ArchiveNode top;
  for (int i = 0; i < 3; ++i)
    top.AddUnnamedChild().AddNamedChild("f").Append("x", 1);
  top.ComputeSize(false);
  EXPECT_FALSE(top.WriteTo(refusing, false));
  EXPECT_EQ(top.NumUnnamedChildren(), 0u);
  EXPECT_TRUE(top.GetPayload().empty());
}

TEST(ArchiveReadNode, ParsesWithinItsBlockOnly)
{
  const Bytes good = Field("ab", "xyz") + Element("");
  ArchiveCursor c(good.data(), good.size());
  ArchiveReadNode named, unnamed;
  ASSERT_TRUE(named.Parse(c, true));
  EXPECT_EQ(named.GetName(), "ab");
  EXPECT_EQ(named.GetLength(), 3u);
  ASSERT_TRUE(unnamed.Parse(c, false));
  EXPECT_TRUE(unnamed.IsEmpty());
  EXPECT_TRUE(c.AtEnd());

  const Bytes bad[] = {
      Bytes("ab"),                   // a name without its 0 byte
      Bytes("ab\0", 3),              // no length
      Bytes("ab\0\x05xyz", 7),       // a length past the block
      Bytes("a\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01", 13), // an 11-byte length
  };
  for (const auto& b : bad)
  {
    ArchiveCursor cursor(b.data(), b.size());
    ArchiveReadNode node;
    EXPECT_FALSE(node.Parse(cursor, true)) << Hex(b);
  }
}
