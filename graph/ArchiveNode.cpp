#include "graph/ArchiveNode.h"

#include <cstring>

//------------------------------------------------------------------------------
// ArchiveCursor

bool ArchiveCursor::ReadVarint(std::uint64_t& value)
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
    result |= std::uint64_t(b & 0x7F) << (7 * i);
    if ((b & 0x80) == 0)
    {
      value = result;
      return true;
    }
  }
  return false;
}

bool ArchiveCursor::ReadByte(std::uint8_t& value)
{
  if (pos >= end)
    return false;
  value = *pos++;
  return true;
}

bool ArchiveCursor::Skip(std::uint64_t n)
{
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

void ArchiveAppendVarint(std::string& bytes, std::uint64_t n)
{
  while (n >= 128)
  {
    bytes.push_back(char((n & 0x7F) | 0x80));
    n >>= 7;
  }
  bytes.push_back(char(n));
}

//------------------------------------------------------------------------------
// ArchiveNode

ArchiveNode::ArchiveNode(std::string_view nodeName) : name(nodeName) {}

ArchiveNode::~ArchiveNode() = default;

ArchiveNode& ArchiveNode::AddUnnamedChild()
{
  AddUnnamedChild(std::make_unique<ArchiveNode>());
  return *children[unnamedCount - 1];
}

void ArchiveNode::AddUnnamedChild(std::unique_ptr<ArchiveNode> child)
{
  if (unnamedCount == children.size())
    children.push_back(std::move(child));
  else
    children.insert(children.begin() + std::ptrdiff_t(unnamedCount), std::move(child));
  ++unnamedCount;
}

ArchiveNode& ArchiveNode::AddNamedChild(std::string_view childName)
{
  children.push_back(std::make_unique<ArchiveNode>(childName));
  return *children.back();
}

std::size_t ArchiveNode::PrefixLength(std::uint64_t n)
{
  std::string prefixed;
  prefixed.reserve(payload.size() + 10);
  ArchiveAppendVarint(prefixed, n);
  const std::size_t added = prefixed.size();
  prefixed += payload;
  payload.swap(prefixed);
  return added;
}

std::uint64_t ArchiveNode::ComputeSize(bool named)
{
  std::uint64_t s = payload.size();
  for (std::size_t i = 0; i < children.size(); ++i)
    s += children[i]->ComputeSize(i >= unnamedCount);
  std::uint64_t total = s + PrefixLength(s);
  if (named)
    total += name.size() + 1;
  return total;
}

bool ArchiveNode::WriteTo(juce::OutputStream& out, bool named)
{
  bool ok = true;
  if (named)
  {
    ok = out.write(name.data(), name.size()) && out.writeByte(0);
  }
  if (ok)
    ok = out.write(payload.data(), payload.size());
  std::string().swap(payload);
  for (std::size_t i = 0; i < children.size(); ++i)
  {
    if (ok)
      ok = children[i]->WriteTo(out, i >= unnamedCount);
    children[i].reset();
  }
  std::vector<std::unique_ptr<ArchiveNode>>().swap(children);
  unnamedCount = 0;
  return ok;
}

//------------------------------------------------------------------------------
// ArchiveReadNode

bool ArchiveReadNode::Parse(ArchiveCursor& cursor, bool named)
{
  valid = false;
  name = "";
  nameLength = 0;
  if (named)
  {
    if (cursor.AtEnd())
      return false;
    const void* zero = std::memchr(cursor.pos, 0, cursor.Remaining());
    if (zero == nullptr)
      return false;
    const auto* z = static_cast<const std::uint8_t*>(zero);
    name = reinterpret_cast<const char*>(cursor.pos);
    nameLength = std::uint32_t(z - cursor.pos);
    cursor.pos = z + 1;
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
