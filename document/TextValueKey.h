#pragma once
// A typeface style key stored as its own value entry: one child "" holding
// the key as a 32-bit signed number, written anew at every write. Reading an
// entry without that child leaves the key as it was.
#include "primitives/Types.h"

class Archive;

struct TextValueKey
{
  static constexpr bool ArchiveUntracked = true;
  prim::int32& key;
  void serialize(Archive& archive);
};
