// Writes the seed inputs of the archive fuzz target into a folder: saved
// models (as whole files and as bodies) and the small documented examples.
#include "tests/graph/ArchiveTestModel.h"
#include "tests/graph/ArchiveTestUtil.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  using namespace archive_test;
  std::vector<Bytes> files;
  archive_model::Model full;
  archive_model::Fill(full);
  files.push_back(Save(full));
  archive_model::Model empty;
  files.push_back(Save(empty));
  int n = 0;
  for (const auto& file : files)
  {
    std::ofstream(std::string(argv[1]) + "/file" + std::to_string(n), std::ios::binary) << '\0' << file;
    std::ofstream(std::string(argv[1]) + "/body" + std::to_string(n), std::ios::binary) << '\1' << Inflated(file);
    ++n;
  }
  return 0;
}
