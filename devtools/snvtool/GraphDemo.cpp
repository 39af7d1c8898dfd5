// snvtool graph-demo: builds a small labelled score graph the way the score
// import does (two staves, three instants, clefs, keys, meters, chords, a
// tie over three chords, an analysis token with a markup container), prints
// it with the graph printer, describes every node, and shows the tied
// duration and the rest positions of staves with two to four voices.
#include "devtools/snvtool/Command.h"
#include "devtools/snvtool/SampleScore.h"
#include "graph/MusicNode.h"
#include "graph/ScoreNames.h"

namespace
{
using prim::String;
using R = prim::Rational<long>;
using namespace graph;

int graphDemo(const snvtool::Args&)
{
  menc::Music music;
  snvtool::buildSampleScore(music);
  snvtool::printScoreGraph(music);

  String out;
  NoteNode* tied = nullptr;
  ChordToken* firstChord = nullptr;
  Node::findLinked(music.getTop(), firstChord, TokenLink, Forward);
  if (firstChord)
    Node::findLinked(firstChord, tied, NoteLink, Forward);
  out.Line("tied duration of ") << (tied ? tied->label : String("?")) << ": "
                                << menc::RationalToString(tied ? tied->getTiedDuration() : R());

  menc::Music voices;
  voices.orderedVoicesPerStaff.add({1, 2});
  voices.orderedVoicesPerStaff.add({1, 2, 3});
  voices.orderedVoicesPerStaff.add({1, 2, 3, 4});
  for (int staff = 0; staff < 3; staff++)
  {
    const int count = voices.orderedVoicesPerStaff[staff].size();
    out.Line("rest positions (") << count << " voices):";
    for (int v = 1; v <= count; v++)
      out << " " << voices.getRestPosition(staff, v);
  }
  out.Line("");
  prim::console << out;
  return 0;
}
} // namespace

SNVTOOL_COMMAND("graph-demo", "- build a small score graph; print it, its texts, a tied duration, rest positions",
                graphDemo);
