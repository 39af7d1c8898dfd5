// snvtool app run's commands of the import panel and the score chooser of
// the current document: opening them as the menu commands do, printing
// their pages, setting their fields and pressing, clicking and ticking.
#include "devtools/snvtool/AppRunScorePanels.h"

#include "services/Globals.h"
#include "devtools/snvtool/Arguments.h"
#include "assessment/NotationFlow.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "scorepanels/MusicXmlControls.h"
#include "scorepanels/ScoreChooser.h"
#include "scorepanels/ScorePanels.h"
#include "primitives/String.h"
#include "tests/support/ComponentTesting.h"

namespace
{
void say(const juce::String& line)
{
  prim::console << line + "\n";
}

juce::String quoted(const juce::String& text)
{
  return "\"" + text + "\"";
}

// Alpha comes first, so opaque red prints as "ffff0000".
juce::String argb(juce::Colour colour)
{
  return colour.toDisplayString(true).toLowerCase();
}

// The length limit keeps the value inside a 32-bit int: the largest accepted, 999999999, is below
// 2147483647.
bool isNumber(const juce::String& word)
{
  return word.isNotEmpty() && word.trimCharactersAtStart("-").containsOnly("0123456789") && word.length() < 10;
}

juce::StringArray itemTexts(const juce::ComboBox& chooser)
{
  juce::StringArray texts;
  for (int i = 0; i < chooser.getNumItems(); i++)
    texts.add(chooser.getItemText(i));
  return texts;
}

// The item whose text is the value, or whose id it is.
bool selectItem(juce::ComboBox& chooser, const juce::String& value)
{
  // The first item that matches either way wins, so for a numeric value an earlier item's id beats
  // a later item whose text is that number.
  for (int i = 0; i < chooser.getNumItems(); i++)
    if (chooser.getItemText(i) == value || (isNumber(value) && chooser.getItemId(i) == value.getIntValue()))
    {
      // Notified synchronously, so the box's listeners have run by the time this returns.
      chooser.setSelectedItemIndex(i, juce::sendNotificationSync);
      return true;
    }
  return false;
}

// Puts the whole page on one line. Texts are quoted because they may hold spaces or be empty.
void printImportPage(MusicXmlControls& panel)
{
  ScoreInfoEditor& page = panel.getScoreInfoEditor();
  // An empty meter box prints the bare word none, whereas the other texts print as empty quotes.
  const juce::String meter = page.meterChooser.getText();
  juce::String line;
  line << "file " << quoted(page.fileLabel.getText()) << " colour "
       << argb(page.fileLabel.findColour(juce::Label::textColourId)) << " title " << quoted(page.titleField.getText())
       << " composer " << quoted(page.composerField.getText()) << " copyright "
       << quoted(page.copyrightField.getText()) << " meter " << (meter.isEmpty() ? "none" : quoted(meter)) << " key "
       << quoted(page.keyChooser.getText()) << " keys " << quoted(itemTexts(page.keyChooser).joinIntoString(","))
       << " analysis " << page.getAnalysisType() << " " << quoted(page.descriptionField.getText()) << " beam "
       << quoted(page.beamStyleChooser.getText()) << " enabled " << (page.importButton.isEnabled() ? 1 : 0)
       << " front " << quoted(panel.getCurrentTabName());
  say(line);
}

// The caller has to make sure that three words are there. An unknown field, an analysis that is
// not a number or a value no item matches gives false, and the command as a whole then counts as
// not recognised.
bool setImportField(MusicXmlControls& panel, const juce::StringArray& words)
{
  ScoreInfoEditor& page = panel.getScoreInfoEditor();
  const juce::String field = words[1];
  const juce::String value = words[2].unquoted();
  if (field == "title")
    page.setTitle(value);
  else if (field == "composer")
    page.setComposer(value);
  else if (field == "copyright")
    page.setCopyright(value);
  else if (field == "analysis" && isNumber(value))
    page.setAnalysisType(prim::int16(value.getIntValue()));
  else if (field == "beam" && selectItem(page.beamStyleChooser, value))
    return true;
  else if (field == "key" && selectItem(page.keyChooser, value))
    return true;
  else
    return false;
  return true;
}

// A press and release on the row's first visible cell, as the n-th click.
bool clickRow(ScoreChooser& chooser, int row, int clicks)
{
  // A table has components only for the rows in view, so a row that is scrolled away or past the
  // end gives null and counts as not found.
  ScoreChooser::ScoreListBox* box = chooser.getShownListBox();
  juce::Component* rowComponent = box != nullptr ? box->getTable().getComponentForRowNumber(row) : nullptr;
  if (rowComponent == nullptr)
    return false;
  // The horizontal position comes from the header and the height from the row: with a first column
  // from 0 to 80 and a row 22 high, the click lands at 40, 11.
  const int x = box->getTable().getHeader().getColumnPosition(0).getCentreX();
  componenttest::click(*rowComponent, {float(x), rowComponent->getHeight() / 2.0f}, clicks);
  return true;
}

// With no list on show the line still has all its parts, with 0 rows and -1 as the selected row.
void printChooserPage(ScoreChooser& chooser)
{
  juce::String line = "tables";
  for (const juce::String& title : itemTexts(chooser.getSelector()))
    line << " " << quoted(title);
  ScoreChooser::ScoreListBox* shown = chooser.getShownListBox();
  line << " shown " << chooser.getShownTable() << " rows " << (shown != nullptr ? shown->getNumRows() : 0)
       << " selected " << (shown != nullptr ? shown->getSelectedRow() : -1) << " keep "
       << (chooser.getKeepOpen().getToggleState() ? 1 : 0);
  say(line);
}
} // namespace

namespace snvtool
{
bool runScorePanelCommand(Globals& globals, const juce::StringArray& words)
{
  const juce::String command = words[0];
  // Only the prefix is checked here. An unknown word with one of these prefixes is turned down at
  // the end of its branch, but if the panel is not open it gets the error about the panel first
  // and counts as handled.
  if (!command.startsWith("import") && !command.startsWith("chooser"))
    return false;
  Document* document = globals.getCurrentDocument();
  if (document == nullptr)
  {
    say("Error: no document for " + command);
    return true;
  }
  // The two opening commands are handled before the lookups below, since those demand a panel that
  // is already open.
  if (command == "import" && words.size() >= 2)
  {
    openImportPanel(*document, fileArgument(words[1].unquoted().toStdString()));
    return true;
  }
  if (command == "chooser")
  {
    openScoreChooser(*document);
    // The chooser shows its table once the message loop runs.
    componenttest::deliverPendingMessages();
    return true;
  }

  if (command.startsWith("import"))
  {
    MusicXmlControls* panel = findImportPanel(*document);
    if (panel == nullptr)
    {
      say("Error: no import panel for " + command);
      return true;
    }
    // The page and message commands only read the panel. The others deliver messages afterwards,
    // so that the effects of the new value or click are there for the next command.
    if (command == "import-page")
      printImportPage(*panel);
    else if (command == "import-messages")
    {
      for (const MusicXmlControls::Line& line : panel->getMessageLines())
        say("message " + argb(line.colour) + " " + quoted(line.text));
    }
    else if (command == "import-set" && words.size() >= 3 && setImportField(*panel, words))
      componenttest::deliverPendingMessages();
    else if (command == "import-press" && (words[1] == "choose" || words[1] == "import"))
    {
      // Both buttons take the same path: the click is posted here and carried out by the delivery
      // that follows.
      ScoreInfoEditor& page = panel->getScoreInfoEditor();
      (words[1] == "choose" ? page.chooseButton : page.importButton).triggerClick();
      componenttest::deliverPendingMessages();
    }
    else
      return false;
    return true;
  }

  ScoreChooser* chooser = findScoreChooser(*document);
  if (chooser == nullptr)
  {
    say("Error: no score chooser for " + command);
    return true;
  }
  // chooser-select notifies synchronously and so needs no message delivery. chooser-keep changes
  // the toggle without telling its listeners; chooser-page then prints the new state.
  if (command == "chooser-page")
    printChooserPage(*chooser);
  else if (command == "chooser-select" && isNumber(words[1]))
    chooser->getSelector().setSelectedId(words[1].getIntValue(), juce::sendNotificationSync);
  else if (command == "chooser-click" && isNumber(words[1]) && isNumber(words[2]))
  {
    // A score inserted by the click is named with the beam style it got.
    const prim::count before = document->getFlow()->getObjectCount();
    // Rows count from zero, so "chooser-click 2 2" is a double click on the third row. The click
    // count is forced into 1 to 4: 0 becomes 1 and 9 becomes 4.
    if (!clickRow(*chooser, words[1].getIntValue(), juce::jlimit(1, 4, words[2].getIntValue())))
      say("Error: no row " + words[1]);
    componenttest::deliverPendingMessages();
    Flow* flow = document->getFlow();
    // The new score is found by the selection, not by its place at the end, because it may be
    // inserted between others. With 3 objects before, 4 after and index 1 selected, the line names
    // index 1. If the count has not grown, as after a click that only selects a row, nothing is
    // printed.
    for (prim::count i = 0; i < flow->getObjectCount(); i++)
      if (auto* score = dynamic_cast<NotationFlow*>(flow->getObject(i));
          score != nullptr && flow->getObjectCount() > before && score->getMusic() != nullptr &&
          document->getSelectedIndex() == i)
        say("inserted " + juce::String(i) + " beam " + juce::String(score->getMusic()->beamStyle));
  }
  else if (command == "chooser-row" && isNumber(words[1]))
  {
    // The row's centre on the screen, for a real click on it.
    ScoreChooser::ScoreListBox* box = chooser->getShownListBox();
    // As in clickRow, a row out of view has no component and is reported as missing.
    juce::Component* row = box != nullptr ? box->getTable().getComponentForRowNumber(words[1].getIntValue()) : nullptr;
    if (row == nullptr)
      say("Error: no row " + words[1]);
    else
    {
      const juce::Point<int> centre = row->localPointToGlobal(row->getLocalBounds().getCentre());
      say("row " + words[1] + " at " + juce::String(centre.x) + " " + juce::String(centre.y));
    }
  }
  else if (command == "chooser-keep" && (words[1] == "on" || words[1] == "off"))
    chooser->getKeepOpen().setToggleState(words[1] == "on", juce::dontSendNotification);
  else
    return false;
  return true;
}
} // namespace snvtool
