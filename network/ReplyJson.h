#pragma once
// Reading the course server's JSON replies, which come from outside and are
// bounded before the framework's parser sees them: it recurses once per
// nesting level, and its integer reading overflows on long runs of digits.
#include <juce_core/juce_core.h>

namespace replyjson
{
constexpr int maxDepth = 256;
// Digits of an integer the framework reads without overflowing 64 bits.
constexpr int maxIntegerDigits = 18;
// Significant digits of an exponent it reads without overflowing 32 bits.
constexpr int maxExponentDigits = 9;

// The parsed reply; void when the text is not JSON, nests deeper than
// maxDepth, or holds a number with a longer run of leading digits than
// maxIntegerDigits or an exponent of more significant digits than
// maxExponentDigits.
juce::var parse(const juce::String& text);

// The integer a code stands for, read from its text form as the protocol
// reads codes ("1100", 1100 and 1100.0 alike): the leading sign and digits,
// clamped to 32 bits; 0 for a text without leading digits or for void.
int codeValue(const juce::var& code);

// A text "is void" as the protocol reads reply members: missing, null, "",
// 0 or false.
bool isVoid(const juce::var& value);
} // namespace replyjson
