#pragma once
// The top level of a document file (".snv"): one archive container whose
// root record holds a version (always 0), the assignment metadata delivered
// with a downloaded assignment (or none) and the complete bytes of a second
// container, the document body. It sits below the document so that the
// course client can store metadata into a downloaded file.
#include "graph/Archive.h"

#include <juce_core/juce_core.h>

#include <memory>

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
  // The caller owns the element; the record holds none afterwards.
  std::unique_ptr<juce::XmlElement> releaseMetaData() { return std::move(metaData); }

  // The record as a whole container on the stream / from it.
  static bool writeTo(juce::OutputStream& output, DocumentFile& record);
  static bool readFrom(juce::InputStream& input, DocumentFile& record);

  prim::int32 version = 0;
  std::unique_ptr<juce::XmlElement> metaData;
  juce::MemoryBlock document;
};

// Whether the stream begins with "Qvm1" or "Qvm2"; the stream is set back to
// position 0 either way.
bool isArchiveStream(juce::InputStream& input);
