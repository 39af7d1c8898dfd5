/*
 * Builds document content from code. Styles are passed by value through small functions that can
 * be nested, and the Add functions create flow objects and hand them to the document's flow
 * through append(). Pictures, audio and video first become resources of the document's manager,
 * and objects refer to them by id. Where something needed is absent the Add functions return null,
 * and the Attach functions accept that null, so calls can be chained without checks.
 */
#include "app/DocumentBuilder.h"
#include "services/Globals.h"
#include "assessment/MultipleChoiceFlow.h"
#include "assessment/NotationFlow.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/FlowBreaks.h"
#include "document/ImageFlow.h"
#include "document/TextBox.h"
#include "assets/ImageResource.h"
#include "assets/Resource.h"
#include "scorepanels/ScoreChooser.h"
#include "score/Music.h"
#include "primitives/String.h"

#include <cmath>
#include <memory>

// Bit 2 of fontStyle is bold and justification 1 is centred, the same values that MakeBold and
// MakeCentred set.
TextStyle MakeTitleStyle()
{
  TextStyle style = makeDefaultTextStyle();
  style.size = 28.0;
  style.fontStyle = 2;
  style.justification = 1;
  return style;
}

TextStyle MakeBoldStyle()
{
  TextStyle style = makeDefaultTextStyle();
  style.size = 12.0;
  style.fontStyle = 2;
  return style;
}

TextStyle MakeHeadingStyle()
{
  TextStyle style = makeDefaultTextStyle();
  style.size = 18.0;
  style.fontStyle = 2;
  return style;
}

// Sets bit 1 and keeps the rest: a title style with fontStyle 2 becomes 3, bold and italic. The
// caller's style is unchanged, since the parameter is a copy.
TextStyle MakeItalic(TextStyle style)
{
  style.fontStyle |= 1;
  return style;
}

TextStyle MakeBold(TextStyle style)
{
  style.fontStyle |= 2;
  return style;
}

TextStyle MakeCentred(TextStyle style)
{
  style.justification = 1;
  return style;
}

TextStyle WithTextSize(TextStyle style, int points)
{
  style.size = double(points);
  return style;
}

TextStyle WithTextColor(TextStyle style, lumo::Color colour)
{
  style.textColor = colour;
  return style;
}

TextStyle WithBackgroundColor(TextStyle style, lumo::Color colour)
{
  style.backgroundColor = colour;
  return style;
}

// Maps channels of 0 to 255 onto 0 to 1 with full opacity, so 112 becomes about 0.44. Values
// outside that range are not clamped here.
lumo::Color builderColour(int red, int green, int blue)
{
  return lumo::Color(float(red) / 255.0f, float(green) / 255.0f, float(blue) / 255.0f, 1.0f);
}

namespace
{
// Returns the type it was given, so callers such as AddNotation need no cast.
template <class T> T* append(Document& document, T* object)
{
  Flow* flow = document.getFlow();
  if (flow == nullptr)
  {
    // The object was made for the flow and has no other owner, so it is deleted here. Callers must
    // go on with the returned pointer, not the one they passed in.
    delete object;
    return nullptr;
  }
  flow->addObject(object);
  return object;
}

NotationFlow* addNotation(Document& document, const prim::String& name, const modern::House* house)
{
  std::unique_ptr<menc::Music> music = ScoreChooser::loadScore(name);
  if (music == nullptr)
  {
    prim::console << "Error: AddNotation: file " << name << " not found.\n";
    return nullptr;
  }
  auto* notation = house != nullptr ? new NotationFlow(document, std::move(music), *house)
                                    : new NotationFlow(document, std::move(music));
  // Runs before the flow receives the object, so the flow is given notation that is already
  // analysed.
  notation->analyze();
  return append(document, notation);
}

ImageFlow* showImage(Document& document, const ResourceId& id, double scale)
{
  auto* image = new ImageFlow(document, id);
  image->scale = scale;
  return append(document, image);
}

// T decides how the manager reads the text. The object is changed and the document refreshed only
// after a successful import; otherwise the call does nothing.
template <class T> void attach(Document& document, FlowObject* object, const prim::String& text)
{
  ResourceManager* manager = document.getResourceManager();
  if (object == nullptr || manager == nullptr)
    return;
  T* resource = manager->importResource<T>(text);
  if (resource == nullptr)
    return;
  object->attachResource(resource->id);
  document.refresh(true);
}
} // namespace

FlowObject* AddTitle(Document& document, const prim::String& text)
{
  return AddTextBox(document, text, WithTextColor(MakeItalic(MakeTitleStyle()), builderColour(112, 149, 193)));
}

FlowObject* AddTextBox(Document& document, const prim::String& text, const TextStyle& style)
{
  return append(document, new TextBox(document, text, style));
}

FlowObject* AddSpace(Document& document, double inches)
{
  const double points = std::trunc(inches * 72.0);
  // Converting NaN, infinity or a value too large for int is undefined, so such input becomes size
  // 0.
  const bool usable = std::isfinite(points) && std::abs(points) < 1.0e6;
  return AddTextBox(document, prim::String(), WithTextSize(makeDefaultTextStyle(), usable ? int(points) : 0));
}

FlowObject* AddLineFill(Document& document)
{
  return append(document, new FlowLineBreak(document, 0.0, 0.0));
}

NotationFlow* AddNotation(Document& document, const prim::String& name)
{
  return addNotation(document, name, nullptr);
}

NotationFlow* AddNotation(Document& document, const prim::String& name, const modern::House& house)
{
  return addNotation(document, name, &house);
}

FlowObject* AddImage(Document& document, const prim::String& path, int justification, double scale)
{
  juce::ignoreUnused(justification);
  ResourceManager* manager = document.getResourceManager();
  if (manager == nullptr)
    return nullptr;
  ImageResource* resource = manager->importResource<ImageResource>(path);
  if (resource == nullptr)
    return nullptr;
  return showImage(document, resource->id, scale);
}

FlowObject* AddEmbeddedImage(Document& document, const prim::String& name, const void* bytes, int count, int unused,
                             double scale)
{
  juce::ignoreUnused(unused);
  ResourceManager* manager = document.getResourceManager();
  if (manager == nullptr)
    return nullptr;
  const ResourceId id(name.juceString());
  // The name serves as the id, so a picture used again under the same name is imported once, and
  // the bytes of later calls are not read.
  if (dynamic_cast<ImageResource*>(manager->findResource(id)) == nullptr)
  {
    auto resource = std::make_unique<ImageResource>(&document);
    if (bytes == nullptr || count <= 0 || !resource->importData(bytes, count))
      return nullptr;
    // The id is set before the manager takes ownership, because showImage() refers to the picture
    // by it.
    resource->id = id;
    manager->addResource(resource.release());
  }
  return showImage(document, id, scale);
}

void AttachAudio(Document& document, FlowObject* object, const prim::String& path)
{
  attach<AudioResource>(document, object, path);
}

void AttachVideo(Document& document, FlowObject* object, const prim::String& address)
{
  attach<VideoResource>(document, object, address);
}

MultipleChoiceFlow* AddMultipleChoice(Document& document, const prim::String& question, const TextStyle& style)
{
  return append(document, new MultipleChoiceFlow(document, question, document.getGlobals().typefaces, style));
}

// Appends in flow order without clearing the array first, and looks only at the flow's own
// objects, not inside them.
void CollectNotationFlows(Flow& flow, juce::Array<NotationFlow*>& flows)
{
  for (prim::count i = 0; i < flow.getObjectCount(); ++i)
    if (auto* notation = dynamic_cast<NotationFlow*>(flow.getObject(i)))
      flows.add(notation);
}
