#pragma once
// snvtool app run --window: the music editor of the window's edit panel and
// its assessment pages, operated as a teacher does.
#include <juce_core/juce_core.h>

class Document;
class Globals;

namespace snvtool
{
// The script line being run, for the error lines of these commands.
extern int scriptLine;

// Runs one music editor command; false when the words are none of them.
//   tab N | tab assessment/N   the tab of the music editor or of its
//                              assessment editor selected
//   choose-type CODE           the conversion page's type box set (decimal)
//   press NAME                 a click on a button of the current page: save,
//                              convert, show-answer, clear-answer,
//                              hide-entry, unhide-entry, convert-note,
//                              convert-chord, convert-voice, convert-all,
//                              lock-note, lock-voice, unlock-voice,
//                              deductions; the palette's flat, natural,
//                              sharp, flat2, sharp2, rest; search
//   toggle NAME                a click on a toggle: playback, friendly-key,
//                              random-apply, additive, subtractive,
//                              time-sigs, clefs, lock-systems,
//                              sonority-numbers, all-entries, errors,
//                              warnings, remarks, comments, nht-colour,
//                              nht-labels, chord-members, modulation,
//                              leading-tones, highlight-overrides
//   set-slider NAME VALUE      points, semitones, accidentals, staff-size,
//                              staff-distance, system-distance, spread,
//                              theory-distance, top-padding or numbers set
//   choose-style ID            the analysis page's theory-line style chosen
//   custom-nht TEXT            the custom NHT field's text set (notifying)
//   note-info                  the selected note: position, accidental,
//                              rest and lock flags, its chord's note count,
//                              its custom annotation
//   highlights                 the instant indices of highlighted tokens
//   search-state               the open search panel's clauses
//   search-type C ID | search-text C TEXT | search-error C CODE
//   add-clause C | remove-clause C   the search panel's clause C operated
//   pane | pane-set SLOT VALUE | pane-close    the deduction pane
//   select-note N | select-token N   the N-th note (sonority by sonority)
//                              or theory-line token of the active score
//   analysis-type N            the active score's analysis type set
//   file-path PATH             the document named after the path, as if
//                              saved there
//   status                     the document's path and changed state
//   flow-info                  the active score's assessment settings and
//                              house-style geometry, switches and style
//   controls [music]           the music editor's tabs and the controls of
//                              the page on show (with the pane's, when open);
//                              with music also while another editor shows
//   music-refresh              one timer pass of the music editor
//   transport play|rewind|to-end|level   a click on a transport button
//   transport level|tempo V    the transport's level or tempo slider moved
//   transport-state            the transport's enabled state, toggles and
//                              slider values
//   transport-wait-off MS      refreshes until the play toggle is off, at
//                              most MS milliseconds
//   transport-snapshot OUT.png the transport strip painted into a PNG file
bool runMusicEditorCommand(Globals& globals, Document& document, const juce::StringArray& words);
} // namespace snvtool
