#include "document/DocumentFile.h"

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

namespace
{
// Where the body's container lies in a record's inflated body, told from
// its first bytes while the rest still inflates: the record as writeTo
// writes it, the table's first entry holding "version", "metaData" and
// "document". Only a guess, to start the container's digest early: the
// guess is used only when the record, read in full, puts the container at
// exactly these bytes.
struct BodyLocator
{
  bool decided = false, found = false;
  std::size_t start = 0, length = 0;

  void look(const std::uint8_t* bytes, std::size_t n)
  {
    if (decided)
      return;
    ArchiveCursor c(bytes, n);
    std::uint64_t table = 0, entry = 0;
    if (c.ReadVarint(table) && c.ReadVarint(entry) && entry <= table)
    {
      // Offsets from the start of the bytes; the entry mostly ends beyond
      // what is inflated yet.
      const std::uint64_t entryEnd = std::uint64_t(c.pos - bytes) + entry;
      std::size_t at = std::size_t(c.pos - bytes);
      while (at < entryEnd && at < n)
      {
        const auto* stop = static_cast<const std::uint8_t*>(std::memchr(bytes + at, 0, n - at));
        if (stop == nullptr || std::uint64_t(stop - bytes) >= entryEnd)
          break;
        const std::size_t nameLength = std::size_t(stop - (bytes + at));
        const bool isDocument = nameLength == 8 && std::memcmp(bytes + at, "document", 8) == 0;
        ArchiveCursor size(stop + 1, n - std::size_t(stop + 1 - bytes));
        std::uint64_t length = 0;
        if (!size.ReadVarint(length))
          break;
        at = std::size_t(size.pos - bytes);
        if (isDocument)
        {
          if (length < 20 || length > entryEnd - at)
            return giveUp();
          start = at;
          this->length = std::size_t(length);
          found = decided = true;
          return;
        }
        if (length > n - at)
          break;
        at += std::size_t(length);
      }
    }
    // Not told yet; a record whose first megabytes do not tell is not
    // guessed at.
    if (n >= limit)
      giveUp();
  }

  void giveUp() { decided = true; }

  static constexpr std::size_t limit = std::size_t(16) << 20;
};
} // namespace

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
  if (outer == nullptr)
    return false;
  // The body's container is digested as the record inflates, from the
  // moment its first bytes tell where the container lies.
  auto early = std::make_unique<graph::qvm::DigestCheck>();
  BodyLocator locator;
  const std::uint8_t* inflated = nullptr;
  outer->WatchInflation([&](const std::uint8_t* bytes, std::size_t n) {
    if (bytes == nullptr || (inflated != nullptr && bytes != inflated))
    {
      // The bytes move: the guess is off.
      early->Abandon();
      locator.giveUp();
      return;
    }
    inflated = bytes;
    if (!locator.decided)
    {
      locator.look(bytes, n);
      if (locator.found && !early->IsStarted())
      {
        if (n < locator.start + 20)
          locator.decided = locator.found = false; // its digest is not there yet
        else
          early->StartFollowing(bytes + locator.start + 20, locator.length - 20, bytes + locator.start + 4);
      }
    }
    if (early->IsStarted() && n > locator.start + 20)
      early->Publish(n - locator.start - 20);
  });
  const bool read = DocumentFile::readInPlace(*outer, record);
  outer->WatchInflation(nullptr);
  if (early->IsStarted())
  {
    // Fully written, or never to be.
    const DocumentBodyBytes bytes = record.getBody();
    if (!read || inflated == nullptr || bytes.data != inflated + locator.start)
      early->Abandon();
    else
      early->Publish(locator.length - 20);
  }
  if (!read)
  {
    early.reset();
    outer.reset();
    return false;
  }
  const DocumentBodyBytes bytes = record.getBody();
  bodyInput = std::make_unique<juce::MemoryInputStream>(bytes.data, bytes.size, false);
  bodyArchive = std::make_unique<Archive>(*bodyInput, context);
  bodyArchive->UseDigestCheck(std::move(early));
  bodyArchive->ReadInside(outer.get());
  const bool opened = bodyArchive->Load() && outer->CheckDigest();
  bodyArchive->ReadInside(nullptr);
  // The body is inflated: the record's bytes go.
  outer.reset();
  record.bodyInPlace = DocumentBodyBytes();
  return opened;
}

bool isArchiveStream(juce::InputStream& input)
{
  char magic[4] = {};
  const int n = input.read(magic, 4);
  input.setPosition(0);
  return n == 4 && (std::memcmp(magic, "Qvm1", 4) == 0 || std::memcmp(magic, "Qvm2", 4) == 0);
}
