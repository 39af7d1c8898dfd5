#pragma once
// The assignment tab of the document settings editor: the grade the
// document's report holds, the student's retake and continue practice, the
// assignment's information cover, the detailed grade report in the browser
// and the letter-grade scale. It sets nothing itself; its buttons call the
// document, the practice commands and the browser.
#include "editors/GradingScale.h"
#include "editors/TabbedEditor.h"

class AssignmentSettingsPage : public EditPanel::TabbedEditorPage, public juce::Button::Listener
{
public:
  AssignmentSettingsPage(Document& document, EditPanel::TabbedEditor& owner);
  ~AssignmentSettingsPage() override;

  // Called under the application lock while the page is on show.
  void refresh();
  // Empties the grade text without a change message; the next refresh
  // writes it again while a report exists.
  void clearGradeText();

  void resized() override;
  void buttonClicked(juce::Button* button) override;

  juce::TextButton information;
  juce::GroupComponent gradingGroup;
  juce::TextEditor gradeText;
  juce::TextButton retake, continuePractice, report;
  juce::GroupComponent letterGradesGroup;
  GradingScale scale;

private:
  // Writes the report page into the run's private temporary folder and
  // opens it in the browser; a page that cannot be written whole opens
  // nothing.
  void showGradeReport();
  // Gives the grade text the height of the rows its text wraps into.
  void fitGradeText();
  // The number the next report file's name starts its search from, so that
  // many reports do not search the folder from the first name each time.
  int nextReportNumber = 1;
};
