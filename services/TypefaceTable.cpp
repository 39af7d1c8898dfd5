/*
 * Fills the font with nine typefaces, one loader thread per file, and deletes them with the table.
 * Each typeface is added on the calling thread before any loader starts, so the table order does
 * not depend on which file finishes first. Results are then checked in that same order.
 */
#include "services/TypefaceTable.h"

#include "services/TypefaceLoader.h"

#include <memory>
#include <vector>

// Keys 0, 1 and 256 occur twice, so the order of the rows matters to a search that takes the first
// match.
const TypefaceTable::File TypefaceTable::files[fileCount] = {
    {256, "fonts1/BravuraText.lumofont"},
    {512, "fonts1/Bravura.lumofont"},
    {0, "fonts2/GentiumBasicRegular.lumofont"},
    {1, "fonts2/GentiumBasicItalic.lumofont"},
    {2, "fonts2/GentiumBasicBold.lumofont"},
    {3, "fonts2/GentiumBasicBoldItalic.lumofont"},
    {0, "fonts2/GentiumPlusRegular.lumofont"},
    {1, "fonts2/GentiumPlusItalic.lumofont"},
    {256, "fonts1/Custom.lumofont"},
};

const char* const TypefaceTable::failureTitle = "Error";
const char* const TypefaceTable::failureText =
    "Could not load fonts from Sonavert's resource folder.  Please reinstall Sonavert or check that its contents are "
    "intact and readable for all users.";

TypefaceTable::~TypefaceTable()
{
  for (lumo::Typeface* typeface : typefaces)
    delete typeface;
}

lumo::Typeface* TypefaceTable::add(int key)
{
  auto* typeface = new lumo::Typeface;
  // Key and typeface are appended together, so one index serves both arrays.
  styles.Add() = key;
  typefaces.Add() = typeface;
  return typeface;
}

bool TypefaceTable::loadTypefaces(const juce::File& resources, const FailureAction& onFailure)
{
  std::vector<std::unique_ptr<TypefaceLoader>> loaders;
  for (const File& entry : files)
    loaders.push_back(std::make_unique<TypefaceLoader>(resources.getChildFile(entry.path), *add(entry.key)));
  for (auto& loader : loaders)
    if (!loader->startThread())
      loader->threadWork(); // no thread to be had: load on this one

  bool loaded = true;
  // Stops at the first failure, so the action runs at most once however many files are missing.
  for (int i = 0; i < fileCount && loaded; ++i)
  {
    TypefaceLoader& loader = *loaders[std::size_t(i)];
    // The loader's flags are plain fields written by its thread, so they are read only after it
    // has ended.
    loader.waitForThreadToExit(-1);
    if (loader.failed)
    {
      loaded = false;
      if (onFailure)
        onFailure(failureTitle, failureText);
    }
    else if (!loader.magicFound)
      prim::console.Line(prim::String("Warning: the typeface file ") + files[i].path +
                         " is empty or has a wrong magic; it is loaded as an empty typeface.");
  }
  // Every thread has ended before any loader is deleted.
  for (auto& loader : loaders)
    loader->waitForThreadToExit(-1);
  loaders.clear();
  return loaded;
}
