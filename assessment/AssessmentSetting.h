#pragma once
// What turning a score into an assessment does to single positions of it;
// NotationFlow::setAssessmentType runs them over the whole score.

namespace graph
{
class AnalysisToken;
class Node;
} // namespace graph

// Locks or unlocks the notes of the token's position. A position whose
// notes are all locked cannot be unlocked: the refusal is a warning on the
// console and the flag stays as it is.
void setSonorityLocked(graph::AnalysisToken& token, bool locked);

// Turns black the notes coloured by the markings shown on the theory line
// (the first analysis token of every instant from the top node's on), so
// that no graded colour survives into a new assessment.
void resetColorizedNotes(graph::Node* top);
