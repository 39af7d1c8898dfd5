// No grade report is lost or stored twice: five queued reports with their
// document copies go to the loopback course server while one request fails
// in each way the network and the server can fail, and the queue is run
// again until it is empty.
#include "LoopbackCourseServer.h"
#include "cloud/CourseServerClient.h"
#include "network/CloudRecords.h"
#include "primitives/TemporaryFolder.h"
#include "services/Globals.h"
#include "services/MessageBoxes.h"
#include "services/Translation.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
constexpr int reports = 5;
const char* const course = "dddddddd-0000-4000-8000-000000000001";

constexpr int runs = 40;

// Each run has assignments of its own: a request the server finishes after
// its run (a delayed one) then changes nothing of the next.
juce::String assignmentOf(int i, int run = 0)
{
  return "bbbbbbbb-0000-4000-8000-" + juce::String(run * 10 + i).paddedLeft('0', 12);
}

// Every assignment takes one submission; the clock is before every due date.
juce::String scenario()
{
  juce::String assignments;
  for (int run = 0; run < runs; ++run)
    for (int i = 0; i < reports; ++i)
      assignments << (run + i > 0 ? "," : "") << "\"" << assignmentOf(i, run) << "\": {\"course\": \"" << course
                  << "\", \"allowmultisubmission\": \"0\"}";
  return "{\"clock\": 1000, \"assignments\": {" + assignments + "}}";
}

class Boxes : public MessageBoxLayer
{
public:
  Boxes() : previous(installMessageBoxLayer(this)) {}
  ~Boxes() override { installMessageBoxLayer(previous); }
  void information(const juce::String& title, const juce::String& text, MessageIcon, Document*) override
  {
    shown.add(title + ": " + text);
  }
  void warning(const juce::String& title, const juce::String& text, Document*) override
  {
    shown.add(title + ": " + text);
  }
  int question(const juce::String&, const juce::String&, const juce::String&, const juce::String&,
               const juce::String&, Document*) override
  {
    return 0;
  }
  int choice(const juce::String&, const juce::String&, const juce::String&, const juce::String&, Document*, int,
             bool) override
  {
    return 0;
  }
  juce::StringArray shown;
  MessageBoxLayer* previous;
};

struct Fault
{
  const char* name;
  const char* json;
};

// A fresh support folder with five queued reports, each with a copy whose
// bytes name its report, sent to the server.
struct Delivery
{
  Delivery(const LoopbackCourseServer& server, int run)
  {
    globals.supportDirectory = juce::File(support.path());
    CourseServerSettings settings;
    settings.origin = server.origin();
    settings.certificateAuthority = server.certificate();
    // A request that stalls is given up some seconds after this (the
    // transfer's speed is judged over the last seconds).
    settings.timeoutMs = 4000;
    client = std::make_unique<CourseServerClient>(globals, settings);
    globals.network->installServer(client.get());
    testing::internal::CaptureStdout();
    for (int i = 0; i < reports; ++i)
    {
      const auto metadata = juce::parseXML("<filemetadata type=\"course-assignment\"><user><uuid>u</uuid></user>"
                                           "<course><uuid>" + juce::String(course) + "</uuid></course><assignment><uuid>" +
                                           assignmentOf(i, run) + "</uuid></assignment><gradereport/></filemetadata>");
      const juce::String bytes = "Qvm2 copy of report " + juce::String(i);
      const juce::MemoryBlock copy(bytes.toRawUTF8(), size_t(bytes.length()));
      globals.queueGradeReport(*metadata, juce::File("/home/s/Homework " + juce::String(i) + ".snv"), &copy);
    }
    testing::internal::GetCapturedStdout();
  }
  ~Delivery() { globals.network->installServer(nullptr); }

  // Passes until the queue is empty, at most 10.
  int runQueue()
  {
    int passes = 0;
    testing::internal::CaptureStdout();
    while (passes < 10 && (!globals.queuedMetadata.isEmpty() || !globals.queuedFilesToUpload.isEmpty()))
    {
      ++passes;
      globals.submitQueuedGradeReports(true, false, false, nullptr);
    }
    testing::internal::GetCapturedStdout();
    return passes;
  }

  prim::TemporaryFolder support;
  Globals globals;
  std::unique_ptr<CourseServerClient> client;
};

// How often each report's assignment is in the ledger.
std::map<juce::String, int> submissions(const juce::var& ledger)
{
  std::map<juce::String, int> counts;
  for (const juce::var& entry : *ledger["submissions"].getArray())
    ++counts[entry["assignment"].toString()];
  return counts;
}

int uploadsOf(const juce::var& ledger, int report)
{
  // Each copy keeps its document's name in the upload folder.
  const juce::String name = "Homework " + juce::String(report) + ".snv";
  int count = 0;
  for (const juce::var& entry : *ledger["uploads"].getArray())
    count += entry["filename"].toString() == name ? 1 : 0;
  return count;
}

int copiesLeft(const Delivery& delivery)
{
  return delivery.globals.getUploadFolder().getNumberOfChildFiles(juce::File::findFiles);
}
} // namespace

TEST(ReportDelivery, EachReportIsStoredOnceOrRefusedWhateverFailsOnTheWay)
{
  LoopbackCourseServer server(scenario());
  ASSERT_TRUE(server.isRunning());
  const Fault faults[] = {
      {"delay", R"("kind": "delay", "seconds": 15)"},
      {"500", R"("kind": "status500")"},
      {"close", R"("kind": "close")"},
      {"lost reply", R"("kind": "lose-reply")"},
      {"headers then close", R"("kind": "headers-then-close")"},
      {"truncated", R"("kind": "body", "body": "{\"response\": \"o")"},
      {"1402", R"("kind": "body", "body": "{\"fail_code\": 1402}")"},
      {"1403", R"("kind": "body", "body": "{\"fail_code\": 1403}")"},
      {"1404", R"("kind": "body", "body": "{\"fail_code\": 1404}")"},
  };
  int run = 0;
  for (const Fault& fault : faults)
    for (int n = 1; n <= 3; ++n, ++run)
    {
      const juce::String what = juce::String(fault.name) + " on report " + juce::String(n);
      ASSERT_TRUE(server.control(R"({"clear": true, "reset": true, "faults": [{"function": "submitGradeReport",
                                   "ordinal": )" + juce::String(n) + ", " + fault.json + "}]}"));
      Boxes boxes;
      Delivery delivery(server, run);
      EXPECT_LT(delivery.runQueue(), 10) << what;
      EXPECT_TRUE(delivery.globals.queuedMetadata.isEmpty()) << what;
      EXPECT_TRUE(delivery.globals.queuedFilesToUpload.isEmpty()) << what;
      const juce::var ledger = server.ledger();
      const std::map<juce::String, int> stored = submissions(ledger);
      const juce::String refusal(fault.name);
      const bool refused = refusal == "1402" || refusal == "1403" || refusal == "1404";
      // Uploaded copies are deleted; a refused report's copy leaves the
      // queue but stays on the disk.
      EXPECT_EQ(copiesLeft(delivery), refused ? 1 : 0) << what;
      for (int i = 0; i < reports; ++i)
      {
        const auto found = stored.find(assignmentOf(i, run));
        const int count = found != stored.end() ? found->second : 0;
        const bool faulted = i == n - 1;
        if (faulted && refused)
        {
          EXPECT_EQ(count, 0) << what;
          EXPECT_EQ(uploadsOf(ledger, i), 0) << what;
          continue;
        }
        EXPECT_EQ(count, 1) << what << ": report " << i;
        // A report the server stored while its answer was lost (or came after
        // the client gave up) is refused as already submitted when sent
        // again; its copy still goes up.
        EXPECT_EQ(uploadsOf(ledger, i), 1) << what << ": report " << i;
      }
      // One box for the failed or refused request (a report that failed is
      // reported on its pass); none for the demo course's refusal.
      if (refusal == "1404")
        EXPECT_TRUE(boxes.shown.isEmpty()) << what << ": " << boxes.shown.joinIntoString(" | ");
      else if (refusal == "delay")
        EXPECT_GE(boxes.shown.size(), 1) << what;
      else
        EXPECT_EQ(boxes.shown.size(), 1) << what << ": " << boxes.shown.joinIntoString(" | ");
    }
}

TEST(ReportDelivery, AFailedUploadKeepsItsCopyForTheNextPass)
{
  LoopbackCourseServer server(scenario());
  ASSERT_TRUE(server.isRunning());
  const Fault faults[] = {
      {"500", R"("kind": "status500")"},
      {"truncated", R"("kind": "body", "body": "{\"response\": \"st")"},
      {"1300", R"("kind": "body", "body": "{\"fail_code\": 1300, \"error_detail\": \"x\"}")"},
      {"close", R"("kind": "close")"},
  };
  int run = 0;
  for (const Fault& fault : faults)
  {
    ASSERT_TRUE(server.control(R"({"clear": true, "reset": true, "faults": [{"function": "upload", "ordinal": 2, )" +
                               juce::String(fault.json) + "}]}"));
    Boxes boxes;
    Delivery delivery(server, run++);
    testing::internal::CaptureStdout();
    delivery.globals.submitQueuedGradeReports(true, false, false, nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(delivery.globals.queuedMetadata.isEmpty()) << fault.name;
    EXPECT_EQ(delivery.globals.queuedFilesToUpload.size(), 1) << fault.name;
    EXPECT_EQ(copiesLeft(delivery), 1) << fault.name;
    EXPECT_EQ(delivery.runQueue(), 1) << fault.name;
    EXPECT_EQ(copiesLeft(delivery), 0) << fault.name;
    const juce::var ledger = server.ledger();
    for (int i = 0; i < reports; ++i)
      EXPECT_EQ(uploadsOf(ledger, i), 1) << fault.name << ": copy " << i;
  }
}

TEST(ReportDelivery, AnAcceptedReportIsCountedInEveryCourseHoldingItsAssignment)
{
  LoopbackCourseServer server(scenario());
  ASSERT_TRUE(server.isRunning());
  prim::TemporaryFolder support;
  Globals globals;
  globals.supportDirectory = juce::File(support.path());
  CourseServerSettings settings;
  settings.origin = server.origin();
  settings.certificateAuthority = server.certificate();
  CourseServerClient client(globals, settings);
  globals.network->installServer(&client);
  NetworkManager& network = *globals.network;
  const auto report = [](const juce::String& assignment) {
    return juce::parseXML("<filemetadata><user><uuid>u</uuid></user><course><uuid>" + juce::String(course) +
                          "</uuid></course><assignment><uuid>" + assignment +
                          "</uuid></assignment><gradereport/></filemetadata>");
  };
  testing::internal::CaptureStdout();
  // Signed out the report is sent all the same.
  EXPECT_EQ(network.submitGradeReport(*report(assignmentOf(0))), 200);

  juce::DynamicObject::Ptr login = new juce::DynamicObject;
  const juce::String twice = "{\"assignments\": [{\"title\": \"A\", \"assignmentgroupkey\": \"0\", \"uuid\": \"" +
                             assignmentOf(1) + "\"}]}";
  login->setProperty("response", juce::JSON::parse("{\"mail\": \"a@b.cd\", \"courses\": [" + twice + "," + twice + "]}"));
  network.parseLoginResponse(login, "pw");
  juce::PopupMenu menu;
  network.buildCloudMenu(nullptr, menu);
  EXPECT_EQ(network.submitGradeReport(*report(assignmentOf(1).toUpperCase())), 200);
  EXPECT_EQ(network.account->coursesInUse[0]->assignments[0]->submissionCount, 0) << "the text is compared as sent";
  ASSERT_EQ(server.control(R"({"reset": true})"), true);
  EXPECT_EQ(network.submitGradeReport(*report(assignmentOf(1))), 200);
  testing::internal::GetCapturedStdout();
  for (const CourseInformation* held : network.account->coursesInUse)
    EXPECT_EQ(held->assignments[0]->submissionCount, 1);
  network.installServer(nullptr);
}

TEST(ReportDelivery, AReportRefusedAsAlreadySubmittedGoesUpOnlyWhenItsOwnEarlierAttemptMayHaveBeenStored)
{
  LoopbackCourseServer server(scenario());
  ASSERT_TRUE(server.isRunning());
  LoopbackCourseServer closed;
  ASSERT_TRUE(closed.isRunning());
  closed.stop();
  const juce::String copyName = "Homework 0.snv";
  const auto report = [](const juce::String& grade) {
    return juce::parseXML("<filemetadata type=\"course-assignment\"><user><uuid>u</uuid></user><course><uuid>" +
                          juce::String(course) + "</uuid></course><assignment><uuid>" + assignmentOf(0, runs - 1) +
                          "</uuid></assignment><gradereport><summary><grade percent-correct=\"" + grade +
                          "\"/></summary></gradereport></filemetadata>");
  };
  struct Case
  {
    const char* name;
    // The server's answer to the first attempt is lost after it stored the
    // report; otherwise the first attempt finds no server, and another
    // report of the assignment (sent from elsewhere) is stored meanwhile.
    bool storedUnanswered;
  };
  for (const Case& c : {Case{"stored, answer lost", true}, Case{"never reached, another stored", false}})
  {
    ASSERT_TRUE(server.control(R"({"clear": true, "reset": true})"));
    if (c.storedUnanswered)
    {
      ASSERT_TRUE(server.control(R"({"faults": [{"function": "submitGradeReport", "ordinal": 1,
                                     "kind": "lose-reply"}]})"));
    }
    prim::TemporaryFolder support;
    const auto connect = [&](Globals& globals, const LoopbackCourseServer& to) {
      globals.supportDirectory = juce::File(support.path());
      CourseServerSettings settings;
      settings.origin = to.origin();
      settings.certificateAuthority = server.certificate();
      return std::make_unique<CourseServerClient>(globals, settings);
    };
    Boxes boxes;
    testing::internal::CaptureStdout();
    {
      // Graded: the report and its copy are queued and sent at once.
      Globals globals;
      const auto client = connect(globals, c.storedUnanswered ? server : closed);
      globals.network->installServer(client.get());
      const juce::String bytes = "Qvm2 graded copy";
      const juce::MemoryBlock copy(bytes.toRawUTF8(), size_t(bytes.length()));
      globals.queueGradeReport(*report("80"), juce::File("/home/s/" + copyName), &copy);
      EXPECT_FALSE(globals.submitQueuedGradeReports(true, true, true, nullptr)) << c.name;
      globals.network->installServer(nullptr);
    }
    if (!c.storedUnanswered)
    {
      Globals elsewhere;
      const auto client = connect(elsewhere, server);
      EXPECT_EQ(client->submitGradeReport(*report("40")), 200) << c.name;
    }
    const juce::StringArray firstBoxes = boxes.shown;
    boxes.shown.clear();
    // After a restart the student resubmits.
    Globals globals;
    const auto client = connect(globals, server);
    globals.loadState();
    globals.network->installServer(client.get());
    EXPECT_TRUE(globals.submitQueuedGradeReports(true, true, false, nullptr)) << c.name;
    globals.network->installServer(nullptr);
    testing::internal::GetCapturedStdout();

    const auto box = [](const char* title, const char* text) { return translateKey(title) + ": " + translateKey(text); };
    EXPECT_EQ(firstBoxes.joinIntoString(" | "), box("LabelCouldNotSubmitGradeReport", "MsgCouldNotSubmitGradeReport"))
        << c.name;
    const juce::var ledger = server.ledger();
    ASSERT_EQ(ledger["submissions"].size(), 1) << c.name;
    EXPECT_EQ(uploadsOf(ledger, 0), c.storedUnanswered ? 1 : 0) << c.name;
    EXPECT_TRUE(globals.queuedFilesToUpload.isEmpty()) << c.name;
    if (c.storedUnanswered)
    {
      // The copy went up and was deleted; the student is told the report
      // is in.
      EXPECT_EQ(boxes.shown.joinIntoString(" | "), box("LabelGradeReportSubmitted", "MsgOldGradeReportSubmitted"))
          << c.name;
      EXPECT_EQ(globals.getUploadFolder().getNumberOfChildFiles(juce::File::findFiles), 0) << c.name;
    }
    else
    {
      // The report is not the one the server holds: it is discarded as the
      // server says, and its copy stays on the disk.
      EXPECT_EQ(boxes.shown.joinIntoString(" | "), box("LabelCouldNotSubmitGradeReport", "MsgOldCouldNotSubmitMulti"))
          << c.name;
      EXPECT_EQ(globals.getUploadFolder().getNumberOfChildFiles(juce::File::findFiles), 1) << c.name;
    }
  }
}
