#pragma once
// Shows a score library index table ("xmltable": "xmlcolumns" with one
// element per column, "xmlrows" with one element per row whose attributes
// are the cells) as a table list: one column per column element (hidden when
// its "visible" is "no"), headed by its "name" with a capital first letter,
// one row per row element. Clicking a heading sorts the rows by that column
// in natural order (digits as numbers) without regard to letter case; the
// selected row stays selected at its new place.
//
// What a click or the Return key on a row does is the subclass's business.
//
// An index table can come from the user's support folder, damaged or edited
// by hand: a table without columns or rows shows what it has (a warning line
// says what is missing) and any attribute may be absent or of any length.
#include "primitives/String.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class XmlTableViewer : public juce::Component, public juce::TableListBoxModel
{
public:
  // Builds the viewer over the table and owns it. The rows are first sorted
  // by column 1, forwards, when the message loop delivers the header's sort.
  explicit XmlTableViewer(std::unique_ptr<juce::XmlElement> root);
  ~XmlTableViewer() override;

  // The "name" of the column element at position columnId (from 1); empty
  // when there is no such column.
  prim::String getColumnName(int columnId) const;
  // The row element at index, or null below 0 and from the row count on.
  juce::XmlElement* getRow(int index) const;
  // The row selected or clicked last; -1 at first.
  int getSelectedRow() const { return selectedRow; }
  juce::XmlElement* getRoot() const { return root.get(); }
  juce::TableListBox& getTable() { return table; }

  // A click (clicks: 1, 2, ...) on a cell, after the row was selected.
  virtual void tableCellClicked(int row, int columnId, int clicks) = 0;
  // The Return key with the last selected row; nothing by default.
  virtual void tableReturnKeyPressed(int lastRowSelected);

  int getNumRows() override;
  void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
  void paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
  void sortOrderChanged(int columnId, bool forwards) override;
  int getColumnAutoSizeWidth(int columnId) override;
  void cellClicked(int row, int columnId, const juce::MouseEvent& event) override;
  void returnKeyPressed(int lastRowSelected) override;
  void selectedRowsChanged(int lastRowSelected) override;

  void resized() override;

private:
  juce::Font font{14.0f};
  int rowCount = 0;
  int selectedRow = -1;
  juce::TableListBox table;
  std::unique_ptr<juce::XmlElement> root;
  juce::XmlElement* columns = nullptr;
  juce::XmlElement* rows = nullptr;
};
