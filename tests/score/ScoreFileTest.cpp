// Score files: whole scores saved and loaded, version-1 files, and damaged or
// forged files, which must fail with nothing half-built left behind.
#include "graph/AnalysisToken.h"
#include "graph/MarkupToken.h"
#include "graph/NodeArchive.h"
#include "score/Music.h"
#include "tests/graph/ArchiveTestUtil.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <set>

namespace
{
using namespace archive_test;
using namespace graph;
using R = prim::Rational<long>;

// Labels a new node, links it forward from an existing one and returns it with its own type, so
// that a caller can set a field of the derived class in the same statement.
template <class T>
T* hang(Node* from, T* node, const char* label, int linkKind)
{
  node->label = label;
  from->connect(node, linkKind, Forward);
  return node;
}

// A score holding every registered node class, with properties, labels,
// shared note nodes, markings and analysis layers filled in.
void buildFullScore(menc::Music& music)
{
  music.scoreInfo.title = "Full";
  music.scoreInfo.number = "7";
  music.scoreInfo.key = 0x16;
  music.scoreInfo.meter = 6;
  music.scoreInfo.tempo = 120;
  music.scoreInfo.parts.addArray({"Soprano", "Bass"});
  music.scoreInfo.instruments.addArray({0, 32});
  music.scoreInfo.stemDirectionByVoiceIndex.addArray({1, -1});
  music.beamStyle = 2;
  music.voiceDirections.addArray({0, 1, -1});
  music.orderedVoicesPerStaff.add({});
  music.orderedVoicesPerStaff.add({1});
  music.orderedVoicesPerStaff.add({2, 3});

  // First index is the staff, second the instant. Part-wise links run along a staff and
  // instant-wise links run down a column, so the whole grid can be reached from grid[0][0].
  Island* grid[2][2];
  for (int s = 0; s < 2; s++)
    for (int i = 0; i < 2; i++)
    {
      grid[s][i] = new Island;
      grid[s][i]->label = prim::String("i") + prim::String(s) + prim::String(i);
      // The left and upper neighbours were created in earlier rounds of the loops, so each link
      // joins two islands that already exist.
      if (i > 0)
        grid[s][i - 1]->connect(grid[s][i], PartWiseLink, Forward);
      if (s > 0)
        grid[s - 1][i]->connect(grid[s][i], InstantWiseLink, Forward);
    }
  music.setTop(grid[0][0]);
  (new Property(grid[0][0], -1))->label = "p0";
  hang(grid[0][0], new ClefToken, "clef", TokenLink)->clef = 3;
  auto* key = hang(grid[0][0], new KeySignatureToken, "key", TokenLink);
  key->key = 0x25;
  key->keySignature = 3;
  hang(grid[0][0], new MeterToken, "meter", TokenLink)->meter = 6;
  hang(grid[0][1], new BarlineToken, "bar", TokenLink)->barline = 1;
  hang(grid[1][1], new Token, "token", TokenLink);
  hang(grid[1][1], new Float, "float", FloatLink);

  // Both chords sit on the top staff, one per instant. The first starts at beat 0 and lasts 1/4;
  // the second starts at 1/4 and lasts 3/4.
  ChordToken* chords[2];
  NoteNode* notes[2];
  for (int i = 0; i < 2; i++)
  {
    chords[i] = hang(grid[0][i], new ChordToken, i == 0 ? "c0" : "c1", TokenLink);
    chords[i]->duration = i == 0 ? R(1, 4) : R(3, 4);
    chords[i]->beat = R(i, 4);
    chords[i]->instantDuration = chords[i]->duration;
    chords[i]->cachedVoiceID = 1;
    chords[i]->staffIndexID = 1;
    chords[i]->measure = 2;
    chords[i]->beams.add(0x8011);
    notes[i] = hang(chords[i], new NoteNode, i == 0 ? "n0" : "n1", NoteLink);
    // The two words differ, 0x81000040 for the first note and 0x81000080 for the second, so
    // swapped notes would show when the saved bytes are compared.
    notes[i]->raw.setWord(0x81000000u + 0x40u * prim::uint32(i + 1));
    notes[i]->restPosition = -4;
  }
  chords[0]->startTuplet = true;
  chords[0]->tupletNum1 = 3;
  chords[0]->tupletNum2a = 6;
  chords[0]->tupletNum2 = 6;
  chords[0]->propertyRef("Annotation") = "IV";
  notes[1]->locked = true;
  // The tie is linked from the later note first, so that note's links are not
  // in the order in which a walk from the top meets them.
  auto* tie = new TieSpan;
  tie->label = "tie";
  notes[0]->connect(tie, FloatLink, Forward);
  notes[1]->connect(tie, FloatLink, Forward);
  chords[0]->connect(chords[1], ContinuityLink, Forward);
  hang(chords[0], new MarkFloat, "mf", FloatLink)->mark = 0x101;
  hang(chords[0], new ArticulationMarking, "stacc", MarkingLink)->mark = 0x302;
  hang(chords[1], new Marking, "marking", MarkingLink);

  auto* analysis = hang(grid[1][0], new AnalysisToken, "a0", TokenLink);
  analysis->style = 3;
  analysis->role = 2;
  analysis->analysisLocked = true;
  analysis->independentStudentAnalysis = false;
  analysis->flags = 1;
  // These are references to notes that hang from the chords of the other staff, not copies.
  // Loading has to resolve them to the same note objects.
  analysis->noteNodes.Add() = notes[0];
  analysis->noteNodes.Add() = notes[1];
  analysis->automaticAnalysis.setChordType(menc::ChordType(menc::MajorTriad, 1, 0));
  analysis->automaticAnalysis.setText("I6");
  // This number is not expected to survive the file: the loaded entry must report -1.
  analysis->automaticAnalysis.setSonorityNumber(4);
  analysis->automaticAnalysis.getPoints().setPointsAndErrors(0, 10.0);
  analysis->automaticAnalysis.addAnnotation(menc::TheoryAnnotation(513, 4, "Parallel fifths", "", "P5", 0, 1));
  analysis->overrideAnalysis.setKey(0x16);
  analysis->studentAnalysis.setText("I");

  // The container is tied to its analysis token twice, by a token link in the graph and by a plain
  // back pointer. Both have to agree after loading.
  auto* container = hang(analysis, new MarkupTokenContainer, "m0", TokenLink);
  container->parentAnalysisToken = analysis;
  // The markings are never connected by a link. Only the container's markupTokens list holds them,
  // so numbering the graph does not list them as nodes.
  for (int k = 0; k < 2; k++)
  {
    auto* marking = new MarkupToken;
    marking->label = k == 0 ? "k0" : "k1";
    marking->parentAnalysisToken = analysis;
    marking->parentContainer = container;
    marking->annotation.set(prim::uint16(513 + k), 4, 0, 1);
    // The same note is added twice, and a null goes in front of the colorized note, because
    // loading must keep duplicates, nulls and positions in these lists.
    marking->notes.add(notes[0]);
    marking->notes.add(notes[0]);
    marking->colorizedNotes.add(nullptr);
    marking->colorizedNotes.add(notes[1]);
    marking->intervalString = "P5";
    marking->analysisType = 5;
    container->markupTokens.add(marking);
    container->validIndecies.add(k);
  }
  // Filled after the loop because it refers to the second marking, which must exist by then. The
  // list mixes an island, a null, a chord and a marking that is not itself in the node table.
  auto& selection = container->markupTokens[0]->mirrorSelectionNodes;
  selection.add(grid[0][0]);
  selection.add(nullptr);
  selection.add(chords[1]);
  selection.add(container->markupTokens[1]);
  container->indexToDisplay = 1;
}

// Each node's links as (kind, source position, target position), in list
// order, for the nodes in numbering order.
std::vector<std::vector<std::array<prim::int64, 3>>> linkOrders(menc::Music& music)
{
  // Pointers differ between an original and its loaded copy, so links are described by node
  // positions in numbering order. Two scores with the same structure then give equal results.
  prim::Array<Node*> nodes;
  prim::Array<Link*> links;
  music.numberNodes(nodes, links);
  std::map<const Node*, prim::int64> position;
  for (prim::count i = 0; i < nodes.n(); i++)
    position[nodes[i]] = i;
  std::vector<std::vector<std::array<prim::int64, 3>>> orders;
  for (Node* node : nodes)
  {
    orders.emplace_back();
    for (prim::int64 j = 0; j < node->links.size(); j++)
    {
      // A link is listed at both of its ends, so it turns up once under its source and once under
      // its target, possibly at different places in the two lists.
      const Link* link = node->links[j];
      orders.back().push_back({link->kind, position[link->source], position[link->target]});
    }
  }
  return orders;
}

// True when no node id and no link index is set, -1 being the resting value. The lists come from
// numberNodes, so this also requires that numbering itself leaves those marks alone.
bool allAtRest(menc::Music& music)
{
  prim::Array<Node*> nodes;
  prim::Array<Link*> links;
  music.numberNodes(nodes, links);
  for (Node* node : nodes)
    if (node->id != -1)
      return false;
  for (Link* link : links)
    if (link->index != -1)
      return false;
  return true;
}

// Saves a full score, loads it into an empty one and compares the two in three ways: by the bytes
// of a second save, by the link order at each node, and by single fields and pointers.
TEST(ScoreFile, AWholeScoreComesBackAsItWas)
{
  menc::Music original;
  buildFullScore(original);
  const Bytes file = Save(original);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.substr(0, 4), "Qvm2");
  EXPECT_TRUE(allAtRest(original));

  menc::Music loaded;
  std::string error;
  ASSERT_TRUE(Load(file, loaded, &error)) << error;
  EXPECT_TRUE(allAtRest(loaded));
  // Saving again writes the same bytes: same nodes in the same order, same
  // fields, same link order at every node.
  EXPECT_EQ(Hex(Save(loaded)), Hex(file));
  // Compared separately so that a wrong link order is reported as such and not just as differing
  // bytes.
  EXPECT_EQ(linkOrders(loaded), linkOrders(original));

  prim::Array<Node*> nodes;
  prim::Array<Link*> links;
  loaded.numberNodes(nodes, links);
  // Classes are looked up by the dynamic type of each node. If a ClefToken came back as a plain
  // Token, for example, the set would hold 15 names instead of 16.
  std::set<std::string> classes;
  for (Node* node : nodes)
    classes.insert(NodeRegistry().FindByType(typeid(*node))->name);
  EXPECT_EQ(classes.size(), 16u) << "every class but the marking, which its container holds";

  EXPECT_EQ(loaded.scoreInfo.title, "Full");
  EXPECT_EQ(loaded.scoreInfo.parts, juce::StringArray({"Soprano", "Bass"}));
  EXPECT_EQ(loaded.scoreInfo.stemDirectionByVoiceIndex, juce::Array<int>({1, -1}));
  EXPECT_EQ(loaded.beamStyle, 2);
  EXPECT_EQ(loaded.voiceDirections, juce::Array<int>({0, 1, -1}));
  ASSERT_EQ(loaded.orderedVoicesPerStaff.size(), 3);
  // A staff without voices must keep its empty row; dropping it would shift the voices of the
  // later staves.
  EXPECT_TRUE(loaded.orderedVoicesPerStaff[0].isEmpty());
  EXPECT_EQ(loaded.orderedVoicesPerStaff[2], juce::Array<int>({2, 3}));

  // Shared nodes come back as one object.
  AnalysisToken* analysis = MusicNode::findFirstTokenOfInstant(loaded.getTop());
  // The analysis token hangs from the lower staff, yet it is found from the top island, since the
  // search covers the whole instant.
  ASSERT_NE(analysis, nullptr);
  EXPECT_EQ(analysis->label, prim::String("a0"));
  ASSERT_EQ(analysis->noteNodes.n(), 2);
  MarkupTokenContainer* container = nullptr;
  ASSERT_TRUE(findMarkupTokenContainer(analysis, container, TokenLink, Forward));
  ASSERT_EQ(container->markupTokens.size(), 2);
  MarkupToken* marking = container->markupTokens[0];
  EXPECT_EQ(marking->parentContainer, container);
  EXPECT_EQ(marking->parentAnalysisToken, analysis);
  ASSERT_EQ(marking->notes.size(), 2);
  // These compare addresses, not contents. Two equal copies of the note would fail here, because
  // edits to one would no longer reach the other.
  EXPECT_EQ(marking->notes[0], marking->notes[1]);
  EXPECT_EQ(marking->notes[0], analysis->noteNodes[0]);
  EXPECT_EQ(marking->colorizedNotes, juce::Array<NoteNode*>({nullptr, analysis->noteNodes[1]}));
  // The mirrored selection keeps its null element, and the other marking of
  // the container comes back there as the very marking the container holds.
  ASSERT_EQ(marking->mirrorSelectionNodes.size(), 4);
  EXPECT_EQ(marking->mirrorSelectionNodes[0], loaded.getTop());
  EXPECT_EQ(marking->mirrorSelectionNodes[1], nullptr);
  EXPECT_EQ(marking->mirrorSelectionNodes[3], container->markupTokens[1]);
  // The original had 4. The loaded entry has -1 and still saves to identical bytes, so the number
  // is not part of the file.
  EXPECT_EQ(analysis->automaticAnalysis.getSonorityNumber(), -1);
  EXPECT_EQ(analysis->automaticAnalysis.getAnnotation(0).code, 513);
  EXPECT_EQ(analysis->overrideAnalysis.getKey(), 0x16);
  EXPECT_EQ(analysis->studentAnalysis.getText(), prim::String("I"));
}

// A graph whose file could not be loaded again is not saved: the save fails
// with a console line and the graph is left as it was.
TEST(ScoreFile, GraphsThatCouldNotBeLoadedAgainAreNotSaved)
{
  // Adds nothing to Token but is a type of its own. The registry goes by exact type, so the
  // registered base class does not help, and the kind 1003 in the message is the one taken over
  // from Token.
  struct Stray : Token
  {
  };
  struct Case
  {
    const char* name;
    std::function<void(Island*)> build;
    // Only a part of the console output is compared, which lets the last case leave out the
    // beginning of its message.
    const char* printed;
  };
  const Case cases[] = {
      {"node of an unregistered class", [](Island* top) { top->connect(new Stray, TokenLink, Forward); },
       "Error: a score node of kind 1003 is of a class score files do not know; not saved"},
      {"link from a node to itself",
       [](Island* top) {
         // The token is first linked from the top so that the walk over the score reaches it. The
         // second link, with the token at both ends, is the one that must be refused.
         auto* token = new Token;
         top->connect(token, TokenLink, Forward);
         token->connect(token, VoiceLink, Forward);
       },
       "Error: a score link of kind 2008 joins a node to itself; not saved"},
      {"marking of a note outside the score",
       [](Island* top) {
         auto* container = new MarkupTokenContainer;
         top->connect(container, TokenLink, Forward);
         auto* marking = new MarkupToken;
         // No link leads to this note; the marking's list is the only place that knows it. It
         // therefore gets no position in the node table that a reference could be written against.
         marking->notes.add(new NoteNode);
         container->markupTokens.add(marking);
       },
       "refers to a node outside the score; not saved"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    menc::Music music;
    auto* top = new Island;
    music.setTop(top);
    c.build(top);
    testing::internal::CaptureStdout();
    // An empty result is how Save reports failure, so no partial file comes out.
    EXPECT_EQ(Save(music), "");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
    // Marks set while saving must be cleared on the failure path as well, or a later save would
    // start from stale ids.
    EXPECT_TRUE(allAtRest(music));
    prim::Array<Node*> nodes;
    prim::Array<Link*> links;
    music.numberNodes(nodes, links);
    // The note outside the score is not freed with the graph, so it is deleted here while the
    // container can still be found. This is right only because the markings in these cases refer
    // to no note the score owns.
    for (Node* node : nodes)
      if (auto* container = dynamic_cast<MarkupTokenContainer*>(node))
        for (MarkupToken* marking : container->markupTokens)
          for (NoteNode* note : marking->notes)
            delete note;
  }
}

//------------------------------------------------------------------------------
// A small score written byte by byte, in either version: island (top), chord,
// note, analysis token and markup container, with the knobs the damaged
// files below turn.

struct SmallScore
{
  // Goes into the file header and also decides the layout: version 2 writes element counts and the
  // beamStyle field, version 1 writes neither.
  char version = '2';
  // The node table: wrapper entries (0 for an empty element), the class each
  // names and the entry of the object it refers to.
  std::vector<std::uint32_t> nodes = {2, 4, 7, 9, 16};
  // Runs parallel to nodes and objects. Node 1, for example, is described by entry 4, which names
  // ChordToken and refers to the object in entry 5.
  std::vector<const char*> classes = {"Island", "ChordToken", "NoteNode", "AnalysisToken", "MarkupTokenContainer"};
  std::vector<std::uint32_t> objects = {3, 5, 8, 10, 17};
  // A position in the node table, not an entry number. The links below use the same positions.
  prim::int64 top = 0;
  // Each row is kind, source and target. Rows 0 and 2 hang the chord and the analysis token from
  // the island, row 1 the note from the chord, and row 3 the container from the analysis token.
  std::vector<std::array<prim::int64, 3>> links = {
      {TokenLink, 0, 1}, {NoteLink, 1, 2}, {TokenLink, 0, 3}, {TokenLink, 3, 4}};
  // Per node: positions in the link table, in the node's own order.
  std::vector<std::vector<prim::int64>> linkIds = {{2, 0}, {0, 1}, {1}, {2, 3}, {3}};
  // References to nodes use the entry of the object itself. The note is therefore 8, not its
  // wrapper entry 7 or its table position 2.
  std::vector<std::uint32_t> noteNodes = {8};
  std::vector<std::uint32_t> markupTokens = {18};
  std::vector<std::uint32_t> markingNotes = {8, 8};
  std::uint32_t parentContainer = 17;

  // The count is passed apart from the elements because the two may differ. With count 0 and two
  // elements, version 2 writes a zero followed by both elements, and the loader is still expected
  // to return two.
  Bytes counted(const std::vector<Bytes>& elements, std::size_t count) const
  {
    Bytes b = version == '2' ? Varint(count) : Bytes();
    for (const Bytes& e : elements)
      b += Element(e);
    return b;
  }
  Bytes counted(const std::vector<Bytes>& elements) const { return counted(elements, elements.size()); }
  // Index 0 becomes an empty element, which is how a null reference is written.
  Bytes refs(const std::vector<std::uint32_t>& indices, bool withCount) const
  {
    std::vector<Bytes> elements;
    for (std::uint32_t i : indices)
      elements.push_back(i == 0 ? Bytes() : Ref(i));
    return counted(elements, withCount ? elements.size() : 0);
  }
  // A wrapper entry carries a class name and a reference to the object's own entry, both under
  // empty field names.
  static Bytes wrapper(const char* name, std::uint32_t object) { return Field("", name) + Field("", Ref(object)); }
  static Bytes f64(double d)
  {
    // memcpy copies the bit pattern without breaking the aliasing rules; the value then goes out
    // as eight little-endian bytes behind one leading byte.
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return Bytes(1, '\x09') + LE(bits, 8);
  }

  // Builds the entry list from the knobs and wraps it into a complete file. An entry's position in
  // the vector is the number by which others refer to it, so moving one means changing its
  // references too.
  Bytes file() const
  {
    // Entry 0 is the score itself. The highest number a test puts into the node table is 22, so a
    // larger one needs a longer vector.
    std::vector<Bytes> e(23);
    Bytes music = Field("scoreInfo", Ref(1));
    // Version 1 lacks this field, so a loaded score keeps its initial beam style of 1.
    if (version == '2')
      music += Field("beamStyle", I32(3));
    music += Field("Nodes", refs(nodes, true));
    // One label per table slot, n0 for the first. The island's label is checked against it after
    // loading.
    for (std::size_t i = 0; i < nodes.size(); i++)
      music += Field("CustomData", std::string("n") + std::to_string(i));
    music += Field("TopIndex", I64(top));
    music += Field("LinksSize", I64(prim::int64(links.size())));
    for (const auto& link : links)
      music += Field("LinkLabel", I32(std::int32_t(link[0]))) + Field("LinkIndex1", I64(link[1])) +
               Field("LinkIndex2", I64(link[2]));
    // The ids of all nodes are written in one run with no mark between nodes. The default gives 2
    // 0, 0 1, 1, 2 3, 3, which is eight ids for four links, as each link is named at both ends. A
    // missing id therefore leaves the last node short.
    for (const auto& ids : linkIds)
      for (prim::int64 id : ids)
        music += Field("LinkID", I64(id));
    // Despite the field name, these values end up in the score's voiceDirections, not in the list
    // of the same name in scoreInfo.
    music += Field("stemDirectionByVoiceIndex", counted({I32(0), I32(1), I32(-1)}));
    music += Field("orderedVoicesPerStaff", counted({counted({}), counted({I32(1)})}));
    e[0] = music;
    e[1] = Field("title", "Old score") + Field("key", I16(0x17)) + Field("tempo", I32(96)) +
           Field("parts", counted({"S", "B"}, 0));
    // Stops at the shortest of the three lists, so a damaged table may name an entry twice without
    // supplying a class for it. Slots holding 0 are skipped, as they would otherwise overwrite the
    // score in entry 0.
    for (std::size_t i = 0; i < nodes.size() && i < classes.size() && i < objects.size(); i++)
      if (nodes[i] != 0)
        e[nodes[i]] = wrapper(classes[i], objects[i]);
    // Properties are stored as alternating names and values, here Annotation with the value V.
    e[3] = Field("Properties", counted({"Annotation", "V"}, 0));
    e[5] = Field("Duration", Ref(6)) + Field("Measure", I32(4));
    // Numerator and denominator of the chord's duration, read back as 1/4.
    e[6] = Field("", I64(1)) + Field("", I64(4));
    e[8] = Field("Raw", I32(0x810000C0)) + Field("Locked", Bytes("\x01\x01", 2));
    e[10] = Field("NoteNodes", refs(noteNodes, true)) + Field("AutomaticAnalysis", Ref(11));
    // The middle annotation is empty. The count of 3 makes version 2 keep it, while version 1 has
    // no count and drops it.
    e[11] = Field("keyTonic", I16(4)) + Field("Annotations", counted({Ref(12), Bytes(), Ref(13)}, 3)) +
            Field("PointDistribution", Ref(14));
    // The length is given explicitly because the level ends in a zero byte, where a plain string
    // literal would be cut off. The type is little-endian: 1 plus 2 times 256 is 513.
    e[12] = Field("type", Bytes("\x03\x01\x02", 3)) + Field("level", Bytes("\x03\x04\x00", 3));
    // The type bytes CA 03 give 202 plus 3 times 256, which is 970.
    e[13] = Field("type", Bytes("\x03\xCA\x03", 3)) + Field("level", Bytes("\x03\x02\x00", 3));
    e[14] = Field("PointDistribution", Ref(15));
    // A count of two followed by two values. Only slots 0 and 1 are filled, and slot 2 must read
    // as zero afterwards.
    e[15] = Field("", I32(2)) + Field("", f64(10.0)) + Field("", f64(-1.0));
    e[17] = Field("markupTokens", refs(markupTokens, false)) + Field("parentAnalysisToken", Ref(10)) +
            Field("indexToDisplay", I32(0));
    e[18] = Field("mirrorSelectionNodes", refs({19, 0, 20}, false)) + Field("parentContainer", Ref(parentContainer)) +
            Field("notes", refs(markingNotes, false));
    // A second wrapper around the island's object in entry 3. Loading must lead it to the island
    // already in the node table, not create another.
    e[19] = wrapper("Island", 3);
    e[20] = wrapper("Chord", 5); // no such class: left out of the selection
    e[21] = Field("Raw", I32(0)); // a note node that is not in the node table
    return Qvm(Body(e, Root()), version);
  }
};

// A version-1 annotation list drops its empty element; a version-2 one is
// sized by its count and keeps it as an empty annotation.
void expectSmallScore(menc::Music& music, bool emptyAnnotationKept)
{
  Node* island = music.getTop();
  ASSERT_NE(island, nullptr);
  EXPECT_EQ(island->label, prim::String("n0"));
  EXPECT_EQ(dynamic_cast<Island*>(island)->getProperty("Annotation"), prim::String("V"));
  EXPECT_EQ(music.scoreInfo.title, "Old score");
  EXPECT_EQ(music.scoreInfo.key, 0x17);
  EXPECT_EQ(music.scoreInfo.parts, juce::StringArray({"S", "B"}));
  // Read from the field stemDirectionByVoiceIndex of the score entry.
  EXPECT_EQ(music.voiceDirections, juce::Array<int>({0, 1, -1}));
  ASSERT_EQ(music.orderedVoicesPerStaff.size(), 2);
  EXPECT_EQ(music.orderedVoicesPerStaff[1], juce::Array<int>({1}));
  // The island's links in their stored order: the analysis token first.
  ASSERT_EQ(island->getLinkCount(), 2);
  // The stored order for the island is link 2, then link 0. Connecting in plain table order would
  // put the chord first and fail here.
  EXPECT_NE(dynamic_cast<AnalysisToken*>(island->links[0]->target), nullptr);
  auto* chord = dynamic_cast<ChordToken*>(island->links[1]->target);
  ASSERT_NE(chord, nullptr);
  EXPECT_EQ(chord->duration, R(1, 4));
  EXPECT_EQ(chord->measure, 4);
  NoteNode* note = nullptr;
  ASSERT_TRUE(Node::findLinked(chord, note, NoteLink, Forward));
  EXPECT_EQ(note->raw.getWord(), 0x810000C0u);
  EXPECT_TRUE(note->locked);

  auto* analysis = dynamic_cast<AnalysisToken*>(island->links[0]->target);
  ASSERT_EQ(analysis->noteNodes.n(), 1);
  EXPECT_EQ(analysis->noteNodes[0], note);
  const menc::TheoryLineEntry& entry = analysis->automaticAnalysis;
  EXPECT_EQ(entry.getKeyTonic(), 4);
  // The file holds 513, an empty element and 970, so the count is 3 or 2 depending on whether the
  // empty one was kept.
  ASSERT_EQ(entry.getNumAnnotations(), emptyAnnotationKept ? 3 : 2);
  EXPECT_EQ(entry.getAnnotation(0).code, 513);
  if (emptyAnnotationKept)
  {
    EXPECT_TRUE(entry.getAnnotation(1).isEmpty());
  }
  // Addressed from the end because 970 is at index 2 when the empty annotation is kept and at
  // index 1 when it is dropped.
  EXPECT_EQ(entry.getAnnotation(entry.getNumAnnotations() - 1).code, 970);
  EXPECT_EQ(entry.getPoints().getPointsAndErrors(0), 10.0);
  EXPECT_EQ(entry.getPoints().getPointsAndErrors(1), -1.0);
  EXPECT_EQ(entry.getPoints().getPointsAndErrors(2), 0.0);

  MarkupTokenContainer* container = nullptr;
  ASSERT_TRUE(findMarkupTokenContainer(analysis, container, TokenLink, Forward));
  EXPECT_EQ(container->parentAnalysisToken, analysis);
  EXPECT_EQ(container->indexToDisplay, 0);
  // The list was written with a count of 0 or none at all, yet its one element must arrive.
  ASSERT_EQ(container->markupTokens.size(), 1);
  const MarkupToken* marking = container->markupTokens[0];
  EXPECT_EQ(marking->parentContainer, container);
  EXPECT_EQ(marking->notes, juce::Array<NoteNode*>({note, note}));
  // The element naming an unknown class is left out; the null one stays.
  EXPECT_EQ(marking->mirrorSelectionNodes, juce::Array<MusicNode*>({dynamic_cast<MusicNode*>(island), nullptr}));
}

TEST(ScoreFile, AVersionOneFileLoadsAndIsSavedAsVersionTwo)
{
  SmallScore small;
  small.version = '1';
  menc::Music music;
  std::string error;
  ASSERT_TRUE(Load(small.file(), music, &error)) << error;
  EXPECT_EQ(music.beamStyle, 1) << "the field is missing from old files";
  expectSmallScore(music, false);
  EXPECT_TRUE(allAtRest(music));

  // Saving writes version 2 whatever version was loaded.
  const Bytes again = Save(music);
  EXPECT_EQ(again.substr(0, 4), "Qvm2");
  menc::Music reloaded;
  ASSERT_TRUE(Load(again, reloaded, &error)) << error;
  // Still without the empty annotation: it was dropped by the first load, so the new file contains
  // only two.
  expectSmallScore(reloaded, false);
  EXPECT_EQ(linkOrders(reloaded), linkOrders(music));
}

TEST(ScoreFile, TheHandWrittenVersionTwoFileLoads)
{
  menc::Music music;
  std::string error;
  ASSERT_TRUE(Load(SmallScore().file(), music, &error)) << error;
  EXPECT_EQ(music.beamStyle, 3);
  expectSmallScore(music, true);
}

TEST(ScoreFile, DamagedGraphsFailWithNothingLeftBehind)
{
  struct Case
  {
    const char* name;
    std::function<void(SmallScore&)> damage;
    const char* error;
  };
  // Each row breaks one rule of the valid default score and names part of the expected error. The
  // link order rows differ in kind: 0 0 has the right length but repeats a link, 0 at the note is
  // a link of other nodes, and 9 lies past the four links of the table.
  const Case cases[] = {
      {"unregistered class in the node table", [](SmallScore& s) { s.classes[1] = "Chord"; }, "names no class"},
      {"class name in another case", [](SmallScore& s) { s.classes[0] = "island"; }, "names no class"},
      {"empty node table slot", [](SmallScore& s) { s.nodes[2] = 0; }, "empty slot"},
      {"node listed twice", [](SmallScore& s) { s.nodes.push_back(4); }, "owned twice"},
      {"self-link", [](SmallScore& s) { s.links[1] = {NoteLink, 1, 1}; }, "to itself"},
      {"link index past the table", [](SmallScore& s) { s.links[1][2] = 5; }, "outside the node table"},
      {"negative link index", [](SmallScore& s) { s.links[0][1] = -1; }, "outside the node table"},
      {"top index past the table", [](SmallScore& s) { s.top = 5; }, "top node index"},
      {"top index missing", [](SmallScore& s) { s.top = -1; }, "top node index"},
      {"link order repeats a link", [](SmallScore& s) { s.linkIds[0] = {0, 0}; }, "not a permutation"},
      {"link order names another node's link", [](SmallScore& s) { s.linkIds[2] = {0}; }, "not a permutation"},
      {"link order past the link table", [](SmallScore& s) { s.linkIds[0] = {2, 9}; }, "names link 9"},
      {"link order cut short", [](SmallScore& s) { s.linkIds[4].clear(); }, "link order is missing"},
      {"node not connected to the score",
       [](SmallScore& s) {
         // The link order is shortened together with the removed link. Otherwise the load would
         // fail over the order before showing that the container is cut off from the score.
         s.links.pop_back();
         s.linkIds[3] = {2};
         s.linkIds[4].clear();
       },
       "not connected"},
      {"duplicate markup token", [](SmallScore& s) { s.markupTokens = {18, 18}; }, "owned twice"},
      {"markup token also in the node table",
       [](SmallScore& s) {
         // Entry 22 becomes a wrapper for object 18, the marking that the container already holds,
         // so the same object would have two owners.
         s.nodes.push_back(22);
         s.classes.push_back("MarkupToken");
         s.objects.push_back(18);
         s.linkIds.push_back({});
       },
       "owned twice"},
      {"reference to a node of another class", [](SmallScore& s) { s.noteNodes = {5}; }, "another class"},
      {"reference to a record's entry", [](SmallScore& s) { s.markingNotes = {11}; }, "record"},
      {"container reference to an analysis token", [](SmallScore& s) { s.parentContainer = 10; }, "another class"},
      {"note outside the score", [](SmallScore& s) { s.markingNotes = {21}; }, "outside the score"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A fresh score for each row, so that damage from one case does not carry over into the next.
    SmallScore small;
    c.damage(small);
    menc::Music music;
    std::string error;
    EXPECT_FALSE(Load(small.file(), music, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // A failed load must leave the score without a top node, so that no part of the damaged graph
    // stays reachable from it.
    EXPECT_EQ(music.getTop(), nullptr);
  }
}
} // namespace
