// Resources saved and read back through the archive: identifiers, comments,
// bytes and the audio numbers; the upload copy; stored pictures decoded as
// they are, and pictures whose header declares too many pixels, alone or
// together.
#include "assets/ImageResource.h"
#include "assets/ResourceArchive.h"
#include "tests/graph/ArchiveTestUtil.h"
#include "tests/assets/TestImages.h"

#include <gtest/gtest.h>

namespace
{
using namespace archive_test;

// The result of the load is not looked at, so a fixture that cannot be read comes back as an empty
// block. Tests that depend on the content therefore check the size, or the frame size, before they
// go on.
juce::MemoryBlock fixture(const char* name)
{
  juce::MemoryBlock bytes;
  juce::File(SNV_TEST_DATA_DIR "/../primitives/fixtures/jpeg").getChildFile(name).loadFileAsData(bytes);
  return bytes;
}

// Sets the bytes directly instead of going through importData, so an image resource prepared here
// is saved without having been decoded. Whatever picture the loaded copy shows was decoded by the
// read. The same pointer is returned so that a resource can be built inside the addResource call.
ResourceManager::Resource* withData(ResourceManager::Resource* resource, const juce::MemoryBlock& bytes,
                                    const char* comment)
{
  resource->data = std::make_unique<juce::MemoryBlock>(bytes);
  resource->comment = comment;
  return resource;
}

class ResourceArchiveTest : public testing::Test
{
protected:
  // Keeps JUCE's message manager alive for the length of one test; googletest builds a new fixture
  // object for each.
  juce::ScopedJuceInitialiser_GUI gui;
};

TEST_F(ResourceArchiveTest, AudioImageAndVideoComeBackInOrder)
{
  ResourceManager saved(nullptr);
  auto* audio = new AudioResource(nullptr);
  audio->sampleRate = 44100;
  audio->bitsPerSample = 16;
  audio->numChannels = 2;
  // Needs more than 32 bits (2^32 is 4,294,967,296), so a count narrowed on the way out or back
  // would not compare equal.
  audio->numSamples = 123456789012;
  saved.addResource(withData(audio, juce::MemoryBlock("RIFF....", 8), "tune"));
  auto* image = new ImageResource(nullptr);
  const juce::MemoryBlock png = pngBytes(30, 20);
  ASSERT_TRUE(image->importData(png.getData(), int(png.getSize())));
  image->comment = "picture";
  saved.addResource(image);
  saved.addResource(withData(new VideoResource(nullptr), juce::MemoryBlock("https://example.org/v", 21), "clip"));
  // Has no data block at all, which must come back as a null pointer and not as an empty block.
  auto* empty = new VideoResource(nullptr);
  saved.addResource(empty);

  ResourceManager loaded(nullptr);
  loaded.addResource(new AudioResource(nullptr)); // replaced by the read
  ASSERT_TRUE(Load(Save(saved), loaded));
  // Four and not five: the audio resource added before the read must be gone.
  ASSERT_EQ(loaded.getNumResources(), 4);
  for (int i = 0; i < 4; ++i)
  {
    SCOPED_TRACE(i);
    const auto* a = saved.getResource(i);
    const auto* b = loaded.getResource(i);
    // Compares the dynamic types of the objects, since both pointers have the same static type.
    EXPECT_EQ(typeid(*a), typeid(*b));
    EXPECT_EQ(a->id, b->id);
    EXPECT_EQ(a->comment, b->comment);
    // Fatal, because the comparison of the bytes below dereferences both pointers once the saved
    // one is known to be set.
    ASSERT_EQ(a->data == nullptr, b->data == nullptr);
    if (a->data != nullptr)
    {
      EXPECT_EQ(*a->data, *b->data);
    }
  }
  const auto* audioBack = dynamic_cast<const AudioResource*>(loaded.getResource(0));
  EXPECT_EQ(audioBack->sampleRate, 44100);
  EXPECT_EQ(audioBack->bitsPerSample, 16);
  EXPECT_EQ(audioBack->numChannels, 2);
  EXPECT_EQ(audioBack->numSamples, 123456789012);
  const auto* imageBack = dynamic_cast<const ImageResource*>(loaded.getResource(1));
  EXPECT_EQ(imageBack->size.x, 30);
  EXPECT_EQ(imageBack->size.y, 20);
  EXPECT_EQ(imageBack->image.getWidth(), 30);
  // The read fills the copy kept for PDF output from the stored bytes, so it equals what the
  // saving side held.
  EXPECT_EQ(imageBack->pdfImage.bytes, *image->data);
}

TEST_F(ResourceArchiveTest, TheUploadCopyHoldsOnlyTheImages)
{
  ResourceManager saved(nullptr);
  saved.addResource(withData(new AudioResource(nullptr), juce::MemoryBlock("a", 1), "a"));
  // The image stands between the two others, so a filter that kept just the first or the last
  // resource would be noticed. Index 1 on the saving side becomes index 0 after the read.
  saved.addResource(withData(new ImageResource(nullptr), fixture("baseline.jpg"), "i"));
  saved.addResource(withData(new VideoResource(nullptr), juce::MemoryBlock("v", 1), "v"));
  saved.setSavingForUpload(true);
  ResourceManager loaded(nullptr);
  ASSERT_TRUE(Load(Save(saved), loaded));
  ASSERT_EQ(loaded.getNumResources(), 1);
  EXPECT_EQ(loaded.getResource(0)->id, saved.getResource(1)->id);
}

TEST_F(ResourceArchiveTest, StoredPicturesAreDecodedAsTheyAreOrNotAtAll)
{
  // A baseline JPEG whose frame header is made to declare 65,000 by 65,000.
  juce::MemoryBlock huge = fixture("baseline.jpg");
  auto* b = static_cast<std::uint8_t*>(huge.getData());
  // Writing the bound as i + 8 keeps the last byte patched below inside the block and cannot wrap
  // around for a block shorter than eight bytes, as size - 8 would.
  for (std::size_t i = 0; i + 8 < huge.getSize(); ++i)
    if (b[i] == 0xFF && b[i + 1] == 0xC0)
    {
      // After the two marker bytes come two of length and one of precision, so the height lies at
      // i + 5 and the width at i + 7, high byte first. 0xFDE8 is 253 * 256 + 232 = 65,000.
      b[i + 5] = b[i + 7] = 0xFD;
      b[i + 6] = b[i + 8] = 0xE8;
      break;
    }
  struct Case
  {
    const char* what;
    juce::MemoryBlock bytes;
    bool decodes;
  };
  const Case cases[] = {{"baseline", fixture("baseline.jpg"), true},
                        {"progressive", fixture("progressive.jpg"), true},
                        {"restart markers", fixture("restart.jpg"), true},
                        {"EXIF and ICC", fixture("exif-icc.jpg"), true},
                        {"65,000 x 65,000 declared", huge, false},
                        {"not a picture", juce::MemoryBlock("not a jpeg", 10), false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Stops on a missing fixture, which would otherwise be tested as a picture without bytes.
    ASSERT_GT(c.bytes.getSize(), 0u);
    ResourceManager saved(nullptr);
    saved.addResource(withData(new ImageResource(nullptr), c.bytes, ""));
    ResourceManager loaded(nullptr);
    // The load succeeds even for bytes that cannot be decoded; one bad picture must not cost the
    // user the document.
    ASSERT_TRUE(Load(Save(saved), loaded));
    const auto* image = dynamic_cast<const ImageResource*>(loaded.getResource(0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(*image->data, c.bytes); // never encoded again
    EXPECT_EQ(image->pdfImage.bytes, c.bytes);
    EXPECT_EQ(image->image.isValid(), c.decodes);
    const prim::planar::IntVector declared = lumo::painters::JPEGImage::FrameSize(c.bytes.getData(), c.bytes.getSize());
    // A picture that was not decoded reports no size, even when its header declares one.
    EXPECT_EQ(image->size.x, c.decodes ? declared.x : 0);
    EXPECT_EQ(image->size.y, c.decodes ? declared.y : 0);
  }
}

TEST_F(ResourceArchiveTest, ThePicturesOfOneReadShareOneBoundAndEachReadStartsAfresh)
{
  // Each picture is small, but a crafted document holds as many as it likes.
  const juce::MemoryBlock jpeg = fixture("baseline.jpg");
  const prim::planar::IntVector side = lumo::painters::JPEGImage::FrameSize(jpeg.getData(), jpeg.getSize());
  ASSERT_GT(side.x, 0);
  // Both sides are widened before the multiplication so that the product is not computed in int.
  const std::uint64_t pixels = std::uint64_t(side.x) * std::uint64_t(side.y);
  ResourceManager saved(nullptr);
  for (int i = 0; i < 3; ++i)
    saved.addResource(withData(new ImageResource(nullptr), jpeg, ""));
  const Bytes file = Save(saved);

  struct Case
  {
    const char* what;
    std::uint64_t bound; // 0: none but the read's own
    bool decodes[3];
  };
  // With a picture of 100 by 80, 8,000 pixels, the first bound is 20,000: two pictures leave
  // 4,000, too few for the third. The second bound is 7,999, one pixel short of even a single
  // picture.
  const Case cases[] = {{"room for two", 2 * pixels + pixels / 2, {true, true, false}},
                        {"room for none", pixels - 1, {false, false, false}},
                        {"the read's own bound", 0, {true, true, true}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Load is not handed this object; the bound applies because the object is alive while the read
    // runs. It ends with the case, so the next case starts without it.
    const std::unique_ptr<StoredPictureBudget> outer =
        c.bound != 0 ? std::make_unique<StoredPictureBudget>(c.bound) : nullptr;
    // Twice: a second read of the same document decodes what the first did.
    for (int read = 0; read < (outer == nullptr ? 2 : 1); ++read)
    {
      ResourceManager loaded(nullptr);
      ASSERT_TRUE(Load(file, loaded));
      ASSERT_EQ(loaded.getNumResources(), 3);
      for (int i = 0; i < 3; ++i)
      {
        SCOPED_TRACE(i);
        const auto* image = dynamic_cast<const ImageResource*>(loaded.getResource(i));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->image.isValid(), c.decodes[i]);
        EXPECT_EQ(image->size.x, c.decodes[i] ? side.x : 0);
        EXPECT_EQ(*image->data, jpeg); // kept, and saved again, either way
      }
    }
  }
}

TEST_F(ResourceArchiveTest, AStoredPictureWithoutBytesReadsAsNoPicture)
{
  // A damaged file can store an image whose data is present but empty.
  ResourceManager saved(nullptr);
  // The block exists but has size 0, unlike a resource whose data pointer is null.
  saved.addResource(withData(new ImageResource(nullptr), juce::MemoryBlock(), ""));
  ResourceManager loaded(nullptr);
  ASSERT_TRUE(Load(Save(saved), loaded));
  const auto* image = dynamic_cast<const ImageResource*>(loaded.getResource(0));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pdfImage.bytes.getSize(), 0u);
  EXPECT_FALSE(image->image.isValid());
  EXPECT_EQ(image->size.x, 0);
}

TEST_F(ResourceArchiveTest, IdentifiersOfAnyOtherLengthFailTheLoad)
{
  // The manager (entry 0) lists one video (wrapper 1, object 2) whose
  // identifier node holds 15 bytes.
  const Bytes video = Field("Uuid", Bytes(15, 'x')) + Field("Comment", "c");
  const Bytes file =
      Qvm(Body({Field("Resources", Bytes(1, '\0') + Element(Ref(1))), Field("", "VideoResource") + Field("", Ref(2)),
                video},
               Root()));
  ResourceManager loaded(nullptr);
  std::string error;
  EXPECT_FALSE(Load(file, loaded, &error));
  // The text is checked too, so that a file rejected for some other reason, such as a slip in the
  // hand-built body, does not pass for this case.
  EXPECT_NE(error.find("identifier"), std::string::npos);
}
} // namespace
