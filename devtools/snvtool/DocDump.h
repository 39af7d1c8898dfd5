#pragma once
// snvtool doc dump FILE (a part of the doc command).
#include "devtools/snvtool/Command.h"

namespace snvtool
{
int docDump(const Args& args);
} // namespace snvtool
