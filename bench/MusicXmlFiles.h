/*
 * Builds whole MusicXML documents as strings by plain concatenation; writing them to disk is left
 * to the caller. Each generator starts from the header, which leaves the root element open, adds
 * its parts and measures through the shared attribute and note helpers, and closes the root
 * itself. Pitches come from arithmetic on the loop counters, so equal arguments give identical
 * text. Durations count in eighths, two divisions to a quarter, and a new generator must keep to
 * that unit.
 */
#pragma once
// MusicXML files that benchmarks write for themselves: four-part chorales
// (one part per voice) and two-staff piano pieces of any length, all valid
// against the part-wise DTD and readable by the import.
#include <string>

namespace bench::musicxml
{
// Starts at C because MusicXML octaves do too; an index that wraps past B gives C of the same
// octave, not the next one up.
inline const char* const steps = "CDEFGAB";

// The ids run from P1 to the number of parts, and the caller must write a part element for each of
// them under the same id.
inline std::string header(int parts)
{
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.0 Partwise//EN\" "
                    "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
                    "<score-partwise version=\"3.0\">\n  <work><work-title>Benchmark</work-title></work>\n"
                    "  <identification><creator type=\"composer\">Generated</creator></identification>\n"
                    "  <part-list>\n";
  const char* names[] = {"Soprano", "Alto", "Tenor", "Bass", "Piano"};
  // The names repeat after five, so a sixth part is Soprano again; only the ids are distinct.
  for (int p = 0; p < parts; p++)
    xml += "    <score-part id=\"P" + std::to_string(p + 1) + "\"><part-name>" + names[p % 5] +
           "</part-name></score-part>\n";
  return xml + "  </part-list>\n";
}

// With two divisions to a quarter, an eighth lasts 1, a quarter 2 and a 4/4 measure 8. The clef
// arguments count only for a single staff; more than one staff gets the fixed treble and bass
// pair.
inline std::string attributes(int staves, const char* clefSign, int clefLine)
{
  std::string xml = "      <attributes>\n        <divisions>2</divisions>\n"
                    "        <key><fifths>-1</fifths><mode>major</mode></key>\n"
                    "        <time><beats>4</beats><beat-type>4</beat-type></time>\n";
  if (staves > 1)
    xml += "        <staves>2</staves>\n"
           "        <clef number=\"1\"><sign>G</sign><line>2</line></clef>\n"
           "        <clef number=\"2\"><sign>F</sign><line>4</line></clef>\n";
  else
    xml += std::string("        <clef><sign>") + clefSign + "</sign><line>" + std::to_string(clefLine) +
           "</line></clef>\n";
  return xml + "      </attributes>\n";
}

// Child elements follow the order the DTD demands, so extra, placed last, suits elements that come
// after the staff, such as beams. A staff of 0 leaves the staff element out.
inline std::string note(int step, int octave, int duration, const char* type, int voice, int staff, const char* extra = "")
{
  std::string xml = "      <note>\n        <pitch><step>";
  xml += steps[step % 7];
  xml += "</step>";
  // Tests the step before it is reduced to a letter, so one letter can come both flat and plain:
  // step 3 is F flat, while step 10 is also F but 10 % 5 is 0.
  if (step % 5 == 3)
    xml += "<alter>-1</alter>";
  xml += "<octave>" + std::to_string(octave) + "</octave></pitch>\n        <duration>" + std::to_string(duration) +
         "</duration>\n        <voice>" + std::to_string(voice) + "</voice>\n        <type>" + type +
         "</type>\n";
  if (staff > 0)
    xml += "        <staff>" + std::to_string(staff) + "</staff>\n";
  return xml + extra + "      </note>\n";
}

// Four parts of quarters with an eighth pair in every other measure.
inline std::string chorale(int measures)
{
  struct Voice
  {
    const char* clef;
    int line, octave;
  };
  const Voice voices[] = {{"G", 2, 5}, {"G", 2, 4}, {"G", 2, 3}, {"F", 4, 2}};
  std::string xml = header(4);
  for (int p = 0; p < 4; p++)
  {
    xml += "  <part id=\"P" + std::to_string(p + 1) + "\">\n";
    for (int m = 0; m < measures; m++)
    {
      xml += "    <measure number=\"" + std::to_string(m + 1) + "\">\n";
      if (m == 0)
        xml += attributes(1, voices[p].clef, voices[p].line);
      for (int beat = 0; beat < 4; beat++)
      {
        const int step = (m * 3 + beat * 2 + p) % 7;
        // Two eighths of duration 1 take the place of one quarter of 2, so the measure still adds
        // up to 8.
        if (m % 2 == 1 && beat == 2)
        {
          xml += note(step, voices[p].octave, 1, "eighth", 1, 0, "        <beam number=\"1\">begin</beam>\n");
          xml += note(step + 1, voices[p].octave, 1, "eighth", 1, 0, "        <beam number=\"1\">end</beam>\n");
        }
        else
        {
          xml += note(step, voices[p].octave, 2, "quarter", 1, 0);
        }
      }
      if (m + 1 == measures)
        xml += "      <barline location=\"right\"><bar-style>light-heavy</bar-style></barline>\n";
      xml += "    </measure>\n";
    }
    xml += "  </part>\n";
  }
  return xml + "</score-partwise>\n";
}

// One part on two staves: chords of eighths above, a walking bass below
// written after a backup, and a triplet in every fourth measure.
inline std::string piano(int measures)
{
  std::string xml = header(1) + "  <part id=\"P1\">\n";
  for (int m = 0; m < measures; m++)
  {
    xml += "    <measure number=\"" + std::to_string(m + 1) + "\">\n";
    if (m == 0)
      xml += attributes(2, "G", 2);
    if (m % 8 == 0)
      xml += "      <direction placement=\"above\"><direction-type><words>a tempo</words></direction-type>"
             "<sound tempo=\"84\"/></direction>\n";
    for (int e = 0; e < 8; e++)
    {
      const char* beam = e % 2 == 0 ? "        <beam number=\"1\">begin</beam>\n" : "        <beam number=\"1\">end</beam>\n";
      xml += note(m + e, 5, 1, "eighth", 1, 1, beam);
      // The chord mark must stand before the pitch; it makes this note sound with the one before
      // instead of advancing the time.
      std::string chord = note(m + e + 2, 4, 1, "eighth", 1, 1, beam);
      chord.insert(chord.find("<pitch>"), "<chord/>");
      xml += chord;
    }
    // Goes back the 8 divisions of the upper staff, so that the bass starts at the beginning of
    // the measure.
    xml += "      <backup><duration>8</duration></backup>\n";
    if (m % 4 == 3)
    {
      const char* tm = "        <time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
                       "</time-modification>\n";
      xml += note(m, 3, 4, "half", 5, 2);
      for (int t = 0; t < 3; t++)
      {
        // The time modification belongs between type and staff. The search relies on a staff being
        // written: without one it finds nothing and the insert throws.
        std::string n = note(m + t, 2, 1, "eighth", 5, 2);
        n.insert(n.find("        <staff>"), tm);
        xml += n;
      }
      xml += note(m + 4, 2, 1, "quarter", 5, 2);
    }
    else
    {
      for (int q = 0; q < 4; q++)
        xml += note(m + q * 2, 2, 2, "quarter", 5, 2);
    }
    xml += "    </measure>\n";
  }
  return xml + "  </part>\n</score-partwise>\n";
}

// One measure of one staff holding the given number of eighths, beamed in
// pairs and closed by a final barline: far longer than its meter, which the
// import takes as written.
inline std::string longMeasure(int notes)
{
  std::string xml = header(1) + "  <part id=\"P1\">\n    <measure number=\"1\">\n" + attributes(1, "G", 2);
  // The octave changes every five notes: 4 for notes 0 to 4, 5 for notes 5 to 9, then 4 again.
  for (int i = 0; i < notes; i++)
    xml += note(i * 3, 4 + (i / 5) % 2, 1, "eighth", 1, 0,
                i % 2 == 0 ? "        <beam number=\"1\">begin</beam>\n" : "        <beam number=\"1\">end</beam>\n");
  xml += "      <barline location=\"right\"><bar-style>light-heavy</bar-style></barline>\n";
  return xml + "    </measure>\n  </part>\n</score-partwise>\n";
}

// Many one-staff parts of a few measures of quarters each: what grows with
// the number of parts shows here.
inline std::string manyParts(int parts, int measures)
{
  std::string xml = header(parts);
  for (int p = 0; p < parts; p++)
  {
    xml += "  <part id=\"P" + std::to_string(p + 1) + "\">\n";
    for (int m = 0; m < measures; m++)
    {
      xml += "    <measure number=\"" + std::to_string(m + 1) + "\">\n";
      if (m == 0)
        xml += attributes(1, "G", 2);
      // Adding the part number shifts each part a step from its neighbour, so the parts are not
      // copies of one another.
      for (int beat = 0; beat < 4; beat++)
        xml += note(m + beat + p, 4, 2, "quarter", 1, 0);
      xml += "    </measure>\n";
    }
    xml += "  </part>\n";
  }
  return xml + "</score-partwise>\n";
}
} // namespace bench::musicxml
