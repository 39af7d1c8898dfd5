// Score editing: what a notation flow does with the presses, drags, keys and
// characters the document's flow hands it. Every change goes through the
// note actions, and the moves of one gesture (a drag, or keys pressed on the
// same note before another action) retarget one pending action, so that the
// gesture undoes as one step.
#include "assessment/NotationFlow.h"

#include "services/Globals.h"
#include "assessment/NoteActions.h"
#include "assessment/ScoreWalks.h"
#include "document/Document.h"
#include "document/Event.h"
#include "document/Flow.h"
#include "document/Page.h"
#include "document/ShellServices.h"
#include "engraving/Stamp.h"
#include "graph/AnalysisToken.h"
#include "graph/MarkupToken.h"
#include "graph/MusicNode.h"
#include "tonal/KeyCode.h"

#include <cstdlib>

namespace
{
constexpr prim::int32 TabKey = 9;
constexpr prim::int32 ReturnKey = 13;
constexpr prim::int32 UpKey = 0xF700;
constexpr prim::int32 DownKey = 0xF701;
constexpr prim::int32 LeftKey = 0xF702;
constexpr prim::int32 RightKey = 0xF703;
constexpr int PitchComposition = 0x562;
constexpr int PitchClassComposition = 0x572;

prim::int16 clampPosition(prim::int64 p)
{
  return prim::int16(prim::Max(prim::int64(-18), prim::Min(prim::int64(18), p)));
}

// The letter (0 C .. 6 B) and octave of a staff position under a clef.
void letterAt(int clef, int position, int& letter, int& octave)
{
  const int diatonic = position + menc::clefStaffReference(clef);
  octave = diatonic >= 0 ? diatonic / 7 : -((-diatonic + 6) / 7);
  letter = diatonic - 7 * octave;
}

// Whether a key signature of the index (index - 8 sharps, fewer: flats)
// raises (1), lowers (-1) or leaves (0) the letter.
int keySignatureDirection(int index, int letter)
{
  static const int sharpOrder[7] = {3, 0, 4, 1, 5, 2, 6}; // F C G D A E B
  const int count = index - 8;
  for (int i = 0; i < std::abs(count) && i < 7; ++i)
    if ((count > 0 ? sharpOrder[i] : sharpOrder[6 - i]) == letter)
      return count > 0 ? 1 : -1;
  return 0;
}

} // namespace

bool chordHasUnlockedNote(graph::ChordToken* chord)
{
  for (graph::NoteNode* note : ScoreWalk::notesOf(chord))
    if (!note->locked)
      return true;
  return false;
}

// -- Queries.

void NotationFlow::setActiveRegion(const FlowRegion* region)
{
  activeRegionIndex = region != nullptr ? getRegionIndex(region) : -1;
}

prim::int16 NotationFlow::staffPositionAt(const modern::System& system, graph::NoteNode* note,
                                         prim::planar::Vector point) const
{
  graph::Island* island = ScoreWalk::islandOf(note);
  auto* stamp = island != nullptr ? dynamic_cast<modern::Stamp*>(island->getTypesettingInfo()) : nullptr;
  if (stamp == nullptr || house == nullptr)
    return 0;
  return staffStepAt(system, int(stamp->staffRow()), point, *house);
}

prim::int16 NotationFlow::keyAccidentalAt(graph::NoteNode* note, int staffPosition)
{
  graph::KeySignatureToken* signature = keySignatureAt(note);
  if (signature == nullptr)
    return menc::Natural;
  const int code = signature->getKeyCode(menc::KeyCode::Ionian);
  if (code == 0)
    return menc::Natural;
  int letter = 0, octave = 0;
  letterAt(clefCodeOf(note), staffPosition, letter, octave);
  const int direction = keySignatureDirection(menc::KeyCode::getIndex(code), letter);
  return prim::int16(direction > 0 ? menc::Sharp : direction < 0 ? menc::Flat : menc::Natural);
}

graph::AnalysisToken* NotationFlow::getSelectedAnalysisToken() const
{
  return dynamic_cast<graph::AnalysisToken*>(selectedNode);
}

graph::MarkupToken* NotationFlow::getSelectedMarkupToken() const
{
  return dynamic_cast<graph::MarkupToken*>(selectedNode);
}

graph::NoteNode* NotationFlow::previousSonorityNote(graph::NoteNode* note, bool skipLocked)
{
  const juce::Array<graph::NoteNode*> notes = collectSonorityNotes(ScoreWalk::islandOf(note), skipLocked);
  if (notes.isEmpty())
    return nullptr;
  const int i = notes.indexOf(note);
  return i <= 0 ? notes.getLast() : notes[i - 1];
}

graph::NoteNode* NotationFlow::nextSonorityNote(graph::NoteNode* note, bool skipLocked)
{
  const juce::Array<graph::NoteNode*> notes = collectSonorityNotes(ScoreWalk::islandOf(note), skipLocked);
  if (notes.isEmpty())
    return nullptr;
  const int i = notes.indexOf(note);
  return i < 0 || i == notes.size() - 1 ? notes.getFirst() : notes[i + 1];
}

graph::NoteNode* NotationFlow::selectChordNote(modern::ClickThroughManager& manager, graph::ChordToken* chord,
                                               bool anyNote)
{
  for (graph::NoteNode* note : ScoreWalk::notesOf(chord))
    if (anyNote || !note->locked)
    {
      markClickThrough(manager, note);
      return note;
    }
  return nullptr;
}

int NotationFlow::letterDistance(graph::NoteNode* note, int letter)
{
  if (note == nullptr)
    return 0;
  int own = 0, octave = 0;
  letterAt(clefCodeOf(note), note->raw.getStaffPosition(), own, octave);
  int d = own - letter;
  if (std::abs(d) > 3)
    d -= 7 * (d > 0 ? 1 : -1);
  return d;
}

menc::Note NotationFlow::restNoteForLetter(graph::NoteNode* rest, int letter)
{
  if (rest == nullptr)
    return menc::Note::invalid();
  const int clef = clefCodeOf(rest);
  int c = 0, octave = 0;
  letterAt(clef, rest->restPosition, c, octave);
  if (std::abs(c - letter) > 3)
    octave += c > letter ? 1 : -1;
  const int position = octave * 7 + letter - menc::clefStaffReference(clef);
  return makeNoteValue(position, menc::Natural);
}

UndoDragRestOrNote* NotationFlow::findPendingNoteDrag(Document& document)
{
  for (juce::UndoableAction* action : document.getActionsInCurrentTransaction())
    if (auto* drag = dynamic_cast<UndoDragRestOrNote*>(action))
      return drag;
  return nullptr;
}

UndoDragRepositionRest* NotationFlow::findPendingRestDrag(Document& document)
{
  for (juce::UndoableAction* action : document.getActionsInCurrentTransaction())
    if (auto* drag = dynamic_cast<UndoDragRepositionRest*>(action))
      return drag;
  return nullptr;
}

// -- Tips.

void NotationFlow::showTip(int kind, const juce::String& text)
{
  Document& document = getDocument();
  WindowHost* window = document.getFramework();
  if (window == nullptr)
    return;
  lumo::Color colour(255, 255, 255);
  if (house != nullptr)
  {
    if (kind == 2)
      colour = house->remarkColor;
    else if (kind == 3)
      colour = house->warningColor;
    else if (kind == 4)
      colour = house->errorColor;
  }
  juce::String shown = text;
  if (kind == 4 && document.hasGradeReport() && !shown.startsWith("Error: "))
    shown = "Error: " + shown;
  window->showTip(kind, shown, toJuceColour(colour));
}

void NotationFlow::hideTip()
{
  WindowHost* window = getDocument().getFramework();
  if (window == nullptr)
    return;
  const int kind = window->getTipKind();
  if (kind >= 2 && kind <= 4)
    window->hideTip();
}

// -- Events.

namespace
{
// The steps every editing event shares.
struct ScoreEditor
{
  NotationFlow& flow;
  Document& document;

  bool student() const { return document.isStudentRole(); }
  // Re-analysis on every edit except a student's answer in an assessment,
  // which is analysed only when graded.
  bool roleFlag() const { return !(student() && flow.hasAssessment()); }

  bool finish(graph::NoteNode* note)
  {
    NotationFlow::markClickThrough(flow, note);
    document.markDirty();
    return true;
  }

  // A move that continues the pending action adds no undo step, so after a
  // save in the middle of the gesture the edit count still stands at the
  // saved mark: the document is marked changed, or closing would not ask.
  void markChangedSinceSave()
  {
    if (!document.hasUnsavedChanges())
      document.setChanged();
  }

  void dragNote(graph::NoteNode* note, menc::Note value, prim::int16 position, prim::int16 accidental,
                bool reanalyze, bool anyFlow = false)
  {
    UndoDragRestOrNote* pending = NotationFlow::findPendingNoteDrag(document);
    if (pending != nullptr && pending->note == note && (anyFlow || pending->flow == &flow))
    {
      pending->retarget(value, position, accidental);
      markChangedSinceSave();
      return;
    }
    document.beginNewTransaction();
    document.perform(new UndoDragRestOrNote(&flow, note, value, position, accidental, reanalyze));
  }

  void moveRest(graph::NoteNode* rest, prim::int32 offset)
  {
    UndoDragRepositionRest* pending = NotationFlow::findPendingRestDrag(document);
    if (pending != nullptr && pending->note == rest && pending->flow == &flow)
    {
      pending->retarget(offset);
      markChangedSinceSave();
      return;
    }
    document.beginNewTransaction();
    document.perform(new UndoDragRepositionRest(&flow, rest, offset));
  }

  // Page and point (inches) of a press; every score's highlight cleared.
  // The page group keeps the pressed point as its focal point, so that the
  // layout at the release leaves the pages where they are.
  bool locate(const InputEvent& event, prim::int64& page, prim::planar::Vector& point, bool readOnly)
  {
    if (PageGroup* group = document.getPageGroup())
      group->focusAt(event.position);
    if (Flow* documentFlow = document.getFlow())
      for (prim::count i = 0; i < documentFlow->getObjectCount(); ++i)
        if (auto* score = dynamic_cast<NotationFlow*>(documentFlow->getObject(i)))
          ++score->counter;
    PageGroup* group = document.getPageGroup();
    page = group != nullptr ? group->findPageAt(event.position) : -1;
    const Page* shown = group != nullptr && page >= 0 ? group->getPage(page) : nullptr;
    if (shown == nullptr)
    {
      if (readOnly)
        prim::console << "Hit detected off page\n";
      return false;
    }
    point = group->toPagePosition(*shown, event.position);
    return true;
  }

  bool paintedOnPage(prim::int64 page) const
  {
    for (const modern::StampGraphic* graphic : flow.paintedGraphics)
      if (graphic != nullptr && graphic->paintedPage == page)
        return true;
    return false;
  }

  // The markings of one sonority take turns: pressing one brings it forward.
  void markupClick(graph::MarkupToken* marking)
  {
    graph::MarkupTokenContainer* container = marking->parentContainer;
    if (container == nullptr)
      return;
    const int i = container->markupTokens.indexOf(marking);
    if (i >= 0 && i != container->indexToDisplay)
    {
      container->indexToDisplay = i;
      flow.reflow(true);
    }
  }

  // Shows the explanation of the marking a token displays; true when shown.
  bool tokenTip(graph::AnalysisToken* token)
  {
    if (flow.house == nullptr || !flow.house->showAnalysisMarkup)
      return false;
    graph::MarkupTokenContainer* container = nullptr;
    if (!graph::Node::findLinked<graph::MarkupTokenContainer>(token, container, graph::TokenLink, graph::Forward))
      return false;
    graph::MarkupToken* shown = container->getMarkupToken(container->indexToDisplay);
    if (shown == nullptr || shown->annotation.code == 0)
      return false;
    flow.showTip(shown->annotation.level, shown->annotation.explanation.juceString());
    return true;
  }

  bool press(const InputEvent& event, bool readOnly)
  {
    prim::int64 page = -1;
    prim::planar::Vector point;
    if (!locate(event, page, point, readOnly))
      return false;
    PageGroup* group = document.getPageGroup();
    // Every paint forgets the graphics it found, and one that reached none
    // of this score's pages (the margin beside them, another page) leaves
    // none here: measured now, the first press finds what the page shows.
    if (!paintedOnPage(page))
      flow.measureGraphics();
    modern::StampGraphic* graphic = flow.findGraphicAt(page, point, group->getZoom());
    document.selectFlowObject(&flow);
    flow.setActiveRegion(flow.findRegionAt(page, point));

    // An editor left open when the work became read-only takes no more.
    if (readOnly)
      flow.closeAnalysisTokenEditor();
    graph::MusicNode* node = graphic != nullptr ? graphic->node : nullptr;
    if (node == nullptr)
    {
      flow.closeAnalysisTokenEditor();
      flow.hideTip();
      flow.setSelectedNode(nullptr);
      return true;
    }
    auto* note = dynamic_cast<graph::NoteNode*>(node);
    if (note != nullptr && note->locked && (readOnly || student()))
    {
      flow.setSelectedNode(nullptr);
      return true;
    }
    flow.setSelectedNode(node);
    bool tipShown = false, editorOpened = false;
    if (auto* token = dynamic_cast<graph::AnalysisToken*>(node))
    {
      if (readOnly)
        tipShown = tokenTip(token);
      else
        editorOpened = openEditor(token, *graphic);
    }
    else if (auto* marking = dynamic_cast<graph::MarkupToken*>(node))
    {
      flow.showTip(marking->annotation.level, marking->annotation.explanation.juceString());
      tipShown = true;
      markupClick(marking);
    }
    if (!editorOpened)
      flow.closeAnalysisTokenEditor();
    if (!tipShown)
      flow.hideTip();
    return true;
  }

  // The editor stands centred under the middle of the lower edge of the
  // token's graphic.
  bool openEditor(graph::AnalysisToken* token, const modern::StampGraphic& graphic)
  {
    PageGroup* group = document.getPageGroup();
    const Page* page = group != nullptr ? group->getPage(graphic.paintedPage) : nullptr;
    if (page == nullptr)
      return false;
    const prim::planar::Box& b = graphic.paintedBounds;
    const prim::planar::Vector anchor((b.Left() + b.Right()) / 2, b.Bottom());
    return flow.openAnalysisTokenEditor(token, group->toPixelPosition(*page, anchor));
  }

  bool drag(const InputEvent& event)
  {
    PageGroup* group = document.getPageGroup();
    graph::NoteNode* note = flow.getSelectedNote();
    const prim::int64 r = flow.activeRegionIndex;
    if (group == nullptr || note == nullptr || note->locked || r < 0 || r >= flow.regions.size() ||
        r >= flow.systems.size())
      return false;
    const prim::int64 page = group->findPageAt(event.position);
    const Page* shown = page >= 0 ? group->getPage(page) : nullptr;
    if (shown == nullptr)
      return false;
    FlowRegion* region = flow.regions[int(r)];
    prim::planar::Vector local = group->toPagePosition(*shown, event.position) - region->getPosition();
    if (auto* scoreRegion = dynamic_cast<NotationFlowRegion*>(region))
      local.y -= scoreRegion->yOffset;
    const prim::int16 p = clampPosition(flow.staffPositionAt(flow.systems[r], note, local));
    const prim::int16 a = NotationFlow::keyAccidentalAt(note, p);
    if (note->raw.isRest())
    {
      if (p != note->restPosition)
      {
        if (student())
          dragNote(note, NotationFlow::makeNoteValue(p, a), p, a, false);
        else
          moveRest(note, p);
      }
    }
    else if (p != note->raw.getStaffPosition())
      dragNote(note, note->raw, p, a, roleFlag());
    return finish(note);
  }

  bool key(const InputEvent& event)
  {
    graph::NoteNode* note = flow.getSelectedNote();
    if (note == nullptr)
      return false;
    const prim::int64 modifiers = event.modifiers & 15;
    switch (event.code)
    {
    case TabKey:
    {
      graph::NoteNode* next = nullptr;
      if (modifiers == 0)
        next = NotationFlow::previousSonorityNote(note, student());
      else if (modifiers == InputEvent::Shift)
        next = NotationFlow::nextSonorityNote(note, student());
      flow.setSelectedNode(next);
      NotationFlow::markClickThrough(flow, next);
      document.markDirty();
      return false;
    }
    case UpKey:
    case DownKey:
    {
      // A locked note stays where it is, and so does the selection: an
      // arrow left unanswered goes on to the page, which takes the score's
      // selection away and puts the text cursor beside it.
      if (note->locked)
        return true;
      const int step = (event.code == UpKey ? 1 : -1) * ((modifiers & InputEvent::Command) != 0 ? 7 : 1);
      if (note->raw.isRest())
      {
        const prim::int16 p = clampPosition(prim::int64(note->restPosition) + step);
        if (student())
        {
          const prim::int16 a = std::abs(step) == 7 ? prim::int16(menc::Natural) : NotationFlow::keyAccidentalAt(note, p);
          dragNote(note, NotationFlow::makeNoteValue(p, a), p, a, false);
        }
        else
          moveRest(note, p);
        return finish(note);
      }
      const int position = note->raw.getStaffPosition();
      if ((position <= -18 && step < 0) || (position >= 18 && step > 0))
        return true;
      const prim::int16 p = prim::int16(position + step);
      const prim::int16 a = std::abs(step) == 7 ? prim::int16(note->raw.getStaffAccidental())
                                                 : NotationFlow::keyAccidentalAt(note, p);
      dragNote(note, note->raw, p, a, roleFlag());
      return finish(note);
    }
    case LeftKey:
    case RightKey:
    {
      const int direction = event.code == RightKey ? graph::Forward : graph::Backward;
      graph::ChordToken* chord = note->getChordToken();
      // A damaged voice could link back on itself; a chord is visited once.
      juce::Array<graph::ChordToken*> seen;
      do
      {
        graph::ChordToken* next = nullptr;
        if (chord == nullptr ||
            !graph::Node::findLinked<graph::ChordToken>(chord, next, graph::VoiceLink, direction) ||
            seen.contains(next))
          chord = nullptr;
        else
          chord = next;
        seen.add(chord);
      } while (student() && chord != nullptr && !chordHasUnlockedNote(chord));
      // The end of the voice: the selection stays with the note, as on a
      // locked note above. On the page the arrow left the score, and the
      // next letter typed started a text box beside it.
      if (chord == nullptr)
        return true;
      ++flow.counter;
      if (graph::NoteNode* selected = NotationFlow::selectChordNote(flow, chord, true))
      {
        flow.setSelectedNode(selected);
        document.markDirty();
      }
      return true;
    }
    default:
      return false;
    }
  }

  bool character(const InputEvent& event)
  {
    graph::NoteNode* note = flow.getSelectedNote();
    if (note == nullptr)
      return true;
    const prim::int32 c = event.code;
    const bool lower = c >= 'a' && c <= 'g', upper = c >= 'A' && c <= 'G';
    const bool composition = flow.assessmentType == PitchComposition || flow.assessmentType == PitchClassComposition;
    if ((lower || upper) && !note->locked && !composition)
    {
      const int letter = (c - (lower ? 'a' : 'A') + 5) % 7;
      if (note->raw.isRest())
      {
        const menc::Note value = NotationFlow::restNoteForLetter(note, letter);
        const prim::int16 p = prim::int16(value.getStaffPosition());
        dragNote(note, value, p, NotationFlow::keyAccidentalAt(note, p), roleFlag(), true);
      }
      else
      {
        int p = note->raw.getStaffPosition() - NotationFlow::letterDistance(note, letter);
        if (p < -18)
          p += 7;
        else if (p > 18)
          p -= 7;
        dragNote(note, note->raw, prim::int16(p), NotationFlow::keyAccidentalAt(note, p), roleFlag());
      }
      return finish(note);
    }
    const bool raise = c == '+' || c == '=', lowerSign = c == '-' || c == '_';
    if ((raise || lowerSign) && !note->locked && !note->raw.isRest())
    {
      const int a = note->raw.getStaffAccidental();
      if ((raise && a >= 4) || (lowerSign && a <= 0))
        return true;
      dragNote(note, note->raw, prim::int16(note->raw.getStaffPosition()), prim::int16(a + (raise ? 1 : -1)),
               roleFlag());
      return finish(note);
    }
    if (flow.hasAssessment() && !student())
    {
      if (c == 'r' && !note->locked)
        flow.toggleNoteToRest(note);
      else if (c == 'R' && !note->locked)
        flow.toggleVoiceToRest(note);
      else if (c == 'l')
      {
        flow.toggleLockNote(note);
        if (note->locked)
          return true;
      }
      else if (c == 'L')
        flow.toggleLockVoice(note);
    }
    return finish(note);
  }
};
} // namespace

bool NotationFlow::respond(const InputEvent& event)
{
  Document& document = getDocument();
  ScoreEditor editor{*this, document};
  if (document.isReadOnlyForStudent())
    return event.type == InputEvent::MouseDown && editor.press(event, true);
  switch (event.type)
  {
  case InputEvent::MouseDrag:
    return editor.drag(event);
  case InputEvent::MouseUp:
    if (PageGroup* group = document.getPageGroup())
      group->updateLayout(false);
    if (getSelectedNote() == nullptr)
      return false;
    document.selectFlowObject(this);
    return true;
  case InputEvent::MouseDown:
    return editor.press(event, false);
  case InputEvent::Key:
    // Every character typed at a score is the score's, whether it moves a
    // note or does nothing; Return is too. Left unanswered it went on to the
    // page, which starts a new text box with it: a Return after a note's
    // letter, or a second one after a numeral, put a text box under the
    // score and sent every key after it there.
    if (event.code == ReturnKey)
      return true;
    return editor.key(event);
  case InputEvent::Character:
    return editor.character(event);
  default:
    return true;
  }
}
