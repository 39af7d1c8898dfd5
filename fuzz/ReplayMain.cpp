// Runs a fuzz harness once over each file named on the command line (or
// each file of a named folder), without libFuzzer: the seed corpus as a
// plain test.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace
{
int runFile(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
  {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return 0;
}
} // namespace

int main(int argc, char** argv)
{
  int failures = 0;
  long files = 0;
  for (int i = 1; i < argc; ++i)
  {
    const std::filesystem::path path(argv[i]);
    if (std::filesystem::is_directory(path))
    {
      for (const auto& entry : std::filesystem::directory_iterator(path))
        if (entry.is_regular_file())
        {
          failures += runFile(entry.path());
          ++files;
        }
    }
    else
    {
      failures += runFile(path);
      ++files;
    }
  }
  std::printf("%ld inputs run\n", files);
  return failures == 0 && files > 0 ? 0 : 1;
}
