#include "tests/support/document/ScriptedMessageBoxes.h"

ScriptedMessageBoxes::ScriptedMessageBoxes() : previous(installMessageBoxLayer(this)) {}

ScriptedMessageBoxes::~ScriptedMessageBoxes()
{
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
