// What every exported PDF file carries besides its pages: dates, the XMP
// packet, literal strings of the Info dictionary, the sRGB profile and the
// extra-data element.
#include "primitives/File.h"
#include "primitives/PDFPainter.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

namespace lumo
{
namespace painters
{
namespace
{
// At least two digits.
void twoDigits(prim::String& s, prim::int64 v)
{
  // 7 becomes 07; negative values and those from 10 up are written unpadded.
  if (v >= 0 && v < 10)
    s << '0';
  s << v;
}

// Whether the offset from UTC is zero (written "Z").
bool isUtc(const prim::DateTime& d) { return d.offsetHours == 0 && d.offsetMinutes == 0; }

// East of UTC, or no offset at all: "+".
char offsetSign(const prim::DateTime& d) { return d.offsetIsPositive || isUtc(d) ? '+' : '-'; }

// Every call makes a new UUID, so a value needed twice must be stored by the caller.
prim::String randomIdentifier() { return prim::String(juce::Uuid().toString()); }

// ' attr="value"'
void attribute(prim::String& s, const char* name, const char* value)
{
  // The value is written as it stands, so it must contain no quote or markup character.
  s << name << "=\"" << value << "\"";
}

// Indentation of the packet lines.
prim::String spaces(int n) { return prim::String(std::string(size_t(n), ' ').c_str()); }

const char* const rdfNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

std::string& profilePathOverride()
{
  // A function-local static is ready at first use, whatever the initialization order of other
  // files. SetSRGBProfilePath writes it and ReadSRGBProfile reads it, with no lock between them.
  static std::string path;
  return path;
}
bool& profilePathOverridden()
{
  // Kept apart from the path so that an empty override still counts as an override.
  static bool overridden = false;
  return overridden;
}
} // namespace

prim::String PDF::XMPDate(const prim::DateTime& d)
{
  prim::String s;
  s << d.year << '-';
  twoDigits(s, d.month);
  s << '-';
  twoDigits(s, d.day);
  s << 'T';
  twoDigits(s, d.hour);
  s << ':';
  twoDigits(s, d.minute);
  s << ':';
  twoDigits(s, d.second);
  // UTC ends the text here with Z. Otherwise the sign comes from the flag and the offset fields
  // must be magnitudes: 9:05:02 one hour east ends in T09:05:02+01:00.
  if (isUtc(d))
    return s << 'Z';
  s << offsetSign(d);
  twoDigits(s, d.offsetHours);
  s << ':';
  twoDigits(s, d.offsetMinutes);
  return s;
}

// Same fields as XMPDate but without separators, and with apostrophes around the offset minutes:
// 9:05:02 one hour east ends in 090502+01'00'. The D: prefix of a PDF date is not included.
prim::String PDF::PDFDate(const prim::DateTime& d)
{
  prim::String s;
  s << d.year;
  for (prim::int64 field : {d.month, d.day, d.hour, d.minute, d.second})
    twoDigits(s, field);
  if (isUtc(d))
    return s << 'Z';
  s << offsetSign(d);
  twoDigits(s, d.offsetHours);
  s << '\'';
  twoDigits(s, d.offsetMinutes);
  return s << '\'';
}

prim::String PDF::LongDate(const prim::DateTime& d)
{
  static const char* const weekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                         "Thursday", "Friday", "Saturday"};
  static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
  prim::String s;
  // Weekdays count from 0 (Sunday) but months from 1, hence the - 1 below. A value out of range
  // gives an empty name instead of reading past the array.
  s << (d.weekday >= 0 && d.weekday <= 6 ? weekdays[d.weekday] : "") << ", ";
  s << (d.month >= 1 && d.month <= 12 ? months[d.month - 1] : "") << ' ' << d.day << ", " << d.year << ' ';
  twoDigits(s, d.hour);
  s << ':';
  twoDigits(s, d.minute);
  s << ':';
  twoDigits(s, d.second);
  // Unlike the two formats above, UTC is not shortened to Z here but written as +00:00.
  s << ' ' << offsetSign(d);
  twoDigits(s, d.offsetHours);
  s << ':';
  twoDigits(s, d.offsetMinutes);
  if (d.daylightSaving)
    s << " (Daylight Savings)";
  return s;
}

prim::String PDF::BuildXMP(const prim::String& title, const prim::String& author, const prim::DateTime& date)
{
  // Formatted once, so the creation, modification and metadata dates are identical. PDF/A-1 also
  // expects the Info dictionary to agree with this packet, so both need the same title, author and
  // date.
  const prim::String when = XMPDate(date);
  // Opens a schema description: its namespace attributes follow, one per
  // line.
  using Namespace = std::pair<const char*, const char*>;
  // Only the start tag is written; each use must add its own content and the closing
  // rdf:Description.
  auto description = [](prim::String& s, std::initializer_list<Namespace> namespaces) {
    s.Line(spaces(6)) << "<rdf:Description ";
    attribute(s, "rdf:about", "");
    for (const Namespace& n : namespaces)
    {
      s.Line(spaces(12));
      attribute(s, n.first, n.second);
    }
    s << '>';
  };

  prim::String s;
  s << "<?xpacket ";
  // These bytes are the UTF-8 byte order mark, by which a packet scanner recognizes the encoding.
  attribute(s, "begin", "\xEF\xBB\xBF");
  s << ' ';
  attribute(s, "id", randomIdentifier());
  s << "?>";
  s.Line("<x:xmpmeta ");
  attribute(s, "xmlns:x", "adobe:ns:meta/");
  s << ' ';
  attribute(s, "x:xmptk", "Adobe XMP Core 5.2-c001 63.139439, 2010/09/27-13:37:26        ");
  s << '>';
  s.Line("<rdf:RDF ");
  attribute(s, "xmlns:rdf", rdfNamespace);
  s << '>';

  // Written out by hand because its indentation, 2 and 4 spaces, differs from the 6 and 12 of the
  // lambda.
  s.Line(spaces(2)) << "<rdf:Description ";
  attribute(s, "rdf:about", "");
  s.Line(spaces(4));
  attribute(s, "xmlns:xmp", "http://ns.adobe.com/xap/1.0/");
  s << '>';
  s.Line(spaces(4)) << "<xmp:CreateDate>" << when << "</xmp:CreateDate>";
  s.Line(spaces(4)) << "<xmp:ModifyDate>" << when << "</xmp:ModifyDate>";
  s.Line(spaces(4)) << "<xmp:MetadataDate>" << when << "</xmp:MetadataDate>";
  s.Line(spaces(2)) << "</rdf:Description>";

  description(s, {{"xmlns:pdf", "http://ns.adobe.com/pdf/1.3/"}});
  s.Line(spaces(9)) << "<pdf:Producer>" << producer << "</pdf:Producer>";
  s.Line(spaces(6)) << "</rdf:Description>";

  description(s, {{"xmlns:dc", "http://purl.org/dc/elements/1.1/"}});
  s.Line(spaces(9)) << "<dc:format>application/pdf</dc:format>";
  s.Line(spaces(9)) << "<dc:title>";
  // XMP titles are language alternatives, so even a single title sits in an rdf:Alt with an
  // x-default entry.
  s.Line(spaces(12)) << "<rdf:Alt>";
  s.Line(spaces(15)) << "<rdf:li ";
  attribute(s, "xml:lang", "x-default");
  s << '>' << title << "</rdf:li>";
  s.Line(spaces(12)) << "</rdf:Alt>";
  s.Line(spaces(9)) << "</dc:title>";
  s.Line(spaces(9)) << "<dc:creator>";
  // Creators form an ordered list in XMP. The author text becomes one entry, even if it names
  // several people.
  s.Line(spaces(12)) << "<rdf:Seq>";
  s.Line(spaces(15)) << "<rdf:li>" << author << "</rdf:li>";
  s.Line(spaces(12)) << "</rdf:Seq>";
  s.Line(spaces(9)) << "</dc:creator>";
  s.Line(spaces(6)) << "</rdf:Description>";

  description(s, {{"xmlns:xmpMM", "http://ns.adobe.com/xap/1.0/mm/"},
                   {"xmlns:stEvt", "http://ns.adobe.com/xap/1.0/sType/ResourceEvent#"}});
  // The two identifiers come from separate calls and differ from each other and between exports,
  // so exporting the same document twice never gives identical bytes.
  s.Line(spaces(9)) << "<xmpMM:DocumentID>uuid:" << randomIdentifier() << "</xmpMM:DocumentID>";
  s.Line(spaces(9)) << "<xmpMM:InstanceID>uuid:" << randomIdentifier() << "</xmpMM:InstanceID>";
  s.Line(spaces(9)) << "<xmpMM:RenditionClass>default</xmpMM:RenditionClass>";
  s.Line(spaces(9)) << "<xmpMM:VersionID>1</xmpMM:VersionID>";
  s.Line(spaces(6)) << "</rdf:Description>";

  // Declares PDF/A-1b conformance. This is only a claim: the rest of the file has to meet it,
  // including its color profile and embedded fonts.
  description(s, {{"xmlns:pdfaid", "http://www.aiim.org/pdfa/ns/id/"}});
  s.Line(spaces(9)) << "<pdfaid:part>1</pdfaid:part>";
  s.Line(spaces(9)) << "<pdfaid:conformance>B</pdfaid:conformance>";
  s.Line(spaces(6)) << "</rdf:Description>";
  s.Line("</rdf:RDF>");
  s.Line("</x:xmpmeta>");
  s.Line("<?xpacket ");
  // The value w marks the packet as one that may be edited in place.
  attribute(s, "end", "w");
  s << "?>";
  return s;
}

prim::String PDF::EscapeLiteralString(const prim::String& text)
{
  std::string out;
  // Produces the inside of a parenthesized PDF string; the enclosing parentheses are left to the
  // caller. a(b) becomes a\(b\). Line ends are escaped because a PDF reader would turn a raw
  // carriage return into a line feed.
  for (const char* p = text.utf8(); *p != 0; ++p)
  {
    switch (*p)
    {
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    case '\b': out += "\\b"; break;
    case '\f': out += "\\f"; break;
    case '(': out += "\\("; break;
    case ')': out += "\\)"; break;
    case '\\': out += "\\\\"; break;
    // Bytes of multi-byte UTF-8 characters pass through whole, as none of them can equal an ASCII
    // character handled above.
    default: out += *p; break;
    }
  }
  return prim::String(out.c_str());
}

juce::MemoryBlock PDF::ExtraDataElement(const juce::MemoryBlock& data)
{
  static const char startTag[] = "<lumotype:extra-data type=\"hex\">";
  static const char endTag[] = "</lumotype:extra-data>";
  static const char digits[] = "0123456789abcdef";
  const std::size_t n = data.getSize();
  // sizeof counts the terminating null of each tag, hence the - 1. Three data bytes need 32 + 6 +
  // 22 = 60 bytes. The block has no terminating null, so its size must travel with it.
  juce::MemoryBlock element(sizeof startTag - 1 + 2 * n + sizeof endTag - 1);
  auto* out = static_cast<char*>(element.getData());
  std::memcpy(out, startTag, sizeof startTag - 1);
  out += sizeof startTag - 1;
  // Unsigned bytes keep the shift below from giving a negative index for values above 127. The
  // high half comes first, so 171 is written as ab.
  const auto* in = static_cast<const unsigned char*>(data.getData());
  for (std::size_t i = 0; i < n; ++i)
  {
    *out++ = digits[in[i] >> 4];
    *out++ = digits[in[i] & 15];
  }
  std::memcpy(out, endTag, sizeof endTag - 1);
  return element;
}

juce::MemoryBlock PDF::ReadSRGBProfile()
{
#if JUCE_MAC
  const char* path = "/System/Library/ColorSync/Profiles/sRGB Profile.icc";
#else
  const char* path = "/usr/share/color/icc/sRGB.icc";
#endif
  // The pointer refers into the shared string and is valid only until the override is next
  // changed, so it is not kept beyond this call.
  if (profilePathOverridden())
    path = profilePathOverride().c_str();
  juce::MemoryBlock profile;
  const prim::count n = prim::FileSize(path);
  // A size of zero or less yields an empty block, which callers must treat as no profile.
  if (n <= 0)
    return profile;
  profile.setSize(std::size_t(n));
  // Drops the buffer when the read reports failure, so a partly filled block is never returned as
  // a profile.
  if (!prim::ReadFile(path, profile.getData(), n))
    profile.reset();
  return profile;
}

void PDF::SetSRGBProfilePath(const char* path)
{
  // Null brings back the platform's default path. Any other path is copied, so the caller's buffer
  // need not outlive the call.
  profilePathOverridden() = path != nullptr;
  // A std::string must not be assigned a null pointer, hence the empty text.
  profilePathOverride() = path != nullptr ? path : "";
}
} // namespace painters
} // namespace lumo
