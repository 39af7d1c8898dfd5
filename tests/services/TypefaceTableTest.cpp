/*
 * Checks that the nine typeface files are loaded into a table in fixed order, that lookups by
 * style key and code point pick the right entry, and how bad or absent files are reported. Most
 * tests generate their own resources folder with OutlineBytes, damage it where needed, and pass it
 * to loadTypefaces() with a Failure that records the callback. One test runs a single
 * TypefaceLoader as a thread, and the last one loads the folder named by SNV_RESOURCES_DIR.
 * Results of a thread are read only after waiting for it to end.
 */
#include "services/TypefaceLoader.h"
#include "services/TypefaceTable.h"
#include "primitives/TemporaryFolder.h"
#include "tests/support/OutlineBytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
using snvtest::OutlineBytes;

// A resources folder holding the nine files, each a one-glyph typeface
// whose code point is its table index plus 0x100 and whose height is its
// index plus one.
struct Resources
{
  prim::TemporaryFolder folder;

  Resources()
  {
    juce::File root(folder.path());
    for (int i = 0; i < TypefaceTable::fileCount; ++i)
    {
      OutlineBytes file;
      // The header's glyph count of 1 has to match the single boxGlyph. Both marks identify the
      // slot: index 6, for example, gets height 7 and code point 0x106.
      file.header(1, float(i + 1)).boxGlyph(0x100 + i, 0.5f);
      write(TypefaceTable::files[i].path, file);
    }
  }

  juce::File root() const { return juce::File(folder.path()); }

  juce::File file(const char* path) const { return root().getChildFile(path); }

  void write(const char* path, const OutlineBytes& bytes) const
  {
    const juce::File target = file(path);
    // The table's paths include a subfolder such as fonts1, which does not exist in a fresh
    // temporary folder.
    target.getParentDirectory().createDirectory();
    target.deleteRecursively();
    // The framework deletes a file it is asked to fill with no bytes.
    std::ofstream out(target.getFullPathName().toStdString(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.bytes.data()), std::streamsize(bytes.bytes.size()));
    // ASSERT_TRUE returns from write() alone: the failure is recorded, but the constructor or test
    // that called it carries on.
    ASSERT_TRUE(out.good());
  }
};

struct Failure
{
  int calls = 0;
  std::string title, text;
  // The callback captures this, so the Failure must stay alive and in place until loading has
  // returned.
  TypefaceTable::FailureAction action()
  {
    return [this](const prim::String& t, const prim::String& x) {
      ++calls;
      title = t.utf8();
      text = x.utf8();
    };
  }
};
} // namespace

TEST(TypefaceTable, LoadsTheNineFilesInTableOrder)
{
  Resources resources;
  TypefaceTable table;
  Failure failure;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(table.loadTypefaces(resources.root(), failure.action()));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(failure.calls, 0);

  // Keys 0, 1 and 256 occur twice. find() returns the first match, so 0 gives index 2 rather than
  // 6, and 256 gives index 0 rather than 8.
  const int keys[] = {256, 512, 0, 1, 2, 3, 0, 1, 256};
  ASSERT_EQ(table.typefaces.n(), 9);
  ASSERT_EQ(table.styles.n(), 9);
  for (int i = 0; i < 9; ++i)
  {
    EXPECT_EQ(table.styles[i], keys[i]);
    EXPECT_EQ(table.typefaces[i]->height, i + 1.0) << i;
    EXPECT_NE(table.typefaces[i]->findGlyph(0x100 + i), nullptr) << i;
  }
  EXPECT_EQ(table.find(512), table.typefaces[1]);
  EXPECT_EQ(table.find(0), table.typefaces[2]);
  EXPECT_EQ(table.find(0x100), table.typefaces[0]);

  // Style key 0 reaches the Gentium Plus face only for what the first lacks.
  prim::int64 index = -1;
  // Code point 0x102 belongs to index 2, the first entry with key 0; 0x106 exists only at index 6,
  // the second one.
  EXPECT_NE(table.findGlyph(0x102, 0, index), nullptr);
  EXPECT_EQ(index, 2);
  EXPECT_NE(table.findGlyph(0x106, 0, index), nullptr);
  EXPECT_EQ(index, 6);
}

TEST(TypefaceTable, AnEmptyOrWrongMagicFileLoadsEmptyWithAWarning)
{
  Resources resources;
  // Four bytes whose value differs from the magic that header() writes. The file below has no
  // bytes, and both must end as empty typefaces without counting as a failure.
  resources.write("fonts1/Custom.lumofont", OutlineBytes().int32(0x12345678));
  resources.write("fonts2/GentiumPlusItalic.lumofont", OutlineBytes());
  TypefaceTable table;
  Failure failure;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(table.loadTypefaces(resources.root(), failure.action()));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(failure.calls, 0);
  EXPECT_NE(out.find("Warning: the typeface file fonts2/GentiumPlusItalic.lumofont is empty or has a wrong "
                     "magic; it is loaded as an empty typeface."),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Warning: the typeface file fonts1/Custom.lumofont is empty"), std::string::npos) << out;
  // Indices 7 and 8: the warnings come in table order.
  EXPECT_LT(out.find("GentiumPlusItalic"), out.find("Custom"));
  EXPECT_EQ(table.typefaces[8]->glyphs.n(), 0);
  EXPECT_EQ(table.typefaces[7]->glyphs.n(), 0);
  // The neighbour before them keeps its glyph, so a bad file empties only its own entry.
  EXPECT_EQ(table.typefaces[6]->glyphs.n(), 1);
}

TEST(TypefaceTable, AFileThatCannotBeOpenedCallsTheFailureAction)
{
  // Two ways for opening to fail: nothing at the path, or a folder where the file should be.
  const char* cases[] = {"missing", "folder"};
  for (const char* kind : cases)
  {
    Resources resources;
    const juce::File custom = resources.file("fonts1/Custom.lumofont");
    ASSERT_TRUE(custom.deleteFile());
    if (std::string(kind) == "folder")
    {
      ASSERT_TRUE(custom.createDirectory());
    }
    TypefaceTable table;
    Failure failure;
    EXPECT_FALSE(table.loadTypefaces(resources.root(), failure.action())) << kind;
    EXPECT_EQ(failure.calls, 1) << kind;
    EXPECT_EQ(failure.title, "Error");
    EXPECT_EQ(failure.text, "Could not load fonts from Sonavert's resource folder.  Please reinstall Sonavert or "
                            "check that its contents are intact and readable for all users.");
    // The eight before it were loaded first.
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(table.typefaces[i]->glyphs.n(), 1) << kind << " " << i;
  }

  // The first failing file in table order is the one reported; the others
  // are still waited for.
  Resources resources;
  ASSERT_TRUE(resources.file("fonts1/Bravura.lumofont").deleteFile());
  ASSERT_TRUE(resources.file("fonts2/GentiumBasicBold.lumofont").deleteFile());
  TypefaceTable table;
  Failure failure;
  EXPECT_FALSE(table.loadTypefaces(resources.root(), failure.action()));
  // Two files are gone, yet the action is called once, not once per file.
  EXPECT_EQ(failure.calls, 1);
}

TEST(TypefaceLoader, RunsOnAnApplicationSupportThread)
{
  Resources resources;
  // Declared before the loader, which fills it from another thread, so that it is destroyed after
  // the loader.
  lumo::Typeface typeface;
  TypefaceLoader loader(resources.file("fonts1/Bravura.lumofont"), typeface);
  EXPECT_EQ(loader.getThreadName(), "Application Support Thread");

  // Reads the name from inside the running thread, where the check above only asks the loader
  // object before it has started.
  struct Probe : JThread
  {
    juce::String seen;
    void threadWork() override { seen = juce::Thread::getCurrentThread()->getThreadName(); }
  } probe;
  ASSERT_TRUE(probe.startThread());
  // Waits without a time limit. The name is written by the other thread and may be read only once
  // that has ended.
  probe.waitForThreadToExit(-1);
  EXPECT_EQ(probe.seen, "Application Support Thread");

  ASSERT_TRUE(loader.startThread());
  loader.waitForThreadToExit(-1);
  EXPECT_FALSE(loader.failed);
  EXPECT_TRUE(loader.magicFound);
  // Bravura is at table index 1, so its generated height is 1 + 1.
  EXPECT_EQ(typeface.height, 2.0);
}

TEST(TypefaceTable, LookupsInTheBuiltTable)
{
  TypefaceTable table;
  Failure failure;
  ASSERT_TRUE(table.loadTypefaces(juce::File(SNV_RESOURCES_DIR), failure.action()));
  lumo::Typeface& basic = *table.typefaces[2];
  lumo::Typeface& plus = *table.typefaces[6];
  // With an empty first typeface, each glyph below would fall through to index 6 and the loop
  // would prove nothing.
  ASSERT_GT(basic.glyphs.n(), 0);
  int fallbacks = 0;
  for (const lumo::Glyph* glyph : plus.glyphs)
  {
    prim::int64 index = -1;
    table.findGlyph(glyph->codePoint, 0, index);
    const bool inBasic = basic.findGlyph(glyph->codePoint) != nullptr;
    // Of the two entries with key 0, index 2 wins whenever it has the glyph; index 6 is expected
    // only for the rest.
    ASSERT_EQ(index, inBasic ? 2 : 6) << glyph->codePoint;
    fallbacks += inBasic ? 0 : 1;
  }
  // Makes sure the fallback was really taken at least once.
  EXPECT_GT(fallbacks, 0);
  EXPECT_EQ(table.find(512), table.typefaces[1]);

  struct Lookup
  {
    int codePoint, style;
    prim::int64 index;
  };
  // The rows cover the search in its stages: entries with the wanted key in table order, then the
  // table from its start, then -1.
  const Lookup lookups[] = {
      {0x41, 0, 2},       // Gentium Basic Regular has it
      {0x2191, 0, 6},     // Gentium Basic lacks the arrow, Gentium Plus has it
      {0xE050, 512, 1},   // Bravura
      {0xE050, 0, 0},     // no key-0 typeface has it: the first of the table that does
      {0xF804, 256, 8},   // only the custom typeface
      {0x10FFFF, 0, -1},  // none
  };
  for (const Lookup& l : lookups)
  {
    // A value no lookup returns, so the last row passes only if findGlyph() itself writes -1 on a
    // miss.
    prim::int64 index = 99;
    table.findGlyph(l.codePoint, l.style, index);
    EXPECT_EQ(index, l.index) << l.codePoint << " style " << l.style;
  }
}
