// The sign-in: the "login" request, its reply turned into the account
// record, and the re-login that keeps the record up to date.
#include "network/CloudRecords.h"
#include "network/NetworkManager.h"
#include "network/ReplyJson.h"
#include "primitives/String.h"

#include <algorithm>

namespace
{
// A missing key gives the empty text, because getProperty then yields a void value; callers need
// no test of their own.
juce::String text(const juce::DynamicObject& object, const char* key)
{
  return cloudrecords::textOf(object.getProperty(key));
}

// A key that is present is read; a missing one gives the default.
juce::String textOr(const juce::DynamicObject& object, const char* key, const char* missing)
{
  return object.hasProperty(key) ? text(object, key) : juce::String(missing);
}

// 1 unless the key is present with another text than "1".
int labelChoice(const juce::DynamicObject& object, const char* key)
{
  // The number 1, true and "1" all read as "1" and give 1; "0", null or an empty text give 0.
  return !object.hasProperty(key) || text(object, key) == "1" ? 1 : 0;
}

// The pointer leads into the object's own property, so it holds only while the object lives and
// the property is unchanged. It is null when the key is missing or its value is no array.
const juce::Array<juce::var>* listOf(const juce::DynamicObject& object, const char* key)
{
  return object.getProperty(key).getArray();
}

// Absent (or null) lists read as empty; a present one must be an array of
// objects.
bool isListOfObjects(const juce::DynamicObject& object, const char* key)
{
  const juce::var value = object.getProperty(key);
  if (value.isVoid() || value.isUndefined())
    return true;
  const juce::Array<juce::var>* items = value.getArray();
  if (items == nullptr)
    return false;
  // An empty array passes; a single element of another kind fails the whole list.
  return std::all_of(items->begin(), items->end(), [](const juce::var& item) { return item.isObject(); });
}

// From here on the owner deletes the records. The plain array still holds the same pointers, so it
// must not be used to delete them.
template <typename Record>
void takeOver(juce::OwnedArray<Record>& owner, const juce::Array<Record*>& records)
{
  for (Record* record : records)
    owner.add(record);
}

// A sign-in queued on the network thread: the 20-minute refresh and the
// queued form of the course-information update.
class UserLogin : public AsynchronousTask
{
public:
  // Interval 0 without repeat makes the task due at once and deleted after its completion. The
  // generation is noted at creation, for complete() to compare.
  UserLogin(NetworkManager& network, const juce::String& user, const juce::String& password, bool updating)
      : AsynchronousTask(0, false), network(network), user(user), password(password), updating(updating),
        generation(network.signInGeneration)
  {
  }

  // Runs on the network thread, so it only fetches the reply; the account is left to complete().
  void execute() override { reply = network.sendLoginRequest(user, password, updating); }

  // Runs on the message thread once execute() has returned, and counts the completion even when
  // the reply is then dropped.
  void complete() override
  {
    ++network.loginCompletions;
    // Queued before a sign-out or another direct sign-in: the reply belongs
    // to an account that is no longer the user's choice.
    if (generation != network.signInGeneration)
    {
      // For example, a task queued at generation 3 finds 4 after a sign-out. Parsing its reply
      // would create the account anew and sign the user in again.
      reply = nullptr;
      if (network.hooks.refreshCommands)
        network.hooks.refreshCommands();
      return;
    }
    network.parseLoginResponse(std::move(reply), password);
  }

private:
  NetworkManager& network;
  // User and password are fixed when the task is queued, so the request does not read the account
  // from the network thread.
  const juce::String user;
  const juce::String password;
  const bool updating;
  const juce::uint32 generation;
  // Needs no lock: the worker hands the task to the message thread only after execute() has
  // written this.
  juce::DynamicObject::Ptr reply;
};
} // namespace

int CourseServer::login(NetworkManager& network, const juce::String& user, const juce::String& password,
                        bool updating)
{
  const int status = updating ? updateCourseInfo() : signIn(user, password);
  // A success that left no account gets a bare record with just the user name; an existing account
  // stays as it is.
  if (status == 200 && network.account == nullptr)
  {
    network.account = std::make_unique<UserInformation>();
    network.account->mail = user;
  }
  // Called after a failure too, since the commands may depend on either outcome.
  if (network.hooks.refreshCommands)
    network.hooks.refreshCommands();
  return status;
}

void NetworkManager::signOut()
{
  account.reset();
  // Makes sign-ins still queued stale, so that their replies cannot bring the account back.
  ++signInGeneration;
  setAccountUuid({});
}

// The UUID is kept apart from the account, under its own lock, so another thread can read it while
// the message thread replaces the record.
void NetworkManager::setAccountUuid(const juce::String& uuid)
{
  const std::lock_guard<std::mutex> hold(accountUuidLock);
  accountUuid = uuid;
}

juce::String NetworkManager::getAccountUuid() const
{
  // The lock is held until the returned copy has been made.
  const std::lock_guard<std::mutex> hold(accountUuidLock);
  return accountUuid;
}

int NetworkManager::login(const juce::String& user, const juce::String& password, bool updating, bool visitor)
{
  // A direct sign-in while an account exists sends nothing and reports success, even for another
  // user name; signOut() has to come first.
  if (account != nullptr && !updating)
    return 200;
  // Must be set before the request, which reads it. Re-logins from updateCourseInfo() do not pass
  // through here and keep the last choice.
  includeDemo = visitor;
  // A refresh leaves the generation alone, or it would make other queued refreshes stale.
  if (!updating)
    ++signInGeneration;
  CourseServer* s = server();
  if (s != nullptr)
    return s->login(*this, user, password, updating);
  // With no server installed, the request yields a reply that carries only a network status code,
  // and parsing turns that into the returned status.
  return parseLoginResponse(sendLoginRequest(user, password, updating), password);
}

// Wraps the credentials and both flags, as "1" or "0", in a "login" function call and posts its
// JSON as Base64. It does not touch the account, which lets the network thread call it.
juce::DynamicObject::Ptr NetworkManager::sendLoginRequest(const juce::String& user, const juce::String& password,
                                                          bool updating)
{
  juce::DynamicObject::Ptr data = new juce::DynamicObject;
  data->setProperty("email", user);
  data->setProperty("password", password);
  data->setProperty("includedemo", includeDemo ? "1" : "0");
  data->setProperty("updating", updating ? "1" : "0");
  juce::DynamicObject::Ptr request = new juce::DynamicObject;
  request->setProperty("function", "login");
  request->setProperty("data", juce::var(data.get()));
  // Written on one line. The length passed on counts UTF-8 bytes, not characters: a name with "é"
  // takes one byte more than its letters.
  const juce::String json = juce::JSON::toString(juce::var(request.get()), true);
  return sendRequest(juce::Base64::toBase64(json.toRawUTF8(), json.getNumBytesAsUTF8()));
}

// Checks only the nesting of lists and objects that the parse methods build on. Single values may
// be of any kind, since textOf() gives a text for each.
bool NetworkManager::isLoginResponse(const juce::var& response)
{
  const juce::DynamicObject* object = response.getDynamicObject();
  if (object == nullptr || !isListOfObjects(*object, "courses") || !isListOfObjects(*object, "media"))
    return false;
  if (const juce::Array<juce::var>* courses = listOf(*object, "courses"))
    for (const juce::var& course : *courses)
    {
      // The list check above has shown each course to be an object, so the pointer is used without
      // a test.
      const juce::DynamicObject& c = *course.getDynamicObject();
      for (const char* key : {"instructors", "tas", "assignmentGroups", "assignments"})
        if (!isListOfObjects(c, key))
          return false;
    }
  if (const juce::Array<juce::var>* media = listOf(*object, "media"))
    for (const juce::var& collection : *media)
      if (!isListOfObjects(*collection.getDynamicObject(), "files"))
        return false;
  return true;
}

// The failures are tested in order: no reply, a network code, a server code, a reply of another
// shape. Each leaves an existing account unchanged, so a failed refresh keeps the user signed in
// with the former courses. The hooks at the end run in either case.
int NetworkManager::parseLoginResponse(juce::DynamicObject::Ptr result, const juce::String& password)
{
  int status = 200;
  if (result == nullptr)
    status = 2001;
  else if (result->hasProperty("network_status_code"))
  {
    status = replyjson::codeValue(result->getProperty("network_status_code"));
    NetworkManager::trace("Network Connection failed. network_status_code: " + juce::String(status));
  }
  else if (result->hasProperty("server_fail_code"))
  {
    status = replyjson::codeValue(result->getProperty("server_fail_code"));
    NetworkManager::trace("Server unable to fulfill the request. server_fail_code:" + juce::String(status));
  }
  else if (const juce::var response = result->getProperty("response"); !isLoginResponse(response))
  {
    // Records are never built from a reply of another shape.
    status = 2001;
    NetworkManager::trace("Network Connection failed. network_status_code: " + juce::String(status));
  }
  else
  {
    const juce::DynamicObject& reply = *response.getDynamicObject();
    // A missing list is parsed as an empty one, so a reply without courses clears the earlier
    // received ones.
    static const juce::Array<juce::var> none;
    const juce::Array<juce::var>* courseList = listOf(reply, "courses");
    const juce::Array<juce::var>* mediaList = listOf(reply, "media");
    // The new records have no owner until takeOver() hands them to the account below.
    const juce::Array<CourseInformation*> courses = parseCourse(courseList != nullptr ? *courseList : none);
    const juce::Array<MediaCollection*> media = parseMediaCollection(mediaList != nullptr ? *mediaList : none);
    // A refresh writes into the existing record, which keeps coursesInUse, and so the menu's
    // entries, alive until the next menu build.
    if (account == nullptr)
      account = std::make_unique<UserInformation>();
    UserInformation& user = *account;
    user.uuid = cloudrecords::uuidOf(text(reply, "uuid"));
    user.mail = text(reply, "mail");
    user.firstName = text(reply, "firstName");
    user.middleName = text(reply, "middleName");
    user.lastName = text(reply, "lastName");
    // Stored for the next re-login. Without an encrypt hook the text stays empty rather than
    // holding the plain password.
    user.encryptedPassword = hooks.encrypt ? hooks.encrypt(password) : juce::String();
    user.notification = text(reply, "notification");
    user.showTeacherMenu = reply.hasProperty("showteachermenu") && text(reply, "showteachermenu") == "1";
    // Deletes the courses of an earlier reply that no menu build has taken over.
    user.coursesReceived.clear();
    // Has to precede the count below, which takes the larger of both lists: with 12 assignments in
    // use and 9 received it is 12, so a menu not yet rebuilt keeps all its commands.
    takeOver(user.coursesReceived, courses);
    // Command numbers carry 16 bits of index: the commands stop there, as
    // the menu's entries do.
    assignmentCommandCount = std::min(maxAssignmentCommands,
                                      std::max(cloudrecords::countAssignments(user.coursesInUse),
                                               cloudrecords::countAssignments(user.coursesReceived)));
    user.mediaCollections.clear();
    takeOver(user.mediaCollections, media);
    // Writes the parsed UUID with dashes, whatever form the reply used.
    setAccountUuid(user.uuid.toDashedString());
  }
  result = nullptr;
  if (hooks.refreshCommands)
    hooks.refreshCommands();
  if (account != nullptr && account->notification.isNotEmpty())
  {
    // Copied and emptied before the hook runs: the hook could lead back here or to a sign-out, and
    // the message must neither show twice nor vanish with the account.
    const juce::String notification = account->notification;
    account->notification.clear();
    if (hooks.showLoginMessage)
      hooks.showLoginMessage(notification);
  }
  return status;
}

// The caller must take ownership of the returned records.
juce::Array<CourseInformation*> NetworkManager::parseCourse(const juce::Array<juce::var>& courses)
{
  juce::Array<CourseInformation*> result;
  result.ensureStorageAllocated(courses.size());
  int offset = 0;
  for (const juce::var& element : courses)
  {
    const juce::DynamicObject* object = element.getDynamicObject();
    if (object == nullptr)
      continue;
    auto* course = new CourseInformation;
    result.add(course);
    course->cadential64Label = labelChoice(*object, "cadential64Label");
    course->neapolitan6Label = labelChoice(*object, "neapolitan6Label");
    course->title = text(*object, "title");
    course->description = text(*object, "description");
    course->school = text(*object, "school");
    course->academicTerm = text(*object, "academicTerm");
    course->uuid = cloudrecords::uuidOf(text(*object, "uuid"));
    course->year = replyjson::codeValue(text(*object, "year"));
    // Courses with 4, 0 and 7 assignments get the offsets 0, 4 and 4. The menu adds the offset to
    // its first command number, so no two courses share a number.
    course->assignmentOffset = offset;
    const auto people = [object](const char* key, juce::OwnedArray<PersonInformation>& into) {
      if (const juce::Array<juce::var>* list = listOf(*object, key))
        for (const juce::var& item : *list)
          if (const juce::DynamicObject* person = item.getDynamicObject())
            into.add(new PersonInformation{text(*person, "mail"), text(*person, "name")});
    };
    people("instructors", course->instructors);
    people("tas", course->teachingAssistants);
    // A repeated key, compared ignoring case, keeps its place in the order and takes the later
    // name.
    if (const juce::Array<juce::var>* groups = listOf(*object, "assignmentGroups"))
      for (const juce::var& item : *groups)
        if (const juce::DynamicObject* group = item.getDynamicObject())
          course->assignmentGroups.set(text(*group, "key"), text(*group, "name"));
    if (const juce::Array<juce::var>* assignments = listOf(*object, "assignments"))
      takeOver(course->assignments, parseAssignment(*assignments));
    // Counts the records made, not the list's elements, so skipped elements leave no gap in the
    // numbers.
    offset += course->assignments.size();
  }
  return result;
}

// Returns records without an owner, as parseCourse() does; their files already belong to them.
juce::Array<MediaCollection*> NetworkManager::parseMediaCollection(const juce::Array<juce::var>& media)
{
  juce::Array<MediaCollection*> result;
  for (const juce::var& element : media)
  {
    const juce::DynamicObject* object = element.getDynamicObject();
    if (object == nullptr)
      continue;
    auto* collection = new MediaCollection;
    result.add(collection);
    collection->collectionName = text(*object, "collectionName");
    if (const juce::Array<juce::var>* files = listOf(*object, "files"))
      for (const juce::var& item : *files)
        if (const juce::DynamicObject* file = item.getDynamicObject())
          collection->files.add(new MediaFile{text(*file, "title"), text(*file, "mediaID")});
  }
  return result;
}

juce::Array<AssignmentInformation*> NetworkManager::parseAssignment(const juce::Array<juce::var>& assignments)
{
  juce::Array<AssignmentInformation*> result;
  result.ensureStorageAllocated(assignments.size());
  for (const juce::var& element : assignments)
  {
    // A record is never made from an element that is not an object.
    const juce::DynamicObject* object = element.getDynamicObject();
    if (object == nullptr)
      continue;
    auto* a = new AssignmentInformation;
    result.add(a);
    a->title = text(*object, "title");
    a->instructions = text(*object, "instructions");
    a->fileUuid = cloudrecords::uuidOf(text(*object, "fileuuid"));
    a->uuid = cloudrecords::uuidOf(text(*object, "uuid"));
    a->assignDate = text(*object, "assigndate");
    a->dueDate = text(*object, "duedate");
    a->acceptSubmitAfterDue = text(*object, "acceptsubmitafterdue");
    a->allowMultiSubmission = text(*object, "allowmultisubmission");
    a->delayShowingGrade = text(*object, "delayshowinggrade");
    a->dateOfShowingGrade = text(*object, "dateofshowinggrade");
    a->assignmentGroupKey = text(*object, "assignmentgroupkey");
    a->collectFile = text(*object, "collectfile");
    a->downloadCount = replyjson::codeValue(text(*object, "downloadcount"));
    a->submissionCount = replyjson::codeValue(text(*object, "submissioncount"));
    // Only an absent key gives "undefined"; a key that is present with null gives the empty text.
    a->fileType = textOr(*object, "filetype", "undefined");
    a->incrementalGrading = textOr(*object, "incrementalgrading", "undefined");
    a->timedAssignment = textOr(*object, "timedassignment", "undefined");
    a->timedAssignmentTime = textOr(*object, "timedassignmenttime", "0");
  }
  return result;
}

// The synchronous form tells whether the re-login succeeded; the queued form returns true as soon
// as the task is queued, before any outcome is known.
bool NetworkManager::updateCourseInfo(bool synchronous)
{
  if (account == nullptr)
    return false;
  const juce::String user = account->mail;
  // Deciphered on the calling thread, before any task exists; without a decrypt hook the password
  // sent is empty.
  const juce::String password = hooks.decrypt ? hooks.decrypt(account->encryptedPassword) : juce::String();
  if (synchronous)
  {
    CourseServer* s = server();
    const int status = s != nullptr ? s->login(*this, user, password, true)
                                    : parseLoginResponse(sendLoginRequest(user, password, true), password);
    return status == 200;
  }
  // The queue owns the task from here, and deletes it even if it never runs.
  addTask(new UserLogin(*this, user, password, true));
  return true;
}

void NetworkManager::UpdateCourseInfoTimer::timerCallback()
{
  NetworkManager::trace("updateCourseInfo #" + juce::String(counter));
  ++counter;
  // The queued form keeps the message thread free during the request; without an account it does
  // nothing, though the counter still advances.
  owner.updateCourseInfo(false);
}
