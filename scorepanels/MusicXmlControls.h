#pragma once
// The import panel, a document's tool panel "MusicXML": loads a plain or
// compressed MusicXML file through the import pipeline, shows the summary
// and the header for the user to correct on its first page, lists the
// load's errors and warnings in colour on the second and explains importing
// on the third. Import saves the score into the support folder's "Imported
// Scores" and closes the task view that holds the panel.
#include "services/DocumentHandler.h"
#include "import/MusicXmlImport.h"
#include "import/XercesPlatform.h"
#include "scorepanels/ScoreInfoEditor.h"
#include "primitives/TemporaryFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Document;

// The files the import asks for: plain MusicXML under either of its
// extensions (".musicxml" is what current programs write) and compressed
// MusicXML.
inline const char* const musicXmlFilePatterns = "*.xml;*.musicxml;*.mxl";

class MusicXmlControls : public DocumentHandler, public juce::TabbedComponent, public juce::Button::Listener
{
public:
  explicit MusicXmlControls(Document& document);
  ~MusicXmlControls() override;

  // Loads and checks the file (".mxl" unpacked first) and shows the outcome:
  // the summary and the header when a score loaded, otherwise the file label
  // in light red and the errors page in front. True when a score loaded.
  bool loadFile(const juce::File& file);
  // Resets the page and the messages for the file (none: to empty).
  void showFile(const juce::File& file);
  // The summary in the messages and the header on the first page.
  void showSummary(const menc::Score& score);
  // The lines, each in its colour: red for errors, dark orange for
  // warnings, black otherwise; past maxListedMessages only their number.
  void listMessages(const juce::StringArray& lines);
  static constexpr int maxListedMessages = 500;
  // Saves and indexes the loaded score with the page's header. False, with
  // the reason among the messages and the errors page in front, when nothing
  // could be written.
  bool importScore();

  // The choose button asks for a file and loads it; the Import button
  // imports (refused with a warning without an analysis type) and closes
  // the panel's task view.
  void buttonClicked(juce::Button* button) override;
  void resized() override;

  const menc::Score* getScore() const { return pipeline->getScore(); }
  ScoreInfoEditor& getScoreInfoEditor() { return scoreInfoEditor; }
  juce::TextEditor& getMessagesEditor() { return messagesEditor; }
  juce::TextEditor& getHelpEditor() { return helpEditor; }

  // One line of the messages page with its colour.
  struct Line
  {
    juce::String text;
    juce::Colour colour;
  };
  // The messages page line by line.
  std::vector<Line> getMessageLines() const;

  // White, light red (a failed load's file label), black, red, dark orange.
  static const juce::Colour colours[5];
  static constexpr int tabColour = int(0xFF555555);

private:
  void appendMessage(const juce::String& text, juce::Colour colour);

  // The parser stays started while a panel can load.
  menc::XercesPlatform xerces;
  // Where a ".mxl" file's score is unpacked: a private folder inside the
  // application's temporary folder, gone with the panel.
  std::unique_ptr<prim::TemporaryFolder> temporaryFiles;
  std::unique_ptr<menc::MusicXmlImport> pipeline;
  ScoreInfoEditor scoreInfoEditor;
  juce::TextEditor messagesEditor;
  juce::TextEditor helpEditor;
  std::vector<Line> lines;
};
