#include "document/Flow.h"
#include "document/Page.h"
#include "document/TextBox.h"
#include "graph/Archive.h"
#include "graph/QvmContainer.h"
#include "tests/document/DocumentFixture.h"
#include "tests/graph/ArchiveTestUtil.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using prim::planar::Vector;

// Records each draw with its fill colour, the path's bounds and the
// transform in force (the paths drawn are gone when painting ends).
class DrawLog : public lumo::Painter
{
public:
  struct Drawn
  {
    lumo::Color fill;
    prim::planar::Box bounds;
    prim::planar::Affine transform;
  };
  void Paint(lumo::Portfolio&, lumo::Painter::Properties*) override {}
  void Draw(const lumo::Path& path, const prim::planar::Affine& affine) override
  {
    Transform(affine);
    drawn.push_back({state.fillColor, path.Bounds(), GetTransform()});
    Revert(1);
  }
  using lumo::Painter::Draw;
  std::vector<Drawn> drawn;
};

// Hand-made typefaces: at 72 points one em is one inch. The regular face
// (key 0) is 1 inch high and has the letters below, each half an inch wide;
// the bold face (key 2) is 1.5 inches high and has only "i".
class TextBoxTest : public DocumentTest
{
protected:
  TextBoxTest()
  {
    lumo::Typeface* regular = globals.typefaces.add(0);
    regular->height = 1.0;
    for (int code : {'a', 'b', 'x', 'A', 'H', 'i', ' '})
      add(*regular, code);
    lumo::Typeface* bold = globals.typefaces.add(2);
    bold->height = 1.5;
    add(*bold, 'i');
  }

  static void add(lumo::Typeface& face, int code)
  {
    auto* glyph = new lumo::Glyph;
    glyph->codePoint = code;
    glyph->advance = 0.5;
    glyph->AddBox(prim::planar::Box(0, 0, 0.5, 0.5), true);
    face.glyphs.Add() = glyph;
    face.sorted = false;
  }

  static TextStyle style72()
  {
    TextStyle style = makeDefaultTextStyle();
    style.size = 72;
    return style;
  }

  Document& document = makeDocument();
};

template <class T>
juce::MemoryBlock save(T& root)
{
  juce::MemoryOutputStream out;
  {
    Archive archive(out);
    EXPECT_TRUE(archive.Save(root));
  }
  return out.getMemoryBlock();
}

bool load(const juce::MemoryBlock& bytes, TextBox& box)
{
  juce::MemoryInputStream in(bytes, false);
  Archive archive(in);
  return archive.Load(box);
}

// Each entry of an archive's object table with its length prefix.
std::vector<std::vector<std::uint8_t>> entries(const juce::MemoryBlock& bytes)
{
  juce::MemoryInputStream in(bytes, false);
  graph::qvm::Body body;
  std::string error;
  EXPECT_TRUE(graph::qvm::Read(in, body, error)) << error;
  std::vector<std::vector<std::uint8_t>> result;
  for (std::size_t i = 0; i < body.NumEntries(); ++i)
  {
    const ArchiveCursor entry = body.Entry(i);
    std::vector<std::uint8_t> bytesOf;
    for (std::size_t n = entry.Remaining(); n > 0; n >>= 7)
      bytesOf.push_back(std::uint8_t((n & 0x7F) | (n >= 0x80 ? 0x80 : 0)));
    if (bytesOf.empty())
      bytesOf.push_back(0);
    bytesOf.insert(bytesOf.end(), entry.pos, entry.pos + entry.Remaining());
    result.push_back(bytesOf);
  }
  return result;
}

std::vector<std::uint8_t> hex(std::initializer_list<int> values)
{
  return std::vector<std::uint8_t>(values.begin(), values.end());
}

std::vector<std::uint8_t> text(const char* s)
{
  return std::vector<std::uint8_t>(s, s + std::strlen(s) + 1); // with its zero
}

std::vector<std::uint8_t> join(std::initializer_list<std::vector<std::uint8_t>> parts)
{
  std::vector<std::uint8_t> all;
  for (const auto& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

bool contains(const std::vector<std::uint8_t>& haystack, const std::vector<std::uint8_t>& needle)
{
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// Roots and entries written the way a test says: damaged files and older
// writers.
struct Fields
{
  std::function<void(Archive&)> write;
  void serialize(Archive& archive) { write(archive); }
};
struct ValueFields
{
  static constexpr bool ArchiveUntracked = true;
  std::function<void(Archive&)> write;
  void serialize(Archive& archive) { write(archive); }
};

// A character entry with the given code and point size (no size for NaN
// in missingSize), style key unless missing.
Fields character(double code, bool withStyle = true, bool withSize = true, double size = 12.0)
{
  return Fields{[=](Archive& a) {
    double c = code;
    a.Field("Code", c);
    if (withStyle)
    {
      ValueFields key{[](Archive& v) {
        prim::int32 k = 2;
        v.Field("", k);
      }};
      a.Field("Style", key);
    }
    if (withSize)
    {
      double s = size;
      a.Field("PtSize", s);
    }
  }};
}

// "AttrText" with the count and one element per entry given (null: an
// empty element).
void attrText(Archive& a, std::uint64_t count, std::initializer_list<Fields*> elements)
{
  ArchiveNode node = a.AppendField("AttrText");
  node.AppendVarint(count);
  for (Fields* element : elements)
  {
    ArchiveNode child = node.AddUnnamedChild();
    if (element != nullptr)
      a.WriteReferenceNode(child, element);
  }
}

std::vector<prim::int32> codes(const TextBox& box)
{
  std::vector<prim::int32> result;
  for (const TextCharacter& c : box.characters)
    result.push_back(c.code);
  return result;
}
} // namespace

TEST_F(TextBoxTest, ConstructionAndQueries)
{
  TextStyle style = style72();
  style.fontStyle = 2;
  style.textColor = lumo::Color(1.0f, 0.0f, 0.0f, 1.0f);
  TextBox box(document, "Hi\n", style);
  ASSERT_EQ(box.characters.n(), 3);
  for (const TextCharacter& c : box.characters)
  {
    EXPECT_EQ(c.style, 2);
    EXPECT_EQ(c.size, 72);
    EXPECT_EQ(c.colour.red, 1.0f);
  }
  EXPECT_EQ(box.getPlainText(), "Hi\n");
  EXPECT_EQ(box.getStyleKey(), 2);
  EXPECT_EQ(box.getPointSize(), 72);
  EXPECT_EQ(box.getTextColour().red, 1.0f);
  EXPECT_EQ(box.layout.lineHeight, 1.5);
  EXPECT_EQ(box.layout.tabStop, 0.5);
  EXPECT_EQ(box.cursor, 0);
  EXPECT_EQ(box.styleSource, -1);
  EXPECT_FALSE(box.hasSelection());
  EXPECT_TRUE(box.isMouseSensitive);
  EXPECT_FALSE(box.isStudentEditable());

  // Students edit only the boxes marked for them; teachers every box.
  EXPECT_TRUE(box.isEditable());
  DocumentTestAccess::setStudentRole(document, true);
  EXPECT_FALSE(box.isEditable());
  box.studentCanEdit = true;
  EXPECT_TRUE(box.isEditable());
  box.selection = {0, 0};
  EXPECT_TRUE(box.hasSelection());
}

TEST_F(TextBoxTest, PlainTextReplacesCodesThatAreNoCharacters)
{
  TextBox box(document, "ab", makeDefaultTextStyle());
  for (prim::int32 code : {0, 0xD800, 0xDFFF, 0x110000, -1, 0x1F600, 0xE9})
  {
    TextCharacter& c = box.characters.Add();
    c = TextCharacter();
    c.code = code;
  }
  EXPECT_EQ(box.getPlainText(), juce::String(juce::CharPointer_UTF8("ab\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"
                                                                    "\xef\xbf\xbd\xf0\x9f\x98\x80\xc3\xa9")));
  EXPECT_EQ(box.characters[2].code, 0); // the stored code stays
}

TEST_F(TextBoxTest, TakesTheWidthTheLineOffers)
{
  struct Case
  {
    double line, styleWidth, expected;
    double lines = 1; // "ab" is a little wider than a box of 1.0625 inches holds
  } cases[] = {
      {5, 0, 5}, {5, 3, 3}, {1.0625, 0, 1.0625, 2}, {1.0, 3, 6.5}, {0.5, 0, 6.5}, {0, 2, 6.5},
      // Stored widths no editor writes: wider than the page's content area
      // (the text ran past the margin and off the paper), and below zero.
      {5, 9, 6.5}, {5, -1, 5},
  };
  for (const Case& c : cases)
  {
    TextStyle style = style72();
    style.width = c.styleWidth;
    TextBox box(document, "ab", style);
    box.makeRegions({c.line, 0.5}, {6.5, 9});
    ASSERT_EQ(box.regions.size(), 1);
    ASSERT_EQ(box.regions[0], box.region);
    EXPECT_EQ(box.size.x, c.expected) << c.line << " " << c.styleWidth;
    EXPECT_DOUBLE_EQ(box.textSize.x, c.expected - 0.12);
    EXPECT_EQ(box.textSize.y, c.lines);
    EXPECT_DOUBLE_EQ(box.size.y, c.lines + 0.12); // the text and both insets
    // The region is as high as the text alone, on the layout grid.
    EXPECT_EQ(box.region->getSize().x, ceilToLayoutGrid(c.expected));
    EXPECT_EQ(box.region->getSize().y, c.lines);
  }
}

TEST_F(TextBoxTest, LinesAndTheirHeights)
{
  struct Case
  {
    const char* text;
    prim::int32 key;
    double width, height;
  } cases[] = {
      {"", 0, 5, 1.0},         // an empty box is one regular line high
      {"a\n", 0, 5, 2.0},      // the empty last line counts
      {"x\n", 0x700, 5, 2.0},  // a key no typeface has measures as key 0
      {"i", 2, 5, 1.5},        // the bold face is higher
      {"ab ab ab", 0, 2.62, 2.0}, // "ab ab" fills 2.5 inches, "ab" goes below
  };
  for (const Case& c : cases)
  {
    TextStyle style = style72();
    style.fontStyle = c.key;
    TextBox box(document, c.text, style);
    box.makeRegions({c.width, 0}, {6.5, 9});
    EXPECT_EQ(box.textSize.y, c.height) << c.text;
    EXPECT_DOUBLE_EQ(box.size.y, c.height + 0.12) << c.text;
  }
  // The layout places the bottom line's characters at y 0, from x 0.
  TextBox box(document, "ab", style72());
  box.makeRegions({5, 0}, {6.5, 9});
  const TextLayout::Word& word = box.layout.words[0];
  EXPECT_EQ(word.characters[0].position, Vector(0, 0));
  EXPECT_EQ(word.characters[1].position, Vector(0.5, 0));
}

TEST_F(TextBoxTest, PaintsBackgroundFrameAndText)
{
  const lumo::Color red(1.0f, 0.0f, 0.0f, 1.0f), blue(0.0f, 0.0f, 1.0f, 1.0f), black(0.0f, 0.0f, 0.0f, 1.0f);
  const lumo::Color clearRed(1.0f, 0.0f, 0.0f, 0.0f);
  struct Case
  {
    const char* what;
    lumo::Color background;
    double border;
    bool student;
    // The draws before the text: fill colour and frame thickness (0 for the
    // background fill).
    std::vector<std::pair<lumo::Color, double>> expected;
  } cases[] = {
      {"default", TextStyle().backgroundColor, 0.02, false, {}},
      {"background", red, 0.02, false, {{red, 0}, {blue, 0.02}}},
      {"background without border", red, 0, false, {{red, 0}}},
      {"frame colour without background", clearRed, 0.02, false, {}},
      {"student", clearRed, 0.02, true, {{black, 0.01}}},
      {"student with background", red, 0.3, true, {{red, 0}, {black, 0.01}}},
      {"thick frame", red, 0.25, false, {{red, 0}, {blue, 0.25}}},
  };
  for (const Case& c : cases)
  {
    TextStyle style = style72();
    style.backgroundColor = c.background;
    style.border = c.border;
    style.borderColor = blue;
    TextBox box(document, "a", style);
    box.studentCanEdit = c.student;
    box.makeRegions({3, 0}, {6.5, 9});
    DrawLog painter;
    box.region->paint(painter);
    ASSERT_EQ(painter.drawn.size(), c.expected.size() + 1) << c.what;
    const Vector size = box.region->getSize();
    for (std::size_t i = 0; i < c.expected.size(); ++i)
    {
      const DrawLog::Drawn& d = painter.drawn[i];
      const lumo::Color want = c.expected[i].first;
      EXPECT_TRUE(d.fill.red == want.red && d.fill.green == want.green && d.fill.blue == want.blue &&
                  d.fill.alpha == want.alpha)
          << c.what << " draw " << i;
      // Fill and frame cover the region and stay inside it: a frame's
      // round-capped lines lie inside its edge.
      EXPECT_NEAR(d.bounds.Left(), 0, 1e-9) << c.what;
      EXPECT_NEAR(d.bounds.Right(), size.x, 1e-9) << c.what;
      EXPECT_NEAR(d.bounds.Bottom(), 0, 1e-9) << c.what;
      EXPECT_NEAR(d.bounds.Top(), size.y, 1e-9) << c.what;
    }
    // A framed or filled box holds its insets: the text's top and bottom
    // line stay clear of the frame by the margin. A box that shows neither
    // is as high as its text.
    const bool framed = c.student || c.background.alpha > 0;
    const double frame = c.student ? 0.01 : c.border;
    EXPECT_DOUBLE_EQ(size.y, ceilToLayoutGrid(box.textSize.y + (framed ? 2 * style.getInset() : 0))) << c.what;
    if (framed)
    {
      EXPECT_LE(style.getInset() + box.textSize.y, size.y - frame) << c.what;
      EXPECT_GE(style.getInset(), frame) << c.what;
    }
    // The glyph in the text colour at its origin moved by the inset.
    const DrawLog::Drawn& glyph = painter.drawn.back();
    EXPECT_EQ(glyph.fill.alpha, 1.0f);
    EXPECT_NEAR(glyph.transform.e, style.getInset(), 1e-12) << c.what;
    EXPECT_NEAR(glyph.transform.f, style.getInset(), 1e-12) << c.what;
    EXPECT_EQ(glyph.transform.a, 1.0);
  }
}

// Letters that reach below the line (g, p, y) stay inside a framed box:
// its bottom inset counts the last line's descent as well as the frame and
// the margin, so a thick frame no longer runs through them, on screen and in
// PDF alike (both paint the region). A box without a frame is unchanged.
TEST_F(TextBoxTest, DescendersOfTheLastLineClearTheFrame)
{
  lumo::Typeface& regular = *globals.typefaces.typefaces[0];
  regular.descender = -0.25;
  auto* g = new lumo::Glyph;
  g->codePoint = 'g';
  g->advance = 0.5;
  g->AddBox(prim::planar::Box(0, -0.25, 0.5, 0.5), true);
  regular.glyphs.Add() = g;
  regular.sorted = false;
  const lumo::Color red(1.0f, 0.0f, 0.0f, 1.0f);
  struct Case
  {
    const char* what;
    const char* text;
    lumo::Color background;
    double border;
    bool student;
  } cases[] = {
      {"thick frame", "ag", red, 0.25, false},
      {"two lines", "ab\nag", red, 0.25, false},
      {"no descender on the line", "ab", red, 0.25, false},
      {"student", "ag", TextStyle().backgroundColor, 0.02, true},
      {"no frame", "ag", TextStyle().backgroundColor, 0.25, false},
  };
  for (const Case& c : cases)
  {
    TextStyle style = style72();
    style.backgroundColor = c.background;
    style.border = c.border;
    TextBox box(document, c.text, style);
    box.studentCanEdit = c.student;
    box.makeRegions({3, 0}, {6.5, 9});
    DrawLog painter;
    box.region->paint(painter);
    const bool framed = c.student || c.background.alpha > 0;
    const double inset = style.getInset(), below = framed ? 0.25 : 0;
    EXPECT_DOUBLE_EQ(box.region->getSize().y, ceilToLayoutGrid(box.textSize.y + (framed ? 2 * inset + below : 0)))
        << c.what;
    EXPECT_EQ(box.textOrigin(), Vector(inset, inset + below)) << c.what;
    // The glyphs of the text are the last draws; the lowest reaches down to
    // the inset and no further.
    double lowest = std::numeric_limits<double>::infinity();
    const auto glyphs = std::size_t(juce::String(c.text).removeCharacters("\n").length());
    ASSERT_GE(painter.drawn.size(), glyphs) << c.what;
    for (std::size_t i = painter.drawn.size() - glyphs; i < painter.drawn.size(); ++i)
    {
      const DrawLog::Drawn& d = painter.drawn[i];
      lowest = std::min(lowest, d.transform.f + d.bounds.Bottom() * d.transform.d);
    }
    const bool descends = juce::String(c.text).endsWith("g");
    EXPECT_NEAR(lowest, descends ? inset + below - 0.25 : inset + below, 1e-9) << c.what;
    if (framed)
    {
      EXPECT_GE(lowest, inset - 1e-9) << c.what;
    }
  }
}

TEST_F(TextBoxTest, LaysOutInTheFlow)
{
  Flow& flow = *document.getFlow();
  auto* box = new TextBox(document, "ab", style72());
  flow.addObject(box);
  flow.layout();
  ASSERT_EQ(flow.getRegionCount(), 1);
  EXPECT_EQ(flow.getRegion(0), box->region);
  EXPECT_EQ(box->region->getSize(), Vector(6.5, 1.0));
  EXPECT_EQ(flow.getObjectOfRegion(box->region), box);
  // A second layout replaces the region.
  flow.layout();
  EXPECT_EQ(box->regions.size(), 1);
}

TEST_F(TextBoxTest, HugeTextsLayOutFinite)
{
  std::string word(100000, 'a');
  std::string lines(30000, '\n');
  for (const std::string& text : {word, lines})
  {
    TextBox box(document, juce::String(text), makeDefaultTextStyle());
    box.makeRegions({5, 0}, {6.5, 9});
    EXPECT_TRUE(std::isfinite(box.region->getSize().x) && std::isfinite(box.region->getSize().y));
    EXPECT_GT(box.textSize.y, 0);
  }
}

// A document holding a text of a million characters took minutes and tens of
// gigabytes to open: every page's region of the box copied all of its
// characters. The text still runs on over the pages, each region drawing its
// own lines (every glyph once, inside the region), and the characters are
// kept once.
TEST_F(TextBoxTest, ATextOverManyPagesKeepsItsCharactersOnce)
{
  Flow& flow = *document.getFlow();
  std::string text;
  for (int i = 0; i < 2000; ++i)
    text += i % 7 == 0 ? "a b\n" : "ab\n";
  auto* box = new TextBox(document, juce::String(text), makeDefaultTextStyle());
  flow.addObject(box);
  flow.layout();
  const prim::count n = box->regions.size();
  ASSERT_GT(n, 10);
  EXPECT_EQ(document.getPageGroup()->getPageCount(), n);
  prim::count copied = 0;
  double shown = 0;
  for (prim::count k = 0; k < n; ++k)
  {
    const auto& region = *static_cast<const TextBoxFlowRegion*>(box->regions[k]);
    copied += region.characters.n();
    shown += region.top - region.bottom;
    if (k > 0)
    {
      EXPECT_EQ(region.top, static_cast<const TextBoxFlowRegion*>(box->regions[k - 1])->bottom) << k;
    }
  }
  EXPECT_EQ(copied, box->characters.n());
  EXPECT_EQ(static_cast<const TextBoxFlowRegion*>(box->regions[0])->characters.n(), box->characters.n());
  EXPECT_NEAR(shown, box->textSize.y, 1e-6);

  std::size_t glyphs = 0;
  for (prim::count k = 0; k < n; ++k)
  {
    DrawLog painter;
    box->regions[k]->paint(painter);
    const double height = box->regions[k]->getSize().y;
    for (const DrawLog::Drawn& d : painter.drawn)
    {
      const Vector origin = d.transform * Vector(0, 0);
      EXPECT_GE(origin.y, -1e-9) << k;
      EXPECT_LE(origin.y, height) << k;
    }
    glyphs += painter.drawn.size();
  }
  EXPECT_EQ(glyphs, std::size_t(2 * 2000 + 2000 / 7 + 1));
}

TEST_F(TextBoxTest, WritesTheStoredBytes)
{
  TextBox box(document, "A", makeDefaultTextStyle());
  const auto table = entries(save(box));
  // The box, its style's five entries, three for the character.
  ASSERT_EQ(table.size(), 9u);
  const auto attrText = join({text("AttrText"), hex({7, 1, 5, 5, 6, 0, 0, 0})});
  EXPECT_TRUE(contains(table[0], attrText));
  EXPECT_TRUE(contains(table[0], join({text("Text"), hex({1, 'A'})})));
  EXPECT_TRUE(contains(table[0], join({text("Style"), hex({5, 5, 1, 0, 0, 0})})));
  EXPECT_EQ(table[1].size(), 210u);
  const auto entry = join({hex({0x34}), text("Code"), hex({5, 5, 0x41, 0, 0, 0}), text("Style"), hex({5, 5, 7, 0, 0, 0}),
                           text("PtSize"), hex({9, 9, 0, 0, 0, 0, 0, 0, 0x28, 0x40}), text("Color"),
                           hex({5, 5, 8, 0, 0, 0})});
  EXPECT_EQ(entry.size(), 53u);
  EXPECT_EQ(table[6], entry);
  EXPECT_EQ(table[7], hex({7, 0, 5, 4, 0, 0, 0, 0}));
  EXPECT_EQ(table[8], table[3]); // opaque black, as the style's text colour
  EXPECT_EQ(table[8].size(), 33u);

  TextBox empty(document, "", makeDefaultTextStyle());
  const auto emptyTable = entries(save(empty));
  EXPECT_EQ(emptyTable.size(), 6u);
  EXPECT_TRUE(contains(emptyTable[0], join({text("AttrText"), hex({1, 0})})));
}

TEST_F(TextBoxTest, ReadsBackWhatItWrites)
{
  TextStyle style = style72();
  style.width = 4;
  style.textColor = lumo::Color(0.0f, 0.5f, 0.0f, 1.0f);
  TextBox box(document, "Hi", style);
  box.characters[1].style = 2;
  box.characters[1].size = 30;
  box.studentCanEdit = true;
  box.studentEditID = "answer-1";
  box.isMouseSensitive = false;
  const auto bytes = save(box);

  TextBox back(document, "", makeDefaultTextStyle());
  ASSERT_TRUE(load(bytes, back));
  EXPECT_EQ(codes(back), (std::vector<prim::int32>{'H', 'i'}));
  EXPECT_EQ(back.characters[0].style, 0);
  EXPECT_EQ(back.characters[1].style, 2);
  EXPECT_EQ(back.characters[1].size, 30);
  EXPECT_EQ(back.characters[0].colour.green, 0.5f);
  EXPECT_TRUE(back.studentCanEdit);
  EXPECT_EQ(back.studentEditID, "answer-1");
  EXPECT_FALSE(back.isMouseSensitive);
  EXPECT_EQ(back.style.width, 4);
  // The layout takes the style over.
  EXPECT_EQ(back.layout.pointSize, 72);
  EXPECT_EQ(back.layout.width, 4);
  EXPECT_EQ(back.layout.colour.green, 0.5f);
  EXPECT_EQ(back.layout.lineHeight, 1.0);

  // Two boxes share no entry: each has its style's five and three per
  // character.
  TextBox other(document, "abc", style);
  Fields both{[&](Archive& a) {
    a.Field("one", box);
    a.Field("two", other);
  }};
  EXPECT_EQ(entries(save(both)).size(), 1u + (1 + 5 + 6) + (1 + 5 + 9));
}

TEST_F(TextBoxTest, ReadsOlderAndDamagedCharacterLists)
{
  Fields a = character('a'), b = character('b'), z = character('z');
  Fields noStyle = character('s', false), noSize = character('t', true, false);
  Fields floatCode = character(65.7), nanSize = character('n', true, true, std::nan(""));
  Fields negativeSize = character('m', true, true, -5), hugeSize = character('h', true, true, 1e300);
  Fields bigCodes[] = {character(4294967295.0), character(0xD800), character(0x110000)};
  struct Case
  {
    const char* what;
    std::function<void(Archive&)> write;
    std::vector<prim::int32> codes;
  } cases[] = {
      {"only Text", [](Archive& ar) { ar.WriteOnlyField("Text", juce::String("xyz")); }, {'x', 'y', 'z'}},
      {"Text and AttrText disagreeing",
       [&](Archive& ar) {
         ar.WriteOnlyField("Text", juce::String("xyz"));
         attrText(ar, 1, {&a});
       },
       {'a'}},
      {"a count far above the elements", [&](Archive& ar) { attrText(ar, std::uint64_t(1) << 40, {&a, &b, &z}); },
       {'a', 'b', 'z'}},
      {"more elements than the count", [&](Archive& ar) { attrText(ar, 1, {&a, &b, &z}); }, {'a'}},
      {"an empty element", [&](Archive& ar) { attrText(ar, 3, {&a, nullptr, &b}); }, {'a', 0, 'b'}},
      {"one entry named twice", [&](Archive& ar) { attrText(ar, 2, {&a, &a}); }, {'a', 'a'}},
      {"a float code", [&](Archive& ar) { attrText(ar, 1, {&floatCode}); }, {65}},
      {"codes that are no characters",
       [&](Archive& ar) { attrText(ar, 3, {&bigCodes[0], &bigCodes[1], &bigCodes[2]}); },
       {-1, 0xD800, 0x110000}},
      {"missing style and size", [&](Archive& ar) { attrText(ar, 2, {&noStyle, &noSize}); }, {'s', 't'}},
      {"odd sizes", [&](Archive& ar) { attrText(ar, 3, {&nanSize, &negativeSize, &hugeSize}); }, {'n', 'm', 'h'}},
      {"an empty list", [&](Archive& ar) { attrText(ar, 0, {}); }, {}},
      {"an element naming the style's entry",
       [&](Archive& ar) {
         TextStyle style;
         ar.Field("Style", style);
         ArchiveNode node = ar.AppendField("AttrText");
         node.AppendVarint(2);
         ar.WriteReferenceNode(node.AddUnnamedChild(), &style);
         ar.WriteReferenceNode(node.AddUnnamedChild(), &a);
       },
       {0, 'a'}},
  };
  for (const Case& c : cases)
  {
    Fields root{c.write};
    TextStyle style = style72();
    style.fontStyle = 1;
    TextBox box(document, "old", style);
    ASSERT_TRUE(load(save(root), box)) << c.what;
    EXPECT_EQ(codes(box), c.codes) << c.what;
    box.makeRegions({5, 0}, {6.5, 9});
    EXPECT_TRUE(std::isfinite(box.region->getSize().x) && std::isfinite(box.region->getSize().y)) << c.what;
  }

  // What each character holds besides its code.
  auto read = [&](std::initializer_list<Fields*> elements) {
    Fields root{[&](Archive& ar) { attrText(ar, elements.size(), elements); }};
    auto* box = new TextBox(document, "", makeDefaultTextStyle());
    EXPECT_TRUE(load(save(root), *box));
    return std::unique_ptr<TextBox>(box);
  };
  auto box = read({&a, &noStyle, &noSize, &nanSize, &negativeSize, &hugeSize});
  ASSERT_EQ(box->characters.n(), 6);
  EXPECT_EQ(box->characters[0].style, 2);
  EXPECT_EQ(box->characters[1].style, 0); // without "Style"
  EXPECT_EQ(box->characters[2].size, 12); // without "PtSize"
  EXPECT_EQ(box->characters[3].size, 12); // NaN
  EXPECT_EQ(box->characters[4].size, -5);
  EXPECT_EQ(box->characters[5].size, 1e300);
  EXPECT_EQ(box->characters[0].colour.alpha, 1.0f);

  // Text without "AttrText" takes the style's key, size and colour.
  TextStyle style = style72();
  style.fontStyle = 2;
  style.textColor = lumo::Color(0.0f, 0.0f, 1.0f, 1.0f);
  TextBox plain(document, "", makeDefaultTextStyle());
  Fields old{[&](Archive& ar) {
    ar.Field("Style", style);
    ar.WriteOnlyField("Text", juce::String("abc"));
  }};
  ASSERT_TRUE(load(save(old), plain));
  ASSERT_EQ(plain.characters.n(), 3);
  EXPECT_EQ(plain.characters[2].style, 2);
  EXPECT_EQ(plain.characters[2].size, 72);
  EXPECT_EQ(plain.characters[2].colour.blue, 1.0f);

  // Stored codes save back unchanged; the plain text marks them.
  auto odd = read({&a, &bigCodes[0], &bigCodes[1], &b});
  EXPECT_EQ(odd->getPlainText(), juce::String(juce::CharPointer_UTF8("a\xef\xbf\xbd\xef\xbf\xbd" "b")));
  TextBox again(document, "", makeDefaultTextStyle());
  ASSERT_TRUE(load(save(*odd), again));
  EXPECT_EQ(codes(again), (std::vector<prim::int32>{'a', -1, 0xD800, 'b'}));
}

TEST_F(TextBoxTest, ReadsVersionOneCharacterLists)
{
  using namespace archive_test;
  // Version 1 lists carry no count; elements without a reference are
  // skipped.
  const Bytes list = Element(Ref(1)) + Element("") + Element(Ref(2)) + Element(Ref(1));
  const Bytes file = Qvm(Body({Field("AttrText", list), Field("Code", I32('a')), Field("Code", I32('b'))}, Root()), '1');
  const juce::MemoryBlock bytes(file.data(), file.size());
  TextBox box(document, "old", makeDefaultTextStyle());
  ASSERT_TRUE(load(bytes, box));
  EXPECT_EQ(codes(box), (std::vector<prim::int32>{'a', 'b', 'a'}));
}
