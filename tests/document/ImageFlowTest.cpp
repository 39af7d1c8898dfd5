// Image flow objects: their size on the page, their justification, what
// they do without their picture, their stored keys, inserting them, and a
// drag on one that pans the workspace as one undo step.
#include "document/Flow.h"
#include "document/FlowBreaks.h"
#include "document/ImageFlow.h"
#include "document/Page.h"
#include "document/DocumentFile.h"
#include "assets/ImageResource.h"
#include "primitives/TemporaryFolder.h"
#include "tests/document/DocumentFixture.h"
#include "tests/assets/TestImages.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace
{
// Some tests go on using references into one document after making another, so the fixture has to
// keep every document from makeDocument alive until the test ends.
class ImageFlowTest : public DocumentTest
{
protected:
  // A document holding an image resource that claims the pixel size (the
  // layout reads no pixels).
  ImageResource& addPicture(Document& document, prim::planar::IntVector pixels)
  {
    auto* image = new ImageResource(&document);
    image->size = pixels;
    document.getResourceManager()->addResource(image);
    return *image;
  }

  static std::string captured(const std::function<void()>& f)
  {
    // Google Test allows one stdout capture at a time, so f must not call captured itself. Callers
    // that drop the result use it to keep the messages of undo or paste out of the test log.
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(ImageFlowTest, ShownAtItsScaleShrunkToTheLineAndThePageAndJustified)
{
  // The picture is 1100 by 550 pixels and scale 0.5 gives 5 by 2.5 inches, so 110 pixels make an
  // inch. Unscaled it would be 10 by 5 inches, which the 6.5 inch line cuts to 6.5 by 3.25. Both
  // limits keep the 2 to 1 shape: with 1 inch of height left the image becomes 2 by 1.
  struct Case
  {
    double spacer; // inches of the page taken above the image (Letter: 9 inches of content)
    double scale;
    prim::int64 justification;
    double width, height, offset;
    prim::int64 page = 0;
  };
  const Case cases[] = {
      {0, 1.0, 1, 6.5, 3.25, 0.0},   // wider than the line
      {0, 0.5, 1, 5.0, 2.5, 0.75},   // centred
      {0, 0.5, 2, 5.0, 2.5, 1.5},    // right
      {0, 0.5, 0, 5.0, 2.5, 0.0},    // left
      {0, 0.5, 7, 5.0, 2.5, 0.0},    // an unknown justification is left
      {8, 0.5, 1, 2.0, 1.0, 2.25},   // shrunk to the inch left on the page
      {0, 0.1, 1, 1.0, 0.5, 2.75},   // never enlarged
      {0, 1e300, 1, 6.5, 3.25, 0.0}, // huge but finite
      // Below a spacer taller than the page no height is left: the image
      // goes whole to the next page.
      {12, 0.5, 1, 5.0, 2.5, 0.75, 1},
      {12, 1.0, 1, 6.5, 3.25, 0.0, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.spacer << " " << c.scale << " " << c.justification);
    Document& document = makeDocument();
    const ImageResource& picture = addPicture(document, {1100, 550});
    // The spacer goes in first, because the height left for the image depends on what stands above
    // it.
    if (c.spacer > 0)
      document.getFlow()->addObject(new FlowLineSpacer(document, c.spacer));
    auto* image = new ImageFlow(document, picture.id);
    // Both values are set before addObject, since the region is checked right after it with no
    // further layout call.
    image->scale = c.scale;
    image->justification = c.justification;
    document.getFlow()->addObject(image);
    ASSERT_EQ(image->regions.size(), 1);
    const FlowRegion& region = *image->regions[0];
    EXPECT_NEAR(image->size.x, c.width, 1e-9);
    EXPECT_NEAR(image->size.y, c.height, 1e-9);
    EXPECT_NEAR(region.getSize().x, 6.5, 1e-9) << "the full content width";
    EXPECT_NEAR(region.getSize().y, c.height, 1e-9);
    EXPECT_NEAR(image->getOffset(region.getSize().x), c.offset, 1e-9);
    EXPECT_EQ(region.getPage(), c.page);
  }
}

TEST_F(ImageFlowTest, WithoutItsPictureItTakesADefaultLineAndDrawsNothing)
{
  Document& document = makeDocument();
  auto* audio = new AudioResource(&document);
  document.getResourceManager()->addResource(audio);
  // Two ways to have no picture: an empty id, and an id that names a resource of another type.
  for (const ResourceId& id : {ResourceId(), audio->id})
  {
    auto* image = new ImageFlow(document, id);
    document.getFlow()->addObject(image);
    EXPECT_EQ(image->getImageResource(), nullptr);
    EXPECT_NEAR(image->regions[0]->getSize().x, 6.5, 1e-6);
    // The tolerance is just above one step of 1/1024 inch, about 0.00098, so a height rounded to
    // that grid still passes.
    EXPECT_NEAR(image->regions[0]->getSize().y, globals.defaultLineBreakHeight, 1e-3) << "sizes are held in 1/1024 inch";
  }
  // Zero and negative factors show nothing instead of a negative region.
  const ImageResource& picture = addPicture(document, {220, 110});
  for (const double scale : {0.0, -1.0})
  {
    auto* image = new ImageFlow(document, picture.id);
    image->scale = scale;
    document.getFlow()->addObject(image);
    // At scale -1 the picture's 1 inch of height would come out as -1 if it were not held at zero.
    EXPECT_EQ(image->regions[0]->getSize().y, 0.0);
  }
  // A full layout must agree with the additions made one by one: two objects without a picture and
  // two of zero height, each still holding one region, make 4.
  document.getFlow()->layout();
  EXPECT_EQ(document.getFlow()->getRegionCount(), 4);
}

TEST_F(ImageFlowTest, KeysRoundTripAndANonFiniteScaleReadsAsOne)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Zero, negative and huge values are finite and have to come back unchanged; what they mean for
  // the size is settled at layout, not on reading.
  for (const double scale : {0.25, nan, std::numeric_limits<double>::infinity(), 0.0, -1.0, 1e300})
  {
    SCOPED_TRACE(scale);
    Document& source = makeDocument();
    const ImageResource& picture = addPicture(source, {220, 110});
    auto* image = new ImageFlow(source, picture.id);
    image->scale = scale;
    // An unknown justification is stored as it is, although layout treats it as left.
    image->justification = 7;
    image->attachResource(ResourceId::fromName("sound"));
    source.getFlow()->addObject(image);
    DocumentFile record;
    ASSERT_TRUE(source.writeBody(record));

    Document& target = makeDocument();
    ASSERT_TRUE(target.readBody(record));
    ASSERT_EQ(target.getFlow()->getObjectCount(), 1);
    auto* read = dynamic_cast<ImageFlow*>(target.getFlow()->getObject(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->imageId, picture.id);
    EXPECT_EQ(read->justification, 7);
    EXPECT_EQ(read->attachments.n(), 1);
    // NaN is unequal even to itself, so comparing with the written scale could never pass for it.
    if (std::isfinite(scale))
      EXPECT_EQ(read->scale, scale);
    else
      EXPECT_EQ(read->scale, 1.0);
  }
}

TEST_F(ImageFlowTest, InsertingAFileTwiceStoresOnePictureThatUndoKeeps)
{
  prim::TemporaryFolder folder;
  const juce::MemoryBlock png = pngBytes(1500, 1500);
  ASSERT_TRUE(folder.writeFile("a.png", png.getData(), prim::count(png.getSize())));
  const juce::String path(folder.path() + "/a.png");
  Document& document = makeDocument();
  Flow& flow = *document.getFlow();
  const std::string out = captured([&] {
    document.addImageAtCursor(path, true);
    document.addImageAtCursor(path, true);
    document.addImageAtCursor(path + ".missing", true);
  });
  // Three calls but two performing lines: the missing file is refused without an action being
  // performed.
  EXPECT_EQ(out, "performing AddImageAtCursor\nperforming AddImageAtCursor\nError: file is bogus\n");
  ASSERT_EQ(flow.getObjectCount(), 2);
  const auto* first = dynamic_cast<ImageFlow*>(flow.getObject(0));
  const auto* second = dynamic_cast<ImageFlow*>(flow.getObject(1));
  ASSERT_TRUE(first != nullptr && second != nullptr);
  EXPECT_EQ(first->imageId, second->imageId);
  EXPECT_EQ(document.getResourceManager()->getNumResources(), 1);
  EXPECT_EQ(document.getSelectedFlowObject(), second);
  // One undo more than there were insertions; the extra call must do no harm. The objects go, but
  // storing the picture is not part of what undo takes back.
  captured([&] {
    document.undo();
    document.undo();
    document.undo();
  });
  EXPECT_EQ(flow.getObjectCount(), 0);
  EXPECT_EQ(document.getResourceManager()->getNumResources(), 1);
}

TEST_F(ImageFlowTest, CopiedIntoAnotherDocumentPicturesAndAttachmentsComeAlong)
{
  prim::TemporaryFolder folder;
  const juce::MemoryBlock wide = pngBytes(220, 110), square = pngBytes(55, 55, juce::Colours::blue);
  ASSERT_TRUE(folder.writeFile("wide.png", wide.getData(), prim::count(wide.getSize())));
  ASSERT_TRUE(folder.writeFile("square.png", square.getData(), prim::count(square.getSize())));
  Document& first = makeDocument();
  ResourceManager& firstResources = *first.getResourceManager();
  captured([&] {
    first.addImageAtCursor(folder.path() + "/wide.png", true);
    first.addTextAtCursor("caption", true, false);
  });
  const ImageResource* attached =
      firstResources.importResource<ImageResource>(prim::String(folder.path() + "/square.png"));
  ASSERT_NE(attached, nullptr);
  FlowObject& caption = *first.getFlow()->getObject(1);
  // The caption holds only an id, so copying has to look up the resource behind it and take that
  // along.
  caption.attachments.Add() = attached->id;
  // A resource no copied object names stays behind.
  firstResources.addResource(new ImageResource(&first));
  first.setSelectionRange(0, 2);
  captured([&] { first.cutOrCopyObjects(false); });

  // Pasted twice into another document: the picture shows at its size, the
  // attachment is there, and neither is stored twice.
  Document& second = makeDocument();
  captured([&] {
    second.pasteObjects();
    second.pasteObjects();
  });
  Flow& flow = *second.getFlow();
  ASSERT_EQ(flow.getObjectCount(), 4);
  const ResourceManager& resources = *second.getResourceManager();
  EXPECT_EQ(resources.getNumResources(), 2);
  // Each paste adds the image and then its caption, so images stand at 0 and 2 and captions at 1
  // and 3.
  for (prim::count i : {0, 2})
  {
    const auto* image = dynamic_cast<ImageFlow*>(flow.getObject(i));
    ASSERT_NE(image, nullptr);
    const ImageResource* picture = image->getImageResource();
    ASSERT_NE(picture, nullptr) << i;
    EXPECT_EQ(picture->size, prim::planar::IntVector(220, 110));
    // The picture must belong to the second document, or the pasted image would depend on the
    // first one.
    EXPECT_EQ(picture->getDocument(), &second);
    EXPECT_NEAR(image->regions[0]->getSize().y, 1.0, 1e-9);
    const FlowObject& text = *flow.getObject(i + 1);
    ASSERT_EQ(text.attachments.n(), 1);
    EXPECT_NE(dynamic_cast<ImageResource*>(resources.findResource(text.attachments[0])), nullptr);
  }
  EXPECT_EQ(firstResources.getNumResources(), 3) << "the first document keeps its own";

  // Undone, the pictures stay in the document, as an inserted one does;
  // redone, they show again.
  captured([&] {
    second.undo();
    second.undo();
  });
  EXPECT_EQ(flow.getObjectCount(), 0);
  EXPECT_EQ(resources.getNumResources(), 2);
  // One redo brings back one whole paste, image and caption together.
  captured([&] { second.redo(); });
  ASSERT_EQ(flow.getObjectCount(), 2);
  EXPECT_NE(dynamic_cast<ImageFlow*>(flow.getObject(0))->getImageResource(), nullptr);
}

TEST_F(ImageFlowTest, DragsWithNoEditBetweenAreOneUndoStep)
{
  Document& document = makeDocument();
  document.getContent()->setSize(800, 600);
  const ImageResource& picture = addPicture(document, {220, 110});
  auto* image = new ImageFlow(document, picture.id);
  document.getFlow()->addObject(image);
  PageGroup& group = *document.getPageGroup();
  const prim::planar::Vector before = group.workspaceFocalFraction;
  const std::string out = captured([&] {
    // Both gestures start at x 400; the first ends at 440 and the second at 480. Only the drag
    // events perform an action, so two gestures with two drags each give 4.
    for (int gesture = 0; gesture < 2; ++gesture)
    {
      image->respond(InputEvent({400, 300}, InputEvent::MouseDown, InputEvent::LeftButton));
      image->respond(InputEvent({420 + gesture * 40, 300}, InputEvent::MouseDrag, InputEvent::LeftButton));
      image->respond(InputEvent({440 + gesture * 40, 320}, InputEvent::MouseDrag, InputEvent::LeftButton));
      image->respond(InputEvent({440 + gesture * 40, 320}, InputEvent::MouseUp, 0));
    }
  });
  size_t performs = 0;
  for (size_t at = out.find("performing ImageFlowMouseDrag"); at != std::string::npos;
       at = out.find("performing ImageFlowMouseDrag", at + 1))
    ++performs;
  EXPECT_EQ(performs, 4u);
  // The last drag, at x 480 on a width of 800, gives 0.6; the moves of the two gestures are not
  // added up.
  EXPECT_NEAR(group.workspaceFocalFraction.x, 480.0 / 800.0, 1e-9);
  EXPECT_EQ(document.getUndoPosition(), 1) << "one transaction";
  EXPECT_EQ(captured([&] { document.undo(); }), "undo ImageFlowMouseDrag\n");
  EXPECT_EQ(group.workspaceFocalFraction, before);
  // The image went straight into the flow through addObject, which recorded no step, so nothing is
  // left to undo.
  EXPECT_FALSE(document.canUndo());

  // An edit in between starts a new step.
  captured([&] {
    image->respond(InputEvent({420, 300}, InputEvent::MouseDrag, InputEvent::LeftButton));
    document.addPageBreakAtCursor();
    image->respond(InputEvent({460, 300}, InputEvent::MouseDrag, InputEvent::LeftButton));
  });
  // Drag, page break and drag make three steps, counted from 0 after the undo above.
  EXPECT_EQ(document.getUndoPosition(), 3);
}
} // namespace
