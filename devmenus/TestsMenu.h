#pragma once
// The tests menu: eight developer items on the focused document. Four open
// the test widgets, one writes the analysis layers of a score to a text file
// and shows it in the browser, two print to standard output and one does
// nothing.
#include <juce_gui_basics/juce_gui_basics.h>

class Document;

namespace graph
{
class AnalysisToken;
}

namespace devmenus
{
constexpr int testsKind = 57;
// The item texts of the indexes 1 to 8 (index 0 unused).
extern const char* const testsItems[9];
// The tool-panel kind the widgets open in.
constexpr int widgetPanelKind = 15;

void addTestsMenuItems(juce::ApplicationCommandManager* commands, juce::PopupMenu& menu);
// Without a document a warning asks for one; indexes outside 1..8 do nothing.
void performTestsMenuItem(Document* focused, int index);

void openParsingWidget(Document& document);
// Closes the parser windows still open (before the application goes).
void closeParsingWindows();
void openResourceInspector(Document& document);
void testMultipleChoice(Document& document);
void openAttachmentsMenuWidget(Document& document);
void openPointsAndErrorsWidget(Document& document);
void openKeyChooser(Document& document);
// The file written and handed to the browser; none without an active score.
juce::File showTLEs(Document& document);
void sandBox();

// The engine, override, author and student layers, one line each.
juce::String AnalysisTokenLayersToString(const graph::AnalysisToken& token);
// The text showTLEs writes.
juce::String describeAnalysisLayers(Document& document);
} // namespace devmenus
