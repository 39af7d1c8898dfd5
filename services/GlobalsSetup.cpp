#include "services/AsyncInitTime.h"
#include "services/Globals.h"
#include "services/MessageBoxes.h"
#include "services/SystemClipboardText.h"
#include "primitives/String.h"

#include <algorithm>

bool Globals::initialise(GlobalsShell& shell, const juce::File& supportFolder)
{
  resourceDirectory = shell.findResources();
  prim::console << "resource directory is " << resourceDirectory.getFullPathName() << "\n";
  if (!typefaces.loadTypefaces(resourceDirectory, [&shell](const prim::String& title, const prim::String& text) {
        shell.typefacesFailed(title, text);
      }))
    return false;

  setupShell = &shell;
  shell.globalsMade(*this);
  tooltipWindow = std::make_unique<juce::TooltipWindow>(nullptr, 700);

  // The settings set the language, the grade distribution, the recent files,
  // the documents folder, the colours and the old drawing flag.
  supportDirectory = supportFolder;
  openSettings();
  collectCodePoints();
  shell.installLanguage(language);
  openLog();

  if (commandManager == nullptr)
    commandManager = std::make_unique<juce::ApplicationCommandManager>();
  menu = shell.makeMenu(*this);
  audioMidiManager = shell.makeAudioMidiManager(*this);
  skin = shell.makeSkin(language);
  actualSizeZoom = 1.0;
  shell.buildMarkupShapes(*this);

  juce::String message;
  xmlParserReady = shell.initialiseXmlParser(message);
  if (!xmlParserReady)
  {
    prim::console << "Error during Xerces initialization: " << message << "\n";
    showWarningMessage("Application Error", "The Xerces library could not be initialized.", nullptr);
  }

  if (!documentsDirectory.isDirectory() && !documentsDirectory.createDirectory().wasOk())
    documentsDirectory = juce::File::getSpecialLocation(juce::File::userDesktopDirectory);
  version = "2.6.0 Beta";
  build = "SVN 1844";

  loadState();
  network->addTask(new AsyncInitTime(*this));
  return true;
}

Globals::~Globals()
{
  if (setupShell == nullptr)
    return;
  saveSettings();
  settings.reset();
  {
    const juce::ScopedLock hold(lock);
    while (!documents.isEmpty())
    {
      Document* last = documents.getLast();
      setupShell->closeDocument(*last);
      // A document that did not leave the list would hold the loop.
      documents.removeFirstMatchingValue(last);
    }
  }
  menu.reset();
  audioMidiManager.reset();
  commandManager.reset();
  skin.reset();
  network.reset();
  if (xmlParserReady)
    setupShell->terminateXmlParser();
  tooltipWindow.reset();
  log.close();
}

void Globals::makeDocumentCurrent(Document* document)
{
  const int n = documents.size();
  if (n < 2 || documents.getLast() == document)
    return;
  const int i = documents.indexOf(document);
  if (i >= 0)
    documents.swap(i, n - 1);
}

juce::String Globals::getSystemClipboardText() const
{
  return systemClipboard ? readSystemClipboardText() : juce::String();
}

void Globals::copyToSystemClipboard(const juce::String& text) const
{
  if (systemClipboard)
    juce::SystemClipboard::copyTextToClipboard(text);
}

const juce::Array<TextCharacter>& Globals::getTextClipboard()
{
  if (!systemClipboard)
    return textClipboard;
  const juce::String text = getSystemClipboardText();
  auto p = text.getCharPointer();
  bool same = true;
  // A code that is no character went out as U+FFFD.
  const auto asSent = [](prim::int32 code) {
    return code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF) ? juce::juce_wchar(code)
                                                                          : juce::juce_wchar(0xFFFD);
  };
  for (const TextCharacter& c : textClipboard)
    if (p.isEmpty() || asSent(c.code) != p.getAndAdvance())
    {
      same = false;
      break;
    }
  if (!same || !p.isEmpty())
    setTextClipboardFromText(text);
  return textClipboard;
}

void Globals::setTextClipboardFromText(const juce::String& text)
{
  textClipboard.clearQuick();
  flowObjectClipboard.reset();
  // Text copied from other programs ends its lines as they were written:
  // carriage return and line feed, a carriage return alone, or a Unicode
  // line or paragraph separator. A text box breaks lines at a line feed only
  // and skips carriage returns, so each line end becomes one line feed: the
  // lines stay apart and no hidden character sits between them.
  for (auto p = text.getCharPointer(); !p.isEmpty();)
  {
    TextCharacter c;
    c.code = prim::int32(p.getAndAdvance());
    if (c.code == 13 && *p == 10)
      continue;
    if (c.code == 13 || c.code == 0x85 || c.code == 0x2028 || c.code == 0x2029)
      c.code = 10;
    c.style = 0;
    c.size = 12.0;
    c.colour = lumo::Color(0.0f, 0.0f, 0.0f, 1.0f);
    textClipboard.add(c);
  }
}

namespace
{
void copyRange(juce::Array<TextCharacter>& clipboard, const TextCharacter* characters, prim::int64 n,
               prim::int64 start, prim::int64 count)
{
  start = std::max<prim::int64>(start, 0);
  const prim::int64 end = count < 0 || count > n - start ? n : start + count;
  for (prim::int64 i = start; i < end; ++i)
  {
    const TextCharacter& c = characters[i];
    // Only what a character is: the layout values belong to a layout.
    TextCharacter copy;
    copy.code = c.code;
    copy.style = c.style;
    copy.size = c.size;
    copy.colour = c.colour;
    clipboard.add(copy);
  }
}
} // namespace

void Globals::setTextClipboard(const juce::Array<TextCharacter>& characters, prim::int64 start, prim::int64 count)
{
  textClipboard.clearQuick();
  flowObjectClipboard.reset();
  copyRange(textClipboard, characters.begin(), characters.size(), start, count);
}

void Globals::setTextClipboard(const prim::Array<TextCharacter>& characters, prim::int64 start, prim::int64 count)
{
  textClipboard.clearQuick();
  flowObjectClipboard.reset();
  copyRange(textClipboard, characters.begin(), characters.n(), start, count);
}
