#pragma once
// One finding of the theory engine or of an answer check: an error code, its
// level (4 error, 3 warning, 2 remark, 1 comment), two voice indices counted
// from the bass, an ignored flag and three texts. A plain value record.
#include "primitives/String.h"
#include "primitives/Types.h"

namespace menc
{
struct TheoryAnnotation
{
  prim::uint16 code = 0;
  prim::uint16 level = 0;
  prim::int32 data1 = 0; // first voice (or a case number for a few codes)
  prim::int32 data2 = 0; // second voice; 0 for a one-voice finding
  bool ignored = false;  // an ignored finding sorts after all others
  prim::String label;        // long name
  prim::String explanation;
  prim::String abbreviation; // short label

  TheoryAnnotation() = default;
  TheoryAnnotation(prim::uint16 code, prim::uint16 level, const prim::String& label,
                   const prim::String& explanation, const prim::String& abbreviation, prim::int32 data1 = 0,
                   prim::int32 data2 = 0, bool ignored = false);

  // Stores the four numbers, clears the flag and empties the three texts.
  void set(prim::uint16 code, prim::uint16 level, prim::int32 data1, prim::int32 data2);

  prim::uint16 getCode() const { return code; }
  prim::uint16 getLevel() const { return level; }
  prim::int32 getVoiceA() const { return data1; }
  prim::int32 getVoiceB() const { return data2; }
  // The code's group: bits 8 to 11.
  prim::uint16 getGroup() const { return static_cast<prim::uint16>(code & 0xF00); }

  // The long name as stored, or on one line (line breaks become blanks).
  prim::String getName(bool asStored = false) const;

  // Every number 0, not ignored and no text.
  bool isEmpty() const;

  // Equal code, level and voices; the flag and the texts are not compared.
  friend bool operator==(const TheoryAnnotation& a, const TheoryAnnotation& b)
  {
    return a.code == b.code && a.level == b.level && a.data1 == b.data1 && a.data2 == b.data2;
  }
  friend bool operator!=(const TheoryAnnotation& a, const TheoryAnnotation& b) { return !(a == b); }
};
} // namespace menc
