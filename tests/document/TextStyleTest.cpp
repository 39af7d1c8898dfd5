/*
 * Exercises a TextStyle's defaults, its trip through Archive and the choice labels built from its
 * bulletStyle. The archive tests save a root into memory and load those bytes into a style, where
 * the root is either a real TextStyle or a Writer whose lambda picks the keys, number types and
 * values. Most of them load into a style that already differs from the defaults in every field, so
 * a field that was kept, overwritten or reset can be told apart afterwards.
 */
#include "document/ChoiceLabel.h"
#include "document/TextStyle.h"
#include "graph/Archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
void expectColour(const lumo::Color& c, float r, float g, float b, float a, const char* what)
{
  EXPECT_EQ(c.red, r) << what;
  EXPECT_EQ(c.green, g) << what;
  EXPECT_EQ(c.blue, b) << what;
  EXPECT_EQ(c.alpha, a) << what;
}

void expectDefaults(const TextStyle& s)
{
  EXPECT_EQ(s.fontStyle, 0);
  EXPECT_EQ(s.size, 12.0);
  EXPECT_EQ(s.justification, 0);
  EXPECT_EQ(s.width, 0.0);
  EXPECT_EQ(s.border, 0.02);
  EXPECT_EQ(s.margin, 0.04);
  expectColour(s.textColor, 0, 0, 0, 1, "text");
  expectColour(s.borderColor, 0, 0, 0, 0, "frame");
  expectColour(s.backgroundColor, 1, 1, 1, 0, "background");
  EXPECT_EQ(s.bulletStyle, 0);
}

TextStyle changedStyle()
{
  TextStyle s;
  s.fontStyle = 3;
  s.size = 18.5;
  s.justification = 2;
  s.width = 3.25;
  s.border = 0.1;
  s.margin = 0.2;
  s.textColor = lumo::Color(0.25f, 0.5f, 0.75f, 1.0f);
  s.borderColor = lumo::Color(1.0f, 0.0f, 0.0f, 0.5f);
  s.backgroundColor = lumo::Color(0.0f, 1.0f, 0.0f, 0.25f);
  s.bulletStyle = 0x23;
  return s;
}

template <class T>
juce::MemoryBlock save(T& root)
{
  juce::MemoryOutputStream out;
  {
    // The archive is destroyed at the end of this scope, before the bytes are taken, so whatever
    // it still writes on destruction is in the block as well.
    Archive archive(out);
    EXPECT_TRUE(archive.Save(root));
  }
  return out.getMemoryBlock();
}

bool load(const juce::MemoryBlock& bytes, TextStyle& style)
{
  // With false the stream refers to the caller's bytes without copying them. A temporary from
  // save() is fine here, since it lives until the whole call to load has ended.
  juce::MemoryInputStream in(bytes, false);
  Archive archive(in);
  return archive.Load(style);
}

// A root that writes the fields a test gives it, as a damaged or older
// writer would.
struct Writer
{
  std::function<void(Archive&)> write;
  void serialize(Archive& archive) { write(archive); }
};

// A nested entry for use inside a Writer's lambda. T is not used in the body; it only makes each
// instantiation a type of its own.
template <class T>
struct Value
{
  static constexpr bool ArchiveUntracked = true;
  std::function<void(Archive&)> write;
  void serialize(Archive& archive) { write(archive); }
};

// The loaded style starts as changedStyle() unless a test passes another, so a key the lambda
// leaves out shows up as an untouched non-default value, such as size 18.5.
TextStyle read(std::function<void(Archive&)> write, TextStyle style = changedStyle())
{
  Writer root{std::move(write)};
  EXPECT_TRUE(load(save(root), style));
  return style;
}
} // namespace

TEST(TextStyle, DefaultsAndInset)
{
  expectDefaults(TextStyle());
  expectDefaults(makeDefaultTextStyle());
  // 0.02 and 0.04 have no exact binary form, so their sum is compared with a small tolerance; 0.5
  // + 0.25 below is exact.
  EXPECT_DOUBLE_EQ(TextStyle().getInset(), 0.06);
  TextStyle wide;
  wide.border = 0.5;
  wide.margin = 0.25;
  EXPECT_EQ(wide.getInset(), 0.75);
}

TEST(TextStyle, ReadsBackWhatItWrites)
{
  TextStyle changed = changedStyle();
  TextStyle back;
  ASSERT_TRUE(load(save(changed), back));
  EXPECT_EQ(back.fontStyle, 3);
  EXPECT_EQ(back.size, 18.5);
  EXPECT_EQ(back.justification, 2);
  EXPECT_EQ(back.width, 3.25);
  EXPECT_EQ(back.border, 0.1);
  EXPECT_EQ(back.margin, 0.2);
  expectColour(back.textColor, 0.25f, 0.5f, 0.75f, 1, "text");
  expectColour(back.borderColor, 1, 0, 0, 0.5f, "frame");
  expectColour(back.backgroundColor, 0, 1, 0, 0.25f, "background");
  EXPECT_EQ(back.bulletStyle, 0x23);

  // The defaults overwrite every changed field.
  TextStyle defaults;
  // Starting from changed values shows that defaults are really written: a writer that skipped
  // them would leave size at 18.5, because missing keys keep their fields.
  TextStyle into = changedStyle();
  ASSERT_TRUE(load(save(defaults), into));
  expectDefaults(into);
}

TEST(TextStyle, MissingKeysKeepTheirFields)
{
  TextStyle onlySize = read([](Archive& a) {
    double size = 18.0;
    a.Field("TextSize", size);
  }, TextStyle());
  EXPECT_EQ(onlySize.size, 18.0);
  // Putting back the one field that was read lets expectDefaults check that all the others stayed
  // as they were.
  onlySize.size = 12.0;
  expectDefaults(onlySize);

  // A colour entry without "A" is opaque; without "G" that channel is 0.
  TextStyle colours = read([](Archive& a) {
    // The background starts with green 1 and alpha 0.25, yet ends with 0 and 1. Inside a colour
    // entry that is present, a missing channel gets a fixed value and does not keep the old one.
    Value<lumo::Color> colour{[](Archive& c) {
      float r = 0.5f, b = 0.25f;
      c.Field("R", r);
      c.Field("B", b);
    }};
    a.Field("BackgroundColor", colour);
  });
  expectColour(colours.backgroundColor, 0.5f, 0, 0.25f, 1, "background without G and A");
  expectColour(colours.textColor, 0.25f, 0.5f, 0.75f, 1, "text colour untouched");

  // A "TextStyle" value entry without its child keeps the key.
  TextStyle noKey = read([](Archive& a) {
    Value<int> value{[](Archive&) {}};
    a.Field("TextStyle", value);
  });
  EXPECT_EQ(noKey.fontStyle, 3);
  // Numbers of another width or kind are converted.
  TextStyle converted = read([](Archive& a) {
    float size = 9.5f;
    prim::int32 justification = 1;
    // The fraction is cut off, not rounded: 17.9 reads as 17.
    double bullet = 17.9;
    a.Field("TextSize", size);
    a.Field("TextJustification", justification);
    a.Field("BulletStyle", bullet);
  });
  EXPECT_EQ(converted.size, 9.5);
  EXPECT_EQ(converted.justification, 1);
  EXPECT_EQ(converted.bulletStyle, 17);
}

TEST(TextStyle, NumbersThatAreNotFiniteReadAsMissing)
{
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  TextStyle s = read([=](Archive& a) {
    double size = nan, width = inf, border = -inf, margin = nan;
    a.Field("TextSize", size);
    a.Field("TextBoxWidth", width);
    a.Field("TextBoxBorder", border);
    a.Field("TextBoxMargin", margin);
    Value<lumo::Color> colour{[](Archive& c) {
      // NaN red becomes 0, not the earlier 0.25, and infinite alpha becomes 1, just as if the
      // channels were absent. 1e30 is finite, so it stays and is not clamped to 1.
      float r = std::numeric_limits<float>::quiet_NaN(), g = 1e30f, a = std::numeric_limits<float>::infinity();
      c.Field("R", r);
      c.Field("G", g);
      c.Field("A", a);
    }};
    a.Field("TextColor", colour);
  });
  EXPECT_EQ(s.size, 18.5);
  EXPECT_EQ(s.width, 3.25);
  EXPECT_EQ(s.border, 0.1);
  EXPECT_EQ(s.margin, 0.2);
  expectColour(s.textColor, 0, 1e30f, 0, 1, "text colour with NaN red and infinite alpha");

  // Finite values stay as stored, however odd.
  TextStyle odd = read([](Archive& a) {
    double size = -5, width = 1e300;
    prim::int64 justification = 7;
    a.Field("TextSize", size);
    a.Field("TextBoxWidth", width);
    a.Field("TextJustification", justification);
  });
  EXPECT_EQ(odd.size, -5);
  EXPECT_EQ(odd.width, 1e300);
  EXPECT_EQ(odd.justification, 7);
}

TEST(ChoiceLabel, KindAndPunctuation)
{
  struct Case
  {
    prim::int32 style, n;
    // The low hex digit picks the kind (1 and 2 number, 3 small letter, 4 capital) and the next
    // one the punctuation (1 "3.", 2 "b)", 3 "(A)"). Higher bits are ignored, so 0x111 acts as
    // 0x11. An unknown kind gives an empty label even with parentheses set, while unknown
    // punctuation just adds nothing.
    const char* label;
  } cases[] = {
      {0x11, 3, "3."},     {0x23, 2, "b)"},  {0x34, 1, "(A)"}, {0x02, 10, "10"}, {0x01, 7, "7"},
      {0x14, 26, "Z."},    {0x03, 27, "{"},  {0x03, 31, "\x7f"}, {0x111, 3, "3."}, {0x41, 5, "5"},
      {0xF3, 1, "a"},      {0x30, 1, ""},    {0x30, 99, ""},   {0x15, 1, ""},    {0x0F, 1, ""},
      {0x00, 1, ""},
      // Letters whose code would leave printable ASCII give the number.
      {0x03, 32, "32"},    {0x03, 40, "40"}, {0x14, 64, "64."}, {0x34, 63, "(\x7f)"}, {0x23, -70, "-70)"},
      {0x04, -32, " "},    {0x04, -33, "-33"}, {0x03, 0x7fffffff, "2147483647"},
  };
  for (const Case& c : cases)
  {
    TextStyle style;
    style.bulletStyle = c.style;
    EXPECT_EQ(makeChoiceLabel(style, c.n).juceString(), juce::String(c.label))
        << "style 0x" << std::hex << c.style << std::dec << " n " << c.n;
  }
}
