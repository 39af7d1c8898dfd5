// The developer menu's presence, the debug and spacing menus and the
// music-graph printer.
#include "devmenus/DebugMenus.h"
#include "engraving/House.h"
#include "graph/Graph.h"
#include "graph/MusicNode.h"
#include "tests/devmenus/DevToolsFixture.h"

#include <set>

namespace
{
// Maps each registered command ID to its kind. A kind's items share one kind and differ by index,
// so the set folds them together and count(kind) can only give 0 or 1, however many items a
// submenu has.
std::set<int> registeredKinds(Globals& globals)
{
  std::set<int> kinds;
  for (int i = 0; i < globals.commandManager->getNumCommands(); ++i)
    kinds.insert(commandKindFromId(globals.commandManager->getCommandForIndex(i)->commandID));
  return kinds;
}

// The graph printer's lines.
juce::StringArray printed(const graph::Graph& graph, int limit)
{
  // The printer writes into text. Trailing line breaks are cut off before splitting, so an empty
  // last line can't spoil the tests that count one line for each printed node.
  juce::String text;
  devmenus::printMusicGraph(graph, limit, text);
  juce::StringArray lines;
  lines.addLines(text.trimEnd());
  return lines;
}
} // namespace

class ShippedProgramTest : public DevToolsFixture
{
protected:
  // False makes the fixture install a null set of developer tools before the application starts,
  // which is the state these checks need.
  ShippedProgramTest() : DevToolsFixture(false) {}
};

TEST_F(ShippedProgramTest, HasNoDeveloperMenuNorItsCommands)
{
  EXPECT_FALSE(globals().menu->getMenuBarNames().contains("Developer"));
  const std::set<int> kinds = registeredKinds(globals());
  // These four kinds are the ones the other tests invoke: 54 for debug, 55 for spacing, 56 for the
  // network test and 57 for the tests menu.
  for (int kind : {54, 55, 56, 57})
    EXPECT_EQ(kinds.count(kind), 0u) << kind;
  // Performing one of their identifiers reaches nothing.
  EXPECT_TRUE(invoke(54, 0).contains("Unhanded command"));
}

class DebugMenusTest : public DevToolsFixture
{
};

TEST_F(DebugMenusTest, DeveloperMenuHoldsTheSubmenusAsEnabledCommandItems)
{
  const juce::StringArray names = globals().menu->getMenuBarNames();
  // The developer menu is expected to be last in the bar, and the same index is then used to fetch
  // its contents.
  EXPECT_EQ(names[names.size() - 1], "Developer");
  const juce::PopupMenu menu = globals().menu->getMenuForIndex(names.size() - 1, "Developer");
  juce::StringArray submenus, items;
  // Only entries with a submenu are followed, and separators are skipped, so items is one running
  // list across the submenus. Indexes 0 to 2 are the debug items, and index 3 is the first spacing
  // item.
  for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    if (it.getItem().subMenu != nullptr)
    {
      submenus.add(it.getItem().text);
      for (juce::PopupMenu::MenuItemIterator sub(*it.getItem().subMenu); sub.next();)
        if (!sub.getItem().isSeparator)
        {
          items.add(sub.getItem().text);
          EXPECT_TRUE(sub.getItem().isEnabled) << sub.getItem().text;
          EXPECT_FALSE(sub.getItem().isTicked) << sub.getItem().text;
        }
    }
  EXPECT_EQ(submenus.joinIntoString("|"), "Debug|Spacing|Network Test|Tests");
  EXPECT_EQ(items[0], "Print Music Graph");
  EXPECT_EQ(items[2], "Force Save");
  EXPECT_EQ(items[3], "Change music spacing algorithm.");
  const std::set<int> kinds = registeredKinds(globals());
  for (int kind : {54, 55, 56, 57})
    EXPECT_EQ(kinds.count(kind), 1u) << kind;
}

TEST_F(DebugMenusTest, ScorelessDocumentsAreOutOfLuck)
{
  // The fixture adds no score by itself, so both debug items have to cope with a document that
  // holds none.
  EXPECT_EQ(invoke(54, 0), "out of luck\n");
  EXPECT_EQ(invoke(54, 1), "out of luck\n");
  // Indexes without an item do nothing.
  testing::internal::CaptureStdout();
  devmenus::performDebugMenuItem(&current(), 3);
  devmenus::performDebugMenuItem(&current(), -1);
  devmenus::performSpacingMenuItem(&current(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(DebugMenusTest, PrintsTheFirstScoreAtEveryDepthAndBeamsIt)
{
  // Two scores are added, so that output starting with the first one's top node shows which of
  // them was chosen.
  NotationFlow& score = addScore("4/4 | C4:1/8 | D4:1/8");
  addScore("4/4 | E4");
  const juce::String out = invoke(54, 0);
  // The two line breaks belong to the searched text: without them "DEPTH = 1" would also be found
  // inside "DEPTH = 10", and a missing depth 1 would pass unnoticed.
  for (int depth = 1; depth < 20; ++depth)
    EXPECT_TRUE(out.contains("DEPTH = " + juce::String(depth) + "\n\n")) << depth;
  EXPECT_FALSE(out.contains("DEPTH = 20"));
  // The first score's top node heads every depth.
  std::ostringstream top;
  // Node addresses change from run to run, so the expected text is built by streaming the top
  // pointer itself.
  top << score.getMusic()->getTop();
  EXPECT_EQ(out.indexOf("DEPTH = 1\n\nIsland " + juce::String(top.str()) + "\n"), 0);
  EXPECT_TRUE(out.endsWith("\n\n\n"));

  // Set to true beforehand, so that finding it false afterwards proves the beaming command cleared
  // it.
  score.keepSystemWidths = true;
  const juce::String beams = invoke(54, 1);
  EXPECT_TRUE(beams.startsWith("adding beams...\ndone\n")) << beams;
  EXPECT_FALSE(score.keepSystemWidths);
}

TEST_F(DebugMenusTest, SpacingFollowsTheFirstScoreAndLocksEverySystem)
{
  // The starting values show the rule: 1 becomes 2, while 2 and also an unexpected 7 become 1.
  for (int first : {1, 2, 7})
  {
    // The earliest score decides the new algorithm, so the scores of the previous round have to go
    // before the next pair is added.
    current().getFlow()->clear();
    NotationFlow& a = addScore("4/4 | C4");
    NotationFlow& b = addScore("4/4 | D4");
    a.house->musicSpacingAlgorithm = first;
    // The second score starts at the value the first one should end with. If each score switched
    // on its own, b would go from 2 to 1 when first is 1, and the check for 2 would fail.
    b.house->musicSpacingAlgorithm = first == 1 ? 2 : 1;
    // Locks and widths start opposite to the expected result, so a score the command passed over
    // would be noticed.
    a.house->lockSystems = b.house->lockSystems = false;
    a.keepSystemWidths = b.keepSystemWidths = true;
    invoke(55, 0);
    const int expected = first == 1 ? 2 : 1;
    for (NotationFlow* score : {&a, &b})
    {
      EXPECT_EQ(score->house->musicSpacingAlgorithm, expected) << first;
      EXPECT_TRUE(score->house->lockSystems);
      EXPECT_FALSE(score->keepSystemWidths) << "reflowed";
    }
  }
}

// An island without links has nothing below it, so raising the limit must not add lines.
TEST(GraphPrinter, OneIslandPrintsOnlyItselfAtEveryLimit)
{
  graph::Graph graph;
  graph.setTop(new graph::Island);
  std::ostringstream address;
  address << graph.getTop();
  for (int limit : {1, 2, 19})
    EXPECT_EQ(printed(graph, limit), juce::StringArray("Island " + juce::String(address.str())));
}

TEST(GraphPrinter, CyclesStopAtThePathAndTheLimitBoundsTheDepth)
{
  graph::Graph graph;
  auto* a = new graph::Island;
  auto* b = new graph::Island;
  graph.setTop(a);
  // The two links form a ring, a to b and back to a, which would never end if the printer followed
  // links without remembering its path.
  a->connect(b, graph::PartWiseLink, graph::Forward);
  b->connect(a, graph::InstantWiseLink, graph::Forward);

  // The limit counts levels of nodes including the top: 1 prints a alone, and 2 adds the link to
  // b.
  EXPECT_EQ(printed(graph, 1).size(), 1);
  const juce::StringArray two = printed(graph, 2);
  ASSERT_EQ(two.size(), 2);
  EXPECT_TRUE(two[1].startsWith(". PartWise"));
  EXPECT_TRUE(two[1].contains(" -> Island "));
  EXPECT_FALSE(two[1].contains("circular"));

  // A limit of 5 leaves room for more, yet only three lines come out: a, the link to b, and the
  // link back to a. The last is marked as circular and not followed.
  const juce::StringArray five = printed(graph, 5);
  ASSERT_EQ(five.size(), 3);
  EXPECT_TRUE(five[2].startsWith(". . InstantWise"));
  EXPECT_TRUE(five[2].endsWith(" (circular link)"));
  // The first and last positions agree only if the word occurs once, so no other line carries the
  // mark.
  EXPECT_EQ(five.joinIntoString("\n").indexOf("circular"), five.joinIntoString("\n").lastIndexOf("circular"));
}

TEST(GraphPrinter, ANodeReachedTwicePrintsTwice)
{
  // top -> a, top -> b, a -> c, b -> c: c is on no path twice.
  graph::Graph graph;
  auto* top = new graph::Island;
  auto* a = new graph::Island;
  auto* b = new graph::Island;
  auto* c = new graph::Island;
  graph.setTop(top);
  top->connect(a, graph::PartWiseLink, graph::Forward);
  top->connect(b, graph::InstantWiseLink, graph::Forward);
  a->connect(c, graph::PartWiseLink, graph::Forward);
  b->connect(c, graph::PartWiseLink, graph::Forward);
  const juce::StringArray lines = printed(graph, 10);
  ASSERT_EQ(lines.size(), 5);
  std::ostringstream address;
  // The cast matters because a pointer to a base class may hold another address than the pointer
  // to the whole object, and the text is compared with the address of the Node.
  address << static_cast<graph::Node*>(c);
  EXPECT_TRUE(lines[2].endsWith("Island " + juce::String(address.str())));
  EXPECT_TRUE(lines[4].endsWith("Island " + juce::String(address.str())));
  EXPECT_FALSE(lines.joinIntoString("\n").contains("circular"));
}
