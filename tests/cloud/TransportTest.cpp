// The course-server transport: build digits, result codes and their
// sentences, replies turned into result objects, the deployment file, and
// the network thread stopped while a request waits on a slow server.
#include "LoopbackCourseServer.h"
#include "cloud/CourseServerClient.h"
#include "network/ReplyJson.h"
#include "services/AsyncInitTime.h"
#include "services/Globals.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace
{
// Writes a result as JSON on one line. Comparing that text checks the member's name, its value and
// its type together, and also that no second member is there.
juce::String compact(const juce::DynamicObject::Ptr& result)
{
  return juce::JSON::toString(juce::var(result.get()), true);
}

// Builds a reply that arrived in full, so that a test varies just the body and the status. It does
// not mark the request as sent; the test of unanswered requests sets that itself.
HttpsReply completeReply(const juce::String& body, int status = 200)
{
  HttpsReply reply;
  reply.statusLineArrived = reply.headersArrived = reply.complete = true;
  reply.status = status;
  reply.body.append(body.toRawUTF8(), body.getNumBytesAsUTF8());
  return reply;
}
} // namespace

TEST(CloudTransport, BuildDigitsAreTheLastRunOfDigits)
{
  // The digits need not stand at the end: "7 beta" gives 7. With several runs the last one counts,
  // so "rev 12 build 345" gives 345, and a text without digits gives "0", not empty text.
  const std::pair<const char*, const char*> cases[] = {
      {"SVN 1844", "1844"}, {"rev 12 build 345", "345"}, {"no digits", "0"}, {"", "0"}, {"7 beta", "7"},
      {"12", "12"},
  };
  for (const auto& [text, digits] : cases)
    EXPECT_EQ(NetworkManager::buildDigits(text), digits) << text;
  // The values go into the form as they are. The Base64 signs and the space in "2.6.0 Beta" are
  // not percent-encoded, so the server has to read them in this form, and the build text is cut
  // down to its digits.
  EXPECT_EQ(CourseServerClient::formBody("ab+/c==", "SVN 1844", "2.6.0 Beta"),
            "post_data=ab+/c==&svn_version=1844&app_version=2.6.0 Beta");
}

TEST(CloudTransport, EveryCodeHasItsSentence)
{
  // The known codes have their own sentences, and several share one, as 1100 and 1101 do. The last
  // three rows have none and fall back to the general sentence with the number in it, negative
  // numbers included.
  const std::pair<int, const char*> cases[] = {
      {0, "Network is down, check your connection. (error code 0)."},
      {200, "Network operation successful. (error code 200)."},
      {1000, "URL Post Data is missing. (error code 1000)."},
      {1001, "Unknown server request. (error code 1001)."},
      {1100, "Login failed. (error code 1100)."},
      {1101, "Login failed. (error code 1101)."},
      {1200, "File for this homework not found on the server. (error code 1200)."},
      {1201, "File for this homework not found on the server. (error code 1201)."},
      {1300, "Uploading file failed. (error code 1300)."},
      {1301, "The file is broken. (error code 1301)."},
      {1302, "Metadata of the file is broken. (error code 1302)."},
      {1303, "Server cannot save the file (error code 1303)."},
      {1400, "Grade Report data is incomplete. (error code 1400)."},
      {1401, "Assignment associated with this Grade Report is not found on the server. (error code 1401)."},
      {1402, "You have already submitted this assignment before. (error code 1402)."},
      {1403, "Late submission is not allowed. (error code 1403)."},
      {1404, "You cannot submit an assignment in the demo course. (error code 1404)."},
      {2000, "Unable to create a network stream. (error code 2000)."},
      {2001, "No response from the network stream. (error code 2001)."},
      {-9999, "Network failed. (error code -9999)."},
      {2, "Network failed. (error code 2)."},
      {404, "Network failed. (error code 404)."},
  };
  for (const auto& [code, text] : cases)
    EXPECT_EQ(NetworkManager::getStatusMessage(code), text) << code;

  // A new result starts as succeeded.
  NetworkManager::Result result;
  EXPECT_EQ(NetworkManager::getStatusTypeName(result), "RequestSucceeded");
  result.statusType = 2;
  EXPECT_EQ(NetworkManager::getStatusTypeName(result), "NetworkFailed");
  // 0 is among the server failures here, so a status type that was merely zeroed does not read as
  // success.
  for (const int type : {0, 3, 4, -1})
  {
    result.statusType = type;
    EXPECT_EQ(NetworkManager::getStatusTypeName(result), "ServerFailed");
  }
}

TEST(CloudTransport, RepliesBecomeOneResultMember)
{
  // A response that counts as true is passed on. An empty text, 0 or false counts as no response,
  // and then the fail code is taken, or null if there is none: {"response": 0, "fail_code": 7}
  // gives 7. A body that is not one readable JSON object gives 2001, whether it is HTML, empty, an
  // array, cut off or nested 300 deep. Leading zeros do not make an exponent too large:
  // 7E+0000000000000000001 is 70.0.
  const std::pair<juce::String, juce::String> cases[] = {
      {R"({"response": {"a": 1}})", R"({"response": {"a": 1}})"},
      {R"({"response": "x"})", R"({"response": "x"})"},
      {R"({"fail_code": 1100})", R"({"server_fail_code": 1100})"},
      {"{}", R"({"server_fail_code": null})"},
      {R"({"response": ""})", R"({"server_fail_code": null})"},
      {R"({"response": 0, "fail_code": 7})", R"({"server_fail_code": 7})"},
      {R"({"response": false})", R"({"server_fail_code": null})"},
      {R"({"response": "", "fail_code": 1403})", R"({"server_fail_code": 1403})"},
      {"<html><body>Error</body></html>", R"({"network_status_code": 2001})"},
      {"", R"({"network_status_code": 2001})"},
      {"[1]", R"({"network_status_code": 2001})"},
      {"5", R"({"network_status_code": 2001})"},
      {R"({"response": {"a")", R"({"network_status_code": 2001})"},
      // Deeper than the reader goes, and digits that would overflow it.
      {juce::String::repeatedString("[", 300) + juce::String::repeatedString("]", 300),
       R"({"network_status_code": 2001})"},
      {R"({"fail_code": 123456789012345678901234})", R"({"network_status_code": 2001})"},
      {R"({"fail_code": 1.75e-92233720368547758089})", R"({"network_status_code": 2001})"},
      {R"({"fail_code": 7E+0000000000000000001})", R"({"server_fail_code": 70.0})"},
      // A string in single quotes ends at the next single quote: nesting
      // after it still counts, though no double quote follows.
      {"{'response': ['x', " + juce::String::repeatedString("[", 1000000) + juce::String::repeatedString("]", 1000001) +
           "}",
       R"({"network_status_code": 2001})"},
      // A byte-order mark before the object, as some servers' scripts send
      // it, is not part of the reply.
      {juce::String::charToString(0xfeff) + R"({"response": {"a": 1}})", R"({"response": {"a": 1}})"},
      {juce::String::charToString(0xfeff) + R"({"fail_code": 1402})", R"({"server_fail_code": 1402})"},
      {juce::String::charToString(0xfeff), R"({"network_status_code": 2001})"},
      // Brackets inside a string are text, not nesting.
      {R"({"response": ")" + juce::String::repeatedString("[", 300) + R"("})",
       R"({"response": ")" + juce::String::repeatedString("[", 300) + R"("})"},
  };
  // The body is printed on a failure, as the rows have no names.
  for (const auto& [body, expected] : cases)
    EXPECT_EQ(compact(CourseServerClient::resultOf(completeReply(body))), expected) << body;

  // A 500 page is read like any other body; no stream at all gives the
  // status that came, 200 made 2000, none 0.
  EXPECT_EQ(compact(CourseServerClient::resultOf(completeReply("<html>500</html>", 500))),
            R"({"network_status_code": 2001})");
  // An untouched reply has no status line, so the code is 0, the one whose sentence says that the
  // network is down.
  HttpsReply none;
  EXPECT_EQ(compact(CourseServerClient::resultOf(none)), R"({"network_status_code": 0})");
  HttpsReply statusOnly;
  statusOnly.statusLineArrived = true;
  // The status line came but no headers. Passing on the 200 would make a failed request look like
  // a success, so it becomes 2000.
  statusOnly.status = 200;
  EXPECT_EQ(compact(CourseServerClient::resultOf(statusOnly)), R"({"network_status_code": 2000})");
  // Here the headers came too but the body did not complete, which makes it 2001 in spite of the
  // 200.
  HttpsReply brokenBody = statusOnly;
  brokenBody.headersArrived = true;
  EXPECT_EQ(compact(CourseServerClient::resultOf(brokenBody)), R"({"network_status_code": 2001})");
  // For a refused redirect the server's own status is the result, even though the body is not
  // complete either.
  HttpsReply refused = statusOnly;
  refused.headersArrived = refused.redirectRefused = true;
  refused.status = 307;
  EXPECT_EQ(compact(CourseServerClient::resultOf(refused)), R"({"network_status_code": 307})");
}

TEST(CloudTransport, ARequestThatWentOutIsUnansweredUnlessTheServerSpokeOrTurnedItAway)
{
  // Left as constructed: nothing was sent, so there is nothing that the server could have acted
  // on.
  HttpsReply refused;
  HttpsReply silent;
  // The request went out and nothing came back. The two replies built from this one add a cut body
  // and a refused redirect.
  silent.requestSent = true;
  HttpsReply cut = silent;
  cut.statusLineArrived = cut.headersArrived = true;
  cut.status = 200;
  HttpsReply redirected = cut;
  redirected.redirectRefused = true;
  redirected.status = 307;
  const auto sent = [](const juce::String& body, int status) {
    HttpsReply reply = completeReply(body, status);
    reply.requestSent = true;
    return reply;
  };
  // True means that the server may have acted on the request without our learning the outcome.
  // That holds for silence, a cut body and the 500 and 504 pages. It does not hold when nothing
  // was sent, when the request was turned away (401, 403, a refused redirect), or when a readable
  // reply settles the matter, be it an acceptance or a refusal.
  const std::tuple<const char*, HttpsReply, bool> cases[] = {
      {"never connected", refused, false},
      {"closed unanswered", silent, true},
      {"body cut", cut, true},
      {"gateway page", sent("<html>Gateway Time-out</html>", 504), true},
      {"server error page", sent("<html>500</html>", 500), true},
      {"login expired page", sent("<html>401</html>", 401), false},
      {"forbidden, empty", sent("", 403), false},
      {"redirect refused", redirected, false},
      {"refusal", sent(R"({"fail_code": 1402})", 200), false},
      {"accepted", sent(R"({"response": "ok"})", 200), false},
  };
  // The traces are captured; the results are checked after them.
  std::vector<bool> results;
  testing::internal::CaptureStdout();
  for (const auto& [name, reply, unanswered] : cases)
    results.push_back(CourseServerClient::isUnanswered(reply, *CourseServerClient::resultOf(reply)));
  testing::internal::GetCapturedStdout();
  for (size_t i = 0; i < results.size(); ++i)
    EXPECT_EQ(results[i], std::get<2>(cases[i])) << std::get<0>(cases[i]);
}

TEST(CloudTransport, AnUploadsReplyGivesItsStatus)
{
  // The byte-order mark U+FEFF, which must not hide the response or the fail code that follows it.
  const juce::String mark = juce::String::charToString(0xfeff);
  // The columns are the body, the HTTP status and the expected result. A fail code outranks the
  // HTTP status, so 201 with 1303 gives 1303, and it may come as text, as "1301" does. A complete
  // reply with neither a response nor a fail code gives 3, whether it is a 502 page or an empty
  // 200.
  const std::tuple<juce::String, int, int> cases[] = {
      {R"({"response": "stored"})", 200, 200},
      {mark + R"({"response": "stored"})", 200, 200},
      // Any success status with a response is an upload (the callers know
      // 200 alone); "No Content" has no body to carry one. The reply's
      // status otherwise, so the caller sees a failure.
      {R"({"response": "stored"})", 201, 200},
      {R"({"response": "stored"})", 202, 200},
      {"", 204, 200},
      {R"({"response": "stored"})", 500, 500},
      {R"({"response": "stored"})", 302, 302},
      {R"({"fail_code": 1303})", 201, 1303},
      {R"({"fail_code": "1301"})", 200, 1301},
      {mark + R"({"fail_code": 1303})", 200, 1303},
      {"<html>Bad Gateway</html>", 502, 3},
      {"", 200, 3},
  };
  // The traces are captured; the results are checked after them.
  std::vector<int> results;
  // The headers came but the body broke off. Its result is 2, which keeps it apart from the 3 of a
  // complete reply that says nothing usable.
  HttpsReply cut;
  cut.statusLineArrived = cut.headersArrived = true;
  cut.status = 200;
  testing::internal::CaptureStdout();
  for (const auto& [body, status, expected] : cases)
    results.push_back(CourseServerClient::uploadStatusOf(completeReply(body, status)));
  const int cutStatus = CourseServerClient::uploadStatusOf(cut);
  testing::internal::GetCapturedStdout();
  for (size_t i = 0; i < results.size(); ++i)
    EXPECT_EQ(results[i], std::get<2>(cases[i])) << std::get<0>(cases[i]) << " " << std::get<1>(cases[i]);
  EXPECT_EQ(cutStatus, 2);
}

TEST(CloudTransport, CodesAreReadThroughTheirTextAndClamped)
{
  // 1 << 31 is 2147483648, one more than an int holds, and is held at 2147483647 instead of
  // wrapping to a negative number. The large negative text stops at the lowest int, written as
  // -2147483647 - 1 because the literal 2147483648 would not fit an int. Text without digits and a
  // void value give 0.
  const std::pair<juce::var, int> cases[] = {
      {juce::var(1100), 1100},        {juce::var("1301"), 1301},       {juce::var(-1), -1},
      {juce::var("abc"), 0},          {juce::var(), 0},                {juce::var(juce::int64(1) << 31), 2147483647},
      {juce::var("-99999999999"), -2147483647 - 1},                    {juce::var(1403.0), 1403},
  };
  for (const auto& [code, value] : cases)
    EXPECT_EQ(replyjson::codeValue(code), value) << code.toString();
}

TEST(CloudTransport, TheDeploymentFileNamesAnHttpsServerOrNone)
{
  // TemporaryFile is used for its unused name; the folder itself is made here.
  juce::TemporaryFile folderName;
  const juce::File folder = folderName.getFile();
  ASSERT_TRUE(folder.createDirectory());
  Globals globals;
  // Writes the deployment file, tries to make a client from it, and returns whether one was made
  // together with the output. The capture is closed before returning, so the next case can open
  // its own.
  const auto deployed = [&](const juce::String& text) {
    folder.getChildFile("course-server.json").replaceWithText(text);
    testing::internal::CaptureStdout();
    const bool made = makeDeployedClient(globals, folder) != nullptr;
    return std::make_pair(made, testing::internal::GetCapturedStdout());
  };
  const std::string warning =
      "Warning: no course server in " + folder.getChildFile("course-server.json").getFullPathName().toStdString() +
      "\n";
  folder.getChildFile("ca.pem").replaceWithText("not checked here");

  // The server must be an https origin under the key "production". A port and a closing slash are
  // accepted, a path is not. A certificate file, if named, has to be in the same folder: a missing
  // one or a name that leads out of the folder leaves the program without a client, and not with
  // one that lacks its certificate.
  const std::pair<const char*, bool> cases[] = {
      {R"({"production": "https://courses.example.invalid"})", true},
      {R"({"production": "https://127.0.0.1:8443/", "certificateAuthority": "ca.pem"})", true},
      {R"({"production": "http://courses.example.invalid"})", false},
      {R"({"production": "ftp://courses.example.invalid"})", false},
      {R"({"production": "https://courses.example.invalid/path"})", false},
      {R"({"demo": "https://courses.example.invalid"})", false},
      {R"({"production": "https://x.invalid", "certificateAuthority": "missing.pem"})", false},
      {R"({"production": "https://x.invalid", "certificateAuthority": "../ca.pem"})", false},
      {"not json", false},
  };
  for (const auto& [text, usable] : cases)
  {
    const auto [made, printed] = deployed(text);
    EXPECT_EQ(made, usable) << text;
    // An unusable file gives the same warning whatever is wrong with it, and a usable one prints
    // nothing.
    EXPECT_EQ(printed, usable ? "" : warning) << text;
  }

  // Having no deployment file is an ordinary case: there is no client, and unlike for an unusable
  // file there is no warning.
  folder.getChildFile("course-server.json").deleteFile();
  testing::internal::CaptureStdout();
  EXPECT_EQ(makeDeployedClient(globals, folder), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(CloudTransport, AStopWhileTheTimeRequestWaitsGivesUpAfterHalfASecond)
{
  const juce::ScopedJuceInitialiser_GUI gui;
  // The server holds the reply back for 3 seconds while the client gives up after 2, so the
  // request is still waiting when the manager is stopped and later ends by its own time-out.
  LoopbackCourseServer server(R"({"faults": [{"function": "currentTime", "ordinal": 1, "kind": "delay",
                                              "seconds": 3}]})");
  ASSERT_TRUE(server.isRunning());
  CourseServerSettings settings;
  settings.origin = server.origin();
  settings.certificateAuthority = server.certificate();
  settings.timeoutMs = 2000;

  auto globals = std::make_unique<Globals>();
  // The client outlives the request that the stopped thread still runs.
  CourseServerClient client(*globals, settings);
  globals->network->installServer(&client);
  bool completed = false;
  // The task goes to addTask and is not deleted here. Its callback writes to a local variable, so
  // a completion after the stop would show in the flag.
  auto* task = new AsyncInitTime(*globals);
  task->onCompleted = [&completed] { completed = true; };
  globals->network->addTask(task);
  // Waits until the server has the request. Stopping earlier could catch the thread before it sent
  // anything, and the stop would then be quick.
  for (int waited = 0; server.journal().isEmpty() && waited < 5000; waited += 20)
    juce::Thread::sleep(20);
  ASSERT_EQ(server.journal().size(), 1);

  testing::internal::CaptureStdout();
  const juce::uint32 start = juce::Time::getMillisecondCounter();
  // Destroying the globals stops the network thread, so the time measured is that of the stop.
  globals.reset();
  const juce::uint32 took = juce::Time::getMillisecondCounter() - start;
  const std::string printed = testing::internal::GetCapturedStdout();
  // The lower bound lies a little under the half second to allow for the clock's coarseness. The
  // upper one shows that the stop did not sit through the request.
  EXPECT_GE(took, 450u);
  EXPECT_LT(took, 2000u);
  EXPECT_NE(printed.find("UpdateCourseInfo thread stop failed.\n"), std::string::npos);

  // The request ends at its time-out; nothing completes after the stop.
  juce::Thread::sleep(3000);
  // A completion would be delivered by the message loop, so the loop has to run once more; without
  // it the flag would stay false even if one had been posted.
  juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
  EXPECT_FALSE(completed);
}

TEST(CloudTransport, AReplyThatComesSteadilyButNeverEndsIsGivenUpAtTheReplyLimit)
{
  // 200 bytes a second for a minute: never slow enough for the speed limit.
  LoopbackCourseServer server(R"({"faults": [{"function": "currentTime", "ordinal": "every", "kind": "drip",
                                              "seconds": 60}]})");
  ASSERT_TRUE(server.isRunning());
  CourseServerSettings settings;
  settings.origin = server.origin();
  settings.certificateAuthority = server.certificate();
  settings.timeoutMs = 2000;
  // Set above the time-out of 2000 ms so that the two can be told apart: the bytes keep coming,
  // and it must be this limit that ends the request.
  settings.replyLimitMs = 4000;
  Globals globals;
  CourseServerClient client(globals, settings);
  juce::String timestamp;
  testing::internal::CaptureStdout();
  const juce::uint32 start = juce::Time::getMillisecondCounter();
  const int status = client.getCurrentTime(timestamp);
  const juce::uint32 took = juce::Time::getMillisecondCounter() - start;
  testing::internal::GetCapturedStdout();
  // Giving up counts as a reply without a usable body, and the caller's timestamp is left empty.
  EXPECT_EQ(status, 2001);
  EXPECT_TRUE(timestamp.isEmpty());
  // At least 3500 ms proves that the 2000 ms time-out did not end the request. Less than 30000 ms
  // proves that the reply was not read for its full minute; the wide margin is for slow machines.
  EXPECT_GE(took, 3500u);
  EXPECT_LT(took, 30000u);
}

TEST(CloudTransport, AnUploadNobodyWatchesIsGivenUpAtTheReplyLimitOnceItsFileIsUp)
{
  // The file goes up at once; the reply then comes at 200 bytes a second
  // for a minute, never slow enough for the speed limit.
  LoopbackCourseServer server(R"({"faults": [{"function": "upload", "ordinal": "every", "kind": "drip",
                                              "seconds": 60}]})");
  ASSERT_TRUE(server.isRunning());
  CourseServerSettings settings;
  settings.origin = server.origin();
  settings.certificateAuthority = server.certificate();
  settings.timeoutMs = 5000;
  // Here the limit is shorter than the time-out, the other way round from the test of the time
  // request.
  settings.replyLimitMs = 3000;
  Globals globals;
  CourseServerClient client(globals, settings);
  juce::TemporaryFile copy(".snv");
  ASSERT_TRUE(copy.getFile().replaceWithText("Qvm2 graded copy"));
  testing::internal::CaptureStdout();
  const juce::uint32 start = juce::Time::getMillisecondCounter();
  const int status = client.uploadFile(copy.getFile().getFullPathName(), "Homework.snv");
  const juce::uint32 took = juce::Time::getMillisecondCounter() - start;
  testing::internal::GetCapturedStdout();
  // The same 2 that uploadStatusOf gives for a reply cut short: the file went up, but what became
  // of it is not known.
  EXPECT_EQ(status, 2);
  EXPECT_LT(took, 45000u);
  // Giving up must not lead to a second attempt, because the server may already have the file. The
  // journal therefore has to show exactly one upload.
  int uploads = 0;
  for (const juce::var& entry : server.journal())
    uploads += entry["function"].toString() == "upload" ? 1 : 0;
  EXPECT_EQ(uploads, 1);
}
