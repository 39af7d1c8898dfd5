#pragma once
// The harmonic engine's walk of a score: every instant goes to a sonority
// parser that builds the context's sonorities with their vertical chords, and
// the walk's findings (title, number, texture, first key and meter, voice
// numbers) go into the context. Tied notes are not merged: the engine sees a
// tied continuation as a note struck again with its own duration.
#include "theory/GraphWalk.h"
#include "theory/SonorityParser.h"

namespace norv
{
class AnalysisContext;

class GraphToSonorityParser : public menc::GraphToScoreDataHandler
{
public:
  GraphToSonorityParser(menc::Music& music, AnalysisContext& context);

  void begin(const prim::String& title, int number, int partCount, const juce::Array<prim::String>& partNames) override;
  void parseSonority(const prim::Rational<long>& start, const prim::Rational<long>& duration,
                     const juce::Array<menc::ScoreData*>& records, graph::Island* island) override;
  void end() override;

private:
  AnalysisContext& context;
  SonorityParser parser;
};
} // namespace norv
