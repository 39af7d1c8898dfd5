// The score generators in a document window's edit panel: the tabs, the
// SATB page's categories and rows, its warnings, generation and the model
// document of a group.
#include "app/Translation.h"
#include "document/TextBox.h"
#include "generatorpanels/PGGEditor.h"
#include "tests/generatorpanels/DialogFixture.h"
#include "tonal/KeyCode.h"

namespace
{
using RowData = PGGListBoxModel::PGGListBoxRowData;
using Row = PGGListBoxModel::PGGListBoxRow;

// Climbs two folders from the test data directory to reach the resources. A file that can't be
// read gives an empty string, not an error.
juce::String templateText(const char* archivePath)
{
  return juce::File(SNV_TEST_DATA_DIR).getParentDirectory().getParentDirectory().getChildFile(
      juce::String("resources/templates/") + archivePath).loadFileAsString();
}

// A group file whose group is named as given.
void writeGroup(const juce::File& file, const juce::String& name)
{
  // Starts from a real group, so the written file keeps its valid entries and differs only in its
  // name.
  juce::var group = juce::JSON::parse(templateText("Basic Progressions/EPM1.json"));
  group.getDynamicObject()->setProperty("gengroup", name);
  file.getParentDirectory().createDirectory();
  ASSERT_TRUE(file.replaceWithText(juce::JSON::toString(group)));
}

// Each helper asks for the page again through satb(), so after a second open() they follow the new
// dialog. References a test took earlier do not.
class GeneratorDialogTest : public GeneratorDialogFixture
{
protected:
  PGGEditor& satb() { return page<PGGEditor>(0); }

  // The synchronous notification runs the category change before this returns, so getModel() can
  // be checked on the next line. Ids count from 1: the item at index 9 has id 10.
  void choose(int id) { satb().getCategoryBox().setSelectedId(id, juce::sendNotificationSync); }

  // The row's component, scrolled into view.
  Row& row(int index)
  {
    // A list box keeps components only for the rows near its view, so without the scroll a far row
    // would have none. The components are reused, so a returned reference may stand for another
    // row after the next scroll.
    satb().getList().scrollToEnsureRowIsOnscreen(index);
    auto* shown = dynamic_cast<Row*>(satb().getList().getComponentForRowNumber(index));
    EXPECT_NE(shown, nullptr) << index;
    return *shown;
  }

  // Gives 0 for a name that is not listed, which JUCE reserves for no selection and so can't be an
  // item's id.
  int categoryItem(const juce::String& name)
  {
    juce::ComboBox& box = satb().getCategoryBox();
    for (int i = 0; i < box.getNumItems(); ++i)
      if (box.getItemText(i) == name)
        return box.getItemId(i);
    return 0;
  }

  // The text stays until another box is shown, so a check after a click that shows nothing would
  // see the old one. The warnings compared in a row therefore need to differ.
  juce::String lastBox() const { return boxes.shown.isEmpty() ? juce::String() : boxes.shown[boxes.shown.size() - 1]; }
};
} // namespace

TEST_F(GeneratorDialogTest, TabsFollowTheTableInAnyLanguageAndKeepTheirPages)
{
  // Without a translation every tab shows its key.
  open();
  EXPECT_EQ(dialog->getName(), "Score Generators");
  EXPECT_EQ(dialog->getInterval(), 150);
  juce::TabbedComponent& tabs = *dialog->tabs;
  const juce::StringArray keys{"LabelSATB", "LabelRomans", "LabelChords", "LabelScales", "LabelIntervals",
                               "LabelPitches"};
  EXPECT_EQ(tabs.getTabNames(), keys);
  for (int i = 0; i < tabs.getNumTabs(); ++i)
    EXPECT_EQ(tabs.getTabBackgroundColour(i), juce::Colour(0xFF767676u)) << i;
  EXPECT_EQ(tabs.getCurrentTabIndex(), 0);
  EXPECT_EQ(satb().getName(), "SATB Generator");

  // Choices stay across tab switches and the panel showing another editor.
  satb().getButtons().getItemsSlider().setValue(7.0, juce::sendNotificationSync);
  // Kept to compare by address: the same pointer after the switches proves the page was not built
  // anew.
  juce::Component* first = tabs.getTabContentComponent(0);
  panel().showEditor(ContentEditor::kind);
  tabs.setCurrentTabIndex(3);
  panel().showEditor(0);
  panel().showEditor(ContentEditor::kind);
  tabs.setCurrentTabIndex(0);
  EXPECT_EQ(tabs.getCurrentContentComponent(), first);
  EXPECT_EQ(satb().getButtons().getNumItems(), 7);

  // The language has to be in place before the second document is made, since its tabs take their
  // names then.
  installInterfaceLanguage(1);
  Document* english = new Document(globals);
  auto* translated = dynamic_cast<ContentEditor*>(
      dynamic_cast<Window*>(english->getWindow())->getFramework()->getEditPanel().getEditor(ContentEditor::kind));
  // The mapping is global to the process, so it is dropped before the ASSERT, whose early return
  // would otherwise leave it to later tests. The tabs keep the names they were built with.
  juce::LocalisedStrings::setCurrentMappings(nullptr);
  ASSERT_NE(translated, nullptr);
  EXPECT_EQ(translated->tabs->getTabNames(),
            (juce::StringArray{"SATB", "Romans", "Chords", "Scales", "Intervals", "Pitches"}));
}

TEST_F(GeneratorDialogTest, CategoriesAreTheArchiveFoldersThenUserFoldersHoldingGroups)
{
  open();
  juce::ComboBox& box = satb().getCategoryBox();
  EXPECT_EQ(box.getNumItems(), 10);
  EXPECT_EQ(box.getText(), "");
  EXPECT_EQ(box.getTextWhenNothingSelected(), "LabelSelectCategory");
  for (juce::PopupMenu::MenuItemIterator it(*box.getRootMenu()); it.next();)
    EXPECT_FALSE(it.getItem().isSeparator);
  EXPECT_EQ(box.getItemText(0), "Augmented Sixths");
  EXPECT_EQ(box.getItemId(9), 10);

  writeGroup(userFolder().getChildFile("Mine/a.json"), "Mine1");
  // This group lies one level too deep, so Deep must not become a category: the box goes from 10
  // items to 11, not 12.
  writeGroup(userFolder().getChildFile("Deep/x/b.json"), "Deep1");
  document->clear(true);
  open();
  juce::ComboBox& withUser = satb().getCategoryBox();
  // getNumItems() leaves out the separator, but the menu iterator visits it. Ten archive folders
  // fill seen[0] to seen[9], the separator is seen[10] and Mine is seen[11].
  ASSERT_EQ(withUser.getNumItems(), 11);
  juce::StringArray seen;
  for (juce::PopupMenu::MenuItemIterator it(*withUser.getRootMenu()); it.next();)
    seen.add(it.getItem().isSeparator ? "-" : it.getItem().text + "=" + juce::String(it.getItem().itemID));
  EXPECT_EQ(seen[10], "-");
  EXPECT_EQ(seen[11], "Mine=11");
  // Keys are indexed from 0 and ids from 1, so id 11 belongs to key 10. A user category's key is
  // its full path.
  EXPECT_EQ(satb().getCategoryKeys()[10], userFolder().getChildFile("Mine").getFullPathName());

  // A folder that went away after the box was built adds nothing.
  userFolder().getChildFile("Mine").deleteRecursively();
  choose(11);
  // No category was chosen in this window before, so the model is still null.
  EXPECT_EQ(satb().getModel(), nullptr);
}

TEST_F(GeneratorDialogTest, RowsStartExcludedAndNeverLoseBothModes)
{
  for (int i = 1; i <= 40; ++i)
    writeGroup(userFolder().getChildFile("Many/g" + juce::String(i) + ".json"), "G" + juce::String(i));
  juce::File bad = userFolder().getChildFile("Bad/x.json");
  bad.getParentDirectory().createDirectory();
  bad.replaceWithText("{ not json");
  open();
  const int many = categoryItem("Many"), other = categoryItem("Augmented Sixths");
  ASSERT_GT(many, 0);
  choose(many);
  PGGListBoxModel* model = satb().getModel();
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->getNumRows(), 40);
  Row& first = row(0);
  // The name is read from the model instead of being taken as G1, so the test does not depend on
  // the order in which the files are listed.
  EXPECT_EQ(first.showButton.getButtonText(), model->getRow(0).group["gengroup"].toString());
  EXPECT_TRUE(first.showButton.getTooltip().endsWith(
      " (" + juce::String(model->getRow(0).group["gens"].size()) + " variants)"));
  EXPECT_FALSE(first.add.getToggleState());
  EXPECT_TRUE(first.major.getToggleState() && first.minor.getToggleState());
  // Both modes start ticked but locked until the row is added.
  EXPECT_FALSE(first.major.isEnabled() || first.minor.isEnabled());

  click(first.add);
  EXPECT_TRUE(first.major.isEnabled() && first.minor.isEnabled());
  click(first.major);
  // With major switched off, minor alone is left. Clicking minor next would leave neither, so
  // major comes back on and the filter becomes 1, major only.
  EXPECT_TRUE(first.minor.getToggleState());
  click(first.minor);
  EXPECT_TRUE(first.major.getToggleState());
  EXPECT_FALSE(first.minor.getToggleState());
  EXPECT_EQ(model->getRow(0).getModeFilter(), 1);
  EXPECT_EQ(model->countSelectedRows(), 1);

  // Scrolling hands the row components to other rows and back.
  click(row(39).add);
  click(row(39).major);
  // Fetched again because the scroll to row 39 may have given the component behind first to
  // another row. The states must come from the model's row data, not from the component.
  Row& again = row(0);
  EXPECT_TRUE(again.add.getToggleState());
  EXPECT_TRUE(again.major.getToggleState());
  EXPECT_FALSE(again.minor.getToggleState());
  Row& last = row(39);
  EXPECT_TRUE(last.add.getToggleState());
  EXPECT_FALSE(last.major.getToggleState());
  EXPECT_EQ(model->getRow(39).getModeFilter(), 2);

  // A category of invalid files changes nothing.
  choose(categoryItem("Bad"));
  EXPECT_EQ(satb().getModel(), model);
  // Rows 0 and 39 are still added, so the failed choice kept the old model with its selections.
  EXPECT_EQ(model->countSelectedRows(), 2);

  // Another category and back: a fresh model, every row excluded.
  choose(other);
  choose(many);
  // The pointer in model is not used from here on, as choosing another category replaced what it
  // pointed to.
  ASSERT_NE(satb().getModel(), nullptr);
  EXPECT_EQ(satb().getModel()->countSelectedRows(), 0);
  EXPECT_FALSE(row(0).add.getToggleState());
}

TEST_F(GeneratorDialogTest, GenerateWarnsInOrderOfItsChecksThenFillsTheCursor)
{
  writeGroup(userFolder().getChildFile("Two/a.json"), "A");
  writeGroup(userFolder().getChildFile("Two/b.json"), "B");
  open();
  const prim::count before = document->getFlow()->getObjectCount();
  juce::Button& generate = satb().getButtons().getGenerateButton();
  GenKeySigsPanel& sigs = satb().getKeySignatures();

  for (int i = 0; i < GenKeySigsPanel::numToggles; ++i)
    set(sigs.getToggle(i), false);
  choose(categoryItem("Augmented Sixths"));
  // With one row added, the missing key signatures are the only thing left to warn about.
  click(row(0).add);
  click(generate);
  EXPECT_EQ(lastBox(), "warning \"Content Generation\" \"Choose allowable key signatures for generating scores.\"");

  // Only six flats, minor variants only: no template reaches it.
  set(sigs.getToggle(13), true);
  click(row(0).major);
  click(generate);
  EXPECT_EQ(lastBox(), "warning \"Content Generation\" \"Selected template(s) cannot be transposed to chosen keys "
                       "without range violations.\"");

  // A second click on add takes the row out again, so no template is selected while a key
  // signature still is.
  click(row(0).add);
  click(generate);
  EXPECT_EQ(lastBox(), "warning \"Content Generation\" \"Choose score templates using the Score Categories editor.\"");
  // None of the three warnings may have put anything into the document.
  EXPECT_EQ(document->getFlow()->getObjectCount(), before);

  // Leaves on the seven signatures with at most three accidentals: toggles 0 to 3 and 8 to 10.
  for (int i = 0; i < GenKeySigsPanel::numToggles; ++i)
    set(sigs.getToggle(i), i <= 3 || (i >= 8 && i <= 10));
  choose(categoryItem("Two"));
  click(row(0).add);
  click(row(1).add);
  satb().getButtons().getItemsSlider().setValue(4.0, juce::sendNotificationSync);
  // A fixed seed makes the random choices repeat from run to run. The fixture's destructor clears
  // it.
  setGeneratorTestSeed(2);
  testing::internal::CaptureStdout();
  click(generate);
  testing::internal::GetCapturedStdout();
  // The count follows the slider, not the number of rows: two added groups give four scores.
  EXPECT_EQ(scoreCount(*document), 4);
  for (prim::count i = 0; i < document->getFlow()->getObjectCount(); ++i)
    if (auto* flow = dynamic_cast<NotationFlow*>(document->getFlow()->getObject(i)))
    {
      // Every key within three accidentals.
      const int signature = menc::KeyCode::getIndex(flow->getKey());
      // The inclusive range 5 to 11 holds seven values, as many as the toggles left on.
      EXPECT_GE(signature, 5);
      EXPECT_LE(signature, 11);
    }
}

TEST_F(GeneratorDialogTest, AGroupsModelsOpenInANewDocumentInTheirWrittenKey)
{
  open();
  choose(categoryItem("Augmented Sixths"));
  PGGListBoxModel* model = satb().getModel();
  ASSERT_NE(model, nullptr);
  int ger = -1;
  for (int i = 0; i < model->getNumRows(); ++i)
    if (model->getRow(i).group["gengroup"].toString() == "Ger65")
      ger = i;
  // Stops here if the group is absent, since -1 must not be used as a row number below.
  ASSERT_GE(ger, 0);
  testing::internal::CaptureStdout();
  click(row(ger).showButton);
  testing::internal::GetCapturedStdout();
  // The new document is the current one from the moment it is made, and
  // stays so when the first window's own first tick comes after it (during
  // the click on a slow machine, later on a fast one).
  ASSERT_EQ(globals.documents.size(), 2);
  Document* shown = globals.getCurrentDocument();
  ASSERT_NE(shown, document);
  auto& firstTick = *dynamic_cast<NoOpEditor*>(panel().getEditorAt(0));
  // Waits for the first window's timer to stop, at most 600 turns of 100 ms, about a minute. The
  // check after it then covers the late tick as well.
  for (int wait = 0; wait < 600 && firstTick.isTimerRunning(); ++wait)
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
  EXPECT_EQ(globals.getCurrentDocument(), shown);
  Flow& flow = *shown->getFlow();
  // Three text boxes come first, then six scores at indexes 3 to 8.
  ASSERT_EQ(flow.getObjectCount(), 9);
  auto* heading = dynamic_cast<TextBox*>(flow.getObject(0));
  auto* spacer = dynamic_cast<TextBox*>(flow.getObject(1));
  auto* description = dynamic_cast<TextBox*>(flow.getObject(2));
  ASSERT_TRUE(heading != nullptr && spacer != nullptr && description != nullptr);
  EXPECT_EQ(heading->getPlainText(), "Variant templates in group Ger65");
  // Tests a single bit, so other style bits may be set without failing this.
  EXPECT_EQ(heading->getStyleKey() & 2, 2);
  const lumo::Color blue = heading->getTextColour();
  // Compared as 8-bit channels, because the text colour is held in floats and 112 / 255 has no
  // exact value there.
  EXPECT_EQ(juce::Colour::fromFloatRGBA(blue.red, blue.green, blue.blue, 1.0f), juce::Colour(112, 149, 193));
  EXPECT_EQ(spacer->getPlainText(), "");
  EXPECT_DOUBLE_EQ(spacer->getPointSize(), 18.0);
  EXPECT_EQ(description->getPlainText(), "Transposable " + model->getRow(ger).group["doc"].toString());
  for (prim::count i = 3; i < 9; ++i)
  {
    auto* score = dynamic_cast<NotationFlow*>(flow.getObject(i));
    ASSERT_NE(score, nullptr) << i;
    // One expected key for all six scores shows that the models are not transposed to differing
    // keys.
    EXPECT_EQ(score->getKey(), menc::KeyCode::make(5, 6)) << i;
  }
}

TEST_F(GeneratorDialogTest, AGroupWithoutValidEntriesOpensNothing)
{
  open();
  const int documents = globals.documents.size();
  // The first text has a name but an empty list of entries, the second has neither name nor list.
  for (const char* text : {"{\"gengroup\": \"Odd\", \"gens\": []}", "{\"doc\": \"no name\"}"})
  {
    // The row data is made by hand and passed straight to showGroupModels(), so no category or
    // list row is involved.
    RowData data{juce::JSON::parse(text), 1, true, true};
    testing::internal::CaptureStdout();
    showGroupModels(globals, data);
    // Here the captured output is itself the result: the refusal is reported on stdout, and the
    // document count must stay as it was.
    EXPECT_TRUE(juce::String(testing::internal::GetCapturedStdout()).contains("showGroupModels(): Invalid gens in: "))
        << text;
    EXPECT_EQ(globals.documents.size(), documents);
  }
}
