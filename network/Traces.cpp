// The console traces of the cloud records, for diagnosis. The account's
// password and the request bodies are never printed.
#include "network/CloudRecords.h"
#include "network/NetworkManager.h"
#include "primitives/String.h"

namespace
{
// Adds the line end and writes at once. It does not look at debugOutput, so the test belongs to
// the callers.
void line(const juce::String& text)
{
  prim::console << text + "\n";
}

// Prints the status of a record whose request did not succeed, in place of its fields. It takes
// the common Result base, so it serves user and download records alike. Both callers have tested
// debugOutput before they get here.
void notInitialised(const char* what, const NetworkManager::Result& result)
{
  line(juce::String(what) + " Object not initialized.");
  line("Network Status Type: " + NetworkManager::getStatusTypeName(result));
  line("Status Code: " + juce::String(result.code));
}
} // namespace

// The text is built by the caller before the test, so a costly message costs the same with tracing
// off.
void NetworkManager::trace(const juce::String& text)
{
  if (debugOutput)
    line(text);
}

// The two banner lines frame the output even when no account is set. The record between them needs
// both an account and debugOutput.
void NetworkManager::printNetworkInformation() const
{
  line("=============Network Information==============");
  if (account != nullptr && debugOutput)
    printUserInformation(*account);
  line("=============End of Network Info==============");
}

// Top of a descent through the account: the user's own fields, then each media collection, then
// each course, which in turn prints its assignments. Each level tests debugOutput again, so each
// can also be called alone.
void NetworkManager::printUserInformation(const UserInformation& user)
{
  if (!debugOutput)
    return;
  // A record that did not succeed shows its status type and code and nothing else, so empty fields
  // are not mistaken for an answer.
  if (!user.isSuccess())
  {
    notInitialised("User", user);
    return;
  }
  prim::console << "################# User Information ########################\n";
  line("First Name: " + user.firstName);
  line("Middle Name: " + user.middleName);
  line("Last Name: " + user.lastName);
  line("Email Address: " + user.mail);
  line("UUID: " + user.uuid.toDashedString());
  line("Notification: " + user.notification);
  // The first literal is wrapped in juce::String because two plain character pointers cannot be
  // added.
  line(juce::String("showTeacherMenu: ") + (user.showTeacherMenu ? "TRUE" : "FALSE"));
  line("");
  line("Media Collections: ");
  // The pointers are only borrowed for printing. They are dereferenced without a test, so the list
  // must hold no null entry; the course, file and assignment loops rely on the same.
  for (const MediaCollection* collection : user.mediaCollections)
    printMediaCollection(*collection);
  line("Courses: ");
  for (const CourseInformation* course : user.coursesInUse)
    printCourseInformation(*course);
  prim::console << "################# End of User Information ################\n";
}

// Prints the collection's name and one indented line per file; an empty collection shows its name
// and the closing rule alone.
void NetworkManager::printMediaCollection(const MediaCollection& collection)
{
  if (!debugOutput)
    return;
  line("Media Collection Name: " + collection.collectionName);
  for (const MediaFile* file : collection.files)
    line("    Media ID: " + file->mediaID + ", Title: " + file->title);
  // The text has its own line end and line adds another, which leaves a blank line between
  // collections.
  line("==============\n");
}

// Prints the course's fields, its people, its assignment groups and then each assignment in full.
// Unlike the user record, it has no success test here.
void NetworkManager::printCourseInformation(const CourseInformation& course)
{
  if (!debugOutput)
    return;
  // Builds the whole list as one text, so that instructors and assistants share one layout.
  const auto people = [](const juce::OwnedArray<PersonInformation>& list) {
    // The leading line end puts the first person on a line below the heading. An empty list yields
    // just this line end.
    juce::String text = "\n";
    for (const PersonInformation* person : list)
      text << "     " << person->name << "<" << person->mail << ">\n";
    return text;
  };
  prim::console << "+++++++++++++++++ Course Information +++++++++++++++++++++\n";
  line("  Assignment Offset: " + juce::String(course.assignmentOffset));
  line("  Title: " + course.title);
  line("  School: " + course.school);
  line("  Year: " + juce::String(course.year));
  line("  Academic Term: " + course.academicTerm);
  line("  UUID: " + course.uuid.toDashedString());
  line("  Instructors: " + people(course.instructors));
  line("  Teachig Assistants: " + people(course.teachingAssistants));
  line("  Assignment Groups: ");
  // In both settings 1 picks the first label and any other value the second, so 0 and 2 both print
  // I64 or bII6.
  line(juce::String("  Cadential 64 Label: ") + (course.cadential64Label == 1 ? "V64" : "I64") +
       "  Neapolitan 6: " + (course.neapolitan6Label == 1 ? "N6" : "bII6"));
  // Key i belongs to name i, so one index walks both lists. The order is that of the stored pairs,
  // not sorted.
  const juce::StringArray& keys = course.assignmentGroups.getAllKeys();
  const juce::StringArray& names = course.assignmentGroups.getAllValues();
  for (int i = 0; i < keys.size(); ++i)
    line(keys[i] + "--" + names[i]);
  line("Assignments: ");
  for (const AssignmentInformation* assignment : course.assignments)
    printAssignmentInformation(*assignment);
  prim::console << "++++++++++++++++++ End of Course Information +++++++++++++\n";
}

// Prints one assignment inside its own pair of rules, so that consecutive assignments of a course
// stay apart in the console.
void NetworkManager::printAssignmentInformation(const AssignmentInformation& a)
{
  if (!debugOutput)
    return;
  prim::console << "================= Assignment/Tutorial Information =================\n";
  line("    Title: " + a.title);
  line("    UUID: " + a.uuid.toDashedString());
  line("    File UUID: " + a.fileUuid.toDashedString());
  line("    Instructions: " + a.instructions);
  line("    Assign Date: " + a.assignDate);
  line("    Due Date: " + a.dueDate);
  line("    Accept dubmission after due date: " + a.acceptSubmitAfterDue);
  line("    Allow multiple submission: " + a.allowMultiSubmission);
  line("    Delay showing grade: " + a.delayShowingGrade);
  line("    Date of showing grade: " + a.dateOfShowingGrade);
  line("    Assignment Group Key: " + a.assignmentGroupKey);
  line("    Upload File To Server: " + a.collectFile);
  // Integers go through juce::String first: adding one to a string literal would move the pointer
  // instead of appending digits.
  line("    Menu Item Number: " + juce::String(a.menuItemNumber));
  line("    Download Count: " + juce::String(a.downloadCount));
  line("    Submission Count: " + juce::String(a.submissionCount));
  line("    File Type: " + a.fileType);
  line("    Incremental Grading: " + a.incrementalGrading);
  line("    Timed Assignment: " + a.timedAssignment);
  line("    Timed Assignment Time: " + a.timedAssignmentTime);
  prim::console << "=============== End of Assignment/Tutorial Information ============\n";
}

// Follows the same order as printUserInformation: the debugOutput test, then the success test,
// then the fields.
void NetworkManager::printFileDownloadInformation(const FileDownloadInformation& download)
{
  if (!debugOutput)
    return;
  // After a failed download the status is printed and the identifier and file name are left out.
  if (!download.isSuccess())
  {
    notInitialised("FileDownloadInformation", download);
    return;
  }
  prim::console << "################# FileDownload Information ###################\n";
  line("UUID: " + download.fileUuid.toDashedString());
  line("File Name: " + download.fileName);
  prim::console << "################# End of FileDownload Information ############\n";
}
