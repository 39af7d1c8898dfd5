/*
 * Keeps a document's media in an ordered list that owns its entries, and supplies the behaviour a
 * resource has when its kind overrides nothing. Lookup, removal and printing work on that list and
 * on the identifiers in it. A video is filled either with the bytes of a file or with the text of
 * a web address, both in the same data block, and the base class tells the two apart by reading
 * the block's first characters.
 */
#include "assets/Resource.h"

#include "assets/EmbedAddress.h"
#include "assets/ImageResource.h"
#include "primitives/RegularFile.h"

// The base refuses import, so a kind that can be imported must override this; importResource then
// discards the new object.
bool ResourceManager::Resource::importFile(const prim::String&)
{
  return false;
}

bool ResourceManager::Resource::check()
{
  return false;
}

bool ResourceManager::Resource::exportFile(const juce::File&)
{
  return false;
}

juce::String ResourceManager::Resource::getFileExtension()
{
  return {};
}

juce::URL ResourceManager::Resource::getAddress() const
{
  // Large media data is never looked at as text.
  if (data == nullptr || data->getSize() < 1 || data->getSize() > 255)
    return {};
  const juce::String text = prim::TextFromUTF8(data->getData(), prim::count(data->getSize()));
  if (text.startsWith("http://") || text.startsWith("https://"))
    return juce::URL(text);
  return {};
}

ResourceManager::~ResourceManager()
{
  while (!resources.empty())
  {
    delete resources.back();
    resources.pop_back();
  }
}

// The pointer must come from new and be added only once, since the destructor deletes every entry.
void ResourceManager::addResource(Resource* resource)
{
  resources.push_back(resource);
}

ResourceManager::Resource* ResourceManager::getResource(prim::int64 index) const
{
  // The range is tested before the cast, as -1 would become a huge size_t. With three resources, 0
  // to 2 are valid and 3 gives none.
  return index >= 0 && index < getNumResources() ? resources[size_t(index)] : nullptr;
}

ResourceManager::Resource* ResourceManager::findResource(const ResourceId& id) const
{
  for (Resource* resource : resources)
    if (resource->id == id)
      return resource;
  return nullptr;
}

prim::int64 ResourceManager::Resource::getDataSize() const
{
  return data != nullptr ? prim::int64(data->getSize()) : 0;
}

void ResourceManager::removeResource(const ResourceId& id)
{
  std::vector<Resource*> kept, removed;
  for (Resource* resource : resources)
    (resource->id == id ? removed : kept).push_back(resource);
  if (removed.empty())
    return;
  // The list is replaced before anything is deleted, so it never holds a pointer to a deleted
  // resource.
  resources = std::move(kept);
  for (Resource* resource : removed)
    delete resource;
}

void ResourceManager::printResource(const Resource* resource)
{
  if (resource == nullptr)
  {
    prim::console << "No resource\n";
    return;
  }
  prim::console << "uuid:" << resource->id.toString() << "\n";
  prim::console << "size:" << resource->getDataSize() << "\n";
  prim::console << "comment:" << (resource->comment.juceString().isEmpty() ? juce::String("<empty>") : resource->comment.juceString()) << "\n";
  if (auto* image = dynamic_cast<const ImageResource*>(resource))
    prim::console << "width:" << image->size.x << "\nheight:" << image->size.y << "\n";
  else if (auto* audio = dynamic_cast<const AudioResource*>(resource))
  {
    // The precision is set on a local string and applies to the sample rate, the one
    // floating-point number here.
    prim::String line;
    line.precision = 6;
    line << "srate:" << audio->sampleRate << "\ndepth:" << audio->bitsPerSample << "\nchans:" << audio->numChannels
         << "\nsamps:" << audio->numSamples << "\n";
    prim::console << line;
  }
  else if (dynamic_cast<const VideoResource*>(resource) != nullptr)
    prim::console << "bytes:" << resource->getDataSize() << "\n";
}

namespace
{
// Bytes of a video file that are read at all.
const juce::int64 maximumVideoBytes = juce::int64(1) << 30;
}

bool VideoResource::importFile(const prim::String& text)
{
  const juce::String source = text.juceString();
  if (source.startsWith("http://") || source.startsWith("https://"))
  {
    prim::String address = text;
    return importAddress(address);
  }
  // Earlier data is dropped before the file is examined, so a failed import leaves the resource
  // without data.
  data = std::make_unique<juce::MemoryBlock>();
  const juce::File file = source.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile(source);
  // A file of more bytes than a document holds is not read at all.
  // A FIFO or a device would hang the read.
  if (source.isEmpty() || !prim::IsReadableRegularFile(file.getFullPathName().toRawUTF8()) ||
      file.getSize() > maximumVideoBytes || !file.loadFileAsData(*data) ||
      juce::int64(data->getSize()) != file.getSize())
  {
    // A read whose byte count differs from the file's size also ends here, so partial data is not
    // kept.
    data.reset();
    return false;
  }
  comment << "video from " << file.getFileName();
  return true;
}

bool VideoResource::importAddress(prim::String& address)
{
  juce::URL url = getEmbedAddress(address.juceString());
  if (url.isEmpty())
    url = juce::URL(address.juceString());
  // The caller's text is rewritten here, which is why importFile passes a copy of its constant
  // argument.
  address = url.toString(true);
  const juce::String text = address.juceString();
  data = std::make_unique<juce::MemoryBlock>(text.toRawUTF8(), text.getNumBytesAsUTF8());
  comment << "streaming video from " << text;
  return true;
}
