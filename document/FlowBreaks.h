#pragma once
// Three flow objects that shape the layout and show nothing: a line break
// ends the current line, a spacer adds a full-width empty band, a page break
// ends the current page. Each makes one region that only occupies space.
#include "document/FlowObject.h"

// Width 0 fills the line; height 0 is the default height.
class FlowLineBreak : public FlowObject
{
public:
  FlowLineBreak(Document& document, double width, double height);
  ~FlowLineBreak() override = default;

  void makeRegions(prim::planar::Vector lineSpace, prim::planar::Vector pageSpace) override;
  // Selects the break on a mouse-down and focuses the workspace there.
  bool respond(const InputEvent& event) override;
  // "SizeX", "SizeY".
  void serialize(Archive& archive) override;

  prim::planar::Vector size;
};

// A full line of the height, or of the default height for 0.
class FlowLineSpacer : public FlowObject
{
public:
  FlowLineSpacer(Document& document, double height);
  ~FlowLineSpacer() override = default;

  void makeRegions(prim::planar::Vector lineSpace, prim::planar::Vector pageSpace) override;
  // "Height".
  void serialize(Archive& archive) override;

  double height = 0;
};

// The full content width and all the height left below the current line,
// so the next object starts a new page.
class FlowPageBreak : public FlowObject
{
public:
  explicit FlowPageBreak(Document& document);
  ~FlowPageBreak() override = default;

  void makeRegions(prim::planar::Vector lineSpace, prim::planar::Vector pageSpace) override;
};
