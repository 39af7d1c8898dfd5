/*
 * Supplies the randomness for the generators, either from the system or from one optional seeded
 * sequence shared by everything here. Bags and choosers are given a generator of their own when
 * they are made, while one-off draws advance the shared sequence directly. A seed must therefore
 * be set before the bags are made, and the order of making them is part of what a seed reproduces.
 */
#include "generators/Random.h"

namespace
{
// The test sequence while a seed is set. Generators run on the message
// thread only, as does everything that seeds them.
std::optional<juce::Random>& testSequence()
{
  static std::optional<juce::Random> sequence;
  return sequence;
}
} // namespace

void setGeneratorTestSeed(juce::int64 seed)
{
  testSequence().emplace(seed);
}

void clearGeneratorTestSeed()
{
  testSequence().reset();
}

juce::Random& getGeneratorSystemRandom()
{
  auto& sequence = testSequence();
  return sequence ? *sequence : juce::Random::getSystemRandom();
}

juce::Random makeGeneratorRandom()
{
  auto& sequence = testSequence();
  return sequence ? juce::Random(sequence->nextInt64()) : juce::Random();
}

std::optional<juce::int64> markGeneratorSequence()
{
  const auto& sequence = testSequence();
  // The seed read here is the sequence's current state, not the number it was started with.
  return sequence ? std::optional<juce::int64>(sequence->getSeed()) : std::nullopt;
}

void skipGeneratorRandoms(int count)
{
  auto& sequence = testSequence();
  if (!sequence || count <= 0)
    return;
  // The framework's generator steps its 48-bit state s to s * 0x5DEECE66D +
  // 11, and making a generator takes two steps. The steps are composed by
  // squaring, so a long skip costs a few multiplications.
  constexpr juce::uint64 mask = (juce::uint64(1) << 48) - 1;
  juce::uint64 multiplier = 0x5DEECE66DULL, increment = 11, totalMultiplier = 1, totalIncrement = 0;
  // Each bit of the step count decides whether the current power of two is applied: 3 generators
  // are 6 steps, binary 110, so the 2-step and 4-step forms are used. The increment must be
  // doubled before the multiplier is squared, as it needs the old multiplier.
  for (juce::uint64 steps = juce::uint64(count) * 2; steps > 0; steps >>= 1)
  {
    if ((steps & 1) != 0)
    {
      totalMultiplier = (totalMultiplier * multiplier) & mask;
      totalIncrement = (totalIncrement * multiplier + increment) & mask;
    }
    increment = ((multiplier + 1) * increment) & mask;
    multiplier = (multiplier * multiplier) & mask;
  }
  sequence->setSeed(juce::int64((juce::uint64(sequence->getSeed()) * totalMultiplier + totalIncrement) & mask));
}

juce::Random makeGeneratorRandomAt(std::optional<juce::int64>& mark)
{
  if (!mark)
    return juce::Random();
  juce::Random at(*mark);
  const juce::Random made(at.nextInt64());
  mark = at.getSeed();
  return made;
}

GeneratorSequenceHold::GeneratorSequenceHold()
    : seeded(testSequence().has_value()), seed(seeded ? testSequence()->getSeed() : 0)
{
}

GeneratorSequenceHold::~GeneratorSequenceHold()
{
  if (seeded && testSequence())
    testSequence()->setSeed(seed);
}

ShuffleBag::ShuffleBag(int n) : random(makeGeneratorRandom())
{
  for (int i = 0; i < n; ++i)
    indices.add(i);
  // Starting at the end makes the first pick shuffle the bag.
  position = indices.size();
}

ShuffleBag::ShuffleBag(const juce::Array<int>& values) : random(makeGeneratorRandom()), indices(values)
{
  position = indices.size();
}

int pickFromShuffleBag(ShuffleBag& bag, bool avoidRepeat)
{
  const int n = bag.indices.size();
  if (bag.position >= n)
  {
    shuffleIndices(bag.indices, bag.random);
    if (avoidRepeat && n > 1 && bag.indices.getFirst() == bag.last)
      bag.indices.swap(0, n - 1);
    bag.position = 0;
  }
  const int result = bag.indices[bag.position]; // 0 when the bag is empty
  ++bag.position;
  bag.last = result;
  return result;
}

void shuffleIndices(juce::Array<int>& array, juce::Random& random)
{
  for (int i = array.size() - 1; i >= 1; --i)
    array.swap(i, random.nextInt(i + 1));
}

WeightedChooser::WeightedChooser(const juce::Array<int>& values, const juce::Array<double>& weights)
    : values(values), random(makeGeneratorRandom())
{
  double total = 0;
  for (int i = 0; i < values.size(); ++i)
    total += weights[i];
  double sum = 0;
  for (int i = 0; i < values.size(); ++i)
  {
    sum += weights[i];
    cumulative.add(sum / total);
  }
}

int WeightedChooser::choose()
{
  const double r = random.nextDouble();
  int index = 0;
  // A zero weight repeats the previous sum and is never chosen. If all weights are 0 the sums are
  // not numbers, every comparison fails and the result is 0.
  while (index < cumulative.size() && !(cumulative.getUnchecked(index) > r))
    ++index;
  return values[index]; // 0 past the end
}

int drawFavouringMiddle(int n)
{
  if (n < 1)
    return 0;
  juce::Random& random = getGeneratorSystemRandom();
  const int a = random.nextInt(n);
  const int b = random.nextInt(n);
  // For n = 3 the nine equally likely pairs give 0 three times, 1 five times and 2 once.
  return (a + b) / 2;
}
