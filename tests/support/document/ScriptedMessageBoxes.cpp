/*
 * Stands in for the message-box layer from construction to destruction, turning boxes into lines
 * of text that go to the shown list and then to onShow. Questions and choices share one queue of
 * answers, used in the order they are asked; boxes passed to run take their endings from a second
 * queue.
 */
#include "tests/support/document/ScriptedMessageBoxes.h"

#include "primitives/String.h"
#include "services/InfoComponent.h"

ScriptedMessageBoxes::ScriptedMessageBoxes() : previous(installMessageBoxLayer(this)) {}

ScriptedMessageBoxes::~ScriptedMessageBoxes()
{
  // Nested instances must be destroyed in reverse order, or an older layer would be put back too
  // early.
  installMessageBoxLayer(previous);
}

void ScriptedMessageBoxes::record(const juce::String& line)
{
  shown.add(line);
  if (onShow)
    onShow(line);
}

void ScriptedMessageBoxes::information(const juce::String& title, const juce::String& text, MessageIcon icon,
                                       Document*)
{
  record(describeInformation(title, text, icon));
}

void ScriptedMessageBoxes::warning(const juce::String& title, const juce::String& text, Document*)
{
  record(describeWarning(title, text));
}

int ScriptedMessageBoxes::nextAnswer()
{
  int answer = 0;
  if (!answers.empty())
  {
    answer = answers.front();
    answers.pop_front();
  }
  return answer;
}

int ScriptedMessageBoxes::choice(const juce::String& title, const juce::String& text, const juce::String& first,
                                 const juce::String& second, Document*, int, bool)
{
  // Taken before recording because the line includes the answer; one that onShow adds comes too
  // late for this box.
  const int answer = nextAnswer();
  record(describeChoice(title, text, first, second, answer));
  return answer;
}

int ScriptedMessageBoxes::question(const juce::String& title, const juce::String& text, const juce::String& button1,
                                   const juce::String& button2, const juce::String& button3, Document*)
{
  const int answer = nextAnswer();
  record(describeQuestion(title, text, button1, button2, button3, answer));
  return answer;
}

int ScriptedMessageBoxes::run(InfoComponent& box, Document*)
{
  const juce::Label* title = box.getTitleLabel();
  const juce::Label* message = box.getMessageLabel();
  record("progress \"" + (title != nullptr ? title->getText() : juce::String()) + "\" \"" +
         (message != nullptr ? message->getText() : juce::String()) + "\"");
  record(describeProgress(box.getProgress()));
  int end = -1;
  if (!boxEnds.empty())
  {
    end = boxEnds.front();
    boxEnds.pop_front();
  }
  juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
  // Nothing can deliver messages here, so the box returns 3, the value it has while open; its
  // boxEnds entry is already used up.
  if (messages == nullptr || !messages->isThisTheMessageThread())
    return 3;
  const double initial = box.getProgress();
  while (box.getResult() == 3)
  {
    messages->runDispatchLoopUntil(2);
    if (end >= 0 && box.getResult() == 3 && box.getProgress() != initial)
    {
      // Only 0 goes through closeWithResult; an end of 3 just returns.
      if (end == 0)
        InfoComponent::closeWithResult(&box, 0);
      return end;
    }
  }
  return box.getResult();
}
