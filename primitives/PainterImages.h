#pragma once
// The two painter images every image resource carries, both under the
// resource's identifier: the screen painter draws the decoded bitmap, the PDF
// painter embeds the stored JPEG bytes. Each painter picks its own kind with
// Portfolio::FindImage.
//
// The painter classes name them as their nested types: lumo::painters::JUCE
// declares `using Image = JUCEImage;` and lumo::painters::PDF declares
// `using JPEGImage = painters::JPEGImage;`. They are defined here, apart from
// the painters, because the image resources sit below the screen painter in
// the library order.
#include "primitives/Painter.h"

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace lumo
{
namespace painters
{
// The screen painter's image: the framework image of the resource, which the
// resource owns and keeps alive as long as this image.
class JUCEImage : public lumo::Image
{
public:
  JUCEImage(const ResourceId& identifier, juce::Image* frameworkImage) : lumo::Image(identifier), image(frameworkImage) {}

  // The framework image's pixel size; (0, 0) without pixels.
  prim::planar::IntVector Size() const override;

  juce::Image* image = nullptr;
};

// The PDF painter's image: a complete JPEG file, embedded as it is.
class JPEGImage : public lumo::Image
{
public:
  explicit JPEGImage(const ResourceId& identifier) : lumo::Image(identifier) {}

  // The frame size read from the bytes; (0, 0) when it cannot be read.
  prim::planar::IntVector Size() const override;

  // The width and height in the first frame header of JPEG data, found by
  // walking its markers; (0, 0) for data that is not a JPEG stream, has no
  // frame header or holds fewer than ten bytes. Never reads past the end.
  static prim::planar::IntVector FrameSize(const void* data, std::size_t size);

  juce::MemoryBlock bytes;
};
} // namespace painters
} // namespace lumo
