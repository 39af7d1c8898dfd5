// The application settings editor: the documents folder as its label shows
// it, the automatic sign-in toggle that needs a stored account, the markup
// colours edited through selectors and reset, and the folder chooser.
#include "editors/ApplicationEditor.h"
#include "tests/editors/AssessmentEditorFixture.h"

#include "services/FileChoosers.h"
#include "primitives/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
// Stands in for the file dialogs: a directory request returns the preset answer at once and
// records the title it was given, while open and save requests return an empty file.
class OneChoice : public FileChooserLayer
{
public:
  juce::File answer;
  juce::String title;
  juce::File chooseFileToOpen(const juce::String&, const juce::File&, const juce::String&) override { return {}; }
  juce::File chooseFileToSave(const juce::String&, const juce::File&, const juce::String&) override { return {}; }
  juce::File chooseDirectory(const juce::String& t, const juce::File&) override
  {
    title = t;
    return answer;
  }
};

// The base fixture has already built the document and its window when this constructor runs. The
// chooser layer goes in before the editor is shown, and the test bodies then set its answer and
// click.
class ApplicationEditorTest : public AssessmentEditorFixture
{
protected:
  ApplicationEditorTest()
  {
    // Settings bound to no file, so nothing of the machine's is read.
    globals.settings = std::make_unique<juce::PropertiesFile>(juce::File(), juce::PropertiesFile::Options());
    previousChooser = installFileChooserLayer(&chooser);
    panel().showEditor(ApplicationEditor::kind);
  }
  // This body runs before the chooser member is destroyed and before the base destructor closes
  // the documents, so the installed pointer never outlives its object.
  ~ApplicationEditorTest() override { installFileChooserLayer(previousChooser); }

  // The cast is dereferenced unchecked, so it relies on the constructor having shown this kind of
  // editor.
  ApplicationEditor& editor() { return *dynamic_cast<ApplicationEditor*>(panel().getEditor(ApplicationEditor::kind)); }

  OneChoice chooser;
  FileChooserLayer* previousChooser = nullptr;
};
} // namespace

TEST(ApplicationEditorFolder, TheFolderIsShownFromTheHomeFolder)
{
  const juce::File home("/home/ann");
  // From /home/ann, /home/bob/shared is one step up and down again, giving ~/../bob/shared.
  // /srv/lessons shares only the root with the home folder and keeps its full path.
  const std::pair<const char*, const char*> table[] = {
      {"/home/ann", "~/."},
      {"/home/ann/Documents/Sonavert", "~/Documents/Sonavert"},
      {"/home/bob/shared", "~/../bob/shared"},
      {"/home", "~/.."},
      {"/srv/lessons", "/srv/lessons"},
  };
  for (const auto& [folder, shown] : table)
    EXPECT_EQ(ApplicationEditor::describeFolder(juce::File(folder), home), shown) << folder;
}

TEST_F(ApplicationEditorTest, SignInAutomaticallyNeedsAStoredAccount)
{
  ApplicationEditor& e = editor();
  EXPECT_EQ(e.getName(), "Application Settings");
  globals.settings->setValue("AutoSignIn", true);
  // Called directly, so the controls follow the settings without waiting for a real timer tick.
  e.timerCallback();
  EXPECT_FALSE(e.autoSignIn.isEnabled());

  globals.settings->setValue("TavrikId", "ann");
  e.timerCallback();
  EXPECT_TRUE(e.autoSignIn.isEnabled());
  EXPECT_TRUE(e.autoSignIn.getToggleState());
  // triggerClick only posts the click, so the queue must be delivered before the setting is read.
  // The toggle is on here, so the click turns it off.
  e.autoSignIn.triggerClick();
  componenttest::deliverPendingMessages();
  // The fallback is true, so a missing entry would fail as well; only a stored false passes.
  EXPECT_FALSE(globals.settings->getBoolValue("AutoSignIn", true));
}

TEST_F(ApplicationEditorTest, ColoursChangeThroughTheSelectorAndGoBackToTheDefaults)
{
  ApplicationEditor& e = editor();
  // Slot 4 is the one the first button shows, so button and slot numbers differ.
  const juce::Colour defaultError = globals.colours[4];
  e.timerCallback();
  EXPECT_EQ(e.colourButtons[0].findColour(juce::TextButton::textColourOffId), defaultError);

  // "Theory", the last button, edits slot 11 and nothing else.
  const juce::Colour before[13] = {globals.colours[0], globals.colours[1], globals.colours[2],  globals.colours[3],
                                   globals.colours[4], globals.colours[5], globals.colours[6],  globals.colours[7],
                                   globals.colours[8], globals.colours[9], globals.colours[10], globals.colours[11],
                                   globals.colours[12]};
  e.colourButtons[7].triggerClick();
  componenttest::deliverPendingMessages();
  ASSERT_EQ(e.getOpenSelectors().size(), 1);
  juce::ColourSelector& selector = *e.getOpenSelectors()[0];
  // The synchronous notification has the slot and the button updated before the checks below.
  selector.setCurrentColour(juce::Colour(0xFF00FF00u), juce::sendNotificationSync);
  const juce::Colour chosen = selector.getCurrentColour();
  // Without this, a pick equal to the old colour would let the later checks pass with nothing
  // changed.
  EXPECT_NE(chosen, before[11]);
  EXPECT_EQ(globals.colours[11], chosen);
  EXPECT_EQ(e.colourButtons[7].findColour(juce::TextButton::textColourOffId), chosen);
  for (int slot = 0; slot < 13; ++slot)
    if (slot != 11)
    {
      EXPECT_EQ(globals.colours[slot], before[slot]) << slot;
    }

  e.resetColours.triggerClick();
  componenttest::deliverPendingMessages();
  e.timerCallback();
  EXPECT_EQ(globals.colours[11], before[11]);
  EXPECT_EQ(e.colourButtons[7].findColour(juce::TextButton::textColourOffId), before[11]);
}

TEST_F(ApplicationEditorTest, OnlyAnExistingFolderBecomesTheDocumentsFolder)
{
  ApplicationEditor& e = editor();
  prim::TemporaryFolder scratch;
  const juce::File folder(juce::String::fromUTF8(scratch.path().c_str()));
  const juce::File file = folder.getChildFile("notes.txt");
  // Writing creates the file, so one refused answer exists but is no folder, while "gone" is never
  // created.
  ASSERT_TRUE(file.replaceWithText("x"));
  const juce::File before = globals.documentsDirectory;

  for (const juce::File& refused : {juce::File(), file, folder.getChildFile("gone")})
  {
    chooser.answer = refused;
    e.choose.triggerClick();
    componenttest::deliverPendingMessages();
    EXPECT_EQ(globals.documentsDirectory, before) << refused.getFullPathName();
  }
  // Shows that the chooser was really asked; an unchanged folder alone would also pass if the
  // clicks did nothing.
  EXPECT_EQ(chooser.title, "Choose Directory");

  chooser.answer = folder;
  e.choose.triggerClick();
  componenttest::deliverPendingMessages();
  EXPECT_EQ(globals.documentsDirectory, folder);
  // The scratch path differs between machines, so the expected label is computed rather than
  // written out.
  EXPECT_EQ(e.folder.getText(), ApplicationEditor::describeFolder(
                                    folder, juce::File::getSpecialLocation(juce::File::userHomeDirectory)));
}
