// Fuzz target over the MusicXML import: fuzz/run musicxml [SECONDS].
// Each input is parsed and validated, read into a score, checked by the
// walker and, when it lines up, built into a music graph and beamed in the
// three beam styles.
//
// Validation refuses almost every mutated document, so the first input byte
// chooses: even: the rest is a whole document; odd: the rest is the content
// of the single part of a fixed document (its measures), so the fuzzer works
// on what the reader itself sees.
#include "import/AutoBeam.h"
#include "import/MusicBuilder.h"
#include "import/MusicXmlDocument.h"
#include "import/ScoreWalker.h"
#include "import/XercesPlatform.h"
#include "score/Music.h"

#include <cstdio>
#include <memory>
#include <string>

namespace
{
std::string documentFor(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return {};
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 1) == 0)
    return rest;
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.0 Partwise//EN\" "
         "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
         "<score-partwise version=\"3.0\"><work><work-title>F</work-title></work><part-list>"
         "<score-part id=\"P1\"><part-name>S</part-name></score-part>"
         "<score-part id=\"P2\"><part-name>A</part-name></score-part></part-list>"
         "<part id=\"P1\">" +
         rest +
         "</part><part id=\"P2\"><measure number=\"1\"><attributes><divisions>1</divisions><key><fifths>0</fifths>"
         "<mode>major</mode></key><time><beats>4</beats><beat-type>4</beat-type></time><clef><sign>G</sign>"
         "<line>2</line></clef></attributes><note><rest/><duration>4</duration><voice>1</voice></note></measure>"
         "</part></score-partwise>\n";
}

// The parser library and the built-in grammar live for the whole run; the
// grammar is compiled before the first input, so no input is charged with it.
void prepare()
{
  static menc::XercesPlatform platform;
  menc::XercesPlatform::musicXmlGrammar();
}

void import(const std::string& text)
{
  prepare();
  menc::MusicXmlDocument document;
  if (!document.parse(prim::String(text.c_str()), false))
    return;
  std::unique_ptr<menc::Score> score(document.createScore());
  if (score == nullptr)
    return;
  menc::MusicXmlMomentWalker walker(document);
  if (!walker.walk(*score, false))
    return;
  for (int beamStyle : {1, 2, 3})
  {
    menc::Music music;
    menc::buildFromScore(music, *score);
    menc::addBeams(music, beamStyle);
  }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  [[maybe_unused]] std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
  prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  import(documentFor(data, size));
  return 0;
}
