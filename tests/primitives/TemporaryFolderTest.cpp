/*
 * Checks prim::TemporaryFolder against the real file system: where the folder is made and with
 * which permissions, how files are written into it, and what its destruction removes. Two helpers
 * look at the disk without going through the class, one reading a file back and one testing
 * whether a path is present. The tests need a writable /tmp.
 */
#include "primitives/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string readAll(const std::string& path)
{
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// lstat looks at the path itself, so a link whose target is gone still counts as present.
bool exists(const std::string& path)
{
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

TEST(TemporaryFolder, PrivateFolderRemovedWithItsContent)
{
  // Declared outside the inner block because the path must outlive the folder object, whose
  // destructor runs at the closing brace.
  std::string path;
  {
    prim::TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    path = folder.path();
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // rfind limited to position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(path.rfind("/tmp/sonavert-", 0), 0u);
    ASSERT_TRUE(folder.writeFile("a.xml", "one", 3));
    EXPECT_EQ(readAll(path + "/a.xml"), "one");
    ASSERT_TRUE(folder.writeFile("a.xml", "two!", 4));
    EXPECT_EQ(readAll(path + "/a.xml"), "two!") << "an existing file is replaced";
    ::mkdir((path + "/sub").c_str(), 0700);
    std::ofstream(path + "/sub/x") << "x";
  }
  EXPECT_FALSE(exists(path));
}

TEST(TemporaryFolder, WritesNeverFollowLinks)
{
  prim::TemporaryFolder parent;
  const std::string victim = parent.path() + "/victim";
  std::ofstream(victim) << "keep";
  // Lies inside parent and is declared after it, so it is destroyed first.
  prim::TemporaryFolder folder(parent.path().c_str());
  ASSERT_TRUE(folder.isValid());
  ASSERT_EQ(::symlink(victim.c_str(), (folder.path() + "/score.xml").c_str()), 0);
  ::mkdir((folder.path() + "/folder.xml").c_str(), 0700);
  std::ofstream(folder.path() + "/folder.xml/inner") << "x";

  ASSERT_TRUE(folder.writeFile("score.xml", "new", 3));
  EXPECT_EQ(readAll(victim), "keep") << "the link was replaced, not written through";
  EXPECT_EQ(readAll(folder.path() + "/score.xml"), "new");
  ASSERT_TRUE(folder.writeFile("folder.xml", "f", 1)) << "a folder in the way goes, with its content";
  EXPECT_EQ(readAll(folder.path() + "/folder.xml"), "f");

  for (const char* bad : {"", ".", "..", "a/b", "../escape"})
    EXPECT_FALSE(folder.writeFile(bad, "x", 1)) << bad;

  // A link inside the folder is removed as a link, its target left alone.
  prim::TemporaryFolder* doomed = new prim::TemporaryFolder(parent.path().c_str());
  // The link leads back to the parent, so a removal that followed it would reach victim.
  ASSERT_EQ(::symlink(parent.path().c_str(), (doomed->path() + "/up").c_str()), 0);
  delete doomed;
  EXPECT_EQ(readAll(victim), "keep") << "removal does not follow links";

  prim::TemporaryFolder nowhere("/nonexistent-parent");
  EXPECT_FALSE(nowhere.isValid());
  EXPECT_FALSE(nowhere.writeFile("a", "x", 1));
}
} // namespace
