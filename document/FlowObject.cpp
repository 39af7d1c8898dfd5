#include "document/FlowObject.h"

#include "document/Document.h"

FlowObject::FlowObject(Document& document) : DocumentHandler(document, document.getGlobals()) {}

bool FlowObject::respond(const InputEvent&)
{
  return false;
}

bool FlowObject::hasAssessment()
{
  return false;
}

void FlowObject::GradeFlow(juce::XmlElement*, double&, double&) {}

void FlowObject::showEditor() {}

void FlowObject::hideEditor() {}

bool FlowObject::isIncomplete()
{
  return false;
}
