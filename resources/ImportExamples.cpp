// Build-time tool: imports the example scores with the program's own MusicXML
// import and packs the MusicXML sources, their score files and the folders'
// index tables into the zip archive that the program carries.
//
//   snv_import_examples SOURCE_DIR ARCHIVE.zip DATA.cpp
//
// SOURCE_DIR holds one folder per library folder ("tulm", "piano",
// "exercises"), each with its "index.xml" and its MusicXML sources. Scores of
// the piano folder are saved with beam style 3 (Default), all others with 2
// (Chorale). Any error of a load or a write fails the build.
#include "import/MusicXmlImport.h"
#include "import/XercesPlatform.h"
#include "primitives/String.h"
#include "primitives/TemporaryFolder.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <map>

namespace
{
bool fail(const juce::String& text)
{
  std::fprintf(stderr, "snv_import_examples: %s\n", text.toRawUTF8());
  return false;
}

// Entry name -> bytes, sorted, so that the archive is the same on every build.
using Entries = std::map<juce::String, juce::MemoryBlock>;

bool importFolder(const juce::File& folder, const prim::TemporaryFolder& temporary, Entries& entries)
{
  const juce::String name = folder.getFileName();
  const juce::File index = folder.getChildFile("index.xml");
  juce::MemoryBlock indexBytes;
  if (!index.loadFileAsData(indexBytes))
    return fail("missing " + index.getFullPathName());
  entries[name + "/index.xml"] = indexBytes;

  for (const juce::File& source : folder.findChildFiles(juce::File::findFiles, false, "*.xml"))
  {
    if (source.getFileName() == "index.xml")
      continue;
    menc::MusicXmlImport import(temporary);
    const bool loaded = import.loadFile(source);
    bool clean = loaded;
    for (const juce::String& line : import.getMessages())
      if (line.startsWithIgnoreCase("Error:") || line.startsWithIgnoreCase("Warning:"))
      {
        clean = false;
        fail(source.getFileName() + ": " + line);
      }
    if (!clean)
      return fail("could not import " + source.getFullPathName());

    menc::Score& score = const_cast<menc::Score&>(*import.getScore());
    score.beamStyle = name == "piano" ? 3 : 2;
    const juce::File scoreFile =
        juce::File(juce::String(temporary.path())).getChildFile(source.getFileNameWithoutExtension() + ".mgf");
    juce::MemoryBlock sourceBytes, scoreBytes;
    if (!menc::saveScoreFile(score, scoreFile) || !scoreFile.loadFileAsData(scoreBytes))
      return fail("could not write the score file of " + source.getFullPathName());
    if (!source.loadFileAsData(sourceBytes))
      return fail("could not read " + source.getFullPathName());
    entries[name + "/" + source.getFileName()] = sourceBytes;
    entries[name + "/" + scoreFile.getFileName()] = scoreBytes;
  }
  return true;
}

bool writeArchive(const Entries& entries, const juce::File& zipFile, const juce::File& dataFile)
{
  juce::ZipFile::Builder builder;
  for (const auto& entry : entries)
    builder.addEntry(new juce::MemoryInputStream(entry.second, true), 9, entry.first, juce::Time(2024, 0, 1, 0, 0));
  juce::MemoryOutputStream zip;
  if (!builder.writeToStream(zip, nullptr))
    return fail("could not build the archive");
  if (!zipFile.replaceWithData(zip.getData(), zip.getDataSize()))
    return fail("could not write " + zipFile.getFullPathName());

  juce::MemoryOutputStream code;
  code << "// Generated at build time from resources/examples; do not edit.\n"
       << "#include <cstddef>\n\n"
       << "namespace menc\n{\n"
       << "extern const unsigned char exampleScoreArchiveData[];\n"
       << "extern const std::size_t exampleScoreArchiveSize;\n"
       << "const unsigned char exampleScoreArchiveData[] = {\n";
  const auto* bytes = static_cast<const unsigned char*>(zip.getData());
  for (size_t i = 0; i < zip.getDataSize(); i++)
  {
    code << juce::String(int(bytes[i])) << ",";
    if (i % 24 == 23)
      code << "\n";
  }
  code << "\n};\nconst std::size_t exampleScoreArchiveSize = " << juce::String(juce::int64(zip.getDataSize()))
       << ";\n} // namespace menc\n";
  return dataFile.replaceWithText(code.toString()) || fail("could not write " + dataFile.getFullPathName());
}
} // namespace

int main(int argc, char** argv)
{
  if (argc != 4)
  {
    fail("usage: snv_import_examples SOURCE_DIR ARCHIVE.zip DATA.cpp");
    return 2;
  }
  menc::XercesPlatform platform;
  prim::TemporaryFolder temporary;
  if (!platform.isReady() || !temporary.isValid())
    return fail("cannot start"), 1;
  Entries entries;
  for (const char* folder : {"tulm", "piano", "exercises"})
    if (!importFolder(juce::File(juce::String::fromUTF8(argv[1])).getChildFile(folder), temporary, entries))
      return 1;
  return writeArchive(entries, juce::File(juce::String::fromUTF8(argv[2])), juce::File(juce::String::fromUTF8(argv[3])))
             ? 0
             : 1;
}
