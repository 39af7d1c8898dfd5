// snvtool engrave-entry: one theory-line entry, parsed as snvtool parse reads
// it, engraved by an analysis token into a stamp under the given display
// settings; --dump lists the graphics and the staff state after it, --png
// paints the stamp at 40 pixels per space with a 2-space margin.
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "devtools/snvtool/RasterPainter.h"
#include "devtools/snvtool/Typefaces.h"
#include "engraving/House.h"
#include "engraving/TheoryLine.h"
#include "theory/SymbolText.h"

#include <cstdio>
#include <iostream>

namespace
{
using prim::planar::Affine;
using prim::planar::Box;
using prim::planar::Vector;

const char* const usage =
    "roman|chord|chordtype|interval|pitch|pitchclass|degree TEXT [--key K] [--student] [--style N]\n"
    "      [--figbass LINES] [--role N] [--locked] [--student-role] [--show-all] [--flags N] [--highlight]\n"
    "      [--cad64-as-v] [--neapolitan-as-n] [--png OUT.png] [--dump] [--resources DIR]\n"
    "      engraves one theory-line entry as an analysis token of the display style (default by kind)";

// Returns the exit code as well, so a caller can print the usage and leave in one statement.
int usageError()
{
  std::cerr << "Error: usage: snvtool engrave-entry " << usage << "\n";
  return 2;
}

// Gives 1 for "roman" and also for a kind it does not know; run rejects the unknown kind later,
// when parseEntryArgument returns a negative result.
int defaultStyle(const std::string& kind)
{
  if (kind == "chord")
    return 3;
  if (kind == "chordtype")
    return 4;
  if (kind == "interval")
    return 5;
  if (kind == "pitch")
    return 8;
  if (kind == "pitchclass")
    return 9;
  if (kind == "degree")
    return 12;
  return 1;
}

// Narrowing to float first makes values that differ only beyond float precision print alike.
std::string number(double v)
{
  return modern::shortestFloatText(float(v)).toStdString();
}

// The cast relies on every glyph in the stamp being a typeface glyph; there is no shape table to
// compare with here. A graphic without a glyph is listed as a path.
std::string describe(int index, const modern::StampGraphic& g)
{
  std::string text = "graphic " + std::to_string(index);
  if (g.glyph != nullptr)
  {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<const lumo::Typeface::Glyph*>(g.glyph)->codePoint);
    text += std::string(" glyph ") + code;
  }
  else
    text += " path";
  const Affine& t = g.transform;
  text += " transform";
  for (double v : {t.a, t.b, t.c, t.d, t.e, t.f})
    text += " " + number(v);
  const Box b = g.bounds(Affine());
  text += " bounds";
  if (b.IsEmpty())
    text += " empty";
  else
    for (double v : {b.Left(), b.Bottom(), b.Right(), b.Top()})
      text += " " + number(v);
  // The colour channels are scaled to 0 to 255 while alpha keeps its 0 to 1 range, so a
  // half-strength red prints as 127.5.
  text += " colour " + number(g.color.red * 255.0) + "," + number(g.color.green * 255.0) + "," +
          number(g.color.blue * 255.0) + "," + number(g.color.alpha);
  text += " stroke " + number(g.strokeWidth);
  return text;
}

// The stamp on white with a margin of two spaces.
class EntryPage : public lumo::Canvas
{
public:
  // Measures the stamp once, so it must be fully engraved before the page is made. An empty stamp
  // still gets a page: the zero box grows to 4 by 4 spaces, which is 160 pixels square at 400
  // pixels per inch.
  explicit EntryPage(modern::Stamp& stamp) : stamp(stamp)
  {
    area = stamp.bounds(Affine());
    if (area.IsEmpty())
      area = Box(0, 0, 0, 0);
    area.Dilate(2.0);
    dimensions = Vector(area.Width() * unit, area.Height() * unit);
  }

  void Paint(lumo::Painter& painter, lumo::Portfolio&) override
  {
    // Brings the lower left corner of the area to the page origin before scaling; a stamp reaching
    // left to -3 has its area start at -5, which lands on 0.
    painter.Transform(Affine::Scale(unit) * Affine::Translate(Vector(-area.Left(), -area.Bottom())));
    stamp.paint(painter, 0);
    painter.Revert(1);
  }

  // Held by reference, so the stamp must outlive the page.
  modern::Stamp& stamp;
  Box area;
  static constexpr double unit = 0.1; // inches per space; 400 pixels per inch make 40 per space
};

// Reads the options, parses the text into an entry, puts the entry in a token, engraves it and
// then reports the stamp. Returns 2 for bad arguments and 1 when the picture cannot be written;
// text that does not parse is still engraved.
int run(const snvtool::Args& given)
{
  snvtool::Args args = given;
  juce::File resources;
  // The resources option is taken out before the count, so the kind and the text are the first two
  // arguments wherever that option stood.
  if (!snvtool::resourcesOption(args, resources) || args.size() < 2)
    return usageError();
  const std::string kind = args[0];
  const prim::String text(args[1].data(), prim::count(args[1].size()));
  int keyCode = 0, options = menc::OverrideLayerOptions, style = defaultStyle(kind), role = 0, flags = 0;
  bool locked = false, studentRole = false, showAll = false, highlight = false, cad64 = false, neapolitan = false;
  bool dump = false;
  std::string figbass, png;
  for (std::size_t i = 2; i < args.size(); ++i)
  {
    const std::string& a = args[i];
    // An option that needs a value but comes last matches no branch below and ends in the usage
    // error.
    const bool hasValue = i + 1 < args.size();
    if (a == "--student")
      options = menc::StudentLayerOptions;
    else if (a == "--key" && hasValue)
    {
      // Zero is the parser's failure result, and it is also the value keyCode keeps when no key is
      // given.
      keyCode = snvtool::keyArgument(args[++i]);
      if (keyCode == 0)
        return 2;
    }
    else if (a == "--style" && hasValue)
    {
      if (!snvtool::numberArgument(args[++i], style))
        return usageError();
    }
    else if (a == "--role" && hasValue)
    {
      if (!snvtool::numberArgument(args[++i], role))
        return usageError();
    }
    else if (a == "--flags" && hasValue)
    {
      if (!snvtool::numberArgument(args[++i], flags))
        return usageError();
    }
    else if (a == "--figbass" && hasValue)
      figbass = args[++i];
    else if (a == "--png" && hasValue)
      png = args[++i];
    else if (a == "--locked")
      locked = true;
    else if (a == "--student-role")
      studentRole = true;
    else if (a == "--show-all")
      showAll = true;
    else if (a == "--highlight")
      highlight = true;
    else if (a == "--cad64-as-v")
      cad64 = true;
    else if (a == "--neapolitan-as-n")
      neapolitan = true;
    else if (a == "--dump")
      dump = true;
    else
      return usageError();
  }

  menc::TheoryLineEntry entry;
  prim::String message;
  // The result has three cases: negative for an unknown kind, zero for text that does not parse,
  // positive for a filled entry.
  const int parsed = snvtool::parseEntryArgument(kind, text, options, keyCode, entry, message);
  if (parsed < 0)
  {
    std::cerr << "Error: unknown kind '" << kind << "'\nusage: snvtool engrave-entry " << usage << "\n";
    return 2;
  }
  if (parsed == 0)
  {
    // The theory line keeps what a student typed when it does not parse.
    entry = menc::TheoryLineEntry();
    // The fresh entry drops anything the failed parse had already set, leaving only the text.
    entry.setText(text);
  }
  if (!figbass.empty())
  {
    // A slash separates the figures on the command line, so "6/4" becomes two lines, 6 above 4.
    // This comes after the parse fallback, which would otherwise wipe the figures.
    for (char& c : figbass)
      if (c == '/')
        c = '\n';
    entry.setFiguredBass(prim::String(figbass.data(), prim::count(figbass.size())));
  }

  const juce::ScopedJuceInitialiser_GUI framework;
  TypefaceTable typefaces;
  snvtool::loadTable(typefaces, resources);

  graph::AnalysisToken token;
  // The role decides which of the token's three analyses receives the entry; the other two stay as
  // constructed.
  if (role == 1 || role == 2)
    token.studentAnalysis = entry;
  else if (role == 3)
    token.overrideAnalysis = entry;
  else
    token.automaticAnalysis = entry;
  token.role = role;
  // The token's own style stays 0, and the requested style travels through the house settings
  // below.
  token.style = 0;
  token.analysisLocked = locked;
  token.flags = flags;
  if (highlight)
    token.propertyRef("Highlighted") = "1";

  modern::House house;
  house.theoryLineDisplayStyle = prim::int16(style);
  house.inStudentRole = studentRole;
  house.showAllAnalysisSymbols = showAll;
  // Engraving reads this state and can change it, so the dump prints it only after the token is
  // engraved.
  modern::StaffEngravingState staff;
  staff.currentKey = prim::int16(keyCode);
  staff.cadentialSixFourAsV = cad64;
  staff.neapolitanAsN = neapolitan;
  modern::EngravingContext context;
  context.staff = &staff;
  context.house = &house;
  context.typefaces = &typefaces;
  // Style 512 is the music typeface, also used for the music glyphs elsewhere in the tool.
  context.musicTypeface = typefaces.find(512);

  modern::Stamp stamp;
  modern::engraveAnalysisToken(&token, stamp, context);
  // Done before both the dump and the painting, so the listed colours are the painted ones.
  for (modern::StampGraphic* g : stamp.graphics)
    g->resetColor(studentRole);

  if (dump)
  {
    for (prim::count k = 0; k < stamp.graphics.n(); ++k)
      std::cout << describe(int(k), *stamp.graphics[k]) << "\n";
    std::cout << "currentKey " << staff.currentKey << " lastHarmonicFunction " << staff.lastHarmonicFunction << "\n";
  }
  if (!png.empty())
  {
    EntryPage page(stamp);
    lumo::Portfolio portfolio;
    portfolio.canvases.append(&page);
    if (!snvtool::writePagePNG(portfolio, 0, 400.0, png))
      return 1;
  }
  return 0;
}

SNVTOOL_COMMAND("engrave-entry", usage, run);
} // namespace
