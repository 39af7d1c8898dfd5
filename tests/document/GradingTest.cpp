// Grading a document into its grade report, the report's texts and HTML
// page, and the diagnostic report.
#include "document/AssessmentServices.h"
#include "document/Flow.h"
#include "document/FlowBreaks.h"
#include "document/GradeReportTexts.h"
#include "document/Grading.h"
#include "document/TextBox.h"
#include "primitives/TemporaryFolder.h"
#include "services/Links.h"
#include "tests/document/DocumentFixture.h"

#include <cmath>
#include <limits>

namespace
{
// juce::parseXML returns null for text that is not well formed. Callers dereference the result at
// once, so the literals passed here have to parse.
std::unique_ptr<juce::XmlElement> xml(const char* text)
{
  return juce::parseXML(juce::String::fromUTF8(text));
}

// A graded flow object: adds its points and appends an assessment of its
// type holding one sonority with the deductions.
class GradedDouble : public FlowObject
{
public:
  // The default type 273 is the one that SectionNames expects to read as Roman Analysis.
  GradedDouble(Document& document, double possible, double achieved, juce::String type = "273")
      : FlowObject(document), possible(possible), achieved(achieved), type(std::move(type))
  {
  }
  void makeRegions(prim::planar::Vector, prim::planar::Vector) override {}
  bool hasAssessment() override { return true; }
  // Points are added to the running totals and not assigned, so several objects in one flow sum
  // up. The report must already hold an "assessments" child, because the section is created inside
  // it without a check.
  void GradeFlow(juce::XmlElement* report, double& pointsPossible, double& pointsAchieved) override
  {
    pointsPossible += possible;
    pointsAchieved += achieved;
    juce::XmlElement* section = report->getChildByName("assessments")->createNewChildElement("assessment");
    section->setAttribute("type", type);
    if (trace != nullptr)
      trace->add("grade");
  }
  double possible, achieved;
  juce::String type;
  // Not owned. When set to the list that RecordingAssessments writes to, "grade" lands between the
  // service calls, which makes their order relative to the grading visible.
  juce::StringArray* trace = nullptr;
};

// Scores are the graded doubles; the calls of the house-style switch are
// recorded in order.
class RecordingAssessments : public AssessmentServices
{
public:
  // The cast yields null for other flow objects, so page breaks, spacers and text boxes do not
  // count as scores.
  bool isScore(const FlowObject& object) const override { return dynamic_cast<const GradedDouble*>(&object); }
  void refreshAndReanalyze(FlowObject&) override {}
  void analyzeAndReflow(FlowObject&) override {}
  void reflow(FlowObject&, bool force) override { calls.add(force ? "reflow force" : "reflow"); }
  void refreshMarkupTokens(FlowObject&) override {}
  void analyze(FlowObject&) override {}
  void randomizeKey(FlowObject&) override {}
  bool isTransposingAssignment(const FlowObject&) const override { return false; }
  // These numbers come back as names in the diagnostic report: analysis type 1 as Roman and
  // assessment type 0x113 as Figured Bass. Fields not set here keep their defaults, which that
  // report prints as 0.
  ScoreFacts getScoreFacts(const FlowObject&) const override
  {
    ScoreFacts facts;
    facts.analysisType = 1;
    facts.theoryLineDisplayStyle = 10;
    facts.assessmentType = 0x113;
    facts.randomWidth = 3;
    return facts;
  }
  void useNewHouseStyle(FlowObject&) override {}
  void prepareWithheldHouseStyle(FlowObject&) override { calls.add("prepare"); }
  void useWithheldHouseStyle(FlowObject&) override { calls.add("withhold"); }
  void clearClickThroughs(FlowObject&) override {}
  FlowObject* makeScore(Document&) override { return nullptr; }
  FlowObject* makeQuestion(Document&) override { return nullptr; }
  FlowObject* makeFlowObject(const juce::String&, Document&) override { return nullptr; }

  juce::StringArray calls;
};

// Metadata of a gradable assignment that does not ask for the file itself: with uploadfiletoserver
// at 0, grading queues the metadata with an empty filename beside it.
const char* const assignment = "<filemetadata type=\"course-assignment\"><course><uuid>c</uuid></course>"
                               "<assignment><uuid>a</uuid><title>Chorale</title>"
                               "<uploadfiletoserver>0</uploadfiletoserver></assignment></filemetadata>";

class GradingTest : public DocumentTest
{
protected:
  GradingTest()
  {
    globals.supportDirectory = juce::File(support.path());
    // The width is the length of a prefix in front of each logged line. Cutting it off leaves
    // texts that start with " [grading]", which can be compared without that prefix.
    globals.log.setListener([this](const juce::String& line, int width) { logged.add(line.substring(width)); });
  }

  // A document of the folder with the metadata and graded objects.
  Document& assignmentDocument(const char* metadata = assignment)
  {
    // The path is set but nothing is written to it, so a file found there later was saved by the
    // grading. Passing null leaves the document without assignment metadata.
    Document& document = makeDocument();
    document.setFilePath(juce::String(folder.path()) + "/work.snv");
    if (metadata != nullptr)
      DocumentTestAccess::setMetadata(document, xml(metadata));
    return document;
  }
  // The flow takes the object over; the tests do not delete what they add.
  static void add(Document& document, FlowObject* object) { document.getFlow()->addObject(object); }
  // Builds a text box that counts as a student's answer. The id given here becomes the id of the
  // "textinput" element in the report, and the text becomes its content, even when it is empty.
  static TextBox* answerBox(Document& document, const char* id, const char* text)
  {
    auto* box = new TextBox(document, text, makeDefaultTextStyle());
    box->studentCanEdit = true;
    box->studentEditID = id;
    add(document, box);
    return box;
  }
  bool grade(Document& document)
  {
    // Googletest allows one stdout capture at a time, so a test must not have its own capture open
    // when it calls this. The output goes to printed, which holds the text of the latest grading.
    testing::internal::CaptureStdout();
    const bool result = GradeDocument(document);
    printed = testing::internal::GetCapturedStdout();
    return result;
  }
  // Null becomes the word "none", so a document without metadata can be compared before and after
  // grading like any other.
  static juce::String text(const juce::XmlElement* element)
  {
    return element != nullptr ? element->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader())
                               : juce::String("none");
  }

  prim::TemporaryFolder support, folder;
  // Collects lines over the whole test, across several gradings, while printed is replaced at each
  // call of grade.
  juce::StringArray logged;
  std::string printed;
};

TEST(GradeSummary, LetterGrades)
{
  const GradeDistribution standard;
  // The percentage is compared as it stands, without rounding: 62.9 stays D- although 63 would be
  // a D. Values above the scale take the best letter, and negative ones or a NaN fall through to
  // F.
  const std::pair<double, const char*> cases[] = {{97, "A+"}, {96, "A"},  {93, "A"},   {90, "A-"},
                                                   {60, "D-"}, {59, "F"},  {104, "A+"}, {-5, "F"},
                                                   {62.9, "D-"}, {std::nan(""), "F"}};
  for (const auto& [percent, letter] : cases)
    EXPECT_EQ(letterGrade(standard, percent), letter) << percent;

  // Any distribution gives a letter: bounds that are no number are never
  // met, and descending ones give the first bound reached.
  GradeDistribution odd;
  // Index 0 is skipped because it is named "Weight" and is no letter. The odd indices get 10, 30,
  // 50 and so on, the even ones NaN.
  for (int i = 1; i < GradeDistribution::size; ++i)
    odd[i] = i % 2 == 0 ? std::nan("") : double(i * 10);
  // 15 reaches the bound 10 at index 1, which is A+, and the search stops there. 5 reaches none of
  // the bounds and ends at F.
  EXPECT_EQ(letterGrade(odd, 15), "A+");
  EXPECT_EQ(letterGrade(odd, 5), "F");

  // Indices 1 to 13 name the letters from best to worst; an index outside 0 to 13 gives an empty
  // name instead of reading past the table.
  const std::pair<int, const char*> names[] = {{0, "Weight"}, {1, "A+"}, {12, "D-"}, {13, "F"}, {-1, ""}, {14, ""}};
  for (const auto& [index, name] : names)
    EXPECT_EQ(letterGradeName(index), name) << index;
}

TEST(GradeSummary, TotalsPercentageAndLetter)
{
  struct Case
  {
    float possible, achieved;
    const char* grade;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float huge = std::numeric_limits<float>::max();
  // 7.5 of 12 is 62.5, which becomes 63 before the letter is looked up, hence D and not D-. Points
  // round half away from zero, so -0.125 is written as -0.13. A NaN total is written as 0.00, and
  // a quotient too large for a percentage, as in the last case, gives 0. A negative total is still
  // divided: 1 / -2 is -50.
  const Case cases[] = {
      {12, 7.5f, "<grade points-possible=\"12.00\" points-achieved=\"7.50\" percent-correct=\"63\">D</grade>"},
      {3, 2, "<grade points-possible=\"3.00\" points-achieved=\"2.00\" percent-correct=\"67\">D+</grade>"},
      {8, 1, "<grade points-possible=\"8.00\" points-achieved=\"1.00\" percent-correct=\"13\">F</grade>"},
      {8, 0, "<grade points-possible=\"8.00\" points-achieved=\"0.00\" percent-correct=\"0\">F</grade>"},
      {4, -0.125f, "<grade points-possible=\"4.00\" points-achieved=\"-0.13\" percent-correct=\"-3\">F</grade>"},
      {nan, 1, "<grade points-possible=\"0.00\" points-achieved=\"1.00\" percent-correct=\"0\">F</grade>"},
      {-2, 1, "<grade points-possible=\"-2.00\" points-achieved=\"1.00\" percent-correct=\"-50\">F</grade>"},
      {1e-30f, huge, "<grade points-possible=\"0.00\" points-achieved=\"34028234663852885981170418348451692544"
                     "0.00\" percent-correct=\"0\">F</grade>"}};
  for (const Case& c : cases)
  {
    // The report starts without a "summary", so writeGradeSummary has to create one. The grade is
    // then its first child.
    juce::XmlElement report("gradereport");
    writeGradeSummary(report, GradeDistribution(), c.possible, c.achieved);
    const juce::XmlElement* summary = report.getChildByName("summary");
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->getFirstChildElement()->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()),
              c.grade);
  }
  // An exact half rounds up.
  EXPECT_EQ(gradePercent(8, 1), 13);
  EXPECT_EQ(gradePercent(200, 1), 1);
}

TEST(GradeSummary, ReportDateAndPlacement)
{
  // Months count from 0 in juce::Time, so 6 is July. The last argument makes the fields local
  // time, which keeps the text the same in any time zone.
  const std::unique_ptr<juce::XmlElement> report = createGradeReport(juce::Time(2024, 6, 3, 21, 5, 7, 0, true));
  EXPECT_EQ(report->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()),
            "<gradereport><summary><date>3 Jul 2024 9:05:07pm</date></summary><assessments/></gradereport>");
  // Midnight is written as hour 12 with "am". Minutes keep two digits, while day and hour have no
  // leading zero.
  EXPECT_EQ(gradeReportDateText(juce::Time(2024, 0, 13, 0, 4, 0, 0, true)), "13 Jan 2024 12:04:00am");

  // A new report replaces the old one where it stood.
  const std::unique_ptr<juce::XmlElement> metadata = xml("<m><a/><gradereport n='1'/><b/></m>");
  // The order of the siblings is part of the check: the new report stays between a and b and is
  // not appended after b.
  attachGradeReport(*metadata, xml("<gradereport n='2'/>"));
  EXPECT_EQ(metadata->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()),
            "<m><a/><gradereport n=\"2\"/><b/></m>");
  // A student's pasted control characters cannot be written as XML: the
  // report keeps the text around them, a vertical tab or form feed as a line.
  juce::XmlElement answers("summary");
  // The id is cleaned as well as the text: the escape character after "q" has to vanish. U+FFFE is
  // not a control character, but XML forbids it too. Tab, carriage return, line feed and the
  // accented letter are legal and must survive.
  addTextInput(answers, "q\x1b", juce::String("one\vtwo\fthree\x01\tfour\r\n") + juce::String::charToString(0xFFFE) +
                                    juce::String(juce::CharPointer_UTF8("\xc3\xa9")));
  auto pasted = std::make_unique<juce::XmlElement>("gradereport");
  // addChildElement takes ownership of a heap element, and answers lives on the stack, so a copy
  // is handed over.
  pasted->addChildElement(new juce::XmlElement(answers));
  attachGradeReport(*metadata, std::move(pasted));
  const juce::String written = metadata->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
  // JUCE writes control characters as numeric references, so a character that slipped through
  // would show up here as one of these: 1, 11 for the vertical tab, 12 for the form feed or 27 for
  // escape.
  EXPECT_FALSE(written.contains("&#1;") || written.contains("&#11;") || written.contains("&#12;") ||
               written.contains("&#27;")) << written;
  const juce::XmlElement* input = metadata->getChildByName("gradereport")->getChildByName("summary")
                                      ->getChildByName("textinputs")->getChildByName("textinput");
  EXPECT_EQ(input->getStringAttribute("id"), "q");
  EXPECT_EQ(input->getAllSubText(), juce::String("one\ntwo\nthree\tfour\r\n") + juce::String(juce::CharPointer_UTF8("\xc3\xa9")));
  const std::unique_ptr<juce::XmlElement> bare = xml("<m><a/></m>");
  attachGradeReport(*bare, xml("<gradereport/>"));
  // With no earlier report to replace, the new one goes after the existing child, at index 1.
  EXPECT_EQ(bare->getChildElement(1)->getTagName(), "gradereport");

  // Answers go under one "textinputs", made anew at each grading.
  const std::unique_ptr<juce::XmlElement> graded =
      xml("<gradereport><summary><date/><textinputs/><grade/><textinputs/></summary></gradereport>");
  // Both old "textinputs" elements go, wherever they stood. The summary comes back so that
  // addTextInput can make a fresh one, which then ends up after the grade.
  juce::XmlElement* summary = clearTextInputs(*graded);
  ASSERT_NE(summary, nullptr);
  addTextInput(*summary, "q1", "a < b");
  // An unanswered question keeps its element, so the report shows that the box was there and was
  // left empty.
  addTextInput(*summary, "q2", "");
  EXPECT_EQ(summary->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()),
            "<summary><date/><grade/><textinputs><textinput id=\"q1\">a &lt; b</textinput>"
            "<textinput id=\"q2\"></textinput></textinputs></summary>");
  juce::XmlElement noSummary("gradereport");
  // Without a summary there is nowhere to put answers, and the null result tells the caller so.
  EXPECT_EQ(clearTextInputs(noSummary), nullptr);
}

TEST_F(GradingTest, GradingWritesTheReportSavesQueuesAndSubmits)
{
  Document& document = assignmentDocument();
  // The clock must be fixed before grading, because the report's date is taken from it and
  // compared literally below.
  globals.localClock = [] { return juce::Time(2024, 6, 3, 21, 5, 7, 0, true).toMilliseconds(); };
  answerBox(document, "essay", "Because the bass rises");
  // Answers and graded objects are interleaved on purpose: each kind has to keep its flow order in
  // its own list. The totals are 10 + 2 = 12 possible and 6 + 1.5 = 7.5 achieved, thus 62.5,
  // rounded to 63 and a D. The line break adds nothing to the report.
  add(document, new GradedDouble(document, 10, 6));
  answerBox(document, "empty", "");
  add(document, new FlowLineBreak(document, 0, 0));
  add(document, new GradedDouble(document, 2, 1.5, "176"));

  EXPECT_FALSE(grade(document)); // no server: the report stays queued
  EXPECT_EQ(text(document.getGradeReport()),
            "<gradereport><summary><date>3 Jul 2024 9:05:07pm</date>"
            "<grade points-possible=\"12.00\" points-achieved=\"7.50\" percent-correct=\"63\">D</grade>"
            "<textinputs><textinput id=\"essay\">Because the bass rises</textinput><textinput id=\"empty\"></textinput>"
            "</textinputs></summary><assessments><assessment type=\"273\"/><assessment type=\"176\"/>"
            "</assessments></gradereport>");
  EXPECT_TRUE(logged.contains(" [grading]: grading document..."));
  EXPECT_TRUE(logged.contains(" [grading]:   graded successfully"));
  EXPECT_TRUE(juce::File(juce::String(folder.path()) + "/work.snv").existsAsFile());
  // Checked with ASSERT because the lines below index into the queues. The queues run in parallel:
  // an entry in queuedMetadata has its partner in queuedFiles even when there is no file to send.
  ASSERT_EQ(globals.queuedMetadata.size(), 1);
  EXPECT_NE(globals.queuedMetadata[0]->getChildByName("gradereport"), nullptr);
  EXPECT_TRUE(globals.queuedFiles[0]->filename.isEmpty()); // no copy collected
  EXPECT_EQ(host(document).gradeControlUpdates > 0, true);
  EXPECT_TRUE(document.hasUnsavedChanges() == false);

  // Graded again: one report, in the same place, with the answers once.
  DocumentTestAccess::setMetadata(document, xml("<filemetadata type=\"public-assignment\"><gradereport/>"
                                                "<assignment><title>T</title></assignment></filemetadata>"));
  grade(document);
  const juce::XmlElement* metadata = document.getMetadata();
  // Two children, with the report still first, show that the placeholder report was replaced and
  // nothing was appended. The answers come from the two text boxes, so a second grading must not
  // make four of them.
  EXPECT_EQ(metadata->getNumChildElements(), 2);
  EXPECT_EQ(metadata->getChildElement(0), document.getGradeReport());
  EXPECT_EQ(document.getGradeReport()->getChildByName("summary")->getChildByName("textinputs")->getNumChildElements(),
            2);
}

TEST_F(GradingTest, PercentagesRoundAtEveryLetterBoundary)
{
  // Each case: the number of questions, the points each is worth, how many
  // were answered right, and the points of one more question (0: none) with
  // its points achieved.
  struct Case
  {
    int questions;
    double worth;
    int right;
    double extraWorth, extraAchieved;
    const char* grade;
  };
  // The first case is 179 / 200 = 89.5, which rounds to 90 and an A-. The second has the same
  // ratio, but 0.1 has no exact binary form, so the summed points may fall slightly under the half
  // and must still round up. In the third, 35 x 0.3 + 0.24 = 10.74 of 12 is again 89.5. Against
  // that, 89.49 has to stay at 89.
  const Case cases[] = {
      // Exact halves round up, whatever the totals' binary fractions.
      {200, 1, 179, 0, 0, "percent-correct=\"90\">A-</grade>"},
      {200, 0.1, 179, 0, 0, "percent-correct=\"90\">A-</grade>"},
      {39, 0.3, 35, 0.3, 0.3 * 0.8, "percent-correct=\"90\">A-</grade>"},
      {20, 0.1, 19, 0, 0, "percent-correct=\"95\">A</grade>"},
      {200, 0.1, 193, 0, 0, "percent-correct=\"97\">A+</grade>"},
      {200, 0.1, 119, 0, 0, "percent-correct=\"60\">D-</grade>"},
      {1000, 0.1, 595, 0, 0, "percent-correct=\"60\">D-</grade>"},
      // Just below a half stays below; just below a whole reaches it.
      {99, 1, 89, 1, 0.49, "percent-correct=\"89\">B+</grade>"},
      {99, 1, 89, 1, 0.99, "percent-correct=\"90\">A-</grade>"},
      {99, 1, 59, 1, 0.49, "percent-correct=\"59\">F</grade>"},
      // Nothing and everything, over many small questions.
      {1000, 0.1, 0, 0, 0, "points-achieved=\"0.00\" percent-correct=\"0\">F</grade>"},
      {1000, 0.1, 1000, 0, 0, "points-possible=\"100.00\" points-achieved=\"100.00\" percent-correct=\"100\">A+</grade>"},
      {3, 1.7, 3, 0, 0, "points-possible=\"5.10\" points-achieved=\"5.10\" percent-correct=\"100\">A+</grade>"}};
  for (const Case& c : cases)
  {
    Document& document = assignmentDocument();
    // The first questions up to right earn full points and the rest earn none. One object per
    // question makes the totals long floating-point sums, which is where rounding errors build up.
    for (int i = 0; i < c.questions; ++i)
      add(document, new GradedDouble(document, c.worth, i < c.right ? c.worth : 0));
    if (c.extraWorth > 0)
      add(document, new GradedDouble(document, c.extraWorth, c.extraAchieved));
    grade(document);
    const juce::String report = text(document.getGradeReport());
    // The expected pieces are tails of the grade element, some starting at the percentage and some
    // at the points, so a substring search is enough. On a failure the whole grade element is
    // printed.
    EXPECT_TRUE(report.contains(c.grade)) << c.questions << " x " << c.worth << ", " << c.right << " right: "
                                          << report.fromFirstOccurrenceOf("<grade ", true, false).upToFirstOccurrenceOf(
                                                 "</grade>", true, false);
    document.clear(true);
  }
}

TEST_F(GradingTest, NothingIsGradedWithoutAssignmentMetadataOrPoints)
{
  struct Case
  {
    const char* what;
    const char* metadata;
    double possible;
    const char* line;
  };
  // The tutorial has metadata but no "assignment" element, so it is refused with the same message
  // as a document without any. The third case has a proper assignment and fails on its total of 0
  // points, which could not be divided by.
  const Case cases[] = {
      {"no metadata", nullptr, 5, "GradeDocument: Shouldn't happen: document does not contain assignment metadata!\n"},
      {"a tutorial", "<filemetadata type=\"public-tutorial\"><tutorial/></filemetadata>", 5,
       "GradeDocument: Shouldn't happen: document does not contain assignment metadata!\n"},
      {"no points", assignment, 0, "GradeDocument: Shouldn't happen: grading a document with 0 points-possible!\n"}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Document& document = assignmentDocument(c.metadata);
    add(document, new GradedDouble(document, c.possible, 0));
    // Taken as text before grading, since a refused grading must leave the metadata as it was,
    // with no report added.
    const juce::String before = text(document.getMetadata());
    EXPECT_FALSE(grade(document));
    // An exact comparison: the refusal prints this one line and nothing else.
    EXPECT_EQ(printed, c.line);
    EXPECT_EQ(text(document.getMetadata()), before);
    EXPECT_EQ(globals.queuedMetadata.size(), 0);
    EXPECT_FALSE(juce::File(document.getFileName()).exists());
    document.clear(true);
  }
}

TEST_F(GradingTest, PracticeUploadAndCountdown)
{
  // A practice assignment is queued but not saved.
  Document& practice = assignmentDocument();
  // Type 1 marks the practice assignment. The metadata is the same as in the other tests, so the
  // missing file below is due to this setting.
  DocumentTestAccess::setAssignmentType(practice, 1);
  add(practice, new GradedDouble(practice, 4, 0));
  grade(practice);
  // A result of 0 points is still a successful grading; it is marked in the log by the longer
  // message.
  EXPECT_TRUE(logged.contains(" [grading]:   graded successfully (0 points achieved!)"));
  EXPECT_FALSE(juce::File(practice.getFileName()).exists());
  EXPECT_EQ(globals.queuedMetadata.size(), 1);
  practice.clear(true);

  // An assignment that collects the file queues a copy written while the
  // upload flag is set; a running countdown ends.
  Document& collected = assignmentDocument("<filemetadata type=\"course-assignment\"><assignment><uuid>u</uuid>"
                                           "<uploadfiletoserver>1</uploadfiletoserver></assignment></filemetadata>");
  DocumentTestAccess::setStudentRole(collected, true);
  // State 1 is the running countdown, and grading moves it to 2. Together with the student role
  // this locks the document, which is why read-only is checked both before and after.
  DocumentTestAccess::setCountingState(collected, 1);
  add(collected, new GradedDouble(collected, 4, 4));
  EXPECT_FALSE(collected.isReadOnlyForStudent());
  grade(collected);
  // The flag covers the writing of the copy and must be down again afterwards, or later saves
  // would count as uploads.
  EXPECT_FALSE(collected.isSavingForUpload());
  EXPECT_EQ(collected.getCountingState(), 2);
  EXPECT_TRUE(collected.isReadOnlyForStudent());
  // The practice assignment queued above still holds entry 0, so the copy of this document is
  // entry 1.
  ASSERT_EQ(globals.queuedFiles.size(), 2);
  const juce::File copy(globals.queuedFiles[1]->filename);
  EXPECT_TRUE(copy.existsAsFile());
  // Equal size shows that the copy has as many bytes as the file saved for the student, although
  // it was written with the upload flag set.
  EXPECT_EQ(copy.getSize(), juce::File(collected.getFileName()).getSize());
}

TEST_F(GradingTest, AWithheldGradeHidesTheScoresMarkup)
{
  RecordingAssessments services;
  // A plain pointer to a local object; it is set back to null at the end, before the object goes
  // out of scope and while the fixture is still alive.
  globals.assessments = &services;
  for (const bool released : {false, true})
  {
    SCOPED_TRACE(released);
    services.calls.clear();
    Document& document = assignmentDocument();
    DocumentTestAccess::setStudentRole(document, true);
    DocumentTestAccess::setShowGrade(document, released);
    auto* score = new GradedDouble(document, 3, 3);
    // Sharing the list with the services puts the grading itself into the recorded order.
    score->trace = &services.calls;
    add(document, score);
    grade(document);
    // A withheld grade needs one step before grading and one after it, so the order matters and
    // not just the set of calls. The forced reflow comes last in both cases, also when the grade
    // is released and no house style changes.
    EXPECT_EQ(services.calls.joinIntoString(", "),
              released ? "grade, reflow force" : "prepare, grade, withhold, reflow force");
    document.clear(true);
  }
  globals.assessments = nullptr;
}

// -- The report's texts and page.

const char* const reportMetadata =
    "<filemetadata type=\"course-assignment\"><assignment><title>Unit 3</title></assignment><gradereport>"
    "<summary><date>3 Jul 2024 9:05:07pm</date>"
    "<grade points-possible=\"12.00\" points-achieved=\"7.50\" percent-correct=\"63\">D</grade></summary>"
    "<assessments>"
    "<assessment type=\"176\" points-possible=\"2.00\" points-achieved=\"1.00\" percent-correct=\"50\">"
    "<choices><choice index=\"1\" selected=\"1\" correct=\"0\"/><choice index=\"2\" selected=\"no\" correct=\"yes\"/>"
    "</choices></assessment>"
    "<assessment type=\"Roman Analysis\" points-possible=\"10.00\" points-achieved=\"6.50\" percent-correct=\"65\">"
    "<items><item category-name=\"Voice Leading\"/>"
    "<item index=\"1\" category-name=\"ignored\" points-possible=\"1.00\" points-achieved=\"0.50\">"
    "<error>Parallel fifths</error><error></error><error>Doubled leading tone</error></item>"
    "<item/></items><choices><choice index=\"9\"/></choices></assessment>"
    "</assessments></gradereport></filemetadata>";

TEST(GradeReportTexts, ShortTextsAndThePage)
{
  const std::unique_ptr<juce::XmlElement> metadata = xml(reportMetadata);
  const juce::XmlElement* report = metadata->getChildByName("gradereport");
  EXPECT_EQ(gradeShortText(report), "63% D");
  EXPECT_EQ(gradeSummaryText(report), "D 63% (7.50 out of 12.00 points)");
  // Sections are numbered from 1. An item without an index is a category heading, while one with
  // an index is a sonority whose own category name is ignored. The empty error adds no line break,
  // the bare item prints nothing, and choices inside a Roman Analysis section are skipped. The
  // selected and correct attributes accept 1 and 0 as well as yes and no.
  EXPECT_EQ(makeHtmlGradeReport(metadata.get()),
            "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"UTF-8\">\n<title>Grade Report for Unit 3</title>\n</head>\n<body>\n"
            "<h2>Grade Report for Unit 3</h2>\n<table width='50%'>\n"
            "<tr><td>Completion date</td>  <td>3 Jul 2024 9:05:07pm</td></tr>\n"
            "<tr><td>Points possible</td>  <td>12.00</td></tr>\n"
            "<tr><td>Points achieved</td>  <td>7.50</td></tr>\n"
            "<tr><td>Percentage grade</td> <td>63%</td></tr>\n"
            "<tr><td>Letter grade</td>     <td>D</td></tr>\n"
            "</table>\n\n"
            "<h3>Assignment Section 1 Multiple Choice</h3>\n"
            "<p>Achieved 1.00 out of 2.00 possible points (50%).</p>\n\n"
            "<p>Multiple Choice 1 chosen answer: yes correct answer: no</p>\n"
            "<p>Multiple Choice 2 chosen answer: no correct answer: yes</p>\n"
            "<h3>Assignment Section 2 Roman Analysis</h3>\n"
            "<p>Achieved 6.50 out of 10.00 possible points (65%).</p>\n\n"
            "<h4>Voice Leading Assessment:</h4>\n"
            "<p>\n<b>Sonority 1</b><br/>\nAchieved 0.50 out of 1.00 possible points."
            "<br/>Parallel fifths<br/>Doubled leading tone</p>\n"
            "</body>\n</html>\n");

  // Without a grade or a report: empty texts, empty cells, no sections.
  const std::unique_ptr<juce::XmlElement> ungraded =
      xml("<filemetadata><gradereport><summary><date>d</date></summary></gradereport></filemetadata>");
  EXPECT_EQ(gradeShortText(ungraded->getChildByName("gradereport")), "");
  EXPECT_EQ(gradeSummaryText(ungraded->getChildByName("gradereport")), "");
  const juce::String page = makeHtmlGradeReport(ungraded.get());
  // A missing grade leaves the table's rows in place, so the percent sign stands alone.
  EXPECT_TRUE(page.contains("<tr><td>Percentage grade</td> <td>%</td></tr>\n<tr><td>Letter grade</td>     <td></td>"));
  // Null metadata and metadata without content must give the same page, so a caller needs no check
  // of its own.
  EXPECT_EQ(makeHtmlGradeReport(nullptr), makeHtmlGradeReport(xml("<filemetadata/>").get()));
  EXPECT_FALSE(makeHtmlGradeReport(nullptr).contains("<h3>"));
}

TEST(GradeReportTexts, InsertedTextsAreEscaped)
{
  // The parser turns these entities back into real markup characters, so the values reaching the
  // page contain actual tags. The percentage is hostile too, because it is inserted as text and
  // not converted to a number.
  const std::unique_ptr<juce::XmlElement> metadata = xml(
      "<filemetadata><assignment><title>&lt;script&gt;alert('x')&lt;/script&gt; &amp; \"Co\"</title></assignment>"
      "<gradereport><summary><grade percent-correct='63\"&gt;&lt;b'/></summary><assessments>"
      "<assessment type=\"&lt;i&gt;\"><items><item category-name=\"&lt;/h4&gt;&lt;h1&gt;x\"/>"
      "<item index=\"1\"><d>&lt;img src=x onerror=alert(1)&gt;</d>"
      "<d>Sorry, no explanation for &lt;&lt;No Label&gt;&gt;.</d><d>&amp;amp;</d></item></items></assessment>"
      "</assessments></gradereport></filemetadata>");
  const juce::String page = makeHtmlGradeReport(metadata.get());
  // The last piece starts as the literal text &amp; after parsing and must come out as &amp;amp;.
  // Text that looks escaped already is escaped like any other, so the reader sees exactly what the
  // report holds.
  const char* const expected[] = {
      "<title>Grade Report for &lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;Co&quot;</title>",
      "<h2>Grade Report for &lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;Co&quot;</h2>",
      "<td>63&quot;&gt;&lt;b%</td>",
      "<h3>Assignment Section 1 &lt;i&gt;</h3>",
      "<h4>&lt;/h4&gt;&lt;h1&gt;x Assessment:</h4>",
      "<br/>&lt;img src=x onerror=alert(1)&gt;",
      "<br/>Sorry, no explanation for &lt;&lt;No Label&gt;&gt;.",
      "<br/>&amp;amp;</p>"};
  for (const char* piece : expected)
    EXPECT_TRUE(page.contains(piece)) << piece;
  // Searches for the start of a tag without its closing bracket, so one with attributes would be
  // caught as well.
  EXPECT_FALSE(page.contains("<script")) << page;
  EXPECT_FALSE(page.contains("<img")) << page;
  EXPECT_FALSE(page.contains("<h1")) << page;
  EXPECT_EQ(escapeHtml("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&#39;f");
}

TEST(GradeReportTexts, SectionNames)
{
  // Known numbers are translated, and text that is not a plain number passes through unchanged,
  // including "-0x10" and a lone "-". A number without a name gives an empty string. The two long
  // ones exceed 32 and 64 bits, so they must not wrap around to a known type.
  const std::pair<const char*, const char*> cases[] = {
      {"<a type=\"176\"/>", "Multiple Choice"},   {"<a type=\"273\"/>", "Roman Analysis"},
      {"<a type=\"Figured Bass\"/>", "Figured Bass"}, {"<a/>", ""},
      {"<a type=\"-0x10\"/>", "-0x10"},            {"<a type=\"9999999999\"/>", ""},
      {"<a type=\"99999999999999999999999\"/>", ""}, {"<a type=\"-\"/>", "-"},
      {"<a type=\"\"/>", ""}};
  for (const auto& [element, name] : cases)
    EXPECT_EQ(assessmentSectionName(*xml(element)), name) << element;
}

// -- The diagnostic report.

int countRows(const juce::String& page)
{
  int rows = 0;
  // The search resumes one character after the last hit, so it always advances; indexOf returns -1
  // when nothing is left. The count reveals additional or missing rows that the checks for single
  // rows would not notice.
  for (int at = page.indexOf("<tr> <td"); at >= 0; at = page.indexOf(at + 1, "<tr> <td"))
    ++rows;
  return rows;
}

// Item and value are inserted as they are, so a caller has to pass text that is already escaped
// for HTML. The row number is part of the match, which pins the position of a row as well as its
// content.
juce::String row(int n, const juce::String& item, const juce::String& value)
{
  return "<tr> <td style=\"color: gray; background-color: GhostWhite\">" + juce::String(n) +
         "</td> <td style=\"background-color: Gainsboro\">" + item +
         "</td> <td style=\"background-color: Lavender\">" + value + "</td> </tr>\n";
}

TEST_F(GradingTest, DiagnosticReportOfANewDocument)
{
  Document& document = makeDocument();
  const juce::String page = document.makeDiagnosticReport();
  EXPECT_TRUE(page.startsWith("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"UTF-8\">\n<title>" +
                              document.getDisplayName() + "</title>\n</head>\n<body>\n<table style=\"width:100%\">\n"));
  EXPECT_TRUE(page.endsWith("</tbody>\n</table>\n</body>\n</html>\n"));
  EXPECT_EQ(countRows(page), 30);
  // A selection of the 30 rows; the ones left out are covered by the count and not by their value.
  // The page is a letter sheet in portrait, 8.5 by 11 inches, and the metadata row comes last.
  const std::pair<int, std::pair<const char*, const char*>> rows[] = {
      {1, {"Juce Version", "JUCE v7.0.5"}}, {4, {"Compile Type", "Release"}},
      {6, {"Is Empty", "1"}},               {20, {"Num Pages", "1"}},
      {21, {"Page Layout", "3"}},           {22, {"Is Portrait", "1"}},
      {23, {"Page Size", "1"}},             {24, {"Is Page Size Metric", "0"}},
      {25, {"Page Dimensions Inches", "w=8.5 h=11"}},
      {27, {"Num Flow Objects", "0"}},      {28, {"Is Graded", "0"}},
      {29, {"Has Assignment Metadata", "0"}}, {30, {"Metadata", "None"}}};
  for (const auto& [n, itemValue] : rows)
    EXPECT_TRUE(page.contains(row(n, itemValue.first, itemValue.second))) << itemValue.first;
}

TEST_F(GradingTest, DiagnosticReportOfFlowObjectsAndMetadata)
{
  RecordingAssessments services;
  globals.assessments = &services;
  Document& document = makeDocument();
  // The name contains characters that HTML reserves. The title uses it without folder and
  // extension, while the File row shows the full path; both have to be escaped.
  document.setFilePath("/tmp/a<b&c.snv");
  add(document, new GradedDouble(document, 1, 1));
  add(document, new FlowPageBreak(document));
  // Three kinds of object give three levels of detail: the score lists its facts, the page break
  // its type, and the spacer just its counts. The score shows 0 regions because GradedDouble makes
  // none.
  add(document, new FlowLineSpacer(document, 0));
  // The line break inside the text and the nested element exercise the formatting: spaces turn
  // into nbsp entities and line ends into br tags, so the indentation survives in a browser.
  DocumentTestAccess::setMetadata(document, xml("<m note=\"x\"><t>a &lt;b&gt;\nc</t></m>"));
  const juce::String page = document.makeDiagnosticReport();
  // The page is a finished string by now, so the services can be unhooked before the checks.
  globals.assessments = nullptr;

  // One row per flow object is inserted after row 27, which gives 30 + 3 rows and moves the
  // metadata from row 30 to row 33.
  EXPECT_EQ(countRows(page), 33);
  EXPECT_TRUE(page.contains("<title>a&lt;b&amp;c</title>"));
  EXPECT_TRUE(page.contains(row(5, "File", "/tmp/a&lt;b&amp;c.snv")));
  EXPECT_TRUE(page.contains(row(28, "Flow Object 1",
                                "Flow Type: NotationFlow<br/>\nAnalysis Type: Roman<br/>\n"
                                "Theory Line Display Style: 10<br/>\nIs Assessment: 1<br/>\n"
                                "Assessment Type: Figured Bass<br/>\nAssessment Random Width: 3<br/>\n"
                                "Assessment Random Accidentals: 0<br/>\nHide Keysig: 0<br/>\n"
                                "Is Transposing Assessment: 0<br/>\nNum Regions: 0<br/>\nNum Attachments: 0<br/>\n")));
  EXPECT_TRUE(page.contains(row(29, "Flow Object 2",
                                "Flow Type: PageBreak<br/>\nIs Assessment: 0<br/>\nNum Regions: 1<br/>\n"
                                "Num Attachments: 0<br/>\n")));
  EXPECT_TRUE(page.contains(row(30, "Flow Object 3", "Num Regions: 1<br/>\nNum Attachments: 0<br/>\n")));
  EXPECT_TRUE(page.contains(row(33, "Metadata",
                                "<code>\n&lt;m&nbsp;note=\"x\"&gt;<br/>&nbsp;&nbsp;&lt;t&gt;a&nbsp;&lt;b&gt;"
                                "<br/>c&lt;/t&gt;<br/>&lt;/m&gt;<br/></code>\n")));
}

TEST_F(GradingTest, DiagnosticReportOpensOnlyAWrittenPage)
{
  juce::StringArray started;
  // The recorder stands in for starting a program and captures a local list by reference. The
  // previous one is kept and put back at the end, before that list is destroyed.
  LaunchRecorder previous =
      installLaunchRecorder([&started](const juce::StringArray& arguments) { started = arguments; });
  Document& document = makeDocument();
  globals.temporaryFolder = juce::File(folder.path());
  document.writeDiagnosticReport(true);
  // The size is asserted because both entries are read next: the program and the address of the
  // page.
  ASSERT_EQ(started.size(), 2);
  EXPECT_EQ(started[0], "xdg-open");
  ASSERT_TRUE(started[1].startsWith("file://" + juce::String(folder.path()) + "/"));
  const juce::File written(started[1].substring(7));
  // The document has not changed in between, so building the report again must give the same text
  // as the file.
  EXPECT_EQ(written.loadFileAsString(), document.makeDiagnosticReport());

  // Emptied so that the last check can tell a suppressed launch from the one recorded above.
  started.clear();
  // The folder does not exist, so the page cannot be written there.
  globals.temporaryFolder = juce::File(juce::String(folder.path()) + "/missing/deeper");
  testing::internal::CaptureStdout();
  document.writeDiagnosticReport(true);
  const std::string printed = testing::internal::GetCapturedStdout();
  // rfind with position 0 can match at the very start alone, so this tests that the output begins
  // with the error prefix. The rest of the message is left open.
  EXPECT_EQ(printed.rfind("Error: ", 0), 0u) << printed;
  EXPECT_TRUE(started.isEmpty());
  installLaunchRecorder(std::move(previous));
}
} // namespace
