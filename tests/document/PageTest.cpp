#include "document/Page.h"
#include "tests/document/DocumentFixture.h"

#include "tests/media/core/TestImages.h"

#include <gtest/gtest.h>

TEST_F(DocumentTest, PageGroupKeepsItsPagesInOrder)
{
  PageGroup group(makeDocument());
  Page& letter = group.addPage(prim::planar::Vector(8.5, 11));
  group.addPage(prim::planar::Vector(11, 8.5));
  ASSERT_EQ(group.canvases.size(), 2);
  EXPECT_EQ(group.canvases[0], &letter);
  EXPECT_EQ(group.canvases[1]->dimensions.x, 11.0);
  // Until the pages are arranged the workspace holds the largest of them.
  const prim::planar::IntBox bounds = group.getWorkspaceBounds();
  EXPECT_EQ(bounds.Width(), 11 * 110 + 20);
  EXPECT_EQ(bounds.Height(), 11 * 110 + 20);
}

TEST_F(DocumentTest, EachPainterFindsItsImageOfEveryResource)
{
  ImageResource first, second;
  const juce::MemoryBlock a = pngBytes(4, 3), b = pngBytes(5, 6);
  ASSERT_TRUE(first.importData(a.getData(), int(a.getSize())));
  ASSERT_TRUE(second.importData(b.getData(), int(b.getSize())));

  PageGroup group(makeDocument());
  ImageResource stale;
  group.collectImages({&stale});
  group.collectImages({&first, &second});
  EXPECT_EQ(group.images.n(), 4);

  using lumo::painters::JPEGImage;
  using lumo::painters::JUCEImage;
  EXPECT_EQ(group.FindImage<JUCEImage>(first.painterId), &first.screenImage);
  EXPECT_EQ(group.FindImage<JPEGImage>(first.painterId), &first.pdfImage);
  EXPECT_EQ(group.FindImage<JPEGImage>(second.painterId)->Size().y, 6);
  EXPECT_EQ(group.FindImage<JUCEImage>(second.painterId)->Size().x, 5);
  // Resources are found by their painter identifier only.
  EXPECT_EQ(group.FindImage<JUCEImage>(first.id), nullptr);
  EXPECT_EQ(group.FindImage<JPEGImage>(stale.painterId), nullptr);
}
