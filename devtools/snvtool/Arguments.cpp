#include "devtools/snvtool/Arguments.h"

#include "primitives/String.h"

namespace snvtool
{
juce::File fileArgument(const std::string& path)
{
  return juce::File::getCurrentWorkingDirectory().getChildFile(prim::TextFromUTF8(path.c_str()));
}

std::unique_ptr<juce::FileInputStream> openFileArgument(const std::string& path)
{
  const juce::File file = fileArgument(path);
  auto in = std::make_unique<juce::FileInputStream>(file);
  if (!in->openedOk() || file.isDirectory())
  {
    prim::console.Line("Error: cannot open ") << path.c_str();
    return nullptr;
  }
  return in;
}

bool numberArgument(const std::string& text, int& number)
{
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  number = std::stoi(text);
  return true;
}
} // namespace snvtool
