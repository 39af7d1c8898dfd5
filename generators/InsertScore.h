#pragma once
// Putting a generated exercise score into a document.
#include "import/Score.h"

class Document;
class Globals;
class NotationFlow;

// Builds the score's music with the chorale beam style, removes the analysis
// tokens the build left on the instants (the document analyses the new flow
// itself), inserts it at the text cursor as one undoable step and returns
// the document's active notation flow (null when there is none). The
// Globals are not used.
NotationFlow* insertGeneratedScore(Globals& globals, Document& document, const menc::Score& score);
