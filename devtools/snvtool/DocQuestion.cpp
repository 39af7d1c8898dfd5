// snvtool doc run's multiple-choice commands: "question" puts a new question
// into the flow; "mc K ..." looks at and works on the K-th question.
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/DocQuestion.h"

#include "services/Globals.h"
#include "services/ResourcesFolder.h"
#include "assessment/MultipleChoiceFlow.h"
#include "assessment/NotationServices.h"
#include "devtools/snvtool/EngraveScore.h"
#include "devtools/snvtool/Typefaces.h"
#include "document/AssessmentServices.h"
#include "document/Document.h"
#include "document/Event.h"
#include "document/Flow.h"
#include "document/Page.h"
#include "primitives/String.h"
#include "tests/support/document/DocumentTestAccess.h"
#include "tests/support/document/HeadlessWindow.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
void say(const juce::String& line)
{
  prim::console << line + "\n";
}

// Real values in this file's output pass through here, so fields, sizes, box corners and grade
// totals share one spelling.
std::string number(double value)
{
  return snvtool::shortestNumber(value);
}

// Quotes inside the text are not escaped: a"b prints as "a"b".
juce::String quoted(const juce::String& text)
{
  return "\"" + text + "\"";
}

bool index(const juce::String& word, prim::int64& value)
{
  // Eighteen nines is below the largest signed 64-bit value, so the conversion cannot overflow.
  // Digits alone are allowed, so a sign is refused and an accepted value is never negative. On
  // failure the caller's value stays as it was.
  if (word.isEmpty() || word.length() > 18 || !word.containsOnly("0123456789"))
    return false;
  value = word.getLargeIntValue();
  return true;
}

bool flag(const juce::String& word, bool& value)
{
  // The value is written even when the word is refused; anything but "on" leaves it false, so
  // callers test the result before using it.
  value = word == "on";
  return word == "on" || word == "off";
}

// The words from the first on, one space apart, without outer quotes.
juce::String textOf(const juce::StringArray& words, int first, int end)
{
  // The words were split at spaces without regard to quotes, so a quoted text arrives in pieces
  // and is rebuilt here. The range excludes end, and first equal to end gives an empty text.
  juce::StringArray rest;
  for (int i = first; i < end; ++i)
    rest.add(words[i]);
  juce::String text = rest.joinIntoString(" ");
  // The length test keeps a lone quote, which both starts and ends with one, from being stripped.
  // The pieces "Paris and is" join to ten characters, and the inner eight, Paris is, remain.
  if (text.length() >= 2 && text.startsWithChar('"') && text.endsWithChar('"'))
    text = text.substring(1, text.length() - 1);
  return text;
}

// The K-th question of the document's flow, or none.
MultipleChoiceFlow* questionAt(Document& document, prim::int64 k)
{
  Flow* flow = document.getFlow();
  // The countdown of k sits last in the condition, so objects of other kinds do not use up a
  // number. With text, question, score, question and k = 1, the first question lowers k to 0 and
  // the object at index 3 is returned. A null flow ends the loop at once.
  for (prim::count i = 0; flow != nullptr && i < flow->getObjectCount(); ++i)
    if (auto* question = dynamic_cast<MultipleChoiceFlow*>(flow->getObject(i)); question != nullptr && k-- == 0)
      return question;
  return nullptr;
}

prim::int64 questionIndex(Document& document, const MultipleChoiceFlow* wanted)
{
  // The inverse of questionAt, found by asking it for question 0, 1, 2 and so on until it runs
  // out. A null wanted matches nothing and gives -1.
  for (prim::int64 k = 0; MultipleChoiceFlow* question = questionAt(document, k); ++k)
    if (question == wanted)
      return k;
  return -1;
}

void printQuestion(Document& document, MultipleChoiceFlow& q)
{
  // Regions and choice boxes are read below, so the layout has to catch up with earlier edits such
  // as an added choice.
  document.getFlow()->layout();
  // A question split over several regions reports the size of its first one; one without regions
  // prints a default vector.
  const prim::planar::Vector size = q.regions.size() > 0 ? q.regions[0]->getSize() : prim::planar::Vector();
  std::string line = "question " + quoted(q.text.juceString()).toStdString() + " points " + number(q.points) +
                     " score " + number(q.score) + " graded " + (q.isGraded ? "1" : "0") + " multi " +
                     (q.multiSelection ? "1" : "0") + " columns " + std::to_string(q.numColumns) + " indent " +
                     number(q.itemIndent) + " region " + number(size.x) + " " + number(size.y);
  prim::console << line.c_str() << "\n";
  for (int i = 0; i < q.items.size(); ++i)
  {
    const MultipleChoiceFlow::Choice& c = *q.items.getUnchecked(i);
    line = "choice " + std::to_string(i) + " " + quoted(c.text.juceString()).toStdString() + " correct " +
           (c.isCorrect ? "1" : "0") + " selected " + (c.isSelected ? "1" : "0") + " box";
    // The corners are in the question's own coordinates, not relative to the region that shows the
    // choice; clickChoice makes that conversion.
    for (double v : {c.labelBox.a.x, c.labelBox.a.y, c.labelBox.b.x, c.labelBox.b.y})
      line += " " + number(v);
    line += " text " + number(c.textPosition.x) + " " + number(c.textPosition.y);
    prim::console << line.c_str() << "\n";
  }
}

// A press and a release at the centre of the choice's box, as the window
// would deliver them.
void clickChoice(Document& document, MultipleChoiceFlow& q, MultipleChoiceFlow::Choice& choice)
{
  // The box must be current before a pixel is derived from it. If there is no region, page group
  // or event stack, the click is dropped without any output.
  document.getFlow()->layout();
  PageGroup* group = document.getPageGroup();
  EventStack* stack = document.getEventStack();
  if (q.regions.size() == 0 || group == nullptr || stack == nullptr)
    return;
  const prim::planar::Box& box = choice.labelBox;
  const prim::planar::Vector centre((box.a.x + box.b.x) / 2, (box.a.y + box.b.y) / 2);
  // A question taller than a page shows the choice in one of its regions.
  const MultipleChoiceFlowRegion* region = q.findRegionHolding(box.a.y);
  if (region == nullptr)
    return;
  const Page* page = group->getPage(region->getPage());
  if (page == nullptr)
    return;
  // Boxes are measured in the question, while a region shows a slice of it that begins at its
  // bottom value. With a region at y 3 and bottom 10, a centre at y 12 lands at y 5 on the page.
  const prim::planar::IntVector pixel =
      group->toPixelPosition(*page, region->getPosition() + centre - prim::planar::Vector(0, region->bottom));
  stack->dispatch(InputEvent(pixel, InputEvent::MouseDown, InputEvent::LeftButton));
  // No button is held at the release. It is built apart from the press, so the press position has
  // to be filled in by hand.
  InputEvent release(pixel, InputEvent::MouseUp, 0);
  release.mouseDownPosition = pixel;
  stack->dispatch(release);
}

bool runMcCommand(Document& document, MultipleChoiceFlow& q, const juce::StringArray& words)
{
  // StringArray gives an empty string for an index past its end, so a bare "mc K" takes the
  // printing branch. The other branches test their arguments in their conditions, and malformed
  // ones fall through to the final false.
  const juce::String what = words[2];
  const int n = words.size();
  prim::int64 c = 0;
  double v = 0;
  bool on = false;
  if (what.isEmpty())
    printQuestion(document, q);
  else if (what == "choice")
  {
    // The words are taken apart from the back. In "mc 0 choice Paris is nice correct explain
    // Capital city", explain is word 7, so words 8 and 9 form the explanation; "correct" at word 6
    // moves end to 6, and words 3 to 5 remain as the text.
    int end = n;
    bool correct = false;
    juce::String explanation;
    // The search is case-sensitive and starts behind "choice". The first bare "explain" ends the
    // choice, so the text cannot contain it as a separate word.
    const int explain = words.indexOf("explain", false, 3);
    if (explain >= 0)
    {
      explanation = textOf(words, explain + 1, n);
      end = explain;
    }
    // One "correct" directly before the end counts as the flag; an earlier one stays part of the
    // text. "mc 0 choice correct" therefore adds a correct choice with an empty text.
    if (end > 3 && words[end - 1] == "correct")
    {
      correct = true;
      --end;
    }
    q.addChoice(textOf(words, 3, end), correct, explanation, false);
  }
  else if (what == "explain" && n >= 4 && index(words[3], c) && q.getChoice(c) != nullptr)
    q.getChoice(c)->explanation = textOf(words, 4, n);
  else if (what == "correct" && n == 5 && index(words[3], c) && q.getChoice(c) != nullptr && flag(words[4], on))
    q.getChoice(c)->isCorrect = on;
  else if (what == "multi" && n == 4 && flag(words[3], on))
    q.multiSelection = on;
  else if (what == "columns" && n == 4 && index(words[3], c))
    q.numColumns = prim::int32(std::min<prim::int64>(c, 0x7FFFFFFF));
  else if (what == "points" && n == 4 && snvtool::realArgument(words[3], v))
    q.points = v;
  else if (what == "bullet" && n == 4)
  {
    const juce::String style = words[3];
    // At most eight hex digits fit the 32 bits. They pass through an unsigned value so that the
    // bit pattern survives: 0xFFFFFFFF is stored as -1, whereas a decimal style is capped at
    // 0x7FFFFFFF.
    if (style.startsWithIgnoreCase("0x") && style.length() > 2 && style.length() <= 10 &&
        style.substring(2).containsOnly("0123456789abcdefABCDEF"))
      q.styling.bulletStyle = prim::int32(prim::uint32(style.substring(2).getHexValue64()));
    else if (index(style, c))
      q.styling.bulletStyle = prim::int32(std::min<prim::int64>(c, 0x7FFFFFFF));
    else
      return false;
  }
  else if (what == "click" && n == 4 && index(words[3], c))
  {
    // A choice that does not exist is reported and the script goes on, unlike "explain" and
    // "correct", which return false for it.
    if (MultipleChoiceFlow::Choice* choice = q.getChoice(c))
      clickChoice(document, q, *choice);
    else
      say("Error: no choice " + words[3]);
  }
  else if (what == "feedback" && n == 3)
  {
    auto* window = dynamic_cast<HeadlessWindow*>(document.getWindow());
    if (window == nullptr || window->showTipCalls == 0)
      say("tip none");
    else
      say("tip " + juce::String(window->tipKind) + " " + quoted(window->tipText));
  }
  else if (what == "status" && n == 3)
    say(juce::String("hasAssessment ") + (q.hasAssessment() ? "1" : "0") + " incomplete " +
        (q.isIncomplete() ? "1" : "0"));
  else if (what == "grade" && n == 3)
  {
    juce::XmlElement report("gradereport");
    // The child is created before grading, and the loop below reads the assessment elements from
    // it without a null test.
    report.createNewChildElement("assessments");
    double possible = 0, achieved = 0;
    q.GradeFlow(&report, possible, achieved);
    prim::console << ("graded possible " + number(possible) + " achieved " + number(achieved)).c_str() << "\n";
    for (const juce::XmlElement* element : report.getChildByName("assessments")->getChildIterator())
      say(element->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()));
  }
  else
    return false;
  return true;
}
} // namespace

bool runQuestionCommand(Globals& globals, Document& document, const juce::StringArray& words)
{
  if (words[0] == "incremental" && words.size() == 2)
  {
    bool on = false;
    if (!flag(words[1], on))
      return false;
    DocumentTestAccess::setIncrementalGrading(document, on);
    return true;
  }
  if (words[0] == "question" && words.size() == 1)
  {
    // The flow is dereferenced below, so a missing one has to be refused here.
    if (globals.assessments == nullptr || document.getFlow() == nullptr)
      return false;
    // Questions measure their texts with the application's typefaces.
    if (globals.typefaces.typefaces.n() == 0)
    {
      // The table is filled once, when it is still empty, and later questions reuse it. The shapes
      // are rebuilt last, after the typefaces and code points are in place.
      snvtool::loadTable(globals.typefaces, findResourcesFolder());
      globals.collectCodePoints();
      if (NotationServices* services = NotationServices::of(globals))
        services->rebuildShapes();
    }
    // Behind the last region, as the insert-question command at the cursor
    // would put it there.
    Flow* flow = document.getFlow();
    // With three regions the cursor goes to gap 3, behind the last one.
    if (PageGroup* group = document.getPageGroup())
      group->cursor = FlowGap(flow->getRegionCount(), false);
    // The count tells whether the insertion happened, and it is also the index of the appended
    // object: with four objects before, the new one is object 4.
    const prim::count before = flow->getObjectCount();
    document.addMultipleChoiceAtCursor(true);
    if (flow->getObjectCount() == before)
      return false;
    FlowObject* question = flow->getObject(before);
    // The printed number counts questions, not flow objects, so it can be passed straight to "mc".
    // Behind a text and a score, the first question is object 2 but question 0.
    say("question " + juce::String(questionIndex(document, dynamic_cast<MultipleChoiceFlow*>(question))));
    return true;
  }
  if (words[0] != "mc")
    return false;
  prim::int64 k = 0;
  if (words.size() < 2 || !index(words[1], k))
    return false;
  MultipleChoiceFlow* question = questionAt(document, k);
  // Well-formed words for a question that is not there still count as handled, so the script
  // continues after the error line.
  if (question == nullptr)
  {
    say("Error: no question " + words[1]);
    return true;
  }
  return runMcCommand(document, *question, words);
}
