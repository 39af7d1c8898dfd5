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
  if (children.empty())
    children.reserve(8); // an object's fields: one allocation for most
  children.push_back(std::make_unique<ArchiveNode>(childName));
  return *children.back();
}

std::size_t ArchiveNode::PrefixLength(std::uint64_t n)
{
  char prefix[10];
  std::size_t k = 0;
  while (n >= 128)
  {
    prefix[k++] = char((n & 0x7F) | 0x80);
    n >>= 7;
  }
  prefix[k++] = char(n);
  // In place: small payloads stay in the string's own buffer.
  payload.insert(0, prefix, k);
  return k;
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

