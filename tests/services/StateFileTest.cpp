/*
 * Exercises saving the queue lists and user ids of a Globals and reading them back. A
 * SupportFolder supplies a scratch root, which each Globals gets as its supportDirectory before
 * any load or save; two Globals with the same root share one state file, and that is how a later
 * one sees what an earlier one wrote. Well-formed state goes through the file itself, while odd or
 * cut-off state is built in memory with OtherState and archived() and handed to readFrom().
 * Loading prints to standard output, so the tests capture it, either to check the text or to keep
 * it out of the test log. The QueuedFile test covers the record's destructor alone, which the
 * loading tests also rely on.
 */
#include "services/Globals.h"
#include "graph/Archive.h"
#include "primitives/TemporaryFolder.h"
#include "tests/support/UnansweredFifo.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace
{
struct SupportFolder
{
  // Must stay the first member: root and uploads are built from its path, and members are
  // initialised in order of declaration.
  prim::TemporaryFolder temporary;
  juce::File root{temporary.path()};
  juce::File uploads = root.getChildFile(".snv");

  SupportFolder() { uploads.createDirectory(); }

  // Overwrites a file of the same name, so a loop can plant the same copy again in each round.
  juce::File plant(const juce::File& folder, const char* name) const
  {
    const juce::File file = folder.getChildFile(name);
    // No Unicode, no byte order mark and no line-ending conversion: the file holds just the four
    // bytes of "copy".
    file.replaceWithText("copy", false, false, nullptr);
    return file;
  }
};

// The id is pasted in unescaped, so it must be plain text without markup characters. The tests
// find it again under assignment/uuid, and pass the element on to a Globals list with release().
std::unique_ptr<juce::XmlElement> metadata(const char* uuid)
{
  return juce::parseXML(juce::String("<metadata><assignment><uuid>") + uuid + "</uuid></assignment></metadata>");
}

// Overwrites the state file in the Globals' support directory. The bytes returned are a copy in
// memory, so they stay as they are when another Globals later saves over the same file.
juce::MemoryBlock saved(Globals& globals)
{
  juce::MemoryBlock bytes;
  globals.saveState();
  globals.getStateFile().loadFileAsData(bytes);
  return bytes;
}

bool readFrom(Globals& globals, const juce::MemoryBlock& bytes)
{
  // The false makes the stream read the block in place without a copy; the block outlives the
  // stream, since both last for this call.
  juce::MemoryInputStream input(bytes, false);
  return globals.readState(input);
}

// A state archive of another shape: the keys and element kinds a test picks.
struct OtherState
{
  // Plain strings under the key that Globals uses for its reports, so a test can store text that
  // is not XML, which a real XmlElement could not hold.
  juce::StringArray metadata;
  juce::String unknown;
  juce::StringArray users;
  bool referToItself = false;
  juce::OwnedArray<QueuedFile> files;
  // Takes precedence in this order: a self-reference, then the files, then no "queuedFiles" key
  // whatsoever. An empty files list therefore tests an absent key, not an empty list. The user ids
  // are written in every case, even when empty.
  void serialize(Archive& archive)
  {
    archive.Field("queuedMetadata", metadata);
    archive.Field("somethingElse", unknown);
    if (referToItself)
    {
      // A plain Array of pointers does not own its elements, so the state is not deleted when this
      // list goes. The archive meets the object it is already writing as an element of its own
      // field.
      juce::Array<OtherState*> self;
      self.add(this);
      archive.Field("queuedFiles", self);
    }
    else if (!files.isEmpty())
      archive.Field("queuedFiles", files);
    archive.Field("machineUserIds", users);
  }
};

juce::MemoryBlock archived(OtherState& state)
{
  juce::MemoryOutputStream bytes;
  {
    // The inner block destroys the archive before the bytes are taken, so the result is what
    // stands after its destructor has run.
    Archive archive(bytes);
    EXPECT_TRUE(archive.Save(state));
  }
  return bytes.getMemoryBlock();
}
} // namespace

TEST(StateFile, RoundTripKeepsTheListsPadsTheRecordsAndForgetsUploadedFlags)
{
  SupportFolder f;
  const juce::File copy = f.plant(f.uploads, "hw.snv");
  const juce::File pending = f.plant(f.uploads, "old.snv");
  {
    Globals globals;
    globals.supportDirectory = f.root;
    // Three reports against the single copy added below: loading has to pad queuedFiles from one
    // record to three.
    for (const char* uuid : {"a", "b", "c"})
      globals.queuedMetadata.add(metadata(uuid).release());
    globals.queuedFiles.add(new QueuedFile(copy.getFullPathName(), "hw.snv", f.uploads));
    globals.queuedFilesToUpload.add(new QueuedFile(pending.getFullPathName(), "old.snv", f.uploads));
    globals.machineUserIds.addArray({"Ann", "bob"});
    // Set only across the save, so that the loaded record's false flag proves the mark is not
    // carried over.
    globals.queuedFilesToUpload[0]->uploaded = true;
    EXPECT_TRUE(globals.saveState());
    globals.queuedFilesToUpload[0]->uploaded = false; // keeps the copy on the disk
  }

  Globals globals;
  globals.supportDirectory = f.root;
  testing::internal::CaptureStdout();
  globals.loadState();
  // An exact match, so a clean load prints this one line and no warning.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Binary Data File: " + globals.getStateFile().getFullPathName().toStdString() + "\n");
  ASSERT_EQ(globals.queuedMetadata.size(), 3);
  EXPECT_EQ(globals.queuedMetadata[2]->getChildByName("assignment")->getChildElementAllSubText("uuid", {}), "c");
  ASSERT_EQ(globals.queuedFiles.size(), 3);
  EXPECT_EQ(globals.queuedFiles[0]->filename, copy.getFullPathName());
  EXPECT_EQ(globals.queuedFiles[0]->displayFilename, "hw.snv");
  // Records 1 and 2 are the padding: blank names holding the places of reports "b" and "c".
  EXPECT_TRUE(globals.queuedFiles[1]->filename.isEmpty() && globals.queuedFiles[2]->displayFilename.isEmpty());
  ASSERT_EQ(globals.queuedFilesToUpload.size(), 1);
  EXPECT_FALSE(globals.queuedFilesToUpload[0]->uploaded);
  EXPECT_EQ(globals.machineUserIds, juce::StringArray({"Ann", "bob"}));

  // Saved again, the file is the same.
  const juce::MemoryBlock first = saved(globals);
  Globals again;
  again.supportDirectory = f.root;
  ASSERT_TRUE(readFrom(again, first));
  // The blank records added by the first load must come back unchanged: one that was dropped, or
  // padded a second time, would make the bytes differ.
  EXPECT_EQ(saved(again), first);
}

TEST(StateFile, UnknownKeysAreIgnoredAndElementsThatDoNotDecodeAreSkipped)
{
  SupportFolder f;
  OtherState other;
  // Entries 0 and 3 decode, 1 and 2 do not, so two reports remain and "<metadata/>" moves from
  // index 3 to index 1.
  other.metadata = {"<metadata><assignment><uuid>x</uuid></assignment></metadata>", "not xml",
                    "<!DOCTYPE a [<!ENTITY e 'b'>]><a>&e;</a>", "<metadata/>"};
  other.unknown = "ignored";
  other.users = {"Ann"};
  Globals globals;
  globals.supportDirectory = f.root;
  // The archive does hold the key, so this entry must be replaced by "Ann", not joined by it.
  globals.machineUserIds.add("kept only when the key is absent");
  ASSERT_TRUE(readFrom(globals, archived(other)));
  ASSERT_EQ(globals.queuedMetadata.size(), 2);
  EXPECT_EQ(globals.queuedMetadata[1]->getTagName(), "metadata");
  EXPECT_EQ(globals.queuedFiles.size(), 2); // padded to the reports
  EXPECT_EQ(globals.machineUserIds, juce::StringArray({"Ann"}));
}

TEST(StateFile, AReportSkippedTakesItsCopyWithIt)
{
  // Each report is sent with the copy at its own place in the lists: the
  // report after one that does not decode must not take that one's copy.
  SupportFolder f;
  OtherState other;
  // Five reports but only four copies. Entries 1 and 3 are skipped, and b.snv and d.snv go with
  // them; the last report never had a copy.
  other.metadata = {"<metadata><assignment><uuid>a</uuid></assignment></metadata>", "not xml",
                    "<metadata><assignment><uuid>c</uuid></assignment></metadata>", "<a>text<b/></a>",
                    "<metadata><assignment><uuid>e</uuid></assignment></metadata>"};
  for (const char* name : {"a.snv", "b.snv", "c.snv", "d.snv"})
    other.files.add(new QueuedFile(f.plant(f.uploads, name).getFullPathName(), name, f.uploads));
  Globals globals;
  globals.supportDirectory = f.root;
  ASSERT_TRUE(readFrom(globals, archived(other)));
  ASSERT_EQ(globals.queuedMetadata.size(), 3);
  ASSERT_EQ(globals.queuedFiles.size(), 3);
  // The pairs after skipping: original places 0, 2 and 4. If only the reports were removed, "c"
  // would be paired with b.snv.
  const char* expected[][2] = {{"a", "a.snv"}, {"c", "c.snv"}, {"e", ""}};
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(globals.queuedMetadata[i]->getChildByName("assignment")->getChildElementAllSubText("uuid", {}),
              expected[i][0]);
    EXPECT_EQ(globals.queuedFiles[i]->displayFilename, expected[i][1]) << "report " << expected[i][0];
  }
}

TEST(StateFile, HostileFilesLeaveEverythingEmpty)
{
  SupportFolder f;
  Globals source;
  source.supportDirectory = f.root;
  source.queuedMetadata.add(metadata("a").release());
  source.queuedFiles.add(new QueuedFile(f.plant(f.uploads, "x.snv").getFullPathName(), "x.snv", f.uploads));
  source.machineUserIds.add("Ann");
  const juce::MemoryBlock whole = saved(source);

  OtherState itself;
  itself.metadata = {"<metadata/>"};
  itself.referToItself = true;
  const juce::MemoryBlock selfReference = archived(itself);

  std::vector<juce::MemoryBlock> files{selfReference, juce::MemoryBlock(), juce::MemoryBlock("Qvm2", 4)};
  // Prefixes of 0, 37, 74 and so on bytes. The bound is strict, so the complete file, which would
  // read, is not among them.
  for (size_t n = 0; n < whole.getSize(); n += 37)
    files.emplace_back(whole.getData(), n);

  for (const juce::MemoryBlock& file : files)
  {
    Globals globals;
    globals.supportDirectory = f.root;
    // Filled beforehand to show that a failed read clears the lists and does not merely leave them
    // untouched.
    globals.machineUserIds.add("before");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(readFrom(globals, file)) << file.getSize() << " bytes";
    // The text is not needed, but the capture must be ended: GoogleTest allows one standard output
    // capture at a time.
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(globals.queuedMetadata.isEmpty() && globals.queuedFiles.isEmpty() &&
                globals.queuedFilesToUpload.isEmpty() && globals.machineUserIds.isEmpty());
  }
}

// A FIFO where the state file belongs does not read: it is moved aside and
// the state is saved in a file of its own. Before, the start-up's read and
// every later save waited for a writer and the program hung.
TEST(StateFile, AFifoInItsPlaceIsMovedAsideAndReplaced)
{
  SupportFolder f;
  Globals globals;
  globals.supportDirectory = f.root;
  const juce::File file = globals.getStateFile();
  UnansweredFifo fifo(file.getFullPathName().toStdString());
  // Without a FIFO in place the rest would pass for the wrong reason, so the test stops here.
  ASSERT_TRUE(fifo.wasMade());
  testing::internal::CaptureStdout();
  globals.loadState();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Warning: the state file could not be read and was moved to "), std::string::npos) << out;
  EXPECT_TRUE(globals.queuedMetadata.isEmpty() && globals.machineUserIds.isEmpty());
  globals.machineUserIds.add("Ann");
  EXPECT_TRUE(globals.saveState());
  // Checks the kind of file, since a save that succeeded might still have left something else than
  // a regular file at this path.
  EXPECT_TRUE(std::filesystem::is_regular_file(file.getFullPathName().toStdString()));
  Globals later;
  later.supportDirectory = f.root;
  testing::internal::CaptureStdout();
  later.loadState();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(later.machineUserIds, juce::StringArray({"Ann"}));
  // Asked last, so that it covers both loads and the save.
  EXPECT_FALSE(fifo.wasOpened());
}

TEST(StateFile, CopiesOutsideTheUploadFolderAreNotTaken)
{
  SupportFolder f;
  const juce::File outside = f.plant(f.root, "private.txt");
  const juce::File inside = f.plant(f.uploads, "hw.snv");
  // The link's own path lies in the upload folder and only its target does not, so comparing path
  // text would accept it.
  const juce::File link = f.uploads.getChildFile("link.snv");
  ASSERT_EQ(::symlink(outside.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
  {
    Globals globals;
    globals.supportDirectory = f.root;
    for (const char* uuid : {"a", "b", "c"})
      globals.queuedMetadata.add(metadata(uuid).release());
    globals.queuedFiles.add(new QueuedFile(outside.getFullPathName(), "private.txt", {}));
    globals.queuedFiles.add(new QueuedFile(inside.getFullPathName(), "hw.snv", {}));
    // Starts with the upload folder's path yet resolves to the file in the root, so a check of the
    // prefix alone would let it through.
    globals.queuedFiles.add(new QueuedFile(f.uploads.getFullPathName() + "/../private.txt", "p", {}));
    globals.queuedFilesToUpload.add(new QueuedFile(link.getFullPathName(), "link.snv", {}));
    globals.queuedFilesToUpload.add(new QueuedFile(inside.getFullPathName(), "hw.snv", {}));
    globals.saveState();
  }
  Globals globals;
  globals.supportDirectory = f.root;
  testing::internal::CaptureStdout();
  globals.loadState();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Warning: queued file outside the upload folder ignored: " + outside.getFullPathName().toStdString()),
            std::string::npos);
  EXPECT_NE(out.find("ignored: " + link.getFullPathName().toStdString()), std::string::npos);
  // The two lists treat a refused copy differently. Here places pair with reports, so records 0
  // and 2 stay as blanks; queuedFilesToUpload drops the refused one and shrinks from two to one.
  ASSERT_EQ(globals.queuedFiles.size(), 3);
  EXPECT_TRUE(globals.queuedFiles[0]->filename.isEmpty() && globals.queuedFiles[0]->displayFilename.isEmpty());
  EXPECT_EQ(globals.queuedFiles[1]->filename, inside.getFullPathName());
  EXPECT_TRUE(globals.queuedFiles[2]->filename.isEmpty());
  ASSERT_EQ(globals.queuedFilesToUpload.size(), 1);
  EXPECT_EQ(globals.queuedFilesToUpload[0]->filename, inside.getFullPathName());

  // Even marked uploaded, no record deletes a file outside the folder.
  for (QueuedFile* record : globals.queuedFiles)
    record->uploaded = true;
  // Clearing destroys the records, which is when copies are deleted. That the inside copy goes
  // shows loading gave its record the upload folder: it was saved with none, and a record without
  // a folder deletes nothing.
  globals.queuedFiles.clear();
  EXPECT_TRUE(outside.existsAsFile());
  EXPECT_FALSE(inside.exists());
}

TEST(QueuedFile, DeletesItsCopyOnlyWhenUploadedAndInsideItsFolder)
{
  SupportFolder f;
  // The flag inside picks where the copy is planted, giveFolder whether the record is told of the
  // upload folder; deleted is the expected outcome.
  struct Case
  {
    const char* what;
    bool uploaded;
    bool inside;
    bool giveFolder;
    bool deleted;
  };
  const Case cases[] = {
      {"uploaded, in the folder", true, true, true, true},
      {"not uploaded", false, true, true, false},
      {"uploaded, outside the folder", true, false, true, false},
      {"uploaded, no folder given", true, true, false, false},
  };
  for (const Case& c : cases)
  {
    const juce::File file = f.plant(c.inside ? f.uploads : f.root, "copy.snv");
    {
      // The record lives in its own block because its destructor does the deleting; the check has
      // to come after it.
      QueuedFile record(file.getFullPathName(), "copy.snv", c.giveFolder ? f.uploads : juce::File());
      record.uploaded = c.uploaded;
    }
    EXPECT_EQ(!file.exists(), c.deleted) << c.what;
    file.deleteFile();
  }
}

TEST(StateFile, AgreementIsAskedPerLoginNameWithCaseAndRecordedInTheFile)
{
  SupportFolder f;
  Globals globals;
  globals.supportDirectory = f.root;
  juce::String name = "Ann";
  // Captures name by reference, so assigning to it below acts as another user logging in.
  globals.loginName = [&] { return name; };
  testing::internal::CaptureStdout();
  EXPECT_TRUE(globals.needsAgreement());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "user's login id on this machine is Ann\n");
  globals.recordAgreement();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(globals.needsAgreement());
  // Differs from the recorded "Ann" in case alone, and must be asked again.
  name = "ann";
  EXPECT_TRUE(globals.needsAgreement());
  testing::internal::GetCapturedStdout();

  Globals later;
  later.supportDirectory = f.root;
  testing::internal::CaptureStdout();
  later.loadState();
  testing::internal::GetCapturedStdout();
  // No saveState() was called, so recordAgreement() wrote the file itself. "ann" is absent: asking
  // does not record.
  EXPECT_EQ(later.machineUserIds, juce::StringArray({"Ann"}));
}
