/*
 * Builds the document settings editor from two tabs and picks which one to show. The pages are
 * found again by tab position and cast, and students are sent to the second tab when the editor is
 * shown.
 */
#include "editors/DocumentEditor.h"

#include "document/Document.h"
#include "editors/AssignmentSettingsPage.h"
#include "editors/LayoutSettingsPage.h"

DocumentEditor::DocumentEditor(Document& document, EditPanel& panel) : TabbedEditor(document, panel, kind, 150)
{
  setName("Document Settings");
  // The order of these two calls fixes the tab indexes: layout is 0 and assignment is 1, which the
  // page getters and showAssignmentPage() rely on.
  addPage("LabelLayout", new LayoutSettingsPage(document, *this), true);
  addPage("LabelAssignment", new AssignmentSettingsPage(document, *this), true);
  setSize(panel.getWidth(), panel.getHeight());
}

DocumentEditor::~DocumentEditor()
{
  stopTimer();
}

LayoutSettingsPage* DocumentEditor::getLayoutPage() const
{
  // Gives null when tab 0 holds no page of this type.
  return dynamic_cast<LayoutSettingsPage*>(tabs->getTabContentComponent(0));
}

AssignmentSettingsPage* DocumentEditor::getAssignmentPage() const
{
  return dynamic_cast<AssignmentSettingsPage*>(tabs->getTabContentComponent(1));
}

void DocumentEditor::editorShown()
{
  if (getDocument().isStudentRole())
    showAssignmentPage();
}

void DocumentEditor::showAssignmentPage()
{
  tabs->setCurrentTabIndex(1, true);
}

void DocumentEditor::clearGradeText()
{
  if (AssignmentSettingsPage* page = getAssignmentPage())
    page->clearGradeText();
}

void DocumentEditor::refreshCurrentPage(juce::Component* page)
{
  if (auto* layout = dynamic_cast<LayoutSettingsPage*>(page))
    layout->refresh();
  else if (auto* assignment = dynamic_cast<AssignmentSettingsPage*>(page))
    assignment->refresh();
}
