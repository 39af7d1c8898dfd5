// snvtool library: the score library's index tables.
//   library table NAME [--select ROW] [--sort COLUMN] [--descending]
//                      [--png OUT.png]
//     shows the table NAME (an archive entry such as "tulm/index.xml", or a
//     file when NAME starts with "/" or "~") in a 600 x 300 table viewer after
//     its first sort, selects row ROW, then sorts by the column named COLUMN
//     through the header as a heading click does (backwards with
//     --descending). Prints "title T", "headings H1 | H2 | ...", one line per
//     row in the viewer's order with its visible cells joined by " | ", and
//     "selected N"; with --png it writes a snapshot of the viewer.
//     Exit 0; 1 when the table cannot be read or the image not written; 2 on
//     bad usage or a column the table lacks.
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "import/ScoreLibrary.h"
#include "import/XmlTableViewer.h"
#include "primitives/File.h"
#include "primitives/String.h"
#include "tests/support/ComponentTesting.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
const char* const usageLine =
    "Error: usage: snvtool library table NAME [--select ROW] [--sort COLUMN] [--descending] [--png OUT.png]";

int usage()
{
  prim::console.Line(usageLine) << "\n";
  return 2;
}

// Clicks and the Return key do nothing here.
class Viewer : public XmlTableViewer
{
public:
  using XmlTableViewer::XmlTableViewer;
  void tableCellClicked(int, int, int) override {}
};

bool writeSnapshot(juce::Component& component, const std::string& path)
{
  const juce::Image image = componenttest::snapshot(component);
  juce::MemoryOutputStream bytes;
  juce::PNGImageFormat png;
  return png.writeImageToStream(image, bytes) &&
         prim::WriteFile(snvtool::fileArgument(path), bytes.getData(), prim::count(bytes.getDataSize()));
}

int table(const snvtool::Args& args)
{
  std::string name, sortColumn, pngPath;
  int select = -1;
  bool descending = false;
  for (size_t i = 1; i < args.size(); i++)
  {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--select" && hasValue)
    {
      if (!snvtool::numberArgument(args[++i], select))
        return usage();
    }
    else if (a == "--sort" && hasValue)
      sortColumn = args[++i];
    else if (a == "--descending")
      descending = true;
    else if (a == "--png" && hasValue)
      pngPath = args[++i];
    else if (name.empty() && a.rfind("--", 0) != 0)
      name = a;
    else
      return usage();
  }
  if (name.empty() || (descending && sortColumn.empty()))
    return usage();

  const prim::String tableName = prim::TextFromUTF8(name.c_str());
  const auto archive = menc::openExampleScoreArchive();
  std::unique_ptr<juce::XmlElement> root = menc::readLibraryIndex(*archive, tableName);
  if (root == nullptr)
  {
    prim::console.Line("Error: cannot read the table ") << tableName << "\n";
    return 1;
  }

  const juce::ScopedJuceInitialiser_GUI framework;
  Viewer viewer(std::move(root));
  viewer.setSize(600, 300);
  componenttest::deliverPendingMessages();
  juce::TableHeaderComponent& header = viewer.getTable().getHeader();
  if (select >= 0)
    viewer.getTable().selectRow(select);
  if (!sortColumn.empty())
  {
    const prim::String wanted = prim::TextFromUTF8(sortColumn.c_str());
    int id = 0;
    for (int c = 1; c <= header.getNumColumns(false) && id == 0; c++)
      if (viewer.getColumnName(c) == wanted)
        id = c;
    if (id == 0)
    {
      prim::console.Line("Error: the table has no column ") << wanted << "\n";
      return 2;
    }
    header.setSortColumnId(id, !descending);
    componenttest::deliverPendingMessages();
  }

  prim::String out;
  out.Line("title ") << viewer.getRoot()->getStringAttribute("title");
  juce::Array<int> visible;
  for (int c = 0; c < header.getNumColumns(true); c++)
    visible.add(header.getColumnIdOfIndex(c, true));
  out.Line("headings");
  for (int c = 0; c < visible.size(); c++)
    out << (c == 0 ? " " : " | ") << header.getColumnName(visible[c]);
  for (int r = 0; r < viewer.getNumRows(); r++)
  {
    const juce::XmlElement* row = viewer.getRow(r);
    out.Line("");
    for (int c = 0; c < visible.size(); c++)
      out << (c == 0 ? "" : " | ") << row->getStringAttribute(viewer.getColumnName(visible[c]).juceString());
  }
  out.Line("selected ") << viewer.getSelectedRow();
  prim::console.Line(out) << "\n";

  if (!pngPath.empty() && !writeSnapshot(viewer, pngPath))
  {
    prim::console.Line("Error: cannot write ") << pngPath.c_str() << "\n";
    return 1;
  }
  return 0;
}

int library(const snvtool::Args& args)
{
  if (!args.empty() && args[0] == "table")
    return table(args);
  return usage();
}
} // namespace

SNVTOOL_COMMAND("library",
                "table NAME [--select ROW] [--sort COLUMN] [--descending] [--png OUT.png]  show a score library index "
                "table as the table viewer lists it",
                library);
