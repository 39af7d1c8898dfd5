// The course-server client against the loopback course server of the tests,
// in the same run: 1,000 "currentTime" round trips against 1,000 bare
// libcurl POSTs of the same body with the same settings, and building the
// envelope of a request holding a 1 MB text against juce::JSON::toString and
// base64EncodeString of the same object alone; a large login reply read into
// the account records against parsing its JSON alone; the metadata object
// appended to a 50 MB PDF against one search pass for "endobj"; the Cloud
// menu of those courses built against a juce::PopupMenu of the same items
// made directly; a 20 MB upload against a bare libcurl MIME post of the same
// file.
#include "bench/Timing.h"
#include "cloud/CourseServerClient.h"
#include "network/CloudRecords.h"
#include "services/Cipher.h"
#include "services/Globals.h"
#include "tests/cloud/LoopbackCourseServer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace
{
size_t discard(char*, size_t size, size_t count, void*)
{
  return size * count;
}

// One multipart POST of the file as the part "file", with a fresh handle.
void bareUpload(const CourseServerSettings& settings, const std::string& url, const std::string& path)
{
  CURL* curl = curl_easy_init();
  const std::string authority = settings.certificateAuthority.getFullPathName().toStdString();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CAINFO, authority.c_str());
  curl_mime* form = curl_mime_init(curl);
  curl_mimepart* part = curl_mime_addpart(form);
  curl_mime_name(part, "file");
  curl_mime_filedata(part, path.c_str());
  curl_mime_type(part, "application/octet-stream");
  curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
  curl_easy_perform(curl);
  curl_mime_free(form);
  curl_easy_cleanup(curl);
}

// One POST with a fresh handle, as the client makes it.
void barePost(const CourseServerSettings& settings, const std::string& url, const std::string& body)
{
  CURL* curl = curl_easy_init();
  const std::string authority = settings.certificateAuthority.getFullPathName().toStdString();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CAINFO, authority.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
  curl_easy_perform(curl);
  curl_easy_cleanup(curl);
}
} // namespace

int main()
{
  const juce::ScopedJuceInitialiser_GUI gui;
  LoopbackCourseServer server;
  if (!server.isRunning())
  {
    std::printf("the loopback course server did not start\n");
    return 1;
  }
  Globals globals;
  CourseServerSettings settings;
  settings.origin = server.origin();
  settings.certificateAuthority = server.certificate();
  settings.timeoutMs = 5000;
  CourseServerClient client(globals, settings);
  const std::string url = client.getPortalURL().toStdString();
  const std::string body = CourseServerClient::formBody(
      base64EncodeString(CourseServerClient::requestJson("currentTime")), globals.build, globals.version);

  constexpr int trips = 1000;
  // The client prints its traces; they go nowhere while it is measured.
  std::fflush(stdout);
  const int saved = dup(1);
  const int nowhere = open("/dev/null", O_WRONLY);
  dup2(nowhere, 1);
  const double clientTime = bench::best(3, [&] {
    for (int i = 0; i < trips; ++i)
    {
      juce::String timestamp;
      bench::sink = client.getCurrentTime(timestamp);
    }
  });
  const double bareTime = bench::best(3, [&] {
    for (int i = 0; i < trips; ++i)
      barePost(settings, url, body);
  });
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  close(nowhere);
  std::printf("currentTime x%d: %.3f s; bare libcurl POST x%d: %.3f s; ratio %.2f (bound 1.5)\n", trips,
               clientTime, trips, bareTime, clientTime / bareTime);

  const juce::String text = juce::String::repeatedString("abcdefgh", 1 << 17);
  juce::DynamicObject::Ptr data = new juce::DynamicObject;
  data->setProperty("text", text);
  const double build = bench::best(20, [&] {
    bench::sink = base64EncodeString(CourseServerClient::requestJson("f", juce::var(data.get()))).length();
  });
  juce::DynamicObject::Ptr request = new juce::DynamicObject;
  request->setProperty("function", "f");
  request->setProperty("data", juce::var(data.get()));
  const double peer = bench::best(20, [&] {
    bench::sink = base64EncodeString(juce::JSON::toString(juce::var(request.get()), true)).length();
  });
  std::printf("envelope of 1 MB: %.4f s; JSON and base64 alone: %.4f s; ratio %.2f (bound 1.5)\n", build,
               peer, build / peer);

  // A login reply of 50 courses of 200 assignments each, read into the
  // account records, against parsing its JSON alone.
  juce::StringArray courses;
  for (int c = 0; c < 50; ++c)
  {
    juce::StringArray assignments;
    for (int a = 0; a < 200; ++a)
      assignments.add("{\"title\": \"Assignment " + juce::String(a) +
                      "\", \"uuid\": \"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9\", \"fileuuid\": "
                      "\"1a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9\", \"assigndate\": \"1500000000\", \"duedate\": "
                      "\"1600000000\", \"assignmentgroupkey\": \"0\", \"collectfile\": \"1\", \"downloadcount\": \"3\", "
                      "\"filetype\": \"assignment\", \"instructions\": \"Analyse the chorale.\"}");
    courses.add("{\"title\": \"Course " + juce::String(c) + "\", \"year\": \"2026\", \"uuid\": "
                "\"2a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9\", \"instructors\": [{\"mail\": \"i@x.org\", \"name\": \"I\"}], "
                "\"assignmentGroups\": [{\"key\": \"1\", \"name\": \"Week\"}], \"assignments\": [" +
                assignments.joinIntoString(",") + "]}");
  }
  const juce::String reply = "{\"mail\": \"a@b.cd\", \"courses\": [" + courses.joinIntoString(",") + "]}";
  NetworkManager network;
  const double login = bench::best(5, [&] {
    juce::DynamicObject::Ptr result = new juce::DynamicObject;
    result->setProperty("response", juce::JSON::parse(reply));
    bench::sink = network.parseLoginResponse(result, "pw");
  });
  const double parseAlone = bench::best(5, [&] { bench::sink = juce::JSON::parse(reply).isObject(); });
  std::printf("login reply of 50 x 200 assignments: %.4f s; JSON parse alone: %.4f s; ratio %.2f (bound 3)\n",
               login, parseAlone, login / parseAlone);

  // The Cloud menu of those courses, numbered and with its command items,
  // against the same submenus and items added directly.
  juce::ApplicationCommandManager commands;
  for (int i = 0; i < 50 * 200; ++i)
    commands.registerCommand(juce::ApplicationCommandInfo((82 << 16) + i));
  const double menu = bench::best(5, [&] {
    juce::PopupMenu built;
    network.buildCloudMenu(&commands, built);
    bench::sink = built.getNumItems();
  });
  const double direct = bench::best(5, [&] {
    juce::PopupMenu built;
    int number = 82 << 16;
    for (const CourseInformation* course : network.account->coursesInUse)
    {
      juce::PopupMenu items;
      items.addSubMenu("Week", juce::PopupMenu(), true);
      items.addSeparator();
      for (const AssignmentInformation* assignment : course->assignments)
        items.addCommandItem(&commands, number++, assignment->title);
      built.addSubMenu(course->title, items, true);
    }
    built.addSeparator();
    bench::sink = built.getNumItems();
  });
  std::printf("Cloud menu of 50 x 200 assignments: %.4f s; the same PopupMenu directly: %.4f s; ratio %.2f (bound 2)\n",
              menu, direct, menu / direct);

  // A 20 MB document copy uploaded by the client and by a bare MIME post.
  const juce::TemporaryFile upload(".snv");
  {
    juce::MemoryBlock bytes(20 << 20, true);
    bytes.copyFrom("Qvm2", 0, 4);
    upload.getFile().replaceWithData(bytes.getData(), bytes.getSize());
  }
  const std::string uploadPath = upload.getFile().getFullPathName().toStdString();
  std::fflush(stdout);
  const int keep = dup(1);
  const int sinkFile = open("/dev/null", O_WRONLY);
  dup2(sinkFile, 1);
  const double clientUpload = bench::best(3, [&] {
    bench::sink = client.uploadFile(upload.getFile().getFullPathName(), "copy.snv");
  });
  const double bareUploadTime = bench::best(3, [&] { bareUpload(settings, url, uploadPath); });
  std::fflush(stdout);
  dup2(keep, 1);
  close(keep);
  close(sinkFile);
  std::printf("upload of 20 MB: %.4f s; bare libcurl MIME post: %.4f s; ratio %.2f (bound 1.5)\n", clientUpload,
              bareUploadTime, clientUpload / bareUploadTime);

  // The metadata object appended to a 50 MB PDF of 10,000 stream objects in
  // the exporter's layout, against one std::search pass for "endobj".
  std::string file = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  juce::Random random(7);
  std::string streamData(5000, '\0');
  for (int object = 1; object <= 10000; ++object)
  {
    for (char& c : streamData)
      c = char(random.nextInt(256));
    offsets.push_back(file.size());
    file += std::to_string(object) + " 0 obj\n<<\n/Length " + std::to_string(streamData.size()) +
            "\n/Filter /FlateDecode\n>>\nstream\n" + streamData + "\nendstream\nendobj\n\n";
  }
  const size_t xref = file.size();
  file += "xref\n0 10001\n0000000000 65535 f\r\n";
  char entry[32];
  for (size_t offset : offsets)
  {
    std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", offset);
    file += entry;
  }
  file += "trailer\n<<\n/Size 10001\n>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  const juce::MemoryBlock pdf(file.data(), file.size());
  const juce::String metadata = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <filemetadata type=\"course-assignment\"/>";
  // Each run edits a fresh copy, made before its time starts.
  double insert = 1e30;
  for (int run = 0; run < 5; ++run)
  {
    juce::MemoryBlock copy(pdf);
    insert = std::min(insert, bench::best(1, [&] {
      bench::sink = NetworkManager::insertPdfMetadata(metadata, copy, "<t>", "</t>") ? 1 : 0;
    }));
  }
  const std::string needle = "endobj";
  const double search = bench::best(5, [&] {
    std::int64_t found = 0;
    for (auto at = file.begin(); (at = std::search(at, file.end(), needle.begin(), needle.end())) != file.end(); ++at)
      ++found;
    bench::sink = found;
  });
  std::printf("PDF metadata into %.0f MB of 10,000 objects: %.4f s; std::search for \"endobj\": %.4f s; ratio %.2f "
              "(bound 4)\n",
              double(file.size()) / 1e6, insert, search, insert / search);
  return 0;
}
