#pragma once
// Hand-built archive bytes for tests: bodies are written byte by byte here,
// independently of the serializer, so tests can state exact encodings, make
// version-1 files (which the writer never makes) and forge hostile ones.
#include "graph/Archive.h"

#include <juce_cryptography/juce_cryptography.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace archive_test
{
using Bytes = std::string;

inline Bytes Varint(std::uint64_t n)
{
  Bytes b;
  ArchiveAppendVarint(b, n);
  return b;
}

// A named node (a field): name, 0, length, payload.
inline Bytes Field(const Bytes& name, const Bytes& payload)
{
  return name + Bytes(1, '\0') + Varint(payload.size()) + payload;
}

// An unnamed node (an element): length, payload.
inline Bytes Element(const Bytes& payload) { return Varint(payload.size()) + payload; }

inline Bytes LE(std::uint64_t v, int width)
{
  Bytes b;
  for (int i = 0; i < width; ++i)
    b.push_back(char(v >> (8 * i)));
  return b;
}

inline Bytes Ref(std::uint32_t index) { return Bytes(1, '\x05') + LE(index, 4); }
inline Bytes I32(std::int32_t v) { return Bytes(1, '\x04') + LE(std::uint32_t(v), 4); }
inline Bytes I16(std::int16_t v) { return Bytes(1, '\x02') + LE(std::uint16_t(v), 2); }
inline Bytes I64(std::int64_t v) { return Bytes(1, '\x06') + LE(std::uint64_t(v), 8); }

// A body: the object table (each entry given as its fields, concatenated)
// and the root fields.
inline Bytes Body(const std::vector<Bytes>& entries, const Bytes& rootFields)
{
  Bytes table;
  for (const auto& e : entries)
    table += Element(e);
  return Varint(table.size()) + table + Varint(rootFields.size()) + rootFields;
}

// The usual root block: field "" referring to entry 0.
inline Bytes Root(std::uint32_t index = 0) { return Field("", Ref(index)); }

inline Bytes Deflate(const Bytes& body, int level = Z_DEFAULT_COMPRESSION)
{
  uLongf size = compressBound(uLong(body.size()));
  Bytes out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(body.data()), uLong(body.size()),
            level);
  out.resize(size);
  return out;
}

// A container around already compressed bytes, with their correct digest.
inline Bytes ContainerOf(const Bytes& compressed, char version = '2')
{
  const juce::MemoryBlock digest = juce::MD5(compressed.data(), compressed.size()).getRawChecksumData();
  return Bytes("Qvm") + version + Bytes(static_cast<const char*>(digest.getData()), 16) + compressed;
}

inline Bytes Qvm(const Bytes& body, char version = '2') { return ContainerOf(Deflate(body), version); }

// The inflated body of a container written by the serializer.
inline Bytes Inflated(const Bytes& file)
{
  juce::HeapBlock<std::uint8_t> out;
  std::size_t size = 0;
  std::string error;
  if (file.size() < 20 ||
      !graph::qvm::Inflate(file.data() + 20, file.size() - 20, graph::qvm::MaxArchiveBytes, out, size, error))
    return {};
  return Bytes(reinterpret_cast<const char*>(out.get()), size);
}

// The names of the fields of one entry of a file the serializer wrote, in
// file order.
inline std::vector<std::string> fieldNamesOfEntry(const Bytes& file, int entry)
{
  const Bytes body = Inflated(file);
  ArchiveCursor cursor(body.data(), body.size());
  std::uint64_t tableSize = 0;
  cursor.ReadVarint(tableSize);
  ArchiveCursor table(cursor.pos, std::size_t(tableSize));
  ArchiveReadNode node;
  for (int i = 0; i <= entry; ++i)
    node.Parse(table, false);
  std::vector<std::string> names;
  ArchiveCursor fields = node.GetCursor();
  ArchiveReadNode field;
  while (!fields.AtEnd() && field.Parse(fields, true))
    names.emplace_back(field.GetName());
  return names;
}

template <class T>
Bytes Save(T& root)
{
  juce::MemoryOutputStream out;
  Archive archive(out);
  if (!archive.Save(root))
    return {};
  return Bytes(static_cast<const char*>(out.getData()), out.getDataSize());
}

// Loads into target; the error text (empty on success) goes to *error.
template <class T>
bool Load(const Bytes& file, T& target, std::string* error = nullptr)
{
  juce::MemoryInputStream in(file.data(), file.size(), false);
  Archive archive(in);
  const bool ok = archive.Load(target);
  if (error != nullptr)
    *error = archive.GetError();
  return ok;
}

inline Bytes Hex(const Bytes& bytes)
{
  static const char digits[] = "0123456789ABCDEF";
  Bytes s;
  for (unsigned char c : bytes)
  {
    if (!s.empty())
      s += ' ';
    s += digits[c >> 4];
    s += digits[c & 15];
  }
  return s;
}
} // namespace archive_test
