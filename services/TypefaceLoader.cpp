#include "services/TypefaceLoader.h"

TypefaceLoader::TypefaceLoader(const juce::File& file, lumo::Typeface& typeface) : file(file), typeface(&typeface)
{
}

TypefaceLoader::~TypefaceLoader()
{
  // A loader is deleted only after its thread ended; stopThread is a guard
  // for the loader that was never waited for.
  stopThread(-1);
}

void TypefaceLoader::threadWork()
{
  // A folder opens on Linux but cannot be read: it counts as a file that
  // cannot be opened.
  if (!file.existsAsFile())
  {
    failed = true;
    return;
  }
  juce::FileInputStream in(file);
  if (in.failedToOpen())
  {
    failed = true;
    return;
  }
  bytes.reset();
  in.readIntoMemoryBlock(bytes);
  if (in.getStatus().failed())
  {
    failed = true;
    return;
  }
  magicFound = typeface->readFromMemory(bytes.getData(), prim::count(bytes.getSize()));
}
