/*
 * Tests the score library's lookup of files on disk or in a zip archive, its bounded unpacking of
 * entries, and the index tables that list scores. Archives are built in memory and disk files live
 * in a temporary folder that goes away with its test. The index tests create a table, add rows and
 * read it back, then check that bad input is refused through return values and leaves the file as
 * it was.
 */
#include "import/ScoreLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// A zip archive made in memory from (name, text) entries.
juce::MemoryBlock makeZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
  juce::ZipFile::Builder builder;
  // The stream copies the text, and the builder takes ownership of the stream. The fixed time
  // keeps the entries' dates the same in each run; months count from 0, so this is 1 January.
  for (const auto& e : entries)
    builder.addEntry(new juce::MemoryInputStream(e.second.data(), e.second.size(), true), 9, e.first,
                     juce::Time(2024, 0, 1, 0, 0));
  juce::MemoryOutputStream out;
  builder.writeToStream(out, nullptr);
  return out.getMemoryBlock();
}

// Sets the uncompressed size that the central directory claims for the first
// entry.
void claimSize(juce::MemoryBlock& zip, juce::uint32 size)
{
  auto* bytes = static_cast<unsigned char*>(zip.getData());
  // The signature marks a central directory record, whose uncompressed size takes bytes 24 to 27.
  // The bound keeps that field inside the block. Only the directory's figure changes; the
  // compressed data stays as it was.
  for (size_t i = 0; i + 28 < zip.getSize(); i++)
    if (std::memcmp(bytes + i, "PK\x01\x02", 4) == 0)
    {
      // The format stores the lowest byte first: 999 is 0x3E7 and is written as E7 03 00 00.
      for (int b = 0; b < 4; b++)
        bytes[i + 24 + size_t(b)] = static_cast<unsigned char>(size >> (8 * b));
      return;
    }
  FAIL() << "no central directory";
}

// A folder for one test. The destructor removes it with its contents, also when a failed ASSERT
// leaves the test early.
struct TempDir
{
  juce::File dir = juce::File::createTempFile("library");
  TempDir() { dir.createDirectory(); }
  ~TempDir() { dir.deleteRecursively(); }
};

std::string fileText(const juce::File& f)
{
  return f.loadFileAsString().toStdString();
}

TEST(ScoreLibrary, DiskOrArchiveByTheFirstCharacter)
{
  struct Case
  {
    const char* name;
    bool disk;
  };
  // Only a leading "/" or "~" means disk here. "./x.mgf" looks like a path, yet counts as an
  // archive name, as does the empty name.
  const Case cases[] = {{"/home/a/index.xml", true}, {"~/scores/x.mgf", true}, {"~", true},
                        {"tulm/index.xml", false},   {"", false},              {"./x.mgf", false}};
  for (const Case& c : cases)
    EXPECT_EQ(menc::isLibraryDiskPath(c.name), c.disk) << c.name;
  // Holds only if both names expand "~" to the same folder.
  EXPECT_TRUE(menc::libraryDiskFile("~/x.mgf").isAChildOf(menc::libraryDiskFile("~")));
}

TEST(ScoreLibrary, ReadsTextsBytesAndTablesFromTheArchive)
{
  const std::string table = "<xmltable title='Chorales'><xmlcolumns><column name='number'/></xmlcolumns>"
                            "<xmlrows><row number='1' file='tulm/001.xml'/></xmlrows></xmltable>";
  const juce::MemoryBlock zip =
      makeZip({{"tulm/index.xml", table}, {"tulm/001.mgf", "Qvm2..."}, {"empty.xml", ""}});
  const menc::ExampleScoreArchive archive(zip.getData(), zip.getSize());
  EXPECT_EQ(archive.getEntryNames(), juce::StringArray({"tulm/index.xml", "tulm/001.mgf", "empty.xml"}));
  EXPECT_EQ(archive.find("TULM/index.xml"), -1) << "names compare exactly";

  prim::String text;
  EXPECT_TRUE(menc::readLibraryText(archive, "tulm/index.xml", text));
  EXPECT_EQ(text.utf8(), table);
  // A missing entry and one without any bytes both count as failures, so a caller need not handle
  // empty text separately.
  EXPECT_FALSE(menc::readLibraryText(archive, "tulm/002.xml", text));
  EXPECT_FALSE(menc::readLibraryText(archive, "empty.xml", text));

  juce::MemoryBlock bytes;
  EXPECT_TRUE(menc::readLibraryBytes(archive, "tulm/001.mgf", bytes));
  EXPECT_EQ(bytes.toString(), juce::String("Qvm2..."));
  EXPECT_FALSE(menc::readLibraryBytes(archive, "empty.xml", bytes)) << "an empty entry";
  EXPECT_FALSE(menc::readLibraryBytes(archive, "missing", bytes));

  auto root = menc::readLibraryIndex(archive, "tulm/index.xml");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getStringAttribute("title"), juce::String("Chorales"));
  EXPECT_FALSE(root->hasAttribute("directory")) << "only tables from disk get a folder";
  EXPECT_EQ(menc::readLibraryIndex(archive, "empty.xml"), nullptr);

  // A relative name is an archive entry even when such a file exists here.
  TempDir temp;
  temp.dir.getChildFile("tulm").createDirectory();
  temp.dir.getChildFile("tulm/002.xml").replaceWithText("<xmltable/>");
  // The working directory belongs to the whole process, so it is put back before the temporary
  // folder is deleted. The check in between is an EXPECT, which lets the test go on to the restore
  // even when it fails.
  const juce::File previous = juce::File::getCurrentWorkingDirectory();
  temp.dir.setAsCurrentWorkingDirectory();
  EXPECT_FALSE(menc::readLibraryText(archive, "tulm/002.xml", text));
  previous.setAsCurrentWorkingDirectory();
}

TEST(ScoreLibrary, ZipEntriesAreBoundedAndChecked)
{
  juce::MemoryBlock zip = makeZip({{"score.xml", std::string(1000, 'a')}});
  juce::MemoryBlock bytes;
  prim::String error;
  {
    // The stream reads the block in place without a copy, so each reader lives in its own scope
    // and is gone before claimSize changes the bytes. A new reader is also needed to pick up the
    // changed directory.
    juce::MemoryInputStream in(zip, false);
    juce::ZipFile reader(in);
    EXPECT_TRUE(menc::readZipEntry(reader, 0, bytes, error));
    EXPECT_EQ(bytes.getSize(), 1000u);
  }
  // One byte less than the 1000 that the entry really holds, the smallest excess that must be
  // noticed.
  claimSize(zip, 999);
  {
    juce::MemoryInputStream in(zip, false);
    juce::ZipFile reader(in);
    EXPECT_FALSE(menc::readZipEntry(reader, 0, bytes, error)) << "inflates beyond its claimed size";
    EXPECT_EQ(error.utf8(), std::string("The archive entry 'score.xml' is damaged."));
  }
  // One byte above the limit, while the entry still unpacks to 1000 bytes. The refusal therefore
  // has to come from the claimed size.
  claimSize(zip, juce::uint32(menc::MaxZipEntryBytes + 1));
  {
    juce::MemoryInputStream in(zip, false);
    juce::ZipFile reader(in);
    // Cleared so that the message checked below must come from this call and not from the damaged
    // entry before it.
    error = prim::String();
    EXPECT_FALSE(menc::readZipEntry(reader, 0, bytes, error));
    EXPECT_EQ(error.utf8(), std::string("The archive entry 'score.xml' is larger than 64 MiB."));
    // A refused entry leaves no bytes behind for a caller to mistake for content.
    EXPECT_EQ(bytes.getSize(), 0u);
  }
}

TEST(ScoreLibrary, CreatesAndUpdatesTheImportedIndex)
{
  TempDir temp;
  const juce::File index = temp.dir.getChildFile("index.xml");
  // An archive without entries: the index names below are full disk paths, so nothing is looked up
  // in it.
  const menc::ExampleScoreArchive none;
  ASSERT_TRUE(menc::createLibraryIndex(index, "Imported"));
  const std::string created = "<xmltable title='Imported'>\n"
                              "  <xmlcolumns>\n"
                              "    <column name='composer'/>\n"
                              "    <column name='title'/>\n"
                              "    <column name='key'/>\n"
                              "    <column name='meter'/>\n"
                              "    <column name='file' visible='no'/>\n"
                              "  </xmlcolumns>\n"
                              "  <xmlrows>\n"
                              "  </xmlrows>\n"
                              "</xmltable>\n";
  EXPECT_EQ(fileText(index), created);
  // The text is not even a table, so success here shows that an existing file is accepted without
  // a look at its content.
  index.replaceWithText("kept");
  EXPECT_TRUE(menc::createLibraryIndex(index, "Other"));
  EXPECT_EQ(fileText(index), "kept") << "an existing file is left alone";
  index.deleteFile();
  ASSERT_TRUE(menc::createLibraryIndex(index, ""));
  // The expected opening line is 25 characters long, counting its line break. An empty title falls
  // back to "index", from index.xml.
  EXPECT_EQ(fileText(index).substr(0, 25), "<xmltable title='index'>\n") << "the file's base name";
  const juce::File odd = temp.dir.getChildFile("odd.xml");
  // The title attribute is written in single quotes, so a bare apostrophe would end it early.
  // Parsing the file again shows that the title survives whole.
  ASSERT_TRUE(menc::createLibraryIndex(odd, "Bach's <best>"));
  auto oddRoot = juce::XmlDocument::parse(odd);
  ASSERT_NE(oddRoot, nullptr) << "the title is escaped";
  EXPECT_EQ(oddRoot->getStringAttribute("title"), juce::String("Bach's <best>"));

  ASSERT_TRUE(menc::addLibraryIndexRow(none, index, "a.xml", "A", "Anon", "C-major", "4/4"));
  ASSERT_TRUE(menc::addLibraryIndexRow(none, index, "b.xml", "B", "Bea", "A-minor", "3/4"));
  // Rows are matched by their file value. This call replaces the values of the first a.xml row and
  // leaves it in first place, so two rows remain and b.xml stays second.
  ASSERT_TRUE(menc::addLibraryIndexRow(none, index, "a.xml", "A2", "Anon", "G-major", "2/2"));
  const std::string written = fileText(index);
  EXPECT_EQ(written.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << written;
  auto root = menc::readLibraryIndex(none, prim::String(index.getFullPathName()));
  ASSERT_NE(root, nullptr);
  // The full folder path is added on reading from disk, which lets relative file values such as
  // "a.xml" be resolved.
  EXPECT_EQ(root->getStringAttribute("directory"), temp.dir.getFullPathName());
  const juce::XmlElement* rows = root->getChildByName("xmlrows");
  ASSERT_EQ(rows->getNumChildElements(), 2) << "the same file keeps one row";
  const juce::XmlElement* first = rows->getChildElement(0);
  EXPECT_EQ(first->getStringAttribute("file"), juce::String("a.xml"));
  EXPECT_EQ(first->getStringAttribute("title"), juce::String("A2"));
  EXPECT_EQ(first->getStringAttribute("key"), juce::String("G-major"));
  // The row's attributes follow the order of the table's columns, with composer first and file
  // fifth.
  EXPECT_EQ(first->getAttributeName(0), juce::String("composer"));
  EXPECT_EQ(first->getAttributeName(4), juce::String("file"));
  EXPECT_EQ(rows->getChildElement(1)->getStringAttribute("file"), juce::String("b.xml"));
}

TEST(ScoreLibrary, IndexFailuresAreResults)
{
  TempDir temp;
  const menc::ExampleScoreArchive none;
  const juce::File missing = temp.dir.getChildFile("missing.xml");
  // Adding a row needs an existing table; a failed call must not create one as a side effect.
  EXPECT_FALSE(menc::addLibraryIndexRow(none, missing, "a.xml", "A", "", "", ""));
  EXPECT_FALSE(missing.exists());

  const juce::File broken = temp.dir.getChildFile("broken.xml");
  const std::string truncated = "<xmltable title='Imported'><xmlcolumns/><xmlrows><row file='b.xml'/>";
  broken.replaceWithText(truncated);
  EXPECT_FALSE(menc::addLibraryIndexRow(none, broken, "a.xml", "A", "", "", ""))
      << "a damaged table is not rewritten with its rows lost";
  EXPECT_EQ(fileText(broken), truncated);

  // A table that declares entities is not read (they could expand without
  // bound or name files to read).
  const juce::File entities = temp.dir.getChildFile("entities.xml");
  // The entity is tiny and the table otherwise well formed, so it is the declaration itself that
  // gets the file refused, not the size of the expanded text.
  entities.replaceWithText("<!DOCTYPE xmltable [<!ENTITY a \"aaaa\">]><xmltable title='&a;'><xmlrows/></xmltable>");
  EXPECT_EQ(menc::readLibraryIndex(none, prim::String(entities.getFullPathName())), nullptr);

  // Nor is one nested deeper than any table: the framework's parser recurses
  // once per element and would run out of stack.
  const juce::File deep = temp.dir.getChildFile("deep.xml");
  std::string nested = "<xmltable title='Imported'><xmlcolumns/><xmlrows>";
  // The rows are opened without being closed, so each lies inside the one before, 200000 levels
  // deep. The depth has to be checked before the parser runs, both when reading the table and when
  // adding a row.
  for (int i = 0; i < 200000; i++)
    nested += "<row>";
  deep.replaceWithText(nested + "</xmlrows></xmltable>");
  EXPECT_EQ(menc::readLibraryIndex(none, prim::String(deep.getFullPathName())), nullptr);
  EXPECT_FALSE(menc::addLibraryIndexRow(none, deep, "a.xml", "A", "", "", ""));

  // A File object holds only a path, so it can name a child of something not yet there. The parent
  // then becomes a plain file, so the folder for index.xml cannot be made and creation has to
  // report failure.
  const juce::File blocked = temp.dir.getChildFile("file-not-folder").getChildFile("index.xml");
  temp.dir.getChildFile("file-not-folder").replaceWithText("x");
  EXPECT_FALSE(menc::createLibraryIndex(blocked, "Imported"));
}
} // namespace
