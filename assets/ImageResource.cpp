#include "assets/ImageResource.h"

#include "primitives/File.h"
#include "primitives/RegularFile.h"

#include <png.h>
// jpeglib.h needs the standard C declarations first.
#include <cstdio>
#include <csetjmp>
#include <cstdlib>
#include <jpeglib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace
{
const int maximumSide = 1000;

// The framework decodes a picture at the size its file declares, allocating
// that many pixels before it reads any, and writes through the null block of
// an allocation that failed: a few bytes of header can ask for gigabytes. A
// picture is decoded only up to this many pixels (1 GiB of 32-bit pixels).
const std::uint64_t maximumPixels = std::uint64_t(1) << 28;
// Bytes of a picture file that are read at all (an uncompressed picture of
// the largest size would be 1 GiB).
const std::uint64_t maximumFileBytes = std::uint64_t(1) << 30;

std::uint32_t bigEndian32(const std::uint8_t* p)
{
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::uint32_t littleEndian16(const std::uint8_t* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }

// The size of the first image descriptor the framework's GIF reader comes
// to, found by taking the blocks as that reader takes them: it skips any
// byte that starts no block, and after a graphic control extension's first
// data block it reads blocks up to an empty one even when that first one was
// empty. (0, 0) when it would decode no picture. The descriptor's offset
// (past its ",") goes to descriptor when it is found.
prim::planar::IntVector gifDescriptorSize(const std::uint8_t* b, std::size_t n, std::size_t* descriptor = nullptr)
{
  // Past the signature, the screen descriptor and its colour table.
  std::size_t i = 13 + ((b[10] & 0x80) != 0 ? std::size_t(3) << ((b[10] & 7) + 1) : 0);
  // The length of the data block at i, which is passed; -1, with all bytes
  // taken, when it runs past the end.
  auto dataBlock = [&]() -> int {
    if (i >= n)
      return -1;
    const std::size_t length = b[i++];
    if (length > n - i)
    {
      i = n;
      return -1;
    }
    i += length;
    return int(length);
  };
  while (i < n && b[i] != ';')
  {
    const std::uint8_t c = b[i++];
    if (c == '!')
    {
      if (i >= n)
        break;
      if (b[i++] == 0xf9 && dataBlock() < 0)
        continue;
      int length = 0;
      do
        length = dataBlock();
      while (length > 0);
      if (length < 0)
        break;
      continue;
    }
    if (c != ',')
      continue;
    if (n - i >= 9)
    {
      if (descriptor != nullptr)
        *descriptor = i;
      return prim::planar::IntVector(littleEndian16(b + i + 4), littleEndian16(b + i + 6));
    }
    break;
  }
  return prim::planar::IntVector(0, 0);
}

// The pixel size of the picture the framework would decode from a PNG, GIF
// or JPEG file, read from its header: the PNG header chunk, the image
// descriptor a GIF reader decodes, the first frame header of a JPEG. (0, 0)
// when the bytes are none of these or the size cannot be found.
prim::planar::IntVector declaredSize(const std::uint8_t* b, std::size_t n)
{
  static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n >= 24 && std::memcmp(b, png, 8) == 0 && std::memcmp(b + 12, "IHDR", 4) == 0)
    return prim::planar::IntVector(bigEndian32(b + 16), bigEndian32(b + 20));
  if (n >= 2 && b[0] == 0xFF && b[1] == 0xD8)
    return lumo::painters::JPEGImage::FrameSize(b, n);
  if (n >= 13 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0))
    return gifDescriptorSize(b, n);
  return prim::planar::IntVector(0, 0);
}

// PNG pictures are decoded through libpng's own memory reader rather than the
// framework's: the framework's error handler for the system libpng returns
// instead of jumping out, so libpng goes on with a broken state and the
// program crashes on the first damaged chunk. The memory reader reports every
// libpng error as a failed read.
bool isPng(const std::uint8_t* b, std::size_t n)
{
  static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return n >= 8 && std::memcmp(b, signature, 8) == 0;
}

juce::Image decodePng(const void* bytes, std::size_t count)
{
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes, count))
    return {};
  // A 16-bit file that names no gamma holds sRGB values, as every viewer and
  // the row-by-row reader below take it; read as the linear light libpng
  // assumes by default, its mid grey came out at three quarters white.
  png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  if (png.width == 0 || png.height == 0 || std::uint64_t(png.width) * png.height > maximumPixels)
  {
    png_image_free(&png);
    return {};
  }
  png.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba;
  try
  {
    rgba.resize(std::size_t(PNG_IMAGE_SIZE(png)));
  }
  catch (const std::bad_alloc&)
  {
    png_image_free(&png);
    return {};
  }
  if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr))
    return {};
  const int w = int(png.width), h = int(png.height);
  juce::Image picture(juce::Image::ARGB, w, h, false);
  juce::Image::BitmapData pixels(picture, juce::Image::BitmapData::writeOnly);
  const std::uint8_t* source = rgba.data();
  for (int y = 0; y < h; ++y)
  {
    auto* row = reinterpret_cast<juce::PixelARGB*>(pixels.getLinePointer(y));
    for (int x = 0; x < w; ++x, source += 4)
    {
      juce::PixelARGB pixel(source[3], source[0], source[1], source[2]);
      pixel.premultiply();
      row[x] = pixel;
    }
  }
  return picture;
}

// What is neither PNG nor JPEG goes to the framework's GIF reader only: its
// loader of any format would give the PNG reader a file whose first byte is
// not the signature's (it looks at the next three alone), and that reader's
// error handler for the system libpng returns where it must jump out.
//
// Nor does it get a picture whose descriptor gives a side of no pixels (the
// reader makes a valid image of it and writes its pixels past that image's
// end), or whose LZW code size is more than the eight bits a GIF's pixels
// have (the reader shifts by it unchecked and clears a code table of that
// many bits' entries into its fixed table of 4096, past the end of its own
// memory), or whose codes name entries the table does not hold yet
// (gifCodesAreSound).
// Whether the LZW codes of the image whose code size byte is at `at` build
// only chains that end: each code is a colour, the clear or end code, or at
// most the next entry of the table, and the first after a clear is a colour.
// The framework's reader follows whatever a code names, guarded only against
// a code that names itself, so two codes that name each other (a damaged or
// crafted file of a few dozen bytes) run its stack past its end.
bool gifCodesAreSound(const std::uint8_t* b, std::size_t n, std::size_t at)
{
  if (at >= n)
    return true;
  const int minimum = b[at];
  if (minimum > 8)
    return false;
  // The data blocks' bytes, taken as the reader takes them.
  std::vector<std::uint8_t> data;
  for (std::size_t i = at + 1; i < n;)
  {
    const std::size_t length = b[i++];
    if (length == 0)
      break;
    const std::size_t taken = std::min(length, n - i);
    data.insert(data.end(), b + i, b + i + taken);
    i += taken;
  }
  constexpr int tableSize = 1 << 12;
  const int clear = 1 << minimum, end = clear + 1;
  int codeSize = minimum + 1, next = clear + 2;
  bool fresh = true;
  const std::size_t bits = data.size() * 8;
  for (std::size_t bit = 0; bit + std::size_t(codeSize) <= bits;)
  {
    int code = 0;
    for (int j = 0; j < codeSize; ++j, ++bit)
      code |= ((data[bit >> 3] >> (bit & 7)) & 1) << j;
    if (code == clear)
    {
      codeSize = minimum + 1;
      next = clear + 2;
      fresh = true;
      continue;
    }
    if (code == end)
      return true;
    if (fresh)
    {
      if (code > clear)
        return false;
      fresh = false;
      continue;
    }
    if (code > next || (code == next && next >= tableSize))
      return false;
    if (next < tableSize)
    {
      ++next;
      if (next >= (1 << codeSize) && codeSize < 12)
        ++codeSize;
    }
  }
  return true;
}

// The framework's reader run over the frame's codes without drawing, with
// every step it takes checked: whether, until it has the frame's pixels or
// stops, it stays inside its buffer, its stack, its table and the palette.
// The codes alone do not tell: the reader decodes on after the end code when
// blocks follow it, then takes the bytes after the block terminator for more
// blocks, and a block cut short by the end of the file leaves it decoding
// what its buffer held before and, block after block, past the buffer's end.
// Bytes of its own memory that the reader may take for codes (the two before
// its buffer when it starts) are unknown here: a code made of them is refused.
bool gifReaderStaysInBounds(const std::uint8_t* b, std::size_t n, std::size_t at, std::uint64_t pixels)
{
  if (at >= n)
    return true;
  std::size_t pos = at;
  const int setCodeSize = b[pos++];
  if (setCodeSize > 8)
    return false;
  constexpr int tableSize = 1 << 12, stackSize = 2 * tableSize, bufferSize = 260;
  std::vector<int> prefix(tableSize), suffix(tableSize), stack;
  stack.reserve(stackSize);
  std::uint8_t buffer[bufferSize] = {};
  bool known[bufferSize] = {};
  bool dataBlockIsZero = false, finished = false, fresh = true, bad = false;
  int currentBit = 0, lastBit = 0, lastByteIndex = 0;
  const int clearCode = 1 << setCodeSize, endCode = clearCode + 1;
  int codeSize = setCodeSize + 1, maxCodeSize = 2 * clearCode, maxCode = clearCode + 2;
  int firstcode = 0, oldcode = 0;

  auto clearTable = [&] {
    for (int i = 0; i < tableSize; ++i)
    {
      prefix[std::size_t(i)] = 0;
      suffix[std::size_t(i)] = i < clearCode ? i : 0;
    }
  };
  // As the reader's: -1 when the length or the block runs past the end,
  // whose bytes are taken all the same.
  auto readDataBlock = [&](std::uint8_t* dest, bool* destKnown) -> int {
    if (pos >= n)
      return -1;
    const std::size_t length = b[pos++];
    dataBlockIsZero = length == 0;
    const std::size_t taken = std::min(length, n - pos);
    if (dest != nullptr)
    {
      std::memcpy(dest, b + pos, taken);
      std::fill(destKnown, destKnown + taken, true);
    }
    pos += taken;
    return taken == length ? int(length) : -1;
  };
  auto carry = [&](int to, int from) {
    buffer[to] = from >= 0 ? buffer[from] : 0;
    known[to] = from >= 0 && known[from];
  };
  auto getCode = [&](int size) -> int {
    if (currentBit + size >= lastBit)
    {
      if (finished)
        return -1;
      carry(0, lastByteIndex - 2);
      carry(1, lastByteIndex - 1);
      const int got = readDataBlock(buffer + 2, known + 2);
      if (got == 0)
        finished = true;
      lastByteIndex = 2 + got;
      currentBit = (currentBit - lastBit) + 16;
      lastBit = (2 + got) * 8;
    }
    int result = 0;
    for (int j = 0, i = currentBit; j < size; ++j, ++i)
    {
      if (i < 0 || (i >> 3) >= bufferSize || !known[i >> 3])
      {
        bad = true;
        return -1;
      }
      result |= ((buffer[i >> 3] >> (i & 7)) & 1) << j;
    }
    currentBit += size;
    return result;
  };
  auto push = [&](int value) {
    if (stack.size() >= std::size_t(stackSize))
      bad = true;
    else
      stack.push_back(value);
    return !bad;
  };
  auto pop = [&] {
    const int value = stack.back();
    stack.pop_back();
    return value;
  };
  auto readLZWByte = [&]() -> int {
    if (fresh)
    {
      fresh = false;
      for (;;)
      {
        firstcode = oldcode = getCode(codeSize);
        if (firstcode != clearCode)
          return firstcode;
      }
    }
    if (!stack.empty())
      return pop();
    int code;
    while ((code = getCode(codeSize)) >= 0)
    {
      if (code == clearCode)
      {
        clearTable();
        codeSize = setCodeSize + 1;
        maxCodeSize = 2 * clearCode;
        maxCode = clearCode + 2;
        stack.clear();
        firstcode = oldcode = getCode(codeSize);
        return firstcode;
      }
      if (code == endCode)
      {
        if (dataBlockIsZero)
          return -2;
        int skipped;
        while ((skipped = readDataBlock(nullptr, nullptr)) > 0)
        {
        }
        if (skipped != 0)
          return -2;
      }
      const int incode = code;
      if (code >= maxCode)
      {
        if (!push(firstcode))
          return -2;
        code = oldcode;
      }
      while (code >= clearCode)
      {
        if (code >= tableSize || !push(suffix[std::size_t(code)]))
        {
          bad = true;
          return -2;
        }
        if (code == prefix[std::size_t(code)])
          return -2;
        code = prefix[std::size_t(code)];
      }
      if (code < 0 || !push(firstcode = suffix[std::size_t(code)]))
      {
        bad = true;
        return -2;
      }
      if ((code = maxCode) < tableSize)
      {
        prefix[std::size_t(code)] = oldcode;
        suffix[std::size_t(code)] = firstcode;
        ++maxCode;
        if (maxCode >= maxCodeSize && maxCodeSize < tableSize)
        {
          maxCodeSize <<= 1;
          ++codeSize;
        }
      }
      oldcode = incode;
      if (!stack.empty())
        return pop();
    }
    return code;
  };

  clearTable();
  for (std::uint64_t pixel = 0; pixel < pixels; ++pixel)
  {
    const int index = readLZWByte();
    if (bad || index >= 256)
      return false;
    if (index < 0)
      break;
  }
  return !bad;
}

prim::planar::IntVector limitedSize(juce::int64 w, juce::int64 h);

juce::Image decodeGif(const void* bytes, std::size_t count)
{
  const auto* b = static_cast<const std::uint8_t*>(bytes);
  std::size_t descriptor = 0;
  if (count >= 13)
    gifDescriptorSize(b, count, &descriptor);
  if (descriptor != 0)
  {
    if (littleEndian16(b + descriptor + 4) == 0 || littleEndian16(b + descriptor + 6) == 0)
      return {};
    const std::uint8_t flags = b[descriptor + 8];
    const std::size_t codeSize = descriptor + 9 + ((flags & 0x80) != 0 ? std::size_t(3) << ((flags & 7) + 1) : 0);
    const std::uint64_t pixels =
        std::uint64_t(littleEndian16(b + descriptor + 4)) * std::uint64_t(littleEndian16(b + descriptor + 6));
    if (codeSize < count && (!gifCodesAreSound(b, count, codeSize) || !gifReaderStaysInBounds(b, count, codeSize, pixels)))
      return {};
  }
  juce::GIFImageFormat gif;
  juce::MemoryInputStream header(bytes, count, false);
  if (!gif.canUnderstand(header))
    return {};
  juce::MemoryInputStream in(bytes, count, false);
  const juce::Image frame = gif.decodeImage(in);
  if (!frame.isValid() || descriptor == 0)
    return frame;
  // The reader gives the first frame alone, but a GIF is as large as its
  // screen and its frame may cover part of it (an animation whose first
  // frame holds only what is drawn): the frame stands at its place on a
  // clear screen, as every viewer shows it, not stretched to the whole. The
  // screen is made at once at the size it is stored at, so that a large
  // screen round a small frame costs no more memory than the frame.
  const int screenWidth = int(littleEndian16(b + 6)), screenHeight = int(littleEndian16(b + 8));
  const int left = int(littleEndian16(b + descriptor)), top = int(littleEndian16(b + descriptor + 2));
  if (screenWidth == 0 || screenHeight == 0 ||
      (left == 0 && top == 0 && frame.getWidth() == screenWidth && frame.getHeight() == screenHeight))
    return frame;
  const prim::planar::IntVector stored = limitedSize(screenWidth, screenHeight);
  juce::Image screen(juce::Image::ARGB, int(stored.x), int(stored.y), true);
  {
    juce::Graphics g(screen);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.drawImageTransformed(frame, juce::AffineTransform::translation(float(left), float(top))
                                      .scaled(float(stored.x) / float(screenWidth),
                                              float(stored.y) / float(screenHeight)));
  }
  return screen;
}

bool isJpeg(const std::uint8_t* b, std::size_t n)
{
  return n >= 2 && b[0] == 0xFF && b[1] == 0xD8;
}

// What the decoder's error handler jumps back to, and the decoded pixels,
// kept where the jump leaves them readable.
struct JpegDecoding
{
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  std::jmp_buf jump;
  unsigned char* pixels = nullptr;
  // One row of a picture in printing inks, as the decoder gives it.
  unsigned char* inks = nullptr;
  JDIMENSION width = 0, height = 0;
};

void jumpOut(j_common_ptr info)
{
  std::longjmp(reinterpret_cast<JpegDecoding*>(info->client_data)->jump, 1);
}

void quiet(j_common_ptr) {}
void quietLevel(j_common_ptr, int) {}

// Decodes into d.pixels (RGB, malloc'ed); false on any error.
bool runJpegDecoder(JpegDecoding& d, const std::uint8_t* bytes, std::size_t count, std::uint64_t maxPixels,
                    unsigned largerSide)
{
  d.info.err = jpeg_std_error(&d.errors);
  d.errors.error_exit = jumpOut;
  d.errors.output_message = quiet;
  d.errors.emit_message = quietLevel;
  d.info.client_data = &d;
  if (setjmp(d.jump) != 0)
  {
    jpeg_destroy_decompress(&d.info);
    return false;
  }
  jpeg_create_decompress(&d.info);
  jpeg_mem_src(&d.info, bytes, static_cast<unsigned long>(count));
  if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK || d.info.image_width == 0 || d.info.image_height == 0 ||
      std::uint64_t(d.info.image_width) * d.info.image_height > maxPixels)
  {
    jpeg_destroy_decompress(&d.info);
    return false;
  }
  // The decoder can give an eighth, a quarter or a half of the picture as
  // cheaply as it reads it: decoded whole, a 16000 x 16000 file of 1.5 MB
  // took a gigabyte and a half and twenty seconds before it was scaled down.
  if (largerSide > 0)
  {
    const JDIMENSION larger = std::max(d.info.image_width, d.info.image_height);
    for (const unsigned n : {8u, 4u, 2u})
      if ((larger + n - 1) / n >= largerSide)
      {
        d.info.scale_num = 1;
        d.info.scale_denom = n;
        break;
      }
  }
  // A picture saved for print holds cyan, magenta, yellow and black, which
  // the decoder does not turn into red, green and blue: they are converted
  // here, as a screen shows such a file.
  const bool inks = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
  d.info.out_color_space = inks ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&d.info);
  if (d.info.output_components != (inks ? 4 : 3))
  {
    jpeg_destroy_decompress(&d.info);
    return false;
  }
  d.width = d.info.output_width;
  d.height = d.info.output_height;
  d.pixels = static_cast<unsigned char*>(std::malloc(std::size_t(d.width) * d.height * 3));
  if (inks)
    d.inks = static_cast<unsigned char*>(std::malloc(std::size_t(d.width) * 4));
  if (d.pixels == nullptr || (inks && d.inks == nullptr))
  {
    jpeg_destroy_decompress(&d.info);
    return false;
  }
  // Files written with an Adobe marker (nearly all of them) store each ink
  // inverted, 255 for none.
  const bool inverted = d.info.saw_Adobe_marker != 0;
  while (d.info.output_scanline < d.info.output_height)
  {
    JSAMPROW row = d.pixels + std::size_t(d.info.output_scanline) * d.width * 3;
    JSAMPROW target = inks ? d.inks : row;
    if (jpeg_read_scanlines(&d.info, &target, 1) != 1)
      break;
    for (JDIMENSION x = 0; inks && x < d.width; ++x)
    {
      const unsigned char* ink = d.inks + std::size_t(x) * 4;
      const unsigned k = inverted ? ink[3] : 255u - ink[3];
      for (int c = 0; c < 3; ++c)
        row[std::size_t(x) * 3 + std::size_t(c)] =
            static_cast<unsigned char>((inverted ? ink[c] : 255u - ink[c]) * k / 255u);
    }
  }
  jpeg_finish_decompress(&d.info);
  jpeg_destroy_decompress(&d.info);
  return true;
}

// JPEG keeps no transparency, and the framework's writer takes a clear pixel
// for the black it is stored as: a logo or a drawing with a transparent
// background would stand on a black block. A picture with any pixel that is
// not opaque is laid on white, the colour of the page.
juce::Image onWhite(const juce::Image& picture)
{
  if (!picture.hasAlphaChannel())
    return picture;
  bool clear = false;
  {
    const juce::Image::BitmapData pixels(picture, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pixels.height && !clear; ++y)
      for (int x = 0; x < pixels.width && !clear; ++x)
        clear = pixels.getPixelColour(x, y).getAlpha() != 255;
  }
  if (!clear)
    return picture;
  juce::Image flat(juce::Image::RGB, picture.getWidth(), picture.getHeight(), false);
  juce::Graphics g(flat);
  g.fillAll(juce::Colours::white);
  g.drawImageAt(picture, 0, 0);
  return flat;
}

// The size of a picture of w x h pixels at most maximumSide pixels on its
// larger side.
prim::planar::IntVector limitedSize(juce::int64 w, juce::int64 h)
{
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
  return prim::planar::IntVector(juce::jmax<juce::int64>(w, 1), juce::jmax<juce::int64>(h, 1));
}

// The picture at most maximumSide pixels on its larger side.
juce::Image limited(const juce::Image& picture)
{
  const prim::planar::IntVector size = limitedSize(picture.getWidth(), picture.getHeight());
  if (size.x == picture.getWidth() && size.y == picture.getHeight())
    return picture;
  return picture.rescaled(int(size.x), int(size.y), juce::Graphics::highResamplingQuality);
}

// A large PNG is read a row at a time and averaged down to its stored size
// as the rows arrive: decoded whole, a file of a few hundred kilobytes that
// declares 16384 x 16384 pixels took two gigabytes and half a minute. An
// interlaced file delivers its rows in passes over the whole picture, so it
// is decoded whole, up to this many pixels (128 MiB of 32-bit pixels).
const std::uint64_t maximumInterlacedPixels = std::uint64_t(1) << 25;

struct PngRows
{
  png_structp png = nullptr;
  png_infop info = nullptr;
  const std::uint8_t* bytes = nullptr;
  std::size_t count = 0, at = 0;
  // One decoded row (RGBA), and per pixel of the stored row being gathered
  // the sums of its premultiplied components and of its alpha.
  unsigned char* row = nullptr;
  std::uint64_t* sums = nullptr;
};

void readPngBytes(png_structp png, png_bytep out, png_size_t n)
{
  auto* r = static_cast<PngRows*>(png_get_io_ptr(png));
  if (n > r->count - r->at)
    png_error(png, "truncated");
  std::memcpy(out, r->bytes + r->at, n);
  r->at += n;
}

void pngFailed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarned(png_structp, png_const_charp) {}

// Calls gather(target row, sums, source rows in it) for every stored row of
// a picture of width x height pixels; false on any error of the file or
// another size. The caller frees what r holds.
template <typename Gather>
bool readPngRows(PngRows& r, std::uint32_t width, std::uint32_t height, int targetWidth, int targetHeight,
                 Gather& gather)
{
  if (setjmp(png_jmpbuf(r.png)) != 0)
    return false;
  png_set_read_fn(r.png, &r, readPngBytes);
  png_read_info(r.png, r.info);
  const png_uint_32 w = png_get_image_width(r.png, r.info), h = png_get_image_height(r.png, r.info);
  if (w != width || h != height)
    return false;
  png_set_expand(r.png);
  png_set_scale_16(r.png);
  png_set_gray_to_rgb(r.png);
  png_set_add_alpha(r.png, 0xff, PNG_FILLER_AFTER);
  png_set_alpha_mode(r.png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
  png_read_update_info(r.png, r.info);
  if (png_get_rowbytes(r.png, r.info) != std::size_t(w) * 4)
    return false;
  r.row = static_cast<unsigned char*>(std::malloc(std::size_t(w) * 4));
  r.sums = static_cast<std::uint64_t*>(std::calloc(std::size_t(targetWidth) * 4, sizeof(std::uint64_t)));
  if (r.row == nullptr || r.sums == nullptr)
    return false;
  int gathered = 0, rows = 0;
  for (png_uint_32 y = 0; y < h; ++y)
  {
    const int target = int(std::uint64_t(y) * std::uint64_t(targetHeight) / h);
    if (target != gathered)
    {
      gather(gathered, r.sums, rows);
      std::memset(r.sums, 0, std::size_t(targetWidth) * 4 * sizeof(std::uint64_t));
      gathered = target;
      rows = 0;
    }
    png_read_row(r.png, r.row, nullptr);
    for (png_uint_32 x = 0; x < w; ++x)
    {
      const unsigned char* p = r.row + std::size_t(x) * 4;
      std::uint64_t* s = r.sums + std::size_t(std::uint64_t(x) * std::uint64_t(targetWidth) / w) * 4;
      const unsigned a = p[3];
      s[0] += a;
      s[1] += p[0] * a / 255u;
      s[2] += p[1] * a / 255u;
      s[3] += p[2] * a / 255u;
    }
    ++rows;
  }
  gather(gathered, r.sums, rows);
  png_read_end(r.png, nullptr);
  return true;
}

// The PNG's picture averaged down to width x height pixels.
juce::Image decodePngRows(const void* bytes, std::size_t count, int width, int height, std::uint32_t sourceWidth,
                          std::uint32_t sourceHeight)
{
  PngRows r;
  r.bytes = static_cast<const std::uint8_t*>(bytes);
  r.count = count;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarned);
  if (r.png == nullptr)
    return {};
  r.info = png_create_info_struct(r.png);
  juce::Image picture(juce::Image::ARGB, width, height, true);
  bool read = false;
  {
    juce::Image::BitmapData pixels(picture, juce::Image::BitmapData::writeOnly);
    // The source columns that fall on each stored column.
    std::vector<std::uint64_t> columns(std::size_t(width), 0);
    for (std::uint32_t x = 0; x < sourceWidth; ++x)
      ++columns[std::size_t(std::uint64_t(x) * std::uint64_t(width) / sourceWidth)];
    auto gather = [&](int y, const std::uint64_t* sums, int rows) {
      auto* line = reinterpret_cast<juce::PixelARGB*>(pixels.getLinePointer(y));
      for (int x = 0; x < width; ++x)
      {
        const std::uint64_t n = juce::jmax<std::uint64_t>(1, columns[std::size_t(x)] * std::uint64_t(rows));
        const std::uint64_t* s = sums + std::size_t(x) * 4;
        line[x] = juce::PixelARGB(juce::uint8(s[0] / n), juce::uint8(s[1] / n), juce::uint8(s[2] / n),
                                  juce::uint8(s[3] / n));
      }
    };
    read = r.info != nullptr && readPngRows(r, sourceWidth, sourceHeight, width, height, gather);
  }
  png_destroy_read_struct(&r.png, r.info != nullptr ? &r.info : nullptr, nullptr);
  std::free(r.row);
  std::free(r.sums);
  return read ? picture : juce::Image();
}

// A camera stores a photo as its sensor read it and names in the EXIF
// orientation tag how to turn it upright; every viewer does so, so a photo
// taken with the phone held upright would otherwise stand on its side. The
// tag's value (1 to 8) from the first APP1 "Exif" segment before the scan;
// 1 (as stored) when there is none or it cannot be read.
int exifOrientation(const std::uint8_t* b, std::size_t n)
{
  std::size_t i = 2;
  while (i + 4 <= n && b[i] == 0xFF)
  {
    const std::uint8_t marker = b[i + 1];
    if (marker == 0xDA || marker == 0xD9)
      break;
    const std::size_t length = std::size_t(b[i + 2]) << 8 | b[i + 3];
    if (length < 2 || length > n - i - 2)
      break;
    const std::uint8_t* segment = b + i + 4;
    const std::size_t size = length - 2;
    if (marker == 0xE1 && size >= 14 && std::memcmp(segment, "Exif\0\0", 6) == 0)
    {
      const std::uint8_t* tiff = segment + 6;
      const std::size_t tiffSize = size - 6;
      const bool little = tiff[0] == 'I' && tiff[1] == 'I';
      if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return 1;
      auto u16 = [&](std::size_t at) {
        return little ? std::uint32_t(tiff[at]) | std::uint32_t(tiff[at + 1]) << 8
                      : std::uint32_t(tiff[at]) << 8 | std::uint32_t(tiff[at + 1]);
      };
      auto u32 = [&](std::size_t at) {
        return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
      };
      const std::size_t directory = u32(4);
      if (directory > tiffSize - 2)
        return 1;
      const std::size_t entries = u16(directory);
      for (std::size_t e = 0; e < entries && directory + 2 + 12 * (e + 1) <= tiffSize; ++e)
      {
        const std::size_t entry = directory + 2 + 12 * e;
        // The orientation, a single SHORT held in the entry itself.
        if (u16(entry) == 0x0112 && u16(entry + 2) == 3)
        {
          const std::uint32_t value = u16(entry + 8);
          return value >= 1 && value <= 8 ? int(value) : 1;
        }
      }
      return 1;
    }
    i += 2 + length;
  }
  return 1;
}

// The picture turned or mirrored as an EXIF orientation of 2 to 8 asks.
juce::Image oriented(const juce::Image& picture, int orientation)
{
  const int w = picture.getWidth(), h = picture.getHeight();
  const bool across = orientation >= 5;
  juce::Image turned(picture.getFormat(), across ? h : w, across ? w : h, false);
  const juce::Image::BitmapData from(picture, juce::Image::BitmapData::readOnly);
  juce::Image::BitmapData to(turned, juce::Image::BitmapData::writeOnly);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
    {
      int tx = x, ty = y;
      switch (orientation)
      {
      case 2: tx = w - 1 - x; break;
      case 3: tx = w - 1 - x; ty = h - 1 - y; break;
      case 4: ty = h - 1 - y; break;
      case 5: tx = y; ty = x; break;
      case 6: tx = h - 1 - y; ty = x; break;
      case 7: tx = h - 1 - y; ty = w - 1 - x; break;
      case 8: tx = y; ty = w - 1 - x; break;
      default: break;
      }
      to.setPixelColour(tx, ty, from.getPixelColour(x, y));
    }
  return turned;
}
} // namespace

juce::Image ImageResource::decodeJpeg(const void* bytes, std::size_t count, std::uint64_t maxPixels,
                                      unsigned largerSide)
{
  if (bytes == nullptr || count == 0)
    return {};
  auto* d = new JpegDecoding();
  juce::Image picture;
  if (runJpegDecoder(*d, static_cast<const std::uint8_t*>(bytes), count, maxPixels, largerSide) &&
      d->pixels != nullptr)
  {
    const int w = int(d->width), h = int(d->height);
    picture = juce::Image(juce::Image::RGB, w, h, false);
    juce::Image::BitmapData out(picture, juce::Image::BitmapData::writeOnly);
    const unsigned char* source = d->pixels;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x, source += 3)
        out.setPixelColour(x, y, juce::Colour(source[0], source[1], source[2]));
  }
  std::free(d->pixels);
  std::free(d->inks);
  delete d;
  return picture;
}

ImageResource::ImageResource(Document* document)
    : Resource(document), screenImage(painterId, &image), pdfImage(painterId)
{
}

bool ImageResource::importData(const void* bytes, int count)
{
  if (!importBytes(bytes, count))
    return false;
  comment << "embedded image ";
  return true;
}

bool ImageResource::importFile(const prim::String& path)
{
  if (path.juceString().isEmpty())
    return false;
  const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(path.juceString());
  // A picture file is read whole; one beyond the largest encoded picture the
  // pixel limit allows is not read at all.
  // A FIFO or a device would hang the read.
  if (!prim::IsReadableRegularFile(file.getFullPathName().toRawUTF8()) || file.getSize() <= 0 ||
      file.getSize() > juce::int64(maximumFileBytes))
    return false;
  juce::MemoryBlock bytes;
  if (!file.loadFileAsData(bytes) || !importBytes(bytes.getData(), int(bytes.getSize())))
    return false;
  comment << "image from " << file.getFileName();
  return true;
}

bool ImageResource::importBytes(const void* bytes, int count)
{
  if (bytes == nullptr || count <= 0)
    return false;
  const prim::planar::IntVector declared = declaredSize(static_cast<const std::uint8_t*>(bytes), std::size_t(count));
  if (std::uint64_t(declared.x) * std::uint64_t(declared.y) > maximumPixels)
    return false;
  const auto* b = static_cast<const std::uint8_t*>(bytes);
  if (isPng(b, std::size_t(count)) && count > 28 && declared.x > 0 && declared.y > 0 &&
      (declared.x > maximumSide || declared.y > maximumSide))
  {
    // Byte 28, in the header chunk, names the interlace method.
    if (b[28] == 0)
    {
      const prim::planar::IntVector stored = limitedSize(declared.x, declared.y);
      image = decodePngRows(bytes, std::size_t(count), int(stored.x), int(stored.y), std::uint32_t(declared.x),
                            std::uint32_t(declared.y));
      if (!image.isValid())
        return false;
      encode();
      return true;
    }
    if (std::uint64_t(declared.x) * std::uint64_t(declared.y) > maximumInterlacedPixels)
      return false;
  }
  juce::Image picture = isPng(b, std::size_t(count))    ? decodePng(bytes, std::size_t(count))
                        : isJpeg(b, std::size_t(count)) ? decodeJpeg(bytes, std::size_t(count), maximumPixels, maximumSide)
                                                        : decodeGif(bytes, std::size_t(count));
  if (!picture.isValid())
    return false;
  // A JPEG decoded at a fraction of its size is brought to the size the
  // whole picture would be stored at.
  const prim::planar::IntVector stored = limitedSize(declared.x, declared.y);
  if (isJpeg(b, std::size_t(count)) && declared.x > 0 && declared.y > 0 &&
      (picture.getWidth() != stored.x || picture.getHeight() != stored.y))
    picture = picture.rescaled(int(stored.x), int(stored.y), juce::Graphics::highResamplingQuality);
  // Turned after the size limit, which treats both sides alike, so that a
  // large photo is turned at its stored size.
  const int orientation = isJpeg(b, std::size_t(count)) ? exifOrientation(b, std::size_t(count)) : 1;
  image = orientation == 1 ? picture : oriented(limited(picture), orientation);
  encode();
  return true;
}

void ImageResource::encode()
{
  image = onWhite(limited(image));
  size = prim::planar::IntVector(image.getWidth(), image.getHeight());

  data = std::make_unique<juce::MemoryBlock>();
  {
    juce::MemoryOutputStream out(*data, false);
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality(1.0f);
    jpeg.writeImageToStream(image, out);
  }
  juce::Image stored = decodeJpeg(data->getData(), data->getSize(), maximumPixels);
  if (stored.isValid())
    image = stored;
  updatePdfImage();
}

bool ImageResource::check()
{
  return true;
}

juce::String ImageResource::getFileExtension()
{
  return "jpg";
}

bool ImageResource::exportFile(const juce::File& file)
{
  exportError.clear();
  juce::MemoryOutputStream bytes;
  juce::JPEGImageFormat jpeg;
  jpeg.setQuality(1.0f);
  if (!image.isValid() || !jpeg.writeImageToStream(image, bytes))
  {
    exportError = "the resource holds no picture";
    return false;
  }
  if (!prim::WriteFile(file, bytes.getData(), prim::count(bytes.getDataSize())))
  {
    const int error = errno;
    exportError = "cannot write " + file.getFullPathName() + ": " + juce::String(std::strerror(error));
    return false;
  }
  return true;
}
