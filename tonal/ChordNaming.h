#pragma once
// Plain-English and compact names of identified chords, as the engine's
// explanations and its sonority dump print them.
#include "primitives/String.h"
#include "tonal/ChordType.h"

namespace menc
{
/// "major triad", "augmented sixth", "half-diminished seventh",
/// "major/minor seventh"; empty for a chord of neither three nor four notes.
prim::String chordQualityName(ChordType chord);

/// "first inversion" in the words style, "6" in the others; the augmented
/// sixths have no inversion name.
prim::String inversionName(ChordType chord, int style);

/// Quality, inversion and missing members in one phrase:
/// "major triad in first inversion without a fifth".
prim::String chordName(ChordType chord);

/// Compact label: quality letters, inversion figures and, with
/// ShowMissingMembers, "~" and the missing members ("Mm65~5").
prim::String chordInversionText(ChordType chord, int style);
} // namespace menc
