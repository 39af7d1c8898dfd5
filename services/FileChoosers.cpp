#include "services/FileChoosers.h"

#include "services/Globals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace
{
std::atomic<FileChooserLayer*> installedLayer{nullptr};

// The framework's dialogs, run modally.
class FrameworkChoosers : public FileChooserLayer
{
public:
  juce::File chooseFileToOpen(const juce::String& title, const juce::File& start, const juce::String& patterns) override
  {
    juce::FileChooser chooser(title, start, patterns, true, false);
    return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
  }
  juce::File chooseFileToSave(const juce::String& title, const juce::File& start, const juce::String& patterns) override
  {
    juce::FileChooser chooser(title, start, patterns, true, false);
    return chooser.browseForFileToSave(true) ? chooser.getResult() : juce::File();
  }
  juce::File chooseDirectory(const juce::String& title, const juce::File& start) override
  {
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
