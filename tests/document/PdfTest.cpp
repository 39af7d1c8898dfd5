// PDF export and reading: the byte search and the stream scan on small
// hand-made files, hostile files, and documents exported, reopened and
// refused.
#include "document/AssessmentServices.h"
#include "document/Flow.h"
#include "document/FlowBreaks.h"
#include "document/Page.h"
#include "document/PdfEmbeddedData.h"
#include "document/DocumentFile.h"
#include "assets/ImageResource.h"
#include "graph/QvmContainer.h"
#include "assets/Resource.h"
#include "primitives/TemporaryFolder.h"
#include "tests/document/DocumentFixture.h"
#include "tests/graph/ArchiveTestUtil.h"
#include "tests/support/document/BoxFlowObject.h"

#include <zlib.h>

#include <cstring>
#include <string>

namespace
{
using archive_test::Bytes;

// Taken from the reader's own header, so the tests follow if the tags change. Held as Bytes so
// that they can be joined and cut.
const Bytes opening = pdf_embedded::extraDataOpening;
const Bytes closing = pdf_embedded::extraDataClosing;

// The text goes in unchecked, which lets callers pass blanks, odd digits or nothing at all.
Bytes extraData(const Bytes& hex)
{
  return opening + hex + closing;
}

// Starting from a Bytes makes every + a string append.
Bytes codesign(const Bytes& hex)
{
  return Bytes(pdf_embedded::codesignOpening) + hex + pdf_embedded::codesignClosing;
}

// An object with a stream, as a writer lays it out.
Bytes streamObject(const Bytes& dictionary, const Bytes& data, const Bytes& lineEnd = "\n")
{
  // Each object carries the same number and no cross-reference table is written. The scan finds
  // the streams all the same, as it goes through the bytes in order and does not follow the file's
  // object structure.
  return "7 0 obj\n<< " + dictionary + " >>\nstream" + lineEnd + data + "\nendstream\nendobj\n";
}

// The length is that of the compressed bytes. Tests pass a different figure on purpose to see how
// the scan treats a dictionary that does not fit its stream.
Bytes flateDictionary(std::size_t length)
{
  return "/Type /Metadata /Subtype /XML /Length " + std::to_string(length) + " /Filter /FlateDecode";
}

// A metadata stream holding the text compressed, as the painter writes it.
Bytes flate(const Bytes& text)
{
  const Bytes z = archive_test::Deflate(text);
  return streamObject(flateDictionary(z.size()), z);
}

// Copies the bytes, so the block stays valid after the string it came from is gone.
juce::MemoryBlock block(const Bytes& bytes)
{
  return juce::MemoryBlock(bytes.data(), bytes.size());
}

// Built from pointer and size, so zero bytes inside the block survive the trip into a string.
Bytes text(const juce::MemoryBlock& b)
{
  return Bytes(static_cast<const char*>(b.getData()), b.getSize());
}

// What one scan reported: whether an element was found, the bytes its hex text stood for, and the
// offset where the scan ended, which can be passed as the start of the next one.
struct Scan
{
  bool found = false;
  Bytes decoded;
  std::size_t stop = 0;
};

Scan scan(const Bytes& bytes, std::size_t start = 0)
{
  Scan result;
  juce::MemoryBlock out;
  // Leftover content that must not survive: cases that find nothing expect an empty result, so
  // extractTaggedHex has to empty the block even then.
  out.append("stale", 5);
  result.stop = extractTaggedHex(block(bytes), out, result.found, opening.c_str(), closing.c_str(), start);
  result.decoded = text(out);
  return result;
}

TEST(PdfByteSearch, FindsTheFirstWholeNeedleInsideTheRange)
{
  struct Case
  {
    const char* what;
    Bytes haystack;
    std::size_t from, to; // the range inside the haystack
    const char* needle;
    long expected; // offset in the haystack, -1 none
  };
  // The range is half open. With "ab>>" and an end of 3, only one of the two brackets lies inside,
  // so there is no match even though the next byte in memory would complete it. An empty needle
  // counts as not found.
  const Case cases[] = {
      {"at the start", "<<ab", 0, 4, "<<", 0},
      {"ending at the range's end", "ab>>", 0, 4, ">>", 2},
      {"crossing the range's end", "ab>>", 0, 3, ">>", -1},
      {"before the range's start", "<<ab<<", 1, 6, "<<", 4},
      {"first of several", "xstreamstream", 0, 13, "stream", 1},
      {"a first byte that recurs before the match", "sssstream", 0, 9, "stream", 3},
      {"a prefix only", "/Lengt", 0, 6, "/Length", -1},
      {"range shorter than the needle", "/Length", 0, 6, "/Length", -1},
      {"empty needle", "abc", 0, 3, "", -1},
      {"empty range", "abc", 2, 2, "c", -1},
      {"bytes with zeros", Bytes("a\0<<", 4), 0, 4, "<<", 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const char* base = c.haystack.data();
    const char* at = nullptr;
    // The search gets pointers into the middle of the haystack, so bytes on either side of the
    // range are real and would show up as a wrong match.
    const bool found = findBytes(base + c.from, base + c.to, c.needle, at);
    EXPECT_EQ(found, c.expected >= 0);
    if (found)
    {
      // Offsets count from the start of the haystack and not of the range: a search of "<<ab<<"
      // from 1 reports 4.
      EXPECT_EQ(at - base, c.expected);
    }
  }
}

TEST(PdfByteSearch, HexTextDecodesAsTheFrameworksHexReader)
{
  struct Case
  {
    Bytes hex;
    Bytes bytes;
  };
  // In "zz" the digits give 0x233, of which 0x33 is kept, the character 3. Some literals are split
  // in two because a hex or octal escape would otherwise swallow the digits that follow it: "\0"
  // "42" is a zero byte and then two digits, while the joined form would be a single escape.
  const Case cases[] = {
      {"51766d32", "Qvm2"},
      {"51 76\n6D-32", "Qvm2"},       // separators skipped, upper case read
      {" ,.;\t", ""},                  // nothing but separators
      {"517", "Q"},                    // a lone last digit dropped
      {"zz", "3"},                     // z is 35: (35 << 4 | 35) & 0xff
      {"g0", Bytes(1, '\0')},          // g is 16: 0x100 kept to eight bits
      {"41\xc3\xa9" "42", "AB"},       // bytes of other characters skipped
      {Bytes("41\0" "42", 5), "A"},    // a zero byte ends the text
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.hex);
    juce::MemoryBlock out;
    // The end passed in lies behind the zero byte of the last case, so stopping at that zero is
    // the decoder's own doing.
    decodeHexText(c.hex.data(), c.hex.data() + c.hex.size(), out);
    EXPECT_EQ(text(out), c.bytes);
  }
}

TEST(PdfStreamScan, FindsTheElementInTheFirstStreamThatHoldsIt)
{
  // An element in plain sight inside an uncompressed stream. The case that uses it expects B from
  // the later stream and not A from here, so text outside a compressed stream does not count.
  const Bytes xmp = "<x:xmpmeta>" + extraData("41") + "</x:xmpmeta>";
  const Bytes objectStream = flate("1 0 2 12 << /Type /Font >> << /A 1 >>");
  // Decodes to AB and is reused under many dictionaries. Where a case expects C instead, this
  // stream was passed over and the scan went on to the next one.
  const Bytes z = archive_test::Deflate(extraData("4142"));
  struct Case
  {
    const char* what;
    Bytes bytes;
    bool found;
    Bytes decoded;
  };
  // A stream is read only if its dictionary gives a direct, non-zero length together with the
  // filter, and if the compressed data ends exactly at that length: four bytes of junk counted in
  // are enough to refuse it. Each stream is searched by itself, so a tag split over two is not
  // joined. An element with nothing between its tags counts as absent, while one holding just
  // separators is found with no bytes.
  const Case cases[] = {
      {"the painter's form", flate(extraData("51766d32")), true, "Qvm2"},
      {"after an uncompressed XML stream and an object stream",
       streamObject("/Type /Metadata /Subtype /XML /Length " + std::to_string(xmp.size()), xmp) + objectStream +
           flate(extraData("42")),
       true, "B"},
      {"a line end of CR LF", streamObject(flateDictionary(z.size()), z, "\r\n"), true, "AB"},
      {"no line end", streamObject(flateDictionary(z.size()), z, ""), true, "AB"},
      {"closing tag missing: to the end of the text", flate(opening + "4142 43"), true, "ABC"},
      {"an empty element is passed over", flate(extraData("")) + flate(extraData("43")), true, "C"},
      {"only an empty element", flate(extraData("")), false, ""},
      {"blanks and punctuation: found, no bytes", flate(extraData(" ,;. ")), true, ""},
      {"a length by reference is not inflated; the scan goes on",
       streamObject("/Length 12 0 R /Filter /FlateDecode", z) + flate(extraData("43")), true, "C"},
      {"a nested dictionary hides the length",
       streamObject("/DecodeParms << /Columns 1 >> /Length " + std::to_string(z.size()) + " /Filter /FlateDecode", z) +
           flate(extraData("43")),
       true, "C"},
      {"a carriage return alone is data", streamObject(flateDictionary(z.size()), z, "\r") + flate(extraData("43")),
       true, "C"},
      {"a length is not lent to a later dictionary",
       "<< /Length " + std::to_string(z.size()) + " >>\n" + streamObject("/Filter /FlateDecode", z), false, ""},
      {"the opening tag split over two streams", flate(opening.substr(0, 10)) + flate(opening.substr(10) + "41"),
       false, ""},
      {"no /FlateDecode", streamObject("/Length " + std::to_string(z.size()), z), false, ""},
      {"/Length 0", streamObject("/Length 0 /Filter /FlateDecode", z), false, ""},
      {"bytes after the zlib stream inside the length",
       streamObject(flateDictionary(z.size() + 4), z + "junk"), false, ""},
      {"not zlib", streamObject(flateDictionary(6), "abcdef"), false, ""},
      {"cut inside the stream", flate(extraData("41")).substr(0, 80), false, ""},
      {"a length past the end", streamObject("/Length 99999999999999999999999 /Filter /FlateDecode", z), false, ""},
      {"a length with no digit to the end", "<< /Filter /FlateDecode /Length >>\nstream\n" + z, false, ""},
      {"/Length as the last bytes", "<< /Filter /FlateDecode >> << /Length", false, ""},
      {"a dictionary never closed", "<< /Filter /FlateDecode /Length 5\nstream\nabcde", false, ""},
      {"no stream keyword after the dictionary", "<< /Filter /FlateDecode /Length 5 >>", false, ""},
      {"nothing", "", false, ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const Scan result = scan(c.bytes);
    EXPECT_EQ(result.found, c.found);
    EXPECT_EQ(result.decoded, c.decoded);
    // Holds for failed scans too, including the length far past the end and the empty file, where
    // the stop can only be 0.
    EXPECT_LE(result.stop, c.bytes.size());
  }
}

TEST(PdfStreamScan, StopsAfterTheStreamThatHeldTheElementAndStartsWhereItIsTold)
{
  // The two streams hold different letters, so each result tells which stream it came from.
  const Bytes first = flate(extraData("41"));
  const Bytes second = flate(extraData("42"));
  const Bytes bytes = first + second;
  // After the compressed bytes of the first stream: at its "\nendstream".
  const Scan one = scan(bytes);
  EXPECT_EQ(one.decoded, "A");
  // The text compared is ten characters long. Landing exactly there shows that the scan moved on
  // by the stream's length and did not stop at the closing tag inside it.
  EXPECT_EQ(bytes.compare(one.stop, 10, "\nendstream"), 0);
  EXPECT_LT(one.stop, first.size());

  // Passing the stop back in continues behind the first element, and this is how a second element
  // is reached.
  const Scan two = scan(bytes, one.stop);
  EXPECT_EQ(two.decoded, "B");
  EXPECT_EQ(bytes.compare(two.stop, 10, "\nendstream"), 0);
  EXPECT_GT(two.stop, first.size());

  EXPECT_FALSE(scan(bytes, two.stop).found);
  // A start behind the last byte has to end as an ordinary miss and not as a read outside the
  // block.
  EXPECT_FALSE(scan(bytes, bytes.size() + 100).found);
}

TEST(PdfStreamScan, TheCodesignElementCountsOnlyAfterTheExtraData)
{
  struct Case
  {
    const char* what;
    Bytes bytes;
    bool found;
    const char* codesignText;
  };
  // The hex "3c 61 2f 3e" stands for <a/>. The search for this element begins behind the stream
  // that held the extra data, so one placed earlier, or in that same stream, is not seen. In the
  // last case the byte ff is no valid UTF-8 and is read as the character U+00FF, whose UTF-8 form
  // is c3 bf.
  const Case cases[] = {
      {"after the extra data", flate(extraData("41")) + flate(codesign("3c 61 2f 3e")), true, "<a/>"},
      {"before it", flate(codesign("3c 61 2f 3e")) + flate(extraData("41")), true, "as it was"},
      {"in the same stream", flate(extraData("41") + codesign("3c 61 2f 3e")), true, "as it was"},
      {"without extra data", flate(codesign("3c 61 2f 3e")), false, "as it was"},
      {"bytes that are no UTF-8 still make a text", flate(extraData("41")) + flate(codesign("ff 41")), true,
       "\xc3\xbf" "A"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    juce::MemoryBlock body;
    bool found = false;
    // A marker that must still be there when no element is found, because the reader leaves the
    // text alone then and does not empty it.
    juce::String codesignText = "as it was";
    const juce::MemoryBlock source = block(c.bytes);
    // The bytes are passed in directly, so no file of this name has to exist.
    readPdfEmbeddedData("unused.pdf", body, found, codesignText, &source);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(codesignText, juce::String::fromUTF8(c.codesignText));
  }
}

// Files that cost the scan much if it were careless: every one ends with
// nothing found, and quickly.
TEST(PdfStreamScan, HostileFilesCostBoundedTimeAndMemory)
{
  // 100,000 dictionaries of 16 bytes, 1.6 million bytes in all, naming the filter but giving
  // neither a length nor a stream. Looking ahead to the end of the file from each one would make
  // the time grow with the square of the count.
  Bytes many;
  for (int i = 0; i < 100000; ++i)
    many += "<</FlateDecode>>";
  EXPECT_FALSE(scan(many).found);

  // Each "/Length" would send a careless digit search to the end of the
  // file, which holds no digit.
  Bytes lengths;
  // Each round adds 31 bytes, so the file is 3.1 million bytes long. A digit search running to the
  // end from each entry would take some 150 billion steps.
  for (int i = 0; i < 100000; ++i)
    lengths += "<</FlateDecode /Length>>stream\n";
  EXPECT_FALSE(scan(lengths).found);

  // A gigabyte of zeros in about a megabyte: the inflation stops at the
  // archive's bound instead of taking the gigabyte.
  Bytes zeros;
  {
    z_stream zs{};
    ASSERT_EQ(deflateInit(&zs, 9), Z_OK);
    // One mebibyte of zeros, fed in 1024 times, makes the gigabyte without ever holding it in
    // memory.
    const Bytes chunk(1 << 20, '\0');
    Bytes out(1 << 16, '\0');
    // One round more than there are chunks: the last one brings no input and asks zlib to finish,
    // which writes out what it still holds.
    for (int i = 0; i <= 1024; ++i)
    {
      zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
      zs.avail_in = i < 1024 ? uInt(chunk.size()) : 0;
      const int flush = i < 1024 ? Z_NO_FLUSH : Z_FINISH;
      // A full output buffer means that zlib may have more to give, so the call is repeated with
      // the buffer emptied. Space left over means that the input is used up.
      do
      {
        zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
        zs.avail_out = uInt(out.size());
        deflate(&zs, flush);
        // The part of the buffer that was filled, 65,536 less the space still free.
        zeros.append(out.data(), out.size() - zs.avail_out);
      } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
  }
  // Makes sure that the input really is small beside what it inflates to, without which the checks
  // below would prove little.
  ASSERT_LT(zeros.size(), std::size_t(4) << 20);
  // Giving up on the oversized stream does not end the scan, so the element behind it is still
  // found.
  EXPECT_EQ(scan(streamObject(flateDictionary(zeros.size()), zeros) + flate(extraData("41"))).decoded, "A");
  EXPECT_FALSE(scan(streamObject(flateDictionary(zeros.size()), zeros)).found);
}

TEST(PdfStreamScan, AStreamInflatesNoFurtherThanItsRatioOfItsLength)
{
  // An element's stream is hex text of compressed bytes, which deflates
  // about two to one; text that deflates a hundred or a thousand to one is
  // none, and is not inflated past the bound even when the element starts
  // it.
  juce::Random random(7);
  // The generator has a fixed seed, so each run sees the same bytes. Every value is padded to two
  // digits, since a value such as 5 would otherwise add a single digit and shift all pairs after
  // it; 40,000 values give 80,000 digits.
  Bytes hex;
  for (int i = 0; i < 40000; ++i)
    hex += juce::String::toHexString(random.nextInt(256)).paddedLeft('0', 2).toStdString();
  // Every text starts with the element, so a miss cannot come from its position. Blanks shrink to
  // almost nothing, which leaves a low limit: 4,000 of them still fit, 10,000 do not. The random
  // digits make a far longer text, yet pass because their compressed form is long as well.
  const struct
  {
    const char* what;
    Bytes text;
    bool found;
  } cases[] = {{"short", extraData("41"), true},
               {"within the floor", extraData("41") + Bytes(4000, ' '), true},
               {"80,000 digits of compressed bytes", extraData(hex), true},
               {"ten kilobytes of blanks", extraData("41") + Bytes(10000, ' '), false},
               {"a megabyte of blanks", extraData("41") + Bytes(std::size_t(1) << 20, ' '), false}};
  for (const auto& c : cases)
  {
    const Bytes z = archive_test::Deflate(c.text);
    EXPECT_EQ(scan(streamObject(flateDictionary(z.size()), z)).found, c.found) << c.what;
  }
  const std::uint64_t ratio = pdf_embedded::StreamInflateMaxRatio;
  EXPECT_EQ(pdf_embedded::StreamInflateLimit(0), pdf_embedded::StreamInflateFloorBytes);
  // The limit grows by the ratio for every byte of length, on top of the floor. The largest 64-bit
  // length is tried below because multiplying it would wrap round, and the result must still be
  // the archive's bound.
  EXPECT_EQ(pdf_embedded::StreamInflateLimit(1000), pdf_embedded::StreamInflateFloorBytes + 1000 * ratio);
  // Never past the archive's own bound, however long the stream says it is.
  for (const std::uint64_t length : {std::uint64_t(1) << 30, ~std::uint64_t(0)})
    EXPECT_EQ(pdf_embedded::StreamInflateLimit(length), graph::qvm::MaxArchiveBytes) << length;
}

// Documents exported to files and opened again.
class PdfDocumentTest : public DocumentTest
{
protected:
  // The name may lack an extension, as exportPdf and save add their own. The folder belongs to the
  // fixture, which is built anew for each test, so files do not carry over from one to another.
  juce::String file(const char* name) const { return juce::String(folder.path()) + "/" + name; }

  // A PDF of the painter carrying the bytes as the document body.
  static juce::MemoryBlock pdfCarrying(const Bytes& body)
  {
    // The portfolio has no content, so the body passed in as extra data is the part that matters
    // to the tests.
    lumo::Portfolio empty;
    lumo::painters::PDF::Properties properties;
    properties.extraData = block(body);
    paintPortfolioToPdf(empty, properties);
    return properties.output.getMemoryBlock();
  }

  // The file cut a little way into the body's stream, the first compressed
  // one the painter writes.
  static Bytes cutInsideTheBody(const Bytes& pdf)
  {
    // The search for the keyword starts at the filter entry, so it meets the stream of that same
    // dictionary. The 7 steps over "stream" and its line end, and 40 bytes of compressed data are
    // kept behind it.
    const std::size_t dictionary = pdf.find("/Filter /FlateDecode");
    return pdf.substr(0, pdf.find("stream\n", dictionary) + 7 + 40);
  }

  // Bytes behind the finished PDF are in none of its tables, but the scan goes through the whole
  // block and reaches them.
  static Bytes appended(const juce::MemoryBlock& pdf, const Bytes& more) { return text(pdf) + more; }

  // Gives the document one object and a path, so that a load which clears or renames it can be
  // noticed. Setting the path alone does not make hasFile true.
  Document& documentWithSpacer()
  {
    Document& document = makeDocument();
    document.getFlow()->addObject(new FlowLineSpacer(document, 3));
    document.setFilePath(file("kept.snv"));
    return document;
  }

  // The document as documentWithSpacer left it.
  static void expectUntouched(Document& document, const juce::String& name)
  {
    EXPECT_EQ(document.getFileName(), name);
    EXPECT_FALSE(document.hasFile());
    // A failed ASSERT leaves this helper only, and the calling test carries on. It guards the
    // access to object 0 below.
    ASSERT_EQ(document.getFlow()->getObjectCount(), 1);
    EXPECT_NE(dynamic_cast<FlowLineSpacer*>(document.getFlow()->getObject(0)), nullptr);
    // The buffer for the PDF's body must not keep bytes from a failed load.
    EXPECT_TRUE(DocumentTestAccess::getPdfBody(document).isEmpty());
  }

  // A member and not a local, because file and documentWithSpacer build their paths from it.
  prim::TemporaryFolder folder;
};

TEST_F(PdfDocumentTest, AnExportedPdfOpensAsTheSameDocumentAndStaysAPdf)
{
  Document& saved = makeDocument();
  Flow& flow = *saved.getFlow();
  // Objects of three kinds in a known order. After the reload the count and the first three types
  // are compared, so a lost or swapped object shows.
  flow.addObject(new FlowLineBreak(saved, 1.5, 0.25));
  flow.addObject(new FlowLineSpacer(saved, 2));
  flow.addObject(new FlowPageBreak(saved));
  flow.addObject(new FlowLineBreak(saved, 1, 1));
  saved.getPageGroup()->setPageSize(4);
  saved.getPageGroup()->setPortrait(false);
  saved.getPageGroup()->setPageCount(2);
  juce::Image picture(juce::Image::RGB, 40, 30, true);
  picture.clear(picture.getBounds(), juce::Colours::teal);
  juce::MemoryOutputStream jpeg;
  ASSERT_TRUE(juce::JPEGImageFormat().writeImageToStream(picture, jpeg));
  auto* image = new ImageResource(&saved);
  ASSERT_TRUE(image->importData(jpeg.getData(), int(jpeg.getDataSize())));
  // Copied out so that it can be compared with the id in the reopened document, which shows that
  // ids travel with the body.
  const ResourceId pictureId = image->id;
  saved.getResourceManager()->addResource(image);
  DocumentTestAccess::setMetadata(saved, juce::parseXML("<filemetadata type=\"public-tutorial\"/>"));

  juce::String path = file("x");
  // The path is passed by reference and comes back with the extension that was added.
  saved.exportPdf(path);
  EXPECT_EQ(path, file("x.pdf"));
  // Streaming the boxes into the failure message shows which warning came up, and not just that
  // one did.
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.joinIntoString("\n");
  juce::MemoryBlock pdf;
  ASSERT_TRUE(juce::File(path).loadFileAsData(pdf));
  EXPECT_EQ(text(pdf).compare(0, 8, "%PDF-1.3"), 0);

  Document& opened = makeDocument();
  ASSERT_EQ(opened.load(path, false), &opened);
  // Opening a PDF gives the document the native extension, but loading writes no such file. Even
  // so hasFile is true here, unlike after a failed load.
  EXPECT_EQ(opened.getFileName(), file("x.snv"));
  EXPECT_TRUE(opened.hasFile());
  EXPECT_FALSE(juce::File(file("x.snv")).exists());
  // The raw body is dropped once the document has been built from it.
  EXPECT_TRUE(DocumentTestAccess::getPdfBody(opened).isEmpty());
  Flow& back = *opened.getFlow();
  ASSERT_EQ(back.getObjectCount(), 4);
  EXPECT_NE(dynamic_cast<FlowLineBreak*>(back.getObject(0)), nullptr);
  EXPECT_NE(dynamic_cast<FlowLineSpacer*>(back.getObject(1)), nullptr);
  EXPECT_NE(dynamic_cast<FlowPageBreak*>(back.getObject(2)), nullptr);
  EXPECT_EQ(opened.getPageGroup()->getPageSize(), 4);
  EXPECT_FALSE(opened.getPageGroup()->isPortrait());
  EXPECT_EQ(opened.getPageGroup()->getPageCount(), 2);
  ASSERT_EQ(opened.getResourceManager()->getNumResources(), 1);
  EXPECT_TRUE(opened.getResourceManager()->getResource(0)->id == pictureId);
  ASSERT_NE(opened.getMetadata(), nullptr);
  EXPECT_EQ(opened.getMetadata()->getStringAttribute("type"), "public-tutorial");

  // The bytes as a download hands them over load the same way.
  Document& fromMemory = makeDocument();
  // The true loads into this very document. The path serves for its name while the bytes come from
  // the block.
  ASSERT_EQ(fromMemory.loadFromPdf(path, true, &pdf), &fromMemory);
  EXPECT_EQ(fromMemory.getFlow()->getObjectCount(), 4);
}

TEST_F(PdfDocumentTest, ExportNamesAndFailures)
{
  Document& document = makeDocument();
  document.getFlow()->addObject(new FlowLineBreak(document, 1, 1));

  // The extension test is exact: ".PDF" gets ".pdf" after it.
  juce::String upper = file("x.PDF");
  document.exportPdf(upper);
  EXPECT_EQ(upper, file("x.PDF.pdf"));
  EXPECT_TRUE(juce::File(upper).existsAsFile());
  EXPECT_FALSE(juce::File(file("x.PDF")).exists());

  // An empty path is left as it is and does not turn into a bare ".pdf".
  juce::String empty;
  document.exportPdf(empty);
  EXPECT_TRUE(empty.isEmpty());

  // A folder that cannot hold the file, and a target that is a folder,
  // exported and saved: the console's error is a whole line, so what is
  // printed next does not run on behind the path.
  ASSERT_TRUE(folder.writeFile("plain", "x", 1));
  // A folder already has the name the export will arrive at after adding its extension, and the
  // next line does the same for a save. For the other pair, "plain" is an ordinary file, so
  // nothing can be created below it.
  ASSERT_TRUE(juce::File(file("taken.pdf")).createDirectory());
  ASSERT_TRUE(juce::File(file("taken.snv")).createDirectory());
  const struct
  {
    const char* name;
    bool pdf;
    const char* said;
  } failures[] = {
      {"plain/inside", true, "Error: could not write the PDF file "},
      {"taken", true, "Error: could not write the PDF file "},
      {"plain/inside", false, "Error: could not write "},
      {"taken", false, "Error: could not write "},
  };
  // Each target is tried both as a PDF and as a document. The two differ in the extension and in
  // the printed message, and share the warning box.
  for (const auto& failure : failures)
  {
    SCOPED_TRACE(juce::String(failure.name) + (failure.pdf ? " as PDF" : " as document"));
    boxes.shown.clear();
    // A fresh copy for each round, because the call adds the extension to it. The expected texts
    // below use the changed path.
    juce::String path = file(failure.name);
    testing::internal::CaptureStdout();
    // A line printed before, as in a running program.
    prim::console << "before\n";
    if (failure.pdf)
      document.exportPdf(path);
    else
      document.save(path, true, nullptr);
    const std::string said = testing::internal::GetCapturedStdout();
    // Compared whole, so a missing line end, a second message or a message run together with the
    // line before would fail.
    EXPECT_EQ(said, std::string("before\n") + failure.said + path.toStdString() + "\n");
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0], "warning \"LabelSaveError\" \"InfoSaveError" + path + ".\"");
  }
  // A failed write leaves no partial file behind, and the folders in the way are not replaced.
  EXPECT_FALSE(juce::File(file("plain/inside.pdf")).exists());
  EXPECT_FALSE(juce::File(file("plain/inside.snv")).exists());
  EXPECT_TRUE(juce::File(file("taken.pdf")).isDirectory());
  EXPECT_TRUE(juce::File(file("taken.snv")).isDirectory());
}

// Scores are boxes here; the export advances each one's counter.
class CountingScores : public AssessmentServices
{
public:
  // The cast gives a null pointer for any other object, which turns into false, so boxes alone
  // count as scores.
  bool isScore(const FlowObject& object) const override { return dynamic_cast<const BoxFlowObject*>(&object); }
  void refreshAndReanalyze(FlowObject&) override {}
  void analyzeAndReflow(FlowObject&) override {}
  void reflow(FlowObject&, bool) override {}
  void refreshMarkupTokens(FlowObject&) override {}
  void analyze(FlowObject&) override {}
  void randomizeKey(FlowObject&) override {}
  bool isTransposingAssignment(const FlowObject&) const override { return false; }
  void useNewHouseStyle(FlowObject&) override {}
  void prepareWithheldHouseStyle(FlowObject&) override {}
  void useWithheldHouseStyle(FlowObject&) override {}
  void clearClickThroughs(FlowObject&) override {}
  // The count is the one thing recorded; the other calls do nothing or return an empty answer.
  void advanceClickThroughCounter(FlowObject&) override { ++advanced; }
  FlowObject* makeScore(Document&) override { return nullptr; }
  FlowObject* makeQuestion(Document&) override { return nullptr; }
  FlowObject* makeFlowObject(const juce::String&, Document&) override { return nullptr; }

  int advanced = 0;
};

TEST_F(PdfDocumentTest, ExportClearsTheScoresClickHighlights)
{
  CountingScores scores;
  globals.assessments = &scores;
  Document& document = makeDocument();
  document.getFlow()->addObject(new BoxFlowObject(document, {1, 1}, lumo::Color(0, 0, 0)));
  document.getFlow()->addObject(new FlowLineBreak(document, 1, 1));
  document.getFlow()->addObject(new BoxFlowObject(document, {1, 1}, lumo::Color(0, 0, 0)));
  juce::String path = file("scores");
  document.exportPdf(path);
  // Two boxes with a line break between them: each score is advanced once, and the break is passed
  // over without ending the walk.
  EXPECT_EQ(scores.advanced, 2);
  // The document is destroyed while the services are still in place. Resetting the pointer
  // afterwards keeps later tests from reaching the local object.
  document.clear(true);
  globals.assessments = nullptr;
}

TEST_F(PdfDocumentTest, PdfsThatCarryNoDocumentLeaveTheDocumentAsItWas)
{
  using namespace archive_test;
  Document& source = makeDocument();
  DocumentFile record;
  ASSERT_TRUE(source.writeBody(record));
  // Flips one bit of a container that is otherwise whole, so nothing but its digest check can tell
  // it from a good one.
  Bytes badDigest = text(record.document);
  badDigest[10] ^= 1;

  struct Case
  {
    const char* what;
    Bytes pdf;
    const char* warning;
  };
  // Shared by every case where no usable document is found, whether the element is absent, damaged
  // or holds something else.
  const char* noDocument = "warning \"LabelNonSonavertDocument\" \"InfoNoMetadata\"";
  // The element of blanks differs from the empty one: it is found but yields no bytes, so it gets
  // the warning about an empty document. In the next case "zz" decodes to a single byte, which is
  // too little for a container.
  const Case cases[] = {
      {"an empty element", text(pdfCarrying("")), noDocument},
      {"an element of blanks", flate(extraData(" ; ")), "warning \"LabelEmptyDocument\" \"InfoEmptyDocument\""},
      {"one byte", flate(extraData("zz")), noDocument},
      {"a container with a bad digest", text(pdfCarrying(badDigest)), noDocument},
      {"the metadata stream cut short", cutInsideTheBody(text(pdfCarrying(text(record.document)))), noDocument},
      {"a PDF of another writer", "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n", noDocument},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    boxes.shown.clear();
    // Each case gets a new document, so damage done by one load cannot hide in the next.
    Document& document = documentWithSpacer();
    const juce::MemoryBlock bytes = block(c.pdf);
    // The true asks for the load to go into this document, so a careless load would wipe what it
    // holds. A null result reports the failure.
    EXPECT_EQ(document.loadFromPdf(file("in.pdf"), true, &bytes), nullptr);
    EXPECT_EQ(boxes.shown.joinIntoString("\n"), juce::String(c.warning));
    expectUntouched(document, file("kept.snv"));
    document.clear(true);
  }

  boxes.shown.clear();
  Document& document = documentWithSpacer();
  // Without a block the named file itself is read. As it does not exist, the warning is about
  // loading and not about the content.
  EXPECT_EQ(document.loadFromPdf("missing.pdf", true, nullptr), nullptr);
  EXPECT_EQ(boxes.shown.joinIntoString("\n"),
            "warning \"LabelLoadError\" \"InfoLoadError1missing.pdfInfoLoadError2\"");
  expectUntouched(document, file("kept.snv"));
}

TEST_F(PdfDocumentTest, ABodyThatBreaksAfterTheClearGivesBackThePathAndMetadata)
{
  using namespace archive_test;
  // The container checks, but the document entry holds a field cut short.
  const Bytes broken = Qvm(Body({Field("AssignmentType", Bytes("\x04\x01", 2))}, Root()));
  // The container is sound, so the load gets past the checks that stopped the earlier cases and
  // clears the document before the field fails. For this reason the flow's content is not compared
  // here, only what has to be given back.
  const juce::MemoryBlock pdf = pdfCarrying(broken);
  Document& document = documentWithSpacer();
  DocumentTestAccess::setMetadata(document, juce::parseXML("<filemetadata type=\"public-tutorial\"/>"));
  EXPECT_EQ(document.loadFromPdf(file("in.pdf"), true, &pdf), nullptr);
  EXPECT_EQ(boxes.shown.joinIntoString("\n"), "warning \"LabelNonSonavertDocument\" \"InfoNoMetadata\"");
  EXPECT_EQ(document.getFileName(), file("kept.snv"));
  EXPECT_FALSE(document.hasFile());
  // An ASSERT, because the next line would follow a null pointer if the metadata had been lost in
  // the clear.
  ASSERT_NE(document.getMetadata(), nullptr);
  EXPECT_EQ(document.getMetadata()->getStringAttribute("type"), "public-tutorial");
  EXPECT_TRUE(DocumentTestAccess::getPdfBody(document).isEmpty());
}

TEST_F(PdfDocumentTest, TheCodesignTextBecomesMetadataOnlyWhenTheBodyHasNoneAndItIsSafeXml)
{
  // Two bodies that differ in their metadata, one without and one with, decide whether the
  // codesign text has a gap to fill.
  Document& plain = makeDocument();
  DocumentFile plainBody;
  ASSERT_TRUE(plain.writeBody(plainBody));
  Document& tutorial = makeDocument();
  DocumentTestAccess::setMetadata(tutorial, juce::parseXML("<filemetadata type=\"public-tutorial\"/>"));
  DocumentFile tutorialBody;
  ASSERT_TRUE(tutorial.writeBody(tutorialBody));

  // Writes each byte as two lower-case digits with a blank between pairs: < is 0x3c and becomes
  // "3c". The unsigned loop variable keeps bytes above 0x7f from giving a negative index.
  const auto hexPairs = [](const Bytes& xml) {
    Bytes hex;
    for (unsigned char c : xml)
    {
      static const char digits[] = "0123456789abcdef";
      if (!hex.empty())
        hex += ' ';
      hex += digits[c >> 4];
      hex += digits[c & 15];
    }
    return hex;
  };
  const Bytes course = "<filemetadata type=\"course-assignment\"><assignment/></filemetadata>";
  struct Case
  {
    const char* what;
    // A reference, so the bodies must outlive the table; both are declared ahead of it in the
    // test.
    const DocumentFile& body;
    Bytes codesignXml;
    const char* type; // of the metadata after the load; none: no metadata
  };
  // All four loads succeed. Codesign text that is refused costs the document its metadata and
  // nothing else, and a text with a document type is refused even though it is well formed.
  const Case cases[] = {
      {"the body has none", plainBody, course, "course-assignment"},
      {"the body's own wins", tutorialBody, course, "public-tutorial"},
      {"not XML", plainBody, "filemetadata", nullptr},
      {"a document type", plainBody, "<!DOCTYPE x [<!ENTITY a \"b\">]><filemetadata type=\"x\">&a;</filemetadata>",
       nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // The codesign stream goes behind the painter's file and so behind the extra data, which is
    // where it has to be for the reader to notice it.
    const Bytes pdf = appended(pdfCarrying(text(c.body.document)), flate(codesign(hexPairs(c.codesignXml))));
    const juce::MemoryBlock bytes = block(pdf);
    Document& document = makeDocument();
    ASSERT_EQ(document.loadFromPdf(file("in.pdf"), true, &bytes), &document);
    if (c.type == nullptr)
      EXPECT_EQ(document.getMetadata(), nullptr);
    else
    {
      ASSERT_NE(document.getMetadata(), nullptr);
      EXPECT_EQ(document.getMetadata()->getStringAttribute("type"), c.type);
    }
    document.clear(true);
  }
  // Refused codesign text is dropped quietly, without a warning box.
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.joinIntoString("\n");
}

TEST_F(PdfDocumentTest, ADocumentInUseOpensThePdfInANewOne)
{
  Document& source = makeDocument();
  source.getFlow()->addObject(new FlowLineBreak(source, 1, 1));
  DocumentFile body;
  ASSERT_TRUE(source.writeBody(body));
  const juce::MemoryBlock pdf = pdfCarrying(text(body.document));

  Document& busy = documentWithSpacer();
  // The false forbids replacing a document that has content, so the PDF goes into another one,
  // which takes its name from the PDF's path.
  Document* result = busy.loadFromPdf(file("in.pdf"), false, &pdf);
  ASSERT_NE(result, nullptr);
  EXPECT_NE(result, &busy);
  EXPECT_EQ(result->getFileName(), file("in.snv"));
  expectUntouched(busy, file("kept.snv"));

  Document& empty = makeDocument();
  // With the same false, a document that is still empty is filled itself and returned, and no
  // second one is made.
  EXPECT_EQ(empty.loadFromPdf(file("in.pdf"), false, &pdf), &empty);
}
} // namespace
