// snvtool order FILE.mgf [--trace]: orders the staff rows and instants of a
// score file's graph (a new empty stamp on every island) and prints the
// rows, the instants, the grid and every island's text in the order the
// ordering collected them.
#include "devtools/snvtool/Command.h"
#include "devtools/snvtool/ScoreFile.h"
#include "engraving/StaffOrdering.h"
#include "primitives/String.h"

#include <iostream>

namespace
{
int order(const snvtool::Args& args)
{
  std::string path;
  bool trace = false;
  for (const std::string& arg : args)
  {
    if (arg == "--trace")
      trace = true;
    else if (path.empty())
      path = arg;
    else
    {
      std::cerr << "usage: snvtool order FILE.mgf [--trace]\n";
      return 2;
    }
  }
  if (path.empty())
  {
    std::cerr << "usage: snvtool order FILE.mgf [--trace]\n";
    return 2;
  }
  std::unique_ptr<menc::Music> music = snvtool::loadScoreFile(path);
  if (music == nullptr)
    return 1;

  {
    prim::Array<graph::Node*> nodes;
    prim::Array<graph::Link*> links;
    music->numberNodes(nodes, links);
    for (graph::Node* node : nodes)
      if (auto* island = dynamic_cast<graph::Island*>(node))
        island->typesettingInfo =
            prim::CountedPointer<graph::MusicNode::TypesettingInfo>(new modern::Stamp(island));
  }
  modern::StaffOrdering ordering;
  ordering.update(*music, trace);

  prim::String text;
  text << "rows " << ordering.rows;
  text << "\ninstants " << ordering.instantCount;
  text << "\nislands per instant";
  for (prim::int64 count : ordering.islandsPerInstant)
    text << " " << count;
  for (prim::count r = 0; r < ordering.rowSpans.n(); ++r)
    text << "\nrow " << r << " instants " << ordering.rowSpans[r].first << " " << ordering.rowSpans[r].last;
  text << "\ngrid";
  for (prim::int64 r = 0; r < ordering.rows; ++r)
  {
    text << "\n";
    for (prim::int64 i = 0; i < ordering.instantCount; ++i)
      text << (ordering.island(r, i) != nullptr ? '#' : '.');
  }
  for (graph::Island* island : ordering.islands)
    text << "\n" << island->toString();
  prim::console.Line(text);
  prim::console << "\n";
  return 0;
}
} // namespace

SNVTOOL_COMMAND("order", "FILE.mgf [--trace]  order a score's staff rows and instants", order);
