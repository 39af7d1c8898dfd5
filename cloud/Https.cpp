#include "cloud/Https.h"

#include "primitives/String.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

bool CourseServerSettings::isHttpsOrigin(const juce::String& origin)
{
  if (!origin.startsWith("https://"))
    return false;
  juce::String rest = origin.substring(8);
  if (rest.endsWithChar('/'))
    rest = rest.dropLastCharacters(1);
  juce::String host = rest, port;
  if (rest.startsWithChar('['))
  {
    // An IPv6 address in brackets.
    const int close = rest.indexOfChar(']');
    if (close < 2)
      return false;
    host = rest.substring(1, close);
    if (!host.containsOnly("0123456789abcdefABCDEF:."))
      return false;
    const juce::String after = rest.substring(close + 1);
    if (after.isNotEmpty() && !after.startsWithChar(':'))
      return false;
    port = after.isNotEmpty() ? after.substring(1) : juce::String();
    if (after.isNotEmpty() && port.isEmpty())
      return false;
  }
  else
  {
    if (rest.containsChar(':'))
    {
      host = rest.upToFirstOccurrenceOf(":", false, false);
      port = rest.fromFirstOccurrenceOf(":", false, false);
      if (port.isEmpty())
        return false;
    }
    if (host.isEmpty() || !host.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-"))
      return false;
  }
  if (port.isNotEmpty())
  {
    if (port.length() > 5 || !port.containsOnly("0123456789"))
      return false;
    const int value = port.getIntValue();
    if (value < 1 || value > 65535)
      return false;
  }
  return true;
}

namespace
{
void prepareCurl()
{
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Exchange
{
  HttpsReply& reply;
  size_t maxBody;
  // The address asked for: a redirect is followed only within its origin.
  const char* url;
  bool foreignRedirect = false;
};

struct UrlDeleter
{
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// The scheme, host and port of an address, the host in lower case and the
// port always given; empty when it does not parse.
std::string originOf(CURLU* url)
{
  std::string origin;
  for (const CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT})
  {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, part == CURLUPART_PORT ? CURLU_DEFAULT_PORT : 0) != CURLUE_OK)
      return {};
    origin += prim::TextFromUTF8(text).toLowerCase().toStdString() + "|";
    curl_free(text);
  }
  return origin;
}

// Whether a redirect's Location leads to the origin of the address asked
// for. The body posted there again holds the request itself (a password,
// a student's work), so it is never posted to another host or port.
bool staysInOrigin(const char* asked, const juce::String& location)
{
  std::unique_ptr<CURLU, UrlDeleter> base(curl_url());
  std::unique_ptr<CURLU, UrlDeleter> target(curl_url());
  if (base == nullptr || target == nullptr || curl_url_set(base.get(), CURLUPART_URL, asked, 0) != CURLUE_OK ||
      curl_url_set(target.get(), CURLUPART_URL, asked, 0) != CURLUE_OK)
    return false;
  // Set over the address asked for, a relative Location resolves against it.
  if (curl_url_set(target.get(), CURLUPART_URL, location.toRawUTF8(), 0) != CURLUE_OK)
    return false;
  const std::string origin = originOf(base.get());
  return !origin.empty() && origin == originOf(target.get());
}

size_t onHeader(char* data, size_t size, size_t count, void* user)
{
  Exchange& exchange = *static_cast<Exchange*>(user);
  HttpsReply& reply = exchange.reply;
  const size_t length = size * count;
  // Well-formed whatever the server sent: the framework's string code reads
  // past the end of a truncated sequence.
  juce::String line = prim::TextFromUTF8(data, prim::count(juce::jmin<size_t>(length, 65536)));
  line = line.trimCharactersAtEnd("\r\n");
  if (line.startsWith("HTTP/"))
  {
    // A new response (after an interim one or a redirect): only the last
    // one counts.
    reply.statusLineArrived = true;
    reply.headersArrived = false;
    reply.status = 0;
    const juce::String code = line.fromFirstOccurrenceOf(" ", false, false).upToFirstOccurrenceOf(" ", false, false);
    if (code.length() == 3 && code.containsOnly("0123456789"))
      reply.status = code.getIntValue();
    reply.headers.clear();
    reply.body.reset();
  }
  else if (line.isEmpty())
    reply.headersArrived = reply.statusLineArrived;
  else if (line.containsChar(':'))
  {
    const juce::String name = line.upToFirstOccurrenceOf(":", false, false).trim();
    const juce::String value = line.fromFirstOccurrenceOf(":", false, false).trim();
    if (reply.headers.size() < 200)
      reply.headers.set(name, value);
    // libcurl follows a redirect once its headers end: one that leaves the
    // origin ends the exchange here, before anything is sent there, however
    // many headers came before it.
    const bool redirect = reply.status == 301 || reply.status == 302 || reply.status == 303 ||
                          reply.status == 307 || reply.status == 308;
    if (redirect && name.equalsIgnoreCase("Location") && !staysInOrigin(exchange.url, value))
    {
      exchange.foreignRedirect = true;
      return 0;
    }
  }
  return length;
}

size_t onBody(char* data, size_t size, size_t count, void* user)
{
  Exchange& exchange = *static_cast<Exchange*>(user);
  const size_t length = size * count;
  if (exchange.reply.body.getSize() + length > exchange.maxBody)
    return 0; // over the bound: libcurl ends the exchange as a write error
  exchange.reply.body.append(data, length);
  return length;
}

struct CurlDeleter
{
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter
{
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
} // namespace

namespace
{
struct Progress
{
  const https::SendProgress* report;
  int replyLimitMs;
  bool fileSent = false;
  juce::uint32 fileSentAt = 0;
};

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t total, curl_off_t sent)
{
  Progress& progress = *static_cast<Progress*>(user);
  if (progress.report != nullptr && *progress.report)
    return (*progress.report)(juce::int64(sent), juce::int64(total)) ? 0 : 1;
  // Nobody sees this upload or can stop it, and its thread may be the
  // window's: once the file has gone up, the reply is held to the reply
  // limit, so a server that answers steadily but never ends cannot hold it
  // for good. The file itself takes as long as it takes.
  if (total > 0 && sent >= total)
  {
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    if (!progress.fileSent)
    {
      progress.fileSent = true;
      progress.fileSentAt = now;
    }
    else if (now - progress.fileSentAt > juce::uint32(juce::jmax(1, progress.replyLimitMs)))
      return 1;
  }
  return 0;
}

struct MimeDeleter
{
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

// One exchange: the options every request shares, then the body the caller
// sets up.
HttpsReply exchange(const CourseServerSettings& settings, const juce::String& url, size_t maxBody,
                    const std::function<void(CURL*)>& setBody)
{
  HttpsReply reply;
  if (!url.startsWith("https://"))
    return reply;
  prepareCurl();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (curl == nullptr)
    return reply;
  const std::string address = url.toStdString();
  Exchange exchange{reply, maxBody, address.c_str()};
  // libcurl's own "Expect: 100-continue" would stall a large body for a
  // second on servers that do not answer it.
  std::unique_ptr<curl_slist, ListDeleter> headers(curl_slist_append(nullptr, "Expect:"));
  const std::string authority = settings.certificateAuthority.getFullPathName().toStdString();
  const long timeoutMs = juce::jmax(1, settings.timeoutMs);
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, address.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Nothing but https, redirects included; the proxy settings of the
  // environment are not read.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_PROXY, "");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, long(https::maxRedirects));
  curl_easy_setopt(c, CURLOPT_POSTREDIR, long(CURL_REDIR_POST_301 | CURL_REDIR_POST_302));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 100L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, juce::jmax(1L, (timeoutMs + 999) / 1000));
  if (settings.certificateAuthority != juce::File())
  {
    // The deployment's authority replaces the system's store.
    curl_easy_setopt(c, CURLOPT_CAINFO, authority.c_str());
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  setBody(c);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &exchange);

  const CURLcode result = curl_easy_perform(c);
  reply.complete = result == CURLE_OK && reply.headersArrived;
  reply.timedOut = result == CURLE_OPERATION_TIMEDOUT;
  long requestBytes = 0;
  reply.requestSent = curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &requestBytes) == CURLE_OK && requestBytes > 0;
  reply.redirectRefused = exchange.foreignRedirect || result == CURLE_TOO_MANY_REDIRECTS ||
                          (result == CURLE_UNSUPPORTED_PROTOCOL && reply.statusLineArrived);
  if (!reply.complete)
    reply.body.reset();
  return reply;
}
} // namespace

HttpsReply https::postForm(const CourseServerSettings& settings, const juce::String& url, const std::string& body,
                           size_t maxBody)
{
  return exchange(settings, url, maxBody, [&body, &settings](CURL* c) {
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(juce::jmax(1, settings.replyLimitMs)));
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
  });
}

HttpsReply https::postFile(const CourseServerSettings& settings, const juce::String& url, const juce::File& file,
                           const SendProgress& progress, size_t maxBody)
{
  if (!file.existsAsFile() || !file.hasReadAccess())
    return {};
  const std::string path = file.getFullPathName().toStdString();
  const std::string name = file.getFileName().toStdString();
  Progress report{&progress, settings.replyLimitMs};
  std::unique_ptr<curl_mime, MimeDeleter> mime;
  return exchange(settings, url, maxBody, [&](CURL* c) {
    mime.reset(curl_mime_init(c));
    curl_mimepart* part = curl_mime_addpart(mime.get());
    curl_mime_name(part, "file");
    curl_mime_filedata(part, path.c_str());
    curl_mime_filename(part, name.c_str());
    curl_mime_type(part, "application/octet-stream");
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &report);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  });
}
