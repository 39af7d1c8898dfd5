#pragma once
// The SATB page of the score generators: part-writing exercises drawn from
// progression template groups. The teacher picks a category of groups, marks
// in the list which groups to include and in which modes, chooses the key
// signatures and the item count, and generates; a row's button opens a new
// document that shows every variant of its group.
#include "editors/TabbedEditor.h"
#include "generatorpanels/GeneratorPanels.h"

#include <memory>

class ScoreGenGroup;

class PGGListBoxModel : public juce::ListBoxModel
{
public:
  struct PGGListBoxRowData
  {
    juce::var group;
    int selectionCount = 0;
    bool major = true;
    bool minor = true;

    // 1 when only major is wanted, 2 when only minor, 0 otherwise.
    int getModeFilter() const { return major && !minor ? 1 : minor && !major ? 2 : 0; }
  };

  class PGGListBoxRow : public juce::Component, public juce::Button::Listener
  {
  public:
    PGGListBoxRow(PGGListBoxRowData& data, PGGListBoxModel& model);

    void setRowData(PGGListBoxRowData& data);
    void enableModeToggles(bool enabled);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    juce::TextButton showButton;
    juce::ToggleButton add, major, minor;

  private:
    PGGListBoxRowData* data;
    PGGListBoxModel& model;
  };

  PGGListBoxModel(Globals& globals, const juce::Array<juce::var>& groups);

  int getNumRows() override { return rows.size(); }
  void paintListBoxItem(int, juce::Graphics&, int, int, bool) override {}
  juce::Component* refreshComponentForRow(int row, bool selected, juce::Component* existing) override;

  // The rows whose group enters the draw.
  int countSelectedRows() const;
  PGGListBoxRowData& getRow(int index) { return *rows[index]; }

  Globals& globals;

private:
  juce::OwnedArray<PGGListBoxRowData> rows;
};

// The four column heads above the rows.
class PGGListBoxHeader : public juce::Component
{
public:
  PGGListBoxHeader();
  void paint(juce::Graphics& g) override;
  void resized() override;

private:
  juce::Label group, add, major, minor;
};

class PGGListBox : public juce::ListBox
{
public:
  PGGListBox();
};

// Opens a new document with the group's heading, its description and the
// score of every template that offers C major or C minor, in its written
// key; under the application lock.
void showGroupModels(Globals& globals, const PGGListBoxModel::PGGListBoxRowData& row);

class PGGEditor : public EditPanel::TabbedEditorPage, public juce::Button::Listener, public juce::ComboBox::Listener
{
public:
  PGGEditor(Document& document, EditPanel::TabbedEditor& owner);
  ~PGGEditor() override;

  void resized() override;
  void comboBoxChanged(juce::ComboBox* box) override;
  void buttonClicked(juce::Button* button) override;

  // Fills the document at its cursor with the item count of progressions
  // drawn from the included rows, each in an allowed key; a warning when
  // there is nothing to draw from.
  void generate();

  static void loadGenGroupsFromFolder(const juce::File& folder, juce::Array<juce::var>& groups);
  static void loadGenGroupsFromZip(const juce::String& folderName, juce::Array<juce::var>& groups);
  static bool isValidGenGroup(const juce::var& group);
  static std::unique_ptr<ScoreGenGroup> makeScoreGenGroup(const PGGListBoxModel::PGGListBoxRowData& row,
                                                          const juce::Array<short>& allowed);

  GenKeySigsPanel& getKeySignatures() { return keySigs; }
  GenButtonPanel& getButtons() { return buttons; }
  juce::ComboBox& getCategoryBox() { return categories; }
  const juce::StringArray& getCategoryKeys() const { return categoryKeys; }
  PGGListBox& getList() { return list; }
  PGGListBoxModel* getModel() const { return model.get(); }

private:
  juce::StringArray categoryKeys;
  GenKeySigsPanel keySigs;
  juce::ComboBox categories;
  juce::GroupComponent group;
  std::unique_ptr<PGGListBoxModel> model;
  PGGListBox list;
  GenButtonPanel buttons;
};
