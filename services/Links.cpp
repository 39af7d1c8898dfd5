#include "services/Links.h"

#include <atomic>
#include <cstring>

namespace
{
LaunchRecorder& recorder()
{
  static LaunchRecorder installed;
  return installed;
}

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

bool openLink(const juce::String& address)
{
  const juce::StringArray arguments{"xdg-open", address};
  if (recorder())
  {
    recorder()(arguments);
    return true;
  }
  juce::ChildProcess process;
  return process.start(arguments, 0);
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
