#include "devtools/snvtool/ColourPick.h"

#include "services/Globals.h"

namespace snvtool
{
void deliver(Globals& globals, int milliseconds)
{
  const juce::ScopedUnlock release(globals.lock);
  juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

bool pickColour(Globals& globals, const std::function<juce::Array<juce::ColourSelector*>()>& openSelectors,
                juce::Button& button, juce::Colour colour)
{
  // Opening and closing are asynchronous; a sanitizer build under load is
  // slow to do either.
  const juce::Array<juce::ColourSelector*> before = openSelectors();
  button.triggerClick();
  juce::ColourSelector* selector = nullptr;
  for (int i = 0; i < 1000 && selector == nullptr; ++i)
  {
    deliver(globals, 10);
    for (juce::ColourSelector* open : openSelectors())
      if (!before.contains(open))
        selector = open;
  }
  if (selector == nullptr)
    return false;
  // The call-out can close by itself while events are delivered (a focus
  // change on a loaded machine), so the selector is only reached through a
  // safe pointer from here on.
  const juce::Component::SafePointer<juce::ColourSelector> open(selector);
  selector->setCurrentColour(colour, juce::sendNotification);
  deliver(globals);
  if (open == nullptr)
    return true;
  if (auto* callOut = open->findParentComponentOfClass<juce::CallOutBox>())
    callOut->dismiss();
  for (int i = 0; i < 1000 && open != nullptr; ++i)
    deliver(globals, 10);
  return true;
}
} // namespace snvtool
