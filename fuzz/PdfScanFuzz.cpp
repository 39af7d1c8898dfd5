// Fuzz target over the scan of PDF bytes for the document and codesign
// elements: fuzz/run pdf_scan [SECONDS].
//
// Mutated compressed streams almost never inflate, so the first input byte
// chooses: even: the rest is a whole file, scanned as it is; odd: the rest
// is the text of streams, separated by "\n%%\n", each compressed and
// written as a metadata stream object (bit 1: with a carriage return and
// line feed after "stream"), so the fuzzer works on the inflated text, the
// tags and the hex digits.
#include "document/PdfEmbeddedData.h"

#include <zlib.h>

#include <cstdint>
#include <string>

namespace
{
std::string compressed(const std::string& text)
{
  uLongf size = compressBound(uLong(text.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(text.data()),
                uLong(text.size()), Z_BEST_SPEED) != Z_OK)
    return std::string();
  out.resize(size);
  return out;
}

std::string streamsOf(const std::string& texts, bool crlf)
{
  std::string file = "%PDF-1.3\n";
  const std::string separator = "\n%%\n";
  std::size_t at = 0;
  for (int object = 1; at <= texts.size(); ++object)
  {
    std::size_t next = texts.find(separator, at);
    if (next == std::string::npos)
      next = texts.size();
    const std::string data = compressed(texts.substr(at, next - at));
    file += std::to_string(object) + " 0 obj\n<<\n/Type /Metadata\n/Subtype /XML\n/Length " +
            std::to_string(data.size()) + "\n/Filter /FlateDecode\n>>\nstream" + (crlf ? "\r\n" : "\n") + data +
            "\nendstream\nendobj\n\n";
    at = next + separator.size();
  }
  return file;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string file = (data[0] & 1) != 0 ? streamsOf(rest, (data[0] & 2) != 0) : rest;
  const juce::MemoryBlock bytes(file.data(), file.size());

  juce::MemoryBlock body;
  bool found = false;
  juce::String codesign;
  readPdfEmbeddedData("fuzz.pdf", body, found, codesign, &bytes);
  if (!found && body.getSize() != 0)
    __builtin_trap();
  // Every start offset is allowed, also past the end.
  juce::MemoryBlock other;
  const std::size_t stop = extractTaggedHex(bytes, other, found, pdf_embedded::codesignOpening,
                                            pdf_embedded::codesignClosing, std::size_t(data[0]) * 7);
  if (stop > bytes.getSize())
    __builtin_trap();
  return 0;
}
