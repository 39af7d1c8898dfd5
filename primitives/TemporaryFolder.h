#pragma once
// A private folder for the temporary files of one run: made with mkdtemp
// (mode 0700) inside a parent folder ("/tmp" unless given), so no other user
// can read, replace or plant files in it, and deleted with everything in it
// when the object goes. The shared temporary folder itself is never written.
#include "primitives/Types.h"

#include <string>

namespace prim
{
class TemporaryFolder
{
public:
  explicit TemporaryFolder(const char* parent = "/tmp");
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  // False when the folder could not be made; nothing can be written then.
  bool isValid() const { return !folder.empty(); }
  // The folder's full path, empty when it is not valid.
  const std::string& path() const { return folder; }

  // Writes the bytes as the file name inside the folder, replacing whatever
  // was there (a file, a link or a folder with its content). The file is
  // created new, never through a link. The name must be a plain file name.
  // False when the folder is not valid, the name is not plain or a write
  // fails (no partial file is left then).
  bool writeFile(const std::string& name, const void* data, count n) const;

private:
  std::string folder;
};
} // namespace prim
