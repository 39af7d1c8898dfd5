#include "assets/Resource.h"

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

void ResourceManager::addResource(Resource* resource)
{
  resources.push_back(resource);
}

ResourceManager::Resource* ResourceManager::getResource(prim::int64 index) const
{
  return index >= 0 && index < getNumResources() ? resources[size_t(index)] : nullptr;
}

ResourceManager::Resource* ResourceManager::findResource(const ResourceId& id) const
{
  for (Resource* resource : resources)
    if (resource->id == id)
      return resource;
  return nullptr;
}
