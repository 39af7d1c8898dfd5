/*
 * Turns a packed chord type into text, either as an English phrase or as a compact label. The
 * phrase joins a quality name, an inversion name and the missing members; the label is built
 * separately from the same packed fields. Both give empty text unless the structure bits mark a
 * three-note or four-note chord. Nothing is kept between calls.
 */
#include "tonal/ChordNaming.h"

#include "tonal/TheoryText.h"

namespace menc
{
namespace
{
enum MissingMember
{
  MissingRoot = 1,
  MissingThird = 2,
  MissingFifth = 4,
  MissingSeventh = 8
};

// Structure bit 1 is set in 5, 9 and 11, the sixths, and clear in 6 and 10, the triad and seventh
// chord.
bool isAugmentedSixthFamily(const ChordType& chord) { return (chord.getStructure() & 1) != 0; }
} // namespace

prim::String chordQualityName(ChordType chord)
{
  if (chord.isThreeNoteChord())
    return chordQualityText(chord.getTriadQuality(), WordsStyle) << " triad";
  if (!chord.isFourNoteChord())
    return prim::String();
  switch (chord.getKind())
  {
    case GermanSixth:
    case SwissSixth:
    case FrenchSixth: return prim::String("augmented sixth");
    case HalfDiminishedSeventh: return prim::String("half-diminished seventh");
    // These kinds have equal triad and seventh qualities, so one word serves for both; the default
    // names the two, as 0xA23 gives "major/minor seventh".
    case FullyDiminishedSeventh:
    case MinorSeventh:
    case MajorSeventh: return chordQualityText(chord.getTriadQuality(), WordsStyle) << " seventh";
    default:
      return chordQualityText(chord.getTriadQuality(), WordsStyle)
             << "/" << chordQualityText(chord.getSeventhQuality(), WordsStyle) << " seventh";
  }
}

prim::String inversionName(ChordType chord, int style)
{
  // Masking keeps flags such as ShowMissingMembers from hiding the words form.
  const bool words = (style & TextFormMask) == WordsStyle;
  const int inversion = chord.getInversion();
  if (isAugmentedSixthFamily(chord))
    return prim::String();
  if (chord.isThreeNoteChord())
  {
    switch (inversion)
    {
      case 2: return prim::String(words ? "first inversion" : "6");
      case 3: return prim::String(words ? "second inversion" : "64");
      case 15: return prim::String("5*");
      // Inversion 1 of a triad arrives here, so its figure is empty, while a four-note chord shows
      // "7".
      default: return prim::String(words ? "root position" : "");
    }
  }
  if (chord.isFourNoteChord())
  {
    switch (inversion)
    {
      case 1: return prim::String(words ? "root position" : "7");
      case 2: return prim::String(words ? "first inversion" : "65");
      case 3: return prim::String(words ? "second inversion" : "43");
      case 4: return prim::String(words ? "third inversion" : "42");
      case 15: return prim::String("7*");
      default: return prim::String();
    }
  }
  return prim::String();
}

prim::String chordName(ChordType chord)
{
  // A chord that is not identified has no name, whatever members it lacks.
  if (!chord.isThreeNoteChord() && !chord.isFourNoteChord())
    return prim::String();
  prim::String name = chordQualityName(chord);
  const prim::String inversion = inversionName(chord, WordsStyle);
  // Augmented sixths have no inversion text, and the test keeps a dangling " in " out of their
  // names.
  if (inversion.isNotEmpty())
    name << " in " << inversion;
  const int missing = chord.getMissingMembers();
  if (missing != 0)
  {
    name << " without a ";
    // Entry i belongs to missing bit 1 << i, so the order must match the packed field: 5 (bits 0
    // and 2) reads "without a root and fifth".
    static const char* const members[] = {"root", "third", "fifth", "seventh"};
    bool first = true;
    for (int i = 0; i < 4; ++i)
    {
      if (!(missing & (1 << i)))
        continue;
      if (!first)
        name << " and ";
      name << members[i];
      first = false;
    }
  }
  return name;
}

prim::String chordInversionText(ChordType chord, int style)
{
  const bool threeNote = chord.isThreeNoteChord();
  if (!threeNote && !chord.isFourNoteChord())
    return prim::String();
  prim::String label = chordQualityText(chord.getTriadQuality(), style);
  if (!threeNote)
    label << chordQualityText(chord.getSeventhQuality(), style);
  switch (chord.getInversion())
  {
    case 2: label << (threeNote ? "6" : "65"); break;
    case 3: label << (threeNote ? "64" : "43"); break;
    case 4: label << "42"; break;
    // Root position and undetermined inversions add no figure, leaving the quality letters alone.
    default: break;
  }
  const int missing = chord.getMissingMembers();
  if ((style & ShowMissingMembers) && missing != 0)
  {
    label << "~";
    static const char* const members[] = {"1", "3", "5", "7"};
    // Digits are run together in member order, so a missing value of 5 prints "~15".
    for (int i = 0; i < 4; ++i)
      if (missing & (1 << i))
        label << members[i];
  }
  return label;
}
} // namespace menc
