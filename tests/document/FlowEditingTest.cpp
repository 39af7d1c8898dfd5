// Whole flow objects as the user edits them: inserting at the cursor,
// deleting in two steps, and the flow-object clipboard between documents.
#include "document/Content.h"
#include "document/Flow.h"
#include "document/FlowBreaks.h"
#include "document/FlowEditing.h"
#include "document/Page.h"
#include "document/TextBox.h"
#include "tests/document/DocumentFixture.h"
#include "tests/support/document/BoxFlowObject.h"

#include <functional>
#include <string>

namespace
{
// An object of two one-inch regions that counts its destruction.
class TwoRegionObject : public FlowObject
{
public:
  explicit TwoRegionObject(Document& document, int* destroyed = nullptr) : FlowObject(document), destroyed(destroyed) {}
  ~TwoRegionObject() override
  {
    if (destroyed != nullptr)
      ++*destroyed;
  }
  void makeRegions(prim::planar::Vector, prim::planar::Vector) override
  {
    for (int i = 0; i < 2; ++i)
    {
      auto* region = new BoxFlowObject::Region(getDocument(), lumo::Color());
      region->setSize({1, 1});
      regions.append(region);
    }
  }
  int* destroyed;
};

// An object that lays out into no region at all, as a score without staves.
class RegionlessObject : public FlowObject
{
public:
  explicit RegionlessObject(Document& document) : FlowObject(document) {}
  void makeRegions(prim::planar::Vector, prim::planar::Vector) override {}
};

// An object of as many one-inch regions as it is told, as a score whose
// systems change with the page.
class ReflowingObject : public FlowObject
{
public:
  ReflowingObject(Document& document, int regionCount) : FlowObject(document), regionCount(regionCount) {}
  void makeRegions(prim::planar::Vector, prim::planar::Vector) override
  {
    for (int i = 0; i < regionCount; ++i)
    {
      auto* region = new BoxFlowObject::Region(getDocument(), lumo::Color());
      region->setSize({1, 1});
      regions.append(region);
    }
  }
  int regionCount;
};

// A one-region box that counts its destruction.
class CountedBox : public BoxFlowObject
{
public:
  CountedBox(Document& document, int* destroyed) : BoxFlowObject(document, {1, 1}, lumo::Color()), destroyed(destroyed)
  {
  }
  ~CountedBox() override { ++*destroyed; }
  int* destroyed;
};

class FlowEditingTest : public DocumentTest
{
protected:
  // A document whose flow holds n one-inch boxes.
  Document& documentOfBoxes(int n, int* destroyed = nullptr)
  {
    Document& document = makeDocument();
    for (int i = 0; i < n; ++i)
      document.getFlow()->addObject(destroyed != nullptr ? new CountedBox(document, destroyed)
                                                         : new BoxFlowObject(document, {1, 1}, lumo::Color()));
    return document;
  }

  static void setCursor(Document& document, prim::int64 region, bool after)
  {
    document.enterCursorMode();
    document.getPageGroup()->cursor = FlowGap(region, after);
  }

  static FlowGap cursorOf(Document& document) { return document.getPageGroup()->cursor; }

  static std::string captured(const std::function<void()>& f)
  {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
  }

  // The log lines of the category, their time text dropped.
  juce::StringArray logLines(const juce::String& category)
  {
    juce::StringArray lines;
    for (const juce::String& line : globals.log.getLines())
      if (line.contains("[" + category + "]: "))
        lines.add(line.fromFirstOccurrenceOf("[" + category + "]: ", false, false));
    return lines;
  }

  static juce::String texts(Document& document)
  {
    juce::String all;
    Flow* flow = document.getFlow();
    for (prim::count i = 0; i < flow->getObjectCount(); ++i)
      if (auto* box = dynamic_cast<TextBox*>(flow->getObject(i)))
        all << box->getPlainText() << ";";
      else
        all << "#;";
    return all;
  }

  static void press(Document& document, prim::int32 code, bool isKey)
  {
    document.getContent()->respond(InputEvent(code, isKey, 0));
  }
};

TEST_F(FlowEditingTest, InsertGoesToTheObjectOfTheCursorsGap)
{
  struct Case
  {
    prim::int64 region;
    bool after;
    prim::int64 index; // -1: nothing inserted
  };
  // Regions: 0 box, 1-2 the two-region object, 3 box.
  const Case cases[] = {{0, false, 0}, {1, false, 1}, {2, false, 1}, {2, true, 2},
                        {3, true, 3},  {4, false, 3}, {9, false, -1}, {-3, true, -1}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.region << (c.after ? " after" : " before"));
    Document& document = makeDocument();
    Flow& flow = *document.getFlow();
    flow.addObject(new BoxFlowObject(document, {1, 1}, lumo::Color()));
    FlowObject* two = new TwoRegionObject(document);
    flow.addObject(two);
    flow.addObject(new BoxFlowObject(document, {1, 1}, lumo::Color()));
    setCursor(document, c.region, c.after);
    const std::string out = captured([&] { document.addTextAtCursor("new", false, false); });
    if (c.index < 0)
    {
      EXPECT_NE(out.find("Warning: ObjectIndex < 0\n"), std::string::npos);
      EXPECT_EQ(flow.getObjectCount(), 3);
      EXPECT_EQ(cursorOf(document).region, c.region) << "the cursor stays";
      EXPECT_FALSE(document.canUndo()) << "the failed action and its box are dropped";
      document.undo();
      EXPECT_EQ(flow.getObjectCount(), 3) << "undo removes nothing it did not insert";
      continue;
    }
    ASSERT_EQ(flow.getObjectCount(), 4);
    EXPECT_NE(dynamic_cast<TextBox*>(flow.getObject(c.index)), nullptr);
    EXPECT_EQ(flow.getObjectIndex(two), c.index <= 1 ? 2 : 1);
    EXPECT_EQ(cursorOf(document).region, c.region + 1);
    document.undo();
    EXPECT_EQ(flow.getObjectCount(), 3);
    EXPECT_EQ(flow.getObjectIndex(two), 1);
    EXPECT_EQ(cursorOf(document).region, c.region);
    document.redo();
    EXPECT_NE(dynamic_cast<TextBox*>(flow.getObject(c.index)), nullptr) << "redo inserts at the same place";
  }
}

TEST_F(FlowEditingTest, EachInsertIsOneNamedTransactionAndUndoRestoresCursorAndSelection)
{
  Document& document = makeDocument();
  Flow& flow = *document.getFlow();
  const std::string out = captured([&] {
    document.addTextAtCursor("Text", true, false);
    EXPECT_EQ(flow.getObjectCount(), 1);
    EXPECT_EQ(cursorOf(document).region, 1) << "into an empty flow: index 0, cursor on region 1";
    EXPECT_TRUE(document.isObjectMode());
    EXPECT_EQ(document.getSelectedIndex(), 0);

    document.enterCursorMode();
    document.addPageBreakAtCursor();
    EXPECT_TRUE(document.isCursorMode()) << "a page fill selects nothing";
    document.addLineFillAtCursor();
    EXPECT_TRUE(document.isObjectMode()) << "a line fill is always selected";
    EXPECT_NE(dynamic_cast<FlowLineBreak*>(document.getSelectedFlowObject()), nullptr);
    EXPECT_EQ(flow.getObjectCount(), 3);

    document.setSelectionRange(0, 2);
    document.undo();
    document.undo();
    EXPECT_EQ(flow.getObjectCount(), 1);
    EXPECT_EQ(cursorOf(document).region, 1);
    EXPECT_EQ(document.getSelectionRange(), prim::planar::IntVector(-1, -1));
  });
  EXPECT_NE(out.find("performing AddTextAtCursor\nperforming AddPageBreakAtCursor\nperforming AddLineFillAtCursor\n"
                     "undoing AddLineFillAtCursor\nundoing AddPageBreakAtCursor\n"),
            std::string::npos)
      << out;
  const juce::StringArray performed = logLines("perform");
  EXPECT_EQ(performed.joinIntoString("|"), "performing 19UndoAddTextAtCursor|performing 24UndoAddPageBreakAtCursor|"
                                           "performing 23UndoAddLineFillAtCursor");
}

TEST_F(FlowEditingTest, TypingInCursorModeStartsATextBox)
{
  Document& document = makeDocument();
  Flow& flow = *document.getFlow();
  captured([&] {
    press(document, 'x', false);
    ASSERT_EQ(flow.getObjectCount(), 1);
    auto* box = dynamic_cast<TextBox*>(flow.getObject(0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getPlainText(), "x");
    EXPECT_EQ(box->cursor, 1) << "the caret stands behind the typed character";
    EXPECT_EQ(document.getSelectedFlowObject(), box);

    setCursor(document, 1, false);
    press(document, 13, true);
    ASSERT_EQ(flow.getObjectCount(), 2);
    EXPECT_EQ(dynamic_cast<TextBox*>(flow.getObject(1))->getPlainText(), "\n");

    DocumentTestAccess::setStudentRole(document, true);
    press(document, 'y', false);
    press(document, 13, true);
    EXPECT_EQ(flow.getObjectCount(), 2) << "a student makes no boxes";
  });
}

// An inserted object without regions leaves the cursor where it was, on the
// gap that now follows that object: stepped one region on, the cursor stood
// beyond the flow's end and the characters typed next were dropped with
// "Warning: ObjectIndex < 0".
TEST_F(FlowEditingTest, TypingAfterAnObjectWithoutRegionsStartsATextBoxBehindIt)
{
  struct Case
  {
    const char* what;
    int boxes;               // one-region boxes in the flow before
    prim::int64 region;      // the cursor before the insert
    bool after;
    prim::int64 regionless;  // where the regionless object goes
  };
  const Case cases[] = {{"into an empty flow", 0, 0, false, 0},
                        {"behind the last box", 2, 1, true, 2},
                        {"at the end gap", 2, 2, false, 2},
                        {"between two boxes", 2, 1, false, 1},
                        {"in front of the first box", 2, 0, false, 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Document& document = documentOfBoxes(c.boxes);
    Flow& flow = *document.getFlow();
    auto* regionless = new RegionlessObject(document);
    const std::string out = captured([&] {
      setCursor(document, c.region, c.after);
      document.beginNewTransaction();
      document.perform(new UndoAddScoreAtCursor(document, regionless, false));
      ASSERT_EQ(flow.getObjectIndex(regionless), c.regionless);
      press(document, 'x', false);
    });
    EXPECT_EQ(out.find("ObjectIndex < 0"), std::string::npos) << out;
    ASSERT_EQ(flow.getObjectCount(), c.boxes + 2) << "the typed character is kept";
    auto* typed = dynamic_cast<TextBox*>(flow.getObject(c.regionless + 1));
    ASSERT_NE(typed, nullptr) << "the new box stands right behind the object";
    EXPECT_EQ(typed->getPlainText(), "x");

    // Undone in turn, each step takes back its own object.
    captured([&] {
      document.undo();
      EXPECT_EQ(flow.getObjectCount(), c.boxes + 1);
      EXPECT_EQ(flow.getObjectIndex(typed), -1);
      document.undo();
    });
    EXPECT_EQ(flow.getObjectCount(), c.boxes);
    EXPECT_EQ(cursorOf(document).region, c.region);
  }
}

// A layout that leaves fewer regions brings a cursor past the new end back
// to the end; one still on a gap stays. Left past the end, the characters
// typed next were dropped with "Warning: ObjectIndex < 0".
TEST_F(FlowEditingTest, ACursorPastTheEndOfAShrunkenFlowComesBackToItsEnd)
{
  struct Case
  {
    prim::int64 region;
    bool after;
    int regionsAfter;     // the reflowing object's regions after the change
    prim::int64 expected; // the cursor's gap afterwards
  };
  // One box, then an object of three regions: gaps 0 to 4.
  const Case cases[] = {{3, true, 1, 2}, {4, false, 1, 2}, {3, true, 0, 1},
                        {2, false, 1, 2}, {1, false, 1, 1}, {3, true, 3, 4}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.region << (c.after ? " after, " : " before, ") << c.regionsAfter);
    Document& document = documentOfBoxes(1);
    Flow& flow = *document.getFlow();
    auto* reflowing = new ReflowingObject(document, 3);
    flow.addObject(reflowing);
    setCursor(document, c.region, c.after);
    document.getPageGroup()->anchor = FlowGap(c.region, c.after);
    reflowing->regionCount = c.regionsAfter;
    flow.layout();
    EXPECT_EQ(cursorOf(document).index(), c.expected);
    EXPECT_EQ(document.getPageGroup()->anchor.index(), c.expected);

    const std::string out = captured([&] { press(document, 'x', false); });
    EXPECT_EQ(out.find("ObjectIndex < 0"), std::string::npos) << out;
    ASSERT_EQ(flow.getObjectCount(), 3) << "the typed character is kept";
  }
}

// Pasted objects without regions keep their clipboard order, and what is
// pasted after them is not lost past the end of the flow.
TEST_F(FlowEditingTest, PastingBehindAnObjectWithoutRegionsKeepsTheOrder)
{
  Document& document = documentOfBoxes(1);
  Flow& flow = *document.getFlow();
  auto* first = new RegionlessObject(document);
  auto* second = new RegionlessObject(document);
  auto* last = new BoxFlowObject(document, {1, 1}, lumo::Color());
  setCursor(document, 0, true);
  const std::string out = captured([&] {
    document.beginNewTransaction();
    document.perform(new UndoAddFlowObjectFromClipboard(document, first, false));
    document.perform(new UndoAddFlowObjectFromClipboard(document, second, false));
    document.perform(new UndoAddFlowObjectFromClipboard(document, last, true));
  });
  EXPECT_EQ(out.find("ObjectIndex < 0"), std::string::npos) << out;
  ASSERT_EQ(flow.getObjectCount(), 4);
  EXPECT_EQ(flow.getObject(1), first);
  EXPECT_EQ(flow.getObject(2), second);
  EXPECT_EQ(flow.getObject(3), last);
  EXPECT_EQ(document.getSelectedFlowObject(), last);
}

TEST_F(FlowEditingTest, BackspaceFirstOutlinesTheObjectBeforeTheCursorThenDeletesIt)
{
  Document& document = documentOfBoxes(2);
  Flow& flow = *document.getFlow();
  FlowObject* second = flow.getObject(1);
  setCursor(document, 1, true);
  captured([&] {
    press(document, 127, true);
    EXPECT_EQ(flow.getObjectCount(), 2);
    EXPECT_EQ(document.getSelectionRange(), prim::planar::IntVector(1, 2));
    EXPECT_FALSE(document.canUndo());

    press(document, 127, true);
    EXPECT_EQ(flow.getObjectCount(), 1);
    EXPECT_EQ(cursorOf(document).index(), 1) << "behind the last remaining region";
    EXPECT_EQ(document.getSelectionRange(), prim::planar::IntVector(-1, -1));

    document.undo();
    EXPECT_EQ(flow.getObject(1), second);
    EXPECT_EQ(cursorOf(document).index(), 2) << "behind the restored object";

    // Before the first region with nothing selected: nothing at all.
    setCursor(document, 0, false);
    document.clearSelectionRange();
    press(document, 127, true);
    EXPECT_EQ(document.getSelectionRange(), prim::planar::IntVector(-1, -1));
    EXPECT_EQ(flow.getObjectCount(), 2);
  });
}

TEST_F(FlowEditingTest, DeletingARunIsOneTransactionThatUndoRestoresInOrder)
{
  Document& document = documentOfBoxes(6);
  Flow& flow = *document.getFlow();
  std::vector<FlowObject*> before;
  for (prim::count i = 0; i < 6; ++i)
    before.push_back(flow.getObject(i));
  setCursor(document, 0, false);
  // From the middle of nothing: a selection of whole objects 2 to 4.
  document.setSelectionRange(5, 2);
  const std::string out = captured([&] { document.getContent()->deleteSelectedObjects(); });
  EXPECT_EQ(out, "performing DeleteFlowObject\nperforming DeleteFlowObject\nperforming DeleteFlowObject\n"
                 "performing PostDeleteFlowObjects\n");
  ASSERT_EQ(flow.getObjectCount(), 3);
  EXPECT_EQ(flow.getObject(2), before[5]);
  EXPECT_EQ(cursorOf(document).index(), 2) << "where the first deleted object began";
  EXPECT_EQ(logLines("perform").size(), 5);

  const std::string undone = captured([&] { document.undo(); });
  EXPECT_EQ(undone, "undoing DeleteFlowObject\nundoing DeleteFlowObject\nundoing DeleteFlowObject\n"
                    "undoing PostDeleteFlowObjects\n");
  EXPECT_EQ(logLines("undo").joinIntoString("|"), "undoing 26UndoPostDeleteFlowObjects2");
  for (prim::count i = 0; i < 6; ++i)
    EXPECT_EQ(flow.getObject(i), before[size_t(i)]);
  EXPECT_EQ(cursorOf(document).index(), 5);
}

TEST_F(FlowEditingTest, APartialOrEmptySelectionIsWidenedFirst)
{
  Document& document = makeDocument();
  Flow& flow = *document.getFlow();
  flow.addObject(new TwoRegionObject(document));
  flow.addObject(new TwoRegionObject(document));
  flow.addObject(new BoxFlowObject(document, {1, 1}, lumo::Color()));
  captured([&] {
    // From inside the first object to inside the second.
    document.setSelectionRange(1, 3);
    document.getContent()->deleteSelectedObjects();
    EXPECT_EQ(document.getSelectionRange(), prim::planar::IntVector(0, 4));
    EXPECT_EQ(flow.getObjectCount(), 3);
    document.getContent()->deleteSelectedObjects();
    EXPECT_EQ(flow.getObjectCount(), 1);
    document.undo();
  });

  // Start equal to end on a boundary: the bracketing actions alone, which
  // still lay out, place the cursor and clear the selection.
  document.setSelectionRange(2, 2);
  const std::string out = captured([&] { document.getContent()->deleteSelectedObjects(); });
  EXPECT_EQ(out, "performing PostDeleteFlowObjects\n");
  EXPECT_EQ(flow.getObjectCount(), 3);
  EXPECT_EQ(document.getSelectionRange(), prim::planar::IntVector(-1, -1));
  EXPECT_EQ(cursorOf(document).region, 2);
  EXPECT_FALSE(cursorOf(document).after);
}

TEST_F(FlowEditingTest, DroppedHistoryDeletesOnlyWhatADeletionHolds)
{
  for (const bool undoFirst : {true, false})
  {
    int destroyed = 0;
    Document& document = documentOfBoxes(3, &destroyed);
    captured([&] {
      document.setSelectionRange(0, 2);
      document.getContent()->deleteSelectedObjects();
      if (undoFirst)
        document.undo();
      DocumentTestAccess::dropHistory(document);
    });
    EXPECT_EQ(destroyed, undoFirst ? 0 : 2);
    EXPECT_EQ(document.getFlow()->getObjectCount(), undoFirst ? 3 : 1);
    document.clear(true);
    EXPECT_EQ(destroyed, 3) << "each object deleted once";
  }
}

TEST_F(FlowEditingTest, UndoingADeletionThatHoldsNothingFails)
{
  Document& document = documentOfBoxes(1);
  UndoDeleteFlowObject action(*document.getFlow(), 0);
  captured([&] { EXPECT_FALSE(action.undo()); });
  EXPECT_EQ(document.getFlow()->getObjectCount(), 1);
}

TEST_F(FlowEditingTest, CopyLeavesTheDocumentAndPasteMakesIndependentObjects)
{
  Document& first = makeDocument();
  captured([&] {
    for (const char* text : {"A", "B", "C"})
      first.addTextAtCursor(text, true, false);
  });
  globals.setTextClipboardFromText("text");
  first.setSelectionRange(1, 3);
  std::string out = captured([&] { first.cutOrCopyObjects(false); });
  EXPECT_NE(out.find("  saving 2 flow objects to clipboard\n  flow object clipboard size is "), std::string::npos);
  EXPECT_NE(out.find("cut/copied objects in range 1, 2\n"), std::string::npos) << out;
  EXPECT_EQ(texts(first), "A;B;C;");
  EXPECT_EQ(globals.textClipboard.size(), 0);
  EXPECT_TRUE(globals.hasClipboardObjects());

  first.enterCursorMode();
  first.getPageGroup()->cursor = FlowGap(3, false);
  out = captured([&] {
    first.pasteObjects();
    first.pasteObjects();
  });
  EXPECT_EQ(texts(first), "A;B;C;B;C;B;C;");
  EXPECT_TRUE(first.isObjectMode());
  EXPECT_EQ(first.getSelectedIndex(), 6);
  auto* pasted = dynamic_cast<TextBox*>(first.getFlow()->getObject(3));
  ASSERT_NE(pasted, nullptr);
  pasted->characters[0].code = 'Z';
  EXPECT_EQ(texts(first), "A;B;C;Z;C;B;C;") << "no object shares another's characters";

  // Into another document, at its cursor.
  Document& second = documentOfBoxes(2);
  setCursor(second, 1, false);
  captured([&] { second.pasteObjects(); });
  EXPECT_EQ(texts(second), "#;B;C;#;");
  captured([&] { second.undo(); });
  EXPECT_EQ(texts(second), "#;#;") << "one undo takes the whole paste";
  EXPECT_EQ(logLines("perform").joinIntoString("|").contains("30UndoAddFlowObjectFromClipboard"), true);
}

TEST_F(FlowEditingTest, NothingSelectedEmptiesBothClipboardsAndPasteThenDoesNothing)
{
  Document& document = documentOfBoxes(2);
  globals.flowObjectClipboard.append("x", 1);
  globals.setTextClipboardFromText("t");
  document.cutOrCopyObjects(false);
  EXPECT_FALSE(globals.hasClipboardObjects());
  EXPECT_EQ(globals.textClipboard.size(), 0);
  document.pasteObjects();
  EXPECT_FALSE(document.canUndo());
  EXPECT_EQ(document.getFlow()->getObjectCount(), 2);
}

TEST_F(FlowEditingTest, DamagedClipboardPastesNothing)
{
  Document& document = makeDocument();
  captured([&] {
    document.addTextAtCursor("A", true, false);
    document.setSelectionRange(0, 1);
    document.cutOrCopyObjects(false);
  });
  const juce::MemoryBlock good = globals.flowObjectClipboard;
  for (size_t cut : {size_t(1), good.getSize() / 2, good.getSize() - 1})
  {
    globals.flowObjectClipboard = juce::MemoryBlock(good.getData(), cut);
    captured([&] { document.pasteObjects(); });
    EXPECT_EQ(document.getFlow()->getObjectCount(), 1);
  }
  juce::MemoryBlock flipped = good;
  static_cast<char*>(flipped.getData())[good.getSize() - 3] ^= 0x5A;
  globals.flowObjectClipboard = flipped;
  captured([&] { document.pasteObjects(); });
  EXPECT_EQ(document.getFlow()->getObjectCount(), 1);
}

TEST_F(FlowEditingTest, CutOfPartsOfObjectsCopiesAndOnlyWidens)
{
  Document& document = makeDocument();
  Flow& flow = *document.getFlow();
  flow.addObject(new TwoRegionObject(document));
  flow.addObject(new FlowLineSpacer(document, 0.5));
  captured([&] {
    document.setSelectionRange(1, 2);
    document.cutOrCopyObjects(true);
    EXPECT_TRUE(globals.hasClipboardObjects());
    EXPECT_EQ(flow.getObjectCount(), 2);
    EXPECT_EQ(document.getSelectionRange(), prim::planar::IntVector(0, 2));
    document.cutOrCopyObjects(true);
    EXPECT_EQ(flow.getObjectCount(), 1);
  });
}

// The objects of a paste keep their order behind an object of several
// regions (a score of several systems, a text cut over pages): the cursor
// had stepped one region on, into that object, and the next object went in
// front of it.
TEST_F(FlowEditingTest, PastedObjectsKeepTheirOrderBehindAnObjectOfTwoRegions)
{
  for (const FlowGap start : {FlowGap(0, false), FlowGap(0, true)})
  {
    SCOPED_TRACE(start.after);
    Document& document = makeDocument();
    Flow& flow = *document.getFlow();
    auto* first = new BoxFlowObject(document, {1, 1}, lumo::Color());
    flow.addObject(first);
    document.getPageGroup()->cursor = start;
    auto* two = new TwoRegionObject(document);
    auto* one = new BoxFlowObject(document, {1, 1}, lumo::Color());
    captured([&] {
      document.beginNewTransaction();
      document.perform(new UndoAddFlowObjectFromClipboard(document, two, false));
      document.perform(new UndoAddFlowObjectFromClipboard(document, one, true));
    });
    const prim::int64 behind = start.after ? 1 : 0;
    EXPECT_EQ(flow.getObject(behind), two);
    EXPECT_EQ(flow.getObject(behind + 1), one);
    EXPECT_EQ(flow.getObject(start.after ? 0 : 2), first);
    EXPECT_EQ(document.getSelectedFlowObject(), one);
    captured([&] { document.undo(); });
    ASSERT_EQ(flow.getObjectCount(), 1);
    captured([&] { document.redo(); });
    EXPECT_EQ(flow.getObject(behind), two);
    EXPECT_EQ(flow.getObject(behind + 1), one);
  }
}

// A selected new object that starts below the part of the workspace in
// view scrolls the page view to it (a generated score behind a long one went
// onto the next page and the teacher saw nothing happen); one that lands in
// view, or is not selected, leaves the view where it was.
TEST_F(FlowEditingTest, ASelectedObjectInsertedOutOfViewIsScrolledIntoView)
{
  Document& document = makeDocument();
  Flow& flow = *document.getFlow();
  PageGroup& group = *document.getPageGroup();
  juce::Viewport& view = host(document).frame.pageView;
  // Enough one-inch regions to fill the first page and start the second.
  flow.addObject(new ReflowingObject(document, 70));
  document.refresh(true);
  ASSERT_GE(group.getPageCount(), 2);
  view.setViewPosition(0, 0);
  // The first region's box in the Content, whose workspace counts upwards.
  const auto boxOf = [&](const FlowObject* object) {
    const FlowRegion* region = flow.getRegion(flow.getFirstRegionIndex(object));
    const Page& page = *group.getPage(region->getPage());
    const prim::planar::IntVector a = group.toPixelPosition(page, region->getPosition());
    const prim::planar::IntVector b = group.toPixelPosition(page, region->getPosition() + region->getSize());
    const int height = document.getContent()->getHeight();
    return juce::Rectangle<int>(int(std::min(a.x, b.x)), height - int(std::max(a.y, b.y)), int(std::abs(b.x - a.x)),
                                int(std::abs(b.y - a.y)));
  };
  const auto inView = [&](const FlowObject* object) { return view.getViewArea().contains(boxOf(object)); };

  document.getPageGroup()->cursor = FlowGap(0, false);
  auto* early = new BoxFlowObject(document, {1, 1}, lumo::Color());
  captured([&] { document.perform(new UndoAddFlowObjectFromClipboard(document, early, true)); });
  EXPECT_TRUE(inView(early));
  EXPECT_EQ(view.getViewPosition(), juce::Point<int>(0, 0));

  document.getPageGroup()->cursor = FlowGap(flow.getRegionCount() - 1, true);
  auto* late = new BoxFlowObject(document, {1, 1}, lumo::Color());
  captured([&] {
    document.perform(new UndoAddFlowObjectFromClipboard(document, late, false));
    document.refresh(true);
  });
  ASSERT_GE(flow.getRegion(flow.getFirstRegionIndex(late))->getPage(), 1);
  ASSERT_FALSE(inView(late)) << "the case needs a place out of view";
  EXPECT_EQ(view.getViewPosition(), juce::Point<int>(0, 0)) << "an unselected object moves no view";

  auto* shown = new BoxFlowObject(document, {1, 1}, lumo::Color());
  captured([&] { document.perform(new UndoAddFlowObjectFromClipboard(document, shown, true)); });
  EXPECT_TRUE(inView(shown));
  captured([&] { document.undo(); });
  view.setViewPosition(0, 0);
  captured([&] { document.redo(); });
  EXPECT_TRUE(inView(shown)) << "a redo shows the object again";
}
} // namespace

namespace
{
// An empty text box gives way to the flow cursor behind it: the first
// backspace selects it as a whole object, the second deletes it; a student
// deletes nothing.
TEST_F(FlowEditingTest, BackspaceInAnEmptyTextBoxTakesTheBoxAsAnObject)
{
  for (const bool student : {false, true})
  {
    SCOPED_TRACE(student);
    Document& document = makeDocument();
    Flow& flow = *document.getFlow();
    captured([&] {
      document.addTextAtCursor("", true, true);
      auto* box = dynamic_cast<TextBox*>(flow.getObject(0));
      ASSERT_NE(box, nullptr);
      if (student)
      {
        box->studentCanEdit = true;
        DocumentTestAccess::setStudentRole(document, true);
      }
      document.getEventStack()->dispatch(InputEvent(127, true, 0));
      EXPECT_EQ(flow.getObjectCount(), 1);
      if (!student)
      {
        EXPECT_TRUE(document.isCursorMode());
        EXPECT_EQ(document.getSelectionRange(), prim::planar::IntVector(0, 1));
      }
      document.getEventStack()->dispatch(InputEvent(127, true, 0));
      EXPECT_EQ(flow.getObjectCount(), student ? 1 : 0);
    });
  }
}
} // namespace

// The selection follows the object it names while undo and redo take objects
// out of the flow and put them back: an index left behind sent the keys to
// the object that moved into its place.
TEST_F(FlowEditingTest, TheSelectionStaysWithItsObjectThroughUndoAndRedo)
{
  {
    // A selected new text box undone: nothing is selected, and a key typed
    // next starts a box at the cursor instead of going into the box that
    // took the removed one's index.
    Document& document = makeDocument();
    Flow& flow = *document.getFlow();
    captured([&] {
      document.addTextAtCursor("Alpha", false, false);
      setCursor(document, 0, false);
      document.addTextAtCursor("New", true, false);
    });
    ASSERT_EQ(texts(document), "New;Alpha;");
    captured([&] { document.undo(); });
    EXPECT_TRUE(document.isCursorMode());
    EXPECT_EQ(document.getSelectedFlowObject(), nullptr);
    // As a key comes from the window: through the event stack, the flow
    // first.
    captured([&] { document.getEventStack()->dispatch(InputEvent('x', false, 0)); });
    EXPECT_EQ(texts(document), "x;Alpha;");
    captured([&] {
      document.undo();
      document.redo();
    });
    EXPECT_EQ(document.getSelectedFlowObject(), flow.getObject(0));
  }

  // A document of boxes A, B, C (indices 0 to 2), an edit, a selection made
  // after it, then the edit undone (or undone and redone): the object
  // selected at the end, if any.
  struct Case
  {
    const char* what;
    std::function<void(Document&)> edit;
    int selectAfterwards; // the box (0 to 2 for A to C) selected after the edit
    bool undo;            // undo the edit, else redo it
    int stillSelected;    // the box selected at the end, -1 for none
  };
  const Case cases[] = {
      {"an insert before the selection undone",
       [](Document& d) {
         setCursor(d, 0, false);
         d.addTextAtCursor("new", true, false);
       },
       2, true, 2},
      {"a deletion before the selection undone",
       [](Document& d) {
         setCursor(d, 0, false);
         d.setSelectionRange(0, 1);
         d.getContent()->deleteSelectedObjects();
       },
       2, true, 2},
      {"the deletion of the object selected since redone",
       [](Document& d) {
         setCursor(d, 0, false);
         d.setSelectionRange(1, 2);
         d.getContent()->deleteSelectedObjects();
         d.undo();
       },
       1, false, -1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Document& document = documentOfBoxes(3);
    Flow& flow = *document.getFlow();
    const std::vector<FlowObject*> boxes = {flow.getObject(0), flow.getObject(1), flow.getObject(2)};
    captured([&] {
      c.edit(document);
      document.selectFlowObject(boxes[size_t(c.selectAfterwards)]);
      if (c.undo)
        document.undo();
      else
        document.redo();
    });
    EXPECT_EQ(document.getSelectedFlowObject(), c.stillSelected < 0 ? nullptr : boxes[size_t(c.stillSelected)]);
    EXPECT_EQ(document.isCursorMode(), c.stillSelected < 0);
  }
}
