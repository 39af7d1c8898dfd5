// The score chooser in a document: its layout, the tables it offers, the
// table it shows again, the selected score's path, and the scores a double
// click inserts, with their beam styles.
#include "assessment/NotationFlow.h"
#include "import/MusicXmlImport.h"
#include "import/ScoreLibrary.h"
#include "import/XercesPlatform.h"
#include "scorepanels/ScoreChooser.h"
#include "scorepanels/ScorePanels.h"
#include "tests/scorepanels/PanelFixture.h"

#include <string>
#include <vector>

namespace
{
class ScoreChooserTest : public PanelTest
{
protected:
  // currentTable is static and outlives a test, so it is reset here; otherwise a test's result
  // would depend on the one run before it.
  ScoreChooserTest() { ScoreChooser::currentTable = 1; }

  // The chooser opened as the insert-score command opens it, after the
  // message loop restored its table.
  ScoreChooser& open()
  {
    openScoreChooser(*document);
    componenttest::deliverPendingMessages();
    ScoreChooser* chooser = findScoreChooser(*document);
    if (chooser == nullptr)
      throw std::runtime_error("no chooser");
    return *chooser;
  }

  // A press and release on the row's first visible cell, as the n-th click.
  static void clickRow(ScoreChooser& chooser, int row, int clicks)
  {
    ScoreChooser::ScoreListBox* box = chooser.getShownListBox();
    // A fatal assertion leaves only this helper, not the test that called it.
    ASSERT_NE(box, nullptr);
    // The list has components just for rows on screen, so a row that is scrolled out of view gives
    // null.
    juce::Component* rowComponent = box->getTable().getComponentForRowNumber(row);
    ASSERT_NE(rowComponent, nullptr);
    juce::TableHeaderComponent& header = box->getTable().getHeader();
    // The column's centre is taken from the header and the height's middle from the row, so the
    // click lands inside a cell whatever the widths are.
    const int x = header.getColumnPosition(0).getCentreX();
    componenttest::click(*rowComponent, {float(x), rowComponent->getHeight() / 2.0f}, clicks);
    componenttest::deliverPendingMessages();
  }

  static std::vector<std::string> tables(ScoreChooser& chooser)
  {
    std::vector<std::string> titles;
    for (int i = 0; i < chooser.getSelector().getNumItems(); i++)
      titles.push_back(chooser.getSelector().getItemText(i).toStdString());
    return titles;
  }

  juce::File importedIndex() const { return importedFolder().getChildFile("index.xml"); }

  // Imports a fixture as the import panel does, with a beam style.
  void import(const char* name, int beamStyle)
  {
    // Declared before the pipeline, so Xerces is ready when parsing starts and is shut down after
    // the pipeline is gone.
    menc::XercesPlatform xerces;
    menc::MusicXmlImport pipeline(temporary);
    ASSERT_TRUE(pipeline.loadFile(fixture(name)));
    menc::MusicXmlImport::Header header = pipeline.getHeader();
    // The import panel refuses a score without an analysis type, so one is filled in here as a
    // user would.
    header.analysisType = 1;
    header.beamStyle = beamStyle;
    ASSERT_TRUE(pipeline.importScore(globals.supportDirectory, header));
  }

  void writeIndex(const juce::String& xml)
  {
    // createDirectory also succeeds when the folder exists, and the text is replaced, so a test
    // can write one index after another.
    ASSERT_TRUE(importedFolder().createDirectory().wasOk());
    ASSERT_TRUE(importedIndex().replaceWithText(xml));
  }

  int lastBeamStyle() const
  {
    // Reads the last object in the flow, where an inserted score is expected. The cast gives null
    // for any other kind of object, and the result is then -1.
    auto* flow = dynamic_cast<NotationFlow*>(document->getFlow()->getObject(flowObjects() - 1));
    return flow != nullptr && flow->getMusic() != nullptr ? flow->getMusic()->beamStyle : -1;
  }
};

TEST_F(ScoreChooserTest, LayoutAndTheBuiltInTableAlone)
{
  ScoreChooser& chooser = open();
  EXPECT_EQ(chooser.getWidth(), 600);
  EXPECT_EQ(chooser.getHeight(), 300);
  EXPECT_EQ(chooser.getKeepOpen().getPosition(), juce::Point<int>(8, 8));
  EXPECT_EQ(chooser.getKeepOpen().getButtonText(), "Keep Chooser open.");
  EXPECT_EQ(chooser.getKeepOpen().getTooltip(), "Keep Chooser open to add multiple scores to the document.");
  EXPECT_GT(chooser.getKeepOpen().getWidth(), 40) << "widened to its text";
  // Centred in the chooser: (600 - 120) / 2 = 240.
  EXPECT_EQ(chooser.getSelector().getBounds(), juce::Rectangle<int>(240, 8, 120, 24));
  EXPECT_EQ(tables(chooser), (std::vector<std::string>{"Chorales"}));
  EXPECT_EQ(chooser.getShownTable(), 1);
  ASSERT_NE(chooser.getShownListBox(), nullptr);
  // Margins of 8 all round, below the selector: 8 + 24 + 8 = 40 for the top, 600 - 16 = 584 for
  // the width and 300 - 40 - 8 = 252 for the height.
  EXPECT_EQ(chooser.getShownListBox()->getBounds(), juce::Rectangle<int>(8, 40, 584, 252));
  EXPECT_EQ(chooser.getShownListBox()->getNumRows(), 3);

  // A second insert-score command leaves the open chooser alone.
  openScoreChooser(*document);
  // The same address shows that the chooser was not closed and made anew.
  EXPECT_EQ(findScoreChooser(*document), &chooser);
}

TEST_F(ScoreChooserTest, TheTableShownLastComesBackWhileTheChooserHasIt)
{
  import("four-part-chorale.xml", 3);
  {
    ScoreChooser& chooser = open();
    EXPECT_EQ(tables(chooser), (std::vector<std::string>{"Chorales", "Imported"}));
    // The synchronous notification runs the selector's handler before the next line reads the
    // shown table.
    chooser.getSelector().setSelectedId(2, juce::sendNotificationSync);
    EXPECT_EQ(chooser.getShownTable(), 2);
    EXPECT_EQ(chooser.getShownListBox()->getNumRows(), 1);
    // 12 is the chooser's panel number. The block ends here so that the reference can't be used
    // after closing.
    document->closePanel(12, true);
  }
  // The choice is held in the static member, not in the chooser, which is closed by now.
  EXPECT_EQ(ScoreChooser::currentTable, 2);
  EXPECT_EQ(open().getShownTable(), 2);
  document->closePanel(12, true);

  // The imported index cleared: nothing is shown until a table is picked.
  ASSERT_TRUE(importedIndex().deleteFile());
  ScoreChooser& chooser = open();
  EXPECT_EQ(tables(chooser), (std::vector<std::string>{"Chorales"}));
  // currentTable still asks for table 2, which is no longer offered. The chooser shows 0, no
  // table, instead of falling back to the chorales.
  EXPECT_EQ(chooser.getShownTable(), 0);
  EXPECT_EQ(chooser.getSelectedScoreFile().juceString(), "");
  chooser.getSelector().setSelectedId(1, juce::sendNotificationSync);
  EXPECT_EQ(chooser.getShownTable(), 1);
  EXPECT_EQ(ScoreChooser::currentTable, 1);
}

TEST_F(ScoreChooserTest, DamagedImportedIndexes)
{
  struct Case
  {
    const char* name;
    juce::String xml;
    std::vector<std::string> tables;
    // Rows expected in the imported table; -1 marks an index that can't be read as a table.
    int importedRows;
  };
  // Long enough to show whether the selector cuts a title short; the whole text must come back.
  const juce::String longTitle = juce::String::repeatedString("t", 10000);
  const Case cases[] = {
      {"empty title", "<xmltable title=''><xmlcolumns><column name='file'/></xmlcolumns><xmlrows/></xmltable>",
       {"Chorales"}, 0},
      {"not XML", "<xmltable", {"Chorales"}, -1},
      {"no rows", "<xmltable title='Imported'><xmlcolumns><column name='file'/></xmlcolumns></xmltable>",
       {"Chorales", "Imported"}, 0},
      {"no columns", "<xmltable title='Imported'><xmlrows><row file='a.xml'/></xmlrows></xmltable>",
       {"Chorales", "Imported"}, 1},
      {"long title", "<xmltable title='" + longTitle + "'><xmlcolumns/><xmlrows/></xmltable>",
       {"Chorales", longTitle.toStdString()}, 0},
  };
  for (const Case& c : cases)
  {
    writeIndex(c.xml);
    // Makes every case try to reopen on the imported table, whether or not the index gives it an
    // item.
    ScoreChooser::currentTable = 2;
    ScoreChooser& chooser = open();
    EXPECT_EQ(tables(chooser), c.tables) << c.name;
    // The table count matters as well as the rows: the empty title expects 0 rows but gets no
    // selector item, so it takes the other branch and shows table 0.
    if (c.importedRows >= 0 && c.tables.size() == 2)
    {
      EXPECT_EQ(chooser.getShownTable(), 2) << c.name;
      EXPECT_EQ(chooser.getShownListBox()->getNumRows(), c.importedRows) << c.name;
    }
    else
      EXPECT_EQ(chooser.getShownTable(), 0) << c.name << ": a table without an item cannot be shown";
    // An open chooser is left alone by the next open(), so it has to close before another index
    // can be seen.
    document->closePanel(12, true);
  }
}

TEST_F(ScoreChooserTest, SelectedScoreFile)
{
  // One plain file name, then an absolute path, a path that climbs out of the folder, and the
  // parent folder itself.
  writeIndex("<xmltable title='Imported'><xmlcolumns><column name='file'/></xmlcolumns><xmlrows>"
             "<row file='a.xml'/><row file='/etc/passwd'/><row file='../../x.mgf'/><row file='..'/>"
             "</xmlrows></xmltable>");
  ScoreChooser& chooser = open();
  EXPECT_EQ(chooser.getSelectedScoreFile().juceString(), "") << "no row selected";
  clickRow(chooser, 2, 1);
  // The built-in table gives a relative path, while an imported row below gives the full path in
  // the support folder.
  EXPECT_EQ(chooser.getSelectedScoreFile().juceString(), "tulm/217.xml");

  chooser.getSelector().setSelectedId(2, juce::sendNotificationSync);
  EXPECT_EQ(chooser.getSelectedScoreFile().juceString(), "") << "the imported table has no selection yet";
  // Only a plain file name of the folder's table names a file in it.
  int outside = -1;
  for (int row = 0; row < 4; row++)
  {
    clickRow(chooser, row, 1);
    // The name is read from the row as shown, so the expected path is right in whatever order the
    // table lists its rows.
    const juce::String file = chooser.getShownListBox()->getRow(row)->getStringAttribute("file");
    const juce::String expected = file == "a.xml" ? importedFolder().getChildFile(file).getFullPathName() : "";
    EXPECT_EQ(chooser.getSelectedScoreFile().juceString(), expected) << file;
    if (file == "/etc/passwd")
      outside = row;
  }
  const prim::count before = flowObjects();
  // A real double click arrives as a first click and then a second, so both are sent. The
  // unchanged object count then shows that nothing was inserted.
  clickRow(chooser, outside, 1);
  clickRow(chooser, outside, 2);
  EXPECT_EQ(flowObjects(), before) << "a path outside the folder loads nothing";
}

TEST_F(ScoreChooserTest, DoubleClicksInsertBeamedScores)
{
  ScoreChooser& chooser = open();
  const prim::count before = flowObjects();
  clickRow(chooser, 0, 1);
  EXPECT_EQ(flowObjects(), before) << "one click only selects";
  EXPECT_EQ(chooser.getShownListBox()->getSelectedRow(), 0);
  clickRow(chooser, 0, 2);
  EXPECT_EQ(flowObjects(), before + 1);
  EXPECT_EQ(lastBeamStyle(), 2) << "chorales are beamed by beat";
  EXPECT_FALSE(document->isPanelOpen(12)) << "the chooser closes after inserting";

  ScoreChooser& kept = open();
  // No listener hears of this change, so the chooser has to read the button's state when it
  // inserts.
  kept.getKeepOpen().setToggleState(true, juce::dontSendNotification);
  clickRow(kept, 1, 1);
  clickRow(kept, 1, 2);
  // A double click on a row that wasn't selected first must insert that row's score too.
  clickRow(kept, 2, 2);
  // One score from the first chooser and two from this one; the single click on row 1 adds none.
  EXPECT_EQ(flowObjects(), before + 3);
  EXPECT_TRUE(document->isPanelOpen(12));
}

TEST_F(ScoreChooserTest, ImportedScoresKeepTheirBeamStyleAndMissingFilesInsertNothing)
{
  import("four-part-chorale.xml", 3);
  ScoreChooser::currentTable = 2;
  ScoreChooser& chooser = open();
  const prim::count before = flowObjects();
  clickRow(chooser, 0, 1);
  clickRow(chooser, 0, 2);
  ASSERT_EQ(flowObjects(), before + 1);
  // The style given at import comes back, not the 2 that chorales get.
  EXPECT_EQ(lastBeamStyle(), 3);

  // The index keeps its row, so the score can still be picked although its file is gone.
  ASSERT_TRUE(importedFolder().getChildFile("four-part-chorale.mgf").deleteFile());
  ScoreChooser& again = open();
  clickRow(again, 0, 1);
  // Captures just the double click that fails, so the text can't come from the earlier insertion.
  testing::internal::CaptureStdout();
  clickRow(again, 0, 2);
  const std::string printed = testing::internal::GetCapturedStdout();
  // Still the one score inserted before the file was deleted.
  EXPECT_EQ(flowObjects(), before + 1);
  EXPECT_NE(printed.find("Error: MGF loading of '" +
                         importedFolder().getChildFile("four-part-chorale.mgf").getFullPathName().toStdString() +
                         "' failed."),
            std::string::npos)
      << printed;
}

TEST_F(ScoreChooserTest, LoadScoreNeedsNoChooser)
{
  // Called without opening a chooser; the caller owns the music it returns.
  const std::unique_ptr<menc::Music> music = ScoreChooser::loadScore("tulm/001.xml");
  ASSERT_NE(music, nullptr);
  testing::internal::CaptureStdout();
  // The name is given with .xml but the file is sought as .mgf, as the message shows. A failed
  // load returns null and doesn't throw.
  EXPECT_EQ(ScoreChooser::loadScore("tulm/999.xml"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Error: MGF loading of 'tulm/999.mgf' failed."),
            std::string::npos);
}
} // namespace
