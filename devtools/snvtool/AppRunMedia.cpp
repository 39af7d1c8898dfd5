/*
 * Answers the script commands that drive the import dialog of the current document by calling the
 * drop area's drag handlers directly. The commands depend on each other: a drag command stores its
 * files or text in file-level variables, and a later exit or drop passes on that stored state, so
 * a drag has to come first. Results go to the console as single lines.
 */
#include "devtools/snvtool/AppRunMedia.h"

#include "document/Document.h"
#include "document/ShellServices.h"
#include "media/AskAudioVideoResource.h"
#include "media/DragAndDropResourceTarget.h"
#include "primitives/String.h"
#include "services/Globals.h"
#include "services/TaskView.h"
#include "tests/support/ComponentTesting.h"

namespace
{
void say(const juce::String& line)
{
  prim::console << line << "\n";
}

// The import dialog open in the current document's frame, or none.
AskAudioVideoResource* findDialog(Globals& globals)
{
  // Each link from the document to its frame may be null, and a null at any of them ends in the
  // same "none" answer.
  Document* document = globals.getCurrentDocument();
  WindowHost* window = document != nullptr ? document->getWindow() : nullptr;
  juce::Component* frame = window != nullptr ? window->getFrameComponent() : nullptr;
  if (frame != nullptr)
    for (juce::Component* child : frame->getChildren())
      if (auto* view = dynamic_cast<TaskView*>(child))
        if (auto* dialog = dynamic_cast<AskAudioVideoResource*>(view->getContentComponent()))
          return dialog;
  return nullptr;
}

// Whether the drag in progress carries text (else files).
bool draggingText = false;
// Keeps the payload between script lines, because exit and drop commands carry no paths of their
// own.
juce::StringArray draggedFiles;
juce::String draggedText;
} // namespace

// Returns false only for a word outside its command list. A missing dialog or bad arguments print
// an error and still return true, since the command was recognised.
bool snvtool::runMediaWindowCommand(Globals& globals, const juce::StringArray& words)
{
  static const juce::StringArray commands{"drop-target", "drag-files", "drag-text", "drag-exit", "drag-drop", "av-import"};
  const juce::String command = words[0];
  if (!commands.contains(command))
    return false;
  AskAudioVideoResource* dialog = findDialog(globals);
  if (dialog == nullptr)
  {
    say("Error: no import dialog for " + command);
    return true;
  }
  DragAndDropResourceTarget& target = dialog->getDropArea();
  const juce::Point<int> centre = target.getLocalBounds().getCentre();
  if (command == "drop-target")
  {
    // A dialog with no TaskView above it is reported as view -1.
    auto* view = dialog->findParentComponentOfClass<TaskView>();
    say(juce::String("drop-target ") + (target.isVideoMode() ? "video" : "audio") + " hovering " +
        (target.isHovering() ? "1" : "0") + " dropped " + (target.isDropped() ? "1" : "0") + " view " +
        juce::String(view != nullptr ? view->getType() : -1) + " text \"" + target.getShownText().replace("\n", "\\n") +
        "\"");
  }
  else if (command == "drag-files" && words.size() >= 2)
  {
    draggingText = false;
    draggedFiles = juce::StringArray(words.begin() + 1, words.size() - 1);
    // Relative paths are resolved against the working directory, so the handlers receive full
    // paths.
    for (juce::String& path : draggedFiles)
      path = juce::File::getCurrentWorkingDirectory().getChildFile(path.unquoted()).getFullPathName();
    // A refused drag gets no enter call, yet its files stay stored.
    const bool accepted = target.isInterestedInFileDrag(draggedFiles);
    if (accepted)
      target.fileDragEnter(draggedFiles, centre.x, centre.y);
    say(accepted ? "accepted" : "refused");
  }
  else if (command == "drag-text" && words.size() >= 2)
  {
    draggingText = true;
    draggedText = words.joinIntoString(" ", 1).unquoted();
    const bool accepted = target.isInterestedInTextDrag(draggedText);
    if (accepted)
      target.textDragEnter(draggedText, centre.x, centre.y);
    say(accepted ? "accepted" : "refused");
  }
  else if (command == "drag-exit")
  {
    if (draggingText)
      target.textDragExit(draggedText);
    else
      target.fileDragExit(draggedFiles);
  }
  else if (command == "drag-drop")
  {
    if (draggingText)
      target.textDropped(draggedText, centre.x, centre.y);
    else
      target.filesDropped(draggedFiles, centre.x, centre.y);
  }
  else if (command == "av-import")
  {
    // triggerClick only posts the click, so the pending messages are run before the command
    // returns.
    dialog->getImportButton().triggerClick();
    componenttest::deliverPendingMessages();
  }
  else
    say("Error: bad arguments: " + words.joinIntoString(" "));
  return true;
}
