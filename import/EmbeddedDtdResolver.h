#pragma once
// The only source of external resources the MusicXML parser has: it serves the
// built-in part-wise DTD and its nine modules from memory and refuses every
// other request, so parsing never opens a file or a network connection on a
// document's say-so.
#include <xercesc/util/XMLEntityResolver.hpp>

#include <functional>
#include <string>

namespace menc
{
class EmbeddedDtdResolver : public xercesc::XMLEntityResolver
{
public:
  // The system identifier the built-in grammar is known by.
  static const char* const partwiseSystemId;

  // Called for each refused request with the requested system (or public)
  // identifier, the line of the document that made it (0 when unknown) and
  // whether it names the time-wise DTD.
  using RefusalHandler = std::function<void(const std::string& id, long line, bool timewise)>;

  explicit EmbeddedDtdResolver(RefusalHandler onRefusal = nullptr);

  // A memory source for a built-in file; for anything else none, after
  // reporting the refusal. Parsers using it must switch off their own
  // fetching (fgXercesDisableDefaultEntityResolution).
  xercesc::InputSource* resolveEntity(xercesc::XMLResourceIdentifier* resource) override;

  // The source of the part-wise DTD itself, for compiling the grammar.
  static xercesc::InputSource* makePartwiseSource();

  int getNumRefusals() const { return refusals; }

  // Whether a DOCTYPE's identifiers name the MusicXML DTD of a kind
  // ("Partwise" or "Timewise") of any version: by the Recordare public
  // identifier, or, without one, by the file name of the system identifier.
  static bool namesDtd(const std::string& publicId, const std::string& systemId, const char* kind);

private:
  RefusalHandler onRefusal;
  int refusals = 0;
};
} // namespace menc
