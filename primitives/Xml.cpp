/*
 * Builds a tree of elements and text and writes it as XML by recursion into one string. Parents
 * hold their children as raw pointers and delete them, so destroying the root destroys the tree.
 */
#include "primitives/Xml.h"

namespace prim
{
namespace
{
// Appends text with the characters that XML gives a meaning escaped; in an
// attribute value the double quote too.
void appendEscaped(String& out, const String& text, bool inAttribute)
{
  const char* s = text.utf8();
  // The run starts at the first character not yet copied, so plain stretches are appended whole:
  // "a&b" goes out as "a", the entity, then "b" after the loop.
  const char* run = s;
  for (; *s != 0; ++s)
  {
    const char* entity = nullptr;
    switch (*s)
    {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '"': entity = inAttribute ? "&quot;" : nullptr; break;
      default: break;
    }
    if (entity != nullptr)
    {
      out.Append(run, s - run);
      out << entity;
      run = s + 1;
    }
  }
  out.Append(run, s - run);
}
} // namespace

XMLElement::~XMLElement()
{
  for (count i = 0; i < children.size(); ++i)
    delete children[i];
}

void XMLElement::AddAttribute(const String& key, const String& value)
{
  auto& a = attributes.appendNew();
  a.key = key;
  a.value = value;
}

XMLElement& XMLElement::AddElement(const String& childName)
{
  auto* child = new XMLElement(childName);
  children.append(child);
  // The child lives on the heap, so the reference stays good while the list grows.
  return *child;
}

void XMLElement::AddText(const String& text) { children.append(new XMLText(text)); }

void XMLElement::AddChild(std::unique_ptr<XMLNode> child)
{
  // A null child is dropped because AppendTo calls each stored child without a check.
  if (child != nullptr)
    children.append(child.release());
}

void XMLElement::AppendTo(String& out)
{
  // This runs before the name, attributes and children are read, so an override can still change
  // them.
  Prepare();
  out << "<" << name;
  for (count i = 0; i < attributes.size(); ++i)
  {
    const Attribute& a = attributes[i];
    out << " " << a.key << "=\"";
    appendEscaped(out, a.value, true);
    out << "\"";
  }
  if (children.size() == 0)
  {
    out << "/>";
    return;
  }
  out << ">";
  bool elementChild = false;
  for (count i = 0; i < children.size(); ++i)
  {
    XMLNode* child = children[i];
    if (const String* text = child->GetText())
      appendEscaped(out, *text, false);
    else if (XMLElement* element = child->GetElement())
    {
      element->AppendTo(out);
      elementChild = true;
    }
  }
  if (elementChild)
    out << "\n";
  out << "</" << name << ">";
}
} // namespace prim
