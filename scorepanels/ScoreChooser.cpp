/*
 * Lets the user pick a library score from a table and inserts it into the document at the cursor.
 * The constructor reads the built-in index and, when its file exists, the index of imported
 * scores; each table read becomes a list box owned by the chooser. The combo box makes one of
 * these boxes a child component, and that parent link is the only record of which table is shown,
 * so selection and insertion go by it. A double click loads the selected row's file, beams it and
 * hands it to the document.
 */
#include "scorepanels/ScoreChooser.h"

#include "services/Globals.h"
#include "services/TaskView.h"
#include "document/Document.h"
#include "import/AutoBeam.h"
#include "import/MusicXmlImport.h"
#include "import/ScoreLibrary.h"

// Shared by all choosers, so a newly opened one returns to the table last shown in any of them.
int ScoreChooser::currentTable = 1;

namespace
{
// A row of a table read from a folder names a file of that folder: a plain
// name, never a path that leads elsewhere.
bool isPlainFileName(const juce::String& name)
{
  return name.isNotEmpty() && !name.containsAnyOf("/\\") && name != "." && name != "..";
}
} // namespace

ScoreChooser::ScoreListBox::ScoreListBox(Document& document, ScoreChooser& chooser,
                                         std::unique_ptr<juce::XmlElement> table)
    : DocumentHandler(document, document.getGlobals()), XmlTableViewer(std::move(table)), chooser(chooser)
{
}

void ScoreChooser::ScoreListBox::tableCellClicked(int, int, int clicks)
{
  if (clicks < 2)
    return;
  chooser.insertSelectedScore();
  if (chooser.keepOpen.getToggleState())
    return;
  // The view holding the chooser goes once the click is over: the list box
  // is still inside its own mouse handling here.
  juce::Component::SafePointer<TaskView> view(chooser.findParentComponentOfClass<TaskView>());
  juce::MessageManager::callAsync([view] { TaskView::dismiss(view.getComponent()); });
}

ScoreChooser::ScoreChooser(Document& document) : DocumentHandler(document, document.getGlobals())
{
  setName("ScoreChooser");
  selector.setEditableText(false);
  selector.setWantsKeyboardFocus(false);
  keepOpen.setButtonText("Keep Chooser open.");
  keepOpen.setTooltip("Keep Chooser open to add multiple scores to the document.");
  keepOpen.setSize(40, 24);
  keepOpen.changeWidthToFitText();
  archive = menc::openExampleScoreArchive();
  setVisible(true);
  addAndMakeVisible(selector);
  addAndMakeVisible(keepOpen);
  keepOpen.addListener(this);

  addTable(menc::readLibraryIndex(*archive, "tulm/index.xml"));
  const juce::File imported =
      getGlobals().supportDirectory.getChildFile(menc::MusicXmlImport::importedFolderName).getChildFile("index.xml");
  if (imported.existsAsFile())
    addTable(menc::readLibraryIndex(*archive, imported.getFullPathName()));

  selector.addListener(this);
  // The table shown last comes back once the message loop runs; a table the
  // chooser no longer has (its index was cleared) is not selected at all.
  if (selector.indexOfItemId(currentTable) >= 0)
    selector.setSelectedId(currentTable, juce::sendNotificationAsync);
  setSize(600, 300);
}

ScoreChooser::~ScoreChooser()
{
  selector.removeListener(this);
  keepOpen.removeListener(this);
}

void ScoreChooser::addTable(std::unique_ptr<juce::XmlElement> table)
{
  if (table == nullptr)
    return;
  // The id is the box's position plus one, since a combo box keeps 0 for no selection. An untitled
  // table still takes an id and a box but gets no selector entry, so later ids keep matching their
  // positions.
  const int id = int(listBoxes.size()) + 1;
  const juce::String title = table->getStringAttribute("title");
  if (title.isNotEmpty())
    selector.addItem(title, id);
  listBoxes.push_back(std::make_unique<ScoreListBox>(getDocument(), *this, std::move(table)));
}

ScoreChooser::ScoreListBox* ScoreChooser::getShownListBox() const
{
  for (const auto& box : listBoxes)
    if (box->getParentComponent() == this)
      return box.get();
  return nullptr;
}

int ScoreChooser::getShownTable() const
{
  for (size_t i = 0; i < listBoxes.size(); i++)
    if (listBoxes[i]->getParentComponent() == this)
      return int(i) + 1;
  return 0;
}

prim::String ScoreChooser::getSelectedScoreFile() const
{
  ScoreListBox* shown = getShownListBox();
  if (shown == nullptr)
    return {};
  const juce::XmlElement* row = shown->getRow(shown->getSelectedRow());
  if (row == nullptr)
    return {};
  const juce::String file = row->getStringAttribute("file");
  const juce::String directory = shown->getRoot()->getStringAttribute("directory");
  if (directory.isEmpty())
    return file;
  // With directory "/a/Scores", the file "x.mgf" gives "/a/Scores/x.mgf", while "../x.mgf" gives
  // an empty path and nothing is inserted. Without a directory the file value was already returned
  // unchanged above.
  if (!isPlainFileName(file) || !juce::File::isAbsolutePath(directory))
    return {};
  return juce::File(directory).getChildFile(file).getFullPathName();
}

std::unique_ptr<menc::Music> ScoreChooser::loadScore(const prim::String& path)
{
  const std::unique_ptr<menc::ExampleScoreArchive> examples = menc::openExampleScoreArchive();
  return menc::loadLibraryScore(*examples, path);
}

void ScoreChooser::insertSelectedScore()
{
  const prim::String path = getSelectedScoreFile();
  if (path.juceString().isEmpty())
    return;
  std::unique_ptr<menc::Music> music = menc::loadLibraryScore(*archive, path);
  if (music == nullptr)
    return;
  const juce::String name = path.juceString();
  // The built-in chorales and exercises follow the beats whatever their
  // files say; imported scores keep the style chosen at their import.
  if (name.startsWith("tulm/") || name.startsWith("exercises/"))
    music->beamStyle = 2;
  else if (name.startsWith("piano/"))
    music->beamStyle = 3;
  // The style must be settled before this call, which beams by it, and the beams must be in place
  // before the music is moved into the document below.
  menc::addBeams(*music, music->beamStyle);
  Document& document = getDocument();
  document.addScoreAtCursor(std::move(music), true);
  document.refresh(true);
}

void ScoreChooser::resized()
{
  const int w = getWidth(), h = getHeight();
  keepOpen.setTopLeftPosition(8, 8);
  selector.setBounds((w - 120) / 2, 8, 120, 24);
  for (const auto& box : listBoxes)
    box->setBounds(8, 40, w - 16, h - 48);
}

void ScoreChooser::comboBoxChanged(juce::ComboBox* changed)
{
  if (changed != &selector)
    return;
  // An id of 0 means that nothing is selected; the table on view then stays.
  const int id = selector.getSelectedId();
  if (id < 1)
    return;
  // Removing the child does not delete it: listBoxes still owns the box, so its state is there
  // when the user switches back. It must go before the new box is added, as getShownListBox
  // returns the first box that has this parent.
  if (ScoreListBox* shown = getShownListBox())
    removeChildComponent(shown);
  currentTable = id;
  if (id <= int(listBoxes.size()))
  {
    ScoreListBox& box = *listBoxes[size_t(id - 1)];
    box.setBounds(8, 40, getWidth() - 16, getHeight() - 48);
    addAndMakeVisible(box);
  }
}
