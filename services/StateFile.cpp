// The state file: the grade-report queue and the agreement acceptances kept
// from one run to the next in ".Sonavert.dat" of the support directory.
//
// A save replaces the file atomically, so a failed or interrupted save leaves
// the previous one whole. A file that exists but does not read is moved
// aside rather than overwritten by the next save: the reports it holds are
// not lost for good.
#include "services/Globals.h"
#include "graph/Archive.h"
#include "primitives/File.h"
#include "primitives/String.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
// Damaged files moved aside beyond this many are not a folder in use.
constexpr int maxDamagedNames = 1000;

// The root object of the state archive: the state of the Globals.
struct StateRoot
{
  Globals& globals;
  void serialize(Archive& archive) { globals.serializeState(archive); }
};

juce::String passwordDatabaseLoginName()
{
  if (const passwd* entry = ::getpwuid(::geteuid()))
    if (entry->pw_name != nullptr)
      return juce::String::fromUTF8(entry->pw_name);
  return {};
}

// Moves a state file that does not read aside, to the first free name of
// ".Sonavert.dat.damaged", ".Sonavert.dat.damaged2", ...
void setAside(const juce::File& file)
{
  for (int number = 1; number <= maxDamagedNames; ++number)
  {
    const juce::File target =
        file.getSiblingFile(juce::String(stateFileName) + ".damaged" + (number == 1 ? "" : juce::String(number)));
    if (target.exists())
      continue;
    if (file.moveFileTo(target) || file.copyFileTo(target))
    {
      prim::console << "Warning: the state file could not be read and was moved to " << target.getFullPathName()
                    << "\n";
      return;
    }
    break;
  }
  prim::console << "Warning: the state file could not be read and could not be moved aside: "
                << file.getFullPathName() << "\n";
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
  if (archive.Field("queuedMetadata", texts))
  {
    queuedMetadata.clear();
    for (const juce::String& text : texts)
    {
      // Text that is not a safe, well-formed document is skipped.
      if (!archive_detail::XmlLooksSafe(text.toRawUTF8(), text.getNumBytesAsUTF8()))
        continue;
      if (std::unique_ptr<juce::XmlElement> element = juce::parseXML(text))
        if (!hasMixedContent(*element))
          queuedMetadata.add(element.release());
    }
  }
  archive.Field("queuedFiles", queuedFiles);
  archive.Field("queuedFilesToUpload", queuedFilesToUpload);
  if (archive.HasFailed())
    return;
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
  juce::FileInputStream input(file);
  if (input.failedToOpen())
    return;
  if (!readState(input))
    setAside(file);
}

bool Globals::saveState()
{
  StateRoot root{*this};
  juce::MemoryOutputStream bytes;
  {
    Archive archive(bytes);
    if (!archive.Save(root))
      return false;
  }
  const juce::File file = getStateFile();
  errno = 0;
  if (prim::WriteFile(file, bytes.getData(), prim::count(bytes.getDataSize())))
    return true;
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
