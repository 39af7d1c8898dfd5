/*
 * Runs the log of Globals against real files in a temporary folder: files of chosen ages are
 * planted, the log is opened, written, and closed or joined, and the bytes on disk are compared.
 * The log has to be opened before an entry can reach a file, because opening makes the stream, and
 * what it prints is captured from stdout. A fixed clock makes the stamps predictable. The last
 * test goes through the save dialog, with a scripted chooser installed in its place.
 */
#include "services/FileChoosers.h"
#include "services/Globals.h"
#include "services/Translation.h"
#include "primitives/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace
{
// 86,400,000 milliseconds, held in 64 bits because 25 days would already pass the largest 32-bit
// value.
const juce::int64 day = juce::int64(24) * 3600 * 1000;

// The members are built in this order: root needs the temporary path, and the two folders need
// root. Neither folder exists on disk until plant() puts a file in it.
struct LogFolder
{
  prim::TemporaryFolder temporary;
  juce::File root{temporary.path()};
  juce::File folder = root.getChildFile("log");
  juce::File crashes = root.getChildFile("crashes");

  juce::File plant(const juce::File& in, const char* name, const std::string& text, juce::int64 ageDays) const
  {
    in.createDirectory();
    const juce::File file = in.getChildFile(name);
    // The null line ending writes the text as it is, so later comparisons can be exact.
    file.replaceWithText(text, false, false, nullptr);
    // The age is set after the write, which would otherwise put the time back to now.
    file.setLastModificationTime(juce::Time::getCurrentTime() - juce::RelativeTime::milliseconds(ageDays * day));
    return file;
  }
};

// Reads the raw bytes, so CR LF pairs show in comparisons. A file that cannot be read gives an
// empty text.
std::string textOf(const juce::File& file)
{
  juce::MemoryBlock bytes;
  file.loadFileAsData(bytes);
  return bytes.toString().toStdString();
}

juce::Time fixedTime()
{
  // Months count from 0 here, so 2 is March and the stamp reads "3 Mar 2018 9:05:07".
  return juce::Time(2018, 2, 3, 9, 5, 7, 0, true);
}
} // namespace

// The ages of 15 and 13 days lie on either side of the limit for old files. The planted names
// force the next number: log.txt and log2.txt lead to log3.txt, crash.txt to crash2.txt.
TEST(LogFiles, OpenTakesInCrashReportsDropsOldFilesAndStartsTheFirstFreeName)
{
  LogFolder f;
  f.plant(f.folder, "log.txt", "one", 0);
  f.plant(f.folder, "log2.txt", "two", 0);
  f.plant(f.folder, "old.txt", "old", 15);
  f.plant(f.folder, "recent.txt", "recent", 13);
  f.plant(f.folder, "crash.txt", "taken", 1);
  // At 20 days the report is past the age limit, yet its text has to survive the move into the log
  // folder.
  f.plant(f.crashes, "Sonavert_a.crash", "report", 20);
  f.plant(f.crashes, "Other_a.crash", "other", 20);

  Globals::Log log;
  testing::internal::CaptureStdout();
  log.open(f.folder, f.crashes);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Log files are in " + f.folder.getFullPathName().toStdString() + "\n");

  EXPECT_FALSE(f.folder.getChildFile("old.txt").exists());
  EXPECT_TRUE(f.folder.getChildFile("recent.txt").exists());
  EXPECT_FALSE(f.crashes.getChildFile("Sonavert_a.crash").exists());
  EXPECT_TRUE(f.crashes.getChildFile("Other_a.crash").exists());
  const juce::File moved = f.folder.getChildFile("crash2.txt");
  EXPECT_EQ(textOf(moved), "report");
  // The moved report counts as new: its time is within a minute of now, not 20 days back.
  EXPECT_LT(std::abs(moved.getLastModificationTime().toMilliseconds() - juce::Time::currentTimeMillis()), 60000);
  ASSERT_NE(log.stream, nullptr);
  EXPECT_EQ(log.stream->getFile(), f.folder.getChildFile("log3.txt"));

  // With only log2.txt the bare name is free again.
  LogFolder g;
  g.plant(g.folder, "log2.txt", "two", 0);
  Globals::Log second;
  testing::internal::CaptureStdout();
  second.open(g.folder, g.crashes);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(second.stream->getFile(), g.folder.getChildFile("log.txt"));
}

TEST(LogFiles, EntriesAreBufferedSplitIntoAlignedLinesAndEndWithTheClosingLine)
{
  LogFolder f;
  Globals::Log log;
  log.clock = fixedTime;
  testing::internal::CaptureStdout();
  log.open(f.folder, f.crashes);
  testing::internal::GetCapturedStdout();
  const juce::File file = log.stream->getFile();

  // Only the first line of an entry carries the stamp; the second is padded to line up with it.
  log.write("undo", "a\nb");
  // An empty text adds no line at all.
  log.write("undo", "");
  // CR LF, a lone CR and a lone LF each end one line, and the final break leaves an empty fourth
  // line after c, d and e.
  log.write("undo", "c\r\nd\re\n");
  EXPECT_EQ(file.getSize(), 0); // nothing flushed per entry
  log.close();
  log.close(); // a second close writes nothing more
  EXPECT_EQ(log.stream, nullptr);

  // The stamp "3 Mar 2018 9:05:07" is 18 characters long.
  const std::string blanks(18, ' ');
  EXPECT_EQ(textOf(file), "3 Mar 2018 9:05:07 [undo]: a\r\n" + blanks + " [undo]: b\r\n" +
                              "3 Mar 2018 9:05:07 [undo]: c\r\n" + blanks + " [undo]: d\r\n" + blanks +
                              " [undo]: e\r\n" + blanks + " [undo]: \r\n" +
                              "3 Mar 2018 9:05:07 [lifecycle]: ---------------------------------------- APPLICATION QUIT\r\n");
}

TEST(LogFiles, AFolderThatCannotBeMadeLosesTheWritesWithoutHarm)
{
  LogFolder f;
  // A plain file stands where the log folder should be, so the folder cannot be made.
  f.root.getChildFile("file").replaceWithText("x");
  Globals::Log log;
  testing::internal::CaptureStdout();
  log.open(f.root.getChildFile("file"), f.crashes);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(log.stream, nullptr);
  log.write("undo", "lost");
  testing::internal::CaptureStdout();
  // Joining may fail or may leave an empty result; only success with bytes in the output would be
  // wrong here.
  EXPECT_FALSE(log.joinLogFiles(f.root.getChildFile("out.txt")) && f.root.getChildFile("out.txt").getSize() > 0);
  testing::internal::GetCapturedStdout();
  log.close();
  EXPECT_EQ(textOf(f.root.getChildFile("file")), "x");
}

// The file of 20 days is dropped on opening, and the others join by age: 10 days, 1 day, then the
// live file. The second round saves onto the live file itself, which is both a source and the
// destination.
TEST(LogSaving, JoinsRecentFilesOldestFirstAndLoggingContinuesInTheSameFile)
{
  for (const bool intoLiveFile : {false, true})
  {
    LogFolder f;
    f.plant(f.folder, "a.txt", "twenty\n", 20);
    f.plant(f.folder, "b.txt", "one\n", 1);
    f.plant(f.folder, "c.txt", "ten\n", 10);
    Globals::Log log;
    log.clock = fixedTime;
    testing::internal::CaptureStdout();
    log.open(f.folder, f.crashes);
    testing::internal::GetCapturedStdout();
    const juce::File live = log.stream->getFile();
    log.write("perform", "first");

    const juce::File destination = intoLiveFile ? live : f.root.getChildFile("out.txt");
    ASSERT_TRUE(log.joinLogFiles(destination));
    // The saving line is written before the files are joined, so the joined copy already contains
    // it.
    const std::string liveText = "3 Mar 2018 9:05:07 [perform]: first\r\n"
                                 "3 Mar 2018 9:05:07 [lifecycle]: SAVING LOG FILE\r\n";
    EXPECT_EQ(textOf(destination), "ten\none\n" + liveText);
    EXPECT_FALSE(f.folder.getChildFile("a.txt").exists());

    log.write("perform", "later");
    log.close();
    const std::string tail = "3 Mar 2018 9:05:07 [perform]: later\r\n"
                             "3 Mar 2018 9:05:07 [lifecycle]: ---------------------------------------- APPLICATION QUIT\r\n";
    // Later entries go to the end of the live file. When it was the destination, the joined text
    // stays in front of them.
    EXPECT_EQ(textOf(live), (intoLiveFile ? "ten\none\n" : "") + liveText + tail);
    // A single match shows that the save did not start a log2.txt.
    EXPECT_EQ(f.folder.findChildFiles(juce::File::findFiles, false, "log*.txt").size(), 1);
  }
}

namespace
{
// Answers the save dialog with a preset file and keeps the last question as title, start and
// patterns. The default empty file means cancel, which is also the reply of the other two dialogs.
class ScriptedChooser : public FileChooserLayer
{
public:
  juce::File answer;
  juce::String asked;
  juce::File chooseFileToOpen(const juce::String&, const juce::File&, const juce::String&) override { return {}; }
  juce::File chooseFileToSave(const juce::String& title, const juce::File& start, const juce::String& patterns) override
  {
    asked = title + "|" + start.getFullPathName() + "|" + patterns;
    return answer;
  }
  juce::File chooseDirectory(const juce::String&, const juce::File&) override { return {}; }
};
} // namespace

TEST(LogSaving, SaveAsAsksInTheDocumentsFolderAndACancelWritesNothing)
{
  LogFolder f;
  const juce::File unreadable = f.plant(f.folder, "crash.txt", "secret\n", 2);
  // Mode 0 takes away read permission, so the join meets a file it cannot open.
  ASSERT_EQ(::chmod(unreadable.getFullPathName().toRawUTF8(), 0), 0);
  f.plant(f.folder, "older.txt", "older\n", 3);

  Globals globals;
  globals.supportDirectory = f.root;
  globals.documentsDirectory = f.root.getChildFile("documents");
  ASSERT_TRUE(globals.documentsDirectory.createDirectory());
  globals.log.clock = fixedTime;
  testing::internal::CaptureStdout();
  globals.openLog(f.crashes);
  testing::internal::GetCapturedStdout();
  const juce::File live = globals.log.stream->getFile();

  ScriptedChooser chooser;
  FileChooserLayer* before = installFileChooserLayer(&chooser);
  globals.saveLogFileAs(); // cancelled
  EXPECT_EQ(chooser.asked, translateKey("LabelSaveFileAs") + "|" +
                               globals.documentsDirectory.getChildFile("log.txt").getFullPathName() + "|*.txt");
  // A cancel leaves the documents folder alone; the completed save below changes it to the folder
  // of the chosen file.
  EXPECT_EQ(globals.documentsDirectory, f.root.getChildFile("documents"));

  chooser.answer = f.root.getChildFile("saved").getChildFile("all.txt");
  chooser.answer.getParentDirectory().createDirectory();
  globals.saveLogFileAs();
  installFileChooserLayer(before);
  EXPECT_EQ(globals.documentsDirectory, f.root.getChildFile("saved"));

  // The unreadable part adds nothing; the others are joined, and the live
  // file holds one saving line, from the save that was not cancelled.
  const std::string joined = textOf(chooser.answer);
  // Root reads files whatever their mode, so there the text of crash.txt is joined too, after the
  // file that is a day older.
  const bool rootReads = ::geteuid() == 0;
  EXPECT_EQ(joined.rfind(rootReads ? "older\nsecret\n" : "older\n", 0), 0u) << joined;
  // The first and last positions agree only when the line does not occur twice.
  EXPECT_EQ(joined.find("SAVING LOG FILE"), joined.rfind("SAVING LOG FILE"));
  EXPECT_NE(textOf(live).find("SAVING LOG FILE"), std::string::npos);
  ::chmod(unreadable.getFullPathName().toRawUTF8(), 0600);
}
