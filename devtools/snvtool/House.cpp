// snvtool house: the house style, one "key=value" line per field.
//   house --defaults      a new style
//   house --read FILE     a new style after reading the archive's root into
//                         it (`snvtool qvm example FILE --empty` makes an
//                         archive that holds none of its keys)
//   house --write FILE    saves a new style as an archive's root
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "engraving/House.h"

namespace
{
void print(const modern::House& style)
{
  prim::console << style.describe();
}

int house(const snvtool::Args& args)
{
  if (args.size() == 1 && args[0] == "--defaults")
  {
    print(modern::House());
    return 0;
  }
  if (args.size() == 2 && args[0] == "--write")
  {
    modern::House style;
    return Archive::SaveFile(snvtool::fileArgument(args[1]), style) ? 0 : 1;
  }
  if (args.size() == 2 && args[0] == "--read")
  {
    const std::unique_ptr<juce::FileInputStream> in = snvtool::openFileArgument(args[1]);
    if (in == nullptr)
      return 1;
    modern::House style;
    Archive archive(*in);
    if (!archive.Load(style))
      return 1;
    print(style);
    return 0;
  }
  prim::console.Line("Error: usage: snvtool house --defaults | --read FILE | --write FILE");
  return 2;
}
} // namespace

SNVTOOL_COMMAND("house", "--defaults | --read FILE | --write FILE - the house style, one key=value line per field",
                house);
