// The log's files: one per run in the log folder, the crash reports taken in
// at start, files older than 14 days dropped, and the joining of the recent
// files into one saved file.
#include "services/FileChoosers.h"
#include "services/Globals.h"
#include "services/Translation.h"
#include "primitives/File.h"
#include "primitives/String.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr juce::int64 keptMilliseconds = juce::int64(1209600) * 1000;
constexpr int logBufferBytes = 1024;
// More numbered files than this in one folder is not a log folder in use.
constexpr int maxNumberedNames = 100000;

// The first free name among stem.txt, stem2.txt, stem3.txt ... from the
// given number on (1 standing for the bare stem); the number is advanced
// past it. An invalid file when none is free.
juce::File firstFreeName(const juce::File& folder, const juce::String& stem, int& number)
{
  for (; number <= maxNumberedNames; ++number)
  {
    const juce::File file = folder.getChildFile(stem + (number == 1 ? juce::String() : juce::String(number)) + ".txt");
    if (!file.exists())
    {
      ++number;
      return file;
    }
  }
  return {};
}

std::unique_ptr<juce::FileOutputStream> openForAppending(const juce::File& file)
{
  if (file == juce::File())
    return nullptr;
  auto stream = std::make_unique<juce::FileOutputStream>(file, logBufferBytes);
  if (stream->failedToOpen())
    return nullptr;
  return stream;
}

// The files directly in the folder (links to files included, folders not).
juce::Array<juce::File> filesIn(const juce::File& folder, const juce::String& pattern)
{
  if (!folder.isDirectory())
    return {};
  return folder.findChildFiles(juce::File::findFiles, false, pattern);
}
} // namespace

juce::File Globals::Log::defaultCrashFolder()
{
  return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
      .getChildFile("Logs")
      .getChildFile("DiagnosticReports");
}

void Globals::Log::open(const juce::File& logFolder, const juce::File& crashFolder)
{
  const juce::ScopedLock hold(lock);
  folder = logFolder;
  prim::console << "Log files are in " << folder.getFullPathName() << "\n";
  folder.createDirectory();
  const juce::Time now = juce::Time::getCurrentTime();

  int crashNumber = 1;
  for (const juce::File& report : filesIn(crashFolder, "Sonavert_*.crash"))
  {
    const juce::File target = firstFreeName(folder, "crash", crashNumber);
    if (target != juce::File() && report.moveFileTo(target))
      target.setLastModificationTime(now);
  }

  const juce::Time cutOff = now - juce::RelativeTime::milliseconds(keptMilliseconds);
  for (const juce::File& file : filesIn(folder, "*"))
    if (file.getLastModificationTime() < cutOff)
      file.deleteFile();

  int logNumber = 1;
  stream = openForAppending(firstFreeName(folder, "log", logNumber));
}

void Globals::Log::close()
{
  const juce::ScopedLock hold(lock);
  if (folder == juce::File())
    return;
  write("lifecycle", "---------------------------------------- APPLICATION QUIT");
  stream.reset();
  folder = juce::File();
}

Globals::Log::~Log()
{
  close();
}

bool Globals::Log::joinLogFiles(const juce::File& destination)
{
  const juce::ScopedLock hold(lock);
  write("lifecycle", "SAVING LOG FILE");
  const juce::File current = stream != nullptr ? stream->getFile() : juce::File();
  stream.reset();

  struct LogFilePart
  {
    juce::File file;
    juce::int64 modificationTime;
  };
  const juce::Time cutOff = juce::Time::getCurrentTime() - juce::RelativeTime::milliseconds(keptMilliseconds);
  std::vector<LogFilePart> parts;
  for (const juce::File& file : filesIn(folder, "*"))
  {
    const juce::Time modified = file.getLastModificationTime();
    if (modified < cutOff)
      file.deleteFile();
    else
      parts.push_back({file, modified.toMilliseconds()});
  }
  std::stable_sort(parts.begin(), parts.end(), [](const LogFilePart& a, const LogFilePart& b) {
    return a.modificationTime < b.modificationTime;
  });

  // Every part is read before the destination is replaced, so a destination
  // that is one of the parts, or the live file, loses nothing.
  juce::MemoryBlock joined;
  for (const LogFilePart& part : parts)
  {
    juce::MemoryBlock bytes;
    if (part.file.loadFileAsData(bytes))
      joined.append(bytes.getData(), bytes.getSize());
  }
  const bool saved = prim::WriteFile(destination, joined.getData(), prim::count(joined.getSize()));
  if (!saved)
    prim::console << "Error: the log could not be saved to " << destination.getFullPathName() << "\n";

  stream = openForAppending(current);
  return saved;
}

void Globals::openLog(const juce::File& crashFolder)
{
  log.open(supportDirectory.getChildFile("log"), crashFolder);
  log.write("lifecycle", juce::String::repeatedString("=", 120));
  log.write("lifecycle", "---------------------------------------- APPLICATION LAUNCHED");
}

void Globals::saveLogFileAs()
{
  const juce::File file = browseForFileToSave(*this, translateKey("LabelSaveFileAs"), "log.txt", "*.txt");
  if (file != juce::File())
    log.joinLogFiles(file);
}
