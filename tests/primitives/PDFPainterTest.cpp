// The PDF painter's bytes: file layout, content-stream operators, images,
// metadata texts, and the failure cases. That real readers accept the files is
// checked with qpdf and poppler by tests/devtools/pdf-demo-check.
#include "primitives/File.h"
#include "primitives/PDFPainter.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>
#include <zlib.h>

#include <csignal>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
using lumo::painters::PDF;
using prim::Complex;
using prim::planar::Affine;
using prim::planar::Vector;

// The profile that the one-page layout test expects to find embedded byte for byte when no other
// path has been set.
const char* const systemProfile = "/usr/share/color/icc/sRGB.icc";
const std::string tagLine = ". Tag ID: 3C1F0A9E74B2D6805F3E9A1C7D24B6E0) Tj ET";

// A page whose drawing is given as a function.
class Page : public lumo::Canvas
{
public:
  // The size is in inches and defaults to US Letter, which the layout test sees as 8.5 * 72 = 612
  // by 11 * 72 = 792 points.
  explicit Page(std::function<void(lumo::Painter&)> body = {}, Vector size = Vector(8.5, 11.0))
      : body(std::move(body))
  {
    dimensions = size;
  }
  void Paint(lumo::Painter& painter, lumo::Portfolio&) override
  {
    // Recorded before the body runs, so even a page without drawing code shows that it was
    // painted, how often and under which index.
    indices.push_back(painter.GetPageIndex());
    if (body)
      body(painter);
  }
  std::function<void(lumo::Painter&)> body;
  std::vector<prim::int64> indices;
};

// Unpacks a zlib stream of any length through a fixed buffer. Failure is returned as a marker
// text, so that a comparison in a test fails with something readable instead of stopping the run.
std::string inflate(const std::string& data)
{
  // Zeroing the struct leaves the allocator fields null, which tells zlib to use its default
  // allocator.
  z_stream z{};
  if (inflateInit(&z) != Z_OK)
    return "<inflate failed>";
  std::string out;
  char buffer[65536];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  int result = Z_OK;
  // Z_OK means there is more to do. The end of the stream, damaged data and input that stops too
  // early each give another code, so the loop ends in every case.
  while (result == Z_OK)
  {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    result = ::inflate(&z, Z_NO_FLUSH);
    // avail_out is the space left over, so the difference is what this round produced.
    out.append(buffer, sizeof buffer - z.avail_out);
  }
  inflateEnd(&z);
  return result == Z_STREAM_END ? out : "<inflate failed>";
}

std::string fileBytes(const std::string& path)
{
  juce::MemoryBlock block;
  juce::File(path).loadFileAsData(block);
  return std::string(static_cast<const char*>(block.getData()), block.getSize());
}

// One object of a written file, found by its "obj" line.
struct ObjectText
{
  std::string dictionary; // between "<<" LF and LF ">>"
  std::string stream;     // raw stream bytes; empty without a stream
};

// Looks an object up by its text and not through the cross-reference table, so the table can be
// checked independently. Without a match the dictionary reads "<missing>", which tests also use to
// assert that a number was never given out.
ObjectText findObject(const std::string& pdf, int number)
{
  ObjectText o;
  // The leading line break keeps a search for object 2 from matching inside "12 0 obj".
  const std::string head = "\n" + std::to_string(number) + " 0 obj\n<<\n";
  const auto at = pdf.find(head);
  if (at == std::string::npos)
    return {"<missing>", ""};
  const auto start = at + head.size();
  const auto end = pdf.find("\n>>\n", start);
  o.dictionary = pdf.substr(start, end - start);
  // Skips the four characters of the closing mark, which puts the position where a stream keyword
  // would begin.
  const auto after = end + 4;
  if (pdf.compare(after, 7, "stream\n") == 0)
  {
    const auto data = after + 7;
    // The end is found by keyword and not by /Length, so tests can compare the declared length
    // with the real one.
    const auto stop = pdf.find("\nendstream\n", data);
    o.stream = pdf.substr(data, stop - data);
  }
  return o;
}

std::string jpegBytes(int width, int height)
{
  juce::Image image(juce::Image::RGB, width, height, true);
  image.clear(image.getBounds(), juce::Colours::cornflowerblue);
  juce::MemoryOutputStream out;
  juce::JPEGImageFormat().writeImageToStream(image, out);
  return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
}

class PDFExport : public testing::Test
{
protected:
  // The profile path is static, so a path set by one test would otherwise carry over into the
  // next.
  void TearDown() override { PDF::SetSRGBProfilePath(nullptr); }

  // Paints the pages (and images) and returns the file.
  std::string paint(std::vector<Page*> pages, std::vector<lumo::Image*> images = {})
  {
    // The portfolio holds pointers to the caller's pages and images, which must stay alive until
    // Paint returns.
    lumo::Portfolio portfolio;
    for (Page* p : pages)
      portfolio.canvases.append(p);
    for (lumo::Image* i : images)
      portfolio.images.Add() = i;
    PDF painter;
    // The properties belong to the fixture, so a scale or output file set earlier in a test
    // applies to each later call in that test.
    painter.Paint(portfolio, &properties);
    return std::string(static_cast<const char*>(properties.output.getData()), properties.output.getDataSize());
  }

  // The content stream of the only page, inflated, without the prologue and
  // the epilogue.
  std::string body(std::function<void(lumo::Painter&)> draw, std::vector<lumo::Image*> images = {})
  {
    Page page(std::move(draw));
    // With a profile embedded, objects 1 to 10 are shared, 11 is the first page and 12 its
    // content.
    const std::string content = inflate(findObject(paint({&page}, images), 12).stream);
    const std::string prologue = "\n72 0 0 72 0 0 cm\n/ICCEmbeddedProfile cs\n/ICCEmbeddedProfile CS\nq\n";
    // Searches from the end, because the drawing itself may contain Q operators; the last one
    // followed by a text block belongs to the page frame.
    const auto epilogue = content.rfind("Q\nBT ");
    // An unexpected frame returns the whole content, so the failure message shows what was
    // written.
    if (content.compare(0, prologue.size(), prologue) != 0 || epilogue == std::string::npos)
      return "<unexpected page frame>\n" + content;
    return content.substr(prologue.size(), epilogue - prologue.size());
  }

  PDF::Properties properties;
};

// Fixes the numbering the other tests rely on: 1 catalog, 2 document information, 3 XMP, 4 page
// tree, 5 fonts, 6 images, 7 output intent, 8 the font, 9 extra data, 10 colour profile, then a
// page and its content in turn. Adding a shared object shifts the later numbers and with them the
// literals in this fixture's tests.
TEST_F(PDFExport, OnePageFileLayout)
{
  // Without the system profile the numbering differs, so the test stops here with a hint instead
  // of failing at each object.
  ASSERT_GT(prim::FileSize(systemProfile), 0) << "scripts/setup installs icc-profiles-free";
  Page page;
  const std::string pdf = paint({&page});

  // The four bytes above 127 in the second line mark the file as binary for tools that would
  // otherwise treat it as text.
  EXPECT_EQ(pdf.substr(0, 15), "%PDF-1.3\n%\xE2\xE3\xCF\xD3\n");
  EXPECT_EQ(findObject(pdf, 1).dictionary,
            "/Type /Catalog\n/Pages 4 0 R\n/Metadata 3 0 R\n/OutputIntents [ 7 0 R ]");
  EXPECT_EQ(findObject(pdf, 4).dictionary, "/Type /Pages\n/Metadata 9 0 R\n/Kids [11 0 R]\n/Count 1");
  EXPECT_EQ(findObject(pdf, 5).dictionary, " /DefaultFont 8 0 R");
  EXPECT_EQ(findObject(pdf, 6).dictionary, "");
  EXPECT_EQ(findObject(pdf, 7).dictionary,
            "/Type /OutputIntent\n/DestOutputProfile 10 0 R\n/Info (sRGB IEC61966-2.1)\n/OutputCondition ()\n"
            "/OutputConditionIdentifier (Custom)\n/RegistryName (http://www.color.org)\n/S /GTS_PDFA1");
  EXPECT_EQ(findObject(pdf, 8).dictionary, "/Type /Font\n/Subtype /Type1\n/BaseFont /Helvetica");
  EXPECT_EQ(findObject(pdf, 11).dictionary, "/Type /Page\n/Parent 4 0 R\n/Contents 12 0 R\n"
                                            "/MediaBox [ 0 0 612.000000 792.000000 ]\n"
                                            "/CropBox [ 0 0 612.000000 792.000000 ]\n"
                                            "/TrimBox [ 0 0 612.000000 792.000000 ]\n"
                                            "/Resources\n  <<\n    /Font 5 0 R\n    /XObject 6 0 R\n"
                                            "    /ColorSpace << /ICCEmbeddedProfile [/ICCBased 10 0 R ] >>\n  >>");
  // The back reference \1 requires the modification date to repeat the creation date exactly, time
  // zone included.
  EXPECT_TRUE(std::regex_match(findObject(pdf, 2).dictionary,
                               std::regex("/Title \\(\\)\n/Author \\(\\)\n/Producer \\(Lumotype 0\\.5: PDF Painter\\)\n"
                                          "/CreationDate \\(D:(\\d{14}(Z|[+-]\\d\\d'\\d\\d'))\\)\n"
                                          "/ModDate \\(D:\\1\\)")))
      << findObject(pdf, 2).dictionary;

  // Streams: the XMP packet as it is, the profile and the page compressed.
  const ObjectText xmp = findObject(pdf, 3);
  EXPECT_EQ(xmp.dictionary, "/Type /Metadata\n/Subtype /XML\n/Length " + std::to_string(xmp.stream.size()));
  EXPECT_EQ(xmp.stream.substr(0, 10), "<?xpacket ");
  const ObjectText profile = findObject(pdf, 10);
  EXPECT_EQ(profile.dictionary, "/N 3\n/Alternate /DeviceRGB\n/Length " + std::to_string(profile.stream.size()) +
                                    "\n/Filter /FlateDecode");
  EXPECT_EQ(inflate(profile.stream), fileBytes(systemProfile));
  const ObjectText content = findObject(pdf, 12);
  EXPECT_EQ(content.dictionary, "/Length " + std::to_string(content.stream.size()) + "\n/Filter /FlateDecode");
  const std::string text = inflate(content.stream);
  // rfind with position 0 tests for a prefix. An undrawn page has its q followed directly by Q.
  EXPECT_EQ(text.rfind("\n72 0 0 72 0 0 cm\n/ICCEmbeddedProfile cs\n/ICCEmbeddedProfile CS\nq\nQ\nBT ", 0), 0u);
  // Text mode 3 is invisible, so the line can be extracted but is not seen on the page. [^]* also
  // matches line breaks, which a dot would not.
  EXPECT_TRUE(std::regex_match(text, std::regex("[^]*Q\nBT /DefaultFont 1 Tf 0 0 Td 3 Tr \\(Lumotype, produced this "
                                                "page on [A-Z][a-z]+day, [A-Z][a-z]+ \\d+, \\d{4} \\d\\d:\\d\\d:\\d\\d "
                                                "[+-]\\d\\d:\\d\\d( \\(Daylight Savings\\))?\\. Tag ID: "
                                                "3C1F0A9E74B2D6805F3E9A1C7D24B6E0\\) Tj ET")))
      << text;
  EXPECT_EQ(inflate(findObject(pdf, 9).stream), "<lumotype:extra-data type=\"hex\"></lumotype:extra-data>");
  EXPECT_EQ(findObject(pdf, 13).dictionary, "<missing>");

  // Cross-reference table: 20-byte entries pointing at each "obj" line, and
  // the trailer after it with nothing after %%EOF.
  const auto xref = pdf.rfind("\nxref\n") + 1;
  const std::string table = "xref\n0 13\n0000000000 65535 f\r\n";
  ASSERT_EQ(pdf.compare(xref, table.size(), table), 0);
  for (int n = 1; n <= 12; ++n)
  {
    // The table text above already includes the free entry 0, so object n sits at 20 * (n - 1)
    // after it. Ten digits, a space, five digits, a space, n and CR LF make 20 bytes.
    const std::string entry = pdf.substr(xref + table.size() + 20 * (n - 1), 20);
    ASSERT_TRUE(std::regex_match(entry, std::regex("\\d{10} 00000 n\r\n"))) << entry;
    const std::string obj = std::to_string(n) + " 0 obj\n";
    EXPECT_EQ(pdf.compare(std::stoul(entry.substr(0, 10)), obj.size(), obj), 0) << n;
  }
  const std::string trailer = pdf.substr(xref + table.size() + 20 * 12);
  std::smatch m;
  // /Size is one more than the highest object number because entry 0 counts, and both halves of
  // the file ID must be the same.
  ASSERT_TRUE(std::regex_match(trailer, m,
                               std::regex("trailer\n<<\n/Size 13\n/Root 1 0 R\n/Info 2 0 R\n"
                                          "/ID\\[<([0-9a-f]{32})><\\1>\\]\n>>\nstartxref\n(\\d+)\n%%EOF")))
      << trailer;
  EXPECT_EQ(std::stoul(m[2]), xref);
  EXPECT_EQ(page.indices, std::vector<prim::int64>{0});
}

// An unreadable profile does not stop the export. Its object is left out, so the pages move up to
// 10 and 12 with contents 11 and 13, while object 7 stays as an empty dictionary because the
// catalog still refers to it.
TEST_F(PDFExport, WithoutAProfileTheDevicesColourSpaceIsUsed)
{
  PDF::SetSRGBProfilePath("/nonexistent/sRGB.icc");
  Page one, two;
  const std::string pdf = paint({&one, &two});
  EXPECT_EQ(findObject(pdf, 1).dictionary,
            "/Type /Catalog\n/Pages 4 0 R\n/Metadata 3 0 R\n/OutputIntents [ 7 0 R ]");
  EXPECT_EQ(findObject(pdf, 7).dictionary, "");
  EXPECT_EQ(findObject(pdf, 4).dictionary, "/Type /Pages\n/Metadata 9 0 R\n/Kids [10 0 R 12 0 R]\n/Count 2");
  EXPECT_EQ(pdf.find("/ColorSpace <<"), std::string::npos);
  EXPECT_EQ(pdf.find("ICCBased"), std::string::npos);
  EXPECT_EQ(inflate(findObject(pdf, 13).stream).rfind("\n72 0 0 72 0 0 cm\n/DeviceRGB cs\n/DeviceRGB CS\nq\nQ\nBT ", 0), 0u);
  EXPECT_NE(pdf.find("trailer\n<<\n/Size 14\n"), std::string::npos);
  EXPECT_EQ(one.indices, std::vector<prim::int64>{0});
  EXPECT_EQ(two.indices, std::vector<prim::int64>{1});
}

TEST_F(PDFExport, AnEmptyPortfolioHasNoPages)
{
  const std::string pdf = paint({});
  EXPECT_EQ(findObject(pdf, 4).dictionary, "/Type /Pages\n/Metadata 9 0 R\n/Kids []\n/Count 0");
  // Ten shared objects plus entry 0 give 11.
  EXPECT_NE(pdf.find("trailer\n<<\n/Size 11\n"), std::string::npos);
}

TEST_F(PDFExport, PathTextAtTwoScales)
{
  // The four instructions are a move, a line, a curve and a close, expected below as m, l, c and
  // h.
  auto draw = [](lumo::Painter& painter) {
    painter.SetStroke(lumo::Colors::red, 0.01);
    lumo::Path path;
    path.Add(lumo::Instruction(Complex<double>(0, 0), true));
    path.Add(lumo::Instruction(Complex<double>(1, 0.5), false));
    path.Add(lumo::Instruction(Complex<double>(1, 1), Complex<double>(2, 1), Complex<double>(2, 0)));
    path.Add(lumo::Instruction());
    painter.Draw(path, Affine(0.5, 0, 0, 0.5, 1, 2));
  };
  const std::string colours = "1.000000 0.000000 0.000000 SC\n0.000000 0.000000 0.000000 sc\n";
  // The colours appear twice: once when the stroke is set, and again after Q, which closes the
  // graphics state of the drawing.
  EXPECT_EQ(body(draw), colours +
                            "q\n0.500000 0.000000 0.000000 0.500000 1.000000 2.000000 cm\n"
                            "0.010000 w\n0.000000 0.000000 m\n1.000000 0.500000 l\n"
                            "1.000000 1.000000 2.000000 1.000000 2.000000 0.000000 c h\nS\nQ\n" +
                            colours);

  // Twice the scale: coordinates, translations and widths double, the
  // linear part of the transform does not, and the base matrix halves.
  properties.scale = 2.0;
  // Both scales give the same size on paper: a length of 1 is 1 * 72 points before and 2 * 36
  // points here. The linear part must stay as it is, or the path would be scaled twice.
  Page page(draw);
  const std::string content = inflate(findObject(paint({&page}), 12).stream);
  EXPECT_EQ(content.rfind("\n36 0 0 36 0 0 cm\n/ICCEmbeddedProfile cs\n/ICCEmbeddedProfile CS\nq\n" + colours, 0), 0u);
  EXPECT_NE(content.find("q\n0.500000 0.000000 0.000000 0.500000 2.000000 4.000000 cm\n"
                         "0.020000 w\n0.000000 0.000000 m\n2.000000 1.000000 l\n"
                         "2.000000 2.000000 4.000000 2.000000 4.000000 0.000000 c h\nS\nQ\n"),
            std::string::npos)
      << content;
}

TEST_F(PDFExport, PaintingOperatorFollowsTheState)
{
  const lumo::Color opaque(0.0f, 0.0f, 0.0f, 1.0f), clear = lumo::Colors::transparent;
  // A stroke needs a visible colour and a positive width; a fill needs a visible colour. Both give
  // B, one alone S or f, neither n. Width 0 also drops the w line, and a negative width is written
  // as its magnitude but paints nothing, not even the fill.
  const struct
  {
    lumo::Color stroke, fill;
    double width;
    const char* text;
  } table[] = {
      {opaque, clear, 0.01, "0.010000 w\n0.000000 0.000000 m\nS\n"},
      {opaque, opaque, 0.01, "0.010000 w\n0.000000 0.000000 m\nB\n"},
      {opaque, opaque, 0.0, "0.000000 0.000000 m\nf\n"},
      {clear, opaque, 0.01, "0.010000 w\n0.000000 0.000000 m\nf\n"},
      {opaque, clear, 0.0, "0.000000 0.000000 m\nn\n"},
      {clear, clear, 0.0, "0.000000 0.000000 m\nn\n"},
      {opaque, opaque, -0.01, "0.010000 w\n0.000000 0.000000 m\nn\n"},
  };
  for (const auto& c : table)
  {
    const std::string text = body([&c](lumo::Painter& painter) {
      lumo::Painter::State state;
      state.strokeColor = c.stroke;
      state.fillColor = c.fill;
      state.lineWidth = c.width;
      painter.SetState(state);
      lumo::Path path;
      path.Add(lumo::Instruction(Complex<double>(0, 0), true));
      painter.Draw(path);
    });
    const std::string cm = "q\n1.000000 0.000000 0.000000 1.000000 0.000000 0.000000 cm\n";
    const auto start = text.find(cm);
    ASSERT_NE(start, std::string::npos) << text;
    // Cuts out what lies between the matrix line and the next Q, so the colour lines around the
    // drawing do not matter here.
    EXPECT_EQ(text.substr(start + cm.size(), text.find("Q\n", start) - start - cm.size()), c.text)
        << "width " << c.width;
  }
  // The default, all-transparent state paints nothing, and an empty path
  // still gets its operator.
  EXPECT_EQ(body([](lumo::Painter& painter) { painter.Draw(lumo::Path()); }),
            "q\n1.000000 0.000000 0.000000 1.000000 0.000000 0.000000 cm\nn\nQ\n"
            "0.000000 0.000000 0.000000 SC\n0.000000 0.000000 0.000000 sc\n");
}

// Each Transform opens one graphics state with q. Revert(0) closes none and still repeats the
// colours, and Revert(2) writes two Q before them.
TEST_F(PDFExport, EveryRevertClosesItsGraphicsStatesThenRestoresTheColours)
{
  const std::string text = body([](lumo::Painter& painter) {
    painter.SetFill(lumo::Color(0.25f, 0.5f, 1.0f, 1.0f));
    painter.Transform(Affine::Translate(Complex<double>(1, 2)));
    painter.Transform(Affine::Scale(3.0));
    painter.Revert(0);
    painter.Revert(2);
  });
  const std::string colours = "0.000000 0.000000 0.000000 SC\n0.250000 0.500000 1.000000 sc\n";
  EXPECT_EQ(text, colours + "q\n1.000000 0.000000 0.000000 1.000000 1.000000 2.000000 cm\n"
                            "q\n3.000000 0.000000 0.000000 3.000000 0.000000 0.000000 cm\n" +
                      colours + "Q\nQ\n" + colours);
}

TEST_F(PDFExport, AnImageDrawnThreeTimesIsEmbeddedOnce)
{
  // Twice as wide as high, so that a size derived from the aspect ratio differs from the one
  // given.
  const std::string jpeg = jpegBytes(200, 100);
  const ResourceId id;
  PDF::JPEGImage image(id);
  image.bytes.append(jpeg.data(), jpeg.size());
  juce::Image bitmap(juce::Image::RGB, 4, 4, true);
  // Shares the id and comes first in the list, so the lookup has to pass over it to reach the
  // JPEG.
  lumo::painters::JUCEImage screen(id, &bitmap); // the other painter's kind: skipped

  Page first([&id](lumo::Painter& painter) {
    // A zero component is filled in from the aspect ratio: width 2 gives height 1 here, and height
    // 0.5 on the second page gives width 1.
    painter.Draw(id, Vector(2, 0));
    painter.Draw(id, Vector(2, 0));
  });
  Page second([&id](lumo::Painter& painter) { painter.Draw(id, Vector(0, 0.5)); });
  const std::string pdf = paint({&first, &second}, {&screen, &image});

  // Page 11 with content 12, the image 13 (first used there), page 14 with
  // content 15.
  const ObjectText object = findObject(pdf, 13);
  EXPECT_EQ(object.dictionary, "   /Type /XObject\n   /Subtype /Image\n   /Width 200\n   /Height 100\n"
                               "   /ColorSpace /DeviceRGB\n   /BitsPerComponent 8\n   /Length " +
                                   std::to_string(jpeg.size()) + "\n   /Filter /DCTDecode");
  // The JPEG bytes go into the file unchanged, with no second round of compression.
  EXPECT_EQ(object.stream, jpeg);
  EXPECT_EQ(findObject(pdf, 6).dictionary, "/Im0 13 0 R");
  EXPECT_EQ(findObject(pdf, 4).dictionary, "/Type /Pages\n/Metadata 9 0 R\n/Kids [11 0 R 14 0 R]\n/Count 2");
  // A second copy of the image would have taken number 16.
  EXPECT_EQ(findObject(pdf, 16).dictionary, "<missing>");

  const std::string draw = "q\n2.000000 0.000000 0.000000 1.000000 0.000000 0.000000 cm\n/Im0 Do\nQ\n";
  const std::string colours = "0.000000 0.000000 0.000000 SC\n0.000000 0.000000 0.000000 sc\n";
  const std::string one = inflate(findObject(pdf, 12).stream), two = inflate(findObject(pdf, 15).stream);
  EXPECT_NE(one.find(draw + colours + draw + colours + "Q\nBT "), std::string::npos) << one;
  EXPECT_NE(two.find("q\n1.000000 0.000000 0.000000 0.500000 0.000000 0.000000 cm\n/Im0 Do\nQ\n"),
            std::string::npos)
      << two;
}

// A stored picture of grey or of printing inks is declared as what it is: a
// grey picture declared as red, green and blue printed as three squeezed
// copies of itself side by side.
TEST_F(PDFExport, AnImageDeclaresTheColoursOfItsFrame)
{
  // Builds the least a header reader needs: start marker, an optional APP14 segment, a frame
  // header for 3 by 2 pixels, and end marker. There is no picture data.
  const auto header = [](int components, bool adobe) {
    std::string b = "\xFF\xD8";
    // The explicit length of 16 keeps the zero bytes, where a plain literal would end at the first
    // one. The literal is split because the A would otherwise be read as another hex digit of
    // \x0E.
    if (adobe)
      b += std::string("\xFF\xEE\x00\x0E" "Adobe\x00\x64\x00\x00\x00\x00\x02", 16);
    // The segment length counts its own two bytes, one for precision, four for height and width
    // and one for the count, then three per component: 8 + 3 * 3 = 17 for colour. Height comes
    // before width.
    b += std::string("\xFF\xC0\x00", 3) + char(8 + 3 * components) + std::string("\x08\x00\x02\x00\x03", 5) +
         char(components);
    for (int c = 1; c <= components; ++c)
      b += std::string({char(c), char(0x11), char(0)});
    return b + "\xFF\xD9";
  };
  // Four-component files with the APP14 marker store their inks inverted, so /Decode has to flip
  // each channel back. The marker changes nothing for one component, and four components without
  // it get no /Decode.
  const struct
  {
    int components;
    bool adobe;
    const char* declared;
  } cases[] = {
      {1, false, "/ColorSpace /DeviceGray\n   /BitsPerComponent 8\n   /Length"},
      {1, true, "/ColorSpace /DeviceGray\n   /BitsPerComponent 8\n   /Length"},
      {3, true, "/ColorSpace /DeviceRGB\n   /BitsPerComponent 8\n   /Length"},
      {4, false, "/ColorSpace /DeviceCMYK\n   /BitsPerComponent 8\n   /Length"},
      {4, true, "/ColorSpace /DeviceCMYK\n   /BitsPerComponent 8\n   /Decode [1 0 1 0 1 0 1 0]\n   /Length"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.components << " " << c.adobe);
    const ResourceId id;
    PDF::JPEGImage image(id);
    const std::string jpeg = header(c.components, c.adobe);
    image.bytes.append(jpeg.data(), jpeg.size());
    Page page([&id](lumo::Painter& painter) { painter.Draw(id, Vector(3, 2)); });
    const ObjectText object = findObject(paint({&page}, {&image}), 13);
    EXPECT_NE(object.dictionary.find("   /Width 3\n   /Height 2\n   " + std::string(c.declared)), std::string::npos)
        << object.dictionary;
    EXPECT_EQ(object.stream, jpeg);
  }
}

TEST_F(PDFExport, ImagesThatCannotBeDrawnWriteNothing)
{
  // Each image fails for its own reason: no bytes, no frame header, an id not in the portfolio, or
  // a good image asked for with no size at all.
  const ResourceId empty, broken, good, unknown;
  PDF::JPEGImage noBytes(empty), noFrame(broken), jpeg(good);
  // Bytes whose frame size cannot be read: no pixel size, no aspect ratio.
  const char notJpeg[] = "\xFF\xD8\xFF\xD9 not a frame header";
  // Leaves out the terminating zero that the array has and a file would not.
  noFrame.bytes.append(notJpeg, sizeof notJpeg - 1);
  const std::string bytes = jpegBytes(8, 8);
  jpeg.bytes.append(bytes.data(), bytes.size());

  std::vector<Affine> after;
  const std::string text = body(
      [&](lumo::Painter& painter) {
        painter.Draw(empty, Vector(1, 1));
        painter.Draw(broken, Vector(1, 0));
        painter.Draw(broken, Vector(1, 1));
        painter.Draw(unknown, Vector(1, 1));
        painter.Draw(good, Vector(0, 0));
        after.push_back(painter.GetTransform());
      },
      {&noBytes, &noFrame, &jpeg});
  // Not even q or the repeated colours may appear, so a skipped image leaves the content stream as
  // if Draw had not been called.
  EXPECT_EQ(text, "");
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].a, 1.0);
  EXPECT_EQ(after[0].e, 0.0);
  // The line break in the pattern matches the /Type line of an image object but not the /XObject
  // entry in the page's resources, which is followed by a reference.
  EXPECT_EQ(properties.output.toString().indexOf("/XObject\n"), -1);
  EXPECT_EQ(properties.output.toString().indexOf("/Width 0"), -1);
}

TEST_F(PDFExport, ImageSizesFollowTheScale)
{
  const std::string bytes = jpegBytes(200, 100);
  const ResourceId id;
  PDF::JPEGImage image(id);
  image.bytes.append(bytes.data(), bytes.size());
  properties.scale = 2.0;
  Page page([&id](lumo::Painter& painter) { painter.Draw(id, Vector(2, 0)); });
  const std::string content = inflate(findObject(paint({&page}, {&image}), 12).stream);
  // 2 by 1 inches: 4 by 2 drawing units under the base matrix of 36 points.
  EXPECT_NE(content.find("q\n4.000000 0.000000 0.000000 2.000000 0.000000 0.000000 cm\n/Im0 Do\nQ\n"),
            std::string::npos)
      << content;
}

// Paint needs its own kind of properties. With another kind or null it returns before reaching a
// canvas, and the page index keeps the -1 it has outside painting.
TEST_F(PDFExport, PropertiesOfAnotherPainterAreIgnored)
{
  class Other : public lumo::Painter::Properties
  {
  };
  Other other;
  Page page;
  lumo::Portfolio portfolio;
  portfolio.canvases.append(&page);
  PDF painter;
  painter.Paint(portfolio, &other);
  painter.Paint(portfolio, nullptr);
  EXPECT_TRUE(page.indices.empty());
  EXPECT_EQ(painter.GetPageIndex(), -1);
}

TEST_F(PDFExport, TheFileIsWrittenWholeOrNotAtAll)
{
  std::string pattern = testing::TempDir() + "pdfexportXXXXXX";
  // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer, and
  // the pattern holds the real folder name afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const juce::File folder(pattern);
  // A destructor does the clean-up so that it also happens when an ASSERT leaves the test early.
  struct Cleanup
  {
    juce::File f;
    ~Cleanup() { f.deleteRecursively(); }
  } cleanup{folder};
  const juce::File target = folder.getChildFile("out.pdf");
  properties.outputFile = target.getFullPathName();
  Page page;
  const std::string pdf = paint({&page});
  EXPECT_TRUE(properties.fileWritten);
  EXPECT_EQ(fileBytes(target.getFullPathName().toStdString()), pdf);

  // A folder that does not exist.
  properties.outputFile = folder.getChildFile("missing/out.pdf").getFullPathName();
  testing::internal::CaptureStdout();
  paint({&page});
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(properties.fileWritten);
  EXPECT_NE(said.find("Error: could not write the PDF file "), std::string::npos);
  // A failed file write does not discard the result: the document is still held in memory.
  EXPECT_EQ(properties.output.toString().substring(0, 8), "%PDF-1.3");

  // A write that fails part-way (the process may write no more than 1000
  // bytes to a file) leaves the old file.
  properties.outputFile = target.getFullPathName();
  // Empties the stdio buffers before the fork; otherwise text waiting in them would exist in both
  // processes and could be printed twice.
  std::fflush(nullptr);
  // The size limit applies to a whole process and cannot be raised again without privileges, so
  // the failing write happens in a child.
  const pid_t pid = fork();
  if (pid == 0)
  {
    std::freopen("/dev/null", "w", stdout);
    // Passing the limit raises a signal that ends the process by default. When it is ignored, the
    // write returns an error instead, which is the path under test.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    // Draws something different from the first page, so a replaced file would not match the old
    // bytes.
    Page other([](lumo::Painter& painter) { painter.SetFill(lumo::Colors::red); });
    paint({&other});
    // One entry means the earlier out.pdf is alone in the folder, with no partial or temporary
    // file beside it.
    const bool tidy = folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories) == 1;
    // The size check proves that the limit was really exceeded. _exit skips destructors, which
    // matters because Cleanup would delete the folder before the parent has compared the file.
    _exit(!properties.fileWritten && properties.output.getDataSize() > 1000 && tidy ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a failed write was not reported, or left files";
  EXPECT_EQ(fileBytes(target.getFullPathName().toStdString()), pdf);
}

TEST_F(PDFExport, APainterCanPaintTwice)
{
  const std::string bytes = jpegBytes(10, 20);
  const ResourceId id;
  PDF::JPEGImage image(id);
  image.bytes.append(bytes.data(), bytes.size());
  Page page([&id](lumo::Painter& painter) { painter.Draw(id, Vector(1, 0)); });
  lumo::Portfolio portfolio;
  portfolio.canvases.append(&page);
  portfolio.images.Add() = &image;

  PDF painter;
  // Object numbers and image names must start afresh each time. If the painter remembered the
  // image as already embedded, the second file would refer to an object it does not contain.
  for (int round = 0; round < 2; ++round)
  {
    painter.Paint(portfolio, &properties);
    const std::string pdf(static_cast<const char*>(properties.output.getData()), properties.output.getDataSize());
    EXPECT_EQ(findObject(pdf, 6).dictionary, "/Im0 13 0 R") << round;
    EXPECT_EQ(findObject(pdf, 13).stream, bytes) << round;
  }
}

TEST(PDFMetadata, DateForms)
{
  struct Case
  {
    prim::DateTime date;
    const char *xmp, *pdf, *text;
  };
  // The fixed time 09:05:07 has one digit in each part, so a lost leading zero shows up in all
  // three forms.
  auto at = [](int weekday, int64_t month, int64_t day, bool east, int64_t hours, int64_t minutes, bool dst) {
    prim::DateTime d;
    d.year = 2024;
    d.month = month;
    d.day = day;
    d.hour = 9;
    d.minute = 5;
    d.second = 7;
    d.weekday = weekday;
    d.offsetIsPositive = east;
    d.offsetHours = hours;
    d.offsetMinutes = minutes;
    d.daylightSaving = dst;
    return d;
  };
  // A zero offset is written as Z in the two metadata forms but as +00:00 in the long one.
  // Weekdays count from 0 for Sunday. The last row is out of range on purpose: weekday 7 and month
  // 13 have no name and leave a gap, while the numeric forms print 13 as it is.
  const Case cases[] = {
      {at(3, 7, 3, true, 0, 0, false), "2024-07-03T09:05:07Z", "20240703090507Z",
       "Wednesday, July 3, 2024 09:05:07 +00:00"},
      {at(3, 7, 3, true, 1, 0, false), "2024-07-03T09:05:07+01:00", "20240703090507+01'00'",
       "Wednesday, July 3, 2024 09:05:07 +01:00"},
      {at(3, 7, 3, false, 4, 0, true), "2024-07-03T09:05:07-04:00", "20240703090507-04'00'",
       "Wednesday, July 3, 2024 09:05:07 -04:00 (Daylight Savings)"},
      {at(0, 12, 29, true, 5, 30, false), "2024-12-29T09:05:07+05:30", "20241229090507+05'30'",
       "Sunday, December 29, 2024 09:05:07 +05:30"},
      {at(7, 13, 3, true, 0, 0, false), "2024-13-03T09:05:07Z", "20241303090507Z", ",  3, 2024 09:05:07 +00:00"},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(PDF::XMPDate(c.date), c.xmp);
    EXPECT_EQ(PDF::PDFDate(c.date), c.pdf);
    EXPECT_EQ(PDF::LongDate(c.date), c.text);
  }
}

TEST(PDFMetadata, LiteralStringsEscapeEachSpecialCharacterOnce)
{
  // A backslash added by escaping must not be escaped again: "(" becomes two characters, not
  // three.
  EXPECT_EQ(PDF::EscapeLiteralString("a(b)\\c"), "a\\(b\\)\\\\c");
  EXPECT_EQ(PDF::EscapeLiteralString("\n\r\t\b\f"), "\\n\\r\\t\\b\\f");
  EXPECT_EQ(PDF::EscapeLiteralString("Étude (2)"), "Étude \\(2\\)");
}

TEST(PDFMetadata, ExtraDataIsLowercaseHexBetweenTheTags)
{
  auto element = [](const juce::MemoryBlock& data) { return PDF::ExtraDataElement(data).toString().toStdString(); };
  // The length is given because the first byte is zero, and that byte must still appear as two
  // digits.
  EXPECT_EQ(element(juce::MemoryBlock("\x00\xAB\xFF", 3)), "<lumotype:extra-data type=\"hex\">00abff</lumotype:extra-data>");
  EXPECT_EQ(element(juce::MemoryBlock()), "<lumotype:extra-data type=\"hex\"></lumotype:extra-data>");
}

TEST(PDFMetadata, XMPPacketLines)
{
  prim::DateTime date;
  date.year = 2024;
  date.month = 7;
  date.day = 3;
  date.offsetIsPositive = false;
  date.offsetHours = 4;
  const std::string packet = PDF::BuildXMP("", "", date).utf8();
  std::vector<std::string> lines;
  std::string line;
  // getline also returns a last line without a line break, so the count of 43 includes the closing
  // packet line.
  for (std::istringstream in(packet); std::getline(in, line);)
    lines.push_back(line);
  ASSERT_EQ(lines.size(), 43u);
  EXPECT_NE(packet.back(), '\n');
  // The three bytes in begin are the UTF-8 byte order mark, by which a reader recognises the
  // packet's encoding.
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("<\\?xpacket begin=\"\xEF\xBB\xBF\" id=\"[0-9a-f]{32}\"\\?>")));
  EXPECT_EQ(lines[1], "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Adobe XMP Core 5.2-c001 63.139439, "
                      "2010/09/27-13:37:26        \">");
  EXPECT_EQ(lines[2], "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">");
  EXPECT_EQ(lines[3], "  <rdf:Description rdf:about=\"\"");
  EXPECT_EQ(lines[4], "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">");
  EXPECT_EQ(lines[5], "    <xmp:CreateDate>2024-07-03T00:00:00-04:00</xmp:CreateDate>");
  EXPECT_EQ(lines[9], "      <rdf:Description rdf:about=\"\"");
  EXPECT_EQ(lines[11], "         <pdf:Producer>Lumotype 0.5: PDF Painter</pdf:Producer>");
  EXPECT_EQ(lines[18], "               <rdf:li xml:lang=\"x-default\"></rdf:li>");
  EXPECT_EQ(lines[23], "               <rdf:li></rdf:li>");
  EXPECT_EQ(lines[28], "            xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\"");
  EXPECT_EQ(lines[29], "            xmlns:stEvt=\"http://ns.adobe.com/xap/1.0/sType/ResourceEvent#\">");
  EXPECT_TRUE(std::regex_match(lines[30], std::regex("         <xmpMM:DocumentID>uuid:[0-9a-f]{32}</xmpMM:DocumentID>")));
  // Nine spaces, the 18-character tag and "uuid:" make 32 characters, so the id starts at column
  // 32. The two lines must carry different ids.
  EXPECT_NE(lines[30].substr(32, 32), lines[31].substr(32, 32));
  EXPECT_EQ(lines[36], "            xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">");
  // Part 1 with conformance B declares PDF/A-1b, in line with the GTS_PDFA1 output intent in the
  // layout test.
  EXPECT_EQ(lines[37], "         <pdfaid:part>1</pdfaid:part>");
  EXPECT_EQ(lines[38], "         <pdfaid:conformance>B</pdfaid:conformance>");
  EXPECT_EQ(lines[42], "<?xpacket end=\"w\"?>");
}

TEST(PDFUnits, LengthsInMetres)
{
  // Unit 3 is the inch and 4 the point, so the quotient is 72. The comparison is exact, so a
  // rounding error in either factor would show. Codes outside 1 to 4 tried here count as metres.
  EXPECT_EQ(8.5 * lumo::MetresPerUnit(3) / lumo::MetresPerUnit(4), 612.0);
  EXPECT_EQ(lumo::MetresPerUnit(1), 0.001);
  EXPECT_EQ(lumo::MetresPerUnit(2), 0.01);
  EXPECT_EQ(lumo::MetresPerUnit(0), 1.0);
  EXPECT_EQ(lumo::MetresPerUnit(5), 1.0);
  EXPECT_EQ(lumo::MetresPerUnit(-1), 1.0);
}
} // namespace
