#pragma once
// The top level of a document file (".snv"): one archive container whose
// root record holds a version (always 0), the assignment metadata delivered
// with a downloaded assignment (or none) and the complete bytes of a second
// container, the document body. It sits below the document so that the
// course client can store metadata into a downloaded file.
#include "graph/Archive.h"

#include <juce_core/juce_core.h>

#include <memory>

// The bytes of the body's container where a reading archive holds them.
struct DocumentBodyBytes
{
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

// Stored as the byte-block field is (the bytes as they are); read in place.
template <>
struct ArchiveRawValue<DocumentBodyBytes>
{
  static constexpr bool value = true;
  static void Write(ArchiveNode node, const DocumentBodyBytes& bytes) { node.Append(bytes.data, bytes.size); }
  static bool Read(Archive&, const ArchiveReadNode& node, DocumentBodyBytes& bytes)
  {
    bytes.data = node.GetStart();
    bytes.size = std::size_t(node.GetLength());
    return true;
  }
};

class DocumentFile
{
public:
  DocumentFile() = default;
  DocumentFile(const DocumentFile&) = delete;
  DocumentFile& operator=(const DocumentFile&) = delete;
  DocumentFile(DocumentFile&&) = default;

  // "version", "metaData", "document".
  void serialize(Archive& archive);

  // Version 0, no metadata, an empty block.
  void clear();
  juce::XmlElement* getMetaData() const { return metaData.get(); }
  // Replaces the metadata with a deep copy of the element.
  void setMetaData(const juce::XmlElement& element) { metaData = std::make_unique<juce::XmlElement>(element); }
  // The caller owns the element; the record holds none afterwards.
  std::unique_ptr<juce::XmlElement> releaseMetaData() { return std::move(metaData); }

  // The record as a whole container on the stream / from it.
  static bool writeTo(juce::OutputStream& output, DocumentFile& record);
  static bool readFrom(juce::InputStream& input, DocumentFile& record);
  // Reads the record through a read-mode archive that keeps its body
  // (Archive::KeepBody), leaving the body's container where the archive
  // holds it instead of copying it into `document`: getBody() points there
  // while the archive lives. With the archive's digest deferred, nothing
  // read is trusted before the archive's CheckDigest.
  static bool readInPlace(Archive& archive, DocumentFile& record);

  // The body's container: `document`, or the bytes read in place.
  DocumentBodyBytes getBody() const;

  prim::int32 version = 0;
  std::unique_ptr<juce::XmlElement> metaData;
  juce::MemoryBlock document;

private:
  friend class DocumentFileReader;
  bool readingInPlace = false;
  DocumentBodyBytes bodyInPlace;
};

// Opens a document file for reading without copying its body: the record
// is read in place while its digest is still computed, and the body's
// container is inflated meanwhile. open() is true only when both containers
// are whole and both digests match; a failure is printed as an "Error: "
// line, a damaged digest first. Then body() reads the document
// (Archive::Load(document)) and record holds the version and metadata, but
// no body: its bytes are gone once the body's container is inflated.
class DocumentFileReader
{
public:
  // The stream is not owned; context is handed to the body's factories.
  DocumentFileReader(juce::InputStream& input, void* context);
  ~DocumentFileReader();
  DocumentFileReader(const DocumentFileReader&) = delete;
  DocumentFileReader& operator=(const DocumentFileReader&) = delete;

  // Once only.
  bool open();
  // After open() returned true.
  Archive& body() { return *bodyArchive; }

  DocumentFile record;

private:
  std::unique_ptr<Archive> outer;
  std::unique_ptr<juce::MemoryInputStream> bodyInput;
  std::unique_ptr<Archive> bodyArchive;
  void* context;
};

// Whether the stream begins with "Qvm1" or "Qvm2"; the stream is set back to
// position 0 either way.
bool isArchiveStream(juce::InputStream& input);
