// Distributing a part's flat record list over its monophonic voices.
#include "import/MusicXmlDocument.h"

#include "score/BarlineData.h"

namespace menc
{
namespace
{
using Rational = prim::Rational<long>;

Rational endOf(const NoteData* note)
{
  return note->getBeat() + note->getDuration();
}

NoteData* makeRest(const Rational& beat, const Rational& duration, int part, int voice)
{
  return new NoteData(beat, duration, Note::rest(), {}, {}, {}, false, part, 0, voice);
}
} // namespace

void createVoices(Part& part, const juce::Array<ScoreData*>& records)
{
  const juce::Array<int>& numbers = part.getVoices();
  juce::Array<Voice*> voices;
  juce::Array<NoteData*> lastInVoice;
  juce::Array<int> staffOfVoice; // the staff of each voice's latest note
  for (int number : numbers)
  {
    voices.add(part.addVoice(number));
    lastInVoice.add(nullptr);
    staffOfVoice.add(0);
  }
  if (voices.isEmpty())
  {
    // Nowhere to put them: nothing may be left without an owner.
    for (ScoreData* record : records)
      delete record;
    return;
  }

  const NoteData* firstNote = nullptr;
  Rational momentStart(0), momentEnd(0);
  int index = 0;
  int nextNote = -1; // the first note or barline after the records at index
  while (index < records.size())
  {
    auto* first = dynamic_cast<NoteData*>(records[index]);
    if (first != nullptr)
    {
      // A moment group: the run of notes that start together.
      int end = index + 1;
      Rational shortest = first->getDuration();
      while (end < records.size())
      {
        auto* next = dynamic_cast<NoteData*>(records[end]);
        if (next == nullptr || next->getBeat() != first->getBeat())
          break;
        if (next->getDuration() < shortest)
          shortest = next->getDuration();
        end++;
      }
      momentStart = first->getBeat();
      if (firstNote == nullptr)
        firstNote = first;
      for (int i = index; i < end; i++)
      {
        auto* note = static_cast<NoteData*>(records[i]);
        const int v = juce::jmax(0, numbers.indexOf(note->getVoice()));
        momentEnd = momentStart + shortest;
        // A voice silent for a while within the measure (a forward element
        // or a hidden rest) gets a rest there, so it keeps its time.
        if (const NoteData* last = lastInVoice[v]; last != nullptr && endOf(last) < note->getBeat())
          voices[v]->add(makeRest(endOf(last), note->getBeat() - endOf(last), part.getNumber(), note->getVoice()));
        if (lastInVoice[v] == nullptr && firstNote->getBeat() < momentStart)
          voices[v]->add(makeRest(firstNote->getBeat(), momentStart - firstNote->getBeat(), part.getNumber(),
                                  note->getVoice()));
        voices[v]->add(note);
        lastInVoice.set(v, note);
        if (note->getStaff() != 0)
          staffOfVoice.set(v, note->getStaff());
      }
      index = end;
      continue;
    }

    ScoreData* record = records[index];
    momentStart = momentEnd;
    // The barline stands after every voice's last note: a voice that ends
    // early (a second voice that stops halfway through another voice's
    // whole note) rests up to it. Filled only to the end of the shortest
    // note of the last moment, it stood at its barline while the longer note
    // still sounded, and the score was refused as misaligned.
    if (dynamic_cast<BarlineData*>(record) != nullptr)
      for (const NoteData* last : lastInVoice)
        if (last != nullptr && endOf(last) > momentStart)
          momentStart = endOf(last);
    // The record itself goes to the first voice, the others get copies that
    // place nothing. A clef in the middle of a measure is placed where the
    // voice holding it gets to: that is one on the clef's own staff, the one
    // that reaches the clef first, as the first voice may be on another staff
    // and still in a long note.
    int holder = 0;
    // A clef or tempo mark inside a measure stands before the notes that
    // start at its time, which may be inside the last notes before it
    // (another voice holding a longer note): the voices are filled up to
    // that time, no further. Filled to the end of the last notes, a voice
    // rested past the start of its own next note and the score was refused
    // as misaligned.
    if (dynamic_cast<BarlineData*>(record) == nullptr)
    {
      if (nextNote <= index)
        for (nextNote = index + 1; nextNote < records.size() && dynamic_cast<NoteData*>(records[nextNote]) == nullptr &&
                                   dynamic_cast<BarlineData*>(records[nextNote]) == nullptr;
             nextNote++)
        {
        }
      if (auto* next = nextNote < records.size() ? dynamic_cast<NoteData*>(records[nextNote]) : nullptr;
          next != nullptr && next->getBeat() < momentStart)
        momentStart = next->getBeat();
    }
    if (dynamic_cast<ClefData*>(record) != nullptr && record->getStaff() != 0)
    {
      auto reaches = [&](int v) { return juce::jmax(endOf(lastInVoice[v]), momentStart); };
      int found = -1;
      for (int v = 0; v < voices.size(); v++)
        if (lastInVoice[v] != nullptr && staffOfVoice[v] == record->getStaff() &&
            (found < 0 || reaches(v) < reaches(found)))
          found = v;
      if (found >= 0)
        holder = found;
    }
    for (int v = 0; v < voices.size(); v++)
    {
      Rational from;
      if (const NoteData* last = lastInVoice[v])
        from = endOf(last);
      else if (firstNote != nullptr)
        from = firstNote->getBeat();
      if (from.IsNotEmpty() && momentStart > from)
      {
        NoteData* rest = makeRest(from, momentStart - from, part.getNumber(), voices[v]->getNumber());
        voices[v]->add(rest);
        lastInVoice.set(v, rest);
      }
      if (v == holder)
      {
        voices[v]->add(record);
      }
      else
      {
        ScoreData* copy = record->clone();
        copy->staff = 0;
        voices[v]->add(copy);
      }
    }
    if (dynamic_cast<BarlineData*>(record) != nullptr)
    {
      for (int v = 0; v < lastInVoice.size(); v++)
        lastInVoice.set(v, nullptr);
      firstNote = nullptr;
      momentStart = Rational(0);
      momentEnd = Rational(0);
    }
    index++;
  }
}
} // namespace menc
