/*
 * Turns command-line words into keys, theory entries, files and numbers for the tool's commands.
 * Bad input is reported through the return value, and the key and stream readers also print an
 * error line.
 */
#include "devtools/snvtool/Arguments.h"

#include "primitives/String.h"
#include "theory/SymbolParsers.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace snvtool
{
int keyArgument(const std::string& text)
{
  // 0 serves as the mark for no key, so callers test for it before using the code.
  const int keyCode = menc::parseKeyText(text);
  if (keyCode == 0)
    std::cerr << "Error: '" << text << "' names no key\n";
  return keyCode;
}

int parseEntryArgument(const std::string& kind, const prim::String& text, int options, int keyCode,
                       menc::TheoryLineEntry& entry, prim::String& message)
{
  using menc::SymbolParsers;
  // Related kinds share a parser and differ by one flag: "chord" passes true and "chordtype"
  // false.
  bool valid;
  if (kind == "roman")
    valid = SymbolParsers::parseRomanNumeral(entry, text, options, keyCode, message);
  else if (kind == "chord" || kind == "chordtype")
    valid = SymbolParsers::parseChordSymbol(entry, text, kind == "chord", options, message);
  else if (kind == "interval")
    valid = SymbolParsers::parseInterval(entry, text, options, message);
  else if (kind == "pitch" || kind == "pitchclass")
    valid = SymbolParsers::parsePitch(entry, text, kind == "pitch", options, message);
  else if (kind == "degree")
    valid = SymbolParsers::parseScaleDegree(entry, text, options, message);
  else
    return -1;
  return valid ? 1 : 0;
}

juce::File fileArgument(const std::string& path)
{
  return juce::File::getCurrentWorkingDirectory().getChildFile(prim::TextFromUTF8(path.c_str()));
}

std::unique_ptr<juce::FileInputStream> openFileArgument(const std::string& path)
{
  const juce::File file = fileArgument(path);
  auto in = std::make_unique<juce::FileInputStream>(file);
  // A folder is tested for separately, since some systems let one be opened for reading.
  if (!in->openedOk() || file.isDirectory())
  {
    prim::console.Line("Error: cannot open ") << path.c_str();
    return nullptr;
  }
  return in;
}

bool numberArgument(const std::string& text, int& number)
{
  // Six digits give at most 999999, so std::stoi can neither overflow nor throw. Signs and spaces
  // are refused.
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  number = std::stoi(text);
  return true;
}

bool realArgument(const juce::String& word, double& value)
{
  const std::string text = word.toStdString();
  char* end = nullptr;
  // The end pointer must reach the end of the text, which rejects "1.5x"; the finite test rejects
  // "inf", "nan" and an overflowing "1e999".
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size() && std::isfinite(value);
}
} // namespace snvtool
