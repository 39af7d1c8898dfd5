#pragma once
// The range of an editor's slider whose values are whole steps from its
// low end, rounded as decimals: 0.2 + 23 steps of 0.1 is 2.5, not
// 2.5000000000000004, so that a value the slider shows compares equal to
// the same value typed or stored. A value that is no number snaps to the
// low end.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

inline juce::NormalisableRange<double> makeSteppedRange(double low, double high, double step)
{
  // The steps per unit when the step is a unit's fraction (0.1: 10).
  const double perUnit = std::round(1.0 / step);
  const bool fraction = perUnit >= 1 && std::abs(perUnit * step - 1.0) < 1e-9;
  juce::NormalisableRange<double> range(
      low, high, [](double start, double end, double proportion) { return start + (end - start) * proportion; },
      [](double start, double end, double value) { return end > start ? (value - start) / (end - start) : 0.0; },
      [step, perUnit, fraction](double start, double end, double value) {
        if (std::isnan(value))
          return start;
        const double steps = std::round((value - start) / step);
        const double snapped =
            fraction ? std::round((start + steps * step) * perUnit) / perUnit : start + steps * step;
        return juce::jlimit(start, end, snapped);
      });
  range.interval = step;
  return range;
}
