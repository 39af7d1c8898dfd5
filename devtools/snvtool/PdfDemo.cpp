// snvtool pdf-demo OUT.pdf: exports letter pages drawn through the PDF
// painter: a stroked frame, filled and stroked shapes, notes, and with --jpeg
// the picture drawn twice on every page (embedded once). --extra carries
// bytes given in hexadecimal, --extra-file the bytes of a file. --profile
// names another sRGB profile file (a missing one exports without a profile)
// and --now pins the clock to seconds since 1970 for repeatable dates.
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "primitives/PDFPainter.h"
#include "primitives/Shapes.h"
#include "primitives/String.h"

#include <cstdlib>
#include <ctime>
#include <iostream>

namespace
{
using prim::Complex;
using prim::planar::Affine;
using prim::planar::Vector;

// One demo page. It refers to the picture by the address of its id, so the id must outlive every
// page and every copy of a page; a null address means a page without a picture.
class DemoPage : public lumo::Canvas
{
public:
  explicit DemoPage(const ResourceId* picture) : picture(picture) { dimensions = Vector(8.5, 11.0); }

  // Draws everything in inches with y growing upwards. Each Transform is undone by a Revert(1)
  // before the next shape, so a new shape can rely on page coordinates at its start.
  void Paint(lumo::Painter& painter, lumo::Portfolio&) override
  {
    const double pi = 3.14159265358979323846;

    // A frame half an inch inside the page edge.
    lumo::Path frame;
    frame.AddBox(prim::planar::Box(0.5, 0.5, 8.0, 10.5), true);
    painter.SetStroke(lumo::Colors::black, 0.02);
    painter.Draw(frame);

    // A filled circle with a stroked outline.
    lumo::Painter::State both;
    // Fill and stroke are set in one state so that a single Draw call paints both.
    both.fillColor = lumo::Colors::cornflowerblue;
    both.strokeColor = lumo::Colors::darkmagenta;
    both.lineWidth = 0.03;
    painter.SetState(both);
    lumo::Path circle;
    // The circle is built around the origin and moved to (2, 8.5) only when drawn, so the path
    // itself holds no page position.
    lumo::Shapes::AddCircle(circle, Complex<double>(0.0, 0.0), true, 1.5);
    painter.Draw(circle, Affine::Translate(Complex<double>(2.0, 8.5)));

    // A row of notes under a scaled and rotated transform.
    painter.SetFill(lumo::Colors::black);
    lumo::Path notes;
    // Each note starts 0.6 further right and 0.1 higher than the one before, so the sixth starts
    // at (3.0, 0.5) before the transform. The flag i % 3 == 2 is set for the third and sixth
    // notes, and the sign of 3.5 alternates from note to note.
    for (int i = 0; i < 6; ++i)
      lumo::Shapes::AddNote(notes, Complex<double>(0.6 * i, 0.1 * i), true, nullptr, i % 3 == 2, 0.25,
                            i % 2 == 0 ? 3.5 : -3.5, 20.0 * pi / 180.0, 1.4, 0.1, 0.8, 0.48, 0.4 * pi / 2.0);
    painter.Transform(Affine::Translate(Complex<double>(4.0, 8.0)));
    // The notes are scaled by 1.2 and turned by pi / 36, which is 5 degrees, about their own
    // origin; the translation set above then places them on the page.
    painter.Draw(notes, Affine::Rotate(pi / 36.0) * Affine::Scale(1.2));
    painter.Revert(1);

    // A dodger-blue line of the page's number of segments.
    lumo::Path zigzag;
    zigzag.Add(lumo::Instruction(Complex<double>(1.0, 5.0), true));
    // The bound is inclusive, so page index n adds n + 2 points after the starting one. Index 0
    // gives (1, 5), (1.5, 6), (2.5, 5), and each later page adds one more segment.
    for (prim::int64 k = 0; k <= painter.GetPageIndex() + 1; ++k)
      zigzag.Add(lumo::Instruction(Complex<double>(1.5 + k, k % 2 == 0 ? 6.0 : 5.0), false));
    painter.SetStroke(lumo::Colors::dodgerblue, 0.05);
    painter.Draw(zigzag);

    if (picture != nullptr)
    {
      // Two inches wide at the lower left, 1.2 inches high at the lower right.
      painter.Transform(Affine::Translate(Complex<double>(1.0, 1.0)));
      painter.Draw(*picture, Vector(2.0, 0.0));
      painter.Revert(1);
      painter.Transform(Affine::Translate(Complex<double>(5.0, 1.0)));
      painter.Draw(*picture, Vector(0.0, 1.2));
      painter.Revert(1);
    }
  }

private:
  const ResourceId* picture;
};

// Turns two digits into one byte, high digit first: "0aFF" becomes the bytes 0x0A and 0xFF. An
// empty text succeeds with an empty block. After a failure the block may be partly filled, so the
// caller must not use it.
bool parseHex(const std::string& text, juce::MemoryBlock& bytes)
{
  if (text.size() % 2 != 0)
    return false;
  bytes.setSize(text.size() / 2);
  auto* out = static_cast<unsigned char*>(bytes.getData());
  for (std::size_t i = 0; i < text.size(); i += 2)
  {
    const int high = juce::CharacterFunctions::getHexDigitValue(juce::juce_wchar(text[i]));
    const int low = juce::CharacterFunctions::getHexDigitValue(juce::juce_wchar(text[i + 1]));
    // getHexDigitValue returns -1 for a character that is not a hexadecimal digit.
    if (high < 0 || low < 0)
      return false;
    out[i / 2] = static_cast<unsigned char>(high << 4 | low);
  }
  return true;
}

// The existence test also turns away directories, so false covers a wrong path as well as a failed
// read.
bool readWhole(const std::string& path, juce::MemoryBlock& bytes)
{
  const juce::File file = snvtool::fileArgument(path);
  return file.existsAsFile() && file.loadFileAsData(bytes);
}

// The clock hook is a plain function without arguments, so the moment it returns has to live
// outside pdfDemo.
std::time_t pinnedMoment = 0;
std::time_t pinnedClock() { return pinnedMoment; }

int usage()
{
  std::cerr << "usage: snvtool pdf-demo OUT.pdf [--jpeg FILE] [--extra HEX | --extra-file FILE] [--pages N]"
               " [--profile FILE] [--now SECONDS]\n";
  return 2;
}

int pdfDemo(const snvtool::Args& args)
{
  std::string output, jpeg, profile;
  // Records that the option was present, so that without it the painter's own profile setting is
  // left alone.
  bool profileGiven = false;
  long pages = 2;
  juce::MemoryBlock extra;
  for (std::size_t i = 0; i < args.size(); ++i)
  {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--jpeg" && hasValue)
      jpeg = args[++i];
    else if (a == "--extra" && hasValue)
    {
      if (!parseHex(args[++i], extra))
      {
        std::cerr << "Error: --extra takes an even number of hexadecimal digits\n";
        return 2;
      }
    }
    else if (a == "--extra-file" && hasValue)
    {
      if (!readWhole(args[++i], extra))
      {
        std::cerr << "Error: cannot read " << args[i] << "\n";
        return 1;
      }
    }
    else if (a == "--pages" && hasValue)
    {
      char* end = nullptr;
      pages = std::strtol(args[++i].c_str(), &end, 10);
      // strtol stops at the first character it cannot use, so "3x" leaves end on the x and is
      // refused. Zero pages are accepted.
      if (*end != 0 || pages < 0 || pages > 10000)
        return usage();
    }
    else if (a == "--profile" && hasValue)
    {
      profile = args[++i];
      profileGiven = true;
    }
    else if (a == "--now" && hasValue)
    {
      char* end = nullptr;
      pinnedMoment = std::time_t(std::strtoll(args[++i].c_str(), &end, 10));
      if (*end != 0)
        return usage();
      // This replaces the clock for the whole process, not just for this export; it is put back
      // after painting.
      prim::DateTime::SetClock(pinnedClock);
    }
    else if (output.empty() && !a.empty() && a[0] != '-')
      output = a;
    else
      return usage();
  }
  if (output.empty())
    return usage();

  lumo::Portfolio portfolio;
  // The same id ties the image in the portfolio to the Draw calls on the pages, so every page
  // refers to one picture.
  ResourceId pictureId;
  lumo::painters::PDF::JPEGImage picture(pictureId);
  if (!jpeg.empty())
  {
    if (!readWhole(jpeg, picture.bytes))
    {
      std::cerr << "Error: cannot read " << jpeg << "\n";
      return 1;
    }
    // The portfolio stores the address of the picture, so the picture must stay alive until
    // painting is over.
    portfolio.images.Add() = &picture;
  }
  // The vector gets its full size at once and never grows afterwards; growing it would move the
  // pages and break the addresses the portfolio takes in the next loop.
  std::vector<DemoPage> canvases(std::size_t(pages), DemoPage(jpeg.empty() ? nullptr : &pictureId));
  for (DemoPage& page : canvases)
    portfolio.canvases.append(&page);

  if (profileGiven)
    lumo::painters::PDF::SetSRGBProfilePath(profile.c_str());
  lumo::painters::PDF::Properties properties;
  properties.outputFile = snvtool::fileArgument(output).getFullPathName();
  // Swapping hands the bytes over without copying them; extra is not read again after this.
  properties.extraData.swapWith(extra);
  {
    // The inner scope destroys the painter before its results are read from properties, and before
    // the profile path and clock are reset.
    lumo::painters::PDF painter;
    painter.Paint(portfolio, &properties);
  }
  // Both settings outlive the painter, so they are reset whether or not the export succeeded.
  lumo::painters::PDF::SetSRGBProfilePath(nullptr);
  prim::DateTime::SetClock(nullptr);
  // Paint's outcome is read from the properties, which also hold the finished bytes counted in the
  // closing line.
  if (!properties.fileWritten)
    return 1;
  std::cout << "Wrote " << output << ": " << pages << " pages, " << properties.output.getDataSize() << " bytes\n";
  return 0;
}
} // namespace

SNVTOOL_COMMAND("pdf-demo",
                "OUT.pdf [--jpeg FILE] [--extra HEX | --extra-file FILE] [--pages N] [--profile FILE] [--now SECONDS]"
                "  export demo pages as PDF",
                pdfDemo);
