/*
 * Sends each message box to the installed layer or, when there is none, writes it to the console
 * as one line of text. The show functions and runBox read the layer pointer once into a local, so
 * a layer exchanged meanwhile cannot turn it null between the test and the call. Without a layer,
 * questions and choices return 0 at once, while runBox on the message thread waits until the box
 * has a result.
 */
#include "services/MessageBoxes.h"

#include "primitives/String.h"
#include "services/InfoComponent.h"

#include <atomic>

namespace
{
// Not owned: nothing here deletes a layer, so whoever installs one keeps it alive until it is
// replaced and no call is still using it.
std::atomic<MessageBoxLayer*> installedLayer{nullptr};

juce::String quoted(const juce::String& text)
{
  return "\"" + text + "\"";
}
} // namespace

MessageBoxLayer* installMessageBoxLayer(MessageBoxLayer* layer)
{
  // The exchange hands back the former layer, so a caller can put it back afterwards.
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
  // An unused button still prints as an empty pair of quotes, which keeps the fields in fixed
  // places before the arrow and the answer.
  return "question " + quoted(title) + " " + quoted(text) + " " + quoted(button1) + " " + quoted(button2) + " " +
         quoted(button3) + " -> " + juce::String(answer);
}

juce::String describeChoice(const juce::String& title, const juce::String& text, const juce::String& first,
                            const juce::String& second, int answer)
{
  return "choice " + quoted(title) + " " + quoted(text) + " " + quoted(first) + " " + quoted(second) + " -> " +
         juce::String(answer);
}

juce::String describeProgress(double value)
{
  juce::String text(prim::NumberText(value, 6).c_str());
  // Zeros go only when there is a point, or "10" would shrink to "1"; "0.500000" becomes "0.5" and
  // "1.000000" becomes "1".
  if (text.containsChar('.'))
    text = text.trimCharactersAtEnd("0").trimCharactersAtEnd(".");
  // A tiny negative value rounded to "-0.000000" is trimmed to "-0", and is shown without its
  // sign.
  return "progress " + (text == "-0" ? juce::String("0") : text);
}

int MessageBoxLayer::choice(const juce::String& title, const juce::String& text, const juce::String& first,
                            const juce::String& second, Document*, int, bool)
{
  // A layer that keeps this default gives the same line and answer as showChoice does without a
  // layer.
  prim::console << describeChoice(title, text, first, second, 0) << "\n";
  return 0;
}

namespace
{
int runBoxOnConsole(InfoComponent& box)
{
  const juce::Label* title = box.getTitleLabel();
  const juce::Label* message = box.getMessageLabel();
  prim::console << "progress \"" << (title != nullptr ? title->getText() : juce::String()) << "\" \""
                << (message != nullptr ? message->getText() : juce::String()) << "\"\n";
  // Without a window the box ends only by its task: the messages that carry
  // the task's reports and completion are delivered until it has a result.
  juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
  // Only the message thread may run the dispatch loop; elsewhere the box returns at once with 3,
  // its value before any button is pressed.
  if (messages == nullptr || !messages->isThisTheMessageThread())
    return 3;
  // Messages are delivered in 5 ms slices and the result is checked between them, so
  // closeWithResult ends this wait by storing a code, with no modal component needed. The box must
  // outlive the loop.
  while (box.getResult() == 3)
    messages->runDispatchLoopUntil(5);
  return box.getResult();
}
} // namespace

int MessageBoxLayer::run(InfoComponent& box, Document*) { return runBoxOnConsole(box); }

int runBox(InfoComponent& box, Document* document)
{
  if (MessageBoxLayer* layer = installedLayer.load())
    return layer->run(box, document);
  return runBoxOnConsole(box);
}

void showInformationMessage(const juce::String& title, const juce::String& text, Document* document,
                            bool successIcon, int width, int height)
{
  const MessageIcon icon = successIcon ? MessageIcon::success : MessageIcon::none;
  if (MessageBoxLayer* layer = installedLayer.load())
    layer->information(title, text, icon, document, width, height);
  else
    prim::console << describeInformation(title, text, icon) << "\n";
}

void showWarningMessage(const juce::String& title, const juce::String& text, Document* document, int width,
                        int height)
{
  if (MessageBoxLayer* layer = installedLayer.load())
    layer->warning(title, text, document, width, height);
  else
    prim::console << describeWarning(title, text) << "\n";
}

int showQuestion(const juce::String& title, const juce::String& text, const juce::String& button1,
                 const juce::String& button2, const juce::String& button3, Document* document, int lines)
{
  if (MessageBoxLayer* layer = installedLayer.load())
    return layer->question(title, text, button1, button2, button3, document, lines);
  prim::console << describeQuestion(title, text, button1, button2, button3, 0) << "\n";
  return 0;
}

int showChoice(const juce::String& title, const juce::String& text, const juce::String& first,
               const juce::String& second, Document* document, int lines, bool warning)
{
  // Comes before the layer is looked up, so a choice without a document is neither shown nor
  // printed; showQuestion has no such condition.
  if (document == nullptr)
    return 0;
  if (MessageBoxLayer* layer = installedLayer.load())
    return layer->choice(title, text, first, second, document, lines, warning);
  prim::console << describeChoice(title, text, first, second, 0) << "\n";
  return 0;
}
