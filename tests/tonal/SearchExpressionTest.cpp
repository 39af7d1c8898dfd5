// The search expressions over a sequence of analysis entries: the six kinds,
// overlapping matches, empty lists, and expressions that can match nothing.
#include "tonal/SearchExpression.h"

#include <gtest/gtest.h>

#include <vector>

using menc::SearchExpression;
using menc::TheoryLineEntry;

namespace
{
// Builds an entry with one annotation for each code; an empty list gives an entry without
// findings.
TheoryLineEntry withFindings(std::initializer_list<int> codes)
{
  TheoryLineEntry entry;
  for (int code : codes)
  {
    menc::TheoryAnnotation finding;
    finding.set(prim::uint16(code), 4, 0, 0);
    entry.addAnnotation(finding);
  }
  return entry;
}

// The expression stores the pointers it is given, not copies, so the entries must outlive it.
SearchExpression listing(int kind, std::initializer_list<const TheoryLineEntry*> entries)
{
  SearchExpression e;
  e.kind = kind;
  for (const TheoryLineEntry* entry : entries)
    e.entries.add(entry);
  return e;
}

// The operands are held by address too. Pass named expressions that live as long as the result,
// never a temporary; nullptr leaves a side out.
SearchExpression combining(int kind, const SearchExpression* left, const SearchExpression* right)
{
  SearchExpression e;
  e.kind = kind;
  e.left = left;
  e.right = right;
  return e;
}
} // namespace

TEST(SearchExpression, KindsOverASequence)
{
  const TheoryLineEntry a = withFindings({513}), b = withFindings({525});
  // Entry 1 carries both findings, so it agrees with a as well as with b: an entry may hold more
  // than the pattern asks for. Entry 3 has none and agrees with neither.
  const std::vector<TheoryLineEntry> entries = {withFindings({513}), withFindings({513, 525}), withFindings({525}),
                                                withFindings({}), withFindings({513})};
  // Points into the vector above, which is const and so never moves its elements.
  juce::Array<const TheoryLineEntry*> s;
  for (const TheoryLineEntry& entry : entries)
    s.add(&entry);

  const SearchExpression patternA = listing(SearchExpression::Pattern, {&a});
  const SearchExpression patternB = listing(SearchExpression::Pattern, {&b});
  // Starts at 0 (entries 0 and 1) and at 1 (entries 1 and 2). Entry 4 also agrees with a, but no
  // entry follows it.
  const SearchExpression patternAB = listing(SearchExpression::Pattern, {&a, &b});
  const SearchExpression allOfB = listing(SearchExpression::AllOf, {&b});
  struct Case
  {
    const char* what;
    SearchExpression expression;
    juce::Array<int> expected; // position, length, position, length ...
  } cases[] = {
      {"pattern of one", patternA, {0, 1, 1, 1, 4, 1}},
      {"pattern of two, overlapping starts, none past the end", patternAB, {0, 2, 1, 2}},
      {"empty pattern matches everywhere with length 0", listing(SearchExpression::Pattern, {}),
       {0, 0, 1, 0, 2, 0, 3, 0, 4, 0}},
      {"all of: one entry agreeing with both", listing(SearchExpression::AllOf, {&a, &b}), {1, 1}},
      {"all of nothing: every entry", listing(SearchExpression::AllOf, {}), {0, 1, 1, 1, 2, 1, 3, 1, 4, 1}},
      {"any of", listing(SearchExpression::AnyOf, {&a, &b}), {0, 1, 1, 1, 2, 1, 4, 1}},
      {"any of nothing: none", listing(SearchExpression::AnyOf, {}), {}},
      {"both", combining(SearchExpression::Both, &patternA, &patternB), {1, 1}},
      {"both: the longer length", combining(SearchExpression::Both, &patternAB, &patternA), {0, 2, 1, 2}},
      {"either: the left first, else the right", combining(SearchExpression::Either, &patternAB, &allOfB),
       {0, 2, 1, 2, 2, 1}},
      {"not: length 0", combining(SearchExpression::Not, &patternA, nullptr), {2, 0, 3, 0}},
      {"both without a right side", combining(SearchExpression::Both, &patternA, nullptr), {}},
      {"an unknown kind", listing(7, {&a}), {}},
  };
  for (const Case& c : cases)
  {
    // A fresh array for each case keeps one case's matches out of the next. The return value must
    // be true exactly when something was found.
    juce::Array<int> found;
    EXPECT_EQ(SearchExpression::findAll(c.expression, s, found), !c.expected.isEmpty()) << c.what;
    EXPECT_EQ(found, c.expected) << c.what;
  }

  // The empty sequence holds no match of any kind.
  juce::Array<int> found;
  EXPECT_FALSE(SearchExpression::findAll(listing(SearchExpression::Pattern, {}), {}, found));
  EXPECT_FALSE(SearchExpression::findAll(listing(SearchExpression::AllOf, {}), {}, found));
  EXPECT_TRUE(found.isEmpty());

  // findFrom starts where it is told; matchPattern checks the end.
  int length = -1;
  // Entries 2 and 3 lack the finding, so the search moves on to 4. The result is a position in the
  // whole sequence, not a distance from the start.
  EXPECT_EQ(SearchExpression::findFrom(patternA, s, 2, length), 4);
  EXPECT_EQ(length, 1);
  // Starting at 5, just past the last entry, is allowed and finds nothing.
  EXPECT_EQ(SearchExpression::findFrom(patternA, s, 5, length), -1);
  EXPECT_FALSE(SearchExpression::matchPattern(patternAB, s, 4, length));
  EXPECT_FALSE(SearchExpression::matchAt(patternA, s, -1, length));
}

TEST(SearchExpression, ACycleOfExpressionsMatchesNothing)
{
  // The expression is its own left and right side, so evaluating it asks for itself again at the
  // same position. The search has to end that recursion itself and report no match. The links are
  // set by hand because combining returns by value and cannot point to its own result.
  SearchExpression loop;
  loop.kind = SearchExpression::Both;
  loop.left = &loop;
  loop.right = &loop;
  const TheoryLineEntry entry;
  juce::Array<int> found;
  EXPECT_FALSE(SearchExpression::findAll(loop, {&entry}, found));
}
