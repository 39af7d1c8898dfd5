// snvtool jpeg-size FILE: prints the pixel width and height that the PDF
// painter reads from a JPEG file's frame header ("0 0" when there is none).
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "primitives/PainterImages.h"
#include "primitives/String.h"

#include <iostream>

namespace
{
int jpegSize(const snvtool::Args& args)
{
  if (args.size() != 1)
  {
    std::cerr << "usage: snvtool jpeg-size FILE\n";
    return 2;
  }
  const juce::File file = snvtool::fileArgument(args[0]);
  juce::MemoryBlock bytes;
  if (!file.loadFileAsData(bytes))
  {
    std::cerr << "Error: cannot read " << args[0] << "\n";
    return 1;
  }
  const prim::planar::IntVector size = lumo::painters::JPEGImage::FrameSize(bytes.getData(), bytes.getSize());
  std::cout << size.x << " " << size.y << "\n";
  return 0;
}
} // namespace

SNVTOOL_COMMAND("jpeg-size", "FILE  print the frame width and height of a JPEG file", jpegSize);
