// The assignment metadata of a downloaded file and the metadata object
// appended to a PDF.
#include "LoopbackCourseServer.h"
#include "cloud/CourseServerClient.h"
#include "cloud/OpenAssignment.h"
#include "document/Document.h"
#include "network/CloudRecords.h"
#include "network/PdfMetadata.h"
#include "primitives/TemporaryFolder.h"
#include "services/Globals.h"
#include "tests/support/document/HeadlessWindow.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The one file the signed-in account knows. The tests write it in upper case and without dashes to
// show it is still found, and end it in a instead of 9 to name a file that no assignment hands
// out.
const char* const fileUuid = "0a1b2c3d-4e5f-4061-8293-a4b5c6d7e8f9";

// A network manager signed in to an account of one course whose assignment
// hands out the file, its courses in use.
struct SignedIn
{
  // The login is not sent to a server: a reply is built here and handed to the parser, so tests
  // that need no connection can leave the settings at their defaults. The title is a parameter
  // because the metadata test needs characters that JSON and XML must escape.
  explicit SignedIn(const juce::String& title, const CourseServerSettings& settings = {}) : client(globals, settings)
  {
    globals.network->installServer(&client);
    juce::DynamicObject::Ptr result = new juce::DynamicObject;
    // JSON::toString quotes and escapes the title, so quotation marks in it cannot end the JSON
    // string early. The course gives a cadential64Label of 0 and no Neapolitan label; the metadata
    // test relies on both, expecting 0 for the first and 1 for the one left out.
    const juce::String course = R"({"title": "Course", "uuid": "11111111-0000-4000-8000-000000000001", "year": "2026",
        "cadential64Label": "0", "instructors": [{"name": "Ida", "mail": "ida@x.org"}],
        "assignments": [{"title": )" + juce::JSON::toString(title) + R"(, "fileuuid": ")" + fileUuid + R"("}]})";
    result->setProperty("response", juce::JSON::parse(R"({"mail": "me@x.org", "courses": [)" + course + "]}"));
    // What the login and the menu print is captured to keep it out of the test output. GoogleTest
    // allows one capture of stdout at a time, so this one is ended before the constructor returns
    // and metadata() or a test starts its own.
    testing::internal::CaptureStdout();
    network().parseLoginResponse(result, "pw");
    juce::ApplicationCommandManager commands;
    juce::PopupMenu menu;
    // A login's courses wait as received until a menu is built, so this step has to follow the
    // parsing. Without it the account would have no courses in use and the file would belong to no
    // known assignment.
    network().addCloudMenuItems(&commands, menu);
    testing::internal::GetCapturedStdout();
  }
  // The body of a destructor runs before the members go, so the network manager lets go of the
  // client while both still exist.
  ~SignedIn() { globals.network->installServer(nullptr); }
  NetworkManager& network() { return *globals.network; }

  // Gives null when no assignment of the account hands out the file. The capture is closed before
  // returning, so calls can follow one another within a test.
  std::unique_ptr<juce::XmlElement> metadata(const juce::String& uuid)
  {
    testing::internal::CaptureStdout();
    auto element = network().makeFileMetadata(uuid);
    testing::internal::GetCapturedStdout();
    return element;
  }

  // The order of these two matters: the client is constructed from globals, so globals must come
  // first, and it is destroyed last.
  Globals globals;
  CourseServerClient client;
};

// Names of the direct children in document order, so comparing the list checks the order and the
// absence of extra elements as well as their presence.
juce::StringArray childNames(const juce::XmlElement& element)
{
  juce::StringArray names;
  for (const juce::XmlElement* child : element.getChildIterator())
    names.add(child->getTagName());
  return names;
}
} // namespace

TEST(CloudMetadata, TheElementHasTheOrderTheFormsAndAnExactRoundTrip)
{
  // Holds the characters XML has to escape, and an o with diaeresis as its two UTF-8 bytes, so
  // that both escaping and encoding are put to the test in the round trip below.
  const juce::String title = juce::String::fromUTF8("<Ton> & \"T\xc3\xb6nung\" 'x'");
  SignedIn account(title);
  const auto element = account.metadata(fileUuid);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->getStringAttribute("type"), "course-assignment");
  EXPECT_EQ(childNames(*element), juce::StringArray({"user", "course", "assignment"}));
  const juce::XmlElement* course = element->getChildByName("course");
  EXPECT_EQ(childNames(*course),
            juce::StringArray({"title", "uuid", "year", "term", "school", "instructors", "tas", "settings"}));
  // The course lists no assistants, yet the element is expected, empty, in its place.
  EXPECT_EQ(course->getChildByName("tas")->getNumChildElements(), 0);
  // The settings come in a fixed order: first the label the course set to 0, then the one it did
  // not mention, which appears with the value 1.
  const juce::XmlElement* setting = course->getChildByName("settings")->getFirstChildElement();
  EXPECT_EQ(setting->getStringAttribute("name"), "Cad64Label");
  EXPECT_EQ(setting->getStringAttribute("value"), "0");
  EXPECT_EQ(setting->getNextElement()->getStringAttribute("name"), "NeapolitanLabel");
  EXPECT_EQ(setting->getNextElement()->getStringAttribute("value"), "1");
  EXPECT_EQ(childNames(*element->getChildByName("assignment")),
            juce::StringArray({"title", "uuid", "fileuuid", "comments", "assigndate", "duedate",
                               "acceptsubmitafterdue", "allowmultisubmission", "delayshowinggrade",
                               "dateshowinggrade", "uploadfiletoserver", "filetype", "incrementalgrading",
                               "timedassignment", "timedassignmenttime"}));
  // The account's mail address must not stand in the metadata in its plain form.
  EXPECT_NE(element->getChildByName("user")->getChildElementAllSubText("email", {}), "me@x.org");

  // The text the download writes reads back as the same element.
  juce::XmlElement::TextFormat format;
  format.customEncoding = "UTF-8";
  format.lineWrapLength = 60;
  // A null newline string makes JUCE write the whole element on one line, so no line breaks or
  // indentation come between the elements.
  format.newLineChars = nullptr;
  const auto back = juce::parseXML(element->toString(format));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->toString(format), element->toString(format));
  // Equal texts show only that writing and reading agree with each other; a title damaged before
  // the first writing would pass that check. Comparing with the original string rules this out.
  EXPECT_EQ(back->getChildByName("assignment")->getChildElementAllSubText("title", {}), title);

  // Letter case and dashes do not matter; another file has none.
  for (const juce::String& uuid : {juce::String(fileUuid).toUpperCase(), juce::String(fileUuid).removeCharacters("-")})
  {
    const auto same = account.metadata(uuid);
    ASSERT_NE(same, nullptr) << uuid;
    // The false asks for the attributes in the same order too, not merely for the same set.
    EXPECT_TRUE(same->getChildByName("assignment")->isEquivalentTo(element->getChildByName("assignment"), false));
  }
  EXPECT_EQ(account.metadata("0a1b2c3d-4e5f-4061-8293-a4b5c6d7e8fa"), nullptr);
}

TEST(CloudMetadata, DownloadNamesStayInsideTheDocumentsFolder)
{
  struct Case
  {
    const char* disposition;
    bool archive;
    const char* name;
  };
  // Everything after "filename=" is taken as it stands, quotes and further parameters included,
  // and then cut to its last path component: "../../evil.snv" gives "evil.snv". If what is left is
  // "." or "..", holds a control character or is missing, the name is the file's UUID with .snv
  // for an archive and .pdf otherwise.
  const Case cases[] = {
      {"attachment; filename=Homework 3.snv", true, "Homework 3.snv"},
      {"attachment; filename=\"q.snv\"; size=3", true, "\"q.snv\"; size=3"},
      {"attachment; filename=../../evil.snv", true, "evil.snv"},
      {"attachment; filename=/etc/passwd", false, "passwd"},
      {"attachment; filename=a/..", true, "0a1b2c3d-4e5f-4061-8293-a4b5c6d7e8f9.snv"},
      {"attachment; filename=.", false, "0a1b2c3d-4e5f-4061-8293-a4b5c6d7e8f9.pdf"},
      {"attachment; filename=a\tb", false, "0a1b2c3d-4e5f-4061-8293-a4b5c6d7e8f9.pdf"},
      {"attachment", true, "0a1b2c3d-4e5f-4061-8293-a4b5c6d7e8f9.snv"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CourseServerClient::downloadFileName(c.disposition, fileUuid, c.archive), c.name) << c.disposition;
  // A name no file system would take once numbered; the bound is of bytes.
  EXPECT_EQ(CourseServerClient::downloadFileName("filename=" + juce::String::repeatedString("ab", 119) + ".snv",
                                                 fileUuid, true),
            juce::String(fileUuid) + ".snv");
  // Shows that bytes are counted, not characters: 118 two-byte letters and ".snv" make 240 bytes
  // and are accepted, while the 238 letters and ".snv" above make 242 and fall back to the UUID.
  const juce::String longest = juce::String::repeatedString(juce::String::fromUTF8("\xc3\xa9"), 118) + ".snv";
  EXPECT_EQ(CourseServerClient::downloadFileName("filename=" + longest, fileUuid, true), longest);

  // Only the unused path is wanted from the temporary file; a directory is made there and removed
  // with its contents at the end of the test.
  const juce::TemporaryFile folderName;
  const juce::File docs = folderName.getFile();
  ASSERT_TRUE(docs.createDirectory());
  ASSERT_TRUE(docs.getChildFile("a.snv").create());
  ASSERT_TRUE(docs.getChildFile("b (4).snv").create());
  EXPECT_EQ(CourseServerClient::downloadPath(docs, "a.snv"), docs.getChildFile("a (2).snv"));
  // A number already in the name is counted on, so a taken "b (4).snv" leads to "b (5).snv" and
  // not to a second number behind the first.
  EXPECT_EQ(CourseServerClient::downloadPath(docs, "b (4).snv"), docs.getChildFile("b (5).snv"));
  EXPECT_EQ(CourseServerClient::downloadPath(docs, "new.pdf"), docs.getChildFile("new.pdf"));
  // The parent folder is no place for a download, so the result is an empty File, which callers
  // can tell from a path.
  EXPECT_EQ(CourseServerClient::downloadPath(docs, ".."), juce::File());
  docs.deleteRecursively();
}

namespace
{
// A reply that arrived whole, so the outcome depends on status, type and body alone. An empty
// content type leaves the header out altogether, and the disposition names a PDF even for errors,
// which must not make them look like the file.
HttpsReply replyOf(int status, const juce::String& contentType, const juce::String& body)
{
  HttpsReply reply;
  reply.statusLineArrived = reply.headersArrived = reply.complete = true;
  reply.status = status;
  if (contentType.isNotEmpty())
    reply.headers.set("Content-Type", contentType);
  reply.headers.set("Content-Disposition", "attachment; filename=Homework.pdf");
  reply.body.append(body.toRawUTF8(), body.getNumBytesAsUTF8());
  return reply;
}
} // namespace

TEST(CloudDownload, AnErrorStatusIsNeverTakenForTheFile)
{
  struct Case
  {
    int status;
    const char* contentType;
    const char* body;
    int statusType;
    int code;
  };
  // The last two columns are the expected result: type 2 carries the HTTP status as its code, type
  // 4 the server's own fail_code, and type 1 is a file with code 0. The 401 case has both the
  // content type and the first bytes of a PDF and is still a failure.
  const Case cases[] = {
      {404, "application/octet-stream", "Not Found", 2, 404},
      {500, "text/plain", "Internal Server Error", 2, 500},
      {503, "", "", 2, 503},
      {403, "application/json", R"({"error": "forbidden"})", 2, 403},
      {401, "application/pdf", "%PDF-1.4 login page", 2, 401},
      // The server's own refusal keeps its code, whatever the status.
      {404, "text/html", R"({"fail_code": 1200})", 4, 1200},
      {200, "application/octet-stream", "%PDF-1.4", 1, 0},
  };
  SignedIn account("A");
  const prim::TemporaryFolder docs;
  account.globals.documentsDirectory = juce::File(docs.path());
  for (const Case& c : cases)
  {
    testing::internal::CaptureStdout();
    // This UUID belongs to no listed assignment, so the 200 case also shows that a file without
    // assignment metadata is still delivered.
    const auto download = account.client.downloadOf(account.network(), "0a1b2c3d-4e5f-4061-8293-a4b5c6d7e8fa",
                                                    replyOf(c.status, c.contentType, c.body));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(download->statusType, c.statusType) << c.status << " " << c.contentType;
    EXPECT_EQ(download->code, c.code) << c.status << " " << c.contentType;
    // Data is present exactly when the download succeeded, so a caller cannot find an error page
    // in it.
    EXPECT_EQ(download->data == nullptr, c.statusType != 1) << c.status << " " << c.contentType;
  }

  // A status line with nothing after it: a failure whose message must not
  // read as a success.
  HttpsReply statusOnly;
  statusOnly.statusLineArrived = true;
  statusOnly.status = 200;
  testing::internal::CaptureStdout();
  const auto cut = account.client.downloadOf(account.network(), fileUuid, statusOnly);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(cut->statusType, 2);
  // The code is 2000 and not the 200 of the status line, which would stand for success.
  EXPECT_EQ(cut->code, 2000);
}

// A reply that stops after its status line brought no header: the request
// is made again, and the file that comes then is the download.
TEST(CloudDownload, AStatusLineAloneIsAskedAgain)
{
  const juce::TemporaryFile file(".pdf");
  ASSERT_TRUE(file.getFile().replaceWithText("%PDF-1.4 homework"));
  // The fault applies to the first fileDownload request alone; the second is answered with the
  // file at the given path.
  LoopbackCourseServer server(R"({"faults": [{"function": "fileDownload", "ordinal": 1, "kind": "status-then-close"}],
                                  "files": {")" + juce::String(fileUuid) + R"(": {"path": )" +
                              juce::JSON::toString(file.getFile().getFullPathName()) +
                              R"(, "disposition": "attachment; filename=Homework.pdf"}}})");
  ASSERT_TRUE(server.isRunning());
  CourseServerSettings settings;
  settings.origin = server.origin();
  settings.certificateAuthority = server.certificate();
  // Generous, so that a slow machine does not turn the repeated request into a time-out, which
  // would be reported as a failure.
  settings.timeoutMs = 60000;
  SignedIn account("A", settings);
  const prim::TemporaryFolder docs;
  account.globals.documentsDirectory = juce::File(docs.path());
  testing::internal::CaptureStdout();
  const auto download = account.network().fileDownload(fileUuid);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(download->statusType, 1);
  EXPECT_EQ(download->code, 0);
  int requests = 0;
  for (const juce::var& entry : server.journal())
    requests += entry["function"].toString() == "fileDownload" ? 1 : 0;
  // One request that was cut off and one that brought the file. A count of 1 would mean the fault
  // had not taken effect.
  EXPECT_EQ(requests, 2);
}

// The window waits on a download: a server that takes the connection and
// never answers costs one time-out, not one for each repeat of the request.
TEST(CloudDownload, ASilentServerIsGivenUpAfterOneTimeOut)
{
  // The server holds back each reply for 60 seconds, twelve times the client's time-out of 5
  // seconds, so the client has to give up first.
  LoopbackCourseServer server(R"({"faults": [{"function": "fileDownload", "ordinal": "every", "kind": "delay",
                                              "seconds": 60}]})");
  ASSERT_TRUE(server.isRunning());
  CourseServerSettings settings;
  settings.origin = server.origin();
  settings.certificateAuthority = server.certificate();
  // Well short of the server's silence, long enough for a busy machine's
  // handshake.
  settings.timeoutMs = 5000;
  SignedIn account("A", settings);
  testing::internal::CaptureStdout();
  const auto download = account.network().fileDownload(fileUuid);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(download->statusType, 2);
  // No status line came, so there is no status to report and the code stays 0, unlike the 2000 for
  // a reply that broke off after one.
  EXPECT_EQ(download->code, 0);
  int requests = 0;
  for (const juce::var& entry : server.journal())
    requests += entry["function"].toString() == "fileDownload" ? 1 : 0;
  // The request is in the journal although its reply is still held back; a second entry would mean
  // another full time-out for the waiting window.
  EXPECT_EQ(requests, 1);
}

namespace
{
// Both conversions pass the size along, so zero bytes, such as those put before the header in one
// case below, do not end the data early.
juce::MemoryBlock bytesOf(const std::string& text)
{
  return juce::MemoryBlock(text.data(), text.size());
}

std::string textOf(const juce::MemoryBlock& block)
{
  return std::string(static_cast<const char*>(block.getData()), block.getSize());
}

// A cross-reference table for objects 0 to 2. It stops after "startxref" so that each test can add
// its own ending. An insertion has to turn both counts of 3 into 4, add a fourth entry and replace
// the number after "startxref".
const std::string table = "xref\n0 3\n0000000000 65535 f\r\n0000000009 00000 n\r\n0000000050 00000 n\r\n"
                          "trailer\n<<\n/Size 3\n>>\nstartxref\n";
} // namespace

TEST(CloudPdfMetadata, LengthsAreReadAsTheExporterWritesThemAndBoundedOtherwise)
{
  struct Case
  {
    const char* what;
    std::string objects;
    bool inserted;
  };
  const std::string catalog = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n\n";
  // An object's end is found by skipping the stream by its length and then looking for "endobj";
  // "ab endobj xy" is 12 bytes long. A length of 0 is treated as absent, one beyond the file is
  // refused. After 2147483647, the largest signed 32-bit number, there is no next object number to
  // give.
  const Case cases[] = {
      // The stream holds "endobj": only its length keeps it from ending the object.
      {"direct length", catalog + "2 0 obj\n<< /Length 12 >>\nstream\nab endobj xy\nendstream\nendobj\n\n", true},
      {"indirect length read as 12",
       catalog + "2 0 obj\n<< /Length 12 0 R >>\nstream\nab endobj xy\nendstream\nendobj\n\n", true},
      {"length 0 is no length", catalog + "2 0 obj\n<< /Length 0 >>\nstream\n\nendstream\nendobj\n\n", true},
      {"length past the end", catalog + "2 0 obj\n<< /Length 99999 >>\nstream\nab\nendstream\nendobj\n\n", false},
      {"object number too large", catalog + "2147483647 0 obj\n<< >>\nendobj\n\n", false},
      {"one end-of-line byte between objects", catalog + "2 0 obj\n<< >>\nendobj\n3 0 obj\n<< >>\nendobj\n\n",
       false},
  };
  for (const Case& c : cases)
  {
    const std::string file = c.objects + table + "100\n%%EOF\n";
    juce::MemoryBlock pdf = bytesOf(file);
    pdfmetadata::Insertion details;
    EXPECT_EQ(pdfmetadata::insert("<a/>", pdf, "<t>", "</t>", &details), c.inserted) << c.what;
    if (!c.inserted)
    {
      EXPECT_EQ(textOf(pdf), file) << c.what << ": a refused file is left as it was";
      continue;
    }
    const std::string out = textOf(pdf);
    const size_t at = out.find("\n3 0 obj\n");
    // In the direct length case the objects take 109 bytes, so the line break found is byte 108
    // and the new object starts at byte 109, just where the table used to begin.
    ASSERT_EQ(at, c.objects.size() - 1) << c.what << ": after the last object's end-of-line byte";
    EXPECT_EQ(details.objectOffset, at + 1);
    char entry[32];
    // An entry's offset has ten digits, so 109 becomes 0000000109. Including "trailer" in the
    // search proves that the new entry is the table's last.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\ntrailer", at + 1);
    EXPECT_NE(out.find(std::string("xref\n0 4\n")), std::string::npos) << c.what;
    EXPECT_NE(out.find(entry), std::string::npos) << c.what << ": the entry after the last one";
    EXPECT_NE(out.find("/Size 4\n"), std::string::npos) << c.what;
    EXPECT_EQ(out.compare(details.startxref, 4, "xref"), 0) << c.what;
    // 10 is the length of "startxref" with its line break. Comparing everything behind it shows
    // that the old 100 is gone and that nothing follows the end mark.
    EXPECT_EQ(out.substr(out.find("startxref\n") + 10), std::to_string(details.startxref) + "\n%%EOF\n");
  }

  // Bytes before the header: the new entry and startxref count from the
  // header, as the file's own offsets do and readers expect.
  const std::string prefixed = std::string(3, '\0') + catalog + "2 0 obj\n<< >>\nendobj\n\n" + table + "100\n%%EOF\n";
  juce::MemoryBlock shifted = bytesOf(prefixed);
  pdfmetadata::Insertion moved;
  ASSERT_TRUE(pdfmetadata::insert("<a/>", shifted, "<t>", "</t>", &moved));
  const std::string out = textOf(shifted);
  char entry[32];
  // The offsets in Insertion count from the start of the block, those in the file from the header,
  // hence the 3 taken off here and for startxref below. The check for "xref" between them uses the
  // block's offset unchanged.
  std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\ntrailer", moved.objectOffset - 3);
  EXPECT_NE(out.find(entry), std::string::npos);
  EXPECT_EQ(out.compare(moved.startxref, 4, "xref"), 0);
  EXPECT_EQ(out.substr(out.find("startxref\n") + 10), std::to_string(moved.startxref - 3) + "\n%%EOF\n");
  // Nothing but other data before the header: refused, unchanged.
  juce::MemoryBlock headerOnly = bytesOf("<< 1 0 obj >> endobj\n%PDF-1.4\n");
  EXPECT_FALSE(pdfmetadata::insert("<a/>", headerOnly, "<t>", "</t>"));
  EXPECT_EQ(textOf(headerOnly), "<< 1 0 obj >> endobj\n%PDF-1.4\n");

  // The patched counts need their digits not to be the file's last bytes.
  juce::MemoryBlock tail = bytesOf(catalog + table + "100");
  EXPECT_FALSE(NetworkManager::insertPdfMetadata("<a/>", tail, "<t>", "</t>"));
  // No table: the object alone.
  juce::MemoryBlock bare = bytesOf(catalog);
  EXPECT_TRUE(NetworkManager::insertPdfMetadata("<a/>", bare, "<t>", "</t>"));
  // The 9 characters are the line break that ends the last object and the first line of the new
  // one, numbered 2 because the catalog is object 1.
  EXPECT_EQ(textOf(bare).substr(catalog.size() - 1, 9), "\n2 0 obj\n");
}

// A downloaded file that does not read as a document is refused with the
// load's message and opens no window: the document made for it, when none
// was given, closes again.
TEST(OpenAssignment, ADownloadThatDoesNotReadOpensNoWindow)
{
  const juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  HeadlessShell shell;
  globals.shell = &shell;
  ScriptedMessageBoxes boxes;
  OriginalFileData::Ptr data = new OriginalFileData;
  // The data starts with the same four bytes as the archive in the menu test, but nothing readable
  // follows. 38 is the length of the text without its terminating zero.
  data->data.append("Qvm2 and then nothing a document holds", 38);
  FileDownloadInformation download(fileUuid, "/docs/damaged.snv", data.get(), true);
  // Null for the document means that one has to be made for the download, which is the case where
  // a failed load could leave something open.
  EXPECT_EQ(openDownloadedAssignment(globals, nullptr, download), nullptr);
  EXPECT_TRUE(globals.documents.isEmpty());
  EXPECT_EQ(boxes.shown.size(), 1) << boxes.shown.joinIntoString("\n");
  // Has nothing to do when the list is empty as expected. After a failed expectation it clears
  // what was left open while the shell and the globals still exist.
  while (Document* document = globals.getCurrentDocument())
    document->clear(true);
}
