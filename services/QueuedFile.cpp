#include "services/QueuedFile.h"

#include "graph/Archive.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace
{
// The path with every link resolved; empty when it does not resolve.
std::string realPath(const std::string& path)
{
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr)
    return {};
  std::string result(resolved);
  std::free(resolved);
  return result;
}
} // namespace

QueuedFile::QueuedFile(const juce::String& filename, const juce::String& displayFilename,
                       const juce::File& uploadFolder)
    : filename(filename), displayFilename(displayFilename), uploadFolder(uploadFolder)
{
}

QueuedFile::~QueuedFile()
{
  if (uploaded && filename.isNotEmpty() && isInsideFolder(filename, uploadFolder))
    juce::File(filename).deleteFile();
}

void QueuedFile::serialize(Archive& archive)
{
  archive.Field("filename", filename);
  archive.Field("displayFilename", displayFilename);
  // Written only when set: the records of every other report stay as they
  // were.
  if (!archive.IsWriting())
    archive.Field("mayBeStored", mayBeStored, false);
  else if (mayBeStored)
    archive.Field("mayBeStored", mayBeStored);
}

bool QueuedFile::isInsideFolder(const juce::String& path, const juce::File& folder)
{
  const std::string name = path.toStdString();
  if (folder == juce::File() || name.empty() || name[0] != '/')
    return false;
  const size_t slash = name.find_last_of('/');
  const std::string leaf = name.substr(slash + 1);
  if (leaf.empty() || leaf == "." || leaf == "..")
    return false;
  const std::string base = realPath(folder.getFullPathName().toStdString());
  const std::string parent = realPath(slash == 0 ? "/" : name.substr(0, slash));
  if (base.empty() || parent.empty() || (parent != base && parent.rfind(base + "/", 0) != 0))
    return false;
  // The file itself may be missing (its record is dropped at upload time),
  // but what is there must be a plain file, not a link or a folder.
  struct stat info;
  if (::lstat(name.c_str(), &info) != 0)
    return true;
  return S_ISREG(info.st_mode);
}
