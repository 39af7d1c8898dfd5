#include "assets/Resource.h"
#include "graph/Archive.h"

#include "primitives/File.h"
#include "primitives/RegularFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <limits>

namespace
{
// Frames copied per step between a reader and the FLAC writer.
const juce::int64 copyBlock = 65536;
// Samples (frames times channels) an audio resource may hold: over six
// hours of stereo at 48 kHz. A header can declare any length for free, so a
// declared length is never followed beyond this.
const juce::int64 maximumSamples = juce::int64(1) << 31;

// The stream a reader decodes, watched: where the reader first seeks once its
// header is read (a WAV file's samples start there), and whether the reader
// wanted bytes that were not there (a read that got none, or a question
// whether the stream is at its end that was answered yes). The framework's readers fill what they
// cannot read with silence, so a file cut short would otherwise import as one
// padded with silence up to its declared length.
class WatchedInput : public juce::InputStream
{
public:
  explicit WatchedInput(std::unique_ptr<juce::InputStream> source) : source(std::move(source)) {}

  juce::int64 getTotalLength() override { return source->getTotalLength(); }
  // The FLAC decoder asks this, instead of reading, when it wants more bytes.
  bool isExhausted() override
  {
    const bool exhausted = source->isExhausted();
    if (exhausted)
      (watching ? starved : endedInHeader) = true;
    return exhausted;
  }
  juce::int64 getPosition() override { return source->getPosition(); }
  int read(void* destination, int bytes) override
  {
    const int got = source->read(destination, bytes);
    if (bytes > 0 && got <= 0)
      (watching ? starved : endedInHeader) = true;
    return got;
  }
  bool setPosition(juce::int64 position) override
  {
    if (watching && firstSeek < 0)
      firstSeek = position;
    return source->setPosition(position);
  }

  // What the reader did while it read the header is forgotten.
  void startWatching()
  {
    watching = true;
    starved = false;
  }

  std::unique_ptr<juce::InputStream> source;
  bool watching = false;
  bool starved = false;
  // Whether the reader came to the end of the bytes while it read the header.
  bool endedInHeader = false;
  juce::int64 firstSeek = -1;
};

// Whether the FLAC decoder delivers the frames from a fresh stream over the
// same bytes: the framework's reader gives silence for every declared frame
// its decoder does not deliver, and a decoder stopped by damaged metadata or
// frames delivers none from there on without running out of bytes, so that a
// file of a few hundred bytes imported minutes of silence. Decoding stops once
// the frames have come.
bool flacDeliversFrames(juce::InputStream& bytes, juce::int64 frames)
{
  struct Count
  {
    juce::InputStream& bytes;
    juce::int64 wanted;
    juce::int64 delivered = 0;
  } count{bytes, frames};
  const auto read = [](const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* size, void* data) {
    auto& c = *static_cast<Count*>(data);
    const int got = c.bytes.read(buffer, int(std::min<size_t>(*size, 1 << 20)));
    *size = size_t(std::max(got, 0));
    return *size > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
  };
  const auto write = [](const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const[],
                        void* data) {
    auto& c = *static_cast<Count*>(data);
    c.delivered += frame->header.blocksize;
    return c.delivered >= c.wanted ? FLAC__STREAM_DECODER_WRITE_STATUS_ABORT
                                   : FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
  };
  const auto error = [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {};
  FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
  if (decoder == nullptr)
    return false;
  if (FLAC__stream_decoder_init_stream(decoder, read, nullptr, nullptr, nullptr, nullptr, write, nullptr, error,
                                       &count) == FLAC__STREAM_DECODER_INIT_STATUS_OK)
    FLAC__stream_decoder_process_until_end_of_stream(decoder);
  FLAC__stream_decoder_delete(decoder);
  return count.delivered >= frames;
}

// The frames to take from the reader: its declared length, from a WAV file no
// more than its data holds (a recorder that stopped without finishing its file
// leaves a length far beyond it); -1 when more samples are declared than a
// resource may hold, or a FLAC file ended before its first frame or its
// decoder does not deliver them all (read from the fresh stream over the
// same bytes).
juce::int64 framesToCopy(juce::AudioFormatReader& reader, WatchedInput& input, juce::InputStream& fresh)
{
  juce::int64 frames = juce::jmax<juce::int64>(0, reader.lengthInSamples);
  const int bytesPerFrame = int(reader.numChannels) * reader.bitsPerSample / 8;
  if (frames > 0 && bytesPerFrame > 0 && reader.getFormatName() == juce::WavAudioFormat().getFormatName())
  {
    // Reading the first frame makes the reader seek to its samples.
    juce::AudioBuffer<float> first(int(reader.numChannels), 1);
    reader.read(&first, 0, 1, 0, true, true);
    if (input.firstSeek >= 0)
      frames = juce::jmin(frames, juce::jmax<juce::int64>(0, (input.getTotalLength() - input.firstSeek) / bytesPerFrame));
    input.starved = false;
  }
  // The FLAC decoder that runs out of bytes in the metadata stops asking for
  // more, and the reader gives silence for every frame declared: the file
  // holds none of them.
  if (frames > 0 && input.endedInHeader && reader.getFormatName() == juce::FlacAudioFormat().getFormatName())
    return -1;
  if (frames > maximumSamples / juce::jmax<juce::int64>(1, reader.numChannels))
    return -1;
  if (frames > 0 && reader.getFormatName() == juce::FlacAudioFormat().getFormatName() &&
      !flacDeliversFrames(fresh, frames))
    return -1;
  return frames;
}

int chunkName(const char* name)
{
  return int(juce::ByteOrder::littleEndianInt(name));
}

// The chunks are walked as the framework's reader walks them: from the first
// after the header (in an RF64 file the one after its size chunk) up to the
// end the header declares; the samples of an RF64 file take the length its
// size chunk gives them. The samples may run past the end: a recorder that
// stopped without finishing its file leaves them so, and the reader stops
// there.
bool wavChunksLieInside(juce::InputStream& input, int kind)
{
  const juce::int64 size = input.getTotalLength();
  bool inside = true;
  const juce::int64 declared = juce::int64(juce::uint32(input.readInt()));
  const bool rf64 = kind == chunkName("RF64");
  if (input.readInt() == chunkName("WAVE"))
  {
    juce::int64 position = 12, end = 8 + declared, samples = -1;
    if (rf64)
    {
      end = 0;
      if (input.readInt() == chunkName("ds64"))
      {
        const juce::int64 length = juce::int64(juce::uint32(input.readInt()));
        if (length >= 28)
        {
          // Read unsigned, as the reader reads it.
          const auto riffLength = juce::uint64(input.readInt64());
          const auto longest = juce::uint64(std::numeric_limits<juce::int64>::max() - 8);
          end = riffLength > longest ? std::numeric_limits<juce::int64>::max() : 8 + juce::int64(riffLength);
          samples = input.readInt64();
          position = 20 + length + (length & 1);
        }
      }
    }
    while (position >= 0 && position < end && position + 8 <= size)
    {
      input.setPosition(position);
      const int type = input.readInt();
      juce::int64 length = juce::int64(juce::uint32(input.readInt()));
      if (type == chunkName("fmt ") && length >= 4 && length <= size - position - 8)
      {
        // The channel count follows the format tag. The reader names each
        // channel past the ones the format's mask names by a channel type
        // counted up from its first unnamed one, and runs out of types after
        // some hundred channels; no stored sound has more than eight.
        input.skipNextBytes(2);
        if (int(juce::uint16(input.readShort())) > 8)
          return false;
      }
      // The reader hands the text of these metadata chunks to the
      // framework's XML parser, which recurses once per nested element and
      // trusts its text to be UTF-8: a chunk nesting a few hundred thousand
      // elements ran the stack out. Text the parser cannot be trusted with
      // refuses the sound. It ends at a zero byte, as the reader's string
      // does: recorders pad these chunks with zeros.
      if ((type == chunkName("axml") || type == chunkName("iXML")) && length <= size - position - 8)
      {
        juce::MemoryBlock text;
        input.setPosition(position + 8);
        if (input.readIntoMemoryBlock(text, ssize_t(length)) != size_t(length))
          return false;
        const auto* bytes = static_cast<const char*>(text.getData());
        const std::size_t n = bytes == nullptr ? 0 : strnlen(bytes, text.getSize());
        if (!prim::IsWellFormedUTF8(bytes, prim::count(n)) || !archive_detail::XmlLooksSafe(bytes, n))
          return false;
      }
      if (type == chunkName("data"))
      {
        if (rf64 && samples > 0)
          length = samples;
        if (length > size - position - 8)
          break;
      }
      else if (length > size - position - 8)
      {
        // A chunk the reader only passes over ends the walk as it ends the
        // reader's; one it reads must lie inside.
        static const char* const read[] = {"fmt ", "bext", "smpl", "inst", "INST", "cue ",
                                           "axml", "iXML", "LIST", "acid", "Trkn"};
        inside = std::none_of(std::begin(read), std::end(read),
                              [type](const char* name) { return type == chunkName(name); });
        break;
      }
      position += 8 + length + (length & 1);
    }
  }
  return inside;
}

// Whether a WAV file's samples (its data chunk) come before its format chunk.
// The framework's reader counts the frames of the samples when it meets them,
// by a format it has not read yet: none, so such a file would import as a
// sound of no length.
bool wavSamplesPrecedeFormat(juce::InputStream& input)
{
  const juce::int64 size = input.getTotalLength();
  input.setPosition(0);
  const int kind = input.readInt();
  input.skipNextBytes(4);
  if ((kind != chunkName("RIFF") && kind != chunkName("RF64")) || input.readInt() != chunkName("WAVE"))
    return false;
  for (juce::int64 position = 12; position + 8 <= size;)
  {
    input.setPosition(position);
    const int type = input.readInt();
    const juce::int64 length = juce::int64(juce::uint32(input.readInt()));
    if (type == chunkName("fmt "))
      return false;
    if (type == chunkName("data"))
      return true;
    position += 8 + length + (length & 1);
  }
  return false;
}

// Whether the entries of an AIFF marker (MARK) or comment (COMT) chunk at
// the stream's position, after the chunk's own eight bytes, lie inside its
// length: the framework's reader takes the count the chunk claims and reads
// on past its end.
bool aiffEntriesLieInside(juce::InputStream& input, juce::int64 length, bool markers)
{
  juce::int64 entry = input.getPosition() + 2;
  const juce::int64 end = entry - 2 + length;
  const int count = juce::uint16(input.readShortBigEndian());
  // A marker: identifier, position and a Pascal string padded to even; a
  // comment: time stamp, marker and a counted text padded to even.
  const int fixed = markers ? 7 : 8;
  for (int i = 0; i < count; ++i)
  {
    if (entry + fixed > end)
      return false;
    input.setPosition(entry + 6);
    juce::int64 text = 0;
    if (markers)
    {
      const int stringLength = juce::uint8(input.readByte());
      text = stringLength + ((stringLength & 1) == 0 ? 1 : 0);
    }
    else
    {
      const int textLength = juce::uint16(input.readShortBigEndian());
      text = textLength + (textLength & 1);
    }
    entry += fixed + text;
    if (entry > end)
      return false;
  }
  return true;
}

// The chunks of an AIFF file are walked as the framework's reader walks
// them, up to the end its header declares, and stopping where the reader
// stops: after a chunk it passes over once it has the version, the format and
// the samples, or one that runs past the end. The chunks it reads must lie
// inside the file: it allocates what an instrument chunk claims. The entries
// of a marker or comment chunk must lie inside the chunk, and a category
// chunk's text must end in a zero byte, where its parser stops: it reads
// beyond the text otherwise. The samples may run past the end, as in a WAV
// file.
bool aiffChunksLieInside(juce::InputStream& input)
{
  const juce::int64 size = input.getTotalLength();
  // The header's length is read signed, as the reader reads it, and added
  // to its place in 64 bits as the reader adds it: in 32 bits a length
  // within 8 of 2^31 overflows.
  const juce::int64 end = juce::int64(8) + input.readIntBigEndian();
  const int kind = input.readInt();
  if (kind != chunkName("AIFF") && kind != chunkName("AIFC"))
    return true;
  bool version = false, format = false, samples = false;
  juce::int64 position = 12;
  while (position < end && position + 8 <= size)
  {
    input.setPosition(position);
    const int type = input.readInt();
    const juce::int64 length = juce::int64(juce::uint32(input.readIntBigEndian()));
    const bool fits = length <= size - position - 8;
    if (type == chunkName("SSND"))
      samples = true;
    else if (type == chunkName("FVER") || type == chunkName("COMM") || type == chunkName("INST") ||
             type == chunkName("basc"))
    {
      version = version || type == chunkName("FVER");
      format = format || type == chunkName("COMM");
      if (!fits)
        return false;
    }
    else if (type == chunkName("MARK") || type == chunkName("COMT"))
    {
      if (!fits || !aiffEntriesLieInside(input, length, type == chunkName("MARK")))
        return false;
    }
    else if (type == chunkName("cate"))
    {
      if (!fits || length < 4)
        return false;
      if (length > 4)
      {
        input.setPosition(position + 8 + length - 1);
        if (input.readByte() != 0)
          return false;
      }
    }
    else if ((version && samples && format) || !fits)
      break;
    position += 8 + length + (length & 1);
  }
  // Without samples the reader leaves where they start unset, and reads
  // from there.
  return samples;
}

} // namespace

bool AudioResource::chunksLieInside(juce::InputStream& input)
{
  input.setPosition(0);
  const int kind = input.readInt();
  bool inside = true;
  if (kind == chunkName("RIFF") || kind == chunkName("RF64"))
    inside = wavChunksLieInside(input, kind);
  else if (kind == chunkName("FORM"))
    inside = aiffChunksLieInside(input);
  input.setPosition(0);
  return inside;
}

bool AudioResource::framesReadable(const juce::AudioFormatReader& reader)
{
  // The framework's WAV and AIFF readers step through the samples a whole
  // number of frames at a time in a buffer of 5760 bytes: a frame of no bytes
  // divides by zero, one larger than the buffer never advances, and a depth
  // that is no whole number of bytes is never copied out. Eight channels of
  // whole bytes keep the frame small, and are all a stored sound can hold.
  if (reader.numChannels < 1 || reader.numChannels > 8)
    return false;
  // The AIFF reader takes a count of 2^31 frames or more as a negative
  // length, and reading its samples then writes past the end of the
  // caller's buffer.
  if (reader.lengthInSamples < 0)
    return false;
  const juce::String format = reader.getFormatName();
  if (format != juce::WavAudioFormat().getFormatName() && format != juce::AiffAudioFormat().getFormatName())
    return true;
  return reader.bitsPerSample == 8 || reader.bitsPerSample == 16 || reader.bitsPerSample == 24 ||
         reader.bitsPerSample == 32;
}

namespace
{
// Copies the reader's first frames into the writer; false when a step fails
// or the reader ran out of bytes.
bool copyFrames(juce::AudioFormatReader& reader, const WatchedInput& input, juce::AudioFormatWriter& writer,
                juce::int64 frames)
{
  for (juce::int64 start = 0; start < frames; start += copyBlock)
    if (!writer.writeFromAudioReader(reader, start, juce::jmin(copyBlock, frames - start)) || input.starved)
      return false;
  return true;
}

// A FLAC writer into the block, or none for depths and channel counts the
// format does not take (16 and 24 bits, 1 to 8 channels).
std::unique_ptr<juce::AudioFormatWriter> makeFlacWriter(juce::MemoryBlock& block, double sampleRate,
                                                        prim::int64 channels, prim::int64 bits,
                                                        const juce::StringPairArray& metadata)
{
  if (channels < 1 || channels > 8 || (bits != 16 && bits != 24) || !(sampleRate > 0 && sampleRate <= 655350))
    return nullptr;
  auto stream = std::make_unique<juce::MemoryOutputStream>(block, false);
  std::unique_ptr<juce::AudioFormatWriter> writer(
      juce::FlacAudioFormat().createWriterFor(stream.get(), sampleRate, unsigned(channels), int(bits), metadata, 0));
  // The writer owns the stream once it exists.
  if (writer != nullptr)
    stream.release();
  return writer;
}
} // namespace

bool AudioResource::importFile(const prim::String& path)
{
  if (path.juceString().isEmpty())
    return false;
  const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(path.juceString());
  // A FIFO or a device would hang the open or the read.
  if (!prim::IsReadableRegularFile(file.getFullPathName().toRawUTF8()))
    return false;
  std::unique_ptr<juce::FileInputStream> opened = file.createInputStream();
  if (opened == nullptr || !AudioResource::chunksLieInside(*opened) || wavSamplesPrecedeFormat(*opened) ||
      !opened->setPosition(0))
    return false;
  juce::AudioFormatManager formats;
  formats.registerFormat(new juce::WavAudioFormat, true);
  formats.registerFormat(new juce::AiffAudioFormat, false);
  formats.registerFormat(new juce::FlacAudioFormat, false);
  auto watched = std::make_unique<WatchedInput>(std::move(opened));
  WatchedInput& input = *watched;
  // The manager deletes the stream when no format reads it.
  std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(std::move(watched)));
  // A reader without channels or rate describes no sound (and a count of
  // channels divides below).
  if (reader == nullptr || !AudioResource::framesReadable(*reader) || !(reader->sampleRate > 0))
    return false;
  input.startWatching();
  const std::unique_ptr<juce::FileInputStream> fresh = file.createInputStream();
  if (fresh == nullptr)
    return false;
  const juce::int64 frames = framesToCopy(*reader, input, *fresh);
  if (frames < 0)
    return false;

  sampleRate = reader->sampleRate;
  bitsPerSample = reader->bitsPerSample;
  numChannels = reader->numChannels;
  numSamples = frames / numChannels;

  data = std::make_unique<juce::MemoryBlock>();
  {
    std::unique_ptr<juce::AudioFormatWriter> writer =
        makeFlacWriter(*data, sampleRate, numChannels, bitsPerSample, reader->metadataValues);
    if (writer == nullptr || !copyFrames(*reader, input, *writer, frames))
      return false;
  }
  comment << "audio from " << file.getFileName();
  return true;
}

bool AudioResource::exportFile(const juce::File& file)
{
  exportError.clear();
  if (data == nullptr || data->getSize() == 0)
  {
    exportError = "the resource holds no audio";
    return false;
  }
  auto* input = new WatchedInput(std::make_unique<juce::MemoryInputStream>(*data, false));
  std::unique_ptr<juce::AudioFormatReader> reader(juce::FlacAudioFormat().createReaderFor(input, true));
  juce::MemoryBlock bytes;
  bool copied = false;
  if (reader != nullptr)
  {
    input->startWatching();
    juce::MemoryInputStream fresh(*data, false);
    const juce::int64 frames = framesToCopy(*reader, *input, fresh);
    std::unique_ptr<juce::AudioFormatWriter> writer =
        makeFlacWriter(bytes, sampleRate, numChannels, bitsPerSample, reader->metadataValues);
    copied = frames >= 0 && writer != nullptr && copyFrames(*reader, *input, *writer, frames);
  }
  if (!copied)
  {
    exportError = "the stored audio cannot be decoded";
    return false;
  }
  // Written beside the file and renamed over it: a failed export leaves an
  // existing file as it was.
  if (!prim::WriteFile(file, bytes.getData(), prim::count(bytes.getSize())))
  {
    const int error = errno;
    exportError = "cannot write " + file.getFullPathName() + ": " + juce::String(std::strerror(error));
    return false;
  }
  return true;
}

bool AudioResource::check()
{
  return getAddress().isEmpty();
}

juce::String AudioResource::getFileExtension()
{
  return "flac";
}
