#include "import/XmlTableViewer.h"

#include <algorithm>
#include <vector>

namespace
{
// Orders the row elements by one attribute: natural order (runs of digits
// compared as numbers), letter case ignored, reversed when sorting backwards;
// rows that compare equal may change places. The texts are gathered once and
// sorted beside their rows, then the rows are relinked in that order: the
// same comparisons and the same sort as the framework's sortChildElements
// (so the same order), without looking each attribute up again at every
// comparison.
void sortRows(juce::XmlElement& rows, const juce::String& attribute, int direction)
{
  struct Keyed
  {
    const juce::String* text;
    juce::XmlElement* row;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(size_t(rows.getNumChildElements()));
  for (juce::XmlElement* row = rows.getFirstChildElement(); row != nullptr; row = row->getNextElement())
    keyed.push_back({&row->getStringAttribute(attribute), row});
  std::sort(keyed.begin(), keyed.end(), [direction](const Keyed& a, const Keyed& b) {
    return a.text->compareNatural(*b.text, false) * direction < 0;
  });
  // Taking the first child and putting one at the front are both immediate
  // in the framework's child list; the rows go back last to first.
  while (juce::XmlElement* first = rows.getFirstChildElement())
    rows.removeChildElement(first, false);
  for (auto k = keyed.rbegin(); k != keyed.rend(); ++k)
    rows.prependChildElement(k->row);
}
} // namespace

XmlTableViewer::XmlTableViewer(std::unique_ptr<juce::XmlElement> element) : root(std::move(element))
{
  if (root != nullptr)
  {
    columns = root->getChildByName("xmlcolumns");
    rows = root->getChildByName("xmlrows");
  }
  if (columns == nullptr)
    prim::console.Line("Warning: index table without xmlcolumns");
  if (rows == nullptr)
    prim::console.Line("Warning: index table without xmlrows");
  rowCount = rows != nullptr ? rows->getNumChildElements() : 0;

  addAndMakeVisible(table);
  table.setModel(this);
  table.setColour(juce::ListBox::outlineColourId, juce::Colour(0xff808080));
  table.setOutlineThickness(1);
  juce::TableHeaderComponent& header = table.getHeader();
  header.setStretchToFitActive(true);

  int id = 1;
  if (columns != nullptr)
    for (const juce::XmlElement* column : columns->getChildIterator())
    {
      const juce::String name = column->getStringAttribute("name");
      juce::String heading;
      if (name.isEmpty())
      {
        prim::console.Line("Warning, xmlcolumn does not have a name attribute!");
        heading = "Heading" + juce::String(id);
      }
      else
      {
        heading = name.substring(0, 1).toUpperCase() + name.substring(1);
      }
      const int width = juce::jmax(getColumnAutoSizeWidth(id), juce::jmax(font.getStringWidth(heading), 75));
      const bool hidden = column->getStringAttribute("visible").equalsIgnoreCase("no");
      header.addColumn(heading, id, width, 50, -1, hidden ? 0 : juce::TableHeaderComponent::defaultFlags);
      id++;
    }

  setVisible(true);
  header.setSortColumnId(1, true);
}

XmlTableViewer::~XmlTableViewer()
{
  // The list box may call its model while it goes; it must not find a
  // half-destroyed viewer.
  table.setModel(nullptr);
}

prim::String XmlTableViewer::getColumnName(int columnId) const
{
  if (columns == nullptr || columnId < 1)
    return {};
  const juce::XmlElement* column = columns->getChildElement(columnId - 1);
  return column != nullptr ? prim::String(column->getStringAttribute("name")) : prim::String();
}

juce::XmlElement* XmlTableViewer::getRow(int index) const
{
  if (rows == nullptr || index < 0 || index >= rowCount)
    return nullptr;
  return rows->getChildElement(index);
}

void XmlTableViewer::tableReturnKeyPressed(int) {}

int XmlTableViewer::getNumRows()
{
  return rowCount;
}

void XmlTableViewer::paintRowBackground(juce::Graphics& g, int, int, int, bool selected)
{
  if (selected)
    g.fillAll(juce::Colour(0xfffafad2));
}

void XmlTableViewer::paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
  if (const juce::XmlElement* element = getRow(row))
  {
    g.setColour(juce::Colours::black);
    g.setFont(font);
    g.drawText(element->getStringAttribute(getColumnName(columnId).juceString()), 2, 0, width - 4, height,
               juce::Justification::centredLeft, true);
  }
  g.setColour(juce::Colours::black.withAlpha(0.2f));
  g.fillRect(width - 1, 0, 1, height);
}

void XmlTableViewer::sortOrderChanged(int columnId, bool forwards)
{
  if (columnId == 0 || rows == nullptr)
    return;
  const juce::XmlElement* selected = getRow(selectedRow);
  sortRows(*rows, getColumnName(columnId).juceString(), forwards ? 1 : -1);
  table.updateContent();
  if (table.getNumSelectedRows() == 0 || selected == nullptr)
    return;
  int index = 0;
  for (const juce::XmlElement* row : rows->getChildIterator())
  {
    if (row == selected)
      break;
    index++;
  }
  selectedRow = index;
  table.selectRow(index);
  table.scrollToEnsureRowIsOnscreen(index);
}

int XmlTableViewer::getColumnAutoSizeWidth(int columnId)
{
  int widest = 32;
  const juce::String name = getColumnName(columnId).juceString();
  if (rows != nullptr)
    for (const juce::XmlElement* row : rows->getChildIterator())
      widest = juce::jmax(widest, font.getStringWidth(row->getStringAttribute(name)));
  return widest + 8;
}

void XmlTableViewer::cellClicked(int row, int columnId, const juce::MouseEvent& event)
{
  selectedRow = row;
  tableCellClicked(row, columnId, event.getNumberOfClicks());
}

void XmlTableViewer::returnKeyPressed(int lastRowSelected)
{
  tableReturnKeyPressed(lastRowSelected);
}

void XmlTableViewer::selectedRowsChanged(int lastRowSelected)
{
  selectedRow = lastRowSelected;
}

void XmlTableViewer::resized()
{
  table.setBounds(getLocalBounds());
}
