#pragma once
// The score library's chooser, a document's tool panel "Open Score": a
// selector of the library's tables (the built-in chorales, then the scores
// imported into the support folder), a tick box that keeps the panel open,
// and the list of the chosen table. A double click on a row loads that
// score's score file, beams it and inserts it at the document's cursor.
#include "services/DocumentHandler.h"
#include "import/XmlTableViewer.h"
#include "score/Music.h"
#include "primitives/String.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class Document;

namespace menc
{
class ExampleScoreArchive;
}

class ScoreChooser : public DocumentHandler,
                     public juce::Component,
                     public juce::ComboBox::Listener,
                     public juce::Button::Listener
{
public:
  // One table of the library; a click selects a row, a double click inserts
  // its score.
  class ScoreListBox : public DocumentHandler, public XmlTableViewer
  {
  public:
    ScoreListBox(Document& document, ScoreChooser& chooser, std::unique_ptr<juce::XmlElement> table);
    void tableCellClicked(int row, int columnId, int clicks) override;

  private:
    ScoreChooser& chooser;
  };

  explicit ScoreChooser(Document& document);
  ~ScoreChooser() override;

  // The path of the score selected in the table on show: empty without a
  // table on show or a selected row; in a table read from a folder, the
  // row's file inside that folder.
  prim::String getSelectedScoreFile() const;
  // Loads, beams and inserts the selected score at the document's cursor.
  void insertSelectedScore();

  // A new graph read from the score file of a library name (".xml" names
  // the score file beside the MusicXML source), or null.
  static std::unique_ptr<menc::Music> loadScore(const prim::String& path);

  // The id of the table shown last in any chooser: 1 when the program starts.
  static int currentTable;

  // The table on show (its id), 0 when none is.
  int getShownTable() const;
  ScoreListBox* getShownListBox() const;
  juce::ComboBox& getSelector() { return selector; }
  juce::ToggleButton& getKeepOpen() { return keepOpen; }
  int getNumTables() const { return int(listBoxes.size()); }
  ScoreListBox& getListBox(int index) { return *listBoxes[size_t(index)]; }

  void resized() override;
  void comboBoxChanged(juce::ComboBox* changed) override;
  void buttonClicked(juce::Button*) override {}

private:
  void addTable(std::unique_ptr<juce::XmlElement> table);

  juce::ComboBox selector;
  juce::ToggleButton keepOpen;
  std::vector<std::unique_ptr<ScoreListBox>> listBoxes;
  std::unique_ptr<menc::ExampleScoreArchive> archive;
};
