#pragma once
// A Globals with the headless window host and scripted message boxes, and
// the documents made in a test, all closed at its end.
#include "services/Globals.h"
#include "document/Document.h"
#include "tests/support/document/DocumentTestAccess.h"
#include "tests/support/document/HeadlessWindow.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

class DocumentTest : public testing::Test
{
protected:
  DocumentTest() { globals.shell = &shell; }
  ~DocumentTest() override
  {
    while (Document* document = globals.getCurrentDocument())
      document->clear(true);
  }

  Document& makeDocument() { return *new Document(globals); }
  static HeadlessWindow& host(Document& document) { return *static_cast<HeadlessWindow*>(document.getWindow()); }
  static void runMessages(int milliseconds = 20)
  {
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
  }

  juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  HeadlessShell shell;
  ScriptedMessageBoxes boxes;
};
