/*
 * Builds an archive body in one growing buffer, scratch, and finishes lengths as nodes close. A
 * handle's append first closes any deeper nodes, so its bytes land at the end of scratch and
 * inside the right node. BeginEntry stacks a new block on top of the current one; EndEntry closes
 * its nodes, copies its bytes to a chunk and cuts scratch back, so the outer block resumes where
 * it stopped. WriteBody comes last and emits the entries, then what remains in scratch as the root
 * block.
 */
#include "graph/ArchiveNode.h"

#include <cstring>

//------------------------------------------------------------------------------
// ArchiveCursor

bool ArchiveCursor::readLongVarint(std::uint64_t& value)
{
  std::uint64_t result = 0;
  for (int i = 0; i < 10; ++i)
  {
    if (pos >= end)
      return false;
    const std::uint8_t b = *pos++;
    // The tenth byte holds bit 63 alone; anything more does not fit.
    if (i == 9 && b > 1)
      return false;
    // Low groups come first: AC 02 gives 0x2C + (2 << 7) = 44 + 256 = 300.
    result |= std::uint64_t(b & 0x7F) << (7 * i);
    if ((b & 0x80) == 0)
    {
      value = result;
      return true;
    }
  }
  return false;
}

bool ArchiveCursor::Skip(std::uint64_t n)
{
  // Comparing before moving keeps a huge n from carrying pos past end; on failure the cursor stays
  // put.
  if (n > Remaining())
    return false;
  pos += n;
  return true;
}

int ArchiveVarintSize(std::uint64_t n)
{
  int size = 1;
  while (n >= 128)
  {
    n >>= 7;
    ++size;
  }
  return size;
}

//------------------------------------------------------------------------------
// ArchiveNode and ArchiveWriter

namespace
{
// Where ended entries are kept: in chunks of this size, a larger entry in a
// chunk of its own.
constexpr std::size_t entryChunkBytes = std::size_t(1) << 20;

void putVarint(char* to, std::uint64_t n)
{
  while (n >= 128)
  {
    *to++ = char((n & 0x7F) | 0x80);
    n >>= 7;
  }
  *to = char(n);
}

bool writeVarint(juce::OutputStream& out, std::uint64_t n)
{
  char bytes[10];
  putVarint(bytes, n);
  return out.write(bytes, std::size_t(ArchiveVarintSize(n)));
}
} // namespace

void ArchiveAppendVarint(std::string& bytes, std::uint64_t n)
{
  char encoded[10];
  putVarint(encoded, n);
  bytes.append(encoded, std::size_t(ArchiveVarintSize(n)));
}

void ArchiveNode::Append(const void* bytes, std::size_t n)
{
  if (!writer->writable(*this))
    return;
  // Open children must be closed first, or these bytes would count towards their lengths as well.
  writer->closeFrom(level + 1);
  writer->scratch.append(static_cast<const char*>(bytes), n);
}

void ArchiveNode::AppendVarint(std::uint64_t n)
{
  char bytes[10];
  putVarint(bytes, n);
  Append(bytes, std::size_t(ArchiveVarintSize(n)));
}

ArchiveNode ArchiveNode::AddUnnamedChild()
{
  if (!writer->writable(*this))
    return ArchiveNode(*writer, writer->open.size(), ~std::uint64_t(0)); // writes nowhere
  writer->closeFrom(level + 1);
  return writer->startNode();
}

bool ArchiveWriter::writable(const ArchiveNode& node)
{
  // The level alone is not enough, since a later sibling reuses it; the serial tells them apart.
  // The blockBase test rejects nodes of an outer block while an entry is being written.
  const bool ok = node.level < open.size() && open[node.level].serial == node.serial && node.level >= blockBase();
  if (!ok)
    misused = true;
  return ok;
}

void ArchiveWriter::closeFrom(std::size_t level)
{
  while (open.size() > level)
  {
    // Innermost nodes close first, so a child's longer length is already counted when its parent
    // is measured. Inserting here shifts only later bytes, so the lengthAt of outer nodes stays
    // right.
    const std::size_t at = open.back().lengthAt;
    open.pop_back();
    const std::uint64_t length = scratch.size() - at - 1;
    if (length < 128)
    {
      scratch[at] = char(length);
      continue;
    }
    // One length byte is already reserved, so only k - 1 are inserted: a length of 300 needs two
    // bytes, one new, and becomes AC 02.
    const int k = ArchiveVarintSize(length);
    scratch.insert(at + 1, std::size_t(k - 1), '\0');
    putVarint(&scratch[at], length);
  }
}

ArchiveNode ArchiveWriter::startNode()
{
  open.push_back(OpenNode{scratch.size(), nextSerial});
  scratch.push_back('\0'); // the length, once known
  return ArchiveNode(*this, open.size() - 1, nextSerial++);
}

ArchiveNode ArchiveWriter::AddField(std::string_view name)
{
  // A field sits directly in its block, so every node still open in this block ends here; those of
  // outer blocks stay open.
  closeFrom(blockBase());
  scratch.append(name.data(), name.size());
  scratch.push_back('\0');
  return startNode();
}

std::uint32_t ArchiveWriter::NewEntry()
{
  entries.emplace_back();
  return std::uint32_t(entries.size() - 1);
}

void ArchiveWriter::BeginEntry(std::uint32_t index)
{
  if (index >= entries.size())
  {
    misused = true;
    // A substitute entry keeps the matching EndEntry paired; misused already makes WriteBody fail.
    index = NewEntry();
  }
  blocks.push_back(OpenBlock{index, scratch.size(), open.size()});
}

void ArchiveWriter::EndEntry()
{
  if (blocks.empty())
  {
    misused = true;
    return;
  }
  const OpenBlock block = blocks.back();
  blocks.pop_back();
  closeFrom(block.firstNode);
  entries[block.index] = store(scratch.data() + block.scratchStart, scratch.size() - block.scratchStart);
  scratch.resize(block.scratchStart);
}

ArchiveWriter::Span ArchiveWriter::store(const char* bytes, std::size_t n)
{
  if (n == 0)
    return Span{};
  char* to = nullptr;
  // Entries above 256 KiB get their own chunk, so switching to a new shared chunk abandons less
  // than 256 KiB.
  if (n > entryChunkBytes / 4)
  {
    chunks.push_back(std::make_unique<char[]>(n));
    to = chunks.back().get(); // the current chunk keeps its free room
  }
  else
  {
    if (n > chunkLeft)
    {
      chunks.push_back(std::make_unique<char[]>(entryChunkBytes));
      chunkFree = chunks.back().get();
      chunkLeft = entryChunkBytes;
    }
    to = chunkFree;
    chunkFree += n;
    chunkLeft -= n;
  }
  // The copy is needed because scratch is cut back and reused. Growing chunks moves only the
  // pointers, so earlier spans stay valid.
  std::memcpy(to, bytes, n);
  return Span{to, n};
}

bool ArchiveWriter::WriteBody(juce::OutputStream& out)
{
  if (!blocks.empty())
    misused = true;
  bool ok = !misused;
  if (ok)
  {
    closeFrom(0);
    // The table's size precedes it, so it is summed up front: entries of 0 and 200 bytes give (1 +
    // 0) + (2 + 200) = 203.
    std::uint64_t table = 0;
    for (const Span& entry : entries)
      table += std::uint64_t(ArchiveVarintSize(entry.length)) + entry.length;
    ok = writeVarint(out, table);
    for (std::size_t i = 0; ok && i < entries.size(); ++i)
      ok = writeVarint(out, entries[i].length) &&
           (entries[i].length == 0 || out.write(entries[i].bytes, entries[i].length));
    ok = ok && writeVarint(out, scratch.size()) && out.write(scratch.data(), scratch.size());
  }
  // Swapping with empty temporaries releases the memory, which clear() need not do; this happens
  // on failure too.
  std::string().swap(scratch);
  std::vector<OpenNode>().swap(open);
  std::vector<Span>().swap(entries);
  std::vector<std::unique_ptr<char[]>>().swap(chunks);
  chunkFree = nullptr;
  chunkLeft = 0;
  return ok;
}
