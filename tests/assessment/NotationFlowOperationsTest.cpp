// What edits of a notation flow end with: reflow, analysis and annotation,
// markup and highlights, the staff space, display flags, completeness, the
// withheld-grade house styles and the score queries.
#include "tests/assessment/NotationFlowFixture.h"

#include "graph/AnalysisToken.h"
#include "graph/MarkupToken.h"
#include "graph/MusicNode.h"
#include "assessment/MultipleChoiceFlow.h"
#include "document/Annotation.h"
#include "document/TextBox.h"

namespace
{
using prim::planar::Vector;

// The tests here call one operation of a flow at a time and check the state it leaves. A score
// text becomes a flow, either alone through makeFlow or inside the document through addFlow where
// a reflow has to reach the document. analyze() then fills the analysis tokens, tokensOf collects
// them, and a test changes tokens, notes or the house style before the call it checks. Tokens are
// collected again after a second analysis instead of relying on the earlier pointers. Colours are
// compared as text, which keeps failure messages readable.
std::string text(const lumo::Color& c)
{
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

// The analysis row gives one token per chord, so tokens run from 0 to 3, and the notes of each
// chord are noteNodes 0 to 3.
const char* const fourChords = "4/4 key:0 grand analysis | C3 G3 E4 C5 | F3 A3 F4 C5 | G3 B3 D4 G4 | C3 G3 E4 C5";

// The array holds pointers to nodes of the flow's graph, not copies, so what a test writes through
// them changes the flow itself.
prim::Array<graph::AnalysisToken*> tokensOf(NotationFlow& flow)
{
  prim::Array<graph::AnalysisToken*> tokens;
  graph::MusicNode::collectAnalysisTokens(flow.graph->getTop(), tokens);
  return tokens;
}

TEST_F(NotationFlowTest, ReflowLaysOutTheDocumentAndKeepsWidthsOnlyWhenAsked)
{
  NotationFlow& flow = addFlow(fourChords);
  ASSERT_GT(flow.regions.size(), 0);
  EXPECT_TRUE(flow.reflow(true));
  EXPECT_FALSE(flow.keepSystemWidths) << "the layout clears the flag";
  EXPECT_FALSE(flow.restamp) << "the layout stamps again";

  // A display-style change waits for the next layout unless asked now.
  flow.systemWidths = {5.0f};
  // With algorithm 0 a layout can honour kept widths. The width 5 set just before serves as a
  // marker: still there, no layout ran; replaced, one did.
  flow.house->musicSpacingAlgorithm = 0;
  flow.setTheoryLineDisplayStyle(3, false);
  EXPECT_EQ(flow.TheoryLineDisplayStyle, 3);
  EXPECT_EQ(flow.systemWidths, juce::Array<float>({5.0f}));
  EXPECT_FALSE(flow.isTheoryLineDisplayStyleValid() == false) << "style 3 suits Roman numerals";
  flow.setTheoryLineDisplayStyle(5, true);
  // The setter stores a style and lays it out even when it does not suit the analysis type.
  // Whether it suits is a separate question that the caller has to ask.
  EXPECT_FALSE(flow.isTheoryLineDisplayStyleValid());
  EXPECT_NE(flow.systemWidths, juce::Array<float>({5.0f}));

  // A flow whose staff space lays nothing out has no regions to show.
  flow.house->SpaceHeight = 0;
  EXPECT_FALSE(flow.reflow(false));
}

// Grading reflows the scores while the student's last answer stays
// selected: an object below a score that grows is outlined where it moved
// to, not where it stood before.
TEST_F(NotationFlowTest, ReflowOutlinesTheSelectedObjectWhereItMoved)
{
  struct Case
  {
    const char* name;
    FlowObject* (*make)(Document&, TypefaceTable&);
    // The kind of SelectionLasso expected around the object. outline() looks for this kind alone
    // and passes over other annotations.
    prim::int32 kind;
  };
  const Case cases[] = {
      {"question",
       [](Document& d, TypefaceTable& faces) -> FlowObject* {
         auto* question = new MultipleChoiceFlow(d, "Key?", faces, makeDefaultTextStyle());
         question->addChoice("G major", true, "", false);
         return question;
       },
       1},
      {"text box",
       [](Document& d, TypefaceTable&) -> FlowObject* { return new TextBox(d, "Name:", makeDefaultTextStyle()); },
       2},
  };
  for (const Case& c : cases)
  {
    Flow& flow = *document->getFlow();
    // The cases share the document's flow, so the score and object of the previous case have to go
    // first.
    flow.clear();
    NotationFlow& score = addFlow(fourChords);
    FlowObject* below = c.make(*document, globals.typefaces);
    flow.addObject(below);
    document->selectFlowObject(below);
    // Gives the corners of the selected object's outline as text, or "none" when no single outline
    // is found.
    const auto outline = [&]() {
      const SelectionLasso* lasso = nullptr;
      for (prim::count i = 0; i < flow.getAnnotationCount(); ++i)
      {
        auto* shown = dynamic_cast<SelectionLasso*>(flow.getAnnotation(i));
        // A second match sets lasso back to null, so an old outline left beside the new one reads
        // as "none" and does not pass for a correct one.
        if (shown != nullptr && shown->kind == c.kind)
          lasso = lasso == nullptr ? shown : nullptr;
      }
      if (lasso == nullptr)
        return std::string("none");
      const prim::planar::Box& o = lasso->outer;
      return std::to_string(o.a.x) + "," + std::to_string(o.a.y) + " " + std::to_string(o.b.x) + "," +
             std::to_string(o.b.y);
    };
    const std::string before = outline();
    ASSERT_NE(before, "none") << c.name;

    // Twice the staff space makes the score taller, which pushes the object under it down the
    // page.
    score.house->SpaceHeight *= 2;
    ASSERT_TRUE(score.reflow(false)) << c.name;
    const std::string after = outline();
    EXPECT_NE(after, before) << c.name << ": the taller score moved it down";
    // Selecting the object again builds its outline from its present place, which gives the
    // reference for the one the reflow made.
    document->selectFlowObject(below);
    EXPECT_EQ(after, outline()) << c.name << ": outlined as a fresh selection outlines it";
    EXPECT_EQ(document->getSelectedFlowObject(), below) << c.name;

    // A text box being typed into keeps its caret through the reflow.
    if (auto* box = dynamic_cast<TextBox*>(below))
    {
      document->setTextEditing(true);
      // The caret needs both steps: the document has to be in text editing before the box updates
      // its selection.
      box->updateSelection();
      ASSERT_TRUE(flow.showsBlinkingCursor());
      ASSERT_TRUE(score.reflow(false));
      EXPECT_TRUE(flow.showsBlinkingCursor()) << "the caret is back in the box";
      // Text editing is a state of the document, not of the box, so it would outlast this case.
      document->setTextEditing(false);
    }
  }
}

TEST_F(NotationFlowTest, DisplayStylesSuitingEachAnalysisType)
{
  struct Case
  {
    int type;
    std::vector<int> suits;
    int defaultStyle;
  };
  // Types 1 to 6 have a default that is in their own list, such as 12 for type 6. The unknown
  // types 0, 99 and -1 suit no style and fall back to 0, which does not suit them either.
  const Case cases[] = {{1, {0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12}, 1},
                        {2, {2, 3, 4}, 3},
                        {3, {2, 5}, 5},
                        {4, {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 1},
                        {5, {8, 9, 12}, 8},
                        {6, {8, 9, 12}, 12},
                        {0, {}, 0},
                        {99, {}, 0},
                        {-1, {}, 0}};
  for (const Case& c : cases)
  {
    // Styles outside the list are tried as well, so a style wrongly accepted fails just like one
    // wrongly refused.
    for (int style = 0; style <= 12; ++style)
      EXPECT_EQ(NotationFlow::isTheoryLineDisplayStyleValid(c.type, style),
                std::find(c.suits.begin(), c.suits.end(), style) != c.suits.end())
          << c.type << " " << style;
    EXPECT_EQ(NotationFlow::defaultTheoryLineDisplayStyle(c.type), c.defaultStyle) << c.type;
  }
}

TEST_F(NotationFlowTest, AnalysisLocksPositionsWhoseNotesAreAllLocked)
{
  auto flow = makeFlow(fourChords);
  flow->analyze();
  prim::Array<graph::AnalysisToken*> tokens = tokensOf(*flow);
  ASSERT_EQ(tokens.n(), 4);
  EXPECT_FALSE(tokens[0]->sonorityLocked);
  // Locking notes does not touch the token by itself; the next analysis derives sonorityLocked
  // from them. All notes of token 1 are locked, but only one of token 2, which therefore stays
  // open.
  for (graph::NoteNode* note : tokens[1]->noteNodes)
    note->locked = true;
  tokens[2]->noteNodes[0]->locked = true;
  flow->analyze();
  tokens = tokensOf(*flow);
  EXPECT_TRUE(tokens[1]->sonorityLocked);
  EXPECT_FALSE(tokens[2]->sonorityLocked);
}

TEST_F(NotationFlowTest, AnnotatingANoteFollowsItsCustomLabelAndTheFlags)
{
  const lumo::Color black(0, 0, 0), red(255, 0, 0), old(0, 0, 255);
  const menc::NonHarmonicToneCode passing(menc::NonHarmonicToneCode::PassingTone, 0);
  const menc::NonHarmonicToneCode third(menc::NonHarmonicToneCode::ChordTone, menc::NonHarmonicToneCode::Third);
  struct Flags
  {
    // Same order as the arguments of annotateNoteNode: show labels, use the colour, include chord
    // members.
    bool labels, colour, members;
  };
  struct Case
  {
    const char* custom;
    menc::NonHarmonicToneCode code;
    Flags flags;
    const char* label;
    lumo::Color colour;
  };
  const Flags all{true, true, true}, none{false, false, false};
  const Case cases[] = {
      // "none" shows nothing and stays black even with every flag on.
      {"none", passing, all, "", black},
      {"", passing, all, "PT", red},
      {"", passing, {true, false, false}, "PT", black},
      {"", passing, {false, true, false}, "", red},
      // A chord member only with its flag, and never in the colour.
      {"", third, all, "3", black},
      {"", third, {true, true, false}, "", black},
      // A custom text is a label of its own, coloured.
      {"x", third, {true, true, false}, "x", red},
      // With every flag off label and colour stay as they were.
      {"", passing, none, "old", old},
  };
  for (const Case& c : cases)
  {
    auto flow = makeFlow(fourChords);
    flow->analyze();
    graph::AnalysisToken* token = tokensOf(*flow)[0];
    graph::NoteNode* note = token->noteNodes[2];
    // toneCodes runs parallel to noteNodes, so entry 2 belongs to noteNodes[2]. annotateNoteNode
    // is given only the note and has to find this code through the token.
    token->toneCodes.set(2, c.code);
    note->propertyRef("CustomAnnotation") = c.custom;
    // The old label and the blue colour tell "cleared" from "left alone". An unlabelled third ends
    // with an empty label in black, while a call with all flags off still shows "old" in blue.
    note->propertyRef("Annotation") = "old";
    note->color = old;
    NotationFlow::annotateNoteNode(note, c.flags.labels, c.flags.colour, c.flags.members, red);
    EXPECT_EQ(note->getProperty("Annotation"), prim::String(c.label)) << c.custom << " " << c.flags.labels;
    EXPECT_EQ(text(note->color), text(c.colour)) << c.custom << " " << c.flags.labels << c.flags.colour << c.flags.members;
  }

  // Rests are cleared even with every flag off.
  auto flow = makeFlow("4/4 key:0 grand analysis | C3 G3 E4 C5 | C3 G3 E4 R");
  flow->analyze();
  graph::AnalysisToken* token = tokensOf(*flow)[1];
  for (graph::NoteNode* note : token->noteNodes)
    if (note->raw.isRest())
    {
      // Seeded as above, but here the old label and colour must go although no flag is on.
      note->propertyRef("Annotation") = "old";
      note->color = old;
      NotationFlow::annotateNoteNode(note, false, false, false, red);
      EXPECT_EQ(note->getProperty("Annotation"), prim::String());
      EXPECT_EQ(text(note->color), text(black));
    }
  // A null note has to be accepted; returning without a crash is the whole check.
  NotationFlow::annotateNoteNode(nullptr, true, true, true, red);
}

TEST_F(NotationFlowTest, ClearingMarkupReflowsOnlyWhenAContainerWent)
{
  NotationFlow& flow = addFlow(fourChords);
  flow.analyze();
  // Takes away the containers the analysis may have left, so that the first clearGradingMarkup()
  // finds nothing to remove and returns false. The lambda looks up one container per pass and ends
  // the loop with null.
  for (graph::AnalysisToken* token : tokensOf(flow))
    while (graph::MarkupTokenContainer* container = [&] {
      graph::MarkupTokenContainer* found = nullptr;
      graph::findMarkupTokenContainer(token, found, graph::TokenLink, graph::Forward);
      return found;
    }())
    {
      // The link has to be cut before the delete, or the token would keep pointing at freed memory
      // and the next lookup would follow it.
      token->disconnect(container);
      delete container;
    }
  EXPECT_FALSE(flow.clearGradingMarkup());

  graph::AnalysisToken* token = tokensOf(flow)[1];
  auto* container = new graph::MarkupTokenContainer;
  token->connect(container, graph::TokenLink, graph::Forward);
  // The link leads from token to container; the way back is this separate pointer, which connect()
  // is not relied on to set.
  container->parentAnalysisToken = token;
  container->markupTokens.add(new graph::MarkupToken);
  EXPECT_TRUE(flow.clearGradingMarkup());
  // Looked up afresh from the token, because the old container pointer must not be used once the
  // markup is cleared.
  graph::MarkupTokenContainer* left = nullptr;
  EXPECT_FALSE(graph::findMarkupTokenContainer(token, left, graph::TokenLink, graph::Forward));
}

TEST_F(NotationFlowTest, RefreshingMarkupFollowsTheHouseStylesSeverities)
{
  auto flow = makeFlow(fourChords);
  flow->analyze();
  graph::AnalysisToken* token = tokensOf(*flow)[0];
  auto* container = new graph::MarkupTokenContainer;
  token->connect(container, graph::TokenLink, graph::Forward);
  container->parentAnalysisToken = token;
  for (int level : {2, 4})
  {
    auto* marking = new graph::MarkupToken;
    // The second argument is the severity. Level 2 becomes index 0 of the container and level 4
    // index 1.
    marking->annotation.set(1, prim::uint16(level), 0, 0);
    container->markupTokens.add(marking);
  }
  flow->house->showRemarks = false;
  flow->refreshMarkupTokens();
  // validIndecies holds positions in markupTokens, not severities. With remarks hidden, level 2 at
  // index 0 drops out, which leaves index 1 as the one to display.
  EXPECT_EQ(container->validIndecies, juce::Array<prim::int32>({1}));
  EXPECT_EQ(container->indexToDisplay, 1);

  // The grade's release chooses the markings again, with a withheld style
  // put into use and without one.
  for (const bool withheld : {false, true})
  {
    // Emptied by hand, so that the lists checked below can only come from useNewHouseStyle().
    container->validIndecies.clearQuick();
    container->indexToDisplay = -1;
    // The pass without a withheld style has to come first. This one puts a style with remarks
    // shown into use, after which both indexes would be valid in either case.
    if (withheld)
    {
      flow->newHouseStyle = std::make_unique<modern::House>(*flow->house);
      flow->newHouseStyle->showRemarks = true;
    }
    testing::internal::CaptureStdout();
    flow->useNewHouseStyle();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(container->validIndecies, withheld ? juce::Array<prim::int32>({0, 1}) : juce::Array<prim::int32>({1}))
        << (withheld ? "withheld style" : "no withheld style");
    EXPECT_NE(container->indexToDisplay, -1);
  }
}

TEST_F(NotationFlowTest, ClearingHighlightsEmptiesEveryToken)
{
  NotationFlow& flow = addFlow(fourChords);
  flow.analyze();
  prim::Array<graph::AnalysisToken*> tokens = tokensOf(flow);
  tokens[1]->propertyRef("Highlighted") = "True";
  flow.clearHighlights();
  // Tokens that were never highlighted also give an empty string, so one check serves for all of
  // them.
  for (graph::AnalysisToken* token : tokensOf(flow))
    EXPECT_EQ(token->getProperty("Highlighted"), prim::String());
}

TEST_F(NotationFlowTest, StaffSpaceChangeKeepsThePrintedWidths)
{
  NotationFlow flow(*document);
  flow.house->SpaceHeight = 8;
  flow.systemWidths = {50.0f, 10.0f};
  flow.setSpaceHeight(10);
  // Widths are counted in staff spaces, so they shrink as the space grows: 50 * 8 = 400 = 40 * 10,
  // and 10 * 8 = 80 = 8 * 10.
  EXPECT_EQ(flow.systemWidths, juce::Array<float>({40.0f, 8.0f}));
  EXPECT_FLOAT_EQ(flow.house->SpaceHeight, 10.0f);
  // A height that sizes nothing is refused.
  for (double bad : {0.0, -1.0, double(NAN)})
  {
    // NaN compares false with any number, so a plain "not above zero" test written as <= 0 would
    // let it through. The widths must stay as well, since they are scaled by the ratio of the two
    // heights.
    flow.setSpaceHeight(bad);
    EXPECT_FLOAT_EQ(flow.house->SpaceHeight, 10.0f);
    EXPECT_EQ(flow.systemWidths, juce::Array<float>({40.0f, 8.0f}));
  }
}

TEST_F(NotationFlowTest, AssessmentDisplayFlagsByKind)
{
  struct Case
  {
    int type;
    bool abbreviations, graphics, colourGraphics, analysis, colourAnalysis;
  };
  // "unchanged" is tested from all-off.
  const Case cases[] = {{0x12, true, true, true, true, false},
                        {0x11, true, false, false, true, true},
                        {0x113, true, true, true, true, true},
                        {0x0B0, false, false, false, false, false},
                        {0, false, false, false, false, false}};
  for (const Case& c : cases)
  {
    NotationFlow flow(*document);
    modern::House& h = *flow.house;
    // All five flags are cleared first, so that one found on afterwards was set by the call and
    // not by the style's defaults.
    h.showAbbreviationsAboveScore = h.showInScoreGraphics = h.colorizeInScoreMarkup = false;
    h.showAnalysisMarkup = h.colorizeAnalysisMarkup = false;
    flow.assessmentType = prim::int16(c.type);
    flow.applyAssessmentDisplayFlags();
    EXPECT_EQ(h.showAbbreviationsAboveScore, c.abbreviations) << c.type;
    EXPECT_EQ(h.showInScoreGraphics, c.graphics) << c.type;
    EXPECT_EQ(h.colorizeInScoreMarkup, c.colourGraphics) << c.type;
    EXPECT_EQ(h.showAnalysisMarkup, c.analysis) << c.type;
    EXPECT_EQ(h.colorizeAnalysisMarkup, c.colourAnalysis) << c.type;
  }
}

TEST_F(NotationFlowTest, IncompleteWhileAnAnswerIsExpectedAndEmpty)
{
  auto flow = makeFlow(fourChords);
  flow->analyze();
  EXPECT_FALSE(flow->isIncomplete()) << "no assessment";
  flow->assessmentType = 0x12;
  EXPECT_FALSE(flow->isIncomplete()) << "a composition never";
  flow->assessmentType = 0x11;
  EXPECT_TRUE(flow->isIncomplete());

  // Fully locked tokens expect nothing; an entry marked inactive is not
  // unanswered; a token in derived mode is graded from the author's layer.
  prim::Array<graph::AnalysisToken*> tokens = tokensOf(*flow);
  // The steps from here build on each other: everything is locked, then one thing at a time is
  // opened or answered, so their order matters.
  for (graph::AnalysisToken* token : tokens)
    token->sonorityLocked = token->analysisLocked = true;
  EXPECT_FALSE(flow->isIncomplete());
  tokens[0]->analysisLocked = false;
  EXPECT_TRUE(flow->isIncomplete());
  // Token 0 is still open, but its inactive entry now counts as an answer.
  tokens[0]->studentAnalysis.setInactive(1);
  EXPECT_FALSE(flow->isIncomplete());
  // This opens the sonority of token 1 while its analysis stays locked. In derived mode that open
  // sonority does not ask for an answer.
  tokens[1]->sonorityLocked = false;
  tokens[1]->independentStudentAnalysis = false;
  EXPECT_FALSE(flow->isIncomplete());
  flow->assessmentType = 0x13;
  // Same open sonority, now independent and under type 0x13, so an answer is expected again.
  tokens[1]->independentStudentAnalysis = true;
  EXPECT_TRUE(flow->isIncomplete());
}

TEST_F(NotationFlowTest, VoiceOrderAndSortedInsertion)
{
  NotationFlow flow(*document);
  // A voice ranks by its place in this list, not by its number: voice 3 is 0, voice 1 is 1 and
  // voice 2 is 2.
  flow.graph->orderedVoicesPerStaff = {juce::Array<int>{3, 1, 2}};
  graph::ChordToken v1, v2, v3, v9, another3;
  // These chords stand outside any graph, so their voices are set by hand.
  for (auto [chord, voice] : {std::pair{&v1, 1}, {&v2, 2}, {&v3, 3}, {&v9, 9}, {&another3, 3}})
    chord->cachedVoiceID = voice;
  EXPECT_EQ(flow.compareVoiceOrder(&v3, &v1), -1);
  EXPECT_EQ(flow.compareVoiceOrder(&v1, &v3), 1);
  // Equal voices give 1, not 0. Callers can't use the result to detect equality, and swapping the
  // arguments does not turn the sign.
  EXPECT_EQ(flow.compareVoiceOrder(&v3, &another3), 1) << "equal orders";
  EXPECT_EQ(flow.compareVoiceOrder(&v9, &v3), -1) << "a voice missing from the list counts as -1";

  juce::Array<graph::ChordToken*> chords;
  // Each chord goes in by rank: v3 before v2, then v1 between them, another3 behind the equal v3,
  // and v9 with rank -1 to the front.
  for (graph::ChordToken* chord : {&v2, &v3, &v1, &another3, &v9})
    flow.insertSortedByVoice(chords, chord);
  EXPECT_EQ(chords, juce::Array<graph::ChordToken*>({&v9, &v3, &another3, &v1, &v2}));
}

TEST_F(NotationFlowTest, HouseStyleSwitchAroundAWithheldGrade)
{
  NotationFlow flow(*document);
  // The raw pointer identifies the style object while ownership moves between house and
  // newHouseStyle.
  modern::House* graded = flow.house.get();
  flow.useWithheldHouseStyle();
  EXPECT_EQ(flow.house.get(), graded) << "nothing without a prepared style";

  // Preparing only fills houseStyleBackup with a copy that hides the marks; the style in use
  // changes with the next call.
  flow.prepareWithheldHouseStyle();
  ASSERT_NE(flow.houseStyleBackup, nullptr);
  const modern::House& backup = *flow.houseStyleBackup;
  EXPECT_FALSE(backup.showErrors || backup.showWarnings || backup.showRemarks || backup.showComments);
  EXPECT_FALSE(backup.showInScoreGraphics || backup.showAbbreviationsAboveScore || backup.showAnalysisMarkup);
  EXPECT_TRUE(flow.house->showErrors);

  testing::internal::CaptureStdout();
  flow.useWithheldHouseStyle();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "notation flow is using old house style\n");
  // The switch moves, it does not copy: the graded style now waits in newHouseStyle, the backup
  // has become the house style and its slot is empty.
  EXPECT_EQ(flow.newHouseStyle.get(), graded);
  EXPECT_EQ(flow.houseStyleBackup, nullptr);
  EXPECT_FALSE(flow.house->showErrors);

  // A second grading while the grade is withheld keeps the style waiting.
  flow.prepareWithheldHouseStyle();
  testing::internal::CaptureStdout();
  flow.useWithheldHouseStyle();
  testing::internal::GetCapturedStdout();
  // The style in use was already the withheld one. Had it been moved to newHouseStyle as the first
  // time, the graded style would have been lost.
  EXPECT_EQ(flow.newHouseStyle.get(), graded);

  testing::internal::CaptureStdout();
  flow.useNewHouseStyle();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "notation flow is using new house style\n");
  EXPECT_EQ(flow.house.get(), graded);
  EXPECT_EQ(flow.newHouseStyle, nullptr);
  testing::internal::CaptureStdout();
  // No style is waiting any more, so the call changes nothing and prints nothing.
  flow.useNewHouseStyle();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(NotationFlowTest, ScoreQueries)
{
  modern::System system;
  system.staffHeights.Add() = 1.0;
  modern::House house;
  house.SpaceHeight = 0.1f;
  // (y / space - staff) * 2, rounded down.
  EXPECT_EQ(NotationFlow::staffStepAt(system, 0, Vector(0, 0.275), house), 3);
  // (0.075 / 0.1 - 1) * 2 = -0.5, which rounds down to -1; cutting off the fraction would give 0
  // and miss the step under the middle line.
  EXPECT_EQ(NotationFlow::staffStepAt(system, 0, Vector(0, 0.075), house), -1);
  // The system has one staff, so index 4 is out of range and answers 0 instead of reading past the
  // heights.
  EXPECT_EQ(NotationFlow::staffStepAt(system, 4, Vector(0, 0.075), house), 0);

  const menc::Note value = NotationFlow::makeNoteValue(-3, 4);
  EXPECT_TRUE(value.isValid());
  EXPECT_FALSE(value.isRest());
  EXPECT_EQ(value.getStaffPosition(), -3);
  EXPECT_EQ(value.getStaffAccidental(), 4);

  // A note on an island without clef or key before it.
  graph::MusicGraph bare;
  auto* island = new graph::Island;
  auto* chord = new graph::ChordToken;
  auto* note = new graph::NoteNode;
  // The lookups start at the note and have to get back over the chord to the island. Finding
  // nothing there, they answer 0 and null.
  bare.setTop(island);
  island->connect(chord, graph::TokenLink, graph::Forward);
  chord->connect(note, graph::NoteLink, graph::Forward);
  EXPECT_EQ(NotationFlow::clefCodeOf(note), 0);
  EXPECT_EQ(NotationFlow::keySignatureAt(note), nullptr);

  // The score text puts a clef and a key signature at the start.
  auto flow = makeFlow(fourChords);
  flow->analyze();
  prim::Array<graph::AnalysisToken*> tokens = tokensOf(*flow);
  // A note of the third chord, so the clef and key have to be found back past the earlier chords.
  graph::NoteNode* first = tokens[2]->noteNodes[3];
  EXPECT_NE(NotationFlow::clefCodeOf(first), 0);
  EXPECT_NE(NotationFlow::keySignatureAt(first), nullptr);

  // The next analysis token, passing locked ones when asked.
  tokens[1]->analysisLocked = true;
  EXPECT_EQ(NotationFlow::nextAnalysisToken(tokens[0], false), tokens[1]);
  EXPECT_EQ(NotationFlow::nextAnalysisToken(tokens[0], true), tokens[2]);
  EXPECT_EQ(NotationFlow::nextAnalysisToken(tokens[3], false), nullptr);
  EXPECT_EQ(NotationFlow::nextAnalysisToken(nullptr, false), nullptr);
}

TEST_F(NotationFlowTest, ClickThroughSerialPassesToTheSameNodeAndMirroredNodes)
{
  graph::NoteNode a, b;
  graph::MarkupToken marking;
  // The marking stands for b in selections, so a graphic of the marking may hand its key to a
  // graphic of b, but not to one of a.
  marking.mirrorSelectionNodes.add(&b);
  modern::StampGraphic old, fresh;
  old.selectionKey = 7;
  struct Case
  {
    graph::MusicNode* oldNode;
    graph::MusicNode* newNode;
    prim::int64 expected;
  };
  const Case cases[] = {{&a, &a, 7}, {&a, &b, 0}, {&marking, &b, 7}, {&marking, &a, 0}};
  for (const Case& c : cases)
  {
    old.node = c.oldNode;
    fresh.node = c.newNode;
    // Reset for each case, or the 7 copied in the case before would hide a key that was not passed
    // on.
    fresh.selectionKey = 0;
    NotationFlow::copyClickThroughSerial(&fresh, &old);
    EXPECT_EQ(fresh.selectionKey, c.expected);
  }
  // Without an old graphic there is nothing to copy, and the call has to return quietly.
  NotationFlow::copyClickThroughSerial(&fresh, nullptr);
}

} // namespace
