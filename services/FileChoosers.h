#pragma once
// The file dialogs: choose a file to open, a file name to save to, or a
// folder. Each returns the empty file when the user cancels.
//
// The dialogs go through an installable layer: tests and snvtool answer them
// with set files; without a layer the framework's own dialog is shown.
#include <juce_core/juce_core.h>

class Globals;

class FileChooserLayer
{
public:
  virtual ~FileChooserLayer() = default;
  // start is the file (or folder) the dialog starts at; patterns as
  // "*.txt;*.snv", empty for any file.
  virtual juce::File chooseFileToOpen(const juce::String& title, const juce::File& start,
                                      const juce::String& patterns) = 0;
  virtual juce::File chooseFileToSave(const juce::String& title, const juce::File& start,
                                      const juce::String& patterns) = 0;
  virtual juce::File chooseDirectory(const juce::String& title, const juce::File& start) = 0;
};

// Installs the layer (not owned; none restores the framework's dialogs) and
// returns the one installed before.
FileChooserLayer* installFileChooserLayer(FileChooserLayer* layer);

// Both start at the initial name inside the documents folder of the Globals,
// and a chosen file's folder becomes that documents folder.
juce::File browseForFileToOpen(Globals& globals, const juce::String& title, const juce::String& initialName,
                               const juce::String& patterns);
juce::File browseForFileToSave(Globals& globals, const juce::String& title, const juce::String& initialName,
                               const juce::String& patterns);
juce::File browseForDirectory(const juce::String& title, const juce::File& initial);
