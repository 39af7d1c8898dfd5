/*
 * Tests the painter's transformation stack, its fill and stroke state and its page loop, then the
 * portfolio's image lookup by identifier and class. Tests that end with a balanced or unbalanced
 * stack go through destructionOutput, because the stack's verdict appears only as text printed
 * when the painter is destroyed. The page test lets canvases draw into a RecordingPainter and
 * compares what each canvas saw with what the painter recorded.
 */
#include "primitives/Painter.h"
#include "primitives/PainterImages.h"
#include "tests/support/RecordingPainter.h"

#include <gtest/gtest.h>

namespace
{
using prim::Complex;
using prim::planar::Affine;

using snvtest::RecordingPainter;

// Stands for properties meant for some other painter. Painting with it must leave the canvases
// untouched, just as a null pointer does.
class OtherProperties : public lumo::Painter::Properties
{
};

// A page that draws one path and records the page index it saw.
class RecordingCanvas : public lumo::Canvas
{
public:
  void Paint(lumo::Painter& painter, lumo::Portfolio&) override
  {
    seen.push_back(painter.GetPageIndex());
    painter.Transform(Affine::Translate(prim::planar::Vector(1, 0)));
    painter.Draw(lumo::Path(), Affine::Scale(2.0));
    // Takes off the translation pushed above, so the painter is handed back as it was found. The
    // scale goes to Draw as an argument and needs no revert here.
    painter.Revert(1);
  }
  std::vector<prim::int64> seen;
};

// Compares the image of a single point, so the point must tell the candidate maps apart: (1, 1) to
// (3, 3) fits a scale by 3 as well as a shift by (2, 2).
void expectMaps(const Affine& t, Complex<double> from, Complex<double> to)
{
  const Complex<double> p = t * from;
  EXPECT_NEAR(p.x, to.x, 1e-12);
  EXPECT_NEAR(p.y, to.y, 1e-12);
}

// What the painter's destruction writes to standard output, without the line
// feed the console puts before a first line when something was printed already.
template <class F>
std::string destructionOutput(F&& use)
{
  // Allocated by hand so that the destructor runs at the delete, between the start and end of the
  // capture. Whatever the callback prints comes earlier and is not captured.
  auto* painter = new RecordingPainter;
  use(*painter);
  testing::internal::CaptureStdout();
  delete painter;
  std::string out = testing::internal::GetCapturedStdout();
  if (!out.empty() && out[0] == '\n')
    out.erase(0, 1);
  return out;
}

const std::string warning =
    "Warning: transformation stack incorrectly collapsed.\nDid you use Revert() for each transformation?";
} // namespace

TEST(Painter, StartsWithNothingVisible)
{
  RecordingPainter painter;
  EXPECT_EQ(painter.GetPageIndex(), -1);
  expectMaps(painter.GetTransform(), Complex<double>(3, 4), Complex<double>(3, 4));
  const auto& state = painter.CurrentState();
  EXPECT_EQ(state.strokeColor.alpha, 0.0f);
  EXPECT_EQ(state.fillColor.alpha, 0.0f);
  EXPECT_EQ(state.lineWidth, 0.0);
}

TEST(Painter, LatestTransformActsFirst)
{
  const std::string out = destructionOutput([](RecordingPainter& painter) {
    const Affine t1 = Affine::Translate(prim::planar::Vector(1, 2));
    const Affine t2 = Affine::Scale(2.0);
    painter.Transform(t1);
    painter.Transform(t2);
    // The scale takes (1, 1) to (2, 2) and the translation then gives (3, 4). The opposite order
    // would give (4, 6).
    expectMaps(painter.GetTransform(), Complex<double>(1, 1), Complex<double>(3, 4));
    painter.Revert(1);
    expectMaps(painter.GetTransform(), Complex<double>(1, 1), Complex<double>(2, 3));
    painter.Revert(1);
    expectMaps(painter.GetTransform(), Complex<double>(1, 1), Complex<double>(1, 1));
  });
  EXPECT_EQ(out, "");
}

TEST(Painter, RevertOfNothingKeepsTheStack)
{
  const std::string out = destructionOutput([](RecordingPainter& painter) {
    painter.Transform(Affine::Scale(3.0));
    // Counts of zero and below remove nothing, so a single Revert(1) at the end still balances the
    // stack and no warning is printed.
    painter.Revert(0);
    painter.Revert(-2);
    expectMaps(painter.GetTransform(), Complex<double>(1, 1), Complex<double>(3, 3));
    painter.Revert(1);
  });
  EXPECT_EQ(out, "");
}

TEST(Painter, UnbalancedStackWarnsOnTwoLines)
{
  struct Case
  {
    const char* name;
    int pushes;
    prim::int64 reverts;
  };
  // Covers both directions of imbalance: entries left over, and more reverts than pushes, which
  // also remove the initial identity.
  const Case cases[] = {{"unreverted transform", 1, 0}, {"two reverted of three", 3, 2}, {"reverted too often", 1, 5}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string out = destructionOutput([&](RecordingPainter& painter) {
      for (int i = 0; i < c.pushes; ++i)
        painter.Transform(Affine::Scale(2.0));
      painter.Revert(c.reverts);
    });
    EXPECT_EQ(out, warning);
  }
}

TEST(Painter, OverRevertedStackComposesToIdentity)
{
  const std::string out = destructionOutput([](RecordingPainter& painter) {
    painter.Transform(Affine::Scale(2.0));
    painter.Revert(4);
    expectMaps(painter.GetTransform(), Complex<double>(1, 1), Complex<double>(1, 1));
    // The stack is now empty: the next entry stands where the initial
    // identity stood and is not part of the product.
    painter.Transform(Affine::Scale(5.0));
    expectMaps(painter.GetTransform(), Complex<double>(1, 1), Complex<double>(1, 1));
    painter.Transform(Affine::Scale(3.0));
    expectMaps(painter.GetTransform(), Complex<double>(1, 1), Complex<double>(3, 3));
  });
  // The scales by 5 and 3 are both still on the stack at destruction, one entry more than a
  // balanced painter has.
  EXPECT_EQ(out, warning);
}

TEST(Painter, FillAndStrokeStates)
{
  RecordingPainter painter;
  painter.SetStroke(lumo::Colors::red, 0.5);
  painter.SetFill(lumo::Colors::dodgerblue);
  // This reference is kept across the next SetStroke, so the later checks rely on CurrentState
  // giving access to the live state. Setting a fill clears the stroke and its width, and setting a
  // stroke clears the fill.
  const auto& state = painter.CurrentState();
  EXPECT_EQ(state.fillColor.blue, 1.0f);
  EXPECT_EQ(state.strokeColor.alpha, 0.0f);
  EXPECT_EQ(state.lineWidth, 0.0);
  painter.SetStroke(lumo::Colors::red, 0.5);
  EXPECT_EQ(state.strokeColor.red, 1.0f);
  EXPECT_EQ(state.fillColor.alpha, 0.0f);
  EXPECT_EQ(state.lineWidth, 0.5);
}

TEST(Painter, PaintsEachCanvasWithItsIndex)
{
  RecordingCanvas first, second;
  lumo::Portfolio portfolio;
  portfolio.canvases.append(&first);
  portfolio.canvases.append(&second);

  RecordingPainter painter;
  OtherProperties other;
  painter.Paint(portfolio, &other);
  painter.Paint(portfolio, nullptr);
  EXPECT_TRUE(painter.drawn.empty());
  EXPECT_TRUE(first.seen.empty());
  EXPECT_EQ(painter.GetPageIndex(), -1);

  RecordingPainter::Properties own;
  painter.Paint(portfolio, &own);
  EXPECT_EQ(first.seen, std::vector<prim::int64>{0});
  EXPECT_EQ(second.seen, std::vector<prim::int64>{1});
  EXPECT_EQ(painter.GetPageIndex(), -1);
  // One draw per canvas. The point (1, 1) is scaled to (2, 2), then shifted to (3, 2).
  ASSERT_EQ(painter.drawn.size(), 2u);
  // The draw's own transform acts inside the page's translation.
  expectMaps(painter.drawn[0].transform, Complex<double>(1, 1), Complex<double>(3, 2));
  expectMaps(painter.GetTransform(), Complex<double>(1, 1), Complex<double>(1, 1));
}

TEST(Portfolio, FindImageTakesOnlyItsOwnClass)
{
  // Each default-constructed identifier must differ from the others, or the lookups below could
  // not tell the images apart.
  const ResourceId shared, jpegOnly;
  juce::Image bitmap(juce::Image::RGB, 3, 2, true);
  lumo::painters::JPEGImage jpeg(shared), otherJpeg(jpegOnly);
  lumo::painters::JUCEImage screen(shared, &bitmap);

  lumo::Portfolio portfolio;
  portfolio.images.Add() = &jpeg;
  // The null entry sits before otherJpeg, so finding that image requires the search to step over
  // it.
  portfolio.images.Add() = nullptr;
  portfolio.images.Add() = &otherJpeg;
  portfolio.images.Add() = &screen;

  // The JPEG image comes first with the same identifier and is skipped.
  EXPECT_EQ(portfolio.FindImage<lumo::painters::JUCEImage>(shared), &screen);
  EXPECT_EQ(portfolio.FindImage<lumo::painters::JPEGImage>(shared), &jpeg);
  EXPECT_EQ(portfolio.FindImage<lumo::painters::JPEGImage>(jpegOnly), &otherJpeg);
  // The identifier exists but belongs to a JPEG image, so the result is null and not an image of
  // the wrong class.
  EXPECT_EQ(portfolio.FindImage<lumo::painters::JUCEImage>(jpegOnly), nullptr);
  EXPECT_EQ(portfolio.FindImage<lumo::painters::JUCEImage>(ResourceId()), nullptr);
}
