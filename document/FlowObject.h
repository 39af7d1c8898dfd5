#pragma once
// A piece of a document's content in its flow: a text box, an image, a
// break or fill, a score, a question. At each layout the flow asks every
// object to cut itself into regions for the space left on the current line
// and page.
#include "services/DocumentHandler.h"
#include "document/FlowRegion.h"
#include "primitives/ResourceId.h"
#include "primitives/Array.h"
#include "primitives/List.h"
#include "primitives/Planar.h"

#include <juce_core/juce_core.h>

class Archive;
class Document;
struct InputEvent;

class FlowObject : public DocumentHandler
{
public:
  explicit FlowObject(Document& document);
  // Deletes the regions and empties the attachment list.
  virtual ~FlowObject();
  FlowObject(const FlowObject&) = delete;
  FlowObject& operator=(const FlowObject&) = delete;

  // Appends regions sized for the line space (width left on the current
  // line, its height so far) and the page space (the content width, the
  // height left below the current line). Never positions them.
  virtual void makeRegions(prim::planar::Vector lineSpace, prim::planar::Vector pageSpace) = 0;
  // A mouse or key event the flow routed to this object; true when handled.
  virtual bool respond(const InputEvent& event);
  // True when the object is graded.
  virtual bool hasAssessment();
  // Grades the object: adds its points to the two totals and appends its
  // element to the report.
  virtual void GradeFlow(juce::XmlElement* report, double& pointsPossible, double& pointsAchieved);
  virtual void showEditor();
  // Called on the selected object when another object becomes the selection.
  virtual void hideEditor();
  // True while an answer of the object is still missing.
  virtual bool isIncomplete();
  // The object's keys in the document body, both directions; the class
  // registry of flow objects names the classes (FlowArchive.h).
  virtual void serialize(Archive& archive);
  // The field "Attachments": the identifiers in order, each its 16 bytes;
  // written empty while the document writes its upload copy. Called by the
  // classes that store attachments.
  void serializeAttachments(Archive& archive);

  // The top-left corner of the first region in page coordinates; (0, 0)
  // without regions.
  prim::planar::Vector getTopLeft() const;
  // The first region on the page whose box holds the point, or none.
  FlowRegion* findRegionAt(prim::int64 pageIndex, prim::planar::Vector point) const;
  // The region's index in this object's list, or -1.
  prim::int64 getRegionIndex(const FlowRegion* region) const;
  // Deletes the regions of the last layout.
  void deleteRegions();

  // The row of attachment icons left of the first region, level with its
  // top: from (T.x - w (n + 0.2), T.y - w) to (T.x - 0.2 w, T.y), T the
  // top-left corner, w the icon size, n the number of attachments.
  prim::planar::Box getAttachmentIconBox() const;
  // The attachment whose icon the page point lies on (0 the leftmost); -1
  // with a warning line for a point outside the row.
  prim::int64 getAttachmentIconIndex(prim::planar::Vector point) const;
  // Draws the icons in the first region's local coordinates, the last
  // attachment nearest the region: headphones for audio, a film strip for
  // video, an empty slot for anything else.
  void paintAttachmentIcons(lumo::Painter& painter) const;

  // Appends the identifier unless it is attached already.
  void attachResource(const ResourceId& id);
  // Removes the first equal identifier, the later ones moving down.
  void detachResource(const ResourceId& id);
  bool hasAttachment(const ResourceId& id) const;

  // The regions of the last layout, in layout order; owned.
  prim::List<FlowRegion*> regions;
  // The attached resources, in display order.
  prim::Array<ResourceId> attachments;
};
