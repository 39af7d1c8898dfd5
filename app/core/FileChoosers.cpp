/*
 * Asks the user for a file or folder through the installed FileChooserLayer or, with none
 * installed, through JUCE's own dialogs. The layer is looked up on each call, so a newly installed
 * one serves the next request. Choosing a file moves globals.documentsDirectory to its folder,
 * where the next file dialog starts; browseForDirectory neither reads nor changes it.
 */
#include "app/core/FileChoosers.h"

#include "app/core/Globals.h"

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
    // The true makes the dialog warn before an existing file is chosen for overwriting.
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
  // Built on first use and kept until the program ends, so the returned reference stays valid.
  static FrameworkChoosers framework;
  FileChooserLayer* installed = installedLayer.load();
  return installed != nullptr ? *installed : framework;
}

juce::File remembered(Globals& globals, const juce::File& chosen)
{
  // A cancelled dialog gives an empty File, which must not replace the remembered folder.
  if (chosen != juce::File())
    globals.documentsDirectory = chosen.getParentDirectory();
  return chosen;
}
} // namespace

FileChooserLayer* installFileChooserLayer(FileChooserLayer* newLayer)
{
  // Returns the layer installed before, so that a caller can put it back; nullptr brings back the
  // framework's dialogs. The pointer is not owned, so a layer must outlive its installation.
  return installedLayer.exchange(newLayer);
}

juce::File browseForFileToOpen(Globals& globals, const juce::String& title, const juce::String& initialName,
                               const juce::String& patterns)
{
  return remembered(globals,
                    layer().chooseFileToOpen(title, globals.documentsDirectory.getChildFile(initialName), patterns));
}

juce::File browseForFileToSave(Globals& globals, const juce::String& title, const juce::String& initialName,
                               const juce::String& patterns)
{
  return remembered(globals,
                    layer().chooseFileToSave(title, globals.documentsDirectory.getChildFile(initialName), patterns));
}

juce::File browseForDirectory(const juce::String& title, const juce::File& initial)
{
  return layer().chooseDirectory(title, initial);
}
