#include "primitives/PainterImages.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<unsigned char> readFixture(const std::string& name)
{
  juce::MemoryBlock block;
  juce::File(SNV_TEST_DATA_DIR "/fixtures/jpeg/" + name).loadFileAsData(block);
  const auto* b = static_cast<const unsigned char*>(block.getData());
  return std::vector<unsigned char>(b, b + block.getSize());
}

// Exactly the given bytes on the heap, so that a read past the end shows
// under the address sanitizer.
prim::planar::IntVector frameSize(const std::vector<unsigned char>& bytes, size_t count)
{
  std::unique_ptr<unsigned char[]> exact(new unsigned char[count > 0 ? count : 1]);
  std::copy(bytes.begin(), bytes.begin() + std::ptrdiff_t(count), exact.get());
  return lumo::painters::JPEGImage::FrameSize(exact.get(), count);
}

struct Fixture
{
  const char* file;
  prim::int64 width, height;
};

// Sizes as ImageMagick's identify reports them (see fixtures/jpeg/make-fixtures).
const Fixture fixtures[] = {
    {"baseline.jpg", 37, 23},     {"progressive.jpg", 300, 7}, {"restart.jpg", 50, 33},
    {"arithmetic.jpg", 29, 31},   {"exif-icc.jpg", 12, 260},   {"tables-first.jpg", 37, 23},
    {"fill-bytes.jpg", 37, 23},
};
} // namespace

TEST(JPEGImage, FrameSizeOfEveryKindOfFile)
{
  for (const Fixture& f : fixtures)
  {
    SCOPED_TRACE(f.file);
    const auto bytes = readFixture(f.file);
    ASSERT_GT(bytes.size(), 100u);
    lumo::painters::JPEGImage image{ResourceId()};
    image.bytes.append(bytes.data(), bytes.size());
    const auto size = image.Size();
    EXPECT_EQ(size.x, f.width);
    EXPECT_EQ(size.y, f.height);
  }
}

TEST(JPEGImage, TruncatedFilesGiveNoSizeOrTheRightOne)
{
  // Every prefix of every file: either the frame header is in it and read,
  // or the size is (0, 0); nothing beyond the prefix is read.
  for (const Fixture& f : fixtures)
  {
    SCOPED_TRACE(f.file);
    const auto bytes = readFixture(f.file);
    for (size_t n = 0; n <= bytes.size(); ++n)
    {
      const auto size = frameSize(bytes, n);
      const bool none = size.x == 0 && size.y == 0;
      const bool right = size.x == f.width && size.y == f.height;
      ASSERT_TRUE(none || right) << n << " bytes";
      if (n < 10)
      {
        ASSERT_TRUE(none) << n << " bytes";
      }
    }
  }
}

TEST(JPEGImage, GarbageGivesNoSize)
{
  const std::vector<std::vector<unsigned char>> cases = {
      {},
      {'n', 'o', 't', ' ', 'a', ' ', 'J', 'P', 'E', 'G', ' ', 'f', 'i', 'l', 'e'},
      // A segment whose length field is 0 or 1 still moves the walk on.
      {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x00, 0xFF, 0xE1, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00},
      // A segment claiming to run far past the end.
      {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
      // Only fill bytes.
      std::vector<unsigned char>(64, 0xFF),
  };
  for (size_t i = 0; i < cases.size(); ++i)
  {
    const auto size = frameSize(cases[i], cases[i].size());
    EXPECT_EQ(size.x, 0) << i;
    EXPECT_EQ(size.y, 0) << i;
  }
  EXPECT_EQ(lumo::painters::JPEGImage::FrameSize(nullptr, 100).x, 0);
  EXPECT_EQ(lumo::painters::JPEGImage(ResourceId()).Size().x, 0);
}

TEST(JUCEImage, SizeOfTheFrameworkImage)
{
  juce::Image none, bitmap(juce::Image::ARGB, 7, 5, true);
  EXPECT_EQ(lumo::painters::JUCEImage(ResourceId(), &none).Size().x, 0);
  EXPECT_EQ(lumo::painters::JUCEImage(ResourceId(), &none).Size().y, 0);
  EXPECT_EQ(lumo::painters::JUCEImage(ResourceId(), nullptr).Size().y, 0);
  const auto size = lumo::painters::JUCEImage(ResourceId(), &bitmap).Size();
  EXPECT_EQ(size.x, 7);
  EXPECT_EQ(size.y, 5);
}
