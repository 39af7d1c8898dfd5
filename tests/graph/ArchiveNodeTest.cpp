// The node encoding: LEB128 numbers, the writer, and the bounded read side.
#include "ArchiveTestUtil.h"
#include "graph/ArchiveNode.h"

#include <gtest/gtest.h>

using namespace archive_test;

namespace
{
// The body a writer makes, without its table and root lengths: the root
// block's bytes when there are no entries.
Bytes body(ArchiveWriter& writer)
{
  juce::MemoryOutputStream out;
  EXPECT_TRUE(writer.WriteBody(out));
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

TEST(ArchiveWriter, EncodesNamesLengthsAndElements)
{
  // The root field "" holding a reference: 00 05 05 and the index, after the
  // empty object table (00) and the root block's length (07).
  {
    ArchiveWriter writer;
    writer.AddField("").Append("\x05\x00\x00\x00\x00", 5);
    EXPECT_EQ(Hex(body(writer)), "00 07 00 05 05 00 00 00 00");
  }
  // An empty string field: its name, its 0 byte and the length 00.
  {
    ArchiveWriter writer;
    writer.AddField("s");
    EXPECT_EQ(Hex(body(writer)), "00 03 73 00 00");
  }
  // A container's count goes before its elements; an element may hold
  // elements of its own; the next field closes the container.
  {
    ArchiveWriter writer;
    ArchiveNode list = writer.AddField("c");
    list.AppendVarint(2);
    list.AddUnnamedChild().Append("\x01", 1);
    ArchiveNode inner = list.AddUnnamedChild();
    inner.AppendVarint(1);
    inner.AddUnnamedChild().Append("\x02", 1);
    writer.AddField("b").Append("\x03", 1);
    EXPECT_EQ(Hex(body(writer)), "00 0E 63 00 07 02 01 01 03 01 01 02 62 00 01 03");
  }
}

TEST(ArchiveWriter, LongNodesTakeMultiByteLengths)
{
  ArchiveWriter writer;
  ArchiveNode outer = writer.AddField("x");
  outer.AppendVarint(1);
  const Bytes payload(200, 'a');
  outer.AddUnnamedChild().Append(payload.data(), payload.size());
  writer.AddField("y").Append("b", 1);
  const Bytes bytes = body(writer);
  // Root length 2+2+1+2+200 + 2+1+1 = 211; x's length 1+2+200 = 203.
  EXPECT_EQ(Hex(bytes.substr(0, 9)), "00 D3 01 78 00 CB 01 01 C8");
  EXPECT_EQ(Hex(bytes.substr(9, 2)), "01 61");
  EXPECT_EQ(Hex(bytes.substr(bytes.size() - 4)), "79 00 01 62");
  EXPECT_EQ(bytes.size(), 3 + 211u);
}

TEST(ArchiveWriter, EntriesNestAndKeepTheirTableOrder)
{
  ArchiveWriter writer;
  ArchiveNode root = writer.AddField("");
  const std::uint32_t outer = writer.NewEntry();
  writer.BeginEntry(outer);
  writer.AddField("a").Append("\x01", 1);
  ArchiveNode reference = writer.AddField("r");
  const std::uint32_t inner = writer.NewEntry();
  writer.BeginEntry(inner);
  writer.AddField("i").Append("\x02", 1);
  writer.EndEntry();
  reference.Append("\x05\x01\x00\x00\x00", 5);
  writer.EndEntry();
  root.Append("\x05\x00\x00\x00\x00", 5);
  EXPECT_FALSE(writer.Misused());
  // Table: entry 0 (a, r) then entry 1 (i), each with its length; then the
  // root block.
  EXPECT_EQ(Hex(body(writer)), "12 0C 61 00 01 01 72 00 05 05 01 00 00 00 04 69 00 01 02 "
                               "07 00 05 05 00 00 00 00");
}

TEST(ArchiveWriter, WritingThroughAClosedNodeIsRefused)
{
  ArchiveWriter writer;
  ArchiveNode first = writer.AddField("a");
  writer.AddField("b");
  first.Append("x", 1); // a was closed when b started
  EXPECT_TRUE(writer.Misused());
  juce::MemoryOutputStream out;
  EXPECT_FALSE(writer.WriteBody(out));
}

TEST(ArchiveWriter, AFailedWriteReportsFalse)
{
  // A stream that accepts nothing.
  struct Refusing : juce::OutputStream
  {
    void flush() override {}
    bool setPosition(juce::int64) override { return false; }
    juce::int64 getPosition() override { return 0; }
    bool write(const void*, size_t) override { return false; }
  } refusing;
  ArchiveWriter writer;
  for (int i = 0; i < 3; ++i)
    writer.AddField("f").Append("x", 1);
  EXPECT_FALSE(writer.WriteBody(refusing));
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
