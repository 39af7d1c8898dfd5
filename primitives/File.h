#pragma once
// Whole files as raw bytes (no line-end translation). Paths are handed to the
// system unchanged.
//
// WriteFile never leaves a half-written file behind: the bytes go to a new
// temporary file in the target's folder, every write and the close are
// checked, and only then is the temporary renamed over the target. On any
// failure it returns false and an existing target is left as it was. Every
// file the program saves goes through it.
#include "primitives/Types.h"

namespace juce
{
class File;
}

namespace prim
{
// Reads the first n bytes of the file into destination. False (destination
// untouched) when the file cannot be opened or is not a regular file; false
// also when the file holds fewer than n bytes (the bytes it has are then in
// destination).
bool ReadFile(const char* path, void* destination, count n);

// Replaces the file with the n bytes of data, atomically (see above). A
// symbolic link at the path is followed, so the file it names is replaced.
bool WriteFile(const char* path, const void* data, count n);
bool WriteFile(const juce::File& file, const void* data, count n);

// Appends the n bytes to the file, creating it when missing. False when it
// cannot be opened or a write or the close fails; what the file held before
// stays in place.
bool AppendToFile(const char* path, const void* data, count n);

// Writes the n bytes to the open file descriptor in pieces the system
// accepts, retrying interrupted writes. False when a write fails or makes no
// progress.
bool WriteAll(int fd, const void* data, count n);

// The length in bytes of a regular file; 0 when it cannot be opened or is not
// a regular file (so a missing file and an empty one both give 0).
count FileSize(const char* path);
} // namespace prim
