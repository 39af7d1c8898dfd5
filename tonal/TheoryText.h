#pragma once
// Printed forms of chord and interval qualities, interval numbers and whole
// intervals, and the two helpers the Roman-numeral reader uses on typed text.
// Letters, accidentals, notes and keys are printed by Note.h and KeyCode.h.
//
// Every builder is a pure function returning a new string. A code outside a
// table gives the empty text; nothing here reads outside a table.
#include "primitives/String.h"
#include "tonal/Interval.h"
#include "tonal/TextStyle.h"

namespace menc
{
/// Triad- or seventh-quality code 1 .. 7 and 15 ("major", "M", ...).
prim::String chordQualityText(int quality, int style);

/// Interval quality code 0 .. 12 ("doubly-diminished", "oo", "dd", ...).
prim::String intervalQualityText(int quality, int style);

/// "unison" .. "octave" in words; the decimal number otherwise; empty for 0.
prim::String intervalNumberText(int number, int style);

/// The whole interval: "compound major third" (words), "M10" (letters),
/// with ShowDirection " up"/" down" or "+"/"-". An interval that is not
/// valid gives the empty text.
prim::String intervalToText(Interval interval, int style);

/// Rewrites typed Roman-numeral text in place: the abbreviations of the
/// augmented sixths become the single letters J (German), K (French),
/// L (Italian) and Z (Swiss), and "/o" becomes "|".
void normalizeRomanText(prim::String& text);

/// The character sets of typed Roman numerals. With allowWildcards '*' is a
/// member of each set. Only single-byte characters can be members.
bool isKeyCharacter(int character, bool allowWildcards);
bool isNumeralCharacter(int character, bool allowWildcards);
bool isQualityCharacter(int character, bool allowWildcards);
bool isFigureCharacter(int character, bool allowWildcards);

/// '/' and '=' or a member of one of the four sets above.
bool isRomanNumeralCharacter(int character, bool allowWildcards);
} // namespace menc
