// snvtool translate: keys looked up in the interface language's text, the
// names of the languages, and the built-in text's keys checked against the
// list of keys the interface uses.
#include "app/Translation.h"
#include "devtools/snvtool/Command.h"
#include "services/Translation.h"

#include <iostream>

namespace
{
int usage()
{
  std::cout << "Error: usage: snvtool translate [--language N] KEY... | --language-name N | --check [KEYS [TEXT]]\n";
  return 2;
}

// Takes plain digits only, so signs and spaces fail. The largest text let through, 999999999, fits
// an int, so stoi cannot throw. On failure value is left alone.
bool number(const std::string& text, int& value)
{
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  value = std::stoi(text);
  return true;
}

// ok tells a missing file from an empty one, since both give an empty string.
juce::String readFile(const std::string& path, bool& ok)
{
  const juce::File file(juce::String::fromUTF8(path.c_str()));
  ok = file.existsAsFile();
  return ok ? file.loadFileAsString() : juce::String();
}

int check(const snvtool::Args& args)
{
  if (args.size() > 3)
    return usage();
  bool ok = true;
  const juce::String keys = readFile(args.size() >= 2 ? args[1] : SNV_TRANSLATION_KEYS, ok);
  if (!ok)
  {
    std::cout << "Error: cannot read the key list\n";
    return 1;
  }
  const juce::String text = args.size() == 3 ? readFile(args[2], ok) : getBuiltInTranslation();
  // With the built-in text ok is still true from the key list, so this branch is reached only when
  // args[2] exists.
  if (!ok)
  {
    std::cout << "Error: cannot read " << args[2] << "\n";
    return 1;
  }
  juce::String message;
  const bool agree = checkTranslationKeys(text, keys, message);
  std::cout << (agree ? "" : "Error: ") << message << "\n";
  return agree ? 0 : 1;
}

int translateCommand(const snvtool::Args& args)
{
  if (args.empty())
    return usage();
  if (args[0] == "--check")
    return check(args);
  int language = 1;
  if (args[0] == "--language-name")
  {
    if (args.size() != 2 || !number(args[1], language))
      return usage();
    std::cout << getLanguageName(language) << "\n";
    return 0;
  }
  size_t first = 0;
  if (args[0] == "--language")
  {
    // Needs the option, its number and at least one key; the keys then start at index 2.
    if (args.size() < 3 || !number(args[1], language))
      return usage();
    first = 2;
  }
  // Options count only in front of the keys. Checking every key before the first lookup means a
  // stray option gives the usage line and no partial results.
  for (size_t i = first; i < args.size(); ++i)
    if (args[i].rfind("--", 0) == 0)
      return usage();
  // Has to come before the lookups, as translateKey is not told the language.
  installInterfaceLanguage(language);
  for (size_t i = first; i < args.size(); ++i)
  {
    const juce::String key = juce::String::fromUTF8(args[i].c_str());
    // Newlines inside a translation are printed as a backslash and an n, which keeps it on one
    // line.
    std::cout << key << " = " << translateKey(key).replace("\n", "\\n") << "\n";
  }
  return 0;
}
} // namespace

SNVTOOL_COMMAND("translate",
                "[--language N] KEY... | --language-name N | --check [KEYS [TEXT]] - keys in the interface language; "
                "the built-in text's keys against the list",
                translateCommand);
