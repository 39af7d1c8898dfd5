/*
 * Hands the document's own Globals to the handler base.
 */
#include "document/Annotation.h"

#include "document/Document.h"

Annotation::Annotation(Document& document, prim::int64 page)
    : DocumentHandler(document, document.getGlobals()), page(page)
{
}
