/*
 * Carries out text box commands on an open document: it parses the words of one command line, acts
 * on the document and prints results to prim::console. runTextCommand tries the append command
 * first, then the editing commands, then the box listing. The bool that comes back tells whether
 * the words were taken, not whether the work succeeded, so a missing text box prints an error and
 * still counts as handled. Edits go through the document's event stack, its Content or the TextBox
 * itself, depending on the command. Selection and caret stay in the document between commands,
 * while the typefaces and clipboards are reached through the Globals.
 */
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/DocText.h"

#include "services/Globals.h"
#include "services/ResourcesFolder.h"
#include "devtools/snvtool/EngraveScore.h"
#include "devtools/snvtool/Typefaces.h"
#include "document/Content.h"
#include "document/Document.h"
#include "document/Event.h"
#include "document/Flow.h"
#include "document/Page.h"
#include "document/TextBox.h"
#include "primitives/String.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// A whole word as a finite number.
bool reals(const juce::StringArray& words, int first, int count, double* values)
{
  // Too few words left is a plain failure, which lets callers try an option and fall back. With 5
  // words, first 4 and count 4, 8 > 5 gives false. When a later word fails to parse, the values
  // before it have already been written.
  if (first + count > words.size())
    return false;
  for (int i = 0; i < count; ++i)
    if (!snvtool::realArgument(words[first + i], values[i]))
      return false;
  return true;
}

// The four values go in as given, narrowed to float, with no range check.
lumo::Color colour(const double* v)
{
  return lumo::Color(float(v[0]), float(v[1]), float(v[2]), float(v[3]));
}

void loadTypefaces(Globals& globals)
{
  snvtool::loadDocumentTypefaces(globals);
}

// Options are read from the second word up to the first word that does not form a complete option,
// and everything from there on is text. "text size 12 Hello" sets the size and leaves "Hello",
// while "text size large" has no number after "size", so the text is "size large". An option word
// after the text has begun is text too.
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
      // The style key is an integer, so a fraction is cut off: 2.7 gives 2.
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
      // Steps over the value; the loop's own increment steps over the option word.
      ++i;
    }
    else if ((option == "background" || option == "frame") && reals(words, i + 1, 4, v))
    {
      (option == "background" ? style.backgroundColor : style.borderColor) = colour(v);
      // Steps over the four channels. With "background" at index 1 the values are at 2 to 5, so i
      // becomes 5 and the loop goes on at 6.
      i += 4;
    }
    else
      break;
  }
  juce::StringArray rest;
  for (; i < words.size(); ++i)
    rest.add(words[i]);
  // Each backslash followed by n or t is converted, so those two pairs cannot be written literally
  // in a box's text.
  const juce::String text = rest.joinIntoString(" ").replace("\\n", "\n").replace("\\t", "\t");
  // Must come before the box is made, since a text box measures its text with these typefaces.
  loadTypefaces(document.getGlobals());
  auto* box = new TextBox(document, text, style);
  box->studentCanEdit = student;
  document.getFlow()->addObject(box);
  return true;
}

// The number printed for a box is its index among all flow objects, the same index that "select"
// takes. If objects 0 and 1 are of other kinds, the first text box prints as "box 2".
void printBoxes(Document& document, bool characters)
{
  using snvtool::shortestNumber;
  Flow& flow = *document.getFlow();
  // Positions and sizes are read from the regions and the layout, so the flow is laid out before
  // anything is printed.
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
    // Character positions are relative to the text's origin; adding it gives box coordinates.
    const prim::planar::Vector origin = box->textOrigin();
    for (const TextLayout::Word& word : box->layout.words)
      for (prim::count k = 0; k < word.size(); ++k)
      {
        // The printed index is the word's first index plus k, so k 2 in a word starting at 6
        // prints "char 8". The code is padded to at least four hex digits: 0x41 prints as U+0041,
        // and longer codes keep all their digits.
        const TextCharacter& c = word.characters[k];
        prim::console << "char " << (word.first + k) << " U+"
                      << juce::String::toHexString(c.code).paddedLeft('0', 4).toUpperCase() << " at "
                      << shortestNumber(c.position.x + origin.x).c_str() << " "
                      << shortestNumber(c.position.y + origin.y).c_str() << "\n";
      }
  }
}
// The box the editing commands act on: the selected text box, else the
// first text box of the flow.
TextBox* targetBox(Document& document)
{
  if (TextBox* box = document.getSelectedTextBox())
    return box;
  Flow& flow = *document.getFlow();
  for (prim::count i = 0; i < flow.getObjectCount(); ++i)
    if (auto* box = dynamic_cast<TextBox*>(flow.getObject(i)))
      return box;
  return nullptr;
}

// Starting past the last word gives an empty string, so "clipboard" alone puts an empty text on
// the clipboard.
juce::String restOfLine(const juce::StringArray& words, int from)
{
  juce::StringArray rest;
  for (int i = from; i < words.size(); ++i)
    rest.add(words[i]);
  return rest.joinIntoString(" ").replace("\\n", "\n").replace("\\t", "\t");
}

// The word is read as a double and accepted only when it is whole, so 2.5 is refused. The limit of
// 9.0e15 lies below 2^53, up to which a double holds every integer exactly. On failure the value
// is left untouched.
bool integerWord(const juce::String& word, prim::int64& value)
{
  double v = 0;
  if (!snvtool::realArgument(word, v) || v != std::floor(v) || std::fabs(v) > 9.0e15)
    return false;
  value = prim::int64(v);
  return true;
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647. The lower bound is -2147483647, so
// the result can be negated without overflow.
prim::int32 clamp32(prim::int64 v)
{
  return prim::int32(std::max<prim::int64>(-0x7fffffff, std::min<prim::int64>(v, 0x7fffffff)));
}

// A point of the box in inches as a workspace pixel (y up).
prim::planar::IntVector boxPixel(const TextBox& box, double x, double y)
{
  // Points are measured from the box's first region, even when it has several. Without a region or
  // a page group the result is a default vector, and the callers still send their events there.
  const FlowRegion* region = box.regions.size() > 0 ? box.regions[0] : nullptr;
  PageGroup* group = box.getDocument().getPageGroup();
  if (region == nullptr || group == nullptr)
    return {};
  const Page* page = region->getPage() >= 0 && region->getPage() < group->getPageCount()
                         ? group->getPage(region->getPage())
                         : nullptr;
  const prim::planar::IntVector origin = page != nullptr ? page->positionInWorkspace : prim::planar::IntVector();
  // Turns inches into pixels at the current zoom: at 96 pixels per inch and zoom 2, an x of 1.5 is
  // 288 pixels from the region's position.
  const double scale = box.getGlobals().pixelsPerInch * group->getZoom();
  const prim::planar::IntVector at = region->getPixelPosition();
  // Bounds the rounded value to a thousand million either way and turns a non-finite one into 0,
  // because converting a double that does not fit the integer type is undefined.
  const auto pixel = [](double v) {
    return prim::int64(std::isfinite(v) ? std::max(-1.0e9, std::min(std::round(v), 1.0e9)) : 0.0);
  };
  return prim::planar::IntVector(origin.x + at.x + pixel(x * scale), origin.y + at.y + pixel(y * scale));
}

// Without an event stack the event is dropped silently, and the command still counts as handled.
void dispatch(Document& document, const InputEvent& event)
{
  if (EventStack* stack = document.getEventStack())
    stack->dispatch(event);
}

// Sends a press and a release at the same pixel. The count travels on the press only; the release
// carries the press position instead.
void click(Document& document, TextBox& box, const double* v, prim::int64 count)
{
  const prim::planar::IntVector at = boxPixel(box, v[0], v[1]);
  InputEvent down(at, InputEvent::MouseDown, InputEvent::LeftButton);
  down.clickCount = clamp32(count);
  dispatch(document, down);
  InputEvent up(at, InputEvent::MouseUp, 0);
  up.mouseDownPosition = at;
  dispatch(document, up);
}

void drag(Document& document, TextBox& box, const double* v)
{
  // Both points are worked out before the first event is sent, so a change of layout or zoom
  // caused by the press cannot shift the end point.
  const prim::planar::IntVector from = boxPixel(box, v[0], v[1]), to = boxPixel(box, v[2], v[3]);
  InputEvent down(from, InputEvent::MouseDown, InputEvent::LeftButton);
  down.clickCount = 1;
  dispatch(document, down);
  InputEvent moved(to, InputEvent::MouseDrag, InputEvent::LeftButton);
  moved.mouseDownPosition = from;
  dispatch(document, moved);
  InputEvent up(to, InputEvent::MouseUp, 0);
  up.mouseDownPosition = from;
  // No mouse tracking stands behind these events, so the release has to be marked as the end of a
  // drag by hand.
  up.wasDragged = true;
  dispatch(document, up);
}

// Quotes and line feeds inside the text are not escaped, so a text with line feeds prints over
// several lines.
juce::String quotedText(const juce::String& text)
{
  return "\"" + text + "\"";
}

// The box's text, its runs of equal key, size and colour, caret, selection
// and both clipboards.
void printRuns(Document& document, const TextBox& box)
{
  using snvtool::shortestNumber;
  prim::console << "text " << quotedText(box.getPlainText()) << "\n";
  const prim::Array<TextCharacter>& c = box.characters;
  // Each pass prints one run, with both ends inclusive. Five characters of which the first three
  // match give "run 0-2" and "run 3-4"; an empty box prints no run line.
  for (prim::count first = 0; first < c.n();)
  {
    prim::count last = first;
    // The comparison is exact, so the smallest difference in size or in one colour channel starts
    // a new run.
    const auto same = [](const TextCharacter& a, const TextCharacter& b) {
      return a.style == b.style && a.size == b.size && a.colour.red == b.colour.red &&
             a.colour.green == b.colour.green && a.colour.blue == b.colour.blue && a.colour.alpha == b.colour.alpha;
    };
    while (last + 1 < c.n() && same(c[last + 1], c[first]))
      ++last;
    juce::Array<TextCharacter> run;
    for (prim::count i = first; i <= last; ++i)
      run.add(c[i]);
    const TextCharacter& r = c[first];
    std::string line = "run " + std::to_string(first) + "-" + std::to_string(last) + " key " +
                       std::to_string(r.style) + " size " + shortestNumber(r.size) + " colour " +
                       shortestNumber(r.colour.red) + " " + shortestNumber(r.colour.green) + " " +
                       shortestNumber(r.colour.blue) + " " + shortestNumber(r.colour.alpha) + " ";
    prim::console << line.c_str() << quotedText(textOfCharacters(run)) << "\n";
    first = last + 1;
  }
  prim::console << "caret " << prim::int64(box.cursor) << "\n";
  prim::console << "selection " << prim::int64(box.selection.getStart()) << " " << prim::int64(box.selection.getEnd())
                << "\n";
  Globals& globals = document.getGlobals();
  prim::console << "text clipboard " << prim::int64(globals.textClipboard.size()) << "\n";
  if (globals.systemClipboard)
    prim::console << "system clipboard " << quotedText(globals.getSystemClipboardText()) << "\n";
}

// Gives false for unknown words and for known commands with wrong arguments, and the caller then
// goes on to its own commands. "select", "clipboard" and "event" are matched first because they
// need no target box.
bool runEditCommand(Document& document, const juce::StringArray& words)
{
  const juce::String command = words[0];
  // The Content takes the workspace's size as a repaint would, so that the
  // pages stand where the window would show them.
  document.refresh(false);
  Flow& flow = *document.getFlow();
  prim::int64 n[4] = {};
  double v[4] = {};
  if (command == "select" && words.size() == 2 && integerWord(words[1], n[0]))
  {
    auto* box = dynamic_cast<TextBox*>(flow.getObject(n[0]));
    if (box == nullptr)
      prim::console << "Error: no text box " << n[0] << "\n";
    else
      document.selectFlowObject(box);
    return true;
  }
  if (command == "clipboard")
  {
    document.getGlobals().copyToSystemClipboard(restOfLine(words, 1));
    return true;
  }
  if (command == "event" && words.size() == 4 && integerWord(words[2], n[1]) && integerWord(words[3], n[2]))
  {
    prim::int32 type = 0;
    if (words[1] == "key")
      type = InputEvent::Key;
    else if (words[1] == "char")
      type = InputEvent::Character;
    else if (integerWord(words[1], n[0]))
      type = clamp32(n[0]);
    else
      return false;
    // The type set on the next line replaces whatever the constructor chose. "event char 65 0"
    // thus sends a Character event with code 65 and no modifiers.
    InputEvent event(clamp32(n[1]), true, n[2]);
    event.type = type;
    dispatch(document, event);
    return true;
  }
  // Checked before the target box is looked up, so that words meant for another command give false
  // instead of an error about a missing box.
  const bool known = command == "type" || command == "click" || command == "drag" || command == "chars" ||
                     command == "cut" || command == "copy" || command == "paste" || command == "runs";
  if (!known)
    return false;
  TextBox* box = targetBox(document);
  if (box == nullptr)
  {
    prim::console << "Error: no text box for " << command << "\n";
    return true;
  }
  if (command == "type" && words.size() >= 2)
  {
    const juce::String text = restOfLine(words, 1);
    if (Content* content = document.getContent())
      content->insertTextAtCaret(text);
  }
  else if (command == "click" && (words.size() == 3 || words.size() == 4) && reals(words, 1, 2, v))
  {
    // One click unless a count follows. A bad count gives false before any event is sent.
    n[0] = 1;
    if (words.size() == 4 && !integerWord(words[3], n[0]))
      return false;
    click(document, *box, v, n[0]);
  }
  else if (command == "drag" && words.size() == 5 && reals(words, 1, 4, v))
    drag(document, *box, v);
  else if (command == "chars" && words.size() == 5 && integerWord(words[1], n[0]) && integerWord(words[2], n[1]) &&
           integerWord(words[3], n[2]) && snvtool::realArgument(words[4], v[0]))
  {
    // The range is inclusive and cut to the text: "chars 2 99 1 12" on ten characters changes 2 to
    // 9. A first index beyond the last changes nothing.
    for (prim::int64 i = std::max<prim::int64>(0, n[0]); i <= n[1] && i < box->characters.n(); ++i)
    {
      box->characters[i].style = clamp32(n[2]);
      box->characters[i].size = v[0];
    }
    // The characters were written directly, so the layout has to be redone to match their new
    // sizes.
    flow.layout();
  }
  else if (command == "cut" && words.size() == 1)
    box->cut(true);
  else if (command == "copy" && words.size() == 1)
    box->copy();
  else if (command == "paste" && words.size() == 1)
    box->paste();
  else if (command == "runs" && words.size() == 1)
    printRuns(document, *box);
  else
    return false;
  return true;
}
} // namespace

bool runTextCommand(Document& document, const juce::StringArray& words)
{
  if (words[0] == "text")
    return addText(document, words);
  // The refresh in this call happens even when the words are no editing command, so "boxes" prints
  // from a refreshed document.
  if (runEditCommand(document, words))
    return true;
  if (words[0] == "boxes" && (words.size() == 1 || (words.size() == 2 && words[1] == "chars")))
  {
    printBoxes(document, words.size() == 2);
    return true;
  }
  return false;
}

void snvtool::loadDocumentTypefaces(Globals& globals)
{
  // A table that already holds typefaces counts as loaded, which makes repeated calls cheap.
  if (globals.typefaces.typefaces.n() == 0)
  {
    snvtool::loadTable(globals.typefaces, findResourcesFolder());
    globals.collectCodePoints();
  }
}
