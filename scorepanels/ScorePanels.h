#pragma once
// The ways into the import panel and the score chooser, for the menu
// commands and the tutorials.
#include <juce_core/juce_core.h>

class Document;
class MusicXmlControls;
class ScoreChooser;

// The import command: asks for a MusicXML file, then does what
// openImportPanel does with it. A cancelled dialog does nothing.
void importMusicXml(Document& document);
// For an existing file: opens the document's import panel unless it is open
// (a document in the student role opens none), then loads the file into it.
void openImportPanel(Document& document, const juce::File& file);
// The insert-score command: opens a score chooser unless the document shows
// one already (a document in the student role opens none).
void openScoreChooser(Document& document);

// The document's open panels, or null.
MusicXmlControls* findImportPanel(const Document& document);
ScoreChooser* findScoreChooser(const Document& document);
