// Saving and loading a large document against plain zlib, measured in the
// same run: a document of 20,000 flow objects (line breaks, spacers, page
// breaks) and 40 MB of resource data (a JPEG picture and random bytes).
// Save is Document::save into a memory block; load is the document file read
// and its body read into a document as Document::load reads them, without
// the analysis and layout of the set-up after loading. They are set against zlib deflate and inflate, at
// the default level, of the body's inflated bytes; the outer container's
// second compression of the already compressed body is reported on its own.
// Goal: within 2x of zlib in both directions.
//
// The second document is one text box of 100,000 characters in 1,000 style
// runs (each character stores three entries: itself, its style key and its
// colour), measured the same way.
//
// Times are the median of several runs; peak memory is the growth of the
// resident set of a child process running the operation once. With --load
// the program loads the large document once and stops, for callgrind.
#include "services/Globals.h"
#include "bench/Timing.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/FlowBreaks.h"
#include "document/TextBox.h"
#include "document/TextStyle.h"
#include "document/DocumentFile.h"
#include "graph/QvmContainer.h"
#include "assets/ImageResource.h"
#include "tests/support/document/FlowTestAccess.h"
#include "tests/support/document/HeadlessWindow.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

namespace
{
long statusKiB(const char* key)
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, std::strlen(key), key) == 0)
      return std::atol(line.c_str() + std::strlen(key));
  return 0;
}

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

std::string deflate(const void* data, std::size_t size)
{
  uLongf n = compressBound(uLong(size));
  std::string out(n, '\0');
  compress2(reinterpret_cast<Bytef*>(&out[0]), &n, static_cast<const Bytef*>(data), uLong(size), Z_DEFAULT_COMPRESSION);
  out.resize(n);
  return out;
}

std::string inflate(const std::string& compressed, std::size_t size)
{
  std::string out(size, '\0');
  uLongf n = uLongf(size);
  uncompress(reinterpret_cast<Bytef*>(&out[0]), &n, reinterpret_cast<const Bytef*>(compressed.data()),
             uLong(compressed.size()));
  out.resize(n);
  return out;
}

// The inflated bytes of a container.
std::string inflated(const void* container, std::size_t size)
{
  juce::HeapBlock<std::uint8_t> out;
  std::size_t n = 0;
  std::string error;
  if (size < 20 || !graph::qvm::Inflate(static_cast<const char*>(container) + 20, size - 20,
                                        graph::qvm::MaxArchiveBytes, out, n, error))
    return {};
  return std::string(reinterpret_cast<const char*>(out.get()), n);
}

void fill(Document& document, const char* jpegPath)
{
  Flow& flow = *document.getFlow();
  for (int i = 0; i < 20000; ++i)
  {
    if (i % 3 == 0)
      FlowTestAccess::appendObject(flow, new FlowLineBreak(document, i * 0.001, 0.25));
    else if (i % 3 == 1)
      FlowTestAccess::appendObject(flow, new FlowLineSpacer(document, i * 0.0005));
    else
      FlowTestAccess::appendObject(flow, new FlowPageBreak(document));
  }
  ResourceManager& resources = *document.getResourceManager();
  juce::MemoryBlock jpeg;
  juce::File(jpegPath).loadFileAsData(jpeg);
  auto* image = new ImageResource(&document);
  image->data = std::make_unique<juce::MemoryBlock>(jpeg);
  resources.addResource(image);
  std::mt19937_64 random(7);
  const std::size_t total = 40u << 20;
  for (std::size_t made = jpeg.getSize(); made < total;)
  {
    const std::size_t n = std::min<std::size_t>(4u << 20, total - made);
    auto* video = new VideoResource(&document);
    video->data = std::make_unique<juce::MemoryBlock>(n);
    auto* words = static_cast<std::uint64_t*>(video->data->getData());
    for (std::size_t i = 0; i < n / 8; ++i)
      words[i] = random();
    resources.addResource(video);
    made += n;
  }
}

void fillText(Document& document)
{
  std::string text;
  for (int i = 0; i < 100000; ++i)
    text += char(i % 7 == 6 ? ' ' : 'a' + i % 26);
  auto* box = new TextBox(document, prim::String(text.c_str()), makeDefaultTextStyle());
  for (prim::count i = 0; i < box->characters.n(); ++i)
  {
    const int run = int(i / 100);
    TextBox::Character& c = box->characters[i];
    c.style = run % 4;
    c.size = 10.0 + run % 5;
    c.colour = lumo::Color(run % 3 == 0 ? 1.0f : 0.0f, run % 3 == 1 ? 0.5f : 0.0f, 0.0f, 1.0f);
  }
  FlowTestAccess::appendObject(*document.getFlow(), box);
}

// With --load: one load of the large document and nothing else, to count
// its instructions under callgrind.
bool loadOnly = false;

void measure(Globals& globals, const char* title, void (*make)(Document&))
{
  Document& source = *new Document(globals);
  make(source);
  Document& target = *new Document(globals);

  juce::MemoryBlock file;
  auto save = [&] {
    juce::String path = "bench.snv";
    juce::MemoryBlock block;
    source.save(path, false, &block);
    file.swapWith(block);
  };
  save();
  DocumentFile record;
  {
    juce::MemoryInputStream in(file, false);
    DocumentFile::readFrom(in, record);
  }
  const std::string body = inflated(record.document.getData(), record.document.getSize());
  const std::string outerBody = inflated(file.getData(), file.getSize());
  const std::string compressed = deflate(body.data(), body.size());
  const std::string outerCompressed = deflate(outerBody.data(), outerBody.size());
  // As Document::load reads a file, without the set-up after it.
  auto load = [&] {
    juce::MemoryInputStream in(file, false);
    DocumentFileReader reader(in, &target);
    if (reader.open())
      bench::sink = reader.body().Load(target) ? 1 : 0;
  };
  if (loadOnly)
  {
    load();
    std::printf("loaded %s: %d flow objects\n", title, int(target.getFlow()->getObjectCount()));
    target.clear(true);
    source.clear(true);
    return;
  }
  auto zdeflate = [&] { bench::sink = std::int64_t(deflate(body.data(), body.size()).size()); };
  auto zinflate = [&] { bench::sink = std::int64_t(inflate(compressed, body.size()).size()); };
  auto outerDeflate = [&] { bench::sink = std::int64_t(deflate(outerBody.data(), outerBody.size()).size()); };
  auto outerInflate = [&] { bench::sink = std::int64_t(inflate(outerCompressed, outerBody.size()).size()); };

  const int runs = 5;
  const double tSave = bench::medianOf(runs, save), tLoad = bench::medianOf(runs, load);
  const double tDeflate = bench::medianOf(runs, zdeflate), tInflate = bench::medianOf(runs, zinflate);
  const double tOuterDeflate = bench::medianOf(runs, outerDeflate), tOuterInflate = bench::medianOf(runs, outerInflate);
  const double mSave = peakMiB(save), mLoad = peakMiB(load);
  const double mDeflate = peakMiB(zdeflate), mInflate = peakMiB(zinflate);

  std::printf("%s: %d flow objects, %lld resources, file %.1f MiB, body %.1f MiB inflated\n",
              title, int(source.getFlow()->getObjectCount()), (long long)source.getResourceManager()->getNumResources(),
              file.getSize() / 1048576.0, body.size() / 1048576.0);
  std::printf("save %8.2f ms  zlib deflate %8.2f ms  ratio %.2f (goal <= 2)  peak +%.1f MiB vs +%.1f MiB\n",
              tSave * 1e3, tDeflate * 1e3, tSave / tDeflate, mSave, mDeflate);
  std::printf("load %8.2f ms  zlib inflate %8.2f ms  ratio %.2f (goal <= 2)  peak +%.1f MiB vs +%.1f MiB\n",
              tLoad * 1e3, tInflate * 1e3, tLoad / tInflate, mLoad, mInflate);
  std::printf("outer container's second compression: deflate %.2f ms, inflate %.2f ms\n", tOuterDeflate * 1e3,
              tOuterInflate * 1e3);
  std::printf("without it: save ratio %.2f, load ratio %.2f (goal <= 2)\n", (tSave - tOuterDeflate) / tDeflate,
              (tLoad - tOuterInflate) / tInflate);
  target.clear(true);
  source.clear(true);
}

const char* jpegPath = SNV_BENCH_JPEG;
} // namespace

int main(int argc, char** argv)
{
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--load") == 0)
      loadOnly = true;
    else
      jpegPath = argv[i];
  juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  HeadlessShell shell;
  ScriptedMessageBoxes boxes;
  globals.shell = &shell;
  const juce::ScopedLock hold(globals.lock);
  measure(globals, "20,000 flow objects and 40 MB of resources", [](Document& d) { fill(d, jpegPath); });
  if (!loadOnly)
    measure(globals, "a text box of 100,000 characters in 1,000 style runs", fillText);
  return 0;
}
