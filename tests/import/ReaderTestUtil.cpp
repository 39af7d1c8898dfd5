/*
 * Turns MusicXML text or a fixture file into a Reading, and builds small part-wise documents out
 * of strings. Both readers go through one parse routine, which keeps the score and the messages
 * together so that a test can check either. The builders nest: note and attributes give the
 * content of measure, measures are joined into a part's text, and document wraps the parts. They
 * join strings without escaping, so names and contents must already be valid XML.
 */
#include "ReaderTestUtil.h"

namespace readertest
{
namespace
{
Reading read(const std::string& textOrPath, bool isFile)
{
  Reading r;
  menc::MusicXmlDocument doc;
  // When parsing fails the score stays null, and the messages are still collected below.
  if (doc.parse(prim::String(textOrPath.c_str()), isFile))
    r.score.reset(doc.createScore());
  for (int i = 0; i < doc.getNumMessages(); i++)
    r.messages.push_back(doc.getMessage(i).utf8());
  return r;
}
} // namespace

std::vector<std::string> Reading::voice(int part, int voice) const
{
  std::vector<std::string> texts;
  // A failed read, an absent part and an absent voice give the same empty list as a voice without
  // items.
  if (score == nullptr || score->getPart(part) == nullptr || score->getPart(part)->getVoice(voice) == nullptr)
    return texts;
  const menc::Voice* v = score->getPart(part)->getVoice(voice);
  for (int i = 0; i < v->size(); i++)
    texts.push_back(v->getItem(i)->toString().utf8());
  return texts;
}

Strings notesOf(const Reading& r, int voice)
{
  Strings notes;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test that
  // drops clef, key, meter and barline records.
  for (const auto& t : r.voice(0, voice))
    if (t.rfind("<Note", 0) == 0)
      notes.push_back(t);
  return notes;
}

Reading readText(const std::string& xml)
{
  return read(xml, false);
}

Reading readFixture(const char* name)
{
  return read(std::string(SNV_TEST_DATA_DIR "/fixtures/") + name, true);
}

std::string document(const std::vector<PartXml>& parts, const std::string& header)
{
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.0 Partwise//EN\" "
                    "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
                    "<score-partwise version=\"3.0\">\n" +
                    header + "\n<part-list>\n";
  // Both loops number the parts from P1, since each part must carry the id of its score-part.
  for (size_t i = 0; i < parts.size(); i++)
    xml += "<score-part id=\"P" + std::to_string(i + 1) + "\"><part-name>" + parts[i].name +
           "</part-name></score-part>\n";
  xml += "</part-list>\n";
  for (size_t i = 0; i < parts.size(); i++)
    xml += "<part id=\"P" + std::to_string(i + 1) + "\">\n" + parts[i].measures + "</part>\n";
  return xml + "</score-partwise>\n";
}

std::string document(const std::string& measures)
{
  return document({{"S", measures}});
}

std::string attributes(int divisions, const std::string& beats, const std::string& beatType, int fifths,
                       const std::string& mode)
{
  return "<attributes><divisions>" + std::to_string(divisions) + "</divisions><key><fifths>" +
         std::to_string(fifths) + "</fifths>" + (mode.empty() ? "" : "<mode>" + mode + "</mode>") +
         "</key><time><beats>" + beats + "</beats><beat-type>" + beatType +
         "</beat-type></time><clef><sign>G</sign><line>2</line></clef></attributes>";
}

std::string note(const std::string& pitch, int duration, const std::string& type, int voice, const std::string& after,
                 bool chord)
{
  std::string xml = "<note>";
  if (chord)
    xml += "<chord/>";
  if (pitch == "R")
  {
    xml += "<rest/>";
  }
  else
  {
    xml += "<pitch><step>" + pitch.substr(0, 1) + "</step>";
    // "Bb3" gives step B and leaves "b3", which becomes alter -1 and octave 3.
    std::string octave = pitch.substr(1);
    if (!octave.empty() && (octave[0] == '#' || octave[0] == 'b'))
    {
      xml += octave[0] == '#' ? "<alter>1</alter>" : "<alter>-1</alter>";
      octave = octave.substr(1);
    }
    xml += "<octave>" + octave + "</octave></pitch>";
  }
  xml += "<duration>" + std::to_string(duration) + "</duration><voice>" + std::to_string(voice) + "</voice>";
  if (!type.empty())
    xml += "<type>" + type + "</type>";
  return xml + after + "</note>";
}

std::string measure(const std::string& content)
{
  return "<measure number=\"1\">" + content + "</measure>\n";
}
} // namespace readertest
