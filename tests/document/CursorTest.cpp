#include "tests/document/DocumentFixture.h"

#include "document/Animation.h"
#include "document/Content.h"
#include "document/Annotation.h"
#include "document/Flow.h"
#include "document/FlowBreaks.h"
#include "document/FlowObject.h"
#include "document/FlowRegion.h"
#include "document/Page.h"
#include "tests/support/document/FlowTestAccess.h"

namespace
{
// A line break that counts how often its editor opens and closes.
class EditedBreak : public FlowLineBreak
{
public:
  EditedBreak(Document& document, double w, double h) : FlowLineBreak(document, w, h) {}
  void showEditor() override { ++shown; }
  void hideEditor() override { ++hidden; }
  int shown = 0, hidden = 0;
};

class CursorTest : public DocumentTest
{
protected:
  CursorTest() : document(makeDocument()), group(*document.getPageGroup()), flow(*document.getFlow()) {}

  std::vector<const SelectionLasso*> lassos() const
  {
    std::vector<const SelectionLasso*> result;
    for (prim::count i = 0; i < flow.getAnnotationCount(); ++i)
      if (auto* lasso = dynamic_cast<const SelectionLasso*>(flow.getAnnotation(i)))
        result.push_back(lasso);
    return result;
  }
  prim::planar::IntVector pixel(prim::int64 page, prim::planar::Vector point)
  {
    return group.toPixelPosition(*group.getPage(page), point);
  }

  Document& document;
  PageGroup& group;
  Flow& flow;
};
} // namespace

TEST_F(CursorTest, LassosAcrossPagesAndSelectionsThatSelectNothing)
{
  // Page 0: a 1-inch line, then a page break; page 1 empty but for a break
  // filling it; page 2: a 2-inch line.
  flow.addObject(new FlowLineBreak(document, 3, 1));
  flow.addObject(new FlowPageBreak(document));
  flow.addObject(new FlowPageBreak(document));
  flow.addObject(new FlowLineBreak(document, 2, 1));
  ASSERT_EQ(group.getPageCount(), 3);
  flow.showSelection(0, 4, 0);
  const std::vector<const SelectionLasso*> bands = lassos();
  ASSERT_EQ(bands.size(), 3u);
  EXPECT_EQ(bands[0]->page, 0);
  EXPECT_EQ(bands[0]->outer.a, prim::planar::Vector(1, 1));
  EXPECT_EQ(bands[0]->outer.b, prim::planar::Vector(7.5, 10));
  EXPECT_EQ(bands[0]->inner.b, prim::planar::Vector(1, 9));
  EXPECT_EQ(bands[1]->page, 2);
  EXPECT_EQ(bands[1]->outer.a, prim::planar::Vector(1, 9));
  EXPECT_EQ(bands[1]->inner.a, prim::planar::Vector(3, 10));
  EXPECT_EQ(bands[2]->page, 1) << "the page between is outlined whole";
  EXPECT_EQ(bands[2]->outer.b, prim::planar::Vector(7.5, 10));

  for (auto [start, end] : {std::pair<prim::int64, prim::int64>{2, 2}, {-1, 2}, {0, 5}, {-9, -3}})
  {
    flow.showSelection(start, end, 0);
    EXPECT_EQ(flow.getAnnotationCount(), 0) << start << " " << end;
  }

  // Lassos on pages that a later layout removes stay in the list, and a
  // paint passes over them.
  flow.showSelection(0, 4, 1);
  for (int i = 0; i < 3; ++i)
    FlowTestAccess::deleteObject(flow, 1);
  flow.layout();
  document.refresh(true);
  ASSERT_EQ(group.getPageCount(), 1);
  EXPECT_EQ(flow.getAnnotationCount(), 3);
  Content& content = *document.getContent();
  juce::Image image(juce::Image::ARGB, content.getWidth(), content.getHeight(), true);
  juce::Graphics g(image);
  content.paint(g);
}

TEST_F(CursorTest, SelectingAnObjectOutlinesItAndReopensItsEditor)
{
  auto* first = new EditedBreak(document, 3, 1);
  auto* second = new EditedBreak(document, 2, 1);
  flow.addObject(first);
  flow.addObject(second);
  document.selectFlowObject(first);
  document.selectFlowObject(first);
  EXPECT_EQ(first->shown, 2);
  EXPECT_EQ(first->hidden, 0);
  ASSERT_EQ(lassos().size(), 1u);
  EXPECT_EQ(lassos()[0]->kind, 1);
  document.selectFlowObject(second);
  EXPECT_EQ(first->hidden, 1);
  EXPECT_EQ(lassos()[0]->outer.a, prim::planar::Vector(4, 9));

  // An old index means nothing in cursor mode.
  document.enterCursorMode();
  EXPECT_EQ(document.getSelectedFlowObject(), nullptr);
  document.setSelectionRange(2, 0);
  EXPECT_EQ(document.getSelectedObjectRange(), prim::planar::IntVector(0, 1));
  document.setSelectionRange(1, 5);
  EXPECT_EQ(document.getSelectedObjectRange(), prim::planar::IntVector(-1, -1));
}

TEST_F(CursorTest, TheCursorBlinksOnlyWhileItStandsAndStudentsHaveNone)
{
  Animation& blink = *DocumentTestAccess::getCursorBlink(document);
  ASSERT_TRUE(flow.showsBlinkingCursor()) << "the set-up places the first cursor";
  const bool before = document.isCursorVisible();
  EXPECT_TRUE(blink.step());
  EXPECT_NE(document.isCursorVisible(), before);
  // Two steps a second; a restart shows the cursor for a full interval again.
  EXPECT_TRUE(blink.isTimerRunning());
  EXPECT_EQ(blink.getTimerInterval(), 500);
  document.restartCursorBlink();
  EXPECT_TRUE(document.isCursorVisible());
  EXPECT_TRUE(blink.isTimerRunning());
  EXPECT_EQ(blink.getTimerInterval(), 500);

  flow.addObject(new FlowLineBreak(document, 3, 1));
  flow.showSelection(0, 1, 0);
  EXPECT_FALSE(blink.step());

  DocumentTestAccess::setStudentRole(document, true);
  flow.placeCursor(FlowGap(0, true), false);
  EXPECT_EQ(flow.getAnnotationCount(), 0);
}

TEST_F(CursorTest, MovesStayInsideTheRegionsAndDragsKeepToTheLastPage)
{
  FlowGap gap(0, true);
  PageGroup::moveForward(gap, 0);
  EXPECT_EQ(gap.region, -1) << "forward on an empty flow";
  EXPECT_EQ(gap.index(), 0);
  gap = FlowGap(0, false);
  PageGroup::moveBackward(gap);
  EXPECT_EQ(gap.index(), 0);

  flow.addObject(new FlowLineBreak(document, 3, 1));
  flow.addObject(new FlowPageBreak(document));
  flow.addObject(new FlowLineBreak(document, 2, 1));
  ASSERT_EQ(group.getPageCount(), 2);
  // A press on page 1 left of its region, then a drag off every page: the
  // gap is still measured on page 1.
  EXPECT_TRUE(group.respond(InputEvent(pixel(1, {0.5, 9.5}), InputEvent::MouseDown, InputEvent::LeftButton)));
  EXPECT_EQ(group.cursor.index(), 2);
  const prim::planar::IntVector away = group.getPage(1)->getPixelBox().b + prim::planar::IntVector(500, 500);
  EXPECT_TRUE(group.respond(InputEvent(away, InputEvent::MouseDrag, InputEvent::LeftButton)));
  EXPECT_EQ(group.lastPointerPage, 1);
  EXPECT_EQ(group.cursor.index(), 3);
  EXPECT_EQ(document.getSelectionRange(), prim::planar::IntVector(3, 2));
  InputEvent release(away, InputEvent::MouseUp, 0);
  release.wasDragged = true;
  EXPECT_TRUE(group.respond(release));
  EXPECT_FALSE(group.dragging);
  EXPECT_FALSE(group.respond(release)) << "a release without a press";
  EXPECT_EQ(group.findNearestGap(away).index(), 0) << "off the pages without a drag";
}

TEST_F(CursorTest, TheCaretAndTheTextHighlightReplaceOnlyTheirOwnKind)
{
  flow.addObject(new FlowLineBreak(document, 3, 1));
  flow.addObject(new FlowPageBreak(document));
  flow.addObject(new FlowLineBreak(document, 2, 1));
  ASSERT_EQ(group.getPageCount(), 2);
  const FlowRegion* onPage1 = flow.getRegion(2);
  ASSERT_NE(onPage1, nullptr);
  ASSERT_EQ(onPage1->getPage(), 1);

  flow.showSelection(0, 1, 1); // an object outline both must leave alone
  const prim::planar::Box outer(prim::planar::Vector(1, 9), prim::planar::Vector(3, 10));
  const prim::planar::Box inner(prim::planar::Vector(2, 10), prim::planar::Vector(1.5, 9));
  for (int pass = 0; pass < 2; ++pass)
  {
    flow.placeCursorInRegion(onPage1, prim::planar::Vector(0.5, 0.25), false, 0.5);
    flow.setTextLasso(onPage1, outer, inner);
  }
  ASSERT_EQ(flow.getAnnotationCount(), 3) << "one outline, one caret, one highlight";
  EXPECT_EQ(lassos()[0]->kind, 1);
  auto* caret = dynamic_cast<const BlinkingCursor*>(flow.getAnnotation(1));
  ASSERT_NE(caret, nullptr);
  EXPECT_EQ(caret->page, 1);
  EXPECT_EQ(caret->bottom, onPage1->getPosition() + prim::planar::Vector(0.5, 0.25));
  EXPECT_EQ(caret->top, caret->bottom + prim::planar::Vector(0, 0.5));
  auto* highlight = dynamic_cast<const TextLasso*>(flow.getAnnotation(2));
  ASSERT_NE(highlight, nullptr);
  EXPECT_EQ(highlight->page, 1);
  EXPECT_EQ(highlight->kind, 0);
  EXPECT_EQ(highlight->outer.a, outer.a);
  EXPECT_EQ(highlight->outer.b, outer.b);
  EXPECT_EQ(highlight->inner.a, inner.a);
  EXPECT_EQ(highlight->inner.b, inner.b);

  // Without a region nothing changes, not even the old caret or highlight.
  flow.placeCursorInRegion(nullptr, prim::planar::Vector(), false, 1);
  flow.setTextLasso(nullptr, prim::planar::Box(), prim::planar::Box());
  EXPECT_EQ(flow.getAnnotationCount(), 3);
  flow.removeTextLassos();
  EXPECT_EQ(flow.getAnnotationCount(), 2);
  EXPECT_TRUE(flow.showsBlinkingCursor());
}

// The cursor between objects of an opened document stands at the gap the
// page group holds, laid out as the document now is (before the first
// region, as tall as it), not where the empty document's set-up put it; a
// student's document, opened from a file saved in the student role or
// switched into that role, shows none, since typing inserts nothing there.
TEST_F(CursorTest, OpenedAndSwitchedDocumentsShowTheCursorOnlyWhereTypingInserts)
{
  const auto caret = [](const Flow& shown) -> const BlinkingCursor* {
    for (prim::count i = 0; i < shown.getAnnotationCount(); ++i)
      if (auto* found = dynamic_cast<const BlinkingCursor*>(shown.getAnnotation(i)))
        return found;
    return nullptr;
  };
  for (const bool student : {false, true})
  {
    SCOPED_TRACE(student ? "saved in the student role" : "saved in the teacher's role");
    Document& saved = makeDocument();
    saved.getFlow()->addObject(new FlowLineBreak(saved, 3, 1));
    saved.getFlow()->addObject(new FlowLineBreak(saved, 2, 1));
    DocumentTestAccess::setStudentRole(saved, student);
    juce::String name = "saved";
    juce::MemoryBlock file;
    saved.save(name, false, &file);

    Document& opened = makeDocument();
    ASSERT_EQ(opened.load("saved.snv", true, &file), &opened);
    ASSERT_EQ(opened.isStudentRole(), student);
    const Flow& shown = *opened.getFlow();
    const BlinkingCursor* line = caret(shown);
    if (student)
    {
      EXPECT_EQ(line, nullptr);
      continue;
    }
    ASSERT_NE(line, nullptr);
    const FlowRegion* first = shown.getRegion(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(opened.getPageGroup()->cursor.index(), 0);
    EXPECT_EQ(line->bottom, first->getPosition());
    EXPECT_EQ(line->top, first->getPosition() + prim::planar::Vector(0, first->getSize().y));
  }

  // Switched into the student role the cursor goes, and a drag selection
  // with it; back in the teacher's role the cursor stands at its gap again
  // and no unseen selection is left for Delete to act on.
  flow.addObject(new FlowLineBreak(document, 3, 1));
  flow.addObject(new FlowLineBreak(document, 2, 1));
  group.cursor = FlowGap(1, false);
  group.anchor = FlowGap(0, false);
  flow.showSelection(0, 1, 0);
  document.setSelectionRange(0, 1);
  document.setStudentRole(true);
  EXPECT_EQ(flow.getAnnotationCount(), 0);
  EXPECT_FALSE(flow.showsBlinkingCursor());
  document.setStudentRole(false);
  const BlinkingCursor* back = caret(flow);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(flow.getAnnotationCount(), 1);
  EXPECT_EQ(back->bottom, flow.getRegion(1)->getPosition());
  EXPECT_EQ(document.getSelectedObjectRange(), prim::planar::IntVector(-1, -1));

  // A selected object keeps its outline through both switches.
  auto* picked = new EditedBreak(document, 1, 1);
  flow.addObject(picked);
  document.selectFlowObject(picked);
  for (const bool on : {true, false})
  {
    document.setStudentRole(on);
    ASSERT_EQ(lassos().size(), 1u) << on;
    EXPECT_EQ(lassos()[0]->kind, 1);
    EXPECT_FALSE(flow.showsBlinkingCursor());
  }
}
