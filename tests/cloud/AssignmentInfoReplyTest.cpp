// The assignment-information request against replies of every shape: only a
// response object fills the record an open document applies to its
// assignment; anything else leaves it as it was.
#include "LoopbackCourseServer.h"
#include "cloud/CourseServerClient.h"
#include "network/AssignmentInfo.h"
#include "services/Globals.h"

#include <gtest/gtest.h>

TEST(CloudAssignmentInfo, OnlyAResponseObjectFillsTheRecord)
{
  const juce::String assignment = "bbbbbbbb-0000-4000-8000-000000000001";
  LoopbackCourseServer server(R"({"assignments": {")" + assignment +
                              R"(": {"info": {"instructions": "Sing", "duedate": "1800000000"}}}})");
  ASSERT_TRUE(server.isRunning());
  CourseServerSettings settings;
  settings.origin = server.origin();
  settings.certificateAuthority = server.certificate();
  Globals globals;
  CourseServerClient client(globals, settings);
  globals.network->installServer(&client);

  struct Case
  {
    const char* fault; // the reply's body; none for the server's own reply
    int status;
    const char* instructions;
    const char* dueDate;
  };
  const Case cases[] = {
      {nullptr, 200, "Sing", "1800000000"},
      {R"({"response": {"duedate": 1900000000}})", 200, "", "1900000000"},
      {R"({"fail_code": 1401})", 1401, "kept", "kept"},
      {"<html>busy</html>", 2001, "kept", "kept"},
      // A response the server sends but that holds no settings.
      {R"({"response": "ok"})", 2001, "kept", "kept"},
      {R"({"response": [1, 2]})", 2001, "kept", "kept"},
      {R"({"response": 7})", 2001, "kept", "kept"},
  };
  for (const Case& c : cases)
  {
    juce::String faults = "[]";
    if (c.fault != nullptr)
      faults = R"([{"function": "updateAssignmentInfo", "ordinal": "every", "kind": "body", "body": )" +
               juce::JSON::toString(c.fault) + "}]";
    ASSERT_TRUE(server.control(R"({"clear": true, "faults": )" + faults + "}"));
    AssignmentInfo info;
    info.instructions = info.dueDate = "kept";
    testing::internal::CaptureStdout();
    const int status = globals.network->updateAssignmentInfo(assignment, info, {});
    testing::internal::GetCapturedStdout();
    const juce::String what = c.fault != nullptr ? c.fault : "the server's reply";
    EXPECT_EQ(status, c.status) << what;
    EXPECT_EQ(info.instructions, juce::String(c.instructions)) << what;
    EXPECT_EQ(info.dueDate, juce::String(c.dueDate)) << what;
  }
  globals.network->installServer(nullptr);
}
