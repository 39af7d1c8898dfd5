/*
 * Reads the grade report's XML and turns it into short grade texts and a complete HTML page. The
 * small readers look up the summary's date and grade and yield empty text when an element is
 * absent, so the texts and the page can be built on them without checks of their own. The page is
 * assembled in one pass, summary table first and then one block per assessment section. Stored
 * values reach it through the escaping writer, while fixed markup goes in unchanged.
 */
#include "document/GradeReportTexts.h"

#include "rubric/AssessmentTypes.h"
#include "document/AssignmentMetadata.h"

namespace
{
// Passes a null element through as null, so lookups can be nested and a gap at any level ends in
// null.
const juce::XmlElement* child(const juce::XmlElement* element, const char* name)
{
  return element != nullptr ? element->getChildByName(name) : nullptr;
}

const juce::XmlElement* gradeOf(const juce::XmlElement* gradeReport)
{
  return child(child(gradeReport, "summary"), "grade");
}

juce::String gradeAttribute(const juce::XmlElement* gradeReport, const char* name)
{
  const juce::XmlElement* grade = gradeOf(gradeReport);
  return grade != nullptr ? grade->getStringAttribute(name) : juce::String();
}

// A page piece: fixed markup as it is, inserted text escaped.
class Page
{
public:
  Page& operator<<(const char* markup)
  {
    out << markup;
    return *this;
  }
  Page& text(const juce::String& inserted)
  {
    writeEscapedHtml(out, inserted);
    return *this;
  }
  Page& number(int value)
  {
    out << juce::String(value);
    return *this;
  }
  juce::String toString() const { return out.toUTF8(); }

private:
  juce::MemoryOutputStream out;
};
} // namespace

// Copies unchanged stretches in one write and puts an entity in place of each special character:
// a<b is written as "a", "&lt;" and "b". Going byte by byte works for UTF-8, since the bytes of
// multi-byte characters never equal these ASCII characters. Text must be escaped exactly once,
// because a second pass would turn "&lt;" into "&amp;lt;".
void writeEscapedHtml(juce::OutputStream& out, const juce::String& text)
{
  const char* s = text.toRawUTF8();
  const char* run = s;
  for (; *s != 0; ++s)
  {
    const char* entity = nullptr;
    switch (*s)
    {
    case '&': entity = "&amp;"; break;
    case '<': entity = "&lt;"; break;
    case '>': entity = "&gt;"; break;
    case '"': entity = "&quot;"; break;
    case '\'': entity = "&#39;"; break;
    default: break;
    }
    if (entity == nullptr)
      continue;
    out.write(run, size_t(s - run));
    out << entity;
    // The next stretch starts behind the replaced character, which is a single byte.
    run = s + 1;
  }
  // Writes what follows the last special character, or the whole text when there was none.
  out.write(run, size_t(s - run));
}

juce::String escapeHtml(const juce::String& text)
{
  juce::MemoryOutputStream out;
  writeEscapedHtml(out, text);
  return out.toUTF8();
}

juce::String gradeReportDate(const juce::XmlElement* gradeReport)
{
  const juce::XmlElement* date = child(child(gradeReport, "summary"), "date");
  return date != nullptr ? date->getAllSubText() : juce::String();
}

juce::String gradeReportPointsPossible(const juce::XmlElement* gradeReport)
{
  return gradeAttribute(gradeReport, "points-possible");
}

juce::String gradeReportPointsAchieved(const juce::XmlElement* gradeReport)
{
  return gradeAttribute(gradeReport, "points-achieved");
}

juce::String gradeReportPercent(const juce::XmlElement* gradeReport)
{
  return gradeAttribute(gradeReport, "percent-correct");
}

juce::String gradeReportLetter(const juce::XmlElement* gradeReport)
{
  const juce::XmlElement* grade = gradeOf(gradeReport);
  return grade != nullptr ? grade->getAllSubText() : juce::String();
}

// The result points into the caller's report and is not a copy, so it is valid only while that
// report exists and must not be deleted.
juce::XmlElement* gradeReportAssessments(const juce::XmlElement* gradeReport)
{
  return gradeReport != nullptr ? gradeReport->getChildByName("assessments") : nullptr;
}

// Gives for example "92% A". The check for the grade element keeps a missing grade from showing as
// a bare percent sign.
juce::String gradeShortText(const juce::XmlElement* gradeReport)
{
  if (gradeOf(gradeReport) == nullptr)
    return {};
  return gradeReportPercent(gradeReport) + "% " + gradeReportLetter(gradeReport);
}

// Gives for example "A 92% (23 out of 25 points)", or empty text when there is no grade element.
juce::String gradeSummaryText(const juce::XmlElement* gradeReport)
{
  if (gradeOf(gradeReport) == nullptr)
    return {};
  return gradeReportLetter(gradeReport) + " " + gradeReportPercent(gradeReport) + "% (" +
         gradeReportPointsAchieved(gradeReport) + " out of " + gradeReportPointsPossible(gradeReport) + " points)";
}

juce::String assessmentSectionName(const juce::XmlElement& section)
{
  // Questions store their type as its code, scores as its display name.
  if (!section.hasAttribute("type"))
    return getAssessmentTypeName(0);
  const juce::String type = section.getStringAttribute("type");
  // The sign is removed only for the digit test; the conversion below reads the full text, so
  // "-12" stays negative. A lone "-" leaves no digits and is returned as a name.
  const juce::String digits = type.startsWithChar('-') ? type.substring(1) : type;
  if (digits.isEmpty() || !digits.containsOnly("0123456789"))
    return type;
  // Numbers beyond the codes' range name no type (and are not cut down to
  // one that does).
  if (digits.length() > 9)
    return {};
  // At most nine digits get here, and 999999999 fits a 32-bit int, so the cast loses nothing.
  return getAssessmentTypeName(int(type.getLargeIntValue()));
}

// Without metadata or a report the page is still complete: the summary cells are empty and no
// sections follow.
juce::String makeHtmlGradeReport(const juce::XmlElement* metadata)
{
  const juce::String title =
      "Grade Report for " + getAssignmentTitle(metadata != nullptr ? metadata->getChildByName("assignment") : nullptr);
  const juce::XmlElement* report = child(metadata, "gradereport");
  Page page;
  // The page is written in UTF-8 and opened from a file, where a browser
  // takes an undeclared page for its locale's encoding: a title, a name or a
  // remark in another script read as mojibake.
  page << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"UTF-8\">\n<title>";
  page.text(title) << "</title>\n</head>\n<body>\n<h2>";
  page.text(title) << "</h2>\n<table width='50%'>\n";
  page << "<tr><td>Completion date</td>  <td>";
  page.text(gradeReportDate(report)) << "</td></tr>\n";
  page << "<tr><td>Points possible</td>  <td>";
  page.text(gradeReportPointsPossible(report)) << "</td></tr>\n";
  page << "<tr><td>Points achieved</td>  <td>";
  page.text(gradeReportPointsAchieved(report)) << "</td></tr>\n";
  page << "<tr><td>Percentage grade</td> <td>";
  page.text(gradeReportPercent(report)) << "%</td></tr>\n";
  page << "<tr><td>Letter grade</td>     <td>";
  page.text(gradeReportLetter(report)) << "</td></tr>\n";
  page << "</table>\n\n";

  // Sections are numbered from 1 in document order, whatever their type.
  int n = 0;
  if (const juce::XmlElement* assessments = gradeReportAssessments(report))
    for (const juce::XmlElement* section : assessments->getChildIterator())
    {
      page << "<h3>Assignment Section ";
      page.number(++n) << " ";
      page.text(assessmentSectionName(*section)) << "</h3>\n<p>Achieved ";
      page.text(section->getStringAttribute("points-achieved")) << " out of ";
      page.text(section->getStringAttribute("points-possible")) << " possible points (";
      page.text(section->getStringAttribute("percent-correct")) << "%).</p>\n\n";
      // A section with an items element is printed from it, and its choices are looked at only
      // when there is none. A section with neither keeps just its heading and points.
      if (const juce::XmlElement* items = section->getChildByName("items"))
      {
        // An item with an index is a graded entry, one with only a category name becomes a heading
        // for the entries after it, and an item with neither is skipped.
        for (const juce::XmlElement* item : items->getChildIterator())
          if (item->hasAttribute("index"))
          {
            page << "<p>\n<b>Sonority ";
            page.text(item->getStringAttribute("index")) << "</b><br/>\nAchieved ";
            page.text(item->getStringAttribute("points-achieved")) << " out of ";
            page.text(item->getStringAttribute("points-possible")) << " possible points.";
            // Each child with text gets a line of its own under the points; the empty ones are
            // passed over so that they leave no blank lines.
            for (const juce::XmlElement* remark : item->getChildIterator())
              if (const juce::String text = remark->getAllSubText(); text.isNotEmpty())
              {
                page << "<br/>";
                page.text(text);
              }
            page << "</p>\n";
          }
          else if (item->hasAttribute("category-name"))
          {
            page << "<h4>";
            page.text(item->getStringAttribute("category-name")) << " Assessment:</h4>\n";
          }
      }
      else if (const juce::XmlElement* choices = section->getChildByName("choices"))
        for (const juce::XmlElement* choice : choices->getChildIterator())
        {
          page << "<p>Multiple Choice ";
          page.text(choice->getStringAttribute("index")) << " chosen answer: ";
          // A missing attribute reads as false and is printed as "no".
          page << (choice->getBoolAttribute("selected") ? "yes" : "no") << " correct answer: ";
          page << (choice->getBoolAttribute("correct") ? "yes" : "no") << "</p>\n";
        }
    }
  page << "</body>\n</html>\n";
  return page.toString();
}
