// snvtool doc run's score-editing commands: the graphics the last paint
// registered, presses, drags and releases dispatched through the document's
// event stack at a node's graphic or at a page point, the score's selection,
// the window's tip, typed characters sent to a selected score, and the
// analysis-token editor: its state, typing, keys and Return, and the layers
// of a token.
#include "devtools/snvtool/DocScoreEdit.h"

#include "assessment/AnalysisTokenEditor.h"
#include "assessment/AnswerChecks.h"
#include "assessment/NotationFlow.h"
#include "assessment/ScoreWalks.h"
#include "devtools/snvtool/DocNoteActions.h"
#include "document/Content.h"
#include "document/Document.h"
#include "document/Event.h"
#include "document/Flow.h"
#include "document/Page.h"
#include "engraving/Stamp.h"
#include "graph/AnalysisToken.h"
#include "graph/MarkupToken.h"
#include "graph/MusicNode.h"
#include "primitives/String.h"
#include "tests/support/document/HeadlessWindow.h"

#include <cmath>

namespace
{
void say(const prim::String& line)
{
  prim::console << line << "\n";
}

NotationFlow* scoreNumber(Document& document, prim::int64 k)
{
  Flow* flow = document.getFlow();
  if (flow == nullptr)
    return nullptr;
  for (prim::count i = 0; i < flow->getObjectCount(); ++i)
    if (auto* score = dynamic_cast<NotationFlow*>(flow->getObject(i)); score != nullptr && k-- == 0)
      return score;
  return nullptr;
}

prim::Array<graph::AnalysisToken*> tokensOf(NotationFlow& score)
{
  prim::Array<graph::AnalysisToken*> tokens;
  if (score.graph != nullptr && score.graph->getTop() != nullptr)
    graph::MusicNode::collectAnalysisTokens(score.graph->getTop(), tokens);
  return tokens;
}

prim::int64 tokenIndex(NotationFlow& score, const graph::AnalysisToken* token)
{
  const prim::Array<graph::AnalysisToken*> tokens = tokensOf(score);
  for (prim::count i = 0; i < tokens.n(); ++i)
    if (tokens[i] == token)
      return i;
  return -1;
}

// "P.V" for a note, "token P", "markup P.K", "other" for anything else.
juce::String nodeName(NotationFlow& score, graph::MusicNode* node)
{
  if (node == nullptr)
    return "none";
  if (dynamic_cast<graph::NoteNode*>(node) != nullptr)
    return noteName(score, node);
  if (auto* token = dynamic_cast<graph::AnalysisToken*>(node))
    return "token " + juce::String(tokenIndex(score, token));
  if (auto* marking = dynamic_cast<graph::MarkupToken*>(node))
  {
    graph::MarkupTokenContainer* container = marking->parentContainer;
    const prim::int64 p = container != nullptr ? tokenIndex(score, container->parentAnalysisToken) : -1;
    const int k = container != nullptr ? container->markupTokens.indexOf(marking) : -1;
    return "markup " + juce::String(p) + "." + juce::String(k);
  }
  return "other";
}

// The node named by words[from] (and words[from + 1] for a token or a
// marking); null when there is none.
graph::MusicNode* namedNode(NotationFlow& score, const juce::StringArray& words, int from, int& used)
{
  used = 1;
  if (from >= words.size())
    return nullptr;
  const juce::String first = words[from];
  if ((first == "token" || first == "markup") && from + 1 < words.size())
  {
    used = 2;
    const juce::String name = words[from + 1];
    const prim::Array<graph::AnalysisToken*> tokens = tokensOf(score);
    const juce::String p = first == "token" ? name : name.upToFirstOccurrenceOf(".", false, false);
    if (!p.containsOnly("0123456789") || p.isEmpty() || p.length() > 9)
      return nullptr;
    const int position = p.getIntValue();
    if (position >= tokens.n())
      return nullptr;
    graph::AnalysisToken* token = tokens[position];
    if (first == "token")
      return token;
    graph::MarkupTokenContainer* container = nullptr;
    if (!graph::Node::findLinked<graph::MarkupTokenContainer>(token, container, graph::TokenLink, graph::Forward))
      return nullptr;
    const juce::String k = name.fromFirstOccurrenceOf(".", false, false);
    if (!k.containsOnly("0123456789") || k.isEmpty() || k.length() > 9)
      return nullptr;
    return container->getMarkupToken(k.getIntValue());
  }
  return findNamedNote(score, first);
}

// Paints the document into a throwaway image, so that the score registers
// the graphics presses are looked up among.
void paintOnce(Document& document)
{
  // The Content takes the workspace's size first, as a repaint would.
  document.refresh(false);
  Content* content = document.getContent();
  if (content == nullptr || content->getWidth() <= 0 || content->getHeight() <= 0)
    return;
  juce::Image image(juce::Image::ARGB, content->getWidth(), content->getHeight(), true);
  juce::Graphics g(image);
  content->paint(g);
}

prim::planar::Vector centreOf(const prim::planar::Box& b)
{
  return prim::planar::Vector((b.Left() + b.Right()) / 2, (b.Bottom() + b.Top()) / 2);
}

// Where a press lands on the node: the centre of its first graphic, or,
// when another node's graphic is hit there too (a stem across a notehead of
// another voice), a point of one of its graphics that only it covers, with
// a pixel to spare each way. The boxes are shifted as the click-through
// manager shifts them.
bool pressPoint(NotationFlow& score, graph::MusicNode* node, double zoom, prim::planar::Vector& point,
                prim::int64& page)
{
  const double e = 0.015 / (zoom > 0 ? zoom : 1.0);
  const auto hits = [&](const modern::StampGraphic* g, prim::planar::Vector q) {
    const prim::planar::Box& b = g->paintedBounds;
    return b.Left() <= q.x && q.x < b.Right() && b.Bottom() - (e + 0.015) <= q.y && q.y < b.Top() - (0.01 - e);
  };
  const auto onlyThis = [&](prim::int64 k, prim::planar::Vector q) {
    bool mine = false;
    for (const modern::StampGraphic* g : score.paintedGraphics)
      if (g != nullptr && g->node != nullptr && g->paintedPage == k && !g->paintedBounds.IsEmpty() && hits(g, q))
      {
        if (g->node != node)
          return false;
        mine = true;
      }
    return mine;
  };
  const double spare = 0.012 / (zoom > 0 ? zoom : 1.0);
  modern::StampGraphic* first = nullptr;
  for (modern::StampGraphic* graphic : score.paintedGraphics)
  {
    if (graphic == nullptr || graphic->node != node || graphic->paintedPage < 0 || graphic->paintedBounds.IsEmpty())
      continue;
    if (first == nullptr)
      first = graphic;
    const prim::planar::Box& b = graphic->paintedBounds;
    const prim::int64 k = graphic->paintedPage;
    for (int i = 0; i <= 20; ++i)
      for (int j = 0; j <= 20; ++j)
      {
        const prim::planar::Vector q(b.Left() + b.Width() * (0.5 + (j % 2 ? 1 : -1) * (j / 2) / 20.0),
                                     b.Bottom() - (e + 0.015) + (b.Height() + 2 * e + 0.005) * i / 20.0);
        if (onlyThis(k, q) && onlyThis(k, q + prim::planar::Vector(0, spare)) &&
            onlyThis(k, q - prim::planar::Vector(0, spare)) && onlyThis(k, q + prim::planar::Vector(spare, 0)) &&
            onlyThis(k, q - prim::planar::Vector(spare, 0)))
        {
          point = q;
          page = k;
          return true;
        }
      }
  }
  if (first == nullptr)
    return false;
  point = centreOf(first->paintedBounds);
  page = first->paintedPage;
  return true;
}

// The flow routes a mouse event to the object under it (a drag and the
// release to the one pressed) and tells whether it was consumed, which the
// event stack does not report.
bool dispatch(Document& document, const InputEvent& event)
{
  Flow* flow = document.getFlow();
  return flow != nullptr && flow->respond(event);
}

// The workspace pixel of a page point, false without such a page.
bool pixelOf(Document& document, prim::int64 page, prim::planar::Vector point, prim::planar::IntVector& pixel)
{
  PageGroup* group = document.getPageGroup();
  const Page* shown = group != nullptr ? group->getPage(page) : nullptr;
  if (shown == nullptr)
    return false;
  pixel = group->toPixelPosition(*shown, point);
  return true;
}

void printGraphics(NotationFlow& score)
{
  prim::int64 i = 0;
  for (modern::StampGraphic* graphic : score.paintedGraphics)
  {
    if (graphic == nullptr || graphic->node == nullptr || graphic->paintedBounds.IsEmpty())
    {
      ++i;
      continue;
    }
    const prim::planar::Box& b = graphic->paintedBounds;
    say(prim::String("graphic ") << i++ << " " << prim::String(nodeName(score, graphic->node)) << " page "
                                 << graphic->paintedPage << " box " << b.Left() << " " << b.Bottom() << " "
                                 << b.Right() << " " << b.Top() << " serial " << graphic->selectionKey);
  }
}

// Where a press on the node lands, as a pixel; false (with an error
// line) when the node or its graphic is missing.
bool nodeCentre(Document& document, NotationFlow& score, const juce::StringArray& words, int from,
                prim::planar::IntVector& pixel, prim::planar::Vector& centre, prim::int64& page)
{
  int used = 0;
  graph::MusicNode* node = namedNode(score, words, from, used);
  if (node == nullptr)
  {
    say("Error: no node " + prim::String(words.joinIntoString(" ", from)));
    return false;
  }
  paintOnce(document);
  PageGroup* group = document.getPageGroup();
  if (group == nullptr || !pressPoint(score, node, group->getZoom(), centre, page))
  {
    say("Error: no graphic for " + prim::String(nodeName(score, node)));
    return false;
  }
  return pixelOf(document, page, centre, pixel);
}

modern::Stamp* stampOf(graph::NoteNode* note)
{
  graph::Island* island = ScoreWalk::islandOf(note);
  return island != nullptr ? dynamic_cast<modern::Stamp*>(island->getTypesettingInfo()) : nullptr;
}

bool real(const juce::String& word, double& value)
{
  const juce::String trimmed = word.trim();
  if (trimmed.isEmpty() || !trimmed.containsOnly("0123456789.-+eE"))
    return false;
  value = trimmed.getDoubleValue();
  return std::isfinite(value);
}

bool runFlowEdit(Document& document, NotationFlow& score, prim::int64 k, const juce::StringArray& words)
{
  const juce::String what = words[2];
  if (what == "graphics" && words.size() == 3)
    printGraphics(score);
  else if (what == "selected" && words.size() == 3)
    say(prim::String("selected ") << prim::String(nodeName(score, score.selectedNode)) << " counter "
                                  << score.counter << " active " << score.activeRegionIndex);
  else if (what == "release" && words.size() == 3)
  {
    // Released where nothing lies; the flow hands it to the object pressed.
    say(prim::String("consumed ")
        << prim::int64(dispatch(document, InputEvent(prim::planar::IntVector(), InputEvent::MouseUp, 0)) ? 1 : 0));
  }
  else if (what == "press" && words.size() == 6 && words[3] == "at")
  {
    double x = 0, y = 0;
    PageGroup* group = document.getPageGroup();
    if (!real(words[4], x) || !real(words[5], y) || group == nullptr)
      return false;
    prim::planar::IntVector pixel;
    // A point of the first page; pages beyond it are reached by their
    // own coordinates through the page group.
    if (!pixelOf(document, 0, prim::planar::Vector(x, y), pixel))
      return false;
    const bool consumed = dispatch(document, InputEvent(pixel, InputEvent::MouseDown, InputEvent::LeftButton));
    say(prim::String("consumed ") << prim::int64(consumed ? 1 : 0));
  }
  else if (what == "press" && words.size() >= 4)
  {
    prim::planar::IntVector pixel;
    prim::planar::Vector centre;
    prim::int64 page = -1;
    if (nodeCentre(document, score, words, 3, pixel, centre, page))
    {
      const bool consumed = dispatch(document, InputEvent(pixel, InputEvent::MouseDown, InputEvent::LeftButton));
      say(prim::String("consumed ") << prim::int64(consumed ? 1 : 0));
    }
  }
  else if (what == "drag" && words.size() == 5)
  {
    prim::planar::IntVector from;
    prim::planar::Vector centre;
    prim::int64 page = -1, steps = 0;
    if (!words[4].trimCharactersAtStart("-").containsOnly("0123456789") || words[4].length() > 6)
      return false;
    steps = words[4].getLargeIntValue();
    if (!nodeCentre(document, score, words, 3, from, centre, page))
      return true;
    dispatch(document, InputEvent(from, InputEvent::MouseDown, InputEvent::LeftButton));
    // One drag event per staff position, each in the middle of its step on
    // the note's staff of the system pressed.
    int used = 0;
    auto* note = dynamic_cast<graph::NoteNode*>(namedNode(score, words, 3, used));
    const prim::int64 r = score.activeRegionIndex;
    const int start = note == nullptr ? 0 : note->raw.isRest() ? int(note->restPosition) : note->raw.getStaffPosition();
    const int sign = steps < 0 ? -1 : 1;
    prim::planar::IntVector at = from;
    for (prim::int64 i = 1; i <= std::llabs(steps); ++i)
    {
      // Every move lays the score out anew: the region is looked up again.
      auto* region =
          r >= 0 && r < score.regions.size() ? dynamic_cast<NotationFlowRegion*>(score.regions[int(r)]) : nullptr;
      modern::Stamp* stamp = note != nullptr ? stampOf(note) : nullptr;
      if (region == nullptr || region->system == nullptr || stamp == nullptr || score.house == nullptr ||
          stamp->staffRow() < 0 || stamp->staffRow() >= region->system->staffHeights.n())
        break;
      const double space = score.house->SpaceHeight;
      const double staff = region->system->staffHeights[stamp->staffRow()];
      const double target = double(start) + double(sign * i);
      const prim::planar::Vector point(centre.x, region->getPosition().y + region->yOffset +
                                                     (staff + (target + 0.5) / 2) * space);
      if (!pixelOf(document, region->getPage(), point, at))
        break;
      InputEvent drag(at, InputEvent::MouseDrag, InputEvent::LeftButton);
      drag.mouseDownPosition = from;
      dispatch(document, drag);
    }
    InputEvent release(at, InputEvent::MouseUp, 0);
    release.mouseDownPosition = from;
    release.wasDragged = true;
    dispatch(document, release);
  }
  else if ((what == "entry" || what == "friendly" || what == "token-lock") && words.size() == 5)
  {
    const prim::Array<graph::AnalysisToken*> tokens = tokensOf(score);
    const juce::String p = words[3];
    if (p.isEmpty() || p.length() > 9 || !p.containsOnly("0123456789") || p.getIntValue() >= tokens.n())
    {
      say("Error: no token " + prim::String(p));
      return true;
    }
    graph::AnalysisToken* token = tokens[p.getIntValue()];
    if (what != "entry")
    {
      if (words[4] != "on" && words[4] != "off")
        return false;
      if (what == "friendly")
        token->flags = words[4] == "on" ? (token->flags | 1) : (token->flags & ~1);
      else
        token->analysisLocked = words[4] == "on";
      return true;
    }
    const menc::TheoryLineEntry* entry = words[4] == "student"    ? &token->studentAnalysis
                                         : words[4] == "override" ? &token->overrideAnalysis
                                         : words[4] == "engine"   ? &token->automaticAnalysis
                                         : words[4] == "author"   ? &token->getAuthorEntry()
                                                                  : nullptr;
    if (entry == nullptr)
      return false;
    say(prim::String("entry ") << prim::String(p) << " " << prim::String(words[4]) << " \""
                               << entry->getRomanNumeralText() << "\" " << TheoryLineEntryToString(*entry, false));
  }
  else
    return false;
  juce::ignoreUnused(k);
  return true;
}

// A key press as the framework reports it on Linux: a named key (tab,
// left, right, up, down, return, escape, backspace) or one character.
bool editorKey(const juce::StringArray& words, int from, juce::KeyPress& key)
{
  int modifiers = 0;
  for (int i = from + 1; i < words.size(); ++i)
  {
    if (words[i] == "shift")
      modifiers |= juce::ModifierKeys::shiftModifier;
    else if (words[i] == "ctrl")
      modifiers |= juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::commandModifier;
    else if (words[i] == "alt")
      modifiers |= juce::ModifierKeys::altModifier;
    else
      return false;
  }
  const juce::String name = words[from];
  const std::pair<const char*, int> named[] = {
      {"tab", juce::KeyPress::tabKey},       {"left", juce::KeyPress::leftKey},
      {"right", juce::KeyPress::rightKey},   {"up", juce::KeyPress::upKey},
      {"down", juce::KeyPress::downKey},     {"return", juce::KeyPress::returnKey},
      {"escape", juce::KeyPress::escapeKey}, {"backspace", juce::KeyPress::backspaceKey}};
  for (const auto& [keyName, code] : named)
    if (name == keyName)
    {
      key = juce::KeyPress(code, juce::ModifierKeys(modifiers), code < 32 ? juce::juce_wchar(code) : 0);
      return true;
    }
  if (name.length() != 1)
    return false;
  key = juce::KeyPress(int(name[0]), juce::ModifierKeys(modifiers), name[0]);
  return true;
}

// The text of "editor type": the words as typed, or between the quotes
// that enclose them (so that blanks at either end are kept).
juce::String typedText(const juce::StringArray& words, int from)
{
  juce::String text = words.joinIntoString(" ", from);
  if (text.length() >= 2 && text.startsWithChar('"') && text.endsWithChar('"'))
    text = text.substring(1, text.length() - 1);
  return text;
}

bool runEditorCommand(Document& document, const juce::StringArray& words)
{
  AnalysisTokenEditor* editor = NotationFlow::findAnalysisTokenEditor(document);
  if (words.size() == 1)
  {
    if (editor == nullptr)
    {
      say("editor none");
      return true;
    }
    juce::TextEditor& field = editor->getField();
    const juce::Range<int> selection = field.getHighlightedRegion();
    const juce::Colour background = field.findColour(juce::TextEditor::backgroundColourId);
    say(prim::String("editor token ") << tokenIndex(editor->getFlow(), &editor->getToken()) << " text \""
                                      << prim::String(field.getText()) << "\" selection "
                                      << prim::int64(selection.getStart()) << " " << prim::int64(selection.getEnd())
                                      << " background " << prim::int64(background.getRed()) << " "
                                      << prim::int64(background.getGreen()) << " "
                                      << prim::int64(background.getBlue()) << " at " << prim::int64(editor->getX())
                                      << " " << prim::int64(editor->getY()) << " size "
                                      << prim::int64(editor->getWidth()) << " " << prim::int64(editor->getHeight()));
    return true;
  }
  const juce::String what = words[1];
  if (what != "type" && what != "key" && what != "return" && what != "set")
    return false;
  if (editor == nullptr)
  {
    say("Error: no editor open");
    return true;
  }
  if (what == "type" && words.size() >= 3)
  {
    // One character at a time, each change notified as typing does.
    for (juce::juce_wchar c : typedText(words, 2))
    {
      editor = NotationFlow::findAnalysisTokenEditor(document);
      if (editor == nullptr)
        break;
      editor->getField().insertTextAtCaret(juce::String::charToString(c));
      editor->textEditorTextChanged(editor->getField());
    }
  }
  else if (what == "set" && words.size() >= 3)
  {
    // The whole text at once, as a paste does: "set repeat N TEXT" repeats
    // it N times first.
    juce::String text = typedText(words, 2);
    if (words[2] == "repeat" && words.size() >= 5 && words[3].containsOnly("0123456789") && words[3].length() <= 6)
      text = juce::String::repeatedString(typedText(words, 4), words[3].getIntValue());
    editor->getField().setText(text, false);
    editor->textEditorTextChanged(editor->getField());
  }
  else if (what == "key" && words.size() >= 3)
  {
    juce::KeyPress key;
    if (!editorKey(words, 2, key))
      return false;
    say(prim::String("consumed ") << prim::int64(editor->keyPressed(key, &editor->getField()) ? 1 : 0));
  }
  else if (what == "return" && words.size() == 2)
    editor->textEditorReturnKeyPressed(editor->getField());
  else
    return false;
  return true;
}
} // namespace

bool runScoreEditCommand(Document& document, const juce::StringArray& words)
{
  if (words[0] == "tip" && words.size() == 1)
  {
    auto* window = dynamic_cast<HeadlessWindow*>(document.getWindow());
    if (window == nullptr || window->getTipKind() == 0)
      say("tip none");
    else
      say(prim::String("tip ") << prim::int64(window->getTipKind()) << " \"" << prim::String(window->tipText)
                               << "\"");
    return true;
  }
  // Typing into a selected score sends each character as its own event.
  if (words[0] == "type" && words.size() >= 2 && dynamic_cast<NotationFlow*>(document.getSelectedFlowObject()))
  {
    const juce::String text = words.joinIntoString(" ", 1);
    Flow* flow = document.getFlow();
    for (juce::juce_wchar c : text)
      if (flow != nullptr)
        say(prim::String("consumed ") << prim::int64(flow->respond(InputEvent(prim::int32(c), false, 0)) ? 1 : 0));
    return true;
  }
  if (words[0] == "editor")
    return runEditorCommand(document, words);
  if (words[0] != "flow" || words.size() < 3)
    return false;
  static const juce::StringArray commands = {"graphics", "selected", "release", "press", "drag", "entry", "friendly",
                                             "token-lock"};
  if (!commands.contains(words[2]) || !words[1].containsOnly("0123456789") || words[1].isEmpty() ||
      words[1].length() > 9)
    return false;
  const prim::int64 k = words[1].getLargeIntValue();
  NotationFlow* score = scoreNumber(document, k);
  if (score == nullptr)
  {
    say(prim::String("Error: no score ") << k);
    return true;
  }
  return runFlowEdit(document, *score, k, words);
}
