// The path helpers read relative paths inside the working folder.
#include "services/Paths.h"

#include <gtest/gtest.h>

TEST(Paths, RelativePathsAreReadInTheWorkingFolder)
{
  const juce::String cwd = juce::File::getCurrentWorkingDirectory().getFullPathName();
  // A path starting with a tilde or a slash comes back unchanged; only the third one gets the
  // working folder in front.
  EXPECT_EQ(makeAbsolutePath("~/a.snv"), "~/a.snv");
  EXPECT_EQ(makeAbsolutePath("/x/a.snv"), "/x/a.snv");
  EXPECT_EQ(makeAbsolutePath("a.snv"), cwd + "/a.snv");

  // The last dot of the file name splits it, so "a.b.snv" gives "a.b" and ".snv". The dot in the
  // folder of "/x.y/z" does not count.
  const struct
  {
    const char* path;
    const char* name;
    const char* extension;
  } cases[] = {{"/x/a.b.snv", "a.b", ".snv"}, {"/x.y/z", "z", ""}, {"b.txt", "b", ".txt"}, {"", "", ""}};
  for (const auto& c : cases)
  {
    EXPECT_EQ(getFileNameWithoutExtension(c.path), c.name) << c.path;
    EXPECT_EQ(getFileExtension(c.path), c.extension) << c.path;
  }
  EXPECT_TRUE(hasFileExtension("/x/A.SNV", "snv"));
  EXPECT_TRUE(hasFileExtension("/x/a.pdf", ".snv;pdf"));
  // A name equal to the extension, without a dot, does not match.
  EXPECT_FALSE(hasFileExtension("/x/snv", "snv"));
}

TEST(Paths, FileExistsOnlyForFiles)
{
  // This only picks an unused name, so a folder can be made there.
  const juce::File folder = juce::File::createTempFile("paths");
  ASSERT_TRUE(folder.createDirectory());
  folder.getChildFile("f.snv").create();
  EXPECT_TRUE(fileExists(folder.getChildFile("f.snv").getFullPathName()));
  EXPECT_FALSE(fileExists(folder.getFullPathName()));
  EXPECT_FALSE(fileExists(folder.getChildFile("none").getFullPathName()));
  folder.deleteRecursively();
}
