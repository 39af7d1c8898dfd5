#pragma once
// Decides, before a score graph is built, whether each voice's stems point up
// or down and in which order the voices of each staff lie from low to high.
// Fed every moment of a walk in order, the voices sounding together on a
// staff vote by their relative height; the votes become a voice map:
// -1 stems down, 1 stems up, 0 undecided (the middle voice of an odd number).
#include "graph/ScoreData.h"
#include "primitives/Rational.h"

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace graph
{
class Graph;
}

namespace menc
{
class StemDirectionMomentTracker
{
public:
  using Rational = prim::Rational<long>;

  // Gives each voice the staff that holds most of its notes in the moments
  // (the first staff met on a tie). A voice that crosses to another staff
  // for a few notes belongs to its own staff alone: its notes elsewhere cast
  // no vote, and it is listed and stemmed by its own staff. Without this
  // call every note votes on the staff it stands on.
  void findHomeStaves(const std::vector<juce::Array<ScoreData*>>& moments);
  // Feeds the note records of one moment (records of staff 0 are skipped).
  void addMoment(const juce::Array<ScoreData*>& records, const Rational& duration);
  // Lets every staff vote, then ages its sounding voices by the duration.
  void advance(const Rational& duration);
  // Turns the accumulated votes into the voice map and the voices per staff.
  void buildVoiceMap();
  // Writes the directions per voice number (entry 0 always 0) and the voices
  // per staff, lowest first, into the graph.
  void storeInto(graph::Graph& graph) const;

  const std::map<int, int>& getVoiceMap() const { return voiceMap; }
  const juce::Array<juce::Array<int>>& getVoicesPerStaff() const { return voicesPerStaff; }

  // One voice sounding on one staff: its MIDI keys there, ascending.
  struct VoiceStaffMomentInfo
  {
    int voice = 0;
    Rational remaining;
    juce::Array<float> keys;
    float lowest() const { return keys.isEmpty() ? -1.0f : keys.getFirst(); }
  };

private:
  struct StaffMoments
  {
    int staff = 0;
    juce::Array<VoiceStaffMomentInfo> sounding;
    std::map<int, int> scores; // voice -> accumulated score
  };

  StaffMoments& staffMoments(int staff);
  void vote(StaffMoments& staff);

  std::vector<StaffMoments> staves; // in order of first appearance
  std::map<int, size_t> staffIndex;  // staff -> its place in staves
  std::map<int, int> voiceMap;
  std::map<int, int> homeStaves; // voice -> its staff, after findHomeStaves
  juce::Array<juce::Array<int>> voicesPerStaff;
};
} // namespace menc
