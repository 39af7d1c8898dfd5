/*
 * Fills an AnalysisContext from one walk of the score: begin stores the heading and decides the
 * texture, each instant goes to the sonority parser, and end copies back the key, meter and voice
 * numbers the parser gathered.
 */
#include "checker/GraphToSonorityParser.h"

#include "checker/AnalysisContext.h"
#include "score/Music.h"

namespace norv
{
GraphToSonorityParser::GraphToSonorityParser(menc::Music& music, AnalysisContext& context)
    : GraphToScoreDataHandler(music), context(context),
      parser(context.sonorities, ChordIdentificationMode, &context.getChordTable())
{
}

void GraphToSonorityParser::begin(const prim::String& title, int number, int, const juce::Array<prim::String>&)
{
  context.title = title;
  context.number = number;
  // Decided before parser.begin, which takes it: a single chord of several notes turns voiced
  // texture off, and the classification of non-harmonic tones with it.
  context.voicedTexture = !menc::hasMultiNoteChord(music.getTop());
  context.settings.classifyNonHarmonicTones = context.voicedTexture;
  parser.begin(voices, context.voicedTexture);
  mergeTies = false;
}

void GraphToSonorityParser::parseSonority(const prim::Rational<long>&, const prim::Rational<long>& duration,
                                          const juce::Array<menc::ScoreData*>& records, graph::Island* island)
{
  parser.parse(duration, records, island);
}

void GraphToSonorityParser::end()
{
  context.presetKey = parser.getFirstKey();
  context.presetMeter = parser.getFirstMeter();
  context.voiceNumbers.addArray(parser.getVoices());
}
} // namespace norv
