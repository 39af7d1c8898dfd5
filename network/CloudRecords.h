#pragma once
// The records the course server's replies become: the signed-in account with
// its courses, people, assignments and media collections, and the result of
// a file download. They are plain records, owned by the network manager's
// account (or, for a download, by its caller), written only on the message
// thread.
#include "network/NetworkManager.h"

#include <juce_core/juce_core.h>

// One assignment or tutorial of a course, as the sign-in reply lists it.
struct AssignmentInformation
{
  juce::String title;
  juce::String instructions;
  juce::Uuid fileUuid = juce::Uuid::null();
  juce::Uuid uuid = juce::Uuid::null();
  juce::String assignDate;
  juce::String dueDate;
  juce::String acceptSubmitAfterDue;
  juce::String allowMultiSubmission;
  juce::String delayShowingGrade;
  juce::String dateOfShowingGrade;
  juce::String assignmentGroupKey;
  juce::String collectFile;
  int downloadCount = 0;
  int submissionCount = 0;
  // The command id of the assignment's Cloud-menu item; -1 until the menu
  // is built.
  int menuItemNumber = -1;
  // "undefined" marks a key the reply did not have.
  juce::String fileType = "undefined";
  juce::String incrementalGrading = "undefined";
  juce::String timedAssignment = "undefined";
  juce::String timedAssignmentTime = "0";
};

// An instructor or a teaching assistant.
struct PersonInformation
{
  juce::String mail;
  juce::String name;
};

struct MediaFile
{
  juce::String title;
  juce::String mediaID;
};

struct MediaCollection
{
  juce::String collectionName;
  juce::OwnedArray<MediaFile> files;
};

struct CourseInformation
{
  int year = 0;
  juce::String title;
  juce::String description;
  juce::Uuid uuid = juce::Uuid::null();
  juce::String school;
  juce::String academicTerm;
  juce::OwnedArray<PersonInformation> instructors;
  juce::OwnedArray<PersonInformation> teachingAssistants;
  juce::OwnedArray<AssignmentInformation> assignments;
  // Group key to group name; keys compared ignoring case.
  juce::StringPairArray assignmentGroups{true};
  // The assignments of all earlier courses of the same reply.
  int assignmentOffset = 0;
  // 1 labels the cadential six-four "V64", 0 "I64".
  int cadential64Label = 1;
  // 1 labels the Neapolitan sixth "N6", 0 "bII6".
  int neapolitan6Label = 1;
};

// The signed-in account. Its status is always a success.
struct UserInformation : NetworkManager::Result
{
  UserInformation() { code = 0; }

  juce::Uuid uuid = juce::Uuid::null();
  // The user name of every re-login.
  juce::String mail;
  juce::String firstName;
  juce::String middleName;
  juce::String lastName;
  // The courses of the latest reply, which the next Cloud-menu build takes
  // over, and the courses the menu shows.
  juce::OwnedArray<CourseInformation> coursesReceived;
  juce::OwnedArray<CourseInformation> coursesInUse;
  juce::OwnedArray<MediaCollection> mediaCollections;
  // The password of the last successful sign-in, enciphered (never kept in
  // plain text).
  juce::String encryptedPassword;
  // Shown once after a sign-in, then emptied.
  juce::String notification;
  bool showTeacherMenu = false;
};

// The bytes of a downloaded file, shared by the download's result and
// whatever keeps the file afterwards.
struct OriginalFileData : juce::SingleThreadedReferenceCountedObject
{
  using Ptr = juce::ReferenceCountedObjectPtr<OriginalFileData>;
  ~OriginalFileData() override = default;
  juce::MemoryBlock data;
};

struct FileDownloadInformation : NetworkManager::Result
{
  // A failure: no file, no bytes.
  FileDownloadInformation(int statusType, int code);
  // A success: the file's UUID (parsed from its text), the path chosen for
  // it, its bytes and whether the assignment metadata went into them.
  FileDownloadInformation(const juce::String& fileUuidText, const juce::String& fileName, OriginalFileData* data,
                          bool metadataInserted);

  juce::Uuid fileUuid = juce::Uuid::null();
  juce::String fileName;
  bool metadataInserted = false;
  OriginalFileData::Ptr data;
};

namespace cloudrecords
{
// The text form of a reply value: a string unchanged, a number in decimal, a
// boolean "1" or "0"; anything else (missing, null, an object or an array)
// the empty text.
juce::String textOf(const juce::var& value);
// A UUID from the hexadecimal digits of a text; all zero without any.
juce::Uuid uuidOf(const juce::String& text);
// The sum of the assignments of the courses.
int countAssignments(const juce::OwnedArray<CourseInformation>& courses);
} // namespace cloudrecords
