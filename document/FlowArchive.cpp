/*
 * Saves and loads a flow's objects. Flow::serialize hands the object list to the archive, which
 * matches each element to a class by its name in the registry built here. On loading, that class's
 * factory makes an object for the document carried in the construction context, and the object's
 * own serialize fills in its fields. Loading objects lays nothing out, so the page and region
 * tables stay empty until the next layout.
 */
#include "document/FlowArchive.h"

#include "document/Document.h"
#include "document/Flow.h"
#include "document/FlowBreaks.h"
#include "document/FlowRegion.h"
#include "document/ImageFlow.h"
#include "document/TextBox.h"
#include "assets/ResourceArchive.h"

namespace
{
Document* documentOf(const ArchiveConstruction& construction)
{
  return static_cast<Document*>(construction.context);
}

FlowObject* makeLineBreak(const ArchiveConstruction& construction)
{
  Document* document = documentOf(construction);
  return document != nullptr ? new FlowLineBreak(*document, 0.0, 0.0) : nullptr;
}

FlowObject* makeLineSpacer(const ArchiveConstruction& construction)
{
  Document* document = documentOf(construction);
  return document != nullptr ? new FlowLineSpacer(*document, 0.0) : nullptr;
}

FlowObject* makePageBreak(const ArchiveConstruction& construction)
{
  Document* document = documentOf(construction);
  return document != nullptr ? new FlowPageBreak(*document) : nullptr;
}
} // namespace

ArchiveRegistry<FlowObject>& flowObjectRegistry()
{
  // Built once, on the first call; later installs through the returned reference change this same
  // registry.
  static ArchiveRegistry<FlowObject> registry = [] {
    ArchiveRegistry<FlowObject> r;
    r.Install<FlowLineBreak>("FlowLineBreak", &makeLineBreak);
    r.Install<FlowLineSpacer>("FlowLineSpacer", &makeLineSpacer);
    r.Install<FlowPageBreak>("FlowPageBreak", &makePageBreak);
    // Reserving fixes the order of these four names, so TextBox can be installed before ImageFlow
    // and still come after it.
    r.Reserve("ImageFlow").Reserve("MultipleChoiceFlow").Reserve("NotationFlow").Reserve("TextBox");
    r.Install<TextBox>("TextBox", &makeTextBox);
    r.Install<ImageFlow>("ImageFlow", &makeImageFlow);
    return r;
  }();
  return registry;
}

const ArchiveRegistry<FlowObject>& ArchivePolymorphic<FlowObject>::Registry()
{
  return flowObjectRegistry();
}

// A class without fields of its own, such as FlowPageBreak, keeps this and is stored by its name
// alone.
void FlowObject::serialize(Archive&) {}

void FlowObject::serializeAttachments(Archive& archive)
{
  // An upload gets an empty list under the same name; the object's own attachments stay as they
  // are.
  if (archive.IsWriting() && getDocument().isSavingForUpload())
  {
    prim::Array<ResourceId> none;
    archive.Field("Attachments", none);
    return;
  }
  archive.Field("Attachments", attachments);
}

void FlowLineBreak::serialize(Archive& archive)
{
  archive.Field("SizeX", size.x);
  archive.Field("SizeY", size.y);
}

void FlowLineSpacer::serialize(Archive& archive)
{
  archive.Field("Height", height);
}

void Flow::serialize(Archive& archive)
{
  if (archive.IsWriting())
  {
    archive.Field("Objects", objects);
    return;
  }
  if (!archive.IsReading())
    return;
  const ArchiveReadNode node = archive.TakeChild("Objects");
  // Without the field the flow keeps the objects it holds, as nothing has been deleted yet.
  if (!node.IsValid())
    return;
  // The flow owns the objects it held: they go, with the layout tables that
  // point at their regions; the overlays stay.
  pages.Clear();
  regionSequence.Clear();
  regionOwners.Clear();
  pageFirstRegion.Clear();
  while (objects.size() > 0)
  {
    delete objects.fromEnd(0);
    objects.removeAt(objects.size() - 1);
  }
  prim::List<FlowObject*> read;
  archive.ReadContainerNode(node, read, true);
  // What was claimed belongs to the flow, even when the load fails later;
  // the flow never holds null.
  for (prim::count i = 0; i < read.size(); ++i)
    if (read[i] != nullptr)
      objects.append(read[i]);
}
