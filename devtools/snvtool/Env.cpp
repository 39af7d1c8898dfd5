// snvtool env: the build report (what the compiler detected about this build).
#include "devtools/snvtool/Command.h"
#include "primitives/Limits.h"

namespace
{
int env(const snvtool::Args&)
{
  prim::PrintBuildReport();
  return 0;
}
} // namespace

SNVTOOL_COMMAND("env", "- print the build report", env);
