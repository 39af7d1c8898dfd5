#include "import/StemDirections.h"

#include "graph/Graph.h"
#include "primitives/String.h"

#include <algorithm>

namespace menc
{
namespace
{
// Orders sounding voices by their lowest key.
struct StaffMomentInfo
{
  static int compareElements(const StemDirectionMomentTracker::VoiceStaffMomentInfo& a,
                             const StemDirectionMomentTracker::VoiceStaffMomentInfo& b)
  {
    return a.lowest() < b.lowest() ? -1 : (a.lowest() > b.lowest() ? 1 : 0);
  }
};

struct VoiceScore
{
  int voice;
  int score;
};

// Orders (voice, score) pairs by score, lowest first. Voices that no vote
// set apart (one that only rests beside another) lie as their numbers say:
// voice 1 above voice 2.
struct VoicePositionAveraged
{
  static int compareElements(const VoiceScore& a, const VoiceScore& b)
  {
    if (a.score != b.score)
      return a.score < b.score ? -1 : 1;
    return a.voice > b.voice ? -1 : (a.voice < b.voice ? 1 : 0);
  }
};
} // namespace

StemDirectionMomentTracker::StaffMoments& StemDirectionMomentTracker::staffMoments(int staff)
{
  // Found by an index: a search of the staves for every note grew with the
  // square of the staves in a score of many parts.
  const auto found = staffIndex.find(staff);
  if (found != staffIndex.end())
    return staves[found->second];
  staffIndex.emplace(staff, staves.size());
  staves.push_back({});
  staves.back().staff = staff;
  return staves.back();
}

void StemDirectionMomentTracker::findHomeStaves(const std::vector<juce::Array<ScoreData*>>& moments)
{
  struct Count
  {
    int staff, notes;
  };
  std::map<int, std::vector<Count>> counts; // voice -> staves in order of first note
  for (const juce::Array<ScoreData*>& records : moments)
    for (const ScoreData* record : records)
      if (auto* note = dynamic_cast<const NoteData*>(record); note != nullptr && note->getStaff() > 0)
      {
        std::vector<Count>& staves = counts[note->getVoice()];
        auto found = std::find_if(staves.begin(), staves.end(),
                                  [note](const Count& c) { return c.staff == note->getStaff(); });
        if (found == staves.end())
          staves.push_back({note->getStaff(), 1});
        else
          found->notes++;
      }
  homeStaves.clear();
  for (const auto& entry : counts)
  {
    const Count* home = &entry.second.front();
    for (const Count& c : entry.second)
      if (c.notes > home->notes)
        home = &c;
    homeStaves[entry.first] = home->staff;
  }
}

void StemDirectionMomentTracker::addMoment(const juce::Array<ScoreData*>& records, const Rational& duration)
{
  for (const ScoreData* record : records)
  {
    auto* note = dynamic_cast<const NoteData*>(record);
    if (note == nullptr || note->getStaff() <= 0)
      continue;
    if (const auto home = homeStaves.find(note->getVoice());
        home != homeStaves.end() && home->second != note->getStaff())
      continue;
    StaffMoments& staff = staffMoments(note->getStaff());
    // A rest has no height to order the voices by: its key read as the
    // lowest of all, so a voice resting while the voice below it sounded
    // was voted the lower one, and the two voices' stems and rests were
    // swapped. The voice is still one of its staff's voices.
    if (note->getNote().isRest())
    {
      staff.scores.emplace(note->getVoice(), 0);
      continue;
    }
    const float key = float(note->getNote().getMIDIKey());
    bool found = false;
    for (VoiceStaffMomentInfo& info : staff.sounding)
      if (info.voice == note->getVoice())
      {
        info.remaining = note->getDuration() - duration;
        info.keys.addUsingDefaultSort(key);
        found = true;
        break;
      }
    if (!found)
    {
      VoiceStaffMomentInfo info;
      info.voice = note->getVoice();
      info.remaining = note->getDuration() - duration;
      info.keys.add(key);
      StaffMomentInfo order;
      staff.sounding.addSorted(order, info);
    }
  }
}

void StemDirectionMomentTracker::vote(StaffMoments& staff)
{
  StaffMomentInfo order;
  staff.sounding.sort(order);
  const int n = staff.sounding.size();
  if (n == 0)
    return;
  const int lowest = int(staff.sounding.getReference(0).lowest());
  for (int i = 1; i < n; i++)
    if (int(staff.sounding.getReference(i).lowest()) == lowest)
    {
      // Voices in unison say nothing about which lies lower, but they are
      // still voices of this staff: a voice heard only in unison with
      // another (a unison interval, two parts sharing a note) was left out
      // of the staff's voices, so the analyses walked a voice list without
      // it and the rests and stems of the staff ignored it.
      for (const VoiceStaffMomentInfo& info : staff.sounding)
        staff.scores.emplace(info.voice, 0);
      return;
    }
  juce::Array<int> voices;
  for (const VoiceStaffMomentInfo& info : staff.sounding)
    voices.add(info.voice);
  if (n % 2 == 1)
  {
    const int middle = voices[(n - 1) / 2];
    staff.scores.emplace(middle, 0);
    voices.remove((n - 1) / 2);
  }
  for (int i = 0; i < voices.size(); i++)
    staff.scores[voices[i]] += i % 2 == 0 ? -1 : 1;
}

void StemDirectionMomentTracker::advance(const Rational& duration)
{
  for (StaffMoments& staff : staves)
  {
    vote(staff);
    for (int i = staff.sounding.size(); --i >= 0;)
    {
      VoiceStaffMomentInfo& info = staff.sounding.getReference(i);
      info.remaining -= duration;
      if (info.remaining.IsEmpty() || info.remaining <= Rational(0))
        staff.sounding.remove(i);
    }
  }
}

void StemDirectionMomentTracker::buildVoiceMap()
{
  voicesPerStaff.clearQuick();
  voicesPerStaff.add({});
  for (const StaffMoments& staff : staves)
  {
    juce::Array<VoiceScore> ordered;
    VoicePositionAveraged order;
    for (const auto& entry : staff.scores)
      ordered.addSorted(order, VoiceScore{entry.first, entry.second});
    juce::Array<int> voices;
    for (const VoiceScore& v : ordered)
      voices.add(v.voice);
    while (voicesPerStaff.size() <= staff.staff)
      voicesPerStaff.add({});
    voicesPerStaff.getReference(staff.staff) = voices;

    auto assign = [this](int voice, int direction) {
      if (voiceMap.count(voice) != 0)
        prim::console.Line("ERROR: voiceMap found a voice on two different staves.");
      voiceMap[voice] = direction;
    };
    const int n = voices.size();
    if (n % 2 == 1)
    {
      assign(voices[(n - 1) / 2], 0);
      voices.remove((n - 1) / 2);
    }
    for (int i = 0; i < voices.size(); i++)
      assign(voices[i], i % 2 == 0 ? -1 : 1);
  }
}

void StemDirectionMomentTracker::storeInto(graph::Graph& graph) const
{
  juce::Array<int>& directions = graph.voiceDirections;
  if (directions.isEmpty())
    directions.add(0);
  directions.set(0, 0);
  for (const auto& entry : voiceMap)
  {
    const int voice = entry.first;
    if (voice < 0)
      continue;
    while (directions.size() <= voice)
      directions.add(0);
    directions.set(voice, entry.second > 0 ? 1 : (entry.second < 0 ? -1 : 0));
  }
  graph.orderedVoicesPerStaff = voicesPerStaff;
}
} // namespace menc
