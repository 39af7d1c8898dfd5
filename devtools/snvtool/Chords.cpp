// snvtool chords FILE.mgf: the harmonic engine's chord identification of a
// score file. After the score line, one line per sonority:
//
//   2: 1/4 3 E3 G3 D4 | M6 root C | 33 49 121 | 3 5 7-6 | figures 7-6,6
//
// number, start, metric stress and the notes from the bass up; the compact
// chord label ("empty" for none) with the root; the tone code of every voice
// in decimal and its label ("-" for none); the figured bass in the key of
// the last key signature met, its lines joined by commas.
#include "checker/AnalysisContext.h"
#include "devtools/snvtool/Command.h"
#include "devtools/snvtool/ScoreFile.h"
#include "graph/ScoreNames.h"
#include "score/Music.h"
#include "primitives/String.h"
#include "tonal/ChordNaming.h"
#include "tonal/TextStyle.h"

namespace
{
prim::String sonorityLine(const norv::Sonority& s, int key)
{
  juce::Array<menc::Note> notes;
  s.getNotes(notes);
  prim::String line;
  line << (s.index + 1) << ": " << menc::RationalToString(s.time) << " " << s.metricStress << " "
       << norv::notesToText(notes) << " | ";

  const prim::String label = menc::chordInversionText(s.chordType, 129);
  line << (label.isEmpty() ? prim::String("empty") : label);
  if (s.getRootSpelling() >= 0)
    line << " root " << menc::Note::spellingToString(s.getRootSpelling(), menc::SymbolsStyle);

  prim::String codes, labels;
  for (int v = 0; v < s.getVoiceCount(); ++v)
  {
    const menc::NonHarmonicToneCode code = s.getToneCode(v);
    const prim::String text = menc::nonHarmonicToneLabel(code);
    codes << (v > 0 ? " " : "") << code.getCode();
    labels << (v > 0 ? " " : "") << (text.isEmpty() ? prim::String("-") : text);
  }
  line << " | " << codes << " | " << labels << " | figures "
       << norv::AnalysisContext::analyzeFiguredBass(s, key).juceString().replace("\n", ",");
  return line;
}

int chords(const snvtool::Args& args)
{
  if (args.size() != 1)
  {
    prim::console.Line("Error: usage: snvtool chords FILE.mgf");
    return 2;
  }
  const std::unique_ptr<menc::Music> music = snvtool::loadScoreFile(args[0]);
  if (music == nullptr)
    return 1;

  norv::AnalysisContext context{norv::AnalysisSettings()};
  context.run(*music, 0);
  context.printScore();
  int key = 0;
  for (const norv::Sonority* s : context.sonorities)
  {
    if (s->key != 0)
      key = s->key;
    prim::console << sonorityLine(*s, key) << "\n";
  }
  return 0;
}
} // namespace

SNVTOOL_COMMAND("chords", "FILE.mgf - chords, tone codes and figured bass of a score file's sonorities", chords);
