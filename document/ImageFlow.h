#pragma once
// A picture of the document's resources as a block of its own in the flow:
// a full line, scaled by the image editor's factor, shrunk to the content
// width and then to the height left on the page (never enlarged), and
// justified left, centred or right within its line. Dragging on it pans the
// page workspace as one undo step.
#include "document/FlowObject.h"
#include "document/FlowRegion.h"
#include "primitives/ResourceId.h"
#include "primitives/Planar.h"

#include <juce_data_structures/juce_data_structures.h>

class ImageResource;
class PageGroup;
struct ArchiveConstruction;

class ImageFlow : public FlowObject
{
public:
  // Showing the resource: size (0, 0), scale 1.0, centred.
  ImageFlow(Document& document, const ResourceId& imageId);
  // The archive reader's: a new random identifier, the rest as above.
  explicit ImageFlow(Document& document);
  ~ImageFlow() override = default;

  // One region of the content width and the displayed height. Without its
  // picture (a missing resource or one of another kind) the object still
  // takes a line of the default line-break height, so that it can be
  // selected and deleted.
  void makeRegions(prim::planar::Vector lineSpace, prim::planar::Vector pageSpace) override;
  // Mouse down selects the image and grabs the page point under the
  // pointer; drags pan the workspace so that the point follows the pointer.
  bool respond(const InputEvent& event) override;
  void showEditor() override;

  // The resource of the identifier when it is an image, else none.
  ImageResource* getImageResource() const;
  double getScale() const { return scale; }
  // Mark the document changed when the value differs; neither lays out.
  void setScale(double newScale);
  prim::int64 getJustification() const { return justification; }
  void setJustification(prim::int64 newJustification);
  // The horizontal offset of the picture in a region of the width.
  double getOffset(double regionWidth) const;
  // A pixel size in inches at the application's pixels per inch.
  prim::planar::Vector pixelsToInches(prim::planar::IntVector pixels) const;

  // "Attachments", "ImageId", "ImageSizeX", "ImageSizeY", "ScaleFactor",
  // "Justification". A scale factor that is not finite reads as 1.0: it
  // would make every displayed size NaN.
  void serialize(Archive& archive) override;

  ResourceId imageId;
  // The displayed size in inches of the last layout.
  prim::planar::Vector size;
  double scale = 1.0;
  // 0 left, 1 centre, 2 right.
  prim::int64 justification = 1;
};

class ImageFlowRegion : public FlowRegion
{
public:
  ImageFlowRegion(Document& document, ImageFlow& owner) : FlowRegion(document), owner(&owner) {}
  void paint(lumo::Painter& painter) override;

  ImageFlow* owner;
};

// A drag on an image: the page group's focus before and after. Later drags
// with no other edit in between update the same action, so the whole
// gesture, and the ones that follow it at once, undo in one step.
class UndoImageFlowMouseDrag : public juce::UndoableAction
{
public:
  UndoImageFlowMouseDrag(PageGroup& group, prim::int64 newPage, prim::planar::Vector newPageFraction,
                         prim::planar::Vector newWorkspaceFraction);
  bool perform() override;
  bool undo() override;
  void update(prim::int64 page, prim::planar::Vector pageFraction, prim::planar::Vector workspaceFraction);

  // Set when made or updated: the next perform skips its second layout.
  bool fresh = true;

private:
  void apply(prim::int64 page, prim::planar::Vector pageFraction, prim::planar::Vector workspaceFraction);

  PageGroup* group;
  prim::int64 oldPage, newPage;
  prim::planar::Vector oldPageFraction, newPageFraction;
  prim::planar::Vector oldWorkspaceFraction, newWorkspaceFraction;
};

// The flow-object registry's factory.
FlowObject* makeImageFlow(const ArchiveConstruction& construction);
