#pragma once
// A Globals with box typefaces, the notation services installed and a
// document whose flow the tests put scores into.
#include "services/Globals.h"
#include "assessment/NotationFlow.h"
#include "assessment/NotationServices.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "tests/engraving/PieceFixture.h"
#include "tests/support/ScoreText.h"
#include "tests/support/document/DocumentTestAccess.h"
#include "tests/support/document/HeadlessWindow.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <memory>

class NotationFlowTest : public testing::Test
{
protected:
  NotationFlowTest()
  {
    snvtest::addBoxFaces(globals.typefaces);
    services = std::make_unique<NotationServices>(globals);
    globals.shell = &shell;
    globals.assessments = services.get();
    document = new Document(globals);
  }
  ~NotationFlowTest() override
  {
    while (Document* open = globals.getCurrentDocument())
      open->clear(true);
  }

  // A flow of the score, standing alone (not in the document's flow).
  std::unique_ptr<NotationFlow> makeFlow(const char* score)
  {
    return std::make_unique<NotationFlow>(*document, snvtest::scoreFromText(score));
  }
  // A flow of the score added to the document's flow (which lays it out).
  NotationFlow& addFlow(const char* score)
  {
    auto* flow = new NotationFlow(*document, snvtest::scoreFromText(score));
    document->getFlow()->addObject(flow);
    return *flow;
  }

  juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  HeadlessShell shell;
  ScriptedMessageBoxes boxes;
  std::unique_ptr<NotationServices> services;
  Document* document = nullptr;
};

// A chorale-like grand staff of n chords in measures of four, with its
// analysis row.
inline juce::String chorale(int instants)
{
  juce::String text = "4/4 key:0 grand analysis";
  const char* chords[] = {"C3 G3 E4 C5", "F3 A3 F4 C5", "G3 B3 D4 G4", "C3 G3 E4 C5"};
  for (int i = 0; i < instants; ++i)
    text << (i > 0 && i % 4 == 0 ? " | bar | " : " | ") << chords[i % 4];
  return text;
}
