// The example archive built into the program: the bytes come from the
// archive that the build imports from resources/examples.
#include "import/ScoreLibrary.h"

#include <cstddef>

namespace menc
{
extern const unsigned char exampleScoreArchiveData[];
extern const std::size_t exampleScoreArchiveSize;

std::unique_ptr<ExampleScoreArchive> openExampleScoreArchive()
{
  return std::make_unique<ExampleScoreArchive>(exampleScoreArchiveData, exampleScoreArchiveSize);
}
} // namespace menc
