// Music nodes: ownership by exact kind, texts, key codes, ties.
#include "GraphFixtures.h"
#include "graph/MarkupToken.h"

#include <gtest/gtest.h>

using namespace graph;
using namespace fixtures;

// One Island answers for all the pairs: ownsNodeOfKind takes the owner's kind as an argument, so
// the object it is called on does not limit which owners can be asked about.
TEST(MusicNodes, OwnershipGoesByExactKind)
{
  Island island;
  struct Case
  {
    int owner, owned;
    bool owns;
  } cases[] = {
      {1000, 1003, true},  {1000, 1009, true},  {1000, 1005, false}, {1000, 1001, false},
      {1003, 1001, true},  {1003, 1009, true},  {1003, 1012, true},  {1003, 1013, false},
      {1005, 1001, false}, {1001, 1009, true},  {1001, 1012, true},  {1001, 1011, false},
      {1012, 1009, true},  {1009, 1009, true},  {1009, 1010, false}, {1011, 1009, false},
      {1014, 1015, false}, {1015, 1003, false},
  };
  // EXPECT lets the loop go on after a mismatch, and the message names the pair that failed, for
  // example "1000 owns 1005".
  for (const Case& c : cases)
    EXPECT_EQ(island.ownsNodeOfKind(c.owner, c.owned), c.owns) << c.owner << " owns " << c.owned;
}

TEST(MusicNodes, Defaults)
{
  Token token;
  EXPECT_EQ(token.getType(), 1003);
  EXPECT_EQ(token.offset, 0.0f);
  EXPECT_EQ(token.id, -1);
  EXPECT_FALSE(token.hasTypesettingInfo());
  EXPECT_EQ(token.color.alpha, 1.0f);
  EXPECT_EQ(token.color.red, 0.0f);
  NoteNode note;
  EXPECT_FALSE(note.raw.isValid());
  EXPECT_EQ(MarkupToken().getType(), 1015);
  EXPECT_EQ(MarkupTokenContainer().indexToDisplay, -1);
  AnalysisToken analysis;
  // A fresh token counts as independent until told otherwise, so the archive test has to store
  // false to see the flag survive.
  EXPECT_TRUE(analysis.isIndependentStudentAnalysis());
  EXPECT_TRUE(analysis.automaticAnalysis.isEmpty());
  EXPECT_EQ(analysis.getSonorityNumber(), -1);
}

TEST(MusicNodes, DescriptionsDropTokenAndNode)
{
  ChordToken chord;
  KeySignatureToken key;
  NoteNode note;
  AnalysisToken analysis;
  MarkupTokenContainer container;
  Island island;
  island.label = "left Node";
  EXPECT_EQ(chord.toString(), "Chord:");
  EXPECT_EQ(key.toString(), "Key:");
  EXPECT_EQ(note.toString(), "Note:");
  EXPECT_EQ(analysis.toString(), "Analysis:");
  EXPECT_EQ(container.toString(), "unknown node:");
  EXPECT_EQ(island.toString(), "Island:left ") << "the label loses the word too";

  // The counted pointer takes over info, so the test never deletes it.
  auto* info = new MusicNode::TypesettingInfo;
  info->index1 = 2;
  info->index2 = 5;
  island.typesettingInfo = prim::CountedPointer<MusicNode::TypesettingInfo>(info);
  // Typesetting info replaces the label in the text: "left " is gone and the two indices stand in
  // its place.
  EXPECT_EQ(island.toString(), "Island:2,5");
}

TEST(MusicNodes, ShortTexts)
{
  // The raw note was never initialised, so there is no accidental or rest to name and the text
  // stops after the colon.
  NoteNode empty;
  EXPECT_EQ(empty.toShortString(), "0:");
  EXPECT_EQ(empty.getValueField(), 2);

  NoteNode sharp;
  // init() comes first, because a new note's raw value is not valid.
  sharp.raw.init();
  sharp.raw.setVoiceField(-3);
  sharp.raw.setField(menc::Sharp);
  EXPECT_EQ(sharp.getSignedField(), -3);
  EXPECT_EQ(sharp.toShortString(), "-3:Sharp");

  NoteNode rest;
  rest.raw.init();
  // The flag is what turns the text into "Rest"; the 4 in the voice field is still printed before
  // it.
  rest.raw.setFlag();
  rest.raw.setVoiceField(4);
  EXPECT_EQ(rest.toShortString(), "4:Rest");
  EXPECT_EQ(rest.getValueField(), 2);

  ChordToken chord;
  chord.duration = prim::Rational<long>(3, 8);
  chord.beat = prim::Rational<long>(0, 1);
  auto* note = new NoteNode;
  // The expected -3 counts staff steps from the middle line of the treble clef, B4: A, G, F are
  // three steps down.
  note->raw = menc::Note(1, menc::Note(menc::LetterF, menc::Sharp, 4)); // F#4 in the treble clef
  chord.connect(note, NoteLink, Forward);
  EXPECT_EQ(chord.toShortString(), "3/8 @ 0/1 -3:Sharp");
  EXPECT_EQ(chord.countNotes(), 1);
  // A chord (kind 1005) owns nothing, so its destructor would leave the note alive; the test
  // unlinks and deletes it by hand.
  chord.disconnect(note);
  delete note;

  EXPECT_EQ(Token().toShortString(), "(Token)");
  EXPECT_EQ(TieSpan().toShortString(), "Tie");
  EXPECT_EQ(Property().toShortString(), "Value");
  EXPECT_EQ(Island().toShortString(), "Island");
  ClefToken clef;
  clef.clef = 2;
  EXPECT_EQ(clef.toShortString(), "bass-clef");
  BarlineToken barline;
  barline.barline = 1;
  EXPECT_EQ(barline.toShortString(), "standard-barline");
  MeterToken meter;
  meter.meter = 6;
  EXPECT_EQ(meter.toShortString(), "two-four");
}

TEST(MusicNodes, KeyCodeOfAKeySignature)
{
  KeySignatureToken token;
  token.keySignature = 3;
  // With no key set, the code comes from the signature and the argument together: 3 and 1 give 19.
  EXPECT_EQ(token.getKeyCode(1), 19);
  token.key = 0x25;
  EXPECT_EQ(token.getKeyCode(1), 0x25);
  // A key that is set wins over the signature, and the argument no longer matters: 1 and 6 give
  // the same code.
  EXPECT_EQ(token.getKeyCode(6), 0x25);
}

TEST(MusicNodes, DerivedTupletNumber)
{
  // 2, 3, 4 and 8 derive no number and give 0, while 5, 6 and 12 come back unchanged.
  for (auto [number, derived] : {std::pair{3, 0}, {4, 0}, {8, 0}, {2, 0}, {6, 6}, {12, 12}, {5, 5}})
    EXPECT_EQ(ChordToken::derivedTupletNumber(number), derived) << number;
}

TEST(MusicNodes, PropertyHangsFromItsOwner)
{
  Island island;
  // The constructor itself links the property to its owner; no connect call is needed, and
  // deleting the property takes the link off the island again.
  auto* property = new Property(&island, 42);
  EXPECT_EQ(property->value, 42);
  EXPECT_EQ(island.next(PropertyLink, Forward), property);
  delete property;
  EXPECT_EQ(island.getLinkCount(), 0);
}

TEST(MusicNodes, TiedNotesNeedTwoChordsJoinedByContinuity)
{
  MusicGraph g;
  auto rows = makeGrid(g, 1, 2);
  ChordToken* a = addChord(rows[0][0], prim::Rational<long>(1, 4));
  ChordToken* b = addChord(rows[0][1], prim::Rational<long>(1, 4));
  NoteNode* first = nullptr;
  NoteNode* second = nullptr;

  auto* lonely = new TieSpan;
  firstNote(a)->connect(lonely, FloatLink, Forward);
  // A tie with one note fails and leaves both results null, so a caller never sees half a pair.
  EXPECT_FALSE(lonely->getTiedNotes(first, second));
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);

  firstNote(b)->connect(lonely, FloatLink, Forward);
  EXPECT_FALSE(lonely->getTiedNotes(first, second)) << "no ContinuityLink between the chords";
  EXPECT_EQ(first, nullptr);

  // The tie met a's note first, yet b's note must come out as first: the order follows the
  // ContinuityLink between the chords, not the order in which the notes were attached.
  b->connect(a, ContinuityLink, Forward); // b comes first
  ASSERT_TRUE(lonely->getTiedNotes(first, second));
  EXPECT_EQ(first, firstNote(b));
  EXPECT_EQ(second, firstNote(a));
}
