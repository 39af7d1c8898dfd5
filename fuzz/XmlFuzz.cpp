// Fuzz target over the check that decides whether XML text from a file may
// go to the framework's parser, the parse of every text it lets through and
// the writing back of what is kept: fuzz/run xml [SECONDS]. The input is the
// text itself; like the archive's text fields it must be well-formed UTF-8.
#include "graph/Archive.h"
#include "primitives/String.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const char* text = reinterpret_cast<const char*>(data);
  if (size == 0 || !prim::IsWellFormedUTF8(text, prim::count(size)) || !archive_detail::XmlLooksSafe(text, size))
    return 0;
  // What is kept is written back on one line, as the archive writes it.
  if (const auto element = juce::parseXML(juce::String::fromUTF8(text, int(size))))
    if (!archive_detail::XmlCannotBeWrittenOnOneLine(*element))
      element->toString(juce::XmlElement::TextFormat().singleLine());
  return 0;
}
