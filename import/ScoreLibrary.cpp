/*
 * Reads library files from disk or from a zip archive in memory and turns them into bytes, text,
 * XML tables or music graphs; it also creates and updates tables on disk. The first character of a
 * name picks the source, so the same loaders serve both. A score goes from scoreFileName through
 * readLibraryBytes to readScoreFile, while a table goes through readLibraryText to parseTable.
 * Adding a row reads the whole table, edits it in memory and rewrites the file. Sizes are checked
 * before a buffer is allocated, and failure comes back as false or null.
 */
#include "import/ScoreLibrary.h"

#include "graph/Archive.h"
#include "primitives/File.h"

#include <pwd.h>
#include <unistd.h>

namespace menc
{
namespace
{
// Score files and index tables on disk are read whole; nothing the library
// writes comes near this.
constexpr juce::int64 MaxLibraryFileBytes = juce::int64(256) << 20;

// An empty file counts as a failure here; readFileText handles that case itself before calling.
bool readDiskFile(const juce::File& file, juce::MemoryBlock& bytes)
{
  const juce::String path = file.getFullPathName();
  const prim::count size = prim::FileSize(path.toRawUTF8());
  if (size <= 0 || size > MaxLibraryFileBytes)
    return false;
  bytes.setSize(size_t(size));
  if (!prim::ReadFile(path.toRawUTF8(), bytes.getData(), size))
  {
    // Drops the buffer so that a failed read leaves no partly filled bytes behind.
    bytes.reset();
    return false;
  }
  return true;
}

prim::String textOf(const juce::MemoryBlock& bytes)
{
  return prim::String(bytes.getData(), prim::count(bytes.getSize()));
}

// Index tables are plain elements and attributes. A document type could name
// files to read or entities that expand without bound in the framework's
// parser, which also recurses once per nested element, so a table that
// declares one or nests deeply is not read.
std::unique_ptr<juce::XmlElement> parseTable(const prim::String& text)
{
  const juce::String& table = text.juceString();
  if (table.isEmpty() || !archive_detail::XmlLooksSafe(table.toRawUTF8(), table.getNumBytesAsUTF8()))
    return nullptr;
  juce::XmlDocument document(table);
  std::unique_ptr<juce::XmlElement> root = document.getDocumentElement();
  // A root is handed out only if the parser reported no error, so callers never work on a table
  // that was cut short.
  return document.getLastParseError().isEmpty() ? std::move(root) : nullptr;
}

juce::String escapeAttribute(const juce::String& text)
{
  // The ampersand has to be replaced first: done later, it would turn the "&lt;" made from "<"
  // into "&amp;lt;".
  return text.replace("&", "&amp;")
      .replace("<", "&lt;")
      .replace(">", "&gt;")
      .replace("\"", "&quot;")
      .replace("'", "&apos;");
}

bool writeText(const juce::File& file, const juce::String& text)
{
  // The pointer refers to storage held by text, which outlives the write. The length leaves out
  // the terminating null.
  const char* utf8 = text.toRawUTF8();
  return prim::WriteFile(file, utf8, prim::count(std::strlen(utf8)));
}
} // namespace

bool readZipEntry(juce::ZipFile& zip, int index, juce::MemoryBlock& bytes, prim::String& error)
{
  bytes.reset();
  const juce::ZipFile::ZipEntry* entry = zip.getEntry(index);
  if (entry == nullptr)
  {
    error = "No such entry in the archive.";
    return false;
  }
  if (entry->uncompressedSize < 0 || entry->uncompressedSize > MaxZipEntryBytes)
  {
    error << "The archive entry '" << entry->filename << "' is larger than "
          << prim::int64(MaxZipEntryBytes >> 20) << " MiB.";
    return false;
  }
  std::unique_ptr<juce::InputStream> in(zip.createStreamForEntry(index));
  if (in == nullptr)
  {
    error << "The archive entry '" << entry->filename << "' cannot be opened.";
    return false;
  }
  // Read one byte past the claimed size: an entry that inflates to more than
  // it claims is damaged (or hostile) and is not read on.
  const size_t claimed = size_t(entry->uncompressedSize);
  bytes.setSize(claimed + 1);
  size_t total = 0;
  while (total < claimed + 1)
  {
    // Each read asks for at most 1 MiB, which keeps the count within the int that read() takes;
    // the loop goes on until the buffer is full or the stream ends.
    const int wanted = int(std::min<size_t>(claimed + 1 - total, 1 << 20));
    const int got = in->read(static_cast<char*>(bytes.getData()) + total, wanted);
    if (got <= 0)
      break;
    total += size_t(got);
  }
  // Catches both directions. For an entry claiming 10 bytes the buffer holds 11: a total of 10
  // passes, while 7 (cut short) and 11 (too long) both fail.
  if (total != claimed)
  {
    bytes.reset();
    error << "The archive entry '" << entry->filename << "' is damaged.";
    return false;
  }
  // Cuts off the extra probe byte, so the caller sees exactly the entry's size.
  bytes.setSize(claimed);
  return true;
}

// The zip reads through stream, so stream must stay declared before it in the class. The data is
// not copied and must outlive the archive.
ExampleScoreArchive::ExampleScoreArchive(const void* data, size_t size)
    : stream(data, size, false), zip(stream)
{
}

// Scans the entries in order, so the first one wins if a name occurs twice.
int ExampleScoreArchive::find(const prim::String& name) const
{
  for (int i = 0; i < zip.getNumEntries(); i++)
    if (zip.getEntry(i)->filename == name.juceString())
      return i;
  return -1;
}

// The message from readZipEntry is dropped, as callers get only success or failure. A name that is
// not found leaves bytes untouched, which is why readLibraryBytes empties them beforehand.
bool ExampleScoreArchive::read(const prim::String& name, juce::MemoryBlock& bytes) const
{
  const int index = find(name);
  prim::String error;
  return index >= 0 && readZipEntry(zip, index, bytes, error);
}

juce::StringArray ExampleScoreArchive::getEntryNames() const
{
  juce::StringArray names;
  for (int i = 0; i < zip.getNumEntries(); i++)
    names.add(zip.getEntry(i)->filename);
  return names;
}

bool isLibraryDiskPath(const prim::String& name)
{
  return name.StartsWith("/") || name.StartsWith("~");
}

juce::File libraryDiskFile(const prim::String& path)
{
  const juce::String text = path.juceString();
  // Handles "~" alone and "~/...": "~/a/b" becomes "a/b" under the home folder from the user's
  // account record. Other text, such as "~name/a", goes to juce::File as it stands.
  if (text.startsWithChar('~') && (text.length() == 1 || text[1] == '/'))
    if (const passwd* user = ::getpwuid(::getuid()))
      return juce::File(prim::TextFromUTF8(user->pw_dir)).getChildFile(text.substring(2));
  return juce::File(text);
}

bool readFileText(const prim::String& path, prim::String& text)
{
  text = prim::String();
  juce::MemoryBlock bytes;
  const juce::File file = libraryDiskFile(path);
  // An existing empty file is a success with empty text, although readDiskFile would refuse it.
  // readLibraryText turns that success into false again.
  if (file.existsAsFile() && file.getSize() == 0)
    return true;
  if (!readDiskFile(file, bytes))
    return false;
  text = textOf(bytes);
  return true;
}

bool readLibraryText(const ExampleScoreArchive& archive, const prim::String& name, prim::String& text)
{
  if (isLibraryDiskPath(name))
    return readFileText(name, text) && text.isNotEmpty();
  text = prim::String();
  juce::MemoryBlock bytes;
  if (!archive.read(name, bytes))
    return false;
  text = textOf(bytes);
  return text.isNotEmpty();
}

bool readLibraryBytes(const ExampleScoreArchive& archive, const prim::String& name, juce::MemoryBlock& bytes)
{
  bytes.reset();
  const bool read = isLibraryDiskPath(name) ? readDiskFile(libraryDiskFile(name), bytes) : archive.read(name, bytes);
  return read && bytes.getSize() > 0;
}

std::unique_ptr<juce::XmlElement> readLibraryIndex(const ExampleScoreArchive& archive, const prim::String& name)
{
  prim::String text;
  // The result can be ignored because a failed read leaves text empty, and parseTable gives null
  // for empty text.
  readLibraryText(archive, name, text);
  std::unique_ptr<juce::XmlElement> root = parseTable(text);
  if (root != nullptr && isLibraryDiskPath(name))
    root->setAttribute("directory", libraryDiskFile(name).getParentDirectory().getFullPathName());
  return root;
}

bool createLibraryIndex(const juce::File& indexFile, const prim::String& title)
{
  // Whatever already stands at this path is left as it is, without a check that it is a table.
  if (indexFile.exists())
    return true;
  const juce::String name = title.isEmpty() ? indexFile.getFileNameWithoutExtension() : title.juceString();
  // The title goes into an attribute: escaped like every text put into XML.
  juce::String text = "<xmltable title='";
  text << escapeAttribute(name) << "'>\n"
       << "  <xmlcolumns>\n"
       << "    <column name='composer'/>\n"
       << "    <column name='title'/>\n"
       << "    <column name='key'/>\n"
       << "    <column name='meter'/>\n"
       << "    <column name='file' visible='no'/>\n"
       << "  </xmlcolumns>\n"
       << "  <xmlrows>\n"
       << "  </xmlrows>\n"
       << "</xmltable>\n";
  return writeText(indexFile, text);
}

bool addLibraryIndexRow(const ExampleScoreArchive& archive, const juce::File& indexFile, const prim::String& fileName,
                        const prim::String& title, const prim::String& composer, const prim::String& key,
                        const prim::String& meter)
{
  // The full path starts with "/", so the table comes from disk and the archive is not consulted.
  std::unique_ptr<juce::XmlElement> root = readLibraryIndex(archive, prim::String(indexFile.getFullPathName()));
  if (root == nullptr)
    return false;
  if (juce::XmlElement* rows = root->getChildByName("xmlrows"))
  {
    juce::XmlElement* row = nullptr;
    // The file attribute is the key of a row and compares exactly, case included. The first match
    // is updated in place, so importing the same source again adds no second row.
    for (auto* r : rows->getChildIterator())
      if (r->getStringAttribute("file") == fileName.juceString())
      {
        row = r;
        break;
      }
    if (row == nullptr)
      row = rows->createNewChildElement("row");
    row->setAttribute("composer", composer.juceString());
    row->setAttribute("title", title.juceString());
    row->setAttribute("key", key.juceString());
    row->setAttribute("meter", meter.juceString());
    row->setAttribute("file", fileName.juceString());
  }
  juce::XmlElement::TextFormat format;
  format.customEncoding = "UTF-8";
  format.lineWrapLength = 60;
  format.newLineChars = "\n";
  return writeText(indexFile, root->toString(format));
}
prim::String scoreFileName(const prim::String& path)
{
  const juce::String text = path.juceString();
  // Removes the four characters of the extension: "a/Song.XML" becomes "a/Song.mgf".
  if (text.endsWithIgnoreCase(".xml"))
    return text.dropLastCharacters(4) + ".mgf";
  return path;
}

std::unique_ptr<Music> loadLibraryScore(const ExampleScoreArchive& archive, const prim::String& path)
{
  const prim::String name = scoreFileName(path);
  juce::MemoryBlock bytes;
  if (!readLibraryBytes(archive, name, bytes))
  {
    prim::console.Line("Error: MGF loading of '" + name + "' failed.\n");
    return nullptr;
  }
  // The stream reads bytes in place, so the block has to live until readScoreFile returns.
  juce::MemoryInputStream in(bytes, false);
  std::unique_ptr<Music> music = readScoreFile(in);
  if (music == nullptr)
    prim::console.Line("Error: couldn't read MGF data from storage\n");
  return music;
}

std::unique_ptr<Music> readScoreFile(juce::InputStream& in)
{
  Archive reader(in);
  // After a failed load the graph may still point at objects the archive
  // made and frees when it goes, so the graph goes first.
  auto music = std::make_unique<Music>();
  // Resetting here destroys the failed graph while reader still exists. The declaration order
  // gives the same sequence if Load throws, since locals are destroyed in reverse.
  if (!reader.Load(*music))
    music.reset();
  return music;
}
} // namespace menc
