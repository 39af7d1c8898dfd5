/*
 * Prints a loaded document as text, one line per flow object, or one line about its page group.
 * runFlowDumpCommand recognises the words and hands flow-dump to dumpFlow, which finds the kind of
 * an object by trying casts and lets a helper for that kind write the details. The helpers return
 * text and only dumpFlow and page-info print, so a line goes out whole. Images and attachments
 * share resourceText, which looks an id up in the document's resource manager.
 */
#include "devtools/snvtool/DocFlowDump.h"
#include "assessment/MultipleChoiceFlow.h"
#include "assessment/NotationFlow.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/FlowBreaks.h"
#include "document/ImageFlow.h"
#include "document/Page.h"
#include "document/TextBox.h"
#include "assets/ImageResource.h"
#include "assets/Resource.h"
#include "graph/AnalysisToken.h"
#include "graph/MusicNode.h"
#include "score/Music.h"
#include "primitives/String.h"

namespace
{
void say(const juce::String& line)
{
  prim::console << line + "\n";
}

// Line ends and tabs written as \n and \t, so that one object is one line.
juce::String quoted(const juce::String& text)
{
  // Backslashes are doubled first; done later, this would also double the ones the other
  // replacements put in. A line end thus becomes a backslash and n, while a backslash and n
  // already in the text become two backslashes and n.
  return "\"" + text.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t").replace("\"", "\\\"") + "\"";
}

juce::String colourText(const lumo::Color& c)
{
  // The channels are scaled from 0..1 to 0..255 and rounded: 0.2 prints as 51 and 1.0 as 255.
  return juce::String(juce::roundToInt(c.red * 255.0f)) + "," + juce::String(juce::roundToInt(c.green * 255.0f)) + "," +
         juce::String(juce::roundToInt(c.blue * 255.0f)) + "," + juce::String(juce::roundToInt(c.alpha * 255.0f));
}

juce::String styleText(const TextStyle& style)
{
  // Style, size and justification are printed as their stored numbers; the bullet alone is in
  // hexadecimal.
  return "style " + juce::String(style.fontStyle) + " size " + juce::String(style.size) + " justification " +
         juce::String(style.justification) + " colour " + colourText(style.textColor) + " background " +
         colourText(style.backgroundColor) + " bullet " + juce::String::toHexString(style.bulletStyle);
}

juce::String resourceText(Document& document, const ResourceId& id)
{
  ResourceManager* manager = document.getResourceManager();
  // Without a manager the resource is null. A dynamic_cast of null gives null again, so the tests
  // below all fail and the text is "missing", the same as for an id that is not found.
  ResourceManager::Resource* resource = manager != nullptr ? manager->findResource(id) : nullptr;
  if (auto* image = dynamic_cast<ImageResource*>(resource))
    return "image " + juce::String(image->size.x) + "x" + juce::String(image->size.y);
  if (dynamic_cast<AudioResource*>(resource) != nullptr)
    return "audio " + juce::String(resource->getDataSize()) + " bytes";
  if (dynamic_cast<VideoResource*>(resource) != nullptr)
  {
    const juce::URL address = resource->getAddress();
    // A video with an address shows the address, query parameters included; one without shows the
    // size of its data.
    return "video " + (address.isEmpty() ? juce::String(resource->getDataSize()) + " bytes" : address.toString(true));
  }
  return "missing";
}

juce::String textOf(const TextBox& box)
{
  juce::String text;
  for (prim::count i = 0; i < box.characters.n(); ++i)
    text += juce::juce_wchar(box.characters[i].code);
  return text;
}

juce::String scoreText(NotationFlow& score)
{
  juce::String line = "assessment " + juce::String(score.assessmentType) + " display " +
                      juce::String(score.TheoryLineDisplayStyle) + " random " + juce::String(score.RandomWidth) + " " +
                      juce::String(score.RandomAccidentals);
  // A score without music ends its line here, so a reader of the output must not count on the
  // beams and tokens parts.
  menc::Music* music = score.getMusic();
  if (music == nullptr)
    return line;
  line << " beams " << juce::String(music->beamStyle);
  prim::Array<graph::AnalysisToken*> tokens;
  graph::MusicNode::collectAnalysisTokens(music->getTop(), tokens);
  line << " tokens " << juce::String(tokens.n());
  // The lock and the answer are reported for the first token alone; the count before it covers
  // them all. An empty list leaves this part out.
  if (tokens.n() > 0)
    line << " first " << (tokens[0]->isAnalysisLocked() ? "locked" : "open") << " answered "
         << (tokens[0]->studentAnalysis.isEmpty() ? "0" : "1");
  return line;
}

void dumpFlow(Document& document)
{
  Flow* flow = document.getFlow();
  if (flow == nullptr)
    return;
  for (prim::count i = 0; i < flow->getObjectCount(); ++i)
  {
    FlowObject* object = flow->getObject(i);
    juce::String line = "object " + juce::String(i) + " ";
    // The first cast that succeeds names the object, so a class derived from one of these kinds
    // prints as that kind. A new kind prints as "other" until it gets a branch of its own, placed
    // before that of any base class it has here.
    if (auto* box = dynamic_cast<TextBox*>(object))
      line << "text " << quoted(textOf(*box)) << " " << styleText(box->style);
    else if (auto* image = dynamic_cast<ImageFlow*>(object))
      line << "image " << image->imageId.toString() << " " << resourceText(document, image->imageId) << " scale "
           << juce::String(image->getScale());
    else if (auto* score = dynamic_cast<NotationFlow*>(object))
      line << "score " << scoreText(*score);
    else if (auto* question = dynamic_cast<MultipleChoiceFlow*>(object))
    {
      juce::String correct;
      for (MultipleChoiceFlow::Choice* choice : question->items)
        correct << (choice->isCorrect ? "1" : "0");
      line << "question " << quoted(question->text.juceString()) << " points " << juce::String(question->points)
           << " choices " << juce::String(question->items.size()) << " correct " << correct;
    }
    else if (dynamic_cast<FlowLineBreak*>(object) != nullptr)
      line << "line-fill";
    else
      line << "other";
    // Attachments are added after the kind's own text, whatever the kind, in their stored order.
    for (int k = 0; k < object->attachments.n(); ++k)
      line << " attached " << resourceText(document, object->attachments[k]);
    say(line);
  }
}
} // namespace

// The result tells whether the words were recognised, not whether anything was printed: a document
// without a flow or a page group gives no output and still true. Extra words after either command
// make it false, which leaves them to the caller.
bool runFlowDumpCommand(Document& document, const juce::StringArray& words)
{
  if (words[0] == "flow-dump" && words.size() == 1)
  {
    dumpFlow(document);
    return true;
  }
  if (words[0] == "page-info" && words.size() == 1)
  {
    if (PageGroup* group = document.getPageGroup())
      say("page flow " + juce::String(group->getLayout()) + " zoom " + juce::String(group->getZoom()) + " " +
          (group->isPortrait() ? "portrait" : "landscape"));
    return true;
  }
  return false;
}
