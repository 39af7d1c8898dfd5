// Saving and loading documents, the body's keys and the set-up after a load.
#include "services/Globals.h"
#include "services/MessageBoxes.h"
#include "services/Translation.h"
#include "document/AssessmentServices.h"
#include "document/AssignmentMetadata.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/FlowArchive.h"
#include "document/FlowObject.h"
#include "document/Page.h"
#include "document/ShellServices.h"
#include "document/DocumentFile.h"
#include "graph/Archive.h"
#include "primitives/File.h"
#include "primitives/RegularFile.h"
#include "assets/Resource.h"
#include "assets/ResourceArchive.h"

namespace
{
juce::String makeAbsolutePath(const juce::String& path)
{
  if (path.startsWith("/") || path.startsWith("~"))
    return path;
  return juce::File::getCurrentWorkingDirectory().getFullPathName() + "/" + path;
}

// The timed-assignment counting state, stored in a value entry of its own
// as the field "". An entry without it reads as waiting (0).
struct CountingStateRecord
{
  static constexpr bool ArchiveUntracked = true;
  prim::int32& state;
  void serialize(Archive& archive) { archive.Field("", state, prim::int32(0)); }
};
} // namespace

void Document::serialize(Archive& archive)
{
  // Whether the root holds any key of a document body at all (read mode).
  bool anyKey = false;
  auto field = [&](bool present) { anyKey = anyKey || present; };
  if (pageGroup != nullptr)
    field(archive.Field("Pages", *pageGroup));
  if (flow != nullptr)
    field(archive.Field("Flows", *flow));
  field(archive.Field("AssignmentType", assignmentType));
  field(archive.Field("AssignmentTime", assignmentTime));
  field(archive.Field("IncrementalGrading", incrementalGrading));
  field(archive.Field("StudentRole", studentRole));
  int gradeCount = GradeDistribution::size;
  Archive::ArrayView<double> grades(gradeDistribution.values, &gradeCount);
  field(archive.Field("GradeDistribution", grades));
  if (resourceManager != nullptr)
  {
    resourceManager->setSavingForUpload(savingForUpload);
    field(archive.Field("Resources", *resourceManager));
    resourceManager->setSavingForUpload(false);
  }
  field(archive.Field("CodeSignData", metadata));
  // Without it the time left is the time allowed.
  const bool counterRead = archive.Field("timeCounter", timeCounter);
  field(counterRead);
  if (archive.IsReading() && !counterRead)
    timeCounter = assignmentTime;
  CountingStateRecord counting{countingState};
  field(archive.Field("countingState", counting));
  // A document saved while its countdown ran waits again when opened.
  if (archive.IsReading() && countingState == 1)
    countingState = 0;
  field(archive.Field("showGrade", showGrade));
  // A container whose root holds none of them is another record where the
  // body belongs (a whole document file, a score file): opened as a
  // document it would come up empty as though that were what was saved.
  if (archive.IsReading() && !anyKey)
    archive.Fail("Qvm archive holds no document");
}

bool Document::writeBody(juce::OutputStream& output)
{
  Archive archive(output);
  return archive.Save(*this);
}

bool Document::writeBody(DocumentFile& record)
{
  juce::MemoryOutputStream output(record.document, false);
  return writeBody(output);
}

bool Document::readBody(juce::InputStream& input)
{
  Archive archive(input, static_cast<void*>(this));
  return archive.Load(*this);
}

bool Document::readBody(const DocumentFile& record)
{
  const DocumentBodyBytes body = record.getBody();
  juce::MemoryInputStream input(body.data, body.size, false);
  return readBody(input);
}

void Document::save(juce::String& path, bool keepName, juce::MemoryBlock* target)
{
  if (path.isEmpty())
    return;
  // Compared with its letter case, as the file system compares names:
  // "Lesson.SNV" is written as "Lesson.SNV.snv".
  if (!path.endsWith(".snv"))
    path << ".snv";
  const juce::String previousName = fileName;
  fileName = makeAbsolutePath(path);

  DocumentFile record;
  bool written = writeBody(record);
  if (written)
  {
    // The block or the file is replaced only by a complete archive.
    juce::MemoryBlock bytes;
    {
      juce::MemoryOutputStream output(bytes, false);
      written = DocumentFile::writeTo(output, record);
      output.flush();
    }
    if (written && target != nullptr)
      target->swapWith(bytes);
    else if (written && !prim::WriteFile(juce::File(fileName), bytes.getData(), prim::count(bytes.getSize())))
    {
      prim::console << "Error: could not write " << fileName << "\n";
      written = false;
    }
  }
  if (!written)
  {
    // The old file (written whole or not at all) and the saved state stay.
    fileName = previousName;
    showWarningMessage(translateKey("LabelSaveError"), translateKey("InfoSaveError") + path + ".", this);
    return;
  }

  globals->recentFiles.addFile(juce::File(fileName));
  if (keepName)
    fileName = previousName;
  else if (window != nullptr)
    window->setName(getTitle());
  refresh(true);
  if (!keepName)
  {
    changed = false;
    savedUndoPosition = undoPosition;
    titleMarked = true; // the title was just set without the mark
    updateTitle();
    fileKnown = true;
  }
  postChanged();
}

Document* Document::load(const juce::String& path, bool intoThisDocument, const juce::MemoryBlock* source)
{
  if (path.isEmpty())
    return nullptr;
  const juce::String absolute = makeAbsolutePath(path);
  if (source == nullptr && !juce::File(absolute).existsAsFile())
  {
    showWarningMessage(translateKey("LabelLoadError"),
                       translateKey("InfoLoadError1") + path + translateKey("InfoLoadError2"), this);
    return nullptr;
  }
  if (isInUse() && !intoThisDocument)
    return loadIntoNewDocument(path, source, false);

  // The record and the body's container are both opened before anything of
  // the document goes: a body rejected here leaves the document as it was.
  std::unique_ptr<juce::InputStream> input;
  if (source != nullptr)
    input = std::make_unique<juce::MemoryInputStream>(*source, false);
  else
  {
    // A FIFO or a device would hang the open or the read, and a file that
    // cannot be opened is no PDF either: both are a load error, not a
    // document of another kind.
    const juce::File file(absolute);
    auto stream = prim::IsReadableRegularFile(file.getFullPathName().toRawUTF8())
                      ? std::make_unique<juce::FileInputStream>(file)
                      : nullptr;
    if (stream == nullptr || !stream->openedOk())
    {
      showWarningMessage(translateKey("LabelLoadError"), translateKey("InfoLoadError") + path + ".", this);
      return nullptr;
    }
    input = std::move(stream);
  }
  if (input == nullptr || !isArchiveStream(*input))
  {
    input.reset();
    prim::console << "this isn't a .SNV file, trying to load it as a .PDF\n";
    return loadFromPdf(path, intoThisDocument, source);
  }
  DocumentFileReader reader(*input, static_cast<void*>(this));
  if (!reader.open())
  {
    showWarningMessage(translateKey("LabelLoadError"), translateKey("InfoLoadError") + path + ".", this);
    return nullptr;
  }
  Archive& body = reader.body();
  DocumentFile& record = reader.record;

  if (!replaceWithBody(body, absolute))
  {
    showWarningMessage(translateKey("LabelLoadError"), translateKey("InfoLoadError") + path + ".", this);
    return nullptr;
  }
  if (record.getMetaData() != nullptr)
    metadata = record.releaseMetaData();
  finishLoading();
  return this;
}

Document* Document::loadIntoNewDocument(const juce::String& path, const juce::MemoryBlock* source, bool pdf)
{
  // A file that cannot be read opens nothing: the window made for it closes
  // again once its failure was shown, and the document in use stays current.
  auto* fresh = new Document(*globals);
  if (Document* loaded = pdf ? fresh->loadFromPdf(path, false, source) : fresh->load(path, false, source))
    return loaded;
  if (globals->documents.contains(fresh))
    fresh->clear(true);
  return nullptr;
}

bool Document::replaceWithBody(Archive& body, const juce::String& newFileName)
{
  const juce::String previousName = fileName;
  const bool previousFileKnown = fileKnown;
  std::unique_ptr<juce::XmlElement> previousMetadata =
      metadata != nullptr ? std::make_unique<juce::XmlElement>(*metadata) : nullptr;

  clear(false);
  fileName = newFileName;
  reset();
  fileKnown = true;
  if (body.Load(*this))
    return true;
  clear(false);
  fileName = previousName;
  metadata = std::move(previousMetadata);
  reset();
  fileKnown = previousFileKnown;
  if (window != nullptr)
    window->setName(getTitle());
  return false;
}

namespace
{
// In cursor mode the cursor between objects stands at the page group's gap
// as the flow is laid out now. Students get none: typing inserts nothing
// there. A selection dragged across objects collapses to the cursor, so
// Delete never acts on a range nobody sees. A selected object keeps its own
// outline or caret.
void placeCursorAtGap(Document& document)
{
  Flow* flow = document.getFlow();
  PageGroup* group = document.getPageGroup();
  if (flow == nullptr || group == nullptr || !document.isCursorMode())
    return;
  group->anchor = group->cursor;
  document.clearSelectionRange();
  flow->placeCursor(group->cursor, false);
}
} // namespace

void Document::setStudentRole(bool on)
{
  studentRole = on;
  if (on)
    timeCounter = assignmentTime;
  placeCursorAtGap(*this);
  refresh(true);
}

bool Document::isReadOnlyForStudent() const
{
  return studentRole && (countingState == 2 || hasGradeReport());
}

void Document::finishLoading()
{
  if (const juce::XmlElement* assignmentMetadata = getAssignmentMetadata())
  {
    const juce::XmlElement* assignment = getMetadataAssignment(assignmentMetadata);
    const juce::String fileType = getAssignmentFileType(assignment);
    if (fileType == "practice")
      assignmentType = 1;
    else if (fileType == "assignment")
      assignmentType = 2;
    readIncrementalGrading(assignment, incrementalGrading);
    if (isTimedAssignment(assignment))
      assignmentTime = getTimedAssignmentTime(assignment);
    setStudentRole(true);
    if (window != nullptr)
      window->setName(getAssignmentTitle(assignment));
  }
  if (isShowingTimer() && incrementalGrading)
    incrementalGrading = false;

  AssessmentServices* services = assessments();
  const bool editable = !isReadOnlyForStudent();
  if (studentRole && editable && services != nullptr && flow != nullptr)
  {
    prim::int64 n = 0;
    for (prim::count i = 0; i < flow->getObjectCount(); ++i)
    {
      FlowObject* object = flow->getObject(i);
      if (object == nullptr || !services->isScore(*object))
        continue;
      const bool transposing = services->isTransposingAssignment(*object);
      juce::String line;
      line << "Notation " << ++n << ": Assessment.RandomWidth=" << services->getRandomWidth(*object)
           << " Assessment.RandomAccidentals=" << services->getRandomAccidentals(*object)
           << " IsTransposingAssignment=" << (transposing ? 1 : 0) << "\n";
      prim::console << line;
      if (transposing)
        services->randomizeKey(*object);
    }
  }

  if (pageGroup != nullptr)
  {
    for (prim::count i = 0; i < pageGroup->getPageCount(); ++i)
      if (Page* page = pageGroup->getPage(i))
        page->applyPageGroupGeometry(*pageGroup);
    pageGroup->updateLayout(true);
  }
  if (editable && services != nullptr && flow != nullptr)
    for (prim::count i = 0; i < flow->getObjectCount(); ++i)
      if (FlowObject* object = flow->getObject(i); object != nullptr && services->isScore(*object))
        services->analyzeAndReflow(*object);
  queueAssignmentInfoRefresh(false);
  if (flow != nullptr)
    flow->layout();
  // The cursor the empty document was set up with stood before the body was
  // read: at the page's corner, and in a document the body may have put in
  // the student role.
  placeCursorAtGap(*this);
  globals->recentFiles.addFile(juce::File(fileName));
  postChanged();
  if (window != nullptr)
    window->updatePageGroupWidth();
  postPacket(*this, 8, 0, nullptr);
}
