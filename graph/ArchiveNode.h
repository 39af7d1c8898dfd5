#pragma once
// The node tree of an archive.
//
// Write side: the serializer builds a tree of ArchiveNodes in memory (one named
// node per field, one unnamed node per container element and per object
// entry). A size pass (ComputeSize) puts an unsigned LEB128 length in front of
// every payload, and a write pass (WriteTo) streams the tree, freeing each
// node as soon as it has been written.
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

class ArchiveNode
{
public:
  // An unnamed node: an object entry, a container element or a top node.
  ArchiveNode() = default;
  // A named node: a field.
  explicit ArchiveNode(std::string_view name);
  ~ArchiveNode();

  ArchiveNode(const ArchiveNode&) = delete;
  ArchiveNode& operator=(const ArchiveNode&) = delete;

  const std::string& GetName() const { return name; }

  // The payload bytes (before the size pass: the raw payload).
  const std::string& GetPayload() const { return payload; }
  void Append(const void* bytes, std::size_t n) { payload.append(static_cast<const char*>(bytes), n); }
  void AppendByte(std::uint8_t b) { payload.push_back(char(b)); }

  // Children: unnamed ones (container elements, object entries) are written
  // before named ones (fields), whatever order they were added in.
  ArchiveNode& AddUnnamedChild();
  ArchiveNode& AddNamedChild(std::string_view childName);
  void AddUnnamedChild(std::unique_ptr<ArchiveNode> child);
  std::size_t NumUnnamedChildren() const { return unnamedCount; }
  std::size_t NumNamedChildren() const { return children.size() - unnamedCount; }

  // Puts LEB128(n) in front of the payload; returns the number of bytes added.
  std::size_t PrefixLength(std::uint64_t n);

  // Size pass: prefixes every payload in the subtree with its block length and
  // returns the encoded size of this node (with its name when named). Changes
  // the tree, so it runs exactly once before WriteTo.
  std::uint64_t ComputeSize(bool named);

  // Write pass: name (when named) and its 0 byte, payload, unnamed children,
  // named children. Frees the children and payload as it goes, also when a
  // write fails. True when every write succeeded.
  bool WriteTo(juce::OutputStream& out, bool named);

private:
  std::string name;
  std::string payload;
  std::vector<std::unique_ptr<ArchiveNode>> children; // unnamed first
  std::size_t unnamedCount = 0;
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
