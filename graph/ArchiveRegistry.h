#pragma once
// A class registry: the classes whose objects polymorphic pointers of one
// base class may point to, each with its registered name (the class name
// without namespace). Writing names the object's exact dynamic class (never a
// base it also is); reading creates an object of the class named, exactly,
// case-sensitively. Each subsystem keeps its own registry (graph nodes,
// flow objects, resources) and declares it for its pointer types through
// ArchivePolymorphic (see Archive.h).
#include "graph/Archive.h"

#include <cstring>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

template <class Base>
class ArchiveRegistry
{
public:
  struct Entry
  {
    const char* name;
    const std::type_info* type;
    void (*write)(Archive&, ArchiveNode, Base*);
    bool (*read)(Archive&, const ArchiveReadNode&, Base*&, const Entry&);
    // The factory of an installed class (none for classes added with Add).
    Base* (*make)(const ArchiveConstruction&);
  };

  // Registers C under name (static storage, e.g. a string literal).
  template <class C>
  ArchiveRegistry& Add(const char* name)
  {
    static_assert(std::is_base_of_v<Base, C>, "a registered class derives from the registry's base");
    static_assert(std::is_polymorphic_v<Base>, "the registry's base has run-time type information");
    entries.push_back(Entry{name, &typeid(C), &writeObject<C>, &readObject<C>, nullptr});
    ArchiveClassName<C>::name = name;
    return *this;
  }

  // A name without a class yet: no object is written under it, and an
  // element naming it reads as nothing.
  ArchiveRegistry& Reserve(const char* name)
  {
    entries.push_back(Entry{name, nullptr, nullptr, nullptr, nullptr});
    return *this;
  }

  // Gives a reserved name (or a new one, appended) its class and factory.
  // The factory may return none, which drops the element being read.
  template <class C>
  ArchiveRegistry& Install(const char* name, Base* (*make)(const ArchiveConstruction&))
  {
    static_assert(std::is_base_of_v<Base, C>, "a registered class derives from the registry's base");
    Entry entry{name, &typeid(C), &writeBase, &readMade, make};
    bool found = false;
    for (auto& e : entries)
      if (std::string_view(e.name) == name)
        e = entry, found = true;
    if (!found)
      entries.push_back(entry);
    ArchiveClassName<C>::name = name;
    return *this;
  }

  const Entry* FindByType(const std::type_info& type) const
  {
    // A class's type information is normally one object, so comparing
    // addresses finds it without comparing names; the full comparison
    // remains for type information duplicated across shared libraries.
    for (const auto& e : entries)
      if (e.type == &type)
        return &e;
    for (const auto& e : entries)
      if (e.type != nullptr && *e.type == type)
        return &e;
    return nullptr;
  }

  const Entry* FindByName(std::string_view name) const
  {
    for (const auto& e : entries)
      if (name == e.name)
        return &e;
    return nullptr;
  }

  std::size_t size() const { return entries.size(); }

private:
  template <class C>
  static void writeObject(Archive& archive, ArchiveNode node, Base* object)
  {
    archive.WriteReferenceNode<C>(node, dynamic_cast<C*>(object));
  }

  static void writeBase(Archive& archive, ArchiveNode node, Base* object)
  {
    archive.WriteReferenceNode<Base>(node, object);
  }

  static bool readMade(Archive& archive, const ArchiveReadNode& node, Base*& object, const Entry& entry)
  {
    return archive.ReadReferenceNode<Base>(node, object, false, entry.make, entry.type);
  }

  template <class C>
  static bool readObject(Archive& archive, const ArchiveReadNode& node, Base*& object, const Entry&)
  {
    C* created = nullptr;
    if (!archive.ReadReferenceNode<C>(node, created, false))
      return false;
    object = created;
    return true;
  }

  std::vector<Entry> entries;
};
