/*
 * Grading runs from GradeDocument, which has the flow objects add to a fresh XML report and two
 * running totals, then turns the totals into the summary's texts. The report moves into the
 * metadata before the text answers are added, so from there on it is reached through a plain
 * pointer. Saving follows these changes and queueing follows saving, so a saved file already holds
 * the new report. The smaller functions carry the rules for rounding, letters and XML characters
 * and keep no state between calls.
 */
#include "document/Grading.h"

#include "services/Globals.h"
#include "document/AssessmentServices.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/FlowObject.h"
#include "document/ShellServices.h"
#include "document/TextBox.h"
#include "primitives/String.h"

#include <cmath>
#include <cstdio>

namespace
{
juce::Time gradingTime(const Globals& globals)
{
  // A clock set in the Globals takes precedence over the system's, so the report date follows it.
  return juce::Time(globals.localClock ? globals.localClock() : juce::Time::currentTimeMillis());
}
} // namespace

juce::String gradeReportDateText(juce::Time time)
{
  // The last flag turns the 24-hour clock off, which gives the am/pm form.
  return time.toString(true, true, true, false);
}

std::unique_ptr<juce::XmlElement> createGradeReport(juce::Time now)
{
  auto report = std::make_unique<juce::XmlElement>("gradereport");
  juce::XmlElement* summary = report->createNewChildElement("summary");
  summary->createNewChildElement("date")->addTextElement(gradeReportDateText(now));
  report->createNewChildElement("assessments");
  return report;
}

juce::String formatGradePoints(float points)
{
  // The sign is taken off before rounding, which sends halves away from zero on both sides: -2.125
  // gives 213 and ends as "-2.13". NaN and infinity survive this arithmetic and are caught by the
  // next test.
  const double scaled = std::floor(std::fabs(double(points)) * 100.0 + 0.5);
  if (!std::isfinite(scaled))
    return "0.00";
  // The hundredths as whole digits, the point put in before the last two.
  char digits[400];
  // At least three digits leave one before the point: 0.07 gives "007" and so "0.07", 7.5 gives
  // "750" and so "7.50". The largest float times 100 has 41 digits, which the buffer holds.
  std::snprintf(digits, sizeof digits, "%03.0f", scaled);
  const juce::String text(digits);
  const int n = text.length();
  return (points < 0 ? "-" : "") + text.substring(0, n - 2) + "." + text.substring(n - 2);
}

juce::int64 gradePercent(double pointsPossible, double pointsAchieved)
{
  // The share in full precision: in 32 bits the error of the division (and
  // of totals such as 17.9 narrowed to 32 bits) outweighs the allowance for
  // an exact half, and 179 of 200 came out 89 instead of 90.
  const double share = pointsAchieved / pointsPossible;
  // Adding 0.5 before the floor rounds to the nearest whole: 7.5 of 12 points is 62.5, which
  // becomes 63. Zero points possible divides to infinity or NaN, which the check below turns into
  // 0.
  const double percent = std::floor(share * 100.0 + 1.5e-8 + 0.5);
  // Shares that are no number, or too large for a count, come from totals
  // the report cannot mean.
  if (!std::isfinite(percent) || std::fabs(percent) > 1e15)
    return 0;
  return juce::int64(percent);
}

juce::String letterGradeName(int index)
{
  static const char* const names[] = {"Weight", "A+", "A", "A-", "B+", "B", "B-", "C+",
                                      "C",      "C-", "D+", "D", "D-", "F"};
  return index >= 0 && index <= 13 ? juce::String(names[index]) : juce::String();
}

juce::String letterGrade(const GradeDistribution& distribution, double percent)
{
  // The bounds must fall from index 1 to 12, since the first one reached wins. Index 0 is the
  // "Weight" entry and takes no part. A NaN percentage reaches no bound and ends as "F".
  for (int i = 1; i <= 12; ++i)
    if (percent >= distribution[i])
      return letterGradeName(i);
  return letterGradeName(13);
}

void writeGradeSummary(juce::XmlElement& report, const GradeDistribution& distribution, double pointsPossible,
                       double pointsAchieved)
{
  juce::XmlElement* summary = report.getChildByName("summary");
  if (summary == nullptr)
    summary = report.createNewChildElement("summary");
  // A new "grade" is appended without a look for an old one, so a second call on the same report
  // would leave two.
  juce::XmlElement* grade = summary->createNewChildElement("grade");
  grade->setAttribute("points-possible", formatGradePoints(float(pointsPossible)));
  grade->setAttribute("points-achieved", formatGradePoints(float(pointsAchieved)));
  // The percentage comes from the full totals, not from the two-decimal texts above. The letter is
  // then judged by the rounded value: 62.5 counts as 63 and reaches a bound of 63.
  const juce::int64 percent = gradePercent(pointsPossible, pointsAchieved);
  grade->setAttribute("percent-correct", juce::String(percent));
  grade->addTextElement(letterGrade(distribution, double(percent)));
}

namespace
{
// The text without the characters XML cannot carry, even as references:
// the control characters but tab, line feed and carriage return. A vertical
// tab or form feed, which word processors paste for a line or page break,
// becomes a line feed; the others go. A report holding one was refused by
// the course server at every submission and never reached the teacher.
juce::String xmlCharacters(const juce::String& text)
{
  auto forbidden = [](juce::juce_wchar c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF;
  };
  // A first pass looks for a forbidden character, so that ordinary text is returned without being
  // rebuilt.
  auto p = text.getCharPointer();
  while (!p.isEmpty() && !forbidden(*p))
    ++p;
  if (p.isEmpty())
    return text;
  juce::String kept;
  // Vertical tab and form feed also count as forbidden, so they are tested first; in the other
  // order they would be dropped and the words around them joined.
  for (p = text.getCharPointer(); !p.isEmpty(); ++p)
    if (*p == '\v' || *p == '\f')
      kept += '\n';
    else if (!forbidden(*p))
      kept += juce::String::charToString(*p);
  return kept;
}

void keepXmlCharacters(juce::XmlElement& element)
{
  // A text element has neither attributes nor children, so the recursion ends here.
  if (element.isTextElement())
  {
    element.setText(xmlCharacters(element.getText()));
    return;
  }
  // Setting an attribute that exists replaces its value in place, so the count and the indices
  // hold during the loop.
  for (int i = 0; i < element.getNumAttributes(); ++i)
    element.setAttribute(element.getAttributeName(i), xmlCharacters(element.getAttributeValue(i)));
  for (juce::XmlElement* child : element.getChildIterator())
    keepXmlCharacters(*child);
}
} // namespace

void attachGradeReport(juce::XmlElement& metadata, std::unique_ptr<juce::XmlElement> report)
{
  if (report == nullptr)
    return;
  keepXmlCharacters(*report);
  // Ownership passes to the metadata by release. The replaced report is deleted, so pointers into
  // it must not be kept across this call.
  if (juce::XmlElement* old = metadata.getChildByName("gradereport"))
    metadata.replaceChildElement(old, report.release());
  else
    metadata.addChildElement(report.release());
}

juce::XmlElement* clearTextInputs(juce::XmlElement& report)
{
  juce::XmlElement* summary = report.getChildByName("summary");
  // The search starts again after each removal, because the removed element is deleted and cannot
  // lead to its next sibling.
  if (summary != nullptr)
    while (juce::XmlElement* inputs = summary->getChildByName("textinputs"))
      summary->removeChildElement(inputs, true);
  return summary;
}

void addTextInput(juce::XmlElement& summary, const juce::String& id, const juce::String& text)
{
  juce::XmlElement* inputs = summary.getChildByName("textinputs");
  if (inputs == nullptr)
    inputs = summary.createNewChildElement("textinputs");
  juce::XmlElement* input = inputs->createNewChildElement("textinput");
  input->setAttribute("id", id);
  input->addTextElement(text);
}

bool GradeDocument(Document& document)
{
  Globals& globals = document.getGlobals();
  globals.writeLog("grading", "grading document...");
  if (FlowObject* selected = document.getSelectedFlowObject())
    selected->hideEditor();
  juce::XmlElement* metadata = document.getAssignmentMetadata();
  // Local metadata is a fallback for a document without assignment metadata. The flag is needed
  // again after the save, where it ends the work before queueing.
  const bool local = metadata == nullptr && document.isLocalAssignment();
  if (local)
    metadata = document.getLocalAssignmentMetadata();
  if (metadata == nullptr)
  {
    prim::console << "GradeDocument: Shouldn't happen: document does not contain assignment metadata!\n";
    return false;
  }

  double pointsPossible = 0.0, pointsAchieved = 0.0;
  std::unique_ptr<juce::XmlElement> report = createGradeReport(gradingTime(globals));
  const bool show = document.canShowGrade();
  AssessmentServices* services = globals.assessments;
  Flow* flow = document.getFlow();
  // Without a flow the count is 0, which keeps both loops below from using the null pointer.
  const prim::count objects = flow != nullptr ? flow->getObjectCount() : 0;
  for (prim::count i = 0; i < objects; ++i)
  {
    FlowObject& object = *flow->getObject(i);
    if (!object.hasAssessment())
      continue;
    // For a score whose grade is not shown, the withheld style is prepared before GradeFlow and
    // put to use after it. The reflow comes last, so that it works on the graded object.
    const bool score = services != nullptr && services->isScore(object);
    if (score && !show)
      services->prepareWithheldHouseStyle(object);
    object.GradeFlow(report.get(), pointsPossible, pointsAchieved);
    if (score)
    {
      if (!show)
        services->useWithheldHouseStyle(object);
      services->reflow(object, true);
    }
  }
  // Leaving before the report is attached keeps the metadata's previous report. It also keeps a
  // division by zero out of the summary.
  if (pointsPossible == 0.0)
  {
    prim::console << "GradeDocument: Shouldn't happen: grading a document with 0 points-possible!\n";
    return false;
  }

  writeGradeSummary(*report, document.getGradeDistribution(), pointsPossible, pointsAchieved);
  // The move below empties the unique_ptr but not the element, so this pointer stays good while
  // the metadata owns the report.
  juce::XmlElement* graded = report.get();
  attachGradeReport(*metadata, std::move(report));
  if (juce::XmlElement* summary = clearTextInputs(*graded))
    for (prim::count i = 0; i < objects; ++i)
      if (auto* box = dynamic_cast<TextBox*>(flow->getObject(i)); box != nullptr && box->isStudentEditable())
        addTextInput(*summary, box->getStudentEditId(), box->getPlainText());
  globals.writeLog("grading", pointsAchieved == 0.0 ? "  graded successfully (0 points achieved!)"
                                                    : "  graded successfully");

  // Only state 1 advances to 2; a document in another state keeps it, and its timer is not touched
  // here.
  if (document.countingState == 1)
  {
    if (document.assignmentTimer != nullptr)
      document.assignmentTimer->stopTimer();
    document.countingState = 2;
  }
  if (WindowHost* window = document.getWindow())
    window->updateGradeControls();
  document.setChanged();
  document.refresh(true);

  // A practice document skips this save but still goes on to the queueing below unless it is
  // local.
  if (!document.isPractice())
  {
    juce::String path = document.getFileName();
    document.save(path, false);
  }
  // A local assignment has no course to send its report to.
  if (local)
    return true;
  // A relative name is resolved against the working directory; an absolute one is taken as it is.
  const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(document.getFileName());
  if (document.shouldUploadFile())
  {
    juce::MemoryBlock copy;
    juce::String path = document.getFileName();
    // The flag must surround just this save into memory; left on, it would also affect later
    // saves.
    document.setSavingForUpload(true);
    document.save(path, false, &copy);
    document.setSavingForUpload(false);
    globals.queueGradeReport(*metadata, file, &copy);
  }
  else
    globals.queueGradeReport(*metadata, file, nullptr);
  return globals.submitQueuedGradeReports(true, true, true, &document);
}
