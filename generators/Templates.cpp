#include "generators/Templates.h"

#include "generators/FourPartGen.h"
#include "primitives/String.h"

#include <cstring>
#include <set>

// The archive's bytes are compiled in from resources/templates at build time.
extern const unsigned char templateArchiveData[];
extern const std::size_t templateArchiveSize;

juce::ZipFile& getTemplateArchive()
{
  // The zip reads the built-in bytes in place; nothing is copied.
  static juce::MemoryInputStream stream(templateArchiveData, templateArchiveSize, false);
  static juce::ZipFile zip(stream);
  return zip;
}

bool isValidGens(const juce::var& gens)
{
  const juce::Array<juce::var>* entries = gens.getArray();
  if (entries == nullptr || entries->isEmpty() || entries->size() > maxGroupEntries)
    return false;
  FourPartGen scratch;
  for (const juce::var& entry : *entries)
  {
    if (!scratch.readTemplate(entry))
      return false;
    scratch.clear();
  }
  return true;
}

bool isValidGenGroup(const juce::var& group)
{
  if (group.isVoid() || !group.isObject())
    return false;
  return group["gengroup"].isString() && isValidGens(group["gens"]);
}

namespace
{
// Template files are plain JSON: objects, arrays, double-quoted texts,
// true, false and null. This reader reads such text straight from its bytes
// into the value the framework's parser gives for it, several times faster,
// and leaves anything else (escapes, numbers, other quotes, bytes beyond
// ASCII, nesting deeper than allowed, text after the value) to that parser.
class PlainJsonReader
{
public:
  PlainJsonReader(const char* text, const char* end) : p(text), end(end) {}

  // False when the text is not of the plain kind.
  bool read(juce::var& result)
  {
    skipBlanks();
    if (p == end)
    {
      result = juce::var();
      return true;
    }
    if ((*p != '{' && *p != '[') || !value(result, 0))
      return false;
    skipBlanks();
    return p == end;
  }

private:
  const char* p;
  const char* end;

  void skipBlanks()
  {
    while (p != end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
      ++p;
  }

  bool word(const char* w)
  {
    for (; *w != 0; ++w, ++p)
      if (p == end || *p != *w)
        return false;
    return true;
  }

  // After the opening quote; up to and past the closing one.
  bool text(const char*& start, const char*& stop)
  {
    start = p;
    while (p != end && *p != '"')
    {
      const unsigned char c = static_cast<unsigned char>(*p);
      if (c == 0 || c == '\\' || c >= 0x80)
        return false;
      ++p;
    }
    if (p == end)
      return false;
    stop = p++;
    return true;
  }

  static juce::Identifier name(const char* start, const char* stop)
  {
    // The names the files use, without a trip through the string pool.
    static const juce::Identifier known[] = {"gengroup", "gens",   "gentype", "key", "meter",
                                             "satb",     "rhythm", "romans",  "doc", "matches"};
    const size_t length = size_t(stop - start);
    for (const juce::Identifier& k : known)
    {
      const char* bytes = k.getCharPointer().getAddress();
      if (std::strlen(bytes) == length && std::memcmp(bytes, start, length) == 0)
        return k;
    }
    return juce::Identifier(juce::String(juce::CharPointer_UTF8(start), juce::CharPointer_UTF8(stop)));
  }

  bool value(juce::var& result, int depth)
  {
    if (p == end)
      return false;
    const char c = *p++;
    if (c == '"')
    {
      const char *start, *stop;
      if (!text(start, stop))
        return false;
      result = juce::String(juce::CharPointer_UTF8(start), juce::CharPointer_UTF8(stop));
      return true;
    }
    if (c == 't')
    {
      result = true;
      return word("rue");
    }
    if (c == 'f')
    {
      result = false;
      return word("alse");
    }
    if (c == 'n')
    {
      result = juce::var();
      return word("ull");
    }
    if ((c != '{' && c != '[') || depth + 1 > maxTemplateNesting)
      return false;
    if (c == '[')
    {
      result = juce::Array<juce::var>();
      juce::Array<juce::var>& items = *result.getArray();
      for (;;)
      {
        // As the framework's parser, a comma may come before the bracket.
        skipBlanks();
        if (p != end && *p == ']')
          break;
        juce::var item;
        if (!value(item, depth + 1))
          return false;
        items.add(std::move(item));
        skipBlanks();
        if (p != end && *p == ',')
        {
          ++p;
          continue;
        }
        if (p != end && *p == ']')
          break;
        return false;
      }
      ++p;
      return true;
    }
    auto* object = new juce::DynamicObject();
    result = juce::var(object);
    for (;;)
    {
      skipBlanks();
      if (p == end)
        return false;
      if (*p == '}')
        break;
      const char *start, *stop;
      if (*p++ != '"' || !text(start, stop) || start == stop)
        return false;
      skipBlanks();
      if (p == end || *p++ != ':')
        return false;
      skipBlanks();
      juce::var item;
      if (!value(item, depth + 1))
        return false;
      object->setProperty(name(start, stop), std::move(item));
      skipBlanks();
      if (p != end && *p == ',')
      {
        ++p;
        continue;
      }
      if (p != end && *p == '}')
        break;
      return false;
    }
    ++p;
    return true;
  }
};

// A group file's bytes: read directly when plain, else as text.
juce::var parseGenGroupBytes(const void* bytes, size_t size)
{
  const char* text = static_cast<const char*>(bytes);
  juce::var plain;
  if (PlainJsonReader(text, text + size).read(plain))
    return plain;
  return parseGenGroupText(prim::TextFromUTF8(bytes, prim::count(size)));
}
} // namespace

juce::var parseGenGroupText(const juce::String& text)
{
  {
    const char* bytes = text.toRawUTF8();
    juce::var plain;
    if (PlainJsonReader(bytes, bytes + text.getNumBytesAsUTF8()).read(plain))
      return plain;
  }
  // The framework's parser recurses once per nesting level; deep nesting
  // would overflow the stack, so it is refused before parsing.
  // Its number reader also accumulates digits (of the whole part, and of an
  // exponent in a 32-bit integer) without a check, so a run of more than
  // nine digits outside a string is refused too; the format has no numbers.
  int depth = 0, digits = 0;
  bool inString = false, escaped = false;
  // The framework reads texts in either quote, each ended by its own.
  juce::juce_wchar quote = 0;
  for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
  {
    const juce::juce_wchar c = *p;
    digits = !inString && c >= '0' && c <= '9' ? digits + 1 : 0;
    if (digits > 9)
      return {};
    if (inString)
    {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == quote)
        inString = false;
    }
    else if (c == '"' || c == '\'')
    {
      inString = true;
      quote = c;
    }
    else if (c == '[' || c == '{')
    {
      if (++depth > maxTemplateNesting)
        return {};
    }
    else if (c == ']' || c == '}')
      --depth;
  }
  juce::var parsed;
  if (juce::JSON::parse(text, parsed).failed())
    return {};
  return parsed;
}

namespace
{
void loadFile(const juce::File& file, juce::Array<juce::var>& groups)
{
  juce::var group;
  juce::MemoryBlock bytes;
  if (file.getSize() <= maxTemplateFileBytes && file.loadFileAsData(bytes))
    group = parseGenGroupBytes(bytes.getData(), bytes.getSize());
  if (isValidGenGroup(group))
    groups.add(group);
  else
    prim::console << "Invalid gengroup in file: " << file.getFullPathName() << "\n";
}

// Walks the folder in listing order, files as they come and subfolders
// entered where they stand; a folder reached again through a link is not
// walked twice, and the walk stops at a fixed depth.
void walk(const juce::File& folder, int depth, std::set<juce::String>& seen, juce::Array<juce::var>& groups)
{
  if (depth > maxTemplateFolderDepth || !seen.insert(folder.getLinkedTarget().getFullPathName()).second)
    return;
  for (const juce::DirectoryEntry& entry :
       juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFilesAndDirectories,
                                     juce::File::FollowSymlinks::noCycles))
  {
    const juce::File file = entry.getFile();
    if (entry.isDirectory())
      walk(file, depth + 1, seen, groups);
    else if (file.getFileName().matchesWildcard("*.json", false))
      loadFile(file, groups);
  }
}
} // namespace

void loadGenGroupsFromFolder(const juce::File& folder, juce::Array<juce::var>& groups)
{
  std::set<juce::String> seen;
  walk(folder, 0, seen, groups);
}

void loadGenGroupsFromZip(juce::ZipFile& zip, const juce::String& folderName, juce::Array<juce::var>& groups)
{
  int index = -1;
  for (int i = 0; i < zip.getNumEntries() && index < 0; ++i)
    if (zip.getEntry(i)->filename == folderName)
      index = i;
  if (index < 0)
    return;
  for (int i = index + 1; i < zip.getNumEntries(); ++i)
  {
    const juce::ZipFile::ZipEntry* entry = zip.getEntry(i);
    if (entry->filename.endsWith("/"))
      break;
    if (!entry->filename.endsWith(".json"))
      continue;
    std::unique_ptr<juce::InputStream> stream(zip.createStreamForEntry(i));
    if (stream == nullptr)
      continue;
    juce::var group;
    if (entry->uncompressedSize <= maxTemplateFileBytes)
    {
      juce::MemoryBlock bytes;
      stream->readIntoMemoryBlock(bytes, maxTemplateFileBytes + 1);
      if (bytes.getSize() <= size_t(maxTemplateFileBytes))
        group = parseGenGroupBytes(bytes.getData(), bytes.getSize());
    }
    if (isValidGenGroup(group))
      groups.add(group);
    else
      prim::console << "Invalid gengroup in zipfile: " << entry->filename << "\n";
  }
}

juce::Array<TemplateCategory> getArchiveCategories(juce::ZipFile& zip)
{
  juce::Array<TemplateCategory> categories;
  for (int i = 0; i < zip.getNumEntries(); ++i)
  {
    const juce::String name = zip.getEntry(i)->filename;
    if (name.endsWith("/") && !name.dropLastCharacters(1).containsChar('/'))
      categories.add({name.dropLastCharacters(1), name});
  }
  return categories;
}

juce::Array<TemplateCategory> getUserCategories(const juce::File& userFolder)
{
  juce::Array<TemplateCategory> categories;
  for (const juce::DirectoryEntry& entry :
       juce::RangedDirectoryIterator(userFolder, false, "*", juce::File::findDirectories,
                                     juce::File::FollowSymlinks::noCycles))
  {
    const juce::File folder = entry.getFile();
    if (!folder.findChildFiles(juce::File::findFiles, false, "*.json").isEmpty())
      categories.add({folder.getFileName(), folder.getFullPathName()});
  }
  return categories;
}

void loadTemplateCategory(juce::ZipFile& zip, const juce::String& key, juce::Array<juce::var>& groups)
{
  if (key.startsWith("/") || key.startsWith("~"))
    loadGenGroupsFromFolder(juce::File(key), groups);
  else
    loadGenGroupsFromZip(zip, key, groups);
}
