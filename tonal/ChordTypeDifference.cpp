#include "tonal/ChordType.h"
#include "tonal/TheoryLineEntry.h"

namespace menc
{
namespace
{
// Whether a candidate field differs from a pattern field: 15 (undetermined)
// in the pattern asks only for some value, 0 matches anything unless the
// strictness flag asks for 0 too, any other value must be equal.
bool fieldDiffers(int candidate, int pattern, bool strict)
{
  if (pattern == 15)
    return candidate == 0;
  if (pattern == 0)
    return strict && candidate != 0;
  return candidate != pattern;
}
} // namespace

int ChordType::difference(const ChordType& candidate, const ChordType& pattern, int strictness) noexcept
{
  if (pattern.isUndetermined())
    return candidate.getKind() == 0 ? TheoryLineEntry::ChordQualityDiffers : 0;
  if (pattern.getKind() == 0)
    return (strictness & TheoryLineEntry::StrictChordType) && candidate.getKind() != 0
               ? TheoryLineEntry::ChordQualityDiffers
               : 0;
  int result = 0;
  if (fieldDiffers(candidate.getTriadQuality(), pattern.getTriadQuality(),
                   strictness & TheoryLineEntry::StrictChordType))
    result |= TheoryLineEntry::ChordQualityDiffers;
  if (fieldDiffers(candidate.getSeventhQuality(), pattern.getSeventhQuality(),
                   strictness & TheoryLineEntry::StrictSeventh))
    result |= TheoryLineEntry::ChordQualityDiffers;
  if (fieldDiffers(candidate.getInversion(), pattern.getInversion(), strictness & TheoryLineEntry::StrictInversion))
    result |= TheoryLineEntry::InversionDiffers;
  return result;
}
} // namespace menc
