/*
 * Selects the interface language, builds the JUCE translation table from the embedded text, and
 * checks such a text against a list of expected keys. Both the table and the check read the text
 * line by line, each with its own quote scanner: makeTranslation() drops malformed entries with
 * wellFormedEntry(), while getTranslationKeys() takes the keys out with entryKey(). The current
 * mappings live in JUCE; only the chosen code is kept here.
 */
#include "app/Translation.h"

#include "services/Translation.h"

#include <map>

// The English text embedded at build time.
extern const char snvEnglishTranslation[];
extern const int snvEnglishTranslationSize;

namespace
{
int installedLanguage = 0;
}

juce::String getBuiltInTranslation()
{
  // The length is given in bytes, so the text needs no terminating zero.
  return juce::String::fromUTF8(snvEnglishTranslation, snvEnglishTranslationSize);
}

void installInterfaceLanguage(int code)
{
  installedLanguage = code;
  if (code == 2 || code == 3 || code == 4)
    return;
  // setCurrentMappings() takes ownership of the table and deletes the one before it, hence
  // release().
  juce::LocalisedStrings::setCurrentMappings(makeTranslation(getBuiltInTranslation()).release());
}

int getInterfaceLanguage()
{
  return installedLanguage;
}

juce::String getLanguageName(int code)
{
  switch (code)
  {
  case 1:
    return "English";
  case 2:
    return juce::String::fromUTF8("\xe6\xad\xa3\xe9\xab\x94\xe4\xb8\xad\xe6\x96\x87");
  case 3:
    return juce::String::fromUTF8("\xe7\xae\x80\xe4\xbd\x93\xe4\xb8\xad\xe6\x96\x87");
  case 4:
    return juce::String::fromUTF8("\xed\x95\x9c\xea\xb5\xad\xec\x9d\x98");
  default:
    return "Undefined Language";
  }
}

juce::String translateKeyText(const juce::String& key)
{
  return translateKey(key);
}

namespace
{
// The order in which checkTranslationKeys() compares and counts. None is the start of another, so
// a key matches one at most.
const char* const categories[] = {"Label", "Tip", "Info", "Msg"};

// The first quoted string of an entry line, with the escapes the reader
// knows; empty when the line is no entry.
juce::String entryKey(const juce::String& rawLine)
{
  const juce::String line = rawLine.trim();
  if (!line.startsWithChar('"'))
    return {};
  juce::String key;
  // A backslash is dropped and the next character kept as it is, so an escaped quote becomes part
  // of the key instead of ending it.
  for (int i = 1; i < line.length(); ++i)
  {
    const juce::juce_wchar c = line[i];
    if (c == '"')
      return key;
    if (c == '\\' && i + 1 < line.length())
      key << line[++i];
    else
      key << juce::String::charToString(c);
  }
  return {};
}

juce::String categoryOf(const juce::String& key)
{
  for (const char* category : categories)
    if (key.startsWith(category))
      return category;
  return {};
}
} // namespace

namespace
{
constexpr int longestEntryLine = 10000;

// The position after the closing quote of the quoted string that starts at
// from, or -1 when it is not closed.
int skipQuoted(const juce::String& line, int from)
{
  for (int i = from + 1; i < line.length(); ++i)
  {
    if (line[i] == '\\')
      ++i;
    else if (line[i] == '"')
      return i + 1;
  }
  return -1;
}

bool wellFormedEntry(const juce::String& line)
{
  if (line.length() > longestEntryLine)
    return false;
  const int keyEnd = skipQuoted(line, 0);
  // skipQuoted() gives 2 for an empty key "" and -1 for an unclosed one; the shortest good key,
  // such as "A", gives 3.
  if (keyEnd <= 2)
    return false;
  const int textStart = line.indexOfChar(keyEnd, '"');
  if (textStart < 0)
    return false;
  const int textEnd = skipQuoted(line, textStart);
  return textEnd > textStart + 2;
}
} // namespace

std::unique_ptr<juce::LocalisedStrings> makeTranslation(const juce::String& text)
{
  juce::StringArray lines, kept;
  lines.addLines(text);
  for (const juce::String& line : lines)
  {
    const juce::String trimmed = line.trim();
    // Lines that are no entry are kept, because the language and countries headers of JUCE's
    // format are among them.
    if (!trimmed.startsWithChar('"') || wellFormedEntry(trimmed))
      kept.add(trimmed);
  }
  return std::make_unique<juce::LocalisedStrings>(kept.joinIntoString("\n"), true);
}

juce::StringArray getTranslationKeys(const juce::String& text)
{
  juce::StringArray keys, lowered;
  juce::StringArray lines;
  lines.addLines(text);
  for (const juce::String& line : lines)
  {
    const juce::String key = entryKey(line);
    // Compared in lower case to match the table's lookup, while the first spelling is the one
    // returned.
    if (key.isNotEmpty() && !lowered.contains(key.toLowerCase()))
    {
      keys.add(key);
      lowered.add(key.toLowerCase());
    }
  }
  return keys;
}

bool checkTranslationKeys(const juce::String& text, const juce::String& keyList, juce::String& message)
{
  std::map<juce::String, juce::StringArray> expected, found;
  juce::StringArray lines;
  lines.addLines(keyList);
  // The line "Tip TipEmail" is split at its first space and adds TipEmail to the list for Tip.
  for (const juce::String& line : lines)
    if (line.trim().isNotEmpty())
      expected[line.upToFirstOccurrenceOf(" ", false, false)].add(line.fromFirstOccurrenceOf(" ", false, false).trim());
  for (const juce::String& key : getTranslationKeys(text))
  {
    const juce::String category = categoryOf(key);
    if (category.isEmpty())
    {
      message = "no category: " + key;
      return false;
    }
    found[category].add(key);
  }
  int total = 0;
  juce::String counts;
  for (const char* category : categories)
  {
    const juce::StringArray& want = expected[category];
    const juce::StringArray& have = found[category];
    // Runs to the longer list, so a missing or extra key shows as a difference: with A, B, C
    // expected and A, C found, place 2 reports B against C.
    for (int i = 0; i < std::max(want.size(), have.size()); ++i)
      if (i >= want.size() || i >= have.size() || want[i] != have[i])
      {
        message = juce::String(category) + " " + juce::String(i + 1) + ": expected " +
                  (i < want.size() ? want[i] : juce::String("nothing")) + ", found " +
                  (i < have.size() ? have[i] : juce::String("nothing"));
        return false;
      }
    total += have.size();
    counts << (counts.isEmpty() ? "" : ", ") << have.size() << " " << category;
  }
  message = juce::String(total) + " keys: " + counts;
  return true;
}
