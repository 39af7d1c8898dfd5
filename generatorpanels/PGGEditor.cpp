/*
 * Loads a category of template groups into a list, lets its rows be marked, and generates
 * progressions from the marked rows into the document. Picking a category reads its groups and
 * builds a fresh model whose row records hold the choices; the row components only show and edit
 * those records, and the list reuses the components for other rows. Generating copies the records
 * out, draws the progressions and inserts their scores, so a category must be loaded and a row
 * marked first. A row's button takes a separate path and writes its group's variants into a new
 * document.
 */
#include "generatorpanels/PGGEditor.h"

#include "app/TextBoxes.h"
#include "document/Document.h"
#include "document/TextStyle.h"
#include "generators/FourPartScore.h"
#include "generators/InsertScore.h"
#include "generators/Templates.h"
#include "primitives/String.h"
#include "services/Globals.h"
#include "services/MessageBoxes.h"
#include "services/Translation.h"

namespace
{
const juce::Colour rowLine(juce::Colours::lightgrey);

void say(const juce::String& line)
{
  prim::console << line + "\n";
}

void warn(const char* text)
{
  showWarningMessage("Content Generation", text, nullptr);
}

void addToggle(juce::Component& parent, juce::ToggleButton& toggle, const char* tipKey, juce::Button::Listener* listener)
{
  parent.addAndMakeVisible(toggle);
  toggle.setTooltip(translateKey(tipKey));
  if (listener != nullptr)
    toggle.addListener(listener);
}

// Rounds up, so that a fractional width does not cut off the last letter: 71.2 gives 72.
int textWidth(const juce::Font& font, const juce::String& text)
{
  return int(std::ceil(font.getStringWidthFloat(text)));
}
} // namespace

// The row keeps a pointer to a record that the model owns, and clicks write straight through it,
// so the record has to live as long as the row shows it.
PGGListBoxModel::PGGListBoxRow::PGGListBoxRow(PGGListBoxRowData& rowData, PGGListBoxModel& model)
    : data(&rowData), model(model)
{
  setVisible(true);
  addAndMakeVisible(showButton);
  showButton.setTooltip(translateKey("TipPGGShowTemplates"));
  showButton.addListener(this);
  addToggle(*this, add, "TipPGGAdd", this);
  addToggle(*this, major, "TipPGGMajor", this);
  addToggle(*this, minor, "TipPGGMinor", this);
  setRowData(rowData);
}

// Also serves a component that the list hands back for another index, so every visible part is
// overwritten from the new record; a part left out would go on showing the previous group.
void PGGListBoxModel::PGGListBoxRow::setRowData(PGGListBoxRowData& rowData)
{
  data = &rowData;
  const juce::String name = data->group["gengroup"].toString();
  showButton.setButtonText(name);
  showButton.setTooltip(name + ": " + data->group["doc"].toString() + " (" +
                        juce::String(data->group["gens"].size()) + " variants)");
  // Set silently: a notification would run buttonClicked(), which treats a mode going off as a
  // user's choice and would switch the other mode on in the record being shown.
  major.setToggleState(data->major, juce::dontSendNotification);
  minor.setToggleState(data->minor, juce::dontSendNotification);
  add.setToggleState(data->selectionCount != 0, juce::dontSendNotification);
  enableModeToggles(add.getToggleState());
}

// Only the toggles change here. The record keeps its mode flags, so a group that is taken out and
// added again comes back with the modes it had.
void PGGListBoxModel::PGGListBoxRow::enableModeToggles(bool enabled)
{
  major.setEnabled(enabled);
  minor.setEnabled(enabled);
}

void PGGListBoxModel::PGGListBoxRow::paint(juce::Graphics& g)
{
  g.fillAll(tabColour);
  g.setColour(rowLine);
  g.drawLine(0.0f, float(getHeight()), float(getWidth()), float(getHeight()));
}

void PGGListBoxModel::PGGListBoxRow::resized()
{
  // The toggles start 4 pixels to the right of their heads in PGGListBoxHeader::resized() (92
  // against 88, 128 against 124, 164 against 160), so the two sets of positions have to move
  // together.
  showButton.setBounds(4, 4, 80, 24);
  add.setBounds(92, 4, 24, 24);
  major.setBounds(128, 4, 24, 24);
  minor.setBounds(164, 4, 24, 24);
}

// A toggle has already flipped when this runs, so its state is the new choice and only needs
// copying into the record, from which generate() reads it later.
void PGGListBoxModel::PGGListBoxRow::buttonClicked(juce::Button* button)
{
  if (button == &major || button == &minor)
  {
    // Never both modes off: switching one off switches the other on.
    const bool isMajor = button == &major;
    (isMajor ? data->major : data->minor) = button->getToggleState();
    // The other toggle is set without notification, so its flag in the record has to be set by
    // hand as well. With only major on, clicking it off leaves major false and minor true in both
    // places.
    if (!button->getToggleState())
    {
      (isMajor ? minor : major).setToggleState(true, juce::dontSendNotification);
      (isMajor ? data->minor : data->major) = true;
    }
  }
  else if (button == &showButton)
    showGroupModels(model.globals, *data);
  else if (button == &add)
  {
    // A click gives a count of 0 or 1, never more; a nonzero count is what marks the row as
    // included.
    data->selectionCount = add.getToggleState() ? 1 : 0;
    enableModeToggles(add.getToggleState());
  }
}

// Records start out not included but with both modes on, so adding a row admits both at once. They
// are held by pointer, which keeps their addresses fixed for the row components.
PGGListBoxModel::PGGListBoxModel(Globals& globals, const juce::Array<juce::var>& groups) : globals(globals)
{
  for (const juce::var& group : groups)
    rows.add(new PGGListBoxRowData{group, 0, true, true});
}

// By the list box's contract the existing component belongs to this method, which must either
// return it or delete it; anything else would leak it.
juce::Component* PGGListBoxModel::refreshComponentForRow(int row, bool, juce::Component* existing)
{
  if (row < 0 || row >= rows.size())
  {
    // The list may ask for rows beyond the last one to fill its visible area; those get no
    // component.
    delete existing;
    return nullptr;
  }
  // The cast fails for null and for any other component type, and both then go on to the delete
  // below, which does nothing for null.
  if (auto* shown = dynamic_cast<PGGListBoxRow*>(existing))
  {
    shown->setRowData(*rows[row]);
    return shown;
  }
  delete existing;
  return new PGGListBoxRow(*rows[row], *this);
}

int PGGListBoxModel::countSelectedRows() const
{
  int count = 0;
  for (const PGGListBoxRowData* row : rows)
    if (row->selectionCount != 0)
      ++count;
  return count;
}

PGGListBoxHeader::PGGListBoxHeader()
{
  setVisible(true);
  const std::pair<juce::Label*, const char*> labels[] = {
      {&group, "LabelPGGGroup"}, {&add, "LabelPGGAdd"}, {&major, "LabelMajor"}, {&minor, "LabelMinor"}};
  for (const auto& [label, key] : labels)
  {
    label->setText(translateKey(key), juce::dontSendNotification);
    addAndMakeVisible(*label);
    EditPanel::sizeLabelToText(*label, 24);
  }
}

void PGGListBoxHeader::paint(juce::Graphics& g)
{
  g.fillAll(tabColour);
  g.setColour(rowLine);
  g.drawLine(0.0f, 0.0f, float(getWidth()), 0.0f);
  g.drawLine(0.0f, float(getHeight()), float(getWidth()), float(getHeight()));
}

void PGGListBoxHeader::resized()
{
  group.setTopLeftPosition(4, 0);
  add.setTopLeftPosition(88, 0);
  major.setTopLeftPosition(124, 0);
  minor.setTopLeftPosition(160, 0);
}

PGGListBox::PGGListBox() : juce::ListBox({}, nullptr)
{
  setVisible(true);
  // A height of 32 leaves 4 pixels above and below the 24-pixel controls of a row.
  setRowHeight(32);
  auto header = std::make_unique<PGGListBoxHeader>();
  // Only the height counts here, as the list stretches its header to its own width.
  header->setSize(0, 24);
  setHeaderComponent(std::move(header));
  // Wide enough for a row's controls, the last of which ends at 164 + 24 = 188.
  setMinimumContentWidth(200);
}

void showGroupModels(Globals& globals, const PGGListBoxModel::PGGListBoxRowData& row)
{
  // Taken here because a row's button calls this function directly from a handler that holds no
  // lock of its own.
  const juce::ScopedLock hold(globals.lock);
  if (row.group.isVoid())
    return;
  const juce::String name = row.group["gengroup"].toString();
  const juce::String description = row.group["doc"].toString();
  const juce::var gens = row.group["gens"];
  if (!isValidGens(gens))
  {
    say("showGroupModels(): Invalid gens in: " + name);
    return;
  }
  // The group is built before the document is created, so a null group returns without leaving an
  // empty document behind.
  std::unique_ptr<ScoreGenGroup> group = makeModelGroup(gens);
  if (group == nullptr)
    return;
  Document* document = globals.createDocument();
  if (document == nullptr)
  {
    say("Shouldn't happen: showGroupModels(): failed to create new document!");
    return;
  }
  // Each box moves the cursor past itself, so the scores follow the text.
  addHeadingTextBox(*document, "Variant templates in group " + name);
  addSpacerTextBox(*document, 0.25);
  addTextBox(*document, "Transposable " + description, makeDefaultTextStyle());
  // A template that yields no score is passed over, so fewer scores may appear than the variant
  // count in the row's tooltip.
  for (int i = 0; i < group->templates.size(); ++i)
    if (std::unique_ptr<menc::Score> score = generateTemplateScore(*group, i))
      insertGeneratedScore(globals, *document, *score);
}

PGGEditor::PGGEditor(Document& document, EditPanel::TabbedEditor& owner)
    : TabbedEditorPage(document, owner), keySigs(getGlobals().typefaces), buttons(this)
{
  setVisible(true);
  setName("SATB Generator");
  addAndMakeVisible(keySigs);
  addAndMakeVisible(categories);
  categories.setTooltip(translateKey("TipPGGMenu"));
  categories.setEditableText(false);
  categories.setTextWhenNothingSelected(translateKey("LabelSelectCategory"));
  const juce::Font font;
  int width = textWidth(font, categories.getTextWhenNothingSelected());

  // Item ids start at 1 because a combo box reserves 0 for no selection. Both loops go on with the
  // same counter and add one key per item, so the key of id n is at index n - 1: id 3 belongs to
  // index 2.
  int item = 0;
  for (const TemplateCategory& category : getArchiveCategories(getTemplateArchive()))
  {
    categoryKeys.add(category.key);
    categories.addItem(category.name, ++item);
    width = std::max(width, textWidth(font, category.name));
  }
  const juce::File userFolder = getGlobals().supportDirectory.getChildFile(translateKey("LabelScoreTemplates"));
  bool separated = false;
  for (const TemplateCategory& category : getUserCategories(userFolder))
  {
    // The separator goes in only when there is a user category to follow it. It takes no id, so
    // ids and keys stay in step.
    if (!separated)
      categories.addSeparator();
    separated = true;
    categoryKeys.add(category.key);
    categories.addItem(category.name, ++item);
    width = std::max(width, textWidth(font, category.name));
  }
  categories.addListener(this);
  // The width is that of the widest text plus 32 pixels. It is fixed here once, and resized() only
  // centres the box.
  categories.setSize(width + 32, 24);

  group.setText(translateKey("LabelPartWritingCategories"));
  addAndMakeVisible(group);
  addAndMakeVisible(list);
  addAndMakeVisible(buttons);
}

// The list holds a plain pointer to the model, so it is made to let go before any member is
// destroyed.
PGGEditor::~PGGEditor()
{
  list.setModel(nullptr);
}

void PGGEditor::resized()
{
  keySigs.setBounds(8, 32, 240, 78);
  group.setBounds(8, keySigs.getBottom() + 8, 240, 268);
  categories.setTopLeftPosition((getWidth() - categories.getWidth()) / 2, group.getY() + 16);
  // The list begins 16 + 24 + 4 = 44 pixels below the top of the group and ends at 260, which
  // leaves 8 of the group's 268 pixels as a margin.
  list.setBounds(16, categories.getBottom() + 4, 224, 216);
  buttons.setBounds(8, group.getBottom() + 8, 240, 24);
}

void PGGEditor::comboBoxChanged(juce::ComboBox* box)
{
  const juce::ScopedLock hold(getGlobals().lock);
  if (box != &categories)
    return;
  const int id = categories.getSelectedId();
  // Rejects 0, which means nothing is selected, and any id without a key, so that the index id - 1
  // below stays in range.
  if (id <= 0 || id > categoryKeys.size())
    return;
  juce::Array<juce::var> groups;
  // Absolute keys are user folders, the others archive folders.
  loadTemplateCategory(getTemplateArchive(), categoryKeys[id - 1], groups);
  // A category without groups leaves the earlier model and its marks in place.
  if (groups.isEmpty())
    return;
  // The assignment below destroys the old model, so the list has to drop its pointer first. The
  // marks go with the old records: coming back to a category starts it afresh.
  list.setModel(nullptr);
  model = std::make_unique<PGGListBoxModel>(getGlobals(), groups);
  list.setModel(model.get());
  list.updateContent();
}

void PGGEditor::buttonClicked(juce::Button* button)
{
  // Held for the whole of generate(), which takes no lock itself.
  const juce::ScopedLock hold(getGlobals().lock);
  if (button == &buttons.getGenerateButton())
    generate();
}

void PGGEditor::generate()
{
  const int count = buttons.getNumItems();
  const juce::Array<short> allowed = getAllowedKeySignatureIndexes(keySigs);
  if (allowed.isEmpty())
    return warn("Choose allowable key signatures for generating scores.");
  // There is no model until a category with groups has been picked, so null counts as nothing
  // chosen.
  if (model == nullptr || model->countSelectedRows() == 0)
    return warn("Choose score templates using the Score Categories editor.");
  std::vector<TemplateGroupRow> rows;
  // Rows that are not included are passed on too, with a count of 0.
  for (int i = 0; i < model->getNumRows(); ++i)
  {
    const PGGListBoxModel::PGGListBoxRowData& row = model->getRow(i);
    rows.push_back({row.group, row.selectionCount, row.major, row.minor});
  }
  // The groups, their templates and every bag live for this press only.
  std::vector<std::unique_ptr<ScoreGenGroup>> groups;
  const std::vector<GeneratedProgression> made = generateFromGroups(rows, allowed, count, groups);
  // The call fills groups as well as returning the progressions; it is an empty groups, not an
  // empty result, that brings up the warning.
  if (groups.empty())
    return warn("Selected template(s) cannot be transposed to chosen keys without range violations.");
  for (const GeneratedProgression& progression : made)
    insertGeneratedScore(getGlobals(), getDocument(), *progression.score);
}

// The leading :: in the body selects the free function; without it the name would find this
// member, which would call itself without end.
void PGGEditor::loadGenGroupsFromFolder(const juce::File& folder, juce::Array<juce::var>& groups)
{
  ::loadGenGroupsFromFolder(folder, groups);
}

void PGGEditor::loadGenGroupsFromZip(const juce::String& folderName, juce::Array<juce::var>& groups)
{
  ::loadGenGroupsFromZip(getTemplateArchive(), folderName, groups);
}

bool PGGEditor::isValidGenGroup(const juce::var& group)
{
  return ::isValidGenGroup(group);
}

std::unique_ptr<ScoreGenGroup> PGGEditor::makeScoreGenGroup(const PGGListBoxModel::PGGListBoxRowData& row,
                                                            const juce::Array<short>& allowed)
{
  return ::makeScoreGenGroup(row.group, row.selectionCount, row.major, row.minor, allowed);
}
