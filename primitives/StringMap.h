#pragma once
// prim::StringMap: a string-to-string map held in an array that is sorted
// lazily. A lookup sorts the entries first when one was appended since the
// last sort, then searches by bisection; a key that is missing is appended
// with the null value (the empty string), so a lookup that is never given a
// value leaves an entry behind, which the next sort drops while it is still
// the last one. Counting and enumerating first prune every entry that holds
// the null value, so only real values are listed, in ascending key order.
//
// Reading changes the map, so it is used only by the thread that owns it, and
// a reference returned by a lookup is valid only until the next lookup. Keys
// compare by character code, case-sensitively.
#include "primitives/Array.h"
#include "primitives/String.h"

namespace prim
{
class StringMap
{
public:
  struct Entry
  {
    String key;
    String value;
  };

  StringMap() = default;

  // The value for the key, added with the null value when missing. For
  // writing: the caller may store any value, the null value included.
  String& operator[](const String& key);

  // The same lookup for reading; it too adds a missing key.
  const String& operator[](const String& key) const;

  // Drops trailing null-valued entries and puts the rest in key order.
  void Sort() const;
  // Removes every entry that holds the null value, then sorts.
  void Prune() const;

  // The number of entries with a value, and entry i of them in key order.
  count n() const;
  const Entry& ith(count i) const;

  void Clear();

private:
  String& lookup(const String& key, bool forWriting) const;

  mutable bool sorted = true;
  mutable bool pruned = true;
  mutable Array<Entry> entries;
  String nullValue;
};

template <>
struct IsRelocatable<StringMap::Entry> : IsRelocatable<String>
{
};
} // namespace prim
