// snvtool icons: the built-in icon set by catalogue number. list prints one
// row per icon (records by operation and bounds); records prints a table's
// records; check compares every table with the catalogue rows (record
// counts, bounds, the table invariants); render draws tables to PNG, fitted
// into a square by their bounds, centred and keeping proportions, either
// through the drawing path and the raster painter (the page's path), with
// the even-odd rule through the framework path, or as a real icon button
// snapshotted; sheet draws all 101 in catalogue order on one image.
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "devtools/snvtool/RasterPainter.h"
#include "icons/IconIndex.h"
#include "primitives/Painter.h"
#include "primitives/Path.h"
#include "services/Icons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#ifndef SNV_ICON_CATALOGUE
// The build may define this as the catalogue path that check reads when no --catalogue is given.
#define SNV_ICON_CATALOGUE ""
#endif

namespace
{
const char* const usage = "list|records NAME|check [--catalogue FILE]|render NAME|all --size N [--even-odd] "
                          "[--button] OUT_DIR|sheet OUT.png";

// The longest table of the set has 298 records; a walk never goes further
// than this, so a table that lost its end record cannot run away.
constexpr int maxRecords = 4096;

// Prints four decimals, then trims: 12.5000 becomes 12.5, and 100.0000 becomes 100 because the
// point stops the zero stripping before it reaches the whole digits. A tiny negative such as
// -0.00001 rounds to -0.0000, trims to -0 and is printed as 0.
std::string number(double v)
{
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", v);
  std::string s = text;
  while (!s.empty() && s.back() == '0')
    s.pop_back();
  if (!s.empty() && s.back() == '.')
    s.pop_back();
  if (s == "-0")
    s = "0";
  return s;
}

// The tally that measure() fills for one table; check() also uses one to add up the whole set. The
// bounds mean something only once any is true, and faults holds one text per broken rule, in table
// order.
struct Measure
{
  int m = 0, l = 0, c = 0, z = 0, end = 0, other = 0, records = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  std::vector<std::string> faults;

  void take(const prim::Complex<double>& p)
  {
    // The first point sets all four sides. Starting from the zeros instead would stretch the box
    // to the origin for a shape that lies away from it.
    if (!any)
    {
      x0 = x1 = p.x;
      y0 = y1 = p.y;
      any = true;
      return;
    }
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }

  std::string bounds() const
  {
    return "(" + number(x0) + "," + number(y0) + ")-(" + number(x1) + "," + number(y1) + ")";
  }
};

bool isZero(const prim::Complex<double>& p)
{
  return p.x == 0.0 && p.y == 0.0;
}

// Counts a drawn table's records by operation, its bounds over all points,
// and any break of the table rules.
Measure measure(IconOutline table)
{
  Measure s;
  char previous = 0;
  // The end record is counted in records too, so a table of m, l, z and the end gives 4. previous
  // starts at 0, which matches no operation, so the two rules about neighbours cannot fire on the
  // first record.
  for (int i = 0; i < maxRecords; ++i)
  {
    const IconPathRecord& r = table[i];
    ++s.records;
    if (i == 0 && r.op != 'm')
      s.faults.push_back("first record is not m");
    if (previous == 'z' && r.op != 'm' && r.op != '0')
      s.faults.push_back("z not followed by m or the end");
    if (previous == 'm' && r.op == 'm')
      s.faults.push_back("m after m");
    switch (r.op)
    {
    case 'm':
    case 'l':
      (r.op == 'm' ? s.m : s.l) += 1;
      s.take(r.p1);
      if (!isZero(r.p2) || !isZero(r.p3))
        s.faults.push_back(std::string("unused points of ") + r.op + " are not (0, 0)");
      break;
    case 'c':
      ++s.c;
      // Control points count as well as the end point, so the bounds can be larger than the curve
      // that is drawn. The catalogue bounds are compared on this basis, and fitting() scales by
      // it.
      s.take(r.p1);
      s.take(r.p2);
      s.take(r.p3);
      break;
    case 'z':
    case '0':
      (r.op == 'z' ? s.z : s.end) += 1;
      if (!isZero(r.p1) || !isZero(r.p2) || !isZero(r.p3))
        s.faults.push_back(std::string("unused points of ") + r.op + " are not (0, 0)");
      break;
    default:
      ++s.other;
      break;
    }
    if (r.op == '0')
      return s;
    previous = r.op;
  }
  // Reached only when maxRecords records went by without an end record. The counts up to there are
  // still returned, with end left at 0.
  s.faults.push_back("no end record");
  return s;
}

std::string counts(const Measure& s)
{
  return "m" + std::to_string(s.m) + " l" + std::to_string(s.l) + " c" + std::to_string(s.c) + " z" +
         std::to_string(s.z);
}

// The empty table is marked by the number 0 as its operation, not by the character '0' that ends a
// drawn table. measure() would take that for an unknown operation and read on past it, so callers
// sort out the empty icon before they measure or draw.
bool emptyTableIsZero(IconOutline table)
{
  return table != nullptr && table[0].op == 0 && isZero(table[0].p1) && isZero(table[0].p2) && isZero(table[0].p3);
}

// Reports an unknown name itself, so a caller that gets null only has to return its exit code.
const IconIndexEntry* lookUp(const std::string& name)
{
  const IconIndexEntry* entry = findIcon(name.c_str());
  if (entry == nullptr)
    std::cout << "Error: no such icon: " << name << "\n";
  return entry;
}

int list()
{
  for (const IconIndexEntry& e : IconIndex)
  {
    std::cout << e.number << " " << e.name << " ";
    if (e.number == IconEmptyNumber)
      std::cout << "empty\n";
    else if (e.table == nullptr)
      std::cout << "not built\n";
    else
    {
      const Measure s = measure(e.table);
      std::cout << s.records << " " << counts(s) << " " << s.bounds() << "\n";
    }
  }
  return 0;
}

int records(const std::string& name)
{
  const IconIndexEntry* e = lookUp(name);
  if (e == nullptr)
    return 1;
  if (e->table == nullptr || e->number == IconEmptyNumber)
  {
    std::cout << "Error: " << name << " holds no outline\n";
    return 1;
  }
  // The end record is printed before the loop stops, so the output has as many lines as list gives
  // records for the same icon.
  for (int i = 0; i < maxRecords; ++i)
  {
    const IconPathRecord& r = e->table[i];
    const auto p = [](const prim::Complex<double>& q) { return " " + number(q.x) + " " + number(q.y); };
    switch (r.op)
    {
    case 'm':
    case 'l':
      std::cout << r.op << p(r.p1) << "\n";
      break;
    case 'c':
      std::cout << 'c' << p(r.p1) << p(r.p2) << p(r.p3) << "\n";
      break;
    case 'z':
    case '0':
      std::cout << r.op << "\n";
      break;
    default:
      // Going through unsigned char prints an unknown operation as 0 to 255, even where char is
      // signed: a byte of -1 shows as 255.
      std::cout << "? " << int(static_cast<unsigned char>(r.op)) << "\n";
      break;
    }
    if (r.op == '0')
      break;
  }
  return 0;
}

// One catalogue row: number, name, subpaths, m, l, c, z, records, bounds
// (x0,y0,x1,y1) and open subpaths, tab-separated; '#' starts a comment.
struct Row
{
  // The fields are filled from the tab-separated columns by position in readCatalogue(). Each side
  // of the bounds has its own tolerance, chosen by how precisely the row states it.
  int number = 0;
  std::string name;
  int subpaths = 0, m = 0, l = 0, c = 0, z = 0, records = 0, open = 0;
  double bounds[4] = {0, 0, 0, 0};
  double tolerance[4] = {0.5, 0.5, 0.5, 0.5};
};

// Appends rows in file order and stops at the first bad line with a message. Rows read before it
// stay in the vector, so the result counts only when true is returned.
bool readCatalogue(const std::string& path, std::vector<Row>& rows)
{
  std::unique_ptr<juce::FileInputStream> in = snvtool::openFileArgument(path);
  if (in == nullptr)
    return false;
  // The catalogue is a small text file; anything far larger is not one.
  if (in->getTotalLength() > 1 << 20)
  {
    std::cout << "Error: " << path << " is not an icon catalogue\n";
    return false;
  }
  std::istringstream text(in->readEntireStreamAsString().toStdString());
  std::string line;
  int lineNumber = 0;
  while (std::getline(text, line))
  {
    // Blank and comment lines are counted too, so the number in an error message is the line's
    // place in the file.
    ++lineNumber;
    if (line.empty() || line[0] == '#')
      continue;
    std::vector<std::string> f;
    std::istringstream fields(line);
    std::string field;
    while (std::getline(fields, field, '\t'))
      f.push_back(field);
    Row row;
    // Ten columns are needed, as f[9] is the last one read; further columns are ignored. stoi and
    // stod throw on text without a number or out of range, and the catch turns that into the same
    // error as a short row.
    bool ok = f.size() >= 10;
    try
    {
      if (ok)
      {
        row.number = std::stoi(f[0]);
        row.name = f[1];
        row.subpaths = std::stoi(f[2]);
        row.m = std::stoi(f[3]);
        row.l = std::stoi(f[4]);
        row.c = std::stoi(f[5]);
        row.z = std::stoi(f[6]);
        row.records = std::stoi(f[7]);
        row.open = std::stoi(f[9]);
        // A dash means the row has no bounds, which leaves all four at 0.
        if (f[8] != "-")
        {
          std::istringstream b(f[8]);
          for (int i = 0; i < 4 && ok; ++i)
          {
            std::string v;
            ok = bool(std::getline(b, v, ','));
            if (ok)
            {
              row.bounds[i] = std::stod(v);
              // A whole number in the catalogue is taken as rounded: 12 accepts 11.5 to 12.5. One
              // written with a point is held to a hundredth: 12.25 accepts 12.24 to 12.26.
              row.tolerance[i] = v.find('.') == std::string::npos ? 0.5 : 0.01;
            }
          }
        }
      }
    }
    catch (const std::exception&)
    {
      ok = false;
    }
    // check() uses the result of iconByNumber() without a null test, so numbers outside 1 to
    // IconCount must be turned away here.
    if (!ok || row.number < 1 || row.number > IconCount)
    {
      std::cout << "Error: " << path << ": line " << lineNumber << " is not a catalogue row\n";
      return false;
    }
    rows.push_back(row);
  }
  return true;
}

int check(const snvtool::Args& args)
{
  std::string path = SNV_ICON_CATALOGUE;
  if (args.size() == 3 && args[1] == "--catalogue")
    path = args[2];
  else if (args.size() != 1)
  {
    std::cout << "Error: usage: snvtool icons " << usage << "\n";
    return 2;
  }
  std::vector<Row> rows;
  if (!readCatalogue(path, rows))
    return 1;
  int tables = 0, differences = 0, notBuilt = 0;
  Measure totals;
  int empties = 0;
  // Every mismatch goes through here, so the printed lines and the count that decides the exit
  // code stay in step.
  const auto differ = [&differences](const std::string& name, const std::string& what) {
    std::cout << name << ": " << what << "\n";
    ++differences;
  };
  for (const Row& row : rows)
  {
    const IconIndexEntry* e = iconByNumber(row.number);
    // row.name is a std::string, so this compares text, not pointers. After a mismatch the row is
    // skipped, as its counts would describe another icon; the table then also stays out of the
    // totals.
    if (e->name != row.name)
    {
      differ(row.name, "catalogue number " + std::to_string(row.number) + " is " + e->name);
      continue;
    }
    if (e->table == nullptr)
    {
      ++notBuilt;
      continue;
    }
    ++tables;
    if (e->number == IconEmptyNumber)
    {
      if (!emptyTableIsZero(e->table))
        differ(row.name, "the empty table is not one all-zero record");
      ++empties;
      continue;
    }
    const Measure s = measure(e->table);
    for (const std::string& fault : s.faults)
      differ(row.name, fault);
    const std::pair<int, int> pairs[] = {{s.m, row.m}, {s.l, row.l}, {s.c, row.c}, {s.z, row.z}};
    const char ops[] = {'m', 'l', 'c', 'z'};
    for (int i = 0; i < 4; ++i)
      if (pairs[i].first != pairs[i].second)
        differ(row.name, std::string(1, ops[i]) + " " + std::to_string(pairs[i].first) + ", catalogue " +
                             std::to_string(pairs[i].second));
    if (s.records != row.records)
      differ(row.name, "records " + std::to_string(s.records) + ", catalogue " + std::to_string(row.records));
    if (s.other != 0)
      differ(row.name, std::to_string(s.other) + " records of no operation");
    // Each subpath starts with one m and a closed one ends with z, so the difference is the number
    // left open: 5 m and 3 z give 2.
    if (s.m - s.z != row.open)
      differ(row.name, "open subpaths " + std::to_string(s.m - s.z) + ", catalogue " + std::to_string(row.open));
    const double got[4] = {s.x0, s.y0, s.x1, s.y1};
    bool boundsDiffer = false;
    // The extra 1e-9 keeps a side that lies right on its tolerance from failing through
    // floating-point rounding.
    for (int i = 0; i < 4; ++i)
      boundsDiffer = boundsDiffer || std::fabs(got[i] - row.bounds[i]) > row.tolerance[i] + 1e-9;
    if (boundsDiffer)
      differ(row.name, "bounds " + s.bounds() + ", catalogue (" + number(row.bounds[0]) + "," +
                           number(row.bounds[1]) + ")-(" + number(row.bounds[2]) + "," + number(row.bounds[3]) +
                           ")");
    totals.m += s.m;
    totals.l += s.l;
    totals.c += s.c;
    totals.z += s.z;
    totals.end += s.end;
    totals.records += s.records;
  }
  std::cout << tables << " tables, " << differences << " differences";
  if (notBuilt > 0)
    std::cout << ", " << notBuilt << " not built";
  std::cout << "\n";
  // With tables missing the sums would fall short of the set's figures anyway, so they are printed
  // and compared only when each row's table is built.
  if (notBuilt == 0)
  {
    // An empty table is not measured, so each adds its single record here: 4,753 drawn records and
    // 1 empty one make 4,754.
    std::cout << "totals " << totals.records + empties << " m" << totals.m << " l" << totals.l << " c" << totals.c
              << " z" << totals.z << " end" << totals.end << " empty" << empties << "\n";
    // The set as a whole: 4,754 records in 100 drawn tables and the empty one.
    if (totals.records + empties != 4754 || totals.m != 318 || totals.l != 1152 || totals.c != 2956 ||
        totals.z != 227 || totals.end != 100 || empties != 1)
    {
      std::cout << "totals differ from the set's 4754 m318 l1152 c2956 z227 end100 empty1\n";
      ++differences;
    }
  }
  return differences == 0 ? 0 : 1;
}

// Bounds over all points of a drawn table.
juce::Rectangle<double> tableBounds(IconOutline table)
{
  const Measure s = measure(table);
  return {s.x0, s.y0, s.x1 - s.x0, s.y1 - s.y0};
}

// The transform from design units to the pixels of a square of side size:
// the bounds fitted, centred, proportions kept.
juce::AffineTransform fitting(IconOutline table, double size, double left = 0.0, double top = 0.0)
{
  // The longer side fills the square and the shorter is centred. Bounds of x 10 to 30 and y 0 to
  // 10 with size 96 give a scale of 4.8, ox -48 and oy 24, so x runs from 0 to 96 and y from 24 to
  // 72. If both sides are 0, the scale of 1 avoids a division by zero.
  const juce::Rectangle<double> b = tableBounds(table);
  const double side = std::max(b.getWidth(), b.getHeight());
  const double s = side > 0.0 ? size / side : 1.0;
  const double ox = left + (size - b.getWidth() * s) / 2.0 - b.getX() * s;
  const double oy = top + (size - b.getHeight() * s) / 2.0 - b.getY() * s;
  return juce::AffineTransform(float(s), 0.0f, float(ox), 0.0f, float(s), float(oy));
}

// Cells of the drawing path of icon tables, each fitted into its square of
// a page of pixels (one pixel per inch unit of 1/size), painted black.
class IconPage : public lumo::Canvas
{
public:
  // left and top are pixels from the image's top left corner, with y down; Paint() does the flip
  // to page coordinates.
  struct Cell
  {
    IconOutline table;
    double left, top, size;
  };

  IconPage(double width, double height) { dimensions = prim::planar::Vector(width, height); }

  void Paint(lumo::Painter& painter, lumo::Portfolio&) override
  {
    painter.SetFill(lumo::Colors::black);
    for (const Cell& cell : cells)
    {
      lumo::Path path;
      iconToLumoPath(cell.table, path);
      const juce::AffineTransform t = fitting(cell.table, cell.size, cell.left, cell.top);
      // Design y points down, the page's y up: pixel row r is page height
      // minus r.
      const prim::planar::Affine toPage(t.mat00, 0.0, 0.0, -t.mat11, t.mat02, dimensions.y - t.mat12);
      painter.Draw(path, toPage);
    }
  }

  std::vector<Cell> cells;
};

juce::Image paintCells(IconPage& page)
{
  juce::Image image(juce::Image::ARGB, juce::jmax(1, int(page.dimensions.x)), juce::jmax(1, int(page.dimensions.y)),
                    true);
  image.clear(image.getBounds(), juce::Colours::white);
  snvtool::RasterPainter::Properties properties;
  // One pixel per inch makes the page's dimensions, and so the cells' coordinates, equal to pixels
  // of the image.
  properties.pixelsPerInch = 1.0;
  properties.target = &image;
  lumo::Portfolio portfolio;
  portfolio.canvases.append(&page);
  snvtool::RasterPainter painter;
  painter.Paint(portfolio, &properties);
  return image;
}

juce::Image renderTable(IconOutline table, int size, bool evenOdd, bool button)
{
  // Tested first, so --button wins when --even-odd is given as well.
  if (button)
  {
    // The button form: the table on a real icon button, as the window
    // shows it.
    juce::DrawableButton b("icon", juce::DrawableButton::ImageOnButtonBackground);
    setButtonIcon(b, table);
    b.setBounds(0, 0, size, size);
    return b.createComponentSnapshot(b.getLocalBounds(), true, 1.0f);
  }
  if (evenOdd)
  {
    juce::Path path;
    iconToPath(table, path);
    // Under the even-odd rule an area enclosed twice stays unpainted whichever way its subpaths
    // run. The image's y points down like the design's, so fitting() is used here without a flip.
    path.setUsingNonZeroWinding(false);
    juce::Image image(juce::Image::ARGB, size, size, true);
    image.clear(image.getBounds(), juce::Colours::white);
    juce::Graphics g(image);
    g.setColour(juce::Colours::black);
    g.fillPath(path, fitting(table, size));
    return image;
  }
  IconPage page(size, size);
  page.cells.push_back({table, 0.0, 0.0, double(size)});
  return paintCells(page);
}

std::string fileName(const IconIndexEntry& e)
{
  char text[16];
  // Padding to three digits makes the files sort by catalogue number: 7 gives 007- and 45 gives
  // 045-.
  std::snprintf(text, sizeof text, "%03d-", e.number);
  return text + std::string(e.name) + ".png";
}

int render(const snvtool::Args& args)
{
  std::string which, out;
  int size = 0;
  bool evenOdd = false, button = false, haveSize = false;
  std::vector<std::string> rest;
  for (size_t i = 1; i < args.size(); ++i)
  {
    // A --size with nothing after it falls through to rest, and the check below the loop then ends
    // in the usage message. So does a misspelt option, as it makes rest too long.
    if (args[i] == "--size" && i + 1 < args.size())
    {
      haveSize = true;
      if (!snvtool::numberArgument(args[i + 1], size) || size < 1 || size > 4096)
      {
        std::cout << "Error: not a size: " << args[i + 1] << "\n";
        return 2;
      }
      ++i;
    }
    else if (args[i] == "--even-odd")
      evenOdd = true;
    else if (args[i] == "--button")
      button = true;
    else
      rest.push_back(args[i]);
  }
  if (rest.size() != 2 || !haveSize)
  {
    std::cout << "Error: usage: snvtool icons " << usage << "\n";
    return 2;
  }
  which = rest[0];
  out = rest[1];
  std::vector<const IconIndexEntry*> entries;
  if (which == "all")
  {
    for (const IconIndexEntry& e : IconIndex)
      if (e.table != nullptr && e.number != IconEmptyNumber)
        entries.push_back(&e);
  }
  else
  {
    const IconIndexEntry* e = lookUp(which);
    if (e == nullptr)
      return 1;
    if (e->table == nullptr || e->number == IconEmptyNumber)
    {
      std::cout << "Error: " << which << " holds no outline\n";
      return 1;
    }
    entries.push_back(e);
  }
  const juce::File folder = snvtool::fileArgument(out);
  if (!folder.isDirectory() && !folder.createDirectory())
  {
    std::cout << "Error: cannot write " << out << "\n";
    return 1;
  }
  // Created only after the arguments and the folder are accepted. It has to outlive the loop,
  // because the button form builds a real component and needs the framework running.
  juce::ScopedJuceInitialiser_GUI framework;
  for (const IconIndexEntry* e : entries)
  {
    const juce::Image image = renderTable(e->table, size, evenOdd, button);
    const std::string path = folder.getChildFile(fileName(*e)).getFullPathName().toStdString();
    // The first failed write ends the run; images written before it stay in the folder.
    if (!snvtool::writeImagePNG(image, path))
      return 1;
  }
  return 0;
}

int sheet(const std::string& out)
{
  juce::ScopedJuceInitialiser_GUI framework;
  const int columns = 10, cell = 96, label = 28, pad = 8;
  const int pitchX = cell + 2 * pad, pitchY = cell + label + 2 * pad;
  // Rounds up, so 101 icons in 10 columns take (101 + 9) / 10 = 11 rows and the last one gets a
  // row of its own.
  const int rows = (IconCount + columns - 1) / columns;
  IconPage page(columns * pitchX, rows * pitchY);
  for (const IconIndexEntry& e : IconIndex)
    if (e.table != nullptr && e.number != IconEmptyNumber)
      page.cells.push_back({e.table, double(((e.number - 1) % columns) * pitchX + pad),
                            double(((e.number - 1) / columns) * pitchY + pad), double(cell)});
  juce::Image image = paintCells(page);
  {
    // Frames and labels go over the painted icons. The block ends the Graphics object before the
    // image is written out.
    juce::Graphics g(image);
    g.setFont(11.0f);
    for (const IconIndexEntry& e : IconIndex)
    {
      const int x = ((e.number - 1) % columns) * pitchX, y = ((e.number - 1) / columns) * pitchY;
      g.setColour(juce::Colours::lightgrey);
      g.drawRect(x + pad - 1, y + pad - 1, cell + 2, cell + 2);
      g.setColour(juce::Colours::black);
      // The label leaves out the first four characters of the name, so each name in the index must
      // be at least that long.
      g.drawText(std::to_string(e.number) + " " + (e.name + 4), x, y + pad + cell + 2, pitchX, 13,
                 juce::Justification::centred);
      if (e.table == nullptr || e.number == IconEmptyNumber)
      {
        g.setColour(juce::Colours::grey);
        g.drawText(e.table == nullptr ? "(not built)" : "(empty)", x + pad, y + pad, cell, cell,
                   juce::Justification::centred);
      }
    }
  }
  return snvtool::writeImagePNG(image, out) ? 0 : 1;
}

int icons(const snvtool::Args& args)
{
  // Without arguments sub is empty and falls through to the usage message. check and render
  // receive all arguments and test the count themselves; the other commands are matched by count
  // here.
  const std::string sub = args.empty() ? "" : args[0];
  if (sub == "list" && args.size() == 1)
    return list();
  if (sub == "records" && args.size() == 2)
    return records(args[1]);
  if (sub == "check")
    return check(args);
  if (sub == "render")
    return render(args);
  if (sub == "sheet" && args.size() == 2)
    return sheet(args[1]);
  std::cout << "Error: usage: snvtool icons " << usage << "\n";
  return 2;
}
} // namespace

SNVTOOL_COMMAND("icons", "list|records|check|render|sheet ...", icons);
