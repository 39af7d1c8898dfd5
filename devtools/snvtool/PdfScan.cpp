// snvtool pdf-scan FILE: the elements a PDF carries, as a document load
// finds them: whether the extra data was found, its decoded length and first
// four bytes as text (the container's magic), and the codesign text.
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "document/PdfEmbeddedData.h"
#include "primitives/String.h"

#include <algorithm>
#include <iostream>

namespace
{
int pdfScan(const snvtool::Args& args)
{
  if (args.size() != 1)
  {
    std::cerr << "usage: snvtool pdf-scan FILE\n";
    return 2;
  }
  const juce::File file = snvtool::fileArgument(args[0]);
  if (!file.existsAsFile())
  {
    std::cerr << "Error: cannot open " << args[0] << "\n";
    return 1;
  }
  juce::MemoryBlock block;
  bool found = false;
  juce::String codesign;
  readPdfEmbeddedData(file.getFullPathName(), block, found, codesign);
  const juce::String magic =
      prim::TextFromUTF8(block.getData(), prim::count(std::min<std::size_t>(4, block.getSize())));
  std::cout << "found " << (found ? 1 : 0) << " length " << block.getSize() << " magic " << magic.toRawUTF8() << "\n";
  std::cout << "codesign \"" << codesign.toRawUTF8() << "\"\n";
  return 0;
}
} // namespace

SNVTOOL_COMMAND("pdf-scan", "FILE  print the document and codesign elements a PDF carries", pdfScan);
