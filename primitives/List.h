#pragma once
// prim::List: a doubly linked list with indexed access. Indexed access
// remembers the node it reached last (the cursor), so a loop over the indices
// in order, forward or backward, costs one step per access. Reading moves the
// cursor, so a list is used only by the thread that owns it.
//
// The list owns its nodes and the values stored in them, never what a pointer
// value points to. An index outside 0..size()-1 yields a scratch value that is
// reset to its default on every such access and resets the cursor; callers
// keep indices in range and never use the value of a missing node.
#include "primitives/Types.h"

#include <utility>

namespace prim
{
template <class T>
class List
{
public:
  List() = default;
  ~List() { clear(); }

  List(const List& other)
  {
    for (Node* x = other.first; x != nullptr; x = x->next)
      append(x->value);
  }
  List& operator=(const List& other)
  {
    if (this != &other)
    {
      List copy(other);
      swapWith(copy);
    }
    return *this;
  }
  List(List&& other) noexcept { swapWith(other); }
  List& operator=(List&& other) noexcept
  {
    if (this != &other)
    {
      List emptied;
      swapWith(other);
      other.swapWith(emptied);
    }
    return *this;
  }

  count size() const { return nodeCount; }

  T& operator[](count i)
  {
    Node* x = seek(i);
    return x != nullptr ? x->value : scratch();
  }
  const T& operator[](count i) const
  {
    Node* x = seek(i);
    return x != nullptr ? x->value : scratch();
  }

  // operator[] of size()-1-i: 0 is the last value.
  T& fromEnd(count i) { return (*this)[reversed(i)]; }
  const T& fromEnd(count i) const { return (*this)[reversed(i)]; }

  // Appends a default value and returns it; the cursor moves to it.
  T& appendNew()
  {
    link(new Node{T{}, nullptr, last});
    return fromEnd(0);
  }

  // Appends a copy of the value; the cursor stays where it was.
  void append(const T& value) { link(new Node{value, nullptr, last}); }

  // Unlinks and deletes the node at index i (nothing for an index out of
  // range). The cursor moves to the node before it, else to the one after it.
  void removeAt(count i)
  {
    if (i < 0 || i >= nodeCount)
      return;
    Node* x = seek(i);
    Node* before = x->prev;
    Node* after = x->next;
    (before != nullptr ? before->next : first) = after;
    (after != nullptr ? after->prev : last) = before;
    delete x;
    --nodeCount;
    if (before != nullptr)
      place(before, i - 1);
    else if (after != nullptr)
      place(after, i);
    else
      place(nullptr, -1);
  }

private:
  struct Node
  {
    T value;
    Node* next;
    Node* prev;
  };

  static T& scratch()
  {
    static thread_local T spare{};
    spare = T{};
    return spare;
  }

  count reversed(count i) const { return i >= 0 && i < nodeCount ? nodeCount - 1 - i : -1; }

  void place(Node* node, count index) const
  {
    cursor = node;
    cursorIndex = index;
  }

  static Node* forward(Node* from, count steps)
  {
    while (steps-- > 0)
      from = from->next;
    return from;
  }
  static Node* backward(Node* from, count steps)
  {
    while (steps-- > 0)
      from = from->prev;
    return from;
  }

  // The cursor rule: start from whichever of first, cursor and last is
  // nearest to i along the list (a cursor at index 0 is never used).
  Node* seek(count i) const
  {
    if (i < 0 || i >= nodeCount)
    {
      place(nullptr, -1);
      return nullptr;
    }
    const count c = cursorIndex, n = nodeCount;
    Node* x;
    if (c > 0 && cursor != nullptr)
    {
      if (i < c)
        x = i <= c / 2 ? forward(first, i) : backward(cursor, c - i);
      else
        x = i <= (c + n) / 2 ? forward(cursor, i - c) : backward(last, n - 1 - i);
    }
    else
      x = i <= n / 2 ? forward(first, i) : backward(last, n - 1 - i);
    place(x, i);
    return x;
  }

  void link(Node* node)
  {
    (last != nullptr ? last->next : first) = node;
    last = node;
    ++nodeCount;
  }

  void clear()
  {
    Node* x = first;
    while (x != nullptr)
    {
      Node* next = x->next;
      delete x;
      x = next;
    }
    first = last = nullptr;
    place(nullptr, 0);
    nodeCount = 0;
  }

  void swapWith(List& other) noexcept
  {
    std::swap(first, other.first);
    std::swap(last, other.last);
    std::swap(cursor, other.cursor);
    std::swap(cursorIndex, other.cursorIndex);
    std::swap(nodeCount, other.nodeCount);
  }

  Node* first = nullptr;
  Node* last = nullptr;
  mutable Node* cursor = nullptr;
  mutable count cursorIndex = 0;
  count nodeCount = 0;
};
} // namespace prim
