/*
 * Defines plain value types for colours and the constants built from them. XYZ is the hub of the
 * conversions: RGB, AdobeRGB and xyY each convert directly to and from it, and a conversion
 * between two of those takes both steps. Color extends RGB with an alpha and reaches the other
 * models through its base. Conversions between models must be spelled out and are computed at run
 * time, whereas the constructors from channel values are constexpr, which is what lets the named
 * colours be compile-time constants.
 */
#pragma once
// Colours of the drawing layer: lumo::Color (red, green, blue, alpha as 32-bit
// floats in 0 to 1, default opaque black), three-channel colour-model records
// with linear conversions between sRGB primaries, Adobe RGB (1998), CIE XYZ
// and xyY, the named colours of CSS (the SVG 1.1 keywords) and paper sizes.
//
// The conversions apply no transfer curve and clamp nothing: out-of-gamut
// colours come out with channels below 0 or above 1. All arithmetic is in
// 32-bit floats.
#include "primitives/Planar.h"

namespace lumo
{
// Declared ahead because the constructors of RGB take these by reference before their definitions;
// a reference parameter needs no complete type.
struct AdobeRGB;
struct XYZ;
struct xyY;

// Red, green and blue in the sRGB primaries (D65 white), taken as linear.
struct RGB
{
  // Starts as black. Nothing keeps the values within 0 to 1, here or in the conversions.
  float red = 0, green = 0, blue = 0;

  constexpr RGB() = default;
  // In red(red) the outer name is the member and the inner one the parameter.
  constexpr RGB(float red, float green, float blue) : red(red), green(green), blue(blue) {}
  // Applies the matrix directly, while the two constructors below first convert their argument to
  // XYZ.
  explicit RGB(const XYZ& c);
  explicit RGB(const AdobeRGB& c);
  explicit RGB(const xyY& c);
};

// Because it derives from RGB, a Color can be passed wherever a const RGB& is taken, including the
// constructors of XYZ, AdobeRGB and xyY. The alpha is lost on that way and must be carried over by
// the caller if it matters.
struct Color : RGB
{
  // 1 is opaque, 0 fully transparent. A constructor that does not name alpha leaves it at 1.
  float alpha = 1;

  constexpr Color() = default; // opaque black
  // Takes the four values as they are, without scaling or clamping.
  constexpr Color(float red, float green, float blue, float alpha) : RGB(red, green, blue), alpha(alpha) {}
  // Channels 0 to 255, opaque.
  constexpr Color(int red, int green, int blue)
      : RGB(static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f, static_cast<float>(blue) / 255.0f)
  {
  }
  // Three fractional channels would silently become integers 0 to 255:
  // give an alpha, or an RGB.
  Color(float, float, float) = delete;
  // Catches literals without an f suffix: Color(0.5, 0.5, 0.5) matches this overload exactly and
  // fails to compile. A mix such as Color(1, 0.5f, 0) is ambiguous and fails too.
  Color(double, double, double) = delete;
  // Left implicit, unlike the constructors below, since the channels keep their numbers. The
  // result is opaque; copying a Color uses the copy constructor instead and keeps its alpha.
  constexpr Color(const RGB& c) : RGB(c) {}
  // This and the next two convert through the matching RGB constructor, so their channels can lie
  // outside 0 to 1.
  explicit Color(const XYZ& c);
  explicit Color(const AdobeRGB& c);
  explicit Color(const xyY& c);

  // Sets the three colour channels; alpha keeps its value.
  void SetRGB(float r, float g, float b)
  {
    red = r;
    green = g;
    blue = b;
  }
};

// Red, green and blue in the Adobe RGB (1998) primaries.
struct AdobeRGB
{
  // The same numbers mean another colour than in RGB. Pure red here (1, 0, 0) has X = 0.57667, Y =
  // 0.29734, Z = 0.02703, which becomes an RGB red of about 1.40.
  float red = 0, green = 0, blue = 0;

  constexpr AdobeRGB() = default;
  constexpr AdobeRGB(float red, float green, float blue) : red(red), green(green), blue(blue) {}
  explicit AdobeRGB(const XYZ& c);
  // Goes through XYZ. Being explicit, it keeps RGB channels from being reinterpreted as Adobe RGB
  // ones unnoticed.
  explicit AdobeRGB(const RGB& c);
  explicit AdobeRGB(const xyY& c);
};

// CIE 1931 tristimulus values.
struct XYZ
{
  // Y carries the luminance. RGB white (1, 1, 1) gives about X = 0.9505, Y = 1, Z = 1.089, so X
  // and Z are not bounded by 1.
  float X = 0, Y = 0, Z = 0;

  constexpr XYZ() = default;
  constexpr XYZ(float X, float Y, float Z) : X(X), Y(Y), Z(Z) {}
  explicit XYZ(const RGB& c);
  explicit XYZ(const AdobeRGB& c);
  // Rebuilds X and Z by scaling with Y / y: x = 0.25, y = 0.5, Y = 1 gives X and Z of nearly 0.5
  // each.
  explicit XYZ(const xyY& c);
};

// Chromaticity x, y and luminance Y.
struct xyY
{
  // y and Y differ only in case but are separate values: y is a share of the sum X + Y + Z, Y the
  // luminance itself. RGB white comes out near x = 0.3127, y = 0.3290, Y = 1.
  float x = 0, y = 0, Y = 0;

  constexpr xyY() = default;
  constexpr xyY(float x, float y, float Y) : x(x), y(y), Y(Y) {}
  // Black has no chromaticity of its own and comes out with x and y of 0.
  explicit xyY(const XYZ& c);
  explicit xyY(const RGB& c);
  explicit xyY(const AdobeRGB& c);
};

// The 147 colour keywords of CSS, and a transparent colour.
namespace Colors
{
// Three integers select the 0 to 255 constructor, so 240 is stored as 240 / 255, about 0.941, with
// alpha 1. As inline variables the constants are one object each across the whole program.
inline constexpr Color aliceblue{240, 248, 255};
inline constexpr Color antiquewhite{250, 235, 215};
inline constexpr Color aqua{0, 255, 255};
inline constexpr Color aquamarine{127, 255, 212};
inline constexpr Color azure{240, 255, 255};
inline constexpr Color beige{245, 245, 220};
inline constexpr Color bisque{255, 228, 196};
inline constexpr Color black{0, 0, 0};
inline constexpr Color blanchedalmond{255, 235, 205};
inline constexpr Color blue{0, 0, 255};
inline constexpr Color blueviolet{138, 43, 226};
inline constexpr Color brown{165, 42, 42};
inline constexpr Color burlywood{222, 184, 135};
inline constexpr Color cadetblue{95, 158, 160};
inline constexpr Color chartreuse{127, 255, 0};
inline constexpr Color chocolate{210, 105, 30};
inline constexpr Color coral{255, 127, 80};
inline constexpr Color cornflowerblue{100, 149, 237};
inline constexpr Color cornsilk{255, 248, 220};
inline constexpr Color crimson{220, 20, 60};
// Equal to aqua; a lookup from value back to name cannot tell the two apart.
inline constexpr Color cyan{0, 255, 255};
inline constexpr Color darkblue{0, 0, 139};
inline constexpr Color darkcyan{0, 139, 139};
inline constexpr Color darkgoldenrod{184, 134, 11};
// Lighter than gray, which is 128, in spite of its name; the keywords are defined that way.
inline constexpr Color darkgray{169, 169, 169};
inline constexpr Color darkgreen{0, 100, 0};
inline constexpr Color darkgrey{169, 169, 169};
inline constexpr Color darkkhaki{189, 183, 107};
inline constexpr Color darkmagenta{139, 0, 139};
inline constexpr Color darkolivegreen{85, 107, 47};
inline constexpr Color darkorange{255, 140, 0};
inline constexpr Color darkorchid{153, 50, 204};
inline constexpr Color darkred{139, 0, 0};
inline constexpr Color darksalmon{233, 150, 122};
inline constexpr Color darkseagreen{143, 188, 143};
inline constexpr Color darkslateblue{72, 61, 139};
inline constexpr Color darkslategray{47, 79, 79};
inline constexpr Color darkslategrey{47, 79, 79};
inline constexpr Color darkturquoise{0, 206, 209};
inline constexpr Color darkviolet{148, 0, 211};
inline constexpr Color deeppink{255, 20, 147};
inline constexpr Color deepskyblue{0, 191, 255};
inline constexpr Color dimgray{105, 105, 105};
inline constexpr Color dimgrey{105, 105, 105};
inline constexpr Color dodgerblue{30, 144, 255};
inline constexpr Color firebrick{178, 34, 34};
inline constexpr Color floralwhite{255, 250, 240};
inline constexpr Color forestgreen{34, 139, 34};
// Equal to magenta.
inline constexpr Color fuchsia{255, 0, 255};
inline constexpr Color gainsboro{220, 220, 220};
inline constexpr Color ghostwhite{248, 248, 255};
inline constexpr Color gold{255, 215, 0};
inline constexpr Color goldenrod{218, 165, 32};
inline constexpr Color gray{128, 128, 128};
inline constexpr Color grey{128, 128, 128};
// Half-strength green; the full channel, 255, is called lime.
inline constexpr Color green{0, 128, 0};
inline constexpr Color greenyellow{173, 255, 47};
inline constexpr Color honeydew{240, 255, 240};
inline constexpr Color hotpink{255, 105, 180};
inline constexpr Color indianred{205, 92, 92};
inline constexpr Color indigo{75, 0, 130};
inline constexpr Color ivory{255, 255, 240};
inline constexpr Color khaki{240, 230, 140};
inline constexpr Color lavender{230, 230, 250};
inline constexpr Color lavenderblush{255, 240, 245};
inline constexpr Color lawngreen{124, 252, 0};
inline constexpr Color lemonchiffon{255, 250, 205};
inline constexpr Color lightblue{173, 216, 230};
inline constexpr Color lightcoral{240, 128, 128};
inline constexpr Color lightcyan{224, 255, 255};
inline constexpr Color lightgoldenrodyellow{250, 250, 210};
inline constexpr Color lightgray{211, 211, 211};
inline constexpr Color lightgreen{144, 238, 144};
inline constexpr Color lightgrey{211, 211, 211};
inline constexpr Color lightpink{255, 182, 193};
inline constexpr Color lightsalmon{255, 160, 122};
inline constexpr Color lightseagreen{32, 178, 170};
inline constexpr Color lightskyblue{135, 206, 250};
inline constexpr Color lightslategray{119, 136, 153};
inline constexpr Color lightslategrey{119, 136, 153};
inline constexpr Color lightsteelblue{176, 196, 222};
inline constexpr Color lightyellow{255, 255, 224};
inline constexpr Color lime{0, 255, 0};
inline constexpr Color limegreen{50, 205, 50};
inline constexpr Color linen{250, 240, 230};
inline constexpr Color magenta{255, 0, 255};
inline constexpr Color maroon{128, 0, 0};
inline constexpr Color mediumaquamarine{102, 205, 170};
inline constexpr Color mediumblue{0, 0, 205};
inline constexpr Color mediumorchid{186, 85, 211};
inline constexpr Color mediumpurple{147, 112, 219};
inline constexpr Color mediumseagreen{60, 179, 113};
inline constexpr Color mediumslateblue{123, 104, 238};
inline constexpr Color mediumspringgreen{0, 250, 154};
inline constexpr Color mediumturquoise{72, 209, 204};
inline constexpr Color mediumvioletred{199, 21, 133};
inline constexpr Color midnightblue{25, 25, 112};
inline constexpr Color mintcream{245, 255, 250};
inline constexpr Color mistyrose{255, 228, 225};
inline constexpr Color moccasin{255, 228, 181};
inline constexpr Color navajowhite{255, 222, 173};
inline constexpr Color navy{0, 0, 128};
inline constexpr Color oldlace{253, 245, 230};
inline constexpr Color olive{128, 128, 0};
inline constexpr Color olivedrab{107, 142, 35};
inline constexpr Color orange{255, 165, 0};
inline constexpr Color orangered{255, 69, 0};
inline constexpr Color orchid{218, 112, 214};
inline constexpr Color palegoldenrod{238, 232, 170};
inline constexpr Color palegreen{152, 251, 152};
inline constexpr Color paleturquoise{175, 238, 238};
inline constexpr Color palevioletred{219, 112, 147};
inline constexpr Color papayawhip{255, 239, 213};
inline constexpr Color peachpuff{255, 218, 185};
inline constexpr Color peru{205, 133, 63};
inline constexpr Color pink{255, 192, 203};
inline constexpr Color plum{221, 160, 221};
inline constexpr Color powderblue{176, 224, 230};
inline constexpr Color purple{128, 0, 128};
// Inside Color and the other records with a red member, the plain name means the channel, so this
// constant needs its Colors prefix there.
inline constexpr Color red{255, 0, 0};
inline constexpr Color rosybrown{188, 143, 143};
inline constexpr Color royalblue{65, 105, 225};
inline constexpr Color saddlebrown{139, 69, 19};
inline constexpr Color salmon{250, 128, 114};
inline constexpr Color sandybrown{244, 164, 96};
inline constexpr Color seagreen{46, 139, 87};
inline constexpr Color seashell{255, 245, 238};
inline constexpr Color sienna{160, 82, 45};
inline constexpr Color silver{192, 192, 192};
inline constexpr Color skyblue{135, 206, 235};
inline constexpr Color slateblue{106, 90, 205};
inline constexpr Color slategray{112, 128, 144};
inline constexpr Color slategrey{112, 128, 144};
inline constexpr Color snow{255, 250, 250};
inline constexpr Color springgreen{0, 255, 127};
inline constexpr Color steelblue{70, 130, 180};
// A using-directive for Colors can make a plain tan ambiguous with the maths function of that
// name.
inline constexpr Color tan{210, 180, 140};
inline constexpr Color teal{0, 128, 128};
inline constexpr Color thistle{216, 191, 216};
inline constexpr Color tomato{255, 99, 71};
inline constexpr Color turquoise{64, 224, 208};
inline constexpr Color violet{238, 130, 238};
inline constexpr Color wheat{245, 222, 179};
inline constexpr Color white{255, 255, 255};
inline constexpr Color whitesmoke{245, 245, 245};
inline constexpr Color yellow{255, 255, 0};
inline constexpr Color yellowgreen{154, 205, 50};
// Four floats select the constructor with alpha. It is the one constant here that is not opaque,
// and its colour channels are black, which shows if only the alpha is raised.
inline constexpr Color transparent{0.0f, 0.0f, 0.0f, 0.0f};
} // namespace Colors

// Paper sizes (width, height), portrait: Letter, Legal and Tabloid in inches,
// the ISO A, B and C series in millimetres (an inch is 25.4 millimetres).
namespace Paper
{
// The type does not record the unit, so inch sizes must be scaled before use beside the ISO ones:
// Letter is 215.9 by 279.4 millimetres.
inline constexpr prim::planar::Vector Letter{8.5, 11};
inline constexpr prim::planar::Vector Legal{8.5, 14};
inline constexpr prim::planar::Vector Tabloid{11, 17};
// Each following size takes half the longer side, rounded down, as its width and the previous
// width as its height: 1189 / 2 gives 594, so A1 is 594 by 841. The B and C series step down the
// same way.
inline constexpr prim::planar::Vector A0{841, 1189};
inline constexpr prim::planar::Vector A1{594, 841};
inline constexpr prim::planar::Vector A2{420, 594};
inline constexpr prim::planar::Vector A3{297, 420};
inline constexpr prim::planar::Vector A4{210, 297};
inline constexpr prim::planar::Vector A5{148, 210};
inline constexpr prim::planar::Vector A6{105, 148};
inline constexpr prim::planar::Vector A7{74, 105};
inline constexpr prim::planar::Vector A8{52, 74};
inline constexpr prim::planar::Vector A9{37, 52};
inline constexpr prim::planar::Vector A10{26, 37};
// The B series starts from a width of one metre, so a B sheet is larger than the A sheet of the
// same number.
inline constexpr prim::planar::Vector B0{1000, 1414};
inline constexpr prim::planar::Vector B1{707, 1000};
inline constexpr prim::planar::Vector B2{500, 707};
inline constexpr prim::planar::Vector B3{353, 500};
inline constexpr prim::planar::Vector B4{250, 353};
inline constexpr prim::planar::Vector B5{176, 250};
inline constexpr prim::planar::Vector B6{125, 176};
inline constexpr prim::planar::Vector B7{88, 125};
inline constexpr prim::planar::Vector B8{62, 88};
inline constexpr prim::planar::Vector B9{44, 62};
inline constexpr prim::planar::Vector B10{31, 44};
// A C size lies between the A and B sizes of its number: C4, 229 by 324, takes a flat A4 sheet of
// 210 by 297.
inline constexpr prim::planar::Vector C0{917, 1297};
inline constexpr prim::planar::Vector C1{648, 917};
inline constexpr prim::planar::Vector C2{458, 648};
inline constexpr prim::planar::Vector C3{324, 458};
inline constexpr prim::planar::Vector C4{229, 324};
inline constexpr prim::planar::Vector C5{162, 229};
inline constexpr prim::planar::Vector C6{114, 162};
inline constexpr prim::planar::Vector C7{81, 114};
inline constexpr prim::planar::Vector C8{57, 81};
inline constexpr prim::planar::Vector C9{40, 57};
inline constexpr prim::planar::Vector C10{28, 40};
} // namespace Paper
} // namespace lumo
