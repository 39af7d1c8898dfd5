/*
 * Reads and writes an archive made of four magic bytes, the 16-byte MD5 digest of the compressed
 * bytes, and a zlib stream holding an object table and a root block. Read hands the compressed
 * bytes to a DigestCheck, inflates them, in parallel with the check when they are many, and splits
 * the result into entry spans; CheckStructure is a separate pass over a split body. Writing
 * collects the whole compressed output in a Deflater first, because the digest stands in front of
 * it, and WriteMagic has to come before WriteBody.
 */
#include "graph/QvmContainer.h"

#include <juce_cryptography/juce_cryptography.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace graph::qvm
{
namespace
{
// Reading accepts both marks and records which one it met as the body's version; writing uses
// magic2.
const char magic2[4] = {'Q', 'v', 'm', '2'};
const char magic1[4] = {'Q', 'v', 'm', '1'};

const char* const outOfMemory = "Qvm archive needs more memory than there is";

// zlib counts in 32-bit units; larger spans are fed in pieces of this size.
constexpr std::size_t zlibPiece = std::size_t(1) << 30;

// Resizes the block, keeping its bytes; false, with the block freed, when the
// memory cannot be had (the framework's realloc would lose the old block).
bool grow(juce::HeapBlock<std::uint8_t>& block, std::size_t size)
{
  // On failure the block itself already holds null, so freeing the old pointer here releases it
  // exactly once.
  std::uint8_t* old = block.get();
  block.realloc(size);
  if (block.get() != nullptr)
    return true;
  std::free(old);
  return false;
}

// Reads up to n bytes, as many as the stream gives.
std::size_t readFully(juce::InputStream& in, void* dest, std::size_t n)
{
  std::size_t got = 0;
  while (got < n)
  {
    // Each request is capped at 1 MiB, which keeps the size within the int that read takes. A
    // result of zero or less ends the loop, so the caller sees a short count and no separate
    // error.
    const int r = in.read(static_cast<char*>(dest) + got, int(std::min<std::size_t>(n - got, 1 << 20)));
    if (r <= 0)
      break;
    got += std::size_t(r);
  }
  return got;
}

// The rest of the stream, up to the size ceiling: data and size. A stream
// over memory is used where its bytes lie (and left at its end); any other
// stream is read into compressed.
bool readRest(juce::InputStream& in, juce::HeapBlock<std::uint8_t>& compressed, const std::uint8_t*& data,
              std::size_t& size, std::string& error)
{
  size = 0;
  if (auto* memory = dynamic_cast<juce::MemoryInputStream*>(&in))
  {
    const std::size_t total = memory->getDataSize();
    const std::size_t at = std::min(std::size_t(memory->getPosition()), total);
    if (std::uint64_t(total - at) > MaxArchiveBytes)
    {
      error = "Qvm archive is too large";
      return false;
    }
    // The pointer borrows the stream's own memory, so that memory has to outlive any digest check
    // still running over it.
    data = static_cast<const std::uint8_t*>(memory->getData()) + at;
    size = total - at;
    memory->setPosition(juce::int64(total));
    return true;
  }
  std::size_t capacity = 0;
  const juce::int64 hint = in.getNumBytesRemaining();
  if (hint > 0 && std::uint64_t(hint) > MaxArchiveBytes)
  {
    error = "Qvm archive is too large";
    return false;
  }
  // The extra byte lets a correct hint finish in one pass: for 10000 remaining bytes the capacity
  // is 10001, the read stops at 10000, and size < capacity shows the end without growing. A hint
  // of zero or less starts at 4096.
  if (hint > 0)
    capacity = std::size_t(std::min<std::uint64_t>(std::uint64_t(hint), MaxArchiveBytes) + 1);
  capacity = std::max<std::size_t>(capacity, 4096);
  compressed.malloc(capacity);
  if (compressed.get() == nullptr)
  {
    error = outOfMemory;
    return false;
  }
  for (;;)
  {
    if (size == capacity)
    {
      if (size > MaxArchiveBytes)
      {
        error = "Qvm archive is too large";
        return false;
      }
      // Doubling stops at one byte over the ceiling, so a block that fills up at that size proves
      // the stream is too large.
      capacity = std::size_t(std::min<std::uint64_t>(std::uint64_t(capacity) * 2, MaxArchiveBytes + 1));
      if (!grow(compressed, capacity))
      {
        error = outOfMemory;
        return false;
      }
    }
    const std::size_t got = readFully(in, compressed.get() + size, capacity - size);
    size += got;
    // readFully stops short only when the stream has nothing more to give, so unused room means
    // the end was reached.
    if (size < capacity)
      break;
  }
  if (size > MaxArchiveBytes)
  {
    error = "Qvm archive is too large";
    return false;
  }
  data = compressed.get();
  return true;
}

// The Adler-32 sum of a block. zlib sums about a byte a cycle, as long as
// it takes to inflate a large stored body; a large block is summed in
// pieces on several threads and the sums combined.
std::uint32_t adlerOf(const std::uint8_t* data, std::size_t size)
{
  const auto sum = [](const std::uint8_t* p, std::size_t n) {
    uLong a = adler32(0, nullptr, 0);
    for (std::size_t done = 0; done < n;)
    {
      const std::size_t step = std::min(n - done, zlibPiece);
      a = adler32(a, p + done, uInt(step));
      done += step;
    }
    return a;
  };
  constexpr std::size_t pieceBytes = std::size_t(8) << 20;
  // Below 16 MiB there are fewer than two pieces and the sum is taken on this thread. 20 MiB gives
  // two pieces of 10 MiB, and 100 MiB gives the maximum of four, 25 MiB each.
  const std::size_t pieces = std::min<std::size_t>(4, size / pieceBytes);
  if (pieces < 2)
    return std::uint32_t(sum(data, size));
  const std::size_t each = size / pieces;
  std::vector<uLong> sums(pieces, 0);
  std::vector<std::thread> helpers;
  for (std::size_t i = 1; i < pieces; ++i)
    try
    {
      // The last piece also takes the remainder of the division, so the pieces cover the block
      // exactly.
      const std::size_t n = i + 1 == pieces ? size - i * each : each;
      // Each helper writes its own element of sums, which is sized beforehand and never grows
      // here, so no lock is needed; the joins below come before the elements are read.
      helpers.emplace_back([&sums, &sum, data, each, i, n] { sums[i] = sum(data + i * each, n); });
    }
    catch (const std::system_error&)
    {
      // When no thread can be started, this piece is summed right here, so the result is the same
      // and only slower.
      const std::size_t n = i + 1 == pieces ? size - i * each : each;
      sums[i] = sum(data + i * each, n);
    }
  sums[0] = sum(data, each);
  for (std::thread& helper : helpers)
    helper.join();
  uLong combined = sums[0];
  // adler32_combine needs the length of the right-hand piece, and the pieces have to be joined in
  // their order in the block.
  for (std::size_t i = 1; i < pieces; ++i)
    combined = adler32_combine(combined, sums[i], z_off_t(i + 1 == pieces ? size - i * each : each));
  return std::uint32_t(combined);
}
} // namespace

std::uint64_t InflateLimit(std::uint64_t compressedSize)
{
  // Comparing with the quotient first keeps the multiplication from overflowing. The floor gives
  // small archives room beyond the plain ratio, and the last line caps the sum at MaxArchiveBytes.
  const std::uint64_t byRatio = compressedSize > MaxArchiveBytes / InflateMaxRatio
                                    ? MaxArchiveBytes
                                    : InflateFloorBytes + compressedSize * InflateMaxRatio;
  return std::min(byRatio, MaxArchiveBytes);
}

bool Inflate(const void* data, std::size_t size, std::uint64_t limit, juce::HeapBlock<std::uint8_t>& out,
             std::size_t& outSize, std::string& error, const InflateProgress* progress)
{
  outSize = 0;
  z_stream zs;
  std::memset(&zs, 0, sizeof zs);
  if (inflateInit(&zs) != Z_OK)
  {
    error = "Qvm archive cannot be inflated (out of memory)";
    return false;
  }
  // The stream's Adler-32 trailer is compared below, against a sum taken
  // in parallel, instead of by zlib byte by byte as it inflates.
  const bool checkedHere = inflateValidate(&zs, 0) == Z_OK;
  // Start near a typical ratio and double as needed, never past limit + 1
  // (one byte more than allowed is how going over is noticed).
  std::size_t capacity = std::size_t(std::min<std::uint64_t>(limit + 1, std::uint64_t(size) * 8 + 4096));
  out.malloc(capacity);
  if (out.get() == nullptr)
  {
    inflateEnd(&zs);
    error = outOfMemory;
    return false;
  }
  const auto* in = static_cast<const Bytef*>(data);
  std::size_t inLeft = size;
  bool ok = false;
  for (;;)
  {
    // Input is refilled only once zlib has used up the previous piece; avail_in is 32 bits wide,
    // hence the pieces.
    if (zs.avail_in == 0 && inLeft > 0)
    {
      zs.next_in = const_cast<Bytef*>(in);
      zs.avail_in = uInt(std::min(inLeft, zlibPiece));
      in += zs.avail_in;
      inLeft -= zs.avail_in;
    }
    if (outSize == capacity)
    {
      // Capacity exceeds the limit only at limit + 1, so a full block of that size already holds
      // one byte too many.
      if (capacity > limit)
      {
        error = "Qvm archive inflates past its size limit";
        break;
      }
      capacity = std::size_t(std::min<std::uint64_t>(limit + 1, std::uint64_t(capacity) * 2));
      // Growing may move the block, so a watcher is told to let go of the old address first. The
      // call after the next inflate step hands it the new one.
      if (progress != nullptr)
        (*progress)(nullptr, 0);
      if (!grow(out, capacity))
      {
        error = outOfMemory;
        break;
      }
        }
    zs.next_out = out.get() + outSize;
    // Watched, the body inflates a megabyte a step.
    zs.avail_out = uInt(std::min(capacity - outSize, progress != nullptr ? std::size_t(1) << 20 : zlibPiece));
    const uInt before = zs.avail_out;
    const int r = inflate(&zs, Z_NO_FLUSH);
    outSize += before - zs.avail_out;
    if (progress != nullptr)
      (*progress)(out.get(), outSize);
    if (r == Z_STREAM_END)
    {
      // Points just past the last byte zlib consumed, which is the end of the four-byte trailer.
      // With size 100, avail_in 3 and nothing left over, that is data + 97, and the trailer is
      // bytes 93 to 96.
      const auto* end = static_cast<const std::uint8_t*>(data) + size - zs.avail_in - inLeft;
      // The trailer is stored high byte first. A zlib stream has at least a two-byte header and
      // this trailer, so the test for 6 comes before end[-4] is read.
      if (checkedHere && (zs.total_in < 6 || adlerOf(out.get(), outSize) != (std::uint32_t(end[-4]) << 24 |
                                                                              std::uint32_t(end[-3]) << 16 |
                                                                              std::uint32_t(end[-2]) << 8 |
                                                                              std::uint32_t(end[-1]))))
        error = "Qvm archive body does not inflate (incorrect data check)";
      else if (zs.avail_in != 0 || inLeft != 0)
        error = "Qvm archive has data after its compressed body";
      else if (outSize > limit)
        error = "Qvm archive inflates past its size limit";
      else
        ok = true;
      break;
    }
    if (r == Z_OK)
      continue;
    if (r == Z_BUF_ERROR && zs.avail_out != 0)
    {
      // No progress possible with output room left: the input ran out.
      error = "Qvm archive body is cut short";
      break;
    }
    // The output step was simply full; the next round offers more room, growing the block if it
    // has to.
    if (r == Z_BUF_ERROR)
      continue;
    error = std::string("Qvm archive body does not inflate (") + (zs.msg != nullptr ? zs.msg : "zlib error") + ")";
    break;
  }
  inflateEnd(&zs);
  if (!ok)
  {
    // A watcher may still be reading the bytes on another thread: it lets
    // go of them before they are freed.
    if (progress != nullptr)
      (*progress)(nullptr, 0);
    out.free();
    outSize = 0;
  }
  return ok;
}

//------------------------------------------------------------------------------
// Deflater

struct Deflater::State
{
  z_stream zs;
};

Deflater::Deflater() : state(std::make_unique<State>())
{
  // zlib takes its allocator settings from this struct when it is initialised, and zeroed fields
  // select its defaults.
  std::memset(&state->zs, 0, sizeof state->zs);
  failed = deflateInit(&state->zs, Z_DEFAULT_COMPRESSION) != Z_OK;
  // The buffer never grows past this reservation: write fills it at most to capacity, and clear
  // keeps the memory.
  buffer.reserve(64 * 1024);
}

Deflater::~Deflater()
{
  deflateEnd(&state->zs);
}

bool Deflater::write(const void* data, std::size_t numBytes)
{
  if (failed || finished)
    return false;
  written += numBytes;
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (numBytes > 0)
  {
    const std::size_t room = buffer.capacity() - buffer.size();
    // The shortcut is taken only with an empty buffer, since bytes already waiting there have to
    // reach zlib first. With 10 bytes waiting in a 65536-byte buffer, a write of 100000 copies
    // 65526, compresses the full buffer, and leaves the last 34474 buffered.
    if (numBytes >= room && buffer.empty())
    {
      // A large run goes to zlib directly, without the copy.
      std::size_t n = std::min(numBytes, zlibPiece);
      state->zs.next_in = const_cast<Bytef*>(p);
      state->zs.avail_in = uInt(n);
      if (!deflateBuffer(Z_NO_FLUSH))
        return false;
      p += n;
      numBytes -= n;
      continue;
    }
    const std::size_t n = std::min(numBytes, room);
    buffer.insert(buffer.end(), p, p + n);
    p += n;
    numBytes -= n;
    if (buffer.size() == buffer.capacity())
    {
      state->zs.next_in = buffer.data();
      state->zs.avail_in = uInt(buffer.size());
      if (!deflateBuffer(Z_NO_FLUSH))
        return false;
      buffer.clear();
    }
  }
  return true;
}

// Expects next_in and avail_in to be set by the caller and consumes all of that input, appending
// the output to compressed. Compressed bytes may stay inside zlib until finish.
bool Deflater::deflateBuffer(int flush)
{
  auto& zs = state->zs;
  for (;;)
  {
    // Keeps at least 16 KiB of room for each deflate call. The first call allocates 64 KiB and
    // later ones double it, and setSize preserves the bytes already there.
    if (compressed.getSize() - compressedSize < 16384)
      compressed.setSize(std::max<std::size_t>(compressed.getSize() * 2, 65536), false);
    zs.next_out = static_cast<Bytef*>(compressed.getData()) + compressedSize;
    zs.avail_out = uInt(std::min(compressed.getSize() - compressedSize, zlibPiece));
    const uInt before = zs.avail_out;
    const int r = deflate(&zs, flush);
    compressedSize += before - zs.avail_out;
    // Only this result counts as a failure. Z_BUF_ERROR can turn up harmlessly when the previous
    // call used the last input and filled the output at the same moment.
    if (r == Z_STREAM_ERROR)
    {
      failed = true;
      return false;
    }
    if (flush == Z_FINISH)
    {
      if (r == Z_STREAM_END)
        return true;
      continue;
    }
    // Output room left over shows that zlib has nothing more to hand out for now; input used up
    // alone would not show that.
    if (zs.avail_in == 0 && zs.avail_out != 0)
      return true;
  }
}

bool Deflater::finish()
{
  if (failed || finished)
    return false;
  // Whatever write left in the buffer goes out with the final flush, and an empty buffer still
  // produces a valid end of stream.
  state->zs.next_in = buffer.data();
  state->zs.avail_in = uInt(buffer.size());
  const bool ok = deflateBuffer(Z_FINISH);
  buffer.clear();
  finished = true;
  // The block grew by doubling, so it is cut to the bytes in use; its size is what gets hashed and
  // written.
  compressed.setSize(compressedSize, false);
  return ok;
}

//------------------------------------------------------------------------------
// Reading

bool SplitBody(Body& body, std::string& error)
{
  if (body.size > MaxArchiveBytes) // entries are kept as 32-bit offsets
  {
    error = "Qvm archive is too large";
    return false;
  }
  // The layout is a table length, the table, a root length and the root block, with each table
  // entry carrying its own length. With one-byte lengths, 03 02 AA BB 01 CC gives one entry at
  // offset 2 with 2 bytes and a root block at offset 5 with 1 byte.
  ArchiveCursor c(body.bytes.get(), body.size);
  std::uint64_t tableLength = 0;
  if (!c.ReadVarint(tableLength) || tableLength > c.Remaining())
  {
    error = "Qvm archive is damaged: its object table runs past the body";
    return false;
  }
  ArchiveCursor table(c.pos, std::size_t(tableLength));
  c.pos += tableLength;
  body.entries.clear();
  // Counted first, so the table is allocated once.
  std::size_t count = 0;
  // The counter is a copy, so the table cursor stays at its start. A bad length merely ends the
  // count; the loop below meets it again and reports it.
  for (ArchiveCursor counter = table; !counter.AtEnd(); ++count)
  {
    std::uint64_t n = 0;
    if (!counter.ReadVarint(n) || !counter.Skip(n))
      break;
  }
  body.entries.reserve(count);
  while (!table.AtEnd())
  {
    std::uint64_t n = 0;
    if (!table.ReadVarint(n) || n > table.Remaining())
    {
      error = "Qvm archive is damaged: an object entry runs past the object table";
      return false;
    }
    body.entries.push_back(Body::EntrySpan{std::uint32_t(table.pos - body.bytes.get()), std::uint32_t(n)});
    table.pos += n;
  }
  std::uint64_t rootLength = 0;
  if (!c.ReadVarint(rootLength) || rootLength > c.Remaining())
  {
    error = "Qvm archive is damaged: its root block runs past the body";
    return false;
  }
  // The root block points into body.bytes, and the entries are offsets from its start, so both
  // depend on that block staying as it is.
  body.rootBlock = ArchiveCursor(c.pos, std::size_t(rootLength));
  c.pos += rootLength;
  if (!c.AtEnd())
  {
    error = "Qvm archive is damaged: bytes follow its root block";
    return false;
  }
  return true;
}

bool SplitsIntoFields(ArchiveCursor block)
{
  // The cursor is passed by value, so walking it to the end leaves the caller's cursor where it
  // was.
  while (!block.AtEnd())
  {
    ArchiveReadNode field;
    if (!field.Parse(block, true))
      return false;
  }
  return true;
}

bool CheckStructure(const Body& body, std::string& error)
{
  for (std::size_t i = 0; i < body.NumEntries(); ++i)
    if (!SplitsIntoFields(body.Entry(i)))
    {
      error = "Qvm archive is damaged: a field runs past entry " + std::to_string(i);
      return false;
    }
  if (!SplitsIntoFields(body.rootBlock))
  {
    error = "Qvm archive is damaged: a root field runs past the root block";
    return false;
  }
  ArchiveCursor root = body.rootBlock;
  while (!root.AtEnd())
  {
    ArchiveReadNode field;
    // The result can be ignored because SplitsIntoFields has just parsed this same block to its
    // end.
    field.Parse(root, true);
    if (!field.GetName().empty())
      continue;
    ArchiveCursor c = field.GetCursor();
    std::uint8_t tag = 0;
    // The first unnamed root field decides: it needs tag 5 with at least 4 bytes after it, or tag
    // 7 with at least 8. Anything else ends the search with the missing-root error.
    if (!c.ReadByte(tag) || (tag != 5 && tag != 7) || c.Remaining() < (tag == 5 ? 4u : 8u))
      break;
    std::uint32_t index = 0;
    // The index is stored low byte first: the bytes 02 01 00 00 give 258, which is valid only when
    // the body has at least 259 entries.
    for (int i = 0; i < 4; ++i)
      index |= std::uint32_t(c.pos[i]) << (8 * i);
    if (index >= body.NumEntries())
    {
      error = "Qvm archive is damaged: its root names entry " + std::to_string(index) + " of " +
              std::to_string(body.NumEntries());
      return false;
    }
    return true;
  }
  error = "Qvm archive has no root object";
  return false;
}

namespace
{
constexpr std::size_t ParallelDigestBytes = std::size_t(1) << 20;

bool DigestMatches(const std::uint8_t* data, std::size_t size, const std::uint8_t* digest)
{
  const juce::MD5 md5(data, size);
  const juce::MemoryBlock computed = md5.getRawChecksumData();
  // The length is tested first so that the comparison never reads past a shorter checksum.
  return computed.getSize() == 16 && std::memcmp(computed.getData(), digest, 16) == 0;
}

} // namespace

// What a following check reads: the bytes from its start up to what has
// been published, waiting for more while there is none; nothing once
// abandoned.
class DigestCheck::Following : public juce::InputStream
{
public:
  Following(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}

  void publish(std::size_t written)
  {
    {
      // The store happens under the lock so that it cannot fall between the reader's test and its
      // going to sleep, which would lose the wake-up.
      const std::lock_guard<std::mutex> lock(mutex);
      published.store(std::min(written, size), std::memory_order_release);
    }
    changed.notify_all();
  }
  void abandon()
  {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      abandoned.store(true, std::memory_order_release);
    }
    changed.notify_all();
  }
  bool wasAbandoned() const { return abandoned.load(std::memory_order_acquire); }

  juce::int64 getTotalLength() override { return juce::int64(size); }
  bool isExhausted() override { return position >= size; }
  juce::int64 getPosition() override { return juce::int64(position); }
  bool setPosition(juce::int64) override { return false; }
  int read(void* dest, int wanted) override
  {
    // The acquire pairs with the release in publish: once a count is seen here, the bytes below it
    // are visible too. The lock is taken only when there is nothing new to read.
    std::size_t ready = published.load(std::memory_order_acquire);
    if (ready <= position)
    {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] {
        return abandoned.load(std::memory_order_relaxed) || published.load(std::memory_order_relaxed) > position;
      });
      ready = published.load(std::memory_order_relaxed);
    }
    // Returning 0 ends the digest loop early. That happens after abandoning even if published
    // bytes are still unread.
    if (abandoned.load(std::memory_order_acquire) || ready <= position || wanted <= 0)
      return 0;
    const std::size_t n = std::min(std::size_t(wanted), ready - position);
    std::memcpy(dest, data + position, n);
    position += n;
    return int(n);
  }

private:
  const std::uint8_t* data;
  std::size_t size, position = 0;
  std::atomic<std::size_t> published{0};
  std::atomic<bool> abandoned{false};
  std::mutex mutex;
  std::condition_variable changed;
};

DigestCheck::DigestCheck() = default;

DigestCheck::~DigestCheck()
{
  // A following thread may be asleep waiting for bytes, so it has to be woken before the join.
  // Joining also keeps the thread from using members that are being destroyed.
  Abandon();
  if (thread.joinable())
    thread.join();
}

// Starts hashing bytes that are still being written at data. The digest is copied but the data is
// not, so the block has to stay in place, and Publish has to reach n or Abandon be called before
// the thread can end. A second call is ignored while a check is started.
void DigestCheck::StartFollowing(const std::uint8_t* data, std::size_t n, const std::uint8_t* digest)
{
  if (started)
    return;
  std::memcpy(expected, digest, 16);
  start = data;
  size = n;
  following = std::make_unique<Following>(data, n);
  try
  {
    thread = std::thread([this] {
      const juce::MD5 md5(*following, juce::int64(size));
      const juce::MemoryBlock computed = md5.getRawChecksumData();
      // The result is a plain member, read elsewhere only after this thread has been joined.
      matches = !following->wasAbandoned() && computed.getSize() == 16 &&
                std::memcmp(computed.getData(), expected, 16) == 0;
    });
  }
  catch (const std::system_error&)
  {
    following.reset();
    // With started left false and this set, Covers refuses the check and Read starts an ordinary
    // one instead.
    abandoned = true;
    return;
  }
  started = true;
}

void DigestCheck::Publish(std::size_t written)
{
  if (following != nullptr)
    following->publish(written);
}

void DigestCheck::Abandon()
{
  if (following == nullptr || abandoned)
    return;
  // Has an effect only on a following check; one begun by Start runs to its end. The result is set
  // after the join so the thread cannot overwrite it, and even a check that had already matched
  // then counts as failed.
  abandoned = true;
  following->abandon();
  if (thread.joinable())
    thread.join();
  matches = false;
  answered = true;
}

bool DigestCheck::Covers(const std::uint8_t* data, std::size_t n, const std::uint8_t* digest) const
{
  // The same address is required, not just equal content, so a known check serves only when Read
  // uses the stream's bytes where they lie.
  return started && !abandoned && following != nullptr && data == start && n == size &&
         std::memcmp(digest, expected, 16) == 0;
}

void DigestCheck::Start(const std::uint8_t* data, std::size_t size, const std::uint8_t* digest)
{
  // An earlier thread still reads expected, and assigning to a joinable std::thread ends the
  // program, so it is waited for first.
  if (thread.joinable())
    thread.join();
  std::memcpy(expected, digest, 16);
  started = true;
  answered = false;
  // A large body checks its digest on a second thread while it inflates:
  // the two take about as long, so a large document opens in about half
  // the time.
  if (size >= ParallelDigestBytes)
    try
    {
      thread = std::thread([this, data, size] { matches = DigestMatches(data, size, expected); });
      return;
    }
    catch (const std::system_error&)
    {
    }
  // Reached by small bodies and by large ones whose thread could not be started.
  matches = DigestMatches(data, size, expected);
  answered = true;
}

bool DigestCheck::Matches()
{
  if (!started)
    return false;
  // The first call waits for the thread, and later calls return the stored answer. A following
  // check blocks here until all its bytes are published or it is abandoned.
  if (!answered)
  {
    if (thread.joinable())
      thread.join();
    answered = true;
  }
  return matches;
}

bool Read(juce::InputStream& in, Body& body, std::string& error, DigestCheck* deferred, DigestCheck* known,
          const InflateProgress* progress)
{
  char magic[4] = {0, 0, 0, 0};
  readFully(in, magic, 4);
  if (std::memcmp(magic, magic2, 4) == 0)
    body.version = 2;
  else if (std::memcmp(magic, magic1, 4) == 0)
    body.version = 1;
  else
  {
    error = "not a Qvm archive";
    return false;
  }

  std::uint8_t digest[16] = {};
  readFully(in, digest, 16);

  // The rest of the stream, up to the size ceiling.
  DigestCheck local;
  // The compressed bytes are read into the chosen check's own buffer, so with a deferred check
  // they outlive this call while its thread goes on hashing them.
  DigestCheck* chosen = deferred != nullptr ? deferred : &local;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  if (!readRest(in, chosen->ownedBytes, data, size, error))
    return false;

  // Checked meanwhile; a damaged digest still fails the read before
  // anything inflated is used, with the digest's message. A small body is
  // checked first and not inflated at all when it does not match.
  if (known != nullptr && deferred == nullptr && known->Covers(data, size, digest))
    chosen = known;
  else
    chosen->Start(data, size, digest);
  DigestCheck& check = *chosen;
  const auto mismatch = [&] {
    body.bytes.free();
    body.size = 0;
    std::vector<Body::EntrySpan>().swap(body.entries);
    error = "Qvm archive digest mismatch";
    return false;
  };
  if (size < ParallelDigestBytes && !check.Matches())
    return mismatch();
  // A digest mismatch takes precedence over the inflate error, since damaged bytes are the
  // likelier cause of it. Asking for the digest here waits for the thread.
  if (!Inflate(data, size, InflateLimit(size), body.bytes, body.size, error, progress))
    return check.Matches() ? false : mismatch();
  // With a deferred check this function can succeed before the digest is known, so the caller has
  // to ask deferred->Matches() before relying on the body. Without one, the answer is awaited
  // here, and the compressed bytes can be freed once no thread reads them.
  if (deferred == nullptr)
  {
    if (!check.Matches())
      return mismatch();
    check.ownedBytes.free();
  }
  // The entry table takes more memory per entry than an entry's one byte.
  bool split = false;
  try
  {
    split = SplitBody(body, error);
  }
  catch (const std::bad_alloc&)
  {
    std::vector<Body::EntrySpan>().swap(body.entries);
    error = outOfMemory;
  }
  // Reaches the digest of a deferred check only when splitting failed, so that damage is again
  // reported as a mismatch.
  if (!split && !check.Matches())
    return mismatch();
  return split;
}

//------------------------------------------------------------------------------
// Writing

bool WriteMagic(juce::OutputStream& out)
{
  return out.write(magic2, 4);
}

bool WriteBody(juce::OutputStream& out, ArchiveWriter& body)
{
  // The body is compressed completely before the first byte goes out, so a failure while
  // compressing leaves the stream untouched. The digest covers the compressed bytes, which lets
  // Read check it without inflating.
  Deflater deflater;
  if (!body.WriteBody(deflater) || !deflater.finish())
    return false;
  const juce::MemoryBlock& bytes = deflater.GetCompressed();
  const juce::MemoryBlock digest = juce::MD5(bytes.getData(), bytes.getSize()).getRawChecksumData();
  if (!out.write(digest.getData(), digest.getSize()))
    return false;
  return out.write(bytes.getData(), bytes.getSize());
}
} // namespace graph::qvm
