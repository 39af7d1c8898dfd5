/*
 * Checks prim::List, a linked list read by index that remembers a cursor between accesses. Since a
 * result may depend on where the previous access or removal left that cursor, the tests vary the
 * order of operations and compare with known values or a std::vector model. The rest covers the
 * ends, indices out of range, and copying and moving.
 */
#include "primitives/List.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
prim::List<int> listOf(int n)
{
  prim::List<int> list;
  for (int i = 0; i < n; ++i)
    list.append(i);
  return list;
}

TEST(List, IndexedAccessInEveryOrderFindsTheRightNode)
{
  // Orders that exercise each start of the walk: from the first node, from the
  // cursor in both directions and from the last node.
  const std::vector<std::vector<std::int64_t>> orders = {
      {0, 9, 3, 6, 8, 7, 5, 1, 2, 9, 0},
      {9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
      {5, 4, 6, 3, 7, 2, 8, 1, 9, 0},
      {1, 9, 1, 9, 4, 4, 5},
  };
  for (const auto& order : orders)
  {
    // A fresh list for each order, so that no cursor position carries over from the previous one.
    prim::List<int> list = listOf(10);
    for (std::int64_t i : order)
    {
      ASSERT_EQ(list[i], i);
      // With ten nodes, fromEnd(9 - i) names the same node as index i.
      ASSERT_EQ(list.fromEnd(9 - i), i);
    }
  }
}

TEST(List, MatchesAVectorUnderRandomEdits)
{
  // The fixed seed makes a failing step repeatable.
  std::mt19937 random(20240611);
  prim::List<int> list;
  std::vector<int> model;
  int next = 0;
  for (int step = 0; step < 5000; ++step)
  {
    int op = random() % 10;
    std::int64_t n = static_cast<std::int64_t>(model.size());
    // 0 to 2 append, 3 and 4 remove, 5 to 9 read; an empty list always appends. Additions
    // outnumber removals by about a tenth of the steps, so the list grows to roughly 500 nodes.
    if (op < 3 || n == 0)
    {
      if (op % 2 == 0)
        list.append(next);
      else
        list.appendNew() = next;
      model.push_back(next++);
    }
    else if (op < 5)
    {
      std::int64_t i = random() % n;
      list.removeAt(i);
      model.erase(model.begin() + i);
    }
    else
    {
      std::int64_t i = random() % n;
      ASSERT_EQ(list[i], model[i]) << "step " << step;
      if (i + 1 < n)
      {
        // Reads the successor right after its neighbour, the shortest step forward from the
        // cursor.
        ASSERT_EQ(list[i + 1], model[i + 1]);
      }
      ASSERT_EQ(list.fromEnd(0), model.back());
    }
    ASSERT_EQ(list.size(), static_cast<std::int64_t>(model.size()));
  }
  for (std::int64_t i = static_cast<std::int64_t>(model.size()) - 1; i >= 0; --i)
    ASSERT_EQ(list[i], model[i]);
}

TEST(List, RemovalAtTheEndsAndOfTheOnlyNode)
{
  prim::List<int> list = listOf(4);
  list.removeAt(0);
  EXPECT_EQ(list[0], 1);
  // The list is now 1, 2, 3, so index 2 is the last node and the end must move back to 2.
  list.removeAt(2);
  EXPECT_EQ(list.fromEnd(0), 2);
  EXPECT_EQ(list.size(), 2);
  list.removeAt(1);
  list.removeAt(0);
  EXPECT_EQ(list.size(), 0);
  // Appending after the list was emptied fails if a removed node is still taken for the first or
  // last.
  list.appendNew() = 7;
  list.append(8);
  EXPECT_EQ(list[0], 7);
  EXPECT_EQ(list[1], 8);
}

TEST(List, IndicesOutOfRangeChangeNothing)
{
  prim::List<int> list = listOf(3);
  for (std::int64_t bad : {std::int64_t(-1), std::int64_t(3), INT64_MIN, INT64_MAX})
  {
    list[bad] = 77;
    EXPECT_EQ(list[bad], 0);
    EXPECT_EQ(list.fromEnd(bad), 0);
    list.removeAt(bad);
  }
  ASSERT_EQ(list.size(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(list[i], i);

  prim::List<int*> pointers;
  EXPECT_EQ(pointers[0], nullptr);
  pointers.removeAt(0);
  EXPECT_EQ(pointers.size(), 0);
}

TEST(List, CopiesAreIndependentAndPointeesAreNotOwned)
{
  int a = 1, b = 2;
  prim::List<int*> list;
  list.append(&a);
  list.append(&b);
  prim::List<int*> copy(list);
  // Drops the node only: a is a local variable, so the list must not delete what it points to.
  copy.removeAt(0);
  EXPECT_EQ(list.size(), 2);
  EXPECT_EQ(copy[0], &b);

  prim::List<std::string> words;
  words.appendNew() = "x";
  prim::List<std::string> other;
  other = words;
  other[0] = "y";
  EXPECT_EQ(words[0], "x");
  prim::List<std::string> moved(std::move(other));
  EXPECT_EQ(other.size(), 0);
  EXPECT_EQ(moved[0], "y");
}
} // namespace
