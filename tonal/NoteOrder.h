#pragma once
// The order of note lists in the theory engine: ascending by pitch key
// (octave, then letter, then accidental), so B sharp 3 sorts below C 4.
#include "tonal/Note.h"

namespace norv
{
struct NoteArray
{
  static int compareElements(const menc::Note& a, const menc::Note& b) noexcept
  {
    return a.getPitchKey() < b.getPitchKey() ? -1 : a.getPitchKey() == b.getPitchKey() ? 0 : 1;
  }
};
} // namespace norv
