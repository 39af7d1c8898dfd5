// The sign-in: the login reply read into the account records, its refusals,
// the traces, and the login request and re-login against the loopback
// course server.
#include "LoopbackCourseServer.h"
#include "cloud/CourseServerClient.h"
#include "network/CloudRecords.h"
#include "services/Globals.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace
{
// Wraps a JSON text as the result object that parseLoginResponse reads, with the parsed value
// under "response". The tests that use it reach the record parsing directly, with neither a client
// nor a server behind it.
juce::DynamicObject::Ptr replyOf(const juce::String& responseJson)
{
  juce::DynamicObject::Ptr result = new juce::DynamicObject;
  result->setProperty("response", juce::JSON::parse(responseJson));
  return result;
}

// Builds a result whose one member is a failure code. The key tells the two kinds apart:
// "server_fail_code" for a refusal by the server, "network_status_code" for a request that got no
// usable reply. These are the member names that CourseServerClient::resultOf writes.
juce::DynamicObject::Ptr failure(const char* key, int code)
{
  juce::DynamicObject::Ptr result = new juce::DynamicObject;
  result->setProperty(key, code);
  return result;
}

// Builds the JSON of one course. The extra text is spliced in right after the title, so it has to
// start with a comma and hold whole members, as in courseWith(0, ", \"year\": \"abc\""). With 0
// assignments the list is present but empty.
juce::String courseWith(int assignments, const juce::String& extra = {})
{
  juce::StringArray items;
  for (int i = 0; i < assignments; ++i)
    items.add("{\"title\": \"A" + juce::String(i) + "\", \"assignmentgroupkey\": \"0\"}");
  return "{\"title\": \"C\"" + extra + ", \"assignments\": [" + items.joinIntoString(",") + "]}";
}

// Parses a reply with the password "pw" and returns the status, dropping the traces. Google Test
// allows one stdout capture at a time, so a caller must not have a capture open when it calls
// this.
int parse(NetworkManager& network, const juce::String& responseJson)
{
  testing::internal::CaptureStdout();
  const int status = network.parseLoginResponse(replyOf(responseJson), "pw");
  testing::internal::GetCapturedStdout();
  return status;
}

// Returns what the callback writes to stdout. It opens a capture of its own, so it cannot be used
// inside another one.
std::string printed(const std::function<void()>& print)
{
  testing::internal::CaptureStdout();
  print();
  return testing::internal::GetCapturedStdout();
}

bool contains(const std::string& text, const std::string& part)
{
  return text.find(part) != std::string::npos;
}
} // namespace

TEST(CloudSignIn, AssignmentsReadTheirKeysWithTheirDefaults)
{
  // The elements are, in order: a record of defaults, a record whose values have mixed JSON types,
  // a number that is no record, and a record that repeats the second one's file UUID in another
  // spelling.
  const juce::var list = juce::JSON::parse(R"([
      {"title": "Only a title"},
      {"title": "T", "timedassignmenttime": 30, "collectfile": true, "filetype": "",
       "fileuuid": "0A1B2C3D4E5F60718293A4B5C6D7E8F9", "uuid": "zz-qrs-tuvw", "downloadcount": "12abc",
       "submissioncount": "x"},
      5,
      {"fileuuid": "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"}])");
  // The parser hands back raw pointers and leaves their deletion to the caller, so they go
  // straight into an OwnedArray. Because the number 5 yields no record, index 2 below is the
  // fourth element of the JSON.
  const juce::Array<AssignmentInformation*> made = NetworkManager::parseAssignment(*list.getArray());
  juce::OwnedArray<AssignmentInformation> owned;
  for (auto* a : made)
    owned.add(a);
  // The element that is not an object makes no record.
  ASSERT_EQ(owned.size(), 3);

  // The default of a missing key depends on the field: empty text for the instructions,
  // "undefined" for the file type and the grading, "0" for the time, a null UUID for the
  // identifiers. The menu number starts at -1, which means that the assignment has no menu item.
  const AssignmentInformation& plain = *owned[0];
  EXPECT_EQ(plain.title, "Only a title");
  EXPECT_EQ(plain.instructions, "");
  EXPECT_TRUE(plain.fileUuid.isNull());
  EXPECT_TRUE(plain.uuid.isNull());
  EXPECT_EQ(plain.downloadCount, 0);
  EXPECT_EQ(plain.menuItemNumber, -1);
  EXPECT_EQ(plain.fileType, "undefined");
  EXPECT_EQ(plain.incrementalGrading, "undefined");
  EXPECT_EQ(plain.timedAssignment, "undefined");
  EXPECT_EQ(plain.timedAssignmentTime, "0");

  // Values are taken through their text whatever JSON type they came in: the number 30 becomes
  // "30" and true becomes "1". Counts are read from leading digits, so "12abc" gives 12 and "x"
  // gives 0.
  const AssignmentInformation& typed = *owned[1];
  EXPECT_EQ(typed.timedAssignmentTime, "30");
  EXPECT_EQ(typed.collectFile, "1");
  EXPECT_EQ(typed.fileType, "") << "a present empty key stays empty";
  // One record spells the UUID as 32 capital digits without dashes, the other in small letters
  // with dashes. They must compare equal, so neither case nor dashes may count.
  EXPECT_EQ(typed.fileUuid, owned[2]->fileUuid);
  EXPECT_EQ(typed.fileUuid.toDashedString(), "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
  EXPECT_TRUE(typed.uuid.isNull()) << "letters beyond f are not hexadecimal digits";
  EXPECT_EQ(typed.downloadCount, 12);
  EXPECT_EQ(typed.submissionCount, 0);

  // A 10 KB UUID text takes its first 32 digits.
  EXPECT_EQ(cloudrecords::uuidOf(juce::String::repeatedString("ab", 5000)).toDashedString(),
            "abababab-abab-abab-abab-abababababab");
}

// Dates and times come as JSON numbers too; their texts are read by their
// leading digits, so a number must never come out with an exponent.
TEST(CloudSignIn, NumbersReadAsTheirDecimalText)
{
  // Each pair is a number as the JSON spells it and the text expected from it. 1e20 lies beyond a
  // 64-bit integer and 0.00001 is small enough for common formatting to switch to an exponent, yet
  // both have to come out in plain digits.
  const std::pair<const char*, const char*> cases[] = {
      {"1800000000.5", "1800000000.5"}, {"-2500000.25", "-2500000.25"}, {"1.75e9", "1750000000"},
      {"1e20", "100000000000000000000"}, {"0.00001", "0.00001"},      {"30", "30"},
      {"0.5", "0.5"},
  };
  // The number is put in an array and taken out again as element 0, because JSON::parse expects a
  // document that begins with an object or an array.
  for (const auto& [json, text] : cases)
    EXPECT_EQ(cloudrecords::textOf(juce::JSON::parse(juce::String("[") + json + "]")[0]), juce::String(text)) << json;

  // The server's time as a number with a fraction is its whole seconds.
  struct Replying : CourseServerClient
  {
    using CourseServerClient::CourseServerClient;
    // Stands in for the request over the network but still sends its bytes through resultOf, so
    // the real reading of a reply is tested. The three arrival flags must be set: resultOf reports
    // a network failure for a reply whose headers are missing or whose body is incomplete.
    juce::DynamicObject::Ptr sendRequest(const juce::String&) override
    {
      HttpsReply reply;
      reply.status = 200;
      reply.statusLineArrived = reply.headersArrived = reply.complete = true;
      reply.body.append(body.toRawUTF8(), body.getNumBytesAsUTF8());
      return resultOf(reply);
    }
    juce::String body = R"({"response": {"timestamp": 1750000000.5}})";
  };
  Globals globals;
  Replying client(globals, CourseServerSettings{});
  // The manager is given a bare pointer to a client on the stack. The client is declared after the
  // globals and so is destroyed before them, which is why it is taken out again at the end of the
  // test.
  globals.network->installServer(&client);
  juce::String timestamp;
  testing::internal::CaptureStdout();
  EXPECT_EQ(client.getCurrentTime(timestamp), 200);
  // The clock's value is in milliseconds, hence the division by 1000. The reply's 1750000000.5 has
  // to arrive as 1750000000 seconds.
  EXPECT_EQ(globals.getCurrentTime(false, timestamp) / 1000, 1750000000);
  testing::internal::GetCapturedStdout();
  globals.network->installServer(nullptr);
}

// A reply's bytes that are not UTF-8 (a Latin-1 title, a sequence cut short
// at the end) each read as one character; the framework's own reading steps
// over the bytes after a lead byte, the closing quote or the end included.
TEST(CloudSignIn, ReplyBytesThatAreNotUTF8ReadOneCharacterEach)
{
  // In the first two cases a lone lead byte stands right before the closing quote: E9 must become
  // U+00E9, written C3 A9 in UTF-8, and F0 must become U+00F0, written C3 B0. The third holds a
  // valid pair C3 A9, which stays one character, and then a lone C3, which becomes U+00C3. If the
  // quote were swallowed with the lead byte, the JSON would not parse.
  const std::pair<const char*, const char*> cases[] = {
      {"{\"response\": \"Caf\xe9\"}", "Caf\xc3\xa9"},
      {"{\"response\": \"ab\xf0\"}", "ab\xc3\xb0"},
      {"{\"response\": \"\xc3\xa9t\xc3\"}", "\xc3\xa9t\xc3\x83"},
  };
  for (const auto& [body, text] : cases)
  {
    HttpsReply reply;
    reply.status = 200;
    reply.statusLineArrived = reply.headersArrived = reply.complete = true;
    // The bytes are appended as they stand. Passing them through a juce::String first could change
    // the invalid sequences that the test is about.
    reply.body.append(body, std::strlen(body));
    testing::internal::CaptureStdout();
    const juce::DynamicObject::Ptr result = CourseServerClient::resultOf(reply);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(result->getProperty("response").toString(), juce::String::fromUTF8(text)) << body;
  }
}

TEST(CloudSignIn, CoursesReadOffsetsLabelsGroupsAndPeople)
{
  // The three courses have 3, 0 and 2 assignments. The first leaves out both label keys, the
  // second has a year that is no number, and the third gives one label as a number and the other
  // as a word.
  const juce::var list = juce::JSON::parse(
      "[" + courseWith(3, R"(, "year": "2026", "instructors": [{"mail": "i@x.org", "name": "Ida"}],
                            "assignmentGroups": [{"key": "G1", "name": "First"}, {"key": "g1", "name": "Later"}])") +
      "," + courseWith(0, R"(, "year": "abc", "cadential64Label": "0")") + "," +
      courseWith(2, R"(, "cadential64Label": 1, "neapolitan6Label": "no")") + "]");
  juce::OwnedArray<CourseInformation> courses;
  for (auto* c : NetworkManager::parseCourse(*list.getArray()))
    courses.add(c);
  ASSERT_EQ(courses.size(), 3);
  // A course's offset is the number of assignments in the courses before it. The second starts at
  // 3 and, being empty, adds nothing, so the third starts at 3 as well.
  const int offsets[] = {0, 3, 3};
  const int years[] = {2026, 0, 0};
  // A label that is missing counts as switched on, which gives the first course 1 in both lists.
  // The text "0" and the word "no" switch a label off, and the number 1 keeps it on.
  const int cadential[] = {1, 0, 1};
  const int neapolitan[] = {1, 1, 0};
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(courses[i]->assignmentOffset, offsets[i]) << i;
    EXPECT_EQ(courses[i]->year, years[i]) << i;
    EXPECT_EQ(courses[i]->cadential64Label, cadential[i]) << i;
    EXPECT_EQ(courses[i]->neapolitan6Label, neapolitan[i]) << i;
  }
  ASSERT_EQ(courses[0]->instructors.size(), 1);
  EXPECT_EQ(courses[0]->instructors[0]->name, "Ida");
  // The keys "G1" and "g1" count as one key, so the map has a single entry and the later name
  // replaces the earlier one.
  EXPECT_EQ(courses[0]->assignmentGroups.size(), 1);
  EXPECT_EQ(courses[0]->assignmentGroups["G1"], "Later");
}

TEST(CloudSignIn, TheReplyBecomesOneAccountUpdatedInPlace)
{
  // No server is installed; the replies are handed to the parser directly. The hooks record what
  // the manager asks of its surroundings: how often the commands are refreshed and which messages
  // are shown. The encrypt hook leaves a visible mark, so "enc(pw)" proves that the password went
  // through it before being stored.
  NetworkManager network;
  int refreshes = 0;
  juce::StringArray shown;
  network.hooks.refreshCommands = [&refreshes] { ++refreshes; };
  network.hooks.showLoginMessage = [&shown](const juce::String& text) { shown.add(text); };
  network.hooks.encrypt = [](const juce::String& text) { return "enc(" + text + ")"; };

  EXPECT_EQ(parse(network, R"({"mail": "a@b.cd", "uuid": "11111111-2222-3333-4444-555555555555",
                              "showteachermenu": "1", "notification": "Hi",
                              "media": [{"collectionName": "M1", "files": [{"title": "t", "mediaID": "7"}]}],
                              "courses": [)" + courseWith(5) + "]}"),
            200);
  ASSERT_TRUE(network.isSignedIn());
  // The raw pointer is kept across the second reply to prove that the record is changed and not
  // replaced. Code that holds on to the account during a re-login relies on this.
  UserInformation* account = network.account.get();
  EXPECT_TRUE(account->isSuccess());
  // The record and the return value use different numbers for success: the account holds code 0
  // while parseLoginResponse returns 200.
  EXPECT_EQ(account->code, 0);
  EXPECT_TRUE(account->showTeacherMenu);
  EXPECT_EQ(account->encryptedPassword, "enc(pw)");
  EXPECT_EQ(network.getAccountUuid(), "11111111-2222-3333-4444-555555555555");
  EXPECT_EQ(shown, juce::StringArray("Hi"));
  EXPECT_EQ(account->notification, "") << "shown once, then emptied";
  EXPECT_EQ(network.assignmentCommandCount, 5);

  // The menu takes the courses in use; the next reply's wait as received.
  juce::ApplicationCommandManager commands;
  // Building the menu moves the received courses into use, which leaves the next reply free to
  // fill coursesReceived without touching the courses that the menu's items refer to.
  juce::PopupMenu menu;
  network.addCloudMenuItems(&commands, menu);
  EXPECT_EQ(account->coursesInUse.size(), 1);
  // An item number has the kind of command, 82, in its high 16 bits and the assignment's index in
  // the low ones. The index is the course's offset plus the position within the course, here 0 +
  // 4, so the number is 5373952 + 4 = 5373956.
  EXPECT_EQ(account->coursesInUse[0]->assignments[4]->menuItemNumber, (82 << 16) + 4);

  EXPECT_EQ(parse(network, R"({"mail": "a@b.cd", "notification": "Hi", "media": [{"collectionName": "M2"},
                              {"collectionName": "M3"}], "courses": [)" + courseWith(7) + "]}"),
            200);
  EXPECT_EQ(network.account.get(), account) << "updated in place";
  EXPECT_FALSE(account->showTeacherMenu) << "a missing key hides the teacher menu again";
  EXPECT_EQ(shown, juce::StringArray({"Hi", "Hi"}));
  // The count belongs to the newest reply alone: 7, not 5 + 7.
  EXPECT_EQ(network.assignmentCommandCount, 7);
  // Media collections are replaced as well: M2 and M3 remain, and M1 from the first reply is gone.
  ASSERT_EQ(account->mediaCollections.size(), 2);
  EXPECT_EQ(account->mediaCollections[0]->collectionName, "M2");

  // Failures and replies of another shape change no record, but the
  // commands are still refreshed.
  const int refreshesBefore = refreshes;
  // The shapes go wrong at different depths: the reply itself, a list that is an object or a text,
  // a list element, and a list inside a course or a collection. In the last one the assistants
  // come before the faulty groups, so a parser that stored records while still checking would
  // leave a half-changed account. The checks have to be complete before the first record changes.
  // A missing key, in contrast, is accepted, as the earlier replies show.
  const char* const malformed[] = {
      R"([1, 2])",
      R"({"courses": {}})",
      R"({"media": "x"})",
      R"({"courses": [5]})",
      R"({"courses": [{"assignments": {}}]})",
      R"({"courses": [{"instructors": [1]}]})",
      R"({"media": [{"files": "x"}]})",
      R"({"courses": [{"tas": [{}], "assignmentGroups": 3}]})",
  };
  for (const char* text : malformed)
    EXPECT_EQ(parse(network, text), 2001) << text;
  // These two results carry no reply, so they go to the parser directly and the capture is opened
  // here to read the traces. Their codes are returned unchanged, 0 included, so a return value of
  // 0 means a failed connection and not success.
  testing::internal::CaptureStdout();
  EXPECT_EQ(network.parseLoginResponse(failure("server_fail_code", 1101), "pw"), 1101);
  EXPECT_EQ(network.parseLoginResponse(failure("network_status_code", 0), "pw"), 0);
  const std::string traces = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(contains(traces, "Server unable to fulfill the request. server_fail_code:1101\n"));
  EXPECT_TRUE(contains(traces, "Network Connection failed. network_status_code: 0\n"));
  // One refresh per result, failed or not: 8 malformed replies and 2 failure codes make 10.
  EXPECT_EQ(refreshes, refreshesBefore + int(std::size(malformed)) + 2);
  EXPECT_EQ(account->coursesReceived.size(), 1);
  EXPECT_EQ(account->coursesReceived[0]->assignments.size(), 7);
  EXPECT_EQ(network.assignmentCommandCount, 7);
  EXPECT_EQ(account->mediaCollections.size(), 2);
  EXPECT_EQ(account->mail, "a@b.cd");

  // Signed in, a direct sign-in answers at once without a request.
  EXPECT_EQ(network.login("other@b.cd", "x", false, false), 200);
  // After the sign-out the account UUID is empty text. An update has no stored name and password
  // to sign in with, so it reports false.
  network.signOut();
  EXPECT_FALSE(network.isSignedIn());
  EXPECT_EQ(network.getAccountUuid(), "");
  EXPECT_FALSE(network.updateCourseInfo(true));
}

TEST(CloudSignIn, TracesPrintTheRecords)
{
  NetworkManager network;
  parse(network, R"({"mail": "a@b.cd", "firstName": "Ann", "courses": [)" +
                     courseWith(1, R"(, "cadential64Label": "0", "tas": [{"mail": "t@x.org", "name": "Tom"}])") +
                     "]}");
  // A reply fills coursesReceived, while the trace is checked on the courses in use. The swap does
  // here what building the menu does elsewhere.
  network.account->coursesInUse.swapWith(network.account->coursesReceived);
  const std::string account = printed([&] { network.printNetworkInformation(); });
  // The fragments must match the trace character for character, spaces and line breaks included.
  // The label sent as "0" prints I64 and the missing one, which counts as on, prints N6. The menu
  // number is -1 because no menu was built, and the empty instructor list still prints its
  // heading.
  for (const char* line : {"=============Network Information==============\n",
                           "################# User Information ########################\nFirst Name: Ann\n",
                           "Email Address: a@b.cd\n", "showTeacherMenu: FALSE\n\nMedia Collections: \nCourses: \n",
                           "  Assignment Offset: 0\n", "  Instructors: \n\n",
                           "  Teachig Assistants: \n     Tom<t@x.org>\n\n",
                           "  Cadential 64 Label: I64  Neapolitan 6: N6\n", "    Menu Item Number: -1\n",
                           "    Accept dubmission after due date: \n", "    Timed Assignment Time: 0\n",
                           "=============End of Network Info==============\n"})
    EXPECT_TRUE(contains(account, line)) << line << "\nin\n" << account;

  // A record that did not succeed prints its status and code in place of its fields, which hold
  // nothing useful then.
  UserInformation failed;
  failed.statusType = 2;
  failed.code = 2001;
  EXPECT_EQ(printed([&] { NetworkManager::printUserInformation(failed); }),
            "User Object not initialized.\nNetwork Status Type: NetworkFailed\nStatus Code: 2001\n");
  // Status type 4 is neither the success value nor 2, the one named NetworkFailed, so it prints as
  // ServerFailed.
  const FileDownloadInformation download(4, 1200);
  EXPECT_EQ(printed([&] { NetworkManager::printFileDownloadInformation(download); }),
            "FileDownloadInformation Object not initialized.\nNetwork Status Type: ServerFailed\nStatus Code: 1200\n");
  // The UUID is given in capitals and printed in small letters, since the trace writes the parsed
  // value and not the text it came from.
  const FileDownloadInformation fetched("ABCDEF00-0000-0000-0000-000000000001", "/d/x.snv", new OriginalFileData, true);
  EXPECT_EQ(printed([&] { NetworkManager::printFileDownloadInformation(fetched); }),
            "################# FileDownload Information ###################\n"
            "UUID: abcdef00-0000-0000-0000-000000000001\nFile Name: /d/x.snv\n"
            "################# End of FileDownload Information ############\n");
}

namespace
{
// The first account has a list of replies, handed out one per successful login: the first brings
// the notification and no courses, the second the course "Later". A test can thus tell a
// re-login's reply from that of the sign-in. The second account has a single reply.
const char* const scenario = R"({"accounts": [
    {"email": "a@b.cd", "password": "s3cret-Pw", "responses": [
        {"mail": "a@b.cd", "uuid": "aaaaaaaa-0000-0000-0000-000000000001", "courses": [], "notification": "Hi"},
        {"mail": "a@b.cd", "uuid": "aaaaaaaa-0000-0000-0000-000000000001",
         "courses": [{"title": "Later", "assignments": [{"title": "x"}]}]}]},
    {"email": "z@b.cd", "password": "other", "response": {"mail": "z@b.cd", "courses": []}}]})";

// A loopback server, the globals and a client joined as in the running program, for tests that
// need real requests. The members are created in the order of their declaration, and the
// constructor relies on that: the server already runs when its origin and certificate are read,
// and the globals exist before the client that refers to them.
struct Session
{
  explicit Session(const juce::String& text = scenario) : server(text)
  {
    settings.origin = server.origin();
    settings.certificateAuthority = server.certificate();
    settings.timeoutMs = 20000;
    globals = std::make_unique<Globals>();
    client = std::make_unique<CourseServerClient>(*globals, settings);
    globals->network->installServer(client.get());
    // Encryption is replaced by a prefix that can be undone, because a re-login has to recover the
    // typed password from the stored one: "enc:s3cret-Pw" gives back "s3cret-Pw". A stored text
    // without the prefix would decrypt to empty text.
    globals->network->hooks.encrypt = [](const juce::String& text) { return "enc:" + text; };
    globals->network->hooks.decrypt = [](const juce::String& text) { return text.fromFirstOccurrenceOf("enc:", false, false); };
    globals->network->hooks.showLoginMessage = [this](const juce::String& text) { shown.add(text); };
  }
  // The client is declared after the globals and is therefore destroyed first. Taking it out of
  // the manager here keeps the manager from holding a pointer to a destroyed client while the
  // globals go down.
  ~Session() { globals->network->installServer(nullptr); }

  // Gives the data member of the newest request in the server's journal, or a void value when
  // nothing has arrived yet.
  juce::var lastData() const
  {
    const juce::Array<juce::var> journal = server.journal();
    return journal.isEmpty() ? juce::var() : journal.getLast()["data"];
  }
  // The JSON text of the last request as the client wrote it.
  juce::String lastRequest() const
  {
    const juce::Array<juce::var> journal = server.journal();
    if (journal.isEmpty())
      return {};
    // The form body reads post_data=...&svn_version=...&app_version=..., so the request is the
    // part between the first "=" and the first "&". Base64 has no "&" among its characters, which
    // makes the cut unambiguous.
    const juce::String body = journal.getLast()["body"].toString();
    juce::MemoryOutputStream decoded;
    juce::Base64::convertFromBase64(decoded, body.fromFirstOccurrenceOf("post_data=", false, false)
                                                 .upToFirstOccurrenceOf("&", false, false));
    return decoded.toString();
  }
  // Runs the message loop until the queued re-logins have completed.
  bool awaitCompletions(int count)
  {
    NetworkManager& network = *globals->network;
    // A re-login completes through the message loop, so the wait has to run that loop and not
    // merely sleep. It goes in slices of 20 ms and gives up after 60000 ms of them. The counter is
    // never reset here, so a second wait within one test asks for 2.
    for (int waited = 0; network.loginCompletions < count && waited < 60000; waited += 20)
      juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    return network.loginCompletions >= count;
  }

  // Declared first so that JUCE's message manager exists before the other members are built and is
  // still there while they are destroyed.
  const juce::ScopedJuceInitialiser_GUI gui;
  LoopbackCourseServer server;
  CourseServerSettings settings;
  std::unique_ptr<Globals> globals;
  std::unique_ptr<CourseServerClient> client;
  juce::StringArray shown;
};
} // namespace

TEST(CloudSignIn, TheLoginRequestAndItsRefusalsAtTheServer)
{
  Session session;
  ASSERT_TRUE(session.server.isRunning());
  NetworkManager& network = *session.globals->network;

  // The capture spans the refused attempts too, so the check for the password in the output covers
  // failures as well as the success. The refusals have to come first, since a signed-in manager
  // answers 200 without asking the server. They do not use up a reply of the account's list: the
  // login after them still brings the first one, with its "Hi".
  testing::internal::CaptureStdout();
  EXPECT_EQ(network.login("nobody@b.cd", "s3cret-Pw", false, false), 1100);
  EXPECT_EQ(network.login("a@b.cd", "wrong", false, false), 1101);
  EXPECT_FALSE(network.isSignedIn());
  EXPECT_EQ(network.login("a@b.cd", "s3cret-Pw", false, false), 200);
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(contains(output, "s3cret-Pw")) << "the password is never printed";
  // The request is compared as text, so the order of the members and the flags sent as the strings
  // "0" and "1" are part of what is checked.
  EXPECT_EQ(session.lastRequest(), R"({"function": "login", "data": {"email": "a@b.cd", "password": "s3cret-Pw", )"
                                   R"("includedemo": "0", "updating": "0"}})");
  EXPECT_EQ(network.account->encryptedPassword, "enc:s3cret-Pw");
  EXPECT_EQ(session.shown, juce::StringArray("Hi"));

  // Signed in, another sign-in sends nothing.
  const int requests = session.server.journal().size();
  // The name and password are valid for the other account, yet the 200 does not mean that this
  // account is now signed in: the check of the mail below shows that the first one stays.
  EXPECT_EQ(network.login("z@b.cd", "other", false, false), 200);
  EXPECT_EQ(session.server.journal().size(), requests);
  EXPECT_EQ(network.account->mail, "a@b.cd");

  // The synchronous update signs in again with the stored name and password.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(network.updateCourseInfo(true));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(session.lastRequest(), R"({"function": "login", "data": {"email": "a@b.cd", "password": "s3cret-Pw", )"
                                   R"("includedemo": "0", "updating": "1"}})");
  // This is the second reply of the scenario, so the course can only have come from the re-login.
  ASSERT_EQ(network.account->coursesReceived.size(), 1);
  EXPECT_EQ(network.account->coursesReceived[0]->title, "Later");

  // A stopped server: the account and the count stay.
  session.server.stop();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(network.updateCourseInfo(true));
  EXPECT_TRUE(contains(testing::internal::GetCapturedStdout(), "Network Connection failed. network_status_code: 0"));
  EXPECT_EQ(network.account->coursesReceived.size(), 1);
  // The 1 is the single assignment of "Later", counted at the last reply that arrived.
  EXPECT_EQ(network.assignmentCommandCount, 1);
}

TEST(CloudSignIn, AVisitorGetsTheDemoAndItsQueuedReloginsAskForItToo)
{
  Session session;
  ASSERT_TRUE(session.server.isRunning());
  NetworkManager& network = *session.globals->network;
  testing::internal::CaptureStdout();
  // Empty name and password with the last argument true make a visitor's login, sent with
  // includedemo "1".
  const int status = network.login({}, {}, false, true);
  // Taken before the re-login is queued, because that one adds its own journal entry and would
  // then be the last request.
  const juce::String visitorRequest = session.lastRequest();
  // The timer's callback is called directly, so the test need not wait for its interval. It queues
  // the re-login, whose end awaitCompletions then waits for.
  network.updateCourseInfoTimer.timerCallback();
  const bool completed = session.awaitCompletions(1);
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 200);
  EXPECT_EQ(visitorRequest, R"({"function": "login", "data": {"email": "", "password": "", "includedemo": "1", )"
                            R"("updating": "0"}})");
  EXPECT_TRUE(completed);
  ASSERT_TRUE(network.isSignedIn());
  ASSERT_EQ(network.account->coursesReceived.size(), 1);
  // This UUID appears nowhere in the scenario text, so the course is the server's own demo course
  // and not one of an account above.
  EXPECT_EQ(network.account->coursesReceived[0]->uuid.toDashedString(), "4b9ff876-7788-4be6-80ae-1914044c8107");
  EXPECT_TRUE(contains(output, "updateCourseInfo #0\n"));
  // The re-login sends the mail that the server gave the visitor, with the password still empty.
  // The request for the demo course must be repeated, or the next update would lose that course.
  const juce::var data = session.lastData();
  EXPECT_EQ(data["email"].toString(), network.account->mail);
  EXPECT_NE(data["email"].toString(), "");
  EXPECT_EQ(data["password"].toString(), "");
  EXPECT_EQ(data["includedemo"].toString(), "1");
  EXPECT_EQ(data["updating"].toString(), "1");
}

TEST(CloudSignIn, AReloginThatAnswersAfterASignOutSignsNobodyIn)
{
  // The replies have a mail and nothing else; missing course and media lists are accepted.
  Session session(R"({"accounts": [{"email": "a@b.cd", "password": "pw", "response": {"mail": "a@b.cd"}},
                                   {"email": "z@b.cd", "password": "pz", "response": {"mail": "z@b.cd"}}]})");
  ASSERT_TRUE(session.server.isRunning());
  NetworkManager& network = *session.globals->network;
  testing::internal::CaptureStdout();
  ASSERT_EQ(network.login("a@b.cd", "pw", false, false), 200);
  // Set after the first sign-in, so that one is quick. From here on a login waits a second at the
  // server, which opens the gap in which the account changes.
  ASSERT_TRUE(session.server.control(R"({"faults": [{"function": "login", "ordinal": "every", "kind": "delay",
                                                     "seconds": 1}]})"));

  // Signed out while the re-login waits at the server.
  ASSERT_TRUE(network.updateCourseInfo(false));
  // Two journal entries, the sign-in and the re-login, mean that the request has reached the
  // server. The wait sleeps without running the message loop, so the completion cannot be
  // delivered before the sign-out.
  for (int waited = 0; session.server.journal().size() < 2 && waited < 60000; waited += 20)
    juce::Thread::sleep(20);
  network.signOut();
  // The completion is counted even though its answer is dropped, so a waiting caller does not
  // hang.
  EXPECT_TRUE(session.awaitCompletions(1));
  EXPECT_FALSE(network.isSignedIn());

  // Signed in as someone else while the first account's re-login waits.
  ASSERT_EQ(network.login("a@b.cd", "pw", false, false), 200);
  ASSERT_TRUE(network.updateCourseInfo(false));
  network.signOut();
  ASSERT_EQ(network.login("z@b.cd", "pz", false, false), 200);
  EXPECT_TRUE(session.awaitCompletions(2));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(network.account->mail, "z@b.cd");
  // The stored password is checked besides the mail, since a late answer could also leave the
  // right name with the first account's password.
  EXPECT_EQ(network.account->encryptedPassword, "enc:pz");
}

TEST(CloudSignIn, OutsizedRepliesAreReadWholeAndTheirMenuKeepsToItsCommands)
{
  // 100000 exceeds the 65536 numbers of one kind of command by 34464. The two replies reach that
  // total in opposite ways: many courses with one assignment each, and one course with all the
  // assignments.
  constexpr int many = 100000;
  std::string courses = R"({"mail": "a@b.cd", "courses": [)";
  std::string assignments = R"({"mail": "a@b.cd", "courses": [{"title": "Big", "assignments": [)";
  for (int i = 0; i < many; ++i)
  {
    const std::string separator = i > 0 ? "," : "";
    courses += separator + R"({"title": "C", "assignments": [{"title": "A", "assignmentgroupkey": "0"}]})";
    assignments += separator + R"({"title": "A", "assignmentgroupkey": "0"})";
  }
  courses += "]}";
  assignments += "]}]}";

  NetworkManager network;
  ASSERT_EQ(parse(network, juce::String(courses)), 200);
  UserInformation& account = *network.account;
  ASSERT_EQ(account.coursesReceived.size(), many);
  // With one assignment per course the last course has 99999 before it. The offset is not cut at
  // the command limit, only the number of commands is.
  EXPECT_EQ(account.coursesReceived.getLast()->assignmentOffset, many - 1);
  EXPECT_EQ(network.assignmentCommandCount, 65536) << "no command past the last index";

  // Item numbers past the 65536 of the assignments' kind would be the
  // commands of the next kind: those assignments get no item.
  juce::ApplicationCommandManager commands;
  juce::PopupMenu menu;
  testing::internal::CaptureStdout();
  network.addCloudMenuItems(&commands, menu);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "Warning: more assignments than commands\n") << "once per build";
  const auto number = [&account](int course) { return account.coursesInUse[course]->assignments[0]->menuItemNumber; };
  // Index 65535 is the last that fits the low 16 bits. One more would give (82 << 16) + 65536,
  // which equals 83 << 16, the first number of the next kind, so that assignment keeps its -1.
  EXPECT_EQ(number(0xffff), (82 << 16) + 0xffff);
  EXPECT_EQ(number(0x10000), -1);
  EXPECT_EQ(number(many - 1), -1);

  // The reference to the account taken before still holds, because a new reply updates the record
  // in place.
  ASSERT_EQ(parse(network, juce::String(assignments)), 200);
  ASSERT_EQ(account.coursesReceived.size(), 1);
  EXPECT_EQ(account.coursesReceived[0]->assignments.size(), many);
  EXPECT_EQ(network.assignmentCommandCount, 65536);
}

TEST(CloudSignIn, ForeignTextIsSentAndComparedAsTyped)
{
  // The longest e-mail and password the panel takes, of characters beyond
  // ASCII (the password of the field's own bullets).
  const juce::String email = juce::String::repeatedString(juce::CharPointer_UTF8("\xc3\xbc"), 42) + "@" +
                             juce::String(juce::CharPointer_UTF8("\xe4\xbe\x8b\xe3\x81\x88.\xe6\x97\xa5\xe6\x9c\xac"));
  const juce::String bullet = juce::String::charToString(0x2022);
  const juce::String password = juce::String::repeatedString(bullet, 32);
  // 42 letters, the "@", and 5 more characters around the dot make 48. The length counts
  // characters; in UTF-8 the same address takes 98 bytes, so a limit counted in bytes would cut
  // it.
  ASSERT_EQ(email.length(), 48);
  juce::DynamicObject::Ptr account = new juce::DynamicObject;
  account->setProperty("email", email);
  account->setProperty("password", password);
  account->setProperty("response", juce::JSON::parse("{\"courses\": []}"));
  // The var refers to a shared object, so setting the mail through getProperty changes the
  // response already stored in the account. The address is set as a value and not pasted into JSON
  // text, which leaves its encoding to the JSON writer.
  account->getProperty("response").getDynamicObject()->setProperty("mail", email);
  Session session("{\"accounts\": [" + juce::JSON::toString(juce::var(account.get()), true) + "]}");
  ASSERT_TRUE(session.server.isRunning());
  NetworkManager& network = *session.globals->network;

  testing::internal::CaptureStdout();
  // One bullet short of the 32, to prove that the password is compared to its full length: if
  // either side cut it, this attempt could pass. It comes before the right password, as a
  // signed-in manager would answer 200 without a comparison.
  const int oneShort = network.login(email, password.dropLastCharacters(1), false, false);
  const int whole = network.login(email, password, false, false);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(oneShort, 1101);
  EXPECT_EQ(whole, 200);
  EXPECT_EQ(session.lastData()["email"].toString(), email);
  EXPECT_EQ(session.lastData()["password"].toString(), password);
  ASSERT_TRUE(network.isSignedIn());
  EXPECT_EQ(network.account->mail, email);
  EXPECT_EQ(session.globals->network->hooks.decrypt(network.account->encryptedPassword), password);
}

TEST(CloudSignIn, ARedirectToAnotherOriginCarriesNeitherThePasswordNorTheWork)
{
  // The other origin answers as a portal would: a client that followed the
  // redirect would sign in there, and store the copy there.
  Session session;
  ASSERT_TRUE(session.server.isRunning());
  // Both requests are redirected at each attempt, so a retry would not slip past the fault either.
  ASSERT_TRUE(session.server.control(R"({"faults": [
      {"function": "login", "ordinal": "every", "kind": "redirect-foreign"},
      {"function": "upload", "ordinal": "every", "kind": "redirect-foreign"}]})"));
  NetworkManager& network = *session.globals->network;
  testing::internal::CaptureStdout();
  const int signIn = network.login("a@b.cd", "s3cret-Pw", false, false);
  juce::TemporaryFile copy(".snv");
  ASSERT_TRUE(copy.getFile().replaceWithText("Qvm2 the student's work"));
  const int upload = network.uploadFile(copy.getFile().getFullPathName(), "Homework.snv");
  testing::internal::GetCapturedStdout();

  // The redirect's own status is the login's result. The upload is held to a weaker rule, that its
  // result is not success.
  EXPECT_EQ(signIn, 307);
  EXPECT_FALSE(network.isSignedIn());
  EXPECT_NE(upload, 200);
  int atThePortal = 0;
  // The journal covers both origins and marks the entries of the other one as foreign.
  for (const juce::var& entry : session.server.journal())
  {
    EXPECT_FALSE(entry["foreign"]) << juce::JSON::toString(entry, true);
    // Adds the entries that are not foreign: the login and the upload, which reached the course
    // server itself once each, hence the 2 expected below.
    atThePortal += entry["foreign"] ? 0 : 1;
  }
  EXPECT_EQ(atThePortal, 2);
}
