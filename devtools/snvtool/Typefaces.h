#pragma once
// The typeface table on snvtool's command line: the resources folder it is
// read from (beside the executable, or "--resources DIR") and the loading.
#include "services/TypefaceTable.h"
#include "devtools/snvtool/Command.h"

#include <juce_core/juce_core.h>

namespace snvtool
{
// Takes "--resources DIR" out of the arguments; false when DIR is missing.
bool resourcesOption(Args& args, juce::File& folder);

// Loads the table; a file that cannot be opened ends snvtool as it ends the
// program, with exit code 1. Loaders may still be running then, so the
// process ends without running static destructors under them.
void loadTable(TypefaceTable& table, const juce::File& folder);
} // namespace snvtool
