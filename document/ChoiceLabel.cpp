/*
 * Builds a choice's label in two steps: the number or letter first, then its punctuation.
 */
#include "document/ChoiceLabel.h"

prim::String makeChoiceLabel(const TextStyle& style, prim::int32 n)
{
  const prim::int32 kind = style.bulletStyle & 0xF;
  const prim::int32 punctuation = (style.bulletStyle >> 4) & 0xF;
  if (kind < 1 || kind > 4)
    return {};
  prim::String label;
  // Kind 3 with n = 2 gives 98, "b"; kind 4 with n = 64 gives 128 and falls back to "64".
  const prim::int64 letter = prim::int64(n) + (kind == 3 ? 96 : 64);
  if (kind <= 2 || letter < 32 || letter > 127)
    label << int(n);
  else
    label << char(letter);
  if (punctuation == 1)
    label << ".";
  else if (punctuation == 2)
    label << ")";
  else if (punctuation == 3)
  {
    prim::String enclosed;
    enclosed << "(" << label << ")";
    return enclosed;
  }
  return label;
}
