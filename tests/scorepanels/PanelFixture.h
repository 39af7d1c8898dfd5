/*
 * Sets up the globals, their services and one document for a test, and clears the documents again
 * afterwards. The constructor fills the globals first and creates the document from them last, so
 * tests start with a document that is ready to open panels.
 */
#pragma once
// A document with the notation services in a headless window, a support
// folder and a temporary folder of its own, for the import panel and the
// score chooser.
#include "services/Globals.h"
#include "assessment/NotationServices.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "primitives/TemporaryFolder.h"
#include "tests/engraving/PieceFixture.h"
#include "tests/support/ComponentTesting.h"
#include "tests/support/document/HeadlessWindow.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <memory>

class PanelTest : public testing::Test
{
protected:
  PanelTest()
  {
    snvtest::addBoxFaces(globals.typefaces);
    services = std::make_unique<NotationServices>(globals);
    globals.shell = &shell;
    globals.assessments = services.get();
    globals.supportDirectory = juce::File(support.path());
    globals.temporaryFolder = juce::File(temporary.path());
    document = new Document(globals);
  }
  ~PanelTest() override
  {
    // Runs queued messages while the document still exists.
    componenttest::deliverPendingMessages();
    // The loop relies on clear() taking the document out of the globals; otherwise it would not
    // end.
    while (Document* open = globals.getCurrentDocument())
      open->clear(true);
  }

  static juce::File fixture(const char* name)
  {
    return juce::File(SNV_TEST_DATA_DIR "/../import/fixtures").getChildFile(name);
  }
  juce::File importedFolder() const { return globals.supportDirectory.getChildFile("Imported Scores"); }
  prim::count flowObjects() const { return document->getFlow()->getObjectCount(); }

  // Members are destroyed in reverse order, so gui comes first to outlive the rest, and globals
  // precedes the services built from it.
  juce::ScopedJuceInitialiser_GUI gui;
  prim::TemporaryFolder support, temporary;
  Globals globals;
  HeadlessShell shell;
  ScriptedMessageBoxes boxes;
  std::unique_ptr<NotationServices> services;
  Document* document = nullptr;
};
