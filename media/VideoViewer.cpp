#include "media/VideoViewer.h"

#include "app/SonavertApplication.h"
#include "assets/EmbedAddress.h"
#include "document/Document.h"
#include "document/GradeReportTexts.h"
#include "services/TaskView.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Writes the bytes into a file made new for them (never through an existing
// name or a link); a failed write leaves no file.
bool writeNewFile(const juce::File& file, const void* bytes, size_t count)
{
  if (file == juce::File())
    return false;
  const int fd = ::open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  const char* at = static_cast<const char*>(bytes);
  size_t left = count;
  bool ok = true;
  while (left > 0)
  {
    const ssize_t n = ::write(fd, at, left);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
    {
      ok = false;
      break;
    }
    at += n;
    left -= size_t(n);
  }
  ok = ::close(fd) == 0 && ok;
  if (!ok)
    ::unlink(file.getFullPathName().toRawUTF8());
  return ok;
}

// A new file name with the extension in the run's private temporary folder;
// none without that folder.
juce::File newTemporaryFile(const juce::String& extension)
{
  for (int attempt = 0; attempt < 100; ++attempt)
  {
    const juce::String path = getTemporaryFolderPath(
        "temp_" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()) + extension);
    if (path.isEmpty())
      return {};
    const juce::File file(path);
    if (!file.exists())
      return file;
  }
  return {};
}

// The decimal number at the start of the text; 0 without digits. Digits
// beyond nine only make it larger than any screen.
int leadingNumber(const juce::String& text)
{
  int value = 0, digits = 0;
  for (auto p = text.getCharPointer(); !p.isEmpty() && juce::CharacterFunctions::isDigit(*p); ++p)
  {
    if (++digits > 9)
      return 1000000000;
    value = value * 10 + int(*p - '0');
  }
  return value;
}
} // namespace

namespace
{
// The web view talks to its child process through pipes: a child that died
// (no display, a crash) must fail those writes, not end the program.
bool ignoreBrokenPipes()
{
  static const bool ignored = ::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
  return ignored;
}
} // namespace

namespace
{
// The web view children whose pipes players hold (message thread only).
std::set<int>& heldChildren()
{
  static std::set<int> children;
  return children;
}

// The arguments a process was started with; none when it cannot be read.
std::vector<std::string> commandLine(const std::string& pid)
{
  std::ifstream file("/proc/" + pid + "/cmdline", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> words;
  for (size_t start = 0; start < text.size();)
  {
    const size_t end = text.find('\0', start);
    words.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return words;
}

// The parent of a process; 0 when it cannot be read.
int parentOf(const std::string& pid)
{
  std::ifstream file("/proc/" + pid + "/stat");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The name in parentheses may hold anything; the state and the parent
  // follow its closing parenthesis.
  const size_t close = text.rfind(')');
  if (close == std::string::npos)
    return 0;
  char state = 0;
  int parent = 0;
  return std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2 ? parent : 0;
}
} // namespace

void WebViewChildPipe::hold()
{
  // The child is started as "PROGRAM --juce-gtkwebkitfork-child IN OUT",
  // OUT being its end of the pipe it answers through.
  DIR* processes = ::opendir("/proc");
  if (processes == nullptr)
    return;
  int found = 0;
  std::string end;
  int candidates = 0;
  while (const dirent* entry = ::readdir(processes))
  {
    const std::string pid = entry->d_name;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || parentOf(pid) != ::getpid())
      continue;
    const std::vector<std::string> words = commandLine(pid);
    const int number = std::atoi(pid.c_str());
    if (words.size() < 4 || words[1] != "--juce-gtkwebkitfork-child" || heldChildren().count(number) > 0 ||
        words[3].empty() || words[3].find_first_not_of("0123456789") != std::string::npos)
      continue;
    ++candidates;
    found = number;
    end = words[3];
  }
  ::closedir(processes);
  // Only one child can be the view's own: it was started while the view was
  // made, and the others are held.
  if (candidates != 1)
    return;
  fd = ::open(("/proc/" + std::to_string(found) + "/fd/" + end).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0)
  {
    child = found;
    heldChildren().insert(child);
  }
}

WebViewChildPipe::~WebViewChildPipe()
{
  if (fd < 0)
    return;
  ::close(fd);
  heldChildren().erase(child);
}

MultimediaPlayer::MultimediaPlayer()
    : juce::WebBrowserComponent((ignoreBrokenPipes(),
                                 juce::WebBrowserComponent::Options().withKeepPageLoadedWhenBrowserIsHidden()))
{
  hold();
  setSize(320, 240);
}

MultimediaPlayer::~MultimediaPlayer()
{
  settleBeforeDestruction();
  setVisible(false);
  if (htmlFile != juce::File())
    htmlFile.deleteFile();
  htmlFile = juce::File();
  if (videoFile != juce::File())
    videoFile.deleteFile();
  videoFile = juce::File();
}

void MultimediaPlayer::settleBeforeDestruction()
{
  if (closing)
    return;
  // A view that has been quiet for a while has no question on its way.
  const bool recent = lastActivity != 0 && juce::Time::getMillisecondCounter() - lastActivity < 10000;
  // No more navigations: a refused one brings no further questions. Then the
  // questions already on their way are answered, until none came for a
  // while.
  closing = true;
  stop();
  auto* messages = juce::MessageManager::getInstanceWithoutCreating();
  if (!recent || messages == nullptr || !messages->isThisTheMessageThread())
    return;
  const juce::uint32 start = juce::Time::getMillisecondCounter();
  lastActivity = start;
  while (juce::Time::getMillisecondCounter() - lastActivity < 300 && juce::Time::getMillisecondCounter() - start < 3000)
    messages->runDispatchLoopUntil(20);
}

juce::URL MultimediaPlayer::getEmbedAddress(const juce::String& text)
{
  return ::getEmbedAddress(text);
}

juce::URL MultimediaPlayer::getYouTubeEmbedAddress(const juce::URL& link)
{
  return ::getYouTubeEmbedAddress(link);
}

juce::URL MultimediaPlayer::getVimeoEmbedAddress(const juce::URL& link)
{
  return ::getVimeoEmbedAddress(link);
}

juce::String MultimediaPlayer::refererLine(const juce::URL& embed)
{
  return "Referer: " + embed.getScheme() + "://" + embed.getDomain();
}

void MultimediaPlayer::playAddress(const juce::String& address)
{
  const juce::URL embed = getEmbedAddress(address);
  if (embed.isEmpty())
  {
    playFile(address);
    return;
  }
  unload(false);
  setSize(640, 360);
  // The Linux web view loads only the address: it drops extra header lines.
  const juce::StringArray headers{refererLine(embed)};
  lastActivity = juce::Time::getMillisecondCounter();
  goToURL(embed.toString(true), &headers, nullptr);
  embedShown = true;
  showWithParent();
  videoSizeChanged();
}

juce::String MultimediaPlayer::fileAddress(const juce::String& path)
{
  juce::String encoded;
  const char* utf8 = path.toRawUTF8();
  for (const char* c = utf8; *c != 0; ++c)
  {
    const auto byte = static_cast<unsigned char>(*c);
    if (juce::CharacterFunctions::isLetterOrDigit(char(byte)) && byte < 128)
      encoded << char(byte);
    else if (byte == '/' || byte == '-' || byte == '.' || byte == '_' || byte == '~')
      encoded << char(byte);
    else
      encoded << "%" << juce::String::toHexString(int(byte)).paddedLeft('0', 2).toUpperCase();
  }
  return "file://" + encoded;
}

juce::String MultimediaPlayer::wrapperPage(const juce::String& source)
{
  const juce::String address = source.startsWith("/") ? fileAddress(source) : source;
  juce::String page;
  page << "<!DOCTYPE html>\n"
       << "<html lang=\"en\">\n"
       << "<head>\n"
       << "<title>Video Wrapper</title>\n"
       << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/>\n"
       << "</head>\n"
       << "<body style=\"margin:0px;background-color:#767676\">\n"
       << "<video style=\"position:fixed;top:0;left:0;bottom:0;right:0\"id=\"videoPlayer\" controls=\"controls\" "
          "autoplay=\"autoplay\">\n"
       << "  <source src=\"" << escapeHtml(address) << "\" type=\"video/mp4\">\n"
       << "  <p>Your browser does not support H.264/MP4.</p>\n"
       << "</video>\n"
       << "<script type=\"text/javascript\">\n"
       << "  document.getElementById(\"videoPlayer\").addEventListener(\"loadedmetadata\",\n"
       << "  function(e) {\n"
       << "    var originalLocation = location.href.replace(location.hash, \"\");\n"
       << "    window.location = originalLocation + \"#videoinfo\" + this.videoWidth + \"x\" +\n"
       << "      this.videoHeight + \"endvideoinfo\";\n"
       << "  }, false);\n"
       << "</script>\n"
       << "</body>\n"
       << "</html>\n";
  return page;
}

void MultimediaPlayer::playFile(const juce::String& source)
{
  unload(false);
  const juce::String page = wrapperPage(source);
  const juce::File file = newTemporaryFile(".html");
  if (!writeNewFile(file, page.toRawUTF8(), page.getNumBytesAsUTF8()))
    return;
  htmlFile = file;
  lastActivity = juce::Time::getMillisecondCounter();
  goToURL(fileAddress(htmlFile.getFullPathName()));
}

void MultimediaPlayer::playData(const juce::MemoryBlock& bytes)
{
  const juce::File file = newTemporaryFile(".mp4");
  if (!writeNewFile(file, bytes.getData(), bytes.getSize()))
  {
    // Nothing plays: the player returns to empty and stays hidden.
    unload(false);
    return;
  }
  if (videoFile != juce::File() && videoFile != file)
    videoFile.deleteFile();
  videoFile = file;
  playFile(videoFile.getFullPathName());
}

void MultimediaPlayer::unload(bool deleteVideoFile)
{
  setVisible(false);
  if (htmlFile != juce::File())
  {
    htmlFile.deleteFile();
    htmlFile = juce::File();
    videoSized = false;
  }
  embedShown = false;
  lastActivity = juce::Time::getMillisecondCounter();
  goToURL("about:blank");
  refresh();
  if (deleteVideoFile && videoFile != juce::File())
  {
    videoFile.deleteFile();
    videoFile = juce::File();
  }
}

MultimediaPlayer::Navigation MultimediaPlayer::judgeNavigation(const juce::String& pagePath, bool sized,
                                                               const juce::String& address)
{
  Navigation n;
  if (pagePath.isEmpty())
    return n;
  const juce::String page = fileAddress(pagePath);
  n.allow = address == page || address.startsWith(page + "#");
  if (!n.allow || sized || !address.contains("#videoinfo"))
    return n;
  const juce::String report =
      address.fromLastOccurrenceOf("#videoinfo", false, false).upToLastOccurrenceOf("endvideoinfo", false, false);
  int width = leadingNumber(report.upToFirstOccurrenceOf("x", false, false));
  int height = leadingNumber(report.fromLastOccurrenceOf("x", false, false));
  if (width < 100 || height < 100)
    width = 320, height = 240;
  else if (width > 1920 || height > 1080)
    width = 1920, height = 1080;
  n.sizeReported = true;
  n.width = width;
  n.height = height;
  return n;
}

bool MultimediaPlayer::pageAboutToLoad(const juce::String& newAddress)
{
  lastActivity = juce::Time::getMillisecondCounter();
  if (closing)
    return false;
  const Navigation n =
      judgeNavigation(htmlFile != juce::File() ? htmlFile.getFullPathName() : juce::String(), videoSized, newAddress);
  if (n.sizeReported)
  {
    setSize(n.width, n.height);
    showWithParent();
    videoSized = true;
    videoSizeChanged();
  }
  return n.allow;
}

void MultimediaPlayer::pageFinishedLoading(const juce::String& address)
{
  lastActivity = juce::Time::getMillisecondCounter();
  juce::WebBrowserComponent::pageFinishedLoading(address);
}

void MultimediaPlayer::showWithParent()
{
  if (juce::Component* parent = getParentComponent(); parent != nullptr && !parent->isVisible())
    parent->setVisible(true);
  setVisible(true);
}

VideoViewer2::VideoViewer2(Document& document) : DocumentHandler(document, document.getGlobals())
{
  setVisible(true);
  setSize(480, 270);
}

VideoViewer2::~VideoViewer2()
{
  setVisible(false);
  settleBeforeDestruction();
}

void VideoViewer2::videoSizeChanged()
{
  if (auto* view = dynamic_cast<TaskView*>(getParentComponent()))
    TaskView::fitToContent(view);
}
