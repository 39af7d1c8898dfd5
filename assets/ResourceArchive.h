#pragma once
// How resources and what refers to them are stored: a resource identifier
// as its 16 bytes raw (any other length is damage and fails the load), an
// owned block of bytes as an entry of its own holding a presence flag and
// the bytes, and the registry of the resource classes.
#include "graph/Archive.h"
#include "assets/Resource.h"
#include "primitives/ResourceId.h"

#include <memory>

template <>
struct ArchiveRawValue<ResourceId>
{
  static constexpr bool value = true;
  static void Write(ArchiveNode node, const ResourceId& id) { node.Append(id.getRawData(), 16); }
  static bool Read(Archive& archive, const ArchiveReadNode& node, ResourceId& id)
  {
    if (node.GetLength() != 16)
      return archive.Fail("Qvm archive is damaged: a resource identifier is not 16 bytes");
    id = ResourceId::fromBytes(node.GetStart());
    return true;
  }
};

// A block that may be none, written anew every time: its entry holds the
// field "" with one byte, 1 when there is a block and 0 when there is none,
// then with 1 the field "" holding the bytes. Reading a 1 replaces the member
// with a new block of the bytes, a 0 makes it none.
struct OwnedBlockRecord
{
  static constexpr bool ArchiveUntracked = true;
  std::unique_ptr<juce::MemoryBlock>& block;
  void serialize(Archive& archive);
};

template <>
struct ArchivePolymorphic<ResourceManager::Resource>
{
  static constexpr bool value = true;
  using Base = ResourceManager::Resource;
  // "AudioResource", "ImageResource", "VideoResource".
  static const ArchiveRegistry<Base>& Registry();
};
