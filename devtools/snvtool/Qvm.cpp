// snvtool qvm: write, dump and verify Qvm archives.
//   qvm example FILE [--empty]  the root object with one 32-bit field "a" = 1
//                               (or with no fields)
//   qvm dump FILE               magic, digest check and the entry tree
//   qvm verify FILE             exit 0 on a good archive, 1 with one
//                               "Error: ..." line on a bad one
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "graph/Archive.h"
#include "devtools/snvtool/QvmDescribe.h"
#include "primitives/String.h"

#include <cstring>
#include <string>

namespace
{
using graph::qvm::Body;

// The smallest object the archive can save: one integer field, or none when empty is set. The
// empty flag itself is not written, it only decides whether the field is.
struct ExampleRoot
{
  bool empty = false;
  int a = 1;
  void serialize(Archive& archive)
  {
    if (!empty)
      archive.Field("a", a);
  }
};

int example(const snvtool::Args& args)
{
  // A second argument is accepted only if it is --empty, so the count alone decides the flag
  // further down.
  if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "--empty"))
  {
    prim::console.Line("Error: usage: snvtool qvm example FILE [--empty]");
    return 2;
  }
  ExampleRoot root;
  root.empty = args.size() == 2;
  return Archive::SaveFile(snvtool::fileArgument(args[0]), root) ? 0 : 1;
}

// Reads and checks the whole container; prints nothing on success.
bool readArchive(const std::string& path, Body& body)
{
  const std::unique_ptr<juce::FileInputStream> in = snvtool::openFileArgument(path);
  if (in == nullptr)
    return false;
  std::string error;
  // The structure check needs the body that Read fills, so it runs only if Read succeeded. Both
  // leave their reason in error, and one line reports whichever failed.
  if (!graph::qvm::Read(*in, body, error) || !graph::qvm::CheckStructure(body, error))
  {
    prim::console.Line("Error: ") << error.c_str();
    return false;
  }
  return true;
}

int verify(const snvtool::Args& args)
{
  if (args.size() != 1)
  {
    prim::console.Line("Error: usage: snvtool qvm verify FILE");
    return 2;
  }
  Body body;
  if (!readArchive(args[0], body))
    return 1;
  prim::console.Line("ok: Qvm") << body.version << ", " << prim::count(body.NumEntries()) << " entries";
  prim::console++;
  return 0;
}

//------------------------------------------------------------------------------
// dump: each field's payload is shown as what it most likely is. The file
// does not say which kind a field is (its reader decides), so this guesses:
// a tagged number of exactly the right width, printable text, a container
// whose elements fill it exactly, or else raw bytes.

const int widths[10] = {1, 1, 2, 2, 4, 4, 8, 8, 4, 8};

// Puts the lowest byte first: 2C 01 gives 0x2C + (0x01 << 8) = 300. The cast comes before the
// shift because shifts go up to 56 bits, too far for an int. n must not exceed 8.
std::uint64_t littleEndian(const std::uint8_t* p, int n)
{
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i)
    v |= std::uint64_t(p[i]) << (8 * i);
  return v;
}

// Reads the first byte as a type tag from 0 to 9 and accepts only if exactly that type's width
// follows: 04 01 00 00 00 is tag 4 with four bytes, so "int32 1". On false nothing has been
// written to out, which lets describe try the next guess.
bool describeNumber(const ArchiveReadNode& node, std::size_t entries, prim::String& out)
{
  const std::uint8_t* p = node.GetStart();
  // The tag's range is tested before it indexes widths; swapping the tests would read past the
  // table.
  if (node.GetLength() < 2 || p[0] > 9 || node.GetLength() != std::uint64_t(1 + widths[p[0]]))
    return false;
  const std::uint64_t v = littleEndian(p + 1, widths[p[0]]);
  switch (p[0])
  {
    // The narrowing cast brings the sign back: a byte FF is read as 255 and printed as -1.
    case 0: out << "int8 " << prim::int64(std::int8_t(v)); break;
    case 1: out << "uint8 " << v; break;
    case 2: out << "int16 " << prim::int64(std::int16_t(v)); break;
    case 3: out << "uint16 " << v; break;
    case 4: out << "int32 " << prim::int64(std::int32_t(v)); break;
    case 5:
      // A uint32 below the number of entries is shown as a reference to an entry. With three
      // entries, 2 prints as "-> #2" and 3 as "uint32 3"; a small plain number looks the same as a
      // reference.
      if (v < entries)
        out << "-> #" << v;
      else
        out << "uint32 " << v;
      break;
    case 6: out << "int64 " << prim::int64(v); break;
    case 7: out << "uint64 " << v; break;
    case 8:
    {
      const auto bits = std::uint32_t(v);
      float f;
      // Copying the bytes reinterprets them as a float without breaking the aliasing rules.
      std::memcpy(&f, &bits, 4);
      out << "float " << double(f);
      break;
    }
    default:
    {
      double d;
      std::memcpy(&d, &v, 8);
      out << "double " << d;
      break;
    }
  }
  return true;
}

// Accepts non-empty, well-formed UTF-8 with no control characters below 0x20 other than tab, line
// feed and carriage return.
bool describeText(const ArchiveReadNode& node, prim::String& out)
{
  const std::uint8_t* p = node.GetStart();
  const auto n = std::size_t(node.GetLength());
  if (n == 0 || !prim::IsWellFormedUTF8(p, prim::count(n)))
    return false;
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] < 0x20 && p[i] != '\t' && p[i] != '\n' && p[i] != '\r')
      return false;
  // At most 80 bytes, ending on a character boundary.
  std::size_t shown = n > 80 ? 80 : n;
  // Steps back while the first byte left out is a continuation byte. If a three-byte character
  // starts at byte 79, byte 80 continues it, so shown drops to 79 and the character is left out
  // whole. The shown < n test also keeps p[shown] inside the payload.
  while (shown < n && shown > 0 && (p[shown] & 0xC0) == 0x80)
    --shown;
  juce::String text = prim::TextFromUTF8(p, prim::count(shown));
  // Line breaks are written as escapes so that each field stays on one line of the dump.
  text = text.replace("\n", "\\n").replace("\r", "\\r");
  out << "text \"" << text << (shown < n ? "...\"" : "\"");
  return true;
}

// Declared ahead because the functions call each other in a ring: dumpBlock, describe,
// describeContainer and back to dumpBlock.
void dumpBlock(ArchiveCursor block, bool named, int indent, std::size_t entries, prim::String& out);

// Takes the payload as a varint count followed by unnamed elements. A first pass parses them all
// without printing, so a payload that does not fit is refused before anything reaches out; a
// second pass prints them.
bool describeContainer(const ArchiveReadNode& node, int indent, std::size_t entries, prim::String& out)
{
  ArchiveCursor c = node.GetCursor();
  std::uint64_t count = 0;
  if (!c.ReadVarint(count))
    return false;
  // Keeps the position just after the count, because the loop below uses up c.
  ArchiveCursor elements = c;
  std::uint64_t n = 0;
  while (!c.AtEnd())
  {
    ArchiveReadNode element;
    if (!element.Parse(c, false))
      return false;
    ++n;
  }
  // The stored count and the number of elements found are both printed and not compared, so a
  // difference is visible in the dump.
  out << "container, count " << count << ", " << n << " elements";
  // Limits the recursion: a container at indent 12 or deeper gets its summary line but not its
  // elements.
  if (indent < 12)
    dumpBlock(elements, false, indent + 1, entries, out);
  return true;
}

void describe(const ArchiveReadNode& node, int indent, std::size_t entries, prim::String& out)
{
  if (node.IsEmpty())
  {
    out << "(empty)";
    return;
  }
  // The order settles payloads that fit several guesses. A byte 09 followed by eight letters is
  // also a tab and text, but it is shown as a double because numbers are tried first.
  if (describeNumber(node, entries, out) || describeText(node, out) ||
      describeContainer(node, indent, entries, out))
    return;
  // Nothing matched, so at most 16 bytes are shown as two hexadecimal digits each, with dots when
  // more follow.
  out << "bytes " << node.GetLength() << ":";
  const auto n = node.GetLength() > 16 ? 16 : node.GetLength();
  for (std::uint64_t i = 0; i < n; ++i)
    out << " " << juce::String::toHexString(int(node.GetStart()[i])).paddedLeft('0', 2);
  if (n < node.GetLength())
    out << " ...";
}

// The cursor is taken by value, so walking the block does not move the caller's copy. Fields of
// the root and of entries are named, container elements are not.
void dumpBlock(ArchiveCursor block, bool named, int indent, std::size_t entries, prim::String& out)
{
  while (!block.AtEnd())
  {
    ArchiveReadNode node;
    if (!node.Parse(block, named))
      return; // CheckStructure has vetted the fields; elements are guesses
    out.Line(juce::String::repeatedString("  ", indent));
    if (named)
    {
      const std::string name(node.GetName());
      out << "\"" << name.c_str() << "\" ";
    }
    describe(node, indent, entries, out);
  }
}

int dump(const snvtool::Args& args)
{
  if (args.size() != 1)
  {
    prim::console.Line("Error: usage: snvtool qvm dump FILE");
    return 2;
  }
  Body body;
  if (!readArchive(args[0], body))
    return 1;
  // Reached only once the whole archive has been read and checked, so a bad file gives its error
  // line and no partial dump.
  prim::String out;
  out.Line("magic Qvm") << body.version;
  out.Line("digest ok");
  out.Line("body ") << prim::count(body.size) << " bytes, " << prim::count(body.NumEntries()) << " entries";
  out.Line("root");
  dumpBlock(body.rootBlock, true, 1, body.NumEntries(), out);
  // The numbers printed here are the ones that "-> #n" in a field refers to.
  for (std::size_t i = 0; i < body.NumEntries(); ++i)
  {
    out.Line("entry #") << prim::count(i) << " (" << prim::count(body.Entry(i).Remaining()) << " bytes)";
    dumpBlock(body.Entry(i), true, 1, body.NumEntries(), out);
  }
  out++;
  prim::console << out;
  return 0;
}

int qvm(const snvtool::Args& args)
{
  // Without arguments both ends are args.end(), giving an empty list; begin() + 1 would be invalid
  // there.
  const snvtool::Args rest(args.empty() ? args.end() : args.begin() + 1, args.end());
  if (!args.empty() && args[0] == "example")
    return example(rest);
  if (!args.empty() && args[0] == "dump")
    return dump(rest);
  if (!args.empty() && args[0] == "verify")
    return verify(rest);
  prim::console.Line("Error: usage: snvtool qvm example FILE [--empty] | dump FILE | verify FILE");
  return 2;
}
} // namespace

SNVTOOL_COMMAND("qvm", "example FILE [--empty] | dump FILE | verify FILE - write, dump and check Qvm archives", qvm);

// Makes the file-local describe callable from elsewhere in snvtool, with the same guesses and
// depth limit as the dump.
void snvtool::describeQvmField(const ArchiveReadNode& node, int indent, std::size_t entries, prim::String& out)
{
  describe(node, indent, entries, out);
}
