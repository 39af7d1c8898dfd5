// snvtool doc dump FILE: the two containers of a document file, read
// headless (no Document): the file record, the body's keys in order, each
// flow object with its keys and each resource.
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/DocDump.h"
#include "devtools/snvtool/DocDumpText.h"
#include "devtools/snvtool/QvmDescribe.h"
#include "graph/Archive.h"
#include "primitives/String.h"

#include <string>
#include <string_view>

namespace
{
using graph::qvm::Body;

// The first field of the name in the block, or an invalid node.
ArchiveReadNode findField(ArchiveCursor block, std::string_view name)
{
  // The cursor is passed by value, so the caller's stays at the start of the block and fields can
  // be looked up in any order. Of two fields with one name the first is found; a field that cannot
  // be parsed ends the search.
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

// The entry a reference payload names (tag 5 with 32 bits, 7 with 64).
bool referredEntry(const ArchiveReadNode& node, const Body& body, std::size_t& index)
{
  // The length is tested before the tag byte is read, so an empty payload is refused. The number
  // is little-endian: the bytes 05 2C 01 00 00 give 0x12C, entry 300.
  const std::uint8_t* p = node.GetStart();
  std::uint64_t value = 0;
  if (node.GetLength() >= 5 && p[0] == 5)
    for (int i = 0; i < 4; ++i)
      value |= std::uint64_t(p[1 + i]) << (8 * i);
  else if (node.GetLength() >= 9 && p[0] == 7)
    for (int i = 0; i < 8; ++i)
      value |= std::uint64_t(p[1 + i]) << (8 * i);
  else
    return false;
  // Keeps the index below the number of entries, so callers can pass it to Entry unchecked once
  // this returns true.
  if (value >= body.NumEntries())
    return false;
  index = std::size_t(value);
  return true;
}

// A missing field reads as empty text, which lets findField's result be passed in directly.
juce::String text(const ArchiveReadNode& node)
{
  return node.IsValid() ? prim::TextFromUTF8(node.GetStart(), prim::count(node.GetLength())) : juce::String();
}

// The body counts as read only when parsing and the structure check both succeed; whichever fails
// leaves its reason in error.
bool readContainer(const juce::MemoryBlock& bytes, Body& body, std::string& error)
{
  juce::MemoryInputStream in(bytes, false);
  return graph::qvm::Read(in, body, error) && graph::qvm::CheckStructure(body, error);
}

// Stops at the first field that does not parse and keeps the lines already written.
void printFields(ArchiveCursor block, const Body& body, prim::String& out, const char* indent)
{
  while (!block.AtEnd())
  {
    ArchiveReadNode node;
    if (!node.Parse(block, true))
      return;
    out.Line(indent) << "\"" << std::string(node.GetName()).c_str() << "\" ";
    snvtool::describeQvmField(node, 1, body.NumEntries(), out);
  }
}

// Each element of a list of polymorphic pointers: its wrapper's class name
// and the entry of its object; an element without them is skipped.
template <class F>
void forEachElement(const ArchiveReadNode& list, const Body& body, F&& f)
{
  if (!list.IsValid())
    return;
  // The list begins with its count, which is read to get past it; the walk itself ends with the
  // list's bytes.
  ArchiveCursor c = list.GetCursor();
  std::uint64_t count = 0;
  if (!c.ReadVarint(count))
    return;
  while (!c.AtEnd())
  {
    ArchiveReadNode element;
    std::size_t wrapper = 0, object = 0;
    if (!element.Parse(c, false))
      return;
    // A bad element is skipped because the cursor already stands behind it, whereas a failed Parse
    // gives no place to go on from and ends the walk.
    if (!referredEntry(element, body, wrapper))
      continue;
    // Two steps lead to the object. An element naming entry 4 leads to the wrapper there, whose
    // first field is the class name and second a reference; with "TextBox" and a reference to
    // entry 9, f gets "TextBox" and 9. The fields are taken by position, not by name.
    ArchiveCursor w = body.Entry(wrapper);
    ArchiveReadNode name, reference;
    if (!name.Parse(w, true) || !reference.Parse(w, true) || !referredEntry(reference, body, object))
      continue;
    f(text(name), object);
  }
}

void printResource(const juce::String& className, std::size_t entry, const Body& body, prim::String& out)
{
  const ArchiveCursor fields = body.Entry(entry);
  const ArchiveReadNode id = findField(fields, "Uuid");
  juce::String hex;
  // Group size 0 writes the hex digits without spaces.
  if (id.IsValid())
    hex = juce::String::toHexString(id.GetStart(), int(id.GetLength()), 0);
  juce::String data = "none";
  std::size_t blockEntry = 0;
  const ArchiveReadNode dataField = findField(fields, "Data");
  if (dataField.IsValid() && referredEntry(dataField, body, blockEntry))
  {
    // The data lies in an entry of its own: a flag, then the bytes if the flag is not zero. Only
    // their length is printed. A missing field, a bad reference or a zero flag leaves "none".
    ArchiveCursor block = body.Entry(blockEntry);
    ArchiveReadNode flag, bytes;
    if (flag.Parse(block, true) && flag.GetLength() > 0 && flag.GetStart()[0] != 0 && bytes.Parse(block, true))
      data = juce::String(juce::int64(bytes.GetLength()));
  }
  out.Line("resource \"") << className << "\" " << hex << " \"" << text(findField(fields, "Comment")) << "\" data "
                          << data;
}
} // namespace

// Returns 2 for a wrong call and 1 for a file that cannot be read as a document.
int snvtool::docDump(const snvtool::Args& args)
{
  if (args.size() != 1)
  {
    prim::console.Line("Error: usage: snvtool doc dump FILE");
    return 2;
  }
  juce::MemoryBlock file;
  if (!snvtool::fileArgument(args[0]).loadFileAsData(file))
  {
    prim::console.Line("Error: cannot open ") << args[0].c_str();
    return 1;
  }
  // One container lies inside the other: outer is the file with its record, and the record's
  // "document" field holds the bytes of inner. Entry numbers count within their own container, so
  // each reference must be resolved against the right one.
  Body outer, inner;
  std::string error;
  if (!readContainer(file, outer, error))
  {
    prim::console.Line("Error: ") << error.c_str();
    return 1;
  }
  std::size_t record = 0;
  const ArchiveReadNode root = findField(outer.rootBlock, "");
  if (!root.IsValid() || !referredEntry(root, outer, record))
  {
    prim::console.Line("Error: the file has no record");
    return 1;
  }
  const ArchiveCursor recordFields = outer.Entry(record);
  // The text is gathered here and written in one go. If the inner container fails, the version and
  // metadata found so far are still printed, ahead of the error.
  prim::String out;
  const ArchiveReadNode version = findField(recordFields, "version");
  out.Line("version ");
  // Tag 4 and four little-endian bytes: 04 07 00 00 00 prints 7. The cast to a signed 32-bit
  // number keeps negatives, so four bytes FF print -1.
  if (version.IsValid() && version.GetLength() == 5 && version.GetStart()[0] == 4)
  {
    const std::uint8_t* p = version.GetStart() + 1;
    out << prim::int64(std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                    std::uint32_t(p[3]) << 24));
  }
  else
    out << "(none)";
  const ArchiveReadNode metaData = findField(recordFields, "metaData");
  out.Line("metaData ") << (metaData.IsValid() && !metaData.IsEmpty() ? text(metaData) : juce::String("(none)"));
  const ArchiveReadNode document = findField(recordFields, "document");
  juce::MemoryBlock bodyBytes;
  // A missing or empty field leaves bodyBytes empty, and readContainer is left to judge that.
  if (document.IsValid() && !document.IsEmpty())
    bodyBytes.replaceAll(document.GetStart(), std::size_t(document.GetLength()));
  if (!readContainer(bodyBytes, inner, error))
  {
    out.Line("Error: document: ") << error.c_str();
    out++;
    prim::console << out;
    return 1;
  }
  // "digest ok" rests on readContainer having returned true; nothing is compared here.
  out.Line("document Qvm") << inner.version << " " << prim::count(bodyBytes.getSize()) << " bytes digest ok";
  std::size_t documentEntry = 0;
  const ArchiveReadNode bodyRoot = findField(inner.rootBlock, "");
  // Without a usable root the dump ends after the line above, still with exit code 0.
  if (bodyRoot.IsValid() && referredEntry(bodyRoot, inner, documentEntry))
  {
    const ArchiveCursor fields = inner.Entry(documentEntry);
    printFields(fields, inner, out, "");
    std::size_t flowEntry = 0;
    const ArchiveReadNode flows = findField(fields, "Flows");
    // "Flows" is a reference, not the list: the list is the "Objects" field of the entry it names.
    // The resources below are reached in the same way.
    if (flows.IsValid() && referredEntry(flows, inner, flowEntry))
      forEachElement(findField(inner.Entry(flowEntry), "Objects"), inner,
                     [&](const juce::String& className, std::size_t entry) {
                       out.Line("object ") << prim::count(entry) << " \"" << className << "\"";
                       printFields(inner.Entry(entry), inner, out, "  ");
                       // A text box gets its description in addition to the plain fields, not in
                       // place of them.
                       if (className == "TextBox")
                         snvtool::describeTextBox(inner.Entry(entry), inner, out);
                     });
    std::size_t resourcesEntry = 0;
    const ArchiveReadNode resources = findField(fields, "Resources");
    if (resources.IsValid() && referredEntry(resources, inner, resourcesEntry))
      forEachElement(findField(inner.Entry(resourcesEntry), "Resources"), inner,
                     [&](const juce::String& className, std::size_t entry) {
                       printResource(className, entry, inner, out);
                     });
  }
  out++;
  prim::console << out;
  return 0;
}
