// The grade-report queue: reports wait in the state file, with a copy of the
// graded document when the assignment collects one, until the course server
// accepts or refuses them.
#include "services/GradeReports.h"

#include "services/Globals.h"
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

void writeGradingLog(Globals& globals, const juce::String& line)
{
  globals.writeLog("grading", line);
}
} // namespace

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
  for (;;)
  {
    if (globals.network->uploadFile(path, displayName) == 200)
    {
      showSubmittedMessage(translateKey("LabelUploading"), translateKey("MsgUploadSuccessful"), document);
      return true;
    }
    if (showQuestion(translateKey("LabelUploading"), translateKey("MsgUploadFailed"), translateKey("LabelTryAgain"),
                     translateKey("LabelCancel"), {}, document) != 1)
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
  for (int i = 0; i < queuedMetadata.size();)
  {
    const juce::XmlElement& metadata = *queuedMetadata[i];
    if (uuidOf(metadata, "course") == demonstrationCourse)
    {
      removeReport(i);
      continue;
    }
    const bool current = lastIsCurrent && i == queuedMetadata.size() - 1;
    const int status = network->submitGradeReport(metadata);
    writeGradingLog(*this, "sending grade report for assignment " + uuidOf(metadata, "assignment"));
    if (gradeIsZero(metadata))
      writeGradingLog(*this, "  grade being UPLOADED is 0!");
    switch (status)
    {
    case 1402:
      writeGradingLog(*this, "  response is MultiSubmissionNotAllowed");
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
      queuedMetadata.remove(i);
      queuedFilesToUpload.add(i < queuedFiles.size() ? queuedFiles.removeAndReturn(i) : new QueuedFile);
      if (showOldSubmitted && !current)
        oldAccepted = true;
      break;
    default:
      writeGradingLog(*this, "  error sending report");
      if (showErrors)
        (current ? currentError : oldError) = true;
      ++i;
      break;
    }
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
  for (int j = lastIsCurrent ? juce::jmax(0, uploadsBefore - 1) : 0; j < queuedFilesToUpload.size();)
  {
    QueuedFile& record = *queuedFilesToUpload[j];
    if (record.filename.isEmpty() || !juce::File(record.filename).existsAsFile())
    {
      queuedFilesToUpload.remove(j);
      continue;
    }
    if (uploadFile(*this, document, record.filename, record.displayFilename))
    {
      record.uploaded = true;
      queuedFilesToUpload.remove(j);
      continue;
    }
    ++j;
  }

  if (queuedMetadata.size() != reportsBefore || queuedFilesToUpload.size() != uploadsBefore)
    saveState();
  return queuedMetadata.isEmpty();
}
