#pragma once
// The walk of a score's music graph instant by instant. The walk reads each
// instant's score records (score/Instant.h) and hands them, with the
// instant's start and duration, to a handler; the analyses plug in their own
// handlers, which pass the records on to a sonority parser.
#include "graph/ScoreData.h"
#include "primitives/Rational.h"
#include "primitives/String.h"

#include <juce_core/juce_core.h>

namespace graph
{
class Node;
class Island;
} // namespace graph

namespace menc
{
class Music;

class GraphToScoreDataHandler
{
public:
  explicit GraphToScoreDataHandler(Music& music) : music(music) {}
  GraphToScoreDataHandler(const GraphToScoreDataHandler&) = delete;
  GraphToScoreDataHandler& operator=(const GraphToScoreDataHandler&) = delete;
  virtual ~GraphToScoreDataHandler() = default;

  virtual void begin(const prim::String& title, int number, int partCount,
                     const juce::Array<prim::String>& partNames) = 0;
  // One instant: its start (empty when it holds no chord), its duration,
  // its records (owned by the walk, deleted after the call) and the top
  // island of the instant.
  virtual void parseSonority(const prim::Rational<long>& start, const prim::Rational<long>& duration,
                             const juce::Array<ScoreData*>& records, graph::Island* island) = 0;
  virtual void end() = 0;

  // begin, one parseSonority per island of the top staff, end.
  void walk();

  Music& getMusic() const { return music; }
  const juce::Array<int>& getVoices() const { return voices; }

protected:
  Music& music;
  // Whether tied notes reach the handler as one record with the tie's whole
  // duration; read for every instant, so begin may change it.
  bool mergeTies = true;
  // For each staff from the top, its voice numbers from the highest to the
  // lowest; filled by the walk before begin.
  juce::Array<int> voices;
};

// The leading integer of a text the way the C library's atoi reads it
// (leading blanks, a sign, digits; 0 when there are none), clamped to the
// int range instead of overflowing.
int leadingInteger(const juce::String& text);

// True when some chord token of the score holds two or more notes; its
// opposite is the voiced texture, in which every note is its own voice line.
bool hasMultiNoteChord(graph::Node* topIsland);
} // namespace menc
