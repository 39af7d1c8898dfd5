// The Cloud menu of the account's courses, the way back from an entry's
// number to its file, and what opening an entry does on each kind of
// download.
#include "network/CloudRecords.h"
#include "network/NetworkManager.h"

#include <gtest/gtest.h>

namespace
{
constexpr int first = 82 << 16;
const char* const demoCourse = "4b9ff876-7788-4be6-80ae-1914044c8107";

juce::String fileOf(int n)
{
  return "f0000000-0000-4000-8000-" + juce::String::toHexString(n).paddedLeft('0', 12);
}

// A course of assignments with these group keys (file UUIDs numbered from
// the offset), under these groups.
CourseInformation* course(const juce::String& title, int offset, const juce::StringArray& keys,
                          const juce::StringPairArray& groups = {})
{
  auto* c = new CourseInformation;
  c->title = title;
  c->assignmentOffset = offset;
  for (const juce::String& key : groups.getAllKeys())
    c->assignmentGroups.set(key, groups[key]);
  for (int i = 0; i < keys.size(); ++i)
  {
    auto* a = c->assignments.add(new AssignmentInformation);
    a->title = title + " " + juce::String(i);
    a->assignmentGroupKey = keys[i];
    a->fileUuid = juce::Uuid(fileOf(offset + i));
    a->uuid = juce::Uuid(fileOf(0x1000 + offset + i));
  }
  return c;
}

juce::StringPairArray groups12()
{
  juce::StringPairArray groups;
  groups.set("1", "Group 1");
  groups.set("2", "Group 2");
  return groups;
}

// The menu as lines: "title {", "}", "----" and "number title".
void describe(const juce::PopupMenu& menu, juce::StringArray& lines)
{
  for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
  {
    const juce::PopupMenu::Item& item = it.getItem();
    if (item.isSeparator)
      lines.add("----");
    else if (item.subMenu != nullptr)
    {
      lines.add(item.text + " {");
      describe(*item.subMenu, lines);
      lines.add("}");
    }
    else
      lines.add(juce::String(item.itemID - first) + " " + item.text);
  }
}

std::string build(NetworkManager& network)
{
  juce::PopupMenu menu;
  network.buildCloudMenu(nullptr, menu);
  juce::StringArray lines;
  describe(menu, lines);
  return lines.joinIntoString(" | ").toStdString();
}

// An account with two courses: groups 1 and 2 with keys 1, 0, 2, 1 and an
// unknown 7, then a demo course whose offset continues after them.
void signIn(NetworkManager& network)
{
  network.account = std::make_unique<UserInformation>();
  network.account->coursesReceived.add(course("A", 0, {"1", "0", "2", "1", "7"}, groups12()));
  CourseInformation* demo = network.account->coursesReceived.add(course("Demo", 5, {"0", "0"}));
  demo->uuid = juce::Uuid(demoCourse);
}

// Answers downloads as told and remembers what was asked.
struct DownloadServer : CourseServer
{
  int submitGradeReport(const juce::XmlElement&) override { return -1; }
  int getCurrentTime(juce::String&) override { return -1; }
  int uploadFile(const juce::String&, const juce::String&) override { return -1; }
  std::unique_ptr<FileDownloadInformation> fileDownload(NetworkManager&, const juce::String& fileUuid) override
  {
    asked.add(fileUuid);
    if (failCode != 0)
      return std::make_unique<FileDownloadInformation>(4, failCode);
    OriginalFileData::Ptr bytes = new OriginalFileData;
    bytes->data.append("Qvm2", 4);
    return std::make_unique<FileDownloadInformation>(fileUuid, "/docs/" + fileUuid + ".snv", bytes.get(), inserted);
  }
  int updateAssignmentInfo(const juce::String& uuid, const juce::String&, juce::StringPairArray& reply) override
  {
    asked.add(uuid);
    reply.set("instructions", "changed");
    return 200;
  }
  juce::StringArray asked;
  int failCode = 0;
  bool inserted = true;
};
} // namespace

TEST(CloudMenu, GroupsComeFirstThenASeparatorThenTheUngroupedNumberedAcrossCourses)
{
  NetworkManager network;
  EXPECT_EQ(build(network), "") << "nobody signed in";
  signIn(network);
  network.account->coursesReceived[0]->assignments[4]->menuItemNumber = first + 77;
  // A menu never begins with a separator: the demo course's has none.
  EXPECT_EQ(build(network), "A { | Group 1 { | 0 A 0 | 1 A 3 | } | Group 2 { | 2 A 2 | } | ---- | 3 A 1 | } | "
                            "Demo { | 5 Demo 0 | 6 Demo 1 | } | ----");
  EXPECT_TRUE(network.account->coursesReceived.isEmpty());
  EXPECT_EQ(network.account->coursesInUse.size(), 2);
  EXPECT_EQ(network.account->coursesInUse[0]->assignments[4]->menuItemNumber, first + 77)
      << "a key that names no group leaves the entry out and its number as it was";

  // An empty group still shows.
  network.account->coursesInUse[0]->assignmentGroups.set("9", "Empty");
  EXPECT_NE(build(network).find("Empty { | }"), std::string::npos);
}

TEST(CloudMenu, AnEntryLeadsBackToItsFileAndNumbersStayUntilTheNextBuild)
{
  NetworkManager network;
  signIn(network);
  build(network);
  const juce::OwnedArray<CourseInformation>& courses = network.account->coursesInUse;
  struct Case
  {
    int index;
    juce::String file;
    bool demo;
  };
  // Display order: index 1 is the fourth assignment; index 4 would be the
  // unknown group's, which has no entry; 7 lies past every course.
  const Case cases[] = {{0, fileOf(0), false}, {1, fileOf(3), false}, {3, fileOf(1), false}, {4, {}, false},
                        {5, fileOf(5), true},  {6, fileOf(6), true},  {7, {}, false},       {-1, {}, false}};
  for (const Case& c : cases)
  {
    bool demo = false;
    EXPECT_EQ(NetworkManager::findAssignmentFileUuid(courses, 0, c.index, demo), c.file) << c.index;
    EXPECT_EQ(demo, c.demo) << c.index;
  }

  // A re-login's courses wait: the old numbers hold until the menu is built.
  network.account->coursesReceived.add(course("B", 0, {"0"}));
  bool demo = false;
  EXPECT_EQ(NetworkManager::findAssignmentFileUuid(courses, 0, 5, demo), fileOf(5));
  EXPECT_EQ(build(network), "B { | 0 B 0 | } | ----");
  EXPECT_EQ(NetworkManager::findAssignmentFileUuid(network.account->coursesInUse, 0, 5, demo), "");
}

TEST(CloudMenu, OpeningAnEntryDownloadsItsFileAndShowsEachFailure)
{
  NetworkManager network;
  DownloadServer server;
  network.installServer(&server);
  signIn(network);
  build(network);
  juce::StringArray opened, warnings;
  network.hooks.openDownload = [&opened](Document*, FileDownloadInformation& download) {
    opened.add(download.fileName);
    return nullptr;
  };
  network.hooks.showWarning = [&warnings](const juce::String& title, const juce::String& text, Document*) {
    warnings.add(title + ": " + text);
  };

  testing::internal::CaptureStdout();
  network.openAssignment(nullptr, 5);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(server.asked, juce::StringArray(fileOf(5)));
  EXPECT_EQ(opened, juce::StringArray("/docs/" + fileOf(5) + ".snv"));
  EXPECT_NE(printed.find("this is a demo assignment file\n"), std::string::npos);
  EXPECT_NE(printed.find("File name = /docs/"), std::string::npos);
  EXPECT_TRUE(warnings.isEmpty());

  // A file of no listed assignment: downloaded, but nothing opens.
  server.inserted = false;
  testing::internal::CaptureStdout();
  network.openAssignment(nullptr, 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(opened.size(), 1);
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings[0].startsWith("Download Error: Sorry, Assignment Information not found: ")) << warnings[0];

  // The server's refusal, and an index past every course (an empty UUID
  // that the server refuses the same way).
  server.failCode = 1200;
  for (int index : {0, 60000})
  {
    testing::internal::CaptureStdout();
    network.openAssignment(nullptr, index);
    testing::internal::GetCapturedStdout();
  }
  EXPECT_EQ(server.asked[server.asked.size() - 1], "");
  ASSERT_EQ(warnings.size(), 3);
  EXPECT_EQ(warnings[1], "Download Error: Sorry, Download failed: " + NetworkManager::getStatusMessage(1200));
  EXPECT_EQ(warnings[2], warnings[1]);
  EXPECT_EQ(opened.size(), 1);
  network.installServer(nullptr);
}

TEST(CloudMenu, TheRefreshAsksForEveryAssignmentAndChangesNoRecord)
{
  NetworkManager network;
  DownloadServer server;
  network.installServer(&server);
  signIn(network);
  build(network);
  network.refreshAssignments();
  EXPECT_EQ(server.asked.size(), 7);
  EXPECT_EQ(server.asked[0], fileOf(0x1000));
  for (const CourseInformation* c : network.account->coursesInUse)
    for (const AssignmentInformation* a : c->assignments)
      EXPECT_EQ(a->instructions, "");
  network.installServer(nullptr);
}
