// The Cloud menu built from the account's courses, the way back from one of
// its entries to the assignment's file, the opening of that file, and the
// refresh of every assignment's settings.
#include "network/CloudRecords.h"
#include "network/NetworkManager.h"
#include "primitives/String.h"

namespace
{
const char* const demoCourse = "4b9ff876-7788-4be6-80ae-1914044c8107";

// Adds the assignment's item with the running number and advances it; an
// entry whose index no command number can carry gets no item and no number
// that an older build might have left to it. False for such an entry.
bool addEntry(AssignmentInformation& assignment, juce::ApplicationCommandManager* commands, juce::PopupMenu& menu,
              int& number)
{
  if (number - NetworkManager::firstAssignmentCommand >= NetworkManager::maxAssignmentCommands)
  {
    assignment.menuItemNumber = -1;
    return false;
  }
  assignment.menuItemNumber = number++;
  if (commands != nullptr)
    menu.addCommandItem(commands, assignment.menuItemNumber, assignment.title);
  else
    menu.addItem(assignment.menuItemNumber, assignment.title);
  return true;
}
} // namespace

bool NetworkManager::addCourseMenuItems(CourseInformation& course, juce::ApplicationCommandManager* commands,
                                        juce::PopupMenu& menu)
{
  // An offset out of range (a reply of another shape) starts past the
  // last command, so nothing of the course gets a number of another kind.
  int number = firstAssignmentCommand + juce::jlimit(0, maxAssignmentCommands, course.assignmentOffset);
  bool allNumbered = true;
  const juce::StringArray& keys = course.assignmentGroups.getAllKeys();
  const juce::StringArray& names = course.assignmentGroups.getAllValues();
  for (int k = 0; k < keys.size(); ++k)
  {
    juce::PopupMenu group;
    for (AssignmentInformation* assignment : course.assignments)
      if (assignment->assignmentGroupKey == keys[k])
        allNumbered = addEntry(*assignment, commands, group, number) && allNumbered;
    menu.addSubMenu(names[k], group, true);
  }
  menu.addSeparator();
  for (AssignmentInformation* assignment : course.assignments)
    if (assignment->assignmentGroupKey == "0")
      allNumbered = addEntry(*assignment, commands, menu, number) && allNumbered;
  return allNumbered;
}

void NetworkManager::buildCloudMenu(juce::ApplicationCommandManager* commands, juce::PopupMenu& menu)
{
  if (account == nullptr)
    return;
  if (!account->coursesReceived.isEmpty())
  {
    account->coursesInUse.clear();
    account->coursesInUse.swapWith(account->coursesReceived);
  }
  bool allNumbered = true;
  for (CourseInformation* course : account->coursesInUse)
  {
    juce::PopupMenu items;
    allNumbered = addCourseMenuItems(*course, commands, items) && allNumbered;
    menu.addSubMenu(course->title, items, true);
  }
  if (!allNumbered)
    prim::console << "Warning: more assignments than commands\n";
  menu.addSeparator();
}

juce::String NetworkManager::findAssignmentFileUuid(const juce::OwnedArray<CourseInformation>& courses, int position,
                                                    int index, bool& demo)
{
  for (int p = juce::jmax(0, position); p < courses.size(); ++p)
  {
    const CourseInformation& course = *courses.getUnchecked(p);
    if (juce::int64(index) >= juce::int64(course.assignmentOffset) + course.assignments.size())
      continue;
    const int wanted = firstAssignmentCommand + index;
    for (const AssignmentInformation* assignment : course.assignments)
      if (assignment->menuItemNumber == wanted)
      {
        if (course.uuid.toDashedString() == demoCourse)
          demo = true;
        return assignment->fileUuid.toDashedString();
      }
    return {};
  }
  return {};
}

Document* NetworkManager::openAssignment(Document* document, int index)
{
  bool demo = false;
  juce::String fileUuid;
  if (account != nullptr && index >= 0 && index < maxAssignmentCommands)
    fileUuid = findAssignmentFileUuid(account->coursesInUse, 0, index, demo);
  if (demo)
    NetworkManager::trace("this is a demo assignment file");
  std::unique_ptr<FileDownloadInformation> download = fileDownload(fileUuid);
  Document* opened = nullptr;
  if (download->statusType == Result::requestSucceeded)
  {
    NetworkManager::trace("File name = " + download->fileName);
    if (download->metadataInserted)
    {
      if (hooks.openDownload)
        opened = hooks.openDownload(document, *download);
    }
    else
    {
      printFileDownloadInformation(*download);
      if (hooks.showWarning)
        hooks.showWarning("Download Error", "Sorry, Assignment Information not found: " + download->fileName, document);
    }
  }
  else
  {
    printFileDownloadInformation(*download);
    if (hooks.showWarning)
      hooks.showWarning("Download Error", "Sorry, Download failed: " + getStatusMessage(download->code), document);
  }
  return opened;
}

void NetworkManager::refreshAssignments()
{
  if (account == nullptr)
    return;
  // The UUIDs are taken first: the walk never depends on the records while
  // requests run.
  juce::StringArray uuids;
  for (const CourseInformation* course : account->coursesInUse)
    for (const AssignmentInformation* assignment : course->assignments)
      uuids.add(assignment->uuid.toDashedString());
  for (const juce::String& uuid : uuids)
  {
    AssignmentInfo dropped;
    updateAssignmentInfo(uuid, dropped, {});
  }
}
