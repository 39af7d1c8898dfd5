#pragma once
// The plain base of everything that belongs to a document (handlers, flow
// objects, regions, pages, windows, editors): the document and its Globals.
// It only names the document, so the classes below the document can keep
// one; the callers pass the document's own Globals.
class Document;
class Globals;

class DocumentHandler
{
public:
  DocumentHandler(Document& document, Globals& globals) : document(&document), globals(&globals) {}

  Document& getDocument() const { return *document; }
  Globals& getGlobals() const { return *globals; }

private:
  Document* document;
  Globals* globals;
};
