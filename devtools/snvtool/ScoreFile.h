#pragma once
// Score files named on snvtool's command line.
#include "score/Music.h"

#include <memory>
#include <string>

namespace snvtool
{
// The score of the file at the path (relative to the working directory), or
// null after an "Error: ..." line when it cannot be opened or read.
std::unique_ptr<menc::Music> loadScoreFile(const std::string& path);
} // namespace snvtool
