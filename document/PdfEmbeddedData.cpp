// The scan of a PDF's bytes for the elements an export or a download put in
// its compressed metadata streams.
#include "document/PdfEmbeddedData.h"

#include "graph/QvmContainer.h"
#include "primitives/File.h"
#include "primitives/String.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace
{
bool isDigit(char c)
{
  return c >= '0' && c <= '9';
}

// The first ASCII digit at or after a position, or the end. The scan only
// moves forward, so the last answer is kept: a search that starts between
// the last start and the digit found then is answered without reading the
// bytes again. Without it a file of many "/Length" keywords and no digit
// would be read to its end once for each.
class DigitFinder
{
public:
  explicit DigitFinder(const char* end) : end(end) {}

  const char* next(const char* from)
  {
    if (from >= end)
      return end;
    if (searchedFrom != nullptr && from >= searchedFrom && from <= found)
      return found;
    const char* p = from;
    while (p < end && !isDigit(*p))
      ++p;
    searchedFrom = from;
    found = p;
    return p;
  }

private:
  const char* end;
  const char* searchedFrom = nullptr;
  const char* found = nullptr;
};

// The number after a "/Length" keyword: non-digits skipped, then at most
// MaxLengthDigits digits. False when no digit follows inside the bytes.
bool readLength(DigitFinder& digits, const char* from, const char* end, std::uint64_t& length)
{
  const char* p = digits.next(from);
  if (p == end)
    return false;
  length = 0;
  for (int n = 0; n < pdf_embedded::MaxLengthDigits && p < end && isDigit(*p); ++n, ++p)
    length = length * 10 + std::uint64_t(*p - '0');
  return true;
}

int hexDigitValue(unsigned char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z')
    return c - 'A' + 10;
  return -1;
}
} // namespace

std::uint64_t pdf_embedded::StreamInflateLimit(std::uint64_t length)
{
  // Never more than the archive itself allows.
  const std::uint64_t limit = graph::qvm::InflateLimit(length);
  if (length > (limit - StreamInflateFloorBytes) / StreamInflateMaxRatio)
    return limit;
  return std::min(limit, StreamInflateFloorBytes + length * StreamInflateMaxRatio);
}

bool findBytes(const char* start, const char* end, const char* needle, const char*& position)
{
  if (start == nullptr || end == nullptr || needle == nullptr || end <= start)
    return false;
  const std::size_t n = std::strlen(needle);
  if (n == 0 || std::size_t(end - start) < n)
    return false;
  const char* last = end - n; // the last place a whole needle fits
  for (const char* p = start; p <= last;)
  {
    const void* hit = std::memchr(p, needle[0], std::size_t(last - p) + 1);
    if (hit == nullptr)
      return false;
    p = static_cast<const char*>(hit);
    if (std::memcmp(p + 1, needle + 1, n - 1) == 0)
    {
      position = p;
      return true;
    }
    ++p;
  }
  return false;
}

void decodeHexText(const char* start, const char* end, juce::MemoryBlock& block)
{
  block.reset();
  if (start == nullptr || end <= start)
    return;
  // Two text bytes at least go into each byte.
  block.setSize(std::size_t(end - start) / 2, false);
  auto* out = static_cast<std::uint8_t*>(block.getData());
  std::size_t written = 0;
  std::uint32_t value = 0;
  int digits = 0;
  for (const char* p = start; p < end && *p != 0; ++p)
  {
    const int d = hexDigitValue(static_cast<unsigned char>(*p));
    if (d < 0)
      continue;
    value = (value << 4) | std::uint32_t(d);
    if (++digits == 2)
    {
      out[written++] = std::uint8_t(value);
      value = 0;
      digits = 0;
    }
  }
  block.setSize(written, false);
}

std::size_t extractTaggedHex(const juce::MemoryBlock& bytes, juce::MemoryBlock& block, bool& found,
                             const char* openingTag, const char* closingTag, std::size_t start)
{
  found = false;
  block.reset();
  const char* const base = static_cast<const char*>(bytes.getData());
  const char* const end = base + bytes.getSize();
  if (base == nullptr || openingTag == nullptr || closingTag == nullptr)
    return 0;
  const std::size_t openingLength = std::strlen(openingTag);
  const char* cursor = base + std::min(start, bytes.getSize());

  DigitFinder digits(end);
  juce::HeapBlock<std::uint8_t> text;
  std::size_t textSize = 0;
  const char* hexStart = nullptr;
  const char* hexEnd = nullptr;
  for (;;)
  {
    const char* dictionary = nullptr;
    const char* dictionaryEnd = nullptr;
    if (!findBytes(cursor, end, "<<", dictionary) || !findBytes(dictionary, end, ">>", dictionaryEnd))
      break;
    cursor = dictionaryEnd;

    // Only a dictionary of its own that names the filter and a direct
    // length: a length from an earlier dictionary says nothing of this
    // stream, and one that is no number, or none, leaves nothing to inflate.
    const char* keyword = nullptr;
    if (!findBytes(dictionary, dictionaryEnd, "/FlateDecode", keyword) ||
        !findBytes(dictionary, dictionaryEnd, "/Length", keyword))
      continue;
    std::uint64_t length = 0;
    if (!readLength(digits, keyword + 7, end, length) || length == 0)
      continue;

    const char* keywordStream = nullptr;
    if (!findBytes(dictionaryEnd, end, "stream", keywordStream))
      break;
    cursor = keywordStream + 6;
    if (end - cursor >= 2 && cursor[0] == '\r' && cursor[1] == '\n')
      cursor += 2;
    else if (cursor < end && cursor[0] == '\n')
      cursor += 1;
    // A length that runs past the end of the bytes: a cut file, or a length
    // that is not this stream's. The scan goes on after the keyword.
    if (length > std::uint64_t(end - cursor))
      continue;

    // The stream must inflate cleanly to its end within its bound; a
    // damaged stream, or one that is not all zlib, holds nothing.
    std::string error;
    const bool inflated =
        graph::qvm::Inflate(cursor, std::size_t(length), pdf_embedded::StreamInflateLimit(length), text, textSize,
                            error);
    cursor += length;
    if (!inflated)
      continue;

    const char* textStart = reinterpret_cast<const char*>(text.get());
    const char* textEnd = textStart + textSize;
    const char* opening = nullptr;
    if (!findBytes(textStart, textEnd, openingTag, opening))
      continue;
    const char* from = opening + openingLength;
    const char* closing = nullptr;
    const char* to = findBytes(from, textEnd, closingTag, closing) ? closing : textEnd;
    if (to > from)
    {
      hexStart = from;
      hexEnd = to;
      found = true;
      break;
    }
  }
  if (found)
    decodeHexText(hexStart, hexEnd, block);
  return std::size_t(cursor - base);
}

void readPdfEmbeddedData(const juce::String& path, juce::MemoryBlock& block, bool& found, juce::String& codesign,
                         const juce::MemoryBlock* source)
{
  found = false;
  block.reset();
  juce::MemoryBlock file;
  if (source == nullptr)
  {
    const std::string name = path.toStdString();
    const prim::count size = prim::FileSize(name.c_str());
    if (size <= 0 || std::uint64_t(size) > pdf_embedded::MaxFileBytes)
      return;
    try
    {
      file.setSize(std::size_t(size), false);
    }
    catch (const std::bad_alloc&)
    {
      return;
    }
    if (!prim::ReadFile(name.c_str(), file.getData(), size))
      return;
  }
  const juce::MemoryBlock& bytes = source != nullptr ? *source : file;

  const std::size_t stop =
      extractTaggedHex(bytes, block, found, pdf_embedded::extraDataOpening, pdf_embedded::extraDataClosing);
  // The codesign element counts only in a stream after the extra data's.
  juce::MemoryBlock codesignBytes;
  bool codesignFound = false;
  extractTaggedHex(bytes, codesignBytes, codesignFound, pdf_embedded::codesignOpening,
                   pdf_embedded::codesignClosing, stop);
  if (codesignFound)
    codesign = prim::TextFromUTF8(codesignBytes.getData(), prim::count(codesignBytes.getSize()));
}

void paintPortfolioToPdf(lumo::Portfolio& portfolio, lumo::painters::PDF::Properties& properties)
{
  auto painter = std::make_unique<lumo::painters::PDF>();
  painter->Paint(portfolio, &properties);
}
