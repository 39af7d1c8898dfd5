// The grade report sent back ("submitGradeReport") and the current settings
// of an assignment ("updateAssignmentInfo").
#include "cloud/CourseServerClient.h"

#include "network/CloudRecords.h"
#include "network/ReplyJson.h"
#include "primitives/String.h"
#include "services/Cipher.h"
#include "services/Globals.h"

namespace
{
// The failure code of a result object, with its trace; 200 for a response.
int statusOf(const juce::DynamicObject& result)
{
  if (result.hasProperty("network_status_code"))
  {
    const int status = replyjson::codeValue(result.getProperty("network_status_code"));
    NetworkManager::trace("Network Connection failed. network_status_code: " + juce::String(status));
    return status;
  }
  if (result.hasProperty("server_fail_code"))
  {
    const int status = replyjson::codeValue(result.getProperty("server_fail_code"));
    NetworkManager::trace("Server unable to fulfill the request. server_fail_code:" + juce::String(status));
    return status;
  }
  return 200;
}
} // namespace

int CourseServerClient::submitGradeReport(const juce::XmlElement& metadata)
{
  bool unanswered = false;
  return sendGradeReport(metadata, unanswered);
}

int CourseServerClient::sendGradeReport(const juce::XmlElement& metadata, bool& unanswered)
{
  juce::XmlElement::TextFormat format;
  format.customEncoding = "UTF-8";
  format.lineWrapLength = 60;
  juce::DynamicObject::Ptr data = new juce::DynamicObject;
  data->setProperty("filemetadata", metadata.toString(format));
  const HttpsReply reply = postEnvelope(base64EncodeString(requestJson("submitGradeReport", juce::var(data.get()))));
  const juce::DynamicObject::Ptr result = resultOf(reply);
  unanswered = isUnanswered(reply, *result);
  const int status = statusOf(*result);
  if (status != 200)
    return status;
  // The account's copy of the assignment counts the submission.
  const juce::XmlElement* assignment = metadata.getChildByName("assignment");
  const juce::XmlElement* uuid = assignment != nullptr ? assignment->getChildByName("uuid") : nullptr;
  NetworkManager& network = *globals.load()->network;
  if (uuid != nullptr && network.account != nullptr)
  {
    const juce::String text = uuid->getAllSubText();
    for (CourseInformation* course : network.account->coursesInUse)
      for (AssignmentInformation* record : course->assignments)
        if (record->uuid.toDashedString() == text)
          ++record->submissionCount;
  }
  return 200;
}

bool CourseServerClient::isUnanswered(const HttpsReply& reply, const juce::DynamicObject& result)
{
  // A refusal of the server's is an answer, and so is a redirect or a
  // client error status (the request was not taken); a failure of the
  // network or the server after the request went out is not.
  const bool turnedAway = reply.statusLineArrived && reply.status >= 300 && reply.status <= 499;
  return reply.requestSent && !turnedAway && result.hasProperty("network_status_code");
}

int CourseServerClient::updateAssignmentInfo(const juce::String& uuid, const juce::String& studentUuid,
                                             juce::StringPairArray& reply)
{
  juce::DynamicObject::Ptr data = new juce::DynamicObject;
  data->setProperty("uuid", uuid);
  // Called on the network thread too: the account is read only through the
  // copy of its UUID kept under a lock.
  const juce::String student = studentUuid.isNotEmpty() ? studentUuid : globals.load()->network->getAccountUuid();
  if (student.isNotEmpty())
    data->setProperty("student_uuid", student);
  const juce::DynamicObject::Ptr result =
      sendRequest(base64EncodeString(requestJson("updateAssignmentInfo", juce::var(data.get()))));
  const int status = statusOf(*result);
  if (status != 200)
    return status;
  // A response that is not an object carries no settings: taken as one
  // without any, it would write empty instructions and dates over the open
  // document's own.
  juce::DynamicObject* response = result->getProperty("response").getDynamicObject();
  if (response == nullptr)
    return 2001;
  for (const auto& property : response->getProperties())
    reply.set(property.name.toString(), cloudrecords::textOf(property.value));
  return 200;
}
