/*
 * Stores a document file as one archive record and reads it back, either with the body in a memory
 * block or in place, with the body as a view into the outer archive's bytes. DocumentFileReader
 * takes the second way: it loads the outer record, opens a second archive on the view, then drops
 * the outer one. The view is valid only while the outer archive lives.
 */
#include "document/core/DocumentFile.h"

#include <cstring>

void DocumentFile::serialize(Archive& archive)
{
  archive.Field("version", version);
  archive.Field("metaData", metaData);
  if (readingInPlace && archive.IsReading())
    archive.Field("document", bodyInPlace);
  else
    archive.Field("document", document);
}

void DocumentFile::clear()
{
  version = 0;
  metaData.reset();
  document.reset();
  bodyInPlace = DocumentBodyBytes();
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

bool DocumentFile::readInPlace(Archive& archive, DocumentFile& record)
{
  record.readingInPlace = true;
  const bool read = archive.Load(record);
  record.readingInPlace = false;
  return read;
}

DocumentBodyBytes DocumentFile::getBody() const
{
  if (bodyInPlace.data != nullptr)
    return bodyInPlace;
  return {static_cast<const std::uint8_t*>(document.getData()), document.getSize()};
}

DocumentFileReader::DocumentFileReader(juce::InputStream& input, void* bodyContext)
    : outer(std::make_unique<Archive>(input)), context(bodyContext)
{
  outer->DeferDigest();
  outer->KeepBody();
}

DocumentFileReader::~DocumentFileReader()
{
  // The body reads from the record's bytes: it goes first.
  bodyArchive.reset();
  bodyInput.reset();
}

bool DocumentFileReader::open()
{
  // Works once: success and failure both release the outer archive, so a second call returns
  // false.
  if (outer == nullptr)
    return false;
  if (!DocumentFile::readInPlace(*outer, record))
  {
    outer.reset();
    return false;
  }
  const DocumentBodyBytes bytes = record.getBody();
  bodyInput = std::make_unique<juce::MemoryInputStream>(bytes.data, bytes.size, false);
  bodyArchive = std::make_unique<Archive>(*bodyInput, context);
  bodyArchive->ReadInside(outer.get());
  // The digest check, deferred in the constructor, comes after the body has loaded. The outer
  // archive must last through both steps, as the body's stream reads its bytes without a copy.
  const bool opened = bodyArchive->Load() && outer->CheckDigest();
  bodyArchive->ReadInside(nullptr);
  // The body is inflated: the record's bytes go.
  outer.reset();
  record.bodyInPlace = DocumentBodyBytes();
  return opened;
}

bool isArchiveStream(juce::InputStream& input)
{
  // A stream shorter than four bytes is no archive.
  char magic[4] = {};
  const int n = input.read(magic, 4);
  input.setPosition(0);
  return n == 4 && (std::memcmp(magic, "Qvm1", 4) == 0 || std::memcmp(magic, "Qvm2", 4) == 0);
}
