#pragma once
// The random devices every exercise generator draws its material with: the
// shuffle bag (a list handed out in shuffled passes, so every allowed value
// comes up before any comes twice), the weighted chooser and the draw that
// favours the middle of a range.
#include <juce_core/juce_core.h>

#include <optional>

// Makes every bag and chooser made afterwards, and the one-off draws, follow
// one sequence started from the seed, so that a test or snvtool can repeat a
// run. The program never calls it: its runs are never seeded.
void setGeneratorTestSeed(juce::int64 seed);
// Back to random seeding.
void clearGeneratorTestSeed();

// The source of the one-off draws (note placement, octave choices): the
// system generator, or the seeded sequence while a test seed is set.
juce::Random& getGeneratorSystemRandom();
// A new generator for a bag or a chooser: randomly seeded, or seeded from the
// test sequence.
juce::Random makeGeneratorRandom();

// A place in the seeded sequence, to make later the generators that
// makeGeneratorRandom would make there; empty when no seed is set.
std::optional<juce::int64> markGeneratorSequence();
// Moves the seeded sequence past the next count generators, as making them
// would; nothing when no seed is set.
void skipGeneratorRandoms(int count);
// The generator makeGeneratorRandom would make at the mark, moving the mark
// past it; a randomly seeded one for an empty mark.
juce::Random makeGeneratorRandomAt(std::optional<juce::int64>& mark);

// Keeps the seeded sequence where it stands while it lives: bags made
// meanwhile (groups built ahead of a seeded run) use up nothing of it.
class GeneratorSequenceHold
{
public:
  GeneratorSequenceHold();
  ~GeneratorSequenceHold();
  GeneratorSequenceHold(const GeneratorSequenceHold&) = delete;
  GeneratorSequenceHold& operator=(const GeneratorSequenceHold&) = delete;

private:
  bool seeded;
  juce::int64 seed;
};

class ShuffleBag
{
public:
  // Hands out the indices 0 .. n-1; a negative count gives an empty bag.
  explicit ShuffleBag(int n);
  // Hands out the values themselves, each as often per pass as it stands in
  // the list.
  explicit ShuffleBag(const juce::Array<int>& values);

  juce::Random random;
  juce::Array<int> indices;
  int position = 0;
  int last = -1;
};

// The next element of the bag. A pass that is used up is shuffled anew; with
// avoidRepeat the first element of the new pass never repeats the last one
// handed out (when the bag holds more than one). An empty bag gives 0.
int pickFromShuffleBag(ShuffleBag& bag, bool avoidRepeat);

// Fisher-Yates, in place.
void shuffleIndices(juce::Array<int>& array, juce::Random& random);

class WeightedChooser
{
public:
  // Weight i belongs to value i.
  WeightedChooser(const juce::Array<int>& values, const juce::Array<double>& weights);

  // A value drawn with a chance proportional to its weight; 0 from an empty
  // chooser.
  int choose();

  juce::Array<int> values;
  juce::Array<double> cumulative;
  juce::Random random;
  int lastIndex = -1;
};

// (nextInt(n) + nextInt(n)) / 2 from the system generator: 0 .. n-1, the
// middle most often. A count below 1 gives 0.
int drawFavouringMiddle(int n);
