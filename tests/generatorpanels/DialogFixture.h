/*
 * Builds a Globals by hand, with its support directory in a temporary folder, then installs the
 * editors and the generator dialog before a window exists. A test calls open() to make a Document
 * and find its ContentEditor, then reaches tab pages through page() and works their buttons with
 * click() and set(). The message box script, the services and the window all hang on the one
 * Globals, so the destructor body closes the documents while those members still live.
 */
#pragma once
// A document window whose edit panel holds the score generators, with a
// support folder of its own for the user's template categories.
#include "app/EditPanel.h"
#include "app/Framework.h"
#include "app/Window.h"
#include "assessment/NotationFlow.h"
#include "assessment/NotationServices.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "editors/Editors.h"
#include "generatorpanels/GeneratorDialog.h"
#include "generators/Random.h"
#include "primitives/TemporaryFolder.h"
#include "services/Globals.h"
#include "tests/engraving/PieceFixture.h"
#include "tests/support/ComponentTesting.h"
#include "tests/support/document/DesktopSession.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

class GeneratorDialogFixture : public testing::Test
{
protected:
  GeneratorDialogFixture()
  {
    snvtest::addBoxFaces(globals.typefaces);
    globals.shell = &shell;
    globals.assessments = &services;
    globals.supportDirectory = supportFolder();
    previousEditors = installEditors();
    installGeneratorDialog();
  }
  ~GeneratorDialogFixture() override
  {
    clearGeneratorTestSeed();
    // Each clear(true) has to change which document is current, or the loop would not end. It also
    // closes documents a test made besides its own.
    while (Document* open = globals.getCurrentDocument())
      open->clear(true);
    componenttest::deliverPendingMessages();
    EditPanel::installEditorFactory(std::move(previousEditors));
  }

  // Opens the window (the dialog reads the user's categories as it is made).
  void open()
  {
    document = new Document(globals);
    dialog = dynamic_cast<ContentEditor*>(panel().getEditor(ContentEditor::kind));
    ASSERT_NE(dialog, nullptr);
  }

  EditPanel& panel() { return dynamic_cast<Window*>(document->getWindow())->getFramework()->getEditPanel(); }

  template <typename Page>
  Page& page(int tab)
  {
    auto* found = dynamic_cast<Page*>(dialog->tabs->getTabContentComponent(tab));
    EXPECT_NE(found, nullptr);
    return *found;
  }

  static void click(juce::Button& button)
  {
    // triggerClick() only posts the click, so the messages are delivered here and callers can
    // check the outcome straight away.
    button.triggerClick();
    componenttest::deliverPendingMessages();
  }
  static void set(juce::Button& button, bool on)
  {
    if (button.getToggleState() != on)
      click(button);
  }

  juce::StringArray objectKinds(Document& d) const
  {
    juce::StringArray kinds;
    for (prim::count i = 0; i < d.getFlow()->getObjectCount(); ++i)
    {
      FlowObject* object = d.getFlow()->getObject(i);
      kinds.add(dynamic_cast<NotationFlow*>(object) != nullptr ? "score" : "other");
    }
    return kinds;
  }

  int scoreCount(Document& d) const
  {
    int n = 0;
    for (const juce::String& kind : objectKinds(d))
      n += kind == "score" ? 1 : 0;
    return n;
  }

  // Members are initialised in declaration order, so the comma expression runs
  // actAsStandaloneApplication() before JUCE starts in gui. Likewise globals must stay above
  // services, which is built from it.
  const bool standalone = (actAsStandaloneApplication(), true);
  juce::ScopedJuceInitialiser_GUI gui;
  juce::File supportFolder() const { return juce::File(juce::String(support.path().c_str())); }
  // The user's category folder, made on first use.
  juce::File userFolder() const
  {
    const juce::File folder = supportFolder().getChildFile("LabelScoreTemplates");
    folder.createDirectory();
    return folder;
  }

  prim::TemporaryFolder support;
  Globals globals;
  WindowShell shell;
  NotationServices services{globals};
  ScriptedMessageBoxes boxes;
  EditPanel::EditorFactory previousEditors;
  Document* document = nullptr;
  ContentEditor* dialog = nullptr;
};
