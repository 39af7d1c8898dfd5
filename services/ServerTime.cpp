// The course server's time: asked once, then followed on the local
// millisecond counter, so that due dates do not move with the computer's
// clock.
#include "services/AsyncInitTime.h"
#include "services/Globals.h"
#include "network/CloudRecords.h"

#include <limits>

namespace
{
// The seconds of the answer's leading decimal digits, in milliseconds; false
// when there are none or the milliseconds do not fit in 64 bits.
bool serverMilliseconds(const juce::String& text, prim::int64& milliseconds)
{
  constexpr prim::int64 limit = std::numeric_limits<prim::int64>::max() / 1000;
  prim::int64 seconds = 0;
  int digits = 0;
  for (auto p = text.getCharPointer(); !p.isEmpty() && *p >= '0' && *p <= '9'; ++p, ++digits)
  {
    const int digit = int(*p - '0');
    if (seconds > (limit - digit) / 10)
      return false;
    seconds = seconds * 10 + digit;
  }
  if (digits == 0)
    return false;
  milliseconds = seconds * 1000;
  return true;
}
} // namespace

prim::int64 Globals::getCurrentTime(bool fallbackToLocal, juce::String serverTimeText)
{
  const juce::uint32 counter = millisecondCounter ? millisecondCounter() : juce::Time::getMillisecondCounter();
  if (serverTimeAtSync >= 0)
  {
    // A server time near the end of the range stays there.
    prim::int64 now = 0;
    if (__builtin_add_overflow(serverTimeAtSync, prim::int64(juce::uint32(counter - counterAtSync)), &now))
      return std::numeric_limits<prim::int64>::max();
    return now;
  }

  const prim::int64 local = localClock ? localClock() : juce::Time::currentTimeMillis();
  if (serverTimeText.isEmpty() && network->getCurrentTime(serverTimeText) != 200)
    return fallbackToLocal ? local : -1;
  // An answer that is not a time is a failed request: caching it would put
  // every due date in the past for the rest of the run.
  prim::int64 milliseconds = 0;
  if (!serverMilliseconds(serverTimeText, milliseconds))
    return fallbackToLocal ? local : -1;
  counterAtSync = counter;
  serverTimeAtSync = milliseconds;
  return serverTimeAtSync;
}

bool Globals::isTeacher() const
{
  return network->isSignedIn() && network->account->showTeacherMenu;
}

void AsyncInitTime::execute()
{
  status = globals.network->getCurrentTime(text);
}

void AsyncInitTime::complete()
{
  if (status == 200)
    globals.getCurrentTime(false, text);
  if (onCompleted)
    onCompleted();
}
