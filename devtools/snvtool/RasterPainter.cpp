/*
 * Turns portfolio pages into files: one page is painted onto a white image that goes to the PNG
 * writer, while the PDF route hands the whole portfolio to its painter. Results come back as a
 * bool, and the PNG route prints its error line before returning false.
 */
#include "devtools/snvtool/RasterPainter.h"

#include "devtools/snvtool/Arguments.h"
#include "primitives/PDFPainter.h"

#include <iostream>

namespace snvtool
{
bool writePagePNG(lumo::Portfolio& portfolio, prim::int64 page, double pixelsPerInch, const std::string& path)
{
  if (page < 0 || page >= portfolio.canvases.size() || portfolio.canvases[page] == nullptr)
  {
    std::cerr << "Error: there is no page " << (page + 1) << "\n";
    return false;
  }
  lumo::Canvas* canvas = portfolio.canvases[page];
  // The painter draws all canvases of a portfolio into the same image, so the page goes alone into
  // a portfolio that shares the images.
  lumo::Portfolio one;
  one.canvases.append(canvas);
  one.images = portfolio.images;

  RasterPainter::Properties properties;
  properties.pixelsPerInch = pixelsPerInch;
  // A page of 8.5 by 11 inches at 150 pixels per inch gives 1275 by 1650; jmax keeps both sides at
  // one pixel or more.
  juce::Image image(juce::Image::ARGB, juce::jmax(1, int(canvas->dimensions.x * pixelsPerInch)),
                    juce::jmax(1, int(canvas->dimensions.y * pixelsPerInch)), true);
  image.clear(image.getBounds(), juce::Colours::white);
  properties.target = &image;
  {
    RasterPainter painter;
    painter.Paint(one, &properties);
  }

  return writeImagePNG(image, path);
}

bool writeImagePNG(const juce::Image& image, const std::string& path)
{
  const juce::File out = fileArgument(path);
  juce::TemporaryFile temporary(out);
  bool written = false;
  {
    // The inner scope closes the stream before the temporary file replaces the target, and the
    // flush comes before the status check so that a failed write of buffered bytes counts.
    juce::FileOutputStream stream(temporary.getFile());
    juce::PNGImageFormat png;
    written = stream.openedOk() && png.writeImageToStream(image, stream);
    stream.flush();
    written = written && !stream.getStatus().failed();
  }
  if (!written || !temporary.overwriteTargetFileWithTemporary())
  {
    std::cerr << "Error: cannot write " << path << "\n";
    return false;
  }
  return true;
}

bool writePortfolioPDF(lumo::Portfolio& portfolio, const std::string& path)
{
  lumo::painters::PDF::Properties properties;
  properties.outputFile = fileArgument(path).getFullPathName();
  {
    lumo::painters::PDF painter;
    painter.Paint(portfolio, &properties);
  }
  return properties.fileWritten;
}
} // namespace snvtool
