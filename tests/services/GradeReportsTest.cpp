#include "services/GradeReports.h"
#include "services/Globals.h"
#include "services/MessageBoxes.h"
#include "primitives/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <deque>

namespace
{
class Replies : public CourseServer
{
public:
  std::deque<int> submits;
  std::deque<juce::String> times;
  std::deque<int> uploads;
  juce::StringArray requests;

  int submitGradeReport(const juce::XmlElement& metadata) override
  {
    requests.add("submit " + metadata.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()));
    return pop(submits);
  }
  int getCurrentTime(juce::String& timestamp) override
  {
    requests.add("time");
    if (times.empty())
      return 0;
    timestamp = times.front();
    times.pop_front();
    return 200;
  }
  int uploadFile(const juce::String& path, const juce::String&) override
  {
    requests.add("upload " + path);
    return pop(uploads);
  }

private:
  static int pop(std::deque<int>& replies)
  {
    const int status = replies.empty() ? 0 : replies.front();
    if (!replies.empty())
      replies.pop_front();
    return status;
  }
};

class Boxes : public MessageBoxLayer
{
public:
  Boxes() : previous(installMessageBoxLayer(this)) {}
  ~Boxes() override { installMessageBoxLayer(previous); }
  void information(const juce::String& title, const juce::String& text, MessageIcon icon, Document*) override
  {
    shown.add(describeInformation(title, text, icon));
  }
  void warning(const juce::String& title, const juce::String& text, Document*) override
  {
    shown.add(describeWarning(title, text));
  }
  int question(const juce::String& title, const juce::String& text, const juce::String& button1,
               const juce::String& button2, const juce::String& button3, Document*) override
  {
    const int answer = answers.empty() ? 0 : answers.front();
    if (!answers.empty())
      answers.pop_front();
    shown.add(describeQuestion(title, text, button1, button2, button3, answer));
    return answer;
  }
  std::deque<int> answers;
  juce::StringArray shown;
  MessageBoxLayer* previous;
};

std::unique_ptr<juce::XmlElement> xml(const char* text)
{
  return juce::parseXML(juce::String(text));
}
} // namespace

TEST(GradeReports, PercentCorrectIsEmptyWithoutSummaryOrGrade)
{
  const std::pair<const char*, const char*> cases[] = {
      {"<gradereport><summary><grade percent-correct=\"87.5\"/></summary></gradereport>", "87.5"},
      {"<gradereport><summary><grade/></summary></gradereport>", ""},
      {"<gradereport><summary/></gradereport>", ""},
      {"<gradereport/>", ""},
  };
  for (const auto& [text, percent] : cases)
    EXPECT_EQ(gradeReportPercentCorrect(xml(text).get()), percent) << text;
  EXPECT_EQ(gradeReportPercentCorrect(nullptr), "");
}

TEST(GradeReports, ABareMetadataElementIsStillSubmittedAndItsZeroGradeLogged)
{
  prim::TemporaryFolder temporary;
  Globals globals;
  globals.supportDirectory = juce::File(temporary.path());
  Replies replies;
  globals.network->installServer(&replies);
  juce::StringArray log;
  globals.log.setListener([&](const juce::String& line, int width) { log.add(line.substring(width)); });
  Boxes boxes;

  globals.queueGradeReport(*xml("<metadata/>"), juce::File(), nullptr);
  replies.submits = {200};
  testing::internal::CaptureStdout();
  EXPECT_TRUE(globals.submitQueuedGradeReports(true, true, true, nullptr));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "attempting to upload 1 queued grade reports\n");
  EXPECT_EQ(replies.requests, juce::StringArray({"submit <metadata/>"}));
  EXPECT_EQ(log, juce::StringArray({" [grading]: queuing grade report for assignment ",
                                    " [grading]:   grade being QUEUED is 0!",
                                    " [grading]: sending grade report for assignment ",
                                    " [grading]:   grade being UPLOADED is 0!", " [grading]:   response is HttpOk"}));
  // Accepted without a copy: its empty record is dropped without an upload,
  // and the current report shows no box.
  EXPECT_TRUE(globals.queuedFilesToUpload.isEmpty());
  EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST(GradeReports, RefusalsDropReportsWithTheirRecordsAndShowTheirBoxesInOrder)
{
  prim::TemporaryFolder temporary;
  Globals globals;
  globals.supportDirectory = juce::File(temporary.path());
  Replies replies;
  globals.network->installServer(&replies);
  Boxes boxes;
  const juce::MemoryBlock copy("doc", 3);
  const char* const reports[] = {
      "<metadata><assignment><uuid>a</uuid></assignment></metadata>",
      "<metadata><course><uuid>4b9ff876-7788-4be6-80ae-1914044c8107</uuid></course></metadata>",
      "<metadata><assignment><uuid>b</uuid></assignment></metadata>",
      "<metadata><assignment><uuid>c</uuid></assignment></metadata>",
      "<metadata><assignment><uuid>d</uuid></assignment></metadata>",
  };
  testing::internal::CaptureStdout();
  for (const char* report : reports)
    globals.queueGradeReport(*xml(report), juce::File("/documents/hw.snv"), &copy);
  // a: 1404, demonstration course: not sent, b: 1403 (old), c: 0 (kept),
  // d: 1403 (current).
  replies.submits = {1404, 1403, 0, 1403};
  EXPECT_FALSE(globals.submitQueuedGradeReports(true, true, true, nullptr));
  testing::internal::GetCapturedStdout();

  EXPECT_EQ(replies.requests.size(), 4);
  ASSERT_EQ(globals.queuedMetadata.size(), 1);
  ASSERT_EQ(globals.queuedFiles.size(), 1);
  // c keeps its own copy, the fourth one written.
  EXPECT_EQ(globals.queuedFiles[0]->filename, globals.getUploadFolder().getChildFile("hw4.snv").getFullPathName());
  EXPECT_EQ(globals.queuedFiles[0]->displayFilename, "hw.snv");
  EXPECT_EQ(boxes.shown, juce::StringArray(std::initializer_list<juce::String>{describeWarning("LabelCouldNotSubmitGradeReport", "MsgAssignmentPastDue"),
                                            describeWarning("LabelCouldNotSubmitGradeReport", "MsgLateOldGradeReport"),
                                            describeWarning("LabelCouldNotSubmitGradeReport",
                                                            "MsgCouldNotSubmitOldGradeReport")}));
}

TEST(GradeReports, UploadFileRetriesOnTryAgainAndShowsTheSuccessIcon)
{
  Globals globals;
  Replies replies;
  globals.network->installServer(&replies);
  Boxes boxes;
  // The boxes only carry the document through to the layer, which never
  // reads it here: any non-null address stands for an open document.
  alignas(std::max_align_t) char storage[8];
  Document* const document = reinterpret_cast<Document*>(storage);
  const juce::String question = describeQuestion("LabelUploading", "MsgUploadFailed", "LabelTryAgain", "LabelCancel",
                                                 "", 1);

  replies.uploads = {0, 500, 200};
  boxes.answers = {1, 1};
  EXPECT_TRUE(uploadFile(globals, document, "/tmp/hw.snv", "hw.snv"));
  EXPECT_EQ(replies.requests.size(), 3);
  EXPECT_EQ(boxes.shown, juce::StringArray(std::initializer_list<juce::String>{
                             question, question,
                             "information \"LabelUploading\" \"MsgUploadSuccessful\" (success icon)"}));

  // Cancel gives up; without a document nothing is asked and only 200 counts.
  boxes.shown.clear();
  replies.uploads = {0};
  EXPECT_FALSE(uploadFile(globals, document, "/tmp/hw.snv", "hw.snv"));
  EXPECT_EQ(boxes.shown.size(), 1);
  EXPECT_TRUE(boxes.shown[0].endsWith("-> 0"));
  boxes.shown.clear();
  replies.uploads = {404, 200};
  EXPECT_FALSE(uploadFile(globals, nullptr, "/tmp/hw.snv", "hw.snv"));
  EXPECT_TRUE(uploadFile(globals, nullptr, "/tmp/hw.snv", "hw.snv"));
  EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST(ServerTime, FollowsTheCounterAcrossItsWrapAndRefusesAnswersThatAreNotTimes)
{
  Globals globals;
  Replies replies;
  globals.network->installServer(&replies);
  juce::uint32 counter = 0xFFFFF000u;
  globals.millisecondCounter = [&] { return counter; };
  globals.localClock = [] { return prim::int64(42); };

  EXPECT_EQ(globals.getCurrentTime(true), 42);
  EXPECT_EQ(globals.getCurrentTime(false), -1);
  replies.times = {"abc", "99999999999999999", "  12", "-5"};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(globals.getCurrentTime(false), -1) << i;
  EXPECT_EQ(globals.serverTimeAtSync, -1);

  replies.times = {"1700000000x"};
  EXPECT_EQ(globals.getCurrentTime(false), prim::int64(1700000000) * 1000);
  counter += 0x2000; // past the wrap of the 32-bit counter
  EXPECT_EQ(globals.getCurrentTime(false, "5"), prim::int64(1700000000) * 1000 + 0x2000);
  EXPECT_EQ(replies.requests.size(), 7);
}

TEST(Teacher, OnlyASignedInTeacherAccount)
{
  Globals globals;
  EXPECT_FALSE(globals.isTeacher());
  globals.network->account = std::make_unique<NetworkManager::Account>();
  EXPECT_FALSE(globals.isTeacher());
  globals.network->account->showTeacherMenu = true;
  EXPECT_TRUE(globals.isTeacher());
  globals.network->signOut();
  EXPECT_FALSE(globals.isTeacher());
}
