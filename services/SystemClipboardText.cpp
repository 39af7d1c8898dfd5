#include "services/SystemClipboardText.h"
#include "primitives/String.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

// Last: Xlib defines names (None, Bool, Status) the framework's headers use.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

namespace juce
{
// The framework's message window, which owns the selection after the
// framework copies text; it answers requests only from the message loop.
extern ::Window juce_messageWindowHandle;
} // namespace juce

namespace
{
// The longest answer read, in bytes: far beyond any text a user pastes.
// Owners hand large selections over in pieces, which are not taken (as the
// framework takes none).
constexpr long maxAnswerBytes = 64L * 1024 * 1024;
constexpr int answerWaitMs = 1000;

class SelectionReader
{
public:
  SelectionReader()
  {
    display = XOpenDisplay(nullptr);
    if (display == nullptr)
      return;
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    clipboard = XInternAtom(display, "CLIPBOARD", False);
    utf8 = XInternAtom(display, "UTF8_STRING", False);
    property = XInternAtom(display, "SNV_SELECTION", False);
  }
  ~SelectionReader()
  {
    if (display == nullptr)
      return;
    XDestroyWindow(display, window);
    XCloseDisplay(display);
  }
  SelectionReader(const SelectionReader&) = delete;
  SelectionReader& operator=(const SelectionReader&) = delete;

  bool isOpen() const { return display != nullptr; }

  // Nothing when the selections are owned by this program's framework.
  bool read(juce::String& text)
  {
    for (const Atom selection : {clipboard, Atom(XA_PRIMARY)})
    {
      const Window owner = XGetSelectionOwner(display, selection);
      if (owner == None)
        continue;
      if (owner == juce::juce_messageWindowHandle)
        return false;
      std::string bytes;
      // As the framework asks: UTF-8 text, else Latin-1 text.
      const bool latin1 = !request(selection, utf8, bytes) && request(selection, XA_STRING, bytes);
      bytes.erase(std::remove(bytes.begin(), bytes.end(), '\0'), bytes.end());
      if (bytes.empty())
        continue;
      if (latin1)
      {
        juce::String s;
        s.preallocateBytes(bytes.size() * 2);
        for (const char c : bytes)
          s += juce::juce_wchar(static_cast<unsigned char>(c));
        text = s;
      }
      else
        text = prim::TextFromUTF8(bytes.data(), prim::count(bytes.size()));
      return true;
    }
    text = {};
    return true;
  }

private:
  // Asks the owner for the selection as the target and reads its answer.
  bool request(Atom selection, Atom target, std::string& bytes)
  {
    XDeleteProperty(display, window, property);
    XConvertSelection(display, selection, target, property, window, CurrentTime);
    XFlush(display);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(answerWaitMs);
    for (;;)
    {
      XEvent event;
      while (XCheckTypedWindowEvent(display, window, SelectionNotify, &event))
      {
        // An answer to an earlier request that gave up waiting is not ours.
        if (event.xselection.selection != selection || event.xselection.target != target)
          continue;
        return event.xselection.property != None && take(bytes);
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0)
        return false;
      pollfd fd{ConnectionNumber(display), POLLIN, 0};
      poll(&fd, 1, int(left.count()) + 1);
    }
  }

  bool take(std::string& bytes)
  {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, maxAnswerBytes / 4, False, AnyPropertyType,
                                          &type, &format, &count, &after, &data);
    const bool text = status == Success && data != nullptr && format == 8 && (type == utf8 || type == XA_STRING);
    if (text)
      bytes.assign(reinterpret_cast<const char*>(data), size_t(count));
    if (data != nullptr)
      XFree(data);
    // Not deleted otherwise: deleting an answer sent in pieces asks the
    // owner for the next piece.
    if (text)
      XDeleteProperty(display, window, property);
    return text;
  }

  Display* display = nullptr;
  Window window = 0;
  Atom clipboard = None, utf8 = None, property = None;
};
} // namespace

juce::String readSystemClipboardText()
{
  // The framework reads first: asking the server, it also sends what it
  // still holds back, such as taking the selection for a copy just made,
  // which our connection would not see otherwise.
  const juce::String framework = juce::SystemClipboard::getTextFromClipboard();
  // One connection for the program's life, opened at the first paste.
  static SelectionReader reader;
  juce::String text;
  if (reader.isOpen() && reader.read(text))
    return text;
  return prim::TextFromUTF8(framework);
}
