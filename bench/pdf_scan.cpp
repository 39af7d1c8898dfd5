// Reading the document out of a PDF, and exporting a document as one.
//
// Scan: readPdfEmbeddedData on a 200 MB PDF of 5,000 compressed streams of
// page-content text whose last stream holds the extra-data element (a 1 MB
// body), read from its file as the program reads it, against its peer in the
// same run: zlib inflating every one of those streams once from memory into
// one reused buffer, the least any reader that must look inside every
// stream spends. Goal: at most 1.5x.
//
// Export: Document::exportPdf of a 100-page document (breaks, spacers and
// 4 MB of resource data), by time per page, against painting the same pages
// through the PDF painter without a body, which is what bench_pdf measures
// for its pages; the difference is the cost of writing the body into the
// file as compressed hex text.
//
// Times are the median of three runs.
#include "services/Globals.h"
#include "bench/Timing.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/FlowBreaks.h"
#include "document/Page.h"
#include "document/PdfEmbeddedData.h"
#include "assets/Resource.h"
#include "primitives/File.h"
#include "primitives/TemporaryFolder.h"
#include "tests/support/document/HeadlessWindow.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
const int streamCount = 5000;
const std::size_t targetBytes = std::size_t(200) << 20;

std::string compressed(const std::string& text, int level = Z_DEFAULT_COMPRESSION)
{
  uLongf size = compressBound(uLong(text.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(text.data()),
            uLong(text.size()), level);
  out.resize(size);
  return out;
}

// Page-content text: moves, lines and colour changes with varied numbers.
std::string contentText(std::mt19937& random, std::size_t bytes)
{
  std::string text;
  std::uniform_int_distribution<int> coordinate(0, 99999);
  char line[96];
  while (text.size() < bytes)
  {
    const int n = std::snprintf(line, sizeof line, "%d.%04d %d.%04d %s\n", coordinate(random) % 612,
                                coordinate(random) % 10000, coordinate(random) % 792, coordinate(random) % 10000,
                                coordinate(random) % 7 == 0 ? "m" : "l");
    text.append(line, std::size_t(n));
  }
  return text;
}

struct Stream
{
  std::size_t offset; // of the compressed bytes in the file
  std::size_t length;
};

// The file: a header, then one object per stream, then a trailer. Sixteen
// distinct content streams are repeated, as the scan's cost does not depend
// on which bytes repeat.
std::string buildPdf(std::vector<Stream>& streams, std::size_t& bodyBytes)
{
  std::mt19937 random(7);
  const std::size_t perStream = targetBytes / streamCount;
  std::vector<std::string> distinct;
  for (int i = 0; i < 16; ++i)
  {
    // About 2.2 bytes of this text compress into one.
    std::string z = compressed(contentText(random, perStream * 11 / 5));
    distinct.push_back(std::move(z));
  }
  std::string body(std::size_t(1) << 20, '\0');
  for (char& c : body)
    c = char(random());
  bodyBytes = body.size();
  const juce::MemoryBlock element = lumo::painters::PDF::ExtraDataElement(juce::MemoryBlock(body.data(), body.size()));
  const std::string last = compressed(std::string(static_cast<const char*>(element.getData()), element.getSize()));

  std::string pdf = "%PDF-1.3\n%\xE2\xE3\xCF\xD3\n";
  pdf.reserve(targetBytes + (8 << 20));
  for (int i = 0; i <= streamCount; ++i)
  {
    const std::string& data = i < streamCount ? distinct[std::size_t(i) % distinct.size()] : last;
    pdf += std::to_string(i + 1) + " 0 obj\n<<\n";
    pdf += i < streamCount ? "/Length " : "/Type /Metadata\n/Subtype /XML\n/Length ";
    pdf += std::to_string(data.size()) + "\n/Filter /FlateDecode\n>>\nstream\n";
    streams.push_back({pdf.size(), data.size()});
    pdf += data;
    pdf += "\nendstream\nendobj\n\n";
  }
  pdf += "trailer\n<<\n/Size " + std::to_string(streamCount + 2) + "\n>>\n%%EOF";
  return pdf;
}

// zlib over every stream from memory into one buffer, growing it as needed.
std::size_t inflateAll(const std::string& pdf, const std::vector<Stream>& streams)
{
  static std::vector<Bytef> out(std::size_t(4) << 20);
  std::size_t total = 0;
  for (const Stream& s : streams)
  {
    z_stream zs{};
    inflateInit(&zs);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pdf.data() + s.offset));
    zs.avail_in = uInt(s.length);
    std::size_t produced = 0;
    int status = Z_OK;
    while (status == Z_OK)
    {
      if (produced == out.size())
        out.resize(out.size() * 2);
      zs.next_out = out.data() + produced;
      zs.avail_out = uInt(out.size() - produced);
      status = inflate(&zs, Z_NO_FLUSH);
      produced = out.size() - zs.avail_out;
    }
    inflateEnd(&zs);
    total += produced;
  }
  return total;
}

void scanBenchmark()
{
  std::vector<Stream> streams;
  std::size_t bodyBytes = 0;
  const std::string pdf = buildPdf(streams, bodyBytes);
  prim::TemporaryFolder folder;
  if (!folder.writeFile("big.pdf", pdf.data(), prim::count(pdf.size())))
  {
    std::printf("Error: cannot write the PDF\n");
    return;
  }
  const juce::String path = juce::String(folder.path()) + "/big.pdf";
  const juce::MemoryBlock bytes(pdf.data(), pdf.size());

  bool ok = true;
  const auto fromFile = [&] {
    juce::MemoryBlock body;
    bool found = false;
    juce::String codesign;
    readPdfEmbeddedData(path, body, found, codesign);
    ok = ok && found && body.getSize() == bodyBytes;
  };
  const auto fromMemory = [&] {
    juce::MemoryBlock body;
    bool found = false;
    juce::String codesign;
    readPdfEmbeddedData(path, body, found, codesign, &bytes);
    ok = ok && found && body.getSize() == bodyBytes;
  };
  std::size_t inflated = 0;
  const double zlib = bench::medianOf(3, [&] { inflated = inflateAll(pdf, streams); });
  const double file = bench::medianOf(3, fromFile);
  const double memory = bench::medianOf(3, fromMemory);
  bench::sink = std::int64_t(inflated);

  std::printf("PDF scan, %d compressed streams and the element last: file %.1f MB, inflated %.1f MB%s\n",
              streamCount, pdf.size() / 1e6, inflated / 1e6, ok ? "" : "   ELEMENT NOT FOUND");
  std::printf("time: readPdfEmbeddedData from the file %.3f s, from memory %.3f s; zlib inflating every stream "
              "%.3f s\n",
              file, memory, zlib);
  std::printf("ratio: from the file %.2f, from memory %.2f (goal: at most 1.5)\n", file / zlib, memory / zlib);
}

void exportBenchmark()
{
  const juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  HeadlessShell shell;
  globals.shell = &shell;
  ScriptedMessageBoxes boxes;
  prim::TemporaryFolder folder;
  {
    const juce::ScopedLock hold(globals.lock);
    Document* document = new Document(globals);
    Flow& flow = *document->getFlow();
    for (int page = 0; page < 100; ++page)
    {
      for (int k = 0; k < 10; ++k)
      {
        flow.addObject(new FlowLineBreak(*document, 1 + 0.1 * k, 0.25));
        flow.addObject(new FlowLineSpacer(*document, 0.2));
      }
      if (page < 99)
        flow.addObject(new FlowPageBreak(*document));
    }
    // Resource bytes make the body as large as a document with recordings.
    std::mt19937 random(11);
    for (int r = 0; r < 4; ++r)
    {
      auto* resource = new AudioResource(document);
      resource->data = std::make_unique<juce::MemoryBlock>(std::size_t(1) << 20);
      auto* data = static_cast<char*>(resource->data->getData());
      for (std::size_t i = 0; i < resource->data->getSize(); ++i)
        data[i] = char(random());
      document->getResourceManager()->addResource(resource);
    }
    flow.layout();
    PageGroup& pages = *document->getPageGroup();
    const int pageCount = int(pages.getPageCount());

    juce::MemoryOutputStream body;
    document->writeBody(body);
    const juce::String path = juce::String(folder.path()) + "/export";
    const double exportTime = bench::medianOf(3, [&] {
      juce::String name = path;
      document->exportPdf(name);
    });
    const double paintTime = bench::medianOf(3, [&] {
      lumo::painters::PDF::Properties properties;
      properties.outputFile = prim::String(juce::String(path + "-plain.pdf"));
      paintPortfolioToPdf(pages, properties);
    });
    const double bodyTime = bench::medianOf(3, [&] {
      juce::MemoryOutputStream out;
      document->writeBody(out);
      bench::sink = std::int64_t(out.getDataSize());
    });
    const prim::count exported = prim::FileSize((path + ".pdf").toRawUTF8());
    const prim::count plain = prim::FileSize((path + "-plain.pdf").toRawUTF8());
    std::printf("PDF export, %d pages, body %.2f MB: file %.2f MB (%.2f MB without the body)%s\n", pageCount,
                body.getDataSize() / 1e6, exported / 1e6, plain / 1e6,
                boxes.shown.isEmpty() ? "" : "   EXPORT FAILED");
    std::printf("time per page: export %.2f ms, the painter alone %.2f ms (compare bench_pdf's per-page time); "
                "the body's share %.2f ms a page (%.3f s, of which the archive %.3f s, the hex text and its "
                "compression %.3f s)\n",
                1e3 * exportTime / pageCount, 1e3 * paintTime / pageCount, 1e3 * (exportTime - paintTime) / pageCount,
                exportTime - paintTime, bodyTime, exportTime - paintTime - bodyTime);
    document->clear(true);
  }
}
} // namespace

int main()
{
  scanBenchmark();
  exportBenchmark();
  return 0;
}
