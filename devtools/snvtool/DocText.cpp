#include "devtools/snvtool/DocText.h"

#include "app/core/Globals.h"
#include "app/core/ResourcesFolder.h"
#include "devtools/snvtool/EngraveScore.h"
#include "devtools/snvtool/Typefaces.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/TextBox.h"
#include "primitives/String.h"

#include <cmath>
#include <cstdlib>

namespace
{
// A whole word as a finite number.
bool real(const juce::String& word, double& value)
{
  const std::string text = word.toStdString();
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size() && std::isfinite(value);
}

bool reals(const juce::StringArray& words, int first, int count, double* values)
{
  if (first + count > words.size())
    return false;
  for (int i = 0; i < count; ++i)
    if (!real(words[first + i], values[i]))
      return false;
  return true;
}

lumo::Color colour(const double* v)
{
  return lumo::Color(float(v[0]), float(v[1]), float(v[2]), float(v[3]));
}

// Boxes measure their text with the application's typefaces: loaded at the
// first text box of the run.
void loadTypefaces(Globals& globals)
{
  if (globals.typefaces.typefaces.n() == 0)
  {
    snvtool::loadTable(globals.typefaces, findResourcesFolder());
    globals.collectCodePoints();
  }
}

bool addText(Document& document, const juce::StringArray& words)
{
  TextStyle style = makeDefaultTextStyle();
  bool student = false;
  int i = 1;
  for (double v[4]; i < words.size(); ++i)
  {
    const juce::String& option = words[i];
    if (option == "student")
      student = true;
    else if ((option == "key" || option == "size" || option == "width" || option == "border" || option == "margin") &&
             reals(words, i + 1, 1, v))
    {
      if (option == "key")
        style.fontStyle = prim::int32(v[0]);
      else if (option == "size")
        style.size = v[0];
      else if (option == "width")
        style.width = v[0];
      else if (option == "border")
        style.border = v[0];
      else
        style.margin = v[0];
      ++i;
    }
    else if ((option == "background" || option == "frame") && reals(words, i + 1, 4, v))
    {
      (option == "background" ? style.backgroundColor : style.borderColor) = colour(v);
      i += 4;
    }
    else
      break;
  }
  juce::StringArray rest;
  for (; i < words.size(); ++i)
    rest.add(words[i]);
  const juce::String text = rest.joinIntoString(" ").replace("\\n", "\n").replace("\\t", "\t");
  loadTypefaces(document.getGlobals());
  auto* box = new TextBox(document, text, style);
  box->studentCanEdit = student;
  document.getFlow()->addObject(box);
  return true;
}

void printBoxes(Document& document, bool characters)
{
  using snvtool::shortestNumber;
  Flow& flow = *document.getFlow();
  flow.layout();
  for (prim::count i = 0; i < flow.getObjectCount(); ++i)
  {
    auto* box = dynamic_cast<TextBox*>(flow.getObject(i));
    if (box == nullptr || box->region == nullptr)
      continue;
    const FlowRegion& region = *box->region;
    std::string line = "box " + std::to_string(i) + " region";
    for (double v : {region.getPosition().x, region.getPosition().y, region.getSize().x, region.getSize().y})
      line += " " + shortestNumber(v);
    line += " size " + shortestNumber(box->size.x) + " " + shortestNumber(box->size.y);
    line += " text " + shortestNumber(box->textSize.x) + " " + shortestNumber(box->textSize.y);
    line += " inset " + shortestNumber(box->style.getInset());
    prim::console << line.c_str() << "\n";
    if (!characters)
      continue;
    const double inset = box->style.getInset();
    for (const TextLayout::Word& word : box->layout.words)
      for (prim::count k = 0; k < word.size(); ++k)
      {
        const TextCharacter& c = word.characters[k];
        prim::console << "char " << (word.first + k) << " U+"
                      << juce::String::toHexString(c.code).paddedLeft('0', 4).toUpperCase() << " at "
                      << shortestNumber(c.position.x + inset).c_str() << " "
                      << shortestNumber(c.position.y + inset).c_str() << "\n";
      }
  }
}
} // namespace

bool runTextCommand(Document& document, const juce::StringArray& words)
{
  if (words[0] == "text")
    return addText(document, words);
  if (words[0] == "boxes" && (words.size() == 1 || (words.size() == 2 && words[1] == "chars")))
  {
    printBoxes(document, words.size() == 2);
    return true;
  }
  return false;
}
