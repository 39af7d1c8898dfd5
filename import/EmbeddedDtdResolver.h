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
  // identifier and the line of the document that made it (0 when unknown).
  using RefusalHandler = std::function<void(const std::string& id, long line)>;

  explicit EmbeddedDtdResolver(RefusalHandler onRefusal = nullptr);

  // A memory source for a built-in file; for anything else none, after
  // reporting the refusal. Parsers using it must switch off their own
  // fetching (fgXercesDisableDefaultEntityResolution).
  xercesc::InputSource* resolveEntity(xercesc::XMLResourceIdentifier* resource) override;

  // The source of the part-wise DTD itself, for compiling the grammar.
  static xercesc::InputSource* makePartwiseSource();

  int getNumRefusals() const { return refusals; }

private:
  RefusalHandler onRefusal;
  int refusals = 0;
};
} // namespace menc
