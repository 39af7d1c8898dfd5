// Fuzz target over sound files: fuzz/run sound [SECONDS]. Each input is
// read twice, as the program meets sounds:
// - as a document's stored sound, which the audio controls screen and give
//   to each of the framework's formats in turn (WAV, AIFF, FLAC, Ogg Vorbis);
//   a reader that takes it plays from the start and from wherever the
//   position slider is dragged to;
// - as a sound file imported into a document (WAV, AIFF or FLAC, stored as
//   FLAC); a sound that imports must export again.
#include "assets/Resource.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>

namespace
{
// Frames read at each place the player visits: playback reads in blocks as
// it goes, so a few blocks show what the reader does there.
constexpr int blockFrames = 4096;
constexpr int blocksRead = 4;

void play(juce::AudioFormatReader& reader, juce::int64 from)
{
  juce::AudioBuffer<float> buffer(int(reader.numChannels), blockFrames);
  for (int i = 0; i < blocksRead; ++i)
    reader.read(&buffer, 0, blockFrames, from + juce::int64(i) * blockFrames, true, true);
}

void playStored(const juce::MemoryBlock& block)
{
  {
    juce::MemoryInputStream screened(block, false);
    if (!AudioResource::chunksLieInside(screened))
      return;
  }
  juce::AudioFormatManager formats;
  formats.registerBasicFormats();
  for (int i = 0; i < formats.getNumKnownFormats(); ++i)
  {
    std::unique_ptr<juce::AudioFormatReader> reader(
        formats.getKnownFormat(i)->createReaderFor(new juce::MemoryInputStream(block, false), true));
    if (reader == nullptr || !AudioResource::framesReadable(*reader))
      continue;
    play(*reader, 0);
    if (reader->lengthInSamples > 0)
      play(*reader, reader->lengthInSamples / 2);
  }
}

void importAndExport(const juce::MemoryBlock& block)
{
  struct Folder
  {
    Folder() : folder(juce::File::createTempFile("sound-fuzz")) { folder.createDirectory(); }
    ~Folder() { folder.deleteRecursively(); }
    juce::File folder;
  };
  static const Folder temporary;
  const juce::File file = temporary.folder.getChildFile("input");
  const juce::File exported = temporary.folder.getChildFile("exported.flac");
  if (!file.replaceWithData(block.getData(), block.getSize()))
    __builtin_trap();
  AudioResource sound(nullptr);
  if (sound.importFile(file.getFullPathName()))
  {
    if (!sound.exportFile(exported))
      __builtin_trap();
    AudioResource again(nullptr);
    if (!again.importFile(exported.getFullPathName()) || again.numSamples != sound.numSamples)
      __builtin_trap();
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const juce::MemoryBlock block(data, size);
  playStored(block);
  importAndExport(block);
  return 0;
}
