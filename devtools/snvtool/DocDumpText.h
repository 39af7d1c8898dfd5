#pragma once
// What snvtool doc dump shows of a text box beyond its own keys: its style's
// fields and each character's code, style key, size and colour.
#include "graph/QvmContainer.h"
#include "primitives/String.h"

namespace snvtool
{
// Lines "  style ..." and "  char ..." for the text box whose fields are the
// block; references that lead nowhere print as "?".
void describeTextBox(ArchiveCursor fields, const graph::qvm::Body& body, prim::String& out);
} // namespace snvtool
