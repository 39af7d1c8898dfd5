/*
 * Settles the resources folder from the command line and loads a typeface table from a given
 * folder, ending the process on a load error.
 */
#include "devtools/snvtool/Typefaces.h"

#include "services/ResourcesFolder.h"
#include "devtools/snvtool/Arguments.h"
#include "primitives/String.h"

#include <cstdio>
#include <cstdlib>

namespace snvtool
{
bool resourcesOption(Args& args, juce::File& folder)
{
  folder = findResourcesFolder();
  for (std::size_t i = 0; i < args.size(); ++i)
    if (args[i] == "--resources")
    {
      if (i + 1 >= args.size())
        return false;
      folder = fileArgument(args[i + 1]);
      args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
      return true;
    }
  return true;
}

void loadTable(TypefaceTable& table, const juce::File& folder)
{
  table.loadTypefaces(folder, [](const prim::String&, const prim::String& text) {
    prim::console.Line("Error: ") << text;
    // std::_Exit need not flush stdio buffers, so the message is pushed out first or it could be
    // lost.
    std::fflush(stdout);
    std::_Exit(1);
  });
}
} // namespace snvtool
