#include "score/Music.h"
#include "tests/graph/GraphFixtures.h"

#include <gtest/gtest.h>

TEST(Music, RestPositionsSpreadOverTheVoicesOfAStaff)
{
  menc::Music music;
  EXPECT_EQ(music.beamStyle, 1);
  music.orderedVoicesPerStaff.add({});
  music.orderedVoicesPerStaff.add({5});
  music.orderedVoicesPerStaff.add({1, 2});
  music.orderedVoicesPerStaff.add({1, 2, 3});
  music.orderedVoicesPerStaff.add({4, 3, 2, 1});

  EXPECT_EQ(music.getRestPosition(0, 1), 0);
  EXPECT_EQ(music.getRestPosition(1, 5), 0);
  EXPECT_EQ(music.getRestPosition(9, 1), 0) << "a staff outside the table has no voices";
  EXPECT_EQ(music.getRestPosition(-1, 1), 0);
  EXPECT_EQ(music.getRestPosition(2, 1), -4);
  EXPECT_EQ(music.getRestPosition(2, 2), 4);
  EXPECT_EQ(music.getRestPosition(2, 7), 4) << "a voice missing from a two-voice list";
  const int three[] = {-7, 0, 6};
  for (int v = 1; v <= 3; v++)
    EXPECT_EQ(music.getRestPosition(3, v), three[v - 1]);
  const int four[] = {-7, -2, 2, 7}; // in the staff's order 4, 3, 2, 1
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(music.getRestPosition(4, 4 - i), four[i]);
}

TEST(Music, RemovingAnalysisTokensEmptiesTheAnalysisRowOnly)
{
  using fixtures::Counted;
  const int tokensBefore = Counted<graph::AnalysisToken>::alive();
  {
    menc::Music music;
    // A staff row and an analysis row of three instants. The staff row's own
    // analysis token is not an instant's token and stays; the token of the
    // last column also hangs from the middle column's island (a damaged
    // graph) and is deleted once.
    auto rows = fixtures::makeGrid(music, 2, 3);
    graph::AnalysisToken* kept = fixtures::addAnalysisToken(rows[0][0]);
    fixtures::addAnalysisToken(rows[1][0]);
    graph::AnalysisToken* shared = fixtures::addAnalysisToken(rows[1][2]);
    rows[1][1]->connect(shared, graph::TokenLink, graph::Forward);
    ASSERT_EQ(Counted<graph::AnalysisToken>::alive() - tokensBefore, 3);

    music.removeAnalysisTokens();
    EXPECT_EQ(Counted<graph::AnalysisToken>::alive() - tokensBefore, 1);
    graph::AnalysisToken* left = nullptr;
    EXPECT_TRUE(graph::Node::findLinked(rows[0][0], left, graph::TokenLink, graph::Forward));
    EXPECT_EQ(left, kept);
    for (graph::Island* island : rows[1])
      EXPECT_FALSE(graph::Node::findLinked(island, left, graph::TokenLink, graph::Forward));
  }
  EXPECT_EQ(Counted<graph::AnalysisToken>::alive(), tokensBefore);
}
