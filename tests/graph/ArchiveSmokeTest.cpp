/*
 * Round-trips a one-field struct through an archive held in memory.
 */
#include "graph/Archive.h"
#include <gtest/gtest.h>

namespace
{
struct Example
{
  int a = 1;
  void serialize(Archive& archive) { archive.Field("a", a); }
};
} // namespace

TEST(ArchiveSmoke, Example)
{
  juce::MemoryOutputStream out;
  Archive writer(out);
  Example e;
  ASSERT_TRUE(writer.Save(e));
  juce::MemoryInputStream in(out.getData(), out.getDataSize(), false);
  Archive reader(in);
  Example r;
  // Overwrites the default 1, so the last check passes only if Load restores the field.
  r.a = 0;
  ASSERT_TRUE(reader.Load(r));
  EXPECT_EQ(r.a, 1);
}
