#include "import/MusicXmlImport.h"

#include "graph/ScoreNames.h"
#include "import/MusicXmlDocument.h"
#include "import/ScoreLibrary.h"
#include "import/ScoreWalker.h"
#include "primitives/RegularFile.h"
#include "primitives/String.h"
#include "primitives/TemporaryFolder.h"
#include "tonal/KeyCode.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace menc
{
namespace
{
// The headers an archive's central directory holds, counted one by one: the
// end record's count cannot say more than 65,535. The directory is found as
// the framework's reader finds it (the last end record within the last MiB,
// its offset taken one header back where it points just past the
// signature); 0 when there is none.
juce::int64 countDirectoryEntries(juce::InputStream& input)
{
  const juce::int64 total = input.getTotalLength();
  const juce::int64 tailStart = std::max<juce::int64>(0, total - (juce::int64(1) << 20));
  juce::MemoryBlock tail;
  input.setPosition(tailStart);
  if (total < 22 || input.readIntoMemoryBlock(tail, ssize_t(total - tailStart)) != size_t(total - tailStart))
    return 0;
  const auto* t = static_cast<const unsigned char*>(tail.getData());
  juce::int64 end = -1;
  for (juce::int64 i = juce::int64(tail.getSize()) - 22; i >= 0 && end < 0; i--)
    if (juce::ByteOrder::littleEndianInt(t + i) == 0x06054b50)
      end = i;
  if (end < 0)
    return 0;
  const juce::int64 directoryEnd = tailStart + end;
  juce::int64 at = juce::ByteOrder::littleEndianInt(t + end + 16);

  juce::BufferedInputStream in(input, 1 << 16);
  unsigned char header[46];
  auto headerAt = [&](juce::int64 position) {
    return position >= 0 && position + 46 <= directoryEnd && in.setPosition(position) && in.read(header, 46) == 46 &&
           juce::ByteOrder::littleEndianInt(header) == 0x02014b50;
  };
  if (!headerAt(at) && headerAt(at - 4))
    at -= 4;
  juce::int64 count = 0;
  while (headerAt(at))
  {
    count++;
    // The header, then its name, extra field and comment.
    at += 46 + juce::int64(juce::ByteOrder::littleEndianShort(header + 28)) +
          juce::ByteOrder::littleEndianShort(header + 30) + juce::ByteOrder::littleEndianShort(header + 32);
  }
  return count;
}

prim::String plural(int n, const char* noun, const char* after)
{
  prim::String text;
  text << n << " " << noun << (n == 1 ? "" : "s") << after;
  return text;
}
} // namespace

MusicXmlImport::MusicXmlImport(const prim::TemporaryFolder& temporaryFolder) : temporaryFolder(temporaryFolder) {}

MusicXmlImport::~MusicXmlImport() = default;

bool MusicXmlImport::loadFile(const juce::File& given)
{
  MusicXmlDocument document;
  juce::File xmlFile;
  if (given.hasFileExtension(".mxl"))
  {
    xmlFile = unpackCompressedMusicXml(given, &document);
    if (!xmlFile.existsAsFile())
      document.addError("Failed to restore compressed MusicXML archive.");
  }
  else
  {
    xmlFile = given;
  }

  score.reset();
  file = xmlFile;
  messages.clear();
  if (xmlFile != juce::File())
    addMessage(prim::String("File:") + prim::String(xmlFile.getFullPathName()));

  if (xmlFile.existsAsFile())
  {
    if (document.parse(prim::String(xmlFile.getFullPathName()), true))
      score.reset(document.createScore());
    if (score != nullptr)
    {
      MusicXmlMomentWalker walker(document);
      if (!walker.walk(*score, false))
        score.reset();
    }
  }
  else
  {
    document.addError("File does not exist.");
  }
  for (int i = 0; i < document.getNumMessages(); i++)
    addMessage(document.getMessage(i));
  return score != nullptr;
}

juce::File MusicXmlImport::unpackCompressedMusicXml(const juce::File& archiveFile, XercesXmlDocument* report)
{
  // A FIFO or a device would hang the open or the read of the archive.
  if (!prim::IsReadableRegularFile(archiveFile.getFullPathName().toRawUTF8()))
  {
    if (report != nullptr)
      report->addError("The archive cannot be read.");
    return {};
  }
  juce::ZipFile zip(archiveFile);
  // The archive's container names its score (its first rootfile; further
  // ones are other renderings, which a program may list first). Those
  // entries are tried first, then every entry in the archive's order, so an
  // archive without a container, or whose container names nothing usable,
  // still finds its score.
  juce::Array<int> order = rootfileEntries(zip);
  // The named entries are few: each entry is looked for among them alone,
  // not among every entry added before it.
  const juce::Array<int> named = order;
  for (int i = 0; i < zip.getNumEntries(); i++)
    if (!named.contains(i))
      order.add(i);
  // Each entry may hold up to the entry cap; an archive of many large
  // entries (pictures, or zeros that compress to nothing) would keep the
  // search inflating for minutes. A score's archive holds far less than this
  // beside its score.
  const juce::int64 searchBudget = 2 * MaxZipEntryBytes;
  juce::int64 searched = 0;
  bool stopped = false;
  for (const int i : order)
  {
    // An entry over the cap is refused unread and costs nothing.
    if (const juce::ZipFile::ZipEntry* entry = zip.getEntry(i);
        entry != nullptr && entry->uncompressedSize > 0 && entry->uncompressedSize <= MaxZipEntryBytes)
    {
      searched += entry->uncompressedSize;
      if (searched > searchBudget)
      {
        if (report != nullptr)
        {
          prim::String error;
          error << "The archive holds more than " << prim::int64(searchBudget >> 20)
                << " MiB before its score; the search stopped.";
          report->addError(error);
        }
        stopped = true;
        break;
      }
    }
    juce::MemoryBlock bytes;
    prim::String error;
    if (!readZipEntry(zip, i, bytes, error))
    {
      if (report != nullptr)
        report->addError(error);
      continue;
    }
    // The bytes are written unchanged, so an entry in another encoding
    // reaches the parser as it was.
    if (!holdsScore(bytes))
      continue;
    const juce::String name = archiveFile.getFileNameWithoutExtension() + ".xml";
    if (!temporaryFolder.writeFile(name.toStdString(), bytes.getData(), prim::count(bytes.getSize())))
      return {};
    return juce::File(juce::String(temporaryFolder.path())).getChildFile(name);
  }
  // The framework's reader takes in only as many entries as the end
  // record's count says, a 16-bit number: an archive of more entries gives
  // it 65,535 of them (ZIP64) or the count past a multiple of 65,536 (a
  // writer that lets it wrap). Its score may be among those left out.
  if (!stopped && report != nullptr)
    if (juce::FileInputStream in(archiveFile); in.openedOk())
      if (const juce::int64 held = countDirectoryEntries(in); held > zip.getNumEntries() && held > 65535)
      {
        prim::String error;
        error << "The archive holds " << prim::int64(held) << " entries, more than the 65535 that can be read.";
        report->addError(error);
      }
  return {};
}

bool MusicXmlImport::holdsScore(const juce::MemoryBlock& bytes)
{
  const auto* b = static_cast<const unsigned char*>(bytes.getData());
  const size_t n = bytes.getSize();
  // UTF-16 text (as some programs write it, after its byte-order mark) is
  // searched through its ASCII characters, the only ones the markers have.
  const bool little = n >= 2 && b[0] == 0xff && b[1] == 0xfe;
  const bool big = n >= 2 && b[0] == 0xfe && b[1] == 0xff;
  if (little || big)
  {
    std::string ascii;
    ascii.reserve(n / 2);
    for (size_t i = 2; i + 1 < n; i += 2)
    {
      const unsigned char low = little ? b[i] : b[i + 1], high = little ? b[i + 1] : b[i];
      ascii += high == 0 && low < 0x80 ? char(low) : '?';
    }
    return ascii.find("<score-partwise") != std::string::npos || ascii.find("<score-timewise") != std::string::npos;
  }
  // Anything else is taken as UTF-8. Any entry may be binary (a picture,
  // say), so the text searched is made well-formed first.
  const juce::String text = prim::TextFromUTF8(bytes.getData(), prim::count(n));
  return text.contains("<score-partwise") || text.contains("<score-timewise");
}

namespace
{
// A path inside an archive as a list of its folder and file names: either
// slash separates, and "." and ".." steps are undone, so a container that
// names "./Score.xml" or an archive written with backslashes still match.
juce::String normalisedEntryPath(const juce::String& path)
{
  juce::StringArray steps;
  steps.addTokens(path.replaceCharacter('\\', '/'), "/", "");
  juce::StringArray kept;
  for (const juce::String& step : steps)
    if (step == "..")
    {
      if (!kept.isEmpty())
        kept.remove(kept.size() - 1);
    }
    else if (step.isNotEmpty() && step != ".")
      kept.add(step);
  return kept.joinIntoString("/");
}

// A path whose %XX escapes are undone, as a container written as a URI has
// them; the text unchanged when it holds an escape that is not one.
juce::String withoutEscapes(const juce::String& path)
{
  std::string bytes;
  const std::string text = path.toStdString();
  for (std::size_t i = 0; i < text.size(); i++)
  {
    if (text[i] == '%')
    {
      if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
          !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        return path;
      bytes += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    }
    else
      bytes += text[i];
  }
  return prim::TextFromUTF8(bytes.data(), prim::count(bytes.size()));
}

// The entry a container path names: the exact name first, then the names
// compared as normalised paths, then without regard to case. The entries'
// names are normalised once for all the paths a container names, not again
// for each: in an archive of many entries with long names that took half a
// minute.
class EntryNames
{
public:
  explicit EntryNames(juce::ZipFile& zip) : zip(zip) {}

  int find(const juce::String& path)
  {
    int index = zip.getIndexOfFileName(path);
    if (index >= 0)
      return index;
    const juce::String wanted = normalisedEntryPath(path);
    if (wanted.isEmpty())
      return -1;
    if (normalised.size() != zip.getNumEntries())
    {
      normalised.clear();
      for (int i = 0; i < zip.getNumEntries(); i++)
      {
        const juce::ZipFile::ZipEntry* entry = zip.getEntry(i);
        // The framework makes an entry's name of its bytes as they are;
        // its string walks step past the end of a name that ends inside a
        // character, so the name is made well-formed before it is split.
        normalised.add(entry != nullptr ? normalisedEntryPath(prim::TextFromUTF8(entry->filename)) : juce::String());
      }
    }
    index = normalised.indexOf(wanted);
    return index >= 0 ? index : normalised.indexOf(wanted, true);
  }

private:
  juce::ZipFile& zip;
  juce::StringArray normalised;
};
} // namespace

juce::Array<int> MusicXmlImport::rootfileEntries(juce::ZipFile& zip)
{
  juce::Array<int> entries;
  int container = zip.getIndexOfFileName("META-INF/container.xml");
  if (container < 0)
    container = zip.getIndexOfFileName("META-INF/container.xml", true);
  juce::MemoryBlock bytes;
  prim::String error;
  if (container < 0 || !readZipEntry(zip, container, bytes, error))
    return entries;
  // A plain text search, not a parse: the container is outside data and
  // only one attribute of its rootfiles is wanted. The search runs on the
  // bytes: the framework's string finds a place by stepping from its start,
  // so a container of many near-misses took minutes.
  const std::string text(static_cast<const char*>(bytes.getData()), bytes.getSize());
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  // The five predefined entities, undone in one pass.
  static const char* const entities[][2] = {{"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
  // Each "rootfile" element (not the "rootfiles" around them). A container
  // names a handful; a bound keeps a container of very many from costing a
  // search of the archive each. It counts the paths looked up, not the
  // entries found: a container naming a missing file a hundred thousand
  // times would search the archive for each.
  const int mostRootfiles = 16;
  int looked = 0;
  EntryNames names(zip);
  for (std::size_t at = text.find("<rootfile"); at != std::string::npos && looked < mostRootfiles;
       at = text.find("<rootfile", at + 1))
  {
    const char next = at + 9 < text.size() ? text[at + 9] : 0;
    if (!isBlank(next) && next != '/' && next != '>')
      continue;
    // The tag ends at its '>' or, in a damaged container, where the next
    // tag begins ('<' stands in no attribute value): taken to the next '>'
    // alone, every rootfile left open before it would copy and search the
    // rest of the container, and a container of many took hours.
    const std::size_t end = std::min(text.find_first_of("<>", at + 1), text.size());
    const std::string tag = text.substr(at, end - at);
    std::size_t attribute = tag.find("full-path");
    if (attribute == std::string::npos)
      continue;
    attribute = tag.find('=', attribute);
    if (attribute == std::string::npos)
      continue;
    const std::size_t open = tag.find_first_of("\"'", attribute);
    if (open == std::string::npos)
      continue;
    const std::size_t close = tag.find(tag[open], open + 1);
    if (close == std::string::npos)
      continue;
    std::string value;
    for (std::size_t i = open + 1; i < close;)
    {
      bool undone = false;
      for (const auto& e : entities)
        if (tag.compare(i, std::strlen(e[0]), e[0]) == 0)
        {
          value += e[1];
          i += std::strlen(e[0]);
          undone = true;
          break;
        }
      if (!undone)
        value += tag[i++];
    }
    const juce::String path = prim::TextFromUTF8(value.data(), prim::count(value.size()));
    looked++;
    int index = names.find(path);
    if (index < 0 && path.containsChar('%'))
      index = names.find(withoutEscapes(path));
    if (index >= 0)
      entries.addIfNotAlreadyThere(index);
  }
  return entries;
}

int MusicXmlImport::countVoices(const Score& score)
{
  int n = 0;
  for (int p = 0; p < score.getNumParts(); p++)
    n += score.getPart(p)->getNumVoices();
  return n;
}

int MusicXmlImport::countStaves(const Score& score)
{
  int n = 0;
  for (int p = 0; p < score.getNumParts(); p++)
    n += score.getPart(p)->getNumStaves();
  return n;
}

bool MusicXmlImport::isMonophonic(const Score& score)
{
  for (int p = 0; p < score.getNumParts(); p++)
    if (score.getPart(p)->hasChordTones())
      return false;
  return true;
}

prim::String MusicXmlImport::getSummary() const
{
  if (score == nullptr)
    return {};
  prim::String text("Load successful.\nScore is ");
  text << (isMonophonic(*score) ? "monophonic" : "non-monophonic") << " with "
       << plural(score->getNumParts(), "part", ", ") << plural(countVoices(*score), "voice", " and ")
       << plural(countStaves(*score), "staff", ".") << "\n";
  return text;
}

MusicXmlImport::Header MusicXmlImport::getHeader() const
{
  Header header;
  if (score == nullptr)
    return header;
  const ScoreInfo& info = score->info;
  header.title = info.title.isNotEmpty() ? prim::String(info.title) : prim::String(file.getFileNameWithoutExtension());
  header.composer = info.composer;
  header.copyright = info.copyright;
  header.key = info.key;
  header.meter = info.meter;
  header.analysisType = info.analyses.isEmpty() ? 0 : info.analyses.getFirst();
  return header;
}

bool MusicXmlImport::importScore(const juce::File& supportDirectory, const Header& header)
{
  if (header.analysisType == 0)
  {
    addMessage("Error: You must assign an Analysis Type before importing the score.");
    return false;
  }
  if (score == nullptr)
  {
    addMessage("Error: No score is loaded.");
    return false;
  }
  const juce::File source = file;
  const juce::File folder = supportDirectory.getChildFile(importedFolderName);
  if (!folder.isDirectory() && !folder.createDirectory().wasOk())
  {
    addMessage(prim::String("Error: Could not create the folder ") + prim::String(folder.getFullPathName()) + ".");
    return false;
  }

  ScoreInfo& info = score->info;
  const prim::String title =
      header.title.juceString().trim().isNotEmpty() ? header.title.juceString().trim() : source.getFileNameWithoutExtension();
  info.composer = header.composer.juceString().trim();
  info.title = title.juceString();
  info.copyright = header.copyright.juceString().trim();
  if (info.analyses.isEmpty())
    info.analyses.add(header.analysisType);
  else
    info.analyses.set(0, header.analysisType);
  info.key = header.key;
  if (header.key != 0)
    for (int p = 0; p < score->getNumParts(); p++)
    {
      const Part* part = score->getPart(p);
      for (int v = 0; v < part->getNumVoiceList(); v++)
      {
        const Voice* voice = part->getVoice(v);
        for (int i = 0; i < voice->size(); i++)
        {
          ScoreData* r = voice->getItem(i);
          if (auto* key = dynamic_cast<KeyData*>(r))
          {
            key->type = header.key;
            break;
          }
          if (dynamic_cast<ClefData*>(r) == nullptr && dynamic_cast<MeterData*>(r) == nullptr)
            break;
        }
      }
    }
  score->beamStyle = header.beamStyle > 0 ? header.beamStyle : 1;

  const juce::File scoreFile = folder.getChildFile(source.getFileNameWithoutExtension() + ".mgf");
  if (!saveScoreFile(*score, scoreFile))
  {
    addMessage(prim::String("Error: Could not write the score file ") + prim::String(scoreFile.getFullPathName()) +
               ".");
    return false;
  }
  const juce::File index = folder.getChildFile("index.xml");
  // The imported index lives on disk: the index operations need no archive.
  const ExampleScoreArchive noArchive;
  if (!createLibraryIndex(index, "Imported") ||
      !addLibraryIndexRow(noArchive, index, source.getFileName(), title, info.composer, KeyCode::toString(header.key, 4),
                          MeterTypeToString(header.meter, 5)))
  {
    addMessage(prim::String("Error: Could not write the index table ") + prim::String(index.getFullPathName()) +
               ".");
    return false;
  }
  score.reset();
  file = juce::File();
  return true;
}
} // namespace menc
