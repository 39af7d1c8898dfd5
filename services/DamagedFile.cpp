#include "services/DamagedFile.h"
#include "primitives/String.h"

#include <filesystem>
#include <system_error>

namespace
{
// Damaged files moved aside beyond this many are not a folder in use.
constexpr int maxDamagedNames = 1000;
} // namespace

void moveDamagedFileAside(const juce::File& file, const char* what)
{
  for (int number = 1; number <= maxDamagedNames; ++number)
  {
    const juce::File target =
        file.getSiblingFile(file.getFileName() + ".damaged" + (number == 1 ? "" : juce::String(number)));
    if (target.exists())
      continue;
    // Only a regular file is copied when it cannot be moved: reading a FIFO
    // would wait for a writer.
    std::error_code unknown;
    if (file.moveFileTo(target) ||
        (std::filesystem::is_regular_file(file.getFullPathName().toStdString(), unknown) && file.copyFileTo(target)))
    {
      prim::console << "Warning: the " << what << " could not be read and was moved to " << target.getFullPathName()
                    << "\n";
      return;
    }
    break;
  }
  prim::console << "Warning: the " << what << " could not be read and could not be moved aside: "
                << file.getFullPathName() << "\n";
}
