#pragma once
// A compact description of the fields a parser set in a theory-line entry,
// so that tables of cases can state the expected entry in one string:
// "t=13 key=CM deg=12 ct=603/1 key2=GM deg2=42 ct2=603/2". Chord types are
// kind/inversion in hex, degrees hex, keys in the letters style.
#include "tonal/KeyCode.h"
#include "tonal/TheoryLineEntry.h"

#include <cstdio>
#include <string>

namespace menc::testing
{
inline std::string hexText(unsigned value)
{
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%X", value);
  return buffer;
}

inline std::string describe(const TheoryLineEntry& e)
{
  std::string out;
  auto add = [&out](const std::string& part) { out += (out.empty() ? "" : " ") + part; };
  auto chord = [](ChordType c) { return hexText(unsigned(c.getKind())) + "/" + hexText(unsigned(c.getInversion())); };
  if (e.getTonicization() != 0)
    add("t=" + std::to_string(e.getTonicization()));
  if (e.getKeyTonic() != -1 || e.getKeyMode() != 0)
    add(std::string("key=") + KeyCode::formatName(e.getKeyTonic(), e.getKeyMode(), 0).utf8());
  if (e.getScaleDegree() != 0)
    add("deg=" + hexText(e.getScaleDegree()));
  if (e.getChordType().getKind() != 0 || e.getChordType().getInversion() != 0)
    add("ct=" + chord(e.getChordType()));
  if (e.getKeyTonic2() != -1 || e.getKeyMode2() != 0)
    add(std::string("key2=") + KeyCode::formatName(e.getKeyTonic2(), e.getKeyMode2(), 0).utf8());
  if (e.getScaleDegree2() != 0)
    add("deg2=" + hexText(e.getScaleDegree2()));
  if (e.getChordType2().getKind() != 0 || e.getChordType2().getInversion() != 0)
    add("ct2=" + chord(e.getChordType2()));
  if (e.getChordUsage() != 0)
    add("use=" + std::to_string(e.getChordUsage()));
  if (e.getPitch() != -1)
    add(std::string("pitch=") + Note::spellingToString(e.getPitch(), 2).utf8());
  if (e.getOctave() != -1)
    add("oct=" + std::to_string(e.getOctave()));
  if (!e.getInterval().isUnset())
  {
    const Interval i = e.getInterval();
    add("int=" + std::to_string(i.getQuality()) + "/" + std::to_string(i.getNumber()) + "/" +
        std::to_string(i.getOctaves()) + (i.isAscending() ? "+" : "-"));
  }
  return out;
}
} // namespace menc::testing
