#include "import/XercesText.h"

#include <xercesc/util/TransService.hpp>

namespace menc
{
std::string toUtf8(const XMLCh* text)
{
  if (text == nullptr || *text == 0)
    return {};
  xercesc::TranscodeToStr utf8(text, "UTF-8");
  return std::string(reinterpret_cast<const char*>(utf8.str()), utf8.length());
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
