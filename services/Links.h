#pragma once
// The program's web addresses and mailboxes, opening links with the desktop's
// handler, and pop-up menus through an installable layer.
//
// The addresses are the deployment's: hosts of the reserved ".example" domain
// until a deployment sets its own.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace links
{
constexpr const char* productHome = "https://www.sonavert.example/";
constexpr const char* productSupport = "https://www.sonavert.example/support";
constexpr const char* makerHome = "https://www.tavrik.example/";
constexpr const char* makerForum = "https://www.tavrik.example/forum";
constexpr const char* contactMailbox = "feedback@tavrik.example";
constexpr const char* problemMailbox = "bugs@tavrik.example";
constexpr const char* socialPage = "http://www.facebook.example/sonavert";
// The videos attached to the introduction tutorial and the quick-start page.
constexpr const char* introductionVideo = "https://video.tavrik.example/sonavert-introduction";
constexpr const char* quickStartVideo = "https://video.tavrik.example/sonavert-quickstart";
} // namespace links

// Every character other than letters, digits and "-._~!$'()*+,;:@" as
// %XX of its UTF-8 bytes, upper-case hex, as a mailto link's fields need.
juce::String percentEncodeMailtoField(const juce::String& text);
// mailto:ADDRESS?subject=…&body=…
juce::String mailtoLink(const juce::String& address, const juce::String& subject, const juce::String& body);

// Opens the address (a web address, a mailto link, a "file://" address or a
// folder's path) with the desktop's opener, started by its absolute path with
// an argument vector (never through a shell). Where the opener is missing or
// cannot start, and where it ends with a failure within its first seconds, a
// warning box says that the file, folder or link could not be opened and
// names it. The caller never waits for the opener: its end is watched on the
// message thread, and a failure is shown when it comes. False when the
// opener did not start.
//
// With a recorder installed the arguments ("xdg-open", the address) go to it
// instead; tests and snvtool record them.
using LaunchRecorder = std::function<void(const juce::StringArray& arguments)>;
LaunchRecorder installLaunchRecorder(LaunchRecorder recorder);
bool openLink(const juce::String& address);

// The opener: an "xdg-open" beside the program's executable (a deployment's
// or a check's own, as the video converters are found), else
// "/usr/bin/xdg-open"; or the program a test or snvtool names in its place
// (an absolute path; empty goes back to the search). Returns the one named
// before.
constexpr const char* defaultLinkOpener = "/usr/bin/xdg-open";
juce::String installLinkOpener(const juce::String& path);

// Pop-up menus shown synchronously: the chosen item's ID, 0 when dismissed.
// Without a layer the framework's menu is shown at the target component.
class PopupMenuLayer
{
public:
  virtual ~PopupMenuLayer() = default;
  virtual int show(const juce::PopupMenu& menu, juce::Component* target) = 0;
};
PopupMenuLayer* installPopupMenuLayer(PopupMenuLayer* layer);
int showPopupMenu(const juce::PopupMenu& menu, juce::Component* target);
