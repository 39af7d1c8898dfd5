#pragma once
// How snvtool qvm dump shows one field's payload, for the other dumps.
#include "graph/Archive.h"
#include "primitives/String.h"

namespace snvtool
{
// The payload as the number, text, container or bytes it most likely is;
// entries is the number of entries of the archive (for references).
void describeQvmField(const ArchiveReadNode& node, int indent, std::size_t entries, prim::String& out);
} // namespace snvtool
