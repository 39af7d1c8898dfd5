// Every theory-line parser over one typed text, then the entry printed back.
// Input: byte 0 chooses the option bits, byte 1 the key in effect, the rest
// is the text. Whatever the text, a parser must return with a message
// exactly when it refuses the text.
#include "theory/SymbolParsers.h"
#include "tonal/KeyCode.h"
#include "tonal/TextStyle.h"

#include <cstdint>
#include <cstdlib>

namespace
{
using namespace menc;

int optionsFrom(std::uint8_t bits)
{
  const int choices[] = {AllowWildcards,         NoSecondary,          NoPivot, BlankInversionWithoutFigures,
                         AllowMismatchedFigures, AllowAnyIntervalQuality};
  int options = 0;
  for (int i = 0; i < 6; ++i)
    if ((bits >> i) & 1)
      options |= choices[i];
  return options;
}

int keyFrom(std::uint8_t choice)
{
  // No key, any key, and the keys of every signature in every mode.
  if (choice == 0)
    return KeyCode::NoKey;
  if (choice == 1)
    return KeyCode::AnyKey;
  return KeyCode::make(1 + choice % 15, 1 + (choice / 15) % 7);
}

void check(bool valid, const prim::String& message)
{
  if (valid == message.isNotEmpty())
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size < 2)
    return 0;
  const int options = optionsFrom(data[0]);
  const int key = keyFrom(data[1]);
  const prim::String text(data + 2, prim::count(size - 2));

  TheoryLineEntry entry;
  {
    prim::String message;
    check(SymbolParsers::parseRomanNumeral(entry, text, options, key, message), message);
    entry.getRomanNumeralText();
  }
  for (bool chordSymbol : {true, false})
  {
    prim::String message;
    check(SymbolParsers::parseChordSymbol(entry, text, chordSymbol, options, message), message);
    entryChordSymbolText(entry, true);
    entryChordTypeText(entry, false);
  }
  {
    prim::String message;
    check(SymbolParsers::parseInterval(entry, text, options, message), message);
    entryIntervalText(entry, SymbolsStyle | ShowDirection);
    entryIntervalText(entry, WordsStyle);
  }
  for (bool withOctave : {true, false})
  {
    prim::String message;
    check(SymbolParsers::parsePitch(entry, text, withOctave, options, message), message);
    entryPitchText(entry, withOctave);
  }
  {
    prim::String message;
    check(SymbolParsers::parseScaleDegree(entry, text, options, message), message);
    entryScaleDegreeText(entry);
  }
  parseKeyText(text);
  return 0;
}
