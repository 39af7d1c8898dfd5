#include "import/XercesText.h"

#include <xercesc/util/TransService.hpp>

#include <cstdint>

namespace menc
{
std::string toUtf8(const XMLCh* text)
{
  std::string out;
  if (text == nullptr)
    return out;
  for (const XMLCh* p = text; *p != 0; p++)
  {
    std::uint32_t c = *p;
    if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (std::uint32_t(*++p) - 0xDC00);
    else if (c >= 0xD800 && c <= 0xDFFF)
      c = 0xFFFD; // an unpaired surrogate
    if (c < 0x80)
    {
      out += char(c);
    }
    else if (c < 0x800)
    {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
    else
    {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

XmlChars::XmlChars(const char* utf8)
{
  xercesc::TranscodeFromStr wide(reinterpret_cast<const XMLByte*>(utf8), std::char_traits<char>::length(utf8), "UTF-8");
  static const XMLCh empty[] = {0};
  chars = xercesc::XMLString::replicate(wide.str() != nullptr ? wide.str() : empty);
}

XmlChars::~XmlChars()
{
  xercesc::XMLString::release(&chars);
}
} // namespace menc
