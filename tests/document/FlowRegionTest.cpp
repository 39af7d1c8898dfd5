/*
 * Checks how layout coordinates round up to a grid and how a flow object finds its regions and
 * attachment icons from a page and a point. The tests give the regions their size, position and
 * page directly, so the expected numbers follow from those values and not from a layout pass.
 * Positions are in inches with y growing upwards, and a region's position is its bottom left
 * corner.
 */
#include "tests/document/DocumentFixture.h"

#include "document/FlowObject.h"
#include "document/FlowRegion.h"

#include <cmath>

namespace
{
// A flow object cut into the regions the test places by hand.
class PlacedObject : public FlowObject
{
public:
  using FlowObject::FlowObject;
  void makeRegions(prim::planar::Vector, prim::planar::Vector) override {}
  FlowRegion& addRegion(prim::planar::Vector position, prim::planar::Vector size, prim::int64 page)
  {
    auto* region = new FlowRegion(getDocument());
    region->setSize(size);
    region->setPosition(position);
    region->setPage(page);
    regions.append(region);
    return *region;
  }
};
} // namespace

TEST(LayoutGrid, CoordinatesRoundUpToTheNext1024th)
{
  // On a grid of 1024 steps, 0.1 is 102.4 steps and goes up to 103/1024 = 0.1005859375. Up means
  // towards positive infinity, so -0.1 becomes -102/1024 and moves closer to zero.
  const std::pair<double, double> cases[] = {
      {0.1, 0.1005859375}, {0.3, 0.30078125}, {1.0, 1.0}, {-0.1, -0.099609375}, {0.0, 0.0}, {6.5, 6.5}};
  for (auto [c, expected] : cases)
    EXPECT_EQ(ceilToLayoutGrid(c), expected) << c;
  // What cannot be a coordinate stays a bounded number.
  for (double bad : {std::nan(""), 1e300, -1e300})
    EXPECT_TRUE(std::isfinite(ceilToLayoutGrid(bad))) << bad;
}

TEST_F(DocumentTest, RegionsOfAFlowObject)
{
  Document& document = makeDocument();
  PlacedObject object(document);
  EXPECT_EQ(object.getTopLeft(), prim::planar::Vector(0, 0));
  EXPECT_EQ(object.findRegionAt(0, {0, 0}), nullptr);

  FlowRegion& first = object.addRegion({1, 8}, {2, 1}, 0);
  FlowRegion& second = object.addRegion({1, 1}, {6.5, 0.1}, 1);
  EXPECT_EQ(first.getSize(), prim::planar::Vector(2, 1));
  EXPECT_EQ(second.getSize().y, 0.1005859375);
  // The top is the first region's bottom plus its height: 8 + 1 = 9.
  EXPECT_EQ(object.getTopLeft(), prim::planar::Vector(1, 9));
  EXPECT_EQ(object.getRegionIndex(&second), 1);
  FlowRegion stray(document);
  EXPECT_EQ(object.getRegionIndex(&stray), -1);

  // Left and bottom edges belong to a region, right and top edges do not.
  EXPECT_EQ(object.findRegionAt(0, {1, 8}), &first);
  EXPECT_EQ(object.findRegionAt(0, {2.99, 8.99}), &first);
  EXPECT_EQ(object.findRegionAt(0, {3, 8.5}), nullptr);
  EXPECT_EQ(object.findRegionAt(0, {2, 9}), nullptr);
  EXPECT_EQ(object.findRegionAt(1, {2, 8.5}), nullptr);
  EXPECT_EQ(object.findRegionAt(1, {2, 1.05}), &second);
}

TEST_F(DocumentTest, AttachmentIconsStandLeftOfTheFirstRegion)
{
  Document& document = makeDocument();
  PlacedObject object(document);
  object.addRegion({1, 8}, {2, 1}, 0);
  const ResourceId audio, image, video;
  object.attachResource(audio);
  object.attachResource(image);
  object.attachResource(video);
  object.attachResource(image);
  ASSERT_EQ(object.attachments.n(), 3);

  // The second attach of the image added nothing, so three icons at a pitch of 0.3 make a row 0.9
  // wide. It ends 0.06 before the region's left edge at 1, and hangs from the region's top at 9
  // down to 8.7.
  const prim::planar::Box box = object.getAttachmentIconBox();
  EXPECT_DOUBLE_EQ(box.Left(), 1 - 0.3 * 3.2);
  EXPECT_DOUBLE_EQ(box.Right(), 1 - 0.06);
  EXPECT_DOUBLE_EQ(box.Bottom(), 8.7);
  EXPECT_DOUBLE_EQ(box.Top(), 9);
  // 0.05 inch right of the row's left edge: the first attachment.
  EXPECT_EQ(object.getAttachmentIconIndex({box.Left() + 0.05, 8.8}), 0);
  EXPECT_EQ(object.getAttachmentIconIndex({box.Left() + 0.65, 8.8}), 2);
  testing::internal::CaptureStdout();
  // 0.95 / 0.3 is a little over 3, one past the last index 2.
  EXPECT_EQ(object.getAttachmentIconIndex({box.Left() + 0.95, 8.8}), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: Attachment icon out of range: 3\n");

  object.detachResource(image);
  ASSERT_EQ(object.attachments.n(), 2);
  EXPECT_EQ(object.attachments[0], audio);
  EXPECT_EQ(object.attachments[1], video);
  object.detachResource(image);
  EXPECT_EQ(object.attachments.n(), 2);
  EXPECT_FALSE(object.hasAttachment(image));
  EXPECT_TRUE(object.hasAttachment(video));
}
