// snvtool analyze-store and tokens: the analysis by type on score files and
// what it stored (`snvtool score-text` makes score files to try them on).
//   analyze-store IN.mgf --type N --out OUT.mgf
//       analyses the score with a new house style and the default analysis
//       settings (N is a code 0..6 or a name such as "Chordal" or
//       "ScaleDegree") and saves the score with its analysis tokens
//   tokens FILE.mgf
//       one line per analysis token in score order: the engine layer's
//       chord, interval, pitch, degree, key, figures and flags, then one
//       line per finding with its code and explanation
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "devtools/snvtool/ScoreFile.h"
#include "engraving/House.h"
#include "graph/AnalysisToken.h"
#include "graph/NodeArchive.h"
#include "import/Score.h"
#include "score/Music.h"
#include "theory/SymbolParsers.h"
#include "tonal/KeyCode.h"
#include "tonal/TextStyle.h"
#include "analysis/AnalysisDispatch.h"

namespace
{
using prim::String;

// A number, or a name of the score import's table; -1 for anything else.
int analysisTypeArgument(const std::string& text)
{
  int number = 0;
  if (snvtool::numberArgument(text, number))
    return number;
  const int named = menc::getAnalysisType(prim::String(text.c_str()));
  return named != 0 ? named : -1;
}

int analyzeStore(const snvtool::Args& args)
{
  std::string in, out, type;
  for (size_t i = 0; i < args.size(); ++i)
  {
    if (args[i] == "--type" && i + 1 < args.size())
      type = args[++i];
    else if (args[i] == "--out" && i + 1 < args.size())
      out = args[++i];
    else if (in.empty() && args[i].rfind("--", 0) != 0)
      in = args[i];
    else
      in = out = "";
  }
  if (in.empty() || out.empty() || type.empty())
  {
    prim::console.Line("Error: usage: snvtool analyze-store IN.mgf --type N --out OUT.mgf");
    return 2;
  }
  const std::unique_ptr<menc::Music> music = snvtool::loadScoreFile(in);
  if (music == nullptr)
    return 1;
  const int analysisType = analysisTypeArgument(type);
  const modern::House house;
  const int sonorities = norv::analyzeMusic(*music, analysisType, house, norv::AnalysisSettings(), 0);
  prim::console.Line("analysed ") << sonorities << " sonorities";
  prim::console++;
  return Archive::SaveFile(snvtool::fileArgument(out), *music) ? 0 : 1;
}

String tokenLine(prim::count index, const graph::AnalysisToken& token)
{
  const menc::TheoryLineEntry& e = token.automaticAnalysis;
  String line("token ");
  line << index << ":";
  auto field = [&line](const char* name, const String& value) {
    if (value.isNotEmpty())
      line << " " << name << " " << value;
  };
  field("chord", menc::entryChordSymbolText(e, false));
  field("interval", menc::entryIntervalText(e, menc::LettersStyle));
  field("pitch", menc::entryPitchText(e, e.getOctave() >= 0));
  field("degree", menc::entryScaleDegreeText(e));
  field("key", menc::KeyCode::toString(e.getKey(), menc::WordsStyle));
  String figures = e.getFiguredBass();
  figures.Replace("\n", "/");
  field("figures", figures);
  if (e.getInactive() & menc::TheoryLineEntry::Silent)
    line << " rest";
  if (e.isUnanalyzable())
    line << " unanalyzable";
  line << " notes " << prim::int64(token.noteNodes.n());
  if (token.sonorityLocked)
    line << " locked";
  return line;
}

int tokens(const snvtool::Args& args)
{
  if (args.size() != 1)
  {
    prim::console.Line("Error: usage: snvtool tokens FILE.mgf");
    return 2;
  }
  const std::unique_ptr<menc::Music> music = snvtool::loadScoreFile(args[0]);
  if (music == nullptr)
    return 1;
  prim::Array<graph::AnalysisToken*> found;
  graph::MusicNode::collectAnalysisTokens(music->getTop(), found);
  String out;
  for (prim::count i = 0; i < found.n(); ++i)
  {
    const graph::AnalysisToken* token = found[i];
    out.Line(tokenLine(i, *token));
    for (const menc::TheoryAnnotation& a : token->automaticAnalysis.getAnnotations())
      out.Line("  finding ") << a.code << " level " << a.level << ": " << a.explanation;
  }
  out.Line("tokens: ") << prim::int64(found.n());
  prim::console << out;
  prim::console++;
  return 0;
}

} // namespace

SNVTOOL_COMMAND("analyze-store", "IN.mgf --type N --out OUT.mgf - analyse a score file by type and save it", analyzeStore);
SNVTOOL_COMMAND("tokens", "FILE.mgf - the analysis tokens of a score file with their findings", tokens);
