#pragma once
// MultipleChoiceFlow: a multiple-choice question standing in a document's
// flow. The question text stands above its answer choices, each with a
// small square box a student clicks to select it; grading turns the
// selection into points and one "assessment" element of the grade report,
// after which a student allowed to see the grade can click a wrong choice to
// read why it is wrong. The question lays itself out into one region, which
// paints it, or into several when it is taller than a page.
//
// Coordinates inside the question are inches, y up, from the bottom-left
// corner of its lowest region: the last choice stands lowest and the
// question text reaches the top edge.
#include "document/FlowObject.h"
#include "document/FlowRegion.h"
#include "document/TextStyle.h"
#include "text/TextLayout.h"
#include "primitives/Planar.h"
#include "primitives/String.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

class Archive;
class MultipleChoiceFlow;
class TypefaceTable;
struct ArchiveConstruction;

// A region of a question: its background and what of the question text and
// the choices' boxes and texts lies from its bottom to its top.
class MultipleChoiceFlowRegion : public FlowRegion
{
public:
  MultipleChoiceFlowRegion(Document& document, MultipleChoiceFlow* question);
  void paint(lumo::Painter& painter) override;
  // Whether a height of the question lies in this region: from its bottom
  // up to its top, the top itself only in the region holding the
  // question's top.
  bool holds(double y) const;
  // Whether a line of text or a box standing at this height is shown here:
  // as holds, a height within a rounding error of a cut going to the region
  // above it.
  bool showsLineAt(double y) const;

  MultipleChoiceFlow* question; // not owned
  // The part of the question shown, in the question's coordinates.
  double bottom = 0;
  double top = 0;
  bool holdsTop = true;
};

class MultipleChoiceFlow : public FlowObject
{
public:
  // One answer choice.
  class Choice
  {
  public:
    // A choice of the question: its text typeset at once in the question's
    // style, in black.
    Choice(MultipleChoiceFlow* owner, const prim::String& text);
    // The archive's factory: an empty choice of the question being read
    // (the construction's owner).
    explicit Choice(const ArchiveConstruction& construction);

    // Makes the typeset text again from the text, in the question's style
    // id and size and the given colour.
    void retypeset(lumo::Color colour);
    // "text", "isCorrect", "isSelected", "explanation"; reading typesets the
    // text read.
    void serialize(Archive& archive);

    MultipleChoiceFlow* owner; // not owned
    // As shown, with its list label.
    prim::String text;
    TextLayout layout;
    prim::planar::Vector textPosition;
    // The square that is clicked and drawn; set by the layout.
    prim::planar::Box labelBox{0, 0, 0, 0};
    bool isCorrect = false;
    bool isSelected = false;
    // Shown with the feedback when the choice was answered wrongly.
    prim::String explanation;
  };

  // The document only: what an archive is read into. Empty question, the
  // default style, no choices.
  explicit MultipleChoiceFlow(Document& document);
  // A question of the text in the style (its id, size, justification and
  // text colour), typeset at once; no choices, worth 0 points.
  MultipleChoiceFlow(Document& document, const prim::String& question, TypefaceTable& typefaces,
                     const TextStyle& style);
  ~MultipleChoiceFlow() override;

  // -- Flow object.
  // One region as wide as the page's whole inches, the choices growing
  // upwards from its bottom in rows of numColumns, the question on top. A
  // question taller than a page is cut between rows and between the
  // question's lines into regions that fill the rest of this page and then
  // whole pages.
  void makeRegions(prim::planar::Vector lineSpace, prim::planar::Vector pageSpace) override;
  // The region showing a height of the question, or none.
  const MultipleChoiceFlowRegion* findRegionHolding(double y) const;
  // A mouse press makes the question current; a student's press on a box
  // selects (one undoable step) or, once graded, explains a wrong answer.
  bool respond(const InputEvent& event) override;
  bool hasAssessment() override { return true; }
  // Adds the points and appends an "assessment" element under the report's
  // "assessments"; skipped entirely for an unanswered question under
  // incremental grading.
  void GradeFlow(juce::XmlElement* report, double& pointsPossible, double& pointsAchieved) override;
  void showEditor() override;
  bool isIncomplete() override { return countSelectedChoices() == 0; }
  void serialize(Archive& archive) override;

  // -- Choices.
  // Appends a choice whose text is the list label of its position (from
  // 1), a blank when there is a label, and the answer. The other choices
  // keep their labels.
  Choice* addChoice(const prim::String& answer, bool correct, const prim::String& explanation, bool selected);
  prim::count getNumChoices() const { return items.size(); }
  // None outside 0 .. count - 1.
  Choice* getChoice(prim::int64 index) const;
  // -1 for a choice of another question (or none).
  prim::int64 indexOfChoice(const Choice* choice) const;
  prim::count countCorrectChoices() const;
  prim::count countSelectedChoices() const;
  // The first choice whose box holds the point (left and bottom edges in,
  // right and top edges out); the answer text is not clickable.
  Choice* findChoiceAt(prim::planar::Vector point) const;
  void clearCorrectFlags();
  // The editor's list operations. Each leaves the question as it is for an
  // index outside its range.
  // Removes the choice and hands it to the caller; none outside 0 .. count - 1.
  std::unique_ptr<Choice> takeChoice(prim::int64 index);
  // Puts the choice at the index (count appends) and takes it over; a
  // choice refused for an index outside 0 .. count is handed back.
  std::unique_ptr<Choice> insertChoice(prim::int64 index, std::unique_ptr<Choice> choice);
  // Whole choices change places: texts, flags, explanation and typesetting.
  void swapChoices(prim::int64 a, prim::int64 b);
  void removeChoice(prim::int64 index);
  // Lays out anew the selection outline over the question's regions.
  void refreshSelection();

  // -- Style. Each setter retypesets the question and every choice.
  void setTextStyleId(prim::int32 styleId);
  void setTextSize(double size);
  void setTextColour(lumo::Color colour);
  // Sets the background colour alone: nothing is typeset.
  void setBackgroundColour(lumo::Color colour);
  // Sets the question text and typesets it again.
  void setText(const prim::String& newText);
  // The line height of the style's typeface (the regular text face when the
  // table lacks it) at the style's size, in inches.
  double getFontHeight() const;
  double getLabelSize() const { return 0.6 * getFontHeight(); }
  double getLabelGap() const { return getLabelSize(); }

  // -- Answers and score.
  // With multiple selection a choice is wrong when its selection differs
  // from its correctness (a wrong pick or a missed answer); without, only
  // when it is selected and not correct.
  static bool isWrongAnswer(const Choice& choice, bool multipleSelection);
  // The student's selection step: with multiple selection the choice's
  // selection flips; without, the choice becomes the only one selected
  // (nothing changes when it already is). Then the score is recomputed.
  void toggleChoice(Choice& choice);
  // Puts the selection back to the flags given in list order (a shorter
  // list leaves the later choices as they are) and recomputes the score.
  void restoreSelection(const std::vector<bool>& selected);
  // The points the selection earns: all or nothing for a single answer, the
  // share of choices judged right with multiple selection; 0 for a question
  // without a correct choice.
  double selectionScore() const;
  // Recomputes the score from the selection and writes it to the console;
  // 0 and nothing written for a question without a correct choice.
  void updateScore();
  // The points when some choice is correct, else 0.
  double getAttainablePoints() const;
  // The feedback on a wrong choice (or, given none, on an unanswered
  // question), followed with the correct answers when asked.
  prim::String describeAnswer(const Choice* choice, bool withCorrect) const;
  // The label of the n-th choice (from 1) in feedback texts: the style's
  // list label, or the plain number when the style has none.
  prim::String feedbackLabel(prim::int64 n) const;

  // The tab stop of the typeset texts, in inches.
  static constexpr double tabStop = 0.5;

  TextStyle styling;
  prim::String text;
  TextLayout questionLayout;
  prim::planar::Vector questionPosition;
  TypefaceTable* typefaces; // the application's; not owned
  double itemIndent = 0.25;
  bool multiSelection = false;
  double points = 0;
  double score = 0;
  bool isGraded = false;
  prim::int32 numColumns = 1;
  juce::OwnedArray<Choice> items;

private:
  void addRegion(double width, double bottom, double top, bool holdsTop);
  // A typeset text in the style's id and size at width 0, left-justified.
  TextLayout makeLayout(lumo::Color colour) const;
  void retypesetAll();
};

// A student's click on a choice. The first perform records which choices
// were selected, so that undo puts exactly that selection back; redo
// selects the choice again. With multiple selection the step undoes itself.
class UndoMultipleChoiceSelect : public juce::UndoableAction
{
public:
  UndoMultipleChoiceSelect(MultipleChoiceFlow& question, MultipleChoiceFlow::Choice& choice);
  bool perform() override;
  bool undo() override;

private:
  MultipleChoiceFlow& question;          // not owned
  MultipleChoiceFlow::Choice& choice;    // not owned
  std::vector<bool> selectedBefore;
  bool recorded = false;
};

// The flow-object registry's factory: an empty question of the document
// being loaded (the construction's context); none without one.
FlowObject* makeStoredQuestion(const ArchiveConstruction& construction);

// The question a new document insertion makes: "Question" in the default
// text style, worth 1 point, with the choices "Choice 1" and "Choice 2".
MultipleChoiceFlow* makeNewQuestion(Document& document);
