// The Qvm container: the bytes of a file, the digest, both versions, and the
// zlib stream read with zlib directly under a size cap.
#include "ArchiveTestUtil.h"

#include <gtest/gtest.h>

using namespace archive_test;

namespace
{
struct OneField
{
  bool empty = false;
  int a = 1;
  void serialize(Archive& archive)
  {
    if (!empty)
      archive.Field("a", a);
  }
};

// An output stream that accepts the first `limit` bytes and refuses the rest.
struct Limited : juce::OutputStream
{
  explicit Limited(std::size_t limit) : limit(limit) {}
  void flush() override {}
  bool setPosition(juce::int64) override { return false; }
  juce::int64 getPosition() override { return juce::int64(bytes.size()); }
  bool write(const void* data, size_t n) override
  {
    if (bytes.size() + n > limit)
      return false;
    bytes.append(static_cast<const char*>(data), n);
    return true;
  }
  std::size_t limit;
  Bytes bytes;
};

bool loads(const Bytes& file, std::string* error = nullptr)
{
  OneField target;
  return Load(file, target, error);
}
} // namespace

TEST(QvmContainer, WritesTheDocumentedBytes)
{
  OneField root;
  const Bytes file = Save(root);
  ASSERT_GT(file.size(), 22u);
  EXPECT_EQ(file.substr(0, 4), "Qvm2");
  EXPECT_EQ(Hex(file.substr(20, 2)), "78 9C"); // zlib, default level and window
  const juce::MemoryBlock digest = juce::MD5(file.data() + 20, file.size() - 20).getRawChecksumData();
  EXPECT_EQ(Bytes(static_cast<const char*>(digest.getData()), 16), file.substr(4, 16));
  EXPECT_EQ(Hex(Inflated(file)), "09 08 61 00 05 04 01 00 00 00 07 00 05 05 00 00 00 00");

  OneField empty;
  empty.empty = true;
  EXPECT_EQ(Hex(Inflated(Save(empty))), "01 00 07 00 05 05 00 00 00 00");
}

TEST(QvmContainer, ReadsBothVersionsAndAnyValidZlibStream)
{
  const Bytes body = Body({Field("a", I32(7))}, Root());
  for (char version : {'1', '2'})
    for (int level : {0, 1, 9})
    {
      OneField target;
      ASSERT_TRUE(Load(ContainerOf(Deflate(body, level), version), target)) << version << level;
      EXPECT_EQ(target.a, 7);
    }
}

TEST(QvmContainer, RejectsWrongMagicAndDigest)
{
  OneField root;
  const Bytes file = Save(root);
  std::string error;

  for (char version : {'0', '3', 'q', '\0'})
  {
    Bytes changed = file;
    changed[3] = version;
    EXPECT_FALSE(loads(changed, &error));
    EXPECT_EQ(error, "not a Qvm archive");
  }
  for (std::size_t i = 20; i < file.size(); ++i)
  {
    Bytes changed = file;
    changed[i] = char(changed[i] ^ 0x10);
    EXPECT_FALSE(loads(changed, &error)) << i;
    EXPECT_EQ(error, "Qvm archive digest mismatch");
  }
  for (std::size_t n : {0, 3, 4, 19, 20, 21})
  {
    EXPECT_FALSE(loads(file.substr(0, n), &error)) << n;
    EXPECT_EQ(error, n < 4 ? "not a Qvm archive" : "Qvm archive digest mismatch");
  }
}

TEST(QvmContainer, TheStreamMustInflateCleanlyToItsEnd)
{
  const Bytes compressed = Deflate(Body({Field("a", I32(7))}, Root()));
  const struct
  {
    Bytes compressed;
    const char* error;
  } cases[] = {
      {compressed + "x", "Qvm archive has data after its compressed body"},
      {compressed + compressed, "Qvm archive has data after its compressed body"},
      {compressed.substr(0, compressed.size() - 1), "Qvm archive body is cut short"},
      {compressed.substr(0, 5), "Qvm archive body is cut short"},
      {"", "Qvm archive body is cut short"},
      {"\x78\x9C\xFF\xFF\xFF", "Qvm archive body does not inflate (invalid block type)"},
      {"\x78\x9D" + compressed.substr(2), "Qvm archive body does not inflate (incorrect header check)"},
  };
  for (const auto& c : cases)
  {
    std::string error;
    EXPECT_FALSE(loads(ContainerOf(c.compressed), &error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
  // A wrong Adler-32 trailer is damage too, though the digest matches:
  // in a small body and in one large enough to be summed in pieces.
  Bytes large(std::size_t(21) << 20, '\0');
  for (std::size_t i = 0; i < large.size(); ++i)
    large[i] = char(i * 2654435761u >> 13);
  const Bytes largeCompressed = Deflate(Body({Field("a", I32(7)) + Field("b", large)}, Root()), 0);
  EXPECT_TRUE(loads(ContainerOf(largeCompressed)));
  for (const Bytes& good : {compressed, largeCompressed})
    for (std::size_t at : {std::size_t(1), std::size_t(4)})
    {
      Bytes badSum = good;
      badSum[badSum.size() - at] = char(badSum[badSum.size() - at] ^ 1);
      std::string error;
      EXPECT_FALSE(loads(ContainerOf(badSum), &error)) << good.size() << " " << at;
      EXPECT_EQ(error, "Qvm archive body does not inflate (incorrect data check)");
    }
}

TEST(QvmContainer, InflationStopsAtItsLimit)
{
  const Bytes data(1000, 'z');
  const Bytes compressed = Deflate(data);
  juce::HeapBlock<std::uint8_t> out;
  std::size_t size = 0;
  std::string error;
  EXPECT_TRUE(graph::qvm::Inflate(compressed.data(), compressed.size(), 1000, out, size, error));
  EXPECT_EQ(size, 1000u);
  EXPECT_FALSE(graph::qvm::Inflate(compressed.data(), compressed.size(), 999, out, size, error));
  EXPECT_EQ(error, "Qvm archive inflates past its size limit");

  // The limit grows with the compressed size, from a floor, up to a ceiling.
  EXPECT_EQ(graph::qvm::InflateLimit(0), graph::qvm::InflateFloorBytes);
  EXPECT_EQ(graph::qvm::InflateLimit(1000), graph::qvm::InflateFloorBytes + 1000 * graph::qvm::InflateMaxRatio);
  EXPECT_EQ(graph::qvm::InflateLimit(std::uint64_t(1) << 40), graph::qvm::MaxArchiveBytes);
}

TEST(QvmContainer, AGigabyteOfZerosIsRefusedWithBoundedMemory)
{
  // One mebibyte of zeros deflated with a full flush ends on a byte boundary
  // with no history, so the same piece repeated 1024 times, a final empty
  // block and the Adler-32 of 2^30 zeros make a valid stream of 1 GiB.
  const Bytes zeros(1 << 20, '\0');
  z_stream zs{};
  ASSERT_EQ(deflateInit(&zs, 9), Z_OK);
  auto run = [&](const Bytes& in, int flush) {
    Bytes out(2 << 20, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = uInt(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zs.avail_out = uInt(out.size());
    deflate(&zs, flush);
    out.resize(out.size() - zs.avail_out);
    return out;
  };
  const Bytes first = run(zeros, Z_FULL_FLUSH);
  const Bytes piece = run(zeros, Z_FULL_FLUSH);
  const Bytes last = run("", Z_FINISH);
  deflateEnd(&zs);
  ASSERT_EQ(first.substr(2), piece);
  Bytes stream = first;
  for (int i = 1; i < 1024; ++i)
    stream += piece;
  const std::uint32_t adler = (std::uint32_t((std::uint64_t(1) << 30) % 65521) << 16) | 1;
  stream += last.substr(0, last.size() - 4);
  for (int shift = 24; shift >= 0; shift -= 8)
    stream += char(adler >> shift);
  ASSERT_LT(stream.size(), std::size_t(2) << 20);

  std::string error;
  EXPECT_FALSE(loads(ContainerOf(stream), &error));
  EXPECT_EQ(error, "Qvm archive inflates past its size limit");
}

TEST(QvmContainer, LoadReadsTheStreamOnceAndKeepsItsResult)
{
  OneField root;
  const Bytes file = Save(root);
  juce::MemoryInputStream in(file.data(), file.size(), false);
  Archive archive(in);
  EXPECT_TRUE(archive.Load());
  EXPECT_EQ(in.getPosition(), juce::int64(file.size()));
  in.setPosition(0);
  EXPECT_TRUE(archive.Load());
  EXPECT_EQ(in.getPosition(), 0);
  EXPECT_EQ(archive.GetVersion(), 2);

  const Bytes bad = "Qvm9" + file.substr(4);
  juce::MemoryInputStream badIn(bad.data(), bad.size(), false);
  Archive failing(badIn);
  EXPECT_FALSE(failing.Load());
  badIn.setPosition(0);
  EXPECT_FALSE(failing.Load());
  EXPECT_EQ(badIn.getPosition(), 0);
}

namespace
{
// A stream that does not know its length and hands out a few bytes a read.
struct Trickle : juce::InputStream
{
  explicit Trickle(const Bytes& bytes) : bytes(bytes) {}
  juce::int64 getTotalLength() override { return -1; }
  bool isExhausted() override { return at == bytes.size(); }
  int read(void* dest, int n) override
  {
    const std::size_t k = std::min<std::size_t>({std::size_t(n), 7, bytes.size() - at});
    std::memcpy(dest, bytes.data() + at, k);
    at += k;
    return int(k);
  }
  juce::int64 getPosition() override { return juce::int64(at); }
  bool setPosition(juce::int64) override { return false; }
  const Bytes& bytes;
  std::size_t at = 0;
};

struct Blob
{
  juce::MemoryBlock data;
  void serialize(Archive& archive) { archive.Field("data", data); }
};
} // namespace

// A stream over memory is read where its bytes lie, from its position; any
// other stream is read whole first. Both give the same archive, and the
// stream is left at its end either way.
TEST(QvmContainer, LoadsFromItsStreamsPositionWhateverTheStream)
{
  Blob blob;
  juce::Random random(7);
  blob.data.setSize(20000); // random bytes do not compress: more than one read buffer
  for (int i = 0; i < 20000; ++i)
    static_cast<char*>(blob.data.getData())[i] = char(random.nextInt(256));
  const Bytes file = Save(blob);
  ASSERT_GT(file.size(), 20000u);

  Trickle trickle(file);
  Blob fromTrickle;
  EXPECT_TRUE(Archive(trickle).Load(fromTrickle));
  EXPECT_EQ(fromTrickle.data, blob.data);
  EXPECT_TRUE(trickle.isExhausted());

  const Bytes prefixed = "header" + file;
  juce::MemoryInputStream memory(prefixed.data(), prefixed.size(), false);
  memory.setPosition(6);
  Blob fromMemory;
  EXPECT_TRUE(Archive(memory).Load(fromMemory));
  EXPECT_EQ(fromMemory.data, blob.data);
  EXPECT_EQ(memory.getPosition(), juce::int64(prefixed.size()));

  // A digest over different bytes fails from either kind of stream.
  Bytes damaged = file;
  damaged.back() = char(damaged.back() ^ 1);
  Trickle damagedTrickle(damaged);
  juce::MemoryInputStream damagedMemory(damaged.data(), damaged.size(), false);
  Blob ignored;
  std::string errors[2];
  for (int k = 0; k < 2; ++k)
  {
    Archive archive(k == 0 ? static_cast<juce::InputStream&>(damagedTrickle) : damagedMemory);
    EXPECT_FALSE(archive.Load(ignored));
    errors[k] = archive.GetError();
  }
  EXPECT_EQ(errors[0], "Qvm archive digest mismatch");
  EXPECT_EQ(errors[1], "Qvm archive digest mismatch");
}

TEST(QvmContainer, AFailedSaveWritesNothingAfterTheFailure)
{
  OneField root;
  const Bytes full = Save(root);
  for (std::size_t limit : {std::size_t(0), std::size_t(4), std::size_t(19), full.size() - 1})
  {
    Limited out(limit);
    Archive archive(out);
    EXPECT_FALSE(archive.Save(root)) << limit;
    // The magic, then the digest only when it could be written whole.
    EXPECT_EQ(out.bytes, full.substr(0, limit < 4 ? 0 : limit < 20 ? 4 : 20)) << limit;
  }
  // A writer archive saves once.
  juce::MemoryOutputStream out;
  Archive archive(out);
  EXPECT_TRUE(archive.Save(root));
  EXPECT_FALSE(archive.Save(root));
}

TEST(QvmContainer, SaveFileReplacesTheFileOnlyOnSuccess)
{
  const juce::File dir = juce::File::createTempFile("qvm-save");
  ASSERT_TRUE(dir.createDirectory());
  const juce::File target = dir.getChildFile("score.mgf");
  OneField root;
  root.a = 5;
  ASSERT_TRUE(Archive::SaveFile(target, root));
  OneField back;
  juce::MemoryBlock bytes;
  ASSERT_TRUE(target.loadFileAsData(bytes));
  ASSERT_TRUE(Load(Bytes(static_cast<const char*>(bytes.getData()), bytes.getSize()), back));
  EXPECT_EQ(back.a, 5);

  // A root nested too deeply to be written fails before the file is touched.
  struct Deep
  {
    std::unique_ptr<Deep> next;
    int level = 0;
    void serialize(Archive& archive)
    {
      if (level < Archive::MaxDepth + 5)
      {
        if (!next)
          next = std::make_unique<Deep>(), next->level = level + 1;
        archive.Field("next", *next);
      }
    }
  } deep;
  EXPECT_FALSE(Archive::SaveFile(target, deep));
  juce::MemoryBlock after;
  ASSERT_TRUE(target.loadFileAsData(after));
  EXPECT_EQ(after, bytes);
  EXPECT_EQ(dir.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);

  // A folder that does not exist cannot be written to, and the error is a
  // whole line, so the next message does not run on from it.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(Archive::SaveFile(dir.getChildFile("missing/score.mgf"), root));
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("Error: could not write "), std::string::npos) << said;
  EXPECT_EQ(said.back(), '\n') << said;
  dir.deleteRecursively();
}

TEST(QvmContainer, CheckStructureWantsARootThatNamesAnEntry)
{
  const struct
  {
    Bytes body;
    const char* error;
  } cases[] = {
      {Body({""}, Root()), ""},
      {Body({""}, ""), "Qvm archive has no root object"},
      {Body({""}, Field("x", Ref(0))), "Qvm archive has no root object"},
      {Body({""}, Root(1)), "Qvm archive is damaged: its root names entry 1 of 1"},
      {Body({"a"}, Root()), "Qvm archive is damaged: a field runs past entry 0"},
  };
  for (const auto& c : cases)
  {
    graph::qvm::Body body;
    std::string error;
    body.bytes.malloc(c.body.size() + 1);
    std::memcpy(body.bytes.get(), c.body.data(), c.body.size());
    body.size = c.body.size();
    ASSERT_TRUE(graph::qvm::SplitBody(body, error)) << error;
    EXPECT_EQ(graph::qvm::CheckStructure(body, error), *c.error == 0);
    if (*c.error != 0)
    {
      EXPECT_EQ(error, c.error);
    }
  }
}

namespace
{
struct BlobField
{
  juce::MemoryBlock blob;
  void serialize(Archive& archive) { archive.Field("blob", blob); }
};

// A container around a record of random bytes, small or large enough (over
// a megabyte compressed) for its digest to be computed on a thread.
Bytes blobContainer(std::size_t size)
{
  BlobField root;
  root.blob.setSize(size);
  juce::Random random(size);
  random.fillBitsRandomly(root.blob.getData(), size);
  return Save(root);
}

// A deferred read: the record as it was read, whether the digest matched,
// the archive's error and what was printed.
struct DeferredRead
{
  bool read = false, matches = false;
  std::string error, printed;
};

DeferredRead readDeferred(const Bytes& file, Archive* enclosing = nullptr, bool capture = true)
{
  DeferredRead result;
  if (capture)
    testing::internal::CaptureStdout();
  {
    juce::MemoryInputStream in(file.data(), file.size(), false);
    Archive archive(in);
    archive.DeferDigest();
    archive.ReadInside(enclosing);
    BlobField target;
    result.read = archive.Load(target);
    result.matches = archive.CheckDigest();
    result.error = archive.GetError();
  }
  if (capture)
    result.printed = testing::internal::GetCapturedStdout();
  return result;
}
} // namespace

TEST(QvmContainer, ADeferredDigestIsCheckedBeforeAnythingIsTrusted)
{
  for (std::size_t size : {std::size_t(1000), std::size_t(3) << 20})
  {
    SCOPED_TRACE(size);
    const Bytes good = blobContainer(size);
    DeferredRead r = readDeferred(good);
    EXPECT_TRUE(r.read && r.matches) << r.error;
    EXPECT_EQ(r.printed, "");

    // A wrong digest over a body that inflates and reads: the read may come
    // first, the check says no, once.
    Bytes badDigest = good;
    badDigest[9] = char(badDigest[9] ^ 1);
    r = readDeferred(badDigest);
    EXPECT_FALSE(r.matches);
    EXPECT_EQ(r.error, "Qvm archive digest mismatch");
    EXPECT_EQ(r.printed.find("Error: "), r.printed.rfind("Error: ")) << r.printed;

    // A damaged stream or structure under a wrong digest is reported as the
    // digest, as when the digest is checked first.
    Bytes damaged = good;
    damaged[21] = char(damaged[21] ^ 0x40);
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x40);
    r = readDeferred(damaged);
    EXPECT_FALSE(r.read || r.matches);
    EXPECT_EQ(r.error, "Qvm archive digest mismatch");
    Bytes broken = Qvm(Body({Field("blob", Inflated(good))}, Root(5)));
    r = readDeferred(broken);
    EXPECT_FALSE(r.read);
    EXPECT_NE(r.error, "Qvm archive digest mismatch");
    broken[9] = char(broken[9] ^ 1);
    r = readDeferred(broken);
    EXPECT_FALSE(r.read || r.matches);
    EXPECT_EQ(r.error, "Qvm archive digest mismatch");

    // A container read out of one whose digest is wrong fails with that
    // archive's report, however the inner bytes look.
    juce::MemoryInputStream in(badDigest.data(), badDigest.size(), false);
    Archive outer(in);
    outer.DeferDigest();
    BlobField record;
    testing::internal::CaptureStdout();
    outer.Load(record);
    r = readDeferred("not a container at all", &outer, false);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(r.read);
    EXPECT_EQ(r.error, "Qvm archive digest mismatch");
    EXPECT_EQ(printed.find("not a Qvm archive"), std::string::npos) << printed;
    EXPECT_FALSE(outer.CheckDigest());
  }
}
