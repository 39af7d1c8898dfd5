/*
 * Runs the analysis a type number asks for and writes its outcome into the score's graph.
 * analyzeMusic screens the type and runAnalysis builds a context for that one run, in which
 * sonorities and entries lie in parallel. storeAnalysis puts entry i on the token of its instant,
 * together with the notes and tone codes of sonority i. annotateGraph then labels notes from those
 * token lists, so storing has to come before labelling.
 */
#include "analysis/AnalysisDispatch.h"

#include "checker/AnalysisContext.h"
#include "checker/Markup.h"
#include "engraving/House.h"
#include "graph/AnalysisToken.h"
#include "graph/MarkupToken.h"
#include "score/Music.h"
#include "tonal/NonHarmonicToneCode.h"
#include "analysis/SimpleAnalyses.h"

namespace norv
{
NoteLabelFlags labelFlagsFor(int analysisType, const modern::House& house)
{
  // All switches start off, so a type without a branch below returns flags that make annotateGraph
  // clear old labels and write none.
  NoteLabelFlags flags;
  if (analysisType == RomanAnalysis)
    flags = {house.showNHTLabels, house.showNHTColor, house.showChordMembers};
  else if (analysisType == ChordalAnalysis)
    flags.chordMembers = house.showChordMembers;
  return flags;
}

namespace
{
// Walk, answers, store, labels: the order every simple analysis runs in.
template <class Context, class Parser>
int runSimpleAnalysis(menc::Music& music, Context& context, void (*answer)(Context&), int analysisType,
                      const modern::House& house)
{
  // The parser is local while the context belongs to the caller, so the parser is gone before the
  // sonority list it was given.
  Parser parser(music, context);
  parser.walk();
  // The answers loop over the sonorities the walk collected; called before the walk they would
  // make no entries.
  answer(context);
  storeAnalysis(context.entries, context.sonorities, house);
  annotateGraph(music.getTop(), labelFlagsFor(analysisType, house), house.nonHarmonicColor);
  return context.sonorities.size();
}

int runAnalysis(menc::Music& music, int analysisType, const modern::House& house, const AnalysisSettings& settings,
                int assessmentType)
{
  switch (analysisType)
  {
  case RomanAnalysis:
  {
    // The harmonic engine's run stands in for the parser, walk and answer steps of the simple
    // types; storing and labelling are the same. Only this case uses the settings and
    // assessmentType.
    AnalysisContext context(settings);
    context.run(music, assessmentType);
    storeAnalysis(context.entries, context.sonorities, house);
    annotateGraph(music.getTop(), labelFlagsFor(analysisType, house), house.nonHarmonicColor);
    return context.getNumSonorities();
  }
  case ChordalAnalysis:
  {
    ChordSymbolAnalysisContext context;
    return runSimpleAnalysis<ChordSymbolAnalysisContext, GraphToChordSymbolAnalysisParser>(
        music, context, storeChordSymbolAnswers, analysisType, house);
  }
  case IntervalAnalysis:
  {
    IntervalAnalysisContext context;
    return runSimpleAnalysis<IntervalAnalysisContext, GraphToIntervalAnalysisParser>(
        music, context, storeIntervalAnswers, analysisType, house);
  }
  case BlankAnalysis:
  {
    BlankAnalysisContext context;
    return runSimpleAnalysis<BlankAnalysisContext, GraphToBlankAnalysisParser>(music, context, storeBlankAnswers,
                                                                               analysisType, house);
  }
  case NoteAnalysis:
  case ScaleDegreeAnalysis:
  {
    // One context serves both types: the flag is true for 6 and false for 5, and decides whether a
    // wrong degree becomes a finding.
    NoteAndDegreeAnalysisContext context(analysisType == ScaleDegreeAnalysis);
    return runSimpleAnalysis<NoteAndDegreeAnalysisContext, GraphToNoteAndDegreeAnalysisParser>(
        music, context, storeNoteAndDegreeAnswers, analysisType, house);
  }
  default:
    return 0;
  }
}

// The bottom island of the node's instant when the instant has more than one
// island and nothing hangs from the bottom one; null otherwise.
graph::Node* emptyBottomIsland(graph::Node* node)
{
  if (!graph::MusicNode::seekInstantTop(node))
    return nullptr;
  graph::Node* bottom = node;
  graph::ChainGuard guard(bottom);
  while (graph::Node* below = bottom->next(graph::InstantWiseLink, graph::Forward))
  {
    // If the guard refuses a step, the walk ends at the last island it accepted, and the tests
    // below are applied to that one.
    if (!guard.step(below))
      break;
    bottom = below;
  }
  // When no step down was taken, bottom still equals node, which is how an instant with a single
  // island is recognised.
  if (bottom == node || dynamic_cast<graph::Island*>(bottom) == nullptr ||
      bottom->next(graph::TokenLink, graph::Forward) != nullptr)
    return nullptr;
  return bottom;
}
} // namespace

int analyzeMusic(menc::Music& music, int analysisType, const modern::House& house, const AnalysisSettings& settings,
                 int assessmentType)
{
  // 0 also lies below RomanAnalysis, so without this return a score set to no analysis would draw
  // the warning. Labels from an earlier run stay as they are.
  if (analysisType == NoAnalysis)
    return 0;
  // The range test relies on the types being consecutive, 1 to 6; a type added at the end needs
  // this bound moved as well as a case in runAnalysis.
  if (analysisType < RomanAnalysis || analysisType > ScaleDegreeAnalysis)
  {
    prim::console.Line("Warning: unknown analysis type ") << analysisType << "; the score is not analysed";
    return 0;
  }
  const int sonorities = runAnalysis(music, analysisType, house, settings, assessmentType);
  if (sonorities == 0)
    prim::console.Line("Warning: the score has no notes to analyse");
  return sonorities;
}

void storeAnalysis(const juce::OwnedArray<menc::TheoryLineEntry>& entries, const SonorityList& sonorities,
                   const modern::House& house)
{
  const MarkupVisibility visibility{house.showErrors, house.showWarnings, house.showRemarks, house.showComments};
  for (int i = 0; i < entries.size(); ++i)
  {
    const menc::TheoryLineEntry& entry = *entries[i];
    graph::Node* island = entry.getIsland();
    // Ends the whole loop, whereas the continue further down skips a single entry. Tokens of later
    // instants keep what they held.
    if (island == nullptr)
      return;

    // Stays null for a token made here; for a token already in place it is looked up, and
    // buildMarkupTokens gets it either way.
    graph::MarkupTokenContainer* container = nullptr;
    graph::AnalysisToken* token = graph::MusicNode::findFirstTokenOfInstant(island);
    if (token == nullptr)
    {
      graph::Node* bottom = emptyBottomIsland(island);
      if (bottom == nullptr)
      {
        prim::console.Line("Could not find empty island to store analysis.\n");
        continue;
      }
      token = new graph::AnalysisToken;
      bottom->connect(token, graph::TokenLink, graph::Forward);
    }
    else
      graph::findMarkupTokenContainer(token, container, graph::TokenLink, graph::Forward);

    token->automaticAnalysis = entry;

    const Sonority* sonority = sonorities[i];
    // The two lists are parallel and emptied together, even without a sonority; otherwise a
    // repeated analysis would append to the notes of the last one.
    token->noteNodes.Clear();
    token->toneCodes.clearQuick();
    if (sonority != nullptr)
    {
      // The count must be above zero to lock the token, or a sonority without voices would match
      // as 0 == 0.
      int locked = 0;
      for (int voice = 0; voice < sonority->getVoiceCount(); ++voice)
      {
        const Sonority::NoteInfo* info = sonority->getNoteInfo(voice);
        // A skipped voice adds to neither list, so positions still match: with voice 1 empty,
        // voices 0 and 2 land at positions 0 and 1 of both.
        if (info == nullptr || info->node == nullptr)
          continue;
        token->toneCodes.add(sonority->getToneCode(voice));
        token->noteNodes.Add() = info->node;
        if (info->node->locked)
          ++locked;
      }
      // A sonority whose every note is locked locks its token; nothing here
      // unlocks one.
      if (locked > 0 && locked == sonority->getVoiceCount())
        token->sonorityLocked = true;
    }
    buildMarkupTokens(container, &visibility, entry, sonority, *token);
  }
}

namespace
{
// The note's label, written only when it changes.
void setLabel(graph::NoteNode& note, const prim::String& label)
{
  static const prim::String key("Annotation");
  if (note.getProperty(key) != label)
    note.propertyRef(key) = label;
}

// Sorts labels by length: a computed label of two or more characters follows the non-harmonic
// switches, a single character the chord-member switch. A custom label counts as non-harmonic at
// any length.
void labelNotes(const prim::Array<graph::AnalysisToken*>& tokens, const NoteLabelFlags& flags,
                const lumo::Color& color)
{
  static const prim::String customKey("CustomAnnotation"), labelKey("Annotation");
  const bool clearing = !flags.nonHarmonicLabels && !flags.nonHarmonicColor && !flags.chordMembers;
  const lumo::Color black(0, 0, 0);
  for (graph::AnalysisToken* token : tokens)
    for (prim::count k = 0; k < token->noteNodes.n(); ++k)
    {
      graph::NoteNode* note = token->noteNodes[k];
      if (note == nullptr)
        continue;
      // Only "Annotation" and the colour are reset. "CustomAnnotation" is left alone, so a custom
      // label comes back on the next labelling pass.
      if (note->raw.isRest() || clearing)
      {
        setLabel(*note, prim::String());
        note->color = black;
        continue;
      }
      // A custom text replaces the computed label, and "none" in any letter case suppresses it.
      // Without one, the tone code at the note's own position k supplies the label.
      const prim::String custom = note->getProperty(customKey);
      const bool none = custom.juceString().equalsIgnoreCase("none");
      const prim::String label =
          none ? prim::String() : custom.isNotEmpty() ? custom : menc::nonHarmonicToneLabel(token->toneCodes[int(k)]);
      // A note labelled under an earlier token (a held note) is not labelled
      // again.
      const bool labeled =
          !none && (custom.isNotEmpty() || (note->getProperty(labelKey).isEmpty() && label.isNotEmpty()));
      if (!labeled)
        note->color = black;
      else if (custom.isNotEmpty() || label.length() >= 2)
      {
        // Colour and text have separate switches, so a non-harmonic tone can be coloured without
        // being labelled, or the reverse.
        if (flags.nonHarmonicColor)
          note->color = color;
        if (flags.nonHarmonicLabels)
          setLabel(*note, label);
      }
      else
      {
        if (flags.chordMembers)
          setLabel(*note, label);
        note->color = black;
      }
    }
}
} // namespace

void annotateGraph(graph::Node* topIsland, const NoteLabelFlags& flags, const lumo::Color& color)
{
  if (topIsland == nullptr)
    return;
  prim::Array<graph::AnalysisToken*> tokens;
  graph::MusicNode::collectAnalysisTokens(topIsland, tokens);
  // labelNotes passes over a note that already has an "Annotation" and no custom text, so labels
  // of an earlier run must go first or they would block the new ones. With all flags off, the call
  // below does the clearing itself.
  if (flags.nonHarmonicLabels || flags.nonHarmonicColor || flags.chordMembers)
    labelNotes(tokens, NoteLabelFlags(), color);
  labelNotes(tokens, flags, color);
}
} // namespace norv
