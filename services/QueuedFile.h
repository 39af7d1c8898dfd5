#pragma once
// One document copy waiting in the grade-report queue: the full path of the
// local copy (empty when the report has none) and the name shown while it
// uploads. The copy is deleted from the disk when a record marked uploaded
// is destroyed, and only when it lies in the upload folder the record was
// given: a name read back from the state file can point anywhere.
#include <juce_core/juce_core.h>

class Archive;

class QueuedFile
{
public:
  QueuedFile() = default;
  QueuedFile(const juce::String& filename, const juce::String& displayFilename, const juce::File& uploadFolder);
  ~QueuedFile();
  QueuedFile(const QueuedFile&) = delete;
  QueuedFile& operator=(const QueuedFile&) = delete;

  void serialize(Archive& archive);

  // True when path names a regular file (or nothing yet) beneath the folder,
  // both taken with their links resolved.
  static bool isInsideFolder(const juce::String& path, const juce::File& folder);

  juce::String filename;
  juce::String displayFilename;
  bool uploaded = false;
  // An attempt to send this record's report reached the server and got no
  // answer: the server may have stored it, so its refusal as already
  // submitted can be this very report's. Kept in the state file.
  bool mayBeStored = false;
  // The only folder whose files this record may delete; none when unset.
  juce::File uploadFolder;
};
