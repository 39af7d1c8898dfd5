#pragma once
// The six tutorial documents the program carries as code, each built from
// nothing with the document builder. The first, the introduction, is what
// the Help menu's tutorial command shows; all six can be written out as
// document files by the developers' generator (snvtool tutorial make), which
// saves them below a content folder of the developer's choosing. The program
// itself never writes a tutorial.
#include <juce_core/juce_core.h>

class Document;
class Globals;
namespace graph
{
class ChordToken;
class Graph;
class NoteNode;
} // namespace graph

// The translated title of tutorial 1 to 6; empty for any other number.
juce::String GetTutorialTitle(int number);
// The file name made from the translated title: its ASCII letters and
// digits, upper case first and after a blank, then ".snv"
// ("Nofilename.snv" for an empty title).
juce::String GetTutorialFileName(int number);
juce::String makeTutorialFileName(const juce::String& title);

// The developer's content folder (none until set): "app/" below it holds
// the artwork and audio the introduction looks for, "app/public" receives
// the generated files.
void setTutorialContentFolder(const juce::File& folder);
// The "app" folder below the content folder; none without one.
juce::File GetContentFolder();

// Builds tutorial n into a new document (its window opens) and saves it
// into the content folder; true when the file was written. Any other number
// prints "MakeTutorial: failed with arg=N" and leaves the empty document
// open.
bool MakeTutorial(Globals& globals, int number);
// Saves a built tutorial as "app/public/FILENAME" below the content folder,
// tutorials 4 to 6 in the student role. A failed save is shown as the
// document shows it and leaves a file already there as it was; false then.
bool SaveTutorial(Document& document, int number);
// The Help menu's tutorial command: the open introduction (known by its
// display name) comes to the front with the focus on its page; else a new,
// unchanged document holding a fresh one.
void ShowIntroductionTutorial(Globals& globals);

// The builders: each fills an empty document.
void MakeIntroductionTutorial(Document& document);
void MakeRomanNumeralsTutorial(Document& document);
void MakeSearchingTutorial(Document& document);
void MakeAnalysisAssignmentTutorial(Document& document);
void MakeCompositionAssignmentTutorial(Document& document);
void MakeMultipleChoiceTutorial(Document& document);

// The first note of the first chord, on the staff, of the voice (0 the
// upper of two chords, 1 the lower); none when the staff or the voice is
// not there.
graph::NoteNode* FindVoiceNote(graph::Graph& music, int staff, int voice);
// The highest staff position of the chord's notes; 0 for none, for a chord
// without notes and for a chord holding a rest.
int GetChordHeight(graph::ChordToken* chord);
