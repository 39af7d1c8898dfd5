#pragma once
// NotationFlow: a score standing in a document's flow. It owns the music
// graph and its house style (through the piece it typesets with), the
// systems of its last layout and, when it is an assessment, the assessment
// settings. At each layout it cuts itself into one region per system; each
// region paints its system.
#include "rubric/PointDistribution.h"
#include "document/FlowObject.h"
#include "document/FlowRegion.h"
#include "engraving/Layout.h"
#include "engraving/Piece.h"
#include "score/Music.h"
#include "theory/AnalysisSettings.h"

#include <juce_core/juce_core.h>

#include <memory>

class AnalysisTokenEditor;
class Archive;
class Globals;
class UndoAnalysisEdit;
class UndoDragRepositionRest;
class UndoDragRestOrNote;
class NotationFlow;

namespace graph
{
class AnalysisToken;
class MarkupToken;
class ChordToken;
class KeySignatureToken;
class NoteNode;
} // namespace graph

// One engraved system of a notation flow on a page.
class NotationFlowRegion : public FlowRegion
{
public:
  NotationFlowRegion(Document& document, NotationFlow* flow, modern::System* system);
  // Paints the system with its bottom on the region's origin, at the house
  // style's staff space, the flow's selection highlighted, a grand staff
  // braced.
  void paint(lumo::Painter& painter) override;

  double yOffset = 0; // inches
  NotationFlow* flow = nullptr;     // not owned
  modern::System* system = nullptr; // one of the flow's systems; not owned
};

// True when one of the chord's notes is not locked.
bool chordHasUnlockedNote(graph::ChordToken* chord);

class NotationFlow : public FlowObject, public modern::Piece
{
public:
  // The document only (an archive is read into it next): a new empty score
  // and a copy of the application's house style; nothing is checked.
  explicit NotationFlow(Document& document);
  // Takes the score; the house style is a copy of the application's (or of
  // the given one). The analysis type follows the score's list of analyses
  // when that list does not hold Roman-numeral analysis, and the display
  // style is that type's default.
  NotationFlow(Document& document, std::unique_ptr<menc::Music> score);
  NotationFlow(Document& document, std::unique_ptr<menc::Music> score, const modern::House& house);
  ~NotationFlow() override;

  // -- Flow object.
  void makeRegions(prim::planar::Vector lineSpace, prim::planar::Vector pageSpace) override;
  bool hasAssessment() override { return assessmentType != 0; }
  bool isIncomplete() override;
  // Grades every analysis position the assessment asks for, marks the
  // findings on the score and appends the flow's "assessment" element to
  // the report's "assessments"; adds the flow's points to the totals.
  void GradeFlow(juce::XmlElement* report, double& pointsPossible, double& pointsAchieved) override;
  // Score editing with the mouse and keys (ScoreEditing.cpp).
  bool respond(const InputEvent& event) override;
  // The music editor in the window's edit panel.
  void showEditor() override;
  // Closes the token editor, removes a score tip and clears the selection.
  void hideEditor() override;

  // -- Data.
  // The graph as a score; null with an error line when it is none.
  menc::Music* getMusic();
  graph::NoteNode* getSelectedNote() const;
  // Null clears the selection and advances the click-through counter, so
  // that no painted graphic stays highlighted.
  void setSelectedNode(graph::MusicNode* node);
  // Writes the accidental field (bits 1-5) of the note's staff value.
  static void setNoteField(graph::NoteNode& note, int value);
  // Reads or writes the flow's keys; reading goes into a flow made with the
  // document only.
  void serialize(Archive& archive) override;

  // -- Layout.
  // The theory-line style, the application's markup colours and the
  // document's role into the house style.
  void refreshHouseStyle();
  // The assignment's course setting read as a boolean ("value" 1 or
  // "true"); false without assignment metadata or the setting.
  bool readCourseFlag(const juce::String& name) const;

  // -- Operations every edit ends with.
  // Lays the whole document out again (keeping the systems' widths when
  // asked); true when this flow has regions afterwards.
  bool reflow(bool keep);
  void analyze();
  void analyzeAndReflow();
  void refreshAndReanalyze();
  void setTheoryLineDisplayStyle(prim::int16 style, bool now);
  void setDefaultTheoryLineDisplayStyle();
  bool isTheoryLineDisplayStyleValid() const;
  static bool isTheoryLineDisplayStyleValid(int analysisType, int style);
  static prim::int16 defaultTheoryLineDisplayStyle(int analysisType);
  void annotate(bool now);
  void annotateNote(graph::NoteNode* note, bool now);
  static void annotateNoteNode(graph::NoteNode* note, bool showLabels, bool showColour, bool showMembers,
                               const lumo::Color& colour);
  void refreshMarkupTokens();
  // Removes every markup container of the score; reflows when one went.
  // True when the flow was reflowed.
  bool clearGradingMarkup();
  void clearHighlights();
  void setSpaceHeight(double height);
  void applyAssessmentDisplayFlags();
  // Turns the flow into an assessment of the type: its default points, the
  // notes and positions it fixes, the student layers it starts from and the
  // theory line it shows; then lays the flow out anew.
  void setAssessmentType(int code);
  // -1 when a's voice comes before b's in the voice order of a's staff,
  // else 1.
  int compareVoiceOrder(graph::ChordToken* a, graph::ChordToken* b) const;
  // Inserts the chord into the list sorted by voice order; equal orders go
  // after.
  void insertSortedByVoice(juce::Array<graph::ChordToken*>& chords, graph::ChordToken* chord) const;

  // -- The house-style switch around a withheld grade.
  void prepareWithheldHouseStyle();
  void useWithheldHouseStyle();
  void useNewHouseStyle();

  // -- Score queries.
  static prim::int16 staffStepAt(const modern::System& system, int staff, prim::planar::Vector point,
                                 const modern::House& house);
  static prim::int16 clefCodeOf(graph::NoteNode* note);
  static graph::KeySignatureToken* keySignatureAt(graph::Node* node);
  static graph::AnalysisToken* nextAnalysisToken(graph::AnalysisToken* token, bool skipLocked);
  static menc::Note makeNoteValue(int staffPosition, int accidental);
  static void copyClickThroughSerial(modern::StampGraphic* newGraphic, const modern::StampGraphic* oldGraphic);

  // -- Note and voice actions. Each creator begins a new undo transaction
  // and performs one action through the document (NoteActions.h).
  void toggleLockNote(graph::NoteNode* note);
  void setNoteLock(graph::NoteNode* note, bool lock);
  void toggleLockVoice(graph::NoteNode* note);
  void setVoiceLock(graph::NoteNode* note, bool lock);
  void toggleNoteToRest(graph::NoteNode* note);
  void toggleSonorityToRest(graph::NoteNode* note);
  void toggleChordToRest(graph::NoteNode* note, graph::ChordToken* chord);
  void toggleVoiceToRest(graph::NoteNode* note);
  void toggleAllToRest(graph::NoteNode* note);
  void setAllToRest(bool makeRest);
  // The shared steps of the actions; direct, not undoable.
  static void setNoteLocked(graph::NoteNode* note, bool lock);
  // A rest becomes a note, a note a rest; with respace the rests of the
  // note's island are placed again.
  void toggleRest(graph::NoteNode* note, bool respace);
  // Appends the notes of every chord of the chord's voice, from the voice's
  // first chord on, each chord's notes in link order.
  static void collectVoiceNotes(graph::ChordToken* chord, juce::Array<graph::NoteNode*>& notes);
  // Gives the first graphic of the node's island that draws the node the
  // next click-through serial, so that the next paint highlights it.
  static void markClickThrough(modern::ClickThroughManager& manager, graph::MusicNode* node);
  // The notes of every chord of the island's instant (without locked ones
  // when asked), from low to high: the lower staff first, then the lower
  // position (a rest at its offset), then the larger voice number.
  static juce::Array<graph::NoteNode*> collectSonorityNotes(graph::Node* island, bool skipLocked);

  // -- Rest conversion (direct, not undoable); with respace the rests of
  // each changed island are placed again among the notes (RestSpacing.h).
  void chordToRests(graph::ChordToken* chord, bool respace);
  void chordToNotes(graph::ChordToken* chord, bool respace);
  void noteChordToRests(graph::NoteNode* note, bool respace);
  void noteChordToNotes(graph::NoteNode* note, bool respace);
  void toggleChordRests(graph::NoteNode* note, bool respace);
  void toggleSonorityRests(graph::NoteNode* note, bool respace);
  void voiceToRests(graph::ChordToken* chord, bool respace);
  void voiceToNotes(graph::ChordToken* chord, bool respace);
  void noteVoiceToRests(graph::NoteNode* note, bool respace);
  void noteVoiceToNotes(graph::NoteNode* note, bool respace);
  void toggleVoiceRests(graph::NoteNode* note, bool respace);
  // Every voice sounding at the first instant with chords to rests or back:
  // a note's rest flag decides; without a note the direction of the last
  // call without one is reversed.
  void toggleAllRests(graph::NoteNode* note);
  void setVoiceLockFlags(graph::NoteNode* note, bool lock);

  // -- Score editing (ScoreEditing.cpp).
  // The index of the region among the flow's; -1 for none or another's.
  void setActiveRegion(const FlowRegion* region);
  // The staff position under a point of the region (inches, from the
  // system's origin) on the note's staff; 0 without a note or before its
  // island is typeset.
  prim::int16 staffPositionAt(const modern::System& system, graph::NoteNode* note, prim::planar::Vector point) const;
  // The accidental the key signature in force gives the letter at the
  // staff position: 1 flat, 3 sharp, else 2 natural.
  static prim::int16 keyAccidentalAt(graph::NoteNode* note, int staffPosition);
  // The window's tip bar in the colour of the tip's kind (2 remark, 3
  // warning, 4 error); hideTip removes only tips of those kinds.
  void showTip(int kind, const juce::String& text);
  void hideTip();
  graph::AnalysisToken* getSelectedAnalysisToken() const;
  graph::MarkupToken* getSelectedMarkupToken() const;
  // The note below or above in the sonority, wrapping round; null for an
  // empty sonority.
  static graph::NoteNode* previousSonorityNote(graph::NoteNode* note, bool skipLocked);
  static graph::NoteNode* nextSonorityNote(graph::NoteNode* note, bool skipLocked);
  // The chord's first note (its first unlocked one unless any will do),
  // marked for highlighting with the next click-through key.
  static graph::NoteNode* selectChordNote(modern::ClickThroughManager& manager, graph::ChordToken* chord,
                                          bool anyNote);
  // Signed steps (-3..3) from the letter (0 C .. 6 B) to the note's letter.
  static int letterDistance(graph::NoteNode* note, int letter);
  // The value of the letter nearest the rest's offset.
  static menc::Note restNoteForLetter(graph::NoteNode* rest, int letter);
  // The drag action of the current undo transaction, or null.
  static UndoDragRestOrNote* findPendingNoteDrag(Document& document);
  static UndoDragRepositionRest* findPendingRestDrag(Document& document);

  // -- The analysis-token editor (AnalysisTokenEditing.cpp).
  // Opens the editor on the token, centred under the anchor (workspace
  // pixels, y upwards); its first change of the token makes a new undo
  // step, an opening that changes nothing makes none. True when an editor
  // is open on the token afterwards. A locked token is refused; an editor
  // already on the token stays as it is; one on another token is closed
  // first.
  bool openAnalysisTokenEditor(graph::AnalysisToken* token, prim::planar::IntVector anchor);
  // Deletes the document's token editor, if there is one.
  void closeAnalysisTokenEditor();
  static AnalysisTokenEditor* findAnalysisTokenEditor(Document& document);
  // Opens the editor on the next (or previous) editable token of the staff
  // that has a graphic; nothing at either end.
  void moveAnalysisTokenEditor(graph::AnalysisToken* token, bool forward);
  // Stores the token's edited layer as the after-state of the pending undo
  // step of this flow's editor; nothing when another action came between.
  void recordAnalysisEdit();
  static UndoAnalysisEdit* findPendingAnalysisEdit(Document& document);
  // The painted graphic of the next (previous) token along the staff that
  // is not locked and lies right of the page's origin; the stamp holding it.
  modern::StampGraphic* findNextTokenGraphic(graph::AnalysisToken* token, modern::Stamp*& stamp);
  modern::StampGraphic* findPreviousTokenGraphic(graph::AnalysisToken* token, modern::Stamp*& stamp);
  // Gives the token's graphics in the stamp the next click-through key.
  static void markTokenGraphics(modern::ClickThroughManager& manager, modern::Stamp* stamp,
                                graph::AnalysisToken* token);
  // Records where every graphic of the flow lands on its page without
  // drawing, as a paint would; for look-ups made before the next paint.
  void measureGraphics();

  // -- Random transposition of an assignment.
  // The score's key code from its first key signature; 0 without one.
  prim::int16 getKey();
  // The keys of the score's mode whose tonic lies within width semitones
  // of the current tonic and whose signature has at most maxAccidentals
  // accidentals, from flats to sharps.
  void collectCandidateKeys(prim::int64 width, prim::int64 maxAccidentals, juce::Array<prim::int16>& keys);
  // Transposes the score into a candidate drawn at random (seeded from the
  // clock, or from the seed given). Returns the key drawn, or 0 when there
  // was no candidate.
  prim::int16 randomizeKey();
  prim::int16 randomizeKey(prim::uint32 seed);
  // Whether the flow is an assessment whose limits both allow a key change.
  bool isTransposingAssignment() const;

  // The application's house style (the installed notation services'), or
  // a default one.
  static const modern::House& applicationHouse(Globals& globals);

  // -- State (see the archive keys in serialize).
  prim::List<modern::System> systems;
  juce::Array<juce::Array<int>> instantsPerSystem;
  juce::Array<float> systemWidths; // staff spaces
  bool keepSystemWidths = false;
  std::unique_ptr<modern::House> houseStyleBackup;
  std::unique_ptr<modern::House> newHouseStyle;

  prim::int16 assessmentType = 0;
  prim::int32 RandomWidth = 0;
  prim::int32 RandomAccidentals = 0;
  bool HideKeysig = false;
  float GradingWeight = 1.0f;
  float GradingPoints = 0.0f;
  bool PlaybackEnabled = true;
  PointDistribution pointDistribution;

  graph::MusicNode* selectedNode = nullptr;         // not owned
  graph::MusicNode* previousSelectedNode = nullptr; // not owned
  prim::int64 activeRegionIndex = 0;
  prim::int16 AnalysisType = 1;
  prim::int16 TheoryLineDisplayStyle = 1;
  norv::AnalysisSettings analysisSettings;

private:
  void adoptScoreSettings();
  void layOutSystems(double firstWidth, double otherWidth);
  // The analysis tokens of the score: the first token of every instant.
  void collectTokens(prim::Array<graph::AnalysisToken*>& tokens);
};
