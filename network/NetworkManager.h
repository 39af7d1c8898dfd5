#pragma once
// The network manager: the one network thread of the application, which
// runs asynchronous tasks, and the course-server requests of the shell.
//
// The requests go to an installed CourseServer (tests and snvtool install
// scripted replies); with none installed every request answers
// NetworkManager::notConnected, never 200.
#include "network/AssignmentInfo.h"

class NetworkManager;
struct UserInformation;
struct CourseInformation;
struct MediaCollection;
struct AssignmentInformation;
struct FileDownloadInformation;
class Document;

#include <juce_core/juce_core.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Network work. The work (execute) runs on the network thread, then the
// completion (complete) on the message thread while the network thread
// waits for it. The constructor's interval decides when it runs:
// - 0 or less: once, at the next pass of the thread;
// - more than 0 without repeat: once, that many milliseconds after it was
//   made;
// - more than 0 with repeat: at once, then every interval, until the
//   network manager goes.
// A task that runs once is deleted after its completion.
class AsynchronousTask
{
public:
  AsynchronousTask(int intervalMs, bool repeat);
  virtual ~AsynchronousTask() = default;
  virtual void execute() {}
  virtual void complete() {}

  const int intervalMs;
  // The millisecond counter's value at which the task is due; 0 for a task
  // without an interval.
  juce::uint32 nextDueTime;
  const bool oneShot;
};

// Told how far an upload has gone: the bytes sent and the total (either may
// be unknown: negative, or a total of 0). Returning false stops the upload.
// Called on the thread that uploads.
using UploadProgressCallback = bool (*)(void* context, juce::int64 sent, juce::int64 total);

// What the course server answers to the requests of the shell. Each returns
// the status: 200 on success, else the server's fail code or a network status.
class CourseServer
{
public:
  virtual ~CourseServer() = default;
  // The address every request is posted to; none for a server that is not
  // reached over the network.
  virtual juce::String getPortalURL() { return {}; }
  // Posts the envelope of a request (the base64 text of its JSON) and turns
  // the reply into a new result object holding exactly one of "response",
  // "server_fail_code" and "network_status_code"; a server that is not
  // reached over the network answers NetworkManager::notConnected.
  virtual juce::DynamicObject::Ptr sendRequest(const juce::String& postValue);
  virtual int submitGradeReport(const juce::XmlElement& metadata) = 0;
  // The grade report sent as submitGradeReport does; unanswered is set when
  // the request went out and no answer of the server's came back (the
  // connection broke, the reply was lost or was not the server's), so the
  // server may have stored the report. A server that cannot tell never sets
  // it.
  virtual int sendGradeReport(const juce::XmlElement& metadata, bool& unanswered)
  {
    unanswered = false;
    return submitGradeReport(metadata);
  }
  // On success sets the text to the server's timestamp (seconds since 1970).
  virtual int getCurrentTime(juce::String& timestamp) = 0;
  virtual int uploadFile(const juce::String& path, const juce::String& displayName) = 0;
  // The upload with its progress reported while the file goes up; a server
  // that cannot report sends it without.
  virtual int uploadFileWithProgress(const juce::String& path, const juce::String& displayName,
                                     UploadProgressCallback progress, void* context)
  {
    juce::ignoreUnused(progress, context);
    return uploadFile(path, displayName);
  }
  // The "updateAssignmentInfo" request for the assignment (and the student,
  // when not empty); on 200 the reply's properties by name.
  virtual int updateAssignmentInfo(const juce::String& uuid, const juce::String& studentUuid,
                                   juce::StringPairArray& reply)
  {
    juce::ignoreUnused(uuid, studentUuid, reply);
    return -1;
  }
  // The account's requests; a server that does not answer them refuses
  // (NetworkManager::notConnected).
  virtual int signIn(const juce::String& user, const juce::String& password)
  {
    juce::ignoreUnused(user, password);
    return -1;
  }
  virtual int updateCourseInfo() { return -1; }
  // The sign-in of the network manager: a server reached over the network
  // sends the "login" request and parses its reply into the account; this
  // default asks signIn (or updateCourseInfo when updating) and makes an
  // empty account on 200.
  virtual int login(NetworkManager& network, const juce::String& user, const juce::String& password,
                    bool updating);
  // The "filemetadata" element of the signed-in account's first assignment
  // whose file has that UUID (any letter case, dashes or not); none without
  // one.
  virtual std::unique_ptr<juce::XmlElement> makeFileMetadata(NetworkManager& network, const juce::String& fileUuid)
  {
    juce::ignoreUnused(network, fileUuid);
    return nullptr;
  }
  // The "fileDownload" request: the file with its metadata written in, or a
  // failure. The default is a failure (2, NetworkManager::notConnected).
  virtual std::unique_ptr<FileDownloadInformation> fileDownload(NetworkManager& network, const juce::String& fileUuid);
};

class NetworkManager
{
public:
  static constexpr int notConnected = -1;
  // The cloud traces go to standard output while this is on.
  static constexpr bool debugOutput = true;
  // Which of the deployment's servers the program talks to: 2 production,
  // 0 demo, any other value development.
  static constexpr int serverMode = 2;

  // The base of the records made from replies: the status type (1 the
  // request succeeded, 2 the network failed, anything else the server
  // refused) and the result code.
  struct Result
  {
    static constexpr int requestSucceeded = 1;
    static constexpr int networkFailed = 2;
    int statusType = requestSucceeded;
    int code = 200;
    virtual ~Result() = default;
    bool isSuccess() const { return statusType == requestSucceeded; }
  };
  // The English sentence of a result code with its " (error code N)."
  static juce::String getStatusMessage(int code);
  // "RequestSucceeded", "NetworkFailed" or "ServerFailed".
  static juce::String getStatusTypeName(const Result& result);
  // The last run of decimal digits of a build text ("SVN 1844" gives
  // "1844"); "0" when it has none.
  static juce::String buildDigits(const juce::String& buildText);

  // Starts the network thread ("NetworkManager"), which sleeps until a
  // task is added.
  NetworkManager();
  // Stops the thread, giving it 500 ms to end; the tasks still queued are
  // deleted without running. A thread held up longer by a request is left
  // to end by itself ("UpdateCourseInfo thread stop failed.") and no
  // completion runs after this.
  ~NetworkManager();
  NetworkManager(const NetworkManager&) = delete;
  NetworkManager& operator=(const NetworkManager&) = delete;

  // Installs the server (not owned; none disconnects) and returns the one
  // installed before.
  CourseServer* installServer(CourseServer* server);

  // The installed server's portal address; empty with none installed.
  juce::String getPortalURL() const;
  // The installed server's result object for the envelope; with none
  // installed, "network_status_code" notConnected.
  juce::DynamicObject::Ptr sendRequest(const juce::String& postValue);

  int submitGradeReport(const juce::XmlElement& metadata);
  // As above; unanswered as CourseServer::sendGradeReport sets it.
  int submitGradeReport(const juce::XmlElement& metadata, bool& unanswered);
  int getCurrentTime(juce::String& timestamp);
  int uploadFile(const juce::String& path, const juce::String& displayName);
  int uploadFile(const juce::String& path, const juce::String& displayName, UploadProgressCallback progress,
                 void* context);
  // The assignment metadata of a downloaded file (the caller owns it); none
  // with no server installed or no assignment of the account for the file.
  std::unique_ptr<juce::XmlElement> makeFileMetadata(const juce::String& fileUuid);
  // Downloads the file of the UUID text (dashed lower case): never null.
  std::unique_ptr<FileDownloadInformation> fileDownload(const juce::String& fileUuid);
  // Appends the metadata text (an XML document on one line) to exported PDF
  // bytes as a compressed metadata object holding its hex text between the
  // tags, and patches the cross-reference table, /Size and startxref. False
  // when the bytes do not have the exporter's layout; the bytes are then
  // unchanged.
  static bool insertPdfMetadata(const juce::String& text, juce::MemoryBlock& pdf, const char* startTag,
                                const char* endTag);
  // The file alone, with its own name, as the server's upload form: 200, the
  // server's fail code, 3 (a reply that is not JSON) or 2 (none).
  int uploadFile(const juce::File& file, UploadProgressCallback progress, void* context);
  int fileUpload(const juce::File& file, UploadProgressCallback progress, void* context);
  // The current settings of the assignment: fills the record only on 200.
  int updateAssignmentInfo(const juce::String& uuid, AssignmentInfo& info, const juce::String& studentUuid);

  // Takes the task and queues it, from any thread. Called from another
  // thread than the network thread, it returns once that thread is no
  // longer asleep, so the task runs at the next pass.
  void addTask(AsynchronousTask* task);
  // The tasks waiting in the queue (not the one running).
  int getNumQueuedTasks() const;

  // The signed-in account; none while nobody is signed in. Written only on
  // the message thread.
  std::unique_ptr<UserInformation> account;
  bool isSignedIn() const { return account != nullptr; }
  // The shell's sign-out: the account goes, and a re-login still queued no
  // longer signs anyone in.
  void signOut();
  // The account's UUID as the network thread may read it (a copy made each
  // time the account changes); empty while nobody is signed in.
  juce::String getAccountUuid() const;

  // Signs in: 200 on success, else the network or server code. Signed in
  // already, a sign-in that is not an update answers 200 without a request.
  int login(const juce::String& user, const juce::String& password, bool updating, bool visitor);
  // The "login" request's result object (the caller owns it).
  juce::DynamicObject::Ptr sendLoginRequest(const juce::String& user, const juce::String& password, bool updating);
  // Turns the login reply into the account (made or updated in place); the
  // password is the one sent, kept only enciphered. Returns the status.
  int parseLoginResponse(juce::DynamicObject::Ptr result, const juce::String& password);
  // New records of the "courses" and "media" arrays, in reply order; the
  // caller takes them over. The elements must be objects (see
  // isLoginResponse).
  static juce::Array<CourseInformation*> parseCourse(const juce::Array<juce::var>& courses);
  static juce::Array<MediaCollection*> parseMediaCollection(const juce::Array<juce::var>& media);
  static juce::Array<AssignmentInformation*> parseAssignment(const juce::Array<juce::var>& assignments);
  // Whether a login reply's "response" has the shape the records are built
  // from: an object whose lists are arrays of objects.
  static bool isLoginResponse(const juce::var& response);
  // Signs in again with the account's name and password: synchronously
  // (true when the server accepted) or as a queued task (true when queued).
  bool updateCourseInfo(bool synchronous);
  // The demo content is asked for while the last direct sign-in was a
  // visitor's.
  bool includeDemo = false;
  // Downloaded-assignment command ids the shell registers.
  int assignmentCommandCount = 0;
  // Raised by sign-out and by every direct sign-in: a queued re-login of an
  // older generation drops its reply.
  juce::uint32 signInGeneration = 0;
  // Queued re-logins whose completion has run.
  int loginCompletions = 0;

  // What the layers above do for the network manager; each may be empty.
  struct Hooks
  {
    std::function<juce::String(const juce::String&)> encrypt;
    std::function<juce::String(const juce::String&)> decrypt;
    // Clears and registers the application's commands again.
    std::function<void()> refreshCommands;
    // Shows the server's one-time notification.
    std::function<void(const juce::String&)> showLoginMessage;
    // Opens the bytes of a downloaded assignment (which carry its metadata)
    // as a student's document, into the given one when that one is not in
    // use; the document that holds it, or none.
    std::function<Document*(Document*, FileDownloadInformation&)> openDownload;
    // A warning box (title, text) over the document, or over none.
    std::function<void(const juce::String&, const juce::String&, Document*)> showWarning;
  };
  Hooks hooks;

  // The 20-minute refresh: its callback queues a re-login.
  class UpdateCourseInfoTimer : public juce::Timer
  {
  public:
    explicit UpdateCourseInfoTimer(NetworkManager& owner) : owner(owner) {}
    void timerCallback() override;
    int counter = 0;

  private:
    NetworkManager& owner;
  };
  UpdateCourseInfoTimer updateCourseInfoTimer{*this};

  // A trace line on standard output while debugOutput is on. The line and
  // its end go out in one write: the worker thread traces while the message
  // thread prints, and two writes let another thread's text into the line.
  static void trace(const juce::String& line);
  // Traces of the records on standard output.
  void printNetworkInformation() const;
  static void printUserInformation(const UserInformation& user);
  static void printMediaCollection(const MediaCollection& collection);
  static void printCourseInformation(const CourseInformation& course);
  static void printAssignmentInformation(const AssignmentInformation& assignment);
  static void printFileDownloadInformation(const FileDownloadInformation& download);

  // The command kind of the downloaded assignments: an entry's command
  // number is this kind shifted by 16 bits plus its index.
  static constexpr int assignmentKind = 82;
  static constexpr int firstAssignmentCommand = assignmentKind << 16;
  // The indexes a command number can carry: entries past them get no item.
  static constexpr int maxAssignmentCommands = 65536;

  // Downloads the assignment of the downloaded-assignment index and opens it
  // as a student's document: into the given document when it is not in use,
  // else into a new one. Homework is written to its path in the documents
  // folder; practice stays in memory. A failure is shown as "Download
  // Error". The document that holds it, or none.
  Document* openAssignment(Document* document, int index);
  // The file UUID (dashed) of the entry whose menu item number is the
  // first assignment command plus the index, searched from the course at
  // the position on; empty when the index names none. The demo flag is set
  // when the entry belongs to the demo course.
  static juce::String findAssignmentFileUuid(const juce::OwnedArray<CourseInformation>& courses, int position,
                                             int index, bool& demo);
  // Asks the server for the current settings of every assignment of every
  // course in use, one request at a time, and drops the answers.
  void refreshAssignments();
  // The downloaded-assignment command ids to register.
  int countAssignmentEntries() const { return assignmentCommandCount; }
  // The courses of the Cloud menu: courses received since the last build
  // are taken over first, then one submenu per course in use, then a
  // separator; nothing while nobody is signed in. The menu item numbers of
  // the assignments are those of this build.
  void buildCloudMenu(juce::ApplicationCommandManager* commands, juce::PopupMenu& menu);
  // One course's submenu: a submenu per assignment group (in the groups'
  // order, even when empty), a separator, then the assignments outside
  // every group (key "0"). An assignment of an unknown group gets no item
  // and keeps its number. False when entries ran past the last command
  // number and were left out.
  static bool addCourseMenuItems(CourseInformation& course, juce::ApplicationCommandManager* commands,
                                 juce::PopupMenu& menu);
  // The shell's name for buildCloudMenu.
  void addCloudMenuItems(juce::ApplicationCommandManager* commands, juce::PopupMenu& menu)
  {
    buildCloudMenu(commands, menu);
  }

  struct Queue;
  class Worker;

private:
  CourseServer* server() const { return installed.load(); }

  std::atomic<CourseServer*> installed{nullptr};
  // Shared with the thread, so that a thread left running after the stop
  // still finds it.
  std::shared_ptr<Queue> queue;
  Worker* worker = nullptr;
  mutable std::mutex accountUuidLock;
  juce::String accountUuid;
  void setAccountUuid(const juce::String& uuid);
};
