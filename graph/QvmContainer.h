#pragma once
// The Qvm container: the four-byte magic "Qvm2" (or "Qvm1"), the MD5 digest of
// everything after byte 20, and one zlib stream holding the archive body:
//
//   LEB128 T, the object table (T bytes: entries, each LEB128 L + L bytes),
//   LEB128 R, the root block (R bytes of named nodes).
//
// Reading trusts nothing in the file. The digest is only a checksum against
// damage (anyone can recompute it), so every length is checked against its
// block, the stream must inflate cleanly to its end with nothing after it,
// and the inflated size is capped.
#include "graph/ArchiveNode.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace graph::qvm
{
constexpr std::size_t HeaderSize = 20;

// Neither a file nor its inflated body may exceed this many bytes. Documents
// legitimately carry whole audio and video files, so it is large.
constexpr std::uint64_t MaxArchiveBytes = (std::uint64_t(1) << 31) - 1;

// How far a compressed body may inflate. Deflate can reach about 1000:1 on
// runs of zeros, so without a cap a file of a few megabytes could ask for
// gigabytes. Real bodies (scores, text, recorded media) compress far less
// than this ratio; a small floor keeps small archives unconstrained.
constexpr std::uint64_t InflateFloorBytes = std::uint64_t(64) << 20;
constexpr std::uint64_t InflateMaxRatio = 128;
std::uint64_t InflateLimit(std::uint64_t compressedSize);

// Inflates one zlib stream. Fails when the stream is damaged or cut short,
// when anything follows its end, or when it inflates past limit bytes. The
// error text says which.
// Told while a body inflates, after each step, where the bytes inflated so
// far lie and how many there are; told null before the block grows, when
// the bytes move and whatever was handed before is gone.
using InflateProgress = std::function<void(const std::uint8_t* bytes, std::size_t inflated)>;

bool Inflate(const void* data, std::size_t size, std::uint64_t limit, juce::HeapBlock<std::uint8_t>& out,
             std::size_t& outSize, std::string& error, const InflateProgress* progress = nullptr);

// An output stream that deflates what it is given (zlib format, default
// level and window) into memory, in chunks.
class Deflater : public juce::OutputStream
{
public:
  Deflater();
  ~Deflater() override;

  bool write(const void* data, std::size_t numBytes) override;
  void flush() override {}
  bool setPosition(juce::int64) override { return false; }
  juce::int64 getPosition() override { return juce::int64(written); }

  // Ends the stream; false when zlib reports an error at any point.
  bool finish();
  const juce::MemoryBlock& GetCompressed() const { return compressed; }

private:
  bool deflateBuffer(int flush);

  struct State;
  std::unique_ptr<State> state;
  std::vector<std::uint8_t> buffer;
  juce::MemoryBlock compressed;
  std::size_t compressedSize = 0;
  std::uint64_t written = 0;
  bool failed = false;
  bool finished = false;
};

// An inflated archive body split into its object table and root block.
struct Body
{
  int version = 0;
  juce::HeapBlock<std::uint8_t> bytes;
  std::size_t size = 0;
  // Each entry's block (after its length prefix) as offset and length in
  // bytes, in table order: eight bytes an entry, as the body is below 2 GiB.
  struct EntrySpan
  {
    std::uint32_t start, length;
  };
  std::vector<EntrySpan> entries;
  ArchiveCursor rootBlock;

  std::size_t NumEntries() const { return entries.size(); }
  ArchiveCursor Entry(std::size_t i) const { return ArchiveCursor(bytes.get() + entries[i].start, entries[i].length); }
};

// The check of a container's MD5 digest, run on a thread of its own for a
// large body so that the body can be inflated and read meanwhile. It holds
// the compressed bytes when Read had to copy them out of a stream.
class DigestCheck
{
public:
  DigestCheck();
  DigestCheck(const DigestCheck&) = delete;
  DigestCheck& operator=(const DigestCheck&) = delete;
  ~DigestCheck();

  // Starts checking size bytes at data against the 16 expected bytes; the
  // bytes must stay where they are until Matches has answered.
  void Start(const std::uint8_t* data, std::size_t size, const std::uint8_t* expected);
  // Starts checking bytes that are still being written: the thread reads
  // only as far as Publish has released (a count from data on). Abandon
  // stops it; an abandoned check covers nothing.
  void StartFollowing(const std::uint8_t* data, std::size_t size, const std::uint8_t* expected);
  void Publish(std::size_t written);
  void Abandon();
  // Whether this check is of exactly these bytes against this digest and
  // can answer for them.
  bool Covers(const std::uint8_t* data, std::size_t size, const std::uint8_t* expected) const;
  // Waits for the check; true when the digest matched. False before Start.
  bool Matches();
  bool IsStarted() const { return started; }

  juce::HeapBlock<std::uint8_t> ownedBytes;

private:
  class Following;
  std::unique_ptr<Following> following;
  std::thread thread;
  const std::uint8_t* start = nullptr;
  std::size_t size = 0;
  bool started = false, answered = false, matches = false, abandoned = false;
  std::uint8_t expected[16] = {};
};

// Reads a whole container from the stream: magic, digest, inflation and the
// split of the body. On failure the error text is a short sentence for the
// console ("not a Qvm archive", "Qvm archive digest mismatch", ...).
//
// With a deferred check, Read returns once the body is inflated and split,
// while the digest may still be computed: the caller may read the body
// (every reader treats it as hostile anyway) but trusts nothing read from it
// before deferred->Matches(). A failure of the inflation or the split waits
// for the digest and reports a mismatch first, as the plain Read does.
//
// A known check that covers the container's bytes answers for them instead
// of a digest computed anew; progress is told as the body inflates.
bool Read(juce::InputStream& in, Body& body, std::string& error, DigestCheck* deferred = nullptr,
          DigestCheck* known = nullptr, const InflateProgress* progress = nullptr);

// Splits an inflated body (already in body.bytes / body.size).
bool SplitBody(Body& body, std::string& error);

// Whether a block splits into named fields to its last byte.
bool SplitsIntoFields(ArchiveCursor block);

// What can be checked without knowing the classes: every entry and the root
// block split into named fields, and the root field "" refers to an entry.
bool CheckStructure(const Body& body, std::string& error);

// Writing: the magic first, then, once the body is complete, it is written
// into a deflater and the digest of the compressed bytes is written, followed
// by those bytes. The writer's body is freed either way. False on any failed
// write; nothing after the magic is written when the body cannot be built.
bool WriteMagic(juce::OutputStream& out);
bool WriteBody(juce::OutputStream& out, ArchiveWriter& body);
} // namespace graph::qvm
