// A text box's caret, selection and editing: where an index stands in the
// laid-out text, which place a point hits, the caret and highlight overlays,
// the caret moves, and the editing operations the text undo actions call.
//
// Every index that leaves these routines lies within 0 to the character
// count, whatever the layout or the caller held: the layout can be older
// than the characters (a box in no laid-out flow), and callers pass what
// users and files give them.
#include "document/TextBox.h"

#include "services/Globals.h"
#include "document/Content.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/Page.h"
#include "document/ShellServices.h"
#include "document/TextUndo.h"
#include "primitives/String.h"

#include <algorithm>

namespace
{
constexpr prim::int32 lineFeed = 10, carriageReturn = 13, space = 32, tab = 9;

bool isCharacter(prim::int32 code)
{
  return code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

bool isLineBreak(const TextLayout::Word& word) { return word.size() > 0 && word.characters[0].code == lineFeed; }

bool isWhiteSpace(prim::int32 code)
{
  return isCharacter(code) && juce::CharacterFunctions::isWhitespace(juce::juce_wchar(code));
}

// A character as the text, the clipboards and undo keep it: its layout
// values are made again by the next layout.
TextCharacter stored(const TextCharacter& c)
{
  TextCharacter result;
  result.code = c.code;
  result.style = c.style;
  result.size = c.size;
  result.colour = c.colour;
  return result;
}
} // namespace

juce::String textOfCharacters(const juce::Array<TextCharacter>& characters)
{
  std::u32string text;
  text.reserve(std::size_t(characters.size()));
  for (const TextCharacter& c : characters)
    text += char32_t(isCharacter(c.code) ? c.code : 0xFFFD);
  return juce::String(juce::CharPointer_UTF32(reinterpret_cast<const juce::juce_wchar*>(text.c_str())));
}

prim::String TextBox::getSelectedText() const
{
  if (!hasSelection())
    return {};
  const prim::int64 a = clampIndex(selection.getStart()), b = clampIndex(selection.getEnd());
  juce::Array<Character> selected;
  for (prim::int64 i = a; i < b; ++i)
    selected.add(characters[i]);
  return prim::String(textOfCharacters(selected));
}

prim::int64 TextBox::clampIndex(prim::int64 index) const
{
  return std::clamp<prim::int64>(index, 0, characters.n());
}

double TextBox::lineHeightOf(prim::int64 line) const
{
  return line >= 0 && line < lineCount() ? layout.lineHeights[line] : layout.lineHeight;
}

const FlowRegion* TextBox::currentRegion() const
{
  return regions.size() > 0 ? regions[0] : nullptr;
}

const TextBoxFlowRegion* TextBox::regionHolding(double y) const
{
  const TextBoxFlowRegion* nearest = nullptr;
  for (prim::count i = 0; i < regions.size(); ++i)
    if (const auto* r = dynamic_cast<const TextBoxFlowRegion*>(regions[i]))
    {
      if (r->holds(y))
        return r;
      // The regions go from the top down: below them all is the last one.
      if (nearest == nullptr || y < r->bottom)
        nearest = r;
    }
  return nearest;
}

const TextBoxFlowRegion* TextBox::regionAt(prim::planar::IntVector pixel) const
{
  const TextBoxFlowRegion* nearest = nullptr;
  double distance = 0;
  for (prim::count i = 0; i < regions.size(); ++i)
    if (const auto* r = dynamic_cast<const TextBoxFlowRegion*>(regions[i]))
    {
      const prim::planar::Vector local = r->toLocalPosition(pixel), extent = r->getSize();
      const double dx = std::max({0.0, -local.x, local.x - extent.x});
      const double dy = std::max({0.0, -local.y, local.y - extent.y});
      const double d = dx * dx + dy * dy;
      if (nearest == nullptr || d < distance)
      {
        nearest = r;
        distance = d;
      }
    }
  return nearest;
}

void TextBox::layoutAfterEdit()
{
  Flow* flow = getDocument().getFlow();
  if (flow != nullptr && flow->getObjectIndex(this) >= 0)
    flow->layout();
  // A flow without pages makes no regions: the box sets its text itself,
  // so that the layout always holds the characters it has.
  if (regions.size() == 0 || flow == nullptr || flow->getObjectIndex(this) < 0)
    relayoutText();
}

// Geometry.

TextBox::Location TextBox::locate(prim::int64 index) const
{
  const prim::Array<TextLayout::Word>& words = layout.words;
  if (words.n() == 0)
    return {};
  // The last word that starts at or before the index.
  prim::int64 low = 0, high = words.n();
  while (high - low > 1)
  {
    const prim::int64 middle = (low + high) / 2;
    (words[middle].first <= index ? low : high) = middle;
  }
  const TextLayout::Word& word = words[low];
  if (index < word.first)
    return {0, 0};
  if (index < word.first + word.size())
    return {low, index - word.first};
  // Past the end, or on a carriage return (in no word): just after the word
  // before it.
  return {low, word.size()};
}

prim::int64 TextBox::getCharacterIndex(Location location) const
{
  const prim::Array<TextLayout::Word>& words = layout.words;
  if (words.n() == 0)
    return 0;
  if (location.word >= 0 && location.word < words.n())
    return clampIndex(words[location.word].first + std::clamp<prim::int64>(location.offset, 0, words[location.word].size()));
  return clampIndex(words.fromEnd(0).first + words.fromEnd(0).size());
}

prim::planar::Vector TextBox::getCaretPoint(Location location, bool top) const
{
  const prim::Array<TextLayout::Word>& words = layout.words;
  if (words.n() == 0)
    return {};
  prim::planar::Vector point;
  double h = 0;
  prim::int64 w = location.word;
  prim::int64 c = location.offset;
  if (w < 0 || w >= words.n())
  {
    prim::console.Line("WordIndex out of bounds: WordIndex=") << w << " NumWords=" << prim::int64(words.n()) << "\n";
    w = words.n() - 1;
    c = words[w].size();
  }
  const TextLayout::Word& word = words[w];
  c = std::clamp<prim::int64>(c, 0, word.size());
  if (word.size() == 0)
    return {};
  if (c == word.size())
  {
    const TextCharacter& last = word.characters[word.size() - 1];
    if (last.code == lineFeed)
    {
      // The start of the line after the line feed.
      const prim::int64 next = w < layout.wordLines.n() ? layout.wordLines[w] + 1 : lineCount() - 1;
      point = prim::planar::Vector(0, last.position.y - lineHeightOf(next));
    }
    else
      point = prim::planar::Vector(last.position.x + last.extent.x, last.position.y);
    h = last.extent.y;
  }
  else
  {
    point = word.characters[c].position;
    h = word.characters[c].extent.y;
  }
  if (top)
    point.y += lineHeightOf(getLineAt(prim::planar::Vector(point.x, point.y + h / 2)));
  return point;
}

prim::int64 TextBox::getLineAt(prim::planar::Vector point) const
{
  double top = layout.height;
  const prim::int64 n = lineCount();
  for (prim::int64 i = 0; i < n; ++i)
  {
    const double height = layout.lineHeights[i];
    const double bottom = top - height;
    if (i == 0 && point.y >= top)
      return 0;
    if (i == n - 1 && bottom > point.y)
      return n - 1;
    // The quarter line below each line belongs to it.
    if (top > point.y && point.y >= bottom - height / 4)
      return i;
    top = bottom;
  }
  return 0;
}

TextBox::Location TextBox::hitTest(prim::planar::Vector point, int snap) const
{
  const prim::Array<TextLayout::Word>& words = layout.words;
  if (words.n() == 0)
    return {};
  const prim::int64 line = getLineAt(point);
  if (line < 0 || line >= lineCount())
    return {};
  const prim::int64 first = std::max<prim::int64>(0, layout.lineFirstWords[line]);
  prim::int64 last = std::min<prim::int64>(layout.lineLastWords[line], words.n() - 1);
  if (first < words.n() && last >= first && isLineBreak(words[last]))
  {
    // A line of a line feed alone: the place before the line feed.
    if (last == first)
      return {first, 0};
    --last;
  }
  // The empty line after a final line feed.
  if (first >= words.n() || last < first)
    return {words.n() - 1, words.fromEnd(0).size()};

  const double x = point.x;
  // The last character of the line whose span starts left of the point.
  Location leftOfPoint{first, 0};
  for (prim::int64 w = first; w <= last; ++w)
  {
    const TextLayout::Word& word = words[w];
    for (prim::int64 j = 0; j < word.size(); ++j)
    {
      const TextCharacter& c = word.characters[j];
      const double x0 = c.position.x, x1 = x0 + c.extent.x;
      if (w == first && j == 0 && x < x0)
        return {w, (c.code == lineFeed || c.code == carriageReturn) ? j + 1 : j};
      if (w == last && j == word.size() - 1 && x >= x1)
        return {w, word.size()};
      if (x0 <= x && x < x1)
      {
        if (snap == 1 && x1 - x <= x - x0)
        {
          if (j + 1 < word.size() || w == last)
            return {w, j + 1};
          return {w + 1, 0};
        }
        // Snap -1 takes the place at or left of the point: the caret stays
        // in its column over repeated vertical moves.
        return {w, j};
      }
      if (x0 < x)
        leftOfPoint = j + 1 < word.size() ? Location{w, j + 1} : Location{w, word.size()};
    }
  }
  // In no character's span (the blank part of a tab): after the last
  // character that starts left of the point, on this line.
  return leftOfPoint;
}

prim::int64 TextBox::getCaretLine() const
{
  const prim::Array<TextLayout::Word>& words = layout.words;
  if (words.n() == 0)
    return 0;
  const prim::int64 w = std::min<prim::int64>(locate(cursor).word, words.n() - 1);
  return w < layout.wordLines.n() ? layout.wordLines[w] : 0;
}

prim::int64 TextBox::getLineOf(Location location) const
{
  const prim::Array<TextLayout::Word>& words = layout.words;
  if (words.n() == 0 || layout.wordLines.n() == 0)
    return 0;
  const prim::int64 w = std::clamp<prim::int64>(location.word, 0, words.n() - 1);
  prim::int64 line = layout.wordLines[std::min<prim::int64>(w, layout.wordLines.n() - 1)];
  const prim::int64 from = line < lineCount() ? std::max<prim::int64>(0, layout.lineFirstWords[line]) : w;
  // A line feed passed on the way to the location puts it on the next line.
  for (prim::int64 k = from; k <= w; ++k)
    if (isLineBreak(words[k]) && (k < w || location.offset >= words[k].size()))
      ++line;
  return std::min<prim::int64>(line, lineCount() - 1);
}

TextBox::Location TextBox::hitTestRegion(prim::planar::IntVector pixel, int snap) const
{
  const TextBoxFlowRegion* at = regionAt(pixel);
  if (at == nullptr)
    return {};
  return hitTest(at->toBox(at->toLocalPosition(pixel)) - textOrigin(), snap);
}

prim::planar::Vector TextBox::getRegionPoint(Location location, bool top) const
{
  const prim::planar::Vector origin = textOrigin();
  const prim::planar::Vector point = getCaretPoint(location, top) + origin;
  // The region of the location's line, found by the line's bottom.
  const TextBoxFlowRegion* at = regionHolding(getCaretPoint(location, false).y + origin.y);
  return at != nullptr ? prim::planar::Vector(at->toRegion(point) + at->getPosition()) : point;
}

// Caret and selection.

void TextBox::setCursor(prim::int64 index)
{
  cursor = prim::int32(clampIndex(index));
  updateCaret(false);
}

void TextBox::moveCaretToStart()
{
  setCursor(0);
}

void TextBox::moveCaretToEnd()
{
  setCursor(characters.n());
}

bool TextBox::moveLeft()
{
  if (cursor - 1 < 0)
    return false;
  setCursor(cursor - 1);
  return true;
}

bool TextBox::moveRight()
{
  if (cursor + 1 > characters.n())
    return false;
  setCursor(cursor + 1);
  return true;
}

bool TextBox::moveWordRight()
{
  const prim::int64 n = characters.n();
  prim::int64 i = clampIndex(cursor);
  if (i >= n)
    return false;
  do
    ++i;
  while (i < n && !(!isWhiteSpace(characters[i - 1].code) && isWhiteSpace(characters[i].code)));
  setCursor(i);
  return true;
}

bool TextBox::moveWordLeft()
{
  prim::int64 i = clampIndex(cursor) - 1;
  if (i < 0)
    return false;
  while (i > 0 && !(!isWhiteSpace(characters[i - 1].code) && isWhiteSpace(characters[i].code)))
    --i;
  setCursor(i);
  return true;
}

void TextBox::moveToLineStart()
{
  if (layout.words.n() == 0)
  {
    moveCaretToStart();
    return;
  }
  const prim::int64 line = getCaretLine();
  if (line < 0 || line >= lineCount())
    return;
  setCursor(getCharacterIndex({layout.lineFirstWords[line], 0}));
}

void TextBox::moveToLineEnd()
{
  if (layout.words.n() == 0)
    return;
  const prim::int64 line = getCaretLine();
  if (line < 0 || line >= lineCount())
    return;
  const prim::int64 last = std::min<prim::int64>(layout.lineLastWords[line], layout.words.n() - 1);
  if (last < 0)
    return;
  setCursor(std::min<prim::int64>(getCharacterIndex({last, layout.words[last].size()}), characters.n()));
}

// The vertical moves aim at the middle of the next line up or down, at the
// caret's x: lines of different heights cannot make them skip a line or
// stay put.
bool TextBox::moveUp()
{
  const prim::int64 line = getLineOf(locate(cursor));
  if (line <= 0 || line >= lineCount())
    return false;
  const prim::planar::Vector caret = getCaretPoint(locate(cursor), false);
  const prim::planar::Vector aim(caret.x, caret.y + layout.lineHeights[line] + layout.lineHeights[line - 1] / 2);
  const prim::int64 index = getCharacterIndex(hitTest(aim, -1));
  const bool moved = index != cursor;
  setCursor(index);
  return moved;
}

bool TextBox::moveDown()
{
  const prim::int64 line = getLineOf(locate(cursor));
  if (line < 0 || line + 1 >= lineCount())
    return false;
  const prim::planar::Vector caret = getCaretPoint(locate(cursor), false);
  const prim::planar::Vector aim(caret.x, caret.y - layout.lineHeights[line + 1] / 2);
  const prim::int64 index = getCharacterIndex(hitTest(aim, -1));
  const bool moved = index != cursor;
  setCursor(index);
  return moved;
}

void TextBox::setSelection(juce::Range<int> range)
{
  if (range.getStart() < 0)
    clearSelection();
  else
    selection = {int(clampIndex(range.getStart())), int(clampIndex(range.getEnd()))};
  updateSelection();
}

void TextBox::selectWord(Location location)
{
  const prim::Array<TextLayout::Word>& words = layout.words;
  bool blank = location.word < 0 || location.word >= words.n();
  if (!blank)
  {
    const TextLayout::Word& word = words[location.word];
    blank = word.size() == 0 || isLineBreak(word) || word.characters[0].code == tab;
    bool spaces = true;
    for (const TextCharacter& c : word.characters)
      spaces = spaces && c.code == space;
    blank = blank || spaces;
  }
  if (blank)
    clearSelection();
  else
    selection = {int(getCharacterIndex({location.word, 0})), int(getCharacterIndex({location.word + 1, 0}))};
  updateSelection();
}

void TextBox::selectBetween(prim::planar::IntVector from, prim::planar::IntVector to)
{
  prim::int64 a = getCharacterIndex(hitTestRegion(from, 1));
  prim::int64 b = getCharacterIndex(hitTestRegion(to, 1));
  if (a > b)
    std::swap(a, b);
  if (a < b)
    selection = {int(a), int(b)};
  else
    clearSelection();
  updateSelection();
  getDocument().markDirty();
}

void TextBox::selectAll()
{
  selection = {0, int(characters.n())};
  updateSelection();
  getDocument().markDirty();
}

void TextBox::updateCaret(bool scroll)
{
  if (!isEditable())
    return;
  cursor = prim::int32(clampIndex(cursor));
  caretPoint = getCaretPoint(locate(cursor), false) + textOrigin();
  const prim::int64 line = getCaretLine();
  if (line < 0 || line >= lineCount())
    return;
  Document& document = getDocument();
  if (Flow* flow = document.getFlow())
  {
    flow->showSelection(flow->getFirstRegionIndex(this), flow->getLastRegionIndex(this) + 1, 2);
    document.markDirty();
    const double h = 0.9 * layout.lineHeights[line];
    const TextBoxFlowRegion* at = regionHolding(caretPoint.y);
    if (at != nullptr)
      flow->placeCursorInRegion(at, at->toRegion(prim::planar::Vector(caretPoint.x, caretPoint.y - 0.2 * h)), scroll, h);
  }
  document.restartCursorBlink();
  if (caretMarksDirty)
    document.markDirty();
}

void TextBox::updateSelection()
{
  Document& document = getDocument();
  Flow* flow = document.getFlow();
  if (!hasSelection())
  {
    if (flow != nullptr)
      flow->removeTextLassos();
    updateCaret(false);
    getGlobals().commandManager->commandStatusChanged();
    return;
  }
  const Location s = locate(clampIndex(selection.getStart())), e = locate(clampIndex(selection.getEnd()));
  const prim::int64 lineS = getLineOf(s), lineE = getLineOf(e);
  const double originY = textOrigin().y;
  const TextBoxFlowRegion* regionS = regionHolding(getCaretPoint(s, false).y + originY);
  const TextBoxFlowRegion* regionE = regionHolding(getCaretPoint(e, false).y + originY);
  if (flow != nullptr)
    flow->removeTextLassos();
  // One lasso on each region the selection reaches: a selection running on
  // over a page goes from its start to the end of the first region's last
  // line, and on from the start of the next region's first line.
  bool within = false;
  // Looked up for each region the selection spans: summed once.
  const std::vector<double> bottoms = lineBottoms();
  const auto bottomOf = [&](prim::int64 line) {
    return line >= 0 && std::size_t(line) < bottoms.size() ? bottoms[std::size_t(line)] : lineBottom(line);
  };
  for (prim::count i = 0; i < regions.size(); ++i)
  {
    const auto* at = dynamic_cast<const TextBoxFlowRegion*>(regions[i]);
    if (at == nullptr)
      continue;
    const bool first = at == regionS, last = at == regionE;
    within = within || first;
    if (!within)
      continue;
    prim::int64 fromLine = lineS, toLine = lineE;
    prim::planar::Vector a, b, c, d;
    const double left = at->getPosition().x, right = left + at->getSize().x;
    if (first)
    {
      a = getRegionPoint(s, false);
      c = getRegionPoint(s, true);
    }
    else
    {
      // The first line this region shows.
      fromLine = 0;
      while (fromLine < lineCount() - 1 && !at->holds(bottomOf(fromLine)))
        ++fromLine;
      a = at->toRegion(prim::planar::Vector(0, bottomOf(fromLine))) + at->getPosition();
      a.x = left;
      c = a + prim::planar::Vector(0, lineHeightOf(fromLine));
    }
    if (last)
    {
      b = getRegionPoint(e, true);
      d = getRegionPoint(e, false);
    }
    else
    {
      // The last line this region shows.
      toLine = lineCount() - 1;
      while (toLine > 0 && !at->holds(bottomOf(toLine)))
        --toLine;
      d = at->toRegion(prim::planar::Vector(0, bottomOf(toLine))) + at->getPosition();
      d.x = right;
      b = d + prim::planar::Vector(0, lineHeightOf(toLine));
    }
    if (fromLine != toLine)
    {
      d.x = left;
      c.x = right;
    }
    const double hS = 0.9 * lineHeightOf(fromLine), hE = 0.9 * lineHeightOf(toLine);
    a.y -= 0.2 * hS;
    c.y -= 0.2 * hS;
    b.y -= 0.2 * hE;
    d.y -= 0.2 * hE;
    if (flow != nullptr)
      flow->addTextLasso(at, prim::planar::Box(d, c), prim::planar::Box(b, a));
    if (last)
      break;
  }
  if (flow != nullptr)
  {
    if (s == e)
    {
      flow->removeTextLassos();
      updateCaret(false);
    }
    else
      flow->removeBlinkingCursors();
  }
  getGlobals().commandManager->commandStatusChanged();
}

// Editing.

void TextBox::insertCharacters(const juce::Array<Character>& inserted)
{
  const prim::int64 at = clampIndex(cursor);
  const prim::int64 n = characters.n(), k = inserted.size();
  if (k > 0)
  {
    if (characters.Resize(n + k) == nullptr)
      return;
    for (prim::int64 i = n - 1; i >= at; --i)
      characters[i + k] = characters[i];
    for (prim::int64 i = 0; i < k; ++i)
      characters[at + i] = stored(inserted.getReference(int(i)));
  }
  layoutAfterEdit();
  cursor = prim::int32(at + k);
  updateCaret(true);
}

void TextBox::deleteSelection()
{
  if (!hasSelection())
    return;
  prim::int64 a = clampIndex(selection.getStart()), b = clampIndex(selection.getEnd());
  if (a > b)
    std::swap(a, b);
  clearSelection();
  const prim::int64 n = characters.n();
  for (prim::int64 i = b; i < n; ++i)
    characters[a + (i - b)] = characters[i];
  characters.Resize(n - (b - a));
  layoutAfterEdit();
  setCursor(std::min<prim::int64>(a, characters.n()));
}

juce::Array<TextBox::Character> TextBox::takeSelection()
{
  juce::Array<Character> taken;
  if (hasSelection())
    for (prim::int64 i = clampIndex(selection.getStart()), end = clampIndex(selection.getEnd()); i < end; ++i)
      taken.add(stored(characters[i]));
  deleteSelection();
  return taken;
}

void TextBox::insertReplacingSelection(const juce::Array<Character>& inserted)
{
  if (hasSelection())
    deleteSelection();
  if (!inserted.isEmpty())
    insertCharacters(inserted);
}

juce::Array<TextBox::Character> TextBox::replaceSelection(const juce::Array<Character>& inserted)
{
  juce::Array<Character> replaced;
  if (hasSelection())
    for (prim::int64 i = clampIndex(selection.getStart()), end = clampIndex(selection.getEnd()); i < end; ++i)
      replaced.add(stored(characters[i]));
  insertReplacingSelection(inserted);
  return replaced;
}

TextBox::Character TextBox::deleteCharBeforeCursor()
{
  Document& document = getDocument();
  cursor = prim::int32(clampIndex(cursor));
  if (cursor == 0 && characters.n() == 0)
  {
    // An empty box gives way to the flow's cursor after it, where a further
    // Delete takes the box as an object.
    Flow* flow = document.getFlow();
    PageGroup* group = document.getPageGroup();
    if (flow != nullptr && group != nullptr)
    {
      group->cursor = group->anchor = FlowGap(flow->getFirstRegionIndex(this), true);
      flow->placeCursor(group->cursor, false);
    }
    document.restartCursorBlink();
    document.enterCursorMode();
    document.markDirty();
    if (Content* content = document.getContent())
      content->respond(InputEvent(127, true, 0));
    return Character();
  }
  if (cursor == 0)
    return Character();
  --cursor;
  const Character removed = stored(characters[cursor]);
  const prim::int64 n = characters.n();
  for (prim::int64 i = cursor + 1; i < n; ++i)
    characters[i - 1] = characters[i];
  characters.Resize(n - 1);
  layoutAfterEdit();
  updateCaret(true);
  return removed;
}

void TextBox::cut(bool copyToClipboard)
{
  // Nothing to cut: no step, and the clipboards keep what they hold.
  if (!hasSelection() || selection.isEmpty())
    return;
  Document& document = getDocument();
  document.beginNewTransaction();
  document.perform(new UndoTextCut(*this, copyToClipboard));
}

void TextBox::paste()
{
  Document& document = getDocument();
  document.beginNewTransaction();
  document.perform(new UndoTextPaste(*this));
}

void TextBox::deleteBackward()
{
  Document& document = getDocument();
  document.beginNewTransaction();
  document.perform(new UndoDeleteCharBeforeCursor(*this));
}

void TextBox::copy()
{
  if (!hasSelection())
    return;
  const prim::int64 a = clampIndex(selection.getStart()), b = clampIndex(selection.getEnd());
  getGlobals().copyToSystemClipboard(getSelectedText().juceString());
  getGlobals().setTextClipboard(characters, a, b - a);
}

void TextBox::showEditor()
{
  Document& document = getDocument();
  document.setTextEditing(true);
  updateCaret(false);
  if (WindowHost* window = document.getFramework())
    window->showEditor(1);
}
