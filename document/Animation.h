#pragma once
// Timer-driven changes of a document (the blinking text cursor). A timer
// never changes the document itself: each tick posts a step to the document,
// which performs it on the message thread under the application lock. Every
// live animation is registered in the Globals, so a step that arrives after
// its animation was destroyed is recognised and ignored.
#include <juce_events/juce_events.h>

class Document;
class Globals;

class IntervalTimer : public juce::Timer
{
public:
  ~IntervalTimer() override = default;

  void timerCallback() override;
  virtual void intervalElapsed() = 0;

  // Stores the interval and starts the timer with it, cut to whole milliseconds.
  void startWithInterval(double milliseconds);

protected:
  double intervalMs = 1000;
};

class Animation : public IntervalTimer
{
public:
  // Registers the animation; when start is true its timer runs every
  // 1000 / fps milliseconds.
  Animation(Document& document, bool start, double fps);
  ~Animation() override;
  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;

  // Posts a step to the document.
  void intervalElapsed() override;
  // One step; true when the document must be refreshed.
  virtual bool step();

  // step, then a forced refresh of the document when it asks for one.
  void performStep();
  // Starts the interval again, so the next step comes a full interval later.
  void restart();

protected:
  Document& document;
  Globals& globals;
  double fps;
};

// The text cursor's blink: flips the document's cursor-visible flag while
// the flow shows a blinking cursor.
class GlobalCursorBlink : public Animation
{
public:
  using Animation::Animation;
  bool step() override;
};
