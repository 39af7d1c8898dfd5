/*
 * Puts a generated chord score into a headless document and checks the result: one added flow
 * object, its title and beam style, chords that have already been analysed, and removal by a
 * single undo. The fixture wires up the Globals that generator, document and insertion share, and
 * seeds the random draws so a failure can be repeated.
 */
#include "assessment/NotationFlow.h"
#include "assessment/NotationServices.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "generators/Generators.h"
#include "generators/InsertScore.h"
#include "generators/Random.h"
#include "graph/AnalysisToken.h"
#include "graph/MusicNode.h"
#include "services/Globals.h"
#include "tests/engraving/PieceFixture.h"
#include "tests/support/document/HeadlessWindow.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

namespace
{
class InsertScoreTest : public testing::Test
{
protected:
  // The shell and the services go into globals before the Document is made, because its
  // constructor is handed that same Globals.
  InsertScoreTest()
  {
    snvtest::addBoxFaces(globals.typefaces);
    services = std::make_unique<NotationServices>(globals);
    globals.shell = &shell;
    globals.assessments = services.get();
    document = new Document(globals);
    setGeneratorTestSeed(4);
  }
  // Runs before the members are destroyed, so documents are cleared while the shell and services
  // still exist. The loop ends only once no current document is left.
  ~InsertScoreTest() override
  {
    clearGeneratorTestSeed();
    while (Document* open = globals.getCurrentDocument())
      open->clear(true);
  }

  // Declared first and so destroyed last, which keeps JUCE initialised for as long as the members
  // below live.
  juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  HeadlessShell shell;
  ScriptedMessageBoxes boxes;
  std::unique_ptr<NotationServices> services;
  Document* document = nullptr;
};

TEST_F(InsertScoreTest, TheScoreBecomesOneUndoableNotationFlowAtTheCursor)
{
  testing::internal::CaptureStdout();
  // Eight items with a single chord type on offer, so the count of 0xA23 readings below must come
  // to exactly 8.
  const auto score = generateChordScore(1, 8, 1, {1, 2}, true, {menc::ChordType(0xA23, 1, 0)});
  const prim::count before = document->getFlow()->getObjectCount();
  NotationFlow* flow = insertGeneratedScore(globals, *document, *score);
  testing::internal::GetCapturedStdout();
  ASSERT_NE(flow, nullptr);
  EXPECT_EQ(document->getFlow()->getObjectCount(), before + 1);
  EXPECT_GE(document->getFlow()->getObjectIndex(flow), 0);
  menc::Music* music = flow->getMusic();
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->beamStyle, 2);
  EXPECT_EQ(music->scoreInfo.title, "Chords");
  // The document analysed the new flow itself: its chords carry a reading.
  prim::Array<graph::AnalysisToken*> tokens;
  graph::MusicNode::collectAnalysisTokens(music->getTop(), tokens);
  int dominantSevenths = 0;
  for (prim::count i = 0; i < tokens.n(); ++i)
    dominantSevenths += tokens[i]->automaticAnalysis.getChordType().getKind() == 0xA23 ? 1 : 0;
  EXPECT_EQ(dominantSevenths, 8);

  ASSERT_TRUE(document->canUndo());
  document->undo();
  EXPECT_EQ(document->getFlow()->getObjectCount(), before);
}
} // namespace
