/*
 * Builds a working document for each test and takes it down again. The constructor fills the
 * globals with services and a window shell, installs the editors and then opens the document,
 * whose window leads to the edit panel and the music editor. Tests add a score, which is also
 * selected, and drive the pages directly. Teardown closes the documents while the globals, shell
 * and message boxes still exist.
 */
#pragma once
// A document in a headless window with the editors installed, and a score
// added and selected, for the tests of the music editor's pages.
#include "app/EditPanel.h"
#include "app/Framework.h"
#include "app/Window.h"
#include "assessment/AssessmentHelp.h"
#include "assessment/NotationFlow.h"
#include "assessment/NotationServices.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/FlowEditing.h"
#include "editors/AssessmentConvertPage.h"
#include "editors/AssessmentEditor.h"
#include "editors/Editors.h"
#include "editors/GradingPage.h"
#include "editors/MusicEditor.h"
#include "editors/NotationPage.h"
#include "editors/RomanConfigPage.h"
#include "graph/AnalysisToken.h"
#include "graph/MusicNode.h"
#include "rubric/AssessmentTypes.h"
#include "services/Globals.h"
#include "app/Translation.h"
#include "tests/engraving/PieceFixture.h"
#include "tests/support/ComponentTesting.h"
#include "tests/support/ScoreText.h"
#include "tests/support/document/DesktopSession.h"
#include "tests/support/document/DocumentTestAccess.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

inline juce::String chorale()
{
  return "4/4 key:0 grand analysis | C3 G3 E4 C5 | F3 A3 F4 C5 | G3 B3 D4 G4 | C3 G3 E4 C5";
}

class AssessmentEditorFixture : public testing::Test
{
protected:
  AssessmentEditorFixture()
  {
    installInterfaceLanguage(1);
    snvtest::addBoxFaces(globals.typefaces);
    services = std::make_unique<NotationServices>(globals);
    globals.shell = &shell;
    globals.assessments = services.get();
    previousEditors = installEditors();
    // Created last, once the globals hold the shell and services and the editor factory is in
    // place.
    document = new Document(globals);
  }
  ~AssessmentEditorFixture() override
  {
    // Loops because a test may have opened further documents; it ends when no current document is
    // left.
    while (Document* open = globals.getCurrentDocument())
      open->clear(true);
    // Delivers what closing has queued before the members are destroyed.
    componenttest::deliverPendingMessages();
    EditPanel::installEditorFactory(std::move(previousEditors));
  }

  EditPanel& panel() { return dynamic_cast<Window*>(document->getWindow())->getFramework()->getEditPanel(); }
  MusicEditor& music() { return *dynamic_cast<MusicEditor*>(panel().getEditor(MusicEditor::kind)); }

  // The returned reference is good only while the document keeps the score.
  NotationFlow& addScore(const juce::String& text)
  {
    auto* flow = new NotationFlow(*document, snvtest::scoreFromText(text.toRawUTF8()));
    document->getFlow()->addObject(flow);
    document->selectFlowObject(flow);
    return *flow;
  }

  // The comma expression exists for its call: members initialise in declaration order, so it runs
  // before JUCE starts on the next line.
  const bool standalone = (actAsStandaloneApplication(), true);
  juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  WindowShell shell;
  ScriptedMessageBoxes boxes;
  std::unique_ptr<NotationServices> services;
  EditPanel::EditorFactory previousEditors;
  Document* document = nullptr;
};
