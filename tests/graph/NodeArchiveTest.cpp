// Node classes and analysis records in archives: exact bytes of single keys,
// the class registry, and the records' own rules (working fields cleared on
// reading, stored annotation order kept).
#include "ArchiveTestUtil.h"
#include "graph/AnalysisToken.h"
#include "graph/MarkupToken.h"
#include "graph/NodeArchive.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using archive_test::Bytes;
using archive_test::Hex;

// Turns text such as "43 6C" into the two bytes 0x43 and 0x6C. Spaces may stand between bytes, but
// the digits must come in pairs, because p advances by two.
Bytes fromHex(const char* text)
{
  Bytes bytes;
  for (const char* p = text; *p != 0;)
  {
    if (*p == ' ')
    {
      ++p;
      continue;
    }
    // std::stoi gives 0 to 255 for two digits; the cast brings it to the char that Bytes holds, so
    // bytes above 7F compare equal to those in the archive.
    bytes.push_back(char(std::stoi(std::string(p, 2), nullptr, 16)));
    p += 2;
  }
  return bytes;
}

// A root object owning one node (a polymorphic pointer) and holding one record
// of each analysis kind by value, so single keys can be looked at in the body.
struct Holder
{
  // Owned by the holder and deleted with it. A node that is to outlive the holder must be taken
  // out first and null left in its place, as roundTrip does below.
  graph::Node* node = nullptr;
  menc::TheoryAnnotation annotation;
  PointDistribution points;
  prim::Rational<long> duration;

  ~Holder() { delete node; }
  // One function serves both saving and loading, so a field's name and place cannot differ between
  // the two directions.
  void serialize(Archive& archive)
  {
    archive.Field("node", Archive::Owning(node));
    archive.Field("annotation", annotation);
    archive.Field("points", points);
    archive.Field("duration", duration);
  }
};

// The saved archive is compressed; only after inflating it can the bytes of a key be searched for.
Bytes savedBody(Holder& holder) { return archive_test::Inflated(archive_test::Save(holder)); }

TEST(NodeArchive, KeysAreWrittenAsTheirExactBytes)
{
  struct Case
  {
    const char* name;
    // Sets just the value under test; the rest of the holder keeps its defaults.
    std::function<void(Holder&)> fill;
    const char* bytes;
  };
  const Case cases[] = {
      {"clef 3", [](Holder& h) { h.node = new graph::ClefToken; static_cast<graph::ClefToken*>(h.node)->clef = 3; },
       "43 6C 65 66 00 03 02 03 00"},
      {"meter 6", [](Holder& h) { h.node = new graph::MeterToken; static_cast<graph::MeterToken*>(h.node)->meter = 6; },
       "4D 65 74 65 72 00 03 02 06 00"},
      {"meter 0", [](Holder& h) { h.node = new graph::MeterToken; }, "4D 65 74 65 72 00 03 02 00 00"},
      {"barline token entry",
       [](Holder& h) {
         h.node = new graph::BarlineToken;
         static_cast<graph::BarlineToken*>(h.node)->barline = 1;
       },
       "19 50 72 6F 70 65 72 74 69 65 73 00 01 00 42 61 72 6C 69 6E 65 00 03 02 01 00"},
      {"property -1", [](Holder& h) { h.node = new graph::Property; static_cast<graph::Property*>(h.node)->value = -1; },
       "56 61 6C 75 65 00 09 06 FF FF FF FF FF FF FF FF"},
      {"analysis role 2",
       [](Holder& h) {
         h.node = new graph::AnalysisToken;
         static_cast<graph::AnalysisToken*>(h.node)->role = 2;
       },
       "52 6F 6C 65 00 09 06 02 00 00 00 00 00 00 00"},
      {"annotation type 513", [](Holder& h) { h.annotation.code = 513; }, "74 79 70 65 00 03 03 01 02"},
      {"annotation ignored", [](Holder& h) { h.annotation.ignored = true; }, "69 67 6E 6F 72 65 64 00 02 01 01"},
      // The array entry of a point distribution: the count 16, then element 0.
      {"points 10", [](Holder& h) { h.points.setPointsAndErrors(0, 10.0); },
       "00 05 04 10 00 00 00 00 09 09 00 00 00 00 00 00 24 40"},
      {"rational 1/4 entry", [](Holder& h) { h.duration = prim::Rational<long>(1, 4); },
       "16 00 09 06 01 00 00 00 00 00 00 00 00 09 06 04 00 00 00 00 00 00 00"},
      // Two children: the one key holding a value, then that value.
      {"properties skip empty values",
       [](Holder& h) {
         auto* island = new graph::Island;
         island->propertyRef("A") = "";
         island->propertyRef("B") = "x";
         h.node = island;
       },
       "50 72 6F 70 65 72 74 69 65 73 00 05 00 01 42 01 78"},
  };
  for (const Case& c : cases)
  {
    // Adds the case's name to any failure inside the loop, since the assertions themselves are the
    // same for all cases.
    SCOPED_TRACE(c.name);
    // A new holder for each case, so that no value from an earlier one gets into the body.
    Holder holder;
    c.fill(holder);
    const Bytes body = savedBody(holder);
    ASSERT_FALSE(body.empty());
    // The bytes may stand anywhere in the body, so the case does not depend on what is written
    // around them. On failure the whole body is printed as hex.
    EXPECT_NE(body.find(fromHex(c.bytes)), Bytes::npos) << Hex(body);
  }
}

TEST(NodeArchive, ClassesAreRegisteredByTheirOwnNameOnly)
{
  const auto& registry = graph::NodeRegistry();
  // The count is exact: registering another node class means changing this number too.
  ASSERT_EQ(registry.size(), 17u);
  EXPECT_STREQ(registry.FindByType(typeid(graph::MarkFloat))->name, "MarkFloat");
  EXPECT_STREQ(registry.FindByType(typeid(graph::MeterToken))->name, "MeterToken");
  // The lookup goes by exact type: MusicNode is a base of registered classes but is not registered
  // itself, so the answer is null.
  EXPECT_EQ(registry.FindByType(typeid(graph::MusicNode)), nullptr);
  EXPECT_EQ(registry.FindByName("float"), nullptr);
  // Names are stored without the namespace; the qualified form must not be found.
  EXPECT_EQ(registry.FindByName("graph::Island"), nullptr);
  EXPECT_EQ(Archive::TypeName<graph::MarkupTokenContainer>(), "MarkupTokenContainer");
}

// Every class comes back as itself with its stored members, including the
// values that differ from what construction gives.
TEST(NodeArchive, EachClassComesBackWithItsMembers)
{
  // Takes ownership of the node: out deletes it when the lambda returns, so callers must not use
  // their pointer afterwards. The node returned is a new one that the caller must delete, which is
  // why each block below puts it in a unique_ptr.
  auto roundTrip = [](graph::Node* node) -> graph::Node* {
    Holder out;
    out.node = node;
    Holder in;
    // EXPECT and not ASSERT, because a GoogleTest ASSERT returns without a value and cannot be
    // used in a lambda that returns a pointer. The null check below covers a failed load.
    EXPECT_TRUE(archive_test::Load(archive_test::Save(out), in));
    if (in.node == nullptr)
      return nullptr;
    // Compares the dynamic types, so a node that came back as some base class would fail here.
    // Both nodes are still alive at this point.
    EXPECT_EQ(typeid(*in.node), typeid(*node));
    // Leaves null in the holder, otherwise its destructor would delete the node being returned.
    return std::exchange(in.node, nullptr);
  };

  {
    auto* chord = new graph::ChordToken;
    // A negative value, to show that the sign of the numerator is kept.
    chord->duration = prim::Rational<long>(-3, 4);
    chord->beat = prim::Rational<long>(1, 2);
    // Too large for 32 bits, so a narrower field in the archive would lose it.
    chord->cachedVoiceID = 1ll << 40;
    // Both values have the top bit of 16 set; read back as signed numbers they would turn
    // negative.
    chord->beams.addArray({0x8011, 0x8113});
    chord->endTuplet = true;
    chord->tupletNum2a = 6;
    chord->propertyRef("Annotation") = "IV";
    std::unique_ptr<graph::Node> back(roundTrip(chord));
    auto* c = dynamic_cast<graph::ChordToken*>(back.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->duration, prim::Rational<long>(-3, 4));
    EXPECT_EQ(c->beat, prim::Rational<long>(1, 2));
    // This member was not set before saving; it must come back empty and not as some zero value.
    EXPECT_TRUE(c->instantDuration.IsEmpty());
    EXPECT_EQ(c->cachedVoiceID, 1ll << 40);
    EXPECT_EQ(c->beams, juce::Array<prim::uint16>({0x8011, 0x8113}));
    EXPECT_TRUE(c->endTuplet);
    EXPECT_EQ(c->tupletNum2a, 6);
    EXPECT_EQ(c->getProperty("Annotation"), prim::String("IV"));
  }
  {
    auto* note = new graph::NoteNode;
    // Gives 0x80001234. The top bit is set so that the word is seen to come back whole and
    // unsigned.
    note->raw.setWord(0x80000000u | 0x1234u);
    note->locked = true;
    note->restPosition = -4;
    std::unique_ptr<graph::Node> back(roundTrip(note));
    auto* n = dynamic_cast<graph::NoteNode*>(back.get());
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->raw.getWord(), 0x80001234u);
    EXPECT_TRUE(n->locked);
    EXPECT_EQ(n->restPosition, -4);
  }
  {
    auto* key = new graph::KeySignatureToken;
    // The two members get different values, so that storing one in place of the other would show.
    key->key = 0x25;
    key->keySignature = 3;
    std::unique_ptr<graph::Node> back(roundTrip(key));
    auto* k = dynamic_cast<graph::KeySignatureToken*>(back.get());
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->key, 0x25);
    EXPECT_EQ(k->keySignature, 3);
  }
  {
    auto* container = new graph::MarkupTokenContainer;
    auto* marking = new graph::MarkupToken;
    marking->parentContainer = container;
    marking->intervalString = "P5";
    marking->analysisType = 5;
    marking->annotation = menc::TheoryAnnotation(513, 4, "Parallel fifths", "Why", "P5", 1, 2, true);
    // The container owns the marking from here on; deleting the container deletes it.
    container->markupTokens.add(marking);
    container->validIndecies.add(0);
    std::unique_ptr<graph::Node> back(roundTrip(container));
    auto* c = dynamic_cast<graph::MarkupTokenContainer*>(back.get());
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->markupTokens.size(), 1);
    const graph::MarkupToken* m = c->markupTokens[0];
    // The back pointer must lead to the newly loaded container, not to the one that was saved and
    // is already deleted.
    EXPECT_EQ(m->parentContainer, c);
    EXPECT_EQ(m->intervalString, "P5");
    EXPECT_EQ(m->analysisType, 5);
    EXPECT_EQ(m->annotation.code, 513);
    EXPECT_EQ(m->annotation.data2, 2);
    EXPECT_TRUE(m->annotation.ignored);
    EXPECT_EQ(m->annotation.explanation, prim::String("Why"));
    EXPECT_EQ(c->validIndecies, juce::Array<prim::int32>({0}));
    // Not set above, so it has the value a new container starts with.
    EXPECT_EQ(c->indexToDisplay, -1);
  }
}

TEST(NodeArchive, AnEntryWithFindingsComesBackInItsStoredOrderWithoutWorkingValues)
{
  Holder out;
  auto* token = new graph::AnalysisToken;
  out.node = token;
  menc::TheoryLineEntry& entry = token->automaticAnalysis;
  // The entry arranges its annotations itself. Added as 970, 357, 513 with second arguments 2, 4,
  // 4, they stand as 513, 357, 970.
  entry.addAnnotation(menc::TheoryAnnotation(970, 2, "a", "", ""));
  entry.addAnnotation(menc::TheoryAnnotation(357, 4, "b", "", ""));
  entry.addAnnotation(menc::TheoryAnnotation(513, 4, "c", "", ""));
  ASSERT_EQ(entry.getNumAnnotations(), 3);
  EXPECT_EQ(entry.getAnnotation(0).code, 513);
  EXPECT_EQ(entry.getAnnotation(1).code, 357);
  EXPECT_EQ(entry.getAnnotation(2).code, 970);
  // The next four calls set the working values. Each gets something other than its default, so
  // that the reset on loading can be seen.
  entry.setSonorityNumber(7);
  entry.setKeyRegion1(2);
  entry.setKeyRegion2(3);
  // Any node that is not null will do here, as the test only checks that the pointer is null after
  // loading.
  entry.setIsland(token);
  // From here on the values are stored ones and must survive.
  entry.setKey(0x16);
  entry.setDuration(prim::Rational<long>(3, 8));
  entry.setText("V7");
  entry.getPoints().setPointsAndErrors(0, 10.0);
  // Index 15 is the last of the 16 elements; together with index 0 it shows that the array keeps
  // its length and order.
  entry.getPoints().setPointsAndErrors(15, -2.5);
  // The default is true, so only false proves that the flag was read from the archive.
  token->independentStudentAnalysis = false;

  Holder in;
  ASSERT_TRUE(archive_test::Load(archive_test::Save(out), in));
  auto* back = dynamic_cast<graph::AnalysisToken*>(in.node);
  ASSERT_NE(back, nullptr);
  const menc::TheoryLineEntry& loaded = back->automaticAnalysis;
  // 7 was set before saving, but the working value is back at -1.
  EXPECT_EQ(loaded.getSonorityNumber(), -1);
  EXPECT_EQ(loaded.getKeyRegion1(), -1);
  EXPECT_EQ(loaded.getKeyRegion2(), -1);
  EXPECT_EQ(loaded.getIsland(), nullptr);
  ASSERT_EQ(loaded.getNumAnnotations(), 3);
  // The same order as before saving, not the order in which the annotations were added.
  EXPECT_EQ(loaded.getAnnotation(0).code, 513);
  EXPECT_EQ(loaded.getAnnotation(1).code, 357);
  EXPECT_EQ(loaded.getAnnotation(2).code, 970);
  // The label "a" was given with code 970, so the parts of an annotation stay together when its
  // place changes.
  EXPECT_EQ(loaded.getAnnotation(2).label, prim::String("a"));
  EXPECT_EQ(loaded.getKey(), 0x16);
  EXPECT_EQ(loaded.getDuration(), prim::Rational<long>(3, 8));
  EXPECT_EQ(loaded.getText(), prim::String("V7"));
  EXPECT_EQ(loaded.getPoints().getPointsAndErrors(0), 10.0);
  EXPECT_EQ(loaded.getPoints().getPointsAndErrors(15), -2.5);
  // Only the automatic entry was filled; the override must not pick up any of its content.
  EXPECT_TRUE(back->overrideAnalysis.isEmpty());
  EXPECT_FALSE(back->isIndependentStudentAnalysis());
}
} // namespace
