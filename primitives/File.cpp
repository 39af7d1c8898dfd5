#include "primitives/File.h"
#include "primitives/PrivateFile.h"
#include "primitives/RegularFile.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace prim
{
bool WriteAll(int fd, const void* data, count n)
{
  const char* p = static_cast<const char*>(data);
  while (n > 0)
  {
    const size_t piece = size_t(n < (count(1) << 30) ? n : (count(1) << 30));
    const ssize_t written = ::write(fd, p, piece);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false; // an error, or no progress
    p += written;
    n -= written;
  }
  return true;
}

namespace
{
// The file that writing to path should replace: the target of a symbolic
// link, the path itself otherwise (also when it does not exist yet).
std::string replacementTarget(const char* path)
{
  struct stat st;
  if (::lstat(path, &st) == 0 && S_ISLNK(st.st_mode))
  {
    char resolved[PATH_MAX];
    if (::realpath(path, resolved) != nullptr)
      return resolved;
  }
  return path;
}

// Creates a new, empty file beside target that no one else has opened.
int createTemporaryBeside(const std::string& target, std::string& temporaryPath)
{
  static std::atomic<unsigned> serial{0};
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  // The temporary's name is longer than the target's: a long target name
  // (255 bytes are allowed, 85 characters of CJK text) would make it longer
  // than the file system takes, and such a file could never be saved. Its
  // beginning is enough to tell whose temporary it is.
  constexpr size_t namePrefix = 64;
  if (name.size() > namePrefix)
  {
    size_t cut = namePrefix;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
      --cut; // not inside a character
    name.resize(cut);
  }
  for (int attempt = 0; attempt < 100; ++attempt)
  {
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tmp%ld-%u-%ld", long(::getpid()), serial.fetch_add(1),
                  long(std::clock()) ^ long(attempt * 7919));
    temporaryPath = folder + "." + name + suffix;
    const int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  return -1;
}
} // namespace

bool ReadFile(const char* path, void* destination, count n)
{
  if (path == nullptr)
    return false;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (n > 0 && destination == nullptr))
  {
    ::close(fd);
    return false;
  }
  char* p = static_cast<char*>(destination);
  count remaining = n;
  while (remaining > 0)
  {
    const size_t piece = size_t(remaining < (count(1) << 30) ? remaining : (count(1) << 30));
    const ssize_t got = ::read(fd, p, piece);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break; // error or end of file: a short read
    p += got;
    remaining -= got;
  }
  ::close(fd);
  return remaining <= 0;
}

namespace
{
// mode < 0: a replaced file keeps its permissions.
bool writeReplacing(const char* path, const void* data, count n, int mode)
{
  if (path == nullptr || *path == 0 || n < 0 || (n > 0 && data == nullptr))
    return false;
  const std::string target = replacementTarget(path);
  // The rename below would put a new file in place of one that may not be
  // written (the folder allows it): a file the user made read-only stays as
  // it is. Its write bits are asked too, as access() lets root write anything.
  struct stat existing;
  if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)
      && ((existing.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0))
    return false;
  std::string temporary;
  const int fd = createTemporaryBeside(target, temporary);
  if (fd < 0)
    return false;

  // A private file is narrowed before its first byte.
  bool ok = mode < 0 || ::fchmod(fd, mode_t(mode)) == 0;
  ok = ok && WriteAll(fd, data, n);
  struct stat st;
  if (ok && mode < 0 && ::stat(target.c_str(), &st) == 0)
    ok = ::fchmod(fd, st.st_mode & 07777) == 0;
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok)
    ::unlink(temporary.c_str());
  return ok;
}
} // namespace

bool WriteFile(const char* path, const void* data, count n)
{
  return writeReplacing(path, data, n, -1);
}

bool WriteFile(const juce::File& file, const void* data, count n)
{
  return WriteFile(file.getFullPathName().toRawUTF8(), data, n);
}

bool WritePrivateFile(const juce::File& file, const void* data, count n)
{
  return writeReplacing(file.getFullPathName().toRawUTF8(), data, n, 0600);
}

bool AppendToFile(const char* path, const void* data, count n)
{
  if (path == nullptr || n < 0 || (n > 0 && data == nullptr))
    return false;
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0)
    return false;
  const bool written = WriteAll(fd, data, n);
  return (::close(fd) == 0) && written;
}

bool IsReadableRegularFile(const char* path)
{
  // Looked at before it is opened: opening some devices has effects of its
  // own. The open then says whether it may be read, and its own status
  // whether it is still the regular file looked at.
  struct stat st;
  if (path == nullptr || *path == 0 || ::stat(path, &st) != 0 || !S_ISREG(st.st_mode))
    return false;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return false;
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular;
}

count FileSize(const char* path)
{
  if (path == nullptr)
    return 0;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return 0;
  struct stat st;
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular ? count(st.st_size) : 0;
}
} // namespace prim
