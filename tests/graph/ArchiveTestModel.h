#pragma once
// A small object model that uses every kind of field the archive knows:
// tracked objects with shared and cyclic references, tracked and untracked
// records, polymorphic pointers through a registry (with a class that holds
// a polymorphic container of its own, for the re-entry guard), owning and
// non-owning containers of both families, string maps, texts, bytes and XML.
// Used by the round-trip and hostile-input tests and by the fuzz target.
#include "graph/Archive.h"

namespace archive_model
{
// A tracked object reached through typed references.
struct Leaf
{
  int value = 0;
  Leaf* other = nullptr; // not owned
  void serialize(Archive& a)
  {
    a.Field("value", value);
    a.Field("other", other);
  }
};

// An untracked record: a new entry every time it is written.
struct Point
{
  static constexpr bool ArchiveUntracked = true;
  int x = 0, y = 0;
  void serialize(Archive& a)
  {
    a.Field("x", x);
    a.Field("y", y);
  }
  bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

// A tracked record held by value, archived by a free function (as records
// of lower libraries are).
struct Info
{
  juce::String title;
  std::int16_t key = 0;
};
inline void serialize(Archive& a, Info& info)
{
  a.Field("title", info.title);
  a.Field("key", info.key);
}

struct Shape
{
  virtual ~Shape() = default;
  virtual void serialize(Archive& a) { a.Field("id", id); }
  int id = 0;
};
struct Circle : Shape
{
  double radius = 0;
  void serialize(Archive& a) override
  {
    Shape::serialize(a);
    a.Field("radius", radius);
  }
};
struct BigCircle : Circle
{
};
struct Square : Shape
{
  Point corner;
  void serialize(Archive& a) override
  {
    Shape::serialize(a);
    a.Field("corner", corner);
  }
};
// Holds other shapes through a polymorphic container, not owned.
struct Group : Shape
{
  juce::Array<Shape*> members;
  void serialize(Archive& a) override
  {
    Shape::serialize(a);
    a.Field("members", members);
  }
};
// Not registered: written as a null pointer.
struct Unregistered : Shape
{
};
} // namespace archive_model

template <>
struct ArchivePolymorphic<archive_model::Shape>
{
  static constexpr bool value = true;
  using Base = archive_model::Shape;
  static const ArchiveRegistry<Base>& Registry()
  {
    using namespace archive_model;
    static const ArchiveRegistry<Base> registry = [] {
      ArchiveRegistry<Base> r;
      r.Add<BigCircle>("BigCircle").Add<Circle>("Circle").Add<Square>("Square").Add<Group>("Group");
      return r;
    }();
    return registry;
  }
};

namespace archive_model
{
// The root of a whole model.
struct Model
{
  Info info;
  Point p1, p2;
  juce::OwnedArray<Leaf> leaves;
  Leaf* favourite = nullptr;
  juce::OwnedArray<Shape> shapes;
  juce::Array<Shape*> view;
  prim::Array<Shape*> table;
  prim::Array<int> numbers;
  juce::Array<juce::Array<int>> nested;
  juce::Array<Point> points;
  juce::StringArray names;
  prim::List<prim::String> words;
  prim::StringMap map;
  juce::MemoryBlock blob;
  std::unique_ptr<juce::XmlElement> xml;
  prim::String label;
  bool flag = false;
  std::uint8_t small = 0;
  std::int16_t s16 = 0;
  std::uint16_t u16 = 0;
  std::int64_t i64 = 0;
  std::uint32_t u32 = 0;
  float f = 0;
  double d = 0;

  void serialize(Archive& a)
  {
    a.Field("info", info);
    a.Field("infoAgain", info); // the same tracked record: one entry
    a.Field("p1", p1);
    a.Field("p2", a.IsWriting() ? p1 : p2); // the same untracked record: a second entry
    a.Field("leaves", leaves);
    a.Field("favourite", favourite);
    a.Field("shapes", shapes);
    a.Field("view", view);
    a.Field("table", table);
    a.Field("numbers", numbers);
    a.Field("nested", nested);
    a.Field("points", points);
    a.Field("names", names);
    a.Field("words", words);
    a.Field("map", map);
    a.Field("blob", blob);
    a.Field("xml", xml);
    a.Field("label", label);
    a.Field("flag", flag);
    a.Field("small", small);
    a.Field("s16", s16);
    a.Field("u16", u16);
    a.Field("i64", i64);
    a.Field("u32", u32);
    a.Field("f", f);
    a.Field("d", d);
  }
};

// A model with a bit of everything, shared and cyclic.
inline void Fill(Model& m)
{
  m.info.title = juce::String::fromUTF8("Sonate f\xC3\xBCr Klavier");
  m.info.key = -3;
  m.p1 = {3, 4};
  for (int i = 0; i < 3; ++i)
    m.leaves.add(new Leaf)->value = 10 * i;
  m.leaves[0]->other = m.leaves[1];
  m.leaves[1]->other = m.leaves[0]; // a cycle
  m.leaves[2]->other = m.leaves[2]; // a loop
  m.favourite = m.leaves[1];

  auto* circle = new Circle;
  circle->id = 1;
  circle->radius = 2.5;
  auto* big = new BigCircle;
  big->id = 2;
  big->radius = 9;
  auto* square = new Square;
  square->id = 3;
  square->corner = {7, 8};
  auto* outer = new Group;
  outer->id = 4;
  auto* inner = new Group;
  inner->id = 5;
  inner->members.add(circle);
  for (Shape* s : {static_cast<Shape*>(circle), static_cast<Shape*>(inner), static_cast<Shape*>(square),
                   static_cast<Shape*>(nullptr)})
    outer->members.add(s);
  for (Shape* s : {static_cast<Shape*>(outer), static_cast<Shape*>(circle), static_cast<Shape*>(big),
                   static_cast<Shape*>(square), static_cast<Shape*>(inner)})
    m.shapes.add(s);
  for (Shape* s : {static_cast<Shape*>(square), static_cast<Shape*>(square), static_cast<Shape*>(nullptr),
                   static_cast<Shape*>(big)})
    m.view.add(s);
  m.table.Add() = circle;
  m.table.Add() = nullptr;
  m.table.Add() = inner;

  for (int v : {5, -1, 1 << 20})
    m.numbers.Add() = v;
  m.nested.add({});
  m.nested.add({1, 2, 3});
  m.points.add({1, 2});
  m.points.add({-3, -4});
  m.names.addArray({"soprano", "", "bass"});
  m.words.append("one");
  m.words.append("two");
  m.map[prim::String("tempo")] = "allegro";
  m.map[prim::String("empty")] = "";
  m.map[prim::String("composer")] = "anon";
  const char bytes[] = {0, 1, 2, 3, char(0xFF)};
  m.blob.append(bytes, sizeof bytes);
  m.xml = juce::parseXML("<score title=\"a &amp; b\"><part id=\"1\"/></score>");
  m.label = "label";
  m.flag = true;
  m.small = 200;
  m.s16 = -300;
  m.u16 = 60000;
  m.i64 = -(std::int64_t(1) << 40);
  m.u32 = 4000000000u;
  m.f = 1.5f;
  m.d = -0.1;
}
} // namespace archive_model
