#pragma once
// The MusicXML 3.0 part-wise DTD and its nine modules as built into the
// program (the bytes are generated from the DTD package at build time).
#include <cstddef>

namespace menc
{
struct EmbeddedDtdFile
{
  const char* name; // "partwise.dtd", "common.mod", ...
  const unsigned char* data;
  std::size_t size;
};

extern const EmbeddedDtdFile embeddedDtdFiles[];
extern const int numEmbeddedDtdFiles;
} // namespace menc
