/*
 * Fills the tests menu and dispatches its items by index to functions that act on the focused
 * document. Three widgets open as panels inside the document, while the parser opens in its own
 * window, tracked in a static list so closeParsingWindows() can find it later. The score item
 * collects analysis tokens into text, saves that text in the temporary folder and opens it as a
 * link. The remaining items print to the console or return at once.
 */
#include "devmenus/TestsMenu.h"

#include "app/Commands.h"
#include "app/EulaDialog.h"
#include "assessment/AnswerChecks.h"
#include "assessment/NotationFlow.h"
#include "devmenus/OtherWidgets.h"
#include "devmenus/PointsAndErrors.h"
#include "devmenus/TLEWidget.h"
#include "document/Document.h"
#include "graph/AnalysisToken.h"
#include "graph/MusicNode.h"
#include "primitives/String.h"
#include "services/Globals.h"
#include "services/Links.h"
#include "services/MessageBoxes.h"
#include "services/TaskWindow.h"

#include <vector>

namespace devmenus
{
// The index ties three places together: this text, the command id built in addTestsMenuItems() and
// the case in performTestsMenuItem(). Reordering one means reordering all.
const char* const testsItems[9] = {"",
                                   "Parsing Tests",
                                   "Resource Inspector",
                                   "Test MultipleChoice",
                                   "Test Attachments Menu",
                                   "Points And Errors",
                                   "Key Chooser",
                                   "Show TLEs",
                                   "Sand Box"};

namespace
{
juce::String entryText(const menc::TheoryLineEntry& entry)
{
  return prim::TextFromUTF8(TheoryLineEntryToString(entry, false).utf8());
}

juce::Array<juce::Component::SafePointer<TaskWindow>>& parsingWindows()
{
  // Safe pointers turn null when their window is deleted, so a window the user has closed leaves a
  // harmless empty slot here. The list observes the windows and does not own them.
  static juce::Array<juce::Component::SafePointer<TaskWindow>> windows;
  return windows;
}

void openWidgetPanel(Document& document, juce::Component* widget)
{
  // A document that refuses the panel deletes the widget.
  document.openPanel(widgetPanelKind, widget);
}
} // namespace

void addTestsMenuItems(juce::ApplicationCommandManager* commands, juce::PopupMenu& menu)
{
  for (int index = 1; index <= 8; ++index)
  {
    // The command id is the kind's base plus the index, so the fifth item has the base id plus 5.
    // Index 0 is skipped.
    menu.addCommandItem(commands, makeCommandId(testsKind) + index, testsItems[index]);
    if (index == 6)
      menu.addSeparator();
  }
}

void performTestsMenuItem(Document* focused, int index)
{
  // Tested before the reference below is formed, since every item is handed a document.
  if (focused == nullptr)
  {
    showWarningMessage("Ooops!", "You need to click on a document to set the focus first", nullptr);
    return;
  }
  Document& document = *focused;
  switch (index)
  {
  case 1:
    openParsingWidget(document);
    break;
  case 2:
    openResourceInspector(document);
    break;
  case 3:
    testMultipleChoice(document);
    break;
  case 4:
    openAttachmentsMenuWidget(document);
    break;
  case 5:
    openPointsAndErrorsWidget(document);
    break;
  case 6:
    openKeyChooser(document);
    break;
  case 7:
    showTLEs(document);
    break;
  case 8:
    sandBox();
    break;
  default:
    break;
  }
}

void openParsingWidget(Document& document)
{
  auto* widget = new TLEWidget(document);
  // The size is set before the widget goes into the window and is what the widget's first layout
  // is based on.
  widget->setSize(550, 200);
  widget->setVisible(true);
  // The window owns the widget and deletes both when it is closed.
  auto* window = new TaskWindow("Theory Line Entry Parser", widget, true, false);
  window->setVisible(true);
  parsingWindows().add(window);
}

void closeParsingWindows()
{
  for (auto& window : parsingWindows())
    if (TaskWindow* open = window.getComponent())
      open->closeButtonPressed();
  parsingWindows().clear();
}

void openResourceInspector(Document&) {}

void testMultipleChoice(Document&)
{
  // Prints the agreement lines held by EulaDialog, one to a line; the document is not used.
  prim::console << EulaDialog::getAgreementLines().joinIntoString("\n") + "\n";
}

void openAttachmentsMenuWidget(Document& document)
{
  openWidgetPanel(document, new AttachmentsMenuWidget(document));
}

void openPointsAndErrorsWidget(Document& document)
{
  openWidgetPanel(document, new PointsAndErrorsWidget(document));
}

void openKeyChooser(Document& document)
{
  openWidgetPanel(document, new KeyChooser(document));
}

juce::String AnalysisTokenLayersToString(const graph::AnalysisToken& token)
{
  // Each layer is a whole entry in text form behind a short tag, in a fixed order, so the layers
  // of one token can be compared line by line.
  return "NORV: " + entryText(token.automaticAnalysis) + "\n" + "OVR: " + entryText(token.overrideAnalysis) + "\n" +
         "AUT: " + entryText(token.getAuthorEntry()) + "\n" + "STU: " + entryText(token.studentAnalysis) + "\n";
}

juce::String describeAnalysisLayers(Document& document)
{
  // The cast gives null both when no flow is active and when the active one is of another kind.
  // Either way the result is empty text, which showTLEs() takes as "nothing to show".
  auto* score = dynamic_cast<NotationFlow*>(document.getActiveNotationFlow());
  menc::Music* music = score != nullptr ? score->getMusic() : nullptr;
  if (music == nullptr)
    return {};
  prim::Array<graph::AnalysisToken*> tokens;
  // A score without a top node still gets the heading, only with no tokens under it, so its text
  // is not empty.
  if (music->getTop() != nullptr)
    graph::MusicNode::collectAnalysisTokens(music->getTop(), tokens);
  juce::String text = "Document: '" + document.getFileName() + "'\n" + "Notation: '" + music->scoreInfo.title +
                      "'\n\n";
  // Tokens are numbered from 1 in the order they were collected.
  for (prim::count i = 0; i < tokens.n(); ++i)
    text << "Token " << juce::String(i + 1) << " -----------------------\n"
         << AnalysisTokenLayersToString(*tokens[i]) << "\n";
  return text;
}

juce::File showTLEs(Document& document)
{
  const juce::String text = describeAnalysisLayers(document);
  if (text.isEmpty())
    return {};
  // The run's private temporary folder; the file is left behind.
  const juce::File folder = document.getGlobals().temporaryFolder;
  // The random hexadecimal part keeps repeated runs apart, and JUCE alters the name further if
  // that file already exists.
  const juce::File file = folder.getNonexistentChildFile(
      "temp_" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()), ".txt", false);
  if (folder.isDirectory())
    file.replaceWithText(text, false, false, "\n");
  openLink("file://" + file.getFullPathName());
  return file;
}

void sandBox()
{
  std::vector<std::vector<int>> arrays = {{1, 2, 3}, {1, 2}, {}};
  for (std::vector<int>& values : arrays)
  {
    // Pairs are swapped from both ends inwards.
    const int size = int(values.size());
    // Signed indexes matter for the empty list: upper starts at -1 and the loop does not run,
    // where an unsigned size would wrap round. {1, 2, 3} swaps its ends once, leaves the middle
    // alone and prints "3, 2, 1"; the empty list prints a blank line.
    for (int lower = 0, upper = size - 1; lower < upper; ++lower, --upper)
      std::swap(values[size_t(lower)], values[size_t(upper)]);
    juce::StringArray items;
    for (int value : values)
      items.add(juce::String(value));
    prim::console << items.joinIntoString(", ") + "\n";
  }
}
} // namespace devmenus
