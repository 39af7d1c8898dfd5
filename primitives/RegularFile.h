#pragma once
// Whether a file the user named can be read as a file at all, asked before a
// reader opens it. Opening a FIFO for reading waits for a writer that may
// never come, and a device such as /dev/zero never ends: a reader that
// opened either would hang the program. The answer is taken on an open made
// without waiting, so asking never blocks.
namespace prim
{
// True when the path (after symbolic links) names a regular file that this
// process may open for reading.
bool IsReadableRegularFile(const char* path);
} // namespace prim
