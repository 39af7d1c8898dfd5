#pragma once
// Theory-check markup on the score: the marking shown for each sonority
// colours its notes (or its analysis text) in its severity's colour, sets
// icons beside notes (voice crossing, voice spacing, unresolved seventh),
// points at notes of another sonority, draws the row of selector diamonds
// above the staff, and joins notes of consecutive sonorities with lines.
// Graphics carry no colour of their own: each names its marking as node and
// painting gives it that node's display colour.
#include "engraving/EngravingSupport.h"
#include "engraving/House.h"
#include "engraving/NotationShapes.h"
#include "graph/MarkupToken.h"

class TypefaceTable;

namespace modern
{
// The house colour of a severity: 4 error, 3 warning, 2 remark, 1 comment;
// opaque black for any other value.
lumo::Color markupSeverityColor(int severity, const House& house);

// Appends the instructions of SVG-style path data (M, L, H, V, C, Z and their
// relative forms; A, Q, S and T are read and draw nothing).
void addPathData(lumo::Path& path, const char* text);
// Runs the command on its arguments when they are exactly as many as it
// needs (then clears them); false while it waits for more. current is the
// pen, start the last move-to, closed whether the subpath was just closed,
// first whether these are the first numbers after the command's letter.
bool addPathCommand(lumo::Path& path, char command, prim::Array<double>& arguments, prim::Complex<double>& current,
                    prim::Complex<double>& start, bool& closed, bool& first);

// The three icons, parsed once.
const lumo::Path& crossingIconShape();
const lumo::Path& blockArrowShape();
const lumo::Path& curvedArrowShape();

// Sonority numbers as the markup counts them: an instant's is its analysis
// token's number plus 1 (0 when unset), -1 for an instant without one.
prim::int64 instantSonorityNumber(graph::Node* island);
prim::int64 noteSonorityNumber(graph::NoteNode* note);
prim::int64 markupSonorityNumber(graph::MarkupToken* token);
// The island after the note's own island on its staff whose instant has the
// sonority number s; null when the staff ends first.
graph::Island* findIslandOfSonority(graph::NoteNode* note, prim::int64 s);

// Where a pair of notes is drawn: the note of the later sonority is the
// reference; the other note's height is expressed on the reference staff.
struct NotePair
{
  double referenceY = 0;
  double otherY = 0;
  Stamp* stamp = nullptr; // null when a note, its island or its stamp is missing
  bool differentSonorities = false;
};
NotePair placeNotePair(graph::NoteNode* a, graph::NoteNode* b, const House& house);

// A block arrow and a small circle marking the note at height y in a stamp
// of another sonority.
void engraveNotePointer(Stamp& stamp, graph::MarkupToken* token, double y, double size);

// The colouring routines.
void colorizeMarkupToken(graph::MarkupToken* token, const House& house);
void colorizeAnalysisMarkupToken(graph::MarkupToken* token, const House& house);
void colorizeMarkupOrAnalysisToken(graph::MarkupToken* token, const House& house);
void colorizeInvolvedNoteNodes(graph::MarkupToken* token, const House& house);
void colorizeAllNoteNodesInSonority(graph::MarkupToken* token, const House& house);

// The icons beside notes.
void engraveVoiceCrossingMarkup(graph::MarkupToken* token, const House& house);
void engraveSpacingMarkup(graph::MarkupToken* token, const House& house);
void engraveSeventhMarkup(graph::MarkupToken* token, const House& house);

// The selector diamonds of the container's shown markings above the top
// island of the sonority; returns how many it drew.
prim::count engraveMarkupSelector(graph::MarkupTokenContainer* container, graph::Node* topIsland,
                                  const House& house);
// Where the selector diamonds stand over the top staff's middle line, and
// whether a graphic of a top staff's stamp is one of them.
double markupSelectorHeight(const House& house);
bool isMarkupSelectorGraphic(const StampGraphic& g);

// The markings of one sonority drawn while its analysis token is engraved.
void engraveNonSpanningMarkupTokens(graph::MarkupTokenContainer* container, const House* house,
                                    const NotationShapeTable* shapes, TypefaceTable* typefaces);

// The lines between sonorities, drawn once per instant of a system after its
// stamps are placed.
void engraveSpanningMarkupTokens(const Instant& instant, const House* house, TypefaceTable* typefaces);
// The same for the instant's analysis token (null draws nothing).
void engraveSpanningMarkup(graph::AnalysisToken* analysis, const House& house);
// The analysis token of an instant: the first one hanging from an island on
// the way down the instant from the given island.
graph::AnalysisToken* instantAnalysisFrom(graph::Node* island);
void engraveParallelLines(graph::MarkupToken* token, const House& house);
void engraveVoiceOverlapLines(graph::MarkupToken* token, const House& house);
void engraveIntervalLine(graph::MarkupToken* token, const House& house);
} // namespace modern
