#pragma once
// The text style every builder of theory texts takes: the low four bits
// choose the form (4 words, 2 symbols, any other value letters), the higher
// bits ask for extras.

namespace menc
{
enum TextStyle : int
{
  LettersStyle = 0,
  SymbolsStyle = 2,
  WordsStyle = 4,
  TextFormMask = 0xF,
  /// An interval text ends with its direction.
  ShowDirection = 0x20,
  /// A natural is written instead of being left out.
  ShowNatural = 0x40,
  /// The compact chord label ends with the missing members.
  ShowMissingMembers = 0x80,
  /// A seventh chord whose triad and seventh qualities agree shows one letter.
  CollapseSeventhQuality = 0x200
};

/// The form a style asks for: WordsStyle, SymbolsStyle or LettersStyle.
constexpr int textForm(int style) noexcept
{
  const int form = style & TextFormMask;
  return form == SymbolsStyle || form == WordsStyle ? form : LettersStyle;
}
} // namespace menc
