#pragma once
// snvtool media import, export, list, embed and make-audio.
#include "devtools/snvtool/Command.h"

namespace snvtool
{
// The exit code; usage for a subcommand it does not know.
int mediaResourceCommand(const Args& args);
}
