#pragma once
// The metadata object appended to an exported PDF, with what the edit found
// and wrote (for the developer tool and the tests).
#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace pdfmetadata
{
struct Insertion
{
  // The new object's number and where its first digit lies.
  std::int64_t objectNumber = 0;
  std::size_t objectOffset = 0;
  // The table's new entry count (0 without a table) and the new startxref
  // value (0 without one).
  std::int64_t entries = 0;
  std::size_t startxref = 0;
  bool hasTable = false;
  bool hasStartxref = false;
};

// NetworkManager::insertPdfMetadata with the details; on false the bytes are
// left as they were.
bool insert(const juce::String& text, juce::MemoryBlock& pdf, const char* startTag, const char* endTag,
            Insertion* details = nullptr);
} // namespace pdfmetadata
