#pragma once
// lumo::painters::PDF: the painter that writes a portfolio as a PDF 1.3 file.
// One PDF page per canvas; every drawing call becomes content-stream
// operators; images are embedded once each as JPEG (DCTDecode) objects; page
// contents, the ICC profile and the extra-data element are Flate-compressed.
// Every file also carries an XMP packet, an Info dictionary, the system's sRGB
// profile as output intent, one invisible line of producer text per page and
// an extra-data element holding the caller's bytes as hexadecimal text.
//
// The byte layout is read back by the PDF import (which finds the extra-data
// element) and rewritten by the assignment download (which appends one object
// and a new cross-reference table), so it must not drift.
//
// A painter serves one Paint: the export makes a new painter per file.
#include "primitives/Date.h"
#include "primitives/List.h"
#include "primitives/Painter.h"
#include "primitives/PainterImages.h"
#include "primitives/String.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

namespace lumo
{
// The length of a unit in metres: 0 metre, 1 millimetre, 2 centimetre,
// 3 inch, 4 point (1/72 inch); any other code is taken as a metre. A length
// converts from unit A to unit B by the factor metres(A) / metres(B).
double MetresPerUnit(int unit);

namespace painters
{
class PDF : public Painter
{
public:
  using JPEGImage = painters::JPEGImage;

  class Properties : public Painter::Properties
  {
  public:
    // Multiplies every drawing coordinate, translation and line width; each
    // page's base matrix divides by it.
    double scale = 1.0;
    // The file to write; none when empty.
    prim::String outputFile;
    // Receives the complete file.
    juce::MemoryOutputStream output{256};
    // Bytes carried in the extra-data element.
    juce::MemoryBlock extraData;
    // Emptied by Paint: exported files carry no title and no author.
    prim::String title;
    prim::String author;

    // Set by Paint: true once outputFile has been replaced by the new file.
    // False when there was no outputFile or when writing it failed; a failed
    // write leaves an existing file as it was.
    bool fileWritten = false;
  };

  struct Object;

  // A place in an object's dictionary where "<number> 0 R" of the target is
  // written once the objects are numbered.
  struct Reference
  {
    Object* target = nullptr;
    prim::int64 position = 0; // characters of the dictionary text before it
  };

  // One indirect object of the file.
  struct Object
  {
    prim::int64 number = 0;
    prim::int64 offset = 0;
    // Entries without the brackets, one per line.
    prim::String dictionary;
    // Empty: the object has no stream (unless it was deflated early).
    juce::MemoryBlock stream;
    // The stream compressed ahead of writing: a page's content is compressed
    // as soon as the page is painted, so that only one page's text is held
    // at a time. The plain stream is then emptied.
    juce::MemoryBlock deflated;
    prim::List<Reference> references;

    // Starts a new entry line.
    template <typename T>
    Object& Entry(const T& text)
    {
      dictionary.Line(text);
      return *this;
    }
    // Continues the current line.
    template <typename T>
    Object& operator<<(const T& text)
    {
      dictionary << text;
      return *this;
    }
    // Marks a reference to the target at the end of the text so far.
    Object& Refer(Object* target);
  };

  PDF() = default;
  ~PDF() override;

  // Writes the whole portfolio into the properties' output and, when
  // outputFile is set, replaces that file with it. Properties of another
  // painter kind are ignored.
  void Paint(Portfolio& portfolio, Painter::Properties* properties) override;

  void SetState(const State& newState) override;
  void Transform(const prim::planar::Affine& affine) override;
  void Revert(prim::int64 count = 1) override;
  void Draw(const Path& path, const prim::planar::Affine& affine = prim::planar::Affine()) override;
  void Draw(const ResourceId& id, prim::planar::Vector size) override;

  // Dates of one local time reading: 2024-07-03T09:05:07-04:00 (XMP),
  // 20240703090507-04'00' (PDF, after "D:") and
  // "Wednesday, July 3, 2024 09:05:07 -04:00 (Daylight Savings)" (long).
  static prim::String XMPDate(const prim::DateTime& date);
  static prim::String PDFDate(const prim::DateTime& date);
  static prim::String LongDate(const prim::DateTime& date);

  // The XMP packet declaring the producer, the dates and PDF/A-1b.
  static prim::String BuildXMP(const prim::String& title, const prim::String& author, const prim::DateTime& date);

  // The text for a PDF literal string (without its parentheses).
  static prim::String EscapeLiteralString(const prim::String& text);

  // The extra-data element carrying the bytes as lowercase hexadecimal text.
  static juce::MemoryBlock ExtraDataElement(const juce::MemoryBlock& data);

  // The whole sRGB profile file; empty when it is missing or unreadable.
  static juce::MemoryBlock ReadSRGBProfile();
  // Points ReadSRGBProfile at another file (null: the system's file again).
  // Lets tests export without a profile.
  static void SetSRGBProfilePath(const char* path);

  // zlib-format data of level 9; false when compressing fails.
  static bool Deflate(const juce::MemoryBlock& data, juce::MemoryBlock& compressed);

  static constexpr const char* producer = "Lumotype 0.5: PDF Painter";

private:
  Object* NewObject();
  // Text for the stream of the page being painted; dropped outside a page.
  void Emit(const char* text, std::size_t size);
  void Emit(const char* text);
  void Emit(double number);
  void AppendColor(const Color& color, const char* operatorName);
  // Numbers and writes every object, the cross-reference table and the
  // trailer into the properties' output, then deletes the objects.
  void WriteFile();
  void DeleteObjects();

  prim::List<Object*> objects;
  Object* contents = nullptr;
  prim::List<Object*> imageObjects;
  prim::Array<ResourceId> imageIds;
  Portfolio* portfolio = nullptr;
  Properties* properties = nullptr;

  // Writes into the stream of `contents` while a page is painted.
  std::unique_ptr<juce::MemoryOutputStream> page;
  // The invisible producer text closing every page of this file.
  prim::String producerText;
  // Reused while a path's text is built.
  std::string pathText;
};
} // namespace painters
} // namespace lumo
