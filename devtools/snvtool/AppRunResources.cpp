/*
 * Runs script commands that read and operate the resource inspector, the audio, recording and
 * video panels and the image viewer windows, and prints the results as console lines.
 * runResourceCommand returns false for a word outside its list, which leaves the word to other
 * handlers; once a word is its own it returns true, even after printing an error. Commands that
 * can do without a current document are handled first, then the document is required, then the
 * inspector panel. Clicks and selections are only posted, so the audio and inspector branches
 * deliver the pending messages before they return, and the next command sees the result.
 */
#include "devtools/snvtool/AppRunResources.h"

#include "assets/Resource.h"
#include "document/Document.h"
#include "media/AudioControls.h"
#include "media/ResourceInspector.h"
#include "media/VideoViewer.h"
#include "primitives/String.h"
#include "services/Globals.h"
#include "tests/support/ComponentTesting.h"

namespace
{
void say(const juce::String& line)
{
  prim::console << line << "\n";
}

// The first line gives the counts and button states, then comes one line per item, then the
// description.
void printInspector(ResourceInspector& inspector)
{
  ResourceInspector::ResourceComboBox& chooser = inspector.getChooser();
  say("inspector items " + juce::String(chooser.getNumItems()) + " selected " +
      juce::String(chooser.getSelectedItemIndex()) + " open " +
      juce::String(int(inspector.getOpenButton().isEnabled())) + " delete " +
      juce::String(int(inspector.getDeleteButton().isEnabled())) + " export " +
      juce::String(int(inspector.getExportButton().isEnabled())));
  // The number printed is the item's id, while inspector-select takes its zero-based position in
  // this list, so the two must not be mixed up.
  for (int i = 0; i < chooser.getNumItems(); ++i)
    say("item " + juce::String(chooser.getItemId(i)) + " \"" + chooser.getItemText(i) + "\"");
  // The description can span several lines; each is printed with a leading bar so that it cannot
  // be taken for an item line, and blank ones are dropped.
  juce::StringArray lines;
  lines.addLines(inspector.getDescription().getText());
  for (const juce::String& line : lines)
    if (line.isNotEmpty())
      say("| " + line);
}
// The recording dialog's controls (panel 10), else the audio panel's (8).
bool runAudioPanelCommand(Document& document, const juce::StringArray& words)
{
  // The recording dialog wins when both panels exist. A cast from a missing panel or one of
  // another type gives null, so a single test of controls below covers every case.
  auto* recording = dynamic_cast<AudioRecordingComponent*>(document.getPanelContent(10));
  AudioControls* controls = recording != nullptr ? &recording->getControls()
                                                 : dynamic_cast<AudioControls*>(document.getPanelContent(8));
  if (controls == nullptr)
  {
    say("Error: no audio panel for " + words[0]);
    return true;
  }
  // The tick is tested first because it needs no second word. A missing second word reads as an
  // empty string from juce's StringArray, so a bare audio-click ends in the bad arguments line; so
  // does save while only the audio panel is there.
  if (words[0] == "audio-tick")
    controls->getTransportTimer().timerCallback();
  else if (words[1] == "play")
    controls->getPlayButton().triggerClick();
  else if (words[1] == "record")
    controls->getRecordButton().triggerClick();
  else if (words[1] == "rewind")
    controls->getRewindButton().triggerClick();
  else if (words[1] == "save" && recording != nullptr)
    recording->getSaveButton().triggerClick();
  else
    say("Error: bad arguments: " + words.joinIntoString(" "));
  // triggerClick posts the click instead of running it, so without this the next command would
  // still see the state before it.
  componenttest::deliverPendingMessages();
  return true;
}
} // namespace

bool snvtool::runResourceCommand(Globals& globals, const juce::StringArray& words)
{
  // Membership is tested on the whole word, so the prefix tests for video- and audio- further down
  // can only meet the commands listed here.
  static const juce::StringArray commands{"resources",        "inspector",       "inspector-press",
                                          "inspector-select", "inspector-click", "audio-click",
                                          "audio-tick",       "temp-files",
                                          "image-viewer",     "wait-file",
                                          "video-navigate",   "video-wait",      "video-state"};
  const juce::String command = words[0];
  if (!commands.contains(command))
    return false;
  if (command == "image-viewer")
  {
    // Each open image viewer window: its content's size and whether it is on
    // the screen.
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
      if (auto* window = dynamic_cast<juce::ResizableWindow*>(juce::TopLevelWindow::getTopLevelWindow(i)))
        if (window->getName() == "Image Viewer")
          if (juce::Component* viewer = window->getContentComponent())
            say("image-viewer " + juce::String(viewer->getWidth()) + " " + juce::String(viewer->getHeight()) +
                " showing " + juce::String(int(window->isShowing() && window->isOnDesktop())));
    return true;
  }
  if (command == "wait-file" && words.size() == 2)
  {
    // Delivers messages until the file exists (another program's signal),
    // for at most two minutes.
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(words[1].unquoted());
    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 120000;
    // The wait runs the message loop in slices of 20 ms, so the application stays live while the
    // other program works.
    while (!file.exists() && juce::Time::getMillisecondCounter() < deadline)
      juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    say(file.exists() ? "file " + words[1] : "Error: no file " + words[1]);
    return true;
  }
  if (command.startsWith("video-"))
  {
    // This branch comes before the general document check, so it has to accept a null document
    // itself; a missing document and a missing panel give the same error line.
    Document* document = globals.getCurrentDocument();
    auto* viewer = document != nullptr ? dynamic_cast<VideoViewer2*>(document->getPanelContent(9)) : nullptr;
    if (viewer == nullptr)
      say("Error: no video panel for " + command);
    else if (command == "video-navigate" && words.size() == 2)
      viewer->navigate(words[1].unquoted());
    else if (command == "video-wait" && words.size() == 2 && words[1].containsOnly("0123456789") &&
             words[1].length() < 4)
    {
      // Until the page has reported the video's size, for at most the
      // seconds given.
      const juce::uint32 deadline = juce::Time::getMillisecondCounter() + juce::uint32(words[1].getIntValue()) * 1000;
      // At most three digits are accepted, so the longest wait is 999 s, or 999000 ms; "90" waits
      // up to 90000 ms. Running out of time prints nothing: video-state tells afterwards whether
      // the size arrived.
      while (!viewer->isSized() && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    else if (command == "video-state")
    {
      const juce::Point<int> at = viewer->getScreenPosition();
      // The wrapper page is asked about first, so a viewer that answered yes to both questions
      // would be printed as wrapper.
      say(juce::String("video ") + juce::String(viewer->getWidth()) + " " + juce::String(viewer->getHeight()) + " " +
          (viewer->isSized() ? "sized" : "unsized") + " " +
          (viewer->hasWrapperPage() ? "wrapper" : viewer->showsEmbedPage() ? "embed" : "empty") + " shown " +
          juce::String(int(viewer->isShowing())) + " screen " + juce::String(at.x) + " " + juce::String(at.y));
    }
    else
      say("Error: bad arguments: " + words.joinIntoString(" "));
    return true;
  }
  if (command == "temp-files")
  {
    juce::StringArray names;
    // The search is not recursive: files and folders directly inside are listed, but not what
    // those folders hold.
    for (const juce::File& file : globals.temporaryFolder.findChildFiles(juce::File::findFilesAndDirectories, false))
      names.add(file.getFileName());
    // Sorted, case-sensitively, because a folder search promises no order. Entries b.png and a.txt
    // print as "temp-files 2 a.txt b.png", and an empty folder as "temp-files 0" with no trailing
    // space.
    names.sort(false);
    say("temp-files " + juce::String(names.size()) + (names.isEmpty() ? "" : " ") + names.joinIntoString(" "));
    return true;
  }
  Document* document = globals.getCurrentDocument();
  if (document == nullptr)
  {
    say("Error: no document for " + command);
    return true;
  }
  if (command == "resources")
  {
    // Held over the whole walk, so that code taking the same lock cannot change the list between
    // the count and a fetch.
    const juce::ScopedLock hold(globals.lock);
    if (ResourceManager* manager = document->getResourceManager())
      for (prim::int64 i = 0; i < manager->getNumResources(); ++i)
        ResourceManager::printResource(manager->getResource(i));
    return true;
  }
  if (command.startsWith("audio-"))
    return runAudioPanelCommand(*document, words);
  auto* inspector = dynamic_cast<ResourceInspector*>(document->getPanelContent(21));
  if (inspector == nullptr)
  {
    say("Error: no resource inspector for " + command);
    return true;
  }
  // A selection must be one to five digits, so it reaches 99999 at most and cannot overflow the
  // int.
  if (command == "inspector")
    printInspector(*inspector);
  else if (command == "inspector-press")
    inspector->getChooser().refill();
  else if (command == "inspector-select" && words[1].containsOnly("0123456789") && words[1].isNotEmpty() &&
           words[1].length() < 6)
    inspector->getChooser().setSelectedItemIndex(words[1].getIntValue(), juce::sendNotificationAsync);
  else if (command == "inspector-click" && (words[1] == "open" || words[1] == "delete" || words[1] == "export"))
  {
    juce::TextButton& button = words[1] == "open"     ? inspector->getOpenButton()
                               : words[1] == "delete" ? inspector->getDeleteButton()
                                                      : inspector->getExportButton();
    button.triggerClick();
  }
  else
    say("Error: bad arguments: " + words.joinIntoString(" "));
  // The selection is notified asynchronously and the button click is posted; both take effect
  // here.
  componenttest::deliverPendingMessages();
  return true;
}
