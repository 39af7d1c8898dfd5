/*
 * Carries the analysis options of the render command through three stages that must run in order.
 * The options are first taken out of the arguments and checked, then applied to the piece and its
 * house before the layout, together with the analysis itself, and after the layout the resulting
 * tokens and markings are written as text. The graph and the stamps are the shared state: the
 * analysis works on the score's graph, and the dump walks the piece's staff ordering to read what
 * was drawn for it.
 */
#include "devtools/snvtool/RenderAnalysis.h"

#include "devtools/snvtool/Arguments.h"
#include "engraving/EngravingSupport.h"
#include "engraving/TheoryLine.h"
#include "graph/AnalysisToken.h"
#include "graph/MarkupToken.h"
#include "score/Music.h"
#include "analysis/AnalysisDispatch.h"

#include <cmath>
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

// The displayed marking of the token's sonority with what was drawn for the
// sonority's markings in every stamp: graphics (icons, pointers, diamonds),
// overlays (lines) and diamonds (the graphics of the top staff's stamp that
// name a marking).
std::string markingLine(modern::Piece& piece, graph::AnalysisToken* token, prim::int64 instant)
{
  graph::MarkupTokenContainer* container = nullptr;
  // A token without a marking container, or whose container has nothing at the displayed index,
  // adds no line to the dump.
  if (!graph::findMarkupTokenContainer(token, container, graph::TokenLink, graph::Forward) || container == nullptr)
    return "";
  graph::MarkupToken* shown = container->getMarkupToken(container->indexToDisplay);
  if (shown == nullptr)
    return "";
  // A graphic belongs to the sonority when its node is one of the container's markings, not just
  // the displayed one, so the counts also show graphics drawn for the others.
  auto ofContainer = [container](const modern::StampGraphic* g) {
    for (graph::MarkupToken* m : container->markupTokens)
      if (g != nullptr && g->node == m)
        return true;
    return false;
  };
  prim::count graphics = 0, overlays = 0, diamonds = 0;
  const modern::StaffOrdering& ordering = piece.ordering;
  // The walk covers the whole score, not just the token's island, because graphics that name these
  // markings can sit in stamps of other rows and instants.
  for (prim::int64 row = 0; row < ordering.rows; ++row)
    for (prim::int64 i = 0; i < ordering.instantCount; ++i)
      if (modern::Stamp* stamp = modern::stampOf(ordering.island(row, i)))
      {
        // Turned by an eighth, a transform has a and b both near 0.707 in size; unturned it has b
        // = 0, and after a quarter turn a = 0. Testing both against 1e-9 therefore singles out the
        // diamonds despite rounding.
        for (const modern::StampGraphic* g : stamp->graphics)
          if (ofContainer(g))
          {
            ++graphics;
            // The diamonds are the only graphics turned by an eighth of a
            // turn (the pointers' arrows by a quarter).
            if (i == instant && std::fabs(g->transform.a) > 1e-9 && std::fabs(g->transform.b) > 1e-9)
              ++diamonds;
          }
        for (const modern::StampGraphic* g : stamp->overlays)
          if (ofContainer(g))
            ++overlays;
      }
  return "\nmarking " + std::to_string(instant) + " code " + std::to_string(shown->annotation.getCode()) + " level " +
         std::to_string(shown->annotation.getLevel()) + " colour " + colourText(shown->color) + " graphics " +
         std::to_string(graphics) + " overlays " + std::to_string(overlays) + " diamonds " + std::to_string(diamonds);
}
} // namespace

bool takeRenderAnalysis(Args& args, RenderAnalysis& options)
{
  // An option name in last place has no value, so it is left in args for the caller to refuse. The
  // loop stops after the erase, which has shifted the later arguments.
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--analyze")
    {
      options.analyzeText = args[i + 1];
      args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
      break;
    }
  // The third character tells the two names apart: s for --show-marking, m for --markup-flags.
  for (const char* name : {"--show-marking", "--markup-flags"})
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
      if (args[i] == name)
      {
        (name[2] == 's' ? options.showMarkingText : options.markupFlagsText) = args[i + 1];
        args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
        break;
      }
  options.cadentialSixFourAsV = takeFlag(args, "--cad64-as-v");
  options.neapolitanAsN = takeFlag(args, "--neapolitan-as-n");
  // An empty text means no analysis was asked for and is no error. The text is kept beside the
  // number because prepareRenderAnalysis decides by it, so "--analyze 0" still counts as a
  // request.
  if (!options.analyzeText.empty() && !numberArgument(options.analyzeText, options.analysisType))
  {
    std::cerr << "Error: the analysis type '" << options.analyzeText << "' is not a number\n";
    return false;
  }
  if (!options.showMarkingText.empty() && !numberArgument(options.showMarkingText, options.showMarking))
  {
    std::cerr << "Error: the marking '" << options.showMarkingText << "' is not a number\n";
    return false;
  }
  const std::string& f = options.markupFlagsText;
  // The only accepted form is seven characters, digits at the even places and commas at the odd
  // ones, such as "1,0,1,1". prepareRenderAnalysis relies on this when it reads places 0, 2, 4 and
  // 6.
  if (!f.empty() && !(f.size() == 7 && f[1] == ',' && f[3] == ',' && f[5] == ',' &&
                      std::string("01").find(f[0]) != std::string::npos &&
                      std::string("01").find(f[2]) != std::string::npos &&
                      std::string("01").find(f[4]) != std::string::npos &&
                      std::string("01").find(f[6]) != std::string::npos))
  {
    std::cerr << "Error: --markup-flags takes four 0s or 1s: G,C,A,S\n";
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
  // A graph that is not a Music still gets the label flags and markup switches below, but no key
  // and no analysis.
  auto* music = dynamic_cast<menc::Music*>(piece.graph.get());
  if (music != nullptr)
    piece.scoreKey = music->scoreInfo.key;
  piece.cadentialSixFourLabel = options.cadentialSixFourAsV;
  piece.neapolitanLabel = options.neapolitanAsN;
  modern::House& house = *piece.house;
  const std::string& f = options.markupFlagsText;
  // Without the option the text is empty and the house keeps its own switches.
  if (f.size() == 7)
  {
    house.showInScoreGraphics = f[0] == '1';
    house.colorizeInScoreMarkup = f[2] == '1';
    house.colorizeAnalysisMarkup = f[4] == '1';
    house.showAnalysisMarkup = f[6] == '1';
  }
  if (options.analyzeText.empty() || music == nullptr)
    return;
  // The style is set before the analysis because the house is passed to it; a style given on the
  // command line is left alone.
  if (!keepStyle)
    house.theoryLineDisplayStyle = prim::int16(defaultDisplayStyle(options.analysisType));
  norv::analyzeMusic(*music, options.analysisType, house, norv::AnalysisSettings(), 0);
  if (options.showMarkingText.empty())
    return;
  // The nodes are collected after the analysis, so the walk sees the graph as the analysis left
  // it.
  prim::Array<graph::Node*> nodes;
  prim::Array<graph::Link*> links;
  music->numberNodes(nodes, links);
  for (graph::Node* node : nodes)
    if (auto* container = dynamic_cast<graph::MarkupTokenContainer*>(node))
    {
      // The requested index is only a proposal: chooseIndexToDisplay runs after it and settles
      // which marking is displayed.
      container->indexToDisplay = options.showMarking;
      container->chooseIndexToDisplay();
    }
}

std::string dumpTheoryLine(modern::Piece& piece)
{
  std::string text;
  const modern::House& house = *piece.house;
  const modern::StaffOrdering& ordering = piece.ordering;
  for (prim::int64 row = 0; row < ordering.rows; ++row)
    for (prim::int64 instant = 0; instant < ordering.instantCount; ++instant)
    {
      // A place in the ordering may have no island; an island without a stamp is still dumped,
      // with 0 graphics.
      graph::Island* island = ordering.island(row, instant);
      if (island == nullptr)
        continue;
      prim::Array<graph::AnalysisToken*> tokens;
      graph::Node::collectLinked<graph::AnalysisToken>(island, tokens, graph::TokenLink, graph::Forward, false);
      modern::Stamp* stamp = modern::stampOf(island);
      for (graph::AnalysisToken* token : tokens)
      {
        // A token's own style wins when it is not 0; with a token style of 0 and a house style of
        // 3 the line says 3.
        const int style = token->style != 0 ? token->style : house.theoryLineDisplayStyle;
        // The count is for the whole stamp and leaves out graphics with an empty path, so several
        // tokens of one island report the same number.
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
        // Climbs to the topmost island of the instant; once there is no island above, the
        // remaining steps change nothing.
        for (prim::int64 step = 0; step < ordering.rows; ++step)
          if (graph::Node* above = top->next(graph::InstantWiseLink, graph::Backward))
            top = above;
        // Sonority numbers are stored from 0 and shown from 1, with -1 for none, so a stored 4
        // prints as 5. Widening before the addition keeps the largest value from overflowing.
        if (house.showSonorityNumbers && token->getSonorityNumber() != -1 && modern::stampOf(top) != nullptr)
          text += "\nsonority " + std::to_string(instant) + " number " +
                  std::to_string(prim::int64(token->getSonorityNumber()) + 1);
        text += markingLine(piece, token, instant);
      }
    }
  return text;
}
} // namespace snvtool
