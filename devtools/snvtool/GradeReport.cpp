// snvtool report-html METADATA.xml [OUT.html], report-texts METADATA.xml and
// letter-grade PERCENT [D0 ... D12]: the texts made from a grade report and
// the letter of a percentage.
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "devtools/snvtool/DocGradeReport.h"
#include "document/GradeReportTexts.h"
#include "document/Grading.h"
#include "primitives/File.h"
#include "primitives/String.h"

#include <cstdlib>
#include <iostream>

namespace
{
// A whole argument as a number (NaN and infinities included).
bool number(const std::string& text, double& value)
{
  // strtod stops at the first character it cannot use, so "85%" leaves end on the percent sign and
  // fails the end test. An empty text would pass that test, as its start is also its end, hence
  // the separate check.
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size();
}

int reportHtml(const snvtool::Args& args)
{
  if (args.size() != 1 && args.size() != 2)
  {
    std::cerr << "usage: snvtool report-html METADATA.xml [OUT.html]\n";
    return 2;
  }
  const std::unique_ptr<juce::XmlElement> metadata = snvtool::readScreenedXml(snvtool::fileArgument(args[0]));
  if (metadata == nullptr)
    return 1;
  const juce::String page = makeHtmlGradeReport(metadata.get());
  if (args.size() == 1)
  {
    prim::console << page;
    return 0;
  }
  // The byte count leaves out the terminating zero, so the file ends with the page's last
  // character.
  if (!prim::WriteFile(snvtool::fileArgument(args[1]), page.toRawUTF8(), prim::count(page.getNumBytesAsUTF8())))
  {
    prim::console << "Error: cannot write " << prim::TextFromUTF8(args[1].c_str()) << "\n";
    return 1;
  }
  return 0;
}

int reportTexts(const snvtool::Args& args)
{
  if (args.size() != 1)
  {
    std::cerr << "usage: snvtool report-texts METADATA.xml\n";
    return 2;
  }
  const std::unique_ptr<juce::XmlElement> metadata = snvtool::readScreenedXml(snvtool::fileArgument(args[0]));
  if (metadata == nullptr)
    return 1;
  // Only direct children of the root are searched. When none has this name, report is null and
  // goes to both text functions as it is.
  const juce::XmlElement* report = metadata->getChildByName("gradereport");
  prim::console << gradeShortText(report) << "\n" << gradeSummaryText(report) << "\n";
  return 0;
}

int letterGradeCommand(const snvtool::Args& args)
{
  double percent = 0;
  // The count is tested first, so number() reads an argument that exists. A distribution is given
  // whole or not at all.
  if ((args.size() != 1 && args.size() != 1 + GradeDistribution::size) || !number(args[0], percent))
  {
    std::cerr << "usage: snvtool letter-grade PERCENT [D0 ... D12]\n";
    return 2;
  }
  GradeDistribution distribution;
  // Argument 0 is the percentage, so argument i fills slot i - 1. With the percentage alone the
  // loop never runs and the distribution keeps its default values.
  for (size_t i = 1; i < args.size(); ++i)
    if (!number(args[i], distribution[int(i - 1)]))
    {
      std::cerr << "Error: not a number: " << args[i] << "\n";
      return 2;
    }
  prim::console << letterGrade(distribution, percent) << "\n";
  return 0;
}
} // namespace

SNVTOOL_COMMAND("report-html", "METADATA.xml [OUT.html]  the HTML grade report of an assignment's metadata",
                reportHtml);
SNVTOOL_COMMAND("report-texts", "METADATA.xml  the short grade and the grade summary of the metadata's report",
                reportTexts);
SNVTOOL_COMMAND("letter-grade", "PERCENT [D0 ... D12]  the letter grade under the default or given distribution",
                letterGradeCommand);
