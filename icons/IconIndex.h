#pragma once
// The icon set by catalogue number: every table under its number and name, in
// catalogue order. A table that is not drawn yet is null. The empty table
// (number 68) is listed with its one all-zero record; it holds no outline and
// is never given to a reader.
#include "icons/IconOutline.h"

struct IconIndexEntry
{
  int number;
  const char* name;
  IconOutline table;
};

constexpr int IconCount = 101;
constexpr int IconEmptyNumber = 68;

// Entry i holds catalogue number i + 1.
extern const IconIndexEntry IconIndex[IconCount];

// The entry of that name, or null.
const IconIndexEntry* findIcon(const char* name);
// The entry of that catalogue number (1 to 101), or null.
const IconIndexEntry* iconByNumber(int number);
