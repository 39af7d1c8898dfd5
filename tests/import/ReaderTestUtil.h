#pragma once
// Reading MusicXML text or fixtures in tests, and small builders of valid
// part-wise documents.
#include "import/MusicXmlDocument.h"

#include <memory>
#include <string>
#include <vector>

namespace readertest
{
using Strings = std::vector<std::string>;

// The records of a one-part, one-staff score in C major and 4/4.
inline const char* const clef = "<Clef type: treble-clef part: 1 staff: 1>";
inline const char* const cMajor = "<Key type: C-major part: 1 staff: 1>";
inline const char* const fourFour = "<Meter type: 4/4 part: 1 staff: 1>";
inline const char* const barline = "<Barline type: standard-barline part: 1 staff: 1>";

struct Reading
{
  std::unique_ptr<menc::Score> score;
  std::vector<std::string> messages;

  // The record texts of a voice (part and voice counted from 0).
  std::vector<std::string> voice(int part, int voice) const;
};

// The note and rest records of a voice of the first part (counted from 0).
Strings notesOf(const Reading& r, int voice = 0);

Reading readText(const std::string& xml);
Reading readFixture(const char* name);

// A part-wise document with the given header elements and parts (each an id,
// a name and the measures' XML).
struct PartXml
{
  std::string name;
  std::string measures;
};
std::string document(const std::vector<PartXml>& parts,
                     const std::string& header = "<work><work-title>T</work-title></work>");
// One part of the given measures.
std::string document(const std::string& measures);

// An attributes element: divisions, key (fifths and mode; no mode element when
// mode is empty), time and a treble clef.
std::string attributes(int divisions = 1, const std::string& beats = "4", const std::string& beatType = "4",
                       int fifths = 0, const std::string& mode = "major");

// A note element: pitch "G4", "Bb3", "F#5" or "R" for a rest, its duration
// and type (no type element when empty), its voice, and further elements that
// the grammar places after the type (dots, time-modification, staff, beam,
// notations). chord makes it a chord tone.
std::string note(const std::string& pitch, int duration, const std::string& type, int voice = 1,
                 const std::string& after = "", bool chord = false);

std::string measure(const std::string& content);
} // namespace readertest
