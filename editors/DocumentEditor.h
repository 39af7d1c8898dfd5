#pragma once
// The side-panel editor of a document's settings: the Layout tab (page
// set-up) and the Assignment tab (grade, practice, report and letter-grade
// scale). Its timer refreshes the tab on show every 150 ms.
#include "editors/TabbedEditor.h"

class AssignmentSettingsPage;
class LayoutSettingsPage;

class DocumentEditor : public EditPanel::TabbedEditor
{
public:
  static constexpr int kind = 18;

  DocumentEditor(Document& document, EditPanel& panel);
  ~DocumentEditor() override;

  // A student comes to the editor for the grade: it opens on the
  // Assignment tab.
  void editorShown() override;
  void showAssignmentTab() override { showAssignmentPage(); }
  void refreshAssignmentPage() override { clearGradeText(); }

  void showAssignmentPage();
  void clearGradeText();

  LayoutSettingsPage* getLayoutPage() const;
  AssignmentSettingsPage* getAssignmentPage() const;

protected:
  void refreshCurrentPage(juce::Component* page) override;
};
