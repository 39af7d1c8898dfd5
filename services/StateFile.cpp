// The state file: the grade-report queue and the agreement acceptances kept
// from one run to the next in ".Sonavert.dat" of the support directory.
//
// A save replaces the file atomically, so a failed or interrupted save leaves
// the previous one whole. A file that exists but does not read is moved
// aside rather than overwritten by the next save: the reports it holds are
// not lost for good.
#include "services/Globals.h"
#include "services/DamagedFile.h"
#include "graph/Archive.h"
#include "primitives/File.h"
#include "primitives/RegularFile.h"
#include "primitives/String.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

namespace
{
// Whether an element anywhere in the tree holds text beside child elements.
// No report of ours has such content, and the framework's one-line writer
// dereferences a null line ending on it when it is written back.
bool hasMixedContent(const juce::XmlElement& root)
{
  std::vector<const juce::XmlElement*> pending{&root};
  while (!pending.empty())
  {
    const juce::XmlElement* element = pending.back();
    pending.pop_back();
    bool text = false, elements = false;
    for (const juce::XmlElement* child = element->getFirstChildElement(); child != nullptr;
         child = child->getNextElement())
    {
      if (child->isTextElement())
        text = true;
      else
      {
        elements = true;
        pending.push_back(child);
      }
    }
    if (text && elements)
      return true;
  }
  return false;
}

const char* const stateFileName = ".Sonavert.dat";

// The root object of the state archive: the state of the Globals.
struct StateRoot
{
  Globals& globals;
  void serialize(Archive& archive) { globals.serializeState(archive); }
};

// A report is known by its metadata as the file holds it and its copy's
// path (each copy has a name of its own); a pending copy by its names.
std::string reportKey(const juce::XmlElement& metadata, const QueuedFile* file)
{
  return (metadata.toString(juce::XmlElement::TextFormat().singleLine()) + "\n" +
          (file != nullptr ? file->filename : juce::String()))
      .toStdString();
}

std::string uploadKey(const QueuedFile& file)
{
  return (file.filename + "\n" + file.displayFilename).toStdString();
}

// Held while a process reads the state file to change it and writes it
// back, so that no two processes interleave their changes.
class StateFileLock
{
public:
  explicit StateFileLock(const juce::File& stateFile)
      : descriptor(::open((stateFile.getFullPathName() + ".lock").toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
  {
    if (descriptor >= 0)
      while (::flock(descriptor, LOCK_EX) != 0 && errno == EINTR)
        ;
  }
  ~StateFileLock()
  {
    if (descriptor >= 0)
      ::close(descriptor);
  }
  StateFileLock(const StateFileLock&) = delete;
  StateFileLock& operator=(const StateFileLock&) = delete;

private:
  const int descriptor;
};

// The entries of a merged list: the file's in its order, then those this
// process added (a report just queued stays the last). A key is held as
// often as this process holds it, plus what the file gained or lost since
// this process last read or wrote it.
template <typename Entry>
std::vector<Entry*> mergedEntries(const std::vector<Entry*>& mine, const std::vector<std::string>& mineKeys,
                                  const std::vector<Entry*>& theirs, const std::vector<std::string>& theirKeys,
                                  const std::vector<std::string>& savedKeys, std::vector<Entry*>& dropped)
{
  std::map<std::string, int> wanted;
  for (const std::string& key : mineKeys)
    ++wanted[key];
  for (const std::string& key : theirKeys)
    ++wanted[key];
  for (const std::string& key : savedKeys)
    --wanted[key];
  std::vector<Entry*> merged;
  const auto take = [&](Entry* entry, const std::string& key) {
    int& left = wanted[key];
    if (left > 0)
    {
      --left;
      merged.push_back(entry);
    }
    else
      dropped.push_back(entry);
  };
  for (size_t i = 0; i < theirs.size(); ++i)
    take(theirs[i], theirKeys[i]);
  for (size_t i = 0; i < mine.size(); ++i)
    take(mine[i], mineKeys[i]);
  return merged;
}

juce::String passwordDatabaseLoginName()
{
  if (const passwd* entry = ::getpwuid(::geteuid()))
    if (entry->pw_name != nullptr)
      return juce::String::fromUTF8(entry->pw_name);
  return {};
}
} // namespace

juce::File Globals::getStateFile() const
{
  return supportDirectory.getChildFile(stateFileName);
}

juce::File Globals::getUploadFolder() const
{
  return supportDirectory.getChildFile(".snv");
}

void Globals::serializeState(Archive& archive)
{
  if (archive.IsWriting())
  {
    juce::StringArray texts;
    for (const juce::XmlElement* element : queuedMetadata)
      texts.add(element->toString(juce::XmlElement::TextFormat().singleLine()));
    archive.Field("queuedMetadata", texts);
    archive.Field("queuedFiles", queuedFiles);
    archive.Field("queuedFilesToUpload", queuedFilesToUpload);
    archive.Field("machineUserIds", machineUserIds);
    return;
  }

  // A list that is present replaces its member; an absent one leaves it.
  juce::StringArray texts;
  // The places of the reports skipped: their records go with them, or every
  // report after one would take the copy of the report before it.
  std::vector<int> skipped;
  if (archive.Field("queuedMetadata", texts))
  {
    queuedMetadata.clear();
    for (int i = 0; i < texts.size(); ++i)
    {
      const juce::String& text = texts.getReference(i);
      // Text that is not a safe, well-formed document is skipped.
      std::unique_ptr<juce::XmlElement> element;
      if (archive_detail::XmlLooksSafe(text.toRawUTF8(), text.getNumBytesAsUTF8()))
        element = juce::parseXML(text);
      if (element != nullptr && !hasMixedContent(*element))
        queuedMetadata.add(element.release());
      else
        skipped.push_back(i);
    }
  }
  archive.Field("queuedFiles", queuedFiles);
  archive.Field("queuedFilesToUpload", queuedFilesToUpload);
  if (archive.HasFailed())
    return;
  for (auto i = skipped.rbegin(); i != skipped.rend(); ++i)
    if (*i < queuedFiles.size())
      queuedFiles.remove(*i);
  // A reference the file leaves empty reads as no object: a report keeps an
  // empty record, so the lists stay aligned; an upload without one is gone.
  for (int i = 0; i < queuedFiles.size(); ++i)
    if (queuedFiles[i] == nullptr)
      queuedFiles.set(i, new QueuedFile);
  for (int i = queuedFilesToUpload.size(); --i >= 0;)
    if (queuedFilesToUpload[i] == nullptr)
      queuedFilesToUpload.remove(i);
  while (queuedFiles.size() < queuedMetadata.size())
    queuedFiles.add(new QueuedFile);
  juce::StringArray users;
  if (archive.Field("machineUserIds", users))
    machineUserIds = users;
}

bool Globals::readState(juce::InputStream& input)
{
  return readSavedState(input, savedReportKeys, savedUploadKeys, queuedMetadata, queuedFiles, queuedFilesToUpload,
                        machineUserIds);
}

bool Globals::readSavedState(juce::InputStream& input, std::vector<std::string>& reportKeys,
                             std::vector<std::string>& uploadKeys, juce::OwnedArray<juce::XmlElement>& metadata,
                             juce::OwnedArray<QueuedFile>& files, juce::OwnedArray<QueuedFile>& uploads,
                             juce::StringArray& users)
{
  // Read through the members, which hold the given lists meanwhile.
  const auto exchange = [&] {
    queuedMetadata.swapWith(metadata);
    queuedFiles.swapWith(files);
    queuedFilesToUpload.swapWith(uploads);
    machineUserIds.swapWith(users);
  };
  exchange();
  const bool read = readLists(input);
  reportKeys.clear();
  uploadKeys.clear();
  for (int i = 0; i < queuedMetadata.size(); ++i)
    reportKeys.push_back(reportKey(*queuedMetadata[i], queuedFiles[i]));
  for (const QueuedFile* record : queuedFilesToUpload)
    uploadKeys.push_back(uploadKey(*record));
  exchange();
  return read;
}

bool Globals::readLists(juce::InputStream& input)
{
  bool read = false;
  {
    Archive archive(input);
    StateRoot root{*this};
    read = archive.Load(root);
    if (!read)
    {
      // Cleared before the archive goes: the lists may hold its objects.
      queuedMetadata.clear();
      queuedFiles.clear();
      queuedFilesToUpload.clear();
      machineUserIds.clear();
    }
  }
  if (!read)
  {
    // The archive's error line is left open for more text; end it.
    prim::console << "\n";
    return false;
  }

  // A copy is uploaded and then deleted, so only copies in the upload folder
  // are taken from the file. A report's record stays, without names, to keep
  // the lists aligned; a pending upload is dropped.
  const juce::File uploadFolder = getUploadFolder();
  auto accepted = [&](QueuedFile& record) {
    if (record.filename.isEmpty() || QueuedFile::isInsideFolder(record.filename, uploadFolder))
    {
      record.uploadFolder = uploadFolder;
      return true;
    }
    prim::console << "Warning: queued file outside the upload folder ignored: " << record.filename << "\n";
    return false;
  };
  for (QueuedFile* record : queuedFiles)
    if (!accepted(*record))
      record->filename = record->displayFilename = juce::String();
  for (int i = queuedFilesToUpload.size(); --i >= 0;)
    if (!accepted(*queuedFilesToUpload[i]))
      queuedFilesToUpload.remove(i);
  return true;
}

void Globals::loadState()
{
  const juce::File file = getStateFile();
  prim::console << "Binary Data File: " << file.getFullPathName() << "\n";
  if (!file.existsAsFile())
    return;
  // A FIFO or a device in its place would hang the start-up: it does not
  // read, and a state file is written anew where it stood.
  std::error_code unknown;
  if (!std::filesystem::is_regular_file(file.getFullPathName().toStdString(), unknown))
  {
    moveDamagedFileAside(file, "state file");
    return;
  }
  juce::FileInputStream input(file);
  if (input.failedToOpen())
    return;
  if (!readState(input))
    moveDamagedFileAside(file, "state file");
}

bool Globals::saveState()
{
  return mergeState(true);
}

void Globals::mergeSavedState()
{
  mergeState(false);
}

bool Globals::mergeState(bool write)
{
  const juce::File file = getStateFile();
  const StateFileLock lock(file);

  // What another process changed in the file since this one last read or
  // wrote it is taken in: its new reports and copies are added, those it
  // sent or dropped leave. A file that does not read changes nothing here.
  juce::OwnedArray<juce::XmlElement> theirMetadata;
  juce::OwnedArray<QueuedFile> theirFiles, theirUploads;
  juce::StringArray theirUsers;
  std::vector<std::string> theirReportKeys, theirUploadKeys;
  bool theirsRead = false;
  if (prim::IsReadableRegularFile(file.getFullPathName().toRawUTF8()))
  {
    juce::FileInputStream input(file);
    if (input.openedOk())
      theirsRead = readSavedState(input, theirReportKeys, theirUploadKeys, theirMetadata, theirFiles, theirUploads,
                                  theirUsers);
  }
  if (theirsRead)
  {
    while (queuedFiles.size() < queuedMetadata.size())
      queuedFiles.add(new QueuedFile);
    struct Report
    {
      juce::XmlElement* metadata;
      QueuedFile* file;
    };
    std::vector<Report*> mine, theirs, dropped;
    std::vector<Report> mineReports, theirReports;
    std::vector<std::string> mineKeys;
    for (int i = 0; i < queuedMetadata.size(); ++i)
    {
      mineReports.push_back({queuedMetadata[i], queuedFiles[i]});
      mineKeys.push_back(reportKey(*queuedMetadata[i], queuedFiles[i]));
    }
    for (int i = 0; i < theirMetadata.size(); ++i)
      theirReports.push_back({theirMetadata[i], theirFiles[i] != nullptr ? theirFiles[i] : new QueuedFile});
    for (Report& report : mineReports)
      mine.push_back(&report);
    for (Report& report : theirReports)
      theirs.push_back(&report);
    const std::vector<Report*> reports =
        mergedEntries(mine, mineKeys, theirs, theirReportKeys, savedReportKeys, dropped);
    // A report this process found perhaps stored keeps that mark when the
    // file's entry of it is taken in its place.
    std::set<std::string> marked;
    for (size_t i = 0; i < mineReports.size(); ++i)
      if (mineReports[i].file->mayBeStored)
        marked.insert(mineKeys[i]);
    if (!marked.empty())
      for (Report* report : reports)
        if (marked.count(reportKey(*report->metadata, report->file)) > 0)
          report->file->mayBeStored = true;

    std::vector<std::string> mineUploadKeys;
    std::vector<QueuedFile*> mineUploads, theirPending, droppedUploads;
    for (QueuedFile* record : queuedFilesToUpload)
    {
      mineUploads.push_back(record);
      mineUploadKeys.push_back(uploadKey(*record));
    }
    for (QueuedFile* record : theirUploads)
      theirPending.push_back(record);
    const std::vector<QueuedFile*> uploads =
        mergedEntries(mineUploads, mineUploadKeys, theirPending, theirUploadKeys, savedUploadKeys, droppedUploads);

    // The lists let go of every entry, then take the merged ones back; the
    // rest are deleted (a record not uploaded leaves its file), records
    // beyond the reports included.
    for (int i = queuedMetadata.size(); i < queuedFiles.size(); ++i)
      delete queuedFiles[i];
    for (int i = theirMetadata.size(); i < theirFiles.size(); ++i)
      delete theirFiles[i];
    queuedMetadata.clear(false);
    queuedFiles.clear(false);
    queuedFilesToUpload.clear(false);
    theirMetadata.clear(false);
    theirFiles.clear(false);
    theirUploads.clear(false);
    for (const Report* report : reports)
    {
      queuedMetadata.add(report->metadata);
      queuedFiles.add(report->file);
    }
    for (const Report* report : dropped)
    {
      delete report->metadata;
      delete report->file;
    }
    for (QueuedFile* record : uploads)
      queuedFilesToUpload.add(record);
    for (QueuedFile* record : droppedUploads)
      delete record;
    for (const juce::String& user : theirUsers)
      if (!machineUserIds.contains(user))
        machineUserIds.add(user);
  }

  if (!write)
  {
    // The file as read is what the next merge starts from.
    savedReportKeys = theirReportKeys;
    savedUploadKeys = theirUploadKeys;
    return true;
  }

  StateRoot root{*this};
  juce::MemoryOutputStream bytes;
  {
    Archive archive(bytes);
    if (!archive.Save(root))
      return false;
  }
  errno = 0;
  if (prim::WriteFile(file, bytes.getData(), prim::count(bytes.getDataSize())))
  {
    // The keys as a reader of the file will find them.
    juce::OwnedArray<juce::XmlElement> writtenMetadata;
    juce::OwnedArray<QueuedFile> writtenFiles, writtenUploads;
    juce::StringArray writtenUsers;
    juce::MemoryInputStream written(bytes.getData(), bytes.getDataSize(), false);
    readSavedState(written, savedReportKeys, savedUploadKeys, writtenMetadata, writtenFiles, writtenUploads,
                   writtenUsers);
    return true;
  }
  const int reason = errno;
  prim::console << "Error: the state file could not be saved to " << file.getFullPathName() << ": "
                << (reason != 0 ? std::strerror(reason) : "the write failed") << "\n";
  return false;
}

juce::String Globals::getLoginName() const
{
  return loginName ? loginName() : passwordDatabaseLoginName();
}

bool Globals::needsAgreement()
{
  const juce::String name = getLoginName();
  prim::console << "user's login id on this machine is " << name << "\n";
  return !machineUserIds.contains(name, false);
}

void Globals::recordAgreement()
{
  machineUserIds.add(getLoginName());
  saveState();
}
