#include "editors/NoteAlterationsPalette.h"

#include "assessment/NotationFlow.h"
#include "assessment/NoteActions.h"
#include "document/Document.h"
#include "graph/MusicNode.h"
#include "icons/IconOutline.h"
#include "services/Globals.h"
#include "services/Icons.h"
#include "services/Translation.h"

namespace
{
struct ButtonSpec
{
  const char* name;
  const char* tip;
  IconOutline icon;
  int edges;
};

using Edge = juce::Button::ConnectedEdgeFlags;
const ButtonSpec specs[NoteAlterationsPalette::buttonCount] = {
    {"Flat", "TipFlat", IconFlat, Edge::ConnectedOnRight},
    {"Natural", "TipNatural", IconNatural, Edge::ConnectedOnLeft | Edge::ConnectedOnRight},
    {"Sharp", "TipSharp", IconSharp, Edge::ConnectedOnLeft | Edge::ConnectedOnRight},
    {"Flat2", "TipFlat2", IconDoubleFlat, Edge::ConnectedOnLeft | Edge::ConnectedOnRight},
    {"Sharp2", "TipSharp2", IconDoubleSharp, Edge::ConnectedOnLeft | Edge::ConnectedOnRight},
    {"Rest", "TipRest", IconQuarterRest, Edge::ConnectedOnLeft}};

// A student may not remove a teacher's locked notes along with their own.
bool chordHasLockedNote(graph::NoteNode* note)
{
  prim::Array<graph::MusicNode*> notes;
  graph::MusicNode::collectLinked(note->getChordToken(), notes, graph::NoteLink, graph::Forward, false);
  for (graph::MusicNode* each : notes)
    if (auto* other = dynamic_cast<graph::NoteNode*>(each); other != nullptr && other->locked)
      return true;
  return false;
}
} // namespace

NoteAlterationsPalette::NoteAlterationsPalette(Document& document, Globals& globals)
    : DocumentHandler(document, globals)
{
  for (int i = 0; i < buttonCount; ++i)
  {
    buttons[i] = std::make_unique<juce::DrawableButton>(specs[i].name, juce::DrawableButton::ImageOnButtonBackground);
    juce::DrawableButton& button = *buttons[i];
    setButtonIcon(button, specs[i].icon);
    button.setTooltip(translateKey(specs[i].tip));
    button.setConnectedEdges(specs[i].edges);
    button.setClickingTogglesState(false);
    // The buttons act on the note selected in the score: a click leaves the
    // keys with the page, so the letters, arrows and signs typed next still
    // move that note instead of going to the button.
    button.setWantsKeyboardFocus(false);
    button.setMouseClickGrabsKeyboardFocus(false);
    button.addListener(this);
    addAndMakeVisible(button);
  }
  setSize(32 * buttonCount, 32);
}

NoteAlterationsPalette::~NoteAlterationsPalette() = default;

void NoteAlterationsPalette::resized()
{
  for (int i = 0; i < buttonCount; ++i)
    buttons[i]->setBounds(32 * i, 0, 32, 32);
}

void NoteAlterationsPalette::refresh(NotationFlow* flow)
{
  setEnabled(flow != nullptr && !getDocument().isReadOnlyForStudent() && flow->getSelectedNote() != nullptr);
}

void NoteAlterationsPalette::buttonClicked(juce::Button* button)
{
  int index = -1;
  for (int i = 0; i < buttonCount; ++i)
    if (button == buttons[i].get())
      index = i;
  if (index < 0)
    return;
  const juce::ScopedLock hold(getGlobals().lock);
  Document& document = getDocument();
  auto* flow = dynamic_cast<NotationFlow*>(document.getActiveNotationFlow());
  graph::NoteNode* note = flow != nullptr ? flow->getSelectedNote() : nullptr;
  if (note == nullptr || document.isReadOnlyForStudent())
    return;
  if (index < 5)
  {
    // A rest has no accidental; the note keeps its letter and staff place.
    // A student reaches a locked note along a voice with the arrows, but may
    // not change it, as the keys may not.
    if (note->raw.isRest() || !note->raw.isValid() || note->raw.isEmpty() ||
        (document.isStudentRole() && note->locked))
      return;
    document.beginNewTransaction();
    document.perform(new UndoDragRestOrNote(flow, note, note->raw, prim::int16(note->raw.getStaffPosition()),
                                            prim::int16(accidentalCodes[index]), true));
    // The accidental is a step of its own. Left open, the next arrow or
    // letter on the note continued it: one undo took back the move and the
    // accidental together, and a student's move was analysed along with it.
    document.beginNewTransaction();
    return;
  }
  if (note->getChordToken() == nullptr || (document.isStudentRole() && chordHasLockedNote(note)))
    return;
  document.beginNewTransaction();
  document.perform(new UndoChordToRest(flow, note));
}
