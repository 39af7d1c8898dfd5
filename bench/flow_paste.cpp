// Pasting and deleting flow objects in a document of 200 pages. Paste is one
// action per object and every action lays the whole flow out, so pasting n
// objects costs n layouts: pasting 100 and 1,000 objects is measured and
// the ratio of the two times reported, so that the quadratic cost is known.
// Deleting the same 1,000 objects is one transaction with two layouts in
// all. No goal beyond reporting the times.
#include "bench/Timing.h"

#include "services/Globals.h"
#include "document/Content.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/FlowBreaks.h"
#include "document/Page.h"
#include "tests/support/document/FlowTestAccess.h"
#include "tests/support/document/HeadlessWindow.h"

#include <unistd.h>

#include <cstdio>

namespace
{
// Every action prints its line; the measured work runs with standard output
// sent nowhere.
template <class F>
double quietly(F&& f)
{
  std::fflush(stdout);
  const int saved = dup(1);
  std::FILE* none = std::fopen("/dev/null", "w");
  if (none != nullptr)
    dup2(fileno(none), 1);
  const double seconds = bench::best(1, f);
  std::fflush(stdout);
  if (saved >= 0)
  {
    dup2(saved, 1);
    close(saved);
  }
  if (none != nullptr)
    std::fclose(none);
  return seconds;
}
} // namespace

int main()
{
  const juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  HeadlessShell shell;
  globals.shell = &shell;
  const juce::ScopedLock hold(globals.lock);

  // The clipboard's source: 1,000 small spacers.
  Document& source = *new Document(globals);
  for (int i = 0; i < 1000; ++i)
    FlowTestAccess::appendObject(*source.getFlow(), new FlowLineSpacer(source, 0.05));
  source.getFlow()->layout();

  double pasteTimes[2] = {};
  int slot = 0;
  for (int n : {100, 1000})
  {
    // 200 pages of 40 lines each.
    Document& document = *new Document(globals);
    Flow& flow = *document.getFlow();
    for (int i = 0; i < 8000; ++i)
      FlowTestAccess::appendObject(flow, new FlowLineBreak(document, 6.5, 0.225));
    flow.layout();
    source.setSelectionRange(0, n);
    quietly([&] { source.cutOrCopyObjects(false); });
    document.getPageGroup()->cursor = FlowGap(4000, false);
    const double paste = quietly([&] { document.pasteObjects(); });
    pasteTimes[slot++] = paste;
    std::printf("paste %4d objects into %lld pages: %9.1f ms (%.3f ms an object)\n", n,
                (long long)document.getPageGroup()->getPageCount(), paste * 1e3, paste * 1e3 / n);
    if (n == 1000)
    {
      document.enterCursorMode();
      document.setSelectionRange(4000, 4000 + n);
      const double removal = quietly([&] { document.getContent()->deleteSelectedObjects(); });
      std::printf("delete %d objects (one transaction, two layouts): %9.1f ms, %lld objects left\n", n,
                  removal * 1e3, (long long)flow.getObjectCount());
    }
    document.clear(true);
  }
  std::printf("paste ratio 1000 / 100: %.1f (10 would be linear)\n", pasteTimes[1] / pasteTimes[0]);
  source.clear(true);
  return 0;
}
