#include "tests/document/DocumentFixture.h"

#include "document/Content.h"
#include "document/Flow.h"
#include "document/FlowBreaks.h"
#include "document/FlowObject.h"
#include "document/MediaServices.h"
#include "document/Page.h"
#include "assets/Resource.h"
#include "tests/support/document/FlowTestAccess.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// A flow object of regions of given sizes that records the events routed
// to it and consumes them.
class RecordingObject : public FlowObject
{
public:
  RecordingObject(Document& document, std::vector<prim::planar::Vector> sizes)
      : FlowObject(document), sizes(std::move(sizes))
  {
  }
  void makeRegions(prim::planar::Vector, prim::planar::Vector) override
  {
    for (const prim::planar::Vector& size : sizes)
    {
      auto* region = new FlowRegionTest(getDocument(), lumo::Color(255, 165, 0));
      region->setSize(size);
      regions.append(region);
    }
  }
  bool respond(const InputEvent& event) override
  {
    events.push_back(event);
    return true;
  }
  std::vector<prim::planar::Vector> sizes;
  std::vector<InputEvent> events;
};

class RecordingMedia : public MediaServices
{
public:
  void openAudio(Document&, AudioResource& resource) override { opened.push_back("audio " + resource.id.toString()); }
  void openVideo(Document&, VideoResource& resource) override { opened.push_back("video " + resource.id.toString()); }
  std::vector<juce::String> opened;
};

// Records the icon paths a page draws: the transform in force, the path's
// own placement and the fill colour.
class RecordingPainter : public lumo::Painter
{
public:
  struct Drawing
  {
    prim::planar::Affine transform, placement;
    lumo::Color fill;
  };
  explicit RecordingPainter(prim::int64 page) { pageIndex = page; }
  void Paint(lumo::Portfolio&, Properties*) override {}
  void Draw(const lumo::Path&, const prim::planar::Affine& affine) override
  {
    drawings.push_back({GetTransform(), affine, state.fillColor});
  }
  std::vector<Drawing> drawings;
};

class FlowLayoutTest : public DocumentTest
{
protected:
  FlowLayoutTest() : document(makeDocument()), group(*document.getPageGroup()), flow(*document.getFlow()) {}

  RecordingObject& add(std::vector<prim::planar::Vector> sizes)
  {
    auto* object = new RecordingObject(document, std::move(sizes));
    flow.addObject(object);
    return *object;
  }
  // The workspace pixel of a page point.
  prim::planar::IntVector pixel(prim::int64 page, prim::planar::Vector point)
  {
    return group.toPixelPosition(*group.getPage(page), point);
  }
  bool press(prim::planar::IntVector at, prim::int32 type = InputEvent::MouseDown)
  {
    return flow.respond(InputEvent(at, type, InputEvent::LeftButton));
  }

  Document& document;
  PageGroup& group;
  Flow& flow;
};
} // namespace

TEST_F(FlowLayoutTest, RegionsConvertBetweenPixelsAndTheirLocalInches)
{
  add({{3, 1}});
  const FlowRegion& region = *flow.getRegion(0);
  ASSERT_EQ(region.getPosition(), prim::planar::Vector(1, 9));
  EXPECT_EQ(region.getPixelPosition(), prim::planar::IntVector(110, 990));
  EXPECT_EQ(region.getPixelSize(), prim::planar::IntVector(330, 110));
  const prim::planar::IntVector origin = group.getPage(0)->positionInWorkspace + region.getPixelPosition();
  EXPECT_EQ(region.toLocalPosition(origin + prim::planar::IntVector(110, 55)), prim::planar::Vector(1.0, 0.5));
  group.setZoomFactor(2.0f);
  EXPECT_EQ(region.getPixelPosition(), prim::planar::IntVector(220, 1980));
}

TEST_F(FlowLayoutTest, PointerEventsGoToTheRegionUnderThePointerInsideItsEdge)
{
  group.setZoomFactor(4.0f);
  RecordingObject& left = add({{3, 1}});
  RecordingObject& right = add({{3, 1}});
  ASSERT_EQ(flow.getRegion(1)->getPosition(), prim::planar::Vector(4, 9));
  // Within 0.01 inch of an edge: no region, and the press goes on down.
  EXPECT_FALSE(press(pixel(0, {1.005, 9.5})));
  EXPECT_FALSE(press(pixel(0, {3.5, 9.995})));
  EXPECT_TRUE(left.events.empty());
  EXPECT_TRUE(press(pixel(0, {1.02, 9.5})));
  ASSERT_EQ(left.events.size(), 1u);
  EXPECT_NEAR(left.events[0].localPosition.x, 0.02, 0.003);
  EXPECT_NEAR(left.events[0].localPosition.y, 0.5, 0.003);
  EXPECT_EQ(flow.getGrabbedRegion(), 0);

  // In cursor mode drags are not routed; in object mode a drag over the
  // other region stays with the pressed one until the release.
  EXPECT_FALSE(press(pixel(0, {5, 9.5}), InputEvent::MouseDrag));
  document.enterObjectMode(0);
  EXPECT_TRUE(press(pixel(0, {5, 9.5}), InputEvent::MouseDrag));
  EXPECT_EQ(left.events.size(), 2u);
  EXPECT_TRUE(right.events.empty());
  EXPECT_TRUE(press(pixel(0, {5, 9.5}), InputEvent::MouseUp));
  EXPECT_EQ(right.events.size(), 1u);
  EXPECT_EQ(flow.getGrabbedRegion(), -1);

  // Keys go to the selected object in object mode only.
  EXPECT_TRUE(flow.respond(InputEvent(65, true, 0)));
  EXPECT_EQ(left.events.size(), 3u);
  document.enterCursorMode();
  EXPECT_FALSE(flow.respond(InputEvent(65, true, 0)));
  // Off the pages nothing is routed.
  EXPECT_FALSE(press({std::numeric_limits<prim::int64>::min(), 0}));
}

TEST_F(FlowLayoutTest, AReleaseBesideThePagesEndsTheGrab)
{
  RecordingObject& score = add({{3, 1}});
  RecordingObject& question = add({{3, 1}});
  EXPECT_TRUE(press(pixel(0, {2, 9.5})));
  EXPECT_EQ(flow.getGrabbedRegion(), 0);
  // Let go off every page: nothing is routed, but the next press belongs
  // to the object under it, not to the one pressed before.
  EXPECT_FALSE(press({std::numeric_limits<prim::int64>::min(), 0}, InputEvent::MouseUp));
  EXPECT_EQ(flow.getGrabbedRegion(), -1);
  EXPECT_TRUE(press(pixel(0, {5, 9.5})));
  EXPECT_EQ(score.events.size(), 1u);
  ASSERT_EQ(question.events.size(), 1u);
  EXPECT_EQ(question.events[0].type, InputEvent::MouseDown);
}

TEST_F(FlowLayoutTest, LookupsAndWarningsOfRegionsWithoutAPlace)
{
  RecordingObject& first = add({{3, 1}, {4, 1}});
  add({{6.5, 1}});
  EXPECT_EQ(flow.getFirstRegionIndex(&first), 0);
  EXPECT_EQ(flow.getLastRegionIndex(&first), 1);
  EXPECT_EQ(flow.getObjectOfRegion(flow.getRegion(2)), flow.getObject(1));
  prim::int64 page = 0, line = 0, position = 0;
  const Flow::Line* found = flow.findLine(flow.getRegion(1), page, line, position);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(std::vector<prim::int64>({page, line, position}), std::vector<prim::int64>({0, 1, 0}));
  EXPECT_EQ(Flow::getLineTop(*found), 9.0);
  EXPECT_EQ(Flow::getLineBottom(*found), 8.0);

  FlowRegion stranger(document);
  testing::internal::CaptureStdout();
  EXPECT_EQ(flow.findLine(&stranger, page, line, position), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: region not found\n");
  EXPECT_EQ(std::vector<prim::int64>({page, line, position}), std::vector<prim::int64>({-1, -1, -1}));

  // A region whose object left the flow behind its back.
  std::unique_ptr<FlowObject> taken(FlowTestAccess::takeObject(flow, 1));
  testing::internal::CaptureStdout();
  EXPECT_FALSE(press(pixel(0, {3, 7.5})));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: ObjectIndex out of range.\n");
  flow.layout();
}

TEST_F(FlowLayoutTest, InsertionAtTheCursor)
{
  add({{1, 1}, {1, 1}});
  add({{1, 1}});
  auto* front = new RecordingObject(document, {{1, 1}});
  auto* stray = new RecordingObject(document, {{1, 1}});
  testing::internal::CaptureStdout();
  EXPECT_LT(flow.insertObject({4, false}, stray), 0);
  EXPECT_LT(flow.insertObject({-1, false}, stray), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: ObjectIndex < 0\nWarning: ObjectIndex < 0\n");
  EXPECT_EQ(flow.getObjectCount(), 2);
  delete stray;

  // Before region 1: the owner of that region, the first object.
  EXPECT_EQ(flow.insertObject({1, false}, front), 0);
  EXPECT_EQ(flow.getObject(0), front);
  EXPECT_EQ(flow.getRegionCount(), 4);
  // At the region count, and after the last region: appended.
  auto* last = new RecordingObject(document, {{1, 1}});
  EXPECT_EQ(flow.insertObject({4, false}, last), 3);
  auto* after = new RecordingObject(document, {{1, 1}});
  EXPECT_EQ(flow.insertObject({4, true}, after), 4);
  EXPECT_EQ(flow.getObject(4), after);
  EXPECT_EQ(flow.getRegion(5)->getPosition(), prim::planar::Vector(6, 9));
}

TEST_F(FlowLayoutTest, ALineBreakSelectsItselfAndFocusesWhereItWasPressed)
{
  auto* lineBreak = new FlowLineBreak(document, 2, 1);
  flow.addObject(lineBreak);
  const prim::planar::IntVector at = pixel(0, {2, 9.5});
  testing::internal::CaptureStdout();
  EXPECT_FALSE(press(at, InputEvent::MouseMove));
  EXPECT_TRUE(press(at));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "In FlowLineBreak::respond!\nIn FlowLineBreak::respond!\nMouseDown!\n");
  EXPECT_TRUE(document.isObjectMode());
  EXPECT_EQ(document.getSelectedFlowObject(), lineBreak);
  const prim::planar::IntBox box = group.getPage(0)->getPixelBox();
  EXPECT_EQ(group.focalPageIndex, 0);
  EXPECT_DOUBLE_EQ(group.pageFocalFraction.x, double(at.x - box.a.x) / double(box.Width()));
  EXPECT_DOUBLE_EQ(group.pageFocalFraction.y, double(at.y - box.a.y) / double(box.Height()));
}

TEST_F(FlowLayoutTest, AttachmentIconsDrawLeftOfTheFirstRegionAndOpenOnAPress)
{
  RecordingMedia media;
  globals.media = &media;
  ResourceManager& resources = *document.getResourceManager();
  auto* audio = new AudioResource(&document);
  auto* video = new VideoResource(&document);
  const ResourceId audioId = audio->id, videoId = video->id, gone;
  resources.addResource(audio);
  resources.addResource(video);

  RecordingObject& object = *new RecordingObject(document, {{3, 1}, {3, 1}});
  object.attachResource(audioId);
  object.attachResource(gone);
  object.attachResource(videoId);
  flow.addObject(&object);

  RecordingPainter painter(0);
  group.getPage(0)->Paint(painter, group);
  // Headphones farthest from the region, an empty slot, the film strip
  // nearest; level with the region's top, under its translation.
  ASSERT_EQ(painter.drawings.size(), 2u);
  const double w = 0.3;
  for (const auto& drawing : painter.drawings)
  {
    EXPECT_EQ(drawing.transform.e, 1.0);
    EXPECT_EQ(drawing.transform.f, 9.0);
    EXPECT_EQ(drawing.placement.f, 1.0);
    EXPECT_LT(drawing.placement.d, 0.0) << "y reversed";
    EXPECT_EQ(drawing.fill.red, 30 / 255.0f);
    EXPECT_EQ(drawing.fill.green, 144 / 255.0f);
    EXPECT_EQ(drawing.fill.blue, 1.0f);
  }
  EXPECT_DOUBLE_EQ(painter.drawings[0].placement.e, -1.2 * w);
  EXPECT_DOUBLE_EQ(painter.drawings[1].placement.e, -3.2 * w);
  // The film strip's larger side, 946 units, fills 1/1.1 of the pitch.
  EXPECT_NEAR(painter.drawings[0].placement.a * 946, w / 1.1, 0.001);
  // The second region draws no icons.
  RecordingPainter second(0);
  group.getPage(0)->Paint(second, group);
  EXPECT_EQ(second.drawings.size(), 2u);

  const prim::planar::Box row = object.getAttachmentIconBox();
  EXPECT_TRUE(press(pixel(0, {row.Left() + 0.05, 9.9})));
  EXPECT_TRUE(press(pixel(0, {row.Left() + 0.35, 9.9})));
  ASSERT_EQ(media.opened.size(), 1u);
  EXPECT_EQ(media.opened[0], "audio " + audioId.toString());
  // Only a press opens.
  EXPECT_FALSE(press(pixel(0, {row.Left() + 0.05, 9.9}), InputEvent::MouseUp));
  globals.media = nullptr;
}

TEST_F(FlowLayoutTest, BadSizesStayBoundedAndThePageCountFollowsTheRegions)
{
  // A flow of 10^5 page breaks laid out once, then emptied but for one.
  for (int i = 0; i < 100000; ++i)
    FlowTestAccess::appendObject(flow, new FlowPageBreak(document));
  flow.layout();
  EXPECT_EQ(group.getPageCount(), 100000);
  for (int i = 1; i < 100000; ++i)
    FlowTestAccess::deleteObject(flow, 0);
  flow.layout();
  EXPECT_EQ(group.getPageCount(), 1);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (prim::planar::Vector size : {prim::planar::Vector(nan, 1), prim::planar::Vector(1, nan),
                                    prim::planar::Vector(-2, -3), prim::planar::Vector(0, 0),
                                    prim::planar::Vector(1e300, 1e300), prim::planar::Vector(-1e300, 1)})
    flow.addObject(new FlowLineBreak(document, size.x, size.y));
  flow.addObject(new FlowPageBreak(document));
  EXPECT_LE(group.getPageCount(), flow.getRegionCount());
  for (prim::count i = 0; i < flow.getRegionCount(); ++i)
  {
    const FlowRegion& region = *flow.getRegion(i);
    EXPECT_TRUE(std::isfinite(region.getPosition().x) && std::isfinite(region.getPosition().y)) << i;
    EXPECT_TRUE(std::isfinite(region.getSize().x) && std::isfinite(region.getSize().y)) << i;
    region.getPixelPosition();
    region.getPixelSize();
    press(pixel(region.getPage(), region.getPosition()));
  }
  document.refresh(true);
}

TEST_F(FlowLayoutTest, APageBreakEndsAPageFilledExactlyWithoutLeavingTheNextOneBlank)
{
  // Each object: a page break (empty size) or a line break of the size
  // given. The letter page's content area is 6.5 by 9 inches.
  struct Case
  {
    std::vector<prim::planar::Vector> objects;
    prim::int64 pages;     // pages the flow uses
    prim::int64 lastPage;  // page of the last object
  };
  const prim::planar::Vector pageBreak;
  const Case cases[] = {
      // Content filling the page to its bottom, then a page break: what
      // follows starts on the next page.
      {{{6.5, 9}, pageBreak, {3, 1}}, 2, 1},
      {{{6.5, 5}, {6.5, 4}, pageBreak, {3, 1}}, 2, 1},
      // Two page breaks in a row still leave a blank page between.
      {{{6.5, 9}, pageBreak, pageBreak, {3, 1}}, 3, 2},
      {{pageBreak, pageBreak, {3, 1}}, 3, 2},
      // Room left: the page break fills it.
      {{{6.5, 4}, pageBreak, {3, 1}}, 2, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    flow.clear();
    for (prim::planar::Vector size : c.objects)
      FlowTestAccess::appendObject(flow, size == pageBreak ? static_cast<FlowObject*>(new FlowPageBreak(document))
                                                           : new FlowLineBreak(document, size.x, size.y));
    flow.layout();
    EXPECT_EQ(group.getPageCount(), c.pages);
    const FlowRegion& last = *flow.getRegion(flow.getRegionCount() - 1);
    EXPECT_EQ(last.getPage(), c.lastPage);
    for (prim::count i = 0; i < flow.getRegionCount(); ++i)
    {
      const FlowRegion& region = *flow.getRegion(i);
      EXPECT_GE(region.getPosition().y, 1.0) << "region " << i << " stays inside its page's content area";
    }
  }
}
