#pragma once
// Every Roman-numeral choice the Roman generator page's grid can make: 63
// cells (seven degrees in seven positions, the Neapolitan and Italian sixth
// in three, the German and French sixths in four) in major, major with
// mixture, minor and minor with mixture: 252 choices. Tests and snvtool
// draw from them as the page would.
#include "generators/RomanGenerator.h"

#include <juce_core/juce_core.h>

namespace snvtest
{
inline juce::Array<RomanChoice> allRomanGridChoices()
{
  static const short majorRoots[11] = {0x12, 0x22, 0x32, 0x42, 0x52, 0x62, 0x72, 0x21, 0x43, 0x43, 0x22};
  static const short minorRoots[11] = {0x12, 0x22, 0x31, 0x42, 0x52, 0x61, 0x72, 0x21, 0x43, 0x43, 0x22};
  static const int majorTriads[11] = {0x603, 0x602, 0x602, 0x603, 0x603, 0x602, 0x601, 0x603, 0x505, 0, 0};
  static const int minorTriads[11] = {0x602, 0x601, 0x603, 0x602, 0x603, 0x603, 0x601, 0x603, 0x505, 0, 0};
  static const int mixedTriads[11] = {0x603, 0x602, 0x603, 0x603, 0x603, 0x603, 0x601, 0x603, 0x505, 0, 0};
  static const int majorSevenths[11] = {0xA33, 0xA22, 0xA22, 0xA33, 0xA23, 0xA22, 0xA21, 0, 0, 0x915, 0xB26};
  static const int minorSevenths[11] = {0xA22, 0xA21, 0xA33, 0xA22, 0xA23, 0xA33, 0xA11, 0, 0, 0x915, 0xB26};
  static const int mixedSevenths[11] = {0xA33, 0xA22, 0xA33, 0xA33, 0xA23, 0xA33, 0xA21, 0, 0, 0x915, 0xB26};
  static const int inversions[7] = {1, 2, 3, 1, 2, 3, 4};

  juce::Array<RomanChoice> choices;
  for (int cell = 0; cell < 77; ++cell)
  {
    const int row = cell / 7, column = cell % 7;
    const bool seventh = column >= 3;
    if ((row == 7 || row == 8) && seventh)
      continue; // the Neapolitan and Italian sixth have no seventh
    if ((row == 9 || row == 10) && !seventh)
      continue; // the German and French sixths have no triad form
    for (const short mode : {short(1), short(6)})
      for (const bool mixed : {false, true})
      {
        const bool major = mode == 1;
        const short* roots = major && !mixed ? majorRoots : minorRoots;
        const int* triads = major && !mixed ? majorTriads : !major && mixed ? mixedTriads : minorTriads;
        const int* sevenths = major && !mixed ? majorSevenths : !major && mixed ? mixedSevenths : minorSevenths;
        RomanChoice choice;
        choice.mode = mode;
        choice.rootCode = roots[row];
        int kind = seventh ? sevenths[row] : triads[row];
        int inversion = inversions[column];
        if (row == 9 && major)
        {
          // In major the German sixth is written in its Swiss spelling.
          choice.rootCode = 0x23;
          kind = 0xB17;
          inversion = inversion % 4 + 1;
        }
        choice.chordType = menc::ChordType(kind, inversion, 0);
        choices.add(choice);
      }
  }
  return choices;
}
} // namespace snvtest
