// The archive against plain zlib, measured in the same run: saving and
// loading 100k tracked objects (each with a few numbers, a short text for
// one in ten, and a reference to an earlier object) against zlib deflate and
// inflate of the same body. Goal: load within 2x of zlib inflate alone.
//
// Times are the median of several runs. Wall time on a busy machine says
// little, so the load is also counted in instructions: the benchmark runs
// itself once more under callgrind ("--count"), which counts one load and one
// inflate alone; those counts repeat exactly from run to run. Peak memory is
// measured in a child process per operation: the growth of its resident set
// from the start of the operation to its peak.
#include "bench/Timing.h"
#include "graph/Archive.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define SNV_BENCH_CALLGRIND 1
#endif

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

// The file, its body and its compressed body, made once.
struct Files
{
  std::string file, body, compressed;
};

bool makeFiles(Root& root, Files& f)
{
  juce::MemoryOutputStream saved;
  {
    Archive archive(saved);
    if (!archive.Save(root))
      return false;
  }
  f.file.assign(static_cast<const char*>(saved.getData()), saved.getDataSize());
  juce::HeapBlock<std::uint8_t> bodyBytes;
  std::size_t bodySize = 0;
  std::string error;
  if (!graph::qvm::Inflate(f.file.data() + 20, f.file.size() - 20, graph::qvm::MaxArchiveBytes, bodyBytes, bodySize,
                           error))
    return false;
  f.body.assign(reinterpret_cast<const char*>(bodyBytes.get()), bodySize);
  f.compressed = f.file.substr(20);
  return true;
}

// The two measured operations, each in a function of its own so that the
// timed runs and the counted run do the same work. The loaded model is
// returned, so its teardown is not measured.
std::unique_ptr<Root> load(const std::string& file)
{
  juce::MemoryInputStream in(file.data(), file.size(), false);
  Archive archive(in);
  auto back = std::make_unique<Root>();
  if (!archive.Load(*back) || back->items.size() != objects)
    std::abort();
  return back;
}

void inflate(const Files& f)
{
  uLongf n = uLong(f.body.size());
  std::vector<Bytef> out(n);
  uncompress(out.data(), &n, reinterpret_cast<const Bytef*>(f.compressed.data()), uLong(f.compressed.size()));
  bench::sink = std::int64_t(n);
}

#ifdef SNV_BENCH_CALLGRIND
// The counted run, under callgrind started with instrumentation and
// collection off: one load, then one inflate, each dumped on its own.
int countedRun()
{
  if (!RUNNING_ON_VALGRIND)
    return 1;
  Root root;
  fill(root);
  Files f;
  if (!makeFiles(root, f))
    return 1;
  CALLGRIND_START_INSTRUMENTATION;
  std::unique_ptr<Root> kept;
  CALLGRIND_TOGGLE_COLLECT;
  kept = load(f.file);
  CALLGRIND_TOGGLE_COLLECT;
  CALLGRIND_DUMP_STATS_AT("load");
  CALLGRIND_TOGGLE_COLLECT;
  inflate(f);
  CALLGRIND_TOGGLE_COLLECT;
  CALLGRIND_DUMP_STATS_AT("inflate");
  return 0;
}

// The "summary:" count of a callgrind output file; 0 when it cannot be read.
std::uint64_t summary(const std::string& path)
{
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("summary:", 0) == 0)
      return std::strtoull(line.c_str() + 8, nullptr, 10);
  return 0;
}

// Runs this program under callgrind and reads the two counts; false when
// valgrind is not there or the run fails.
bool countInstructions(std::uint64_t& load, std::uint64_t& inflate)
{
  char self[4096] = {};
  char dir[] = "/tmp/bench_archive.XXXXXX";
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0 || mkdtemp(dir) == nullptr)
    return false;
  const std::string out = std::string(dir) + "/callgrind.out";
  const std::string outOption = "--callgrind-out-file=" + out;
  const pid_t pid = fork();
  if (pid == 0)
  {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execlp("valgrind", "valgrind", "--tool=callgrind", "--instr-atstart=no", "--collect-atstart=no",
           outOption.c_str(), self, "--count", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = -1;
  if (pid > 0)
    waitpid(pid, &status, 0);
  load = summary(out + ".1");
  inflate = summary(out + ".2");
  for (const char* suffix : {"", ".1", ".2"})
    std::remove((out + suffix).c_str());
  rmdir(dir);
  return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 && load > 0 && inflate > 0;
}
#endif
} // namespace

int main(int argc, char** argv)
{
#ifdef SNV_BENCH_CALLGRIND
  if (argc > 1 && std::strcmp(argv[1], "--count") == 0)
    return countedRun();
#endif
  (void)argv;
  if (argc > 1)
    return 2;

  Root root;
  fill(root);
  Files f;
  if (!makeFiles(root, f))
    return 1;

  auto save = [&] {
    juce::MemoryOutputStream out;
    Archive archive(out);
    archive.Save(root);
  };
  auto deflate = [&] {
    uLongf n = compressBound(uLong(f.body.size()));
    std::vector<Bytef> out(n);
    compress2(out.data(), &n, reinterpret_cast<const Bytef*>(f.body.data()), uLong(f.body.size()),
              Z_DEFAULT_COMPRESSION);
  };
  // A loaded model is released after its run, outside the timing.
  std::unique_ptr<Root> loaded;
  auto timedLoad = [&] { loaded = load(f.file); };
  auto release = [&] { loaded.reset(); };
  auto timedInflate = [&] { inflate(f); };

  const double mSave = peakMiB(save), mDeflate = peakMiB(deflate);
  const double mLoad = peakMiB(timedLoad), mInflate = peakMiB(timedInflate);
  release();

  // The timed runs work in memory the process already holds, as zlib's
  // output buffer does from its second run on: freed memory is kept instead
  // of being handed back. On some machines the first touch of a page costs
  // about 20 microseconds (the whole inflate takes 10 ms), so a load that
  // met fresh pages for its 100k objects would be timing the kernel, not the
  // reader. Its memory is the peak column.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  const int runs = 9;
  const double tSave = bench::medianOf(runs, save), tDeflate = bench::medianOf(runs, deflate);
  const double tLoad = bench::medianOf(runs, timedLoad, release), tInflate = bench::medianOf(runs, timedInflate);

  std::printf("archive of %d tracked objects: body %.2f MiB, file %.2f MiB\n", objects, f.body.size() / 1048576.0,
              f.file.size() / 1048576.0);
  std::printf("save %8.2f ms  zlib deflate %8.2f ms  ratio %.2f  peak +%.1f MiB vs +%.1f MiB\n", tSave * 1e3,
              tDeflate * 1e3, tSave / tDeflate, mSave, mDeflate);
  std::printf("load %8.2f ms  zlib inflate %8.2f ms  ratio %.2f (goal <= 2)  peak +%.1f MiB vs +%.1f MiB\n",
              tLoad * 1e3, tInflate * 1e3, tLoad / tInflate, mLoad, mInflate);
  std::uint64_t iLoad = 0, iInflate = 0;
#ifdef SNV_BENCH_CALLGRIND
  if (countInstructions(iLoad, iInflate))
    std::printf("load %8.1f M instructions  zlib inflate %8.1f M instructions  ratio %.2f (goal <= 2)\n",
                iLoad / 1e6, iInflate / 1e6, double(iLoad) / double(iInflate));
  else
#endif
    std::printf("load instructions: not counted (callgrind could not be run)\n");
  return 0;
}
