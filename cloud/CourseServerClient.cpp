/*
 * Turns a request into a form post to the portal and boils the reply down to one small result
 * object, which callers test for a network status, then a server fail code, then a response. A
 * request runs through requestJson, base64 and sendRequest, where postEnvelope adds the version
 * fields and posts, and resultOf sorts the reply. The Globals pointer is the state that can change
 * between requests; the settings are fixed at construction. Those settings come from a deployment
 * file, which makeDeployedClient reads before it builds a client.
 */
#include "cloud/CourseServerClient.h"

#include "network/CloudRecords.h"
#include "network/ReplyJson.h"
#include "primitives/String.h"
#include "services/Cipher.h"
#include "services/Globals.h"

namespace
{
juce::DynamicObject::Ptr networkStatus(int code)
{
  juce::DynamicObject::Ptr result = new juce::DynamicObject;
  result->setProperty("network_status_code", code);
  return result;
}

void traceBody(const juce::String& text)
{
  NetworkManager::trace("===============Server Response =====================\n" + text +
        "\n===============End of Server Response ==============");
}
} // namespace

CourseServerClient::CourseServerClient(Globals& globals, CourseServerSettings settings)
    : globals(&globals), settings(std::move(settings))
{
}

void CourseServerClient::attach(Globals& made)
{
  // The pointer is atomic, so a request on another thread sees either the old Globals or the new
  // one. A request that has already loaded the old pointer goes on reading its texts from there.
  globals = &made;
}

juce::String CourseServerClient::getPortalURL()
{
  juce::String origin = settings.origin;
  if (origin.endsWithChar('/'))
    origin = origin.dropLastCharacters(1);
  return origin + "/app-portal-v2/index.php";
}

juce::String CourseServerClient::requestJson(const juce::String& function, const juce::var& data)
{
  juce::DynamicObject::Ptr request = new juce::DynamicObject;
  request->setProperty("function", function);
  // A void value means the request has no data, and the key is then left out instead of being sent
  // as null.
  if (!data.isVoid())
    request->setProperty("data", data);
  return juce::JSON::toString(juce::var(request.get()), true);
}

std::string CourseServerClient::formBody(const juce::String& postValue, const juce::String& buildText,
                                         const juce::String& version)
{
  const juce::String body = "post_data=" + postValue + "&svn_version=" + NetworkManager::buildDigits(buildText) +
                            "&app_version=" + version;
  return body.toStdString();
}

juce::DynamicObject::Ptr CourseServerClient::resultOf(const HttpsReply& reply)
{
  if (!reply.complete)
  {
    // No stream: a redirect refused keeps its status; a body that broke off
    // after the headers is not a JSON object.
    int code = reply.status;
    // Cases are tried in order: headers complete but the body cut off or over the bound gives
    // 2001, no status line gives 0, and a status line of 200 whose headers never ended gives 2000,
    // so that it can't pass for success. Another status, such as 503, is kept.
    if (!reply.redirectRefused)
      code = reply.headersArrived ? 2001 : !reply.statusLineArrived ? 0 : reply.status == 200 ? 2000 : reply.status;
    NetworkManager::trace("HTTP Status Code: " + juce::String(code));
    return networkStatus(code);
  }
  NetworkManager::trace("HTTP Status Code: " + juce::String(reply.status));
  // Made well-formed: the framework's string code steps past the end of a
  // sequence the body cuts short.
  const juce::String text = prim::TextFromUTF8(reply.body.getData(), prim::count(reply.body.getSize()));
  const juce::var parsed = replyjson::parse(text);
  if (auto* object = parsed.getDynamicObject())
  {
    traceBody(juce::JSON::toString(parsed));
    juce::DynamicObject::Ptr result = new juce::DynamicObject;
    // An absent property reads as void, so a reply object without "response" counts as a refusal
    // by the server, even when its HTTP status is 200.
    const juce::var response = object->getProperty("response");
    if (!replyjson::isVoid(response))
      result->setProperty("response", response);
    else
      result->setProperty("server_fail_code", object->getProperty("fail_code"));
    return result;
  }
  NetworkManager::trace("HTTP Status Code: 2001");
  traceBody(text);
  return networkStatus(2001);
}

HttpsReply CourseServerClient::postEnvelope(const juce::String& postValue)
{
  // Loaded once, so the build and version texts of one envelope come from the same Globals even if
  // attach runs in between.
  const Globals& current = *globals.load();
  const juce::String buildText = current.build;
  const juce::String version = current.version;
  prim::console << "sending svn version " + NetworkManager::buildDigits(buildText) + " to server\n";
  return https::postForm(settings, getPortalURL(), formBody(postValue, buildText, version), maxReplyBytes);
}

juce::DynamicObject::Ptr CourseServerClient::sendRequest(const juce::String& postValue)
{
  return resultOf(postEnvelope(postValue));
}

int CourseServerClient::getCurrentTime(juce::String& timestamp)
{
  // resultOf returns an object on every path, so the result needs no null check. The timestamp is
  // left untouched unless 200 is returned.
  const juce::DynamicObject::Ptr result = sendRequest(base64EncodeString(requestJson("currentTime")));
  if (result->hasProperty("network_status_code"))
  {
    const int status = replyjson::codeValue(result->getProperty("network_status_code"));
    NetworkManager::trace("Network Connection failed. network_status_code: " + juce::String(status));
    return status;
  }
  if (result->hasProperty("server_fail_code"))
  {
    const int status = replyjson::codeValue(result->getProperty("server_fail_code"));
    NetworkManager::trace("Server unable to fulfill the request. server_fail_code:" + juce::String(status));
    return status;
  }
  // A response that is not an object carries no time: the reply is not
  // what the request expects.
  const juce::DynamicObject* response = result->getProperty("response").getDynamicObject();
  if (response == nullptr)
    return 2001;
  // A number gives its decimal text (the framework's own text of a large
  // number has an exponent, whose leading digits are not the time).
  timestamp = cloudrecords::textOf(response->getProperty("timestamp"));
  return 200;
}

int CourseServerClient::login(NetworkManager& network, const juce::String& user, const juce::String& password,
                              bool updating)
{
  return network.parseLoginResponse(network.sendLoginRequest(user, password, updating), password);
}

// Settings may be partly overwritten when this returns false, since the origin is stored before
// the authority is checked; a caller must then discard them, as makeDeployedClient does.
bool readDeployment(const juce::File& file, CourseServerSettings& settings)
{
  juce::String text;
  // Files over 1 MiB (1,048,576 bytes) are refused before being loaded into memory.
  if (!file.existsAsFile() || file.getSize() > (1 << 20))
    return false;
  text = file.loadFileAsString();
  const juce::var parsed = replyjson::parse(text);
  const juce::DynamicObject* object = parsed.getDynamicObject();
  if (object == nullptr)
    return false;
  const char* key = NetworkManager::serverMode == 2 ? "production" : NetworkManager::serverMode == 0 ? "demo"
                                                                                                      : "development";
  const juce::var origin = object->getProperty(key);
  if (!origin.isString() || !CourseServerSettings::isHttpsOrigin(origin.toString()))
    return false;
  settings.origin = origin.toString();
  // An empty file leaves the system's certificate store in use, so an authority already in the
  // settings must not survive when the deployment names none.
  settings.certificateAuthority = juce::File();
  const juce::var authority = object->getProperty("certificateAuthority");
  if (!authority.isVoid())
  {
    // A file beside the deployment file, named without a folder.
    const juce::String name = authority.toString();
    if (!authority.isString() || name.isEmpty() || name.containsAnyOf("/\\") || name == "." || name == "..")
      return false;
    settings.certificateAuthority = file.getSiblingFile(name);
    if (!settings.certificateAuthority.existsAsFile())
      return false;
  }
  return true;
}

std::unique_ptr<CourseServerClient> makeDeployedClient(Globals& globals, const juce::File& resourcesFolder)
{
  const juce::File file = resourcesFolder.getChildFile("course-server.json");
  // Tests for existence of any kind, so a folder with this name goes on to readDeployment, fails
  // there and gets the warning instead of silence.
  if (!file.exists())
    return nullptr;
  CourseServerSettings settings;
  if (!readDeployment(file, settings))
  {
    prim::console << "Warning: no course server in " + file.getFullPathName() + "\n";
    return nullptr;
  }
  return std::make_unique<CourseServerClient>(globals, settings);
}
