#pragma once
// A file only its owner may read: credentials. Written as WriteFile writes
// (atomically, beside the target), but always with mode 0600, also when it
// replaces a file that had a wider mode; the bytes never sit in a file
// others can read.
#include "primitives/Types.h"

namespace juce
{
class File;
}

namespace prim
{
bool WritePrivateFile(const juce::File& file, const void* data, count n);
}
