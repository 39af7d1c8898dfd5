#pragma once
// Conversions between the XML parser library's 16-bit characters and UTF-8.
#include <xercesc/util/XMLString.hpp>

#include <string>

namespace menc
{
// UTF-8 bytes of a parser string; empty for null.
std::string toUtf8(const XMLCh* text);

// A parser string made from UTF-8 text, released when it goes out of scope.
class XmlChars
{
public:
  explicit XmlChars(const char* utf8);
  explicit XmlChars(const std::string& utf8) : XmlChars(utf8.c_str()) {}
  ~XmlChars();
  XmlChars(const XmlChars&) = delete;
  XmlChars& operator=(const XmlChars&) = delete;
  const XMLCh* get() const { return chars; }
  operator const XMLCh*() const { return chars; }

private:
  XMLCh* chars = nullptr;
};
} // namespace menc
