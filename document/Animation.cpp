/*
 * Carries a timer tick to a document change in two stages. The tick only posts packet 2 with the
 * animation as its payload; performStep then runs the step and refreshes when that returns true.
 * Registration in the Globals lasts as long as the object.
 */
#include "document/Animation.h"

#include "services/Globals.h"
#include "document/Document.h"
#include "document/Flow.h"

void IntervalTimer::timerCallback()
{
  intervalElapsed();
}

void IntervalTimer::startWithInterval(double milliseconds)
{
  intervalMs = milliseconds;
  startTimer(int(milliseconds));
}

Animation::Animation(Document& document, bool start, double fps)
    : document(document), globals(document.getGlobals()), fps(fps)
{
  globals.registerAnimation(this);
  if (start)
    startWithInterval(1000.0 / fps);
}

Animation::~Animation()
{
  globals.unregisterAnimation(this);
  stopTimer();
}

void Animation::intervalElapsed()
{
  Messenger::postPacket(document, 2, 0, this);
}

bool Animation::step()
{
  return false;
}

void Animation::performStep()
{
  if (step())
    document.refresh(true);
}

void Animation::restart()
{
  stopTimer();
  // An fps of 30 gives 33.3 ms, which the timer cuts to 33.
  startWithInterval(1000.0 / fps);
}

bool GlobalCursorBlink::step()
{
  Flow* flow = document.getFlow();
  if (flow == nullptr || !flow->showsBlinkingCursor())
    return false;
  document.setCursorVisible(!document.isCursorVisible());
  return true;
}
