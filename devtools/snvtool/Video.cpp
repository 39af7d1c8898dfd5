// snvtool video: the video player's rules without a web view.
//   page SOURCE: the wrapper page written for a source (a file path or an
//     address).
//   guard PAGE-PATH|none ADDRESS...: for each address in turn, whether the
//     player lets the web view go there while that wrapper page is shown
//     (none: no wrapper page) and the size a report in it sets: "allow W H",
//     "allow" or "refuse". A size taken stands for the later addresses.
//   play-address URL --dry-run: what playAddress loads for the address: the
//     embed address and its header line, or the wrapper page's source.
#include "devtools/snvtool/Command.h"
#include "media/VideoViewer.h"

#include <iostream>

namespace
{
int usage()
{
  std::cout << "Error: usage: snvtool video page SOURCE | guard PAGE-PATH|none ADDRESS... | play-address URL "
               "--dry-run\n";
  return 2;
}

juce::String text(const std::string& argument)
{
  return juce::String::fromUTF8(argument.c_str());
}

int video(const snvtool::Args& args)
{
  if (args.size() == 2 && args[0] == "page")
  {
    std::cout << MultimediaPlayer::wrapperPage(text(args[1])).toStdString();
    return 0;
  }
  if (args.size() >= 2 && args[0] == "guard")
  {
    const juce::String page = args[1] == "none" ? juce::String() : text(args[1]);
    bool sized = false;
    for (size_t i = 2; i < args.size(); ++i)
    {
      const MultimediaPlayer::Navigation n = MultimediaPlayer::judgeNavigation(page, sized, text(args[i]));
      std::cout << (n.allow ? "allow" : "refuse");
      if (n.sizeReported)
        std::cout << " " << n.width << " " << n.height;
      std::cout << "\n";
      sized = sized || n.sizeReported;
    }
    return 0;
  }
  if (args.size() == 3 && args[0] == "play-address" && args[2] == "--dry-run")
  {
    const juce::URL embed = MultimediaPlayer::getEmbedAddress(text(args[1]));
    if (embed.isEmpty())
      std::cout << "wrapper " << args[1] << "\n";
    else
      std::cout << embed.toString(true).toStdString() << "\n"
                << MultimediaPlayer::refererLine(embed).toStdString() << "\n";
    return 0;
  }
  return usage();
}
} // namespace

SNVTOOL_COMMAND("video",
                "page SOURCE | guard PAGE-PATH|none ADDRESS... | play-address URL --dry-run - the video player's "
                "wrapper page, navigation guard and embed loading, without a web view",
                video);
