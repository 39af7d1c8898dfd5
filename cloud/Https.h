#pragma once
// One HTTPS exchange with the course server through libcurl: the address is
// https and redirects are followed only within its origin (scheme, host and
// port), so the body is never posted anywhere else; the peer's certificate
// and host name are always checked (against the deployment's own
// certificate authority when it names one), and the reply's body is bounded.
#include <juce_core/juce_core.h>

#include <functional>
#include <string>

// Where the client reaches the course server: the deployment's settings, or
// what a test or snvtool gives it.
struct CourseServerSettings
{
  // "https://host" or "https://host:port".
  juce::String origin;
  // The certificate authority the server's chain must lead to; none: the
  // system's store.
  juce::File certificateAuthority;
  // The connection time-out; a reply slower than 100 bytes a second for as
  // long also ends as a time-out.
  int timeoutMs = 30000;
  // A form's reply that has not ended this long after the request began
  // ends as a time-out, however steadily it comes: the window waits on the
  // requests made on its thread. An upload that shows its progress can be
  // cancelled and is not held to it; one without is, from the moment its
  // file has gone up.
  int replyLimitMs = 300000;

  // True for an origin of the form above (scheme https, a host, an optional
  // port 1-65535, nothing after it but an optional "/").
  static bool isHttpsOrigin(const juce::String& origin);
};

// What came back from one exchange.
struct HttpsReply
{
  // The status line's code of the last response; 0 when none came.
  int status = 0;
  bool statusLineArrived = false;
  // The last response's headers ended (its body may still have broken off).
  bool headersArrived = false;
  // The body was read whole: what the course-server protocol calls an
  // opened stream.
  bool complete = false;
  // A redirect that was not followed: more than five, or away from the
  // origin asked for (https to http included).
  bool redirectRefused = false;
  // The exchange was given up at the time-out: the server took the
  // connection and went silent, or answered slower than the speed limit.
  bool timedOut = false;
  // The request went out on a connection: the server may have acted on it
  // whatever came back.
  bool requestSent = false;
  juce::MemoryBlock body;
  // The last response's headers; names compare case-insensitively.
  juce::StringPairArray headers{false};
};

namespace https
{
constexpr int maxRedirects = 5;

// POSTs the form body (sent as it is, with the form content type) to the
// address and reads the reply, keeping at most maxBody bytes of body: a
// longer one ends the exchange as a body that broke off.
HttpsReply postForm(const CourseServerSettings& settings, const juce::String& url, const std::string& body,
                    size_t maxBody);

// Told the bytes sent and the total while a file goes up; false stops it.
using SendProgress = std::function<bool(juce::int64 sent, juce::int64 total)>;

// POSTs the file as a multipart form of one part "file" (content type
// application/octet-stream, the file's own name) and nothing else, under the
// same rules as postForm. A file that cannot be read sends nothing.
HttpsReply postFile(const CourseServerSettings& settings, const juce::String& url, const juce::File& file,
                    const SendProgress& progress, size_t maxBody);
} // namespace https
