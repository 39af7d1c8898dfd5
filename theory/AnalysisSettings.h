#pragma once
// The seven analysis settings of a notation flow, read by the harmonic
// engine: whether keys may change, which checks and classifications run and
// how tolerant the key finding is.

namespace norv
{
struct AnalysisSettings
{
  bool allowModulation = true;
  bool checkUnresolvedLeadingTones = true;
  bool classifyNonHarmonicTones = true;
  bool consolidateStrongAugmented = true;
  bool allowLoweredSeventhScaleDegee = false;
  bool allowDominantTriadConfirmsHomeKey = false;
  bool allowDeceptiveSecondaries = false;
};
} // namespace norv
