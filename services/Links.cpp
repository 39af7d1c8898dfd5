#include "services/Links.h"

#include "services/ChildProcess.h"
#include "services/MessageBoxes.h"
#include "services/Translation.h"

#include <atomic>
#include <cstring>
#include <unistd.h>

namespace
{
LaunchRecorder& recorder()
{
  static LaunchRecorder installed;
  return installed;
}

juce::String& namedOpener()
{
  static juce::String installed;
  return installed;
}

juce::String opener()
{
  if (namedOpener().isNotEmpty())
    return namedOpener();
  const juce::File beside =
      juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile("xdg-open");
  if (beside.existsAsFile() && access(beside.getFullPathName().toRawUTF8(), X_OK) == 0)
    return beside.getFullPathName();
  return defaultLinkOpener;
}

// The box that says the address could not be opened, naming the file or
// folder by its path and anything else by its address, then why.
void reportUnopened(const juce::String& address, const juce::String& reason)
{
  const bool fileAddress = address.startsWith("file://");
  const juce::String named = fileAddress ? address.substring(7) : address;
  const bool folder = !fileAddress && juce::File::isAbsolutePath(address) && juce::File(address).isDirectory();
  const juce::String what = fileAddress ? "file" : folder ? "folder" : "link";
  showWarningMessage(translateKey("LabelError"), "The " + what + " could not be opened:\n" + named + "\n\n" + reason,
                     nullptr);
}

// Watches one opener until it ends, on the message thread, and reports a
// failure that comes while the user still waits for the page. Past that,
// the opener may be a browser it started and waits for (xdg-open does so
// on a desktop it does not know), whose end says nothing about the link: it
// is only collected then. Deletes itself once the opener has ended; one
// still watching when the program ends goes with the framework's shutdown.
class OpenerWatch : private juce::Timer, private juce::DeletedAtShutdown
{
public:
  static void start(pid_t pid, const juce::String& address, const juce::String& program)
  {
    new OpenerWatch(pid, address, program);
  }

private:
  static constexpr int pollMilliseconds = 50;
  static constexpr int idleMilliseconds = 1000;
  static constexpr juce::uint32 reportMilliseconds = 10000;

  OpenerWatch(pid_t pid, const juce::String& address, const juce::String& program)
      : pid(pid), address(address), program(program), started(juce::Time::getMillisecondCounter())
  {
    startTimer(pollMilliseconds);
  }

  void timerCallback() override
  {
    const std::optional<int> status = childExitStatus(pid);
    const bool recent = juce::Time::getMillisecondCounter() - started <= reportMilliseconds;
    if (!status)
    {
      if (!recent && getTimerInterval() != idleMilliseconds)
        startTimer(idleMilliseconds);
      return;
    }
    const juce::String failed = address, by = program;
    const int code = *status;
    // Gone before the box, whose loop would deliver this timer again.
    delete this;
    if (recent && code > 0)
      reportUnopened(failed, by + " ended with exit code " + juce::String(code) + ".");
  }

  const pid_t pid;
  const juce::String address, program;
  const juce::uint32 started;
};

std::atomic<PopupMenuLayer*> menuLayer{nullptr};
} // namespace

juce::String percentEncodeMailtoField(const juce::String& text)
{
  static const char* const kept = "-._~!$'()*+,;:@";
  static const char* const hex = "0123456789ABCDEF";
  juce::String encoded;
  const char* bytes = text.toRawUTF8();
  for (size_t i = 0; bytes[i] != 0; ++i)
  {
    const auto c = static_cast<unsigned char>(bytes[i]);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       (c < 128 && std::strchr(kept, char(c)) != nullptr);
    if (plain)
      encoded << char(c);
    else
      encoded << '%' << hex[c >> 4] << hex[c & 15];
  }
  return encoded;
}

juce::String mailtoLink(const juce::String& address, const juce::String& subject, const juce::String& body)
{
  return "mailto:" + address + "?subject=" + percentEncodeMailtoField(subject) +
         "&body=" + percentEncodeMailtoField(body);
}

LaunchRecorder installLaunchRecorder(LaunchRecorder replacement)
{
  LaunchRecorder previous = std::move(recorder());
  recorder() = std::move(replacement);
  return previous;
}

juce::String installLinkOpener(const juce::String& path)
{
  juce::String previous = namedOpener();
  namedOpener() = path;
  return previous;
}

bool openLink(const juce::String& address)
{
  if (recorder())
  {
    recorder()({"xdg-open", address});
    return true;
  }
  const juce::String program = opener();
  const pid_t pid = startChildProcess(program, {address}, -1, ChildEnvironment::inherited);
  if (pid == 0)
  {
    reportUnopened(address,
                   program + (juce::File(program).existsAsFile() ? " could not be started." : " was not found."));
    return false;
  }
  OpenerWatch::start(pid, address, program);
  return true;
}

PopupMenuLayer* installPopupMenuLayer(PopupMenuLayer* layer)
{
  return menuLayer.exchange(layer);
}

int showPopupMenu(const juce::PopupMenu& menu, juce::Component* target)
{
  if (PopupMenuLayer* layer = menuLayer.load())
    return layer->show(menu, target);
#if JUCE_MODAL_LOOPS_PERMITTED
  juce::PopupMenu shown(menu);
  return shown.showMenu(juce::PopupMenu::Options().withTargetComponent(target));
#else
  return 0;
#endif
}
