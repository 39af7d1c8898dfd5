// Keystroke latency in a text box: in a document of 100 pages holding a box
// of 2,000, 20,000 and 100,000 characters, the time of one typed character
// and of one backspace as the box handles them (the undo action's perform,
// the box's typesetting, Flow::layout and the caret update, without
// painting), median and 95th percentile, against inserting one character
// into a juce::TextEditor holding the same text, in the same run. Every
// edit typesets the whole box and lays out the whole flow; the goal is a
// 95th percentile under 16 ms (one 60 Hz frame) at 20,000 characters.
#include "bench/Timing.h"

#include "services/Globals.h"
#include "document/Document.h"
#include "document/Event.h"
#include "document/Flow.h"
#include "document/FlowBreaks.h"
#include "document/Page.h"
#include "document/TextBox.h"
#include "tests/support/document/FlowTestAccess.h"
#include "tests/support/document/HeadlessWindow.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
juce::String sampleText(int length)
{
  const juce::String words = "The leading tone rises to the tonic while the seventh falls by step. ";
  juce::String text;
  while (text.length() < length)
    text << words << (text.length() % 400 < 70 ? "\n" : "");
  return text.substring(0, length);
}

double percentile(std::vector<double> values, double p)
{
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

template <class F>
std::vector<double> timesOf(int runs, F&& f)
{
  std::vector<double> times;
  for (int r = 0; r < runs; ++r)
  {
    const auto start = std::chrono::steady_clock::now();
    f();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    times.push_back(took.count());
  }
  return times;
}
} // namespace

int main()
{
  // The actions' console lines go to standard output at once; the figures
  // follow them in order.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const juce::ScopedJuceInitialiser_GUI framework;
  Globals globals;
  HeadlessShell shell;
  globals.shell = &shell;
  globals.systemClipboard = false;
  if (!globals.typefaces.loadTypefaces(juce::File(SNV_BENCH_RESOURCES_DIR),
                                       [](const prim::String&, const prim::String&) {}))
  {
    std::printf("Error: no typefaces (build the project first)\n");
    return 1;
  }
  const juce::ScopedLock hold(globals.lock);
  const int runs = 60;
  std::printf("keystroke latency in a 100-page document, %d keystrokes each (ms)\n", runs);
  for (int length : {2000, 20000, 100000})
  {
    auto* document = new Document(globals);
    // 99 pages of page breaks (appended without a layout each), then the
    // box on the last page.
    Flow& flow = *document->getFlow();
    for (int k = 0; k < 99; ++k)
      FlowTestAccess::appendObject(flow, new FlowPageBreak(*document));
    auto* box = new TextBox(*document, sampleText(length), makeDefaultTextStyle());
    flow.addObject(box);
    document->selectFlowObject(box);
    box->setCursor(length / 2);
    EventStack& stack = *document->getEventStack();

    const std::vector<double> typed = timesOf(runs, [&] { stack.dispatch(InputEvent('x', false, 0)); });
    const std::vector<double> deleted = timesOf(runs, [&] { stack.dispatch(InputEvent(127, true, 0)); });

    juce::TextEditor editor;
    editor.setMultiLine(true);
    editor.setSize(600, 800);
    editor.setText(sampleText(length), false);
    editor.setCaretPosition(length / 2);
    const std::vector<double> peer = timesOf(runs, [&] { editor.insertTextAtCaret("x"); });

    std::printf("%6d characters, %3d pages: type median %7.3f p95 %7.3f | backspace median %7.3f p95 %7.3f | "
                "juce::TextEditor insert median %7.3f p95 %7.3f | typing / peer %.1f%s\n",
                length, int(document->getPageGroup()->getPageCount()), bench::median(typed), percentile(typed, 0.95),
                bench::median(deleted), percentile(deleted, 0.95), bench::median(peer), percentile(peer, 0.95),
                bench::median(peer) > 0 ? bench::median(typed) / bench::median(peer) : 0.0,
                length == 20000 ? (percentile(typed, 0.95) < 16.0 ? "  (goal met)" : "  (goal of 16 ms missed)") : "");
    std::fflush(stdout);
    document->clear(true);
  }
  return 0;
}
