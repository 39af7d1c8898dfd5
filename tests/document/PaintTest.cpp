#include "tests/document/DocumentFixture.h"

#include "document/Content.h"
#include "document/Flow.h"
#include "document/Page.h"
#include "document/ScreenPainter.h"
#include "tests/support/document/BoxFlowObject.h"

namespace
{
// A region that draws a path in the given state, or leaves a transform
// pushed.
class StateRegion : public FlowRegion
{
public:
  StateRegion(Document& document, lumo::Painter::State state, bool leaveTransform)
      : FlowRegion(document), state(state), leaveTransform(leaveTransform)
  {
  }
  void paint(lumo::Painter& painter) override
  {
    if (leaveTransform)
      painter.Translate({0, 0});
    lumo::Path box;
    box.AddBox(prim::planar::Box(prim::planar::Vector(0.25, 0.25), getSize() - prim::planar::Vector(0.25, 0.25)),
               true);
    painter.SetState(state);
    painter.Draw(box);
  }
  lumo::Painter::State state;
  bool leaveTransform;
};

class StateObject : public FlowObject
{
public:
  StateObject(Document& document, lumo::Painter::State state, bool leaveTransform = false)
      : FlowObject(document), state(state), leaveTransform(leaveTransform)
  {
  }
  void makeRegions(prim::planar::Vector, prim::planar::Vector) override
  {
    auto* region = new StateRegion(getDocument(), state, leaveTransform);
    region->setSize({2, 1});
    regions.append(region);
  }
  lumo::Painter::State state;
  bool leaveTransform;
};

class PaintTest : public DocumentTest
{
protected:
  PaintTest() : document(makeDocument()), group(*document.getPageGroup()), flow(*document.getFlow())
  {
    document.refresh(true);
  }
  juce::Image paint()
  {
    Content& content = *document.getContent();
    juce::Image image(juce::Image::ARGB, content.getWidth(), content.getHeight(), true);
    juce::Graphics g(image);
    content.paint(g);
    return image;
  }
  // The framework pixel of a page point of page 0.
  juce::Colour at(const juce::Image& image, prim::planar::Vector point)
  {
    const prim::planar::IntVector p = group.toPixelPosition(*group.getPage(0), point);
    return image.getPixelAt(int(p.x), int(document.getContent()->getHeight() - 1 - p.y));
  }

  Document& document;
  PageGroup& group;
  Flow& flow;
};

std::tuple<int, int, int> rgb(juce::Colour c)
{
  return {c.getRed(), c.getGreen(), c.getBlue()};
}
} // namespace

TEST_F(PaintTest, TheWorkspaceThePaperItsOutlineAndTheRegions)
{
  flow.addObject(new BoxFlowObject(document, {2, 1}, lumo::Color(255, 0, 0)));
  document.refresh(true);
  const juce::Image image = paint();
  const prim::planar::IntVector corner = group.getPage(0)->positionInWorkspace;
  const int height = image.getHeight();
  EXPECT_EQ(rgb(image.getPixelAt(2, 2)), std::make_tuple(235, 250, 250));
  EXPECT_EQ(rgb(image.getPixelAt(int(corner.x), int(height - 1 - corner.y))), std::make_tuple(211, 211, 211));
  EXPECT_EQ(rgb(at(image, {5, 5})), std::make_tuple(255, 255, 255));
  EXPECT_EQ(rgb(at(image, {2, 9.5})), std::make_tuple(255, 0, 0));
  EXPECT_EQ(rgb(at(image, {3.2, 9.5})), std::make_tuple(255, 255, 255));
  EXPECT_EQ(group.getPaintedCanvasCount(), 1);
}

TEST_F(PaintTest, FillsStrokesAndColoursOfTheScreenPainter)
{
  lumo::Painter::State strokeOnly;
  strokeOnly.strokeColor = lumo::Color(0.5f, 1.0f, 0.0f, 1.0f);
  strokeOnly.lineWidth = 0.1;
  lumo::Painter::State nothing;
  nothing.strokeColor = lumo::Color(0.0f, 0.0f, 0.0f, 0.0f);
  nothing.fillColor = lumo::Color(0.0f, 0.0f, 0.0f, 0.0f);
  flow.addObject(new StateObject(document, strokeOnly));
  flow.addObject(new StateObject(document, nothing));
  document.refresh(true);
  const juce::Image image = paint();
  // The stroke of the first box runs along its inner outline; the inside and
  // the second box stay paper.
  EXPECT_EQ(rgb(at(image, {1.25, 9.5})), std::make_tuple(127, 255, 0));
  EXPECT_EQ(rgb(at(image, {2, 9.5})), std::make_tuple(255, 255, 255));
  EXPECT_EQ(rgb(at(image, {3.25, 9.5})), std::make_tuple(255, 255, 255));
}

TEST_F(PaintTest, PagesOutsideTheContentAreNotPaintedAndLeftTransformsAreReported)
{
  lumo::Painter::State fill;
  fill.fillColor = lumo::Color(0, 0, 255);
  flow.addObject(new StateObject(document, fill, true));
  document.refresh(true);
  testing::internal::CaptureStdout();
  paint();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Warning: transformation stack incorrectly collapsed.\nDid you use Revert() for each "
                     "transformation?"),
            std::string::npos)
      << out;
  EXPECT_EQ(group.getPaintedCanvasCount(), 1);

  group.workspaceOffset = {100000, 0};
  group.arrangePages();
  const juce::Image image = paint();
  EXPECT_EQ(group.getPaintedCanvasCount(), 1);
  EXPECT_EQ(rgb(image.getPixelAt(image.getWidth() / 2, image.getHeight() / 2)), std::make_tuple(235, 250, 250));

  // A Content of no height paints nothing and survives.
  document.getContent()->setSize(100, 0);
  group.updateLayout(true);
  juce::Image none(juce::Image::ARGB, 1, 1, true);
  juce::Graphics g(none);
  document.getContent()->paint(g);
}

TEST_F(PaintTest, TheCursorIsABlackLineWithAFaintWhiteOneBesideItWhileItShows)
{
  flow.addObject(new BoxFlowObject(document, {2, 1}, lumo::Color(255, 0, 0)));
  document.refresh(true);
  HeadlessWindow& window = host(document);
  // A caret 1.5 inch from the page's left edge, inside the red box, so the
  // white line shows against red.
  flow.placeCursorInRegion(flow.getRegion(0), {0.5, 0.25}, false, 0.5);
  const prim::planar::IntVector line = group.toPixelPosition(*group.getPage(0), {1.5, 9.5});
  const auto pixel = [&](const juce::Image& image, int dx) {
    return rgb(image.getPixelAt(int(line.x) + dx, int(document.getContent()->getHeight() - 1 - line.y)));
  };
  const auto red = std::make_tuple(255, 0, 0);
  for (bool active : {true, false})
    for (bool phaseOn : {true, false})
    {
      window.active = active;
      document.restartCursorBlink();
      if (!phaseOn)
        DocumentTestAccess::getCursorBlink(document)->step();
      ASSERT_EQ(document.isCursorVisible(), phaseOn);
      const juce::Image image = paint();
      if (active && phaseOn)
      {
        EXPECT_EQ(pixel(image, 0), std::make_tuple(0, 0, 0));
        const auto [r, g, b] = pixel(image, 1);
        EXPECT_NEAR(r, 255, 1);
        EXPECT_NEAR(g, 153, 1) << "white at opacity 0.6 over red";
        EXPECT_NEAR(b, 153, 1);
      }
      else
        EXPECT_EQ(pixel(image, 0), red) << "active " << active << " phase " << phaseOn;
      EXPECT_EQ(pixel(image, 2), red);
    }
}
