#include "document/FlowEditing.h"

#include "services/Globals.h"
#include "document/AssessmentServices.h"
#include "document/Content.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/FlowArchive.h"
#include "document/FlowBreaks.h"
#include "document/FlowObject.h"
#include "document/ImageFlow.h"
#include "document/TextBox.h"
#include "document/ShellServices.h"
#include "document/TextStyle.h"
#include "graph/Archive.h"
#include "score/Music.h"
#include "assets/ImageResource.h"
#include "assets/ResourceArchive.h"
#include "primitives/String.h"

#include <algorithm>
#include <vector>

namespace
{
void say(const char* text)
{
  prim::console << text << "\n";
}

// Places the cursor after the flow was laid out again: the page group's
// cursor, the drawn cursor and its blink.
void placeCursorAt(Document& document, const FlowGap& cursor)
{
  if (PageGroup* group = document.getPageGroup())
    group->cursor = cursor;
  document.getFlow()->layout();
  document.getFlow()->placeCursor(cursor, false);
  document.restartCursorBlink();
}

void postDelete(Document& document, const FlowGap& cursor)
{
  placeCursorAt(document, cursor);
  document.clearSelectionRange();
  document.markDirty();
}

// A new object behind a long one (a score of several systems, a text over
// pages) can start below the part of the workspace in view: the page view
// then scrolls to its top, so that what was just generated or pasted shows.
// An object whose first piece is in view keeps the view where it is.
void showInsertedObject(Document& document, const FlowObject& object)
{
  PageGroup* group = document.getPageGroup();
  Content* content = document.getContent();
  const Flow* flow = document.getFlow();
  juce::Viewport* view = content != nullptr ? content->findParentComponentOfClass<juce::Viewport>() : nullptr;
  if (group == nullptr || view == nullptr)
    return;
  const FlowRegion* region = flow->getRegion(flow->getFirstRegionIndex(&object));
  if (region == nullptr || region->getPage() < 0 || region->getPage() >= group->getPageCount())
    return;
  // The Content takes the size of the workspace that now holds the object.
  document.refresh(true);
  const Page& page = *group->getPage(region->getPage());
  const prim::planar::IntVector a = group->toPixelPosition(page, region->getPosition());
  const prim::planar::IntVector b = group->toPixelPosition(page, region->getPosition() + region->getSize());
  // The workspace counts upwards from the Content's bottom edge.
  const prim::int64 height = content->getHeight();
  const juce::Rectangle<prim::int64> box(std::min(a.x, b.x), height - std::max(a.y, b.y),
                                         std::max<prim::int64>(1, std::abs(b.x - a.x)),
                                         std::max<prim::int64>(1, std::abs(b.y - a.y)));
  const juce::Rectangle<int> area = view->getViewArea();
  const juce::Rectangle<prim::int64> shown(area.getX(), area.getY(), area.getWidth(), area.getHeight());
  // A piece larger than the view shows when its top left corner does.
  const juce::Rectangle<prim::int64> corner =
      box.withSize(std::min(box.getWidth(), shown.getWidth()), std::min(box.getHeight(), shown.getHeight()));
  if (shown.contains(corner))
    return;
  const prim::int64 margin = document.getGlobals().workspaceMargin;
  const prim::int64 x = shown.getX() <= corner.getX() && corner.getRight() <= shown.getRight() ? shown.getX()
                                                                                            : box.getX() - margin;
  const auto clamp = [](prim::int64 v) { return int(std::max<prim::int64>(0, std::min<prim::int64>(v, 1 << 30))); };
  view->setViewPosition(clamp(x), clamp(box.getY() - margin));
}

FlowGap currentCursor(const Document& document)
{
  const PageGroup* group = document.getPageGroup();
  return group != nullptr ? group->cursor : FlowGap();
}

// The clipboard's archive: one record whose field "" is the list of flow
// objects and whose field "Resources" holds the pictures and attachments
// they name, so that they show in another document too. Only this program
// reads these bytes.
struct FlowObjectClip
{
  prim::List<FlowObject*> objects;
  prim::List<ResourceManager::Resource*> resources;
  void serialize(Archive& archive)
  {
    archive.Field("", Archive::Owning(objects));
    archive.Field("Resources", Archive::Owning(resources));
  }
};

// The resources of the manager that the objects name, each once, in the
// manager's order.
prim::List<ResourceManager::Resource*> namedResources(const prim::List<FlowObject*>& objects,
                                                      const ResourceManager& manager)
{
  std::vector<ResourceId> named;
  for (prim::count i = 0; i < objects.size(); ++i)
  {
    const FlowObject& object = *objects[i];
    for (prim::count k = 0; k < object.attachments.n(); ++k)
      named.push_back(object.attachments[k]);
    if (const auto* image = dynamic_cast<const ImageFlow*>(&object))
      named.push_back(image->imageId);
  }
  prim::List<ResourceManager::Resource*> result;
  for (prim::int64 i = 0; i < manager.getNumResources(); ++i)
  {
    ResourceManager::Resource* resource = manager.getResource(i);
    if (std::find(named.begin(), named.end(), resource->id) != named.end())
    {
      result.append(resource);
      named.erase(std::remove(named.begin(), named.end(), resource->id), named.end());
    }
  }
  return result;
}

class DocumentFlowObjectArchiver : public FlowObjectArchiver
{
public:
  bool writeFlowObjects(const Flow& flow, prim::int64 from, prim::int64 to, juce::MemoryBlock& bytes) override
  {
    FlowObjectClip clip;
    for (prim::int64 i = juce::jmax<prim::int64>(from, 0); i < to && i < flow.getObjectCount(); ++i)
      clip.objects.append(flow.getObject(i));
    if (clip.objects.size() == 0)
      return false;
    if (const ResourceManager* manager = flow.getDocument().getResourceManager())
      clip.resources = namedResources(clip.objects, *manager);
    juce::MemoryOutputStream output(bytes, false);
    Archive archive(output);
    return archive.Save(clip);
  }

  prim::Array<FlowObject*> readFlowObjects(Document& document, const juce::MemoryBlock& bytes) override
  {
    FlowObjectClip clip;
    juce::MemoryInputStream input(bytes, false);
    Archive archive(input, &document);
    // The pictures of one paste share one bound, as those of a document do.
    const StoredPictureBudget budget;
    const bool read = archive.Load(clip);
    prim::Array<FlowObject*> objects;
    for (prim::count i = 0; i < clip.objects.size(); ++i)
      if (FlowObject* object = clip.objects[i])
      {
        // Damaged bytes give no objects at all, not a part of them.
        if (read)
          objects.Add() = object;
        else
          delete object;
      }
    // A resource the document lacks joins it, as an inserted picture does;
    // it stays when the paste is undone, like a picture whose insert is.
    ResourceManager* manager = document.getResourceManager();
    for (prim::count i = 0; i < clip.resources.size(); ++i)
      if (ResourceManager::Resource* resource = clip.resources[i])
      {
        if (read && objects.n() > 0 && manager != nullptr && manager->findResource(resource->id) == nullptr)
          manager->addResource(resource);
        else
          delete resource;
      }
    return objects;
  }
};
} // namespace

FlowObjectArchiver& documentFlowObjectArchiver()
{
  static DocumentFlowObjectArchiver archiver;
  return archiver;
}

//------------------------------------------------------------------------------
// Deleting

bool UndoDeleteFlowObject::perform()
{
  say("performing DeleteFlowObject");
  held.reset(flow->takeObject(index));
  return true;
}

bool UndoDeleteFlowObject::undo()
{
  say("undoing DeleteFlowObject");
  if (held == nullptr)
    return false;
  flow->putObject(index, held.release());
  return true;
}

bool UndoPostDeleteFlowObjects1::undo()
{
  say("undoing PostDeleteFlowObjects");
  postDelete(*document, cursor);
  return true;
}

bool UndoPostDeleteFlowObjects2::perform()
{
  say("performing PostDeleteFlowObjects");
  postDelete(*document, cursor);
  return true;
}

void Content::deleteSelectedObjects()
{
  Document& document = getDocument();
  Flow* flow = document.getFlow();
  PageGroup* group = document.getPageGroup();
  if (flow == nullptr || group == nullptr)
    return;
  prim::planar::IntVector range = document.getSelectionRange();
  if (range.x > range.y)
    std::swap(range.x, range.y);
  const prim::planar::IntVector objects = document.getSelectedObjectRange();
  const prim::int64 first = objects.x, last = objects.y;

  const auto widen = [&](prim::int64 a, prim::int64 b) {
    flow->showSelection(a, b + 1, 0);
    document.setSelectionRange(a, b + 1);
    document.markDirty();
  };

  if (first == -1)
  {
    // Nothing selected: the object just before the cursor is outlined.
    FlowGap cursor = group->cursor;
    if (!cursor.after)
      --cursor.region;
    if (cursor.region < 0 || cursor.region >= flow->getRegionCount())
      return;
    const FlowObject* object = flow->getObjectOfRegion(flow->getRegion(cursor.region));
    if (object == nullptr)
      return;
    widen(flow->getFirstRegionIndex(object), flow->getLastRegionIndex(object));
    return;
  }
  const prim::int64 a = flow->getFirstRegionIndex(flow->getObject(first));
  const prim::int64 b = flow->getLastRegionIndex(flow->getObject(last));
  if (a != range.x || b != range.y - 1)
  {
    widen(a, b);
    return;
  }
  // A text box being edited goes with the others; nothing edits it any more.
  document.setTextEditing(false);
  const FlowGap before(a, false), behind(b + 1, false);
  document.beginNewTransaction();
  document.perform(new UndoPostDeleteFlowObjects1(document, behind));
  for (prim::int64 i = last; i >= first; --i)
    document.perform(new UndoDeleteFlowObject(*flow, i));
  document.perform(new UndoPostDeleteFlowObjects2(document, before));
}

void Content::deleteFlowObject(FlowObject& object)
{
  Document& document = getDocument();
  Flow* flow = document.getFlow();
  if (flow == nullptr || document.isStudentRole() || flow->getObjectIndex(&object) < 0)
    return;
  const prim::int64 first = flow->getFirstRegionIndex(&object);
  if (first < 0)
    return;
  const bool selected = document.getSelectedFlowObject() == &object;
  // The object's regions, selected whole, go as a selection of whole
  // objects does.
  document.enterCursorMode();
  document.setSelectionRange(first, flow->getLastRegionIndex(&object) + 1);
  deleteSelectedObjects();
  document.markDirty();
  // The side panel edited the object: it now shows that nothing is
  // selected instead of a greyed editor of an object that is gone.
  if (selected && flow->getObjectIndex(&object) < 0)
    if (WindowHost* window = document.getWindow())
      window->showEditor(0);
}

bool Content::isDeleteKey(const InputEvent& event)
{
  return event.type == InputEvent::Key && (event.code == 127 || event.code == 0xF728);
}

//------------------------------------------------------------------------------
// Inserting

UndoInsertFlowObject::UndoInsertFlowObject(Document& document, FlowObject* object, const char* shortName, bool select)
    : document(&document), pending(object), cursor(currentCursor(document)), select(select), shortName(shortName)
{
}

UndoInsertFlowObject::~UndoInsertFlowObject() = default;

bool UndoInsertFlowObject::perform()
{
  prim::console << "performing " << shortName << "\n";
  if (pending == nullptr)
    return false;
  Flow* flow = document->getFlow();
  const prim::int64 index = flow->insertObject(cursor, pending.get());
  // Off every gap of the flow: the object stays with the action, which the
  // undo manager then drops.
  if (index < 0)
    return false;
  insertedIndex = index;
  FlowObject& object = *pending.release();
  inserted = true;
  // The cursor steps over the object's regions, behind it: one region on
  // would stand between the pieces of a score of several systems or of a
  // text cut over pages, and the next object pasted or generated went in
  // front of it. An object that laid out into no region (a score without
  // staves) leaves the gap where it was, which now follows that object: a
  // step would be past the flow's end, and whatever came next was dropped.
  const prim::int64 firstRegion = flow->getFirstRegionIndex(&object);
  if (PageGroup* group = document->getPageGroup(); group != nullptr && firstRegion >= 0)
    group->cursor.region += flow->getLastRegionIndex(&object) - firstRegion + 1;
  // A redo brings back the assignment the undo ended with the assessment.
  if (typeTakenByUndo != 0 && document->getAssignmentType() == 0)
    document->setAssignmentType(typeTakenByUndo);
  typeTakenByUndo = 0;
  afterInsert(object);
  if (select)
    showInsertedObject(*document, object);
  return true;
}

void UndoInsertFlowObject::afterInsert(FlowObject& object)
{
  if (select)
    document->selectFlowObject(&object);
}

bool UndoInsertFlowObject::undo()
{
  prim::console << "undoing " << shortName << "\n";
  Flow* flow = document->getFlow();
  if (!inserted || flow->getObject(insertedIndex) == nullptr)
    return false;
  pending.reset(flow->takeObject(insertedIndex));
  inserted = false;
  if (PageGroup* group = document->getPageGroup())
    group->cursor = cursor;
  flow->layout();
  if (resetsAssignmentType && !document->hasAssessment())
  {
    typeTakenByUndo = document->getAssignmentType();
    document->resetAssignmentType();
  }
  flow->placeCursor(cursor, false);
  document->restartCursorBlink();
  document->clearSelectionRange();
  document->markDirty();
  return true;
}

UndoAddTextAtCursor::UndoAddTextAtCursor(Document& document, FlowObject* textBox, bool select, bool caretToEnd)
    : UndoInsertFlowObject(document, textBox, "AddTextAtCursor", select), caretToEnd(caretToEnd)
{
}

void UndoAddTextAtCursor::afterInsert(FlowObject& object)
{
  if (!select)
    return;
  document->selectFlowObject(&object);
  if (auto* box = dynamic_cast<TextBox*>(&object); box != nullptr && caretToEnd)
    box->moveCaretToEnd();
}

UndoAddScoreAtCursor::UndoAddScoreAtCursor(Document& document, FlowObject* score, bool select)
    : UndoInsertFlowObject(document, score, "AddScoreAtCursor", select)
{
}

UndoAddMultiChoiceAtCursor::UndoAddMultiChoiceAtCursor(Document& document, FlowObject* question, bool select)
    : UndoInsertFlowObject(document, question, "AddMultiChoiceAtCursor", select)
{
  resetsAssignmentType = true;
}

void UndoAddMultiChoiceAtCursor::afterInsert(FlowObject& object)
{
  UndoInsertFlowObject::afterInsert(object);
  Messenger::postPacket(*document, 3, 0, nullptr);
}

UndoAddImageAtCursor::UndoAddImageAtCursor(Document& document, FlowObject* image, bool select)
    : UndoInsertFlowObject(document, image, "AddImageAtCursor", select)
{
}

void UndoAddImageAtCursor::afterInsert(FlowObject& object)
{
  UndoInsertFlowObject::afterInsert(object);
  Messenger::postPacket(*document, 3, 0, nullptr);
}

UndoAddLineFillAtCursor::UndoAddLineFillAtCursor(Document& document, FlowObject* lineFill)
    : UndoInsertFlowObject(document, lineFill, "AddLineFillAtCursor", false)
{
}

void UndoAddLineFillAtCursor::afterInsert(FlowObject& object)
{
  document->getFlow()->placeCursor(cursor, false);
  document->restartCursorBlink();
  document->selectFlowObject(&object);
}

UndoAddPageBreakAtCursor::UndoAddPageBreakAtCursor(Document& document, FlowObject* pageBreak)
    : UndoInsertFlowObject(document, pageBreak, "AddPageBreakAtCursor", false)
{
}

void UndoAddPageBreakAtCursor::afterInsert(FlowObject&)
{
  document->getFlow()->placeCursor(cursor, false);
  document->restartCursorBlink();
}

UndoAddFlowObjectFromClipboard::UndoAddFlowObjectFromClipboard(Document& document, FlowObject* object, bool select)
    : UndoInsertFlowObject(document, object, "UndoAddFlowObjectFromClipboard", select)
{
  resetsAssignmentType = true;
}

void Document::addTextAtCursor(const juce::String& text, bool select, bool caretToEnd)
{
  if (flow == nullptr)
    return;
  auto* box = new TextBox(*this, prim::String(text), makeDefaultTextStyle());
  beginNewTransaction();
  perform(new UndoAddTextAtCursor(*this, box, select, caretToEnd));
}

void Document::addScoreAtCursor(std::unique_ptr<menc::Music> score, bool select)
{
  if (score == nullptr || flow == nullptr || assessments() == nullptr)
    return;
  FlowObject* made = assessments()->makeAnalyzedScore(*this, std::move(score));
  if (made == nullptr)
    return;
  beginNewTransaction();
  perform(new UndoAddScoreAtCursor(*this, made, select));
}

void Document::addMultipleChoiceAtCursor(bool select)
{
  if (flow == nullptr || assessments() == nullptr)
    return;
  FlowObject* question = assessments()->makeQuestion(*this);
  if (question == nullptr)
    return;
  makeGradedAssignment();
  beginNewTransaction();
  perform(new UndoAddMultiChoiceAtCursor(*this, question, select));
}

void Document::addImageAtCursor(const juce::String& path, bool select)
{
  if (flow == nullptr || resourceManager == nullptr)
    return;
  // The picture stays attached when the insert is undone.
  const ImageResource* image = resourceManager->importResource<ImageResource>(prim::String(path));
  if (image == nullptr)
    return;
  beginNewTransaction();
  perform(new UndoAddImageAtCursor(*this, new ImageFlow(*this, image->id), select));
}

void Document::addLineFillAtCursor()
{
  if (flow == nullptr)
    return;
  beginNewTransaction();
  perform(new UndoAddLineFillAtCursor(*this, new FlowLineBreak(*this, 0.0, 0.0)));
}

void Document::addPageBreakAtCursor()
{
  if (flow == nullptr)
    return;
  beginNewTransaction();
  perform(new UndoAddPageBreakAtCursor(*this, new FlowPageBreak(*this)));
}

void Document::resetAssignmentType()
{
  assignmentType = 0;
}

void Document::makeGradedAssignment()
{
  if (assignmentType == 0)
    assignmentType = 2;
}

//------------------------------------------------------------------------------
// Cut, copy and paste

void Document::cutOrCopyObjects(bool cut)
{
  const prim::planar::IntVector objects = getSelectedObjectRange();
  if (objects.x == -1 || flow == nullptr)
  {
    globals->clearClipboards();
    return;
  }
  globals->copyFlowObjects(*flow, objects.x, objects.y + 1);
  prim::console << "cut/copied objects in range " << prim::int64(objects.x) << ", " << prim::int64(objects.y)
                << "\n";
  if (cut && content != nullptr)
    content->deleteSelectedObjects();
}

void Document::pasteObjects()
{
  if (!globals->hasClipboardObjects() || flow == nullptr)
    return;
  prim::Array<FlowObject*> objects = globals->pasteFlowObjects(*this);
  // A pasted question or graded score makes the document an assignment, as
  // inserting one does: else no student could take it and its file would be
  // saved as no assignment. Undoing the paste takes the type back.
  for (prim::count i = 0; i < objects.n(); ++i)
    if (objects[i]->hasAssessment())
      makeGradedAssignment();
  beginNewTransaction();
  for (prim::count i = 0; i < objects.n(); ++i)
    perform(new UndoAddFlowObjectFromClipboard(*this, objects[i], i == objects.n() - 1));
}
