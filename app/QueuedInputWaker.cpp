// The framework declares its X11 access (the display, the Xlib entry points
// and its X lock) only when asked for the X headers, before its first include.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/QueuedInputWaker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD

namespace
{
class QueuedInputWaker final : public juce::Timer
{
public:
  explicit QueuedInputWaker(::Display* d) : display(d)
  {
    // A window of our own that no component owns: the framework drops every
    // event for a window it has no peer for, so the wake-up event reaches
    // nothing but the reading loop.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x = juce::X11Symbols::getInstance();
    const int screen = x->xDefaultScreen(display);
    XSetWindowAttributes attributes = {};
    attributes.event_mask = NoEventMask;
    window = x->xCreateWindow(display, x->xRootWindow(display, screen), 0, 0, 1, 1, 0, 0, InputOnly,
                              x->xDefaultVisual(display, screen), CWEventMask, &attributes);
    startTimer(50);
  }

  ~QueuedInputWaker() override
  {
    stopTimer();
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    if (window == 0 || system == nullptr || system->getDisplay() != display)
      return;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xDestroyWindow(display, window);
    juce::X11Symbols::getInstance()->xFlush(display);
  }

private:
  void timerCallback() override
  {
    if (window == 0)
      return;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x = juce::X11Symbols::getInstance();
    // QueuedAlready looks at the library's queue only: no read, no round trip.
    if (x->xEventsQueued(display, QueuedAlready) == 0)
      return;
    // Sent with an empty event mask, the event goes to the window's creator:
    // this connection. Its arrival makes the framework drain the queue.
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = window;
    event.xclient.message_type = None;
    event.xclient.format = 32;
    x->xSendEvent(display, window, False, NoEventMask, &event);
    x->xFlush(display);
  }

  ::Display* display;
  ::Window window = 0;
};
} // namespace

std::unique_ptr<juce::Timer> startQueuedInputWaker()
{
  auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
  if (system == nullptr || system->getDisplay() == nullptr)
    return nullptr;
  return std::make_unique<QueuedInputWaker>(system->getDisplay());
}

#else

std::unique_ptr<juce::Timer> startQueuedInputWaker()
{
  return nullptr;
}

#endif
