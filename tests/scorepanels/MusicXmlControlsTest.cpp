// The import panel in a document: its pages, a load's summary, header and
// coloured messages, failed loads, and importing into the support folder.
#include "services/FileChoosers.h"
#include "services/TaskView.h"
#include "services/Translation.h"
#include "scorepanels/MusicXmlControls.h"
#include "scorepanels/ScorePanels.h"
#include "tests/scorepanels/PanelFixture.h"
#include "tonal/KeyCode.h"

#include <string>
#include <vector>

namespace
{
// Written as 0xAARRGGBB. Black, red and orange are expected on message lines, white and lightRed
// on the file label. Colour equality includes alpha, so the FF in front matters.
const juce::Colour black(0xFF000000), red(0xFFFF0000), orange(0xFFFF8C00), white(0xFFFFFFFF),
    lightRed(0xFFFFCBCB);

// Returns the items in display order, so comparing with a vector checks their order as well as
// their texts.
std::vector<std::string> comboItems(const juce::ComboBox& chooser)
{
  std::vector<std::string> texts;
  for (int i = 0; i < chooser.getNumItems(); i++)
    texts.push_back(chooser.getItemText(i).toStdString());
  return texts;
}

class MusicXmlControlsTest : public PanelTest
{
protected:
  // Goes through the same entry point as the application, then looks the panel up in the document.
  // It throws because a fatal assertion needs a function returning void; Google Test reports the
  // exception as a failure. The reference must not be used once the panel has closed.
  MusicXmlControls& open(const juce::File& file)
  {
    openImportPanel(*document, file);
    MusicXmlControls* panel = findImportPanel(*document);
    if (panel == nullptr)
      throw std::runtime_error("no import panel");
    return *panel;
  }
  static juce::Colour labelColour(MusicXmlControls& panel)
  {
    return panel.getScoreInfoEditor().fileLabel.findColour(juce::Label::textColourId);
  }
  // Text and colour must both match in the same line, and the text must match in full. Tests that
  // know just the start of a message loop over the lines themselves.
  static bool hasLine(MusicXmlControls& panel, const juce::String& text, juce::Colour colour)
  {
    for (const MusicXmlControls::Line& line : panel.getMessageLines())
      if (line.text == text && line.colour == colour)
        return true;
    return false;
  }
  // Writes a zip archive of the named entries into the temporary folder.
  juce::File writeZip(const char* name, const std::vector<std::pair<const char*, juce::String>>& entries)
  {
    juce::ZipFile::Builder builder;
    // Entries go in the order given, which the compressed-file test depends on. The builder takes
    // over the streams and reads them in writeToStream, not here.
    for (const auto& entry : entries)
      builder.addEntry(new juce::MemoryInputStream(entry.second.toRawUTF8(), entry.second.getNumBytesAsUTF8(), true),
                       9, entry.first, juce::Time());
    const juce::File file = juce::File(temporary.path()).getChildFile(name);
    // FileOutputStream appends to a file that already exists, so a test must give each archive a
    // new name. The stream is flushed when it is destroyed on return, before the caller opens the
    // file.
    juce::FileOutputStream out(file);
    builder.writeToStream(out, nullptr);
    return file;
  }
};

TEST_F(MusicXmlControlsTest, PagesAndSizes)
{
  // Built on its own instead of through the document, so no file is loaded and the sizes don't
  // depend on a score.
  MusicXmlControls panel(*document);
  panel.resized();
  EXPECT_EQ(panel.getWidth(), 616);
  // The page checked below is 600 by 192 at an offset of 8. Across, 8 + 600 + 8 gives the 616;
  // down, 8 + 192 = 200 of the 209 are used, which leaves 9 under the page.
  EXPECT_EQ(panel.getHeight(), panel.getTabBarDepth() + 209);
  EXPECT_EQ(panel.getNumTabs(), 3);
  const juce::StringArray names = panel.getTabNames();
  EXPECT_EQ(names.joinIntoString("|"),
            "MusicXML|" + translateKey("LabelErrorsAndWarnings") + "|" + translateKey("LabelImportingHelp"));
  for (int i = 0; i < 3; i++)
  {
    EXPECT_EQ(panel.getTabBackgroundColour(i), juce::Colour(0xFF555555));
    EXPECT_EQ(panel.getTabContentComponent(i)->getBounds(),
              juce::Rectangle<int>(8, panel.getTabBarDepth() + 8, 600, 192));
  }
  // The messages and the help share one set-up: text to be read and scrolled, without a caret.
  for (juce::TextEditor* editor : {&panel.getMessagesEditor(), &panel.getHelpEditor()})
  {
    EXPECT_TRUE(editor->isMultiLine());
    EXPECT_TRUE(editor->isReadOnly());
    EXPECT_FALSE(editor->isCaretVisible());
    EXPECT_EQ(editor->getFont().getHeight(), 12.0f);
  }
  // The help is built from translated paragraphs with a blank line after each of the two checked
  // here, the first and the last.
  EXPECT_TRUE(panel.getHelpEditor().getText().startsWith(translateKey("InfoImportingHelp1") + "\n\n"));
  EXPECT_TRUE(panel.getHelpEditor().getText().endsWith(translateKey("InfoImportingHelp5") + "\n\n"));
}

TEST_F(MusicXmlControlsTest, LoadShowsSummaryHeaderAndFile)
{
  const juce::File file = fixture("four-part-chorale.xml");
  MusicXmlControls& panel = open(file);
  ScoreInfoEditor& page = panel.getScoreInfoEditor();
  EXPECT_NE(panel.getScore(), nullptr);
  EXPECT_EQ(panel.getCurrentTabIndex(), 0);
  EXPECT_EQ(labelColour(panel), white);
  EXPECT_EQ(page.fileLabel.getText(), file.getFullPathName());

  const std::vector<MusicXmlControls::Line> lines = panel.getMessageLines();
  // Stops the test here if lines are lacking, because the next checks index the first three
  // directly.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, translateKey("LabelFile") + ":" + file.getFullPathName());
  EXPECT_EQ(lines[1].text, translateKey("InfoLoadSuccessful"));
  // The counts choose plural words here; the one-part file in the failed-loads test expects "1
  // part, 1 voice and 1 staff".
  EXPECT_EQ(lines[2].text, "Score is monophonic with 4 parts, 4 voices and 4 staffs.");
  for (const MusicXmlControls::Line& line : lines)
    EXPECT_EQ(line.colour, black) << line.text;

  EXPECT_EQ(page.getTitle().juceString(), "Four-Part Chorale");
  EXPECT_EQ(page.getComposer().juceString(), "Test");
  EXPECT_EQ(page.getCopyright().juceString(), "Test fixture");
  EXPECT_EQ(comboItems(page.meterChooser), (std::vector<std::string>{"four-four"}));
  // These four keys share one signature of one sharp, so the signature alone can't tell them
  // apart. The first one offered is also the one selected.
  EXPECT_EQ(comboItems(page.keyChooser),
            (std::vector<std::string>{"G-major", "E-minor", "D-mixolydian", "A-dorian"}));
  EXPECT_EQ(page.keyChooser.getText(), "G-major");
  EXPECT_EQ(page.beamStyleChooser.getText(), "MusicXML");
  EXPECT_TRUE(page.importButton.isEnabled());

  // A second load refills the choosers instead of adding to them, and a file
  // without a title shows its base name.
  panel.loadFile(fixture("no-title.xml"));
  EXPECT_EQ(page.getTitle().juceString(), "no-title");
  // If the second load added to the lists, there would be 6 beam styles instead of 3 and 2 meters
  // instead of 1.
  EXPECT_EQ(page.beamStyleChooser.getNumItems(), 3);
  EXPECT_EQ(page.meterChooser.getNumItems(), 1);
}

TEST_F(MusicXmlControlsTest, FailedLoadsColourTheLabelAndShowTheErrors)
{
  // The archive itself can be opened, but it holds a container without root files and no second
  // entry to take a score from.
  const juce::File empty =
      writeZip("empty.mxl", {{"META-INF/container.xml", "<container><rootfiles/></container>"}});
  struct Case
  {
    juce::File file;
    std::vector<const char*> errors;
    // Whether the label still names a file after the failure. It is false for the archive, which
    // yields no score file to name.
    bool pathShown;
  };
  // One load can report more than one error: the archive fails to unpack, and then the file it
  // should have produced is missing.
  const Case cases[] = {
      {empty, {"Error: Failed to restore compressed MusicXML archive.", "Error: File does not exist."}, false},
      {juce::File(temporary.path()).getChildFile("missing.xml"), {"Error: File does not exist."}, true},
      {fixture("misaligned.xml"), {"Error: Xml Score Walker: Misaligned score data: In measure 2:"}, true},
  };
  // Starting from a loaded score makes the first failing case show that the old score is dropped,
  // not kept beside the errors.
  MusicXmlControls& panel = open(fixture("four-part-chorale.xml"));
  for (const Case& c : cases)
  {
    panel.loadFile(c.file);
    EXPECT_EQ(panel.getScore(), nullptr) << c.file.getFileName();
    EXPECT_EQ(labelColour(panel), lightRed);
    // A failure brings the errors page, index 1, to the front; a good load is expected to show
    // page 0.
    EXPECT_EQ(panel.getCurrentTabIndex(), 1);
    EXPECT_EQ(panel.getScoreInfoEditor().fileLabel.getText().isNotEmpty(), c.pathShown);
    EXPECT_FALSE(panel.getScoreInfoEditor().importButton.isEnabled());
    for (const char* error : c.errors)
      EXPECT_TRUE(hasLine(panel, error, red)) << error;
  }
  // Validation names the line of its first error.
  panel.loadFile(fixture("invalid-line12.xml"));
  bool validation = false;
  // The |= keeps an earlier match when later lines don't fit.
  for (const MusicXmlControls::Line& line : panel.getMessageLines())
    validation |= line.text.startsWith("Error: XML validation") && line.colour == red;
  EXPECT_TRUE(validation);

  // A good load afterwards turns the label white again.
  panel.loadFile(fixture("minimal.xml"));
  // The same panel has failed four times by now, so this also shows that no error state sticks to
  // it.
  EXPECT_EQ(labelColour(panel), white);
  EXPECT_TRUE(hasLine(panel, "Score is monophonic with 1 part, 1 voice and 1 staff.", black));
}

TEST_F(MusicXmlControlsTest, WarningsAreOrangeAndMinorKeysOfferTheirRelativeMajor)
{
  MusicXmlControls& panel = open(fixture("modes-differ.xml"));
  // Warnings don't stop a load: the score is there although the file is reported on.
  ASSERT_NE(panel.getScore(), nullptr);
  bool warned = false;
  for (const MusicXmlControls::Line& line : panel.getMessageLines())
    if (line.text.startsWith("Warning:"))
    {
      warned = true;
      EXPECT_EQ(line.colour, orange) << line.text;
    }
  // Without this flag the colour check in the loop would pass on a file that gave no warnings at
  // all.
  EXPECT_TRUE(warned);
  // D-minor and F-major share the signature of one flat. The minor key comes first, so it is not
  // replaced by its relative.
  EXPECT_EQ(comboItems(panel.getScoreInfoEditor().keyChooser), (std::vector<std::string>{"D-minor", "F-major"}));
}

TEST_F(MusicXmlControlsTest, MoreWarningsThanAreListedShowTheFirstOnesAndCountTheRest)
{
  // Every measure of every part changes the key without giving its mode: a
  // warning each, and one for the missing title. Listing them all one by
  // one took minutes.
  const int parts = 60, measures = 10;
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD "
                    "MusicXML 3.0 Partwise//EN\" \"http://www.musicxml.org/dtds/partwise.dtd\">\n"
                    "<score-partwise version=\"3.0\"><part-list>";
  for (int p = 1; p <= parts; p++)
    xml += "<score-part id=\"P" + std::to_string(p) + "\"><part-name>S" + std::to_string(p) + "</part-name></score-part>";
  xml += "</part-list>";
  for (int p = 1; p <= parts; p++)
  {
    xml += "<part id=\"P" + std::to_string(p) + "\">";
    // The fifths alternate as m % 2: 1 in measure 1, 0 in measure 2, 1 in measure 3, so the
    // signature differs from the one before at each bar line. Divisions, meter and clef are needed
    // once, in measure 1. With 1 division to a quarter, the duration of 4 fills the 4/4 measure,
    // so no misalignment error gets in the way.
    for (int m = 1; m <= measures; m++)
      xml += "<measure number=\"" + std::to_string(m) + "\"><attributes>" +
             (m == 1 ? "<divisions>1</divisions>" : "") + "<key><fifths>" + std::to_string(m % 2) + "</fifths></key>" +
             (m == 1 ? "<time><beats>4</beats><beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef>"
                     : "") +
             "</attributes><note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration><voice>1</voice>"
             "<type>whole</type></note></measure>";
    xml += "</part>";
  }
  xml += "</score-partwise>\n";
  const juce::File file = juce::File(temporary.path()).getChildFile("many-parts.xml");
  ASSERT_TRUE(file.replaceWithData(xml.data(), xml.size()));

  MusicXmlControls& panel = open(file);
  // Hundreds of warnings still leave a usable score.
  ASSERT_NE(panel.getScore(), nullptr);
  const std::vector<MusicXmlControls::Line> lines = panel.getMessageLines();
  int warnings = 0;
  for (const MusicXmlControls::Line& line : lines)
    if (line.text.startsWith("Warning:"))
    {
      warnings++;
      EXPECT_EQ(line.colour, orange) << line.text;
    }
  // The listed warnings stop exactly at the limit; the closing line doesn't start with "Warning:"
  // and isn't counted.
  EXPECT_EQ(warnings, MusicXmlControls::maxListedMessages);
  // back() on an empty vector is undefined, so the test must stop before it.
  ASSERT_FALSE(lines.empty());
  // The load gives 60 * 10 + 1 = 601 warnings, and this line must count those left after the
  // listed ones are taken off.
  EXPECT_EQ(lines.back().text, juce::String(parts * measures + 1 - MusicXmlControls::maxListedMessages) +
                                   " further messages are not listed.");
  EXPECT_EQ(lines.back().colour, black);
  // The page shows what the lines say, one message to a line.
  EXPECT_EQ(juce::StringArray::fromLines(panel.getMessagesEditor().getText().trimEnd()).size(), int(lines.size()));
}

TEST_F(MusicXmlControlsTest, CompressedFileLoadsFromItsSecondEntryIntoTheTemporaryFolder)
{
  const juce::String xml = fixture("four-part-chorale.xml").loadFileAsString();
  // The container names no score here, and the load must still succeed, so the score is found by
  // its place as second entry. Swapping the two entries would break the test.
  const juce::File packed = writeZip("packed.mxl", {{"META-INF/container.xml", "<container/>"}, {"score.xml", xml}});
  MusicXmlControls& panel = open(packed);
  ASSERT_NE(panel.getScore(), nullptr);
  const juce::File shown = panel.getScoreInfoEditor().getFile();
  // The unpacked copy is named after the archive, packed.mxl giving packed.xml, and not after the
  // entry score.xml.
  EXPECT_EQ(shown.getFileName(), "packed.xml");
  EXPECT_TRUE(shown.isAChildOf(globals.temporaryFolder)) << shown.getFullPathName();
  // The summary names the unpacked file as well, not the archive that was opened.
  EXPECT_EQ(panel.getMessageLines()[0].text, translateKey("LabelFile") + ":" + shown.getFullPathName());
}

TEST_F(MusicXmlControlsTest, ImportNeedsAnAnalysisTypeThenWritesAndCloses)
{
  MusicXmlControls& panel = open(fixture("four-part-chorale.xml"));
  ScoreInfoEditor& page = panel.getScoreInfoEditor();
  // triggerClick only posts a message, so the button's handler runs in deliverPendingMessages.
  // Checking before that call would see no box.
  page.importButton.triggerClick();
  componenttest::deliverPendingMessages();
  ASSERT_EQ(boxes.shown.size(), 1);
  EXPECT_TRUE(boxes.shown[0].contains(translateKey("LabelAnalysisType")));
  EXPECT_TRUE(boxes.shown[0].contains(translateKey("InfoErrorMissingAnalysisType")));
  // The refusal comes before anything is written: not even the folder is made.
  EXPECT_FALSE(importedFolder().exists());
  EXPECT_NE(panel.getScore(), nullptr) << "the panel is left as it was";
  // 17 is the import panel's number in the document.
  EXPECT_TRUE(document->isPanelOpen(17));

  // The spaces around the title are there on purpose; the index row below must hold it trimmed.
  page.setTitle("  Chorale in G ");
  page.setAnalysisType(1);
  page.beamStyleChooser.setSelectedId(2);
  // The chooser's item ids are key codes, so the key is picked by its code and not by its
  // position. This one is recorded in the index as E-minor, which replaces the default G-major.
  page.keyChooser.setSelectedId(menc::KeyCode::make(9, menc::KeyCode::Aeolian));
  page.importButton.triggerClick();
  componenttest::deliverPendingMessages();
  EXPECT_FALSE(document->isPanelOpen(17));
  // The score is stored with the extension .mgf, while its row in the index keeps the name of the
  // .xml file it came from.
  ASSERT_TRUE(importedFolder().getChildFile("four-part-chorale.mgf").existsAsFile());
  // parseXML gives null for a missing or malformed file, hence the assertion before the index is
  // read.
  const std::unique_ptr<juce::XmlElement> index = juce::parseXML(importedFolder().getChildFile("index.xml"));
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->getStringAttribute("title"), "Imported");
  const juce::XmlElement* row = index->getChildByName("xmlrows")->getFirstChildElement();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->getStringAttribute("title"), "Chorale in G");
  EXPECT_EQ(row->getStringAttribute("file"), "four-part-chorale.xml");
  EXPECT_EQ(row->getStringAttribute("key"), "E-minor");
  // The index writes the meter as a fraction, where the panel's chooser shows "four-four".
  EXPECT_EQ(row->getStringAttribute("meter"), "4/4");

  // The same file again replaces its row.
  MusicXmlControls& again = open(fixture("four-part-chorale.xml"));
  // The first import closed its panel, so this is a new one, and the analysis type has to be
  // chosen again.
  again.getScoreInfoEditor().setAnalysisType(2);
  componenttest::deliverPendingMessages();
  again.getScoreInfoEditor().importButton.triggerClick();
  componenttest::deliverPendingMessages();
  const std::unique_ptr<juce::XmlElement> after = juce::parseXML(importedFolder().getChildFile("index.xml"));
  // One row and not two. Its title is the one from the file again, so the new import's header took
  // the place of the edited "Chorale in G".
  EXPECT_EQ(after->getChildByName("xmlrows")->getNumChildElements(), 1);
  EXPECT_EQ(after->getChildByName("xmlrows")->getFirstChildElement()->getStringAttribute("title"),
            "Four-Part Chorale");
}

TEST_F(MusicXmlControlsTest, ImportThatCannotWriteKeepsThePanelAndSaysWhy)
{
  // The support folder's place is taken by a file: no folder can be made.
  const juce::File blocked = juce::File(temporary.path()).getChildFile("blocked");
  ASSERT_TRUE(blocked.replaceWithText("x"));
  // Replaces the folder set by the fixture before the panel opens, so the import meets the blocked
  // path.
  globals.supportDirectory = blocked;
  MusicXmlControls& panel = open(fixture("minimal.xml"));
  panel.getScoreInfoEditor().setAnalysisType(1);
  componenttest::deliverPendingMessages();
  panel.getScoreInfoEditor().importButton.triggerClick();
  componenttest::deliverPendingMessages();
  ASSERT_TRUE(document->isPanelOpen(17));
  EXPECT_NE(panel.getScore(), nullptr);
  // As after a failed load, the errors page comes to the front, but here the score stays loaded
  // and the panel open.
  EXPECT_EQ(panel.getCurrentTabIndex(), 1);
  bool said = false;
  for (const MusicXmlControls::Line& line : panel.getMessageLines())
    said |= line.text.startsWith("Error: Could not create the folder") && line.colour == red;
  EXPECT_TRUE(said);
}

TEST_F(MusicXmlControlsTest, StudentsOpenNoPanelAndMissingFilesOpenNone)
{
  // A missing file opens no panel at all, whereas loading one into a panel that is already open
  // reports an error there.
  openImportPanel(*document, juce::File(temporary.path()).getChildFile("nothing.xml"));
  EXPECT_FALSE(document->isPanelOpen(17));
  document->setStudentRole(true);
  // This file exists, so the student role is the one reason left for the panel not to open.
  openImportPanel(*document, fixture("minimal.xml"));
  EXPECT_FALSE(document->isPanelOpen(17));
}

TEST_F(MusicXmlControlsTest, ClosingThePanelWhileItsChooserIsOpenLoadsNothing)
{
  // The dialog closes the document's panels before it answers.
  struct ClosingChooser : FileChooserLayer
  {
    Document* document;
    juce::File answer;
    // The answer is a file that would load, given after the panel has been closed. Code that asked
    // must therefore check that its panel still exists before it uses the answer.
    juce::File chooseFileToOpen(const juce::String&, const juce::File&, const juce::String&) override
    {
      document->closeAllPanels(true);
      return answer;
    }
    juce::File chooseFileToSave(const juce::String&, const juce::File&, const juce::String&) override { return {}; }
    juce::File chooseDirectory(const juce::String&, const juce::File&) override { return {}; }
  } chooser;
  chooser.document = document;
  chooser.answer = fixture("minimal.xml");
  // Returns the layer in use until now, which has to be put back at the end because the chooser is
  // a local object.
  FileChooserLayer* previous = installFileChooserLayer(&chooser);
  MusicXmlControls& panel = open(fixture("four-part-chorale.xml"));
  panel.getScoreInfoEditor().chooseButton.triggerClick();
  componenttest::deliverPendingMessages();
  // The panel reference is no longer valid here, so the document is asked instead.
  EXPECT_FALSE(document->isPanelOpen(17));
  installFileChooserLayer(previous);
}
TEST_F(MusicXmlControlsTest, TheCommandAndTheChooseButtonAskForMusicXml)
{
  // Answers each dialog with the next file and records what it was asked.
  struct ScriptedChooser : FileChooserLayer
  {
    std::vector<juce::File> answers;
    juce::StringArray asked;
    juce::File chooseFileToOpen(const juce::String& title, const juce::File&, const juce::String& patterns) override
    {
      // Recorded before the check for an empty list, so cancelled dialogs are counted too.
      asked.add(title + " " + patterns);
      // An empty File stands for a cancelled dialog.
      if (answers.empty())
        return {};
      const juce::File next = answers.front();
      answers.erase(answers.begin());
      return next;
    }
    juce::File chooseFileToSave(const juce::String&, const juce::File&, const juce::String&) override { return {}; }
    juce::File chooseDirectory(const juce::String&, const juce::File&) override { return {}; }
  } chooser;
  FileChooserLayer* previous = installFileChooserLayer(&chooser);

  importMusicXml(*document); // cancelled
  EXPECT_FALSE(document->isPanelOpen(17));
  // A plain file under the newer ".musicxml" extension reads as ".xml" does.
  const juce::File renamed = juce::File(temporary.path()).getChildFile("minimal.musicxml");
  ASSERT_TRUE(fixture("minimal.xml").copyFileTo(renamed));
  // The command takes the first answer and the button the second. The list is then empty, so the
  // button's next dialog is cancelled.
  chooser.answers = {renamed, fixture("four-part-chorale.xml")};
  importMusicXml(*document);
  MusicXmlControls* panel = findImportPanel(*document);
  ASSERT_NE(panel, nullptr);
  // A plain file is read where it lies, so the panel shows the chosen path itself.
  EXPECT_EQ(panel->getScoreInfoEditor().getFile(), renamed);
  EXPECT_NE(panel->getScore(), nullptr);
  panel->getScoreInfoEditor().chooseButton.triggerClick();
  componenttest::deliverPendingMessages();
  EXPECT_EQ(panel->getScoreInfoEditor().getFile(), fixture("four-part-chorale.xml"));
  // A cancelled choice keeps what is loaded.
  panel->getScoreInfoEditor().chooseButton.triggerClick();
  componenttest::deliverPendingMessages();
  EXPECT_NE(panel->getScore(), nullptr);
  const juce::String asked = translateKey("LabelImportMusicXML") + " *.xml;*.musicxml;*.mxl";
  // Four dialogs: the cancelled command, the second command, the button, and the cancelled button.
  // Both ways in must ask with the same title and patterns.
  ASSERT_EQ(chooser.asked.size(), 4);
  for (const juce::String& question : chooser.asked)
    EXPECT_EQ(question, asked);
  installFileChooserLayer(previous);
}

} // namespace
