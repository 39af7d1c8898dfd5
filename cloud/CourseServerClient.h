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
  int uploadFile(const juce::String& path, const juce::String& displayName) override;
  // The "login" request, its reply parsed into the network manager's
  // account.
  int login(NetworkManager& network, const juce::String& user, const juce::String& password,
            bool updating) override;

  // The one-line JSON of a request: "function", then "data" when there is
  // one.
  static juce::String requestJson(const juce::String& function, const juce::var& data = {});
  // The form body of an envelope, sent as it is (nothing percent-encoded).
  static std::string formBody(const juce::String& postValue, const juce::String& buildText,
                              const juce::String& version);
  // The result object of a reply, with the traces of the sender.
  static juce::DynamicObject::Ptr resultOf(const HttpsReply& reply);

private:
  std::atomic<Globals*> globals;
  const CourseServerSettings settings;
};

// The client the deployment file of the resources folder names
// ("course-server.json"), or none: silently when there is no such file,
// after "Warning: no course server in PATH" when it cannot be used.
std::unique_ptr<CourseServerClient> makeDeployedClient(Globals& globals, const juce::File& resourcesFolder);

// Reads a deployment file into settings; false when it cannot be used.
bool readDeployment(const juce::File& file, CourseServerSettings& settings);
