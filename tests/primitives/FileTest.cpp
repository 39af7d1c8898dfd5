#include "primitives/File.h"
#include "primitives/PrivateFile.h"
#include "primitives/RegularFile.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
class FileTest : public testing::Test
{
protected:
  void SetUp() override
  {
    std::string pattern = testing::TempDir() + "primfileXXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { juce::File(dir).deleteRecursively(); }

  std::string path(const char* name) const { return dir + "/" + name; }

  bool write(const std::string& p, const std::string& bytes) const
  {
    return prim::WriteFile(p.c_str(), bytes.data(), prim::count(bytes.size()));
  }

  std::string read(const std::string& p) const
  {
    std::string s(size_t(prim::FileSize(p.c_str())), '\0');
    return prim::ReadFile(p.c_str(), s.data(), prim::count(s.size())) ? s : "<unreadable>";
  }

  std::vector<std::string> entries() const
  {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str()))
    {
      while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
          names.push_back(e->d_name);
      closedir(d);
    }
    return names;
  }

  std::string dir;
};

TEST_F(FileTest, WritesAndReadsBytesUnchanged)
{
  const std::string bytes("a\0b\r\nc\xff", 7);
  ASSERT_TRUE(write(path("f.bin"), bytes));
  EXPECT_EQ(prim::FileSize(path("f.bin").c_str()), 7);
  EXPECT_EQ(read(path("f.bin")), bytes);
  ASSERT_TRUE(write(path("f.bin"), "xy"));
  EXPECT_EQ(read(path("f.bin")), "xy");
  ASSERT_TRUE(write(path("f.bin"), ""));
  EXPECT_EQ(prim::FileSize(path("f.bin").c_str()), 0);
  EXPECT_EQ(entries(), std::vector<std::string>{"f.bin"}); // no temporary left behind

  const juce::File asFile(path("j.txt"));
  EXPECT_TRUE(prim::WriteFile(asFile, "jj", 2));
  EXPECT_EQ(asFile.loadFileAsString(), "jj");
}

TEST_F(FileTest, ShortOrMissingReadsFail)
{
  ASSERT_TRUE(write(path("three"), "abc"));
  char buffer[8] = "-------";
  EXPECT_FALSE(prim::ReadFile(path("three").c_str(), buffer, 5)); // fewer bytes than asked
  EXPECT_EQ(std::string(buffer, 5), "abc--");
  EXPECT_TRUE(prim::ReadFile(path("three").c_str(), buffer, 2));
  EXPECT_TRUE(prim::ReadFile(path("three").c_str(), buffer, 0));

  char untouched[4] = "xyz";
  EXPECT_FALSE(prim::ReadFile(path("missing").c_str(), untouched, 3));
  EXPECT_FALSE(prim::ReadFile(dir.c_str(), untouched, 3)); // a folder
  EXPECT_FALSE(prim::ReadFile(nullptr, untouched, 3));
  EXPECT_STREQ(untouched, "xyz");

  EXPECT_EQ(prim::FileSize(path("missing").c_str()), 0);
  EXPECT_EQ(prim::FileSize(dir.c_str()), 0);
  EXPECT_EQ(prim::FileSize(nullptr), 0);
}

// What a user may name in place of a document, a score or a picture: only a
// regular file is read. A FIFO without a writer is answered at once (an
// ordinary open of it would wait for a writer for ever).
TEST_F(FileTest, OnlyRegularFilesCountAsReadable)
{
  ASSERT_TRUE(write(path("plain"), "abc"));
  ASSERT_TRUE(write(path("empty"), ""));
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink(path("plain").c_str(), path("to-plain").c_str()), 0);
  ASSERT_EQ(symlink(path("fifo").c_str(), path("to-fifo").c_str()), 0);
  const std::pair<std::string, bool> cases[] = {
      {path("plain"), true},     {path("empty"), true},  {path("to-plain"), true}, {path("missing"), false},
      {dir, false},              {path("fifo"), false},  {path("to-fifo"), false}, {"/dev/zero", false},
      {"", false},
  };
  for (const auto& [name, readable] : cases)
    EXPECT_EQ(prim::IsReadableRegularFile(name.c_str()), readable) << name;
  EXPECT_FALSE(prim::IsReadableRegularFile(nullptr));
}

TEST_F(FileTest, AppendAddsAfterTheContents)
{
  ASSERT_TRUE(prim::AppendToFile(path("log").c_str(), "abc", 3));
  ASSERT_TRUE(prim::AppendToFile(path("log").c_str(), "abc", 3));
  EXPECT_EQ(read(path("log")), "abcabc");
  EXPECT_FALSE(prim::AppendToFile(path("no/such/folder").c_str(), "abc", 3));
}

TEST_F(FileTest, FailedWritesLeaveTheOldFile)
{
  ASSERT_TRUE(write(path("keep"), "precious"));
  EXPECT_FALSE(write(path("no-folder/keep"), "x"));
  EXPECT_FALSE(write(dir, "x")); // a folder is not replaced
  EXPECT_FALSE(prim::WriteFile(nullptr, "x", 1));
  EXPECT_FALSE(prim::WriteFile("", "x", 1));
  EXPECT_FALSE(prim::WriteFile(path("keep").c_str(), nullptr, 4));
  EXPECT_EQ(read(path("keep")), "precious");

  if (geteuid() != 0) // permissions do not stop root
  {
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    EXPECT_FALSE(write(path("keep"), "x"));
    chmod(dir.c_str(), 0755);
    EXPECT_EQ(read(path("keep")), "precious");
  }
  EXPECT_EQ(entries(), std::vector<std::string>{"keep"});
}

// The longest names the file system takes are written and replaced like any
// other, however many bytes their characters take.
TEST_F(FileTest, NamesAsLongAsTheFileSystemAllowsAreWritten)
{
  std::string threeByteCharacters;
  for (int i = 0; i < 85; ++i)
    threeByteCharacters += "\xe9\x9f\xb3"; // U+97F3
  for (const std::string& name : {std::string(255, 'n'), threeByteCharacters})
  {
    SCOPED_TRACE(name.size());
    ASSERT_EQ(name.size(), 255u);
    ASSERT_TRUE(write(path(name.c_str()), "first"));
    ASSERT_TRUE(write(path(name.c_str()), "second"));
    EXPECT_EQ(read(path(name.c_str())), "second");
    EXPECT_EQ(entries(), std::vector<std::string>{name}); // no temporary left behind
    ASSERT_EQ(unlink(path(name.c_str()).c_str()), 0);
  }
}

// A write that fails part-way (here: the file-size limit of the process) is
// reported, and the old file survives whole.
TEST_F(FileTest, AWriteFailingPartWayIsReported)
{
  ASSERT_TRUE(write(path("keep"), "precious"));
  const std::string target = path("keep");
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0)
  {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string big(4096, 'z');
    const bool written = prim::WriteFile(target.c_str(), big.data(), prim::count(big.size()));
    const bool appended = prim::AppendToFile(target.c_str(), big.data(), prim::count(big.size()));
    _exit(written || appended ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a failed write reported success";
  // The refused append adds at most the bytes that fit under the limit.
  EXPECT_EQ(read(path("keep")).substr(0, 8), "precious");
  EXPECT_EQ(entries(), std::vector<std::string>{"keep"});
}

// Replacing goes through a rename, which the folder allows whatever the
// file's own permissions: a file made read-only must still refuse the write,
// also through a link to it.
TEST_F(FileTest, AReadOnlyFileIsNotReplaced)
{
  ASSERT_TRUE(write(path("doc"), "precious"));
  ASSERT_EQ(symlink("doc", path("link").c_str()), 0);
  ASSERT_EQ(chmod(path("doc").c_str(), 0444), 0);
  EXPECT_FALSE(write(path("doc"), "x"));
  EXPECT_FALSE(write(path("link"), "x"));
  EXPECT_FALSE(prim::WritePrivateFile(juce::File(path("doc")), "x", 1));
  EXPECT_EQ(read(path("doc")), "precious");
  EXPECT_EQ(entries().size(), 2u); // no temporary left behind
  ASSERT_EQ(chmod(path("doc").c_str(), 0644), 0);
  EXPECT_TRUE(write(path("link"), "new"));
  EXPECT_EQ(read(path("doc")), "new");
}

TEST_F(FileTest, ReplacingKeepsPermissionsAndFollowsLinks)
{
  ASSERT_TRUE(write(path("doc"), "one"));
  ASSERT_EQ(chmod(path("doc").c_str(), 0640), 0);
  ASSERT_EQ(symlink("doc", path("link").c_str()), 0);
  ASSERT_TRUE(write(path("link"), "two"));
  struct stat st;
  ASSERT_EQ(lstat(path("link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(path("doc").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(read(path("doc")), "two");
}
} // namespace
