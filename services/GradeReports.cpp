// The grade-report queue: reports wait in the state file, with a copy of the
// graded document when the assignment collects one, until the course server
// accepts or refuses them.
#include "services/GradeReports.h"

#include "services/Globals.h"
#include "services/InfoComponent.h"
#include "services/MessageBoxes.h"
#include "services/Translation.h"
#include "primitives/File.h"
#include "primitives/String.h"

namespace
{
// The course whose reports are never sent.
const char* const demonstrationCourse = "4b9ff876-7788-4be6-80ae-1914044c8107";

juce::String uuidOf(const juce::XmlElement& metadata, const char* child)
{
  const juce::XmlElement* element = metadata.getChildByName(child);
  const juce::XmlElement* uuid = element != nullptr ? element->getChildByName("uuid") : nullptr;
  return uuid != nullptr ? uuid->getAllSubText() : juce::String();
}

bool gradeIsZero(const juce::XmlElement& metadata)
{
  return gradeReportPercentCorrect(metadata.getChildByName("gradereport")).getDoubleValue() <= 0;
}

// The index of the report whose metadata reads as the text, passing over
// the first ones so read; -1 when there is none.
int indexOfReport(const juce::OwnedArray<juce::XmlElement>& reports, const juce::String& text, int passed)
{
  for (int i = 0; i < reports.size(); ++i)
    if (reports[i]->toString(juce::XmlElement::TextFormat().singleLine()) == text && passed-- == 0)
      return i;
  return -1;
}

void writeGradingLog(Globals& globals, const juce::String& line)
{
  globals.writeLog("grading", line);
}

// The box of one upload attempt. The attempt and its task share the slot: the
// task can outlive the attempt (after Cancel its request may still be
// running), and finds the slot empty then. It is read and written only on
// the message thread or under the message-manager lock.
struct UploadBoxSlot
{
  InfoComponent* box = nullptr;
};

class AsyncUploadFile : public AsynchronousTask
{
public:
  AsyncUploadFile(Globals& g, const juce::String& file, const juce::String& name, std::shared_ptr<UploadBoxSlot> s)
      : AsynchronousTask(0, false), globals(g), path(file), displayName(name), slot(std::move(s))
  {
  }

  void execute() override
  {
    status = globals.network->uploadFile(path, displayName, uploadProgressCallback, slot.get());
  }

  void complete() override
  {
    if (slot->box != nullptr)
      InfoComponent::closeWithResult(slot->box, status == 200 ? 1 : 2);
  }

private:
  Globals& globals;
  const juce::String path, displayName;
  const std::shared_ptr<UploadBoxSlot> slot;
  int status = 0;
};
} // namespace

bool uploadProgressCallback(void* context, juce::int64 sent, juce::int64 total)
{
  // Gives up rather than wait when the thread is asked to stop, so that
  // stopping the network thread never waits for the message thread.
  const juce::MessageManagerLock hold(juce::Thread::getCurrentThread());
  if (!hold.lockWasGained())
    return false;
  auto* slot = static_cast<UploadBoxSlot*>(context);
  if (slot == nullptr || slot->box == nullptr || slot->box->getResult() == 0)
    return false;
  slot->box->getProgress() = sent < 0 || total <= 0 ? -1.0 : double(sent) / double(total);
  return true;
}

juce::String gradeReportPercentCorrect(const juce::XmlElement* gradeReport)
{
  const juce::XmlElement* summary = gradeReport != nullptr ? gradeReport->getChildByName("summary") : nullptr;
  const juce::XmlElement* grade = summary != nullptr ? summary->getChildByName("grade") : nullptr;
  return grade != nullptr ? grade->getStringAttribute("percent-correct") : juce::String();
}

void showSubmittedMessage(const juce::String& title, const juce::String& text, Document* document)
{
  showInformationMessage(title, text, document, true);
}

bool uploadFile(Globals& globals, Document* document, const juce::String& path, const juce::String& displayName)
{
  if (document == nullptr)
    return globals.network->uploadFile(path, displayName) == 200;
  const juce::String title = translateKey("LabelUploading");
  for (;;)
  {
    // Each attempt has a box, a task and a slot of its own, so a task of an
    // earlier attempt never touches a later attempt's box.
    auto slot = std::make_shared<UploadBoxSlot>();
    auto box = std::make_unique<InfoComponent>(0, title, translateKey("MsgUploading") + " " + displayName, false,
                                               juce::String(), juce::String(), translateKey("LabelCancel"), 0, 0, 1,
                                               true);
    slot->box = box.get();
    globals.network->addTask(new AsyncUploadFile(globals, path, displayName, slot));
    const int result = runBox(*box, document);
    slot->box = nullptr;
    box.reset();
    if (result == 0)
      return false;
    if (result == 1)
    {
      showSubmittedMessage(title, translateKey("MsgUploadSuccessful"), document);
      return true;
    }
    if (showChoice(title, translateKey("MsgUploadFailed"), translateKey("LabelTryAgain"), translateKey("LabelCancel"),
                   document, 1, true) == 0)
      return false;
  }
}

void Globals::queueGradeReport(const juce::XmlElement& metadata, const juce::File& documentFile,
                               const juce::MemoryBlock* documentCopy)
{
  writeGradingLog(*this, "queuing grade report for assignment " + uuidOf(metadata, "assignment"));
  if (gradeIsZero(metadata))
    writeGradingLog(*this, "  grade being QUEUED is 0!");
  if (documentCopy != nullptr)
  {
    writeGradingLog(*this, "  also queuing file for upload");
    const juce::File folder = getUploadFolder();
    folder.createDirectory();
    const juce::File target = folder.getNonexistentChildFile(documentFile.getFileNameWithoutExtension(),
                                                             documentFile.getFileExtension(), false);
    prim::console << "WROTE UPLOAD FILE TO " << target.getFullPathName() << "\n";
    // A partial copy would later go up as the student's work: the copy is
    // written whole or not at all.
    if (!prim::WriteFile(target, documentCopy->getData(), prim::count(documentCopy->getSize())))
      prim::console << "Error: the document copy could not be written to " << target.getFullPathName() << "\n";
    queuedFiles.add(new QueuedFile(target.getFullPathName(), documentFile.getFileName(), folder));
  }
  else
    queuedFiles.add(new QueuedFile);
  queuedMetadata.add(new juce::XmlElement(metadata));
  saveState();
}

bool Globals::submitQueuedGradeReports(bool showErrors, bool showOldSubmitted, bool lastIsCurrent, Document* document)
{
  // The pass sends the reports this process holds when it starts, each
  // unless another process of the program has answered it meanwhile: the
  // state file is read again before each request. Reports another process
  // queued are its own to send (or the next start's). Reports are told
  // apart by their text, as the state file holds them.
  juce::StringArray toSend;
  for (const juce::XmlElement* metadata : queuedMetadata)
    toSend.add(metadata->toString(juce::XmlElement::TextFormat().singleLine()));
  std::vector<bool> keptInPass(size_t(toSend.size()), false);
  mergeSavedState();
  const int reportsBefore = queuedMetadata.size();
  if (reportsBefore > 0)
    prim::console << "attempting to upload " << reportsBefore << " queued grade reports\n";
  bool currentError = false, currentLate = false, currentSubmitted = false;
  bool oldError = false, oldLate = false, oldSubmitted = false, oldAccepted = false;

  // Removes report i with its record (the record is padded when missing).
  auto removeReport = [this](int i) {
    queuedMetadata.remove(i);
    if (i < queuedFiles.size())
      queuedFiles.remove(i);
  };
  for (int n = 0; n < toSend.size(); ++n)
  {
    if (n > 0)
      mergeSavedState();
    // Reports of the same text kept earlier in the pass stay before it.
    int kept = 0;
    for (int m = 0; m < n; ++m)
      kept += toSend[m] == toSend[n] && keptInPass[m] ? 1 : 0;
    const int i = indexOfReport(queuedMetadata, toSend[n], kept);
    if (i < 0)
      continue;
    const juce::XmlElement& metadata = *queuedMetadata[i];
    if (uuidOf(metadata, "course") == demonstrationCourse)
    {
      removeReport(i);
      continue;
    }
    const bool current = lastIsCurrent && n == toSend.size() - 1;
    bool unanswered = false;
    const int status = network->submitGradeReport(metadata, unanswered);
    writeGradingLog(*this, "sending grade report for assignment " + uuidOf(metadata, "assignment"));
    if (gradeIsZero(metadata))
      writeGradingLog(*this, "  grade being UPLOADED is 0!");
    QueuedFile* const record = i < queuedFiles.size() ? queuedFiles[i] : nullptr;
    const auto accept = [&] {
      queuedMetadata.remove(i);
      QueuedFile* const copy = i < queuedFiles.size() ? queuedFiles.removeAndReturn(i) : new QueuedFile;
      copy->mayBeStored = false;
      queuedFilesToUpload.add(copy);
      if (showOldSubmitted && !current)
        oldAccepted = true;
    };
    bool marked = false;
    switch (status)
    {
    case 1402:
      writeGradingLog(*this, "  response is MultiSubmissionNotAllowed");
      if (record != nullptr && record->mayBeStored)
      {
        // An earlier attempt of this report reached the server and its
        // answer was lost: the submission the server holds is this one.
        // Discarded, its graded copy would never go up, and the student
        // would be told the work was refused.
        writeGradingLog(*this, "  an earlier attempt of this report reached the server unanswered: taken as accepted");
        accept();
        break;
      }
      removeReport(i);
      if (showErrors)
        (current ? currentSubmitted : oldSubmitted) = true;
      break;
    case 1403:
      writeGradingLog(*this, "  response is LateSubmissionNotAllowed");
      removeReport(i);
      if (showErrors)
        (current ? currentLate : oldLate) = true;
      break;
    case 1404:
      writeGradingLog(*this, "  response is AssignmentBelongToDemoCourse");
      removeReport(i);
      break;
    case 200:
      writeGradingLog(*this, "  response is HttpOk");
      accept();
      break;
    default:
      writeGradingLog(*this, "  error sending report");
      if (showErrors)
        (current ? currentError : oldError) = true;
      keptInPass[size_t(n)] = true;
      if (unanswered && record != nullptr && !record->mayBeStored)
        marked = record->mayBeStored = true;
      break;
    }
    // An answered report is saved as gone before the next request: a
    // process killed later in the pass would otherwise send it again. A
    // report the server may hold is saved as such, for the next start.
    if (status == 200 || status == 1402 || status == 1403 || status == 1404 || marked)
      saveState();
  }

  const juce::String couldNot = translateKey("LabelCouldNotSubmitGradeReport");
  if (currentError)
    showWarningMessage(couldNot, translateKey("MsgCouldNotSubmitGradeReport"), document);
  else if (currentLate)
    showWarningMessage(couldNot, translateKey("MsgAssignmentPastDue"), document);
  else if (currentSubmitted)
    showWarningMessage(couldNot, translateKey("MsgCouldNotSubmitMultiGradeReport"), document);
  if (oldAccepted)
    showSubmittedMessage(translateKey("LabelGradeReportSubmitted"), translateKey("MsgOldGradeReportSubmitted"),
                         document);
  if (oldLate)
    showWarningMessage(couldNot, translateKey("MsgLateOldGradeReport"), document);
  if (oldSubmitted)
    showInformationMessage(couldNot, translateKey("MsgOldCouldNotSubmitMulti"), document);
  if (oldError)
    showWarningMessage(couldNot, translateKey("MsgCouldNotSubmitOldGradeReport"), document);

  const int uploadsBefore = queuedFilesToUpload.size();
  // Each copy goes up unless another process has sent it meanwhile; copies
  // are told apart by their paths, each a file of its own.
  const auto indexOfCopy = [this](const juce::String& path) {
    for (int j = 0; j < queuedFilesToUpload.size(); ++j)
      if (queuedFilesToUpload[j]->filename == path)
        return j;
    return -1;
  };
  juce::StringArray toUpload;
  for (int j = lastIsCurrent ? juce::jmax(0, uploadsBefore - 1) : 0; j < uploadsBefore; ++j)
    toUpload.add(queuedFilesToUpload[j]->filename);
  for (int n = 0; n < toUpload.size(); ++n)
  {
    if (n > 0)
      mergeSavedState();
    const int j = indexOfCopy(toUpload[n]);
    if (j < 0)
      continue;
    const juce::String path = toUpload[n], displayName = queuedFilesToUpload[j]->displayFilename;
    if (path.isEmpty() || !juce::File(path).existsAsFile())
    {
      queuedFilesToUpload.remove(j);
      continue;
    }
    if (uploadFile(*this, document, path, displayName))
    {
      // The progress box's loop may have let a save take in another
      // process's changes: the record is found again.
      const int sent = indexOfCopy(path);
      if (sent >= 0)
      {
        queuedFilesToUpload[sent]->uploaded = true;
        queuedFilesToUpload.remove(sent);
      }
      saveState();
    }
  }

  if (queuedMetadata.size() != reportsBefore || queuedFilesToUpload.size() != uploadsBefore)
    saveState();
  return queuedMetadata.isEmpty();
}
