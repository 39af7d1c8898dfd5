// The graded copy of a document sent to the course server: the file alone
// as a multipart form, answered by a JSON object.
#include "cloud/CourseServerClient.h"

#include "network/ReplyJson.h"
#include "primitives/String.h"

int CourseServerClient::uploadFile(const juce::String& path, const juce::String& displayName)
{
  return uploadFileWithProgress(path, displayName, nullptr, nullptr);
}

int CourseServerClient::uploadFileWithProgress(const juce::String& path, const juce::String&,
                                               UploadProgressCallback progress, void* context)
{
  const juce::File file = juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
  https::SendProgress report;
  if (progress != nullptr)
    report = [progress, context](juce::int64 sent, juce::int64 total) { return progress(context, sent, total); };
  return uploadStatusOf(https::postFile(settings, getPortalURL(), file, report, maxReplyBytes));
}

int CourseServerClient::uploadStatusOf(const HttpsReply& reply)
{
  NetworkManager::trace("status code:" + juce::String(reply.status));
  if (!reply.complete)
    return 2;
  // "No Content" says the file was taken and carries no body by definition:
  // counted as failed, the copy would go up again at every pass.
  if (reply.status == 204)
    return 200;
  const juce::String text = prim::TextFromUTF8(reply.body.getData(), prim::count(reply.body.getSize()));
  NetworkManager::trace("\n****************** Upload File Response String ************\n" + text +
        "\n*************** End Upload File Response String ************\n");
  const juce::var parsed = replyjson::parse(text);
  const juce::DynamicObject* object = parsed.getDynamicObject();
  if (object == nullptr)
  {
    NetworkManager::trace("HTTP Status Code: " + juce::String(reply.status));
    NetworkManager::trace("===============Server Response =====================\n" + text +
          "===============End of Server Response ==============");
    return 3;
  }
  if (replyjson::isVoid(object->getProperty("response")))
  {
    const int code = replyjson::codeValue(object->getProperty("fail_code"));
    if (code == 1300)
      NetworkManager::trace(object->getProperty("error_detail").toString());
    return code;
  }
  // Callers count 200 alone as uploaded; a server that answers its
  // "response" with another success status (201 Created) has stored the file
  // all the same.
  return reply.status >= 200 && reply.status <= 299 ? 200 : reply.status;
}
