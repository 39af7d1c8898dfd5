#pragma once
// Rationals as text: "-3/4", "5" (a denominator of 1), "NaN" for the empty
// value. Reading takes an optional "-", digits, at most one "/" and digits,
// reduced to lowest terms; anything else, a zero denominator or a number too
// large for a long gives the empty value 0/0.
#include "primitives/Rational.h"

#include <juce_core/juce_core.h>

namespace prim
{
Rational<long> readRational(const juce::String& text);
// "NaN" for the empty value; the numerator alone when it is 0 or the
// denominator is 1; otherwise numerator "/" denominator.
juce::String toString(const Rational<long>& value);
} // namespace prim
