// PDF export of 50 letter pages of 2,000 paths each (noteheads, stems and
// staff-line segments under their own transforms and colours, as engraved
// pages draw them), against its peer in the same run: zlib at level 9
// compressing the same page content streams, which is the least any export of
// these pages must spend. Prints the time of each, their ratio, and the peak
// memory each adds (resident high-water mark, reset before each measurement).
#include "bench/Timing.h"
#include "primitives/PDFPainter.h"
#include "primitives/Shapes.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using prim::Complex;
using prim::planar::Affine;

const int pageCount = 50;
const int pathsPerPage = 2000;

class EngravedPage : public lumo::Canvas
{
public:
  EngravedPage(const lumo::Path& head, const lumo::Path& stem, const lumo::Path& line)
      : head(head), stem(stem), line(line)
  {
    dimensions = prim::planar::Vector(8.5, 11.0);
  }

  void Paint(lumo::Painter& painter, lumo::Portfolio&) override
  {
    const double seed = double(painter.GetPageIndex());
    for (int k = 0; k < pathsPerPage; ++k)
    {
      const double x = 0.5 + 7.5 * std::fmod(k * 0.0137 + seed * 0.31, 1.0);
      const double y = 0.5 + 10.0 * std::fmod(k * 0.00731 + seed * 0.17, 1.0);
      switch (k % 4)
      {
      case 0:
      case 1:
        painter.SetFill(k % 8 == 0 ? lumo::Colors::darkmagenta : lumo::Colors::black);
        painter.Draw(head, Affine::Translate(Complex<double>(x, y)));
        break;
      case 2: painter.Draw(stem, Affine::Translate(Complex<double>(x, y))); break;
      default:
        painter.SetStroke(lumo::Colors::black, 0.01);
        painter.Draw(line, Affine::Translate(Complex<double>(x, y)) * Affine::Scale(1.0 + (k % 7) * 0.1));
        break;
      }
    }
  }

private:
  const lumo::Path& head;
  const lumo::Path& stem;
  const lumo::Path& line;
};

// Resident memory in kB: the high-water mark, or the current size.
long statusKb(const char* field)
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, std::strlen(field), field) == 0)
      return std::atol(line.c_str() + std::strlen(field) + 1);
  return -1;
}

// Starts a peak measurement: resets the high-water mark to the current size.
// False when the system does not allow it.
bool resetPeak()
{
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (f == nullptr)
    return false;
  const bool ok = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && ok;
}

// The growth of the resident high-water mark while f runs, in MB; negative
// when it cannot be measured.
template <class F>
double peakMegabytes(F&& f)
{
  if (!resetPeak())
    return -1;
  const long before = statusKb("VmRSS:");
  f();
  return (statusKb("VmHWM:") - before) / 1024.0;
}

// The inflated stream of object `number`, found through the
// cross-reference table.
std::string inflatedStream(const std::string& pdf, int number)
{
  const std::size_t xref = std::stoul(pdf.substr(pdf.rfind("startxref\n") + 10));
  const std::size_t entries = pdf.find("\r\n", xref) + 2;
  const std::size_t offset = std::stoul(pdf.substr(entries + 20 * std::size_t(number - 1), 10));
  const std::size_t data = pdf.find("stream\n", offset) + 7;
  const std::size_t end = pdf.find("\nendstream\n", data);
  std::string out(64 << 20, '\0');
  uLongf size = uLongf(out.size());
  if (uncompress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(&pdf[data]),
                 uLong(end - data)) != Z_OK)
    return std::string();
  out.resize(size);
  out.shrink_to_fit();
  return out;
}
} // namespace

int main()
{
  lumo::Path head, stem, line;
  lumo::Shapes::AddEllipse(head, Complex<double>(0, 0), Complex<double>(0.14, 0.1), true, 0.35);
  lumo::AddThickLine(stem, Complex<double>(0.06, 0), Complex<double>(0.06, 0.35), true, false, false, 0.01, 1.0);
  line.Add(lumo::Instruction(Complex<double>(0, 0), true));
  line.Add(lumo::Instruction(Complex<double>(0.5, 0), false));

  std::vector<EngravedPage> pages(pageCount, EngravedPage(head, stem, line));
  lumo::Portfolio portfolio;
  for (EngravedPage& page : pages)
    portfolio.canvases.append(&page);

  // The painter: exports into memory.
  std::string pdf;
  auto exportPages = [&] {
    lumo::painters::PDF::Properties properties;
    lumo::painters::PDF painter;
    painter.Paint(portfolio, &properties);
    pdf.assign(static_cast<const char*>(properties.output.getData()), properties.output.getDataSize());
  };
  const double painterPeak = peakMegabytes(exportPages);
  const double painter = bench::best(3, exportPages);

  // The peer: the same content streams (objects 12, 14, ... after the nine
  // fixed objects, the profile and each page object), compressed by zlib at
  // level 9 with one worst-case buffer, each result kept at its own size.
  const int firstContent = pdf.find("/ICCBased") != std::string::npos ? 12 : 11;
  std::vector<std::string> streams;
  std::size_t plainBytes = 0;
  for (int p = 0; p < pageCount; ++p)
  {
    streams.push_back(inflatedStream(pdf, firstContent + 2 * p));
    plainBytes += streams.back().size();
  }
  std::size_t zlibBytes = 0;
  auto compressStreams = [&] {
    std::vector<Bytef> scratch;
    std::vector<std::vector<Bytef>> compressed;
    zlibBytes = 0;
    for (const std::string& s : streams)
    {
      uLongf size = compressBound(uLong(s.size()));
      scratch.resize(std::max<std::size_t>(scratch.size(), size));
      compress2(scratch.data(), &size, reinterpret_cast<const Bytef*>(s.data()), uLong(s.size()), 9);
      compressed.emplace_back(scratch.begin(), scratch.begin() + long(size));
      zlibBytes += size;
    }
  };
  const double zlibPeak = peakMegabytes(compressStreams);
  const double zlib = bench::best(3, compressStreams);

  std::printf("PDF export, %d pages x %d paths: content %.1f MB, file %.2f MB (zlib alone: %.2f MB compressed)\n",
              pageCount, pathsPerPage, plainBytes / 1e6, pdf.size() / 1e6, zlibBytes / 1e6);
  std::printf("time:        painter %.3f s   zlib level 9 on the content streams %.3f s   ratio %.2f\n", painter, zlib,
              painter / zlib);
  if (painterPeak >= 0 && zlibPeak >= 0)
    std::printf("peak memory: painter +%.1f MB   zlib +%.1f MB   ratio %.2f\n", painterPeak, zlibPeak,
                painterPeak / std::max(zlibPeak, 0.1));
  else
    std::printf("peak memory: not measurable here (/proc/self/clear_refs refused)\n");
  return 0;
}
