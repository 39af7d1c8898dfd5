#include "scorepanels/MusicXmlControls.h"

#include "services/FileChoosers.h"
#include "services/Globals.h"
#include "services/MessageBoxes.h"
#include "services/TaskView.h"
#include "services/Translation.h"
#include "document/Document.h"

const juce::Colour MusicXmlControls::colours[5] = {juce::Colour(0xFFFFFFFF), juce::Colour(0xFFFFCBCB),
                                                   juce::Colour(0xFF000000), juce::Colour(0xFFFF0000),
                                                   juce::Colour(0xFFFF8C00)};

namespace
{
enum ColourIndex
{
  white,
  lightRed,
  black,
  red,
  darkOrange
};

constexpr int errorsPage = 1;

void setUpTextPage(juce::TextEditor& editor)
{
  editor.setMultiLine(true, true);
  editor.setReadOnly(true);
  editor.setScrollbarsShown(true);
  editor.setCaretVisible(false);
  // Each insert scrolls to the caret, so the last line stays in view.
  editor.setScrollToShowCursor(true);
  editor.setFont(juce::Font(12.0f));
  editor.setSize(600, 192);
}

juce::String plural(int n, const char* noun, const char* one, const char* many)
{
  return juce::String(n) + " " + noun + (n == 1 ? one : many);
}
} // namespace

MusicXmlControls::MusicXmlControls(Document& document)
    : DocumentHandler(document, document.getGlobals()), juce::TabbedComponent(juce::TabbedButtonBar::TabsAtTop)
{
  setName("MusicXmlControls");
  const juce::File temporary = getGlobals().temporaryFolder;
  temporaryFiles = std::make_unique<prim::TemporaryFolder>(
      temporary.isDirectory() ? temporary.getFullPathName().toRawUTF8() : "/tmp");
  pipeline = std::make_unique<menc::MusicXmlImport>(*temporaryFiles);

  setUpTextPage(messagesEditor);
  setUpTextPage(helpEditor);
  juce::String help;
  for (int i = 1; i <= 5; i++)
    help << translateKey("InfoImportingHelp" + juce::String(i)) << "\n\n";
  helpEditor.setText(help, false);

  const juce::Colour tab{juce::uint32(tabColour)};
  addTab("MusicXML", tab, &scoreInfoEditor, false);
  addTab(translateKey("LabelErrorsAndWarnings"), tab, &messagesEditor, false);
  addTab(translateKey("LabelImportingHelp"), tab, &helpEditor, false);
  setOutline(0);
  setIndent(8);
  scoreInfoEditor.chooseButton.addListener(this);
  scoreInfoEditor.importButton.addListener(this);
  setSize(616, getTabBarDepth() + 209);
}

MusicXmlControls::~MusicXmlControls()
{
  scoreInfoEditor.chooseButton.removeListener(this);
  scoreInfoEditor.importButton.removeListener(this);
  // The pages are members: take them out before the tabs let them go.
  clearTabs();
}

void MusicXmlControls::resized()
{
  juce::TabbedComponent::resized();
  // The pages keep their own size inside the indent.
  for (juce::Component* page : std::initializer_list<juce::Component*>{&scoreInfoEditor, &messagesEditor, &helpEditor})
    page->setSize(600, 192);
}

bool MusicXmlControls::loadFile(const juce::File& file)
{
  const bool loaded = pipeline->loadFile(file);
  showFile(pipeline->getFile());
  if (const menc::Score* score = pipeline->getScore())
    showSummary(*score);
  else
  {
    scoreInfoEditor.fileLabel.setColour(juce::Label::textColourId, colours[lightRed]);
    setCurrentTabIndex(errorsPage);
  }
  // The pipeline's own "File:" line is shown by showFile in the interface
  // language.
  juce::StringArray messages = pipeline->getMessages();
  if (!messages.isEmpty() && messages[0].startsWith("File:"))
    messages.remove(0);
  listMessages(messages);
  return loaded;
}

void MusicXmlControls::showFile(const juce::File& file)
{
  scoreInfoEditor.fileLabel.setColour(juce::Label::textColourId, colours[white]);
  scoreInfoEditor.clear();
  scoreInfoEditor.enableControls(false);
  messagesEditor.clear();
  lines.clear();
  messagesEditor.moveCaretToEnd();
  messagesEditor.setColour(juce::TextEditor::textColourId, colours[black]);
  if (file != juce::File())
  {
    scoreInfoEditor.setFile(file.getFullPathName());
    appendMessage(translateKey("LabelFile") + ":" + file.getFullPathName() + "\n", colours[black]);
  }
  getTabbedButtonBar().getTabButton(errorsPage)->setColour(juce::TextButton::textColourOffId, colours[white]);
}

void MusicXmlControls::showSummary(const menc::Score& score)
{
  using menc::MusicXmlImport;
  juce::String text = translateKey("InfoLoadSuccessful") + "\n";
  text << "Score is " << (MusicXmlImport::isMonophonic(score) ? "monophonic" : "non-monophonic") << " with "
       << plural(score.getNumParts(), "part", ",", "s,") << " "
       << plural(MusicXmlImport::countVoices(score), "voice", "", "s") << " and "
       << plural(MusicXmlImport::countStaves(score), "staff", ".", "s.") << "\n";
  appendMessage(text, colours[black]);

  scoreInfoEditor.enableControls(true);
  const menc::MusicXmlImport::Header header = pipeline->getHeader();
  scoreInfoEditor.setTitle(header.title);
  scoreInfoEditor.setComposer(header.composer);
  scoreInfoEditor.setCopyright(header.copyright);
  scoreInfoEditor.setMeter(header.meter);
  scoreInfoEditor.setKey(header.key);
  if (header.analysisType != 0)
    scoreInfoEditor.setAnalysisType(prim::int16(header.analysisType));
  scoreInfoEditor.fillBeamStyles();
}

void MusicXmlControls::listMessages(const juce::StringArray& messages)
{
  // The page lays out its whole text again on every insertion, so a file
  // with a message for each of thousands of parts or measures took minutes
  // to list, the window frozen meanwhile. Messages of one colour in a row go
  // in as one insertion, and past a bound the rest are counted, not listed:
  // nobody reads thousands of lines, and the first ones name the fault.
  juce::String run;
  juce::Colour runColour;
  int listed = 0;
  for (juce::String text : messages)
  {
    if (listed == maxListedMessages)
      break;
    if (!text.endsWithChar('\n'))
      text << "\n";
    juce::Colour colour = colours[black];
    if (text.startsWithIgnoreCase("Error:"))
      colour = colours[red];
    else if (text.startsWithIgnoreCase("Warning:"))
      colour = colours[darkOrange];
    if (run.isNotEmpty() && colour != runColour)
    {
      appendMessage(run, runColour);
      run.clear();
    }
    run << text;
    runColour = colour;
    listed++;
  }
  if (run.isNotEmpty())
    appendMessage(run, runColour);
  if (messages.size() > listed)
    appendMessage(juce::String(messages.size() - listed) + " further messages are not listed.\n", colours[black]);
}

void MusicXmlControls::appendMessage(const juce::String& text, juce::Colour colour)
{
  messagesEditor.setColour(juce::TextEditor::textColourId, colour);
  messagesEditor.moveCaretToEnd();
  messagesEditor.insertTextAtCaret(text);
  messagesEditor.moveCaretToEnd();
  lines.push_back({text.trimCharactersAtEnd("\n"), colour});
}

std::vector<MusicXmlControls::Line> MusicXmlControls::getMessageLines() const
{
  // A message of several lines (the summary) reads as its lines.
  std::vector<Line> split;
  for (const Line& line : lines)
  {
    juce::StringArray parts;
    parts.addLines(line.text);
    for (const juce::String& part : parts)
      split.push_back({part, line.colour});
  }
  return split;
}

bool MusicXmlControls::importScore()
{
  menc::MusicXmlImport::Header header;
  header.title = scoreInfoEditor.getTitle();
  header.composer = scoreInfoEditor.getComposer();
  header.copyright = scoreInfoEditor.getCopyright();
  header.key = scoreInfoEditor.getKey();
  header.meter = scoreInfoEditor.getMeter();
  header.analysisType = scoreInfoEditor.getAnalysisType();
  header.beamStyle = scoreInfoEditor.getBeamStyle();
  const int before = pipeline->getMessages().size();
  if (!pipeline->importScore(getGlobals().supportDirectory, header))
  {
    // The score stays loaded: the user can mend the cause and import again.
    juce::StringArray reasons;
    const juce::StringArray& messages = pipeline->getMessages();
    for (int i = before; i < messages.size(); i++)
      reasons.add(messages[i]);
    listMessages(reasons);
    setCurrentTabIndex(errorsPage);
    return false;
  }
  showFile(juce::File());
  return true;
}

void MusicXmlControls::buttonClicked(juce::Button* button)
{
  if (button == &scoreInfoEditor.chooseButton)
  {
    // The panel may be closed, or its document with it, while the dialog
    // is open.
    const juce::Component::SafePointer<MusicXmlControls> self(this);
    const juce::File file =
        browseForFileToOpen(getGlobals(), translateKey("LabelImportMusicXML"), {}, musicXmlFilePatterns);
    if (self != nullptr && file.existsAsFile())
      loadFile(file);
  }
  else if (button == &scoreInfoEditor.importButton)
  {
    if (scoreInfoEditor.getAnalysisType() == 0)
    {
      showWarningMessage(translateKey("LabelAnalysisType"), translateKey("InfoErrorMissingAnalysisType"),
                         &getDocument());
      return;
    }
    if (!importScore())
      return;
    // The view goes with this panel once the click is over.
    juce::Component::SafePointer<TaskView> view(findParentComponentOfClass<TaskView>());
    juce::MessageManager::callAsync([view] { TaskView::dismiss(view.getComponent()); });
  }
}
