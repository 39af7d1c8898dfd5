// Audio and video resources: audio files imported as FLAC with the reader's
// numbers, the files that must not import, exports that never lose an
// existing file, video links and files, removal and the printed description.
#include "assets/ImageResource.h"
#include "assets/Resource.h"
#include "primitives/TemporaryFolder.h"
#include "tests/support/UnansweredFifo.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
class AudioVideoResourceTest : public testing::Test
{
protected:
  juce::ScopedJuceInitialiser_GUI gui;
  prim::TemporaryFolder temporary;
  juce::File folder{juce::String(temporary.path())};

  // A sound written by the framework's writer of the format: a different
  // ramp on every channel.
  juce::File writeAudio(const juce::String& name, juce::AudioFormat&& format, int bits, int channels, int frames,
                        double rate = 44100)
  {
    const juce::File file = folder.getChildFile(name);
    juce::AudioBuffer<float> sound(channels, frames);
    for (int c = 0; c < channels; ++c)
      for (int i = 0; i < frames; ++i)
        sound.setSample(c, i, float(((i * (c + 3)) % 200) - 100) / 128.0f);
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format.createWriterFor(stream.get(), rate, unsigned(channels), bits, {}, 0));
    EXPECT_NE(writer, nullptr) << name;
    if (writer != nullptr)
    {
      stream.release();
      writer->writeFromAudioSampleBuffer(sound, 0, frames);
    }
    return file;
  }

  // The samples a FLAC stream decodes to, channel after channel.
  static std::vector<int> decodeFlac(const juce::MemoryBlock& bytes)
  {
    std::unique_ptr<juce::AudioFormatReader> reader(
        juce::FlacAudioFormat().createReaderFor(new juce::MemoryInputStream(bytes, false), true));
    std::vector<int> samples;
    if (reader == nullptr)
      return samples;
    juce::AudioBuffer<float> sound(int(reader->numChannels), int(reader->lengthInSamples));
    reader->read(&sound, 0, int(reader->lengthInSamples), 0, true, true);
    for (int c = 0; c < sound.getNumChannels(); ++c)
      for (int i = 0; i < sound.getNumSamples(); ++i)
        samples.push_back(juce::roundToInt(sound.getSample(c, i) * 32768.0f));
    return samples;
  }

  static std::vector<int> decodeFile(const juce::File& file)
  {
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    return decodeFlac(bytes);
  }
};

// Where the four-letter chunk name first stands in a RIFF file.
int findChunk(const juce::MemoryBlock& bytes, const char* name)
{
  const auto* b = static_cast<const char*>(bytes.getData());
  for (int i = 12; i + 4 <= int(bytes.getSize()); ++i)
    if (std::memcmp(b + i, name, 4) == 0)
      return i;
  return -1;
}

std::string printed(const ResourceManager::Resource* resource)
{
  testing::internal::CaptureStdout();
  ResourceManager::printResource(resource);
  return testing::internal::GetCapturedStdout();
}

TEST_F(AudioVideoResourceTest, AudioFilesImportAsFlacWithTheReadersNumbers)
{
  struct Case
  {
    const char* name;
    int bits, channels, frames;
    double rate;
    prim::int64 samples;
  };
  const Case cases[] = {{"stereo.wav", 16, 2, 1000, 44100, 500},
                        {"mono.wav", 24, 1, 1000, 48000, 1000},
                        {"capitals.AIFF", 16, 2, 3000, 22050, 1500},
                        {"tune.flac", 24, 2, 70000, 96000, 35000}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const juce::String name(c.name);
    const juce::File file = name.endsWithIgnoreCase("wav")    ? writeAudio(name, juce::WavAudioFormat(), c.bits, c.channels, c.frames, c.rate)
                            : name.endsWithIgnoreCase("aiff") ? writeAudio(name, juce::AiffAudioFormat(), c.bits, c.channels, c.frames, c.rate)
                                                              : writeAudio(name, juce::FlacAudioFormat(), c.bits, c.channels, c.frames, c.rate);
    AudioResource audio(nullptr);
    ASSERT_TRUE(audio.importFile(file.getFullPathName()));
    EXPECT_EQ(audio.sampleRate, c.rate);
    EXPECT_EQ(audio.bitsPerSample, c.bits);
    EXPECT_EQ(audio.numChannels, c.channels);
    EXPECT_EQ(audio.numSamples, c.samples);
    EXPECT_EQ(audio.comment.juceString(), "audio from " + name);
    ASSERT_NE(audio.data, nullptr);
    EXPECT_EQ(juce::String(static_cast<const char*>(audio.data->getData()), 4), "fLaC");
    // Every frame is stored, not the halved count the resource records.
    const std::vector<int> stored = decodeFlac(*audio.data);
    EXPECT_EQ(stored.size(), std::size_t(c.frames) * std::size_t(c.channels));
  }
}

TEST_F(AudioVideoResourceTest, FilesThatAreNoSoundAddNothing)
{
  const juce::File whole = writeAudio("whole.flac", juce::FlacAudioFormat(), 16, 2, 200000);
  const juce::File aiff = writeAudio("whole.aiff", juce::AiffAudioFormat(), 16, 2, 20000);
  const juce::File eight = writeAudio("eight.wav", juce::WavAudioFormat(), 8, 1, 1000);
  // (The framework's loading appends to the block.)
  juce::MemoryBlock bytes;
  whole.loadFileAsData(bytes);
  folder.getChildFile("cut.flac").replaceWithData(bytes.getData(), bytes.getSize() / 2);
  // A FLAC file that ends in its metadata, after the stream information
  // block that declares its frames: the decoder stops asking for bytes, and
  // the reader gave the declared length as silence.
  const juce::File small = writeAudio("small.flac", juce::FlacAudioFormat(), 16, 2, 100);
  juce::MemoryBlock headless;
  small.loadFileAsData(headless);
  headless.setSize(42);
  static_cast<juce::uint8*>(headless.getData())[4] &= 0x7F;
  folder.getChildFile("headless.flac").replaceWithData(headless.getData(), headless.getSize());
  // Stream information declaring 65536 frames, then metadata blocks of zeros
  // in which the decoder stops without running out of bytes: the reader gave
  // every declared frame as silence (and a file of 572 bytes declaring 2^30
  // frames took a minute to import).
  const juce::uint8 info[] = {0x66, 0x4c, 0x61, 0x43, 0x00, 0x00, 0x00, 0x22, 0x10, 0x00, 0x10, 0x00, 0x00, 0x00,
                              0x89, 0x00, 0x00, 0x89, 0x01, 0xf4, 0x02, 0xf0, 0x00, 0x01, 0x00, 0x00, 0x1b, 0xd4,
                              0xb4, 0x46, 0xa3, 0x46, 0xd7, 0xdc, 0xef, 0xac, 0xab, 0xd1, 0x0d, 0xf2, 0x6c, 0x02};
  juce::MemoryBlock stuck(info, sizeof info);
  stuck.setSize(sizeof info + 190, true);
  static_cast<juce::uint8*>(stuck.getData())[sizeof info + 166] = 0x80;
  folder.getChildFile("stuck.flac").replaceWithData(stuck.getData(), stuck.getSize());
  bytes.reset();
  aiff.loadFileAsData(bytes);
  folder.getChildFile("cut.aiff").replaceWithData(bytes.getData(), bytes.getSize() / 2);
  folder.getChildFile("zero.wav").create();
  folder.getChildFile("folder.wav").createDirectory();
  folder.getChildFile("text.wav").replaceWithText("RIFF but not a sound");
  // A header that declares no channels (the record's count divides).
  const juce::File stereo = writeAudio("stereo.wav", juce::WavAudioFormat(), 16, 2, 100);
  bytes.reset();
  stereo.loadFileAsData(bytes);
  const int fmt = findChunk(bytes, "fmt ");
  ASSERT_GT(fmt, 0);
  static_cast<char*>(bytes.getData())[fmt + 10] = 0;
  folder.getChildFile("silent.wav").replaceWithData(bytes.getData(), bytes.getSize());

  // Chunks around the samples that claim more than the file holds: a list
  // of cue labels the framework's reader would loop at the end of for ever,
  // and a sampler chunk it would allocate 4 GB for.
  bytes.reset();
  stereo.loadFileAsData(bytes);
  auto appended = [&](const char* name, const char* type, juce::uint32 length, const char* start) {
    juce::MemoryOutputStream out;
    out.write(bytes.getData(), bytes.getSize());
    out.write(type, 4);
    out.writeInt(int(length));
    out.write(start, std::strlen(start));
    juce::MemoryBlock file = out.getMemoryBlock();
    // The header's length covers the whole file.
    const auto riff = juce::ByteOrder::swapIfBigEndian(juce::uint32(file.getSize() - 8));
    std::memcpy(static_cast<char*>(file.getData()) + 4, &riff, 4);
    folder.getChildFile(name).replaceWithData(file.getData(), file.getSize());
  };
  appended("labels.wav", "LIST", 0xFFFFFFF0u, "adtl");
  // The samples before the format: the reader counted no frames in them, and
  // the file imported as a sound of no length.
  {
    juce::MemoryOutputStream out;
    out.write("RIFF", 4);
    out.writeInt(4 + 8 + 400 + 8 + 16);
    out.write("WAVEdata", 8);
    out.writeInt(400);
    for (int i = 0; i < 200; ++i)
      out.writeShort(short(i * 100));
    out.write("fmt ", 4);
    out.writeInt(16);
    out.writeShort(1);
    out.writeShort(2);
    out.writeInt(44100);
    out.writeInt(44100 * 4);
    out.writeShort(4);
    out.writeShort(16);
    folder.getChildFile("samples-first.wav").replaceWithData(out.getData(), out.getDataSize());
  }
  appended("sampler.wav", "smpl", 0xFFFFFFF0u, "");

  ResourceManager manager(nullptr);
  for (const char* name : {"cut.flac", "headless.flac", "stuck.flac", "cut.aiff", "eight.wav", "zero.wav", "folder.wav", "text.wav", "silent.wav",
                           "missing.wav", "labels.wav", "sampler.wav", "samples-first.wav"})
  {
    SCOPED_TRACE(name);
    testing::internal::CaptureStdout();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(manager.importResource<AudioResource>(folder.getChildFile(name).getFullPathName()), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: file is bogus\n");
    EXPECT_EQ(manager.getNumResources(), 0);
  }
  // A chunk the reader only passes over may claim more: the reader stops there.
  appended("passed.wav", "junk", 0xFFFFFFF0u, "");
  AudioResource passed(nullptr);
  EXPECT_TRUE(passed.importFile(folder.getChildFile("passed.wav").getFullPathName()));
  EXPECT_EQ(passed.numSamples, 50);

  // A depth the FLAC writer does not take keeps the fields, with no data.
  AudioResource audio(nullptr);
  EXPECT_FALSE(audio.importFile(eight.getFullPathName()));
  EXPECT_EQ(audio.bitsPerSample, 8);
  EXPECT_EQ(audio.numSamples, 1000);
  ASSERT_NE(audio.data, nullptr);
  EXPECT_EQ(audio.data->getSize(), 0u);
}

// A recorder that stops without finishing its file leaves a WAV whose header
// declares far more than it holds: what it holds is imported, quickly.
// A FIFO or a device named as a sound, a picture or a video adds nothing and
// says so: before, the open or the read of a FIFO waited for a writer and
// the program hung.
TEST_F(AudioVideoResourceTest, NamesThatAreNoRegularFilesAddNothing)
{
  const juce::String names[] = {"sound.wav", "picture.jpg", "film.mp4"};
  std::vector<std::unique_ptr<UnansweredFifo>> fifos;
  for (const juce::String& name : names)
  {
    fifos.push_back(std::make_unique<UnansweredFifo>(folder.getChildFile(name).getFullPathName().toStdString()));
    ASSERT_TRUE(fifos.back()->wasMade());
  }
  ResourceManager manager(nullptr);
  for (const juce::String& path :
       {folder.getChildFile(names[0]).getFullPathName(), folder.getChildFile(names[1]).getFullPathName(),
        folder.getChildFile(names[2]).getFullPathName(), juce::String("/dev/zero")})
  {
    SCOPED_TRACE(path);
    for (int kind = 0; kind < 3; ++kind)
    {
      testing::internal::CaptureStdout();
      const ResourceManager::Resource* added = nullptr;
      if (kind == 0)
        added = manager.importResource<AudioResource>(path);
      else if (kind == 1)
        added = manager.importResource<ImageResource>(path);
      else
        added = manager.importResource<VideoResource>(path);
      EXPECT_EQ(added, nullptr) << kind;
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: file is bogus\n") << kind;
    }
  }
  EXPECT_EQ(manager.getNumResources(), 0);
  for (const auto& fifo : fifos)
    EXPECT_FALSE(fifo->wasOpened()) << fifo->getPath();
}

TEST_F(AudioVideoResourceTest, AWavDeclaringMoreThanItHoldsImportsWhatItHolds)
{
  const juce::File stereo = writeAudio("stereo.wav", juce::WavAudioFormat(), 16, 2, 1000);
  juce::MemoryBlock bytes;
  stereo.loadFileAsData(bytes);
  const int data = findChunk(bytes, "data");
  ASSERT_GT(data, 0);
  for (int i = 0; i < 4; ++i)
    static_cast<juce::uint8*>(bytes.getData())[data + 4 + i] = i == 3 ? 0x7F : 0xF0;
  const juce::File longer = folder.getChildFile("longer.wav");
  longer.replaceWithData(bytes.getData(), bytes.getSize());

  AudioResource audio(nullptr);
  ASSERT_TRUE(audio.importFile(longer.getFullPathName()));
  EXPECT_EQ(audio.numSamples, 500);
  AudioResource whole(nullptr);
  ASSERT_TRUE(whole.importFile(stereo.getFullPathName()));
  EXPECT_EQ(decodeFlac(*audio.data), decodeFlac(*whole.data));
}

// An AIFF file of 16-bit stereo: its format (COMM), its samples (SSND) of
// 100 frames unless left out, then the chunks given, the header's length
// covering them all.
juce::MemoryBlock aiffWith(const std::vector<std::pair<std::string, std::string>>& chunks, bool samples = true)
{
  juce::MemoryOutputStream body;
  auto chunk = [&body](const std::string& type, const std::string& content, juce::int64 claimed = -1) {
    body.write(type.data(), 4);
    body.writeIntBigEndian(int(claimed >= 0 ? claimed : juce::int64(content.size())));
    body.write(content.data(), content.size());
    if (content.size() % 2 != 0)
      body.writeByte(0);
  };
  juce::MemoryOutputStream comm;
  comm.writeShortBigEndian(2);
  comm.writeIntBigEndian(100);
  comm.writeShortBigEndian(16);
  // 44100 as an 80-bit extended number.
  const unsigned char rate[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
  comm.write(rate, 10);
  chunk("COMM", std::string(static_cast<const char*>(comm.getData()), comm.getDataSize()));
  if (samples)
    chunk("SSND", std::string(8 + 100 * 4, '\0'));
  for (const auto& [type, content] : chunks)
  {
    // A type followed by "!" claims 0xFFFFFFF0 bytes.
    if (type.size() == 5)
      chunk(type.substr(0, 4), content, 0xFFFFFFF0);
    else
      chunk(type, content);
  }
  juce::MemoryOutputStream file;
  file.write("FORM", 4);
  file.writeIntBigEndian(int(4 + body.getDataSize()));
  file.write("AIFF", 4);
  file.write(body.getData(), body.getDataSize());
  return file.getMemoryBlock();
}

// The bytes with the header's length replaced.
juce::MemoryBlock withFormLength(juce::MemoryBlock bytes, juce::uint32 length)
{
  for (int i = 0; i < 4; ++i)
    static_cast<juce::uint8*>(bytes.getData())[4 + i] = juce::uint8(length >> (24 - 8 * i));
  return bytes;
}

std::string bigEndian16(int value)
{
  return {char((value >> 8) & 0xFF), char(value & 0xFF)};
}

// The AIFF reader takes what a chunk claims: an instrument chunk is allocated
// at its claimed length, a marker or comment chunk is read for as many
// entries as its count claims (seconds for 65535 of them cut short), and a
// category chunk's text is parsed up to its end. Each must lie inside the
// file; and a file without samples leaves the reader's start of them unset.
TEST_F(AudioVideoResourceTest, AiffChunksThatClaimMoreThanTheyHoldAreRefused)
{
  // A marker: identifier, position, Pascal string "a" (odd: no pad byte).
  const std::string marker = bigEndian16(1) + std::string(4, '\0') + std::string("\x01" "a", 2);
  // A comment: time stamp, marker, counted text "ab".
  const std::string comment = std::string(4, '\0') + bigEndian16(1) + bigEndian16(2) + "ab";
  struct Case
  {
    const char* name;
    juce::MemoryBlock bytes;
    bool imports;
  };
  const Case cases[] = {
      {"plain", aiffWith({}), true},
      {"markers", aiffWith({{"MARK", bigEndian16(2) + marker + marker}}), true},
      {"comments", aiffWith({{"COMT", bigEndian16(1) + comment}}), true},
      {"category", aiffWith({{"cate", std::string(4, '\0') + "Rock" + std::string(46, '\0')}}), true},
      {"instrument past the end", aiffWith({{"INST!", std::string(20, '\0')}}), false},
      {"markers past the chunk", aiffWith({{"MARK", bigEndian16(65535)}}), false},
      {"markers past the end", aiffWith({{"MARK!", bigEndian16(65535)}}), false},
      {"one marker too many", aiffWith({{"MARK", bigEndian16(3) + marker + marker}}), false},
      {"comments past the chunk", aiffWith({{"COMT", bigEndian16(65535) + comment}}), false},
      {"category text without its end", aiffWith({{"cate", std::string(4, '\0') + "Ab"}}), false},
      {"category shorter than its header", aiffWith({{"cate", "ab"}}), false},
      {"no samples", aiffWith({}, false), false},
      {"header's length at the largest", withFormLength(aiffWith({}), 0x7FFFFFFF), true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const juce::File file = folder.getChildFile("crafted.aiff");
    ASSERT_TRUE(file.replaceWithData(c.bytes.getData(), c.bytes.getSize()));
    juce::MemoryInputStream stream(c.bytes, false);
    EXPECT_EQ(AudioResource::chunksLieInside(stream), c.imports);
    EXPECT_EQ(stream.getPosition(), 0);
    AudioResource audio(nullptr);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(audio.importFile(file.getFullPathName()), c.imports);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    if (c.imports)
    {
      EXPECT_EQ(audio.numSamples, 50);
    }
  }
}

// An AIFF file's count of frames is read signed: from 2^31 on it is a
// negative length, and reading such a file wrote past the end of the
// player's buffer.
TEST_F(AudioVideoResourceTest, AnAiffClaimingTwoToThe31FramesIsRefused)
{
  for (const juce::uint32 frames : {0x80000000u, 0xFFFFFFFFu})
  {
    juce::MemoryBlock bytes = aiffWith({});
    // The frame count follows the channel count in the COMM chunk.
    for (int i = 0; i < 4; ++i)
      static_cast<juce::uint8*>(bytes.getData())[22 + i] = juce::uint8(frames >> (24 - 8 * i));
    std::unique_ptr<juce::AudioFormatReader> reader(
        juce::AiffAudioFormat().createReaderFor(new juce::MemoryInputStream(bytes, false), true));
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(AudioResource::framesReadable(*reader)) << frames;
    const juce::File file = folder.getChildFile("endless.aiff");
    ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
    AudioResource audio(nullptr);
    EXPECT_FALSE(audio.importFile(file.getFullPathName())) << frames;
  }
}

// A WAV file of 16-bit samples in the extensible format (tag 0xFFFE, the
// PCM subformat), declaring the channels and a mask naming none of them.
juce::MemoryBlock extensibleWav(int channels, int frames)
{
  juce::MemoryOutputStream out;
  const int frameBytes = channels * 2, dataBytes = frameBytes * frames;
  out.write("RIFF", 4);
  out.writeInt(4 + 8 + 40 + 8 + dataBytes);
  out.write("WAVEfmt ", 8);
  out.writeInt(40);
  out.writeShort(short(0xFFFE));
  out.writeShort(short(channels));
  out.writeInt(44100);
  out.writeInt(44100 * frameBytes);
  out.writeShort(short(frameBytes));
  out.writeShort(16);
  out.writeShort(22);
  out.writeShort(16);
  out.writeInt(0);
  const unsigned char pcm[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  out.write(pcm, 16);
  out.write("data", 4);
  out.writeInt(dataBytes);
  out.writeRepeatedByte(0, size_t(dataBytes));
  return out.getMemoryBlock();
}

// A WAV file's frame of 2000 channels of 32 bits is larger than the buffer
// the framework's reader steps through: reading its first frame never ended.
// An extensible WAV file of 300 channels ran the reader out of channel types
// to name them by (undefined behaviour inside the framework). Neither is
// given to the reader; an extensible file of the most channels a stored
// sound holds, eight, still imports.
TEST_F(AudioVideoResourceTest, AWavOfMoreChannelsThanAStoredSoundHoldsIsRefused)
{
  const juce::File wide = writeAudio("wide.wav", juce::WavAudioFormat(), 16, 2, 20000);
  juce::MemoryBlock pcm;
  wide.loadFileAsData(pcm);
  const int fmt = findChunk(pcm, "fmt ");
  ASSERT_GT(fmt, 0);
  auto* b = static_cast<juce::uint8*>(pcm.getData());
  // Channels, then bytes per frame and bits per sample.
  b[fmt + 10] = 2000 & 0xFF, b[fmt + 11] = 2000 >> 8;
  b[fmt + 20] = 8000 & 0xFF, b[fmt + 21] = 8000 >> 8;
  b[fmt + 22] = 32;
  struct Case
  {
    const char* name;
    juce::MemoryBlock bytes;
    bool imports;
  };
  const Case cases[] = {
      {"frame larger than the buffer", pcm, false},
      {"extensible, 300 channels", extensibleWav(300, 10), false},
      {"extensible, 9 channels", extensibleWav(9, 10), false},
      {"extensible, 8 channels", extensibleWav(8, 10), true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    juce::MemoryInputStream stream(c.bytes, false);
    EXPECT_EQ(AudioResource::chunksLieInside(stream), c.imports);
    const juce::File file = folder.getChildFile("channels.wav");
    ASSERT_TRUE(file.replaceWithData(c.bytes.getData(), c.bytes.getSize()));
    AudioResource audio(nullptr);
    EXPECT_EQ(audio.importFile(file.getFullPathName()), c.imports);
    if (c.imports)
    {
      EXPECT_EQ(audio.numChannels, 8);
    }
  }
}

// A mono WAV file of 16 bits with a chunk of the given type and text before
// its samples.
juce::MemoryBlock wavWithChunk(const char* type, const std::string& text)
{
  juce::MemoryOutputStream out;
  const int frames = 100, padded = int(text.size() + (text.size() & 1));
  out.write("RIFF", 4);
  out.writeInt(4 + 8 + 16 + 8 + padded + 8 + frames * 2);
  out.write("WAVEfmt ", 8);
  out.writeInt(16);
  out.writeShort(1);
  out.writeShort(1);
  out.writeInt(8000);
  out.writeInt(16000);
  out.writeShort(2);
  out.writeShort(16);
  out.write(type, 4);
  out.writeInt(int(text.size()));
  out.write(text.data(), text.size());
  out.writeRepeatedByte(0, size_t(padded) - text.size());
  out.write("data", 4);
  out.writeInt(frames * 2);
  out.writeRepeatedByte(0, size_t(frames) * 2);
  return out.getMemoryBlock();
}

// The framework's WAV reader gives the text of an iXML or axml chunk to its
// XML parser, which recurses once per nested element and walks past the end
// of text cut inside a character: a file nesting a few hundred thousand
// elements crashed the program. Such a file is refused before the reader
// sees it, as a stored sound or an imported file; the metadata recorders
// write, padded with zeros, still imports.
TEST_F(AudioVideoResourceTest, AWavWhoseMetadataTheXmlParserCannotTakeIsRefused)
{
  std::string deep = "<BWFXML>";
  for (int i = 0; i < 200000; ++i)
    deep += "<a>";
  const std::string recorded = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BWFXML><IXML_VERSION>1.5</IXML_VERSION>"
                               "<PROJECT>Caf\xC3\xA9</PROJECT><SPEED><TIMECODE_RATE>25/1</TIMECODE_RATE></SPEED></BWFXML>" +
                               std::string(64, '\0');
  struct Case
  {
    const char* name;
    juce::MemoryBlock bytes;
    bool imports;
  };
  const Case cases[] = {
      {"a recorder's iXML", wavWithChunk("iXML", recorded), true},
      {"iXML nested 200000 deep", wavWithChunk("iXML", deep), false},
      {"axml nested 200000 deep", wavWithChunk("axml", deep), false},
      {"iXML declaring entities",
       wavWithChunk("iXML", "<!DOCTYPE a [<!ENTITY e \"&#38;e;&#38;e;\">]><BWFXML>&e;</BWFXML>"), false},
      {"iXML ending inside a character", wavWithChunk("iXML", "<BWFXML>\xE2\x82"), false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    juce::MemoryInputStream stream(c.bytes, false);
    EXPECT_EQ(AudioResource::chunksLieInside(stream), c.imports);
    const juce::File file = folder.getChildFile("metadata.wav");
    ASSERT_TRUE(file.replaceWithData(c.bytes.getData(), c.bytes.getSize()));
    AudioResource audio(nullptr);
    EXPECT_EQ(audio.importFile(file.getFullPathName()), c.imports);
  }
}

TEST_F(AudioVideoResourceTest, ExportsWriteFlacAndJpegAndNeverLoseAnExistingFile)
{
  const juce::File source = writeAudio("tune.wav", juce::WavAudioFormat(), 16, 2, 5000);
  AudioResource audio(nullptr);
  ASSERT_TRUE(audio.importFile(source.getFullPathName()));
  EXPECT_TRUE(audio.check());
  EXPECT_EQ(audio.getFileExtension(), "flac");
  // FLAC whatever the name, over an existing file.
  const juce::File target = folder.getChildFile("export.wav");
  target.replaceWithText("old");
  ASSERT_TRUE(audio.exportFile(target));
  EXPECT_EQ(decodeFile(target), decodeFlac(*audio.data));

  ImageResource image(nullptr);
  juce::Image picture(juce::Image::RGB, 40, 30, true);
  picture.clear(picture.getBounds(), juce::Colours::red);
  juce::MemoryOutputStream png;
  juce::PNGImageFormat().writeImageToStream(picture, png);
  ASSERT_TRUE(image.importData(png.getData(), int(png.getDataSize())));
  EXPECT_TRUE(image.check());
  EXPECT_EQ(image.getFileExtension(), "jpg");
  const juce::File jpeg = folder.getChildFile("picture.jpg");
  ASSERT_TRUE(image.exportFile(jpeg));
  const juce::Image back = juce::ImageFileFormat::loadFrom(jpeg);
  EXPECT_EQ(back.getWidth(), 40);
  EXPECT_EQ(back.getHeight(), 30);

  // Exports that cannot complete: no data, data that is no FLAC, FLAC whose
  // header declares far more than it holds (from a crafted document), an
  // image without a picture, and a video.
  const juce::File kept = folder.getChildFile("kept.flac");
  kept.replaceWithText("old bytes");
  AudioResource empty(nullptr);
  AudioResource garbage(nullptr);
  garbage.data = std::make_unique<juce::MemoryBlock>("not flac at all", 15);
  garbage.sampleRate = 44100, garbage.bitsPerSample = 16, garbage.numChannels = 2;
  AudioResource crafted(nullptr);
  crafted.sampleRate = 44100, crafted.bitsPerSample = 16, crafted.numChannels = 2;
  crafted.data = std::make_unique<juce::MemoryBlock>(*audio.data);
  // STREAMINFO's total samples (36 bits) made 10^8, the frames cut away.
  auto* streamInfo = static_cast<juce::uint8*>(crafted.data->getData()) + 8;
  streamInfo[13] &= 0xF0;
  const juce::uint8 total[4] = {0x05, 0xF5, 0xE1, 0x00};
  for (int i = 0; i < 4; ++i)
    streamInfo[14 + i] = total[i];
  crafted.data->setSize(crafted.data->getSize() / 2);
  ImageResource noPicture(nullptr);
  VideoResource video(nullptr);
  video.data = std::make_unique<juce::MemoryBlock>("bytes", 5);
  for (ResourceManager::Resource* resource :
       std::initializer_list<ResourceManager::Resource*>{&empty, &garbage, &crafted, &noPicture, &video})
  {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(resource->exportFile(kept));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(kept.loadFileAsString(), "old bytes");
  }
  EXPECT_FALSE(video.check());
  // Into a folder that does not exist: nothing written anywhere.
  EXPECT_FALSE(audio.exportFile(folder.getChildFile("absent/tune.flac")));
  EXPECT_FALSE(audio.exportError.isEmpty());
  juce::StringArray names;
  for (const juce::File& f : folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
    names.add(f.getFileName());
  names.sort(false);
  EXPECT_EQ(names.joinIntoString(" "), "export.wav kept.flac picture.jpg tune.wav");
}

TEST_F(AudioVideoResourceTest, VideoLinksStoreTheirEmbedAddressAndFilesTheirBytes)
{
  VideoResource link(nullptr);
  ASSERT_TRUE(link.importFile("https://youtu.be/ID?t=3"));
  const juce::String embed = "https://www.youtube.com/embed/ID?rel=0&autoplay=1";
  EXPECT_EQ(juce::String::fromUTF8(static_cast<const char*>(link.data->getData()), int(link.data->getSize())), embed);
  EXPECT_EQ(link.comment.juceString(), "streaming video from " + embed);
  EXPECT_EQ(link.getAddress().toString(true), embed);

  VideoResource other(nullptr);
  ASSERT_TRUE(other.importFile("http://example.org/clip.mp4?a=1&b=2"));
  EXPECT_EQ(other.getAddress().toString(true), "http://example.org/clip.mp4?a=1&b=2");

  // A link longer than an address may be is stored, and then counts as bytes.
  VideoResource longLink(nullptr);
  ASSERT_TRUE(longLink.importFile("https://example.org/" + juce::String::repeatedString("a", 300)));
  EXPECT_EQ(longLink.getDataSize(), 320);
  EXPECT_TRUE(longLink.getAddress().isEmpty());

  // A scheme in capitals is a path, here of no file.
  VideoResource capitals(nullptr);
  EXPECT_FALSE(capitals.importFile("HTTPS://youtu.be/ID"));
  EXPECT_EQ(capitals.data, nullptr);

  const juce::File clip = folder.getChildFile("clip.mp4");
  clip.replaceWithText("not really a video");
  VideoResource file(nullptr);
  ASSERT_TRUE(file.importFile(clip.getFullPathName()));
  EXPECT_EQ(file.getDataSize(), 18);
  EXPECT_EQ(file.comment.juceString(), "video from clip.mp4");
  EXPECT_FALSE(file.check());
  EXPECT_EQ(file.getFileExtension(), "");
}

TEST_F(AudioVideoResourceTest, RemovalKeepsTheOthersInOrder)
{
  ResourceManager manager(nullptr);
  ResourceId twice;
  std::vector<ResourceManager::Resource*> made;
  for (int i = 0; i < 4; ++i)
  {
    made.push_back(new VideoResource(nullptr));
    if (i == 1 || i == 3)
      made.back()->id = twice;
    manager.addResource(made.back());
  }
  manager.removeResource(ResourceId());
  EXPECT_EQ(manager.getNumResources(), 4);
  manager.removeResource(twice);
  ASSERT_EQ(manager.getNumResources(), 2);
  EXPECT_EQ(manager.getResource(0), made[0]);
  EXPECT_EQ(manager.getResource(1), made[2]);
}

TEST_F(AudioVideoResourceTest, TheDescriptionOfEachKind)
{
  AudioResource audio(nullptr);
  audio.id = ResourceId(juce::String("00112233445566778899aabbccddeeff"));
  audio.sampleRate = 44100.5;
  audio.bitsPerSample = 24;
  audio.numChannels = 2;
  audio.numSamples = 500;
  audio.data = std::make_unique<juce::MemoryBlock>(10);
  EXPECT_EQ(printed(&audio), "uuid:00112233445566778899aabbccddeeff\nsize:10\ncomment:<empty>\nsrate:44100.500000\n"
                             "depth:24\nchans:2\nsamps:500\n");
  VideoResource video(nullptr);
  video.id = audio.id;
  video.comment = "clip";
  EXPECT_EQ(printed(&video), "uuid:00112233445566778899aabbccddeeff\nsize:0\ncomment:clip\nbytes:0\n");
  ImageResource image(nullptr);
  image.id = audio.id;
  image.size = prim::planar::IntVector(3, 4);
  EXPECT_EQ(printed(&image), "uuid:00112233445566778899aabbccddeeff\nsize:0\ncomment:<empty>\nwidth:3\nheight:4\n");
  EXPECT_EQ(printed(nullptr), "No resource\n");
}
} // namespace
