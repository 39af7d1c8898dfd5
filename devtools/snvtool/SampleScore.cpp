// The small labelled score that snvtool builds for its demonstrations: two
// staves, three instants, clefs, keys, meters, chords, a tie over three
// chords, an analysis token with a markup container, built the way the score
// import builds a score; and the printout of a score graph.
#include "devtools/snvtool/SampleScore.h"

#include "graph/AnalysisToken.h"
#include "graph/MarkupToken.h"
#include "graph/ScoreNames.h"
#include "tonal/Note.h"

namespace snvtool
{
namespace
{
using prim::String;
using R = prim::Rational<long>;
using namespace graph;

// The two numbers are appended with nothing between them, both counted from 0, so "c" on staff 1
// at instant 2 becomes "c12".
String label(const char* prefix, int staff, int instant)
{
  String text(prefix);
  text << staff << instant;
  return text;
}

// Labels the new node, links it forward from its owner and hands it back with its own type, so
// that a caller can set a field in the same expression, as the clef, key and meter lines below do.
template <class T>
T* hang(Node* from, T* node, const String& name, int linkKind)
{
  node->label = name;
  from->connect(node, linkKind, Forward);
  return node;
}

// One chord of one note on a staff whose clef is given.
ChordToken* addChord(menc::Music& music, Island* island, int staff, int instant, int clef, const menc::Note& pitch,
                     const R& duration, const R& beat)
{
  auto* chord = hang(island, new ChordToken, label("c", staff, instant), TokenLink);
  chord->duration = duration;
  chord->beat = beat;
  chord->instantDuration = duration;
  // Staff and voice numbers count from 1 while the grid counts from 0. With one voice per staff
  // the same number serves for both, and it has to agree with the lists in orderedVoicesPerStaff.
  chord->staffIndexID = staff + 1;
  chord->cachedVoiceID = staff + 1;
  chord->measure = 1;
  auto* note = hang(chord, new NoteNode, label("n", staff, instant), NoteLink);
  note->raw = menc::Note(clef, pitch);
  note->restPosition = music.getRestPosition(staff + 1, staff + 1);
  return chord;
}

} // namespace

void buildSampleScore(menc::Music& music)
{
  constexpr int staves = 2, instants = 3;
  const int clefs[staves] = {1, 2}; // treble, bass
  const R durations[instants] = {R(1, 4), R(1, 4), R(1, 8)};
  const menc::Note pitches[staves] = {menc::Note(menc::LetterG, menc::Natural, 4),
                                      menc::Note(menc::LetterC, menc::Natural, 3)};
  music.scoreInfo.title = "Graph demo";
  // The empty list fills index 0, so that staff 1 finds voice 1 at index 1 and staff 2 finds voice
  // 2 at index 2.
  music.orderedVoicesPerStaff.add({});
  music.orderedVoicesPerStaff.add({1});
  music.orderedVoicesPerStaff.add({2});

  Island* grid[staves][instants];
  for (int s = 0; s < staves; s++)
    for (int i = 0; i < instants; i++)
    {
      grid[s][i] = new Island;
      grid[s][i]->label = label("i", s, i);
      // The left and upper neighbours already exist at this point, because the loops fill the grid
      // staff by staff and from left to right.
      if (i > 0)
        grid[s][i - 1]->connect(grid[s][i], PartWiseLink, Forward);
      if (s > 0)
        grid[s - 1][i]->connect(grid[s][i], InstantWiseLink, Forward);
    }
  music.setTop(grid[0][0]);

  for (int s = 0; s < staves; s++)
  {
    hang(grid[s][0], new ClefToken, label("clef", s, 0), TokenLink)->clef = static_cast<prim::int16>(clefs[s]);
    hang(grid[s][0], new KeySignatureToken, label("key", s, 0), TokenLink)->keySignature = 9; // G major's signature
    hang(grid[s][0], new MeterToken, label("meter", s, 0), TokenLink)->meter = 6;           // 2/4
    ChordToken* previous = nullptr;
    // The running sum of the durations gives each chord its onset: 0, 1/4 and 1/2 for the
    // durations 1/4, 1/4 and 1/8.
    R beat(0, 1);
    for (int i = 0; i < instants; i++)
    {
      ChordToken* chord = addChord(music, grid[s][i], s, i, clefs[s], pitches[s], durations[i], beat);
      beat += durations[i];
      if (previous)
      {
        previous->connect(chord, VoiceLink, Forward);
        if (s == 0) // the top staff's note is tied over all three chords
        {
          // Each pair of neighbouring chords gets a span of its own, so three chords make two,
          // "tie01" and "tie02", named after the later chord. Both notes link to the span, and the
          // middle note belongs to both spans.
          auto* span = new TieSpan;
          span->label = label("tie", s, i);
          // The note is found through the NoteLink that addChord made, so this has to run after
          // both chords are built.
          previous->next(NoteLink, Forward)->connect(span, FloatLink, Forward);
          chord->next(NoteLink, Forward)->connect(span, FloatLink, Forward);
          previous->connect(chord, ContinuityLink, Forward);
        }
      }
      previous = chord;
    }
  }

  auto* analysis = hang(grid[1][0], new AnalysisToken, "a0", TokenLink);
  analysis->automaticAnalysis.setChordType(menc::ChordType(menc::MajorTriad, 1, 0));
  analysis->automaticAnalysis.setText("I");
  auto* container = hang(analysis, new MarkupTokenContainer, "m0", TokenLink);
  container->parentAnalysisToken = analysis;
  auto* marking = new MarkupToken;
  marking->parentAnalysisToken = analysis;
  marking->parentContainer = container;
  marking->annotation.set(513, 4, 0, 1);
  container->markupTokens.add(marking);
  // Index 0 is the position of the marking just added to markupTokens.
  container->validIndecies.add(0);
  container->indexToDisplay = 0;
}

void printScoreGraph(menc::Music& music)
{
  prim::Array<Node*> nodes;
  prim::Array<Link*> links;
  music.numberNodes(nodes, links);
  for (Node* node : nodes)
    music.Print(node);

  String out;
  out << "nodes: " << nodes.n() << ", links: " << links.n();
  // A node that is not a MusicNode is counted above but gets no line here.
  for (Node* node : nodes)
    if (auto* m = dynamic_cast<MusicNode*>(node))
      out.Line(m->toString()) << " " << m->toShortString();
  out.Line("");
  prim::console << out;
}
} // namespace snvtool
