// The developer's page of facts about a document. Every inserted value is
// escaped: the file name, the version strings and the metadata come from
// outside, and the page is opened in a browser.
#include "document/Document.h"

#include "services/Globals.h"
#include "services/Links.h"
#include "rubric/AssessmentTypes.h"
#include "document/AssessmentServices.h"
#include "document/Flow.h"
#include "document/FlowArchive.h"
#include "document/FlowBreaks.h"
#include "document/FlowObject.h"
#include "document/GradeReportTexts.h"
#include "document/Page.h"
#include "document/TextBox.h"
#include "primitives/File.h"
#include "primitives/String.h"

#include <charconv>
#include <typeinfo>

namespace
{
// Writes a number with the fewest digits that read back as the same value, so 8.5 gives "8.5".
template <class Number>
juce::String shortest(Number value)
{
  // Catches negative zero too, which to_chars would write as "-0".
  if (value == 0)
    return "0";
  char text[64];
  // to_chars adds no terminating null, so the length comes from the end pointer it returns.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return juce::String(text, size_t(result.ptr - text));
}

juce::String flag(bool value)
{
  return value ? "1" : "0";
}

// Collects the table's rows as finished markup, in the order of the calls, and numbers them from
// 1. The page around them is written later by makeDiagnosticReport.
class Rows
{
public:
  // The value is markup already; the item is plain text.
  void add(const juce::String& item, const juce::String& valueMarkup)
  {
    out << "<tr> <td style=\"color: gray; background-color: GhostWhite\">" << juce::String(++n)
        << "</td> <td style=\"background-color: Gainsboro\">";
    writeEscapedHtml(out, item);
    out << "</td> <td style=\"background-color: Lavender\">" << valueMarkup << "</td> </tr>\n";
  }
  // add inserts its value as it stands, so a plain value has to come through here to be escaped.
  void text(const juce::String& item, const juce::String& value) { add(item, escapeHtml(value)); }

  juce::MemoryOutputStream out;
  int n = 0;
};

// One "label: value" line of a flow object's row.
void line(juce::String& lines, const juce::String& label, const juce::String& value)
{
  // Escapes label and value together and then adds a real line break, so the joined lines are
  // markup and can go to Rows::add.
  lines << escapeHtml(label + ": " + value) << "<br/>\n";
}

// The class registry's name of the object, empty for a class it lacks.
juce::String registryName(const FlowObject& object)
{
  // typeid on the reference gives the object's run-time class, so the lookup is made for the
  // derived class and not for FlowObject.
  const auto* entry = flowObjectRegistry().FindByType(typeid(object));
  return entry != nullptr ? juce::String(entry->name) : juce::String();
}

// Lays the XML out as visible text with its line breaks and indentation. The order of the
// replacements matters: the angle brackets go first, because the <br/> tags put in for the line
// ends would otherwise be escaped as well.
juce::String metadataText(const juce::XmlElement& metadata)
{
  juce::XmlElement::TextFormat format;
  format.addDefaultHeader = false;
  format.lineWrapLength = 60;
  // A single "\n" per line end gives one <br/> each and leaves no carriage return behind.
  format.newLineChars = "\n";
  // No "<" survives, so no markup can come through the metadata.
  return metadata.toString(format)
      .replace("<", "&lt;")
      .replace(">", "&gt;")
      .replace("\n", "<br/>")
      .replace(" ", "&nbsp;");
}
} // namespace

// Collects the rows first and wraps them in the page at the end. The assessment services, the page
// group, the flow and the metadata may each be null; their rows then show a default or are left
// out.
juce::String Document::makeDiagnosticReport() const
{
  AssessmentServices* services = assessments();
  Rows rows;
  rows.text("Juce Version", juce::SystemStats::getJUCEVersion());
  rows.text("App Version", globals->version);
  rows.text("App Build", globals->build);
  rows.text("Compile Type", "Release");
  rows.text("File", getFileName());
  rows.text("Is Empty", flag(isEmpty()));
  rows.text("Is Changed", flag(hasUnsavedChanges()));
  rows.text("Is Saved", flag(hasFile()));
  rows.text("Is Assignment", flag(isAssignment()));
  rows.text("Is Practice", flag(assignmentType == 1));
  rows.text("Is Gradable", flag(hasAssessment()));
  rows.text("In Student Role", flag(isStudentRole()));
  rows.text("Student And Finished", flag(isReadOnlyForStudent()));
  rows.text("Assignment Type", juce::String(assignmentType));
  rows.text("Assignment Time", juce::String(assignmentTime));
  rows.text("Showing Timer", flag(isShowingTimer()));
  rows.text("Waiting For Countdown", flag(isWaitingForCountdown()));
  rows.text("Counting Down", flag(isCountingDown()));
  rows.text("Counting Finished", flag(isTimeUp()));
  // Document::clear sets the page group to null, so each use below is guarded by this flag and
  // falls back to 0 or an empty size.
  const bool pages = pageGroup != nullptr;
  rows.text("Num Pages", juce::String(pages ? pageGroup->getPageCount() : 0));
  rows.text("Page Layout", juce::String(pages ? pageGroup->getLayout() : 0));
  rows.text("Is Portrait", flag(pages && pageGroup->isPortrait()));
  rows.text("Page Size", juce::String(pages ? pageGroup->getPageSize() : 0));
  rows.text("Is Page Size Metric", flag(pages && pageGroup->isPageSizeMetric()));
  const prim::planar::Vector paper =
      pages ? PageGroup::getPaperSize(pageGroup->getPageSize(), pageGroup->isPortrait()) : prim::planar::Vector();
  rows.text("Page Dimensions Inches", "w=" + shortest(double(paper.x)) + " h=" + shortest(double(paper.y)));
  rows.text("Zoom Factor", shortest(pages ? pageGroup->getZoomFactor() : 0.0f));
  // Without a flow the count is 0, so the loop below does not run and flow is not dereferenced.
  const prim::count objects = flow != nullptr ? flow->getObjectCount() : 0;
  rows.text("Num Flow Objects", juce::String(objects));
  for (prim::count i = 0; i < objects; ++i)
  {
    FlowObject& object = *flow->getObject(i);
    const juce::String assessed = flag(object.hasAssessment());
    const juce::String name = registryName(object);
    juce::String lines;
    // Asked first, since a score is recognised by the assessment services and not by a class or
    // name known here. Without the services a score gets just the common lines below.
    if (services != nullptr && services->isScore(object))
    {
      const ScoreFacts facts = services->getScoreFacts(object);
      line(lines, "Flow Type", "NotationFlow");
      // A code outside 1 to 6 has no name and leaves the value blank.
      line(lines, "Analysis Type", analysisTypeName(prim::int16(facts.analysisType)));
      line(lines, "Theory Line Display Style", juce::String(prim::int16(facts.theoryLineDisplayStyle)));
      line(lines, "Is Assessment", assessed);
      line(lines, "Assessment Type", getAssessmentTypeName(facts.assessmentType));
      line(lines, "Assessment Random Width", juce::String(facts.randomWidth));
      line(lines, "Assessment Random Accidentals", juce::String(facts.randomAccidentals));
      line(lines, "Hide Keysig", flag(facts.hideKeySignature));
      line(lines, "Is Transposing Assessment", flag(services->isTransposingAssignment(object)));
    }
    else if (dynamic_cast<TextBox*>(&object) != nullptr || dynamic_cast<FlowLineBreak*>(&object) != nullptr ||
             dynamic_cast<FlowPageBreak*>(&object) != nullptr || name == "ImageFlow" ||
             name == "MultipleChoiceFlow")
    {
      // Text boxes and breaks are told apart by class. What remains in this branch was matched by
      // its registry name, which is therefore shown as it is.
      const juce::String kind = dynamic_cast<TextBox*>(&object) != nullptr         ? "TextBox"
                                : dynamic_cast<FlowLineBreak*>(&object) != nullptr ? "LineBreak"
                                : dynamic_cast<FlowPageBreak*>(&object) != nullptr ? "PageBreak"
                                                                                   : name;
      line(lines, "Flow Type", kind);
      line(lines, "Is Assessment", assessed);
    }
    // These two lines are added for any object, so one that neither branch recognised still has a
    // filled row.
    line(lines, "Num Regions", juce::String(object.regions.size()));
    line(lines, "Num Attachments", juce::String(object.attachments.n()));
    // The lines are markup already; through text their <br/> tags would show as letters. Objects
    // are counted from 0 in the flow and from 1 in the report.
    rows.add("Flow Object " + juce::String(i + 1), lines);
  }
  rows.text("Is Graded", flag(hasGradeReport()));
  rows.text("Has Assignment Metadata", flag(hasAssignmentMetadata()));
  if (metadata != nullptr)
    rows.add("Metadata", "<code>\n" + metadataText(*metadata) + "</code>\n");
  else
    rows.text("Metadata", "None");

  juce::MemoryOutputStream page;
  page << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"UTF-8\">\n<title>";
  writeEscapedHtml(page, getDisplayName());
  page << "</title>\n</head>\n<body>\n"
       << "<table style=\"width:100%\">\n<col style=\"width:2%\">\n<col style=\"width:22%\">\n"
       << "<col style=\"width:75%\">\n<thead><tr style=\"color: gray; background-color: GhostWhite\"> "
       << "<th>#</th> <th>Item</th> <th>Value</th> </tr>\n</thead>\n<tbody>\n";
  // The rows are finished UTF-8 markup, matching the charset declared in the head, so their bytes
  // are copied without another escape.
  page.write(rows.out.getData(), rows.out.getDataSize());
  page << "</tbody>\n</table>\n</body>\n</html>\n";
  return page.toUTF8();
}

// Prints the page to the console, or writes it to a new temporary file and opens that in the
// browser. A failure is reported on the console and opens nothing.
void Document::writeDiagnosticReport(bool openInBrowser)
{
  const juce::String text = makeDiagnosticReport();
  if (!openInBrowser)
  {
    prim::console << text;
    return;
  }
  const juce::File folder = globals->temporaryFolder;
  // Picks an unused name, so an earlier report is not overwritten. If no temporary folder is set,
  // the file stays empty and the test below ends in the error message without trying to write.
  const juce::File file = folder != juce::File() ? folder.getNonexistentChildFile("diagnostic", ".html", false)
                                                 : juce::File();
  // The browser is only sent to a page that was written whole.
  if (file == juce::File() || !prim::WriteFile(file, text.toRawUTF8(), prim::count(text.getNumBytesAsUTF8())))
  {
    prim::console << "Error: the diagnostic report could not be written to "
                  << (file == juce::File() ? juce::String("the temporary folder") : file.getFullPathName()) << "\n";
    return;
  }
  openLink("file://" + file.getFullPathName());
}
