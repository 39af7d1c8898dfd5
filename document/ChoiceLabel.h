#pragma once
// The labels that number the choices of a multiple-choice question, made
// from the label style (`bulletStyle`) of the question's text style and a choice's number (from 1).
//
// Label style bits 0-3, the kind: 1 and 2 the number in decimal, 3 a
// lower-case letter (1 gives "a"), 4 an upper-case letter (1 gives "A"),
// anything else no label. Bits 4-7, the punctuation: 1 a "." after, 2 a ")"
// after, 3 between "(" and ")", anything else the bare label. Higher bits are
// ignored.
#include "document/TextStyle.h"
#include "primitives/String.h"

// A letter whose code would fall outside printable ASCII (32 to 127) is
// replaced by the number in decimal, with the same punctuation.
prim::String makeChoiceLabel(const TextStyle& style, prim::int32 n);
