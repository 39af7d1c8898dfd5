// snvtool font: the typeface table and the outline files.
//   font check [--resources DIR]            load the nine files as start-up does
//   font info FILE.lumofont                 the header of one file
//   font glyph FILE.lumofont U+XXXX         one glyph: advance, kerning, outline
//   font lookup U+XXXX --style K [--resources DIR]
//                                           the index of the typeface that supplies it
//   font sample OUT.png [--resources DIR]   text and symbols typeset into a picture
#include "services/ResourcesFolder.h"
#include "services/TypefaceTable.h"
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "devtools/snvtool/RasterPainter.h"
#include "devtools/snvtool/Typefaces.h"
#include "text/TextLayout.h"
#include "engraving/House.h"
#include "primitives/String.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace
{
// "U+" and one to six hexadecimal digits, at most U+10FFFF.
bool codePointArgument(const std::string& text, int& codePoint)
{
  if (text.size() < 3 || text.size() > 8 || (text[0] != 'U' && text[0] != 'u') || text[1] != '+' ||
      text.find_first_not_of("0123456789abcdefABCDEF", 2) != std::string::npos)
    return false;
  // The digit test leaves strtol no sign or space to accept, and six digits cannot overflow a
  // long. U+110000 passes that test and is refused by the limit below.
  const long value = std::strtol(text.c_str() + 2, nullptr, 16);
  if (value > 0x10FFFF)
    return false;
  codePoint = int(value);
  return true;
}

// Pads to four digits but does not cut longer values: 0x41 gives U+0041 and 0x1D11E gives U+1D11E.
std::string hex(int codePoint)
{
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", unsigned(codePoint));
  return text;
}

juce::String number(double value) { return modern::shortestFloatText(float(value)); }

// Reads an outline file named on the command line; false after an error line.
bool readFile(const std::string& path, lumo::Typeface& typeface, prim::int32& magic)
{
  std::unique_ptr<juce::FileInputStream> in = snvtool::openFileArgument(path);
  if (!in)
    return false;
  juce::MemoryBlock bytes;
  in->readIntoMemoryBlock(bytes);
  // Stays 0 for a file shorter than four bytes.
  magic = 0;
  // Assembles the first four bytes with the lowest first, so 01 02 03 04 gives 0x04030201. The
  // masks stop a negative char from spreading its sign bit into the higher bytes.
  if (bytes.getSize() >= 4)
    magic = prim::int32(prim::uint32(bytes[0] & 0xFF) | prim::uint32(bytes[1] & 0xFF) << 8 |
                        prim::uint32(bytes[2] & 0xFF) << 16 | prim::uint32(bytes[3] & 0xFF) << 24);
  if (!typeface.readFromMemory(bytes.getData(), prim::count(bytes.getSize())))
  {
    prim::console.Line("Error: ") << path.c_str() << " is empty or has a wrong magic";
    return false;
  }
  return true;
}

// Takes its arguments by value because resourcesOption removes what it recognises; anything still
// there is a usage error.
int check(snvtool::Args args)
{
  juce::File folder;
  if (!snvtool::resourcesOption(args, folder) || !args.empty())
    return 2;
  TypefaceTable table;
  snvtool::loadTable(table, folder);
  // Prints one line per file: index, style, path and number of glyphs.
  for (int i = 0; i < TypefaceTable::fileCount; ++i)
    prim::console.Line(prim::String(i)) << " " << table.styles[i] << " " << TypefaceTable::files[i].path << " "
                                        << table.typefaces[i]->glyphs.n();
  return 0;
}

int info(const snvtool::Args& args)
{
  // Returning 2 makes font print the usage, while 1 marks a failure that has already been
  // reported.
  if (args.size() != 1)
    return 2;
  lumo::Typeface typeface;
  prim::int32 magic = 0;
  if (!readFile(args[0], typeface, magic))
    return 1;
  char magicText[16];
  std::snprintf(magicText, sizeof magicText, "0x%08X", unsigned(magic));
  prim::console.Line("magic ") << magicText;
  prim::console.Line("glyphs ") << typeface.glyphs.n();
  prim::console.Line("height ") << number(typeface.height);
  prim::console.Line("ascender ") << number(typeface.ascender);
  prim::console.Line("descender ") << number(typeface.descender);
  return 0;
}

// Prints a summary line, then one line per kerning pair, then the outline in drawing order.
int glyph(const snvtool::Args& args)
{
  int codePoint = 0;
  if (args.size() != 2 || !codePointArgument(args[1], codePoint))
    return 2;
  lumo::Typeface typeface;
  prim::int32 magic = 0;
  if (!readFile(args[0], typeface, magic))
    return 1;
  const lumo::Glyph* found = typeface.findGlyph(codePoint);
  if (found == nullptr)
  {
    prim::console.Line("Error: ") << args[0].c_str() << " has no glyph " << hex(codePoint).c_str();
    return 1;
  }
  prim::console.Line(hex(codePoint).c_str()) << " advance " << number(found->advance) << " kerning "
                                             << found->kerning.n() << " instructions "
                                             << prim::int64(found->Instructions().size());
  for (const lumo::Glyph::Kerning& pair : found->kerning)
    prim::console.Line("kern ") << hex(pair.codePoint).c_str() << " " << number(pair.value);
  for (const lumo::Instruction& in : found->Instructions())
  {
    // A move or a line needs only its end point, a cubic prints both control points before its
    // end, and any other instruction is printed as a closing Z without numbers.
    auto point = [](const prim::Complex<double>& p) { return " " + number(p.x) + " " + number(p.y); };
    if (in.IsMove())
      prim::console.Line("M") << point(in.end);
    else if (in.IsLine())
      prim::console.Line("L") << point(in.end);
    else if (in.IsCubic())
      prim::console.Line("C") << point(in.control1) << point(in.control2) << point(in.end);
    else
      prim::console.Line("Z");
  }
  return 0;
}

// With the resources option removed, exactly three arguments must remain in fixed order: the code
// point, "--style" and the number.
int lookup(snvtool::Args args)
{
  juce::File folder;
  int codePoint = 0, style = 0;
  if (!snvtool::resourcesOption(args, folder) || args.size() != 3 || args[1] != "--style" ||
      !codePointArgument(args[0], codePoint) || !snvtool::numberArgument(args[2], style))
    return 2;
  TypefaceTable table;
  snvtool::loadTable(table, folder);
  // Starts at -1, which is what gets printed if the search does not set it. The exit code is 0
  // either way, so a script has to read the number.
  prim::int64 index = -1;
  table.findGlyph(codePoint, style, index);
  prim::console.Line(prim::String(index));
  return 0;
}

// Lines of text and symbols, each typeset by a layout of its own.
class SamplePage : public lumo::Canvas
{
public:
  // The page is 8.5 by 11 inches, which the 100 pixels per inch used by sample turn into 850 by
  // 1100 pixels.
  explicit SamplePage(TypefaceTable& table) : table(table) { dimensions = prim::planar::Vector(8.5, 11.0); }

  void Paint(lumo::Painter& painter, lumo::Portfolio&) override
  {
    // Holds the height still free above the bottom edge; each line lowers it by its own height, so
    // lines of different sizes stack without overlapping.
    double top = dimensions.y - 0.3;
    // The layout is 7.5 inches wide and starts half an inch from the left edge, leaving the same
    // margin on the right.
    auto line = [&](prim::int32 style, double size, const prim::String& text) {
      TextLayout layout(&table, style, size, dimensions.x - 1.0, lumo::Color(), 0, 0.5);
      layout.typeset(text);
      layout.breakLines();
      // The height is asked for only after the lines are broken, since a text that wraps takes
      // more room.
      const prim::planar::Vector extent = layout.getSize();
      top -= extent.y;
      layout.paint(painter, prim::planar::Affine::Translate(prim::Complex<double>(0.5, top)));
    };
    // The larger sizes below are multiples of this one: 4 times gives 72 and 2.8 times gives 50.4.
    const double text = 18.0;
    line(0, text, "Gentium Basic regular: The quick brown fox, 1234567.");
    line(1, text, "Gentium Basic italic: Allegro ma non troppo.");
    line(2, text, "Gentium Basic bold: Part-writing errors: 3.");
    line(3, text, "Gentium Basic bold italic: V7/IV \xE2\x80\x93 vi.");
    line(0, text, "\xE2\x86\x91 \xE2\x86\x93");
    // The music glyphs four times the text size: noteheads, clef, flat to
    // double sharp, time signature digits.
    line(512, 4 * text,
         "\xEE\x81\x90 \xEE\x81\xA2 \xEE\x81\x9C \xEE\x93\x80 \xEE\x89\xA0\xEE\x89\xA1\xEE\x89\xA2\xEE\x89\xA3"
         "\xEE\x89\xA4 \xEE\xA1\xB0\xEE\xA1\xB1\xEE\xA1\xB2");
    // The scale degrees as the theory line draws them, 2.8 times the text.
    line(256, 2.8 * text, "\xEF\xA0\x81\xEF\xA0\x82\xEF\xA0\x83\xEF\xA0\x84\xEF\xA0\x85\xEF\xA0\x86\xEF\xA0\x87");
  }

private:
  TypefaceTable& table;
};

int sample(snvtool::Args args)
{
  juce::File folder;
  if (!snvtool::resourcesOption(args, folder) || args.size() != 1)
    return 2;
  TypefaceTable table;
  snvtool::loadTable(table, folder);
  // The software renderer keeps caches that only the framework's shutdown
  // releases.
  const juce::ScopedJuceInitialiser_GUI framework;
  // Made after the framework object, so it is destroyed before the framework shuts down.
  SamplePage page(table);
  lumo::Portfolio portfolio;
  portfolio.canvases.append(&page);
  return snvtool::writePagePNG(portfolio, 0, 100.0, args[0]) ? 0 : 1;
}

// Splits off the subcommand and passes the rest on. The result starts at 2, so a subcommand that
// is absent or unknown prints the same usage text as one with bad arguments.
int font(const snvtool::Args& all)
{
  const std::string what = all.empty() ? "" : all[0];
  // The first argument is skipped only if there is one, because stepping past the end of an empty
  // list is undefined.
  const snvtool::Args args(all.begin() + (all.empty() ? 0 : 1), all.end());
  int result = 2;
  if (what == "check")
    result = check(args);
  else if (what == "info")
    result = info(args);
  else if (what == "glyph")
    result = glyph(args);
  else if (what == "lookup")
    result = lookup(args);
  else if (what == "sample")
    result = sample(args);
  if (result == 2)
    std::cerr << "usage: snvtool font check [--resources DIR]\n"
                 "       snvtool font info FILE.lumofont\n"
                 "       snvtool font glyph FILE.lumofont U+XXXX\n"
                 "       snvtool font lookup U+XXXX --style K [--resources DIR]\n"
                 "       snvtool font sample OUT.png [--resources DIR]\n";
  return result;
}
} // namespace

SNVTOOL_COMMAND("font", "check|info|glyph|lookup|sample ...  the typeface files and the typeface table", font);
