// The fuzz targets over archive files share how an input becomes a file.
//
// A file's body sits behind a digest and a zlib stream, so mutated files
// almost never get past those two. The first input byte therefore chooses:
// even: the rest is a whole file, loaded as it is; odd: the rest is an
// archive body, which is deflated and given a correct digest first, so the
// fuzzer works on the structure itself. Where both container versions are
// read, bit 1 picks the version.
#pragma once

#include <juce_cryptography/juce_cryptography.h>
#include <zlib.h>

#include <cstdint>
#include <string>

inline std::string archiveFileFor(const std::uint8_t* data, std::size_t size, bool bothVersions)
{
  if (size == 0)
    return {};
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 1) == 0)
    return rest;
  uLongf n = compressBound(uLong(rest.size()));
  std::string compressed(n, '\0');
  compress2(reinterpret_cast<Bytef*>(&compressed[0]), &n, reinterpret_cast<const Bytef*>(rest.data()),
            uLong(rest.size()), 1);
  compressed.resize(n);
  const juce::MemoryBlock digest = juce::MD5(compressed.data(), compressed.size()).getRawChecksumData();
  return std::string(bothVersions && (data[0] & 2) != 0 ? "Qvm1" : "Qvm2") +
         std::string(static_cast<const char*>(digest.getData()), 16) + compressed;
}
