// snvtool check FILE.mgf [--assessed] [--explain] [--markup]: the harmonic
// engine's part-writing checks on a score file.
//
//   Annotations:                      the engine's annotation report: long
//     Sonority 1:  Parallel Octaves,  names, or with --explain the explanations
//   Findings:
//     1: 513 level 4 data 0 3 ||8     sonority, code, level, data1, data2, label
//   Markup:                           with --markup, the markings of each
//     1: shown 0 1, displayed 0       sonority's findings: the shown ones,
//       0: 513 ||8 C3@1 D3@2 C5@1 D5@2   then per marking its notes, each with
//                                       the sonority in which it is struck
//
// --assessed checks the score as an assessment (some findings are graded
// more severely there).
#include "checker/AnalysisContext.h"
#include "checker/Markup.h"
#include "devtools/snvtool/Command.h"
#include "devtools/snvtool/ScoreFile.h"
#include "engraving/House.h"
#include "graph/AnalysisToken.h"
#include "score/Music.h"
#include "primitives/String.h"
#include "tonal/TextStyle.h"

#include <map>

namespace
{
using prim::String;

void printFindings(const norv::AnalysisContext& context)
{
  String out("Findings:");
  for (int i = 0; i < context.getNumEntries(); ++i)
    for (const menc::TheoryAnnotation& a : context.getEntry(i)->getAnnotations())
      out << "\n  " << (i + 1) << ": " << int(a.code) << " level " << int(a.level) << " data " << a.data1 << " "
          << a.data2 << " " << a.abbreviation;
  prim::console << out << "\n";
}

// The analysis token of the sonority's instant: the first one hanging from an
// island of its column below the top; one is made on the bottom island when
// the score has none.
graph::AnalysisToken* tokenFor(const norv::Sonority& s)
{
  graph::Node* bottom = s.island;
  graph::ChainGuard down(bottom);
  for (graph::Node* below = bottom != nullptr ? bottom->next(graph::InstantWiseLink, graph::Forward) : nullptr;
       below != nullptr && down.step(below); below = below->next(graph::InstantWiseLink, graph::Forward))
  {
    graph::AnalysisToken* token = nullptr;
    if (graph::Node::findLinked(below, token, graph::TokenLink, graph::Forward))
      return token;
    bottom = below;
  }
  if (bottom == nullptr)
    return nullptr;
  auto* token = new graph::AnalysisToken;
  bottom->connect(token, graph::TokenLink, graph::Forward);
  return token;
}

void printMarkup(const norv::AnalysisContext& context)
{
  // Each note node by its pitch and the sonority in which it is struck.
  std::map<const graph::NoteNode*, String> names;
  for (const norv::Sonority* s : context.sonorities)
    for (const norv::Sonority::NoteInfo* info : s->notes)
      if (info != nullptr && info->node != nullptr && names.count(info->node) == 0)
      {
        String name = menc::Note::toString(info->note, menc::SymbolsStyle);
        name << "@" << (s->index + 1);
        names[info->node] = name;
      }

  const modern::House house;
  norv::MarkupVisibility visibility;
  visibility.showErrors = house.showErrors;
  visibility.showWarnings = house.showWarnings;
  visibility.showRemarks = house.showRemarks;
  visibility.showComments = house.showComments;

  String out("Markup:");
  for (const norv::Sonority* s : context.sonorities)
  {
    const menc::TheoryLineEntry* entry = context.getEntry(s->index);
    graph::AnalysisToken* token = tokenFor(*s);
    if (entry == nullptr || token == nullptr)
      continue;
    token->noteNodes.Clear();
    for (const norv::Sonority::NoteInfo* info : s->notes)
      if (info != nullptr && info->node != nullptr)
        token->noteNodes.Add() = info->node;
    graph::MarkupTokenContainer* container = nullptr;
    graph::findMarkupTokenContainer(token, container, graph::TokenLink, graph::Forward);
    norv::buildMarkupTokens(container, &visibility, *entry, s, *token);
    container = nullptr;
    if (!graph::findMarkupTokenContainer(token, container, graph::TokenLink, graph::Forward))
      continue;

    out << "\n  " << (s->index + 1) << ": shown";
    for (prim::int32 index : container->validIndecies)
      out << " " << index;
    out << ", displayed " << container->indexToDisplay;
    for (int m = 0; m < container->markupTokens.size(); ++m)
    {
      const graph::MarkupToken& marking = *container->markupTokens[m];
      out << "\n    " << m << ": " << int(marking.annotation.code) << " " << marking.annotation.abbreviation;
      for (const graph::NoteNode* node : marking.notes)
        out << " " << names[node];
      if (marking.intervalString.isNotEmpty())
        out << " interval " << marking.intervalString;
    }
  }
  prim::console << out << "\n";
}

int check(const snvtool::Args& args)
{
  const char* usage = "Error: usage: snvtool check FILE.mgf [--assessed] [--explain] [--markup]";
  std::string path;
  bool assessed = false, explain = false, markup = false;
  for (const std::string& arg : args)
  {
    if (arg == "--assessed")
      assessed = true;
    else if (arg == "--explain")
      explain = true;
    else if (arg == "--markup")
      markup = true;
    else if (path.empty() && !arg.empty() && arg[0] != '-')
      path = arg;
    else
    {
      prim::console.Line(usage);
      return 2;
    }
  }
  if (path.empty())
  {
    prim::console.Line(usage);
    return 2;
  }

  const std::unique_ptr<menc::Music> music = snvtool::loadScoreFile(path);
  if (music == nullptr)
    return 1;

  norv::AnalysisContext context{norv::AnalysisSettings()};
  context.run(*music, assessed ? 1 : 0);
  context.printAnnotations(explain);
  bool printed = false;
  for (const menc::TheoryLineEntry* entry : context.entries)
    printed = printed || (entry->getNumAnnotations() > 0 && !entry->getAnnotation(0).ignored);
  if (printed && !explain)
    prim::console << "\n";
  printFindings(context);
  if (markup)
    printMarkup(context);
  return 0;
}
} // namespace

SNVTOOL_COMMAND("check", "FILE.mgf [--assessed] [--explain] [--markup]  the part-writing checks of a score file", check);
