// bench_startup: the time from the start of a process to the first paint of
// its first document, for the program (with a fresh support folder, which
// shows the agreement, and with an existing one) and for a bare framework
// window with a viewport and a page, measured the same way in the same run.
// The program's typeface loading and Globals set-up are reported as shares.
// Needs an X display (run it under xvfb-run).
#include "app/SonavertApplication.h"
#include "bench/Timing.h"
#include "media/AudioMidiManager.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// runChild's caller subtracts a reading taken in the parent from readings printed by the child, so
// both processes must read the same clock with the same origin.
double nowMs()
{
  return juce::Time::getMillisecondCounterHiRes();
}

// The program's application object, ending itself after the first paint and
// printing when each stage ended (milliseconds of the monotonic clock).
class TimedApplication : public SonavertApplication, private juce::Timer
{
public:
  double initialiseStart = 0, typefacesDone = 0, setupDone = 0;

  void initialise(const juce::String& commandLine) override
  {
    initialiseStart = nowMs();
    // Set before the base initialise runs, so that the hook is in place for the set-up. The time
    // it is called marks the end of the typeface stage.
    prepareGlobals = [this](Globals& made) {
      typefacesDone = nowMs();
      made.showPaintStatistics = true; // the first paint records its time
    };
    // Timer callbacks arrive on the message thread, so starting the timer this early does no harm:
    // timerCallback returns until globals exist and a paint has been recorded. The polling
    // interval does not enter the result, because the paint time is the recorded one.
    startTimer(1);
    SonavertApplication::initialise(commandLine);
  }
  bool initialiseXmlParser(juce::String& message) override
  {
    const bool ready = SonavertApplication::initialiseXmlParser(message);
    // Taken after the base call returns, so the set-up stage includes this call, whether it
    // succeeds or not.
    setupDone = nowMs();
    return ready;
  }

private:
  void timerCallback() override
  {
    // Zero stands for no paint yet. The recorded time is in seconds and is scaled by 1000 below to
    // match the other stages.
    if (globals == nullptr || globals->firstPaintTime == 0)
      return;
    stopTimer();
    // measureProgram splits this line at single spaces and reads words 1, 3, 5 and 7, so the
    // labels, their order and the spacing must change together with it.
    std::printf("paint %.3f start %.3f typefaces %.3f setup %.3f\n", globals->firstPaintTime * 1000.0,
                initialiseStart, typefacesDone, setupDone);
    // Standard output is a pipe to the parent here and would otherwise hold the line back in its
    // buffer.
    std::fflush(stdout);
    juce::MessageManager::callAsync([] { juce::JUCEApplicationBase::quit(); });
  }
};

// The peer: a framework window with a viewport over a workspace holding a
// white page.
class Workspace : public juce::Component
{
public:
  // Serves as a flag: paint tests whether it is set and then clears it, without calling it. Left
  // unset, no time would be printed and the process would not quit by itself.
  std::function<void()> onFirstPaint;
  void paint(juce::Graphics& g) override
  {
    // Read before any drawing, so the bare figure ends where the first paint begins.
    const double start = nowMs();
    g.fillAll(juce::Colour(235, 250, 250));
    g.setColour(juce::Colours::white);
    g.fillRect(10, 10, getWidth() - 20, getHeight() - 20);
    g.setColour(juce::Colour(211, 211, 211));
    g.drawRect(10, 10, getWidth() - 20, getHeight() - 20);
    if (onFirstPaint)
    {
      std::printf("paint %.3f\n", start);
      std::fflush(stdout);
      onFirstPaint = nullptr;
      // Posted to the message queue, so that the paint in progress finishes before the application
      // quits.
      juce::MessageManager::callAsync([] { juce::JUCEApplicationBase::quit(); });
    }
  }
};

class BareApplication : public juce::JUCEApplication
{
public:
  const juce::String getApplicationName() override { return "bare"; }
  const juce::String getApplicationVersion() override { return "1"; }
  bool moreThanOneInstanceAllowed() override { return true; }
  void initialise(const juce::String&) override
  {
    window = std::make_unique<juce::DocumentWindow>("Untitled", juce::Colours::white,
                                                    juce::DocumentWindow::allButtons, true);
    window->setUsingNativeTitleBar(true);
    auto* viewport = new juce::Viewport;
    auto* workspace = new Workspace;
    workspace->onFirstPaint = [] {};
    workspace->setSize(1004, 1300);
    // The viewport takes ownership of the workspace, and the window below takes ownership of the
    // viewport, so resetting the window frees all three.
    viewport->setViewedComponent(workspace, true);
    window->setContentOwned(viewport, false);
    window->setBounds(20, 50, 1024, 704);
    window->setVisible(true);
  }
  void shutdown() override { window.reset(); }

private:
  std::unique_ptr<juce::DocumentWindow> window;
};

// Runs this program in a child mode and answers the child's line.
juce::String runChild(const juce::StringArray& args, double& started)
{
  juce::ChildProcess child;
  // Read before the launch, so the cost of creating the process counts towards the total.
  started = nowMs();
  if (!child.start(args, juce::ChildProcess::wantStdOut))
    return {};
  // Blocks until the child closes its output, which is why the wait for its exit comes after it.
  const juce::String out = child.readAllProcessOutput();
  child.waitForProcessToFinish(30000);
  // Drops whatever was printed before the figures but keeps the word "paint". With no such word
  // the result is empty, which the callers treat as a failed run.
  return out.fromFirstOccurrenceOf("paint ", true, false).upToFirstOccurrenceOf("\n", false, false);
}

struct Figures
{
  // The total is in seconds; the other two are fractions of the total of the same run.
  std::vector<double> total, typefaces, setup;
};

// Adds one run to the figures, or nothing when it fails. With started 1000, start 1040, typefaces
// 1240, setup 1290 and paint 1500, the total is 0.5 s, the typeface share 200/500 = 0.4 and the
// set-up share 250/500 = 0.5. Both shares count from the start of initialise, so they overlap and
// must not be added.
bool measureProgram(const juce::String& self, const juce::File& support, Figures& figures)
{
  double started = 0;
  const juce::String line = runChild({self, "--program", support.getFullPathName()}, started);
  juce::StringArray words;
  words.addTokens(line, " ", "");
  if (words.size() != 8)
    return false;
  const double paint = words[1].getDoubleValue(), start = words[3].getDoubleValue();
  const double typefaces = words[5].getDoubleValue(), setup = words[7].getDoubleValue();
  figures.total.push_back((paint - started) / 1000.0);
  figures.typefaces.push_back((typefaces - start) / (paint - started));
  figures.setup.push_back((setup - start) / (paint - started));
  return true;
}
} // namespace

int main(int argc, char* argv[])
{
  if (argc == 3 && std::strcmp(argv[1], "--program") == 0)
  {
    // createInstance is a plain function pointer, so its lambda cannot capture; the folder has to
    // live in static storage.
    static juce::String support;
    support = juce::String::fromUTF8(argv[2]);
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* {
      auto* application = new TimedApplication;
      application->supportFolder = juce::File(support);
      application->agreementAnswer = 1;
      application->audioMidiManagerFactory = [](Globals& globals) -> std::unique_ptr<AudioMidiService> {
        return std::make_unique<AudioMidiManager>(globals);
      };
      return application;
    };
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
  }
  if (argc == 2 && std::strcmp(argv[1], "--bare") == 0)
  {
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return new BareApplication; };
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
  }
  // Tested after the child modes and before any measurement. A missing display ends with 0, so it
  // does not count as a failure.
  if (std::getenv("DISPLAY") == nullptr)
  {
    std::printf("bench_startup needs an X display: run it under xvfb-run\n");
    return 0;
  }

  const juce::String self = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName();
  const juce::File scratch = juce::File::createTempFile("bench-startup");
  scratch.createDirectory();
  constexpr int runs = 10;
  Figures fresh, existing;
  std::vector<double> bare;
  const juce::File kept = scratch.getChildFile("existing");
  Figures warmUp;
  // This run fills the kept folder, and its figures are thrown away.
  bool ok = measureProgram(self, kept, warmUp); // the agreement is accepted once
  for (int r = 0; r < runs && ok; ++r)
  {
    // A new folder for each pass, since a run leaves its folder no longer fresh. The three kinds
    // alternate within a pass, so slow changes in machine load fall on them alike.
    ok = ok && measureProgram(self, scratch.getChildFile("fresh" + juce::String(r)), fresh);
    ok = ok && measureProgram(self, kept, existing);
    double started = 0;
    const juce::String line = runChild({self, "--bare"}, started);
    ok = ok && line.startsWith("paint ");
    // Skips the six characters of "paint ". After a failed run the value is meaningless, but then
    // no medians are reported.
    bare.push_back((line.substring(6).getDoubleValue() - started) / 1000.0);
  }
  // Comes before the test of ok, so the scratch folders are removed after a failure too.
  scratch.deleteRecursively();
  if (!ok)
  {
    std::printf("a child run gave no paint time\n");
    return 1;
  }
  const double bareTime = bench::median(bare);
  const auto report = [&](const char* name, const Figures& f) {
    const double total = bench::median(f.total);
    const double typefaceShare = bench::median(f.typefaces);
    // The last figure takes the typeface share off the total: 0.5 s with a share of 0.4 against a
    // bare 0.2 s gives ratios of 2.5 and 1.5. The medians are taken separately and may come from
    // different runs.
    std::printf("%-26s %8.1f ms  (typefaces %4.1f%%, Globals set-up with them %4.1f%%)  ratio to the bare window %.2f, "
                "without the typefaces %.2f\n",
                name, total * 1000.0, typefaceShare * 100.0, bench::median(f.setup) * 100.0, total / bareTime,
                total * (1.0 - typefaceShare) / bareTime);
  };
  std::printf("median of %d runs, start of main to first paint\n", runs);
  report("program, fresh support", fresh);
  report("program, existing support", existing);
  std::printf("%-26s %8.1f ms\n", "bare framework window", bareTime * 1000.0);
  return 0;
}
