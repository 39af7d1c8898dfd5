// The settings file of Globals: read once when the application starts and
// written once at a normal shutdown.
//
// The framework's properties object holds the values during the run, but it
// never touches the file itself: its own reader trusts the file's bytes (its
// XML parser recurses per nested element and its text conversion trusts
// UTF-8), so the file is read here through a screen, and written here in one
// atomic replacement. A file that holds something but does not read is moved
// aside when it is opened: the save at shutdown would otherwise put the
// defaults over every setting the user had.
#include "services/Globals.h"
#include "services/DamagedFile.h"
#include "services/NextToken.h"
#include "graph/Archive.h"
#include "primitives/File.h"
#include "primitives/PrivateFile.h"
#include "primitives/String.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
const char* const propertiesTag = "PROPERTIES";
const char* const valueTag = "VALUE";
const char* const nameAttribute = "name";
const char* const valueAttribute = "val";

// Larger files are not settings this program wrote.
constexpr prim::count maxSettingsBytes = prim::count(64) << 20;
// The framework's XML reader decodes the references of one attribute in time
// quadratic in their number; a file of this program has a few (one per
// recent file), so a file with more is refused.
constexpr size_t maxReferences = 10000;
// Each value read is looked up among those read before it, in time that
// grows with their number: a file of a million values held the start for
// many minutes. The program writes a handful of keys, other owners a few
// more; a file of more values than this is not one they wrote.
constexpr int maxValues = 10000;

juce::PropertiesFile::Options settingsOptions()
{
  juce::PropertiesFile::Options options;
  options.applicationName = "Sonavert";
  options.filenameSuffix = ".xml";
  // On Linux the framework puts the folder in the home folder as named.
  options.folderName = ".config/com.tavrik.sonavert";
  options.osxLibrarySubFolder = "Application Support";
  options.millisecondsBeforeSaving = -1;
  return options;
}

bool looksLikeSafeXml(const juce::String& text)
{
  return text.startsWithChar('<') && archive_detail::XmlLooksSafe(text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// The settings document of the file; none when it is missing, unreadable,
// oversized, not well-formed UTF-8, not safe to parse or not a properties
// document.
std::unique_ptr<juce::XmlElement> readSettingsDocument(const juce::File& file)
{
  const std::string path = file.getFullPathName().toStdString();
  const prim::count size = prim::FileSize(path.c_str());
  if (size <= 0 || size > maxSettingsBytes)
    return nullptr;
  std::string bytes(size_t(size), '\0');
  if (!prim::ReadFile(path.c_str(), bytes.data(), size) || !prim::IsWellFormedUTF8(bytes.data(), size) ||
      !archive_detail::XmlLooksSafe(bytes.data(), bytes.size()) ||
      size_t(std::count(bytes.begin(), bytes.end(), '&')) > maxReferences)
    return nullptr;
  juce::XmlDocument document(prim::TextFromUTF8(bytes.data(), size));
  std::unique_ptr<juce::XmlElement> root = document.getDocumentElementIfTagMatches(propertiesTag);
  if (root != nullptr && root->getNumChildElements() > maxValues)
    return nullptr;
  return root;
}

// One number with one decimal: the magnitude times ten, plus one half,
// truncated. Values that are not finite are written as 0.0.
juce::String oneDecimal(double value)
{
  if (!std::isfinite(value))
    return "0.0";
  const double tenths = std::floor(std::fabs(value) * 10.0 + 0.5);
  if (tenths >= 1e17)
    return juce::String(prim::NumberText(value).c_str());
  const auto whole = prim::int64(tenths) / 10;
  const auto fraction = prim::int64(tenths) % 10;
  juce::String text = value < 0 && tenths > 0 ? "-" : "";
  return text + prim::NumberText(whole).c_str() + "." + prim::NumberText(fraction).c_str();
}
} // namespace

juce::File Globals::defaultSupportDirectory()
{
  return settingsOptions().getDefaultFile().getParentDirectory();
}

juce::File Globals::getSettingsFile() const
{
  return supportDirectory.getChildFile(settingsOptions().applicationName + settingsOptions().filenameSuffix);
}

void Globals::openSettings()
{
  // The object is bound to no file, so it never loads or saves on its own.
  settings = std::make_unique<juce::PropertiesFile>(juce::File(), settingsOptions());
  if (const auto document = readSettingsDocument(getSettingsFile()))
    for (const juce::XmlElement* e : document->getChildWithTagNameIterator(valueTag))
    {
      const juce::String name = e->getStringAttribute(nameAttribute);
      if (name.isEmpty())
        continue;
      const juce::XmlElement* child = e->getFirstChildElement();
      if (child != nullptr && archive_detail::XmlCannotBeWrittenOnOneLine(*child))
        continue;
      settings->getAllProperties().set(
          name, child != nullptr ? child->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                 : e->getStringAttribute(valueAttribute));
    }
  else if (const juce::File file = getSettingsFile(); file.existsAsFile() && file.getSize() > 0)
    moveDamagedFileAside(file, "settings file");
  settings->setNeedsToBeSaved(false);

  language = settings->getIntValue("LocalLanguage", 1);
  parseGradeDistribution(defaultGradeDistribution, settings->getValue("DefaultGradeDistribution"));
  recentFiles.setMaxNumberOfItems(8);
  recentFiles.restoreFromString(settings->getValue("RecentlyOpenedFilesList"));
  documentsDirectory = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getChildFile("Sonavert");
  const juce::String documents = settings->getValue("SonavertDocumentsDirectory");
  if (documents.isNotEmpty() && juce::File::isAbsolutePath(documents))
    documentsDirectory = juce::File(documents);
  const juce::String coloursText = settings->getValue("Colors");
  if (looksLikeSafeXml(coloursText))
    if (const auto colours = juce::parseXML(coloursText))
      readColours(*colours);
  cad64IsV64 = settings->getBoolValue("Cad64IsV64", false);
}

bool Globals::saveSettings()
{
  if (settings == nullptr)
    settings = std::make_unique<juce::PropertiesFile>(juce::File(), settingsOptions());
  settings->setValue("LocalLanguage", language);
  settings->setValue("DefaultGradeDistribution", formatGradeDistribution(defaultGradeDistribution));
  settings->setValue("RecentlyOpenedFilesList", recentFiles.toString());
  settings->setValue("Colors", makeColoursElement().get());
  settings->setValue("Version", version);
  settings->setValue("Build", build);
  settings->setValue("SonavertDocumentsDirectory", documentsDirectory.getFullPathName());
  settings->setValue("Cad64IsV64", cad64IsV64);

  // The framework's own file layout: an element per key, an XML value kept
  // as an element inside it.
  juce::XmlElement document(propertiesTag);
  const juce::StringPairArray& values = settings->getAllProperties();
  for (int i = 0; i < values.size(); ++i)
  {
    auto* e = document.createNewChildElement(valueTag);
    e->setAttribute(nameAttribute, values.getAllKeys()[i]);
    const juce::String value = values.getAllValues()[i];
    std::unique_ptr<juce::XmlElement> child = looksLikeSafeXml(value) ? juce::parseXML(value) : nullptr;
    if (child != nullptr)
      e->addChildElement(child.release());
    else
      e->setAttribute(valueAttribute, value);
  }
  // A file holding the (enciphered) password is for its owner alone.
  const bool credentials = values.containsKey("Password");
  settings.reset();

  const juce::String text = document.toString();
  const juce::File file = getSettingsFile();
  const char* bytes = text.toRawUTF8();
  const prim::count size = prim::count(text.getNumBytesAsUTF8());
  if (!supportDirectory.createDirectory() ||
      !(credentials ? prim::WritePrivateFile(file, bytes, size) : prim::WriteFile(file, bytes, size)))
  {
    prim::console << "Error: the settings could not be saved to " << file.getFullPathName() << "\n";
    return false;
  }
  return true;
}

void Globals::parseGradeDistribution(GradeDistribution& distribution, const juce::String& text)
{
  if (text.isEmpty())
    return;
  const prim::String source(text);
  const prim::String separators(" ,");
  prim::String token;
  prim::count position = 0;
  prim::int64 tokens = 0;
  while (nextToken(source, token, position, separators))
  {
    if (tokens < GradeDistribution::size)
      setGradeDistributionValue(distribution, int(tokens), token.juceString().getDoubleValue());
    ++tokens;
  }
  if (tokens != GradeDistribution::size)
    prim::console << "Warning: grade distributions have " << GradeDistribution::size
                  << " fields but string has " << tokens << " values: " << text << "\n";
}

juce::String Globals::formatGradeDistribution(const GradeDistribution& distribution)
{
  juce::StringArray numbers;
  for (double value : distribution.values)
    numbers.add(oneDecimal(value));
  return numbers.joinIntoString(" ");
}

void Globals::readColours(const juce::XmlElement& element)
{
  for (const juce::XmlElement* child : element.getChildIterator())
  {
    const juce::String name = child->getStringAttribute("name");
    const juce::String value = child->getStringAttribute("value");
    // A value without a single hexadecimal digit (missing, empty, "xyz")
    // gives no colour, and the colour keeps what it was: read, it would be
    // transparent black and whatever it paints would vanish. This program
    // never writes one; its most transparent colour is "0".
    if (!value.containsAnyOf("0123456789abcdefABCDEF"))
      continue;
    for (int i = 0; i < colourNames.size(); ++i)
      if (colourNames[i].equalsIgnoreCase(name))
        colours[slotOfColourName(i)] = juce::Colour::fromString(value);
  }
}

std::unique_ptr<juce::XmlElement> Globals::makeColoursElement() const
{
  auto element = std::make_unique<juce::XmlElement>("colors");
  for (int i = 0; i < colourNames.size(); ++i)
  {
    auto* child = element->createNewChildElement("color");
    child->setAttribute("name", colourNames[i]);
    child->setAttribute("value", colours[slotOfColourName(i)].toString());
  }
  return element;
}
