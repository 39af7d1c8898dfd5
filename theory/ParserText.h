#pragma once
// Working text of the symbol parsers: the typed text as UTF-8 bytes in a
// std::string, and the way back into messages.
#include "primitives/String.h"

#include <string>
#include <string_view>

namespace menc
{
/// The typed text without blanks, tabs, line feeds and no-break spaces.
std::string withoutBlanks(const prim::String& text);

/// The typed text as it is.
std::string bytesOf(const prim::String& text);

/// The Roman-numeral abbreviations replaced by their single letters
/// (normalizeRomanText on the working text).
void normalizeRoman(std::string& text);

/// The music flat and sharp signs written as 'b' and '#', the spelling of
/// every pitch, root and key the parsers read.
void rewriteAccidentalSigns(std::string& text);

/// Superscript and subscript digits written as ASCII digits, and the
/// superscript plus as '+'.
void rewriteRaisedDigits(std::string& text);

/// The other ways analysts write a chord's marks and figures, put into the
/// parsers' own spelling (for Roman numerals before the abbreviations are
/// replaced): the degree sign for "o", the slashed o for the half-diminished
/// "/o", the music flat and sharp signs (rewriteAccidentalSigns), raised and
/// lowered figures (rewriteRaisedDigits), and stacked figures
/// written on one line with a slash ("6/5" is "65").
void rewriteWrittenMarks(std::string& text);

/// "+6" after an augmented-sixth letter of the normalised text names the
/// chord, not a figure: "It+6", "Fr+6" and "Ger+6" are "It", "Fr" and "Ger".
void dropAugmentedSixthSign(std::string& text);

/// The bytes of the character that starts at byte i: one byte for ASCII, the
/// whole UTF-8 sequence otherwise, never past the end.
std::string_view characterAt(std::string_view text, std::size_t i);

/// Appends bytes to a message.
void appendText(prim::String& message, std::string_view text);
} // namespace menc
