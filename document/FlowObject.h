#pragma once
// A piece of a document's content in its flow: a text box, an image, a
// break or fill, a score, a question. At each layout the flow asks every
// object to cut itself into regions for the space left on the current line
// and page.
#include "app/core/DocumentHandler.h"
#include "primitives/Planar.h"

#include <juce_core/juce_core.h>

class Document;
struct InputEvent;

class FlowObject : public DocumentHandler
{
public:
  explicit FlowObject(Document& document);
  virtual ~FlowObject() = default;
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
};
