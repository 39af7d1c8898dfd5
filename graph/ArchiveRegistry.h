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
    bool (*read)(Archive&, const ArchiveReadNode&, Base*&);
  };

  // Registers C under name (static storage, e.g. a string literal).
  template <class C>
  ArchiveRegistry& Add(const char* name)
  {
    static_assert(std::is_base_of_v<Base, C>, "a registered class derives from the registry's base");
    static_assert(std::is_polymorphic_v<Base>, "the registry's base has run-time type information");
    entries.push_back(Entry{name, &typeid(C), &writeObject<C>, &readObject<C>});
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
      if (*e.type == type)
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

  template <class C>
  static bool readObject(Archive& archive, const ArchiveReadNode& node, Base*& object)
  {
    C* created = nullptr;
    if (!archive.ReadReferenceNode<C>(node, created, false))
      return false;
    object = created;
    return true;
  }

  std::vector<Entry> entries;
};
