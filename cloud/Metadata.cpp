// The assignment metadata a downloaded file carries: which assignment of
// which course it is, for whom, and under which rules it is worked.
#include "cloud/CourseServerClient.h"

#include "network/CloudRecords.h"
#include "primitives/String.h"
#include "services/Cipher.h"

namespace
{
// The new element belongs to the parent, so the returned pointer is valid only while that tree
// lives.
juce::XmlElement* addText(juce::XmlElement& parent, const char* name, const juce::String& text)
{
  // An empty value is an element without a text node, as it reads back.
  juce::XmlElement* child = parent.createNewChildElement(name);
  if (text.isNotEmpty())
    child->addTextElement(text);
  return child;
}

// The list element is made even when there are no people, so a course without assistants still
// carries an empty "tas". Two instructors give one "instructors" element with two "instructor"
// children, each holding a name and an email.
void addPeople(juce::XmlElement& course, const char* listName, const char* itemName,
               const juce::OwnedArray<PersonInformation>& people)
{
  juce::XmlElement* list = course.createNewChildElement(listName);
  for (const PersonInformation* person : people)
  {
    juce::XmlElement* item = list->createNewChildElement(itemName);
    addText(*item, "name", person->name);
    addText(*item, "email", person->mail);
  }
}
} // namespace

// Looks the file's UUID up among the assignments of the signed-in user's courses, then builds a
// tree with a user, a course and an assignment branch from the records found. Null when nobody is
// signed in or no assignment has that file; the caller owns the tree otherwise.
std::unique_ptr<juce::XmlElement> CourseServerClient::makeFileMetadata(NetworkManager& network,
                                                                       const juce::String& fileUuid)
{
  if (network.account == nullptr)
    return nullptr;
  const UserInformation& user = *network.account;
  // The search compares UUID values, not their spelling as text.
  const juce::Uuid wanted = cloudrecords::uuidOf(fileUuid);
  const CourseInformation* course = nullptr;
  const AssignmentInformation* assignment = nullptr;
  // The first match wins, and its course is kept with it because the tree describes both. The
  // inner break leaves only the assignment loop; the test after it ends the course loop, so a
  // later course cannot replace the pair.
  for (const CourseInformation* c : user.coursesInUse)
  {
    for (const AssignmentInformation* a : c->assignments)
      if (a->fileUuid == wanted)
      {
        course = c;
        assignment = a;
        break;
      }
    if (assignment != nullptr)
      break;
  }
  if (assignment == nullptr)
    return nullptr;

  auto root = std::make_unique<juce::XmlElement>("filemetadata");
  juce::XmlElement* userElement = root->createNewChildElement("user");
  // The user's own address travels enciphered; the teachers' are public to
  // the course.
  addText(*userElement, "email", encryptString(user.mail));
  addText(*userElement, "uuid", user.uuid.toDashedString());

  juce::XmlElement* courseElement = root->createNewChildElement("course");
  addText(*courseElement, "title", course->title);
  addText(*courseElement, "uuid", course->uuid.toDashedString());
  addText(*courseElement, "year", juce::String(course->year));
  addText(*courseElement, "term", course->academicTerm);
  addText(*courseElement, "school", course->school);
  addPeople(*courseElement, "instructors", "instructor", course->instructors);
  addPeople(*courseElement, "tas", "ta", course->teachingAssistants);
  juce::XmlElement* settings = courseElement->createNewChildElement("settings");
  // Unlike the other values, these go into attributes: a cadential64Label of 2 becomes a "setting"
  // element with name "Cad64Label" and value "2".
  const std::pair<const char*, int> labels[] = {{"Cad64Label", course->cadential64Label},
                                                {"NeapolitanLabel", course->neapolitan6Label}};
  for (const auto& [name, value] : labels)
  {
    juce::XmlElement* setting = settings->createNewChildElement("setting");
    setting->setAttribute("name", name);
    setting->setAttribute("value", juce::String(value));
  }

  juce::XmlElement* a = root->createNewChildElement("assignment");
  addText(*a, "title", assignment->title);
  // The dashed form matters: sendGradeReport finds the account's record by comparing this text
  // with the record's own toDashedString, and in another form the submission would not be counted.
  addText(*a, "uuid", assignment->uuid.toDashedString());
  addText(*a, "fileuuid", assignment->fileUuid.toDashedString());
  addText(*a, "comments", assignment->instructions);
  addText(*a, "assigndate", assignment->assignDate);
  addText(*a, "duedate", assignment->dueDate);
  addText(*a, "acceptsubmitafterdue", assignment->acceptSubmitAfterDue);
  addText(*a, "allowmultisubmission", assignment->allowMultiSubmission);
  addText(*a, "delayshowinggrade", assignment->delayShowingGrade);
  addText(*a, "dateshowinggrade", assignment->dateOfShowingGrade);
  addText(*a, "uploadfiletoserver", assignment->collectFile);
  addText(*a, "filetype", assignment->fileType);
  addText(*a, "incrementalgrading", assignment->incrementalGrading);
  addText(*a, "timedassignment", assignment->timedAssignment);
  addText(*a, "timedassignmenttime", assignment->timedAssignmentTime);
  root->setAttribute("type", "course-assignment");

  // Only the printed text uses this format; the returned tree is left as it is.
  if (NetworkManager::debugOutput)
  {
    juce::XmlElement::TextFormat format;
    format.addDefaultHeader = false;
    format.lineWrapLength = 60;
    format.newLineChars = "\n";
    prim::console << root->toString(format) + "\n";
  }
  return root;
}
