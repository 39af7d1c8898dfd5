// snvtool random: the values of the random generator from a seed, as
// next32 draws or as whole numbers between two bounds.
#include "devtools/snvtool/Command.h"
#include "primitives/Random.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>

namespace
{
bool whole(const std::string& text, long long& value)
{
  if (text.empty())
    return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text.c_str(), &end, 10);
  return errno == 0 && end == text.c_str() + text.size();
}

int usage()
{
  std::cout << "Error: usage: snvtool random SEED COUNT [--between A B]\n";
  return 2;
}

int randomCommand(const snvtool::Args& args)
{
  long long seed = 0, count = 0, a = 0, b = 0;
  const bool between = args.size() == 5 && args[2] == "--between";
  if ((args.size() != 2 && !between) || !whole(args[0], seed) || !whole(args[1], count) || count < 0 ||
      (between && (!whole(args[3], a) || !whole(args[4], b))))
    return usage();
  // The seed is a 32-bit word; a larger or negative number is cut to one.
  prim::Random random(prim::uint32(static_cast<unsigned long long>(seed)));
  for (long long i = 0; i < count; ++i)
  {
    if (between)
      std::cout << random.between(a, b) << "\n";
    else
      std::cout << random.next32() << "\n";
  }
  return 0;
}
} // namespace

SNVTOOL_COMMAND("random", "SEED COUNT [--between A B] - COUNT draws of the random generator seeded with SEED",
                randomCommand);
