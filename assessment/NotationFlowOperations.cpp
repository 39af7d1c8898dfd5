// The operations every edit of a notation flow ends with, the house-style
// switch around a withheld grade, and the score queries of the editors.
#include "assessment/NotationFlow.h"
#include "rubric/AssessmentTypes.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "graph/AnalysisToken.h"
#include "graph/MarkupToken.h"
#include "graph/MusicNode.h"
#include "import/AutoBeam.h"
#include "primitives/String.h"
#include "tonal/NonHarmonicToneCode.h"
#include "analysis/AnalysisDispatch.h"

#include <cmath>
#include <unordered_set>

namespace
{
// setLabel writes only this property. The text a user chose lives under "CustomAnnotation", which
// annotateNoteNode reads and does not write, so relabelling leaves it intact.
const prim::String annotationKey("Annotation");

// The islands of a staff from the island on, forwards or backwards; each
// visited once, so a damaged graph whose row closes on itself ends.
template <class Visit>
void walkStaff(graph::Node* island, int direction, Visit visit)
{
  std::unordered_set<graph::Node*> seen;
  graph::Island* current = dynamic_cast<graph::Island*>(island);
  while (current != nullptr && seen.insert(current).second)
  {
    // The visitor returns true to stop the walk and false to go on to the neighbouring island.
    if (visit(current))
      return;
    // Starts from null on each turn, so a search that finds no neighbour ends the loop instead of
    // reusing the previous island.
    graph::Island* next = nullptr;
    graph::Node::findLinkedIsland(current, next, graph::PartWiseLink, direction);
    current = next;
  }
}

// The island a node stands on: itself, the island of its note's chord, or
// the island its token hangs from.
graph::Island* islandOf(graph::Node* node)
{
  if (auto* island = dynamic_cast<graph::Island*>(node))
    return island;
  if (auto* note = dynamic_cast<graph::NoteNode*>(node))
  {
    graph::ChordToken* chord = note->getChordToken();
    // A note without a chord turns the node null; the search below is then skipped and the result
    // is null, which walkStaff takes as nothing to visit.
    node = chord;
  }
  graph::Island* island = nullptr;
  if (node != nullptr)
    graph::Node::findLinkedIsland(node, island, graph::TokenLink, graph::Backward);
  return island;
}

void setLabel(graph::NoteNode& note, const prim::String& label)
{
  if (note.getProperty(annotationKey) != label)
    note.propertyRef(annotationKey) = label;
}
} // namespace

void NotationFlow::collectTokens(prim::Array<graph::AnalysisToken*>& tokens)
{
  // Cleared before the graph is tested, so a flow without a graph hands back an empty array and
  // the callers' loops simply do nothing.
  tokens.Clear();
  if (graph != nullptr && graph->getTop() != nullptr)
    graph::MusicNode::collectAnalysisTokens(graph->getTop(), tokens);
}

// -- Reflow and analysis.

bool NotationFlow::reflow(bool keep)
{
  // Both requests are recorded before the early returns below, so they stand even when the
  // document has no flow to lay out.
  restamp = true;
  keepSystemWidths = keep;
  if (menc::Music* music = getMusic())
    menc::addBeams(*music, music->beamStyle);
  Document& document = getDocument();
  Flow* flow = document.getFlow();
  if (flow == nullptr)
    return false;
  flow->layout();
  // Tested after the layout, since only then is it known whether the score received regions. True
  // is returned only when the layout, the outline and the refresh have all run.
  if (regions.size() == 0)
    return false;
  // The layout moves whatever follows the score: the selected object, this
  // score or another, is outlined where it now stands.
  document.outlineSelectedObject();
  document.refresh(true);
  return true;
}

// Labels are brought up to date at the end but nothing is laid out; a caller that wants the result
// drawn follows with reflow, as analyzeAndReflow does. GradeFlow uses the analysis alone.
void NotationFlow::analyze()
{
  menc::Music* music = getMusic();
  if (music == nullptr)
    return;
  norv::analyzeMusic(*music, AnalysisType, *house, analysisSettings, assessmentType);
  // A position whose every note is locked is locked as a whole.
  prim::Array<graph::AnalysisToken*> tokens;
  collectTokens(tokens);
  for (graph::AnalysisToken* token : tokens)
  {
    // Starts false for a position without notes, which would otherwise count as fully locked. A
    // null note also prevents the lock.
    bool allLocked = token->noteNodes.n() > 0;
    for (graph::NoteNode* note : token->noteNodes)
      allLocked = allLocked && note != nullptr && note->locked;
    // The flag is only set here, not cleared: a position that was already locked stays so whatever
    // its notes say.
    if (allLocked)
      token->sonorityLocked = true;
  }
  annotate(false);
}

void NotationFlow::analyzeAndReflow()
{
  analyze();
  reflow(true);
}

void NotationFlow::refreshAndReanalyze()
{
  // Must come first, because the analysis and the label flags both read the house style.
  refreshHouseStyle();
  analyzeAndReflow();
}

// -- Theory-line display style.

bool NotationFlow::isTheoryLineDisplayStyleValid(int analysisType, int style)
{
  // Types 1 and 4 name the styles they refuse and accept the rest; the other types name the styles
  // they accept. Style 5, for example, is refused for type 1, accepted for types 3 and 4, and
  // refused for type 2.
  switch (analysisType)
  {
  case 1:
    return style != 5 && style != 6;
  case 2:
    return style == 2 || style == 3 || style == 4;
  case 3:
    return style == 2 || style == 5;
  case 4:
    return style != 2;
  case 5:
  case 6:
    return style == 8 || style == 9 || style == 12;
  default:
    return false;
  }
}

prim::int16 NotationFlow::defaultTheoryLineDisplayStyle(int analysisType)
{
  // Indexed by analysis type, with entry 0 as filler. Each default must pass
  // isTheoryLineDisplayStyleValid for its type: type 3 gets 5 and type 6 gets 12, both in their
  // accepted lists. Change the two functions together.
  static const prim::int16 defaults[] = {0, 1, 3, 5, 1, 8, 12};
  return analysisType >= 1 && analysisType <= 6 ? defaults[analysisType] : 0;
}

bool NotationFlow::isTheoryLineDisplayStyleValid() const
{
  return isTheoryLineDisplayStyleValid(AnalysisType, TheoryLineDisplayStyle);
}

void NotationFlow::setDefaultTheoryLineDisplayStyle()
{
  TheoryLineDisplayStyle = defaultTheoryLineDisplayStyle(AnalysisType);
}

void NotationFlow::setTheoryLineDisplayStyle(prim::int16 style, bool now)
{
  TheoryLineDisplayStyle = style;
  // Passes false, unlike the annotation and analysis paths, so the system widths are not asked to
  // be kept.
  if (now)
    reflow(false);
}

// -- Note annotation.

void NotationFlow::annotate(bool now)
{
  if (graph != nullptr)
    norv::annotateGraph(graph->getTop(), norv::labelFlagsFor(AnalysisType, *house), house->nonHarmonicColor);
  if (now)
    reflow(true);
}

void NotationFlow::annotateNote(graph::NoteNode* note, bool now)
{
  const norv::NoteLabelFlags flags = norv::labelFlagsFor(AnalysisType, *house);
  annotateNoteNode(note, flags.nonHarmonicLabels, flags.nonHarmonicColor, flags.chordMembers,
                   house->nonHarmonicColor);
  if (now)
    reflow(true);
}

void NotationFlow::annotateNoteNode(graph::NoteNode* note, bool showLabels, bool showColour, bool showMembers,
                                    const lumo::Color& colour)
{
  if (note == nullptr)
    return;
  graph::ChordToken* chord = note->getChordToken();
  // The tone codes belong to the analysis token of the note's instant, so a note whose chord leads
  // to no such token is left untouched.
  graph::AnalysisToken* token = chord != nullptr ? graph::MusicNode::findFirstTokenOfInstant(islandOf(chord)) : nullptr;
  if (token == nullptr)
    return;
  const lumo::Color black(0, 0, 0);
  const bool anyFlag = showLabels || showColour || showMembers;
  // The index is needed beyond finding the note: toneCodes runs parallel to noteNodes, and a note
  // past the end of toneCodes gets an empty text.
  for (prim::count k = 0; k < token->noteNodes.n(); ++k)
  {
    if (token->noteNodes[k] != note)
      continue;
    if (anyFlag)
    {
      // Wiped first, so that a label or colour from an earlier pass does not survive when the
      // switch for its kind is now off. With all three flags off, a sounding note keeps what it
      // has, while a rest is still cleared below.
      note->color = black;
      setLabel(*note, prim::String());
    }
    if (note->raw.isRest())
    {
      setLabel(*note, prim::String());
      note->color = black;
      continue;
    }
    if (!anyFlag)
      continue;
    const prim::String custom = note->getProperty("CustomAnnotation");
    // The word "none", in any letter case, suppresses the label altogether; any other custom text
    // takes precedence over the tone code.
    const bool none = custom.juceString().equalsIgnoreCase("none");
    prim::String text;
    if (!none)
      text = custom.isNotEmpty() ? custom
             : k < token->toneCodes.size() ? menc::nonHarmonicToneLabel(token->toneCodes[int(k)])
                                           : prim::String();
    if (!none && (custom.isNotEmpty() || text.isNotEmpty()))
    {
      // Length decides the kind of label. A computed text of two or more characters counts as
      // non-harmonic and obeys showLabels and showColour; a single character counts as a chord
      // member, obeys showMembers and stays black. Custom text takes the first path even when it
      // is one character long.
      if (custom.isNotEmpty() || text.length() > 1)
      {
        if (showColour)
          note->color = colour;
        if (showLabels)
          setLabel(*note, text);
      }
      else
      {
        if (showMembers)
          setLabel(*note, text);
        note->color = black;
      }
    }
    else
      note->color = black;
  }
}

// -- Markup and highlights.

void NotationFlow::refreshMarkupTokens()
{
  prim::Array<graph::AnalysisToken*> tokens;
  collectTokens(tokens);
  for (graph::AnalysisToken* token : tokens)
  {
    graph::MarkupTokenContainer* container = nullptr;
    // Only the choice of visible markings changes; none is deleted, and positions without a
    // container are passed over.
    if (graph::findMarkupTokenContainer(token, container, graph::TokenLink, graph::Forward))
      container->refreshDisplayChoice(house->showErrors, house->showWarnings, house->showRemarks,
                                      house->showComments);
  }
}

bool NotationFlow::clearGradingMarkup()
{
  prim::Array<graph::AnalysisToken*> tokens;
  collectTokens(tokens);
  bool removed = false;
  for (graph::AnalysisToken* token : tokens)
  {
    graph::MarkupTokenContainer* container = nullptr;
    // The container's destructor unlinks it and deletes its markings.
    while (graph::findMarkupTokenContainer(token, container, graph::TokenLink, graph::Forward))
    {
      token->disconnect(container);
      delete container;
      removed = true;
    }
  }
  // The score is laid out only if something was removed. False can therefore mean either that
  // there was no markup or that the reflow did not complete.
  return removed && reflow(true);
}

void NotationFlow::clearHighlights()
{
  prim::Array<graph::AnalysisToken*> tokens;
  collectTokens(tokens);
  for (graph::AnalysisToken* token : tokens)
    token->propertyRef("Highlighted") = prim::String();
  reflow(true);
}

void NotationFlow::setSpaceHeight(double height)
{
  // Read before the new height is stored, as the widths are rescaled by the ratio of the two.
  const double old = house->SpaceHeight;
  // A height that could not size a staff space is refused: it would turn
  // every stored width into NaN or infinity.
  if (!std::isfinite(height) || !(height > 0))
    return;
  // Widths are held in staff spaces, so their drawn size is kept by scaling them inversely: 100
  // spaces at height 8 become 80 at height 10, 800 units both times. Without a usable old height
  // they stay as they are.
  if (std::isfinite(old) && old > 0)
    for (float& width : systemWidths)
      width = float(width * old / height);
  house->SpaceHeight = float(height);
}

void NotationFlow::applyAssessmentDisplayFlags()
{
  bool flags[5]; // abbreviations, in-score graphics, colourise in-score, analysis markup, colourise analysis
  // Only the low four bits choose the display, so 0x21 and 0x11 both take case 1. Other kinds
  // leave the house style unchanged.
  switch (assessmentType & 0xF)
  {
  case 1:
    flags[0] = true, flags[1] = false, flags[2] = false, flags[3] = true, flags[4] = true;
    break;
  case 2:
    flags[0] = true, flags[1] = true, flags[2] = true, flags[3] = true, flags[4] = false;
    break;
  case 3:
    flags[0] = flags[1] = flags[2] = flags[3] = flags[4] = true;
    break;
  default:
    return;
  }
  house->showAbbreviationsAboveScore = flags[0];
  house->showInScoreGraphics = flags[1];
  house->colorizeInScoreMarkup = flags[2];
  house->showAnalysisMarkup = flags[3];
  house->colorizeAnalysisMarkup = flags[4];
}

// -- Voice order.

int NotationFlow::compareVoiceOrder(graph::ChordToken* a, graph::ChordToken* b) const
{
  if (a == nullptr || b == nullptr || graph == nullptr)
    return 1;
  const juce::Array<juce::Array<int>>& perStaff = graph->orderedVoicesPerStaff;
  // The staff is taken from the first chord alone, so both chords are expected to stand on the
  // same staff.
  const int staff = a->staffIndexID;
  if (staff < 0 || staff >= perStaff.size())
    return 1;
  const juce::Array<int>& voices = perStaff.getReference(staff);
  // A voice missing from the list gets index -1 and so sorts ahead of the listed ones.
  const int orderA = voices.indexOf(int(a->cachedVoiceID));
  const int orderB = voices.indexOf(int(b->cachedVoiceID));
  // Equal voices give 1, not 0. insertSortedByVoice relies on this to place a newcomer behind its
  // equals, but a sort that needs a symmetric comparison cannot use it.
  return orderA < orderB ? -1 : 1;
}

void NotationFlow::insertSortedByVoice(juce::Array<graph::ChordToken*>& chords, graph::ChordToken* chord) const
{
  // Binary search for the first chord that must follow the new one; the array has to be in voice
  // order already. With orders 0, 1, 1, 2 and a new 1, the middle 2 moves low to 3, the middle 3
  // moves high to 3, and the chord goes in at 3, after both equals.
  int low = 0, high = chords.size();
  while (low < high)
  {
    const int middle = low + (high - low) / 2;
    if (compareVoiceOrder(chord, chords[middle]) < 0)
      high = middle;
    else
      low = middle + 1;
  }
  chords.insert(low, chord);
}

// -- Completeness.

bool NotationFlow::isIncomplete()
{
  if (!hasAssessment())
    return false;
  const int kind = assessmentType & 0xF;
  if (kind != 1 && kind != 3)
    return false;
  prim::Array<graph::AnalysisToken*> tokens;
  collectTokens(tokens);
  for (graph::AnalysisToken* token : tokens)
  {
    const menc::TheoryLineEntry& entry = token->getGradedEntry();
    if (entry.getInactive() != 0)
      continue;
    // A position locked in both sonority and analysis is given to the student, so an empty entry
    // there is not a missing answer.
    const bool expectsAnswer =
        token->independentStudentAnalysis && !(token->sonorityLocked && token->analysisLocked);
    if (expectsAnswer && entry.isEmpty())
      return true;
  }
  return false;
}

// -- House-style switch.

void NotationFlow::prepareWithheldHouseStyle()
{
  // The markup is hidden in a copy, so the style in use keeps its settings. This has to run before
  // useWithheldHouseStyle, which does nothing without the copy.
  houseStyleBackup = std::make_unique<modern::House>(*house);
  houseStyleBackup->hideGradingMarkup();
}

void NotationFlow::useWithheldHouseStyle()
{
  if (houseStyleBackup == nullptr)
    return;
  prim::console << "notation flow is using old house style\n";
  // A second grading while the grade is still withheld keeps the graded
  // style already waiting; the style in use goes.
  if (newHouseStyle == nullptr)
    newHouseStyle = std::move(house);
  // Uses up the copy, so another switch needs another prepareWithheldHouseStyle. It also refills
  // house, which the move above may have left null, before refreshMarkupTokens reads it.
  house = std::move(houseStyleBackup);
  restamp = true;
  refreshMarkupTokens();
}

void NotationFlow::useNewHouseStyle()
{
  if (newHouseStyle != nullptr)
  {
    prim::console << "notation flow is using new house style\n";
    // Leaves newHouseStyle null, so a repeated call swaps nothing and only chooses the markings
    // again.
    house = std::move(newHouseStyle);
    restamp = true;
  }
  // Also without a withheld style: the markings stored with the file are
  // chosen again by the severities the score shows now that the grade is out.
  refreshMarkupTokens();
}

// -- Score queries.

prim::int16 NotationFlow::staffStepAt(const modern::System& system, int staff, prim::planar::Vector point,
                                      const modern::House& house)
{
  if (staff < 0 || staff >= system.staffHeights.n() || !(std::isfinite(house.SpaceHeight) && house.SpaceHeight > 0))
    return 0;
  // There are two steps to a staff space, counted from the staff's own height. With a space of 10
  // and a staff at 4, y = 57 gives 3.4 and so step 3; y = 38 gives -0.4, which floor takes to -1
  // rather than 0.
  const double steps = std::floor((point.y / house.SpaceHeight - system.staffHeights[staff]) * 2.0);
  if (!std::isfinite(steps))
    return 0;
  // Clamped before the cast, because converting a double outside the range of the integer type is
  // undefined.
  return prim::int16(prim::Max(-32768.0, prim::Min(32767.0, steps)));
}

prim::int16 NotationFlow::clefCodeOf(graph::NoteNode* note)
{
  prim::int16 code = 0;
  // The nearest clef at or before the note applies, its own island included. If the walk meets
  // none, the code stays 0.
  walkStaff(islandOf(note), graph::Backward, [&](graph::Island* island) {
    graph::ClefToken* clef = nullptr;
    if (!graph::Node::findLinked<graph::ClefToken>(island, clef, graph::TokenLink, graph::Forward))
      return false;
    code = clef->clef;
    return true;
  });
  return code;
}

graph::KeySignatureToken* NotationFlow::keySignatureAt(graph::Node* node)
{
  graph::KeySignatureToken* found = nullptr;
  walkStaff(islandOf(node), graph::Backward, [&](graph::Island* island) {
    // The search result doubles as the stop signal, so the walk ends at the first key signature
    // met going backwards.
    return graph::Node::findLinked<graph::KeySignatureToken>(island, found, graph::TokenLink, graph::Forward);
  });
  return found;
}

graph::AnalysisToken* NotationFlow::nextAnalysisToken(graph::AnalysisToken* token, bool skipLocked)
{
  graph::Island* start = token != nullptr ? token->findIsland() : nullptr;
  graph::AnalysisToken* found = nullptr;
  walkStaff(start, graph::Forward, [&](graph::Island* island) {
    // The starting island is passed over, otherwise the search would find the token's own position
    // again. A null token leaves start null and the walk does not begin.
    if (island == start)
      return false;
    graph::AnalysisToken* candidate = nullptr;
    if (!graph::Node::findLinked<graph::AnalysisToken>(island, candidate, graph::TokenLink, graph::Forward))
      return false;
    // Only analysisLocked counts here; a position with just its sonority locked is still returned.
    if (skipLocked && candidate->analysisLocked)
      return false;
    found = candidate;
    return true;
  });
  return found;
}

menc::Note NotationFlow::makeNoteValue(int staffPosition, int accidental)
{
  menc::Note value;
  value.init();
  value.setStaffPosition(staffPosition);
  value.setStaffAccidental(accidental);
  return value;
}

void NotationFlow::copyClickThroughSerial(modern::StampGraphic* newGraphic, const modern::StampGraphic* oldGraphic)
{
  if (newGraphic == nullptr || oldGraphic == nullptr)
    return;
  bool same = oldGraphic->node == newGraphic->node;
  // A marking also passes its key to a graphic of any node it mirrors.
  // InitializeAnalysisMarkupToken lists the parent analysis token there, so the key can go from a
  // marking to its position. The reverse does not hold, as only the old graphic's node is
  // examined.
  if (!same)
    if (const auto* marking = dynamic_cast<const graph::MarkupToken*>(oldGraphic->node))
      same = newGraphic->node != nullptr && marking->mirrorSelectionNodes.contains(newGraphic->node);
  if (same)
    newGraphic->selectionKey = oldGraphic->selectionKey;
}
