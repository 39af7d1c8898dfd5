// The result codes of the course-server exchanges and their sentences.
#include "network/NetworkManager.h"

namespace
{
// One row of the table below. The text points at a string literal, so a row owns nothing and
// copying it is cheap.
struct CodeText
{
  int code;
  const char* text;
};

// The sentences are English whatever the interface language: they quote
// what the server answered.
constexpr CodeText codeTexts[] = {
    {0, "Network is down, check your connection."},
    {200, "Network operation successful."},
    {1000, "URL Post Data is missing."},
    {1001, "Unknown server request."},
    {1100, "Login failed."},
    {1101, "Login failed."},
    {1200, "File for this homework not found on the server."},
    {1201, "File for this homework not found on the server."},
    {1300, "Uploading file failed."},
    {1301, "The file is broken."},
    {1302, "Metadata of the file is broken."},
    {1303, "Server cannot save the file"},
    {1400, "Grade Report data is incomplete."},
    {1401, "Assignment associated with this Grade Report is not found on the server."},
    {1402, "You have already submitted this assignment before."},
    {1403, "Late submission is not allowed."},
    {1404, "You cannot submit an assignment in the demo course."},
    {2000, "Unable to create a network stream."},
    {2001, "No response from the network stream."},
};
// Accepts the ASCII digits alone, so a digit of another script ends a run in buildDigits just as a
// letter does.
bool isAsciiDigit(juce::juce_wchar c)
{
  return c >= '0' && c <= '9';
}
} // namespace

// Scans the whole table without stopping, so if a code were listed twice its last row would win. A
// code without a row keeps the general sentence. The number is appended either way: 1100 gives
// "Login failed. (error code 1100)." and 7 gives "Network failed. (error code 7)."
juce::String NetworkManager::getStatusMessage(int code)
{
  juce::String text = "Network failed.";
  for (const CodeText& row : codeTexts)
    if (row.code == code)
      text = row.text;
  return text + " (error code " + juce::String(code) + ").";
}

// ServerFailed is the fallback: a status type added later would be reported under that name until
// it gets a branch here.
juce::String NetworkManager::getStatusTypeName(const Result& result)
{
  return result.statusType == Result::requestSucceeded ? "RequestSucceeded"
         : result.statusType == Result::networkFailed  ? "NetworkFailed"
                                                       : "ServerFailed";
}

// Returns the last run of digits in the text, as text, so leading zeros survive: "v2.10b" gives
// "10".
juce::String NetworkManager::buildDigits(const juce::String& buildText)
{
  int end = buildText.length();
  while (end > 0 && !isAsciiDigit(buildText[end - 1]))
    --end;
  // No digit was found anywhere, which includes an empty text.
  if (end == 0)
    return "0";
  int start = end;
  while (start > 0 && isAsciiDigit(buildText[start - 1]))
    --start;
  return buildText.substring(start, end);
}
