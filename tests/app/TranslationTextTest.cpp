// The built-in English text: every key the interface lists, in its order,
// each with a text; every key the code passes to the translation present;
// and entry lines the reader must skip.
#include "app/Translation.h"
#include "services/Translation.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace
{
juce::String fixture(const char* name)
{
  return juce::File(SNV_TEST_DATA_DIR "/fixtures").getChildFile(name).loadFileAsString();
}

// The keys of the entry lines, lower case.
std::set<juce::String> keysOf(const juce::String& text)
{
  std::set<juce::String> keys;
  for (const juce::String& key : getTranslationKeys(text))
    keys.insert(key.toLowerCase());
  return keys;
}

struct Installed
{
  explicit Installed(const juce::String& text)
  {
    juce::LocalisedStrings::setCurrentMappings(makeTranslation(text).release());
  }
  ~Installed() { installInterfaceLanguage(1); }
};
} // namespace

TEST(TranslationText, HoldsEveryListedKeyInOrder)
{
  juce::String message;
  EXPECT_TRUE(checkTranslationKeys(getBuiltInTranslation(), fixture("translation-keys.txt"), message)) << message;
  EXPECT_EQ(message, "744 keys: 413 Label, 171 Tip, 144 Info, 16 Msg");

  // One line moved down the text is reported where the order first breaks.
  juce::StringArray lines;
  lines.addLines(getBuiltInTranslation());
  int from = 0;
  while (from < lines.size() && !lines[from].startsWith("\"TipEditDocumentSettings\""))
    ++from;
  ASSERT_LT(from, lines.size());
  lines.move(from, from + 5);
  EXPECT_FALSE(checkTranslationKeys(lines.joinIntoString("\n"), fixture("translation-keys.txt"), message));
  EXPECT_EQ(message, "Tip 18: expected TipEditDocumentSettings, found TipGradeDocumentButton");
}

TEST(TranslationText, EveryKeyHasTextAndTheChosenTextsAreListed)
{
  installInterfaceLanguage(1);
  const juce::String keys = fixture("translation-keys.txt");
  juce::StringArray lines;
  lines.addLines(keys);
  for (const juce::String& line : lines)
  {
    const juce::String key = line.fromFirstOccurrenceOf(" ", false, false).trim();
    if (key.isNotEmpty())
    {
      EXPECT_NE(translateKey(key), key) << key;
    }
  }
  juce::StringArray missing;
  missing.addLines(fixture("missing-texts.txt"));
  for (const juce::String& line : missing)
  {
    if (line.startsWith("#") || line.isEmpty())
      continue;
    juce::StringArray fields;
    fields.addTokens(line, "\t", "");
    ASSERT_EQ(fields.size(), 3) << line;
    EXPECT_EQ(translateKey(fields[0]), fields[1]) << fields[0];
  }
}

TEST(TranslationText, TheDoubledKeysShowTheirLaterText)
{
  installInterfaceLanguage(1);
  const std::pair<const char*, const char*> cases[] = {
      {"TipShowClefs", "Show clefs."},
      {"TipShowTimeSigs", "Show time signatures."},
      {"tipshowclefs", "Show clefs."},
      {"LabelLockNote", "Lock Note"},
      {"TipPGGMinor", "Allow minor mode variants."},
      {"LabelNoSuchKey", "LabelNoSuchKey"},
  };
  for (const auto& [key, text] : cases)
    EXPECT_EQ(translateKey(key), text) << key;
  juce::StringArray lines;
  lines.addLines(translateKey("InfoImportingHelp2"));
  EXPECT_EQ(lines.size(), 5);
}

TEST(TranslationText, TheMediaAndSettingsTextsReadAsTheInterfaceWritesThem)
{
  // The import dialog takes its media only by drag and drop: its texts say
  // so, and tell where the imported resource is used. The recorder, the
  // player, the resource inspector and the settings buttons show their own
  // wording, down to the period after "Save Recording.".
  installInterfaceLanguage(1);
  const std::pair<const char*, const char*> cases[] = {
      {"InfoAskVideoUrl", "Drag-and-drop a YouTube or Vimeo URL."},
      {"InfoAskAudioFile", "Drag-and-drop an audio file."},
      {"InfoImportHelp", "Imported resources can be attached to text boxes, images and score objects using the "
                         "Media Attachments menu in the object editor."},
      {"TipAVImport", "Import media resource."},
      {"InfoAudioVideo", "Attach audio or video clip."},
      {"TipRecordPause", "Record/pause."},
      {"TipPlaybackPosition", "Set playback position."},
      {"LabelSaveRecording", "Save Recording."},
      {"TipSaveAudioRecording", "Save audio recording."},
      {"LabelSelectResource", "Select Resource"},
      {"LabelExport", "Export"},
      {"LabelDeleteResource", "Delete Resource"},
      {"InfoDeleteResource", "Really delete resource? This action is undoable."},
      {"LabelRedrawDocuments", "Redraw Documents"},
      {"LabelResetColorDefaults", "Reset Color Defaults"},
      {"LabelPointsPerItem", "Points per Item"},
  };
  for (const auto& [key, text] : cases)
    EXPECT_EQ(translateKey(key), text) << key;
}

TEST(TranslationText, TheReaderSkipsBrokenEntries)
{
  // Entries with an empty key or text, an unterminated quote and a line of
  // 10^5 characters: each is skipped and the entries around them stay.
  const juce::String text = fixture("broken-translation.txt") + "\"LabelLong\" = \"" +
                            juce::String::repeatedString("x", 100000) + "\n\"LabelAfter\" = \"After\"\n";
  Installed installed(text);
  EXPECT_EQ(translateKey("LabelBefore"), "Before");
  EXPECT_EQ(translateKey("LabelAfter"), "After");
  EXPECT_EQ(translateKey("LabelEmptyText"), "LabelEmptyText");
  EXPECT_EQ(translateKey("LabelOpenQuote"), "LabelOpenQuote");
  EXPECT_EQ(translateKey("LabelLong"), "LabelLong");
}

TEST(TranslationText, EveryKeyTheCodeShowsHasText)
{
  // Keys the interface shows as written: the list of keys lacks them.
  const std::set<juce::String> shownAsKeys = {
      "LabelDirect", "LabelDoubling", "LabelInflection", "LabelMelodic", "LabelOctave", "LabelOverlap",
      "LabelParallel", "LabelPivot", "LabelResolution", "LabelSecondary", "LabelSpacing", "InfoErrorDirect",
      "InfoErrorDoubling", "InfoErrorInflection", "InfoErrorMelodic", "InfoErrorOctave", "InfoErrorOverlap",
      "InfoErrorParallel", "InfoErrorPitch", "InfoErrorPivot", "InfoErrorResolution", "InfoErrorScaleDegree",
      "InfoErrorSecondary", "InfoErrorSpacing"};
  const std::set<juce::String> known = keysOf(getBuiltInTranslation());
  // A literal followed by "+" (also as juce::String("Key") + ...) is the
  // start of a key built from parts.
  const std::regex literal("\"((?:Label|Tip|Info|Msg)[A-Z][A-Za-z0-9+\\-]*)\"(?!\\)?\\s*\\+)");
  const juce::File root = juce::File(SNV_TEST_DATA_DIR).getParentDirectory().getParentDirectory();
  int files = 0;
  for (const juce::File& folder : root.findChildFiles(juce::File::findDirectories, false))
  {
    const juce::String name = folder.getFileName();
    if (name == "tests" || name == "build" || name.startsWith("build-") || name.startsWith("."))
      continue;
    for (const juce::File& source : folder.findChildFiles(juce::File::findFiles, true, "*.cpp;*.h"))
    {
      ++files;
      const std::string text = source.loadFileAsString().toStdString();
      for (std::sregex_iterator m(text.begin(), text.end(), literal), end; m != end; ++m)
      {
        const juce::String key((*m)[1].str());
        if (shownAsKeys.count(key) == 0)
        {
          EXPECT_EQ(known.count(key.toLowerCase()), 1u) << key << " in " << source.getFullPathName();
        }
      }
    }
  }
  EXPECT_GT(files, 100);
}
