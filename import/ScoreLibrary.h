#pragma once
// The score library's storage: the example archive (a zip archive built into
// the program) and the "Imported Scores" folder of the support directory,
// each described by an index table: an XML file whose root "xmltable" holds
// the columns ("xmlcolumns", one child per column with its "name" and an
// optional "visible='no'") and the rows ("xmlrows", one child per score whose
// attributes fill the columns; "file" names the score's MusicXML source).
//
// A library name is a path on disk when it starts with "/" or "~"; any other
// name is an entry of the archive, even when a file of that name exists
// relative to the working folder.
#include "score/Music.h"
#include "primitives/String.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace menc
{
// The largest zip entry read into memory; a longer one (or one that claims a
// small size and inflates beyond the cap) fails to read.
constexpr juce::int64 MaxZipEntryBytes = juce::int64(64) << 20;

// Reads one whole entry of a zip archive into bytes: false with a message
// when the entry cannot be opened, is longer than the cap or does not
// inflate to the size it claims.
bool readZipEntry(juce::ZipFile& zip, int index, juce::MemoryBlock& bytes, prim::String& error);

// A zip archive held in memory (read in place, not copied), with its entries
// found by their exact, case-sensitive names.
class ExampleScoreArchive
{
public:
  ExampleScoreArchive(const void* data, size_t size);
  // An archive without entries, for operations that only touch the disk.
  ExampleScoreArchive() : ExampleScoreArchive(nullptr, 0) {}
  ExampleScoreArchive(const ExampleScoreArchive&) = delete;
  ExampleScoreArchive& operator=(const ExampleScoreArchive&) = delete;

  // The index of a named entry, or -1.
  int find(const prim::String& name) const;
  // The whole named entry; false when there is none or it cannot be read.
  bool read(const prim::String& name, juce::MemoryBlock& bytes) const;
  juce::StringArray getEntryNames() const;

private:
  juce::MemoryInputStream stream;
  mutable juce::ZipFile zip;
};

// The archive built into the program (defined by the example-score data).
std::unique_ptr<ExampleScoreArchive> openExampleScoreArchive();

// True for a name starting with "/" or "~".
bool isLibraryDiskPath(const prim::String& name);
// The file of a disk path ("~" is the user's home folder).
juce::File libraryDiskFile(const prim::String& path);

// Empties the text and sets it from the whole file as UTF-8; false when the
// file cannot be read.
bool readFileText(const prim::String& path, prim::String& text);
// A disk path through readFileText, an archive name from the archive; true
// when the text is not empty.
bool readLibraryText(const ExampleScoreArchive& archive, const prim::String& name, prim::String& text);
// The whole file or entry; true when it could be opened and is not empty.
bool readLibraryBytes(const ExampleScoreArchive& archive, const prim::String& name, juce::MemoryBlock& bytes);
// The parsed root element of an index table, or null. A table read from disk
// gets the "directory" attribute: the full path of the folder that holds it.
std::unique_ptr<juce::XmlElement> readLibraryIndex(const ExampleScoreArchive& archive, const prim::String& name);

// Creates an empty table titled title (the file's base name when empty) with
// the columns composer, title, key, meter and a hidden file column, unless a
// file exists there. False when the file could not be written.
bool createLibraryIndex(const juce::File& indexFile, const prim::String& title);
// Sets the row of the score whose source is fileName, adding it at the end
// when no row names that file yet, and writes the table back. False when the
// table cannot be read or written.
bool addLibraryIndexRow(const ExampleScoreArchive& archive, const juce::File& indexFile, const prim::String& fileName,
                        const prim::String& title, const prim::String& composer, const prim::String& key,
                        const prim::String& meter);
// Reads the score file of a library name into a new graph: a name starting
// with "/" or "~" from disk, any other from the archive. A name ending in
// ".xml" (in any letter case) names the MusicXML source of the score, whose
// score file is the same name with ".mgf". Null, with an error line on the
// console, when the file is missing, empty or not a readable score file.
std::unique_ptr<Music> loadLibraryScore(const ExampleScoreArchive& archive, const prim::String& path);

// Reads a whole score file from the stream into a new graph; null, with
// nothing printed beyond what the archive reports, when it is not one.
std::unique_ptr<Music> readScoreFile(juce::InputStream& in);

// The name with an extension ".xml" (any letter case) replaced by ".mgf";
// any other name unchanged.
prim::String scoreFileName(const prim::String& path);
} // namespace menc
