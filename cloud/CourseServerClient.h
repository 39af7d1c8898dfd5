#pragma once
// The course server reached over HTTPS: every request is the envelope (the
// base64 of a one-line JSON request in "post_data", then the build digits
// and the version) posted to the portal, and its reply becomes a result
// object holding exactly one of "response", "server_fail_code" and
// "network_status_code".
#include "cloud/Https.h"
#include "network/NetworkManager.h"

#include <atomic>
#include <memory>

class Globals;

class CourseServerClient : public CourseServer
{
public:
  // A reply body longer than this, or nested deeper than the JSON reader
  // allows, is not a JSON object.
  static constexpr size_t maxReplyBytes = 64u << 20;
  // A downloaded file longer than this ends the download as a body that
  // broke off.
  static constexpr size_t maxDownloadBytes = size_t(512) << 20;
  // A download repeats its request while no response header arrives, this
  // many attempts at most.
  static constexpr int downloadAttempts = 6;

  // The version texts are read from the Globals at each request.
  CourseServerClient(Globals& globals, CourseServerSettings settings);
  // The Globals whose version texts the next requests send (the program
  // keeps one client while it makes its Globals again).
  void attach(Globals& globals);

  const CourseServerSettings& getSettings() const { return settings; }

  juce::String getPortalURL() override;
  juce::DynamicObject::Ptr sendRequest(const juce::String& postValue) override;
  int getCurrentTime(juce::String& timestamp) override;
  int submitGradeReport(const juce::XmlElement& metadata) override;
  int sendGradeReport(const juce::XmlElement& metadata, bool& unanswered) override;
  // The file alone as a multipart form: 200 (the reply's HTTP status) when
  // the reply holds "response", the server's fail code, 3 for a reply that
  // is not a JSON object, 2 without one. The display name is the shell's.
  int uploadFile(const juce::String& path, const juce::String& displayName) override;
  int uploadFileWithProgress(const juce::String& path, const juce::String& displayName,
                             UploadProgressCallback progress, void* context) override;
  int updateAssignmentInfo(const juce::String& uuid, const juce::String& studentUuid,
                           juce::StringPairArray& reply) override;
  // The "login" request, its reply parsed into the network manager's
  // account.
  int login(NetworkManager& network, const juce::String& user, const juce::String& password,
            bool updating) override;

  std::unique_ptr<juce::XmlElement> makeFileMetadata(NetworkManager& network, const juce::String& fileUuid) override;
  std::unique_ptr<FileDownloadInformation> fileDownload(NetworkManager& network, const juce::String& fileUuid) override;

  // What the client makes of a download's reply: the file with its
  // metadata written in, or a failure.
  std::unique_ptr<FileDownloadInformation> downloadOf(NetworkManager& network, const juce::String& fileUuid,
                                                      HttpsReply reply);
  // The status of an upload's reply, as uploadFile returns it.
  static int uploadStatusOf(const HttpsReply& reply);

  // The name a download is saved under: the Content-Disposition text after
  // its first "filename=", cut to its last path component; the file UUID
  // with ".snv" (a document archive) or ".pdf" when that leaves no usable
  // name.
  static juce::String downloadFileName(const juce::String& disposition, const juce::String& fileUuid,
                                       bool isDocumentArchive);
  // Where the download would be saved: the name directly inside the
  // documents folder, numbered in brackets when taken; none when the name
  // would leave the folder.
  static juce::File downloadPath(const juce::File& documents, const juce::String& name);

  // The one-line JSON of a request: "function", then "data" when there is
  // one.
  static juce::String requestJson(const juce::String& function, const juce::var& data = {});
  // The form body of an envelope, sent as it is (nothing percent-encoded).
  static std::string formBody(const juce::String& postValue, const juce::String& buildText,
                              const juce::String& version);
  // The result object of a reply, with the traces of the sender.
  static juce::DynamicObject::Ptr resultOf(const HttpsReply& reply);
  // Whether a request that went out got no answer of the server's (its
  // result the reply's): the server may have acted on it.
  static bool isUnanswered(const HttpsReply& reply, const juce::DynamicObject& result);

private:
  // Posts the envelope of a request and gives the reply as it came.
  HttpsReply postEnvelope(const juce::String& postValue);

  std::atomic<Globals*> globals;
  const CourseServerSettings settings;
};

// The client the deployment file of the resources folder names
// ("course-server.json"), or none: silently when there is no such file,
// after "Warning: no course server in PATH" when it cannot be used.
std::unique_ptr<CourseServerClient> makeDeployedClient(Globals& globals, const juce::File& resourcesFolder);

// Reads a deployment file into settings; false when it cannot be used.
bool readDeployment(const juce::File& file, CourseServerSettings& settings);
