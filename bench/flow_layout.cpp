// Flow layout, a full pass after every edit: documents of 10^3, 10^4 and
// 10^5 line breaks of mixed sizes (about 40 a page) laid out by Flow::layout
// against a plain greedy line-and-page filler over a std::vector of the same
// sizes, in the same run. Each step of 10 in size should cost about 10 times
// as much (no quadratic walk through list indices or region look-ups). Also
// one Flow::respond hit test for a mouse move on page 400 of the largest
// document.
#include "bench/Timing.h"

#include "services/Globals.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/FlowBreaks.h"
#include "document/Page.h"
#include "tests/support/document/FlowTestAccess.h"
#include "tests/support/document/HeadlessWindow.h"

#include <cstdio>
#include <vector>

namespace
{
struct Size
{
  double w, h;
};

std::vector<Size> sizes(int n)
{
  const double widths[] = {2, 3, 3.25, 4, 2.5};
  const double heights[] = {0.3, 0.35, 0.4};
  std::vector<Size> result;
  for (int i = 0; i < n; ++i)
    result.push_back({widths[(i * 7) % 5], heights[(i * 5) % 3]});
  return result;
}

// Lines from the left of a 6.5 x 9 content box, pages when a line does not
// fit below: the same rules without objects, regions or a page group.
std::int64_t greedy(const std::vector<Size>& items, std::vector<double>& positions)
{
  const double width = 6.5, height = 9;
  double x = 0, lineHeight = 0, spaceLeft = 0;
  std::int64_t page = -1;
  for (const Size& s : items)
  {
    if (spaceLeft == 0 || (width - x < s.w && spaceLeft - lineHeight < s.h) || lineHeight + spaceLeft < s.h)
    {
      ++page;
      x = 0;
      lineHeight = 0;
      spaceLeft = height;
    }
    else if (width - x < s.w)
    {
      spaceLeft -= lineHeight;
      x = 0;
      lineHeight = 0;
    }
    positions.push_back(x);
    positions.push_back(spaceLeft - s.h);
    x += s.w;
    if (s.h > lineHeight)
      lineHeight = s.h;
  }
  return page + 1;
}
} // namespace

int main()
{
  const juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  HeadlessShell shell;
  globals.shell = &shell;
  const juce::ScopedLock hold(globals.lock);

  double previousFlow = 0, previousGreedy = 0;
  for (int n : {1000, 10000, 100000})
  {
    Document& document = *new Document(globals);
    Flow& flow = *document.getFlow();
    const std::vector<Size> items = sizes(n);
    for (const Size& s : items)
      FlowTestAccess::appendObject(flow, new FlowLineBreak(document, s.w, s.h));
    const double flowTime = bench::best(7, [&] { flow.layout(); });
    std::int64_t pages = 0;
    const double greedyTime = bench::best(7, [&] {
      std::vector<double> positions;
      pages = greedy(items, positions);
      bench::sink = std::int64_t(positions.size());
    });
    std::printf("%6d objects, %5lld pages (greedy %5lld):  Flow::layout %9.3f ms  greedy %7.3f ms  ratio %6.1f", n,
                (long long)document.getPageGroup()->getPageCount(), (long long)pages, flowTime * 1e3,
                greedyTime * 1e3, flowTime / greedyTime);
    if (previousFlow > 0)
      std::printf("  step x%.1f (greedy x%.1f)", flowTime / previousFlow, greedyTime / previousGreedy);
    std::printf("\n");
    previousFlow = flowTime;
    previousGreedy = greedyTime;

    if (n == 100000)
    {
      // A move in the left margin of page 400: every region of the page is
      // tried and none is hit.
      PageGroup& group = *document.getPageGroup();
      const prim::planar::IntVector at = group.toPixelPosition(*group.getPage(400), {0.5, 5});
      const int repeats = 1000;
      const double hit = bench::best(5, [&] {
        for (int i = 0; i < repeats; ++i)
          bench::sink = flow.respond(InputEvent(at, InputEvent::MouseMove, 0)) ? 1 : 0;
      });
      std::printf("Flow::respond, a mouse move on page 400 of %lld: %.3f us\n",
                  (long long)group.getPageCount(), hit / repeats * 1e6);
    }
    document.clear(true);
  }
  return 0;
}
