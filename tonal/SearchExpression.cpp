/*
 * Matches trees of search expressions against a sequence of theory line entries. The recursive
 * matchAt tests one start position and reports through length how many entries the match covers;
 * findFrom tries successive positions with it, and findAll repeats findFrom to collect the
 * matches. A null entry or clause agrees with nothing.
 */
#include "tonal/SearchExpression.h"

namespace menc
{
namespace
{
bool agrees(const TheoryLineEntry* candidate, const TheoryLineEntry* clause)
{
  return candidate != nullptr && clause != nullptr && TheoryLineEntry::difference(*candidate, *clause, 0) == 0;
}

// Expressions are built by the program, but a cycle among them would never
// end: nesting deeper than this matches nothing.
constexpr int maxDepth = 64;

bool matchAt(const SearchExpression& e, const juce::Array<const TheoryLineEntry*>& s, int p, int& length, int depth)
{
  // Cleared before any exit, so a failed match leaves 0.
  length = 0;
  if (depth > maxDepth || p < 0 || p >= s.size())
    return false;
  int a = 0, b = 0;
  switch (e.kind)
  {
  case SearchExpression::Both:
    // Both sides start at the same p rather than following each other; lengths 1 and 3 give 3.
    if (e.left == nullptr || e.right == nullptr || !matchAt(*e.left, s, p, a, depth + 1) ||
        !matchAt(*e.right, s, p, b, depth + 1))
      return false;
    length = juce::jmax(a, b);
    return true;
  case SearchExpression::Either:
    // The left side takes precedence, even where the right one would cover more entries.
    if (e.left != nullptr && matchAt(*e.left, s, p, a, depth + 1))
      return length = a, true;
    if (e.right != nullptr && matchAt(*e.right, s, p, b, depth + 1))
      return length = b, true;
    return false;
  case SearchExpression::Not:
    // The operand's length goes to a and is dropped, so a successful Not has length 0.
    return e.left != nullptr && !matchAt(*e.left, s, p, a, depth + 1);
  case SearchExpression::Pattern: return SearchExpression::matchPattern(e, s, p, length);
  case SearchExpression::AllOf:
    // All clauses are tested against the single entry at p. An empty list matches here, whereas in
    // AnyOf it fails.
    for (const TheoryLineEntry* clause : e.entries)
      if (!agrees(s[p], clause))
        return false;
    return length = 1, true;
  case SearchExpression::AnyOf:
    for (const TheoryLineEntry* clause : e.entries)
      if (agrees(s[p], clause))
        return length = 1, true;
    return false;
  default: return false;
  }
}
} // namespace

bool SearchExpression::matchAt(const SearchExpression& e, const juce::Array<const TheoryLineEntry*>& s, int p,
                               int& length)
{
  return menc::matchAt(e, s, p, length, 0);
}

bool SearchExpression::matchPattern(const SearchExpression& e, const juce::Array<const TheoryLineEntry*>& s, int p,
                                    int& length)
{
  length = 0;
  const int n = e.entries.size();
  // With 5 entries and a pattern of 3, the last possible start is 2. A pattern longer than the
  // sequence makes the limit negative and is refused everywhere.
  if (p < 0 || p > s.size() - n)
    return false;
  for (int i = 0; i < n; ++i)
    if (!agrees(s[p + i], e.entries[i]))
      return false;
  length = n;
  return true;
}

int SearchExpression::findFrom(const SearchExpression& e, const juce::Array<const TheoryLineEntry*>& s, int start,
                               int& length)
{
  length = 0;
  // Matches of length 0 count too, so success shows in the returned position, not in length.
  for (int p = juce::jmax(0, start); p < s.size(); ++p)
    if (matchAt(e, s, p, length))
      return p;
  return -1;
}

bool SearchExpression::findAll(const SearchExpression& e, const juce::Array<const TheoryLineEntry*>& s,
                               juce::Array<int>& matches)
{
  bool found = false;
  int length = 0;
  // Resumes at p + 1 instead of after the match, so overlapping matches are kept: two equal
  // entries sought in a run of three add 0, 2, 1, 2. Results are appended as position and length
  // pairs, after whatever matches already holds.
  for (int p = findFrom(e, s, 0, length); p >= 0; p = findFrom(e, s, p + 1, length))
  {
    matches.add(p);
    matches.add(length);
    found = true;
  }
  return found;
}
} // namespace menc
