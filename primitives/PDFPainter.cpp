/*
 * Builds a PDF in memory as a list of indirect objects, then serialises the list in one pass.
 * Paint creates the objects and lets each canvas draw itself back through SetState, Transform,
 * Revert and Draw, which append operators through Emit to the stream of the open page.
 * Dictionaries refer to other objects by pointer until WriteFile numbers them, so an object can be
 * referred to before its content is known. WriteFile needs the catalog and the info dictionary to
 * be the first two objects, and deletes the objects once they are written. Drawing calls outside a
 * page still update the base painter but write nothing.
 */
#include "primitives/PDFPainter.h"

#include "primitives/File.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace lumo
{
// No code yields zero, because unknown codes fall to the default, so a quotient of two results
// never divides by zero. Inches to points gives 0.0254 / (0.0254 / 72) = 72.
double MetresPerUnit(int unit)
{
  switch (unit)
  {
  case 1: return 0.001;
  case 2: return 0.01;
  case 3: return 0.0254;
  case 4: return 0.0254 / 72.0;
  default: return 1.0;
  }
}

namespace painters
{
namespace
{
// The values must match the cases of MetresPerUnit, which takes them as plain integers.
enum Unit
{
  inch = 3,
  point = 4
};

// Marks every page's producer text; the same in every file.
const char tagId[] = "3C1F0A9E74B2D6805F3E9A1C7D24B6E0";

void appendNumber(std::string& s, double value)
{
  prim::NumberText t(value);
  s.append(t.c_str(), std::size_t(t.size()));
}

// Stops at the first zero byte, so it suits text only; stream data goes out as a whole memory
// block instead.
void write(juce::MemoryOutputStream& out, const char* text) { out.write(text, std::strlen(text)); }

template <typename T>
void writeInteger(juce::MemoryOutputStream& out, T value)
{
  prim::NumberText t(value);
  out.write(t.c_str(), std::size_t(t.size()));
}

// The dictionary text with "<number> 0 R" of each reference inserted at its
// character position (clamped to the end of the text).
std::string resolveReferences(PDF::Object& object)
{
  // Points into the dictionary's own text, so the dictionary may only be replaced after this
  // function has returned its copy. For example, the text "/Pages " with a reference at position 7
  // to object 4 becomes "/Pages 4 0 R".
  const char* text = object.dictionary.utf8();
  std::string resolved;
  resolved.reserve(std::strlen(text) + std::size_t(object.references.size()) * 8);
  const char* p = text;
  // Runs on from one reference to the next, so the references must be in ascending order of
  // position. Refer keeps that order by always recording the current end of the text.
  prim::int64 characters = 0;
  for (prim::count r = 0; r < object.references.size(); ++r)
  {
    const PDF::Reference& reference = object.references[r];
    // Copy up to the reference's character position; a UTF-8 character is a
    // lead byte with its continuation bytes.
    while (*p != 0 && characters < reference.position)
    {
      resolved += *p++;
      while ((static_cast<unsigned char>(*p) & 0xC0) == 0x80)
        resolved += *p++;
      ++characters;
    }
    prim::NumberText number(reference.target != nullptr ? reference.target->number : 0);
    resolved.append(number.c_str(), std::size_t(number.size()));
    resolved += " 0 R";
  }
  resolved += p;
  return resolved;
}

// The colour space of a JPEG image as its frame header declares it: one
// component is grey and four are printing inks, which a file written with
// Adobe's marker segment stores inverted. A picture stored by another program
// may be either; declared as red, green and blue, a grey picture prints as
// three squeezed copies side by side. The walk over the segments is the
// frame-size reader's.
const char* jpegColourSpace(const juce::MemoryBlock& bytes, bool& inverted)
{
  const auto* b = static_cast<const unsigned char*>(bytes.getData());
  const std::size_t size = bytes.getSize();
  auto word = [b](std::size_t at) { return std::size_t(b[at]) << 8 | b[at + 1]; };
  inverted = false;
  std::size_t i = 0;
  // The bound makes every byte up to i + 9 readable, which covers the marker, the segment length,
  // the Adobe tag and the component count of a frame header.
  while (b != nullptr && i + 9 < size && b[i] == 0xFF)
  {
    const unsigned char m = b[i + 1];
    // These markers are frame headers except C4, C8 and CC, which share the range but hold other
    // data. The component count follows the marker (2 bytes), length (2), precision (1), height
    // (2) and width (2), hence offset 9.
    if ((m >= 0xC0 && m <= 0xCF) && m != 0xC4 && m != 0xC8 && m != 0xCC)
    {
      // Returns with inverted as the walk left it, so an Adobe segment counts only when it comes
      // before the frame header. The other exits clear the flag.
      if (b[i + 9] == 4)
        return "/DeviceCMYK";
      inverted = false;
      return b[i + 9] == 1 ? "/DeviceGray" : "/DeviceRGB";
    }
    if (m == 0xEE && word(i + 2) >= 7 && std::memcmp(b + i + 4, "Adobe", 5) == 0)
      inverted = true;
    // Markers D0 to D9 carry no length field. A second FF is a fill byte, so the walk moves by
    // one. Any other segment is skipped by its length, which counts its own two bytes but not the
    // marker: a length of 16 at i = 2 leads to i = 20.
    if (m >= 0xD0 && m <= 0xD9)
      i += 2;
    else if (m == 0xFF)
      i += 1;
    else
      i += 2 + word(i + 2);
  }
  inverted = false;
  return "/DeviceRGB";
}
} // namespace

// The position counts characters, not bytes, and resolveReferences counts the same way. Text
// already in the dictionary must not change afterwards, or the reference would land in the wrong
// place; appending is fine.
PDF::Object& PDF::Object::Refer(Object* target)
{
  Reference& reference = references.appendNew();
  reference.target = target;
  reference.position = dictionary.length();
  return *this;
}

PDF::~PDF()
{
  // The page stream writes into a memory block owned by one of the objects, so it has to go before
  // they do.
  page.reset();
  DeleteObjects();
}

PDF::Object* PDF::NewObject()
{
  auto* object = new Object;
  objects.append(object);
  return object;
}

void PDF::DeleteObjects()
{
  for (prim::count i = 0; i < objects.size(); ++i)
    delete objects[i];
  // Emptying the list keeps the destructor from deleting the same objects again after WriteFile
  // has done so.
  objects = prim::List<Object*>();
}

void PDF::Emit(const char* text, std::size_t size)
{
  if (page != nullptr)
    page->write(text, size);
}

void PDF::Emit(const char* text) { Emit(text, std::strlen(text)); }

void PDF::Emit(double number)
{
  prim::NumberText t(number);
  Emit(t.c_str(), std::size_t(t.size()));
}

// Writes three operands and the operator, matching the three-component colour space chosen in the
// page prologue. Alpha is not written; Draw uses it to decide whether to fill or stroke.
void PDF::AppendColor(const Color& color, const char* operatorName)
{
  Emit(double(color.red));
  Emit(" ", 1);
  Emit(double(color.green));
  Emit(" ", 1);
  Emit(double(color.blue));
  Emit(" ", 1);
  Emit(operatorName);
  Emit("\n", 1);
}

void PDF::Paint(Portfolio& portfolioToPaint, Painter::Properties* given)
{
  // One reading of the clock for every date in the file.
  prim::DateTime now;
  now.Now();
  // A null pointer or the properties of another painter kind end here, before any member or output
  // is touched.
  auto* props = dynamic_cast<Properties*>(given);
  if (props == nullptr)
    return;
  props->fileWritten = false;
  props->title = "";
  props->author = "";
  portfolio = &portfolioToPaint;
  properties = props;

  // The catalog must stay first and the info dictionary second, because the trailer in WriteFile
  // takes them from objects[0] and objects[1].
  Object* catalog = NewObject();
  Object* info = NewObject();
  Object* xmp = NewObject();
  Object* pages = NewObject();
  Object* fonts = NewObject();
  Object* images = NewObject();
  Object* intent = NewObject();
  Object* font = NewObject();
  Object* extra = NewObject();
  juce::MemoryBlock profileBytes = ReadSRGBProfile();
  Object* profile = profileBytes.getSize() > 0 ? NewObject() : nullptr;

  font->Entry("/Type /Font").Entry("/Subtype /Type1").Entry("/BaseFont /Helvetica");
  fonts->Entry(" /DefaultFont ").Refer(font);

  const prim::String packet = BuildXMP(props->title, props->author, now);
  xmp->stream.append(packet.utf8(), std::strlen(packet.utf8()));
  // Giving /Length here makes WriteFile store the packet as plain text, since it compresses only
  // streams whose dictionary has no length yet.
  xmp->Entry("/Type /Metadata").Entry("/Subtype /XML").Entry("/Length ") << prim::int64(xmp->stream.getSize());

  if (profile != nullptr)
  {
    profile->Entry("/N 3").Entry("/Alternate /DeviceRGB");
    profile->stream = std::move(profileBytes);
  }

  catalog->Entry("/Type /Catalog").Entry("/Pages ").Refer(pages).Entry("/Metadata ").Refer(xmp);
  catalog->Entry("/OutputIntents [ ").Refer(intent) << " ]";

  producerText = prim::String("BT /DefaultFont 1 Tf 0 0 Td 3 Tr (Lumotype, produced this page on ") +
                 LongDate(now) + ". Tag ID: " + tagId + ") Tj ET";

  // The page's base matrix turns drawing units (inches times the scale) into
  // points.
  prim::String base;
  // Drawing calls multiply lengths by the scale and this matrix divides by it. At scale 2 a
  // coordinate of 2 inches is written as 4, and 4 * 36 gives 144 points.
  base << prim::NumberText(72.0 / props->scale, 0).c_str();
  std::string prologue = "\n";
  prologue += base.utf8();
  prologue += " 0 0 ";
  prologue += base.utf8();
  prologue += " 0 0 cm\n";
  // The name must equal the key under /ColorSpace in the page's resources. Both operators are
  // needed, as cs selects the fill space and CS the stroke space.
  prologue += profile != nullptr ? "/ICCEmbeddedProfile cs\n/ICCEmbeddedProfile CS" : "/DeviceRGB cs\n/DeviceRGB CS";
  prologue += "\nq\n";

  const double pointsPerInch = MetresPerUnit(inch) / MetresPerUnit(point);
  prim::List<Object*> pageObjects;
  const prim::count pageCount = portfolio->canvases.size();
  for (prim::count i = 0; i < pageCount; ++i)
  {
    // A null canvas still yields a page, of size 0 by 0 and without drawing, so page indices and
    // /Count stay in step with the portfolio.
    Canvas* canvas = portfolio->canvases[i];
    Object* pageObject = NewObject();
    pageObjects.append(pageObject);
    contents = NewObject();

    // Page boxes lie outside the base matrix, so they are in points and take no scale: 8.5 inches
    // becomes 612.
    const double w = canvas != nullptr ? canvas->dimensions.x * pointsPerInch : 0.0;
    const double h = canvas != nullptr ? canvas->dimensions.y * pointsPerInch : 0.0;
    pageObject->Entry("/Type /Page").Entry("/Parent ").Refer(pages).Entry("/Contents ").Refer(contents);
    for (const char* box : {"/MediaBox [ 0 0", "/CropBox [ 0 0", "/TrimBox [ 0 0"})
      pageObject->Entry(box) << " " << w << " " << h << " " << "]";
    pageObject->Entry("/Resources").Entry("  <<");
    pageObject->Entry("    /Font ").Refer(fonts).Entry("    /XObject ").Refer(images);
    if (profile != nullptr)
    {
      pageObject->Entry("    /ColorSpace << /ICCEmbeddedProfile ") << "[/ICCBased ";
      pageObject->Refer(profile) << " " << "] >>";
    }
    pageObject->Entry("  >>");

    // From here until the reset below, Emit writes into this page's stream.
    page = std::make_unique<juce::MemoryOutputStream>(contents->stream, true);
    Emit(prologue.data(), prologue.size());
    if (canvas != nullptr)
      PaintCanvas(*canvas, *portfolio, i);
    // Closes the q that ends the prologue. The base matrix and colour space were set before that q
    // and stay in force for the producer text.
    Emit("Q\n");
    Emit(producerText.utf8());
    // Destroying the stream trims the memory block to the bytes written, so this must come before
    // Deflate reads the block.
    page.reset();
    if (Deflate(contents->stream, contents->deflated))
      contents->stream.reset();
    contents = nullptr;
  }

  pages->Entry("/Type /Pages").Entry("/Metadata ").Refer(extra).Entry("/Kids [");
  for (prim::count k = 0; k < pageObjects.size(); ++k)
  {
    if (k > 0)
      *pages << " ";
    pages->Refer(pageObjects[k]);
  }
  *pages << "]";
  pages->Entry("/Count ") << pageCount;

  // The image dictionary can be filled only now, because Draw adds images while pages paint. All
  // pages refer to this one object, and the index k is the same number that Draw wrote after /Im.
  for (prim::count k = 0; k < imageObjects.size(); ++k)
  {
    images->Entry("/Im") << k << " ";
    images->Refer(imageObjects[k]);
  }

  info->Entry("/Title (") << EscapeLiteralString(props->title) << ")";
  info->Entry("/Author (") << EscapeLiteralString(props->author) << ")";
  info->Entry("/Producer (") << EscapeLiteralString(producer) << ")";
  info->Entry("/CreationDate (D:") << PDFDate(now) << ")";
  info->Entry("/ModDate (D:") << PDFDate(now) << ")";

  if (profile != nullptr)
  {
    intent->Entry("/Type /OutputIntent").Entry("/DestOutputProfile ").Refer(profile);
    intent->Entry("/Info (sRGB IEC61966-2.1)").Entry("/OutputCondition ()");
    intent->Entry("/OutputConditionIdentifier (Custom)").Entry("/RegistryName (http://www.color.org)");
    intent->Entry("/S /GTS_PDFA1");
  }

  // No /Length is given, so WriteFile compresses this stream.
  extra->stream = ExtraDataElement(props->extraData);
  extra->Entry("/Type /Metadata").Entry("/Subtype /XML");

  WriteFile();

  if (props->outputFile.isNotEmpty())
  {
    props->fileWritten =
        prim::WriteFile(props->outputFile.utf8(), props->output.getData(), prim::count(props->output.getDataSize()));
    if (!props->fileWritten)
      prim::console << "Error: could not write the PDF file " << props->outputFile << "\n";
  }

  // The image objects were deleted with the others: forget them, so that a
  // later Paint starts afresh instead of referring to freed objects.
  imageObjects = prim::List<Object*>();
  imageIds.Clear();
  portfolio = nullptr;
  properties = nullptr;
}

// The state is kept even with no page open. The line width is not written here; Draw adds it to
// each path.
void PDF::SetState(const State& newState)
{
  Painter::SetState(newState);
  if (page == nullptr)
    return;
  AppendColor(state.strokeColor, "SC");
  AppendColor(state.fillColor, "sc");
}

// Opens a graphics state that Revert closes with Q. Only e and f are lengths and take the scale; a
// to d are ratios. A shift of 3 inches at scale 2 is written as 6, which the base matrix turns
// into 216 points.
void PDF::Transform(const prim::planar::Affine& affine)
{
  Painter::Transform(affine);
  if (page == nullptr)
    return;
  const double scale = properties != nullptr ? properties->scale : 1.0;
  Emit("q\n", 2);
  for (double v : {affine.a, affine.b, affine.c, affine.d, affine.e * scale, affine.f * scale})
  {
    Emit(v);
    Emit(" ", 1);
  }
  Emit("cm\n", 3);
}

// The base class pops transforms but leaves the state alone, while Q brings back the colours in
// force at the matching q. Sending the state again brings the page back in line with it. The count
// must match the open Transform calls, as each unit writes one Q.
void PDF::Revert(prim::int64 count)
{
  Painter::Revert(count);
  for (prim::int64 i = 0; i < count; ++i)
    Emit("Q\n", 2);
  // A restored graphics state has lost the colours.
  SetState(state);
}

void PDF::Draw(const Path& path, const prim::planar::Affine& affine)
{
  if (page == nullptr)
  {
    Transform(affine);
    Revert(1);
    return;
  }
  const double scale = properties != nullptr ? properties->scale : 1.0;
  std::string& s = pathText;
  s.clear();
  auto newLine = [&s] {
    if (!s.empty())
      s += '\n';
  };
  auto point = [&s, scale](const prim::Complex<double>& p) {
    appendNumber(s, p.x * scale);
    s += ' ';
    appendNumber(s, p.y * scale);
  };

  const double w = state.lineWidth;
  // The width operator has to precede the path, since PDF allows no graphics state operators
  // between path construction and painting.
  if (w != 0.0)
  {
    appendNumber(s, std::fabs(w) * scale);
    s += " w";
  }
  for (const Instruction& instruction : path.Instructions())
  {
    switch (instruction.kind)
    {
    case Instruction::MoveTo:
      newLine();
      point(instruction.end);
      s += " m";
      break;
    case Instruction::LineTo:
      newLine();
      point(instruction.end);
      s += " l";
      break;
    case Instruction::CubicTo:
      newLine();
      point(instruction.control1);
      s += ' ';
      point(instruction.control2);
      s += ' ';
      point(instruction.end);
      s += " c";
      break;
    case Instruction::ClosePath: s += " h"; break;
    default: break;
    }
  }

  const float strokeAlpha = state.strokeColor.alpha;
  const float fillAlpha = state.fillColor.alpha;
  // B fills and strokes, S strokes, f fills and n paints nothing. A width of 0.01 with an opaque
  // stroke and a transparent fill gives S; a width of 0 with an opaque fill gives f.
  const char* paint = "n";
  if (w > 0.0 && strokeAlpha > 0.0f)
    paint = fillAlpha > 0.0f ? "B" : fillAlpha == 0.0f ? "S" : "n";
  else if ((w == 0.0 || strokeAlpha == 0.0f) && fillAlpha > 0.0f)
    paint = "f";
  newLine();
  s += paint;
  s += '\n';

  // The path and its width sit between the q of Transform and the Q of Revert, so neither the
  // affine nor the width reaches later drawing.
  Transform(affine);
  Emit(s.data(), s.size());
  Revert(1);
}

void PDF::Draw(const ResourceId& id, prim::planar::Vector size)
{
  if (portfolio == nullptr)
    return;
  JPEGImage* image = portfolio->FindImage<JPEGImage>(id);
  if (image == nullptr || image->bytes.isEmpty())
    return;
  const prim::planar::IntVector pixels = image->Size();
  // Without a readable frame size there is neither an aspect ratio nor a
  // valid image dictionary.
  if (pixels.x <= 0 || pixels.y <= 0)
    return;
  double w = size.x, h = size.y;
  if (w == 0.0 && h == 0.0)
    return;
  // A zero side is derived from the pixel aspect ratio: 600 by 300 pixels with size (2, 0) gives a
  // height of 2 * 300 / 600 = 1.
  if (w == 0.0)
    w = h * double(pixels.x) / double(pixels.y);
  else if (h == 0.0)
    h = w * double(pixels.y) / double(pixels.x);

  // Ends as the index of an image already embedded, or as the next free index. The two lists grow
  // together, so n names the same image in both, and repeated draws share one object.
  prim::count n = 0;
  while (n < imageIds.n() && imageIds[n] != id)
    ++n;
  if (n == imageIds.n())
  {
    Object* object = NewObject();
    imageObjects.append(object);
    imageIds.Add() = id;
    object->Entry("   /Type /XObject").Entry("   /Subtype /Image");
    object->Entry("   /Width ") << pixels.x;
    object->Entry("   /Height ") << pixels.y;
    bool inverted = false;
    object->Entry("   /ColorSpace ") << jpegColourSpace(image->bytes, inverted);
    object->Entry("   /BitsPerComponent 8");
    // One pair for each of the four inks, mapping stored values from 1 down to 0. The flag can be
    // true only for four components.
    if (inverted)
      object->Entry("   /Decode [1 0 1 0 1 0 1 0]");
    // The data is already JPEG-compressed; giving the length here keeps WriteFile from deflating
    // it and adding a second filter.
    object->Entry("   /Length ") << prim::int64(image->bytes.getSize());
    object->Entry("   /Filter /DCTDecode");
    object->stream = image->bytes;
  }

  // The image fills the unit square; drawing units are inches times the
  // scale, so the size is scaled like every other length.
  const double scale = properties != nullptr ? properties->scale : 1.0;
  Transform(prim::planar::Affine(w * scale, 0, 0, h * scale, 0, 0));
  std::string text = "/Im";
  text += prim::NumberText(n).c_str();
  text += " Do\n";
  Emit(text.data(), text.size());
  Revert(1);
}

bool PDF::Deflate(const juce::MemoryBlock& data, juce::MemoryBlock& compressed)
{
  // Streamed through a small buffer, so that the result grows to its own
  // size instead of being cut down from the worst case.
  compressed.reset();
  z_stream z{};
  if (deflateInit(&z, 9) != Z_OK)
    return false;
  juce::MemoryOutputStream out(compressed, false);
  Bytef buffer[16384];
  const auto* in = static_cast<const Bytef*>(data.getData());
  std::size_t left = data.getSize();
  int flush = Z_NO_FLUSH;
  bool ok = true;
  while (ok && flush != Z_FINISH)
  {
    // zlib counts its input in 32-bit numbers.
    const std::size_t chunk = std::min<std::size_t>(left, 1u << 30);
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = uInt(chunk);
    in += chunk;
    left -= chunk;
    // The last chunk finishes the stream. Empty input finishes at once, which still gives a valid
    // zlib stream.
    flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    // A full buffer means more output may be waiting. A result of 40000 bytes takes three rounds:
    // 16384, 16384 and 7232.
    do
    {
      z.next_out = buffer;
      z.avail_out = sizeof buffer;
      const int result = deflate(&z, flush);
      // Only a stream error counts as failure. A buffer error merely says that no progress was
      // possible, as when the previous round filled the buffer exactly.
      ok = result != Z_STREAM_ERROR && out.write(buffer, sizeof buffer - z.avail_out);
    } while (ok && z.avail_out == 0);
  }
  // deflateEnd stands first so that zlib's memory is released even when an earlier step failed.
  ok = deflateEnd(&z) == Z_OK && ok;
  // Trims the block to the bytes written; until then it may be larger than the data.
  out.flush();
  if (!ok)
    compressed.reset();
  return ok;
}

void PDF::WriteFile()
{
  juce::MemoryOutputStream& out = properties->output;
  // All numbers are assigned before any text is resolved, because references also point to objects
  // later in the list. Numbering starts at 1, as entry 0 of the cross-reference table is the head
  // of the free list.
  for (prim::count i = 0; i < objects.size(); ++i)
    objects[i]->number = i + 1;
  // Must precede the writing loop, which may append /Length and /Filter to the dictionary.
  for (prim::count i = 0; i < objects.size(); ++i)
    if (objects[i]->references.size() > 0)
      objects[i]->dictionary = prim::String(resolveReferences(*objects[i]).c_str());

  out.reset();
  // The second line is a comment of bytes above 127, which tells transfer programs that the file
  // is binary.
  write(out, "%PDF-1.3\n%\xE2\xE3\xCF\xD3\n");
  for (prim::count i = 0; i < objects.size(); ++i)
  {
    Object& object = *objects[i];
    // The output was reset above, so its size is the file position of the object's first byte. The
    // header takes 15 bytes, which puts object 1 at offset 15.
    object.offset = prim::int64(out.getDataSize());
    writeInteger(out, object.number);
    write(out, " 0 obj\n<<\n");

    // A stream is compressed unless its dictionary gives its length.
    const bool hasStream = !object.stream.isEmpty() || !object.deflated.isEmpty();
    if (hasStream && !object.dictionary.Contains("/Length"))
    {
      // Page contents normally arrive compressed from Paint and skip the Deflate call.
      if (object.deflated.isEmpty() && !Deflate(object.stream, object.deflated))
        object.Entry("/Length ") << prim::int64(object.stream.getSize());
      else
      {
        object.Entry("/Length ") << prim::int64(object.deflated.getSize());
        object.Entry("/Filter /FlateDecode");
      }
    }
    write(out, object.dictionary.utf8());
    write(out, "\n>>\n");
    if (hasStream)
    {
      write(out, "stream\n");
      out << (object.deflated.isEmpty() ? object.stream : object.deflated);
      write(out, "\nendstream\n");
    }
    write(out, "endobj\n\n");
    // Written: the data is no longer needed.
    object.stream.reset();
    object.deflated.reset();
  }

  // Taken before the keyword is written, because startxref must give the position of the keyword
  // itself.
  const prim::int64 xref = prim::int64(out.getDataSize());
  const prim::count size = objects.size() + 1;
  write(out, "xref\n0 ");
  writeInteger(out, size);
  write(out, "\n0000000000 65535 f\r\n");
  for (prim::count i = 0; i < objects.size(); ++i)
  {
    char entry[32];
    // Readers locate entries by multiplication, so each must be exactly 20 bytes: 10 digits, a
    // space, 5 digits, a space, the letter and a two-byte line end.
    std::snprintf(entry, sizeof entry, "%010lld 00000 n\r\n", static_cast<long long>(objects[i]->offset));
    write(out, entry);
  }

  // The first identifier stays with a file for life and the second changes on each update; for a
  // new file they are equal.
  const juce::String id = juce::Uuid().toString();
  write(out, "trailer\n<<\n/Size ");
  writeInteger(out, size);
  write(out, "\n/Root ");
  writeInteger(out, objects[0]->number);
  write(out, " 0 R\n/Info ");
  writeInteger(out, objects[1]->number);
  write(out, " 0 R\n/ID[<");
  write(out, id.toRawUTF8());
  write(out, "><");
  write(out, id.toRawUTF8());
  write(out, ">]\n>>\nstartxref\n");
  writeInteger(out, xref);
  write(out, "\n%%EOF");

  DeleteObjects();
}
} // namespace painters
} // namespace lumo
