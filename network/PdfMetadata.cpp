// The assignment metadata appended to a PDF that the exporter wrote: one more
// indirect object (a Flate stream of the metadata's hex text between two
// tags), a cross-reference entry for it and the counts and offset that
// change with it.
//
// The edit relies on the exporter's layout (one cross-reference section with
// one subsection from object 0, entries of the standard 20 bytes) and reads
// everything else as outside bytes: every search stays inside them, numbers
// are bounded, and a length that points past the end refuses the file. The
// edit is written only once every check has passed, so a refused file is left exactly as it was.
#include "network/NetworkManager.h"
#include "network/PdfMetadata.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr std::size_t none = std::size_t(-1);
// The largest object number the new object may take, so that it and the
// table's count stay positive 32-bit values.
constexpr std::int64_t maxObjectNumber = 0x7ffffffe;
// Digit runs longer than this are not numbers the file could mean.
constexpr std::size_t maxDigits = 18;

bool isDigit(char c)
{
  return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

struct Bytes
{
  const char* data;
  std::size_t size;

  // The first position p in [from, to) with the needle wholly before `to`.
  std::size_t find(std::size_t from, std::size_t to, const char* needle) const
  {
    const std::size_t n = std::strlen(needle);
    to = std::min(to, size);
    if (from > to || to - from < n || n == 0)
      return none;
    const char* p = data + from;
    const char* last = data + (to - n);
    while (p <= last)
    {
      p = static_cast<const char*>(std::memchr(p, needle[0], std::size_t(last - p) + 1));
      if (p == nullptr)
        return none;
      if (std::memcmp(p, needle, n) == 0)
        return std::size_t(p - data);
      ++p;
    }
    return none;
  }

  std::size_t find(std::size_t from, const char* needle) const { return find(from, size, needle); }

  template <typename Test>
  std::size_t skip(std::size_t at, Test test) const
  {
    while (at < size && test(data[at]))
      ++at;
    return at;
  }

  std::size_t skipDigits(std::size_t at) const { return skip(at, isDigit); }
  std::size_t skipNonDigits(std::size_t at) const
  {
    return skip(at, [](char c) { return !isDigit(c); });
  }
};

// A run of digits at a position: false when it starts or ends at the end of
// the bytes, or is too long to be a number.
struct DigitRun
{
  std::size_t start = 0, end = 0;
  std::uint64_t value = 0;

  bool read(const Bytes& bytes, std::size_t at)
  {
    start = at;
    end = bytes.skipDigits(at);
    if (start >= bytes.size || end >= bytes.size || end - start > maxDigits)
      return false;
    value = 0;
    for (std::size_t i = start; i < end; ++i)
      value = value * 10 + std::uint64_t(bytes.data[i] - '0');
    return true;
  }
};

// A run of the original bytes replaced by new text when the result is
// assembled.
struct Patch
{
  std::size_t at, length;
  std::string text;
};

std::string decimal(std::uint64_t value)
{
  return std::to_string(value);
}

// The object's stream: the zlib form of the tags around the text's UTF-8
// bytes as blank-separated lower-case hex pairs.
juce::MemoryBlock metadataPayload(const juce::String& text, const char* startTag, const char* endTag)
{
  const juce::MemoryBlock utf8(text.toRawUTF8(), text.getNumBytesAsUTF8());
  const juce::String hex = juce::String::toHexString(utf8.getData(), int(utf8.getSize()), 1);
  juce::MemoryOutputStream packed;
  {
    juce::GZIPCompressorOutputStream zip(packed, -1, 0);
    zip.write(startTag, std::strlen(startTag));
    zip.write(hex.toRawUTF8(), hex.getNumBytesAsUTF8());
    zip.write(endTag, std::strlen(endTag));
    zip.flush();
  }
  return packed.getMemoryBlock();
}
} // namespace

bool pdfmetadata::insert(const juce::String& text, juce::MemoryBlock& pdf, const char* startTag, const char* endTag,
                         Insertion* details)
{
  const Bytes bytes{static_cast<const char*>(pdf.getData()), pdf.getSize()};
  if (bytes.data == nullptr || startTag == nullptr || endTag == nullptr)
    return false;

  // Readers count every offset of the table and startxref from the "%PDF-"
  // header, which may follow up to 1,024 bytes of other data; offsets are
  // written the same way, or such a file's table would point past its
  // objects.
  std::size_t header = bytes.find(0, std::min(bytes.size, std::size_t(1024 + 5)), "%PDF-");
  if (header == none)
    header = 0;

  // The highest object number and the end of the last object.
  std::size_t cur = 0;
  std::int64_t highest = 0;
  for (;;)
  {
    const std::size_t lt = bytes.find(cur, "<<");
    if (lt == none)
      break;
    const std::size_t o = bytes.find(cur, lt, "obj");
    if (o == none)
      break;
    // Backwards from "obj", never before cur: the generation, then the
    // object number, whose first digit must lie after cur.
    std::ptrdiff_t p = std::ptrdiff_t(o) - 1;
    const std::ptrdiff_t floor = std::ptrdiff_t(cur);
    while (p >= floor && !isDigit(bytes.data[p]))
      --p;
    while (p >= floor && isDigit(bytes.data[p]))
      --p;
    while (p >= floor && !isDigit(bytes.data[p]))
      --p;
    std::ptrdiff_t q = p;
    while (q >= floor && isDigit(bytes.data[q]))
      --q;
    if (q < floor || p < floor || std::size_t(p - q) > 10)
      return false;
    std::int64_t number = 0;
    for (std::ptrdiff_t i = q + 1; i <= p; ++i)
      number = number * 10 + (bytes.data[i] - '0');
    if (number > maxObjectNumber)
      return false;
    highest = std::max(highest, number);

    std::size_t gt = bytes.find(lt, ">>");
    if (gt == none)
      return false;
    const std::size_t length = bytes.find(lt, gt, "/Length");
    if (length != none)
    {
      DigitRun run;
      if (!run.read(bytes, bytes.skipNonDigits(length + 7)))
        return false;
      if (run.value > 0)
      {
        const std::size_t stream = bytes.find(gt, "stream");
        if (stream == none)
          return false;
        std::size_t data = stream + 6;
        if (data + 1 < bytes.size && bytes.data[data] == '\r' && bytes.data[data + 1] == '\n')
          data += 2;
        else if (data < bytes.size && bytes.data[data] == '\n')
          data += 1;
        // The stream's data is jumped over, never searched.
        if (run.value > bytes.size - data)
          return false;
        gt = data + std::size_t(run.value);
      }
    }
    const std::size_t e = bytes.find(gt, "endobj");
    if (e == none || e + 7 > bytes.size)
      return false;
    cur = e + 7;
  }

  // The object, inserted right after the last object's "endobj" and its
  // end-of-line byte.
  const std::int64_t n = highest + 1;
  const std::size_t insertAt = cur;
  // No object after the header: nothing to append the new one to.
  if (header > 0 && insertAt <= header)
    return false;
  const juce::MemoryBlock payload = metadataPayload(text, startTag, endTag);
  std::string object = "\n" + decimal(std::uint64_t(n)) + " 0 obj\n<<\n/Type /Metadata\n/Subtype /XML\n/Length " +
                       decimal(payload.getSize()) + "\n/Filter /FlateDecode\n>>\nstream\n";
  object.append(static_cast<const char*>(payload.getData()), payload.getSize());
  object += "\nendstream\nendobj\n";
  std::vector<Patch> patches;
  patches.push_back({insertAt, 0, std::move(object)});
  const std::size_t grown = patches.back().text.size();

  Insertion found;
  found.objectNumber = n;
  found.objectOffset = insertAt + 1;

  // The table: its count, the new entry after the last one, /Size and
  // startxref, all read from the bytes after the inserted object.
  const std::size_t x = bytes.find(insertAt, "xref");
  if (x != none)
  {
    found.hasTable = true;
    const std::size_t xrefOffset = x + grown;
    std::size_t at = bytes.skipNonDigits(bytes.skipDigits(bytes.skipNonDigits(x + 4)));
    DigitRun count;
    if (!count.read(bytes, at))
      return false;
    patches.push_back({count.start, count.end - count.start, decimal(std::uint64_t(n + 1))});
    found.entries = n + 1;
    at = bytes.skipNonDigits(count.end);
    // Each entry skipped takes at least one byte: more entries than bytes
    // left refuse the file.
    if (std::uint64_t(n) > bytes.size - at)
      return false;
    for (std::int64_t i = 0; i < n && at < bytes.size; ++i)
    {
      at = bytes.skipDigits(at);
      at = bytes.skipNonDigits(at);
      at = bytes.skipDigits(at);
      at = bytes.skip(at, [](char c) { return !isLetter(c); });
      at = bytes.skip(at, isLetter);
      at = bytes.skip(at, [](char c) { return !isLetter(c) && !isDigit(c); });
    }
    if (at >= bytes.size)
      return false;
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", insertAt + 1 - header);
    patches.push_back({at, 0, entry});
    std::size_t from = at;
    const std::size_t size = bytes.find(at, "/Size");
    if (size != none)
    {
      DigitRun value;
      if (!value.read(bytes, bytes.skipNonDigits(size + 5)))
        return false;
      patches.push_back({value.start, value.end - value.start, decimal(std::uint64_t(n + 1))});
      from = value.start;
    }
    const std::size_t startxref = bytes.find(from, "startxref");
    if (startxref != none)
    {
      DigitRun value;
      if (!value.read(bytes, bytes.skipNonDigits(startxref + 9)))
        return false;
      patches.push_back({value.start, value.end - value.start, decimal(xrefOffset - header)});
      found.hasStartxref = true;
      found.startxref = xrefOffset;
    }
  }

  // The patches lie in increasing order of position, the object's first:
  // the bytes from there on are written once and put back in place, so the
  // file's bulk before the new object is never copied.
  std::string tail;
  std::size_t read = insertAt;
  for (const Patch& patch : patches)
  {
    tail.append(bytes.data + read, patch.at - read);
    tail += patch.text;
    read = patch.at + patch.length;
  }
  tail.append(bytes.data + read, bytes.size - read);
  pdf.setSize(insertAt + tail.size());
  std::memcpy(static_cast<char*>(pdf.getData()) + insertAt, tail.data(), tail.size());
  if (details != nullptr)
    *details = found;
  return true;
}

bool NetworkManager::insertPdfMetadata(const juce::String& text, juce::MemoryBlock& pdf, const char* startTag,
                                       const char* endTag)
{
  return pdfmetadata::insert(text, pdf, startTag, endTag);
}
