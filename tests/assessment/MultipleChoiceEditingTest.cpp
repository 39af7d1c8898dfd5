// The undoable edits of a multiple-choice question: each action's perform
// and undo with the steps that follow them, single-answer correctness, the
// removed choice travelling between question and action, the list
// operations at and beyond their ranges, and continuing the current
// transaction's action instead of adding an undo step.
#include "assessment/MultipleChoiceEditing.h"
#include "document/Annotation.h"
#include "tests/assessment/NotationFlowFixture.h"
#include "tests/support/document/FlowTestAccess.h"

#include <functional>
#include <sstream>

namespace
{
using Choice = MultipleChoiceFlow::Choice;

// What follows an action: no layout, a layout, or a layout with the
// question's selection outline rebuilt.
enum class After
{
  nothing,
  relayout,
  relayoutWithSelection
};

class MultipleChoiceEditingTest : public NotationFlowTest
{
protected:
  // A question of three choices in the document's flow, laid out.
  MultipleChoiceFlow& addQuestion()
  {
    auto* question =
        new MultipleChoiceFlow(*document, "Question", globals.typefaces, makeDefaultTextStyle());
    // The tests rely on these values: one point, three choices at rows 0 to 2, and the first
    // choice alone correct.
    question->points = 1;
    question->addChoice("A", true, "first", false);
    question->addChoice("B", false, "second", false);
    question->addChoice("C", false, "third", false);
    // The flow takes the question over, so the returned reference holds until the flow is cleared
    // or the object is taken out.
    document->getFlow()->addObject(question);
    return *question;
  }

  // Everything of the question an edit may change, in one line.
  static std::string state(const MultipleChoiceFlow& q)
  {
    // Two states are equal when their strings are. The choices come last in row order, so a fresh
    // question ends in "|A,1,first|B,0,second|C,0,third", and a swap, a removal or a changed flag
    // each alters the string. Of the colours only red, blue and the alphas are written, which
    // covers the two colours the table below applies. Layouts are not part of it.
    std::ostringstream out;
    const TextStyle& s = q.styling;
    out << q.text.juceString() << "|" << q.points << "|" << q.numColumns << "|" << q.multiSelection << "|"
        << s.fontStyle << "|" << s.size << "|" << s.textColor.red << "," << s.textColor.alpha << "|"
        << s.backgroundColor.blue << "," << s.backgroundColor.alpha;
    for (const Choice* c : q.items)
      out << "|" << c->text.juceString() << "," << c->isCorrect << "," << c->explanation.juceString();
    return out.str();
  }

  static std::vector<bool> correctFlags(const MultipleChoiceFlow& q)
  {
    std::vector<bool> flags;
    for (const Choice* c : q.items)
      flags.push_back(c->isCorrect);
    return flags;
  }

  // The flow's overlays taken away and the document marked for a refresh,
  // so that what an action does afterwards shows.
  void prepareAftermath()
  {
    // Both traces have to be reset before each action: an outline left from an earlier step would
    // read as a rebuilt one, and without the mark a missing layout would look like one that ran.
    document->getFlow()->clearAnnotations();
    document->markDirty();
  }

  // The outline is looked for first, and finding it settles the answer without asking for the
  // refresh mark. Without an outline the mark decides: still set means nothing was laid out.
  After aftermath() const
  {
    Flow& flow = *document->getFlow();
    for (prim::count i = 0; i < flow.getAnnotationCount(); ++i)
      if (auto* lasso = dynamic_cast<SelectionLasso*>(flow.getAnnotation(i)); lasso != nullptr && lasso->kind == 1)
        return After::relayoutWithSelection;
    // A refresh takes the mark away.
    return DocumentTestAccess::needsRefresh(*document) ? After::nothing : After::relayout;
  }
};

struct ActionCase
{
  // Compared with the undo description of the step. The digits in front equal the number of
  // characters in the class name, 14 for UndoMCUpButton, so a renamed action needs both parts
  // changed.
  const char* logName;
  // Builds the action for a fresh question. It may already change the question, as the minus
  // button's entry does by taking out the choice it hands to the action.
  std::function<juce::UndoableAction*(MultipleChoiceFlow&)> make;
  // True for the question as the perform leaves it.
  std::function<bool(const MultipleChoiceFlow&)> performed;
  After after;
};

// Components are floats up to 1.0 with alpha last, and the checks below compare them exactly with
// 1.0f, which a float represents without rounding.
const lumo::Color red(1.0f, 0.0f, 0.0f, 1.0f);
const lumo::Color blue(0.0f, 0.0f, 1.0f, 1.0f);

// One row for each kind of action, run by the first test on a question of its own. The new values
// differ from those addQuestion sets, so that an undo has something to restore. Rows that change a
// text, size, style or colour also look into the layouts, because a stored value that never
// reached them would still be drawn the old way.
const ActionCase actionCases[] = {
    {"16UndoMCAnswerText", [](MultipleChoiceFlow& q) { return new UndoMCAnswerText(q, 1, "Bee"); },
     [](const MultipleChoiceFlow& q) {
       // The word count shows that the new text was laid out and not just stored.
       return q.getChoice(1)->text == "Bee" && q.getChoice(1)->layout.words.n() > 0;
     },
     After::relayoutWithSelection},
    {"21UndoMCExplanationText", [](MultipleChoiceFlow& q) { return new UndoMCExplanationText(q, 2, "why"); },
     [](const MultipleChoiceFlow& q) { return q.getChoice(2)->explanation == "why"; }, After::nothing},
    {"19UndoMCCorrectButton", [](MultipleChoiceFlow& q) { return new UndoMCCorrectButton(q, 1, true); },
     [](const MultipleChoiceFlow& q) { return !q.getChoice(0)->isCorrect && q.getChoice(1)->isCorrect; },
     After::nothing},
    {"16UndoMCFontSlider", [](MultipleChoiceFlow& q) { return new UndoMCFontSlider(q, 20); },
     [](const MultipleChoiceFlow& q) { return q.styling.size == 20 && q.questionLayout.pointSize == 20; },
     After::relayoutWithSelection},
    {"18UndoMCPointsSlider", [](MultipleChoiceFlow& q) { return new UndoMCPointsSlider(q, 2.5); },
     [](const MultipleChoiceFlow& q) { return q.points == 2.5; }, After::nothing},
    {"22UndoMCNumColumnsSlider", [](MultipleChoiceFlow& q) { return new UndoMCNumColumnsSlider(q, 3); },
     [](const MultipleChoiceFlow& q) { return q.numColumns == 3; }, After::relayoutWithSelection},
    {"17UndoMCStyleButton", [](MultipleChoiceFlow& q) { return new UndoMCStyleButton(q, 3); },
     [](const MultipleChoiceFlow& q) { return q.styling.fontStyle == 3 && q.questionLayout.style == 3; },
     After::relayoutWithSelection},
    {"20UndoMCMultiSelButton", [](MultipleChoiceFlow& q) { return new UndoMCMultiSelButton(q, true); },
     [](const MultipleChoiceFlow& q) { return q.multiSelection; }, After::nothing},
    {"16UndoMCPlusButton", [](MultipleChoiceFlow& q) { return new UndoMCPlusButton(q); },
     [](const MultipleChoiceFlow& q) {
       // The new choice is appended behind the three existing ones, empty and not correct.
       return q.getNumChoices() == 4 && q.getChoice(3)->text.juceString().isEmpty() && !q.getChoice(3)->isCorrect;
     },
     After::relayoutWithSelection},
    {"17UndoMCMinusButton",
     [](MultipleChoiceFlow& q) { return new UndoMCMinusButton(q, q.takeChoice(0), 0); },
     [](const MultipleChoiceFlow& q) { return q.getNumChoices() == 2 && q.getChoice(0)->text == "B"; },
     After::relayoutWithSelection},
    {"14UndoMCUpButton", [](MultipleChoiceFlow& q) { return new UndoMCUpButton(q, 2); },
     [](const MultipleChoiceFlow& q) { return q.getChoice(1)->text == "C" && q.getChoice(2)->text == "B"; },
     After::relayout},
    {"16UndoMCDownButton", [](MultipleChoiceFlow& q) { return new UndoMCDownButton(q, 0); },
     [](const MultipleChoiceFlow& q) { return q.getChoice(0)->text == "B" && q.getChoice(1)->text == "A"; },
     After::relayout},
    {"14UndoMCQuestion", [](MultipleChoiceFlow& q) { return new UndoMCQuestion(q, "Which?"); },
     [](const MultipleChoiceFlow& q) { return q.text == "Which?" && q.questionLayout.words.n() > 0; },
     After::relayoutWithSelection},
    {"17UndoMCColorButton", [](MultipleChoiceFlow& q) { return new UndoMCColorButton(q, red); },
     [](const MultipleChoiceFlow& q) {
       // The colour has to reach the question's layout and those of the choices as well as the
       // styling.
       return q.styling.textColor.red == 1.0f && q.questionLayout.colour.red == 1.0f &&
              q.getChoice(0)->layout.colour.red == 1.0f;
     },
     After::relayout},
    {"27UndoMCBackgroundColorButton", [](MultipleChoiceFlow& q) { return new UndoMCBackgroundColorButton(q, blue); },
     [](const MultipleChoiceFlow& q) { return q.styling.backgroundColor.blue == 1.0f; }, After::relayout},
};
} // namespace

TEST_F(MultipleChoiceEditingTest, EachActionPerformsUndoesAndRedoesWithItsAftermath)
{
  for (const ActionCase& c : actionCases)
  {
    SCOPED_TRACE(c.logName);
    // The history goes first, while the question its actions refer to still exists; clearing the
    // flow then destroys that question.
    DocumentTestAccess::dropHistory(*document);
    document->getFlow()->clear();
    MultipleChoiceFlow& q = addQuestion();
    // Taken before the action is made, since making the minus button's action already removes a
    // choice.
    const std::string before = state(q);

    prepareAftermath();
    document->beginNewTransaction();
    // The pointer is kept for the direct calls below. It stays valid because the document's
    // history holds the action until the next round drops it.
    juce::UndoableAction* action = c.make(q);
    document->perform(action);
    // The history was emptied above, so the first description belongs to this step.
    ASSERT_EQ(document->getUndoDescriptions()[0], c.logName);
    EXPECT_TRUE(c.performed(q)) << state(q);
    EXPECT_EQ(aftermath(), c.after);

    // The step's own undo, without the refresh the document adds to every
    // undo, then done again as a redo does.
    prepareAftermath();
    action->undo();
    EXPECT_EQ(state(q), before);
    // An undo must be followed by the same layout work as the perform.
    EXPECT_EQ(aftermath(), c.after);
    // The direct undo went past the document, whose history still counts the step as performed.
    // Performing again brings the question back in line before the document undoes it.
    action->perform();

    document->undo();
    EXPECT_EQ(state(q), before);
    document->redo();
    EXPECT_TRUE(c.performed(q)) << "redone: " << state(q);
    document->undo();
    EXPECT_EQ(state(q), before);
  }
}

TEST_F(MultipleChoiceEditingTest, CorrectFlagsWithAndWithoutMultipleSelection)
{
  MultipleChoiceFlow& q = addQuestion();
  // Two correct choices, A and C, are set up by hand so that unmarking one can show whether the
  // other is left alone.
  q.getChoice(2)->isCorrect = true;
  q.multiSelection = true;
  UndoMCCorrectButton unmark(q, 0, false);
  unmark.perform();
  EXPECT_EQ(correctFlags(q), (std::vector<bool>{false, false, true})) << "the others untouched";
  unmark.undo();
  EXPECT_EQ(correctFlags(q), (std::vector<bool>{true, false, true}));

  // With C cleared, A is the single correct choice again; marking B must then take the flag from
  // A.
  q.getChoice(2)->isCorrect = false;
  q.multiSelection = false;
  UndoMCCorrectButton mark(q, 1, true);
  mark.perform();
  EXPECT_EQ(correctFlags(q), (std::vector<bool>{false, true, false})) << "one correct choice at most";
  // A continued step keeps the first record.
  mark.after = false;
  // The second perform clears B and does not give A its flag back, so no choice is correct. The
  // undo still returns to the state before the first perform, with A correct.
  mark.perform();
  EXPECT_EQ(correctFlags(q), (std::vector<bool>{false, false, false}));
  mark.undo();
  EXPECT_EQ(correctFlags(q), (std::vector<bool>{true, false, false})) << "the choice correct before is again";
}

TEST_F(MultipleChoiceEditingTest, UndoingAnAddedChoiceRemovesTheLastOneAfterItsEditsAreUndone)
{
  MultipleChoiceFlow& q = addQuestion();
  document->beginNewTransaction();
  document->perform(new UndoMCPlusButton(q));
  document->beginNewTransaction();
  // The new choice has index 3, behind the original three. Each edit gets its own transaction so
  // that the undos below take them back one at a time.
  document->perform(new UndoMCAnswerText(q, 3, "D"));
  document->beginNewTransaction();
  document->perform(new UndoMCCorrectButton(q, 3, true));
  EXPECT_EQ(q.getChoice(3)->text, "D");
  // In reverse order: the flag goes back from D to A, the text becomes empty again, and the added
  // choice is removed. Since that last step removes the final row, it depends on later edits being
  // undone first.
  document->undo();
  document->undo();
  document->undo();
  ASSERT_EQ(q.getNumChoices(), 3);
  EXPECT_EQ(correctFlags(q), (std::vector<bool>{true, false, false}));
}

TEST_F(MultipleChoiceEditingTest, TheRemovedChoiceTravelsBetweenQuestionAndAction)
{
  MultipleChoiceFlow& q = addQuestion();
  // Leaves A as the only choice, so that taking it empties the list.
  while (q.getNumChoices() > 1)
    q.removeChoice(1);
  // The address is kept to prove below that the undo returns this very object and not a copy with
  // the same text.
  const Choice* only = q.getChoice(0);
  document->beginNewTransaction();
  // takeChoice removes the choice from the list and passes its ownership to the action, so the
  // perform finds it already held.
  document->perform(new UndoMCMinusButton(q, q.takeChoice(0), 0));
  EXPECT_EQ(q.getNumChoices(), 0);
  document->undo();
  ASSERT_EQ(q.getNumChoices(), 1);
  EXPECT_EQ(q.getChoice(0), only) << "the same choice back";
  EXPECT_EQ(q.getChoice(0)->text, "A");
  EXPECT_EQ(q.getChoice(0)->explanation, "first");
  EXPECT_TRUE(q.getChoice(0)->isCorrect);
  document->redo();
  EXPECT_EQ(q.getNumChoices(), 0);
  // Dropped from the history while it holds the choice, the action deletes
  // it (the sanitizer build sees a leak or a double delete).
  DocumentTestAccess::dropHistory(*document);
  EXPECT_EQ(q.getNumChoices(), 0);

  // A perform that holds its choice takes none from the question.
  addQuestion();
  // The emptied question is still at index 0 of the flow, so the new one is at index 1.
  MultipleChoiceFlow& other = *dynamic_cast<MultipleChoiceFlow*>(document->getFlow()->getObject(1));
  UndoMCMinusButton held(other, other.takeChoice(2), 2);
  // Two choices remain after the take, and the perform must leave two; if it took another from row
  // 2 or elsewhere, the count would fall to one.
  held.perform();
  EXPECT_EQ(other.getNumChoices(), 2);
  held.undo();
  EXPECT_EQ(other.getChoice(2)->text, "C");
  // The undo moved the choice back into the question, so the action must no longer own it, or both
  // would delete it.
  EXPECT_EQ(held.getHeldChoice(), nullptr);
}

TEST_F(MultipleChoiceEditingTest, ListOperationsOutsideTheirRangesChangeNothing)
{
  MultipleChoiceFlow& q = addQuestion();
  const std::string before = state(q);
  // One below the range, one just past the three rows, and one beyond 32 bits. The low 32 bits of
  // the last are zero, so an index narrowed to int would name the first choice and change it.
  for (prim::int64 index : {prim::int64(-1), prim::int64(3), prim::int64(1) << 40})
  {
    SCOPED_TRACE(index);
    EXPECT_EQ(q.takeChoice(index), nullptr);
    q.removeChoice(index);
    // The invalid index is tried on either side, since a valid partner must not be moved either.
    q.swapChoices(index, 0);
    q.swapChoices(0, index);
    EXPECT_EQ(state(q), before);
  }
  // Up on the first choice, down on the last: swaps with a neighbour that
  // is not there.
  UndoMCUpButton(q, 0).perform();
  UndoMCDownButton(q, 2).perform();
  UndoMCUpButton(q, -1000).perform();
  EXPECT_EQ(state(q), before);

  auto choice = std::make_unique<Choice>(&q, "D");
  Choice* raw = choice.get();
  // A position from 0 to the count is accepted. With three choices 5 is refused, and the return
  // value hands ownership back, so the choice is neither lost nor deleted.
  choice = q.insertChoice(5, std::move(choice));
  EXPECT_EQ(choice.get(), raw) << "refused and handed back";
  choice = q.insertChoice(-1, std::move(choice));
  EXPECT_EQ(choice.get(), raw);
  EXPECT_EQ(state(q), before);
  EXPECT_EQ(q.insertChoice(3, std::move(choice)), nullptr) << "the count appends";
  EXPECT_EQ(q.getChoice(3), raw);
  // Inserting null at a valid position adds no empty row: the count stays at four.
  EXPECT_EQ(q.insertChoice(0, nullptr), nullptr);
  EXPECT_EQ(q.getNumChoices(), 4);

  // A per-choice action whose index names no choice changes nothing.
  const std::string four = state(q);
  // The casts give the elements one common type, without which the braced list could not be
  // deduced. With four choices present, 7, -1 and 9 all miss.
  for (juce::UndoableAction* action : {static_cast<juce::UndoableAction*>(new UndoMCAnswerText(q, 7, "x")),
                                       static_cast<juce::UndoableAction*>(new UndoMCExplanationText(q, -1, "x")),
                                       static_cast<juce::UndoableAction*>(new UndoMCCorrectButton(q, 9, true))})
  {
    std::unique_ptr<juce::UndoableAction> owned(action);
    // Both calls report success even when they change nothing, because JUCE's undo manager clears
    // its history when an undo returns false.
    EXPECT_TRUE(owned->perform());
    EXPECT_TRUE(owned->undo());
    EXPECT_EQ(state(q), four);
  }
}

TEST_F(MultipleChoiceEditingTest, ContinuingTheCurrentTransactionsAction)
{
  MultipleChoiceFlow& q = addQuestion();
  document->setUnchanged();

  // Three steps of the font size in one run: one undo step, back to 12.
  for (double size : {14.0, 16.0, 18.0})
    continueOrPerformOn<UndoMCFontSlider>(q, size);
  EXPECT_EQ(document->getUndoDescriptions(), juce::StringArray("16UndoMCFontSlider"));
  EXPECT_EQ(document->getUndoPosition(), 1) << "a continued step is no new edit";
  EXPECT_EQ(q.styling.size, 18.0);
  EXPECT_EQ(findInCurrentTransaction<UndoMCFontSlider>(*document)->before, 12.0);
  EXPECT_EQ(findInCurrentTransaction<UndoMCPointsSlider>(*document), nullptr);

  // After a save the continued step marks the document changed.
  document->setUnchanged();
  continueOrPerformOn<UndoMCFontSlider>(q, 20.0);
  EXPECT_TRUE(document->hasUnsavedChanges());
  EXPECT_EQ(document->getUndoPosition(), 1);
  // One undo leads from 20 straight to 12, past the sizes between and past the save.
  document->undo();
  EXPECT_EQ(q.styling.size, 12.0);

  // A new transaction, another row or another question starts a new action.
  continueOrPerformOn<UndoMCAnswerText>(q, prim::String("x"), 0);
  continueOrPerformOn<UndoMCAnswerText>(q, prim::String("xy"), 0);
  continueOrPerformOn<UndoMCAnswerText>(q, prim::String("z"), 1);
  addQuestion();
  auto& other = *dynamic_cast<MultipleChoiceFlow*>(document->getFlow()->getObject(1));
  continueOrPerformOn<UndoMCAnswerText>(other, prim::String("w"), 1);
  document->beginNewTransaction();
  // The action for this question and row exists, but in the closed transaction, so the next edit
  // must not be merged into it.
  EXPECT_EQ(findInCurrentTransaction<UndoMCAnswerText>(*document), nullptr);
  continueOrPerformOn<UndoMCAnswerText>(other, prim::String("v"), 1);
  // The four steps are row 0, row 1, the other question, and the other question again in the new
  // transaction. The first covers both "x" and "xy", so its undo goes directly back to A.
  EXPECT_EQ(document->getUndoDescriptions().size(), 4);
  EXPECT_EQ(q.getChoice(0)->text, "xy");
  EXPECT_EQ(other.getChoice(1)->text, "v");
  for (int i = 0; i < 4; ++i)
    document->undo();
  EXPECT_EQ(q.getChoice(0)->text, "A");
  EXPECT_EQ(q.getChoice(1)->text, "B");
  EXPECT_EQ(other.getChoice(1)->text, "B");
}

TEST_F(MultipleChoiceEditingTest, AnActionOnAQuestionThatLeftTheFlowChangesNothing)
{
  MultipleChoiceFlow& q = addQuestion();
  UndoMCQuestion edit(q, "gone");
  // Holding the question keeps it alive outside the flow, so the actions can be tested against a
  // valid object the flow no longer contains.
  std::unique_ptr<FlowObject> taken(FlowTestAccess::takeObject(*document->getFlow(), 0));
  edit.perform();
  EXPECT_EQ(q.text, "Question");
  // Made after the question left, unlike the edit above, which was made while it was still in the
  // flow; neither may change it.
  UndoMCPlusButton add(q);
  add.perform();
  EXPECT_EQ(q.getNumChoices(), 3);
}

TEST_F(MultipleChoiceEditingTest, ManyChoicesAddedRemovedAndMovedStayConsistentThroughUndoAndRedo)
{
  MultipleChoiceFlow& q = addQuestion();
  // A fixed seed repeats the same sequence in each run, so a step number in a failure message can
  // be reproduced.
  juce::Random random(55);
  // The question's state after each performed transaction, by undo position.
  std::vector<std::string> states{state(q)};
  int position = 0, added = 0;
  const auto performed = [&](juce::UndoableAction* action) {
    document->beginNewTransaction();
    document->perform(action);
    // A new action discards the steps that could be redone, so their states go too. With position
    // 2 and five states after two undos, three are kept and the new one becomes the fourth, at
    // index 3.
    states.resize(size_t(position) + 1);
    states.push_back(state(q));
    ++position;
  };
  for (int step = 0; step < 10000; ++step)
  {
    const int n = int(q.getNumChoices());
    // Ranges from -1 to n, one row outside the list at either end, so invalid rows come up
    // regularly.
    const int index = random.nextInt(n + 2) - 1;
    switch (random.nextInt(6))
    {
    case 0:
      performed(new UndoMCPlusButton(q));
      // n was read before the choice was added, so it is the new choice's row: with three choices
      // the fourth has index 3. The running number gives each added choice a text of its own, so
      // that mixed-up choices show in the state.
      performed(new UndoMCAnswerText(q, n, prim::String(juce::String(++added))));
      break;
    case 1:
      // An index outside the list yields no choice, and then no action is made and the position
      // stays.
      if (auto taken = q.takeChoice(index))
        performed(new UndoMCMinusButton(q, std::move(taken), index));
      break;
    case 2:
      // A move past either end changes nothing but is still recorded as a transaction, so two
      // neighbouring states may be equal.
      performed(random.nextBool() ? static_cast<juce::UndoableAction*>(new UndoMCUpButton(q, index))
                                  : static_cast<juce::UndoableAction*>(new UndoMCDownButton(q, index)));
      break;
    case 3:
    case 4:
      if (document->canUndo())
      {
        document->undo();
        --position;
        ASSERT_EQ(state(q), states[size_t(position)]) << "undo at step " << step;
      }
      break;
    default:
      if (document->canRedo())
      {
        document->redo();
        ++position;
        ASSERT_EQ(state(q), states[size_t(position)]) << "redo at step " << step;
      }
    }
  }
  // The undo manager keeps the newer transactions only: as far back as it
  // goes, each state is the one of its time.
  while (document->canUndo())
  {
    document->undo();
    --position;
  }
  // Checked before the conversion below, where a negative position would turn into a huge index.
  ASSERT_GE(position, 0);
  EXPECT_EQ(state(q), states[size_t(position)]);
}
