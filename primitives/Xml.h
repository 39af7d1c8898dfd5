#pragma once
// A small XML writer: an element tree (names, attributes in order, children
// in order) turned into text without indentation. Attribute values and text
// are escaped; names and keys are written as given and must be XML names.
#include "primitives/List.h"
#include "primitives/String.h"

#include <memory>

namespace prim
{
class XMLElement;

// A child of an element: either text or an element.
class XMLNode
{
public:
  virtual ~XMLNode() = default;
  // The text of a text node; none (null) for an element.
  virtual const String* GetText() const { return nullptr; }
  // The element the node stands for; none (null) for text.
  virtual XMLElement* GetElement() { return nullptr; }
};

class XMLText : public XMLNode
{
public:
  explicit XMLText(const String& text) : text(text) {}
  const String* GetText() const override { return &text; }

  String text;
};

class XMLElement : public XMLNode
{
public:
  struct Attribute
  {
    String key;
    String value;
  };

  explicit XMLElement(const String& name = String()) : name(name) {}
  ~XMLElement() override;
  XMLElement(const XMLElement&) = delete;
  XMLElement& operator=(const XMLElement&) = delete;

  XMLElement* GetElement() override { return this; }

  void AddAttribute(const String& key, const String& value);
  // Adds an empty child element and returns it.
  XMLElement& AddElement(const String& childName);
  void AddText(const String& text);
  // Adds a child of any kind; the element owns its children.
  void AddChild(std::unique_ptr<XMLNode> child);

  const List<XMLNode*>& Children() const { return children; }

  // Appends the element's XML: <name key="value"/> without children, else
  // <name ...>children</name>, with a line feed before the end tag when at
  // least one child is an element.
  void AppendTo(String& out);

  String name;
  List<Attribute> attributes;

protected:
  // Called by AppendTo before the element is written.
  virtual void Prepare() {}

private:
  List<XMLNode*> children;
};
} // namespace prim
