#pragma once
// The message boxes as the running program shows them: an InfoComponent in a
// task view over the document's pages, run modally. Without a document,
// information and warnings go to the framework's alert window and a
// question becomes a task view of its own on the desktop.
#include "services/MessageBoxes.h"

#include <functional>

class InfoComponent;

class WindowMessageBoxes : public MessageBoxLayer
{
public:
  void information(const juce::String& title, const juce::String& text, MessageIcon icon,
                   Document* document) override;
  void information(const juce::String& title, const juce::String& text, MessageIcon icon, Document* document,
                   int width, int height) override;
  void warning(const juce::String& title, const juce::String& text, Document* document) override;
  void warning(const juce::String& title, const juce::String& text, Document* document, int width,
               int height) override;
  int question(const juce::String& title, const juce::String& text, const juce::String& button1,
               const juce::String& button2, const juce::String& button3, Document* document) override;
  int question(const juce::String& title, const juce::String& text, const juce::String& button1,
               const juce::String& button2, const juce::String& button3, Document* document, int lines) override;
  int choice(const juce::String& title, const juce::String& text, const juce::String& first,
             const juce::String& second, Document* document, int lines, bool warning) override;
  int run(InfoComponent& box, Document* document) override;

  // Called from inside the box's modal loop once it is shown (the developer
  // harness answers the box there by a click).
  std::function<void(InfoComponent& box)> onShown;

private:
  // Runs the box in the document's window: the box's result, or 0 when the
  // document closed meanwhile.
  int run(InfoComponent& box, Document& document);
  void announce(InfoComponent& box);
};
