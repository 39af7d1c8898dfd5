/*
 * Prints the style and the characters of one text box straight from an archive body. A field is
 * searched by name in a block, and its payload is either a tagged number or a reference to another
 * entry of the body, whose fields are then searched in the same way. describeTextBox drives this:
 * it follows the Style reference first, then walks the AttrText list and resolves one reference
 * per character. Nothing is kept between calls; the cursors passed around are the whole state.
 */
#include "devtools/snvtool/DocDumpText.h"

#include "devtools/snvtool/EngraveScore.h"

#include <cstring>
#include <string>
#include <string_view>

namespace
{
using graph::qvm::Body;

// The cursor is taken by value, so the search moves a copy and the caller can look up several
// names in one block in any order. The first match wins. A node that fails to parse ends the
// search, because the start of the next one is then unknown.
ArchiveReadNode field(ArchiveCursor block, std::string_view name)
{
  while (!block.AtEnd())
  {
    ArchiveReadNode node;
    if (!node.Parse(block, true))
      break;
    if (node.GetName() == name)
      return node;
  }
  return {};
}

// The entry a reference names (tag 5 with 32 bits, 7 with 64).
bool entryOf(const ArchiveReadNode& node, const Body& body, ArchiveCursor& entry)
{
  // On false the entry is left as it was, so callers must test the result before reading from it.
  if (!node.IsValid())
    return false;
  const std::uint8_t* p = node.GetStart();
  const std::uint64_t n = node.GetLength();
  std::uint64_t index = 0;
  // The index follows the tag byte with its lowest byte first: the bytes 5, 2, 1, 0, 0 give 2 +
  // 256 = entry 258.
  if (n >= 5 && p[0] == 5)
    for (int i = 0; i < 4; ++i)
      index |= std::uint64_t(p[1 + i]) << (8 * i);
  else if (n >= 9 && p[0] == 7)
    for (int i = 0; i < 8; ++i)
      index |= std::uint64_t(p[1 + i]) << (8 * i);
  else
    return false;
  // The index comes from the file, so it is checked against the table before Entry is called.
  if (index >= body.NumEntries())
    return false;
  entry = body.Entry(std::size_t(index));
  return true;
}

// A number payload of any tag as text; "?" for anything else.
std::string number(const ArchiveReadNode& node)
{
  // Payload bytes by tag, without the tag byte itself: tag 4 needs a payload of at least 5 bytes.
  static constexpr int widths[10] = {1, 1, 2, 2, 4, 4, 8, 8, 4, 8};
  // The order matters: the length is tested before the first byte is read, and the tag before it
  // indexes widths.
  if (!node.IsValid() || node.GetLength() == 0 || node.GetStart()[0] > 9 ||
      node.GetLength() - 1 < std::uint64_t(widths[node.GetStart()[0]]))
    return "?";
  const std::uint8_t tag = node.GetStart()[0];
  std::uint64_t bits = 0;
  for (int i = 0; i < widths[tag]; ++i)
    bits |= std::uint64_t(node.GetStart()[1 + i]) << (8 * i);
  switch (tag)
  {
    // The narrowing cast brings the sign back. With the bytes FE FF the bits are 65534; tag 2
    // prints -2, while tag 3 goes to the default case and prints 65534.
    case 0: return std::to_string(std::int8_t(bits));
    case 2: return std::to_string(std::int16_t(bits));
    case 4: return std::to_string(std::int32_t(bits));
    case 6: return std::to_string(std::int64_t(bits));
    case 8:
    {
      float f;
      const auto b = std::uint32_t(bits);
      std::memcpy(&f, &b, 4);
      return snvtool::shortestNumber(double(f));
    }
    case 9:
    {
      double d;
      std::memcpy(&d, &bits, 8);
      return snvtool::shortestNumber(d);
    }
    default: return std::to_string(bits);
  }
}

// The child "" of a value entry.
std::string valueEntry(const ArchiveReadNode& node, const Body& body)
{
  ArchiveCursor entry;
  return entryOf(node, body, entry) ? number(field(entry, "")) : "?";
}

std::string colour(const ArchiveReadNode& node, const Body& body)
{
  ArchiveCursor entry;
  if (!entryOf(node, body, entry))
    return "?";
  std::string text;
  for (const char* channel : {"R", "G", "B", "A"})
    text += (text.empty() ? "" : " ") + number(field(entry, channel));
  return text;
}
} // namespace

void snvtool::describeTextBox(ArchiveCursor fields, const Body& body, prim::String& out)
{
  ArchiveCursor style;
  if (entryOf(field(fields, "Style"), body, style))
  {
    out.Line("  style");
    for (const char* key : {"TextStyle", "TextSize", "TextJustification", "TextBoxWidth", "TextBoxBorder",
                            "TextBoxMargin", "TextColor", "BorderColor", "BackgroundColor", "BulletStyle"})
    {
      const ArchiveReadNode node = field(style, key);
      std::string value = "(none)";
      // The key decides how the payload is read: TextStyle refers to an entry holding a value, a
      // key containing "Color" refers to an entry with four channels, and the others hold their
      // number directly.
      if (node.IsValid())
        value = std::strcmp(key, "TextStyle") == 0 ? valueEntry(node, body)
                : std::strstr(key, "Color") != nullptr ? colour(node, body)
                                                       : number(node);
      out << " " << key << " " << value.c_str();
    }
  }
  const ArchiveReadNode list = field(fields, "AttrText");
  if (!list.IsValid())
    return;
  ArchiveCursor c = list.GetCursor();
  std::uint64_t count = 0;
  // This moves the cursor past the count in front of the elements; the loop itself runs to the end
  // of the list.
  c.ReadVarint(count);
  while (!c.AtEnd())
  {
    ArchiveReadNode element;
    ArchiveCursor character;
    if (!element.Parse(c, false))
      return;
    if (!entryOf(element, body, character))
    {
      // An element without an entry still gets its line, so the lines keep step with the positions
      // in the list.
      out.Line("  char (none)");
      continue;
    }
    out.Line("  char ") << number(field(character, "Code")).c_str() << " style "
                        << valueEntry(field(character, "Style"), body).c_str() << " size "
                        << number(field(character, "PtSize")).c_str() << " colour "
                        << colour(field(character, "Color"), body).c_str();
  }
}
