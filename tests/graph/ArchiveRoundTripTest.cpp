// Writing and reading back object trees: shared and cyclic tracked objects,
// records, polymorphic pointers with the re-entry guard, containers of both
// versions, string maps, texts, bytes and XML.
#include "ArchiveTestModel.h"
#include "ArchiveTestUtil.h"

#include <gtest/gtest.h>

using namespace archive_test;
using namespace archive_model;

// A record of a library below the archive's, which cannot see Archive: its
// routine is a free function written on the archive's side.
namespace lower
{
// Has no serialize member, so the archive has to find the free routine below, both for a single
// field and for array elements.
struct Record
{
  std::int16_t code = 0;
  juce::String text;
};
} // namespace lower

// One routine serves both directions: Field writes the member when saving and fills it when
// loading, so the names cannot drift apart.
void serialize(Archive& a, lower::Record& record)
{
  a.Field("code", record.code);
  a.Field("text", record.text);
}

namespace
{
// The entries of a saved file, split.
std::vector<Bytes> entriesOf(const Bytes& file)
{
  // Undoes the compression and splits the body with the library's own SplitBody, so tests can
  // compare stored entries byte for byte. A failed split is reported but does not stop the calling
  // test.
  const Bytes body = Inflated(file);
  graph::qvm::Body b;
  b.bytes.malloc(body.size() + 1);
  std::memcpy(b.bytes.get(), body.data(), body.size());
  b.size = body.size();
  std::string error;
  EXPECT_TRUE(graph::qvm::SplitBody(b, error));
  std::vector<Bytes> entries;
  // Copies each entry out, because the cursors point into b's buffer, which is gone when this
  // function returns.
  for (std::size_t i = 0; i < b.NumEntries(); ++i)
    entries.emplace_back(reinterpret_cast<const char*>(b.Entry(i).pos), b.Entry(i).Remaining());
  return entries;
}
} // namespace

TEST(ArchiveRoundTrip, AWholeModelComesBackAsItWas)
{
  Model m;
  Fill(m);
  const Bytes file = Save(m);
  ASSERT_FALSE(file.empty());
  Model r;
  std::string error;
  ASSERT_TRUE(Load(file, r, &error)) << error;

  EXPECT_EQ(r.info.title, m.info.title);
  EXPECT_EQ(r.info.key, -3);
  EXPECT_EQ(r.p1, (Point{3, 4}));
  EXPECT_EQ(r.p2, (Point{3, 4}));

  // Shared and cyclic tracked objects are one object each again.
  ASSERT_EQ(r.leaves.size(), 3);
  EXPECT_EQ(r.leaves[0]->value, 0);
  EXPECT_EQ(r.leaves[2]->value, 20);
  // Compares with addresses inside r: leaves 0 and 1 point at each other and leaf 2 at itself, so
  // the cycles lead to the loaded objects and not to those of m.
  EXPECT_EQ(r.leaves[0]->other, r.leaves[1]);
  EXPECT_EQ(r.leaves[1]->other, r.leaves[0]);
  EXPECT_EQ(r.leaves[2]->other, r.leaves[2]);
  EXPECT_EQ(r.favourite, r.leaves[1]);

  // Polymorphic pointers come back with their exact classes, shared.
  ASSERT_EQ(r.shapes.size(), 5);
  auto* outer = dynamic_cast<Group*>(r.shapes[0]);
  auto* circle = dynamic_cast<Circle*>(r.shapes[1]);
  auto* square = dynamic_cast<Square*>(r.shapes[3]);
  auto* inner = dynamic_cast<Group*>(r.shapes[4]);
  // Stops the test on a wrong class, since the checks below dereference these pointers.
  ASSERT_TRUE(outer && circle && square && inner);
  // A dynamic_cast to Circle would accept a BigCircle too, so typeid is needed to tell the two
  // apart.
  EXPECT_EQ(typeid(*r.shapes[1]), typeid(Circle));
  EXPECT_EQ(typeid(*r.shapes[2]), typeid(BigCircle));
  EXPECT_EQ(circle->radius, 2.5);
  EXPECT_EQ(static_cast<Circle*>(r.shapes[2])->radius, 9);
  EXPECT_EQ(square->corner, (Point{7, 8}));
  ASSERT_EQ(outer->members.size(), 4);
  // The members are the same objects that shapes owns: each pointer was saved through its own
  // wrapper, yet all of them lead back to one object.
  EXPECT_EQ(outer->members[0], circle);
  EXPECT_EQ(outer->members[1], inner);
  EXPECT_EQ(outer->members[2], square); // elements after the re-entered one are stored normally
  EXPECT_EQ(outer->members[3], nullptr);
  // The inner group was first reached inside the outer group, while a Group
  // was in progress: its own members were stored as empty elements.
  EXPECT_TRUE(inner->members.isEmpty());

  // Duplicates and null elements keep their places, so the indexes in a view mean the same after
  // loading.
  ASSERT_EQ(r.view.size(), 4);
  EXPECT_EQ(r.view[0], square);
  EXPECT_EQ(r.view[1], square);
  EXPECT_EQ(r.view[2], nullptr);
  EXPECT_EQ(r.view[3], r.shapes[2]);
  ASSERT_EQ(r.table.n(), 3);
  EXPECT_EQ(r.table[0], circle);
  EXPECT_EQ(r.table[1], nullptr);
  EXPECT_EQ(r.table[2], inner);

  // Values and containers.
  ASSERT_EQ(r.numbers.n(), 3);
  // 1 << 20 does not fit into 16 bits, so a number cut to a narrower width would show.
  EXPECT_EQ(r.numbers[2], 1 << 20);
  ASSERT_EQ(r.nested.size(), 2);
  EXPECT_TRUE(r.nested[0].isEmpty());
  EXPECT_EQ(r.nested[1], juce::Array<int>({1, 2, 3}));
  ASSERT_EQ(r.points.size(), 2);
  EXPECT_EQ(r.points[1], (Point{-3, -4}));
  EXPECT_EQ(r.names, m.names);
  ASSERT_EQ(r.words.size(), 2);
  EXPECT_EQ(r.words[1], "two");
  EXPECT_EQ(r.map.n(), 2);
  EXPECT_EQ(r.map[prim::String("tempo")], "allegro");
  EXPECT_EQ(r.map[prim::String("composer")], "anon");
  EXPECT_EQ(r.blob, m.blob);
  ASSERT_NE(r.xml, nullptr);
  // The argument false makes the order of attributes count as well.
  EXPECT_TRUE(r.xml->isEquivalentTo(m.xml.get(), false));
  // The ampersand has to be escaped in the stored XML and turned back when it is parsed.
  EXPECT_EQ(r.xml->getStringAttribute("title"), "a & b");
  EXPECT_EQ(r.label, "label");
  EXPECT_TRUE(r.flag);
  // This and the next four values lie outside the range of a narrower or differently signed type:
  // 200 is above 127, 60000 above 32767, -(2^40) needs more than 32 bits and 4000000000 is above
  // 2147483647.
  EXPECT_EQ(r.small, 200);
  EXPECT_EQ(r.s16, -300);
  EXPECT_EQ(r.u16, 60000);
  EXPECT_EQ(r.i64, -(std::int64_t(1) << 40));
  EXPECT_EQ(r.u32, 4000000000u);
  EXPECT_EQ(r.f, 1.5f);
  // -0.1 has no exact binary form, so plain equality holds only if all bits of the double are
  // kept.
  EXPECT_EQ(r.d, -0.1);

  // From here on the model is stable: saving what was read and reading it
  // again gives the same bytes.
  const Bytes again = Save(r);
  // The comparison starts from r and not from m, because the inner group lost its members on the
  // first trip and the first file therefore differs from the second.
  Model r2;
  ASSERT_TRUE(Load(again, r2));
  EXPECT_EQ(Save(r2), again);
}

TEST(ArchiveRoundTrip, RecordsOfLowerLibrariesUseAFreeRoutine)
{
  struct Owner
  {
    lower::Record record;
    juce::Array<lower::Record> records;
    void serialize(Archive& a)
    {
      a.Field("record", record);
      a.Field("records", records);
    }
  } o;
  // 513 is 0x0201: its two bytes differ and neither is zero, so a lost or swapped byte would
  // change the value.
  o.record = {513, "label"};
  // Elements of an array take the same free routine as the single field above.
  o.records.add({1, "a"});
  o.records.add({2, "b"});
  Owner back;
  ASSERT_TRUE(Load(Save(o), back));
  EXPECT_EQ(back.record.code, 513);
  EXPECT_EQ(back.record.text, "label");
  ASSERT_EQ(back.records.size(), 2);
  EXPECT_EQ(back.records[1].text, "b");
}

TEST(ArchiveRoundTrip, TrackedObjectsAreWrittenOnceAndRecordsAsOften)
{
  Model m;
  Fill(m);
  const Bytes file = Save(m);
  const std::vector<Bytes> entries = entriesOf(file);
  // Entry 0 is the root object itself; the others follow in the order in which saving reaches
  // them: info is 1, p1 is 2 and p2 is 3.
  const Bytes model = entries.at(0);
  // "info" and "infoAgain" refer to one entry; "p1" and "p2" to two.
  EXPECT_NE(model.find(Field("info", Ref(1)) + Field("infoAgain", Ref(1))), Bytes::npos);
  EXPECT_NE(model.find(Field("p1", Ref(2)) + Field("p2", Ref(3))), Bytes::npos);
  // Compares the whole entry, so an additional field or a different order would fail here too.
  EXPECT_EQ(entries.at(1), Field("title", "Sonate f\xC3\xBCr Klavier") + Field("key", I16(-3)));
  EXPECT_EQ(entries.at(2), Field("x", I32(3)) + Field("y", I32(4)));
  // Equal contents are not merged: p1 and p2 hold the same coordinates and still take two entries.
  EXPECT_EQ(entries.at(3), entries.at(2));
}

TEST(ArchiveRoundTrip, PolymorphicPointersWriteAWrapperPerPointer)
{
  struct Scene
  {
    juce::OwnedArray<Shape> shapes;
    juce::Array<Shape*> view;
    void serialize(Archive& a)
    {
      a.Field("shapes", shapes);
      a.Field("view", view);
    }
  } scene;
  auto* circle = scene.shapes.add(new Circle);
  // A class without a registered name cannot be restored. It is saved as an empty element, which
  // is the second element of "shapes" in the expected bytes.
  scene.shapes.add(new Unregistered);
  // The same pointer twice, to show that wrappers are not shared even when they would be
  // identical.
  scene.view.add(circle);
  scene.view.add(circle);
  const std::vector<Bytes> e = entriesOf(Save(scene));
  // Scene, then the circle's wrapper directly followed by the circle, then
  // one wrapper per pointer of "view", both naming the circle's entry.
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[0], Field("shapes", Varint(0) + Element(Ref(1)) + Element("")) +
                      Field("view", Varint(0) + Element(Ref(3)) + Element(Ref(4))));
  // A wrapper is two unnamed fields, the class name and then a reference to the object's entry.
  // Element references name the wrapper (1), and the wrapper names the circle (2).
  EXPECT_EQ(e[1], Field("", "Circle") + Field("", Ref(2)));
  EXPECT_EQ(e[2], Field("id", I32(0)) + Field("radius", Bytes(1, '\x09') + LE(0, 8)));
  // Replaces the last four bytes, the little-endian index of the reference, by 2 again: the new
  // wrapper has its own entry but leads to the circle already stored.
  EXPECT_EQ(e[3], e[1].substr(0, e[1].size() - 4) + LE(2, 4));
  EXPECT_EQ(e[4], e[3]);
}

TEST(ArchiveRoundTrip, VersionOneFilesHaveNoCountsAndAppend)
{
  // The same model fields as a version-1 file: containers without counts.
  struct Old
  {
    prim::Array<int> numbers;
    juce::Array<Shape*> view;
    juce::OwnedArray<Shape> shapes;
    prim::StringMap map;
    juce::StringArray names;
    void serialize(Archive& a)
    {
      a.Field("shapes", shapes);
      a.Field("numbers", numbers);
      a.Field("view", view);
      a.Field("map", map);
      a.Field("names", names);
    }
  } old;
  // Used for entries 1 and 3 below, so two wrappers lead to the one circle in entry 2.
  const Bytes circleWrapper = Field("", "Circle") + Field("", Ref(2));
  const Bytes unknownWrapper = Field("", "Chord") + Field("", Ref(2));
  // The two numbers have different stored widths: each element carries its own tag and is
  // converted by itself.
  const Bytes root = Field("shapes", Element(Ref(1))) + Field("numbers", Element(I32(4)) + Element(I16(-2))) +
                     Field("view", Element(Ref(3)) + Element("") + Element(Ref(4))) +
                     Field("map", Element("k") + Element("v")) + Field("names", Element("x") + Element("y"));
  // The entries are the root (0), a wrapper (1), the circle (2), a second wrapper (3) and the
  // unknown one (4). The last argument marks the file as version 1; read as version 2, the first
  // bytes of each container would be taken for a count.
  const Bytes file = Qvm(Body({root, circleWrapper, Field("radius", I32(3)), circleWrapper, unknownWrapper},
                              Root()),
                         '1');
  std::string error;
  ASSERT_TRUE(Load(file, old, &error)) << error;
  ASSERT_EQ(old.shapes.size(), 1);
  // The radius was stored as the integer 3 and is converted to the double member.
  EXPECT_EQ(static_cast<Circle*>(old.shapes[0])->radius, 3.0);
  ASSERT_EQ(old.numbers.n(), 2);
  EXPECT_EQ(old.numbers[0], 4);
  EXPECT_EQ(old.numbers[1], -2);
  // The unregistered "Chord" element is left out; the null one is kept.
  ASSERT_EQ(old.view.size(), 2);
  EXPECT_EQ(old.view[0], old.shapes[0]);
  EXPECT_EQ(old.view[1], nullptr);
  // A map is a flat list in which keys and values alternate.
  EXPECT_EQ(old.map[prim::String("k")], "v");
  EXPECT_EQ(old.names, juce::StringArray({"x", "y"}));
}

TEST(ArchiveRoundTrip, CountedArraysArePresizedAndUncountedOnesAppend)
{
  struct Arrays
  {
    prim::Array<int> counted;
    juce::Array<Shape*> uncounted;
    void serialize(Archive& a)
    {
      a.Field("counted", counted);
      a.Field("uncounted", uncounted);
    }
  } arrays;
  // Count 3 with two elements leaves the third slot at zero; an uncounted
  // container ignores its count; elements beyond a count are appended.
  Bytes root = Field("counted", Varint(3) + Element(I32(7)) + Element(I32(8))) +
               Field("uncounted", Varint(5) + Element(""));
  ASSERT_TRUE(Load(Qvm(Body({root}, Root())), arrays));
  ASSERT_EQ(arrays.counted.n(), 3);
  EXPECT_EQ(arrays.counted[1], 8);
  EXPECT_EQ(arrays.counted[2], 0);
  // Its count says 5, but the single empty element gives a single null pointer; presizing would
  // have left four more.
  EXPECT_EQ(arrays.uncounted.size(), 1);

  // Loads into the same object again. The count 1 makes one slot for 7 and 8 is appended, so the
  // size is 2: the three earlier elements are replaced and not added to.
  root = Field("counted", Varint(1) + Element(I32(7)) + Element(I32(8)));
  ASSERT_TRUE(Load(Qvm(Body({root}, Root())), arrays));
  ASSERT_EQ(arrays.counted.n(), 2);
  EXPECT_EQ(arrays.counted[1], 8);
}

TEST(ArchiveRoundTrip, NumbersConvertBetweenWidthsAndKinds)
{
  struct Numbers
  {
    int i = 0;
    std::int64_t l = 0;
    std::int16_t s = 0;
    bool b = false;
    double d = 0;
    std::uint16_t u = 0;
    void serialize(Archive& a)
    {
      a.Field("i", i);
      a.Field("l", l);
      a.Field("s", s);
      a.Field("b", b);
      a.Field("d", d);
      a.Field("u", u);
    }
  };
  // Each row lists the expected value of every member; those without a field in the row stay at
  // their initial zero. Signs have to survive widening: a 32-bit -1 becomes a 64-bit -1, while the
  // byte 250 under tag 1 stays 250 and does not become -6.
  const struct
  {
    Bytes field;
    int i;
    std::int64_t l;
    std::int16_t s;
    bool b;
    double d;
    std::uint16_t u;
  } cases[] = {
      {Field("i", I16(-5)) + Field("l", I32(-1)) + Field("s", I32(1234)), -5, -1, 1234, false, 0, 0},
      {Field("i", Bytes(1, '\x09') + LE(0xC00C000000000000ull, 8)), -3, 0, 0, false, 0, 0}, // -3.5 truncates
      {Field("i", Bytes(1, '\x09') + LE(0x7FF8000000000000ull, 8)), 0, 0, 0, false, 0, 0},  // NaN gives 0
      {Field("b", I32(2)) + Field("d", I64(-7)), 0, 0, 0, true, -7, 0},
      {Field("u", Bytes(1, '\x01') + LE(250, 1)) + Field("l", Bytes(1, '\x07') + LE(~0ull, 8)), 0, -1, 0, false, 0,
       250},
      {Field("i", Bytes("\x0A", 1)) + Field("s", Bytes("\xFF\x01\x02", 3)), 0, 0, 0, false, 0, 0}, // unknown tags: 0
  };
  for (const auto& c : cases)
  {
    Numbers n;
    // Starts at 99 so that a field read as 0 (NaN or an unknown tag) can be told from a field that
    // was not read at all.
    n.i = 99;
    n.s = 99;
    ASSERT_TRUE(Load(Qvm(Body({c.field}, Root())), n)) << Hex(c.field);
    // Looks for the field name with its closing zero byte; the length 2 is passed because a C
    // string would end before that byte. Rows without the field are skipped, since i then still
    // holds 99 and not the 0 in the table.
    if (c.field.find("i\0", 0, 2) != Bytes::npos)
    {
      EXPECT_EQ(n.i, c.i) << Hex(c.field);
    }
    // The same guard for s, which also starts at 99.
    if (c.field.find("s\0", 0, 2) != Bytes::npos)
    {
      EXPECT_EQ(n.s, c.s) << Hex(c.field);
    }
    EXPECT_EQ(n.l, c.l) << Hex(c.field);
    EXPECT_EQ(n.b, c.b) << Hex(c.field);
    EXPECT_EQ(n.d, c.d) << Hex(c.field);
    EXPECT_EQ(n.u, c.u) << Hex(c.field);
  }
}

TEST(ArchiveRoundTrip, AbsentFieldsKeepTheirValueOrTakeTheDefault)
{
  struct Fields
  {
    // Both members start at 41, so the different results come from the default 7 passed for the
    // second one alone.
    int kept = 41;
    int defaulted = 41;
    juce::Array<int> list{1, 2};
    void serialize(Archive& a)
    {
      a.Field("kept", kept);
      a.Field("defaulted", defaulted, 7);
      a.Field("list", list);
      a.LegacyField("old", kept);
    }
  } f;
  // The file holds one field that the routine never asks for: it is passed over without failing
  // the load.
  ASSERT_TRUE(Load(Qvm(Body({Field("unknown", I32(3))}, Root())), f));
  EXPECT_EQ(f.kept, 41);
  EXPECT_EQ(f.defaulted, 7);
  EXPECT_EQ(f.list, juce::Array<int>({1, 2}));

  // A legacy field is read, never written; a write-only field the reverse.
  ASSERT_TRUE(Load(Qvm(Body({Field("old", I32(3))}, Root())), f));
  // The value comes from "old": the file has no field "kept", so the first call leaves the member
  // alone and the legacy call then fills it.
  EXPECT_EQ(f.kept, 3);
  EXPECT_EQ(Inflated(Save(f)).find("old"), Bytes::npos);
}

TEST(ArchiveRoundTrip, SameNamedFieldsAreTakenInFileOrder)
{
  struct Repeated
  {
    int first = 0, second = 0, third = -1;
    void serialize(Archive& a)
    {
      a.Field("", first);
      a.Field("", second);
      // Each read takes the next field of that name, and Field returns false once none is left; 99
      // records that result. The check for reading comes first because a save would otherwise
      // write a third field.
      if (a.IsReading() && !a.Field("", third))
        third = 99;
    }
  } r;
  r.first = 1;
  r.second = 2;
  Repeated back;
  ASSERT_TRUE(Load(Save(r), back));
  EXPECT_EQ(back.first, 1);
  EXPECT_EQ(back.second, 2);
  EXPECT_EQ(back.third, 99);
}

TEST(ArchiveRoundTrip, TypedReferencesAcceptSubclassesOfTheirClass)
{
  // A reference to Circle whose entry already holds a BigCircle: the object
  // is a Circle, so it is shared.
  struct Holder
  {
    juce::OwnedArray<Shape> shapes;
    Circle* circle = nullptr;
    void serialize(Archive& a)
    {
      a.Field("shapes", shapes);
      // Has to come after shapes: that field creates the object from entry 2 through its wrapper,
      // and this one refers to the same entry directly and finds it there.
      a.Field("circle", circle);
    }
  } h;
  const Bytes root = Field("shapes", Varint(0) + Element(Ref(1))) + Field("circle", Ref(2));
  ASSERT_TRUE(Load(Qvm(Body({root, Field("", "BigCircle") + Field("", Ref(2)), ""}, Root())), h));
  ASSERT_EQ(h.shapes.size(), 1);
  EXPECT_EQ(h.circle, h.shapes[0]);
}

TEST(ArchiveRoundTrip, ArrayViewsKeepWithinTheirCapacity)
{
  struct Distribution
  {
    double numbers[4] = {1, 2, 3, 4};
    void serialize(Archive& a)
    {
      // On loading this is the capacity that bounds how much the view may fill, so it has to match
      // the length of numbers.
      int count = 4;
      Archive::ArrayView<double> view(numbers, &count);
      a.Field("view", view);
    }
  } d;
  // The view is stored as an entry of its own with unnamed fields, first the count 4 and then the
  // numbers; the bits checked here are those of 1.0, the first of them.
  const Bytes entries = Inflated(Save(d));
  EXPECT_NE(entries.find(Field("", I32(4)) + Field("", Bytes(1, '\x09') + LE(0x3FF0000000000000ull, 8))),
            Bytes::npos);

  // A count of 6 for a view of 4 fills the 4 and ignores the rest; a count
  // of 2 fills 2 and leaves the others.
  const auto number = [](double v) {
    std::uint64_t bits;
    // Copies the bits of the double unchanged, as the stored form is those eight bytes in
    // little-endian order.
    std::memcpy(&bits, &v, 8);
    return Field("", Bytes(1, '\x09') + LE(bits, 8));
  };
  Bytes six = Field("", I32(6));
  for (int i = 0; i < 6; ++i)
    six += number(10 + i);
  Distribution back;
  ASSERT_TRUE(Load(Qvm(Body({Field("view", Ref(1)), six}, Root())), back));
  // The stored numbers are 10 to 15. The first four land in slots 0 to 3, so the last slot holds
  // 13, while 14 and 15 are dropped.
  EXPECT_EQ(back.numbers[3], 13);
  // Loads over the previous result: 7 and 8 replace 10 and 11, and slot 2 keeps the 12 from
  // before.
  ASSERT_TRUE(Load(Qvm(Body({Field("view", Ref(1)), Field("", I32(2)) + number(7) + number(8)}, Root())), back));
  EXPECT_EQ(back.numbers[1], 8);
  EXPECT_EQ(back.numbers[2], 12);
}

TEST(ArchiveRoundTrip, TheConstructionContextReachesFactories)
{
  struct Owner;
  struct Item
  {
    // There is no default constructor, so loading has to build an Item from the construction data.
    // Keeping both pointers lets the test see what was passed.
    explicit Item(const ArchiveConstruction& c) : context(c.context), owner(c.owner) {}
    void* context;
    void* owner;
    void serialize(Archive&) {}
  };
  struct Owner
  {
    juce::OwnedArray<Item> items;
    void serialize(Archive& a)
    {
      // Has to run before the items are read, since each Item takes the owner while it is being
      // constructed.
      if (a.IsReading())
        a.SetOwner(this);
      a.Field("items", items);
    }
  };
  Owner o;
  o.items.add(new Item(ArchiveConstruction{}));
  const Bytes file = Save(o);
  int context = 0;
  // The argument false makes the stream use the bytes in place, so file has to stay alive while
  // the archive reads.
  juce::MemoryInputStream in(file.data(), file.size(), false);
  Owner back;
  {
    // The context is handed through as a plain address; the checks below compare that address and
    // not the int's value.
    Archive archive(in, &context);
    ASSERT_TRUE(archive.Load(back));
    EXPECT_EQ(archive.GetOwner(), nullptr); // restored when the routine returned
  }
  ASSERT_EQ(back.items.size(), 1);
  EXPECT_EQ(back.items[0]->context, &context);
  EXPECT_EQ(back.items[0]->owner, &back);
}

TEST(ArchiveRoundTrip, ClaimTakesObjectsReadThroughPlainPointers)
{
  struct Graph
  {
    juce::Array<Leaf*> nodes; // owned, but held in a plain array
    // The array does not delete its elements, so the graph does. This matches the claim made while
    // loading.
    ~Graph() { for (auto* n : nodes) delete n; }
    void serialize(Archive& a)
    {
      a.Field("nodes", nodes);
      // A plain pointer array does not count as an owner, and a load that ends with an object
      // nothing owns fails. Claiming each node hands it to the graph, whose destructor deletes it.
      if (a.IsReading())
        for (auto* n : nodes)
          a.Claim(n);
    }
  } g;
  g.nodes.add(new Leaf);
  g.nodes.add(new Leaf);
  // A link between the nodes, to show that claimed objects can still be shared by reference.
  g.nodes[1]->other = g.nodes[0];
  Graph back;
  ASSERT_TRUE(Load(Save(g), back));
  ASSERT_EQ(back.nodes.size(), 2);
  EXPECT_EQ(back.nodes[1]->other, back.nodes[0]);
}

TEST(ArchiveRoundTrip, SinglePointersCanOwnWhatTheyRead)
{
  struct Holder
  {
    Shape* shape = nullptr; // polymorphic, owned
    Leaf* leaf = nullptr;   // typed, owned
    Leaf* alias = nullptr;  // typed, not owned
    // Deletes what the two owning fields read and leaves out alias, which names the same Leaf as
    // leaf and would free it twice.
    ~Holder()
    {
      delete shape;
      delete leaf;
    }
    void serialize(Archive& a)
    {
      // The wrapper makes the pointer itself the owner of the loaded object, so neither an
      // OwnedArray nor a later claim is needed.
      a.Field("shape", Archive::Owning(shape));
      a.Field("leaf", Archive::Owning(leaf));
      // Stays a plain reference, because a load in which one object is owned twice fails.
      a.Field("alias", alias);
    }
  } h;
  auto* square = new Square;
  square->corner = {1, 2};
  h.shape = square;
  h.leaf = new Leaf;
  h.leaf->value = 7;
  h.alias = h.leaf;
  Holder back;
  ASSERT_TRUE(Load(Save(h), back));
  // The member is a Shape pointer, so this shows that the stored class name led to a Square; the
  // cast below depends on it.
  ASSERT_NE(dynamic_cast<Square*>(back.shape), nullptr);
  EXPECT_EQ(static_cast<Square*>(back.shape)->corner, (Point{1, 2}));
  ASSERT_NE(back.leaf, nullptr);
  EXPECT_EQ(back.leaf->value, 7);
  // Same address and not just the same value: the Leaf was stored once and both pointers share it
  // after loading.
  EXPECT_EQ(back.alias, back.leaf);
}
