#include "tests/document/DocumentFixture.h"

#include "document/Content.h"
#include "document/Flow.h"
#include "document/Page.h"
#include "document/ScreenPainter.h"
#include "primitives/PainterImages.h"
#include "tests/support/document/BoxFlowObject.h"

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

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
  StateObject(Document& document, lumo::Painter::State state, bool leaveTransform = false,
              prim::planar::Vector size = {2, 1})
      : FlowObject(document), state(state), leaveTransform(leaveTransform), size(size)
  {
  }
  void makeRegions(prim::planar::Vector, prim::planar::Vector) override
  {
    auto* region = new StateRegion(getDocument(), state, leaveTransform);
    region->setSize(size);
    regions.append(region);
  }
  lumo::Painter::State state;
  bool leaveTransform;
  prim::planar::Vector size;
};

// A page that draws the given images, each at its own place (inches).
class ImageCanvas : public lumo::Canvas
{
public:
  void Paint(lumo::Painter& painter, lumo::Portfolio&) override
  {
    for (const auto& [id, place] : images)
    {
      painter.Translate(place);
      painter.Draw(id, {2, 1});
      painter.Revert();
    }
  }
  std::vector<std::pair<ResourceId, prim::planar::Vector>> images;
};

// A page of 4 x 4 inches at 110 pixels an inch filling a 440 x 440 white
// image, painted straight by the screen painter.
juce::Image paintPage(lumo::Portfolio& portfolio)
{
  juce::Component component;
  component.setSize(440, 440);
  juce::Image image(juce::Image::ARGB, 440, 440, true);
  image.clear(image.getBounds(), juce::Colours::white);
  juce::Graphics g(image);
  lumo::painters::JUCE::Properties properties;
  properties.graphics = &g;
  properties.component = &component;
  properties.pageIndex = 0;
  properties.pageDimensions = {4, 4};
  properties.visibleArea = prim::planar::IntBox({0, 0}, {440, 440});
  properties.pageBox = properties.visibleArea;
  lumo::painters::JUCE painter;
  painter.Paint(portfolio, &properties);
  return image;
}

// A page that strokes a level line across it at y = 2 inches.
class LineCanvas : public lumo::Canvas
{
public:
  void Paint(lumo::Painter& painter, lumo::Portfolio&) override
  {
    lumo::Path line;
    line.Add(lumo::Instruction({0.5, 2}, true));
    line.Add(lumo::Instruction({3.5, 2}, false));
    painter.SetStroke(lumo::Color(0, 0, 0), width);
    painter.Draw(line);
  }
  double width = 0;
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

TEST_F(PaintTest, StrokesAreAsWideAsTheLineWidthInPixelsOverTheRootOfTwo)
{
  for (double width : {0.02, 0.1})
  {
    LineCanvas canvas;
    canvas.width = width;
    lumo::Portfolio portfolio;
    portfolio.canvases.append(&canvas);
    const juce::Image image = paintPage(portfolio);
    // The ink across one column of the line, in pixels.
    double ink = 0;
    for (int y = 0; y < image.getHeight(); ++y)
      ink += (255 - image.getPixelAt(220, y).getRed()) / 255.0;
    EXPECT_NEAR(ink, width * 110 / std::sqrt(2.0), 0.03) << width << " inch";
  }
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

TEST_F(PaintTest, ARegionReachingPastItsPageIsCutAtThePaperEdge)
{
  lumo::Painter::State fill;
  fill.fillColor = lumo::Color(255, 0, 0);
  flow.addObject(new StateObject(document, fill, false, {10, 1}));
  document.refresh(true);
  const juce::Image image = paint();
  EXPECT_EQ(rgb(at(image, {8.0, 9.5})), std::make_tuple(255, 0, 0));
  EXPECT_EQ(rgb(at(image, {8.55, 9.5})), std::make_tuple(235, 250, 250)) << "the workspace beside the page";
}

TEST_F(PaintTest, AViewScrolledOverTheContentPaintsOnlyThePagesItShows)
{
  // Each box fills a page's content box: a red page 0 and a blue page 1.
  flow.addObject(new BoxFlowObject(document, {6.5, 9}, lumo::Color(255, 0, 0)));
  flow.addObject(new BoxFlowObject(document, {6.5, 9}, lumo::Color(0, 0, 255)));
  document.refresh(true);
  ASSERT_EQ(group.getPageCount(), 2);
  const juce::Image whole = paint();
  EXPECT_EQ(group.getPaintedCanvasCount(), 2);

  // A window's view of 300 x 200 pixels around the middle of page 1, as a
  // scrolled viewport paints the Content: its origin moved, its clip the
  // view.
  const Content& content = *document.getContent();
  const prim::planar::IntVector middle = group.toPixelPosition(*group.getPage(1), {4.25, 5.5});
  const juce::Point<int> corner(int(middle.x) - 150, content.getHeight() - int(middle.y) - 100);
  juce::Image view(juce::Image::ARGB, 300, 200, true);
  {
    juce::Graphics g(view);
    g.setOrigin(-corner);
    document.getContent()->paint(g);
  }
  EXPECT_EQ(group.getPaintedCanvasCount(), 3) << "only page 1 is painted";
  for (const juce::Point<int> p : {juce::Point<int>(0, 0), juce::Point<int>(150, 100), juce::Point<int>(298, 198)})
    EXPECT_EQ(rgb(view.getPixelAt(p.x, p.y)), rgb(whole.getPixelAt(corner.x + p.x, corner.y + p.y))) << p.toString();
  EXPECT_EQ(rgb(view.getPixelAt(150, 100)), std::make_tuple(0, 0, 255));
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

TEST_F(PaintTest, ImagesAreStretchedUprightOverTheirBoxAndOnlyTheScreenKindIsDrawn)
{
  // A 200 x 100 picture whose quadrants, and so corners, differ.
  juce::Image picture(juce::Image::ARGB, 200, 100, true);
  {
    juce::Graphics g(picture);
    const juce::Colour quadrants[2][2] = {{juce::Colour(255, 0, 0), juce::Colour(0, 255, 0)},
                                          {juce::Colour(0, 0, 255), juce::Colour(255, 255, 0)}};
    for (int row = 0; row < 2; ++row)
      for (int column = 0; column < 2; ++column)
      {
        g.setColour(quadrants[row][column]);
        g.fillRect(column * 100, row * 50, 100, 50);
      }
  }
  juce::Image decoy(juce::Image::ARGB, 10, 10, true);
  decoy.clear(decoy.getBounds(), juce::Colours::black);
  juce::Image none;
  const ResourceId id = ResourceId::fromName("picture"), other = ResourceId::fromName("other");
  const ResourceId empty = ResourceId::fromName("empty"), missing = ResourceId::fromName("missing");
  // The PDF painter's image of the same identifier comes first: the search
  // passes over it to the screen image.
  lumo::painters::JPEGImage pdfKind(id);
  lumo::painters::JUCEImage wrongId(other, &decoy), screen(id, &picture), noPixels(empty, &none);
  ImageCanvas canvas;
  canvas.images = {{id, {1, 1}}, {empty, {1, 2.5}}, {missing, {1, 2.5}}};
  lumo::Portfolio portfolio;
  portfolio.canvases.append(&canvas);
  portfolio.images.Add() = &pdfKind;
  portfolio.images.Add() = &wrongId;
  portfolio.images.Add() = &screen;
  portfolio.images.Add() = &noPixels;

  const juce::Image image = paintPage(portfolio);

  // The box from (1, 1) to (3, 2) inches covers columns 110 to 329 and rows
  // 220 to 329 (rows counted down from the top).
  const auto near = [&](int x, int y, std::tuple<int, int, int> expected) {
    const auto [r, g, b] = rgb(image.getPixelAt(x, y));
    const auto [er, eg, eb] = expected;
    return std::abs(r - er) <= 2 && std::abs(g - eg) <= 2 && std::abs(b - eb) <= 2;
  };
  const std::tuple<int, int, int> white(255, 255, 255);
  const struct
  {
    int x, y;
    std::tuple<int, int, int> colour;
  } pixels[] = {{111, 221, {255, 0, 0}}, {328, 221, {0, 255, 0}}, {111, 328, {0, 0, 255}}, {328, 328, {255, 255, 0}},
                {108, 270, white},       {331, 270, white},       {200, 218, white},        {200, 331, white},
                // Where the image without pixels and the one of no resource
                // would be.
                {200, 160, white}};
  for (const auto& p : pixels)
    EXPECT_TRUE(near(p.x, p.y, p.colour)) << p.x << ", " << p.y << " is " << image.getPixelAt(p.x, p.y).toString();
}

TEST_F(PaintTest, LassosOfEachKindAndTheirCornersAndNotches)
{
  // r0 (1, 9, 3 x 1), r1 (4, 9, 3 x 1), r2 (1, 8, 2 x 1), r3 (3, 8, 4 x 1),
  // none drawing anything.
  lumo::Painter::State nothing;
  for (prim::planar::Vector size : {prim::planar::Vector(3, 1), prim::planar::Vector(3, 1),
                                    prim::planar::Vector(2, 1), prim::planar::Vector(4, 1)})
    flow.addObject(new StateObject(document, nothing, false, size));
  document.refresh(true);
  ASSERT_EQ(flow.getRegionCount(), 4);
  const auto over = [](juce::Colour colour, double opacity) {
    const auto mix = [&](int c) { return int(255 - opacity * (255 - c) + 0.5); };
    return std::make_tuple(mix(colour.getRed()), mix(colour.getGreen()), mix(colour.getBlue()));
  };
  const auto paper = std::make_tuple(255, 255, 255);
  const auto tint = over(juce::Colour(173, 216, 230), 0.3);
  // A one-pixel line on a pixel boundary covers half of the two pixels
  // beside it.
  const auto outline = over(globals.getColour("LassoOutlineColor"), 0.5);
  const auto bar = over(juce::Colour(211, 211, 211), 0.5);
  const double pixel = 1.0 / 110;
  const struct
  {
    const char* what;
    std::function<void()> select;
    std::vector<std::pair<prim::planar::Vector, std::tuple<int, int, int>>> pixels;
  } cases[] = {
      {"an object's outline", [&] { flow.showSelection(1, 2, 1); },
       // Both pixels along the top edge, none inside, and the corner is
       // rounded off.
       {{{5.5, 10 + pixel / 2}, outline},
        {{5.5, 10 - pixel / 2}, outline},
        {{5.5, 9.5}, paper},
        {{4 + pixel / 2, 10 - pixel / 2}, paper}}},
      {"a text selection", [&] { flow.showSelection(1, 2, 0); },
       {{{5.5, 9.5}, tint}, {{3.5, 9.5}, paper}, {{4 + pixel / 2, 10 - pixel / 2}, paper}}},
      {"a text box's bar", [&] { flow.showSelection(1, 2, 2); },
       {{{4 - pixel / 2, 9.5}, bar}, {{4 + pixel / 2, 9.5}, bar}, {{5.5, 9.5}, paper}, {{7 - pixel / 2, 9.5}, paper}}},
      {"a start more than 10 pixels from the left edge",
       [&] { flow.setTextLasso(flow.getRegion(0), {1, 8, 7.5, 10}, {3, 9, 2, 9}); },
       // The notch before the start on the first line, the gap after the
       // end on the last.
       {{{1.5, 9.5}, paper}, {{2.5, 9.5}, tint}, {{1.5, 8.5}, tint}, {{5, 8.5}, paper}, {{5, 9.5}, tint}}},
      {"a start within 10 pixels of the left edge",
       [&] { flow.setTextLasso(flow.getRegion(0), {1, 8, 7.5, 10}, {3, 9, 1 + 8 * pixel, 9}); },
       // No notch: the left edge runs straight up beside the start.
       {{{1 + 4 * pixel, 9.5}, tint}, {{5, 8.5}, paper}}},
  };
  for (const auto& c : cases)
  {
    flow.clearAnnotations();
    c.select();
    const juce::Image image = paint();
    for (const auto& [point, colour] : c.pixels)
    {
      const auto [r, g, b] = rgb(at(image, point));
      const auto [er, eg, eb] = colour;
      EXPECT_TRUE(std::abs(r - er) <= 2 && std::abs(g - eg) <= 2 && std::abs(b - eb) <= 2)
          << c.what << " at " << point.x << ", " << point.y << ": " << r << " " << g << " " << b;
    }
  }
}
