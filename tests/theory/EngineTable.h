#pragma once
// The engine's chord-type table, built once for the tests that look chords up.
#include "theory/ChordTables.h"

namespace testtables
{
inline const norv::ChordTable& engineTable()
{
  static const norv::ChordTable table = [] {
    norv::ChordTable t;
    norv::buildChordTypeTable(t);
    return t;
  }();
  return table;
}
} // namespace testtables
