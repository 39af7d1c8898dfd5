/*
 * Lets a script type answers into the analysis tokens of a score, list its markup and grade it
 * alone. runGradingFlowCommand takes the words apart; override and answer go to setLayer, which
 * parses the text as the kind of symbol the score expects and stores it in one layer of the token.
 * A position is an index into the list tokensOf collects anew for each call, and printMarkup
 * numbers its lines by the same list.
 */
#include "devtools/snvtool/DocGrading.h"

#include "assessment/NotationFlow.h"
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/EngraveScore.h"
#include "graph/AnalysisToken.h"
#include "graph/MarkupToken.h"
#include "graph/MusicNode.h"
#include "primitives/String.h"
#include "theory/SymbolParsers.h"
#include "theory/SymbolText.h"

namespace
{
void say(const prim::String& line) { prim::console << line << "\n"; }

// A score without a graph or a top node gives an empty list, so that each position is then
// reported as missing.
prim::Array<graph::AnalysisToken*> tokensOf(NotationFlow& score)
{
  prim::Array<graph::AnalysisToken*> tokens;
  if (score.graph != nullptr && score.graph->getTop() != nullptr)
    graph::MusicNode::collectAnalysisTokens(score.graph->getTop(), tokens);
  return tokens;
}

// The kind of symbol the position takes: the assessment's answer kind, or
// the flow's analysis type before an assessment is set.
const char* symbolKind(const NotationFlow& score)
{
  // The kind sits in bits 4 to 7: 0x150 shifted right by 4 is 0x15, and its low four bits are 5,
  // an interval.
  if (score.assessmentType != 0)
    switch ((score.assessmentType >> 4) & 0xF)
    {
    case 1: return "roman";
    case 2: return "chord";
    case 3: return "chordtype";
    case 5: return "interval";
    case 6: return "pitch";
    case 7: return "pitchclass";
    case 8: return "degree";
    default: return "";
    }
  // These numbers are a separate set: 3 is an interval here but a chord type above, so the two
  // switches cannot be merged.
  switch (score.AnalysisType)
  {
  case 1: return "roman";
  case 2: return "chord";
  case 3: return "interval";
  case 5: return "pitch";
  case 6: return "degree";
  default: return "";
  }
}

bool position(const juce::String& word, prim::int64& value)
{
  // Nine digits at most, so the value never exceeds 999999999; signs and spaces are refused.
  if (word.isEmpty() || word.length() > 9 || !word.containsOnly("0123456789"))
    return false;
  value = word.getLargeIntValue();
  return true;
}

void setLayer(NotationFlow& score, prim::int64 p, const juce::String& text, bool student)
{
  auto tokens = tokensOf(score);
  if (p >= tokens.n())
  {
    say(prim::String("Error: no position ") << p);
    return;
  }
  // A reference into the score's own token, so the assignment at the end changes the score
  // directly.
  graph::AnalysisToken& token = *tokens[p];
  menc::TheoryLineEntry entry;
  prim::String message;
  // The layer selects the parse options, so one text can be judged differently for a student and
  // for an override.
  const int options = student ? menc::StudentLayerOptions : menc::OverrideLayerOptions;
  // Read as the theory line's editor reads what is typed: trimmed first.
  const prim::String typed = menc::SymbolParsers::trimmedText(prim::String(text));
  const int parsed = snvtool::parseEntryArgument(symbolKind(score), typed, options, score.getKey(), entry, message);
  if (parsed != 1)
  {
    // An override that does not parse is reported and the stored layer stays as it was; a
    // student's text is kept even then.
    if (!student)
    {
      say(prim::String("Error: '") << text << "' does not parse: " << message);
      return;
    }
    // What the token editor keeps of a student's text it cannot read.
    entry.clear();
    entry.setText(typed);
  }
  (student ? token.studentAnalysis : token.overrideAnalysis) = entry;
}

void printMarkup(NotationFlow& score)
{
  auto tokens = tokensOf(score);
  for (int i = 0; i < tokens.n(); ++i)
  {
    graph::MarkupTokenContainer* container = nullptr;
    // Tokens without a container are skipped but still counted, so the numbers printed can have
    // gaps and remain valid positions.
    if (!graph::findMarkupTokenContainer(tokens[i], container, graph::TokenLink, graph::Forward) ||
        container == nullptr)
      continue;
    prim::String line;
    line << "markup " << i << " index " << container->indexToDisplay << " valid";
    for (prim::int32 valid : container->validIndecies)
      line << " " << valid;
    line << " tokens";
    for (const graph::MarkupToken* marking : container->markupTokens)
      line << " " << int(marking->annotation.getCode()) << "/" << int(marking->annotation.getLevel()) << "/"
           << marking->analysisType;
    say(line);
  }
}
} // namespace

bool runGradingFlowCommand(NotationFlow& score, const juce::StringArray& words)
{
  const juce::String what = words[2];
  prim::int64 p = 0;
  if (what == "markup" && words.size() == 3)
    printMarkup(score);
  else if (what == "grade" && words.size() == 3)
  {
    // The flow graded alone into a report of its own; the document's
    // grading grades every flow into one.
    juce::XmlElement report("gradereport");
    // Created before grading because the loop below uses this child without testing for it, even
    // if grading adds nothing.
    report.createNewChildElement("assessments");
    double possible = 0, achieved = 0;
    score.GradeFlow(&report, possible, achieved);
    say(prim::String("graded possible ") << snvtool::shortestNumber(possible).c_str() << " achieved "
                                         << snvtool::shortestNumber(achieved).c_str());
    for (const juce::XmlElement* element : report.getChildByName("assessments")->getChildIterator())
      say(element->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()));
  }
  else if ((what == "override" || what == "answer") && words.size() >= 5 && position(words[3], p))
  {
    juce::StringArray text(words);
    // Drops the command's own four words: "flow 0 answer 3 V 7" leaves "V 7" for position 3.
    text.removeRange(0, 4);
    setLayer(score, p, text.joinIntoString(" "), what == "answer");
  }
  else
    return false;
  return true;
}
