// snvtool media convert-video: the video conversion with its progress on the
// console (or in the real progress window with --window), the result copied
// to OUT. --cancel-after MS presses Cancel once the program has run that
// long; the process identifiers started are printed, so a check can see
// that none is left running.
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "devtools/snvtool/MediaResources.h"
#include "media/VideoConversion.h"
#include "primitives/TemporaryFolder.h"
#include "services/Globals.h"
#include "tests/support/document/DesktopSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
int usage()
{
  std::cout << "Error: usage: snvtool media convert-video [--cancel-after MS] [--window] [--keep-folder DIR] IN OUT\n";
  return 2;
}

int convertVideoCommand(const snvtool::Args& args)
{
  int cancelAfter = -1;
  bool window = false;
  std::vector<std::string> files;
  std::string keepFolder;
  for (size_t i = 0; i < args.size(); ++i)
  {
    if (args[i] == "--cancel-after" && i + 1 < args.size())
    {
      if (!snvtool::numberArgument(args[++i], cancelAfter))
        return usage();
    }
    else if (args[i] == "--window")
      window = true;
    else if (args[i] == "--keep-folder" && i + 1 < args.size())
      keepFolder = args[++i];
    else
      files.push_back(args[i]);
  }
  if (files.size() != 2)
    return usage();

  // Windows on Linux need the framework to believe it runs an application.
  if (window)
    actAsStandaloneApplication();
  const juce::ScopedJuceInitialiser_GUI gui;
  // The program's private folder stands in a folder the check names, so it
  // can look inside afterwards; by default it goes with the run.
  prim::TemporaryFolder folder(keepFolder.empty() ? "/tmp" : keepFolder.c_str());
  if (!folder.isValid())
  {
    std::cout << "Error: no private folder\n";
    return 1;
  }
  std::cout << "folder " << folder.path() << std::endl;
  Globals globals;
  globals.temporaryFolder = juce::File(folder.path());

  ConsoleProgressLayer console(cancelAfter);
  WindowProgressLayer windowLayer;
  ProcessProgressLayer* previous = installProcessProgressLayer(window ? static_cast<ProcessProgressLayer*>(&windowLayer)
                                                                      : &console);
  juce::String report;
  const juce::String result = convertVideo(globals, snvtool::fileArgument(files[0]).getFullPathName(), report);
  installProcessProgressLayer(previous);
  std::cout << report << std::endl;
  if (result.isEmpty())
    return 1;
  const juce::File converted(result);
  const bool copied = converted.copyFileTo(snvtool::fileArgument(files[1]));
  converted.deleteFile();
  return copied ? 0 : 1;
}

int mediaCommand(const snvtool::Args& args)
{
  if (!args.empty() && args[0] == "convert-video")
    return convertVideoCommand(snvtool::Args(args.begin() + 1, args.end()));
  return snvtool::mediaResourceCommand(args);
}
} // namespace

SNVTOOL_COMMAND("media", "convert-video [--cancel-after MS] [--window] [--keep-folder DIR] IN OUT - convert a video "
                         "into MPEG-4 through ffprobe and ffmpeg | import DOC.snv audio|video|image TEXT... [--out "
                         "DOC2.snv] - import resources as the import dialog does and print each | export DOC.snv INDEX "
                         "FILE - write a resource to a file | list DOC.snv - every resource with the digest of its "
                         "bytes | embed [--youtube|--vimeo] TEXT... - the embed address of each video link | "
                         "make-audio wav|aiff|flac OUT BITS CHANNELS FRAMES RATE - a fixture sound",
                mediaCommand);
