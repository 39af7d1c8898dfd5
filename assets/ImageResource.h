#pragma once
// An image attached to a document. It keeps its picture in JPEG form (larger
// side at most 1000 pixels, quality 1.0) and shows the decoded stored picture,
// so what is on screen is what is exported. Both painter images carry the
// resource's painter identifier: the screen image points at the decoded
// picture, the PDF image holds a copy of the JPEG file.
#include "assets/Resource.h"
#include "primitives/ResourceId.h"
#include "primitives/PainterImages.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>

// How many pixels the stored pictures read while it lives may decode
// together. Each stored picture is small, but a document can hold any number
// of them, and a few kilobytes of a crafted file can declare pictures of
// many megapixels each: without a shared bound, opening one would take
// gigabytes. A picture past the bound reads as one that does not decode
// (its bytes are kept and saved again). Only the outermost budget of a
// thread counts: one made while another lives leaves the count to it.
class StoredPictureBudget
{
public:
  // Room for 128 pictures of the largest size the importer stores.
  static constexpr std::uint64_t defaultPixels = std::uint64_t(1) << 27;

  explicit StoredPictureBudget(std::uint64_t pixels = defaultPixels);
  ~StoredPictureBudget();
  StoredPictureBudget(const StoredPictureBudget&) = delete;
  StoredPictureBudget& operator=(const StoredPictureBudget&) = delete;

  // True, with the pixels counted, when no budget lives or they fit what is
  // left of the one that counts; false, with nothing counted, otherwise.
  static bool take(std::uint64_t pixels);

private:
  std::uint64_t left;
  bool counts;
};

class ImageResource : public ResourceManager::Resource
{
public:
  explicit ImageResource(Document* document = nullptr);
  ImageResource(const ImageResource&) = delete;
  ImageResource& operator=(const ImageResource&) = delete;

  // Imports a picture from encoded bytes (any format the framework reads);
  // false, with nothing changed, when they hold no picture or one of more
  // than 2^28 pixels (2^25 for an interlaced PNG, which is decoded whole).
  // On success "embedded image " is appended to the comment.
  bool importData(const void* bytes, int count);
  // The same from a file (a relative path counts from the working folder);
  // on success "image from " and the file's name are appended to the
  // comment.
  bool importFile(const prim::String& path) override;
  // Always true: a picture can be written out.
  bool check() override;
  // Writes the decoded picture (not the stored bytes) as JPEG at quality
  // 1.0 beside the file and renames it over the file; false, an existing
  // file left as it was, when there is no picture or the write fails.
  bool exportFile(const juce::File& file) override;
  juce::String getFileExtension() override;

  // "Uuid", "Comment", "Data"; a picture read is decoded from the stored
  // JPEG bytes as they are, up to 4096 pixels a side and within the living
  // StoredPictureBudget.
  void serialize(Archive& archive) override;
  // The PDF image takes a copy of the stored bytes.
  void updatePdfImage();

  // A JPEG picture decoded through libjpeg's memory source with an error
  // handler that jumps out: the framework's handler for the system libjpeg
  // returns, and a damaged stream then crashes the decoder. An invalid image
  // for bytes that do not decode or a picture of more than maxPixels. With a
  // larger side given, a large picture is decoded at the smallest eighth,
  // quarter or half whose larger side is at least that long.
  static juce::Image decodeJpeg(const void* bytes, std::size_t count, std::uint64_t maxPixels,
                                unsigned largerSide = 0);

  // Its data is the stored JPEG file; none until a picture was imported.
  // The decoded stored picture.
  juce::Image image;
  prim::planar::IntVector size;
  ResourceId painterId;
  lumo::painters::JUCEImage screenImage;
  lumo::painters::JPEGImage pdfImage;

private:
  bool importBytes(const void* bytes, int count);
  // Limits the picture's size, stores it as JPEG, shows the decoded result
  // and hands the bytes to the PDF image.
  void encode();
};
