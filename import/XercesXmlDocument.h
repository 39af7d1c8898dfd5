#pragma once
// One MusicXML file (or text) parsed with validation against the built-in
// MusicXML 3.0 part-wise grammar, with the errors and warnings of one import
// collected in order. The parser reads nothing but the given file: the grammar
// comes from the program itself and every other external resource a document
// names is refused.
#include "primitives/Array.h"
#include "primitives/String.h"

#include <xercesc/dom/DOMErrorHandler.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include <memory>

XERCES_CPP_NAMESPACE_BEGIN
class DOMLSParser;
class DOMDocument;
class DOMElement;
class XMLGrammarPool;
XERCES_CPP_NAMESPACE_END

namespace menc
{
class EmbeddedDtdResolver;

class XercesXmlDocument : public xercesc::DOMErrorHandler
{
public:
  XercesXmlDocument();
  ~XercesXmlDocument() override;
  XercesXmlDocument(const XercesXmlDocument&) = delete;
  XercesXmlDocument& operator=(const XercesXmlDocument&) = delete;

  // Parses a file (isFile: text is its path) or XML text held in memory. True
  // when the parse added no error; after a failure the messages say why and no
  // document tree is kept. Needs a live menc::XercesPlatform.
  bool parse(const prim::String& text, bool isFile);

  // Records an error, putting "Error: " in front unless it starts with "Error:".
  void addError(const prim::String& message);
  // Records a warning, putting "Warning: " in front unless it starts with "Warning:".
  void addWarning(const prim::String& message);

  // The parser's callback for each validation or well-formedness problem:
  // warnings are dropped; the first error is recorded and stops the parse.
  // In a document of a MusicXML version above 3.0, attributes the 3.0
  // grammar does not declare, and elements it does not know inside layout,
  // credits and marks, are passed over with one warning.
  bool handleError(const xercesc::DOMError& error) override;

  // Releases the parser with its tree; unless keepMessages, also forgets the
  // messages and the error flag.
  void clear(bool keepMessages);

  int getNumMessages() const { return static_cast<int>(messages.n()); }
  // A copy of the message, or the empty text for an index outside the list.
  prim::String getMessage(int index) const;
  bool hasError() const { return hasErrors; }

  // The root element of the last successful parse, or null.
  xercesc::DOMElement* getRootElement() const;

protected:
  bool hasErrors = false;
  prim::Array<prim::String> messages;

private:
  void refuse(const std::string& id, long line, bool timewise);
  void addMessage(const prim::String& message);

  xercesc::DOMLSParser* parser = nullptr;
  xercesc::DOMDocument* document = nullptr;
  // The shared, locked grammar of the program (not owned).
  xercesc::XMLGrammarPool* grammarPool = nullptr;
  std::unique_ptr<EmbeddedDtdResolver> resolver;
  xercesc::SecurityManager securityManager;
  bool refused = false;
  // Whether the document declares a MusicXML version above 3.0, and whether
  // something unknown to the 3.0 grammar was passed over.
  bool passOverNewer = false;
  bool passedOver = false;
};
} // namespace menc
