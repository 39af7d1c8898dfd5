#include "devtools/snvtool/RenderAnalysis.h"

#include "devtools/snvtool/Arguments.h"
#include "engraving/EngravingSupport.h"
#include "engraving/TheoryLine.h"
#include "graph/AnalysisToken.h"
#include "import/core/Music.h"
#include "theory/dispatch/AnalysisDispatch.h"

#include <iostream>

namespace snvtool
{
namespace
{
bool takeFlag(Args& args, const char* name)
{
  for (std::size_t i = 0; i < args.size(); ++i)
    if (args[i] == name)
    {
      args.erase(args.begin() + long(i));
      return true;
    }
  return false;
}

std::string number(double v) { return modern::shortestFloatText(float(v)).toStdString(); }

std::string colourText(const lumo::Color& c)
{
  return number(c.red) + "," + number(c.green) + "," + number(c.blue) + "," + number(c.alpha);
}
} // namespace

bool takeRenderAnalysis(Args& args, RenderAnalysis& options)
{
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--analyze")
    {
      options.analyzeText = args[i + 1];
      args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
      break;
    }
  options.cadentialSixFourAsV = takeFlag(args, "--cad64-as-v");
  options.neapolitanAsN = takeFlag(args, "--neapolitan-as-n");
  if (!options.analyzeText.empty() && !numberArgument(options.analyzeText, options.analysisType))
  {
    std::cerr << "Error: the analysis type '" << options.analyzeText << "' is not a number\n";
    return false;
  }
  return true;
}

int defaultDisplayStyle(int analysisType)
{
  switch (analysisType)
  {
  case 1: return modern::RomanNumerals;
  case 2: return modern::ChordSymbols;
  case 3: return modern::Intervals;
  case 4: return modern::RomanNumerals;
  case 5: return modern::PitchNames;
  case 6: return modern::ScaleDegrees;
  default: return 0;
  }
}

void prepareRenderAnalysis(modern::Piece& piece, const RenderAnalysis& options, bool keepStyle)
{
  auto* music = dynamic_cast<menc::Music*>(piece.graph.get());
  if (music != nullptr)
    piece.scoreKey = music->scoreInfo.key;
  piece.cadentialSixFourLabel = options.cadentialSixFourAsV;
  piece.neapolitanLabel = options.neapolitanAsN;
  if (options.analyzeText.empty() || music == nullptr)
    return;
  if (!keepStyle)
    piece.house->theoryLineDisplayStyle = prim::int16(defaultDisplayStyle(options.analysisType));
  norv::analyzeMusic(*music, options.analysisType, *piece.house, norv::AnalysisSettings(), 0);
}

std::string dumpTheoryLine(modern::Piece& piece)
{
  std::string text;
  const modern::House& house = *piece.house;
  const modern::StaffOrdering& ordering = piece.ordering;
  for (prim::int64 row = 0; row < ordering.rows; ++row)
    for (prim::int64 instant = 0; instant < ordering.instantCount; ++instant)
    {
      graph::Island* island = ordering.island(row, instant);
      if (island == nullptr)
        continue;
      prim::Array<graph::AnalysisToken*> tokens;
      graph::Node::collectLinked<graph::AnalysisToken>(island, tokens, graph::TokenLink, graph::Forward, false);
      modern::Stamp* stamp = modern::stampOf(island);
      for (graph::AnalysisToken* token : tokens)
      {
        const int style = token->style != 0 ? token->style : house.theoryLineDisplayStyle;
        prim::count drawn = 0;
        if (stamp != nullptr)
          for (const modern::StampGraphic* g : stamp->graphics)
            if (g != nullptr && !g->drawnPath().Instructions().empty())
              ++drawn;
        text += "\ntoken " + std::to_string(instant) + " style " + std::to_string(style) + " graphics " +
                std::to_string(drawn) + " colour " + colourText(token->color);
        // The number is drawn in the top staff's stamp when there is one; a
        // damaged file's links may loop, so the walk takes at most one step
        // per row.
        graph::Node* top = island;
        for (prim::int64 step = 0; step < ordering.rows; ++step)
          if (graph::Node* above = top->next(graph::InstantWiseLink, graph::Backward))
            top = above;
        if (house.showSonorityNumbers && token->getSonorityNumber() != -1 && modern::stampOf(top) != nullptr)
          text += "\nsonority " + std::to_string(instant) + " number " +
                  std::to_string(prim::int64(token->getSonorityNumber()) + 1);
      }
    }
  return text;
}
} // namespace snvtool
