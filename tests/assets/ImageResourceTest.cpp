#include "assets/ImageResource.h"

#include "tests/assets/TestImages.h"

#include <gtest/gtest.h>
#include <zlib.h>

// jpeglib.h needs the standard C declarations first.
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <sys/resource.h>

#include <algorithm>
#include <functional>

#include <string>
#include <vector>

TEST(ImageResource, PainterImagesShareTheirOwnIdentifier)
{
  ImageResource resource;
  EXPECT_EQ(resource.screenImage.id, resource.painterId);
  EXPECT_EQ(resource.pdfImage.id, resource.painterId);
  EXPECT_NE(resource.painterId, resource.id);
  EXPECT_EQ(resource.screenImage.image, &resource.image);
  EXPECT_EQ(resource.screenImage.Size().x, 0);
  EXPECT_EQ(resource.pdfImage.Size().x, 0);
}

TEST(ImageResource, StoresAWholeJpegOfTheLimitedPicture)
{
  struct Case
  {
    int width, height, storedWidth, storedHeight;
  };
  const Case cases[] = {{80, 60, 80, 60}, {1500, 1000, 1000, 666}, {300, 1200, 250, 1000}, {2400, 2, 1000, 1}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    ImageResource resource;
    const juce::MemoryBlock bytes = pngBytes(c.width, c.height);
    ASSERT_TRUE(resource.importData(bytes.getData(), int(bytes.getSize())));
    EXPECT_EQ(resource.size.x, c.storedWidth);
    EXPECT_EQ(resource.size.y, c.storedHeight);
    ASSERT_NE(resource.data, nullptr);
    EXPECT_EQ(resource.pdfImage.bytes, *resource.data);
    // The PDF image reads the same size from the JPEG's frame header as the
    // screen image has in pixels.
    EXPECT_EQ(resource.pdfImage.Size().x, c.storedWidth);
    EXPECT_EQ(resource.pdfImage.Size().y, c.storedHeight);
    EXPECT_EQ(resource.screenImage.Size().x, c.storedWidth);
    EXPECT_EQ(resource.screenImage.Size().y, c.storedHeight);
  }
}

TEST(ImageResource, ClearPartsOfAPictureStandOnWhite)
{
  // Three bands: clear, half-covering black, opaque blue; also at a size the
  // limit scales down.
  for (const int width : {60, 3000})
  {
    SCOPED_TRACE(width);
    juce::Image picture(juce::Image::ARGB, width, 20, true);
    {
      juce::Graphics g(picture);
      g.setColour(juce::Colours::black.withAlpha(0.5f));
      g.fillRect(width / 3, 0, width / 3, 20);
      g.setColour(juce::Colours::blue);
      g.fillRect(2 * width / 3, 0, width - 2 * width / 3, 20);
    }
    juce::MemoryBlock bytes;
    {
      juce::MemoryOutputStream out(bytes, false);
      ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(picture, out));
    }
    ImageResource resource;
    ASSERT_TRUE(resource.importData(bytes.getData(), int(bytes.getSize())));
    const int w = resource.image.getWidth(), h = resource.image.getHeight();
    struct Band
    {
      int at; // sixths of the width
      juce::Colour expected;
    };
    for (const Band& band : {Band{1, juce::Colours::white}, Band{3, juce::Colour(128, 128, 128)},
                             Band{5, juce::Colours::blue}})
    {
      const juce::Colour c = resource.image.getPixelAt(w * band.at / 6, h / 2);
      SCOPED_TRACE(c.toDisplayString(true).toStdString());
      EXPECT_NEAR(c.getRed(), band.expected.getRed(), 4);
      EXPECT_NEAR(c.getGreen(), band.expected.getGreen(), 4);
      EXPECT_NEAR(c.getBlue(), band.expected.getBlue(), 4);
    }
  }
}

namespace
{
// A JPEG of the picture with an APP1 segment holding one EXIF orientation
// tag, in the byte order a camera chose.
std::string jpegWithOrientation(const juce::Image& picture, int orientation, bool littleEndian)
{
  juce::MemoryBlock bytes;
  {
    juce::MemoryOutputStream out(bytes, false);
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality(1.0f);
    jpeg.writeImageToStream(picture, out);
  }
  const std::string file(static_cast<const char*>(bytes.getData()), bytes.getSize());
  auto u16 = [&](int v) {
    return littleEndian ? std::string{char(v & 255), char(v >> 8)} : std::string{char(v >> 8), char(v & 255)};
  };
  const std::string tiff = (littleEndian ? std::string("II") : std::string("MM")) + u16(42) + u16(littleEndian ? 8 : 0) +
                           u16(littleEndian ? 0 : 8) + u16(1) + u16(0x0112) + u16(3) + u16(littleEndian ? 1 : 0) + u16(littleEndian ? 0 : 1) +
                           u16(orientation) + u16(0) + std::string(4, '\0');
  const std::string payload = std::string("Exif\0\0", 6) + tiff;
  const int length = int(payload.size()) + 2;
  return file.substr(0, 2) + "\xff\xe1" + char(length >> 8) + char(length & 255) + payload + file.substr(2);
}

// A JPEG of width x height pixels whose every row is `row` (components bytes
// a pixel in the given colour space); `settings` may change the encoder's
// settings once its defaults are set.
std::string jpegOfRows(int width, int height, int components, J_COLOR_SPACE space,
                       const std::vector<unsigned char>& row,
                       const std::function<void(jpeg_compress_struct&)>& settings = nullptr)
{
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = components;
  info.in_color_space = space;
  jpeg_set_defaults(&info);
  if (settings)
    settings(info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height)
  {
    JSAMPROW line = const_cast<unsigned char*>(row.data());
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  const std::string bytes(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

// A JPEG in printing inks, of two halves: cyan on the left, magenta on the
// right; with an Adobe marker its inks are stored inverted.
std::string cmykJpeg(bool adobe)
{
  std::vector<unsigned char> row(40 * 4);
  for (int x = 0; x < 40; ++x)
  {
    const int ink[4] = {x < 20 ? 255 : 0, x < 20 ? 0 : 255, 0, 0};
    for (int c = 0; c < 4; ++c)
      row[std::size_t(x * 4 + c)] = static_cast<unsigned char>(adobe ? 255 - ink[c] : ink[c]);
  }
  return jpegOfRows(40, 20, 4, JCS_CMYK, row, [adobe](jpeg_compress_struct& info) {
    jpeg_set_quality(&info, 100, TRUE);
    info.write_Adobe_marker = adobe ? TRUE : FALSE;
  });
}

void expectColour(const juce::Image& image, int x, int y, juce::Colour expected)
{
  const juce::Colour c = image.getPixelAt(x, y);
  SCOPED_TRACE(testing::Message() << "at " << x << "," << y << " " << c.toDisplayString(false));
  EXPECT_NEAR(c.getRed(), expected.getRed(), 8);
  EXPECT_NEAR(c.getGreen(), expected.getGreen(), 8);
  EXPECT_NEAR(c.getBlue(), expected.getBlue(), 8);
}
} // namespace

TEST(ImageResource, PhotosAreTurnedAsTheirCameraTagSays)
{
  // A white picture, wider than high, with a red square in its top left
  // corner; where the square ends up after each turn.
  struct Case
  {
    int width, height, orientation;
    bool littleEndian;
    int storedWidth, storedHeight;
    bool right, bottom;
  };
  const Case cases[] = {
      {40, 20, 1, false, 40, 20, false, false}, {40, 20, 2, true, 40, 20, true, false},
      {40, 20, 3, false, 40, 20, true, true},   {40, 20, 5, true, 20, 40, false, false},
      {40, 20, 6, false, 20, 40, true, false},  {40, 20, 6, true, 20, 40, true, false},
      {40, 20, 8, false, 20, 40, false, true},  {40, 20, 9, false, 40, 20, false, false},
      {1500, 1000, 6, true, 666, 1000, true, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " orientation " << c.orientation);
    juce::Image picture(juce::Image::RGB, c.width, c.height, true);
    picture.clear(picture.getBounds(), juce::Colours::white);
    const int square = c.height / 2;
    picture.clear({0, 0, square, square}, juce::Colours::red);
    const std::string bytes = jpegWithOrientation(picture, c.orientation, c.littleEndian);
    ImageResource resource;
    ASSERT_TRUE(resource.importData(bytes.data(), int(bytes.size())));
    EXPECT_EQ(resource.size.x, c.storedWidth);
    EXPECT_EQ(resource.size.y, c.storedHeight);
    const int w = resource.image.getWidth(), h = resource.image.getHeight();
    const int inset = std::min(w, h) / 8;
    const int x = c.right ? w - 1 - inset : inset, y = c.bottom ? h - 1 - inset : inset;
    expectColour(resource.image, x, y, juce::Colours::red);
    expectColour(resource.image, w - 1 - x, h - 1 - y, juce::Colours::white);
  }
}

TEST(ImageResource, PicturesInPrintingInksAreShownInScreenColours)
{
  for (const bool adobe : {true, false})
  {
    SCOPED_TRACE(adobe ? "Adobe marker" : "no marker");
    const std::string bytes = cmykJpeg(adobe);
    ImageResource resource;
    ASSERT_TRUE(resource.importData(bytes.data(), int(bytes.size())));
    EXPECT_EQ(resource.size.x, 40);
    EXPECT_EQ(resource.size.y, 20);
    expectColour(resource.image, 5, 10, juce::Colours::cyan);
    expectColour(resource.image, 35, 10, juce::Colours::magenta);
  }
}

TEST(ImageResource, BytesThatHoldNoPictureChangeNothing)
{
  ImageResource resource;
  const char garbage[] = "definitely not an image";
  EXPECT_FALSE(resource.importData(garbage, int(sizeof garbage)));
  EXPECT_FALSE(resource.importData(nullptr, 10));
  EXPECT_EQ(resource.data, nullptr);
  EXPECT_EQ(resource.pdfImage.bytes.getSize(), 0u);
  EXPECT_FALSE(resource.image.isValid());
}

namespace
{
std::string pngChunk(const std::string& type, const std::string& data)
{
  auto be32 = [](uLong v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  const std::string body = type + data;
  return be32(data.size()) + body + be32(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
}

// A PNG of the colour type and depth given, whose row y holds the bytes that
// row(y) gives (without the filter byte), compressed as it goes.
std::string rawPng(int width, int height, int colourType, int depth, const std::function<std::string(int)>& row,
                   const std::string& chunks = {})
{
  z_stream z{};
  deflateInit(&z, 1);
  std::string compressed;
  std::vector<unsigned char> out(1 << 16);
  for (int y = 0; y <= height; ++y)
  {
    const std::string line = y < height ? std::string(1, '\0') + row(y) : std::string();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(line.data()));
    z.avail_in = uInt(line.size());
    do
    {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      deflate(&z, y < height ? Z_NO_FLUSH : Z_FINISH);
      compressed.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  auto be32 = [](int v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  const std::string header = be32(width) + be32(height) + char(depth) + char(colourType) + std::string(3, '\0');
  return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + chunks + pngChunk("IDAT", compressed) +
         pngChunk("IEND", "");
}

std::string repeated(int count, const std::string& unit)
{
  std::string text;
  for (int i = 0; i < count; ++i)
    text += unit;
  return text;
}
} // namespace

TEST(ImageResource, LargePngPicturesAreAveragedDownAsTheirRowsArrive)
{
  // Pictures beyond the stored size in the colour types people have: each
  // is two halves, told by the colour at a quarter and three quarters of the
  // stored width. Clear halves, and half-covered pixels, stand on white.
  const std::string red3 = std::string("\xff\x00\x00", 3), blue3 = std::string("\x00\x00\xff", 3);
  struct Case
  {
    const char* name;
    std::string png;
    int storedWidth, storedHeight;
    juce::Colour left, right;
  };
  const Case cases[] = {
      {"RGB", rawPng(3000, 1200, 2, 8, [&](int) { return repeated(1500, red3) + repeated(1500, blue3); }), 1000, 400,
       juce::Colours::red, juce::Colours::blue},
      // 16-bit RGBA: clear and opaque black columns by turns on the left,
      // opaque blue on the right.
      {"RGBA 16-bit",
       rawPng(2000, 4000, 6, 16,
              [](int) {
                return repeated(500, std::string(8, '\0') + std::string("\0\0\0\0\0\0\xff\xff", 8)) +
                       repeated(1000, std::string("\0\0\0\0\xff\xff\xff\xff", 8));
              }),
       500, 1000, juce::Colour(128, 128, 128), juce::Colours::blue},
      {"palette with a clear entry",
       rawPng(2000, 1000, 3, 8, [](int) { return std::string(1000, '\0') + std::string(1000, '\1'); },
              pngChunk("PLTE", std::string("\xff\x00\x00\x00\x00\xff", 6)) + pngChunk("tRNS", std::string(1, '\0'))),
       1000, 500, juce::Colours::white, juce::Colours::blue},
      {"grey", rawPng(1600, 1600, 0, 8, [](int) { return std::string(800, '\0') + std::string(800, '\xff'); }), 1000,
       1000, juce::Colours::black, juce::Colours::white},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ImageResource resource;
    ASSERT_TRUE(resource.importData(c.png.data(), int(c.png.size())));
    EXPECT_EQ(resource.size.x, c.storedWidth);
    EXPECT_EQ(resource.size.y, c.storedHeight);
    expectColour(resource.image, c.storedWidth / 4, c.storedHeight / 2, c.left);
    expectColour(resource.image, 3 * c.storedWidth / 4, c.storedHeight / 2, c.right);
  }
  // A damaged row still refuses the file.
  std::string damaged = cases[0].png;
  damaged.resize(damaged.size() / 2);
  ImageResource resource;
  EXPECT_FALSE(resource.importData(damaged.data(), int(damaged.size())));
}

TEST(ImageResource, PngMidTonesKeepTheirLevelWhateverTheDepthAndSize)
{
  // One colour of three mid tones in each file. A file naming no gamma holds
  // screen values at 16 bits as at 8; one whose gAMA chunk says linear light
  // is brightened alike when it is read whole and when it is averaged down
  // row by row.
  const std::string mid8("\x80\x40\xc0", 3), mid16("\x80\x80\x40\x40\xc0\xc0", 6);
  const std::string linear = pngChunk("gAMA", std::string("\x00\x01\x86\xa0", 4));
  const juce::Colour mid(0x80, 0x40, 0xc0), brightened(0xba, 0x88, 0xe1);
  struct Case
  {
    const char* name;
    int width, depth;
    std::string chunks;
    juce::Colour expected;
  };
  const Case cases[] = {
      {"8-bit", 40, 8, "", mid},
      {"16-bit", 40, 16, "", mid},
      {"16-bit, larger than stored", 2000, 16, "", mid},
      {"16-bit sRGB", 40, 16, pngChunk("sRGB", std::string(1, '\0')), mid},
      {"16-bit linear", 40, 16, linear, brightened},
      {"16-bit linear, larger than stored", 2000, 16, linear, brightened},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string& pixel = c.depth == 8 ? mid8 : mid16;
    const std::string png = rawPng(c.width, 10, 2, c.depth, [&](int) { return repeated(c.width, pixel); }, c.chunks);
    ImageResource resource;
    ASSERT_TRUE(resource.importData(png.data(), int(png.size())));
    expectColour(resource.image, resource.size.x / 2, resource.size.y / 2, c.expected);
  }
}

TEST(ImageResource, SmallFilesDeclaringLargePicturesCostLittleMemory)
{
  // 144 million pixels each, in a file of a few hundred kilobytes: a PNG
  // of grey rows and a JPEG of one grey. Decoded whole they took over a
  // gigabyte each.
  const int side = 12000;
  const std::string png = rawPng(side, side, 0, 8, [&](int) { return std::string(std::size_t(side), '\x40'); });
  const std::string jpeg =
      jpegOfRows(side, side, 1, JCS_GRAYSCALE, std::vector<unsigned char>(std::size_t(side), 0x40));
  for (const std::string* bytes : {&png, static_cast<const std::string*>(&jpeg)})
  {
    ImageResource resource;
    ASSERT_TRUE(resource.importData(bytes->data(), int(bytes->size())));
    EXPECT_EQ(resource.size.x, 1000);
    EXPECT_EQ(resource.size.y, 1000);
    expectColour(resource.image, 500, 500, juce::Colour(0x40, 0x40, 0x40));
#if !defined(__SANITIZE_ADDRESS__)
    // (The sanitizer build keeps freed blocks in quarantine and adds its
    // shadow memory, so its peak says nothing of the decoder's.)
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss, 400L * 1024) << (bytes == &png ? "PNG" : "JPEG") << ": kilobytes at the peak";
#endif
  }
}

namespace
{
// A GIF with a colour table and an extension before its image descriptor of
// the given size (four bytes: width and height, little-endian), whose data
// is one pixel.
std::string gif(const char* size)
{
  return std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) + std::string("\x00\x00\x00\xff\xff\xff", 6) +
         std::string("!\xf9\x04\x01\x00\x00\x00\x00", 8) + std::string(",\x00\x00\x00\x00", 5) +
         std::string(size, 4) + std::string("\x00\x02\x02\x44\x01\x00;", 7);
}
} // namespace

TEST(ImageResource, PicturesDeclaringTooManyPixelsAreNotDecoded)
{
  // A GIF of one pixel; the same with a descriptor of 65535 x 65535 (the
  // framework would allocate 17 GB for it before reading its data).
#if !defined(__SANITIZE_ADDRESS__)
  // (The framework's GIF decoder reads two bytes before its buffer when it
  // starts, which the sanitizer build reports; the size check is the same.)
  ImageResource small;
  const std::string one = gif("\x01\x00\x01\x00");
  ASSERT_TRUE(small.importData(one.data(), int(one.size())));
  EXPECT_EQ(small.size.x, 1);
  EXPECT_EQ(small.size.y, 1);
#endif

  const juce::MemoryBlock png = pngBytes(4, 4);
  std::string bigPng(static_cast<const char*>(png.getData()), png.getSize());
  bigPng.replace(16, 8, std::string("\x00\x00\xea\x60\x00\x00\xea\x60", 8)); // 60000 x 60000
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bigPng.data() + 12), 17);
  for (int i = 0; i < 4; i++)
    bigPng[std::size_t(29 + i)] = char(crc >> (24 - 8 * i));
  const std::string bigJpeg("\xff\xd8\xff\xc0\x00\x11\x08\xff\xdc\xff\xdc\x03\x01\x22\x00\x02\x11\x01", 18);
  // The framework's reader skips a byte that starts no block, and reads on
  // past the empty first block of a graphic control extension, taking the
  // next byte for a block's length: here the "," of a decoy descriptor of
  // one pixel, whose block of 44 bytes hides it. The descriptor it decodes is the
  // large one all the same.
  const std::string big = gif("\xff\xff\xff\xff");
  const std::string stray = big.substr(0, 19) + "x" + big.substr(19);
  const std::string decoy = big.substr(0, 19) + std::string("!\xf9\x00", 3) +
                            std::string(",\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10) + std::string(35, 'x') +
                            std::string(1, '\0') + big.substr(19);
  for (const std::string& bytes : {big, stray, decoy, bigPng, bigJpeg})
  {
    ImageResource resource;
    EXPECT_FALSE(resource.importData(bytes.data(), int(bytes.size())));
    EXPECT_EQ(resource.data, nullptr);
    EXPECT_FALSE(resource.image.isValid());
  }
}

namespace
{
// A GIF of a screen of the size given whose one frame, of red pixels, stands
// at (left, top). Its codes are three bits each: a clear code before every
// second pixel keeps the table from growing.
std::string gifWithFrame(int screenWidth, int screenHeight, int left, int top, int width, int height)
{
  auto le16 = [](int v) { return std::string{char(v & 0xff), char(v >> 8)}; };
  std::string codes;
  std::uint32_t bits = 0;
  int count = 0;
  auto emit = [&](std::uint32_t code) {
    bits |= code << count;
    count += 3;
    while (count >= 8)
    {
      codes += char(bits & 0xff);
      bits >>= 8;
      count -= 8;
    }
  };
  for (int i = 0; i < width * height; ++i)
  {
    if (i % 2 == 0)
      emit(4);
    emit(0);
  }
  emit(5);
  if (count > 0)
    codes += char(bits & 0xff);
  std::string blocks;
  for (std::size_t i = 0; i < codes.size(); i += 255)
  {
    const std::string block = codes.substr(i, 255);
    blocks += char(block.size()) + block;
  }
  return "GIF89a" + le16(screenWidth) + le16(screenHeight) + std::string("\x80\x00\x00", 3) +
         std::string("\xff\x00\x00\x00\x00\xff", 6) + "," + le16(left) + le16(top) + le16(width) + le16(height) +
         std::string("\x00\x02", 2) + blocks + std::string("\x00;", 2);
}
} // namespace

TEST(ImageResource, AGifFrameStandsAtItsPlaceOnItsScreen)
{
  // Red frames; the screen around a frame is clear, stored on white.
  struct Case
  {
    const char* name;
    std::string gif;
    int storedWidth, storedHeight;
    // A point inside the frame, and one of the screen outside it.
    int insideX, insideY, outsideX, outsideY;
  };
  const Case cases[] = {
      {"the middle of the screen", gifWithFrame(40, 20, 10, 5, 20, 10), 40, 20, 20, 10, 2, 2},
      {"the lower right corner", gifWithFrame(40, 20, 30, 10, 10, 10), 40, 20, 35, 15, 25, 5},
      {"a large screen, stored smaller", gifWithFrame(4000, 2000, 1800, 900, 400, 200), 1000, 500, 500, 250, 50, 50},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ImageResource resource;
    ASSERT_TRUE(resource.importData(c.gif.data(), int(c.gif.size())));
    EXPECT_EQ(resource.size.x, c.storedWidth);
    EXPECT_EQ(resource.size.y, c.storedHeight);
    expectColour(resource.image, c.insideX, c.insideY, juce::Colours::red);
    expectColour(resource.image, c.outsideX, c.outsideY, juce::Colours::white);
  }
  // A frame that fills its screen is the picture.
  const std::string whole = gifWithFrame(40, 20, 0, 0, 40, 20);
  ImageResource resource;
  ASSERT_TRUE(resource.importData(whole.data(), int(whole.size())));
  EXPECT_EQ(resource.size.x, 40);
  EXPECT_EQ(resource.size.y, 20);
  expectColour(resource.image, 1, 1, juce::Colours::red);
  expectColour(resource.image, 38, 18, juce::Colours::red);
}

TEST(ImageResource, GifsTheFrameworksReaderMishandlesAreRefused)
{
  // A descriptor with a side of no pixels, which the reader makes a valid
  // image of all the same and writes pixels past; an LZW code size beyond
  // eight bits, for which the reader clears a table past the end of its own.
  std::vector<std::string> cases = {gif("\x00\x00\x04\x00"), gif("\x04\x00\x00\x00"), gif("\x00\x00\x00\x00")};
  for (int codeSize : {9, 13, 20, 33})
  {
    std::string bytes = gif("\x01\x00\x01\x00");
    bytes[bytes.size() - 6] = char(codeSize);
    cases.push_back(bytes);
  }
  // Codes that name table entries not made yet, so that two entries name
  // each other and the reader's stack runs past its end: a damaged file of
  // 45 bytes, and the one-pixel picture with a code past the next entry.
  cases.push_back(std::string("\x47\x49\x46\x38\x37\x61\x02\x00\x02\x00\x81\x00\x00\x00\x00\x00\x00\xff\x21\xf9\x04\x01\x00\x00\x00\xd8\x00\x2c\x00\x00\x00\x00\x02\x02\x00\x00\x00\x02\x03\x21\x8c\x38\x14\x00\x3b", 45));
  // A frame of 2 x 2560 pixels whose few codes end early, in a block cut
  // short by the end of the file: the reader goes on decoding what its
  // buffer held before, and its stack runs past its end.
  cases.push_back(std::string("\x47\x49\x46\x38\x37\x61\x02\x00\x02\x00\x81\x00\x00\x00\x00\x00\xff\xff\xff\xff\x00\x00\x00\x00\xff\x21\xf9\x04\x01\x00\x00\x00\x00\x2c\x00\x00\x00\x00\x02\x00\x00\x0a\x00\x02\x03\x23\x8c\x38\x14\x00\x3b", 51));
  std::string ahead = gif("\x01\x00\x01\x00");
  ahead[ahead.size() - 4] = '\xc4'; // clear, colour 0, then code 7 where 6 is the next entry,
  ahead[ahead.size() - 3] = '\x0b'; // and the end code
  cases.push_back(ahead);
  for (const std::string& bytes : cases)
  {
    ImageResource resource;
    EXPECT_FALSE(resource.importData(bytes.data(), int(bytes.size())));
    EXPECT_EQ(resource.data, nullptr);
  }
}

TEST(ImageResource, DamagedPngFilesAreRefusedWithoutHarm)
{
  const juce::MemoryBlock png = pngBytes(40, 30);
  const std::string whole(static_cast<const char*>(png.getData()), png.getSize());
  std::vector<std::string> damaged = {std::string("\x89PNG\r\n\x1a\nnot a picture"), std::string("\x89PNG\r\n\x1a\n", 8)};
  for (std::size_t cut = 9; cut < whole.size(); cut += 7)
    damaged.push_back(whole.substr(0, cut));
  for (std::size_t at = 12; at < whole.size(); at += 11)
  {
    std::string flipped = whole;
    flipped[at] = char(flipped[at] ^ 0x5a);
    damaged.push_back(flipped);
  }
  for (const std::string& bytes : damaged)
  {
    ImageResource resource;
    // A flip inside a chunk the decoder may skip can still leave a picture;
    // whatever it reads, it must stay within the declared size.
    if (resource.importData(bytes.data(), int(bytes.size())))
    {
      EXPECT_LE(resource.size.x, 40);
      EXPECT_LE(resource.size.y, 30);
    }
    else
      EXPECT_EQ(resource.data, nullptr);
  }
  ImageResource intact;
  EXPECT_TRUE(intact.importData(whole.data(), int(whole.size())));
  // A PNG file's signature but for its first byte is no picture (the
  // framework's PNG reader, which looks at the next three alone, crashed on
  // it).
  std::string wrongFirst = whole;
  wrongFirst[0] = '\x81';
  ImageResource impostor;
  EXPECT_FALSE(impostor.importData(wrongFirst.data(), int(wrongFirst.size())));
  EXPECT_EQ(impostor.data, nullptr);
}
