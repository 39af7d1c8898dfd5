// snvtool media's resource commands: imports audio, video and images into a
// document's resources the way the import dialog does, exports a resource to
// a file, and prints the embed addresses of video links.
#include "devtools/snvtool/MediaResources.h"

#include "assessment/NotationServices.h"
#include "assets/EmbedAddress.h"
#include "assets/ImageResource.h"
#include "assets/Resource.h"
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "devtools/snvtool/DocText.h"
#include "document/Document.h"
#include "media/MediaPanels.h"
#include "primitives/String.h"
#include "primitives/TemporaryFolder.h"
#include "services/Globals.h"
#include "tests/support/document/HeadlessWindow.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_cryptography/juce_cryptography.h>

#include <functional>

namespace
{
// Returns 2 so that a command can end with "return usage()"; a failure after the arguments are
// accepted gives 1 instead.
int usage()
{
  prim::console << "Error: usage: snvtool media import DOC.snv audio|video|image TEXT... [--out DOC2.snv] | export "
                   "DOC.snv INDEX FILE | list DOC.snv | embed [--youtube|--vimeo] TEXT... | make-audio wav|aiff|flac "
                   "OUT BITS CHANNELS FRAMES RATE\n";
  return 2;
}

// Arguments arrive as UTF-8 bytes, so paths and link texts pass through here before the framework
// sees them.
juce::String text(const std::string& argument)
{
  return prim::TextFromUTF8(argument.c_str());
}

// A document of a Globals of its own, loaded from the path, for the body.
int withDocument(const std::string& path, const std::function<int(Document&)>& body)
{
  const juce::ScopedJuceInitialiser_GUI gui;
  // Declared outside the block that holds Globals, so the support folder outlives everything that
  // may use it.
  prim::TemporaryFolder support;
  // Stays 1 when the document cannot be opened, because the body, which otherwise sets the status,
  // is then not run.
  int status = 1;
  {
    Globals globals;
    globals.supportDirectory = juce::File(prim::TextFromUTF8(support.path().c_str()));
    HeadlessShell shell;
    MediaPanels media;
    NotationServices notation(globals);
    globals.shell = &shell;
    globals.media = &media;
    globals.assessments = &notation;
    snvtool::loadDocumentTypefaces(globals);
    {
      // The lock is held while the document is made, loaded and handed to the body, so a body need
      // not take it.
      const juce::ScopedLock hold(globals.lock);
      // Nothing here deletes this pointer; the document is reached again through the Globals in
      // the closing loop below.
      auto* document = new Document(globals);
      if (document->load(juce::File::getCurrentWorkingDirectory().getChildFile(text(path)).getFullPathName(), true) ==
          nullptr)
        prim::console << "Error: cannot open " << text(path) << "\n";
      else
        status = body(*document);
    }
    const juce::ScopedLock hold(globals.lock);
    // Runs after a failed load as well, and before the shell, media panels and Globals leave
    // scope. It ends only once clearing has left no current document.
    while (Document* document = globals.getCurrentDocument())
      document->clear(true);
  }
  return status;
}

int import(const snvtool::Args& args)
{
  // The shortest form is the command word, the document, the kind and one text, hence four
  // arguments.
  if (args.size() < 4)
    return usage();
  const std::string kind = args[2];
  if (kind != "audio" && kind != "video" && kind != "image")
    return usage();
  std::vector<juce::String> texts;
  std::string out;
  for (size_t i = 3; i < args.size(); ++i)
  {
    // Only the first --out with a value after it names the output, and it may stand anywhere among
    // the texts.
    if (args[i] == "--out" && i + 1 < args.size() && out.empty())
      out = args[++i];
    else
      texts.push_back(text(args[i]));
  }
  return withDocument(args[1], [&](Document& document) {
    ResourceManager& manager = *document.getResourceManager();
    for (const juce::String& each : texts)
    {
      ResourceManager::Resource* resource = nullptr;
      if (kind == "audio")
        resource = manager.importResource<AudioResource>(each);
      else if (kind == "video")
        resource = manager.importResource<VideoResource>(each);
      else
        resource = manager.importResource<ImageResource>(each);
      ResourceManager::printResource(resource);
    }
    // Without --out nothing is saved here: the imports are made in the loaded document and
    // printed.
    if (out.empty())
      return 0;
    juce::String path = juce::File::getCurrentWorkingDirectory().getChildFile(text(out)).getFullPathName();
    document.save(path, false);
    return document.hasFile() ? 0 : 1;
  });
}

int exportResource(const snvtool::Args& args)
{
  int index = 0;
  if (args.size() != 4 || !snvtool::numberArgument(args[2], index))
    return usage();
  return withDocument(args[1], [&](Document& document) {
    ResourceManager::Resource* resource = document.getResourceManager()->getResource(index);
    if (resource == nullptr)
    {
      prim::console << "Error: no resource " << index << "\n";
      return 1;
    }
    // The check comes before the export, so a resource that fails it leaves the target file
    // untouched.
    if (!resource->check())
    {
      prim::console << "Error: resource " << index << " cannot be exported\n";
      return 1;
    }
    if (!resource->exportFile(juce::File::getCurrentWorkingDirectory().getChildFile(text(args[3]))))
    {
      prim::console << "Error: " << resource->exportError << "\n";
      return 1;
    }
    return 0;
  });
}

int list(const snvtool::Args& args)
{
  if (args.size() != 2)
    return usage();
  return withDocument(args[1], [](Document& document) {
    ResourceManager& manager = *document.getResourceManager();
    for (prim::int64 i = 0; i < manager.getNumResources(); ++i)
    {
      ResourceManager::Resource* resource = manager.getResource(i);
      // Stands in for a resource that holds no data, which is then listed with the digest of zero
      // bytes.
      const juce::MemoryBlock none;
      const juce::MemoryBlock& bytes = resource->data != nullptr ? *resource->data : none;
      prim::console << "resource " << i << " md5:" << juce::MD5(bytes).toHexString() << "\n";
      ResourceManager::printResource(resource);
    }
    return 0;
  });
}

// The address each rule gives: both in turn, or one of them alone.
int embed(const snvtool::Args& args)
{
  size_t first = 1;
  // Null means that no single rule was asked for. With "embed --vimeo X" the rule is set and the
  // links start at index 2; with "embed X" they start at 1.
  juce::URL (*rule)(const juce::URL&) = nullptr;
  if (args.size() > 1 && (args[1] == "--youtube" || args[1] == "--vimeo"))
  {
    rule = args[1] == "--youtube" ? &getYouTubeEmbedAddress : &getVimeoEmbedAddress;
    first = 2;
  }
  for (size_t i = first; i < args.size(); ++i)
  {
    const juce::URL address = rule != nullptr ? rule(juce::URL(text(args[i]))) : getEmbedAddress(text(args[i]));
    // The true keeps the query parameters in the printed address.
    prim::console << address.toString(true) << "\n";
  }
  return 0;
}

// A fixture sound written by the framework's writer of the format: on every
// channel a ramp of its own.
int makeAudio(const snvtool::Args& args)
{
  int bits = 0, channels = 0, frames = 0, rate = 0;
  // The bit depth has no range check here; one that the format does not support yields no writer
  // and ends in the error below.
  if (args.size() != 7 || !snvtool::numberArgument(args[3], bits) || !snvtool::numberArgument(args[4], channels) ||
      !snvtool::numberArgument(args[5], frames) || !snvtool::numberArgument(args[6], rate) || channels < 1 ||
      channels > 8 || frames < 0 || rate < 1)
    return usage();
  std::unique_ptr<juce::AudioFormat> format;
  if (args[1] == "wav")
    format = std::make_unique<juce::WavAudioFormat>();
  else if (args[1] == "aiff")
    format = std::make_unique<juce::AiffAudioFormat>();
  else if (args[1] == "flac")
    format = std::make_unique<juce::FlacAudioFormat>();
  else
    return usage();
  const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(text(args[2]));
  // The framework's file stream appends to an existing file, so an old one has to go first.
  file.deleteFile();
  auto stream = std::make_unique<juce::FileOutputStream>(file);
  std::unique_ptr<juce::AudioFormatWriter> writer(
      stream->openedOk() ? format->createWriterFor(stream.get(), rate, unsigned(channels), bits, {}, 0) : nullptr);
  if (writer == nullptr)
  {
    prim::console << "Error: cannot write " << file.getFullPathName() << "\n";
    return 1;
  }
  // The writer now owns the stream and will delete it. Releasing it any earlier would leak it when
  // no writer could be made.
  stream.release();
  // At least one sample is allocated even for zero frames; the write below still uses the real
  // frame count.
  juce::AudioBuffer<float> sound(channels, juce::jmax(1, frames));
  for (int c = 0; c < channels; ++c)
    for (int i = 0; i < frames; ++i)
      sound.setSample(c, i, float(((i * (c + 3)) % 200) - 100) / 128.0f);
  return writer->writeFromAudioSampleBuffer(sound, 0, frames) ? 0 : 1;
}

} // namespace

// Receives what the media command does not handle itself, with the command word still at index 0,
// which is why the handlers read their own arguments from index 1.
int snvtool::mediaResourceCommand(const snvtool::Args& args)
{
  if (args.empty())
    return usage();
  if (args[0] == "embed")
    return embed(args);
  if (args[0] == "list")
    return list(args);
  if (args[0] == "make-audio")
    return makeAudio(args);
  if (args[0] == "import")
    return import(args);
  if (args[0] == "export")
    return exportResource(args);
  return usage();
}
