#pragma once
// The body of the music editor's "Assessment" tab: a tabbed editor with two
// sets of tabs. A score that is not an assessment shows "Convert" and
// "Grading"; an assessment shows "Configure" (when its type has options)
// and "Grading". It has no timer: the music editor's refreshes it while its
// tab is current. The pages are its own, so rebuilding the tabs keeps them.
#include "editors/TabbedEditor.h"

#include <memory>

class AssessmentConvertPage;
class GradingPage;
class NotationFlow;
class RomanConfigPage;

class AssessmentEditor : public EditPanel::TabbedEditor
{
public:
  static constexpr int kind = 4;

  AssessmentEditor(Document& document, EditPanel& panel);
  ~AssessmentEditor() override;

  // Builds the tab set the flow needs (only when it changes between an
  // assessment and none) and refreshes the current page; none disables the
  // editor and keeps its tabs.
  void refresh(NotationFlow* flow);
  // The options page for the fifteen notation assessment types, else none.
  RomanConfigPage* getConfigurePage(const NotationFlow& flow) const;

  AssessmentConvertPage& getConvertPage() const { return *conversion; }
  RomanConfigPage& getOptionsPage() const { return *options; }
  GradingPage& getGradingPage() const { return *grading; }

  std::unique_ptr<AssessmentConvertPage> conversion;
  std::unique_ptr<RomanConfigPage> options;
  std::unique_ptr<GradingPage> grading;
  bool convertTabsShown = false;
  bool assessmentTabsShown = false;
};
