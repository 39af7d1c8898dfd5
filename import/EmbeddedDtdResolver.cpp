#include "import/EmbeddedDtdResolver.h"

#include "import/EmbeddedDtd.h"
#include "import/XercesText.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>

#include <juce_core/juce_core.h>

#include <cstring>

namespace menc
{
const char* const EmbeddedDtdResolver::partwiseSystemId = "http://www.musicxml.org/dtds/partwise.dtd";

namespace
{
const char* const dtdBase = "http://www.musicxml.org/dtds/";
const char* const partwisePublicId = "-//Recordare//DTD MusicXML 3.0 Partwise//EN";

// Public identifiers under which the part-wise DTD pulls in its modules.
struct Module
{
  const char* name;
  const char* publicId;
};
const Module modules[] = {
    {"common.mod", "-//Recordare//ELEMENTS MusicXML 3.0 Common//EN"},
    {"layout.mod", "-//Recordare//ELEMENTS MusicXML 3.0 Layout//EN"},
    {"identity.mod", "-//Recordare//ELEMENTS MusicXML 3.0 Identity//EN"},
    {"attributes.mod", "-//Recordare//ELEMENTS MusicXML 3.0 Attributes//EN"},
    {"link.mod", "-//Recordare//ELEMENTS MusicXML 3.0 Link//EN"},
    {"note.mod", "-//Recordare//ELEMENTS MusicXML 3.0 Note//EN"},
    {"barline.mod", "-//Recordare//ELEMENTS MusicXML 3.0 Barline//EN"},
    {"direction.mod", "-//Recordare//ELEMENTS MusicXML 3.0 Direction//EN"},
    {"score.mod", "-//Recordare//ELEMENTS MusicXML 3.0 Score//EN"},
};

const EmbeddedDtdFile* findFile(const char* name)
{
  for (int i = 0; i < numEmbeddedDtdFiles; i++)
    if (std::strcmp(embeddedDtdFiles[i].name, name) == 0)
      return &embeddedDtdFiles[i];
  return nullptr;
}

xercesc::InputSource* makeSource(const char* name)
{
  const EmbeddedDtdFile* file = findFile(name);
  if (file == nullptr)
    return nullptr;
  // Each file is known by its place under the DTD's own address, so that the
  // grammar compiled from it is found again for documents that name it.
  XmlChars systemId(std::string(dtdBase) + name);
  return new xercesc::MemBufInputSource(file->data, file->size, systemId.get(), false);
}

// The module named by a system identifier: the bare file name as the DTD
// writes it, or that name under the DTD's address.
const Module* moduleBySystemId(const std::string& systemId)
{
  for (const Module& m : modules)
    if (systemId == m.name || systemId == std::string(dtdBase) + m.name)
      return &m;
  return nullptr;
}

const Module* moduleByPublicId(const std::string& publicId)
{
  for (const Module& m : modules)
    if (publicId == m.publicId)
      return &m;
  return nullptr;
}

bool endsWith(const std::string& text, const std::string& end)
{
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The last segment of a path or address.
std::string fileNameOf(const std::string& systemId)
{
  const std::size_t slash = systemId.find_last_of("/\\");
  return slash == std::string::npos ? systemId : systemId.substr(slash + 1);
}
} // namespace

bool EmbeddedDtdResolver::namesDtd(const std::string& publicId, const std::string& systemId, const char* kind)
{
  // Programs write the declaration of the MusicXML version they export
  // ("-//Recordare//DTD MusicXML 3.1 Partwise//EN") and the DTD's address in
  // many forms (the current site, a versioned folder, a local copy); all of
  // them mean the one grammar, which is never fetched.
  const std::string publicStart = "-//Recordare//DTD MusicXML ";
  const std::string publicEnd = std::string(" ") + kind + "//EN";
  if (publicId.size() > publicStart.size() + publicEnd.size() && publicId.compare(0, publicStart.size(), publicStart) == 0 &&
      endsWith(publicId, publicEnd))
    return true;
  if (!publicId.empty() && publicId.compare(0, publicStart.size(), publicStart) != 0)
    return false; // some other grammar that merely reuses the file name
  juce::String name = juce::String::fromUTF8(fileNameOf(systemId).c_str());
  return name.equalsIgnoreCase(juce::String(kind).toLowerCase() + ".dtd");
}

EmbeddedDtdResolver::EmbeddedDtdResolver(RefusalHandler onRefusal) : onRefusal(std::move(onRefusal)) {}

xercesc::InputSource* EmbeddedDtdResolver::makePartwiseSource()
{
  return makeSource("partwise.dtd");
}

xercesc::InputSource* EmbeddedDtdResolver::resolveEntity(xercesc::XMLResourceIdentifier* resource)
{
  const std::string systemId = toUtf8(resource->getSystemId());
  const std::string publicId = toUtf8(resource->getPublicId());
  const auto type = resource->getResourceIdentifierType();
  const bool external = type == xercesc::XMLResourceIdentifier::ExternalEntity;

  if (external)
  {
    if (systemId == partwiseSystemId || publicId == partwisePublicId || namesDtd(publicId, systemId, "Partwise"))
      return makePartwiseSource();
    const Module* m = moduleByPublicId(publicId);
    if (m == nullptr && publicId.empty())
      m = moduleBySystemId(systemId);
    if (m != nullptr)
      return makeSource(m->name);
  }

  refusals++;
  long line = 0;
  if (const xercesc::Locator* where = resource->getLocator())
    line = static_cast<long>(where->getLineNumber());
  if (onRefusal)
    onRefusal(systemId.empty() ? publicId : systemId, line, namesDtd(publicId, systemId, "Timewise"));
  // No source: the parser's own fetching is switched off, so nothing is read,
  // and the refusal already fails the parse.
  return nullptr;
}
} // namespace menc
