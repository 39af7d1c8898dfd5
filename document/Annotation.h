#pragma once
// Overlays drawn over the pages but not part of the document: the blinking
// cursor between flow regions and the lassos that outline selected regions.
// The flow owns them; each belongs to one page and keeps its geometry in that
// page's coordinates (inches, y up), so a layout neither invalidates nor
// moves them.
#include "services/DocumentHandler.h"
#include "primitives/Planar.h"
#include "primitives/Types.h"

class Document;

class Annotation : public DocumentHandler
{
public:
  Annotation(Document& document, prim::int64 page);
  virtual ~Annotation() = default;
  Annotation(const Annotation&) = delete;
  Annotation& operator=(const Annotation&) = delete;

  prim::int64 page = 0;
};

// The band a selection spans (outer) and, for a selection over several
// lines, the corners where it ends on its last line and starts on its first
// (inner: first corner the end's x and its line's top, second corner the
// start's x and its line's bottom). Kind 0 a text selection, 1 the outline
// of a selected object, 2 the bar of a selected text box.
class SelectionLasso : public Annotation
{
public:
  SelectionLasso(Document& document, prim::int64 page, prim::int32 kind) : Annotation(document, page), kind(kind) {}

  prim::planar::Box outer;
  prim::planar::Box inner;
  prim::int32 kind = 0;
};

// A kind-0 lasso of its own class, so that a text box can replace its text
// highlight without touching other overlays.
class TextLasso : public SelectionLasso
{
public:
  TextLasso(Document& document, prim::int64 page) : SelectionLasso(document, page, 0) {}
};

// The cursor line from its bottom to its top end.
class BlinkingCursor : public Annotation
{
public:
  BlinkingCursor(Document& document, prim::int64 page, prim::planar::Vector bottom, prim::planar::Vector top)
      : Annotation(document, page), bottom(bottom), top(top)
  {
  }

  prim::planar::Vector bottom;
  prim::planar::Vector top;
};
