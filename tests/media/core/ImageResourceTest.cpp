/*
 * Checks how an image resource keeps its two painter images in step with its stored bytes: both
 * start empty under one shared identifier, a successful import fills them with the same limited
 * picture, and a failed one leaves the resource empty.
 */
#include "media/core/ImageResource.h"

#include "tests/media/core/TestImages.h"

#include <gtest/gtest.h>

TEST(ImageResource, PainterImagesShareTheirOwnIdentifier)
{
  ImageResource resource;
  EXPECT_EQ(resource.screenImage.id, resource.painterId);
  EXPECT_EQ(resource.pdfImage.id, resource.painterId);
  EXPECT_NE(resource.painterId, resource.id);
  // The screen image points at the resource's own picture member, so it depends on that member's
  // address.
  EXPECT_EQ(resource.screenImage.image, &resource.image);
  EXPECT_EQ(resource.screenImage.Size().x, 0);
  EXPECT_EQ(resource.pdfImage.Size().x, 0);
}

TEST(ImageResource, StoresAWholeJpegOfTheLimitedPicture)
{
  struct Case
  {
    int width, height, storedWidth, storedHeight;
  };
  // The longer side is limited to 1000 and the other scaled and cut to a whole number: 1500x1000
  // gives 666 from 666.67. For 2400x2 the height would be 0.83, yet one pixel is kept.
  const Case cases[] = {{80, 60, 80, 60}, {1500, 1000, 1000, 666}, {300, 1200, 250, 1000}, {2400, 2, 1000, 1}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    ImageResource resource;
    const juce::MemoryBlock bytes = pngBytes(c.width, c.height);
    ASSERT_TRUE(resource.importData(bytes.getData(), int(bytes.getSize())));
    EXPECT_EQ(resource.size.x, c.storedWidth);
    EXPECT_EQ(resource.size.y, c.storedHeight);
    // Stops here on null, since the next check dereferences the pointer.
    ASSERT_NE(resource.data, nullptr);
    EXPECT_EQ(resource.pdfImage.bytes, *resource.data);
    // The PDF image reads the same size from the JPEG's frame header as the
    // screen image has in pixels.
    EXPECT_EQ(resource.pdfImage.Size().x, c.storedWidth);
    EXPECT_EQ(resource.pdfImage.Size().y, c.storedHeight);
    EXPECT_EQ(resource.screenImage.Size().x, c.storedWidth);
    EXPECT_EQ(resource.screenImage.Size().y, c.storedHeight);
  }
}

TEST(ImageResource, BytesThatHoldNoPictureChangeNothing)
{
  ImageResource resource;
  const char garbage[] = "definitely not an image";
  EXPECT_FALSE(resource.importData(garbage, int(sizeof garbage)));
  EXPECT_FALSE(resource.importData(nullptr, 10));
  EXPECT_EQ(resource.data, nullptr);
  EXPECT_EQ(resource.pdfImage.bytes.getSize(), 0u);
  EXPECT_FALSE(resource.image.isValid());
}
