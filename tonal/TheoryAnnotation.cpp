/*
 * Fills and resets finding records, gives their long name for display and tells a blank record
 * from one in use.
 */
#include "tonal/TheoryAnnotation.h"

namespace menc
{
TheoryAnnotation::TheoryAnnotation(prim::uint16 code_, prim::uint16 level_, const prim::String& label_,
                                   const prim::String& explanation_, const prim::String& abbreviation_,
                                   prim::int32 data1_, prim::int32 data2_, bool ignored_)
    : code(code_),
      level(level_),
      data1(data1_),
      data2(data2_),
      ignored(ignored_),
      label(label_),
      explanation(explanation_),
      abbreviation(abbreviation_)
{
}

void TheoryAnnotation::set(prim::uint16 code_, prim::uint16 level_, prim::int32 data1_, prim::int32 data2_)
{
  code = code_;
  level = level_;
  data1 = data1_;
  data2 = data2_;
  // A reused record must not carry over the flag or texts of its former finding; operator== would
  // not reveal such leftovers.
  ignored = false;
  label = "";
  explanation = "";
  abbreviation = "";
}

prim::String TheoryAnnotation::getName(bool asStored) const
{
  prim::String name = label;
  if (!asStored)
    name.Replace("\n", " ");
  return name;
}

bool TheoryAnnotation::isEmpty() const
{
  // The flag counts as content: a record with zero numbers and no text that is marked ignored is
  // not empty.
  return code == 0 && level == 0 && data1 == 0 && data2 == 0 && !ignored && label.isEmpty() &&
         explanation.isEmpty() && abbreviation.isEmpty();
}
} // namespace menc
