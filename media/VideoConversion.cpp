#include "media/VideoConversion.h"

#include "primitives/RationalText.h"
#include "primitives/ResourceId.h"
#include "primitives/String.h"
#include "services/ChildProcess.h"
#include "services/Globals.h"

#include <fcntl.h>
#include <unistd.h>

namespace
{
// A program that ignores the termination signal is killed after this long,
// well inside the window's own limit for its worker to stop.
constexpr int stopGraceMilliseconds = 5000;
constexpr int windowStopLimitMilliseconds = 10000;
constexpr int pollMilliseconds = 100;
// A probe report is a few kilobytes; more than this is not read.
constexpr juce::int64 maximumReportBytes = 1 << 20;

ProcessProgressLayer*& installedLayer()
{
  static ProcessProgressLayer* layer = nullptr;
  return layer;
}

juce::String programBesideExecutable(const char* name)
{
  const juce::File beside =
      juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile(name);
  if (beside.existsAsFile() && access(beside.getFullPathName().toRawUTF8(), X_OK) == 0)
    return beside.getFullPathName();
  return juce::String("/usr/bin/") + name;
}

// The input as ffprobe and ffmpeg must read it: a "file:" address of its
// absolute path, so that a name like "-y.mp4" is no option and "http:x" no
// other protocol.
juce::String inputAddress(const juce::String& input)
{
  return "file:" + juce::File::getCurrentWorkingDirectory().getChildFile(input).getFullPathName();
}

} // namespace

juce::String readProbeReport(const juce::File& file)
{
  juce::FileInputStream stream(file);
  if (!stream.openedOk())
    return {};
  juce::MemoryBlock bytes;
  stream.readIntoMemoryBlock(bytes, maximumReportBytes);
  return prim::TextFromUTF8(bytes.getData(), prim::count(bytes.getSize()));
}

juce::String getFFprobePath() { return programBesideExecutable("ffprobe"); }
juce::String getFFmpegPath() { return programBesideExecutable("ffmpeg"); }

VideoConversionWindow::VideoConversionWindow(const juce::String& title, pid_t pid)
    : juce::ThreadWithProgressWindow(title, true, true, windowStopLimitMilliseconds), process(pid)
{
  // The title is drawn inside the box; naming the window too lets the
  // desktop (and a check) tell which program it waits for.
  getAlertWindow()->setName(title);
}

void VideoConversionWindow::run()
{
  int n = 0;
  while (isProcessRunning(process))
  {
    juce::Thread::sleep(pollMilliseconds);
    if (threadShouldExit())
    {
      stopChild(process, stopGraceMilliseconds);
      return;
    }
    ++n;
    setProgress(1.0 - 1.0 / n);
  }
}

bool WindowProgressLayer::waitWithProgress(pid_t pid, const juce::String& title)
{
  VideoConversionWindow window(title, pid);
  const bool finished = window.runThread();
  // The worker stops the program when it sees the cancel; one that ended
  // before its next poll is collected here.
  if (!finished)
    stopChild(pid, stopGraceMilliseconds);
  return finished;
}

bool ConsoleProgressLayer::waitWithProgress(pid_t pid, const juce::String& title)
{
  prim::console << "progress \"" << title << "\" pid " << int(pid) << "\n";
  int n = 0;
  while (isProcessRunning(pid))
  {
    juce::Thread::sleep(pollMilliseconds);
    if (cancelAfter >= 0 && (n + 1) * pollMilliseconds >= cancelAfter)
    {
      stopChild(pid, stopGraceMilliseconds);
      prim::console << "cancelled \"" << title << "\"\n";
      return false;
    }
    ++n;
    prim::console << "progress " << (1.0 - 1.0 / n) << "\n";
  }
  return true;
}

ProcessProgressLayer* installProcessProgressLayer(ProcessProgressLayer* layer)
{
  ProcessProgressLayer* previous = installedLayer();
  installedLayer() = layer;
  return previous;
}

bool waitWithProgress(pid_t pid, const juce::String& title)
{
  if (ProcessProgressLayer* layer = installedLayer())
    return layer->waitWithProgress(pid, title);
  ConsoleProgressLayer console;
  return console.waitWithProgress(pid, title);
}

juce::String readFrameRatio(const juce::String& t)
{
  const juce::String fallback = "3:2";
  const int m = t.indexOf("Video: ");
  if (m < 0)
    return fallback;
  const int a = t.indexOf(m, ", ");
  if (a < 0)
    return fallback;
  const int b = t.indexOf(a + 2, ", ");
  if (b < 0)
    return fallback;
  const int c = t.indexOf(b + 2, ", ");
  if (c < 0)
    return fallback;
  int e = c;
  const int remark = t.indexOf(b, " [");
  if (remark >= 0 && remark < c)
    e = remark;
  // The field starts after the blank of its ", "; a remark inside it can
  // start before that, which leaves no field.
  const juce::String field = e > b + 2 ? t.substring(b + 2, e) : juce::String();
  prim::console << b << "\n" << e << "\n" << field << "\n";

  const prim::Rational<long> size = prim::readRational(field.replace("x", "/"));
  if (size.IsEmpty())
    return fallback;
  const juce::String ratio = prim::toString(size).replace("/", ":");
  prim::console << ratio << "\n";
  return ratio;
}

juce::String convertVideo(Globals& globals, const juce::String& input, juce::String& report)
{
  report.clear();
  juce::String ratio = "3:2";
  const juce::File folder = globals.temporaryFolder;
  const juce::String id = ResourceId().toString();
  const juce::File output = folder.getChildFile(id + ".mp4");
  const juce::File reportFile = folder.getChildFile(id + ".txt");
  const auto fail = [&]() {
    output.deleteFile();
    report = "Video conversion failed (" + ratio + ").";
    return juce::String();
  };
  const auto cancelled = [&]() {
    output.deleteFile();
    report = "User cancelled video conversion.";
    return juce::String();
  };
  if (folder == juce::File() || !folder.isDirectory())
    return fail();

  // The report file is made new, never through a link someone placed under
  // its name, and only we may read it.
  const int descriptor =
      open(reportFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (descriptor < 0)
    return fail();
  const pid_t probe = startChildProcess(getFFprobePath(), {inputAddress(input)}, descriptor);
  close(descriptor);
  const bool probed = waitWithProgress(probe, "Analyzing Video...");
  const juce::String probeReport = probed ? readProbeReport(reportFile) : juce::String();
  reportFile.deleteFile();
  if (!probed)
    return cancelled();

  ratio = readFrameRatio(probeReport);

  const juce::StringArray arguments{"-i",     inputAddress(input), "-vcodec", "mpeg4", "-vb",
                                    "320k",   "-acodec",           "aac",     "-ar",   "44100",
                                    "-ab",    "192k",              "-strict", "experimental",
                                    "-y",     output.getFullPathName()};
  prim::console << getFFmpegPath() << " " << arguments.joinIntoString(" ") << "\n";
  const pid_t converter = startChildProcess(getFFmpegPath(), arguments);
  if (!waitWithProgress(converter, "Converting Video..."))
    return cancelled();
  if (output.getSize() == 0)
    return fail();
  report = "Video conversion was successful (" + ratio + ").";
  return output.getFullPathName();
}
