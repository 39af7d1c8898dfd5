#pragma once
#include "primitives/String.h"

// Takes the next token of the text from the position on: skips separators
// (a character is one when the separators hold its low byte), then takes the
// characters up to the next separator or the end, stores them in token and
// moves the position past them. The position counts bytes of the text's
// UTF-8 form, so a caller walking a long text stays linear; it starts at 0
// and must be one that an earlier call left. False, with position and token unchanged,
// when only separators are left. Separators in a row never make an empty
// token.
bool nextToken(const prim::String& text, prim::String& token, prim::count& position,
               const prim::String& separators);
