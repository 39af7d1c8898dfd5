#pragma once
// Element access for the MusicXML reader: child lookups by path, element text,
// attributes and the integers written in texts. Tag names the reader looks for
// are ASCII, so they are compared with the parser's characters directly.
#include "primitives/Rational.h"
#include "primitives/String.h"

#include <xercesc/dom/DOMElement.hpp>

namespace menc
{
using XmlElement = xercesc::DOMElement;

// True when the element's tag name is the ASCII name, exactly or without
// regard to letter case.
bool hasName(const XmlElement* element, const char* name);
bool hasNameIgnoringCase(const XmlElement* element, const char* name);

// Child elements in document order: for (auto* c = firstChild(e); c; c = nextSibling(c)).
inline XmlElement* firstChild(const XmlElement* element)
{
  return element != nullptr ? element->getFirstElementChild() : nullptr;
}
inline XmlElement* nextSibling(const XmlElement* element)
{
  return element->getNextElementSibling();
}

// Follows a path of tag names separated by "/", each step taking the first
// child element of that exact name; null when a step is missing.
XmlElement* findChild(const XmlElement* element, const char* path);

// All text below the element, concatenated, without the blanks and line ends
// around it; empty for null.
prim::String getText(const XmlElement* element);

// The attribute's value, empty when absent.
prim::String getAttribute(const XmlElement* element, const char* name);

// The leading decimal integer of a text (after blanks, with an optional sign),
// 0 when there is none; values beyond the int range are clamped to it.
int readInteger(const prim::String& text);
// The same in 64 bits: values beyond that range are clamped to it.
long long readLongInteger(const prim::String& text);

// A count of divisions written with a fraction part ("1.5", "0.3333"), as a
// fraction; false for a whole number (read with readLongInteger) or a text
// that holds no number. A short decimal is taken as it is written; a longer
// one is a rounded share, such as a triplet's third, and becomes the simplest
// fraction within one unit of its last digit.
bool readFractionalCount(const prim::String& text, prim::Rational<long>& value);
} // namespace menc
