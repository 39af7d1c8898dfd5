#pragma once
// Converting a video file into an MPEG-4 file the video player can show:
// ffprobe reads the frame size (for the report only), ffmpeg re-encodes the
// file into the program's private temporary folder. Both programs start with
// an argument vector, never through a shell, and each run is watched by a
// progress window with Cancel.
#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/types.h>

class Globals;

// Converts the input; returns the path of the new file in the globals'
// temporary folder, or an empty text. The report is emptied and then gets
// exactly one of "User cancelled video conversion.", "Video conversion was
// successful (R)." or "Video conversion failed (R).", R the frame's ratio.
// Nothing is left behind but a successful output: a cancelled or failed run
// deletes its partial output, the probe's report file always goes, and every
// program started is collected.
juce::String convertVideo(Globals& globals, const juce::String& input, juce::String& report);

// The frame size of a probe report: the third comma-separated field after
// "Video: ", without a " [" remark, written as a ratio ("1280x720" gives
// "16:9"); "3:2" when there is no such field or it does not read as a
// ratio. The positions and the field are written to standard output.
juce::String readFrameRatio(const juce::String& probeReport);

// The probe's report file as text, its first MiB at most. The report repeats
// what the video's metadata says, in whatever bytes it holds, and the cut
// may fall inside a character, so the text is made well-formed.
juce::String readProbeReport(const juce::File& file);

// ffprobe and ffmpeg beside the program's executable when a deployment ships
// them there, else the system's; never a search of the path.
juce::String getFFprobePath();
juce::String getFFmpegPath();

// Waits for a program to end while the user may cancel it; false when
// cancelled, and the program is stopped and collected by then.
class ProcessProgressLayer
{
public:
  virtual ~ProcessProgressLayer() = default;
  virtual bool waitWithProgress(pid_t pid, const juce::String& title) = 0;
};

// The progress window: polls the program every 100 ms and moves the bar to
// 1 - 1/n, a measure of waiting time, not of the program's work.
class VideoConversionWindow : public juce::ThreadWithProgressWindow
{
public:
  VideoConversionWindow(const juce::String& title, pid_t pid);
  void run() override;

private:
  pid_t process;
};

// The same wait on the console: the progress is printed at each tick, and a
// test may cancel after a given time (negative: never).
class ConsoleProgressLayer : public ProcessProgressLayer
{
public:
  explicit ConsoleProgressLayer(int cancelAfterMilliseconds = -1) : cancelAfter(cancelAfterMilliseconds) {}
  bool waitWithProgress(pid_t pid, const juce::String& title) override;

private:
  int cancelAfter;
};

// Runs a VideoConversionWindow modally.
class WindowProgressLayer : public ProcessProgressLayer
{
public:
  bool waitWithProgress(pid_t pid, const juce::String& title) override;
};

// The layer in use; without one installed the console form waits. Returns
// the previous one.
ProcessProgressLayer* installProcessProgressLayer(ProcessProgressLayer* layer);
bool waitWithProgress(pid_t pid, const juce::String& title);
