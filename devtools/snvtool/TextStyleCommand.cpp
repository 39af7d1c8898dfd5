// snvtool text-style: the text style record, one "Key value" line per field
// in archive order, then its inset.
//   text-style --defaults               the default style
//   text-style --read FILE              the first style in an archive (its root)
//   text-style --write FILE [--twice]   saves the default style as an
//                                       archive's root (with --twice a root
//                                       holding two default styles)
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "devtools/snvtool/EngraveScore.h"
#include "document/ChoiceLabel.h"
#include "document/TextStyle.h"
#include "engraving/House.h"
#include "graph/Archive.h"

namespace
{
// A root of two styles, each an entry of its own.
struct TwoStyles
{
  TextStyle first = makeDefaultTextStyle(), second = makeDefaultTextStyle();
  void serialize(Archive& archive)
  {
    archive.Field("first", first);
    archive.Field("second", second);
  }
};

std::string colour(const lumo::Color& c)
{
  std::string text;
  for (float v : {c.red, c.green, c.blue, c.alpha})
    text += " " + modern::shortestFloatText(v).toStdString();
  return text;
}

void print(const TextStyle& style)
{
  using snvtool::shortestNumber;
  prim::console << "TextStyle " << style.fontStyle << "\n"
                << "TextSize " << shortestNumber(style.size).c_str() << "\n"
                << "TextJustification " << style.justification << "\n"
                << "TextBoxWidth " << shortestNumber(style.width).c_str() << "\n"
                << "TextBoxBorder " << shortestNumber(style.border).c_str() << "\n"
                << "TextBoxMargin " << shortestNumber(style.margin).c_str() << "\n"
                << "TextColor" << colour(style.textColor).c_str() << "\n"
                << "BorderColor" << colour(style.borderColor).c_str() << "\n"
                << "BackgroundColor" << colour(style.backgroundColor).c_str() << "\n"
                << "BulletStyle " << style.bulletStyle << "\n"
                << "Inset " << shortestNumber(style.getInset()).c_str() << "\n";
}

int textStyle(const snvtool::Args& args)
{
  if (args.size() == 1 && args[0] == "--defaults")
  {
    print(makeDefaultTextStyle());
    return 0;
  }
  if (args.size() == 2 && args[0] == "--write")
  {
    TextStyle style = makeDefaultTextStyle();
    return Archive::SaveFile(snvtool::fileArgument(args[1]), style) ? 0 : 1;
  }
  if (args.size() == 3 && args[0] == "--write" && args[2] == "--twice")
  {
    TwoStyles styles;
    return Archive::SaveFile(snvtool::fileArgument(args[1]), styles) ? 0 : 1;
  }
  if (args.size() == 2 && args[0] == "--read")
  {
    const std::unique_ptr<juce::FileInputStream> in = snvtool::openFileArgument(args[1]);
    if (in == nullptr)
      return 1;
    TextStyle style = makeDefaultTextStyle();
    Archive archive(*in);
    if (!archive.Load(style))
      return 1;
    print(style);
    return 0;
  }
  prim::console.Line("Error: usage: snvtool text-style --defaults | --read FILE | --write FILE [--twice]");
  return 2;
}

// The label of choice N in a label style given in decimal or as 0x hex.
int choiceLabel(const snvtool::Args& args)
{
  const auto integer = [](const std::string& text, prim::int64& value) {
    const bool hex = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0;
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits.size() > 10)
      return false;
    char* end = nullptr;
    value = std::strtoll(digits.c_str(), &end, hex ? 16 : 10);
    return end == digits.c_str() + digits.size() && value >= -0x80000000LL && value <= 0xFFFFFFFFLL;
  };
  prim::int64 style = 0, n = 0;
  if (args.size() != 2 || !integer(args[0], style) || !integer(args[1], n) || n > 0x7FFFFFFF)
  {
    prim::console.Line("Error: usage: snvtool choice-label STYLE N");
    return 2;
  }
  TextStyle textStyle;
  textStyle.bulletStyle = prim::int32(prim::uint32(style));
  prim::console << "\"" << makeChoiceLabel(textStyle, prim::int32(n)) << "\"\n";
  return 0;
}
} // namespace

SNVTOOL_COMMAND("text-style", "--defaults | --read FILE | --write FILE [--twice] - the text style, one \"Key value\" "
                              "line per field, and its inset",
                textStyle);
SNVTOOL_COMMAND("choice-label", "STYLE N - the label of choice N (from 1) in a label style (decimal or 0x hex)",
                choiceLabel);
