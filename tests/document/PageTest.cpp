/*
 * Checks the geometry a new document's page group starts with, and how a group hands painters the
 * images of its collected resources. Sizes are in inches on the page and in pixels, 110 to the
 * inch at zoom 1, in the workspace.
 */
#include "document/Page.h"
#include "tests/document/DocumentFixture.h"

#include "tests/assets/TestImages.h"

#include <gtest/gtest.h>

TEST_F(DocumentTest, ANewDocumentHasOnePortraitLetterPage)
{
  PageGroup& group = *makeDocument().getPageGroup();
  ASSERT_EQ(group.getPageCount(), 1);
  const Page& page = *group.getPage(0);
  EXPECT_EQ(page.dimensions, prim::planar::Vector(8.5, 11));
  EXPECT_EQ(page.contentArea.a, prim::planar::Vector(1, 1));
  EXPECT_EQ(page.contentArea.b, prim::planar::Vector(7.5, 10));
  // 8.5 x 110 is 935 and 11 x 110 is 1210.
  EXPECT_EQ(page.getPixelSize(), prim::planar::IntVector(935, 1210));
  // The workspace is the page and a margin of 10 pixels around it.
  const prim::planar::IntBox bounds = group.getWorkspaceBounds();
  EXPECT_EQ(bounds.Width(), 935 + 20);
  EXPECT_EQ(bounds.Height(), 1210 + 20);
  EXPECT_EQ(bounds.Left(), page.positionInWorkspace.x - 10);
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
  // Two resources with a screen and a PDF image each make four. The second collection replaces the
  // first, so nothing of the stale resource is counted or found below.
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
