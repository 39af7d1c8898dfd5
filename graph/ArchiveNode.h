#pragma once
// The nodes of an archive body.
//
// Write side: ArchiveWriter writes the body's bytes as the serializer goes
// (one named node per field, one unnamed node per container element), each
// node an unsigned LEB128 length and its bytes; ArchiveNode is a handle to the
// node being written.
//
// Read side: the inflated body is never copied. An ArchiveReadNode is a view
// of one block of it (name, start, length), and ArchiveCursor is a byte
// cursor that cannot move past the end of the block it was made for: every
// read through it is checked, so a damaged or hostile body can only make a
// read fail, never make it leave its block.
#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A position inside a block of archive bytes and the end of that block.
struct ArchiveCursor
{
  const std::uint8_t* pos = nullptr;
  const std::uint8_t* end = nullptr;

  ArchiveCursor() = default;
  ArchiveCursor(const void* start, std::size_t length)
      : pos(static_cast<const std::uint8_t*>(start)), end(pos + length)
  {
  }

  std::size_t Remaining() const { return std::size_t(end - pos); }
  bool AtEnd() const { return pos >= end; }

  // Unsigned LEB128: at most 10 bytes, and the value must fit 64 bits.
  // False (cursor unspecified) when the number is cut off or too long.
  bool ReadVarint(std::uint64_t& value)
  {
    if (pos < end && *pos < 0x80)
    {
      value = *pos++;
      return true;
    }
    return readLongVarint(value);
  }
  bool ReadByte(std::uint8_t& value)
  {
    if (pos >= end)
      return false;
    value = *pos++;
    return true;
  }
  bool Skip(std::uint64_t n);

private:
  bool readLongVarint(std::uint64_t& value);
};

// Number of bytes of the shortest LEB128 encoding of n (1 to 10).
int ArchiveVarintSize(std::uint64_t n);
// Appends the shortest LEB128 encoding of n.
void ArchiveAppendVarint(std::string& bytes, std::uint64_t n);

class ArchiveWriter;

// A node being written: a field of the block being written, or an element
// inside another node. A small handle into the writer. A node stays open, and
// its handle usable, until a later node of its block is started at its level
// or above, or its block ends; bytes appended go after everything written into
// it so far, so a node gets its own bytes first and then its elements.
class ArchiveNode
{
public:
  void Append(const void* bytes, std::size_t n);
  // Appends the shortest LEB128 encoding of n (a container's count).
  void AppendVarint(std::uint64_t n);
  // Starts an unnamed node (a container element) inside this one.
  ArchiveNode AddUnnamedChild();

private:
  friend class ArchiveWriter;
  ArchiveNode(ArchiveWriter& writer, std::size_t level, std::uint64_t serial)
      : writer(&writer), level(level), serial(serial)
  {
  }

  ArchiveWriter* writer;
  std::size_t level;    // its place among the writer's open nodes
  std::uint64_t serial; // tells it from a later node at the same place
};

// The write side of an archive body: the root block and the object table's
// entries, written straight into their final bytes.
//
// The root block is open from the start. An entry is opened when its object
// is first met and closed when its fields are written; entries nest (one is
// opened while another is being written) and close in the opposite order, so
// the open ones are stacked in one buffer and each is moved out to the finished
// entries when it closes. Inside a block, nodes are written depth first in the
// order they are started: the name and its 0 byte (for a field), a length
// byte, then the node's bytes and its elements. When a node closes, its length
// is filled in, and the few nodes longer than 127 bytes move their bytes up to
// make room for a longer length.
class ArchiveWriter
{
public:
  ArchiveWriter() = default;
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;

  // Appends an empty entry to the object table and returns its index.
  std::uint32_t NewEntry();
  std::size_t NumEntries() const { return entries.size(); }
  // Makes the entry the block that fields go to, until EndEntry. The nodes
  // open in the block written so far stay open below it.
  void BeginEntry(std::uint32_t index);
  void EndEntry();

  // Starts a field of the current block.
  ArchiveNode AddField(std::string_view name);

  // True when a node was written through a handle that was no longer open,
  // or blocks were not begun and ended in pairs; the body is then wrong.
  bool Misused() const { return misused; }

  // Writes the body (LEB128 T, the object table of T bytes, LEB128 R, the
  // root block of R bytes) once every entry has ended, and frees it. False
  // when a write fails or the writer was misused.
  bool WriteBody(juce::OutputStream& out);

private:
  friend class ArchiveNode;

  struct OpenNode
  {
    std::size_t lengthAt; // the length byte, in scratch
    std::uint64_t serial;
  };
  struct OpenBlock
  {
    std::uint32_t index;
    std::size_t scratchStart;
    std::size_t firstNode; // the block's first open node
  };
  struct Span
  {
    const char* bytes = nullptr;
    std::size_t length = 0;
  };

  // The first open node of the block being written.
  std::size_t blockBase() const { return blocks.empty() ? 0 : blocks.back().firstNode; }
  // Whether the handle is open and in the block being written; notes misuse.
  bool writable(const ArchiveNode& node);
  // Closes every open node from the given level up.
  void closeFrom(std::size_t level);
  ArchiveNode startNode();
  // Keeps the bytes of a closed entry until the body is written.
  Span store(const char* bytes, std::size_t n);

  std::string scratch;            // the open blocks, the root block first
  std::vector<OpenNode> open;     // their open nodes, outermost first
  std::vector<OpenBlock> blocks;  // the open entries, innermost last
  std::vector<Span> entries;      // each entry's bytes once it has ended
  std::vector<std::unique_ptr<char[]>> chunks; // where ended entries are kept
  char* chunkFree = nullptr;
  std::size_t chunkLeft = 0;
  std::uint64_t nextSerial = 0;
  bool misused = false;
};

// One block of the inflated body: a field (named) or an element or entry
// (unnamed). Does not own its bytes; they live in the reader's body until
// the load is finished.
class ArchiveReadNode
{
public:
  ArchiveReadNode() = default;

  // Reads one node at the cursor: its zero-terminated name when named, then
  // its length, and skips its block. False when the name has no terminator or
  // the length is malformed or runs past the cursor's block.
  bool Parse(ArchiveCursor& cursor, bool named)
  {
    valid = false;
    const std::uint8_t* p = cursor.pos;
    if (named)
    {
      // Names are short; a name without its 0 byte fails at the block's end.
      while (p < cursor.end && *p != 0)
        ++p;
      if (p == cursor.end)
        return false;
      name = reinterpret_cast<const char*>(cursor.pos);
      nameLength = std::uint32_t(p - cursor.pos);
      cursor.pos = p + 1;
    }
    else
    {
      name = "";
      nameLength = 0;
    }
    std::uint64_t n = 0;
    if (!cursor.ReadVarint(n) || n > cursor.Remaining())
      return false;
    start = cursor.pos;
    length = n;
    cursor.pos += n;
    valid = true;
    return true;
  }

  bool IsValid() const { return valid; }
  std::string_view GetName() const { return std::string_view(name, nameLength); }
  const std::uint8_t* GetStart() const { return start; }
  std::uint64_t GetLength() const { return length; }
  bool IsEmpty() const { return length == 0; }
  ArchiveCursor GetCursor() const { return ArchiveCursor(start, std::size_t(length)); }

private:
  const char* name = "";
  std::uint32_t nameLength = 0;
  bool valid = false;
  const std::uint8_t* start = nullptr;
  std::uint64_t length = 0;

  friend class Archive;
};
