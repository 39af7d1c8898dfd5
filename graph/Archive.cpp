#include "graph/Archive.h"

#include <algorithm>
#include <new>
#include <vector>

namespace archive_detail
{
// The framework's XML parser recurses once per nested element and expands
// entities declared in a document type without bound, so text from a file
// is parsed only when it declares no document type and nests moderately.
// It also loops for ever on a processing instruction inside an element that
// text follows (it skips the instruction, sees text, goes back to the
// instruction to read the text, and stops there), so "<?" is allowed only
// before the first element: the declaration is the one we write. A
// hexadecimal character reference that the end of the text cuts off makes it
// step past the text's terminator and read on beyond it, so every "&#" needs
// a ";" after it, and a zero byte (where the parser's text would end) is
// refused. The scan is a conservative outline of the markup: it counts every
// tag that can open an element.
bool XmlLooksSafe(const char* text, std::size_t n)
{
  constexpr int maxDepth = 256;
  const std::string_view s(text, n);
  if (s.find('\0') != std::string_view::npos)
    return false;
  if (const std::size_t reference = s.rfind("&#");
      reference != std::string_view::npos && s.find(';', reference) == std::string_view::npos)
    return false;
  // An unknown entity stands for its own name, and a name that starts with
  // "<" is parsed again as markup, up to the ";" that ends it: a text of its
  // own whose end the checks here do not see.
  if (s.find("&<") != std::string_view::npos)
    return false;
  int depth = 0;
  bool elementSeen = false;
  std::size_t i = 0;
  auto skipPast = [&](std::string_view terminator) {
    const std::size_t at = s.find(terminator, i);
    i = at == std::string_view::npos ? n : at + terminator.size();
  };
  while (i < n)
  {
    if (s[i] != '<')
    {
      ++i;
      continue;
    }
    if (s.compare(i, 4, "<!--") == 0)
      skipPast("-->");
    else if (s.compare(i, 9, "<![CDATA[") == 0)
      skipPast("]]>");
    else if (s.compare(i, 2, "<!") == 0)
      return false; // a document type or other declaration
    else if (s.compare(i, 2, "<?") == 0)
      skipPast("?>");
    else if (s.compare(i, 2, "</") == 0)
    {
      --depth;
      skipPast(">");
    }
    else
    {
      // An opening tag: find its end outside quoted attribute values. From
      // the first one on, the bytes "<?" are refused wherever they stand,
      // since the parser's idea of where a tag ends need not be this scan's.
      if (!elementSeen)
      {
        elementSeen = true;
        if (s.find("<?", i) != std::string_view::npos)
          return false;
      }
      ++i;
      char quote = 0;
      bool selfClosing = false;
      for (; i < n; ++i)
      {
        const char c = s[i];
        if (quote != 0)
        {
          if (c == quote)
            quote = 0;
        }
        else if (c == '"' || c == '\'')
          quote = c;
        else if (c == '>')
        {
          selfClosing = s[i - 1] == '/';
          ++i;
          break;
        }
      }
      if (!selfClosing && ++depth > maxDepth)
        return false;
    }
  }
  return true;
}

bool XmlCannotBeWrittenOnOneLine(const juce::XmlElement& root)
{
  std::vector<const juce::XmlElement*> pending{&root};
  while (!pending.empty())
  {
    const juce::XmlElement* element = pending.back();
    pending.pop_back();
    bool afterText = false;
    for (const juce::XmlElement* child = element->getFirstChildElement(); child != nullptr;
         child = child->getNextElement())
    {
      if (child->isTextElement())
      {
        afterText = true;
        continue;
      }
      if (afterText && (child->getFirstChildElement() != nullptr || child->getNumAttributes() > 0))
        return true;
      pending.push_back(child);
    }
  }
  return false;
}
} // namespace archive_detail

//==============================================================================
// Construction

Archive::Archive(juce::OutputStream& out) : mode(1), version(2), output(&out) {}

Archive::Archive(juce::InputStream& in, void* readContext) : mode(0), input(&in), context(readContext)
{
  readStack.reserve(1024);
}

Archive::~Archive()
{
  deleteUnclaimed();
}

bool Archive::Fail(std::string_view reason)
{
  if (failed)
    return false;
  if (enclosing != nullptr && !enclosing->CheckDigest())
  {
    // Reported by the enclosing archive: its bytes were damaged.
    failed = true;
    error = enclosing->error;
    return false;
  }
  if (pendingDigest != nullptr && pendingDigest->IsStarted() && !pendingDigest->Matches())
    reason = "Qvm archive digest mismatch";
  failed = true;
  error.assign(reason.data(), reason.size());
  // A whole line: the console starts a line only where one is due, and what
  // is printed next (the caller's own message, another channel's output)
  // would otherwise run on from this one.
  prim::console.Line(("Error: " + error + "\n").c_str());
  return false;
}

bool Archive::CheckDigest()
{
  if (pendingDigest == nullptr || failed)
    return !failed;
  const bool matches = pendingDigest->Matches();
  pendingDigest.reset();
  if (!matches)
    return Fail("Qvm archive digest mismatch");
  return true;
}

//==============================================================================
// Loading the container

bool Archive::Load()
{
  if (!IsReading())
    return false;
  if (loadAttempted)
    return loadSucceeded;
  loadAttempted = true;
  std::string why;
  if (deferDigest)
    pendingDigest = std::make_unique<graph::qvm::DigestCheck>();
  const bool read = graph::qvm::Read(*input, body, why, pendingDigest.get(), knownDigest.get(),
                                     inflationWatcher ? &inflationWatcher : nullptr);
  knownDigest.reset();
  inflationWatcher = nullptr;
  if (!read)
  {
    pendingDigest.reset(); // Read waited for it and reported a mismatch
    return Fail(why);
  }
  version = body.version;
  try
  {
    slots.assign(body.NumEntries(), Slot{});
  }
  catch (const std::bad_alloc&)
  {
    return Fail("Qvm archive needs more memory than there is");
  }
  entryBudget = std::uint64_t(body.size) * 4 + (std::uint64_t(1) << 20);

  // The root fields are the current list until the load is finished.
  readStack.clear();
  listBegin = listHead = 0;
  listRest = body.rootBlock;
  if (!checkRest(listRest, "Qvm archive is damaged: a root field runs past the root block"))
    return false;
  loadSucceeded = true;
  return true;
}

void Archive::finishLoad()
{
  for (auto& slot : slots)
    if (slot.state == SlotState::created)
    {
      orphans.push_back(Orphan{slot.object, slot.type->destroy});
      slot.state = SlotState::empty;
    }
  if (!orphans.empty())
    Fail("Qvm archive holds an object that nothing owns");
  std::vector<Slot>().swap(slots);
  std::vector<ArchiveReadNode>().swap(readStack);
  listBegin = listHead = 0;
  listRest = ArchiveCursor();
  if (!keepBody)
  {
    body.bytes.free();
    body.size = 0;
  }
  std::vector<graph::qvm::Body::EntrySpan>().swap(body.entries);
  body.rootBlock = ArchiveCursor();
  createdIndex.clear();
  createdIndexBuilt = false;
}

void Archive::deleteUnclaimed()
{
  for (auto& slot : slots)
    if (slot.state == SlotState::created)
    {
      orphans.push_back(Orphan{slot.object, slot.type->destroy});
      slot.state = SlotState::empty;
    }
  for (auto it = orphans.rbegin(); it != orphans.rend(); ++it)
    it->destroy(it->object);
  orphans.clear();
}

bool Archive::claimAddress(const void* address)
{
  if (!createdIndexBuilt)
  {
    for (std::size_t i = 0; i < slots.size(); ++i)
      if (slots[i].state == SlotState::created || slots[i].state == SlotState::claimed)
        createdIndex[slots[i].object] = std::uint32_t(i);
    createdIndexBuilt = true;
  }
  const auto it = createdIndex.find(address);
  if (it == createdIndex.end())
    return false;
  return claimSlot(slots[it->second]);
}

//==============================================================================
// Nodes

ArchiveNode Archive::AppendField(ArchiveKey key)
{
  return writer.AddField(key.View());
}

ArchiveReadNode Archive::takeChild(std::string_view name)
{
  if (mode != 0 || failed)
    return ArchiveReadNode();
  // Nodes split off earlier and still unread.
  const std::size_t end = readStack.size();
  for (std::size_t i = listHead; i < end; ++i)
  {
    ArchiveReadNode& item = readStack[i];
    if (!item.IsValid() || item.GetName() != name)
      continue;
    const ArchiveReadNode node = item;
    item.valid = false;
    if (i == listHead)
      while (listHead < end && !readStack[listHead].IsValid())
        ++listHead;
    return node;
  }
  // Then the rest of the block, split one node at a time; routines read in
  // the order they wrote, so the node asked for is usually the next one.
  while (!listRest.AtEnd())
  {
    ArchiveReadNode node;
    if (!node.Parse(listRest, true))
    {
      Fail("Qvm archive is damaged: a field runs past its entry");
      return ArchiveReadNode();
    }
    if (node.GetName() == name)
      return node;
    readStack.push_back(node);
  }
  return ArchiveReadNode();
}

bool Archive::checkRest(ArchiveCursor rest, const char* failure)
{
  return graph::qvm::SplitsIntoFields(rest) || Fail(failure);
}

Archive::ScopedChildList::ScopedChildList(Archive& a, std::uint32_t entry) : archive(a)
{
  archive.writer.BeginEntry(entry);
}

Archive::ScopedChildList::~ScopedChildList()
{
  archive.writer.EndEntry();
}

Archive::TypeNameGuard::TypeNameGuard(Archive& a, const char* name) : archive(a)
{
  for (const char* n : archive.classNames)
    if (std::strcmp(n, name) == 0)
    {
      archive.reentered = true;
      return;
    }
  archive.classNames.push_back(name);
}

Archive::TypeNameGuard::~TypeNameGuard()
{
  if (archive.reentered)
    archive.reentered = false;
  else if (!archive.classNames.empty())
    archive.classNames.pop_back();
}

//==============================================================================
// Writing

void Archive::putIndex(ArchiveNode node, std::uint32_t index)
{
  const std::uint8_t bytes[5] = {5, std::uint8_t(index), std::uint8_t(index >> 8), std::uint8_t(index >> 16),
                                 std::uint8_t(index >> 24)};
  node.Append(bytes, 5);
}

bool Archive::entryFor(const void* address, const std::type_info& type, bool tracked, std::uint32_t& index)
{
  if (tracked && pointerToIndex.Find(address, &type, index))
    return false;
  if (writer.NumEntries() >= std::numeric_limits<std::uint32_t>::max())
  {
    Fail("the archive holds too many objects to be written");
    index = 0;
    return false;
  }
  index = writer.NewEntry();
  if (tracked)
    pointerToIndex.Insert(address, &type, index);
  return true;
}

std::size_t Archive::PointerTable::home(const void* address, const std::type_info* type) const
{
  const auto a = std::uint64_t(reinterpret_cast<std::uintptr_t>(address));
  const auto t = std::uint64_t(reinterpret_cast<std::uintptr_t>(type));
  std::uint64_t h = (a ^ (t * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
  h ^= h >> 31;
  return std::size_t(h) & (slots.size() - 1);
}

bool Archive::PointerTable::Find(const void* address, const std::type_info* type, std::uint32_t& index) const
{
  if (slots.empty())
    return false;
  for (std::size_t i = home(address, type);; i = (i + 1) & (slots.size() - 1))
  {
    const Slot& s = slots[i];
    if (s.type == nullptr)
      return false;
    if (s.address == address && s.type == type)
    {
      index = s.index;
      return true;
    }
  }
}

void Archive::PointerTable::Insert(const void* address, const std::type_info* type, std::uint32_t index)
{
  if ((used + 1) * 2 > slots.size())
  {
    std::vector<Slot> old;
    old.swap(slots);
    slots.assign(std::max<std::size_t>(64, old.size() * 2), Slot{nullptr, nullptr, 0});
    used = 0;
    for (const Slot& s : old)
      if (s.type != nullptr)
        Insert(s.address, s.type, s.index);
  }
  std::size_t i = home(address, type);
  while (slots[i].type != nullptr)
    i = (i + 1) & (slots.size() - 1);
  slots[i] = Slot{address, type, index};
  ++used;
}

void Archive::PointerTable::Clear()
{
  std::vector<Slot>().swap(slots);
  used = 0;
}

bool Archive::enterWrite()
{
  if (depth >= MaxDepth)
    return Fail("the archive is nested too deeply to be written");
  ++depth;
  return true;
}

void Archive::writeText(ArchiveNode node, const juce::String& text)
{
  node.Append(text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void Archive::writeXml(ArchiveNode node, const juce::XmlElement* element)
{
  if (element != nullptr)
    writeText(node, element->toString(juce::XmlElement::TextFormat().singleLine()));
}

//==============================================================================
// Reading

bool Archive::decodeLongIndex(const ArchiveReadNode& node, std::uint32_t& index)
{
  ArchiveCursor c = node.GetCursor();
  std::uint8_t tag = 0;
  if (!c.ReadByte(tag))
    return Fail("Qvm archive is damaged: a reference is empty");
  std::uint64_t value = 0;
  if (tag == 5 || tag == 7)
  {
    const std::size_t width = tag == 5 ? 4 : 8;
    if (c.Remaining() < width)
      return Fail("Qvm archive is damaged: a reference is cut short");
    for (std::size_t i = 0; i < width; ++i)
      value |= std::uint64_t(c.pos[i]) << (8 * i);
    value &= 0xFFFFFFFFu; // a 64-bit index uses its low 32 bits
  }
  else
    return Fail("Qvm archive is damaged: a reference has tag " + std::to_string(tag));
  if (value >= body.NumEntries())
    return Fail("Qvm archive is damaged: a reference names entry " + std::to_string(value) + " of " +
                std::to_string(body.NumEntries()));
  index = std::uint32_t(value);
  return true;
}

bool Archive::readText(const ArchiveReadNode& node, juce::String& text)
{
  const std::uint8_t* start = node.GetStart();
  std::size_t n = std::size_t(node.GetLength());
  if (n == 0)
  {
    text = juce::String();
    return true;
  }
  // Text ends at a zero byte, as everywhere in the program's strings.
  if (const void* zero = std::memchr(start, 0, n))
    n = std::size_t(static_cast<const std::uint8_t*>(zero) - start);
  if (!prim::IsWellFormedUTF8(start, prim::count(n)))
    return Fail("Qvm archive is damaged: a text field is not valid UTF-8");
  text = n == 0 ? juce::String() : juce::String::fromUTF8(reinterpret_cast<const char*>(start), int(n));
  return true;
}

bool Archive::readXml(const ArchiveReadNode& node, std::unique_ptr<juce::XmlElement>& element)
{
  juce::String text;
  if (!readText(node, text))
    return false;
  element.reset();
  // Empty text, text that does not parse, text the parser cannot be trusted
  // with and an element that could not be written back all give no element.
  if (text.isNotEmpty() && archive_detail::XmlLooksSafe(text.toRawUTF8(), text.getNumBytesAsUTF8()))
    element = juce::parseXML(text);
  if (element != nullptr && archive_detail::XmlCannotBeWrittenOnOneLine(*element))
    element.reset();
  return true;
}

//==============================================================================
// String maps: the count 0, then key and value children alternating, in key
// order, only entries that hold a value.

bool Archive::writeMap(ArchiveNode node, const prim::StringMap& map)
{
  node.AppendVarint(0);
  const prim::count n = map.n();
  for (prim::count i = 0; i < n; ++i)
  {
    const prim::StringMap::Entry& entry = map.ith(i);
    writeText(node.AddUnnamedChild(), entry.key.juceString());
    writeText(node.AddUnnamedChild(), entry.value.juceString());
  }
  return true;
}

bool Archive::readMap(const ArchiveReadNode& node, prim::StringMap& map)
{
  map.Clear();
  ArchiveCursor cursor = node.GetCursor();
  std::uint64_t ignored = 0;
  if (version >= 2 && !cursor.ReadVarint(ignored))
    return Fail("Qvm archive is damaged: a map's element count is malformed");
  struct Pair
  {
    juce::String key, value;
  };
  std::vector<Pair> pairs;
  while (!cursor.AtEnd() && !failed)
  {
    ArchiveReadNode keyNode, valueNode;
    if (!keyNode.Parse(cursor, false))
      return Fail("Qvm archive is damaged: a map element runs past its block");
    if (cursor.AtEnd())
      break; // a key without its value sets nothing
    if (!valueNode.Parse(cursor, false))
      return Fail("Qvm archive is damaged: a map element runs past its block");
    Pair pair;
    if (!readText(keyNode, pair.key) || !readText(valueNode, pair.value))
      return false;
    pairs.push_back(std::move(pair));
  }
  // Setting the pairs one by one in file order gives each key its last value.
  // The map inserts cheaply only in ascending key order, so the pairs are put
  // in that order first (a file could otherwise make loading quadratic).
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.key.compare(b.key) < 0; });
  for (std::size_t i = 0; i < pairs.size(); ++i)
  {
    if (i + 1 < pairs.size() && pairs[i + 1].key == pairs[i].key)
      continue;
    map[prim::String(pairs[i].key)] = pairs[i].value;
  }
  return !failed;
}
