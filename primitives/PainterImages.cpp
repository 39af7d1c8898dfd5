#include "primitives/PainterImages.h"

namespace lumo
{
namespace painters
{
prim::planar::IntVector JUCEImage::Size() const
{
  if (image == nullptr || !image->isValid())
    return prim::planar::IntVector(0, 0);
  return prim::planar::IntVector(image->getWidth(), image->getHeight());
}

prim::planar::IntVector JPEGImage::Size() const { return FrameSize(bytes.getData(), bytes.getSize()); }

prim::planar::IntVector JPEGImage::FrameSize(const void* data, std::size_t size)
{
  const auto* b = static_cast<const unsigned char*>(data);
  auto word = [b](std::size_t at) { return std::int64_t(b[at]) << 8 | b[at + 1]; };
  // While i + 9 < size, the bytes i to i + 8 (a marker and a frame header up
  // to its width) all lie inside the data.
  std::size_t i = 0;
  while (b != nullptr && i + 9 < size)
  {
    if (b[i] != 0xFF)
      break;
    const unsigned char m = b[i + 1];
    const bool frame = (m >= 0xC0 && m <= 0xCF) && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (frame)
      return prim::planar::IntVector(word(i + 7), word(i + 5));
    if (m >= 0xD0 && m <= 0xD9)
      i += 2; // restart markers, start and end of image stand alone
    else if (m == 0xFF)
      i += 1; // fill byte
    else
      i += 2 + std::size_t(word(i + 2)); // a segment; its length counts itself
  }
  return prim::planar::IntVector(0, 0);
}
} // namespace painters
} // namespace lumo
