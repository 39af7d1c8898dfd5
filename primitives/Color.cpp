#include "primitives/Color.h"

namespace lumo
{
// Adobe RGB (1998) to XYZ (D65), and back.
XYZ::XYZ(const AdobeRGB& c)
    : X(0.57667f * c.red + 0.18556f * c.green + 0.18823f * c.blue),
      Y(0.29734f * c.red + 0.62736f * c.green + 0.07529f * c.blue),
      Z(0.02703f * c.red + 0.07069f * c.green + 0.99134f * c.blue)
{
}

AdobeRGB::AdobeRGB(const XYZ& c)
    : red(2.04159f * c.X - 0.56501f * c.Y - 0.34473f * c.Z),
      green(-0.96924f * c.X + 1.87597f * c.Y + 0.04156f * c.Z),
      blue(0.01344f * c.X - 0.11836f * c.Y + 1.01517f * c.Z)
{
}

// sRGB primaries to XYZ (D65), and back.
XYZ::XYZ(const RGB& c)
    : X(0.4124f * c.red + 0.3576f * c.green + 0.1805f * c.blue),
      Y(0.2126f * c.red + 0.7152f * c.green + 0.0722f * c.blue),
      Z(0.0193f * c.red + 0.1192f * c.green + 0.9505f * c.blue)
{
}

RGB::RGB(const XYZ& c)
    : red(3.2406f * c.X - 1.5372f * c.Y - 0.4986f * c.Z),
      green(-0.9689f * c.X + 1.8758f * c.Y + 0.0415f * c.Z),
      blue(0.0557f * c.X - 0.2040f * c.Y + 1.0570f * c.Z)
{
}

// The small addends keep black and a zero y away from a division by zero.
xyY::xyY(const XYZ& c) : Y(c.Y)
{
  const float s = c.X + c.Y + c.Z + 0.000001f;
  x = c.X / s;
  y = c.Y / s;
}

XYZ::XYZ(const xyY& c) : Y(c.Y)
{
  const float d = c.y + 0.000001f;
  X = c.Y * c.x / d;
  Z = c.Y * (1.0f - c.x - c.y) / d;
}

RGB::RGB(const AdobeRGB& c) : RGB(XYZ(c)) {}
RGB::RGB(const xyY& c) : RGB(XYZ(c)) {}
AdobeRGB::AdobeRGB(const RGB& c) : AdobeRGB(XYZ(c)) {}
AdobeRGB::AdobeRGB(const xyY& c) : AdobeRGB(XYZ(c)) {}
xyY::xyY(const RGB& c) : xyY(XYZ(c)) {}
xyY::xyY(const AdobeRGB& c) : xyY(XYZ(c)) {}
Color::Color(const XYZ& c) : RGB(c) {}
Color::Color(const AdobeRGB& c) : RGB(c) {}
Color::Color(const xyY& c) : RGB(c) {}
} // namespace lumo
