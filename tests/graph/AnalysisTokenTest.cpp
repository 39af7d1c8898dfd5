// The three analysis layers of an analysis token and the choice between them.
#include "GraphFixtures.h"
#include "graph/MarkupToken.h"

#include <gtest/gtest.h>

using namespace graph;
using namespace fixtures;

namespace
{
// Sets nothing but the chord type, which is enough for the override layer to count as filled in
// the layer test, where a text alone is not.
menc::TheoryLineEntry entryWithChord(int kind)
{
  menc::TheoryLineEntry entry;
  entry.setChordType(menc::ChordType(kind, 1, 0));
  return entry;
}
} // namespace

namespace
{
// Counts destructor runs in an int owned by the test, so the count can still be read once the
// container is gone. That int has to outlive the container.
struct CountedContainer : MarkupTokenContainer
{
  explicit CountedContainer(int& deleted) : deleted(deleted) {}
  ~CountedContainer() override { ++deleted; }
  int& deleted;
};
} // namespace

TEST(AnalysisTokens, DeletingATokenDeletesItsMarkupContainer)
{
  // Declared before the stack container foreign and so destroyed after it: foreign's destructor
  // still writes to this counter when the test's scope ends.
  int deleted = 0;
  Island island;
  auto* token = new AnalysisToken;
  island.connect(token, TokenLink, Forward);
  auto* own = new CountedContainer(deleted);
  token->connect(own, TokenLink, Forward);
  // The link alone does not make the token delete the container. This back pointer has to name the
  // token as well, which is the one difference from foreign below.
  own->parentAnalysisToken = token;
  own->markupTokens.add(new MarkupToken);
  // A container linked to the token but held by another token stays.
  AnalysisToken other;
  // Lives on the stack, so a token that deleted every linked container would count to 2 here and
  // free memory that is not on the heap.
  CountedContainer foreign(deleted);
  token->connect(&foreign, TokenLink, Forward);
  foreign.parentAnalysisToken = &other;

  delete token;
  EXPECT_EQ(deleted, 1);
  // Deleting the token also undoes its links at the far end, on the island and on the container
  // that stays alive.
  EXPECT_EQ(island.getLinkCount(), 0);
  EXPECT_EQ(foreign.getLinkCount(), 0);
}

TEST(AnalysisTokens, AuthorGradedAndDisplayedLayers)
{
  AnalysisToken token;
  token.automaticAnalysis = entryWithChord(menc::MajorTriad);
  token.studentAnalysis = entryWithChord(menc::MinorTriad);
  token.overrideAnalysis.setText("IV");
  EXPECT_EQ(&token.getAuthorEntry(), &token.automaticAnalysis) << "an override of text alone is empty";
  token.overrideAnalysis = entryWithChord(menc::DominantSeventh);
  EXPECT_EQ(&token.getAuthorEntry(), &token.overrideAnalysis);

  // A new token starts in independent mode, so the student layer is graded although the override
  // is filled by now.
  EXPECT_EQ(&token.getGradedEntry(), &token.studentAnalysis);
  EXPECT_EQ(&token.getDisplayedEntry(), &token.overrideAnalysis) << "role 0 shows the author layer";
  token.role = 2;
  EXPECT_EQ(&token.getDisplayedEntry(), &token.studentAnalysis);
  // With the override cleared, the author layer would fall back to the automatic one. Getting the
  // override here shows that role 3 does not go through that fallback.
  token.role = 3;
  token.overrideAnalysis.clear();
  EXPECT_EQ(&token.getDisplayedEntry(), &token.overrideAnalysis) << "role 3 shows the override even empty";

  // The override is still empty at this point, so the author layer that derived mode grades is the
  // automatic analysis.
  token.independentStudentAnalysis = false;
  EXPECT_TRUE(token.isDerived());
  EXPECT_EQ(&token.getGradedEntry(), &token.automaticAnalysis) << "derived mode grades the author layer";
}

TEST(AnalysisTokens, UnlockingIsRefusedInDerivedMode)
{
  AnalysisToken token;
  // In independent mode a lock can be set and lifted again; this is the counterpart to the refusal
  // below.
  token.setAnalysisLocked(true);
  token.setAnalysisLocked(false);
  EXPECT_FALSE(token.isAnalysisLocked());

  token.setAnalysisLocked(true);
  token.independentStudentAnalysis = false;
  // Captures around the refused call alone, so the exact comparison also shows that nothing but
  // the warning is printed.
  testing::internal::CaptureStdout();
  token.setAnalysisLocked(false);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: trying to unlock an analysis in derived mode.\n");
  EXPECT_TRUE(token.isAnalysisLocked());
}

TEST(AnalysisTokens, PreviousTokenOfTheStaff)
{
  MusicGraph g;
  // One staff with four islands. Column 2 gets no token, and column 1 gets a locked one, which the
  // argument true skips.
  auto rows = makeGrid(g, 1, 4);
  AnalysisToken* first = addAnalysisToken(rows[0][0]);
  AnalysisToken* locked = addAnalysisToken(rows[0][1]);
  AnalysisToken* last = addAnalysisToken(rows[0][3]);
  locked->setAnalysisLocked(true);

  EXPECT_EQ(first->findIsland(), rows[0][0]);
  EXPECT_EQ(first->findPreviousToken(false), nullptr);
  EXPECT_EQ(last->findPreviousToken(false), locked) << "an island without a token is passed over";
  EXPECT_EQ(last->findPreviousToken(true), first);
  // Never linked to an island, so there is no staff to search and the result is null.
  AnalysisToken loose;
  EXPECT_EQ(loose.findPreviousToken(false), nullptr);
}
