#pragma once
// What a test of a framework component needs, without a window on screen:
// the framework's GUI set-up, delivering the asynchronous updates components
// post to themselves, mouse events of n clicks and pixels of a snapshot.
// Header-only, so that test executables and snvtool use it without another
// library.
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace componenttest
{
// Holds the framework's GUI set-up for as long as it lives; a test fixture
// derives from it (with ::testing::Test) so every test starts it afresh.
struct Gui
{
  juce::ScopedJuceInitialiser_GUI framework;
};

// Runs the message loop until everything posted so far has been delivered:
// messages arrive in order, so a marker posted last runs after the others.
// (A table header, for one, sorts its table this way.)
inline void deliverPendingMessages()
{
  auto delivered = std::make_shared<bool>(false);
  if (!juce::MessageManager::callAsync([delivered] { *delivered = true; }))
    return;
  while (!*delivered)
    juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
}

// A mouse event of the desktop's main mouse source at a point of the target
// (its own coordinates), without modifiers or movement, counting clicks.
inline juce::MouseEvent mouseEvent(juce::Component& target, juce::Point<float> at, int clicks)
{
  const juce::Time now = juce::Time::getCurrentTime();
  return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(),
                          juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                          juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                          juce::MouseInputSource::defaultTiltY, &target, &target, now, at, now, clicks, false);
}

// A press and release at the point; the n-th click of a multiple click.
inline void click(juce::Component& target, juce::Point<float> at, int clicks = 1)
{
  const juce::MouseEvent event = mouseEvent(target, at, clicks);
  target.mouseDown(event);
  target.mouseUp(event);
  if (clicks == 2)
    target.mouseDoubleClick(event);
}

// The component drawn into an image of its own size (read with getPixelAt).
inline juce::Image snapshot(juce::Component& component)
{
  return component.createComponentSnapshot(component.getLocalBounds());
}
} // namespace componenttest
