// snvtool prim-demo: prints figures of the prim library, one line each, so
// that a glance (or a script) shows the primitives behave as intended.
// To add lines, add a section function and list it in `sections`.
#include "devtools/snvtool/Command.h"
#include "primitives/Array.h"
#include "primitives/Color.h"
#include "primitives/Math.h"
#include "primitives/Planar.h"
#include "primitives/Rational.h"
#include "primitives/String.h"

namespace
{
using prim::String;
using R = prim::Rational<long>;

String rationalText(const R& r)
{
  String s;
  s << r.Numerator() << "/" << r.Denominator();
  return s;
}

void doubles(String& out)
{
  out.Line("doubles: 1.5 -> ") << 1.5 << ", 0.0078125 -> " << 0.0078125 << ", -1e-7 -> " << -1e-7;
}

void rationals(String& out)
{
  out.Line("rationals: (6,-4) -> ") << rationalText(R(6, -4)) << ", 1/3+1/6 -> "
                                    << rationalText(R(1, 3) + R(1, 6));
}

void integers(String& out)
{
  out.Line("Mod(-1,12) = ") << prim::Mod(-1, 12);
  out.Line("Round(-2.5) = ") << prim::Round(-2.5);
  out.Line("NextPowerOfTwo 0..9:");
  for (prim::count n = 0; n < 10; ++n)
    out << " " << prim::NextPowerOfTwo(n);
}

void colours(String& out)
{
  const lumo::Color& c = lumo::Colors::cornflowerblue;
  out.Line("cornflowerblue = ") << double(c.red) << " " << double(c.green) << " " << double(c.blue) << " "
                                << double(c.alpha);
  const prim::planar::Vector a4 = lumo::Paper::A4 * 0.001 / 0.0254; // millimetres to inches
  out.Line("A4 = ") << a4.x << " x " << a4.y << " inches";
}

void geometry(String& out)
{
  using prim::planar::Affine;
  const prim::Complex<double> p =
      (Affine::Translate(prim::planar::Vector(1, 2)) * Affine::Scale(2)) * prim::Complex<double>(1, 1);
  out.Line("Translate(1,2)*Scale(2) applied to (1,1) = (") << p.x << ", " << p.y << ")";
}

void (*const sections[])(String&) = {doubles, rationals, integers, colours, geometry};

int primDemo(const snvtool::Args&)
{
  for (auto section : sections)
    section(prim::console);
  prim::console++;
  return 0;
}
} // namespace

SNVTOOL_COMMAND("prim-demo", "- print figures of the prim library (numbers, rationals, math)", primDemo);
