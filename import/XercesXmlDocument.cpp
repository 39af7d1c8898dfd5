#include "import/XercesXmlDocument.h"

#include "import/EmbeddedDtdResolver.h"
#include "import/XercesPlatform.h"
#include "import/XercesText.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace menc
{
namespace
{
// Real MusicXML declares no entities of its own; a document whose entities
// expand more often than this is an attack on memory, not a score.
const XMLSize_t entityExpansionLimit = 1000;

prim::String fromUtf8(const std::string& text)
{
  return prim::String(text.data(), static_cast<prim::count>(text.size()));
}
} // namespace

XercesXmlDocument::XercesXmlDocument()
{
  securityManager.setEntityExpansionLimit(entityExpansionLimit);
}

XercesXmlDocument::~XercesXmlDocument()
{
  clear(false);
}

void XercesXmlDocument::clear(bool keepMessages)
{
  if (parser != nullptr)
    parser->release(); // also frees the tree it built
  parser = nullptr;
  document = nullptr;
  grammarPool = nullptr;
  resolver.reset();
  refused = false;
  if (!keepMessages)
  {
    messages.Clear();
    hasErrors = false;
  }
}

void XercesXmlDocument::addMessage(const prim::String& message)
{
  messages.Add() = message;
}

void XercesXmlDocument::addError(const prim::String& message)
{
  addMessage(message.StartsWith("Error:") ? message : "Error: " + message);
  hasErrors = true;
}

void XercesXmlDocument::addWarning(const prim::String& message)
{
  addMessage(message.StartsWith("Warning:") ? message : "Warning: " + message);
}

prim::String XercesXmlDocument::getMessage(int index) const
{
  return index >= 0 && index < messages.n() ? messages[index] : prim::String();
}

xercesc::DOMElement* XercesXmlDocument::getRootElement() const
{
  return document != nullptr ? document->getDocumentElement() : nullptr;
}

void XercesXmlDocument::refuse(const std::string& id, long line)
{
  // Only the first problem of a parse is recorded.
  if (refused || hasErrors)
    return;
  refused = true;
  prim::String message = "Error: XML validation";
  if (line > 0)
    message << " (line " << line << ")";
  message << ": the document names the external resource \"" << fromUtf8(id)
          << "\", which is not read; only the built-in MusicXML 3.0 part-wise DTD is used";
  addError(message);
}

bool XercesXmlDocument::handleError(const xercesc::DOMError& error)
{
  if (error.getSeverity() == xercesc::DOMError::DOM_SEVERITY_WARNING)
    return true;
  if (refused)
    return false; // the refusal already explains the failure
  prim::String message = "Error: XML validation";
  const xercesc::DOMLocator* where = error.getLocation();
  if (where != nullptr && where->getLineNumber() > 0)
    message << " (line " << where->getLineNumber() << ")";
  message << ": " << fromUtf8(toUtf8(error.getMessage()));
  addError(message);
  return false;
}

bool XercesXmlDocument::parse(const prim::String& text, bool isFile)
{
  clear(false);

  grammarPool = XercesPlatform::musicXmlGrammar();
  if (grammarPool == nullptr)
  {
    addError("Error: XML validation: the built-in MusicXML grammar is not available.");
    return false;
  }

  using namespace xercesc;
  static const XMLCh ls[] = {chLatin_L, chLatin_S, chNull};
  DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(ls);
  parser = static_cast<DOMImplementationLS*>(implementation)
               ->createLSParser(DOMImplementationLS::MODE_SYNCHRONOUS, nullptr, XMLPlatformUtils::fgMemoryManager,
                                grammarPool);
  resolver = std::make_unique<EmbeddedDtdResolver>([this](const std::string& id, long line) { refuse(id, line); });

  DOMConfiguration* config = parser->getDomConfig();
  config->setParameter(XMLUni::fgDOMValidate, true);
  config->setParameter(XMLUni::fgXercesLoadExternalDTD, false);
  // The pool is shared by every parse and locked: use it, never add to it.
  config->setParameter(XMLUni::fgXercesCacheGrammarFromParse, false);
  config->setParameter(XMLUni::fgXercesUseCachedGrammarInParse, true);
  config->setParameter(XMLUni::fgDOMNamespaces, true);
  config->setParameter(XMLUni::fgDOMDatatypeNormalization, true);
  config->setParameter(XMLUni::fgDOMElementContentWhitespace, false);
  config->setParameter(XMLUni::fgDOMErrorHandler, static_cast<DOMErrorHandler*>(this));
  // Nothing outside the program's own grammar is ever read: the resolver
  // serves the built-in DTD files and refuses everything else, the parser may
  // not fall back to fetching identifiers itself, entity expansion is bounded
  // and no schema is loaded.
  config->setParameter(XMLUni::fgXercesEntityResolver, static_cast<XMLEntityResolver*>(resolver.get()));
  config->setParameter(XMLUni::fgXercesDisableDefaultEntityResolution, true);
  config->setParameter(XMLUni::fgXercesSecurityManager, &securityManager);
  config->setParameter(XMLUni::fgXercesSchema, false);
  config->setParameter(XMLUni::fgXercesLoadSchema, false);

  const std::string bytes = text.utf8();
  std::unique_ptr<InputSource> source;
  try
  {
    if (isFile)
    {
      XmlChars path(bytes);
      source = std::make_unique<LocalFileInputSource>(path.get());
    }
    else
    {
      source = std::make_unique<MemBufInputSource>(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(),
                                                   "memxml", false);
    }
  }
  catch (const XMLException& e)
  {
    addError("Error: Xerxes XML Exception: " + fromUtf8(toUtf8(e.getMessage())));
  }

  if (source != nullptr)
  {
    DOMLSInput* input = static_cast<DOMImplementationLS*>(implementation)->createLSInput();
    input->setByteStream(source.get());
    try
    {
      document = parser->parse(input);
    }
    catch (const XMLException& e)
    {
      addError("Error: Xerxes XML Exception: " + fromUtf8(toUtf8(e.getMessage())));
    }
    catch (const DOMException& e)
    {
      addError("Error: Xerxes DOM Exception: " + fromUtf8(toUtf8(e.getMessage())));
    }
    catch (...)
    {
      addError("Error: Caught internal Xerces exception.");
    }
    input->release();
  }

  if (hasErrors || document == nullptr)
  {
    if (!hasErrors)
      addError("Error: XML validation: the document could not be read.");
    clear(true);
  }
  return !hasErrors;
}
} // namespace menc
