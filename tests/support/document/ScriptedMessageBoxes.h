#pragma once
// A message-box layer that answers questions from a list of set answers
// (then 0) and records every box in its console form. While it lives it is
// the installed layer.
#include "services/MessageBoxes.h"

#include <deque>
#include <functional>

class ScriptedMessageBoxes : public MessageBoxLayer
{
public:
  ScriptedMessageBoxes();
  ~ScriptedMessageBoxes() override;

  void information(const juce::String& title, const juce::String& text, MessageIcon icon, Document* document) override;
  void warning(const juce::String& title, const juce::String& text, Document* document) override;
  int question(const juce::String& title, const juce::String& text, const juce::String& button1,
               const juce::String& button2, const juce::String& button3, Document* document) override;
  int choice(const juce::String& title, const juce::String& text, const juce::String& first,
             const juce::String& second, Document* document, int lines, bool warning) override;
  // A box a task ends (a progress box): its console form and its starting
  // progress are recorded, then messages are delivered until the task ends
  // it, or the next of boxEnds ends it at the box's first progress report:
  // 0 presses its Cancel, 3 closes it with the close button, -1 (or none
  // left) leaves it to the task.
  int run(InfoComponent& box, Document* document) override;
  using MessageBoxLayer::information;
  using MessageBoxLayer::question;
  using MessageBoxLayer::warning;

  std::deque<int> answers;
  std::deque<int> boxEnds;
  juce::StringArray shown;
  // Called with each box's console form as it is shown.
  std::function<void(const juce::String&)> onShow;

private:
  void record(const juce::String& line);
  int nextAnswer();
  MessageBoxLayer* previous;
};
