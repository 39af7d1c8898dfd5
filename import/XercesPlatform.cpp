#include "import/XercesPlatform.h"

#include "import/EmbeddedDtdResolver.h"
#include "primitives/String.h"

#include <xercesc/framework/XMLGrammarPoolImpl.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/validators/common/Grammar.hpp>

#include <memory>
#include <mutex>

namespace menc
{
namespace
{
std::mutex platformMutex;
int holders = 0;
xercesc::XMLGrammarPool* grammarPool = nullptr;
bool grammarFailed = false;

// Compiles the built-in part-wise DTD into a new pool and locks it, so parses
// share it read-only. Only the embedded files are readable while it compiles.
xercesc::XMLGrammarPool* compileGrammar()
{
  auto pool = std::make_unique<xercesc::XMLGrammarPoolImpl>(xercesc::XMLPlatformUtils::fgMemoryManager);
  bool refused = false;
  EmbeddedDtdResolver resolver([&refused](const std::string&, long, bool) { refused = true; });
  try
  {
    xercesc::XercesDOMParser loader(nullptr, xercesc::XMLPlatformUtils::fgMemoryManager, pool.get());
    loader.setXMLEntityResolver(&resolver);
    loader.setDisableDefaultEntityResolution(true);
    loader.setLoadSchema(false);
    std::unique_ptr<xercesc::InputSource> source(EmbeddedDtdResolver::makePartwiseSource());
    if (source == nullptr || loader.loadGrammar(*source, xercesc::Grammar::DTDGrammarType, true) == nullptr ||
        refused || loader.getErrorCount() != 0)
      return nullptr;
  }
  catch (...)
  {
    return nullptr;
  }
  pool->lockPool();
  return pool.release();
}
} // namespace

XercesPlatform::XercesPlatform()
{
  std::lock_guard<std::mutex> lock(platformMutex);
  try
  {
    xercesc::XMLPlatformUtils::Initialize();
    ready = true;
    holders++;
  }
  catch (const xercesc::XMLException&)
  {
    prim::console.Line("Error: The XML parser library could not be initialised.");
  }
}

XercesPlatform::~XercesPlatform()
{
  if (!ready)
    return;
  std::lock_guard<std::mutex> lock(platformMutex);
  if (--holders == 0)
  {
    delete grammarPool;
    grammarPool = nullptr;
    grammarFailed = false;
  }
  xercesc::XMLPlatformUtils::Terminate();
}

bool XercesPlatform::isStarted()
{
  std::lock_guard<std::mutex> lock(platformMutex);
  return holders > 0;
}

xercesc::XMLGrammarPool* XercesPlatform::musicXmlGrammar()
{
  std::lock_guard<std::mutex> lock(platformMutex);
  if (holders == 0)
    return nullptr;
  if (grammarPool == nullptr && !grammarFailed)
  {
    grammarPool = compileGrammar();
    grammarFailed = grammarPool == nullptr;
  }
  return grammarPool;
}
} // namespace menc
