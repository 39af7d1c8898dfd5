/*
 * Hands messages and questions to the installed MessageBoxLayer, or writes them to prim::console
 * when there is none. Each show function loads the atomic pointer once, so the layer it tests is
 * also the one it calls.
 */
#include "app/core/MessageBoxes.h"

#include "primitives/String.h"

#include <atomic>

namespace
{
std::atomic<MessageBoxLayer*> installedLayer{nullptr};

juce::String quoted(const juce::String& text)
{
  // Quotes inside the text are not escaped, so the result is for reading, not for parsing.
  return "\"" + text + "\"";
}
} // namespace

MessageBoxLayer* installMessageBoxLayer(MessageBoxLayer* layer)
{
  // The former layer is returned, not deleted, so that the caller can reinstall it later; nullptr
  // switches to console output.
  return installedLayer.exchange(layer);
}

juce::String describeInformation(const juce::String& title, const juce::String& text, MessageIcon icon)
{
  return "information " + quoted(title) + " " + quoted(text) + (icon == MessageIcon::success ? " (success icon)" : "");
}

juce::String describeWarning(const juce::String& title, const juce::String& text)
{
  return "warning " + quoted(title) + " " + quoted(text);
}

juce::String describeQuestion(const juce::String& title, const juce::String& text, const juce::String& button1,
                              const juce::String& button2, const juce::String& button3, int answer)
{
  // An unused button still prints as an empty pair of quotes, which keeps the places fixed:
  // buttons "Yes", "No" and an empty third with answer 0 end in "Yes" "No" "" -> 0.
  return "question " + quoted(title) + " " + quoted(text) + " " + quoted(button1) + " " + quoted(button2) + " " +
         quoted(button3) + " -> " + juce::String(answer);
}

void showInformationMessage(const juce::String& title, const juce::String& text, Document* document,
                            bool successIcon)
{
  const MessageIcon icon = successIcon ? MessageIcon::success : MessageIcon::none;
  if (MessageBoxLayer* layer = installedLayer.load())
    layer->information(title, text, icon, document);
  else
    prim::console << describeInformation(title, text, icon) << "\n";
}

void showWarningMessage(const juce::String& title, const juce::String& text, Document* document)
{
  if (MessageBoxLayer* layer = installedLayer.load())
    layer->warning(title, text, document);
  else
    prim::console << describeWarning(title, text) << "\n";
}

int showQuestion(const juce::String& title, const juce::String& text, const juce::String& button1,
                 const juce::String& button2, const juce::String& button3, Document* document)
{
  if (MessageBoxLayer* layer = installedLayer.load())
    return layer->question(title, text, button1, button2, button3, document);
  // Nobody can answer here, so the call does not wait. The 0 printed must match the value returned
  // below, as the line reports the answer the caller gets.
  prim::console << describeQuestion(title, text, button1, button2, button3, 0) << "\n";
  return 0;
}
