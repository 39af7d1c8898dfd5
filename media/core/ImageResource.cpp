/*
 * Decodes picture bytes, limits the longer side to 1000 pixels, and re-encodes the result as JPEG
 * for storage, display and PDF output. Bytes that fail to decode leave the current picture as it
 * was.
 */
#include "media/core/ImageResource.h"

namespace
{
const int maximumSide = 1000;
}

ImageResource::ImageResource() : screenImage(painterId, &image), pdfImage(painterId) {}

bool ImageResource::importData(const void* bytes, int count)
{
  if (bytes == nullptr || count <= 0)
    return false;
  juce::Image picture = juce::ImageFileFormat::loadFrom(bytes, size_t(count));
  if (!picture.isValid())
    return false;
  image = picture;
  encode();
  return true;
}

void ImageResource::encode()
{
  // The 64-bit sides keep the products from overflowing. A 4000 x 3000 picture becomes 1000 x 750.
  juce::int64 w = image.getWidth(), h = image.getHeight();
  if (w > maximumSide && w > h)
  {
    h = h * maximumSide / w;
    w = maximumSide;
  }
  else if (h > maximumSide)
  {
    w = w * maximumSide / h;
    h = maximumSide;
  }
  // A sliver of a picture must keep at least one pixel across.
  w = juce::jmax<juce::int64>(w, 1);
  h = juce::jmax<juce::int64>(h, 1);
  if (w != image.getWidth() || h != image.getHeight())
    image = image.rescaled(int(w), int(h), juce::Graphics::highResamplingQuality);
  size = prim::planar::IntVector(image.getWidth(), image.getHeight());

  // The inner scope ends the stream, trimming the block to the bytes written, before they are read
  // back.
  data = std::make_unique<juce::MemoryBlock>();
  {
    juce::MemoryOutputStream out(*data, false);
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality(1.0f);
    jpeg.writeImageToStream(image, out);
  }
  // Decoding the stored bytes makes the displayed picture match them, compression loss included.
  juce::Image stored = juce::ImageFileFormat::loadFrom(data->getData(), data->getSize());
  if (stored.isValid())
    image = stored;
  pdfImage.bytes = *data;
}
