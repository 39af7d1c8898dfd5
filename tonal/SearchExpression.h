#pragma once
// What a score search looks for in a sequence of analysis entries: a
// pattern of consecutive entries, or one entry agreeing with all (or any) of
// several clauses, or a combination of two expressions. An entry agrees
// with a clause when it shows no difference from it: it holds every field
// the clause sets and every finding the clause names.
#include "tonal/TheoryLineEntry.h"

#include <juce_core/juce_core.h>

namespace menc
{
struct SearchExpression
{
  enum Kind
  {
    Both = 1,    // left and right match; the longer length
    Either = 2,  // left matches, or else right
    Not = 3,     // left does not match; length 0
    Pattern = 4, // the entries match one after another
    AllOf = 5,   // one entry agrees with every entry listed (none listed: any)
    AnyOf = 6    // one entry agrees with at least one listed
  };

  int kind = Pattern;
  const SearchExpression* left = nullptr;  // not owned
  const SearchExpression* right = nullptr; // not owned
  juce::Array<const TheoryLineEntry*> entries; // not owned

  // Whether the expression matches the sequence at position p, and the
  // length of the match. Any other kind, and a missing sub-expression,
  // match nothing.
  static bool matchAt(const SearchExpression& e, const juce::Array<const TheoryLineEntry*>& s, int p, int& length);
  static bool matchPattern(const SearchExpression& e, const juce::Array<const TheoryLineEntry*>& s, int p,
                           int& length);
  // The first match at start or later: its position (-1 for none) and length.
  static int findFrom(const SearchExpression& e, const juce::Array<const TheoryLineEntry*>& s, int start,
                      int& length);
  // Every position at which a match starts, overlapping ones included, each
  // followed by its length; true when there is one.
  static bool findAll(const SearchExpression& e, const juce::Array<const TheoryLineEntry*>& s,
                      juce::Array<int>& matches);
};
} // namespace menc
