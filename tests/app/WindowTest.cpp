// The document's desktop window, under the test run's X server.
#include "app/SonavertApplication.h"
#include "app/Window.h"
#include "services/FileChoosers.h"
#include "services/Globals.h"
#include "document/Content.h"
#include "document/Document.h"
#include "tests/support/document/DesktopSession.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <cstring>

// Answers every save dialog with a cancel and counts the dialogs.
class CancellingChooser : public FileChooserLayer
{
public:
  // Installing returns the layer that was active before, and the destructor puts it back, so
  // choosers can nest: one created inside a test overrides the fixture's and hands over to it
  // again at scope end.
  CancellingChooser() : previous(installFileChooserLayer(this)) {}
  ~CancellingChooser() override { installFileChooserLayer(previous); }
  juce::File chooseFileToOpen(const juce::String&, const juce::File&, const juce::String&) override { return {}; }
  // The empty File stands for a cancelled dialog. Recording the proposed name first lets a test
  // check both how often a save was asked for and under which name.
  juce::File chooseFileToSave(const juce::String&, const juce::File& start, const juce::String&) override
  {
    saveStarts.add(start.getFileName());
    return {};
  }
  juce::File chooseDirectory(const juce::String&, const juce::File&) override { return {}; }
  juce::StringArray saveStarts;

private:
  FileChooserLayer* previous;
};

class WindowTest : public testing::Test
{
protected:
  WindowTest() { globals.shell = &shell; }
  // The body runs before any member is destroyed, so the remaining documents are cleared while the
  // shell, the message boxes and JUCE still exist. The loop ends only because clear(true) takes
  // the document out of the list that getCurrentDocument() reads.
  ~WindowTest() override
  {
    while (Document* document = globals.getCurrentDocument())
      document->clear(true);
  }

  // The cast result is dereferenced unchecked, so the document must have a window and it must be a
  // Window.
  static Window& windowOf(Document& document) { return *dynamic_cast<Window*>(document.getWindow()); }

  // Members initialise in declaration order, so the comma expression makes this call before JUCE
  // starts on the next line. For the same reason JUCE shuts down after the members declared below
  // it are gone.
  const bool standalone = (actAsStandaloneApplication(), true);
  juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  WindowShell shell;
  ScriptedMessageBoxes boxes;
  CancellingChooser chooser;
};

TEST_F(WindowTest, WindowsCascadeAndCarryTheDocumentTitle)
{
  // Each window opens 30 pixels right of and below the one before, at the same size.
  const juce::Rectangle<int> expected[] = {{20, 50, 1024, 704}, {50, 80, 1024, 704}, {80, 110, 1024, 704}};
  for (const auto& bounds : expected)
  {
    Document& document = *new Document(globals);
    Window& window = windowOf(document);
    EXPECT_EQ(window.getBounds(), bounds);
    EXPECT_EQ(window.getName(), document.getDisplayName());
    EXPECT_TRUE(window.isOnDesktop());
    ASSERT_NE(window.getFramework(), nullptr);
    EXPECT_EQ(window.getContent(), document.getContent());
    // The top bar's timer controls start hidden.
    EXPECT_FALSE(window.getFramework()->getTopBar().startTimerButton.isVisible());
    EXPECT_FALSE(window.getFramework()->getTopBar().countdownLabel.isVisible());
  }
  EXPECT_EQ(globals.windowCount, 3);
  // The positions wrap separately: the 14th window of the run.
  globals.windowCount = 13;
  // Without wrapping, 13 steps of 30 would give x = 20 + 390 = 410 and y = 50 + 390 = 440. The
  // expected 130 and 140 lie 280 and 300 lower, so the two coordinates do not wrap by the same
  // amount.
  EXPECT_EQ(windowOf(*new Document(globals)).getBounds(), juce::Rectangle<int>(130, 140, 1024, 704));

  Document& document = *globals.getCurrentDocument();
  document.setChanged();
  EXPECT_EQ(windowOf(document).getName(), document.getDisplayName() + " *");
}

TEST_F(WindowTest, CloseButtonAsksAndClosesOnlyWhenToldTo)
{
  Document& document = *new Document(globals);
  document.setChanged();
  // Cancel, then save first through a dialog that the user cancels: the
  // window stays.
  boxes.answers = {0, 1};
  windowOf(document).closeButtonPressed();
  windowOf(document).closeButtonPressed();
  EXPECT_EQ(globals.documents.size(), 1);
  // One entry proves that only the second press reached the save dialog; the first stopped at the
  // message box.
  EXPECT_EQ(chooser.saveStarts, juce::StringArray(document.getFileName() + ".snv"));
  // While a modal box runs nothing closes.
  globals.modalLoopRunning = true;
  windowOf(document).closeButtonPressed();
  // Still two boxes: the third press returned without asking.
  EXPECT_EQ(boxes.shown.size(), 2);
  globals.modalLoopRunning = false;
  boxes.answers = {2};
  windowOf(document).closeButtonPressed();
  EXPECT_TRUE(globals.documents.isEmpty());
}

TEST_F(WindowTest, ActivationSwapsTheDocumentToTheEnd)
{
  Document* a = new Document(globals);
  Document* b = new Document(globals);
  Document* c = new Document(globals);
  globals.makeDocumentCurrent(a);
  // The activated document trades places with the last one, so b keeps its place; moving a to the
  // end would give {b, c, a}.
  EXPECT_EQ(globals.documents, juce::Array<Document*>({c, b, a}));
  // The current document, or one not listed, changes nothing.
  globals.makeDocumentCurrent(a);
  globals.makeDocumentCurrent(nullptr);
  EXPECT_EQ(globals.documents, juce::Array<Document*>({c, b, a}));
  // One document: nothing to swap.
  b->clear(true);
  c->clear(true);
  globals.makeDocumentCurrent(a);
  EXPECT_EQ(globals.documents, juce::Array<Document*>({a}));
}

TEST_F(WindowTest, AcceptsDragsOfDocumentFilesOnly)
{
  Window& window = windowOf(*new Document(globals));
  // The extension is matched regardless of case, and one foreign file refuses the whole drag. A
  // file merely named "snv" has no extension and is refused too.
  EXPECT_TRUE(window.isInterestedInFileDrag({"/x/a.SNV", "b.snv"}));
  EXPECT_FALSE(window.isInterestedInFileDrag({"/x/a.snv", "/x/b.txt"}));
  EXPECT_FALSE(window.isInterestedInFileDrag({"/x/snv"}));
}

// Answers every save dialog with the same file.
class ChoosingChooser : public FileChooserLayer
{
public:
  explicit ChoosingChooser(const juce::File& answer) : answer(answer), previous(installFileChooserLayer(this)) {}
  ~ChoosingChooser() override { installFileChooserLayer(previous); }
  juce::File chooseFileToOpen(const juce::String&, const juce::File&, const juce::String&) override { return {}; }
  juce::File chooseFileToSave(const juce::String&, const juce::File&, const juce::String&) override { return answer; }
  juce::File chooseDirectory(const juce::String&, const juce::File&) override { return {}; }

private:
  juce::File answer;
  FileChooserLayer* previous;
};

TEST_F(WindowTest, SavingAsPdfExportsTheDocumentToTheChosenFile)
{
  // TemporaryFile supplies only an unused path here; the directory is created at it. Its own
  // cleanup does not remove a directory with content, hence the recursive delete at the end.
  const juce::TemporaryFile folder;
  ASSERT_TRUE(folder.getFile().createDirectory());
  const juce::File chosen = folder.getFile().getChildFile("exported.pdf");
  ChoosingChooser choosing(chosen);
  Document& document = *new Document(globals);
  // The result is false although the PDF is written, so it cannot be read as a failed export; the
  // file itself is checked instead.
  EXPECT_FALSE(saveDocument(document, false, true));
  juce::MemoryBlock bytes;
  ASSERT_TRUE(chosen.loadFileAsData(bytes));
  // The size is tested first so that memcmp never reads past a shorter file.
  EXPECT_TRUE(bytes.getSize() > 4 && std::memcmp(bytes.getData(), "%PDF", 4) == 0);
  folder.getFile().deleteRecursively();
}
