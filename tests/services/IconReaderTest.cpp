// The icon readers: every drawn table walks to its end record into as many
// subpaths as it has move records, as many of them closed as it has close
// records; records of any other code add nothing.
#include "icons/IconIndex.h"
#include "primitives/Path.h"
#include "services/Icons.h"

#include <gtest/gtest.h>

namespace
{
struct Walked
{
  int subpaths = 0, closed = 0, lines = 0, curves = 0;
};

// Counts what a framework path holds, element by element.
Walked elements(const juce::Path& path)
{
  Walked w;
  for (juce::Path::Iterator it(path); it.next();)
    switch (it.elementType)
    {
    case juce::Path::Iterator::startNewSubPath:
      ++w.subpaths;
      break;
    case juce::Path::Iterator::lineTo:
      ++w.lines;
      break;
    case juce::Path::Iterator::cubicTo:
      ++w.curves;
      break;
    case juce::Path::Iterator::closePath:
      ++w.closed;
      break;
    default:
      break;
    }
  return w;
}

Walked records(IconOutline table)
{
  Walked w;
  for (const IconPathRecord* r = table; r->op != '0'; ++r)
  {
    w.subpaths += r->op == 'm';
    w.closed += r->op == 'z';
    w.lines += r->op == 'l';
    w.curves += r->op == 'c';
  }
  return w;
}
} // namespace

TEST(IconReader, EveryDrawnTableWalksIntoItsSubpathsAndCloses)
{
  int walked = 0;
  for (const IconIndexEntry& e : IconIndex)
  {
    if (e.table == nullptr || e.number == IconEmptyNumber)
      continue;
    SCOPED_TRACE(e.name);
    juce::Path path;
    iconToPath(e.table, path);
    const Walked got = elements(path), want = records(e.table);
    EXPECT_EQ(got.subpaths, want.subpaths);
    EXPECT_EQ(got.closed, want.closed);
    EXPECT_EQ(got.curves, want.curves);
    // The framework may drop a line to the point it is already at; an open
    // subpath ending away from its start gets the line that closes it.
    EXPECT_LE(got.lines, want.lines + (want.subpaths - want.closed));
    EXPECT_FALSE(path.isEmpty());
    lumo::Path drawing;
    iconToLumoPath(e.table, drawing);
    EXPECT_EQ(drawing.getJucePath().getBounds(), path.getBounds());
    ++walked;
  }
  EXPECT_GE(walked, 64);
}

TEST(IconReader, AnOpenSubpathFillsAsIfClosed)
{
  using P = prim::Complex<double>;
  // A square with a square hole whose outline stops one edge short; the
  // next subpath begins at once.
  const IconPathRecord table[] = {
      {'m', P(0, 0), {}, {}},   {'l', P(10, 0), {}, {}},  {'l', P(10, 10), {}, {}}, {'l', P(0, 10), {}, {}},
      {'z', {}, {}, {}},        {'m', P(3, 3), {}, {}},   {'l', P(3, 7), {}, {}},   {'l', P(7, 7), {}, {}},
      {'l', P(7, 3), {}, {}},   {'m', P(20, 0), {}, {}},  {'l', P(21, 0), {}, {}},  {'l', P(21, 1), {}, {}},
      {'0', {}, {}, {}},
  };
  juce::Path path;
  iconToPath(table, path);
  EXPECT_TRUE(path.contains(1.0f, 5.0f));
  EXPECT_FALSE(path.contains(5.0f, 5.0f)) << "the hole";
  EXPECT_FALSE(path.contains(5.0f, 3.5f)) << "the hole's missing edge";
  lumo::Path drawing;
  iconToLumoPath(table, drawing);
  EXPECT_TRUE(drawing.getJucePath().contains(1.0f, 5.0f));
  EXPECT_FALSE(drawing.getJucePath().contains(5.0f, 3.5f));
  EXPECT_EQ(elements(path).closed, 1);
}

TEST(IconReader, RecordsOfOtherCodesAddNothing)
{
  using P = prim::Complex<double>;
  const IconPathRecord plain[] = {
      {'m', P(0, 0), {}, {}}, {'l', P(10, 0), {}, {}}, {'c', P(12, 2), P(12, 8), P(10, 10)},
      {'l', P(0, 10), {}, {}}, {'z', {}, {}, {}},      {'0', {}, {}, {}},
  };
  // The same drawing with a zero code and a quadratic code among its
  // records, each carrying points that would show if they were drawn.
  const IconPathRecord mixed[] = {
      {'m', P(0, 0), {}, {}}, {0, P(50, 50), {}, {}},         {'l', P(10, 0), {}, {}},
      {'q', P(90, 90), P(-40, -40), {}}, {'c', P(12, 2), P(12, 8), P(10, 10)}, {'l', P(0, 10), {}, {}},
      {'z', {}, {}, {}},      {'0', {}, {}, {}},
  };
  juce::Path a, b;
  iconToPath(plain, a);
  iconToPath(mixed, b);
  EXPECT_EQ(a.getBounds(), b.getBounds());
  EXPECT_EQ(elements(a).lines, elements(b).lines);
  EXPECT_EQ(elements(a).curves, elements(b).curves);
  lumo::Path la, lb;
  iconToLumoPath(plain, la);
  iconToLumoPath(mixed, lb);
  EXPECT_EQ(la.getJucePath().getBounds(), lb.getJucePath().getBounds());
}
