/*
 * Drives an XmlTableViewer without a window on screen and checks its row order, selection, column
 * widths, callbacks and painting. The tables come from short XML texts or from an index in the
 * example score archive. In most tests show() builds a RecordingViewer, gives it a size and
 * delivers pending messages, so that the first sort is done before the test looks. column(),
 * header() and the click helpers work on the viewer of the last show() and must not be called
 * before it.
 */
#include "import/ScoreLibrary.h"
#include "import/XmlTableViewer.h"
#include "tests/support/ComponentTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

// Records what a subclass is told.
class RecordingViewer : public XmlTableViewer
{
public:
  using XmlTableViewer::XmlTableViewer;

  void tableCellClicked(int row, int columnId, int clicks) override
  {
    clicked.push_back({row, columnId, clicks});
  }
  void tableReturnKeyPressed(int lastRowSelected) override { returned.push_back(lastRowSelected); }

  struct Click
  {
    int row, column, clicks;
    bool operator==(const Click& o) const { return row == o.row && column == o.column && clicks == o.clicks; }
  };
  std::vector<Click> clicked;
  std::vector<int> returned;
};

struct XmlTableViewerTest : ::testing::Test, componenttest::Gui
{
  // Owns the viewer that show() returns by reference. Another show() destroys the earlier viewer,
  // so such a reference is good only until then.
  std::unique_ptr<RecordingViewer> viewer;

  // A viewer of 600 x 300 over the table, after its first sort.
  RecordingViewer& show(std::unique_ptr<juce::XmlElement> table)
  {
    viewer = std::make_unique<RecordingViewer>(std::move(table));
    viewer->setSize(600, 300);
    componenttest::deliverPendingMessages();
    return *viewer;
  }
  RecordingViewer& show(const std::string& xml) { return show(juce::parseXML(juce::String(xml))); }
  RecordingViewer& showExample(const char* name)
  {
    const auto archive = menc::openExampleScoreArchive();
    return show(menc::readLibraryIndex(*archive, name));
  }

  // The texts of one column over the rows, in the viewer's order.
  Strings column(const char* attribute) const
  {
    Strings texts;
    for (int r = 0; r < viewer->getNumRows(); r++)
      texts.push_back(viewer->getRow(r)->getStringAttribute(attribute).toStdString());
    return texts;
  }

  juce::TableHeaderComponent& header() { return viewer->getTable().getHeader(); }

  // A click on a heading: the header's own handling of it (a mouse event
  // would need the viewer on screen to find the heading under the mouse).
  void clickHeading(int columnId)
  {
    // The header reverses the order when the column is already sorted forwards. It announces the
    // change through a pending message, so without the delivery column() would still give the old
    // order.
    header().columnClicked(columnId, juce::ModifierKeys());
    componenttest::deliverPendingMessages();
  }

  // A click (or the second click of a double click) on a cell.
  void clickCell(int row, int columnId, int clicks)
  {
    // Only rows in view have a component, so a row off screen must be scrolled to first. A failed
    // ASSERT leaves this helper but not the test that called it.
    juce::Component* rowComponent = viewer->getTable().getComponentForRowNumber(row);
    ASSERT_NE(rowComponent, nullptr);
    // The index counts visible columns only, as the header lays them out; the middle of the
    // heading gives the x of the cell below it.
    const int x = header().getColumnPosition(header().getIndexOfColumnId(columnId, true)).getCentreX();
    componenttest::click(*rowComponent, {float(x), rowComponent->getHeight() / 2.0f}, clicks);
  }
};

std::string table(const std::string& columns, const std::string& rows)
{
  return "<xmltable title='T'><xmlcolumns>" + columns + "</xmlcolumns><xmlrows>" + rows + "</xmlrows></xmltable>";
}

// Column ids count from 1 in the order of the XML, hidden columns included, so file has the id 5
// although four columns show.
const std::string fiveColumns = "<column name='number'/><column name='title'/><column name='key'/>"
                                "<column name='meter'/><column name='file' visible='NO'/>";

TEST_F(XmlTableViewerTest, ColumnsShowAndHeadingsSortBothWays)
{
  RecordingViewer& v = show(table(fiveColumns, "<row number='3' title='c' file='z'/><row number='1' title='a' file='y'/>"
                                               "<row number='2' title='b' file='x'/>"));
  EXPECT_EQ(header().getNumColumns(false), 5);
  EXPECT_EQ(header().getNumColumns(true), 4) << "visible='NO' hides the column";
  EXPECT_EQ(header().getColumnName(1), juce::String("Number"));
  EXPECT_EQ(header().getColumnName(4), juce::String("Meter"));
  EXPECT_EQ(header().getSortColumnId(), 1);
  EXPECT_EQ(column("number"), (Strings{"1", "2", "3"})) << "first sorted by column 1";

  clickHeading(2);
  EXPECT_EQ(header().getSortColumnId(), 2);
  EXPECT_EQ(column("title"), (Strings{"a", "b", "c"}));
  clickHeading(2);
  EXPECT_FALSE(header().isSortedForwards());
  EXPECT_EQ(column("title"), (Strings{"c", "b", "a"})) << "a second click sorts the other way";

  // Sorting by an id of 0 (no sort column) leaves the rows as they are.
  v.sortOrderChanged(0, true);
  EXPECT_EQ(column("title"), (Strings{"c", "b", "a"}));
}

TEST_F(XmlTableViewerTest, NaturalOrderWithoutRegardToCase)
{
  show(table("<column name='t'/>", "<row t='B'/><row t='10'/><row t='a'/><row t='2'/><row t='Chorale 10'/>"
                                   "<row t='chorale 9'/>"));
  // Digits compare by value, so 2 comes before 10 and "chorale 9" before "Chorale 10"; a stands
  // before B although its character code is higher.
  EXPECT_EQ(column("t"), (Strings{"2", "10", "a", "B", "chorale 9", "Chorale 10"}));
}

TEST_F(XmlTableViewerTest, TheSelectedRowFollowsItsElementAcrossSorts)
{
  // Enough rows that the last is off screen at first.
  std::string rows;
  // Numbers rise from 1 to 40 while titles fall from 99 to 60, so number 1 and title 99 belong to
  // the same element, and a sort by either column moves it predictably.
  for (int i = 1; i <= 40; i++)
    rows += "<row number='" + std::to_string(i) + "' title='" + std::to_string(100 - i) + "'/>";
  RecordingViewer& v = show(table(fiveColumns, rows));
  juce::TableListBox& list = v.getTable();
  EXPECT_EQ(v.getSelectedRow(), -1);

  list.selectRow(0);
  EXPECT_EQ(v.getSelectedRow(), 0);
  const juce::XmlElement* first = v.getRow(0);
  EXPECT_EQ(list.getComponentForRowNumber(39), nullptr) << "the last row starts off screen";

  // The first sort already put column 1 in rising order, so one click reverses it and number 1
  // goes from row 0 to row 39. A selection kept by row number would now point at number 40.
  clickHeading(1);
  EXPECT_EQ(v.getRow(39), first);
  EXPECT_EQ(v.getSelectedRow(), 39);
  EXPECT_EQ(list.getSelectedRows().size(), 1);
  EXPECT_TRUE(list.isRowSelected(39));
  EXPECT_NE(list.getComponentForRowNumber(39), nullptr) << "scrolled into view";

  clickHeading(2);
  EXPECT_EQ(v.getRow(v.getSelectedRow()), first) << "title 99 sorts last as well";
}

TEST_F(XmlTableViewerTest, ColumnsWithoutANameAndColumnWidths)
{
  const std::string rows = "<row number='1' title='A title somewhat longer than the others' key='G'/>"
                           "<row number='2' title='Short'/>";
  // The warning is printed while the viewer is built, so the capture has to surround the
  // construction.
  testing::internal::CaptureStdout();
  auto viewerOnly = std::make_unique<RecordingViewer>(
      juce::parseXML(table("<column name='number'/><column/><column name='title'/><column name='key'/>", rows)));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Warning, xmlcolumn does not have a name attribute!"), std::string::npos) << out;

  juce::TableHeaderComponent& h = viewerOnly->getTable().getHeader();
  EXPECT_EQ(h.getColumnName(2), juce::String("Heading2"));
  EXPECT_EQ(viewerOnly->getColumnName(2), prim::String());

  // Before the viewer has a size nothing stretches the columns: each is as
  // wide as the larger of its widest text (at least 32) plus 8 and its
  // heading (at least 75).
  const juce::Font font(14.0f);
  // A single digit is narrower than 32, so the text needs 32 + 8 = 40 and the heading's 75 wins.
  // In column 3 the long title wins; the assertion that it exceeds 75 keeps that case meaningful.
  EXPECT_EQ(viewerOnly->getColumnAutoSizeWidth(1), 32 + 8);
  EXPECT_EQ(h.getColumnWidth(1), 75);
  const int titleWidth = font.getStringWidth("A title somewhat longer than the others") + 8;
  ASSERT_GT(titleWidth, 75);
  EXPECT_EQ(viewerOnly->getColumnAutoSizeWidth(3), titleWidth);
  EXPECT_EQ(h.getColumnWidth(3), titleWidth);
  EXPECT_EQ(h.getColumnWidth(4), 75);

  // At least 50 wide, no widest.
  h.setColumnWidth(1, 10);
  EXPECT_EQ(h.getColumnWidth(1), 50);
  h.setColumnWidth(1, 5000);
  EXPECT_EQ(h.getColumnWidth(1), 5000);
}

TEST_F(XmlTableViewerTest, RowAndColumnLookupsOutsideTheTable)
{
  // The index has three rows and five columns, so -1 and 3 are the rows just outside it, and 0 and
  // 6 the column ids just outside.
  RecordingViewer& v = showExample("tulm/index.xml");
  ASSERT_EQ(v.getNumRows(), 3);
  EXPECT_EQ(v.getRow(-1), nullptr);
  EXPECT_EQ(v.getRow(3), nullptr);
  EXPECT_NE(v.getRow(2), nullptr);
  EXPECT_EQ(v.getColumnName(0), prim::String());
  EXPECT_EQ(v.getColumnName(6), prim::String());
  EXPECT_EQ(v.getColumnName(5), prim::String("file"));
  EXPECT_EQ(v.getRoot()->getStringAttribute("title"), juce::String("Chorales"));
}

TEST_F(XmlTableViewerTest, ClicksAndTheReturnKeyReachTheSubclass)
{
  RecordingViewer& v = showExample("tulm/index.xml");
  // The first click also selects the row, and that selection is what the return key reports at the
  // end.
  clickCell(1, 2, 1);
  EXPECT_EQ(v.getSelectedRow(), 1);
  clickCell(1, 2, 2);
  EXPECT_EQ(v.clicked, (std::vector<RecordingViewer::Click>{{1, 2, 1}, {1, 2, 2}}));

  v.getTable().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
  EXPECT_EQ(v.returned, std::vector<int>{1});
}

TEST_F(XmlTableViewerTest, TheSelectedRowIsPaintedWithColumnSeparators)
{
  RecordingViewer& v = showExample("tulm/index.xml");
  ASSERT_EQ(column("title"), (Strings{"Morning Hymn", "Evening Song", "Hymn of Thanks"}));
  v.getTable().selectRow(1);
  const juce::Image image = componenttest::snapshot(v);
  ASSERT_EQ(image.getWidth(), 600);
  ASSERT_EQ(image.getHeight(), 300);

  // The samples lie near the cell's right edge, clear of the short titles. The last pixel column
  // carries the separator: black at 20 % leaves four fifths of 250, 250, 210, which is 200, 200,
  // 168.
  const juce::Rectangle<int> cell = v.getTable().getCellPosition(2, 1, true);
  const int y = cell.getCentreY();
  EXPECT_EQ(image.getPixelAt(cell.getRight() - 3, y).getARGB(), 0xfffafad2u) << "the selected row, where no text is";
  EXPECT_EQ(image.getPixelAt(cell.getRight() - 1, y), juce::Colour::fromRGB(200, 200, 168))
      << "black at 20 % over the selection";

  const juce::Rectangle<int> above = v.getTable().getCellPosition(2, 0, true);
  EXPECT_EQ(image.getPixelAt(above.getRight() - 3, above.getCentreY()),
            v.getTable().findColour(juce::ListBox::backgroundColourId))
      << "other rows are not painted";
}

TEST_F(XmlTableViewerTest, TablesWithoutColumnsOrRowsShowWhatTheyHave)
{
  struct Case
  {
    const char* xml;
    const char* warning;
    int columns, rows;
  };
  // The third table shows how little is required: the root has another name, the rows come before
  // the columns, and a visible value of "No " with a trailing space does not hide its column, so
  // two are shown.
  const Case cases[] = {
      {"<xmltable><xmlcolumns><column name='a'/></xmlcolumns></xmltable>", "Warning: index table without xmlrows", 1,
       0},
      {"<xmltable><xmlrows><row a='1'/></xmlrows></xmltable>", "Warning: index table without xmlcolumns", 0, 1},
      {"<other><xmlrows><row a='1'/></xmlrows><xmlcolumns><column/><column name='a' visible='No '/></xmlcolumns>"
       "</other>",
       "Warning, xmlcolumn does not have a name attribute!", 2, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.xml);
    testing::internal::CaptureStdout();
    RecordingViewer& v = show(c.xml);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(c.warning), std::string::npos) << out;
    EXPECT_EQ(header().getNumColumns(true), c.columns);
    EXPECT_EQ(v.getNumRows(), c.rows);
    componenttest::snapshot(v); // painting what there is
  }
}
} // namespace
