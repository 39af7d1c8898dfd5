// The HTML grade report of a report with 10^4 and 10^5 sonority items, each
// with a remark that needs escaping: the time of makeHtmlGradeReport and the
// page's size, which must grow linearly, against python3 building the same
// page from the same XML with html.escape in the same run (its own timing of
// the building, without the interpreter's start or the parse).
#include "bench/Timing.h"
#include "document/GradeReportTexts.h"

#include <cstdio>
#include <memory>
#include <string>

namespace
{
// Prints two words, the best of five build times in seconds and the page's length in UTF-8 bytes,
// and main splits them apart again. The parse stands outside build(), so it stays out of the time.
// The PY delimiter lets the script contain a parenthesis followed by a quote without ending the
// raw string.
const char* python = R"PY(
import html, sys, time
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
def text(e):
    return "".join(e.itertext()) if e is not None else ""
def build():
    out = []
    w = out.append
    t = "Grade Report for " + text(root.find("assignment/title"))
    report = root.find("gradereport")
    grade = report.find("summary/grade")
    g = grade.attrib if grade is not None else {}
    w("<!DOCTYPE html>\n<html>\n<head>\n<title>" + html.escape(t) + "</title>\n</head>\n<body>\n<h2>" + html.escape(t) +
      "</h2>\n<table width='50%'>\n")
    w("<tr><td>Completion date</td>  <td>" + html.escape(text(report.find("summary/date"))) + "</td></tr>\n")
    w("<tr><td>Points possible</td>  <td>" + html.escape(g.get("points-possible", "")) + "</td></tr>\n")
    w("<tr><td>Points achieved</td>  <td>" + html.escape(g.get("points-achieved", "")) + "</td></tr>\n")
    w("<tr><td>Percentage grade</td> <td>" + html.escape(g.get("percent-correct", "")) + "%</td></tr>\n")
    w("<tr><td>Letter grade</td>     <td>" + html.escape(g.get("letter", "")) + "</td></tr>\n</table>\n\n")
    for n, section in enumerate(report.find("assessments"), 1):
        w("<h3>Assignment Section %d %s</h3>\n<p>Achieved %s out of %s possible points (%s%%).</p>\n\n" % (
            n, html.escape(section.get("type", "")), html.escape(section.get("points-achieved", "")),
            html.escape(section.get("points-possible", "")), html.escape(section.get("percent-correct", ""))))
        items = section.find("items")
        for item in (items if items is not None else []):
            if "index" in item.attrib:
                w("<p>\n<b>Sonority " + html.escape(item.get("index")) + "</b><br/>\nAchieved " +
                  html.escape(item.get("points-achieved", "")) + " out of " +
                  html.escape(item.get("points-possible", "")) + " possible points.")
                for remark in item:
                    r = text(remark)
                    if r:
                        w("<br/>" + html.escape(r))
                w("</p>\n")
    w("</body>\n</html>\n")
    return "".join(out)
best = 1e30
for _ in range(5):
    start = time.perf_counter()
    page = build()
    best = min(best, time.perf_counter() - start)
print(best, len(page.encode()))
)PY";

// The script finds its values by path, such as summary/grade, so an element renamed here would
// drop out of its page or stop it. Each child belongs to its parent, so the raw pointers below
// stay valid while the root lives and must not be deleted.
std::unique_ptr<juce::XmlElement> makeMetadata(int items)
{
  auto metadata = std::make_unique<juce::XmlElement>("metadata");
  metadata->createNewChildElement("assignment")->createNewChildElement("title")->addTextElement("Chorale <1> & more");
  juce::XmlElement* report = metadata->createNewChildElement("gradereport");
  juce::XmlElement* summary = report->createNewChildElement("summary");
  summary->createNewChildElement("date")->addTextElement("2026-12-14 22:00");
  juce::XmlElement* grade = summary->createNewChildElement("grade");
  grade->setAttribute("points-possible", "100.00");
  grade->setAttribute("points-achieved", "63.00");
  grade->setAttribute("percent-correct", "63");
  grade->setAttribute("letter", "D");
  // A single section holds all the items, so the page's head stays the same size and growth comes
  // from the items alone.
  juce::XmlElement* section = report->createNewChildElement("assessments")->createNewChildElement("assessment");
  section->setAttribute("type", "Roman Numeral Analysis");
  section->setAttribute("points-achieved", "63.00");
  section->setAttribute("points-possible", "100.00");
  section->setAttribute("percent-correct", "63.00");
  juce::XmlElement* list = section->createNewChildElement("items");
  for (int i = 0; i < items; ++i)
  {
    juce::XmlElement* item = list->createNewChildElement("item");
    // Numbering starts at 1. The script skips an item without this attribute, so leaving it out
    // would empty the peer's page.
    item->setAttribute("index", i + 1);
    item->setAttribute("points-achieved", "0.50");
    item->setAttribute("points-possible", "1.00");
    // With html.escape the two quotes add 5 bytes each, the ampersand 4 and the angle brackets 3
    // each, so these 43 characters become 63 bytes.
    item->createNewChildElement("error")->addTextElement("Parallel fifths between \"soprano\" & <bass>.");
  }
  return metadata;
}
} // namespace

int main()
{
  // createTempFile only picks an unused name, so the directory still has to be created before
  // files can go into it.
  const juce::File folder = juce::File::createTempFile("grade-report-bench");
  folder.createDirectory();
  // Zero marks that there is no earlier pass to compare with.
  double previous = 0, previousPython = 0;
  for (int items : {10000, 100000})
  {
    const auto metadata = makeMetadata(items);
    std::size_t size = 0;
    // The tree is built before the clock starts. The byte count leaves out the terminating null,
    // so it compares directly with the script's len(page.encode()).
    const double took = bench::best(5, [&] { size = size_t(makeHtmlGradeReport(metadata.get()).getNumBytesAsUTF8()); });
    const juce::File xml = folder.getChildFile("report.xml"), script = folder.getChildFile("build.py");
    // Both sides work from the same tree: it is written out for the script, and each pass
    // overwrites the files of the one before.
    metadata->writeTo(xml);
    script.replaceWithText(python);
    juce::ChildProcess child;
    double pythonTook = 0;
    long long pythonSize = 0;
    // If python3 does not start, its time and size stay 0 and the ratio prints as 0.00; the
    // benchmark still goes on.
    if (child.start(juce::StringArray{"python3", script.getFullPathName(), xml.getFullPathName()}))
    {
      // Reading waits for the script to finish. Output such as "0.05 1500000" splits at the space
      // into the time and the size.
      const juce::StringArray words = juce::StringArray::fromTokens(child.readAllProcessOutput(), false);
      if (words.size() >= 2)
      {
        pythonTook = words[0].getDoubleValue();
        pythonSize = words[1].getLargeIntValue();
      }
    }
    std::printf("%6d items: makeHtmlGradeReport %8.2f ms, %9zu bytes; python3 %8.2f ms, %9lld bytes; ratio %.2f",
                items, took * 1e3, size, pythonTook * 1e3, pythonSize, pythonTook > 0 ? took / pythonTook : 0.0);
    // Skipped on the first pass. On the second, a time going from 2 ms to 20 ms prints 10.0, the
    // mark of linear growth.
    if (previous > 0)
      std::printf("; growth x10 items: %.1f (python3 %.1f)", took / previous,
                  previousPython > 0 ? pythonTook / previousPython : 0.0);
    std::printf("\n");
    previous = took;
    previousPython = pythonTook;
  }
  folder.deleteRecursively();
  return 0;
}
