#include "assets/ResourceArchive.h"

#include "assets/ImageResource.h"
#include "primitives/List.h"

namespace
{
// The largest side of a stored picture that is decoded; the importer stores
// at most 1000 pixels a side, and a few bytes of header can declare billions.
const prim::int64 maximumStoredSide = 4096;

thread_local StoredPictureBudget* countingBudget = nullptr;

template <class C>
ResourceManager::Resource* makeResource(const ArchiveConstruction& construction)
{
  return new C(static_cast<Document*>(construction.context));
}
} // namespace

StoredPictureBudget::StoredPictureBudget(std::uint64_t pixels) : left(pixels), counts(countingBudget == nullptr)
{
  if (counts)
    countingBudget = this;
}

StoredPictureBudget::~StoredPictureBudget()
{
  if (counts)
    countingBudget = nullptr;
}

bool StoredPictureBudget::take(std::uint64_t pixels)
{
  StoredPictureBudget* budget = countingBudget;
  if (budget == nullptr)
    return true;
  if (pixels > budget->left)
    return false;
  budget->left -= pixels;
  return true;
}

void OwnedBlockRecord::serialize(Archive& archive)
{
  if (archive.IsWriting())
  {
    const std::uint8_t flag = block != nullptr ? 1 : 0;
    archive.AppendField("").Append(&flag, 1);
    if (block != nullptr)
      archive.AppendField("").Append(block->getData(), block->getSize());
    return;
  }
  if (!archive.IsReading())
    return;
  const ArchiveReadNode flag = archive.TakeChild("");
  if (!flag.IsValid())
    return;
  if (flag.IsEmpty() || flag.GetStart()[0] == 0)
  {
    block.reset();
    return;
  }
  const ArchiveReadNode bytes = archive.TakeChild("");
  auto result = std::make_unique<juce::MemoryBlock>();
  if (bytes.IsValid() && !bytes.IsEmpty())
    result->replaceAll(bytes.GetStart(), std::size_t(bytes.GetLength()));
  block = std::move(result);
}

const ArchiveRegistry<ResourceManager::Resource>& ArchivePolymorphic<ResourceManager::Resource>::Registry()
{
  static const ArchiveRegistry<ResourceManager::Resource> registry = [] {
    ArchiveRegistry<ResourceManager::Resource> r;
    r.Install<AudioResource>("AudioResource", &makeResource<AudioResource>);
    r.Install<ImageResource>("ImageResource", &makeResource<ImageResource>);
    r.Install<VideoResource>("VideoResource", &makeResource<VideoResource>);
    return r;
  }();
  return registry;
}

void ResourceManager::Resource::serialize(Archive& archive)
{
  archive.Field("Uuid", id);
  archive.Field("Comment", comment);
  OwnedBlockRecord record{data};
  archive.Field("Data", record);
}

void AudioResource::serialize(Archive& archive)
{
  archive.Field("Uuid", id);
  archive.Field("Comment", comment);
  archive.Field("SampleRate", sampleRate);
  archive.Field("BitsPerSample", bitsPerSample);
  archive.Field("NumChannels", numChannels);
  archive.Field("NumSamples", numSamples);
  OwnedBlockRecord record{data};
  archive.Field("Data", record);
}

void ImageResource::serialize(Archive& archive)
{
  Resource::serialize(archive);
  if (!archive.IsReading() || data == nullptr)
    return;
  // The stored JPEG bytes are shown as they are, never encoded again; bytes
  // that do not decode, or declare a picture too large, leave an invalid
  // picture of size 0 by 0.
  image = juce::Image();
  size = prim::planar::IntVector(0, 0);
  const prim::planar::IntVector declared = lumo::painters::JPEGImage::FrameSize(data->getData(), data->getSize());
  const std::uint64_t pixels =
      declared.x > 0 && declared.y > 0 ? std::uint64_t(declared.x) * std::uint64_t(declared.y) : 0;
  if (declared.x > 0 && declared.y > 0 && declared.x <= maximumStoredSide && declared.y <= maximumStoredSide &&
      StoredPictureBudget::take(pixels))
  {
    // The decoder's own reading of the header may not exceed what was
    // counted.
    const juce::Image picture = decodeJpeg(data->getData(), data->getSize(), pixels);
    if (picture.isValid())
    {
      image = picture;
      size = prim::planar::IntVector(picture.getWidth(), picture.getHeight());
    }
  }
  updatePdfImage();
}

void ImageResource::updatePdfImage()
{
  // The framework's copy of an empty block hands memcpy a null pointer, so
  // a stored picture without bytes (a damaged file's) is not copied.
  if (data != nullptr && data->getSize() > 0)
    pdfImage.bytes = *data;
  else
    pdfImage.bytes.reset();
}

void ResourceManager::serialize(Archive& archive)
{
  if (archive.IsWriting())
  {
    prim::List<Resource*> written;
    for (Resource* resource : resources)
      if (!savingForUpload || dynamic_cast<ImageResource*>(resource) != nullptr)
        written.append(resource);
    archive.Field("Resources", written);
    return;
  }
  if (!archive.IsReading())
    return;
  const ArchiveReadNode node = archive.TakeChild("Resources");
  if (!node.IsValid())
    return;
  const StoredPictureBudget budget;
  while (!resources.empty())
  {
    delete resources.back();
    resources.pop_back();
  }
  prim::List<Resource*> read;
  archive.ReadContainerNode(node, read, true);
  // The list owns what was claimed for it, even when the load fails later.
  for (prim::count i = 0; i < read.size(); ++i)
    if (read[i] != nullptr)
      resources.push_back(read[i]);
}
