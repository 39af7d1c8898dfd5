// Importing picture files into a document's resources: one resource per
// path, the stored size and JPEG form, and files that hold no usable picture.
#include "assets/ImageResource.h"
#include "primitives/TemporaryFolder.h"

#include "tests/assets/TestImages.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Standard output is held back while f runs and handed over as one string. googletest allows one
// such capture at a time, so f must not start its own.
std::string captured(const std::function<void()>& f)
{
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

class ImageImportTest : public testing::Test
{
protected:
  // A failed write is recorded and the path is returned all the same, since the fatal ASSERT
  // macros cannot be used in a function that returns a value.
  std::string write(const std::string& name, const void* bytes, std::size_t n)
  {
    EXPECT_TRUE(folder.writeFile(name, bytes, prim::count(n)));
    return folder.path() + "/" + name;
  }
  std::string writePng(const std::string& name, int w, int h)
  {
    const juce::MemoryBlock png = pngBytes(w, h);
    return write(name, png.getData(), png.getSize());
  }

  // googletest builds a new fixture for each test, so resource counts start afresh. The folder is
  // declared first and is thus destroyed after the manager.
  prim::TemporaryFolder folder;
  ResourceManager manager{nullptr};
};

TEST_F(ImageImportTest, APathIsImportedOnceAndStoredAsALimitedJpeg)
{
  struct Case
  {
    int width, height, storedWidth, storedHeight;
  };
  // The longer side is limited to 1000 and the other follows in proportion, rounded down: 3000 x
  // 2000 gives 2000 * 1000 / 3000 = 666.
  const Case cases[] = {{800, 600, 800, 600}, {1500, 1500, 1000, 1000}, {3000, 2000, 1000, 666}, {600, 2400, 250, 1000}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    // The width alone names the file, so a new case needs a width of its own; a repeated one would
    // find the earlier resource.
    const std::string path = writePng("p" + std::to_string(c.width) + ".png", c.width, c.height);
    ImageResource* image = manager.importResource<ImageResource>(prim::String(path.c_str()));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->id, ResourceId::fromName(juce::String(path)));
    EXPECT_EQ(image->comment.juceString(), "image from p" + juce::String(c.width) + ".png");
    ASSERT_NE(image->data, nullptr);
    // The stored bytes are a JPEG whose frame has the limited size.
    const prim::planar::IntVector frame = lumo::painters::JPEGImage::FrameSize(
        static_cast<const std::uint8_t*>(image->data->getData()), image->data->getSize());
    EXPECT_EQ(frame, prim::planar::IntVector(c.storedWidth, c.storedHeight));
    EXPECT_EQ(image->size, frame);
    EXPECT_EQ(manager.importResource<ImageResource>(prim::String(path.c_str())), image) << "found, not imported";
  }
  EXPECT_EQ(manager.getNumResources(), 4);
  EXPECT_EQ(manager.importResource<ImageResource>(prim::String()), nullptr);
}

TEST_F(ImageImportTest, FilesWithoutAUsablePictureAreBogus)
{
  const juce::MemoryBlock png = pngBytes(40, 30);
  std::string huge(static_cast<const char*>(png.getData()), png.getSize());
  // Width and height, four big-endian bytes each, follow the 8-byte signature and the chunk's
  // length and type, hence offset 16. The explicit length keeps the zero bytes in the string.
  huge.replace(16, 8, std::string("\x00\x01\x86\xa0\x00\x01\x86\xa0", 8)); // 100,000 x 100,000
  // A frame header declaring 34464 x 34464 pixels (0x86a0 each way), with no picture data after
  // it.
  const std::string hugeJpeg("\xff\xd8\xff\xc0\x00\x11\x08\x86\xa0\x86\xa0\x03\x01\x22\x00\x02\x11\x01", 18);
  const std::string paths[] = {write("empty.png", "", 0), write("cut.png", png.getData(), png.getSize() / 2),
                               write("text.jpg", "not a picture", 13), write("huge.png", huge.data(), huge.size()),
                               write("huge.jpg", hugeJpeg.data(), hugeJpeg.size()), folder.path() + "/missing.png",
                               folder.path()};
  for (const std::string& path : paths)
  {
    SCOPED_TRACE(path);
    ImageResource* image = nullptr;
    // The whole output is compared below, so a second message would fail the test too.
    const std::string out = captured([&] { image = manager.importResource<ImageResource>(prim::String(path.c_str())); });
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(out, "Error: file is bogus\n");
  }
  EXPECT_EQ(manager.getNumResources(), 0);
}

TEST_F(ImageImportTest, EmbeddedPicturesSayIt)
{
  const juce::MemoryBlock png = pngBytes(4, 4);
  ImageResource image;
  ASSERT_TRUE(image.importData(png.getData(), int(png.getSize())));
  EXPECT_EQ(image.comment.juceString(), "embedded image ");
}
} // namespace
