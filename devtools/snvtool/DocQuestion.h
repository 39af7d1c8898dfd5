#pragma once
// snvtool doc run's multiple-choice commands.
#include <juce_core/juce_core.h>

class Document;
class Globals;

// Runs one question command; false when the words are none of them (or
// malformed). K counts the questions of the flow from 0, C a question's
// choices from 0; TEXT is the rest of the words, one space apart, outer
// double quotes removed.
//   question
//     appends the question a new insertion makes and prints "question K"
//   mc K
//     lays the flow out and prints the question's fields and region size,
//     then each choice with its flags, box and text position
//   mc K choice TEXT [correct] [explain TEXT]     adds a choice
//   mc K explain C TEXT | correct C on|off        sets a choice's field
//   mc K multi on|off | columns N | points P | bullet STYLE
//   mc K click C
//     a press and release at the centre of choice C's box, through the
//     document's event stack
//   mc K feedback          prints the last tip as tip KIND "TEXT"
//   mc K status            prints hasAssessment and incomplete
//   mc K grade
//     grades the question alone into a new report and prints the totals
//     and its assessment element
//   incremental on|off     the document's incremental grading
bool runQuestionCommand(Globals& globals, Document& document, const juce::StringArray& words);
