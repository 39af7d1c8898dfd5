// Fuzz target over document files and document bodies, loaded into a
// document of a headless host: fuzz/run document [SECONDS].
//
// The first input byte chooses as in the archive target (bit 0: the rest is
// a whole container, or a body that gets its zlib stream and digest first)
// and, with bit 2, whether the container is a document file opened by
// Document::load or a body read straight into the document. Whatever was
// read must save again.
#include "services/Globals.h"
#include "document/Document.h"
#include "tests/support/document/HeadlessWindow.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include "fuzz/ArchiveInput.h"

#include <cstdio>
#include <memory>
#include <string>

namespace
{
struct Host
{
  Host()
  {
    globals.shell = &shell;
    document = new Document(globals);
  }
  ~Host()
  {
    const juce::ScopedLock hold(globals.lock);
    while (Document* open = globals.getCurrentDocument())
      open->clear(true);
  }
  juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  HeadlessShell shell;
  ScriptedMessageBoxes boxes;
  Document* document = nullptr;
  int inputs = 0;
};

Host& host()
{
  static Host instance;
  return instance;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  [[maybe_unused]] std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  Host& h = host();
  const juce::ScopedLock hold(h.globals.lock);
  Document* document = h.globals.getCurrentDocument();
  if (document == nullptr)
    document = new Document(h.globals);
  const std::string file = archiveFileFor(data, size, false);
  if ((data[0] & 4) != 0)
  {
    juce::MemoryInputStream input(file.data(), file.size(), false);
    if (!document->readBody(input))
    {
      document->clear(false);
      document->reset();
    }
  }
  else
  {
    const juce::MemoryBlock block(file.data(), file.size());
    document->load("fuzz.snv", true, &block);
  }
  juce::String path = "fuzz.snv";
  juce::MemoryBlock saved;
  document->save(path, false, &saved);
  // The posted messages are handed out now and then, so they do not pile up.
  if (++h.inputs % 256 == 0)
  {
    const juce::ScopedUnlock release(h.globals.lock);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
  }
  return 0;
}
