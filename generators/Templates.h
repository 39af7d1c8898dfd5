#pragma once
// Progression template files: JSON template groups of four-part
// realisations, read from the archive built into the program and from the
// user's "Score Templates" folder, and validated before use.
#include <juce_core/juce_core.h>

#include <memory>

// The built-in template archive: ten folder entries, each followed by the
// group files of that folder, in the order the four-part page lists them.
juce::ZipFile& getTemplateArchive();

// A group value: "gengroup" a text and "gens" valid entries.
bool isValidGenGroup(const juce::var& group);
// A non-empty list of entries that all read as templates; the first bad
// entry says why on the console and ends the check.
bool isValidGens(const juce::var& gens);

// Parses a group file's text; void for text that is not JSON, or that nests
// deeper than the parser may safely recurse.
juce::var parseGenGroupText(const juce::String& text);

// Appends the valid groups of every "*.json" file below the folder, in the
// platform's listing order; an invalid or oversized file is named on the
// console.
void loadGenGroupsFromFolder(const juce::File& folder, juce::Array<juce::var>& groups);
// Appends the valid groups of the files after the archive's folder entry of
// that name (with its trailing "/"), up to the next folder entry.
void loadGenGroupsFromZip(juce::ZipFile& zip, const juce::String& folderName, juce::Array<juce::var>& groups);

// One category of the four-part page: its shown name and its key (an archive
// folder entry name, or a user folder's full path).
struct TemplateCategory
{
  juce::String name;
  juce::String key;
};

// The archive's folders in archive order.
juce::Array<TemplateCategory> getArchiveCategories(juce::ZipFile& zip);
// The user folder's direct subfolders that directly hold a "*.json" file.
juce::Array<TemplateCategory> getUserCategories(const juce::File& userFolder);
// Loads a category by its key: an absolute path ("/" or "~" first) as a user
// folder, anything else as an archive folder.
void loadTemplateCategory(juce::ZipFile& zip, const juce::String& key, juce::Array<juce::var>& groups);

// Bounds on template files from outside.
constexpr juce::int64 maxTemplateFileBytes = 1024 * 1024;
constexpr int maxGroupEntries = 10000;
constexpr int maxTemplateNesting = 64;
constexpr int maxTemplateFolderDepth = 32;
