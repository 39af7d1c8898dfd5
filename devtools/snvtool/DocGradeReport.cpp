#include "devtools/snvtool/DocGradeReport.h"

#include "app/Framework.h"
#include "app/TopBar.h"
#include "app/Window.h"
#include "services/Globals.h"
#include "services/Links.h"
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/DocText.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/FlowBreaks.h"
#include "document/GradeReportTexts.h"
#include "document/Grading.h"
#include "document/TextBox.h"
#include "graph/Archive.h"
#include "primitives/File.h"
#include "primitives/String.h"
#include "primitives/TemporaryFolder.h"
#include "tests/support/document/DocumentTestAccess.h"

#include <cmath>
#include <cstdlib>

namespace
{
void say(const juce::String& line)
{
  prim::console << line + "\n";
}

// Joins the words from the given position with single spaces; a position past the end gives an
// empty text.
juce::String restOf(const juce::StringArray& words, int from)
{
  juce::StringArray rest;
  for (int i = from; i < words.size(); ++i)
    rest.add(words[i]);
  return rest.joinIntoString(" ");
}

bool real(const juce::String& word, double& value)
{
  const std::string text = word.toStdString();
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so the end must be the end of the word:
  // "3.5" passes and "3.5x" does not. The value is written in either case and counts only when the
  // result is true.
  return !text.empty() && end == text.c_str() + text.size();
}

// A developer's stand-in for a graded flow object: grading adds its points
// and appends an assessment of its type with one sonority holding its
// deductions. It takes the space of a line spacer.
class GradedStandIn : public FlowLineSpacer
{
public:
  GradedStandIn(Document& document, juce::String type, double possible, double achieved)
      : FlowLineSpacer(document, 0), type(std::move(type)), possible(possible), achieved(achieved)
  {
  }
  bool hasAssessment() override { return true; }
  void GradeFlow(juce::XmlElement* report, double& pointsPossible, double& pointsAchieved) override
  {
    pointsPossible += possible;
    pointsAchieved += achieved;
    // The element is shared by the objects graded into one report: the first one to need it
    // creates it, later ones append to it.
    juce::XmlElement* assessments = report->getChildByName("assessments");
    if (assessments == nullptr)
      assessments = report->createNewChildElement("assessments");
    juce::XmlElement* section = assessments->createNewChildElement("assessment");
    section->setAttribute("type", type);
    section->setAttribute("points-possible", formatGradePoints(float(possible)));
    section->setAttribute("points-achieved", formatGradePoints(float(achieved)));
    section->setAttribute("percent-correct", juce::String(gradePercent(possible, achieved)));
    // A single item with index 1 repeats the full points of the section and carries the deductions
    // in the order they were added.
    juce::XmlElement* item = section->createNewChildElement("items")->createNewChildElement("item");
    item->setAttribute("index", 1);
    item->setAttribute("points-possible", formatGradePoints(float(possible)));
    item->setAttribute("points-achieved", formatGradePoints(float(achieved)));
    for (const juce::String& text : deductions)
      item->createNewChildElement("deduction")->addTextElement(text);
  }

  juce::String type;
  double possible, achieved;
  juce::StringArray deductions;
};

GradedStandIn* lastStandIn(Document& document)
{
  Flow* flow = document.getFlow();
  const prim::count n = flow != nullptr ? flow->getObjectCount() : 0;
  return n > 0 ? dynamic_cast<GradedStandIn*>(flow->getObject(n - 1)) : nullptr;
}

// The run's own private temporary folder unless another is named.
prim::TemporaryFolder& runFolder()
{
  // Created on the first call and kept until the program ends, so its path stays usable by later
  // commands of the run.
  static prim::TemporaryFolder folder;
  return folder;
}
} // namespace

std::unique_ptr<juce::XmlElement> snvtool::readScreenedXml(const juce::File& file)
{
  // The limit is 64 * 1048576 = 67108864 bytes. It is tested before loading, so a larger file is
  // never read into memory.
  if (!file.existsAsFile() || file.getSize() > juce::int64(64) << 20)
  {
    say("Error: cannot read " + file.getFullPathName());
    return nullptr;
  }
  juce::MemoryBlock bytes;
  // The raw bytes are screened before the parser sees them, and the load must come first for there
  // to be bytes to screen. Moving the screening behind parseXML would defeat it.
  if (!file.loadFileAsData(bytes) ||
      !archive_detail::XmlLooksSafe(static_cast<const char*>(bytes.getData()), bytes.getSize()))
  {
    say("Error: not an admissible XML file: " + file.getFullPathName());
    return nullptr;
  }
  std::unique_ptr<juce::XmlElement> element = juce::parseXML(prim::TextFromUTF8(bytes.toString().toStdString()));
  if (element == nullptr)
    say("Error: not an XML element: " + file.getFullPathName());
  return element;
}

bool snvtool::runGradingCommand(Globals& globals, Document& document, const juce::StringArray& words)
{
  const juce::String& command = words[0];
  if (command == "answer" && words.size() >= 2)
  {
    // Rewritten as "text student ..." for runTextCommand, so both commands build the box in the
    // same way.
    juce::StringArray text{"text", "student"};
    for (int i = 2; i < words.size(); ++i)
      text.add(words[i]);
    runTextCommand(document, text);
    Flow* flow = document.getFlow();
    // The id goes to the last object of the flow, which is where the new box is expected; if that
    // is no text box, no id is set.
    if (auto* box = dynamic_cast<TextBox*>(flow->getObject(flow->getObjectCount() - 1)))
      box->studentEditID = words[1];
  }
  else if (command == "graded" && words.size() == 4)
  {
    double possible = 0, achieved = 0;
    // Unreadable points make the whole command unrecognised, and no object is added.
    if (!real(words[2], possible) || !real(words[3], achieved))
      return false;
    document.getFlow()->addObject(new GradedStandIn(document, words[1], possible, achieved));
  }
  else if (command == "deduction")
  {
    GradedStandIn* standIn = lastStandIn(document);
    if (standIn == nullptr)
      say("Error: deduction follows graded");
    else
      standIn->deductions.add(restOf(words, 1));
  }
  else if (command == "grade")
  {
    // Filled in only when empty, so that a folder named earlier by temp-folder stays in force.
    if (globals.temporaryFolder == juce::File())
      globals.temporaryFolder = juce::File(runFolder().path());
    say(juce::String("grade ") + (GradeDocument(document) ? "1" : "0"));
  }
  else if (command == "report")
  {
    const juce::XmlElement* metadata = document.getMetadata();
    say(metadata != nullptr ? metadata->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader())
                            : juce::String("none"));
  }
  else if (command == "texts")
  {
    say(gradeShortText(document.getGradeReport()));
    say(gradeSummaryText(document.getGradeReport()));
  }
  else if (command == "html" && words.size() == 2)
  {
    const juce::String page = makeHtmlGradeReport(document.getMetadata());
    // The length is the number of UTF-8 bytes, as the raw text is, not of characters: a letter
    // with an accent can take two bytes.
    if (!prim::WriteFile(snvtool::fileArgument(words[1].toStdString()), page.toRawUTF8(),
                         prim::count(page.getNumBytesAsUTF8())))
      say("Error: cannot write " + words[1]);
  }
  else if (command == "top-bar")
  {
    // A missing window and one of another class both leave the framework null and end in the same
    // error line.
    auto* window = dynamic_cast<Window*>(document.getWindow());
    Framework* framework = window != nullptr ? window->getFramework() : nullptr;
    if (framework == nullptr)
      say("Error: top-bar wants a window (--window)");
    else
    {
      const TopBar& bar = framework->getTopBar();
      say(juce::String("top-bar grade ") + (bar.gradeButton.isVisible() ? "shown" : "hidden") + " " +
          (bar.gradeButton.isEnabled() ? "enabled" : "disabled") + " label \"" + bar.gradeLabel.getText() + "\"");
    }
  }
  else if (command == "show-grade" && words.size() == 2 && (words[1] == "on" || words[1] == "off"))
    DocumentTestAccess::setShowGrade(document, words[1] == "on");
  else if (command == "temp-folder" && words.size() == 2)
    globals.temporaryFolder = snvtool::fileArgument(words[1].toStdString());
  else if (command == "diagnostic" && words.size() == 1)
    document.writeDiagnosticReport(false);
  else if (command == "diagnostic" && words.size() == 2 && words[1] == "open")
  {
    if (globals.temporaryFolder == juce::File())
      globals.temporaryFolder = juce::File(runFolder().path());
    // The recorder receives the arguments of a program start as a list and prints them. It has to
    // be in place before the report is written, since opening the report is what starts the
    // program.
    LaunchRecorder previous = installLaunchRecorder([](const juce::StringArray& arguments) {
      juce::String line = "start";
      for (const juce::String& argument : arguments)
        line << " \"" << argument << "\"";
      say(line);
    });
    document.writeDiagnosticReport(true);
    // The earlier recorder is put back, so that later starts do not reach the printing one.
    installLaunchRecorder(std::move(previous));
  }
  else
    return false;
  // True means that the command was recognised; a failure along the way has been reported by its
  // own error line.
  return true;
}
