/*
 * Runs scripted edits on whole flow objects and prints the state they leave behind.
 * runFlowEditCommand matches the words in one chain of conditions and calls the document, its
 * flow, its page group or its content; printFlow then shows objects, cursor, selection and
 * resources. Inserts go to the document's current cursor, so a script places it with "cursor"
 * first and looks at the outcome with "flow".
 */
#include "devtools/snvtool/DocFlowEdit.h"

#include "services/Globals.h"
#include "services/ResourcesFolder.h"
#include "devtools/snvtool/EngraveScore.h"
#include "devtools/snvtool/Typefaces.h"
#include "document/Content.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/FlowObject.h"
#include "document/ImageFlow.h"
#include "document/Page.h"
#include "document/TextBox.h"
#include "assets/ImageResource.h"
#include "assets/Resource.h"
#include "primitives/String.h"
#include "tests/support/document/DocumentTestAccess.h"

#include <typeinfo>

namespace
{
void say(const juce::String& line)
{
  prim::console << line + "\n";
}

// Accepts an optional minus and 1 to 15 digits, which keeps the conversion well inside 64 bits. A
// lone "-" or "1-2" is refused, and value is then left untouched.
bool integer(const juce::String& word, prim::int64& value)
{
  const juce::String digits = word.startsWithChar('-') ? word.substring(1) : word;
  if (digits.isEmpty() || !digits.containsOnly("0123456789") || digits.length() > 15)
    return false;
  value = word.getLargeIntValue();
  return true;
}

juce::String number(double value)
{
  return juce::String(snvtool::shortestNumber(value).c_str());
}

// The class name of a flow object (global namespace: the mangled name is
// its length, then the name).
juce::String className(const FlowObject& object)
{
  juce::String name = typeid(object).name();
  // For a class TextBox the raw name is "7TextBox"; a class with a name of ten or more letters
  // loses two digits here.
  while (name.isNotEmpty() && juce::CharacterFunctions::isDigit(name[0]))
    name = name.substring(1);
  return name;
}

void printFlow(Document& document)
{
  // The flow is used without a test: runFlowEditCommand has already turned away a document that
  // has none.
  Flow* flow = document.getFlow();
  for (prim::count i = 0; i < flow->getObjectCount(); ++i)
  {
    const FlowObject* object = flow->getObject(i);
    juce::String line;
    line << "object " << i << " " << className(*object) << " regions " << flow->getFirstRegionIndex(object) << "-"
         << flow->getLastRegionIndex(object);
    // Line ends are written as a backslash and n, so that the object stays on one line.
    if (const auto* box = dynamic_cast<const TextBox*>(object))
      line << " \"" << box->getPlainText().replace("\n", "\\n") << "\"";
    if (const auto* image = dynamic_cast<const ImageFlow*>(object))
      line << " image " << image->imageId.toString() << " " << number(image->size.x) << " " << number(image->size.y)
           << " scale " << number(image->scale) << " justification " << image->justification;
    say(line);
  }
  // The cursor is a region number and a side, in the same numbering as the regions printed for the
  // objects above.
  if (const PageGroup* group = document.getPageGroup())
    say("cursor " + juce::String(group->cursor.region) + (group->cursor.after ? " after" : " before"));
  const prim::planar::IntVector range = document.getSelectionRange();
  say("range " + juce::String(range.x) + " " + juce::String(range.y));
  say(juce::String("mode ") + (document.isCursorMode() ? "cursor" : "object"));
  say("selected " + juce::String(document.getSelectedIndex()));
  say("assignment type " + juce::String(document.getAssignmentType()));
  // Resources come in the manager's order. Image sizes are printed as width and height; the other
  // kinds print 0 0, which gives all these lines the same number of columns.
  if (ResourceManager* manager = document.getResourceManager())
    for (prim::int64 i = 0; i < manager->getNumResources(); ++i)
    {
      ResourceManager::Resource* resource = manager->getResource(i);
      juce::String line;
      line << "resource " << resource->id.toString() << " ";
      if (const auto* image = dynamic_cast<const ImageResource*>(resource))
        line << "ImageResource " << image->size.x << " " << image->size.y;
      else if (dynamic_cast<const AudioResource*>(resource) != nullptr)
        line << "AudioResource 0 0";
      else
        line << "VideoResource 0 0";
      line << " comment \"" << resource->comment.juceString() << "\"";
      say(line);
    }
}
} // namespace

bool runFlowEditCommand(Globals& globals, Document& document, const juce::StringArray& words)
{
  const juce::String command = words[0];
  Flow* flow = document.getFlow();
  PageGroup* group = document.getPageGroup();
  // The branches below use both pointers without testing them again, so without a flow or a page
  // group no command is accepted, not even echo.
  if (flow == nullptr || group == nullptr)
    return false;
  // Filled by integer() inside the conditions. A branch body may rely on them because its own
  // condition had to succeed first.
  prim::int64 a = 0, b = 0;
  if (command == "insert" && words[1] == "text" && words.size() >= 3)
  {
    // An empty typeface table is loaded before text goes in, and collectCodePoints follows because
    // it works on the loaded table. Later inserts find the table filled and skip this.
    if (globals.typefaces.typefaces.n() == 0)
    {
      snvtool::loadTable(globals.typefaces, findResourcesFolder());
      globals.collectCodePoints();
    }
    juce::StringArray text(words);
    // Drops "insert" and "text"; "insert text a b" adds "a b".
    text.removeRange(0, 2);
    document.addTextAtCursor(text.joinIntoString(" "), true, false);
  }
  else if (command == "insert" && words[1] == "image" && words.size() == 3)
    document.addImageAtCursor(words[2], true);
  else if (command == "insert" && words[1] == "linefill" && words.size() == 2)
    document.addLineFillAtCursor();
  else if (command == "insert" && words[1] == "pagefill" && words.size() == 2)
    document.addPageBreakAtCursor();
  else if (command == "cursor" && words.size() == 3 && integer(words[1], a) &&
           (words[2] == "before" || words[2] == "after"))
  {
    // Cursor mode comes first, then cursor and anchor are set to the same gap, and only then is
    // the flow told to place the cursor, since it is handed the new value.
    document.enterCursorMode();
    group->cursor = group->anchor = FlowGap(a, words[2] == "after");
    flow->placeCursor(group->cursor, false);
  }
  else if (command == "range" && words.size() == 3 && integer(words[1], a) && integer(words[2], b))
    document.setSelectionRange(a, b);
  else if (command == "delete" && words.size() == 1)
  {
    // Without content there is nothing to delete, yet the command still counts as run.
    if (Content* content = document.getContent())
      content->deleteSelectedObjects();
  }
  else if ((command == "copy" || command == "cut") && words.size() == 2 && words[1] == "objects")
    document.cutOrCopyObjects(command == "cut");
  else if (command == "paste" && words.size() == 2 && words[1] == "objects")
    document.pasteObjects();
  else if (command == "drop" && words.size() == 2 && words[1] == "history")
    DocumentTestAccess::dropHistory(document);
  else if (command == "flow" && words.size() == 1)
    printFlow(document);
  else if (command == "echo")
    say(words.joinIntoString(" "));
  else
    return false;
  return true;
}
