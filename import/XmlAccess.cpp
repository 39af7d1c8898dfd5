#include "import/XmlAccess.h"

#include "import/XercesText.h"

#include <xercesc/dom/DOMNode.hpp>

#include <climits>
#include <string>

namespace menc
{
namespace
{
XMLCh lower(XMLCh c)
{
  return c >= 'A' && c <= 'Z' ? XMLCh(c - 'A' + 'a') : c;
}

// Compares a parser string with the first n characters of an ASCII name.
bool equalsAscii(const XMLCh* text, const char* name, std::size_t n, bool ignoreCase)
{
  if (text == nullptr)
    return false;
  for (std::size_t i = 0; i < n; i++, text++)
  {
    const XMLCh c = XMLCh(static_cast<unsigned char>(name[i]));
    if (*text == 0 || (ignoreCase ? lower(*text) != lower(c) : *text != c))
      return false;
  }
  return *text == 0;
}

void appendText(const xercesc::DOMNode* node, std::basic_string<XMLCh>& out)
{
  for (const xercesc::DOMNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
  {
    const auto type = child->getNodeType();
    if (type == xercesc::DOMNode::TEXT_NODE || type == xercesc::DOMNode::CDATA_SECTION_NODE)
    {
      if (const XMLCh* value = child->getNodeValue())
        out += value;
    }
    else if (type == xercesc::DOMNode::ELEMENT_NODE || type == xercesc::DOMNode::ENTITY_REFERENCE_NODE)
    {
      appendText(child, out);
    }
  }
}

// A short ASCII name as a parser string, on the stack.
class AsciiName
{
public:
  explicit AsciiName(const char* name)
  {
    std::size_t i = 0;
    for (; name[i] != 0 && i + 1 < sizeof(chars) / sizeof(chars[0]); i++)
      chars[i] = XMLCh(static_cast<unsigned char>(name[i]));
    chars[i] = 0;
  }
  const XMLCh* get() const { return chars; }

private:
  XMLCh chars[64];
};
} // namespace

bool hasName(const XmlElement* element, const char* name)
{
  return element != nullptr && equalsAscii(element->getTagName(), name, std::char_traits<char>::length(name), false);
}

bool hasNameIgnoringCase(const XmlElement* element, const char* name)
{
  return element != nullptr && equalsAscii(element->getTagName(), name, std::char_traits<char>::length(name), true);
}

XmlElement* findChild(const XmlElement* element, const char* path)
{
  const XmlElement* current = element;
  const char* step = path;
  while (current != nullptr)
  {
    const char* end = step;
    while (*end != 0 && *end != '/')
      end++;
    const XmlElement* found = nullptr;
    for (const XmlElement* c = firstChild(current); c != nullptr && found == nullptr; c = nextSibling(c))
      if (equalsAscii(c->getTagName(), step, static_cast<std::size_t>(end - step), false))
        found = c;
    current = found;
    if (*end == 0)
      break;
    step = end + 1;
  }
  return const_cast<XmlElement*>(current == element ? nullptr : current);
}

prim::String getText(const XmlElement* element)
{
  if (element == nullptr)
    return {};
  std::basic_string<XMLCh> text;
  appendText(element, text);
  // The blanks and line ends around a value are the file's layout (a file
  // indented inside its elements, or written with Windows line ends), never
  // part of the value: a step, type, sign or meter read with them matched
  // nothing, and the note or the whole part was refused.
  const auto isBlank = [](XMLCh c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  std::size_t first = 0, last = text.size();
  while (first < last && isBlank(text[first]))
    first++;
  while (last > first && isBlank(text[last - 1]))
    last--;
  text = text.substr(first, last - first);
  const std::string utf8 = toUtf8(text.c_str());
  return prim::String(utf8.data(), static_cast<prim::count>(utf8.size()));
}

prim::String getAttribute(const XmlElement* element, const char* name)
{
  if (element == nullptr)
    return {};
  const std::string utf8 = toUtf8(element->getAttribute(AsciiName(name).get()));
  return prim::String(utf8.data(), static_cast<prim::count>(utf8.size()));
}

namespace
{
// Past the blanks before a number and its sign.
const char* skipBlanksAndSign(const char* p, bool& negative)
{
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
    p++;
  negative = *p == '-';
  if (*p == '-' || *p == '+')
    p++;
  return p;
}
} // namespace

long long readLongInteger(const prim::String& text)
{
  bool negative = false;
  const char* p = skipBlanksAndSign(text.utf8(), negative);
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; p++)
    value = value > LLONG_MAX / 10 - 1 ? LLONG_MAX : value * 10 + (*p - '0');
  return negative ? -value : value;
}

namespace
{
// The fraction of smallest denominator strictly between a/b and c/d, where
// 0 <= a/b < c/d: the first integer above a/b when it lies below c/d, else
// the integer part and the simplest fraction between the reciprocals of the
// remainders.
void simplestBetween(long long a, long long b, long long c, long long d, long long& p, long long& q)
{
  using Wide = __int128;
  const long long whole = a / b;
  if (Wide(whole + 1) * d < c)
  {
    p = whole + 1;
    q = 1;
    return;
  }
  if (Wide(whole) * b == a)
  {
    const long long y = d / (c - whole * d) + 1;
    p = whole * y + 1;
    q = y;
    return;
  }
  long long yp = 0, yq = 1;
  simplestBetween(d, c - whole * d, b, a - whole * b, yp, yq);
  p = whole * yp + yq;
  q = yp;
}
} // namespace

bool readFractionalCount(const prim::String& text, prim::Rational<long>& value)
{
  bool negative = false;
  const char* p = skipBlanksAndSign(text.utf8(), negative);
  // A whole part beyond this is no duration a fraction of a division changes.
  const long long largestWhole = 1000000000;
  long long whole = 0;
  bool digits = false;
  for (; *p >= '0' && *p <= '9'; p++, digits = true)
    if ((whole = whole * 10 + (*p - '0')) > largestWhole)
      return false;
  if (*p != '.')
    return false;
  p++;
  // Nine digits after the point hold any share a program writes.
  long long fraction = 0, scale = 1;
  bool nonZero = false;
  for (; *p >= '0' && *p <= '9'; p++, digits = true)
    if (scale < largestWhole)
    {
      fraction = fraction * 10 + (*p - '0');
      scale *= 10;
      nonZero = nonZero || *p != '0';
    }
  if (!digits || !nonZero)
    return false;
  const long long written = whole * scale + fraction;
  long long numerator = written, denominator = scale;
  const long long common = prim::gcd<long long>(numerator, denominator);
  numerator /= common;
  denominator /= common;
  // Halves, fifths, tenths, up to sixty-fourths are written exactly; a
  // finer denominator is a repeating share cut after its last digit.
  if (denominator > 64)
    simplestBetween(written - 1, scale, written + 1, scale, numerator, denominator);
  value = prim::Rational<long>(static_cast<long>(negative ? -numerator : numerator), static_cast<long>(denominator));
  return true;
}

int readInteger(const prim::String& text)
{
  const long long value = readLongInteger(text);
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}
} // namespace menc
