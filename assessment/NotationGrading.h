#pragma once
// Grading a notation flow: which entry of each analysis position is graded
// against which answer, the composition pass (the student's notes analysed
// anew) and the analysis pass (the student's entries checked against the
// answers), the markings that show every finding on the score, and the
// flow's part of the grade report.
#include "tonal/TheoryAnnotation.h"
#include "tonal/TheoryLineEntry.h"

#include <juce_core/juce_core.h>

#include <vector>

class NotationFlow;

namespace graph
{
class AnalysisToken;
class MarkupToken;
class MarkupTokenContainer;
class NoteNode;
} // namespace graph

// The graded entry of each position (null for a position not graded), one
// slot per analysis position; the entries belong to the score.
using GradedItems = std::vector<menc::TheoryLineEntry*>;

// A position is graded unless it is given (sonority and analysis both
// locked), and only while the student answers it on a layer of their own.
bool isGradablePosition(const graph::AnalysisToken& token);
// A rest the student still has to replace by a note: unlocked.
bool isIncompleteNote(const graph::NoteNode* note);
int countIncompleteNotes(const graph::AnalysisToken& token);

// Deducts the engine's findings on a complete position by the answer kind;
// an incomplete one costs the whole item, or waits (false) while the
// assignment grades incrementally. True when the position is an item.
bool GradeComposition(NotationFlow& flow, graph::AnalysisToken& token, menc::TheoryLineEntry& gradee,
                      const menc::TheoryLineEntry& authority);

// Makes the marking show the finding on its container's position (analysis
// type 0 from the composition pass, 1 from the analysis pass) and hands it
// to the container. A missing marking or container is reported on the
// console and nothing else happens (the marking stays the caller's).
void InitializeAnalysisMarkupToken(graph::MarkupToken* token, graph::MarkupTokenContainer* container,
                                   const menc::TheoryAnnotation& annotation, int analysisType);

// -- The report.

// Writes the category and one item per counted entry after it (as siblings,
// in position order) and adds the items' points to the running totals.
void writeItemCategory(const NotationFlow& flow, const GradedItems& items, double& pointsPossible,
                       double& pointsAchieved, juce::XmlElement& itemsElement, const juce::String& categoryName);
// The sum of the sixteen slots; an item never costs more than it is worth.
double itemPointsAchieved(const menc::TheoryLineEntry& entry);
// An item is worth something.
bool isCountedItem(const menc::TheoryLineEntry& entry);
// Points with exactly two decimals ("1.00", "0.50"); a number that is not
// finite is written as 0.
juce::String formatReportPoints(double value);
// The share achieved in percent, rounded to the nearest integer; 0 when
// nothing was possible.
juce::int64 percentCorrect(double achieved, double possible);
