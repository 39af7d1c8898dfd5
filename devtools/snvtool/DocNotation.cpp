// snvtool doc run's score commands: "score" puts a score into the flow;
// "flow K ..." looks at and works on the K-th score of the flow.
#include "devtools/snvtool/DocNotation.h"

#include "services/Globals.h"
#include "assessment/AnswerChecks.h"
#include "assessment/NotationFlow.h"
#include "assessment/NotationServices.h"
#include "devtools/snvtool/DocGrading.h"
#include "devtools/snvtool/DocNoteActions.h"
#include "devtools/snvtool/EngraveScore.h"
#include "devtools/snvtool/Typefaces.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/Page.h"
#include "graph/AnalysisToken.h"
#include "graph/MusicNode.h"
#include "primitives/String.h"
#include "tests/support/document/DocumentTestAccess.h"

#include <cerrno>
#include <cstdlib>

namespace
{
void say(const prim::String& line)
{
  prim::console << line << "\n";
}

bool real(const juce::String& word, double& value)
{
  const std::string text = word.toStdString();
  // An empty word needs its own test: strtod would stop where it began, which is also the end of
  // the text, and the comparison below would accept it.
  if (text.empty())
    return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

bool index(const juce::String& word, prim::int64& value)
{
  const std::string text = word.toStdString();
  if (text.empty() || !word.containsOnly("0123456789"))
    return false;
  // strtoll reports a value out of range through errno but does not reset it on success, so it is
  // cleared first. 9223372036854775808, one above the largest 64-bit value, is refused this way.
  errno = 0;
  value = std::strtoll(text.c_str(), nullptr, 10);
  return errno == 0;
}

// An assessment type code, hexadecimal ("0x111") or decimal, up to 0xFFFF.
bool typeCode(const juce::String& word, prim::int64& value)
{
  const bool hex = word.startsWithIgnoreCase("0x");
  const juce::String digits = hex ? word.substring(2) : word;
  // Five digits are enough for 65535, the largest decimal code. They also let 0x10000 or 99999
  // through, which the comparison at the end refuses. The length limit keeps the conversions far
  // from overflow.
  if (digits.isEmpty() || digits.length() > 5 || !digits.containsOnly(hex ? "0123456789abcdefABCDEF" : "0123456789"))
    return false;
  value = hex ? digits.getHexValue64() : digits.getLargeIntValue();
  return value <= 0xFFFF;
}

// Each analysis token of the flow: its role and locks, then its three
// layers.
void printTokens(NotationFlow& score)
{
  prim::Array<graph::AnalysisToken*> tokens;
  // The tokens are collected in the order that gives the positions used by the override and answer
  // commands, so the number printed here can be typed there. Without a graph nothing is printed.
  if (score.graph != nullptr && score.graph->getTop() != nullptr)
    graph::MusicNode::collectAnalysisTokens(score.graph->getTop(), tokens);
  prim::int64 p = 0;
  for (graph::AnalysisToken* token : tokens)
  {
    prim::String line;
    line << "token " << p++ << " role " << token->role << " sonority-locked " << prim::int64(token->sonorityLocked)
         << " analysis-locked " << prim::int64(token->analysisLocked) << " independent "
         << prim::int64(token->independentStudentAnalysis);
    say(line);
    // The three layers are printed one below the other, so an override or an answer can be
    // compared with the automatic analysis of the same token.
    say(prim::String("  engine ") << TheoryLineEntryToString(token->automaticAnalysis, false));
    say(prim::String("  override ") << TheoryLineEntryToString(token->overrideAnalysis, false));
    say(prim::String("  student ") << TheoryLineEntryToString(token->studentAnalysis, false));
  }
}

// The K-th notation flow of the document's flow, or none.
NotationFlow* scoreAt(Document& document, prim::int64 k)
{
  Flow* flow = document.getFlow();
  if (flow == nullptr)
    return nullptr;
  // The counter goes down only at scores, because && evaluates k-- after the cast has succeeded.
  // In a flow of text, score, text, score, K = 1 passes the first score with k going from 1 to 0
  // and returns the object at index 3.
  for (prim::count i = 0; i < flow->getObjectCount(); ++i)
    if (auto* score = dynamic_cast<NotationFlow*>(flow->getObject(i)); score != nullptr && k-- == 0)
      return score;
  return nullptr;
}

prim::int64 scoreIndex(Document& document, const NotationFlow* wanted)
{
  // The reverse of scoreAt, built on it so that both count alike. A null pointer or a score
  // outside the flow matches nothing and gives -1.
  prim::int64 k = 0;
  while (NotationFlow* score = scoreAt(document, k))
  {
    if (score == wanted)
      return k;
    ++k;
  }
  return -1;
}

// The house-style keys the notation flow reads and writes.
void printHouse(const modern::House& house)
{
  // This list is a filter, not an order: lines come out as describe() gives them, and a key
  // missing here stays hidden. A new house key must be added here before the "house" command shows
  // it.
  static const juce::StringArray keys = {
      "SpaceHeight",         "systemDistance",        "systemTopPadding",      "musicSpacingAlgorithm",
      "lockSystems",         "showErrors",            "showWarnings",          "showRemarks",
      "showComments",        "showNHTLabels",         "showNHTColor",          "showChordMembers",
      "showInScoreGraphics", "showAbbreviationsAboveScore", "showAnalysisMarkup", "colorizeInScoreMarkup",
      "colorizeAnalysisMarkup", "errorColor",         "warningColor",          "remarkColor",
      "commentColor",        "nonHarmonicColor",      "nonHarmonicTextColor",  "sonorityNumberColor",
      "theoryColor",         "draggableColor",        "inStudentRole",         "theoryLineDisplayStyle",
      "assessmentType"};
  juce::StringArray lines;
  // A line is compared by the part before its first "=", so the value never takes part in the
  // match.
  lines.addLines(house.describe());
  for (const juce::String& line : lines)
    if (keys.contains(line.upToFirstOccurrenceOf("=", false, false)))
      say(line);
}

void printFlow(NotationFlow& score, prim::int64 k)
{
  prim::String line;
  // The cast to 16 bits keeps a negative type from being widened to eight hexadecimal digits. The
  // padding is a minimum of three digits: type 17 prints as 0x011, and a four-digit code keeps all
  // its digits.
  line << "flow " << k << " type 0x"
       << prim::String(juce::String::toHexString(int(prim::uint16(score.assessmentType))).paddedLeft('0', 3))
       << " analysis " << prim::int64(score.AnalysisType) << " style " << prim::int64(score.TheoryLineDisplayStyle)
       << " valid " << prim::int64(score.isTheoryLineDisplayStyleValid() ? 1 : 0) << " systems "
       << prim::int64(score.systems.size()) << " regions " << prim::int64(score.regions.size()) << " keep "
       << prim::int64(score.keepSystemWidths ? 1 : 0) << " counter " << score.counter << " selected "
       << prim::String(noteName(score, score.selectedNode)) << " dirty "
       << prim::int64(DocumentTestAccess::needsRefresh(score.getDocument()) ? 1 : 0);
  say(line);
}

bool addScore(Globals& globals, Document& document, const juce::StringArray& words)
{
  // False is returned only here, when the services or the flow are absent. Later failures return
  // true, because the command itself was recognised.
  NotationServices* services = NotationServices::of(globals);
  Flow* flow = document.getFlow();
  if (services == nullptr || flow == nullptr)
    return false;
  snvtool::Args args;
  // The words after "score" are passed on as an argument list, so the loader sees them as it would
  // see a command line.
  for (int i = 1; i < words.size(); ++i)
    args.push_back(words[i].toStdString());
  std::unique_ptr<menc::Music> music = snvtool::loadEngravingScore(args);
  if (music == nullptr)
    return true;
  // The typefaces are loaded with the first score.
  if (globals.typefaces.find(512) == nullptr)
  {
    // An empty argument list is given to resourcesOption, so the folder does not depend on the
    // words of the script. The shapes are rebuilt after the table is loaded, as they would
    // otherwise rest on the table as it was before.
    juce::File folder;
    snvtool::Args none;
    snvtool::resourcesOption(none, folder);
    snvtool::loadTable(globals.typefaces, folder);
    services->rebuildShapes();
  }
  // Scripts build their flows in order: the score goes behind the last
  // region, as the score chooser's insert at the cursor would put it there.
  if (PageGroup* group = document.getPageGroup())
    group->cursor = FlowGap(flow->getRegionCount(), false);
  // Taken before the insert for two uses: an unchanged count shows that no score was added, and
  // the old count is the index at which an object appended at the end is found.
  const prim::count before = flow->getObjectCount();
  document.addScoreAtCursor(std::move(music), true);
  if (flow->getObjectCount() == before)
    return true;
  auto* score = dynamic_cast<NotationFlow*>(flow->getObject(before));
  // Prints the number that later "flow K" commands take. It counts scores alone, so a first score
  // behind three text boxes is still score 0.
  say(prim::String("score ") << scoreIndex(document, score));
  return true;
}

// Works through one chain of conditions, in which a wrong word count or an unreadable number makes
// a branch fail and passes the words on. The helpers index, real and typeCode fill n and v inside
// the conditions, so a body uses them only after its own test has succeeded. For "reflow" the
// fourth word can only be "keep" by then, so the word count alone serves as the flag. A style
// above 0x7FFF is cut to that value before it is narrowed to 16 bits: 40000 becomes 32767.
bool runFlowCommand(NotationFlow& score, prim::int64 k, const juce::StringArray& words)
{
  const juce::String what = words[2];
  // The last word is looked at whatever the command is; the branches that accept "now" also check
  // the word count, so that it cannot stand in for a missing number. The caller has made sure that
  // there are at least two words.
  const bool now = words[words.size() - 1] == "now";
  double v = 0;
  prim::int64 n = 0;
  // "flow K" alone has no third word, and reading past the end of a StringArray gives an empty
  // string, so this case means the summary line.
  if (what.isEmpty())
    printFlow(score, k);
  else if (what == "widths" && words.size() == 3)
  {
    prim::String line("widths");
    for (float width : score.systemWidths)
      line << " " << prim::String(modern::shortestFloatText(width));
    say(line);
  }
  else if (what == "regions" && words.size() == 3)
  {
    for (prim::count i = 0; i < score.regions.size(); ++i)
    {
      // The offset belongs to NotationFlowRegion, while the list holds regions of the base type. A
      // region of another class prints 0, which keeps the columns in place.
      const auto* region = dynamic_cast<const NotationFlowRegion*>(score.regions[i]);
      prim::String line;
      line << "region " << prim::int64(i) << " page " << score.regions[i]->getPage() << " at "
           << score.regions[i]->getPosition().x << " " << score.regions[i]->getPosition().y << " size "
           << score.regions[i]->getSize().x << " " << score.regions[i]->getSize().y << " yOffset "
           << (region != nullptr ? region->yOffset : 0.0);
      say(line);
    }
  }
  else if (what == "system" && words.size() == 4 && index(words[3], n))
  {
    // The upper bound is enough, since index() accepts digits alone and never gives a negative
    // number. With two systems, 0 and 1 are valid.
    if (n >= score.systems.size())
    {
      say(prim::String("Error: no system ") << n);
      return true;
    }
    // A reference into the score's own list, good only while the systems are not laid out again;
    // nothing in this branch does that.
    const modern::System& system = score.systems[n];
    prim::String line("staves");
    for (double y : system.staffHeights)
      line << " " << y;
    // The staves part has one height per staff and the lines part one number per entry of
    // staffUsed; the words between them separate lists of varying length.
    line << " lines";
    for (prim::byte used : system.staffUsed)
      line << " " << prim::int64(used);
    line << " raise " << system.topSymbolsRaise << " box " << system.box.a.x << " " << system.box.a.y << " " << system.box.b.x << " " << system.box.b.y;
    say(line);
  }
  else if (what == "reflow" && (words.size() == 3 || (words.size() == 4 && words[3] == "keep")))
    say(prim::String("reflow ") << prim::int64(score.reflow(words.size() == 4) ? 1 : 0));
  else if (what == "analyze" && words.size() == 3)
    score.analyzeAndReflow();
  else if (what == "style" && (words.size() == 4 || (words.size() == 5 && now)) && index(words[3], n))
    score.setTheoryLineDisplayStyle(prim::int16(n > 0x7FFF ? 0x7FFF : n), now);
  else if (what == "spaceheight" && words.size() == 4 && real(words[3], v))
  {
    // The new height is set before the reflow that has to use it. The reflow gets the same true as
    // "reflow keep" passes.
    score.setSpaceHeight(v);
    score.reflow(true);
  }
  else if (what == "annotate" && (words.size() == 3 || (words.size() == 4 && now)))
    score.annotate(now);
  else if (what == "clear-markup" && words.size() == 3)
    say(prim::String("reflowed ") << prim::int64(score.clearGradingMarkup() ? 1 : 0));
  else if (what == "clear-highlights" && words.size() == 3)
    score.clearHighlights();
  else if (what == "display-flags" && words.size() == 3)
  {
    // The flags are applied first and read from the house afterwards, so the line shows their
    // effect. The command therefore changes the score's house and does not merely print it.
    score.applyAssessmentDisplayFlags();
    const modern::House& h = *score.house;
    prim::String line;
    line << "flags " << prim::int64(h.showAbbreviationsAboveScore) << " " << prim::int64(h.showInScoreGraphics) << " "
         << prim::int64(h.colorizeInScoreMarkup) << " " << prim::int64(h.showAnalysisMarkup) << " "
         << prim::int64(h.colorizeAnalysisMarkup);
    say(line);
  }
  else if (what == "incomplete" && words.size() == 3)
    say(prim::String("incomplete ") << prim::int64(score.isIncomplete() ? 1 : 0));
  else if (what == "select" && words.size() == 4 && words[3] == "none")
    score.setSelectedNode(nullptr);
  else if (what == "house" && words.size() == 3)
    printHouse(*score.house);
  else if (what == "assess" && words.size() == 4 && typeCode(words[3], n))
    score.setAssessmentType(int(n));
  else if (what == "points" && words.size() == 3)
  {
    // One number per slot in slot order, so the place in the line tells which slot a number
    // belongs to.
    prim::String line("points");
    for (int slot = 0; slot < PointDistribution::Slots; ++slot)
      line << " " << prim::String(snvtool::shortestNumber(score.pointDistribution.getPointsAndErrors(slot)).c_str());
    say(line);
  }
  else if (what == "tokens" && words.size() == 3)
    printTokens(score);
  else if (runGradingFlowCommand(score, words))
    return true;
  else
    return runNoteActionCommand(score, words);
  // Reached by the branches above that ran something themselves. The grading commands are tried
  // before the note actions, whose answer is returned as it is because they are the last to be
  // asked.
  return true;
}
} // namespace

bool runNotationCommand(Globals& globals, Document& document, const juce::StringArray& words)
{
  if (words[0] == "score")
    return addScore(globals, document, words);
  // Both listings name their score in the second word just as "flow" does, so the three commands
  // share the parsing and the lookup below.
  const bool listing = words[0] == "notes" || words[0] == "voices";
  if (words[0] != "flow" && !listing)
    return false;
  prim::int64 k = 0;
  // A missing or unreadable number makes the command unrecognised. A readable number without a
  // score is different: it prints an error and returns true, so that the caller does not take the
  // words for an unknown command.
  if (words.size() < 2 || !index(words[1], k))
    return false;
  NotationFlow* score = scoreAt(document, k);
  if (score == nullptr)
  {
    say(prim::String("Error: no score ") << k);
    return true;
  }
  return listing ? runNoteListing(*score, words) : runFlowCommand(*score, k, words);
}
