#include "document/core/DocumentFile.h"

#include <cstring>

void DocumentFile::serialize(Archive& archive)
{
  archive.Field("version", version);
  archive.Field("metaData", metaData);
  archive.Field("document", document);
}

void DocumentFile::clear()
{
  version = 0;
  metaData.reset();
  document.reset();
}

bool DocumentFile::writeTo(juce::OutputStream& output, DocumentFile& record)
{
  Archive archive(output);
  return archive.Save(record);
}

bool DocumentFile::readFrom(juce::InputStream& input, DocumentFile& record)
{
  Archive archive(input);
  return archive.Load(record);
}

bool isArchiveStream(juce::InputStream& input)
{
  char magic[4] = {};
  const int n = input.read(magic, 4);
  input.setPosition(0);
  return n == 4 && (std::memcmp(magic, "Qvm1", 4) == 0 || std::memcmp(magic, "Qvm2", 4) == 0);
}
