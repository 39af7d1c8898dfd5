// The archive against plain zlib, measured in the same run: saving and
// loading 100k tracked objects (each with a few numbers, a short text for
// one in ten, and a reference to an earlier object) against zlib deflate and
// inflate of the same body. Goal: load within 2x of zlib inflate alone.
//
// Times are the best of several runs (on a busy machine, compare
// instruction counts instead: valgrind --tool=callgrind). Peak memory is
// measured in a child process per operation: the growth of its resident set
// from the start of the operation to its peak.
#include "bench/Timing.h"
#include "graph/Archive.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
struct Item
{
  std::int32_t id = 0;
  std::int16_t flags = 0;
  std::int64_t stamp = 0;
  double weight = 0;
  juce::String label;
  Item* partner = nullptr;
  void serialize(Archive& a)
  {
    a.Field("id", id);
    a.Field("flags", flags);
    a.Field("stamp", stamp);
    a.Field("weight", weight);
    a.Field("label", label);
    a.Field("partner", partner);
  }
};

struct Root
{
  juce::OwnedArray<Item> items;
  void serialize(Archive& a) { a.Field("items", items); }
};

constexpr int objects = 100000;

void fill(Root& root)
{
  for (int i = 0; i < objects; ++i)
  {
    Item* item = root.items.add(new Item);
    item->id = i;
    item->flags = std::int16_t(i % 7);
    item->stamp = std::int64_t(i) * 1000003;
    item->weight = i * 0.25;
    if (i % 10 == 0)
      item->label = "item " + juce::String(i);
    item->partner = root.items[i / 2];
  }
}

// A line of /proc/self/status in KiB ("VmRSS:", "VmHWM:").
long statusKiB(const char* key)
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, std::strlen(key), key) == 0)
      return std::atol(line.c_str() + std::strlen(key));
  return 0;
}

// Runs f once in a child process and returns the growth of the child's
// resident set during f, in MiB: free heap memory is handed back first and
// the peak mark is reset, so only what f itself holds at its peak counts.
template <class F>
double peakMiB(F&& f)
{
  int fds[2];
  if (pipe(fds) != 0)
    return -1;
  const pid_t pid = fork();
  if (pid == 0)
  {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = statusKiB("VmRSS:");
    f();
    const long grown = statusKiB("VmHWM:") - before;
    if (write(fds[1], &grown, sizeof grown) != sizeof grown)
      _exit(1);
    _exit(0);
  }
  long grown = -1;
  if (read(fds[0], &grown, sizeof grown) != sizeof grown)
    grown = -1;
  waitpid(pid, nullptr, 0);
  close(fds[0]);
  close(fds[1]);
  return grown / 1024.0;
}
} // namespace

int main()
{
  Root root;
  fill(root);

  juce::MemoryOutputStream saved;
  {
    Archive archive(saved);
    if (!archive.Save(root))
      return 1;
  }
  const std::string file(static_cast<const char*>(saved.getData()), saved.getDataSize());
  juce::HeapBlock<std::uint8_t> bodyBytes;
  std::size_t bodySize = 0;
  std::string error;
  graph::qvm::Inflate(file.data() + 20, file.size() - 20, graph::qvm::MaxArchiveBytes, bodyBytes, bodySize, error);
  const std::string body(reinterpret_cast<const char*>(bodyBytes.get()), bodySize);
  const std::string compressed = file.substr(20);

  auto save = [&] {
    juce::MemoryOutputStream out;
    Archive archive(out);
    archive.Save(root);
  };
  auto deflate = [&] {
    uLongf n = compressBound(uLong(body.size()));
    std::vector<Bytef> out(n);
    compress2(out.data(), &n, reinterpret_cast<const Bytef*>(body.data()), uLong(body.size()), Z_DEFAULT_COMPRESSION);
  };
  // Loaded models are kept and released after the measurements, so their
  // teardown is not timed.
  std::vector<std::unique_ptr<Root>> loaded;
  auto load = [&] {
    juce::MemoryInputStream in(file.data(), file.size(), false);
    Archive archive(in);
    auto back = std::make_unique<Root>();
    if (!archive.Load(*back) || back->items.size() != objects)
      std::abort();
    loaded.push_back(std::move(back));
  };
  auto inflate = [&] {
    uLongf n = uLong(body.size());
    std::vector<Bytef> out(n);
    uncompress(out.data(), &n, reinterpret_cast<const Bytef*>(compressed.data()), uLong(compressed.size()));
  };

  const double mSave = peakMiB(save), mDeflate = peakMiB(deflate);
  const double mLoad = peakMiB(load), mInflate = peakMiB(inflate);
  const int runs = 7;
  const double tSave = bench::best(runs, save), tDeflate = bench::best(runs, deflate);
  const double tLoad = bench::best(runs, load), tInflate = bench::best(runs, inflate);
  loaded.clear();

  std::printf("archive of %d tracked objects: body %.2f MiB, file %.2f MiB\n", objects, body.size() / 1048576.0,
              file.size() / 1048576.0);
  std::printf("save %8.2f ms  zlib deflate %8.2f ms  ratio %.2f  peak +%.1f MiB vs +%.1f MiB\n", tSave * 1e3,
              tDeflate * 1e3, tSave / tDeflate, mSave, mDeflate);
  std::printf("load %8.2f ms  zlib inflate %8.2f ms  ratio %.2f (goal <= 2)  peak +%.1f MiB vs +%.1f MiB\n",
              tLoad * 1e3, tInflate * 1e3, tLoad / tInflate, mLoad, mInflate);
  return 0;
}
