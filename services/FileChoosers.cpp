#include "services/FileChoosers.h"

#include "services/Globals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace
{
std::atomic<FileChooserLayer*> installedLayer{nullptr};

// The framework's own dialog box, as the framework shows it when the desktop
// offers no dialog of its own, except for the keys: the framework left them
// with the dialog's window, where Tab moves nothing and typed letters go
// nowhere, so a user without a mouse could not name a file. They go to the
// file name field, where a name or a path typed and Return choose the file,
// and come back to where they were when the dialog closes.
class KeyboardChooserBox : public juce::FileChooserDialogBox
{
public:
  using juce::FileChooserDialogBox::FileChooserDialogBox;

  void focusGained(FocusChangeType) override
  {
    if (juce::Component* field = fileNameField(*this); field != nullptr && field->isShowing())
      field->grabKeyboardFocus();
  }

  // The browser's own text field (the folder box above the list is a combo
  // box, whose text is a label).
  static juce::TextEditor* fileNameField(juce::Component& within)
  {
    for (juce::Component* child : within.getChildren())
    {
      if (auto* browser = dynamic_cast<juce::FileBrowserComponent*>(child))
      {
        for (juce::Component* part : browser->getChildren())
          if (auto* field = dynamic_cast<juce::TextEditor*>(part))
            return field;
        return nullptr;
      }
      if (juce::TextEditor* field = fileNameField(*child))
        return field;
    }
    return nullptr;
  }
};

juce::File runFrameworkBox(const juce::String& title, const juce::File& start, const juce::String& patterns,
                           int flags)
{
  const juce::WeakReference<juce::Component> keysBefore(juce::Component::getCurrentlyFocusedComponent());
  const bool files = (flags & juce::FileBrowserComponent::canSelectFiles) != 0;
  const bool folders = (flags & juce::FileBrowserComponent::canSelectDirectories) != 0;
  juce::WildcardFileFilter filter(files ? (patterns.trim().isEmpty() ? juce::String("*") : patterns) : juce::String(),
                                  folders ? "*" : juce::String(), {});
  juce::FileBrowserComponent browser(flags, start, &filter, nullptr);
  juce::File chosen;
  {
    KeyboardChooserBox box(title, {}, browser, (flags & juce::FileBrowserComponent::warnAboutOverwriting) != 0,
                           browser.findColour(juce::AlertWindow::backgroundColourId), nullptr);
#if JUCE_MODAL_LOOPS_PERMITTED
    if (box.show() && browser.getNumSelectedFiles() > 0)
      chosen = browser.getSelectedFile(0);
#endif
  }
  if (juce::Component* before = keysBefore.get();
      before != nullptr && before->isShowing() && !before->isCurrentlyBlockedByAnotherModalComponent())
    before->grabKeyboardFocus();
  return chosen;
}

// The desktop's dialogs where it has them, else the framework's box, run
// modally.
class FrameworkChoosers : public FileChooserLayer
{
public:
  juce::File chooseFileToOpen(const juce::String& title, const juce::File& start, const juce::String& patterns) override
  {
    if (!juce::FileChooser::isPlatformDialogAvailable())
      return runFrameworkBox(title, start, patterns,
                             juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);
    juce::FileChooser chooser(title, start, patterns, true, false);
    return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
  }
  juce::File chooseFileToSave(const juce::String& title, const juce::File& start, const juce::String& patterns) override
  {
    if (!juce::FileChooser::isPlatformDialogAvailable())
      return runFrameworkBox(title, start, patterns,
                             juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                                 juce::FileBrowserComponent::warnAboutOverwriting);
    juce::FileChooser chooser(title, start, patterns, true, false);
    return chooser.browseForFileToSave(true) ? chooser.getResult() : juce::File();
  }
  juce::File chooseDirectory(const juce::String& title, const juce::File& start) override
  {
    if (!juce::FileChooser::isPlatformDialogAvailable())
      return runFrameworkBox(title, start, {},
                             juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories);
    juce::FileChooser chooser(title, start, {}, true, false);
    return chooser.browseForDirectory() ? chooser.getResult() : juce::File();
  }
};

FileChooserLayer& layer()
{
  static FrameworkChoosers framework;
  FileChooserLayer* installed = installedLayer.load();
  return installed != nullptr ? *installed : framework;
}

// The folder the last dialog ended in (or the one a document was saved in)
// may have been deleted or moved since: the dialog then starts in the
// nearest folder above it that still exists, or in the user's documents
// folder, with the same file name.
juce::File startFile(Globals& globals, const juce::String& initialName)
{
  // Without a name the start is the folder itself.
  const juce::File wanted = globals.documentsDirectory.getChildFile(initialName);
  juce::File folder = initialName.isEmpty() ? wanted : wanted.getParentDirectory();
  while (!folder.isDirectory() && folder.getParentDirectory() != folder)
    folder = folder.getParentDirectory();
  if (!folder.isDirectory())
    folder = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
  if (initialName.isEmpty())
    return folder;
  return folder == wanted.getParentDirectory() ? wanted : folder.getChildFile(wanted.getFileName());
}

juce::File remembered(Globals& globals, const juce::File& chosen)
{
  if (chosen != juce::File())
    globals.documentsDirectory = chosen.getParentDirectory();
  return chosen;
}
} // namespace

FileChooserLayer* installFileChooserLayer(FileChooserLayer* newLayer)
{
  return installedLayer.exchange(newLayer);
}

juce::File browseForFileToOpen(Globals& globals, const juce::String& title, const juce::String& initialName,
                               const juce::String& patterns)
{
  return remembered(globals,
                    layer().chooseFileToOpen(title, startFile(globals, initialName), patterns));
}

juce::File browseForFileToSave(Globals& globals, const juce::String& title, const juce::String& initialName,
                               const juce::String& patterns)
{
  return remembered(globals,
                    layer().chooseFileToSave(title, startFile(globals, initialName), patterns));
}

juce::File browseForDirectory(const juce::String& title, const juce::File& initial)
{
  return layer().chooseDirectory(title, initial);
}
