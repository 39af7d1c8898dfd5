#include "ReaderTestUtil.h"

#include "graph/Archive.h"
#include "graph/MusicNode.h"
#include "import/MusicXmlImport.h"
#include "import/ScoreLibrary.h"
#include "import/ScoreLibrary.h"
#include "primitives/TemporaryFolder.h"
#include "tonal/KeyCode.h"
#include "tests/support/UnansweredFifo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

namespace
{
using namespace readertest;

struct ImportTest : ::testing::Test
{
  prim::TemporaryFolder temporary;
  juce::File work = juce::File::createTempFile("import");

  void SetUp() override { ASSERT_TRUE(work.createDirectory().wasOk()); }
  void TearDown() override { work.deleteRecursively(); }

  juce::File write(const char* name, const std::string& text)
  {
    const juce::File f = work.getChildFile(name);
    f.replaceWithText(text);
    return f;
  }

  juce::File zip(const char* name, const std::vector<std::pair<std::string, std::string>>& entries)
  {
    juce::ZipFile::Builder builder;
    for (const auto& e : entries)
      builder.addEntry(new juce::MemoryInputStream(e.second.data(), e.second.size(), true), 9, e.first,
                       juce::Time(2024, 0, 1, 0, 0));
    const juce::File f = work.getChildFile(name);
    juce::FileOutputStream out(f);
    builder.writeToStream(out, nullptr);
    return f;
  }

  static std::vector<std::string> lines(const menc::MusicXmlImport& import)
  {
    std::vector<std::string> out;
    for (const juce::String& l : import.getMessages())
      out.push_back(l.toStdString());
    return out;
  }
};

const std::string fourQuarters = note("C5", 1, "quarter") + note("D5", 1, "quarter") + note("E5", 1, "quarter") +
                                 note("F5", 1, "quarter");

const std::string container = "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"score.xml\"/>"
                              "</rootfiles></container>";

TEST_F(ImportTest, SummariesCountPartsVoicesAndStaves)
{
  struct Case
  {
    std::string xml;
    const char* summary;
  };
  const Case cases[] = {
      {document(measure(attributes() + fourQuarters)), "Score is monophonic with 1 part, 1 voice and 1 staff.\n"},
      {document({{"S", measure(attributes() + fourQuarters)}, {"A", measure(attributes() + fourQuarters)}}),
       "Score is monophonic with 2 parts, 2 voices and 2 staffs.\n"},
      {document(measure(attributes() + note("C5", 4, "whole") + note("E5", 4, "whole", 1, "", true))),
       "Score is non-monophonic with 1 part, 1 voice and 1 staff.\n"},
  };
  for (const Case& c : cases)
  {
    menc::MusicXmlImport import(temporary);
    ASSERT_TRUE(import.loadFile(write("score.xml", c.xml)));
    EXPECT_EQ(import.getSummary().utf8(), "Load successful.\n" + std::string(c.summary));
    EXPECT_EQ(lines(import).front(), "File:" + work.getChildFile("score.xml").getFullPathName().toStdString());
  }
}

TEST_F(ImportTest, LoadFailuresAreReported)
{
  menc::MusicXmlImport import(temporary);
  EXPECT_FALSE(import.loadFile(work.getChildFile("missing.xml")));
  EXPECT_EQ(lines(import).back(), "Error: File does not exist.");

  // The second measure of the upper part is a quarter longer.
  const std::string misaligned = document({{"S", measure(attributes() + fourQuarters) +
                                                     measure(fourQuarters + note("G5", 1, "quarter"))},
                                           {"A", measure(attributes() + fourQuarters) + measure(fourQuarters)}});
  EXPECT_FALSE(import.loadFile(write("misaligned.xml", misaligned)));
  EXPECT_EQ(import.getScore(), nullptr);
  EXPECT_TRUE(import.getSummary().isEmpty());
  ASSERT_EQ(lines(import).size(), 2u);
  EXPECT_EQ(lines(import)[1].rfind("Error: Xml Score Walker: Misaligned score data: In measure 2:\n  Voice 1:\n", 0),
            0u)
      << lines(import)[1];
}

// A FIFO or a device chosen as a MusicXML file is refused with an error line:
// before, the parser's open of a FIFO waited for a writer and the program
// hung.
TEST_F(ImportTest, NamesThatAreNoRegularFilesAreRefused)
{
  UnansweredFifo xml(work.getChildFile("fifo.xml").getFullPathName().toStdString());
  UnansweredFifo mxl(work.getChildFile("fifo.mxl").getFullPathName().toStdString());
  ASSERT_TRUE(xml.wasMade() && mxl.wasMade());
  const std::pair<juce::File, std::vector<std::string>> cases[] = {
      {work.getChildFile("fifo.xml"), {"Error: The file cannot be read."}},
      {juce::File("/dev/zero"), {"Error: The file cannot be read."}},
      {work.getChildFile("fifo.mxl"),
       {"Error: The archive cannot be read.", "Error: Failed to restore compressed MusicXML archive.",
        "Error: File does not exist."}},
  };
  for (const auto& [file, expected] : cases)
  {
    SCOPED_TRACE(file.getFullPathName());
    menc::MusicXmlImport import(temporary);
    EXPECT_FALSE(import.loadFile(file));
    std::vector<std::string> errors = lines(import);
    errors.erase(std::remove_if(errors.begin(), errors.end(),
                                [](const std::string& line) { return line.rfind("File:", 0) == 0; }),
                 errors.end());
    EXPECT_EQ(errors, expected);
  }
  EXPECT_FALSE(xml.wasOpened());
  EXPECT_FALSE(mxl.wasOpened());
}

TEST_F(ImportTest, CompressedMusicXml)
{
  const std::string xml = document(measure(attributes() + fourQuarters));
  menc::MusicXmlImport import(temporary);
  // Entries are searched as text; one that is binary (here ending inside a
  // character) is passed over.
  ASSERT_TRUE(import.loadFile(zip("Song.MXL", {{"META-INF/container.xml", container},
                                               {"cover.bin", std::string("\x89P\xE2", 3)},
                                               {"score.xml", xml}})));
  const juce::File unpacked = juce::File(juce::String(temporary.path())).getChildFile("Song.xml");
  EXPECT_EQ(import.getFile(), unpacked);
  EXPECT_EQ(unpacked.loadFileAsString().toStdString(), xml);
  EXPECT_EQ(lines(import).front(), "File:" + unpacked.getFullPathName().toStdString());

  EXPECT_FALSE(import.loadFile(zip("Empty.mxl", {{"META-INF/container.xml", container}})));
  EXPECT_EQ(lines(import), std::vector<std::string>({"Error: Failed to restore compressed MusicXML archive.",
                                                     "Error: File does not exist."}));

  // An entry that claims more than the cap is not read.
  const juce::File big = zip("Big.mxl", {{"score.xml", xml}});
  juce::MemoryBlock bytes;
  big.loadFileAsData(bytes);
  auto* b = static_cast<unsigned char*>(bytes.getData());
  for (size_t i = 0; i + 28 < bytes.getSize(); i++)
    if (std::memcmp(b + i, "PK\x01\x02", 4) == 0)
      b[i + 27] = 0x7f; // a claimed size of about 2 GiB
  big.replaceWithData(bytes.getData(), bytes.getSize());
  EXPECT_FALSE(import.loadFile(big));
  EXPECT_EQ(lines(import), std::vector<std::string>({"Error: The archive entry 'score.xml' is larger than 64 MiB.",
                                                     "Error: Failed to restore compressed MusicXML archive.",
                                                     "Error: File does not exist."}));
}

// An archive whose score the container does not name is searched entry by
// entry, but only through as much data as a score's archive holds: many
// large entries (zeros compress to almost nothing) would keep the search
// inflating for minutes.
TEST_F(ImportTest, CompressedMusicXmlSearchStopsAtItsBudget)
{
  const std::string xml = document(measure(attributes() + fourQuarters));
  menc::MusicXmlImport import(temporary);
  // Three small entries before the score claim 60 MiB each, as large
  // entries do: the search stops at the third without inflating it.
  const juce::File many = zip("Many.mxl", {{"a.bin", "a"}, {"b.bin", "b"}, {"c.bin", "c"}, {"score.xml", xml}});
  juce::MemoryBlock bytes;
  many.loadFileAsData(bytes);
  auto* b = static_cast<unsigned char*>(bytes.getData());
  int patched = 0;
  for (size_t i = 0; i + 28 < bytes.getSize() && patched < 3; i++)
    if (std::memcmp(b + i, "PK\x01\x02", 4) == 0)
    {
      const unsigned char claimed[4] = {0x00, 0x00, 0xc0, 0x03}; // 60 MiB, little-endian
      std::memcpy(b + i + 24, claimed, 4);
      patched++;
    }
  ASSERT_EQ(patched, 3);
  many.replaceWithData(bytes.getData(), bytes.getSize());
  EXPECT_FALSE(import.loadFile(many));
  EXPECT_EQ(lines(import), std::vector<std::string>({"Error: The archive entry 'a.bin' is damaged.",
                                                     "Error: The archive entry 'b.bin' is damaged.",
                                                     "Error: The archive holds more than 128 MiB before its score; "
                                                     "the search stopped.",
                                                     "Error: Failed to restore compressed MusicXML archive.",
                                                     "Error: File does not exist."}));
  // Without the claims the same archive gives its score.
  EXPECT_TRUE(import.loadFile(zip("Few.mxl", {{"a.bin", "a"}, {"b.bin", "b"}, {"c.bin", "c"}, {"score.xml", xml}})));
}

// An archive of stored entries written byte by byte, for the end records
// the framework's writer cannot make: with ZIP64 the classic end record
// says 65535 where there are more and the ZIP64 record gives the count;
// without, its 16-bit count wraps as a careless writer lets it.
std::string storedArchive(const std::vector<std::pair<std::string, std::string>>& entries, bool zip64)
{
  // Little-endian; bytes past the value's eight are zeros.
  auto put = [](std::string& to, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; i++)
      to += i < 8 ? char(value >> (8 * i) & 0xff) : '\0';
  };
  std::string out, directory;
  for (const auto& [name, bytes] : entries)
  {
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size()));
    const std::uint64_t offset = out.size();
    put(out, 0x04034b50, 4);
    put(out, 10, 2); // version needed
    put(out, 0, 4);  // flags, stored
    put(out, 0, 2);  // time
    put(out, 0x5821, 2);
    put(out, crc, 4);
    put(out, bytes.size(), 4);
    put(out, bytes.size(), 4);
    put(out, name.size(), 2);
    put(out, 0, 2);
    out += name + bytes;
    put(directory, 0x02014b50, 4);
    put(directory, 20, 2); // version made by
    put(directory, 10, 2);
    put(directory, 0, 6); // flags, stored, time
    put(directory, 0x5821, 2);
    put(directory, crc, 4);
    put(directory, bytes.size(), 4);
    put(directory, bytes.size(), 4);
    put(directory, name.size(), 2);
    put(directory, 0, 12); // extra, comment, disk, attributes
    put(directory, offset, 4);
    directory += name;
  }
  const std::uint64_t count = entries.size(), directoryOffset = out.size();
  out += directory;
  if (zip64)
  {
    const std::uint64_t record = out.size();
    put(out, 0x06064b50, 4);
    put(out, 44, 8);
    put(out, 45, 2);
    put(out, 45, 2);
    put(out, 0, 8); // disks
    put(out, count, 8);
    put(out, count, 8);
    put(out, directory.size(), 8);
    put(out, directoryOffset, 8);
    put(out, 0x07064b50, 4);
    put(out, 0, 4);
    put(out, record, 8);
    put(out, 1, 4);
  }
  const std::uint64_t said = zip64 && count > 0xffff ? 0xffff : count & 0xffff;
  put(out, 0x06054b50, 4);
  put(out, 0, 4);
  put(out, said, 2);
  put(out, said, 2);
  put(out, directory.size(), 4);
  put(out, directoryOffset, 4);
  put(out, 0, 2);
  return out;
}

// The framework's reader takes in only as many entries as the classic end
// record counts. An archive of more whose score is left out says so before
// the refusal's two lines; one whose score is read still loads, and a small
// archive with ZIP64 records loads as a plain one does.
TEST_F(ImportTest, CompressedMusicXmlOfMoreEntriesThanCanBeRead)
{
  using Entries = std::vector<std::pair<std::string, std::string>>;
  const std::string xml = document(measure(attributes() + fourQuarters));
  const Entries few = {{"a.txt", "a"}, {"b.txt", "b"}, {"score.xml", xml}};
  Entries filler;
  for (int i = 0; i < 65536; i++)
    filler.push_back({"e" + std::to_string(i), "x"});
  Entries scoreLast = filler, scoreFirst = {{"score.xml", xml}};
  scoreLast.push_back({"score.xml", xml});
  scoreFirst.insert(scoreFirst.end(), filler.begin(), filler.end());
  const std::vector<std::string> refused = {
      "Error: The archive holds 65537 entries, more than the 65535 that can be read.",
      "Error: Failed to restore compressed MusicXML archive.", "Error: File does not exist."};
  struct Case
  {
    const char* name;
    const Entries& entries;
    bool zip64;
    bool loads;
  };
  const Case cases[] = {
      {"Plain.mxl", few, false, true},         {"SmallZip64.mxl", few, true, true},
      {"Wrapped.mxl", scoreLast, false, false}, {"Zip64.mxl", scoreLast, true, false},
      {"Zip64First.mxl", scoreFirst, true, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string bytes = storedArchive(c.entries, c.zip64);
    const juce::File archive = work.getChildFile(c.name);
    ASSERT_TRUE(archive.replaceWithData(bytes.data(), bytes.size()));
    menc::MusicXmlImport import(temporary);
    EXPECT_EQ(import.loadFile(archive), c.loads);
    if (!c.loads)
    {
      EXPECT_EQ(lines(import), refused);
    }
  }
}

// The container names the score; a score written in UTF-16 is found too and
// unpacked byte for byte.
TEST_F(ImportTest, CompressedMusicXmlFollowsItsContainer)
{
  const std::string xml = document(measure(attributes() + fourQuarters));
  const juce::String text(xml);
  juce::MemoryOutputStream utf16;
  utf16.writeShort(short(0xfeff));
  const juce::String declared = text.replace("encoding=\"UTF-8\"", "encoding=\"UTF-16\"");
  ASSERT_NE(declared, text);
  for (const juce::juce_wchar c : declared)
    utf16.writeShort(short(c));
  const std::string wide(static_cast<const char*>(utf16.getData()), utf16.getDataSize());
  const std::string named = "<?xml version=\"1.0\"?><container><rootfiles>"
                            "<rootfile media-type=\"application/vnd.recordare.musicxml+xml\" "
                            "full-path='Scores/Song &amp; Dance.musicxml'/></rootfiles></container>";
  const std::string decoy = "<?xml version=\"1.0\"?><!-- <score-partwise> --><notes/>";
  // Two megabytes of elements that only begin like a rootfile, before the
  // one that names the score: the search for it must not start over from
  // the front for each.
  std::string nearMisses = "<container>";
  for (int i = 0; i < 200000; i++)
    nearMisses += "<rootfilex";
  nearMisses += "<rootfile full-path='Scores/Song &amp; Dance.musicxml'/></container>";
  // As many rootfile tags that a damaged container leaves open: each ends
  // where the next begins, not at the '>' of the one that names the score.
  std::string unclosed = "<container>";
  for (int i = 0; i < 200000; i++)
    unclosed += "<rootfile ";
  unclosed += "<rootfile full-path='Scores/Song &amp; Dance.musicxml'/></container>";
  // A container naming a missing entry a hundred thousand times, in an
  // archive of many entries: the names looked up are bounded, and the score
  // is found by the search of every entry.
  std::string missing = "<container><rootfiles>";
  for (int i = 0; i < 100000; i++)
    missing += "<rootfile full-path='Scores/missing.musicxml'/>";
  missing += "</rootfiles></container>";
  std::vector<std::pair<std::string, std::string>> crowded = {{"META-INF/container.xml", missing}};
  for (int i = 0; i < 2000; i++)
    crowded.push_back({"Parts/part" + std::to_string(i) + ".txt", ""});
  crowded.push_back({"Scores/Song & Dance.musicxml", xml});

  // A container naming the given rootfiles, and another score than the
  // one the tests expect.
  const auto rootfiles = [](std::initializer_list<const char*> paths) {
    std::string text = "<?xml version=\"1.0\"?><container><rootfiles>";
    for (const char* path : paths)
      text += std::string("<rootfile full-path=\"") + path + "\"/>";
    return text + "</rootfiles></container>";
  };
  const std::string other = document({{"A", measure(attributes() + fourQuarters)}, {"B", measure(attributes() + fourQuarters)}});

  struct Case
  {
    const char* what;
    std::vector<std::pair<std::string, std::string>> entries;
    std::string unpacked;
  };
  const Case cases[] = {
      {"the named entry, not an earlier one that mentions a score",
       {{"notes.xml", decoy}, {"Scores/Song & Dance.musicxml", xml}, {"META-INF/container.xml", named}},
       xml},
      {"the named entry after many near misses",
       {{"notes.xml", decoy}, {"META-INF/container.xml", nearMisses}, {"Scores/Song & Dance.musicxml", xml}},
       xml},
      {"the named entry after many unclosed rootfiles",
       {{"notes.xml", decoy}, {"META-INF/container.xml", unclosed}, {"Scores/Song & Dance.musicxml", xml}},
       xml},
      {"a score beside a container that names a missing entry very often", crowded, xml},
      {"a UTF-16 score", {{"META-INF/container.xml", container}, {"score.xml", wide}}, wide},
      // Containers and archives as various programs write them; the other
      // score stands first in the archive, where the search without the
      // container would take it.
      {"a rootfile named from the current folder",
       {{"other.xml", other}, {"META-INF/container.xml", rootfiles({"./Scores/song.xml"})}, {"Scores/song.xml", xml}},
       xml},
      {"a rootfile named from the archive's root",
       {{"other.xml", other}, {"META-INF/container.xml", rootfiles({"/song.xml"})}, {"song.xml", xml}}, xml},
      {"a rootfile named with escapes", {{"other.xml", other}, {"META-INF/container.xml", rootfiles({"My%20Song.xml"})},
                                         {"My Song.xml", xml}},
       xml},
      {"an archive written with backslashes",
       {{"other.xml", other}, {"META-INF/container.xml", rootfiles({"Scores/song.xml"})}, {"Scores\\song.xml", xml}},
       xml},
      {"a rendering listed before the score",
       {{"other.xml", other},
        {"META-INF/container.xml", rootfiles({"song.pdf", "song.xml"})},
        {"song.pdf", "%PDF-1.4"},
        {"song.xml", xml}},
       xml},
      {"a UTF-16 score without a container", {{"thumb.png", "\x89PNG"}, {"score.xml", wide}}, wide},
  };
  int number = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    menc::MusicXmlImport import(temporary);
    // A new archive each time: the zip helper appends to an existing file.
    const juce::File archive = zip(("Song" + std::to_string(++number) + ".mxl").c_str(), c.entries);
    ASSERT_TRUE(import.loadFile(archive)) << lines(import).back();
    EXPECT_EQ(std::string(import.getSummary().utf8()),
              "Load successful.\nScore is monophonic with 1 part, 1 voice and 1 staff.\n");
    juce::MemoryBlock bytes;
    ASSERT_TRUE(import.getFile().loadFileAsData(bytes));
    EXPECT_EQ(std::string(static_cast<const char*>(bytes.getData()), bytes.getSize()), c.unpacked);
  }
}

// Entry names are bytes an archive may hold in any encoding, or broken: they
// are compared as well-formed text, each byte outside UTF-8 taken as the
// Latin-1 character, as the container's path is. A name ending inside a
// character made the framework's string walk past its end.
TEST_F(ImportTest, CompressedMusicXmlEntryNamesNeedNotBeUtf8)
{
  const std::string xml = document(measure(attributes() + fourQuarters));
  const std::string other = document({{"A", measure(attributes() + fourQuarters)}, {"B", measure(attributes() + fourQuarters)}});
  const std::string named = "<container><rootfiles><rootfile full-path='./Scores/Caf\xE9.xml'/></rootfiles></container>";
  const juce::File archive = zip("Latin.mxl", {{"META-INF/container.xml", named},
                                               {"other.xml", other},
                                               {"Scores/cover.pn#", "\x89PNG"},
                                               {"Scores/Caf#.xml", xml}});
  juce::MemoryBlock bytes;
  ASSERT_TRUE(archive.loadFileAsData(bytes));
  std::string raw(static_cast<const char*>(bytes.getData()), bytes.getSize());
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"cover.pn#", "cover.pn\xF0"}, {"Caf#.xml", "Caf\xE9.xml"}})
    for (std::size_t at = raw.find(from); at != std::string::npos; at = raw.find(from, at + 1))
      raw.replace(at, from.size(), to);
  ASSERT_TRUE(archive.replaceWithData(raw.data(), raw.size()));

  menc::MusicXmlImport import(temporary);
  ASSERT_TRUE(import.loadFile(archive)) << lines(import).back();
  juce::MemoryBlock unpacked;
  ASSERT_TRUE(import.getFile().loadFileAsData(unpacked));
  EXPECT_EQ(std::string(static_cast<const char*>(unpacked.getData()), unpacked.getSize()), xml);
}

TEST_F(ImportTest, ImportWritesTheScoreFileThenItsRow)
{
  const juce::File support = work.getChildFile("support");
  const juce::File folder = support.getChildFile("Imported Scores");
  const std::string untitled = document({{"S", measure(attributes(1, "3", "4", 0) + note("C5", 1, "quarter") +
                                                        note("D5", 1, "quarter") + note("E5", 1, "quarter"))}},
                                        "<identification><creator type=\"composer\">Ann</creator></identification>");
  menc::MusicXmlImport import(temporary);
  ASSERT_TRUE(import.loadFile(write("Untitled Song.xml", untitled)));
  menc::MusicXmlImport::Header header = import.getHeader();
  EXPECT_EQ(header.title.utf8(), std::string("Untitled Song")) << "the file's base name stands in for a title";
  EXPECT_EQ(header.composer.utf8(), std::string("Ann"));
  EXPECT_EQ(header.key, 24);
  EXPECT_EQ(header.meter, 7);
  EXPECT_EQ(header.analysisType, 0);
  EXPECT_EQ(header.beamStyle, 1);

  EXPECT_FALSE(import.importScore(support, header));
  EXPECT_EQ(lines(import).back(), "Error: You must assign an Analysis Type before importing the score.");
  EXPECT_FALSE(support.exists()) << "nothing is written without an analysis type";

  header.analysisType = 2;
  header.key = 0x68; // A minor, the relative key
  header.title = "  ";
  header.beamStyle = 3;
  ASSERT_TRUE(import.importScore(support, header)) << lines(import).back();
  EXPECT_EQ(import.getScore(), nullptr) << "the score is let go after an import";
  const juce::File scoreFile = folder.getChildFile("Untitled Song.mgf");
  ASSERT_TRUE(scoreFile.existsAsFile());
  EXPECT_EQ(scoreFile.loadFileAsString().substring(0, 4), juce::String("Qvm2"));

  const menc::ExampleScoreArchive none;
  std::unique_ptr<menc::Music> music = menc::loadLibraryScore(none, folder.getChildFile("Untitled Song.xml").getFullPathName());
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->beamStyle, 3);
  EXPECT_EQ(music->scoreInfo.title, juce::String("Untitled Song"));
  EXPECT_EQ(music->scoreInfo.key, 0x68);
  EXPECT_EQ(music->scoreInfo.analyses, juce::Array<juce::int32>({2}));
  graph::KeySignatureToken* key = nullptr;
  for (graph::Node* island = music->getTop(); island != nullptr && key == nullptr;
       island = island->next(graph::PartWiseLink, graph::Forward))
    graph::Node::findLinked(island, key, graph::TokenLink, graph::Forward);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->key, 0x68) << "the voices' key records take the chosen key";

  auto index = menc::readLibraryIndex(none, folder.getChildFile("index.xml").getFullPathName());
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->getStringAttribute("title"), juce::String("Imported"));
  EXPECT_EQ(index->getStringAttribute("directory"), folder.getFullPathName());
  const juce::XmlElement* rows = index->getChildByName("xmlrows");
  ASSERT_EQ(rows->getNumChildElements(), 1);
  const juce::XmlElement* row = rows->getChildElement(0);
  EXPECT_EQ(row->getStringAttribute("file"), juce::String("Untitled Song.xml"));
  EXPECT_EQ(row->getStringAttribute("title"), juce::String("Untitled Song"));
  EXPECT_EQ(row->getStringAttribute("composer"), juce::String("Ann"));
  EXPECT_EQ(row->getStringAttribute("key"), juce::String("A-minor"));
  EXPECT_EQ(row->getStringAttribute("meter"), juce::String("3/4"));

  // Importing the same file again keeps one row.
  ASSERT_TRUE(import.loadFile(work.getChildFile("Untitled Song.xml")));
  header = import.getHeader();
  header.analysisType = 1;
  header.title = "Second";
  ASSERT_TRUE(import.importScore(support, header));
  index = menc::readLibraryIndex(none, folder.getChildFile("index.xml").getFullPathName());
  ASSERT_EQ(index->getChildByName("xmlrows")->getNumChildElements(), 1);
  EXPECT_EQ(index->getChildByName("xmlrows")->getChildElement(0)->getStringAttribute("title"),
            juce::String("Second"));
}

// Exported chorales often name the mode in one part only, or name different
// modes of one signature. Such parts are one key: the first part's reading is
// kept with a warning. Signatures that really differ are still refused.
TEST_F(ImportTest, PartsSharingASignatureMayDisagreeOnItsMode)
{
  struct Key
  {
    int fifths;
    const char* mode; // "" writes no mode element
  };
  struct Case
  {
    const char* what;
    std::vector<Key> opening;
    std::vector<Key> change; // a key change in measure 2 of every part, when given
    std::vector<std::string> messages;
    int key; // the score's key, or 0 when the file is refused
  };
  const std::string prefix = "Warning: MusicXML in part ";
  const std::string kept = " with the same key signature; the first part's key ";
  const std::string noMode = " measure 1: A key-signature element with no accidentals does not have a mode. You must "
                             "assign modes to all key-signature elements.";
  const std::string walker = "Warning: Xml Score Walker: In measure ";
  const Case cases[] = {
      {"minor, major",
       {{0, "minor"}, {0, "major"}},
       {},
       {prefix + "A measure 1: Part uses mode major where the first part uses minor" + kept + "A-minor is kept.",
        walker + "1: Key A-minor is aligned with the different key C-major."},
       0x68},
      {"minor, no mode",
       {{0, "minor"}, {0, ""}},
       {},
       {prefix + "A" + noMode,
        prefix + "A measure 1: Part uses mode major where the first part uses minor" + kept + "A-minor is kept.",
        walker + "1: Key A-minor is aligned with the different key C-major."},
       0x68},
      {"major, no mode: one key",
       {{2, "major"}, {2, ""}},
       {},
       {"Warning: MusicXML in part A measure 1: A key-signature element with 2 sharps does not have a mode. You "
        "must assign modes to all key-signature elements."},
       0x1a},
      {"four parts: minor, then major or no mode",
       {{-1, "minor"}, {-1, "major"}, {-1, ""}, {-1, ""}},
       {},
       {prefix + "A measure 1: Part uses mode major where the first part uses minor" + kept + "D-minor is kept.",
        "Warning: MusicXML in part T measure 1: A key-signature element with 1 flat does not have a mode. You must "
        "assign modes to all key-signature elements.",
        prefix + "T measure 1: Part uses mode major where the first part uses minor" + kept + "D-minor is kept.",
        "Warning: MusicXML in part B measure 1: A key-signature element with 1 flat does not have a mode. You must "
        "assign modes to all key-signature elements.",
        prefix + "B measure 1: Part uses mode major where the first part uses minor" + kept + "D-minor is kept.",
        walker + "1: Key D-minor is aligned with the different key F-major."},
       0x67},
      {"dorian, major",
       {{0, "dorian"}, {0, "major"}},
       {},
       {prefix + "A measure 1: Part uses mode major where the first part uses dorian" + kept + "D-dorian is kept.",
        walker + "1: Key D-dorian is aligned with the different key C-major."},
       0x28},
      {"different signatures",
       {{-1, "minor"}, {-2, "minor"}},
       {},
       {"Error: MusicXML in part A measure 1: Parts use different key signatures D-minor and G-minor. Sonavert will "
        "only import scores with the same key signature in all parts."},
       0},
      {"a key change in different modes",
       {{0, "major"}, {0, "major"}, {0, "major"}, {0, "major"}},
       {{-1, "minor"}, {-1, "major"}, {-1, "major"}, {-1, "major"}},
       {walker + "2: Key D-minor is aligned with the different key F-major."},
       0x18},
      // A moment is checked to its end: another signature after a mode-only
      // difference is still the walker's error (which, like its other
      // findings of single moments, leaves the score loaded).
      {"a key change in different modes and signatures",
       {{0, "major"}, {0, "major"}, {0, "major"}, {0, "major"}},
       {{-1, "minor"}, {-1, "major"}, {-1, "major"}, {1, "major"}},
       {walker + "2: Key D-minor is aligned with the different key F-major.",
        "Error: Xml Score Walker: In measure 2: Key D-minor is aligned with the different key G-major."},
       0x18},
  };
  const char* const names[] = {"S", "A", "T", "B"};
  const auto keyXml = [](const Key& k) {
    return "<key><fifths>" + std::to_string(k.fifths) + "</fifths>" +
           (*k.mode != 0 ? std::string("<mode>") + k.mode + "</mode>" : std::string()) + "</key>";
  };
  const auto codeOf = [](const Key& k) {
    const std::string mode = k.mode;
    return menc::KeyCode::make(k.fifths + 8, mode == "minor" ? 6 : mode == "dorian" ? 2 : 1);
  };
  const juce::File support = work.getChildFile("support");
  const juce::File folder = support.getChildFile("Imported Scores");
  const menc::ExampleScoreArchive none;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::vector<PartXml> parts;
    for (size_t p = 0; p < c.opening.size(); p++)
    {
      std::string measures = measure(attributes(1, "4", "4", c.opening[p].fifths, c.opening[p].mode) +
                                     note("C5", 4, "whole"));
      if (!c.change.empty())
        measures += measure("<attributes>" + keyXml(c.change[p]) + "</attributes>" + note("D5", 4, "whole"));
      parts.push_back({names[p], measures});
    }
    support.deleteRecursively();
    menc::MusicXmlImport import(temporary);
    const bool loaded = import.loadFile(write("keys.xml", document(parts)));
    std::vector<std::string> messages = lines(import);
    messages.erase(messages.begin()); // the "File:" line
    EXPECT_EQ(messages, c.messages);
    ASSERT_EQ(loaded, c.key != 0);
    if (!loaded)
      continue;

    // Each part's key records keep what the part wrote.
    for (size_t p = 0; p < c.opening.size(); p++)
    {
      const menc::Voice* voice = import.getScore()->getPart(int(p))->getVoice(0);
      const auto* key = dynamic_cast<const menc::KeyData*>(voice->getItem(1));
      ASSERT_NE(key, nullptr);
      EXPECT_EQ(key->getType(), codeOf(c.opening[p])) << p;
    }

    menc::MusicXmlImport::Header header = import.getHeader();
    EXPECT_EQ(header.key, c.key);
    header.analysisType = 1;
    ASSERT_TRUE(import.importScore(support, header));
    std::unique_ptr<menc::Music> music = menc::loadLibraryScore(none, folder.getChildFile("keys.xml").getFullPathName());
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->scoreInfo.key, c.key);
    const auto index = menc::readLibraryIndex(none, folder.getChildFile("index.xml").getFullPathName());
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->getChildByName("xmlrows")->getChildElement(0)->getStringAttribute("key"),
              juce::String(menc::KeyCode::toString(c.key, 4).juceString()));
  }
}

// Published files often open with the tempo mark, written before the
// measure's attributes. The key chosen on import still reaches every voice:
// with the tempo mark ahead of the signatures, the voice was passed over and
// kept the key the file wrote, unlike the score's header.
TEST_F(ImportTest, ChosenKeyReachesVoicesThatOpenWithATempoMark)
{
  const juce::File support = work.getChildFile("support");
  const std::string tempo = "<direction placement=\"above\"><direction-type><metronome><beat-unit>quarter</beat-unit>"
                            "<per-minute>72</per-minute></metronome></direction-type><sound tempo=\"72\"/></direction>";
  const std::string xml =
      document({{"S", measure(tempo + attributes(1, "4", "4", 0, "") + fourQuarters)},
                {"B", measure("<sound tempo=\"72\"/>" + attributes(1, "4", "4", 0, "") + note("A3", 4, "whole"))}});
  menc::MusicXmlImport import(temporary);
  ASSERT_TRUE(import.loadFile(write("tempo.xml", xml)));
  // The signatures lead each voice, the tempo mark follows them.
  for (int p = 0; p < 2; p++)
  {
    const menc::Voice* voice = import.getScore()->getPart(p)->getVoice(0);
    ASSERT_GE(voice->size(), 4);
    EXPECT_NE(dynamic_cast<const menc::KeyData*>(voice->getItem(1)), nullptr) << p;
    EXPECT_EQ(voice->getItem(3)->toString(), prim::String("<Tempo type: 72.0 marking: '' part: ") + prim::String(p + 1) +
                                                 " staff: " + prim::String(p + 1) + ">");
  }
  menc::MusicXmlImport::Header header = import.getHeader();
  header.analysisType = 1;
  header.key = 0x68; // A minor: the file names no mode
  ASSERT_TRUE(import.importScore(support, header)) << lines(import).back();
  const menc::ExampleScoreArchive none;
  std::unique_ptr<menc::Music> music = menc::loadLibraryScore(
      none, support.getChildFile("Imported Scores").getChildFile("tempo.xml").getFullPathName());
  ASSERT_NE(music, nullptr);
  int keys = 0;
  for (graph::Node* island = music->getTop(); island != nullptr;
       island = island->next(graph::PartWiseLink, graph::Forward))
  {
    graph::KeySignatureToken* key = nullptr;
    if (graph::Node::findLinked(island, key, graph::TokenLink, graph::Forward) && key != nullptr)
    {
      EXPECT_EQ(key->key, 0x68) << "the key of staff " << keys;
      keys++;
    }
  }
  EXPECT_GT(keys, 0);
}

TEST_F(ImportTest, FailedWritesLeaveNoRow)
{
  const std::string xml = document(measure(attributes() + fourQuarters));
  menc::MusicXmlImport import(temporary);

  // The support "folder" is a file: no folder, no index.
  const juce::File blocked = write("blocked", "x");
  ASSERT_TRUE(import.loadFile(write("a.xml", xml)));
  menc::MusicXmlImport::Header header = import.getHeader();
  header.analysisType = 1;
  EXPECT_FALSE(import.importScore(blocked, header));
  EXPECT_EQ(lines(import).back().rfind("Error: Could not create the folder ", 0), 0u);
  EXPECT_NE(import.getScore(), nullptr) << "the score stays loaded after a failure";

  // The score file cannot be written: the index gets no row.
  const juce::File support = work.getChildFile("support");
  support.getChildFile("Imported Scores/a.mgf").createDirectory();
  EXPECT_FALSE(import.importScore(support, header));
  EXPECT_EQ(lines(import).back().rfind("Error: Could not write the score file ", 0), 0u);
  EXPECT_FALSE(support.getChildFile("Imported Scores/index.xml").exists());

  // The index cannot be written: reported, with the score file in place.
  support.getChildFile("Imported Scores/a.mgf").deleteRecursively();
  support.getChildFile("Imported Scores/index.xml").createDirectory();
  EXPECT_FALSE(import.importScore(support, header));
  EXPECT_EQ(lines(import).back().rfind("Error: Could not write the index table ", 0), 0u);
  EXPECT_TRUE(support.getChildFile("Imported Scores/a.mgf").existsAsFile());
}

TEST_F(ImportTest, MisalignedScoreWritesNoScoreFile)
{
  menc::Score score;
  auto* part = new menc::Part(1, "P", 64, {1}, {1, 2});
  // A key where the other voice has a note.
  part->addVoice(1)->add(new menc::KeyData(24, 1, 1));
  part->addVoice(2)->add(new menc::NoteData());
  score.addPart(part);
  const juce::File target = work.getChildFile("bad.mgf");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(menc::saveScoreFile(score, target));
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(target.exists());
}

TEST(ScoreLibrary, ScoreFileNames)
{
  const std::pair<const char*, const char*> names[] = {
      {"tulm/001.xml", "tulm/001.mgf"},     {"/a/Song.XML", "/a/Song.mgf"}, {"x.xml.xml", "x.xml.mgf"},
      {"my.xml.scores/a.mgf", "my.xml.scores/a.mgf"}, {"plain", "plain"},   {".xml", ".mgf"},
  };
  for (const auto& n : names)
    EXPECT_EQ(menc::scoreFileName(n.first).utf8(), std::string(n.second)) << n.first;

  const menc::ExampleScoreArchive none;
  testing::internal::CaptureStdout();
  EXPECT_EQ(menc::loadLibraryScore(none, "tulm/999.xml"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Error: MGF loading of 'tulm/999.mgf' failed.\n"),
            std::string::npos);

  const juce::File junk = juce::File::createTempFile("mgf");
  junk.replaceWithText("not a score file");
  testing::internal::CaptureStdout();
  EXPECT_EQ(menc::loadLibraryScore(none, junk.getFullPathName()), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Error: couldn't read MGF data from storage\n"),
            std::string::npos);
  junk.deleteFile();
}
} // namespace
