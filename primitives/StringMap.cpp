#include "primitives/StringMap.h"

#include <cstring>
#include <utility>

namespace prim
{
namespace
{
int compareKeys(const String& a, const String& b) { return a.juceString().compare(b.juceString()); }

} // namespace

String& StringMap::operator[](const String& key) { return lookup(key, true); }

const String& StringMap::operator[](const String& key) const { return lookup(key, false); }

String& StringMap::lookup(const String& key, bool forWriting) const
{
  Sort();
  count lo = 0, hi = entries.n() - 1;
  while (hi >= lo)
  {
    count mid = lo + (hi - lo) / 2;
    int c = compareKeys(entries[mid].key, key);
    if (c < 0)
      lo = mid + 1;
    else if (c > 0)
      hi = mid - 1;
    else
    {
      if (forWriting)
        pruned = false;
      return entries[mid].value;
    }
  }
  const String addedKey(key); // the key may live in this map (a value looked up as a key)
  pruned = false;
  sorted = false;
  Entry& added = entries.Add();
  added.key = addedKey;
  added.value = nullValue;
  return added.value;
}

// Entries only ever join at the end, through a lookup that has just sorted
// the map, so whenever the map is unsorted all entries but the last are in
// order: putting the last one in its place sorts the whole map.
void StringMap::Sort() const
{
  if (sorted)
    return;
  count n = entries.n();
  while (n > 0 && entries[n - 1].value == nullValue)
    --n;
  entries.Resize(n);
  if (n >= 2 && compareKeys(entries[n - 2].key, entries[n - 1].key) > 0)
  {
    const String& key = entries[n - 1].key;
    count lo = 0, hi = n - 1;
    while (lo < hi)
    {
      count mid = lo + (hi - lo) / 2;
      if (compareKeys(entries[mid].key, key) <= 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    // Entries move by their bytes, as in the array itself: the last entry's
    // bytes go to slot lo and the ones in between shift up by one slot.
    static_assert(IsRelocatable<Entry>::value);
    alignas(Entry) unsigned char moving[sizeof(Entry)];
    Entry* at = &entries[lo];
    std::memcpy(moving, static_cast<void*>(&entries[n - 1]), sizeof(Entry));
    std::memmove(static_cast<void*>(at + 1), static_cast<void*>(at), static_cast<size_t>(n - 1 - lo) * sizeof(Entry));
    std::memcpy(static_cast<void*>(at), moving, sizeof(Entry));
  }
  sorted = true;
}

void StringMap::Prune() const
{
  if (pruned)
    return;
  count kept = 0;
  for (count i = 0; i < entries.n(); ++i)
    if (entries[i].value != nullValue)
    {
      if (kept != i)
        entries[kept] = std::move(entries[i]);
      ++kept;
    }
  entries.Resize(kept);
  pruned = true;
  Sort();
}

count StringMap::n() const
{
  Prune();
  return entries.n();
}

const StringMap::Entry& StringMap::ith(count i) const
{
  Prune();
  return entries[i];
}

void StringMap::Clear()
{
  entries.Clear();
  sorted = true;
  pruned = true;
}
} // namespace prim
