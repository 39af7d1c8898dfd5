// Fuzz target over what the client makes of the course server's replies, the
// network replaced by the replies of the input: fuzz/run course_server
// [SECONDS] -dict=$PWD/fuzz/course_server.dict.
//
// The input is a run of exchanges separated by a line "=====". Each begins
// with a line naming its request and, optionally, the HTTP status and what
// arrived of the reply ("login 200 shc": s the status line, h the headers,
// c the whole body, r a refused redirect; all by default), then header
// lines "Name: value", an empty line and the body. The requests:
//   login    - the sign-in reply into the account, the Cloud menu, the
//              metadata of every assignment and the way back from each entry;
//   time     - the server time into the cache of the Globals;
//   update   - an assignment's current settings into the open document, with
//              its grade-release and due-date checks;
//   submit   - a grade report's reply;
//   upload   - an upload's reply;
//   download - the file of the account's first assignment (or none), saved
//              in the documents folder and opened as a student's document:
//              its assignment cover, timers and countdown.
// Everything goes at the end of an input: documents, account, time, files.
#include "cloud/CourseServerClient.h"
#include "cloud/OpenAssignment.h"
#include "document/AssignmentInfoRefresh.h"
#include "document/AssignmentMetadata.h"
#include "document/Document.h"
#include "network/CloudRecords.h"
#include "primitives/String.h"
#include "services/Globals.h"
#include "tests/support/document/HeadlessWindow.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The client with the network replaced: every request is answered by the
// reply the input holds for it.
class ScriptedClient : public CourseServerClient
{
public:
  using CourseServerClient::CourseServerClient;
  juce::DynamicObject::Ptr sendRequest(const juce::String&) override { return resultOf(reply); }
  HttpsReply reply;
};

struct Host
{
  Host()
  {
    globals.shell = &shell;
    documents = juce::File::createTempFile("fuzz-documents");
    documents.createDirectory();
    globals.documentsDirectory = documents;
    globals.network->installServer(&client);
  }
  ~Host()
  {
    globals.network->installServer(nullptr);
    documents.deleteRecursively();
  }
  juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  HeadlessShell shell;
  ScriptedMessageBoxes boxes;
  ScriptedClient client{globals, CourseServerSettings{"https://fuzz.invalid"}};
  juce::File documents;
};

Host& host()
{
  static Host instance;
  return instance;
}

struct Exchange
{
  std::string kind;
  HttpsReply reply;
};

Exchange readExchange(const std::string& text)
{
  Exchange exchange;
  HttpsReply& reply = exchange.reply;
  size_t at = text.find('\n');
  const std::string first = text.substr(0, at);
  at = at == std::string::npos ? text.size() : at + 1;
  const juce::StringArray words = juce::StringArray::fromTokens(prim::TextFromUTF8(first.data(), prim::count(first.size())),
                                                                false);
  exchange.kind = words[0].toStdString();
  reply.status = words.size() > 1 ? words[1].getIntValue() : 200;
  const juce::String arrived = words.size() > 2 ? words[2] : juce::String("shc");
  reply.statusLineArrived = arrived.containsChar('s');
  reply.headersArrived = arrived.containsChar('h');
  reply.complete = arrived.containsChar('c');
  reply.redirectRefused = arrived.containsChar('r');
  // Header lines up to the first empty one, then the body.
  while (at < text.size())
  {
    size_t end = text.find('\n', at);
    if (end == std::string::npos)
      end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.empty())
      break;
    // As the transport reads header lines: well-formed whatever came.
    const juce::String header = prim::TextFromUTF8(line.data(), prim::count(line.size()));
    reply.headers.set(header.upToFirstOccurrenceOf(":", false, false).trim(),
                      header.fromFirstOccurrenceOf(":", false, false).trim());
  }
  if (at < text.size())
    reply.body.append(text.data() + at, text.size() - at);
  return exchange;
}

std::vector<Exchange> readExchanges(const std::uint8_t* data, std::size_t size)
{
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string separator = "\n=====\n";
  std::vector<Exchange> exchanges;
  size_t at = 0;
  while (at <= input.size() && exchanges.size() < 8)
  {
    size_t end = input.find(separator, at);
    if (end == std::string::npos)
      end = input.size();
    exchanges.push_back(readExchange(input.substr(at, end - at)));
    at = end + separator.size();
  }
  return exchanges;
}

const AssignmentInformation* firstAssignment(NetworkManager& network)
{
  if (network.account == nullptr)
    return nullptr;
  for (const CourseInformation* course : network.account->coursesInUse)
    if (!course->assignments.isEmpty())
      return course->assignments.getFirst();
  return nullptr;
}

void signIn(Host& h)
{
  NetworkManager& network = *h.globals.network;
  network.login("student@fuzz.invalid", "pw", network.account != nullptr, false);
  juce::PopupMenu menu;
  network.buildCloudMenu(nullptr, menu);
  network.printNetworkInformation();
  if (network.account == nullptr)
    return;
  int entries = 0;
  for (const CourseInformation* course : network.account->coursesInUse)
    for (const AssignmentInformation* assignment : course->assignments)
    {
      if (++entries > 64)
        return;
      const std::unique_ptr<juce::XmlElement> metadata = network.makeFileMetadata(assignment->fileUuid.toDashedString());
      if (metadata == nullptr)
        continue;
      const juce::XmlElement* element = Document::getMetadataAssignment(metadata.get());
      getDueDate(element).toString(true, true, false, false);
      getGradeReleaseDate(element).toString(true, true, false, false);
      getAssignDate(element).toString(true, true, false, false);
      getTimedAssignmentTime(element);
      bool demo = false;
      if (assignment->menuItemNumber >= NetworkManager::firstAssignmentCommand)
        NetworkManager::findAssignmentFileUuid(network.account->coursesInUse, 0,
                                               assignment->menuItemNumber - NetworkManager::firstAssignmentCommand,
                                               demo);
    }
}

void askTime(Host& h)
{
  juce::String text;
  h.globals.serverTimeAtSync = -1;
  if (h.globals.network->getCurrentTime(text) == 200)
    h.globals.getCurrentTime(false, text);
}

// The document's assignment life as the student meets it.
void workAssignment(Document& document)
{
  document.checkShowGrade();
  document.checkPastDue();
  document.getGradeAvailabilityText();
  document.showAssignmentInfo();
  document.startCountdown();
  for (int tick = 0; tick < 3; ++tick)
    document.countdownTick();
}

void update(Host& h)
{
  Document* document = h.globals.getCurrentDocument();
  if (document == nullptr)
    return;
  juce::String uuid = Document::getMetadataValue(Document::getMetadataAssignment(document->getAssignmentMetadata()));
  if (uuid.isEmpty())
    uuid = "00000000-0000-0000-0000-000000000001";
  auto task = std::make_unique<UpdateAssignmentInfoTask>(*document, uuid, true);
  task->execute();
  task->complete();
  workAssignment(*document);
}

void submit(Host& h)
{
  NetworkManager& network = *h.globals.network;
  std::unique_ptr<juce::XmlElement> metadata;
  if (const AssignmentInformation* assignment = firstAssignment(network))
    metadata = network.makeFileMetadata(assignment->fileUuid.toDashedString());
  if (metadata == nullptr)
    metadata = makePublicAssignmentMetadata("Fuzz", "");
  network.submitGradeReport(*metadata);
}

void download(Host& h, HttpsReply reply)
{
  NetworkManager& network = *h.globals.network;
  const AssignmentInformation* assignment = firstAssignment(network);
  const juce::String fileUuid =
      assignment != nullptr ? assignment->fileUuid.toDashedString() : "00000000-0000-0000-0000-000000000002";
  const std::unique_ptr<FileDownloadInformation> file = h.client.downloadOf(network, fileUuid, std::move(reply));
  if (file == nullptr || !file->isSuccess())
    return;
  if (!juce::File(file->fileName).isAChildOf(h.documents))
    __builtin_trap(); // a download saved outside the documents folder
  if (!file->metadataInserted)
    return;
  if (Document* document = openDownloadedAssignment(h.globals, nullptr, *file))
    workAssignment(*document);
}

void reset(Host& h)
{
  const juce::ScopedLock hold(h.globals.lock);
  while (Document* open = h.globals.getCurrentDocument())
    open->clear(true);
  h.globals.network->signOut();
  h.globals.serverTimeAtSync = -1;
  for (const juce::File& file : h.documents.findChildFiles(juce::File::findFilesAndDirectories, false))
    file.deleteRecursively();
  h.boxes.shown.clear();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  [[maybe_unused]] std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  Host& h = host();
  for (Exchange& exchange : readExchanges(data, size))
  {
    const juce::ScopedLock hold(h.globals.lock);
    if (exchange.kind == "download")
    {
      download(h, std::move(exchange.reply));
      continue;
    }
    // Moved: the framework's copy of an empty block hands memcpy a null
    // pointer.
    h.client.reply = std::move(exchange.reply);
    if (exchange.kind == "login")
      signIn(h);
    else if (exchange.kind == "time")
      askTime(h);
    else if (exchange.kind == "update")
      update(h);
    else if (exchange.kind == "submit")
      submit(h);
    else if (exchange.kind == "upload")
      CourseServerClient::uploadStatusOf(h.client.reply);
  }
  reset(h);
  return 0;
}
