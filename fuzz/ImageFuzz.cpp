// Fuzz target over the import of a picture's bytes (PNG, JPEG, GIF or any
// other format the framework reads), as a picture dropped into a document or
// read from a file arrives: fuzz/run image [SECONDS]. A picture that imports
// is stored as a JPEG whose frame header gives the stored size, and it must
// import again from those bytes.
#include "assets/ImageResource.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size > std::size_t(1) << 24)
    return 0;
  ImageResource resource;
  if (!resource.importData(data, int(size)))
    return 0;
  if (resource.data == nullptr || resource.size.x <= 0 || resource.size.y <= 0 ||
      resource.pdfImage.Size().x != resource.size.x || resource.pdfImage.Size().y != resource.size.y)
    __builtin_trap();
  ImageResource again;
  if (!again.importData(resource.data->getData(), int(resource.data->getSize())))
    __builtin_trap();
  return 0;
}
