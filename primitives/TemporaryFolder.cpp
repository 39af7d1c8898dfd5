/*
 * Creates a folder of its own, writes files into it and deletes the tree at the end. A failed
 * mkdtemp leaves the stored path empty, which turns off both writing and the final deletion.
 */
#include "primitives/TemporaryFolder.h"

#include "primitives/File.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace prim
{
namespace
{
// Returning 0 even after a failed removal keeps nftw walking, so one stubborn entry does not spare
// the rest.
int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
  ::remove(path);
  return 0;
}

// Removes a path and, for a folder, everything in it, never following links.
void removeTree(const std::string& path)
{
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0)
    return;
  // FTW_DEPTH visits the contents before their folder, which can only be removed once empty.
  if (S_ISDIR(st.st_mode))
    ::nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
  else
    ::unlink(path.c_str());
}

bool isPlainName(const std::string& name)
{
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}
} // namespace

TemporaryFolder::TemporaryFolder(const char* parent)
{
  std::string pattern = std::string(parent != nullptr ? parent : "/tmp") + "/sonavert-XXXXXX";
  if (::mkdtemp(pattern.data()) != nullptr)
    folder = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
  if (isValid())
    removeTree(folder);
}

bool TemporaryFolder::writeFile(const std::string& name, const void* data, count n) const
{
  if (!isValid() || !isPlainName(name) || n < 0)
    return false;
  const std::string path = folder + "/" + name;
  // O_EXCL makes open fail if the name still exists, so the old entry must go first.
  removeTree(path);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  bool ok = WriteAll(fd, data, n);
  // The close comes first in the expression so that the descriptor is released even after a failed
  // write.
  ok = ::close(fd) == 0 && ok;
  if (!ok)
    ::unlink(path.c_str());
  return ok;
}
} // namespace prim
