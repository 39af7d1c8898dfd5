#pragma once
// The media resources attached to a document (audio, images, videos) and
// the manager that owns them in the order they were added. Everything else
// names a resource by its identifier, never by pointer.
//
// They sit below the document: each keeps its document as a pointer alone.
#include "primitives/ResourceId.h"
#include "primitives/String.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace juce
{
class AudioFormatReader;
}

class Archive;
class Document;

class ResourceManager
{
public:
  class Resource
  {
  public:
    // A new random identifier, an empty comment, no data.
    explicit Resource(Document* document) : document(document) {}
    virtual ~Resource() = default;
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    virtual bool importFile(const prim::String& pathOrAddress);
    // Whether the resource can be exported to a file.
    virtual bool check();
    virtual bool exportFile(const juce::File& file);
    virtual juce::String getFileExtension();

    // The web address the data holds: data of 1 to 255 bytes whose text
    // begins with "http://" or "https://"; else an empty address.
    juce::URL getAddress() const;
    // The number of bytes of data (0 without data).
    prim::int64 getDataSize() const;

    Document* getDocument() const { return document; }

    // The stored fields: "Uuid", "Comment", then those of the class.
    virtual void serialize(Archive& archive);

    ResourceId id;
    prim::String comment;
    std::unique_ptr<juce::MemoryBlock> data;
    // Why the last export failed, for the panel that asked.
    juce::String exportError;

  private:
    Document* document;
  };

  explicit ResourceManager(Document* document) : document(document) {}
  // Deletes the resources from the last to the first.
  ~ResourceManager();
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  // Appends the resource and takes it.
  void addResource(Resource* resource);
  // The resource at the index, or none outside 0 to count - 1.
  Resource* getResource(prim::int64 index) const;
  prim::int64 getNumResources() const { return prim::int64(resources.size()); }
  // The first resource with the identifier, or none.
  Resource* findResource(const ResourceId& id) const;
  // Deletes every resource with the identifier; the others keep their order.
  // What names it (attachments, image flows) then names nothing.
  void removeResource(const ResourceId& id);
  // Writes the description of the resource to standard output: "uuid:",
  // "size:", "comment:" and the lines of its kind; "No resource" for none.
  static void printResource(const Resource* resource);
  // The resource of kind T that the path or address names (its name-based
  // identifier): the one held already, or a new one imported and added.
  // None for an empty text, and none after "Error: file is bogus" when the
  // import fails.
  template <class T>
  T* importResource(const prim::String& pathOrAddress);

  Document* getDocument() const { return document; }

  // The field "Resources": the resources in order, each under its class
  // name. Reading replaces the list; while the document writes its upload
  // copy only the image resources are written.
  void serialize(Archive& archive);
  // Set by the document while it writes the copy it uploads.
  void setSavingForUpload(bool on) { savingForUpload = on; }
  bool isSavingForUpload() const { return savingForUpload; }

private:
  Document* document;
  std::vector<Resource*> resources;
  bool savingForUpload = false;
};

// A sound stored as FLAC, with the numbers of the file it came from.
class AudioResource : public ResourceManager::Resource
{
public:
  using Resource::Resource;

  // Reads a WAV, AIFF or FLAC file (a relative path counts from the working
  // folder) and stores it as FLAC of the same rate, depth and channels; on
  // success "audio from " and the file's name are appended to the comment.
  // Fails for anything but 16 or 24 bits (the fields are then set and the
  // data is an empty block), for a file without sound, for a WAV file whose
  // samples come before its format, and for one that ends before the length
  // its header declares; a WAV file's length is taken from the samples it
  // holds.
  bool importFile(const prim::String& path) override;
  // False for a WAV file (RIFF or RF64) or an AIFF file whose chunks other
  // than the samples do not all lie inside it, which the framework's readers
  // must not be given: they allocate what such a chunk claims, read on past
  // the end of a marker list for as many markers as it claims, and the WAV
  // reader loops for ever at the end of a cue-label list that runs past the
  // end. False too for a WAV file whose format claims more than eight
  // channels, which the WAV reader cannot name. True for any other stream.
  // The stream is left at its start.
  static bool chunksLieInside(juce::InputStream& input);
  // False for a reader whose samples the framework's readers cannot step
  // through: more than eight channels (more than a stored sound holds) or
  // none, or a WAV or AIFF depth that is not 8, 16, 24 or 32 bits.
  static bool framesReadable(const juce::AudioFormatReader& reader);
  // True unless the data holds a web address.
  bool check() override;
  // Writes the stored sound as FLAC, whatever the file's name, beside the
  // file and renamed over it: a failed export leaves an existing file as it
  // was.
  bool exportFile(const juce::File& file) override;
  juce::String getFileExtension() override;

  void serialize(Archive& archive) override;

  double sampleRate = 0;
  prim::int64 bitsPerSample = 0;
  prim::int64 numChannels = 0;
  // The file's length in frames divided by its channel count (the stored
  // form's own measure, kept as other copies of the program write it).
  prim::int64 numSamples = 0;
};

// The bytes of a video file, or the text of a web address. Videos are
// played, never exported.
class VideoResource : public ResourceManager::Resource
{
public:
  using Resource::Resource;

  // An address beginning "http://" or "https://" (in these letters) is
  // stored by importAddress; any other text is a file path whose bytes are
  // stored, with "video from " and the file's name appended to the comment.
  bool importFile(const prim::String& text) override;
  // Stores the embed address of a YouTube or Vimeo link, else the address
  // itself, as UTF-8 without a terminator, rewrites the text to it and
  // appends "streaming video from " and it to the comment.
  bool importAddress(prim::String& address);
};

template <class T>
T* ResourceManager::importResource(const prim::String& pathOrAddress)
{
  if (pathOrAddress.juceString().isEmpty())
    return nullptr;
  const ResourceId id = ResourceId::fromName(pathOrAddress.juceString());
  if (auto* held = dynamic_cast<T*>(findResource(id)))
    return held;
  auto resource = std::make_unique<T>(document);
  resource->id = id;
  if (!resource->importFile(pathOrAddress))
  {
    prim::console << "Error: file is bogus\n";
    return nullptr;
  }
  T* imported = resource.get();
  addResource(resource.release());
  return imported;
}
