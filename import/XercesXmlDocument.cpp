#include "import/XercesXmlDocument.h"

#include "import/EmbeddedDtdResolver.h"
#include "import/ScoreLibrary.h"
#include "import/XercesPlatform.h"
#include "import/XercesText.h"
#include "primitives/RegularFile.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <cctype>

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

// Markup as the document writes it: one byte a character, or, in UTF-16
// text (which starts with its byte-order mark), two bytes in its order.
struct Encoding
{
  bool utf16 = false, little = false;

  explicit Encoding(const std::string& bytes)
  {
    const auto b = [&bytes](size_t i) { return bytes.size() > i ? static_cast<unsigned char>(bytes[i]) : 0; };
    utf16 = (b(0) == 0xff && b(1) == 0xfe) || (b(0) == 0xfe && b(1) == 0xff);
    little = b(0) == 0xff;
  }

  std::string encode(const std::string& ascii) const
  {
    if (!utf16)
      return ascii;
    std::string out;
    for (const char c : ascii)
      out += little ? std::string{c, '\0'} : std::string{'\0', c};
    return out;
  }
};

// Where a part-wise document that declares no DTD begins its root element,
// or npos. Some programs leave the declaration out; the document is then read
// against the built-in part-wise grammar all the same. Only documents in an
// encoding that writes markup in single bytes, or in UTF-16 with its
// byte-order mark, are recognised; the root must start within the first
// characters.
std::size_t undeclaredPartwiseRoot(const std::string& bytes)
{
  const Encoding encoding(bytes);
  const std::string head = bytes.substr(0, encoding.utf16 ? 131072 : 65536);
  if (!encoding.utf16 && head.find('\0') != std::string::npos)
    return std::string::npos;
  std::size_t root = head.find(encoding.encode("<score-partwise"));
  // A UTF-16 character starts at an even place.
  while (encoding.utf16 && root != std::string::npos && root % 2 != 0)
    root = head.find(encoding.encode("<score-partwise"), root + 1);
  if (root == std::string::npos || head.rfind(encoding.encode("<!DOCTYPE"), root) != std::string::npos)
    return std::string::npos;
  return root;
}

// The document with the part-wise declaration put in front of its root, on
// the root's line, so the lines of messages stay those of the file.
std::string declarePartwise(const std::string& bytes, std::size_t root)
{
  const std::string doctype = std::string("<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.0 Partwise//EN\" \"") +
                              EmbeddedDtdResolver::partwiseSystemId + "\">";
  return bytes.substr(0, root) + Encoding(bytes).encode(doctype) + bytes.substr(root);
}

// Whether the document's root declares a MusicXML version above 3.0, read
// from the root's version attribute within the first characters.
bool declaresNewerVersion(const std::string& head)
{
  const Encoding encoding(head);
  std::string text;
  if (encoding.utf16)
  {
    for (size_t i = 2; i + 1 < head.size(); i += 2)
    {
      const char low = encoding.little ? head[i] : head[i + 1], high = encoding.little ? head[i + 1] : head[i];
      text += high == 0 ? low : '?';
    }
  }
  else
  {
    text = head;
  }
  const std::size_t root = text.find("<score-partwise");
  if (root == std::string::npos)
    return false;
  const std::size_t end = text.find('>', root);
  const std::string tag = text.substr(root, end == std::string::npos ? std::string::npos : end - root);
  std::size_t at = tag.find("version");
  if (at == std::string::npos || (at = tag.find_first_of("\"'", at)) == std::string::npos)
    return false;
  int major = 0, minor = 0;
  std::size_t i = at + 1;
  for (; i < tag.size() && std::isdigit(static_cast<unsigned char>(tag[i])) && major < 1000; i++)
    major = major * 10 + (tag[i] - '0');
  if (i < tag.size() && tag[i] == '.')
    for (i++; i < tag.size() && std::isdigit(static_cast<unsigned char>(tag[i])) && minor < 1000; i++)
      minor = minor * 10 + (tag[i] - '0');
  return major > 3 || (major == 3 && minor > 0);
}

// The first characters of a file, or nothing.
std::string fileHead(const std::string& path)
{
  juce::FileInputStream in(juce::File(juce::String::fromUTF8(path.c_str())));
  juce::MemoryBlock head;
  if (in.failedToOpen() || in.readIntoMemoryBlock(head, 131072) <= 0)
    return {};
  return std::string(static_cast<const char*>(head.getData()), head.getSize());
}

// An attribute the built-in grammar does not declare for its element, as the
// parser words it: "attribute 'id' is not declared for element 'note'".
bool isUndeclaredAttribute(const std::string& message)
{
  return message.rfind("attribute '", 0) == 0 && message.find("' is not declared for element '") != std::string::npos;
}

// A namespace declaration (xmlns, xmlns:xlink) or a schema-instance hint
// (xsi:noNamespaceSchemaLocation) that the grammar does not declare, as the
// parser words it. They name vocabularies and carry nothing of the score.
bool isNamespaceAttribute(const std::string& message)
{
  if (!isUndeclaredAttribute(message))
    return false;
  const std::string name = message.substr(11, message.find('\'', 11) - 11);
  return name == "xmlns" || name.rfind("xmlns:", 0) == 0 || name.rfind("{http://www.w3.org/2000/xmlns/}", 0) == 0 ||
         name.rfind("{http://www.w3.org/2001/XMLSchema-instance}", 0) == 0;
}

// An attribute value outside the list the built-in grammar gives for it, as
// the parser words it: "value 'grace-cue' for attribute 'type' does not match
// its type's defined enumeration or notation list".
bool isUnlistedValue(const std::string& message)
{
  return message.rfind("value '", 0) == 0 && message.find("' for attribute '") != std::string::npos &&
         message.find("does not match its type's defined enumeration") != std::string::npos;
}

// An element the built-in grammar does not know, as the parser words it.
bool isUnknownElement(const std::string& message)
{
  return message.rfind("no declaration found for element '", 0) == 0;
}

// An element out of its parent's content model, as the parser words it. The
// parser reports it at the parent's end, at the parent's last child.
bool isMisplacedElement(const std::string& message)
{
  return message.rfind("element '", 0) == 0 && message.find("' is not allowed for content model '") != std::string::npos;
}

// The element a message of the two kinds above names.
std::string namedElement(const std::string& message)
{
  const std::size_t start = message.find('\'');
  const std::size_t end = start == std::string::npos ? std::string::npos : message.find('\'', start + 1);
  return end == std::string::npos ? std::string() : message.substr(start + 1, end - start - 1);
}

// Elements that newer versions add among a note's, a direction's or a
// measure's own children, where the reader reads only the children it knows:
// how a note or a passage is to be played back or followed by a listening
// program. They change no note's time or pitch.
bool isNewerPlaybackElement(const std::string& name)
{
  return name == "listen" || name == "listening";
}

// Whether the node the parser was at lies in (or is) an element whose content
// the reader never looks into, or looks into only by names: layout, credits,
// encoding notes, a part's instruments and players, print settings, a
// measure's attributes, direction symbols, sound settings, articulations and
// other marks, harmony, lyrics and figured bass. Newer MusicXML versions add
// elements there.
bool inPassiveContent(const xercesc::DOMNode* node, bool includingItself)
{
  if (node != nullptr && !includingItself)
    node = node->getParentNode();
  static const char* const passive[] = {"defaults",       "credit",        "encoding",  "score-part", "print",
                                        "attributes",     "direction-type", "sound",    "articulations",
                                        "technical",      "ornaments",     "harmony",   "lyric",      "figured-bass",
                                        "listen",         "listening"};
  for (; node != nullptr; node = node->getParentNode())
    if (node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE)
    {
      const std::string name = toUtf8(node->getNodeName());
      for (const char* p : passive)
        if (name == p)
          return true;
    }
  return false;
}

// MusicXML elements nest about ten deep. Only in what a newer version's
// document has passed over can they nest deeper, and there the parser's own
// work for each element grows with its depth: a nest of many thousand levels
// would keep it busy for hours.
const int maxPassedOverDepth = 64;

// Whether a node lies deeper in the tree than the bound (counted up to it).
bool deeperThan(const xercesc::DOMNode* node, int bound)
{
  int depth = 0;
  for (; node != nullptr && depth <= bound; node = node->getParentNode())
    depth++;
  return depth > bound;
}

// The file's bytes when it is a part-wise document without a declaration of
// reasonable size (then filled in), else nothing: it is read as it is.
bool readUndeclaredFile(const std::string& path, std::string& bytes)
{
  const juce::File file(juce::String::fromUTF8(path.c_str()));
  const juce::int64 limit = 256 * 1024 * 1024;
  if (!file.existsAsFile() || file.getSize() > limit)
    return false;
  juce::MemoryBlock head, block;
  {
    juce::FileInputStream in(file);
    if (in.failedToOpen() || in.readIntoMemoryBlock(head, 131072) <= 0)
      return false;
  }
  if (undeclaredPartwiseRoot(std::string(static_cast<const char*>(head.getData()), head.getSize())) ==
          std::string::npos ||
      !file.loadFileAsData(block))
    return false;
  const std::string whole(static_cast<const char*>(block.getData()), block.getSize());
  const std::size_t root = undeclaredPartwiseRoot(whole);
  if (root == std::string::npos)
    return false;
  bytes = declarePartwise(whole, root);
  return true;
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

void XercesXmlDocument::refuse(const std::string& id, long line, bool timewise)
{
  // Only the first problem of a parse is recorded.
  if (refused || hasErrors)
    return;
  refused = true;
  prim::String message = "Error: XML validation";
  if (line > 0)
    message << " (line " << line << ")";
  if (timewise)
    message << ": time-wise MusicXML documents are not read; only part-wise documents are imported";
  else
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
  prim::String where;
  const xercesc::DOMLocator* location = error.getLocation();
  if (location != nullptr && location->getLineNumber() > 0)
    where << " (line " << location->getLineNumber() << ")";
  const std::string text = toUtf8(error.getMessage());
  // A time-wise document that declares no DTD is refused as one that does:
  // the parser knows only that its root is no element of the grammar.
  if (text == "no declaration found for element 'score-timewise'")
  {
    const long line = location != nullptr ? long(location->getLineNumber()) : 0;
    refuse({}, line, true);
    return false;
  }
  // Declarations a document makes for itself (entities and elements in
  // brackets after its DOCTYPE) could change what the built-in grammar
  // means, so the parser refuses them: the user is told so in plain words.
  if (text == "internal subset is not allowed when reusing the grammar")
  {
    addError("Error: XML validation" + where +
             ": the document type declaration holds declarations of its own (an internal subset in brackets), "
             "which are not read; only the built-in MusicXML 3.0 part-wise DTD is used");
    return false;
  }
  // Programs that write the score through a general XML library often
  // declare namespaces or a schema on its elements, whatever the version:
  // refusing them lost a file whose music is all there.
  if (error.getSeverity() == xercesc::DOMError::DOM_SEVERITY_ERROR && isNamespaceAttribute(text))
    return true;
  // Newer MusicXML versions add attributes (identifiers, layout hints) to
  // elements of the 3.0 grammar, values to the lists of its attributes (the
  // size of grace cue notes, a tie that lets ring), and elements to its
  // layout, credits and marks. An attribute changes no element's place in the
  // document and the reader looks only at those it knows, taking a value it
  // does not know as none of its own; the added elements stand where the
  // reader reads nothing or only what it knows by name. So in a document of
  // a newer version these are passed over, with one warning, while the
  // notes, measures and attributes are still validated in full.
  // An unknown element is let be where the parser stands in passive content
  // (it is at the element's previous sibling or its parent); whether it may
  // stand there at all is the parent's content model, which is let go only
  // for a parent inside passive content.
  const xercesc::DOMNode* node = location != nullptr ? location->getRelatedNode() : nullptr;
  // The elements of newer versions that stand among a note's or a measure's
  // own children are let be by name, wherever the parser stands.
  const bool newerPlayback = (isUnknownElement(text) || isMisplacedElement(text)) &&
                             isNewerPlaybackElement(namedElement(text));
  const bool passOver = isUndeclaredAttribute(text) || isUnlistedValue(text) || newerPlayback ||
                        (isUnknownElement(text) && inPassiveContent(node, true)) ||
                        (isMisplacedElement(text) && inPassiveContent(node, false));
  if (passOverNewer && error.getSeverity() == xercesc::DOMError::DOM_SEVERITY_ERROR && passOver)
  {
    if (deeperThan(node, maxPassedOverDepth))
    {
      prim::String message = "Error: XML validation" + where + ": elements nested more than ";
      message << maxPassedOverDepth << " deep are not read";
      addError(message);
      return false;
    }
    if (!passedOver)
      addWarning("Warning: XML validation" + where + ": " + fromUtf8(text) +
                 "; what is newer than MusicXML 3.0 is passed over.");
    passedOver = true;
    return true;
  }
  addError("Error: XML validation" + where + ": " + fromUtf8(text));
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
  resolver = std::make_unique<EmbeddedDtdResolver>([this](const std::string& id, long line, bool timewise) { refuse(id, line, timewise); });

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

  std::string bytes = text.utf8();
  // A FIFO or a device would hang the parser's open or read.
  if (isFile && !prim::IsReadableRegularFile(bytes.c_str()))
  {
    addError("Error: The file cannot be read.");
    clear(true);
    return false;
  }
  // The document tree takes about twenty times the file's size: a file is
  // held to the bound of a compressed score's entry, so that a plain file
  // cannot take what the compressed one may not.
  if (isFile && juce::File(juce::String::fromUTF8(bytes.c_str())).getSize() > MaxZipEntryBytes)
  {
    prim::String message = "Error: The file is larger than ";
    message << prim::int64(MaxZipEntryBytes >> 20) << " MiB and is not read.";
    addError(message);
    clear(true);
    return false;
  }
  passOverNewer = declaresNewerVersion(isFile ? fileHead(bytes) : bytes.substr(0, 131072));
  passedOver = false;
  std::unique_ptr<InputSource> source;
  try
  {
    std::string undeclared;
    if (isFile && readUndeclaredFile(bytes, undeclared))
    {
      // Read from memory, named by its path in messages.
      const std::string path = bytes;
      bytes = std::move(undeclared);
      source = std::make_unique<MemBufInputSource>(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(),
                                                   path.c_str(), false);
    }
    else if (isFile)
    {
      XmlChars path(bytes);
      source = std::make_unique<LocalFileInputSource>(path.get());
    }
    else
    {
      if (const std::size_t root = undeclaredPartwiseRoot(bytes); root != std::string::npos)
        bytes = declarePartwise(bytes, root);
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
