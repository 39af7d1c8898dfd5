/*
 * Checks how settings text becomes values in Globals and returns to disk: the token splitter, the
 * grade distribution and the colours first, then the whole settings file. For the file tests a
 * private folder takes the place of the support directory; openSettings() reads Sonavert.xml from
 * it into the globals, and saveSettings() writes it and lets go of the settings object. Warnings
 * go to stdout, so the calls that may print are captured. Damaged and oversized files come last,
 * along with a save that cannot succeed.
 */
#include "services/Globals.h"
#include "services/NextToken.h"
#include "primitives/File.h"
#include "primitives/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The position is the only state between calls: it starts at 0, each call moves it past the token
// it found, and the first false ends the loop.
std::vector<std::string> tokensOf(const char* text, const char* separators = " ,")
{
  std::vector<std::string> tokens;
  prim::String token;
  prim::count position = 0;
  while (nextToken(text, token, position, separators))
    tokens.push_back(token.utf8());
  return tokens;
}

std::string fileText(const juce::File& file)
{
  return file.loadFileAsString().toStdString();
}

// A Globals whose settings live in a private folder.
struct SettingsFolder
{
  prim::TemporaryFolder folder;
  Globals globals;

  // The support directory has to be set before openSettings() or saveSettings(), which find the
  // file through it.
  SettingsFolder() { globals.supportDirectory = juce::File(folder.path()); }

  // The length is passed along, so zero bytes inside the text reach the file; one of the damaged
  // files below depends on that.
  void write(const std::string& text) const { folder.writeFile("Sonavert.xml", text.data(), prim::count(text.size())); }
  juce::File file() const { return globals.getSettingsFile(); }
};
} // namespace

TEST(NextToken, SplitsAtRunsOfSeparatorsAndNeverGivesAnEmptyToken)
{
  EXPECT_EQ(tokensOf("1 , 2,, 3"), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(tokensOf(",,a"), (std::vector<std::string>{"a"}));
  // Characters of more than one byte stay whole: the accented letters are two bytes each in UTF-8.
  EXPECT_EQ(tokensOf("\xc3\xa9t\xc3\xa9 x"), (std::vector<std::string>{"\xc3\xa9t\xc3\xa9", "x"}));
  // A separator matches on the character's low byte: U+0120 ends with 0x20.
  EXPECT_EQ(tokensOf("a\xc4\xa0" "b"), (std::vector<std::string>{"a", "b"}));

  prim::String token("kept");
  prim::count position = 0;
  // With nothing but separators left, the call fails and changes neither the position nor the
  // token.
  EXPECT_FALSE(nextToken(" ,, ", token, position, " ,"));
  EXPECT_EQ(position, 0);
  EXPECT_STREQ(token.utf8(), "kept");
  // Position 1 is the space. It is skipped, "b" is taken, and the position ends at 3, the length
  // of the text, where the next call fails.
  position = 1;
  EXPECT_TRUE(nextToken("a b", token, position, " ,"));
  EXPECT_EQ(position, 3);
  EXPECT_FALSE(nextToken("a b", token, position, " ,"));
  EXPECT_EQ(position, 3);
}

// Values fill the places from the front, and places without a value keep their defaults: after
// "100,95 90" the fourth and fifth are still 90 and 87. A fourteenth value is counted in the
// warning but not stored. The third text has exactly 13 tokens, so it gives no warning, and its
// "x" reads as 0. An empty text changes nothing and is no wrong count.
TEST(GradeDistributionText, ParsesIntoPlacesAndWarnsOnAWrongCount)
{
  struct Case
  {
    const char* text;
    std::vector<double> expected; // the first places
    std::string warning;
  };
  const Case cases[] = {
      {"100,95 90",
       {100, 95, 90, 90, 87},
       "Warning: grade distributions have 13 fields but string has 3 values: 100,95 90\n"},
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 14",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
       "Warning: grade distributions have 13 fields but string has 14 values: 1 2 3 4 5 6 7 8 9 10 11 12 13 14\n"},
      {"2 , 96,,92 x 1 1 1 1 1 1 1 1 1", {2, 96, 92, 0, 1}, ""},
      {"", {1, 97, 93}, ""},
  };
  for (const Case& c : cases)
  {
    GradeDistribution distribution;
    testing::internal::CaptureStdout();
    Globals::parseGradeDistribution(distribution, c.text);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.warning) << c.text;
    // Only the listed places are compared, so a case can stop once it has shown its point.
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(distribution[int(i)], c.expected[i]) << c.text << " place " << i;
  }
}

TEST(GradeDistributionText, FormatsOneDecimalAndRoundTrips)
{
  GradeDistribution distribution;
  EXPECT_EQ(Globals::formatGradeDistribution(distribution),
            "1.0 97.0 93.0 90.0 87.0 83.0 80.0 77.0 73.0 70.0 67.0 63.0 60.0");

  // Halves round away from zero: 92.55 gives 92.6, -2.25 gives -2.3 and 0.05 gives 0.1. -0.04
  // becomes a zero without a minus sign, and values that are not finite are written as 0.0.
  distribution[0] = 92.55;
  distribution[1] = -0.04;
  distribution[2] = -2.25;
  distribution[3] = std::numeric_limits<double>::quiet_NaN();
  distribution[4] = std::numeric_limits<double>::infinity();
  distribution[5] = 0.05;
  const juce::String text = Globals::formatGradeDistribution(distribution);
  EXPECT_EQ(text, "92.6 0.0 -2.3 0.0 0.0 0.1 80.0 77.0 73.0 70.0 67.0 63.0 60.0");

  GradeDistribution back;
  Globals::parseGradeDistribution(back, text);
  // The texts are compared, not the numbers, because rounding has already turned 92.55 into 92.6.
  // One pass through the text must be stable from then on.
  EXPECT_EQ(Globals::formatGradeDistribution(back), text);
}

TEST(SettingsColours, ElementListsTheNamesInOrderWithTheFrameworkText)
{
  Globals globals;
  const auto element = globals.makeColoursElement();
  ASSERT_EQ(element->getTagName(), "colors");
  juce::StringArray texts;
  for (const juce::XmlElement* child : element->getChildIterator())
  {
    EXPECT_EQ(child->getTagName(), "color");
    // The number of texts gathered so far is the index of this child, because its value is added
    // only after the name check.
    EXPECT_EQ(child->getStringAttribute("name"), globals.colourNames[texts.size()]);
    texts.add(child->getStringAttribute("value"));
  }
  // Each text is eight hex digits with alpha first; ffebfafa, for example, is the opaque colour
  // 235, 250, 250.
  EXPECT_EQ(texts.joinIntoString(" "), "ffffffff ffd3d3d3 ffebfafa ffadd8e6 ffff4500 ffdaa520 ff800080 ff000000 "
                                       "ff6495ed ffff4500 ff685d5d ff006600 ff8b008b");
}

TEST(SettingsColours, ReadMatchesNamesWithoutCaseAndKeepsTheLaterValue)
{
  Globals globals;
  // The tag of a child does not matter, only its name attribute, so the <x> element counts.
  // Unknown names and the element without attributes are passed over. PageBorderColor appears
  // twice in different case, and the second value wins: zz12g3z4 leaves the digits 1, 2, 3 and 4.
  const auto element = juce::parseXML("<colors><color name='pagebackgroundcolor' value='ff000000'/>"
                                      "<x name='MarkupErrorColor' value='ff0000'/>"
                                      "<color name='PageBorderColor' value='ff111111'/>"
                                      "<color name='PAGEBORDERCOLOR' value='zz12g3z4'/>"
                                      "<color name='NoSuchColor' value='ff222222'/><color/>"
                                      "<color name='MarkupCommentColor' value='xyz'/>"
                                      "<color name='MarkupNumberColor' value=''/><color name='MarkupTheoryColor'/>"
                                      "</colors>");
  globals.readColours(*element);
  EXPECT_EQ(globals.getColour("PageBackgroundColor"), juce::Colour(0xff000000));
  EXPECT_EQ(globals.getColour("MarkupErrorColor"), juce::Colour(0x00ff0000)); // six digits: alpha 0
  EXPECT_EQ(globals.getColour("PageBorderColor"), juce::Colour(0x1234u));     // digits taken, others skipped
  // No element names this colour, so it keeps its default.
  EXPECT_EQ(globals.getColour("ContentBackgroundColor"), juce::Colour(235, 250, 250));
  // Without a single digit there is no colour to take: the default stays.
  EXPECT_EQ(globals.getColour("MarkupCommentColor"), juce::Colour(0xff000000));
  EXPECT_EQ(globals.getColour("MarkupNumberColor"), juce::Colour(0xff685d5d));
  EXPECT_EQ(globals.getColour("MarkupTheoryColor"), juce::Colour(0xff006600));
}

// With no file in the folder, opening is silent and every value is a default. The save then has to
// write all the keys, in a fixed order that the checks by child index below rely on.
TEST(SettingsFile, ANewFolderGetsTheEightKeysInOrderWithTheirDefaults)
{
  SettingsFolder s;
  testing::internal::CaptureStdout();
  s.globals.openSettings();
  EXPECT_TRUE(s.globals.saveSettings());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // Saving releases the settings object, so values read through it have to be fetched before the
  // save.
  EXPECT_EQ(s.globals.settings, nullptr);

  const auto document = juce::parseXML(s.file());
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->getTagName(), "PROPERTIES");
  juce::StringArray names;
  for (const juce::XmlElement* e : document->getChildIterator())
    names.add(e->getStringAttribute("name"));
  EXPECT_EQ(names.joinIntoString(" "), "LocalLanguage DefaultGradeDistribution RecentlyOpenedFilesList Colors "
                                       "Version Build SonavertDocumentsDirectory Cad64IsV64");
  EXPECT_EQ(document->getChildElement(0)->getStringAttribute("val"), "1");
  EXPECT_EQ(document->getChildElement(1)->getStringAttribute("val"),
            "1.0 97.0 93.0 90.0 87.0 83.0 80.0 77.0 73.0 70.0 67.0 63.0 60.0");
  // Colours are stored as nested XML: the fourth value holds one colors element with a child for
  // each of the 13 names.
  EXPECT_EQ(document->getChildElement(3)->getChildElement(0)->getNumChildElements(), 13);
  EXPECT_EQ(document->getChildElement(4)->getStringAttribute("val"), "2.6.0 Beta");
  EXPECT_EQ(document->getChildElement(5)->getStringAttribute("val"), "SVN 1844");
  EXPECT_EQ(document->getChildElement(7)->getStringAttribute("val"), "0");
}

// TavrikId is not among the keys the program writes for itself, so it shows that a save keeps what
// it does not know. The list holds nine paths, separated by the newline reference &#10;, and is
// cut to eight with /a/1 still first.
TEST(SettingsFile, ValuesComeBackAndKeysOfOtherOwnersSurvive)
{
  SettingsFolder s;
  s.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>"
          "<VALUE name=\"TavrikId\" val=\"ann\"/>"
          "<VALUE name=\"Cad64IsV64\" val=\"1\"/>"
          "<VALUE name=\"LocalLanguage\" val=\"3\"/>"
          "<VALUE name=\"RecentlyOpenedFilesList\" val=\"/a/1&#10;/a/2&#10;/a/3&#10;/a/4&#10;/a/5&#10;/a/6&#10;"
          "/a/7&#10;/a/8&#10;/a/9\"/>"
          "<VALUE name=\"SonavertDocumentsDirectory\" val=\"/docs/here\"/>"
          "<VALUE name=\"Colors\"><colors><color name=\"MarkupTheoryColor\" value=\"ff123456\"/></colors></VALUE>"
          "</PROPERTIES>");
  s.globals.openSettings();
  EXPECT_EQ(s.globals.language, 3);
  EXPECT_TRUE(s.globals.cad64IsV64);
  EXPECT_EQ(s.globals.recentFiles.getNumFiles(), 8);
  EXPECT_EQ(s.globals.recentFiles.getFile(0).getFullPathName(), "/a/1");
  EXPECT_EQ(s.globals.documentsDirectory.getFullPathName(), "/docs/here");
  EXPECT_EQ(s.globals.getColour("MarkupTheoryColor"), juce::Colour(0xff123456));
  EXPECT_EQ(s.globals.settings->getValue("TavrikId"), "ann");
  ASSERT_TRUE(s.globals.saveSettings());

  // A second Globals reads the same folder, so its values can only have come from the disk. The
  // folder it was built with stays unused.
  SettingsFolder again;
  again.globals.supportDirectory = s.globals.supportDirectory;
  again.globals.openSettings();
  EXPECT_TRUE(again.globals.cad64IsV64);
  EXPECT_EQ(again.globals.language, 3);
  EXPECT_EQ(again.globals.settings->getValue("TavrikId"), "ann");
  EXPECT_EQ(again.globals.getColour("MarkupTheoryColor"), juce::Colour(0xff123456));
  EXPECT_EQ(again.globals.recentFiles.getNumFiles(), 8);
}

// Every text is planted in a fresh folder. Opening must warn, move the file aside byte for byte
// and fall back to the defaults, and the next save must write a new file beside the kept one.
TEST(SettingsFile, AFileThatDoesNotReadGivesTheDefaultsAndIsKeptAsideFromTheSave)
{
  std::string nested;
  for (int i = 0; i < 100000; ++i)
    nested += "<a>";
  // The user's settings with one value nested too deep to be parsed safely.
  std::string deepValue;
  // Unlike the unclosed tags above, these are all closed again, so the depth alone makes the file
  // unreadable.
  for (int i = 0; i < 5000; ++i)
    deepValue += "<c>";
  for (int i = 0; i < 5000; ++i)
    deepValue += "</c>";
  // More values than any owner writes (a million held the start for many
  // minutes).
  std::string manyValues = "<PROPERTIES><VALUE name=\"LocalLanguage\" val=\"3\"/>";
  for (int i = 0; i < 10000; ++i)
    manyValues += "<VALUE name=\"k" + std::to_string(i) + "\" val=\"v\"/>";
  // The closing tag makes this file well formed; it is refused for its number of values.
  manyValues += "</PROPERTIES>";
  // The causes differ: no XML, too many values, a foreign root element, a missing end, invalid
  // UTF-8, a declared entity, nesting without end, a deep value, and binary data. The last one
  // gives its length of 8 because a plain literal would end at the first zero byte.
  const std::string files[] = {
      "not xml at all",
      manyValues,
      "<?xml version=\"1.0\"?><OTHER><VALUE name=\"LocalLanguage\" val=\"3\"/></OTHER>",
      "<PROPERTIES><VALUE name=\"LocalLanguage\" val=\"3\"/>", // never closed
      "<PROPERTIES><VALUE name=\"LocalLanguage\" val=\"\xc0\xaf\"/></PROPERTIES>",
      "<!DOCTYPE x [<!ENTITY a \"aaaa\">]><PROPERTIES><VALUE name=\"LocalLanguage\" val=\"&a;\"/></PROPERTIES>",
      "<PROPERTIES>" + nested,
      "<PROPERTIES><VALUE name=\"LocalLanguage\" val=\"3\"/><VALUE name=\"TavrikId\" val=\"ann\"/>"
      "<VALUE name=\"Colors\">" + deepValue + "</VALUE></PROPERTIES>",
      std::string("PROP\x01\x00\x00\x00", 8),
  };
  for (const std::string& text : files)
  {
    SettingsFolder s;
    s.write(text);
    const juce::File kept = s.file().getSiblingFile("Sonavert.xml.damaged");
    testing::internal::CaptureStdout();
    s.globals.openSettings();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: the settings file could not be read and was moved to " +
                                                          kept.getFullPathName().toStdString() + "\n")
        << text.substr(0, 40);
    // Several of the files set the language to 3, so 1 shows that nothing was taken from them,
    // even where the value itself could be read.
    EXPECT_EQ(s.globals.language, 1);
    EXPECT_EQ(s.globals.settings->getAllProperties().size(), 0);
    ASSERT_TRUE(s.globals.saveSettings());
    const auto document = juce::parseXML(s.file());
    ASSERT_NE(document, nullptr);
    // Just the program's own eight keys: neither the thousands of extra values nor TavrikId carry
    // over from a damaged file.
    EXPECT_EQ(document->getNumChildElements(), 8);
    juce::MemoryBlock keptBytes;
    ASSERT_TRUE(kept.loadFileAsData(keptBytes)) << text.substr(0, 40);
    // Built from pointer and size, so that bytes after a zero are compared too.
    EXPECT_EQ(std::string(static_cast<const char*>(keptBytes.getData()), keptBytes.getSize()), text)
        << text.substr(0, 40);
  }

  // A file kept from before is not replaced; an empty file holds nothing to keep.
  SettingsFolder s;
  // The first name for a kept file is already taken, so the next one gets a number, and both
  // contents must survive.
  s.folder.writeFile("Sonavert.xml.damaged", "first", 5);
  s.write("second");
  testing::internal::CaptureStdout();
  s.globals.openSettings();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: the settings file could not be read and was moved to " +
                                                        s.file().getFullPathName().toStdString() + ".damaged2\n");
  EXPECT_EQ(fileText(s.file().getSiblingFile("Sonavert.xml.damaged")), "first");
  EXPECT_EQ(fileText(s.file().getSiblingFile("Sonavert.xml.damaged2")), "second");

  SettingsFolder empty;
  empty.write("");
  testing::internal::CaptureStdout();
  empty.globals.openSettings();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(empty.file().getSiblingFile("Sonavert.xml.damaged").exists());
  // An empty file does not block the save: it is replaced by a full set of keys.
  ASSERT_TRUE(empty.globals.saveSettings());
  EXPECT_EQ(juce::parseXML(empty.file())->getNumChildElements(), 8);
}

// Sizes far beyond normal use have to be read in reasonable time and cut to fixed limits: 13
// grades, eight recent files and one value for a colour.
TEST(SettingsFile, HugeValuesStayBounded)
{
  SettingsFolder s;
  std::string tokens, lines, colours;
  // Enough tokens that a parser quadratic in them would not finish.
  for (int i = 0; i < 200000; ++i)
    tokens += "7 ";
  for (int i = 0; i < 4000; ++i)
    lines += "/p/" + std::to_string(i) + "&#10;";
  // One name with 10,000 values, q0z to q9999z. The last one wins, and without its q and z it
  // reads as 0x9999.
  for (int i = 0; i < 10000; ++i)
    colours += "<color name=\"MarkupNHTColor\" value=\"q" + std::to_string(i) + "z\"/>";
  s.write("<PROPERTIES><VALUE name=\"DefaultGradeDistribution\" val=\"" + tokens +
          "\"/><VALUE name=\"RecentlyOpenedFilesList\" val=\"" + lines + "\"/><VALUE name=\"Colors\"><colors>" +
          colours + "</colors></VALUE></PROPERTIES>");
  testing::internal::CaptureStdout();
  s.globals.openSettings();
  const std::string out = testing::internal::GetCapturedStdout();
  // Searching backwards from position 0 tests only the start of the output, which goes on to
  // repeat the long text.
  EXPECT_EQ(out.rfind("Warning: grade distributions have 13 fields but string has 200000 values: 7 7", 0), 0u);
  // Index 12 is the last place. The first 13 tokens fill the distribution, and the rest are only
  // counted.
  EXPECT_EQ(s.globals.defaultGradeDistribution[12], 7);
  EXPECT_EQ(s.globals.recentFiles.getNumFiles(), 8);
  EXPECT_EQ(s.globals.getColour("MarkupNHTColor"), juce::Colour(0x9999u));

  // Character references by the hundred thousand (the framework's reader is
  // quadratic in them) make the file one this program did not write.
  SettingsFolder t;
  t.write("<PROPERTIES><VALUE name=\"LocalLanguage\" val=\"3\"/><VALUE name=\"RecentlyOpenedFilesList\" val=\"" +
          juce::String::repeatedString("/p&#10;", 100000).toStdString() + "\"/></PROPERTIES>");
  testing::internal::CaptureStdout();
  t.globals.openSettings();
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Warning: the settings file could not be read", 0), 0u);
  // The file sets 3, so the default shows that it was refused as a whole, not just its long list.
  EXPECT_EQ(t.globals.language, 1);
  EXPECT_EQ(t.globals.recentFiles.getNumFiles(), 0);
}

TEST(SettingsFile, AFailedSaveIsReportedAndLeavesNoFile)
{
  SettingsFolder s;
  // Only the path is set here; the next line puts a plain file there, so no settings file can be
  // made below it.
  s.globals.supportDirectory = juce::File(s.folder.path()).getChildFile("plain");
  s.folder.writeFile("plain", "x", 1);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(s.globals.saveSettings());
  // The message goes on with the path, so only its start is compared.
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Error: the settings could not be saved to ", 0), 0u);
  // The failed save must not overwrite the file that stands in its way.
  EXPECT_EQ(fileText(juce::File(s.folder.path()).getChildFile("plain")), "x");
}
