// snvtool tutorial: the developers' generator of the built-in tutorials
// (each built into a document of a headless window and saved below the
// content folder), and the title and file name of a tutorial number.
#include "app/Translation.h"
#include "app/Tutorials.h"
#include "services/Globals.h"
#include "assessment/NotationServices.h"
#include "document/Document.h"
#include "media/MediaPanels.h"
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "devtools/snvtool/DocText.h"
#include "primitives/String.h"
#include "primitives/TemporaryFolder.h"
#include "tests/support/document/HeadlessWindow.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <iostream>
#include <limits>

namespace
{
int usage()
{
  std::cout << "Error: usage: snvtool tutorial make N --content DIR | title N | filename N\n";
  return 2;
}

// A whole int, signed.
bool tutorialNumber(const std::string& text, int& number)
{
  const std::size_t digits = text.size() - (!text.empty() && text[0] == '-' ? 1 : 0);
  if (digits == 0 || digits > 10 || text.find_first_not_of("0123456789", text.size() - digits) != std::string::npos)
    return false;
  const long long value = std::stoll(text);
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    return false;
  number = int(value);
  return true;
}

int make(int number, const juce::File& content)
{
  const juce::ScopedJuceInitialiser_GUI gui;
  prim::TemporaryFolder support;
  int status = 1;
  {
    Globals globals;
    globals.supportDirectory = juce::File(prim::TextFromUTF8(support.path().c_str()));
    HeadlessShell headless;
    globals.shell = &headless;
    globals.systemClipboard = false;
    MediaPanels media;
    globals.media = &media;
    NotationServices notation(globals);
    globals.assessments = &notation;
    snvtool::loadDocumentTypefaces(globals);
    // A failed save shows its message as a box: printed here.
    ScriptedMessageBoxes boxes;
    boxes.onShow = [](const juce::String& line) { std::cout << line << "\n"; };
    setTutorialContentFolder(content);
    {
      const juce::ScopedLock hold(globals.lock);
      if (MakeTutorial(globals, number))
      {
        // After the console's own lines (the engraver's among them), which
        // end only when the next one starts.
        prim::console.Line("saved " + globals.getCurrentDocument()->getFileName());
        prim::console << "\n";
        status = 0;
      }
      while (Document* document = globals.getCurrentDocument())
        document->clear(true);
    }
    setTutorialContentFolder({});
  }
  return status;
}

int tutorialCommand(const snvtool::Args& args)
{
  int number = 0;
  if (args.size() < 2 || !tutorialNumber(args[1], number))
    return usage();
  installInterfaceLanguage(1);
  if (args[0] == "title" && args.size() == 2)
    std::cout << GetTutorialTitle(number) << "\n";
  else if (args[0] == "filename" && args.size() == 2)
    std::cout << GetTutorialFileName(number) << "\n";
  else if (args[0] == "make" && args.size() == 4 && args[2] == "--content")
    return make(number, snvtool::fileArgument(args[3]));
  else
    return usage();
  return 0;
}
} // namespace

SNVTOOL_COMMAND("tutorial",
                "make N --content DIR - build tutorial N (1 to 6) and save it into DIR/app/public (the introduction "
                "takes DIR/app/artwork/vadrel-head.png and DIR/app/audio/vadrel.flac when they are there) | title N | "
                "filename N - the tutorial's title and the file name made from it",
                tutorialCommand);
