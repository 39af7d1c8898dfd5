/*
 * Spreads the rests of a staff's voices vertically, by each voice's place in the staff's order.
 */
#include "import/core/Music.h"

namespace menc
{
int Music::getRestPosition(int staff, int voice) const
{
  static const juce::Array<int> noVoices;
  const juce::Array<int>& voices =
      staff >= 0 && staff < orderedVoicesPerStaff.size() ? orderedVoicesPerStaff.getReference(staff) : noVoices;
  const int n = voices.size();
  if (n <= 1)
    return 0;
  const int i = voices.indexOf(voice);
  if (n == 2)
    return i == 0 ? -4 : 4;
  const int step = 15 / (n - 1);
  // The cast truncates: three voices take step 7 and give -7, 0, 6.
  return static_cast<int>(-7.5 + i * step);
}
} // namespace menc
