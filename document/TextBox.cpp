#include "document/TextBox.h"
#include "document/Flow.h"

#include "services/Globals.h"
#include "document/Document.h"
#include "document/TextValueKey.h"
#include "engraving/House.h"
#include "graph/Archive.h"
#include "primitives/Shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace
{
constexpr double tabStop = 0.5;

bool isCharacter(prim::int32 code)
{
  return code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// Reading "AttrText" in place. The list is sized once, before any character
// is read, to the smaller of the stored count and the element children
// present (the count is only a hint: a file must not size memory by a number
// it states), so no character moves while the reader works on it. Each
// element that holds a reference lands in its own slot: in a version-2
// archive element i in slot i, surplus elements read but dropped, empty ones
// leaving a default character; in a version-1 archive the elements that
// hold a reference, one after another.
struct CharacterListReader
{
  prim::Array<TextCharacter>* characters;
  // The slot of each element that holds a reference, in order; -1 drops it.
  prim::Array<prim::int64> slots;
  prim::count next = 0;
};
} // namespace

template <>
struct ArchiveContainer<CharacterListReader>
{
  static constexpr bool value = true;
  using Container = CharacterListReader;
  using Element = TextCharacter;
  static constexpr bool counted = false;
  static constexpr bool owning = false;
  static void Clear(Container&) {}
  static void Append(Container& c, TextCharacter&& character)
  {
    // Only elements that hold a reference are read and appended, in order.
    if (c.next < c.slots.n() && c.slots[c.next] >= 0)
      (*c.characters)[c.slots[c.next]] = character;
    ++c.next;
  }
};

namespace
{
void readCharacters(Archive& archive, const ArchiveReadNode& node, prim::Array<TextCharacter>& characters)
{
  ArchiveCursor cursor = node.GetCursor();
  std::uint64_t count = 0;
  const bool counted = archive.GetVersion() >= 2;
  if (counted && !cursor.ReadVarint(count))
    count = 0; // the container reader below reports the damage
  prim::Array<bool> holds;
  ArchiveReadNode element;
  while (!cursor.AtEnd() && element.Parse(cursor, false))
    holds.Add() = !element.IsEmpty();
  CharacterListReader reader{&characters, {}, 0};
  prim::count n = 0;
  for (prim::count i = 0; i < holds.n(); ++i)
  {
    if (counted)
    {
      const bool inList = std::uint64_t(i) < count;
      if (inList)
        ++n;
      if (holds[i])
        reader.slots.Add() = inList ? i : -1;
    }
    else if (holds[i])
      reader.slots.Add() = n++;
  }
  characters.Clear();
  if (!archive.TakeTextCharacters(std::uint64_t(n)))
  {
    archive.Fail("Qvm archive holds more text than a document may");
    return;
  }
  if (n > 0 && characters.Resize(n) == nullptr)
  {
    archive.Fail("Qvm archive needs more memory than there is");
    return;
  }
  for (TextCharacter& c : characters)
    c = TextCharacter();
  archive.ReadContainerNode(node, reader);
}

} // namespace

TextBox::TextBox(Document& document, const prim::String& text, const TextStyle& style)
    : FlowObject(document), style(style),
      layout(&getGlobals().typefaces, style.fontStyle, style.size, 0.0, style.textColor, style.justification, tabStop)
{
  // A word no line holds (a long link, a run without spaces) goes on over
  // several lines rather than past the page's edge, where it was cut off.
  layout.cutsWideWords = true;
  layout.makeCharacters(text, characters);
}

void TextBox::makeRegions(prim::planar::Vector lineSpace, prim::planar::Vector pageSpace)
{
  const double inset = style.getInset();
  // A width stored in a file can be wider than the page (a box made for
  // landscape paper, now on portrait) or below zero: the text then ran past
  // the margin and off the paper, in print as well. A box is never wider
  // than the page's content area, and a width below zero counts as none.
  const double fixed = style.width > 0 ? std::min(style.width, pageSpace.x) : 0;
  size.x = lineSpace.x > 1.0 ? (fixed != 0 ? fixed : lineSpace.x) : pageSpace.x;
  size.y = 0;
  relayoutText();
  const double below = textOrigin().y - inset;
  size.y = textSize.y + 2 * inset + below;

  // A text taller than a page would run off its page: it goes on over the
  // pages, cut between its lines.
  std::vector<double> places = lineBottoms();
  if (!places.empty())
    places.pop_back();
  const Flow* flow = getDocument().getFlow();
  const double pageHeight = flow != nullptr ? flow->getFullPageHeight() : 0;
  region = nullptr;
  const double height = textSize.y + (isFramed() ? 2 * inset + below : 0);
  for (const FlowPiece& piece : cutIntoPages(height, places, pageSpace.y, pageHeight))
  {
    auto* newRegion = new TextBoxFlowRegion(*this);
    newRegion->bottom = piece.bottom;
    newRegion->top = piece.top;
    newRegion->holdsTop = region == nullptr;
    newRegion->continuesObject = region != nullptr;
    regions.append(newRegion);
    // Only the first region keeps the copy of the characters: one per page
    // would make a text of many pages cost its length times its pages.
    if (region == nullptr)
    {
      region = newRegion;
      newRegion->characters = characters;
    }
    newRegion->setSize({textSize.x + 2 * inset, piece.top - piece.bottom});
  }
}

bool TextBox::isFramed() const
{
  return studentCanEdit || style.backgroundColor.alpha > 0;
}

prim::planar::Vector TextBox::textOrigin() const
{
  const double inset = style.getInset();
  return {inset, inset + (isFramed() ? lastDescent : 0)};
}

std::vector<double> TextBox::lineBottoms() const
{
  // Summed from the last line up, in the order lineBottom adds them, so that
  // a text of many lines costs no more than its lines.
  const prim::count lines = layout.lineHeights.n();
  std::vector<double> bottoms(std::size_t(std::max<prim::count>(lines, 0)));
  double below = textOrigin().y;
  for (prim::count line = lines - 1; line >= 0; --line)
  {
    bottoms[std::size_t(line)] = below;
    below += layout.lineHeights[line];
  }
  return bottoms;
}

double TextBox::lineBottom(prim::int64 line) const
{
  double below = textOrigin().y;
  for (prim::count k = layout.lineHeights.n() - 1; k > line && k >= 0; --k)
    below += layout.lineHeights[k];
  return below;
}

void TextBox::relayoutText()
{
  layout.setWidth(size.x - 2 * style.getInset());
  layout.typesetCharacters(characters);
  layout.breakLines();
  textSize = layout.getSize();

  // The deepest descender among the last line's letters; an empty last
  // line has the box's own typeface.
  lastDescent = 0;
  lumo::Font* font = layout.font;
  const prim::count lines = layout.lineHeights.n();
  if (font == nullptr || lines == 0)
    return;
  const auto depth = [](const lumo::Typeface* typeface, double points) {
    return typeface != nullptr ? std::max(0.0, -typeface->descender * points / 72.0) : 0.0;
  };
  const prim::int64 first = layout.lineFirstWords[lines - 1];
  const prim::int64 last = std::min<prim::int64>(layout.lineLastWords[lines - 1], layout.words.n() - 1);
  bool found = false;
  for (prim::int64 w = std::max<prim::int64>(first, 0); w <= last; ++w)
    for (const TextCharacter& c : layout.words[w].characters)
    {
      prim::int64 index = -1;
      if (c.glyph == nullptr || font->findGlyph(c.code, c.style, index) == nullptr || index < 0 ||
          index >= font->typefaces.n())
        continue;
      lastDescent = std::max(lastDescent, depth(font->typefaces[index], c.size));
      found = true;
    }
  if (!found)
  {
    const lumo::Typeface* typeface = font->findTypeface(layout.style);
    lastDescent = depth(typeface != nullptr ? typeface : font->findTypeface(0), layout.pointSize);
  }
}

FlowObject* makeTextBox(const ArchiveConstruction& construction)
{
  auto* document = static_cast<Document*>(construction.context);
  return document != nullptr ? new TextBox(*document, {}, makeDefaultTextStyle()) : nullptr;
}

void TextBox::serialize(Archive& archive)
{
  serializeAttachments(archive);
  archive.Field("studentCanEdit", studentCanEdit);
  archive.Field("studentEditID", studentEditID);
  archive.Field("IsMouseSensitive", isMouseSensitive);
  archive.Field("Style", style);
  if (archive.IsWriting())
  {
    archive.WriteOnlyField("Text", getPlainText());
    archive.Field("AttrText", characters);
    return;
  }
  if (!archive.IsReading())
    return;
  // The layout takes the style over whether or not the archive held one.
  layout = TextLayout(&getGlobals().typefaces, style.fontStyle, style.size, style.width, style.textColor,
                      style.justification, tabStop);
  layout.cutsWideWords = true;
  const ArchiveReadNode node = archive.TakeChild("AttrText");
  if (node.IsValid())
  {
    readCharacters(archive, node, characters);
    return;
  }
  // Older files hold only the plain text: it takes the style's key, size
  // and colour.
  juce::String text;
  archive.LegacyField("Text", text);
  if (!archive.TakeTextCharacters(std::uint64_t(text.length())))
  {
    archive.Fail("Qvm archive holds more text than a document may");
    return;
  }
  layout.makeCharacters(text, characters);
}

bool TextBox::isEditable() const
{
  // A student's answer box closes with the rest of the assignment when the
  // time is up or the answers are graded: the report keeps its text as it
  // was then.
  const Document& document = getDocument();
  return !document.isStudentRole() || (studentCanEdit && !document.isReadOnlyForStudent());
}

juce::String TextBox::getPlainText() const
{
  std::u32string text;
  text.reserve(std::size_t(characters.n()));
  for (const Character& c : characters)
    text += char32_t(isCharacter(c.code) ? c.code : 0xFFFD);
  return juce::String(juce::CharPointer_UTF32(reinterpret_cast<const juce::juce_wchar*>(text.c_str())));
}

TextBoxFlowRegion::TextBoxFlowRegion(TextBox& textBox)
    : FlowRegion(textBox.getDocument()), textBox(&textBox)
{
}

bool TextBoxFlowRegion::holds(double y) const
{
  // The region ends at a line's bottom, and a line's glyphs stand on that
  // bottom as the layout summed it, which may differ in the last bits: a
  // line cut to the region above was drawn there, past that region's edge,
  // and missing from its own page.
  constexpr double rounding = 1e-6;
  return y >= bottom - rounding && (y < top - rounding || holdsTop);
}

void TextBoxFlowRegion::paint(lumo::Painter& painter)
{
  const TextStyle& style = textBox->style;
  const prim::planar::Box box(prim::planar::Vector(0, 0), getSize());
  const bool background = style.backgroundColor.alpha > 0;
  if (background)
  {
    lumo::Path fill;
    fill.AddBox(box, true);
    painter.SetFill(style.backgroundColor);
    painter.Draw(fill);
  }
  // Students see where they may write even in a box without a frame. The
  // region of a framed box holds both insets (TextBox::isFramed).
  if (textBox->studentCanEdit || (background && style.border > 0))
  {
    // The line lies inside the box's edge, in the band the inset keeps free
    // of text; centred on the edge it reached over the neighbours above and
    // below.
    const double thickness = textBox->studentCanEdit ? 0.01 : style.border;
    const prim::planar::Vector half(thickness / 2, thickness / 2);
    lumo::Path frame;
    lumo::AddBoxOutline(frame, prim::planar::Box(box.a + half, box.b - half), thickness);
    painter.SetFill(textBox->studentCanEdit ? lumo::Color(0.0f, 0.0f, 0.0f, 1.0f) : style.borderColor);
    painter.Draw(frame);
  }
  const prim::planar::Vector origin = textBox->textOrigin();
  if (bottom == 0 && holdsTop)
  {
    textBox->layout.paint(painter, prim::planar::Affine::Translate(origin));
    return;
  }
  // The lines of the box this region shows.
  painter.Translate(prim::planar::Vector(origin.x, origin.y - bottom));
  // The band is an inch wider than the region on each side: the lines at its
  // edges are decided by holds alone.
  const double high = holdsTop ? std::numeric_limits<double>::infinity() : top - origin.y + 1.0;
  textBox->layout.paintBetween(painter, bottom - origin.y - 1.0, high, [&](double y) { return holds(origin.y + y); });
  painter.Revert(1);
}

void serialize(Archive& archive, TextCharacter& character)
{
  auto code = prim::uint32(character.code);
  if (archive.Field("Code", code) && archive.IsReading())
    character.code = prim::int32(code);
  // A character without a style key (or whose value entry lacks it) is
  // regular.
  if (archive.IsReading())
    character.style = 0;
  TextValueKey key{character.style};
  archive.Field("Style", key);
  double size = character.size;
  if (archive.Field("PtSize", size) && archive.IsReading())
    character.size = std::isfinite(size) ? size : 12.0;
  archive.Field("Color", character.colour);
}
