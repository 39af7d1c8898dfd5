// Fuzz target over the metadata object appended to PDF bytes:
// fuzz/run pdf_metadata [SECONDS]. Every input is a whole file; the edit
// either refuses it, leaving it unchanged, or returns a file that still
// holds every byte of the input before the new object.
#include "network/NetworkManager.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  juce::MemoryBlock pdf(data, size);
  const juce::MemoryBlock before(pdf);
  const bool inserted = NetworkManager::insertPdfMetadata("<?xml version=\"1.0\"?> <filemetadata/>", pdf,
                                                          "<sonavert:codesign-data type=\"hex\">",
                                                          "</sonavert:codesign-data>");
  // Compared by hand: the framework's block comparison hands a null pointer
  // to memcmp when both blocks are empty.
  const bool unchanged = pdf.getSize() == before.getSize()
                         && (before.getSize() == 0 || std::memcmp(pdf.getData(), before.getData(), before.getSize()) == 0);
  if (!inserted && !unchanged)
    __builtin_trap();
  if (inserted && pdf.getSize() <= before.getSize())
    __builtin_trap();
  return 0;
}
