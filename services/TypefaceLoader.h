#pragma once
// Loads one typeface outline file on a thread of its own.
#include "services/JThread.h"
#include "primitives/Typeface.h"

class TypefaceLoader : public JThread
{
public:
  // The typeface is not owned; it must outlive the thread.
  TypefaceLoader(const juce::File& file, lumo::Typeface& typeface);
  ~TypefaceLoader() override;

  // Reads the whole file and hands the bytes to the typeface. A file that
  // cannot be opened or read sets failed and leaves the typeface as it was.
  void threadWork() override;

  juce::File file;
  juce::MemoryBlock bytes;
  lumo::Typeface* typeface;
  bool failed = false;
  // Whether the bytes began with the outline file's magic; false for an empty
  // file, which then loads as an empty typeface.
  bool magicFound = false;
};
