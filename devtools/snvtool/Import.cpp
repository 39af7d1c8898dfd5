// snvtool import FILE.xml|FILE.mxl --support-dir DIR [--analysis N]
// [--beam-style N]: imports a MusicXML file as the import panel would with
// the header it shows after loading: the file's title (or its base name),
// composer, copyright, key and meter; the analysis type given (or the one the
// file names) and beam style 1 unless given. Writes
// DIR/"Imported Scores"/NAME.mgf and the folder's index.xml. Prints the load's
// summary and messages; exit code 0 when imported, 1 when the load or the
// import failed, 2 on a usage error.
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "import/MusicXmlImport.h"
#include "import/XercesPlatform.h"
#include "primitives/String.h"
#include "primitives/TemporaryFolder.h"

namespace
{
int usage()
{
  prim::console.Line(
      "usage: snvtool import FILE.xml|FILE.mxl --support-dir DIR [--analysis N] [--beam-style N]");
  return 2;
}

int importFile(const snvtool::Args& args)
{
  std::string file, support;
  int analysis = -1, beamStyle = 1;
  for (size_t i = 0; i < args.size(); i++)
  {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--support-dir" && hasValue)
      support = args[++i];
    else if (a == "--analysis" && hasValue)
    {
      // The analysis types 1 to 6; 0 (none) is refused by the import itself.
      if (!snvtool::numberArgument(args[++i], analysis) || analysis > 6)
        return usage();
    }
    else if (a == "--beam-style" && hasValue)
    {
      // 1 MusicXML, 2 Chorale, 3 Default.
      if (!snvtool::numberArgument(args[++i], beamStyle) || beamStyle < 1 || beamStyle > 3)
        return usage();
    }
    else if (file.empty() && a.rfind("--", 0) != 0)
      file = a;
    else
      return usage();
  }
  if (file.empty() || support.empty())
    return usage();

  menc::XercesPlatform platform;
  prim::TemporaryFolder temporary;
  if (!platform.isReady() || !temporary.isValid())
  {
    prim::console.Line("Error: Could not make a private temporary folder.");
    return 1;
  }
  menc::MusicXmlImport import(temporary);
  const juce::File source = snvtool::fileArgument(file);
  const bool loaded = import.loadFile(source);
  prim::String out;
  const juce::StringArray& messages = import.getMessages();
  int shown = 0;
  if (shown < messages.size() && messages[0].startsWith("File:"))
    out.Line(messages[shown++]);
  if (loaded)
    out.Line(import.getSummary().juceString().trimEnd());
  for (; shown < messages.size(); shown++)
    out.Line(messages[shown].trimEnd());
  if (!loaded)
  {
    prim::console.Line(out) << "\n";
    return 1;
  }

  menc::MusicXmlImport::Header header = import.getHeader();
  if (analysis >= 0)
    header.analysisType = analysis;
  header.beamStyle = beamStyle;
  const int before = messages.size();
  const juce::File supportDirectory = snvtool::fileArgument(support);
  const juce::String name = import.getFile().getFileNameWithoutExtension() + ".mgf";
  const bool imported = import.importScore(supportDirectory, header);
  for (int i = before; i < messages.size(); i++)
    out.Line(messages[i].trimEnd());
  if (imported)
    out.Line("Wrote ") << supportDirectory.getChildFile(menc::MusicXmlImport::importedFolderName)
                              .getChildFile(name)
                              .getFullPathName();
  prim::console.Line(out) << "\n";
  return imported ? 0 : 1;
}
} // namespace

SNVTOOL_COMMAND("import",
                "FILE.xml|FILE.mxl --support-dir DIR [--analysis N] [--beam-style N]  import a MusicXML file into "
                "DIR's imported scores (score file and index row)",
                importFile);
