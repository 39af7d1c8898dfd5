/*
 * Builds the six tutorial documents from text, pictures and scores and saves each under a name
 * made from its translated title. MakeTutorial() creates a document, lets the builder for the
 * number fill it and leaves saving to SaveTutorial(); ShowIntroductionTutorial() runs the first
 * builder on a document it does not save. The builders add content from top to bottom, so the
 * order of the Add calls matters. The content folder is shared by the save and the introduction's
 * picture and sound, and has to be set before they can use it.
 */
#include "app/Tutorials.h"
#include "app/DocumentBuilder.h"
#include "services/Globals.h"
#include "services/Links.h"
#include "services/Translation.h"
#include "assessment/MultipleChoiceFlow.h"
#include "assessment/NotationFlow.h"
#include "document/AssignmentMetadata.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/Page.h"
#include "document/ShellServices.h"
#include "import/AutoBeam.h"
#include "engraving/House.h"
#include "score/Music.h"
#include "graph/AnalysisToken.h"
#include "graph/Graph.h"
#include "graph/MusicNode.h"
#include "primitives/String.h"

#include <vector>

namespace
{
juce::File contentFolder;

// Tutorial number n uses entry n - 1, so this order has to match the cases in MakeTutorial() and
// the assignment numbers 4 to 6 in SaveTutorial().
const char* const titleKeys[] = {"LabelTutorialIntroducingSonavert",      "LabelTutorialTypingRomanNumerals",
                                 "LabelTutorialAnalysisSearching",        "LabelTutorialAnalysisAssignment",
                                 "LabelTutorialCompositionAssignment",    "LabelTutorialMultipleChoiceAssignment"};

// Makes no updateLayout() call of its own, unlike setZoomAndUpdate(). Without a page group nothing
// is set.
void setPageLayout(Document& document, prim::int64 layout, float zoom, bool portrait)
{
  if (PageGroup* group = document.getPageGroup())
  {
    group->setLayout(layout);
    group->setZoomFactor(zoom);
    group->setPortrait(portrait);
  }
}

void setZoomAndUpdate(Document& document, float zoom)
{
  if (PageGroup* group = document.getPageGroup())
  {
    group->setZoomFactor(zoom);
    group->updateLayout(true);
  }
}

void updatePageLayout(Document& document)
{
  if (PageGroup* group = document.getPageGroup())
    group->updateLayout(true);
}

void refreshWindowControls(Document& document)
{
  if (WindowHost* window = document.getWindow())
    window->refreshControls();
}

// The last object of the flow when it is a score.
NotationFlow* lastNotationFlow(Document& document)
{
  Flow* flow = document.getFlow();
  if (flow == nullptr || flow->getObjectCount() == 0)
    return nullptr;
  // The cast gives null when the last object is of another kind, so this is called straight after
  // AddNotation(), before a line fill or space follows the score.
  return dynamic_cast<NotationFlow*>(flow->getObject(flow->getObjectCount() - 1));
}

// The islands a walk may pass at most: far beyond any score, so that a
// damaged graph whose links run in a circle ends the walk.
constexpr int walkLimit = 1 << 20;

graph::ChordToken* firstChordOf(graph::Node* island)
{
  graph::ChordToken* chord = nullptr;
  graph::Node::findLinked(island, chord, graph::TokenLink, graph::Forward);
  return chord;
}
} // namespace

juce::String GetTutorialTitle(int number)
{
  // Numbers outside 1 to 6 give an empty title, which GetTutorialFileName() turns into
  // Nofilename.snv.
  if (number < 1 || number > 6)
    return {};
  return translateKey(titleKeys[number - 1]);
}

// Keeps ASCII letters and digits and raises the first one after each space: "Part 2:
// voice-leading" becomes Part2Voiceleading.snv. The colon and hyphen are dropped without starting
// a new word, and so are letters outside ASCII, which a translated title may contain.
juce::String makeTutorialFileName(const juce::String& title)
{
  const juce::String text = title.isEmpty() ? juce::String("nofilename") : title;
  juce::String name;
  bool upper = true;
  for (const juce::juce_wchar c : text)
  {
    if (c == ' ')
      upper = true;
    else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
    {
      name += upper ? juce::CharacterFunctions::toUpperCase(c) : c;
      upper = false;
    }
  }
  return name + ".snv";
}

juce::String GetTutorialFileName(int number)
{
  return makeTutorialFileName(GetTutorialTitle(number));
}

void setTutorialContentFolder(const juce::File& folder)
{
  contentFolder = folder;
}

// The unset folder is passed on as it is, because a child of it would no longer compare equal to
// juce::File(), which is what the callers test for.
juce::File GetContentFolder()
{
  return contentFolder == juce::File() ? juce::File() : contentFolder.getChildFile("app");
}

// The builders return nothing, so for a valid number the result tells only whether the save
// worked; a score or picture that could not be added does not make it false.
bool MakeTutorial(Globals& globals, int number)
{
  Document* document = globals.createDocument();
  if (document == nullptr)
    return false;
  switch (number)
  {
  case 1: MakeIntroductionTutorial(*document); break;
  case 2: MakeRomanNumeralsTutorial(*document); break;
  case 3: MakeSearchingTutorial(*document); break;
  case 4: MakeAnalysisAssignmentTutorial(*document); break;
  case 5: MakeCompositionAssignmentTutorial(*document); break;
  case 6: MakeMultipleChoiceTutorial(*document); break;
  default: prim::console << "MakeTutorial: failed with arg=" << juce::String(number) << "\n"; return false;
  }
  return SaveTutorial(*document, number);
}

bool SaveTutorial(Document& document, int number)
{
  const juce::File app = GetContentFolder();
  const juce::File folder = app == juce::File() ? juce::File() : app.getChildFile("public");
  // The public folder is made below a content folder that is there; a
  // missing content folder fails in the save, with its message.
  if (folder != juce::File() && contentFolder.isDirectory())
    folder.createDirectory();
  // Has to come before the save: a change made after it could leave the document with unsaved
  // changes, which the return line takes as a failure.
  if (number >= 4 && number <= 6)
    document.setStudentRole(true);
  // The save writes beside the target and renames over it, so a save that
  // fails leaves the previous tutorial file as it was.
  const juce::String target = folder == juce::File() ? GetTutorialFileName(number)
                                                     : folder.getChildFile(GetTutorialFileName(number)).getFullPathName();
  juce::String path = target;
  document.save(path, false);
  // The outcome is read from the document: it must have a file, hold no unsaved changes and carry
  // the target's name, so a save that went to another path counts as failed.
  return document.hasFile() && !document.hasUnsavedChanges() && document.getFileName() == target;
}

void ShowIntroductionTutorial(Globals& globals)
{
  const juce::String title = GetTutorialTitle(1);
  // The open one comes to the front with the focus on its page.
  if (globals.findOpenDocument(title) != nullptr)
    return;
  Document* document = globals.createDocument();
  if (document == nullptr)
    return;
  // The document is named by its title, the same string findOpenDocument() is given above, so that
  // a later call can find it.
  document->setFilePath(title);
  if (WindowHost* window = document->getWindow())
    window->setName(title);
  MakeIntroductionTutorial(*document);
  // Comes last, since the building itself changes the document and should not count as work to be
  // saved.
  document->setUnchanged();
}

void MakeIntroductionTutorial(Document& document)
{
  setPageLayout(document, 1, 0.6f, false);
  AddTitle(document, GetTutorialTitle(1));
  AddSpace(document, 0.15);
  AddTextBox(document,
             "Welcome to Sonavert, a music-theory application that joins theory instruction with music notation, "
             "multimedia, automatic analysis, automatic grading, course analytics and social networking. Everything "
             "on this page is live: click on the page and explore.",
             makeDefaultTextStyle());
  // The picture and the recording are optional: with no content folder or a missing file they are
  // left out and the page is built without them.
  const juce::File content = GetContentFolder();
  const juce::File portrait = content == juce::File() ? juce::File() : content.getChildFile("artwork/vadrel-head.png");
  if (portrait.existsAsFile())
    AddImage(document, portrait.getFullPathName(), 1, 0.1);
  FlowObject* credit = AddTextBox(document,
                                  "Vadrel: Prelude in C minor, Op. 28, No. 20, played by a studio pianist for "
                                  "Sonavert. Photographs from the Sonavert picture archive.",
                                  WithTextColor(makeDefaultTextStyle(), builderColour(128, 128, 128)));
  const juce::File recording = content == juce::File() ? juce::File() : content.getChildFile("audio/vadrel.flac");
  if (recording.existsAsFile())
    AttachAudio(document, credit, recording.getFullPathName());
  AttachVideo(document, credit, links::introductionVideo);

  modern::House house;
  house.SpaceHeight = float(3.75 / 72.0);
  house.analysisDistance = 12.0f;
  house.systemTopPadding = 13.0f;
  AddNotation(document, "piano/vadrel_prelude_op28_no20.mgf", house);
  AddLineFill(document);

  // The score is searched for from the start of the flow because the line fill may now stand
  // behind it, where lastNotationFlow() would miss it.
  juce::Array<NotationFlow*> scores;
  if (Flow* flow = document.getFlow())
    CollectNotationFlows(*flow, scores);
  if (NotationFlow* score = scores.getFirst())
    if (menc::Music* music = score->getMusic())
    {
      // The style is stored in the music as well as used for beaming now, and the reflow then
      // engraves the score with the new beams.
      music->beamStyle = 3;
      menc::addBeams(*music, music->beamStyle, true);
      score->reflow(false);
    }
}

void MakeRomanNumeralsTutorial(Document& document)
{
  setZoomAndUpdate(document, 0.75f);
  AddTitle(document, GetTutorialTitle(2));
  AddSpace(document, 0.25);
  AddTextBox(document,
             "To type a Roman numeral, click on the entry in the theory line under a sonority and type into the small "
             "editor that opens just above it. The text you type stands for the symbol in the obvious way: I64 is a "
             "major tonic chord in second inversion, N a Neapolitan sixth, viio7 a diminished seventh chord on the "
             "seventh degree, and f#:i a direct modulation to F-sharp minor. Roman numerals are case-sensitive: D:vi "
             "and d:VI are different symbols. The editor turns red while the text is incomplete (ambiguous) or wrong. "
             "To go back to the automatic symbol, delete the typed text and press Enter.",
             makeDefaultTextStyle());
  AddTextBox(document, "To Produce\t\tYou Type", MakeItalic(MakeBold(makeDefaultTextStyle())));
  // Starting from a juce::String makes each + a string join; two plain literals cannot be added in
  // C++. The number of tabs in a row sets its second column, so it may need adjusting when the
  // row's name changes.
  const juce::String table = juce::String("Major Romans\t\tI  II  III  IV  V  VI  VII\n") +
                             "Minor Romans\ti ii iii iv  v  vi  vii\n" + "Inversions\t\t6 63 64 7 65 643 642 43 42\n" +
                             "Sharp\t\t\t#\n" + "Flat\t\t\tb\n" + "Diminished\t\to\n" + "Augmented\t\t+\n" +
                             "Half diminished\t/o\n" + "Neapolitan\t\tN\n" + "Augmented 6th\tGer, Fr, It\n" +
                             "Major Keys\t\tC:  D:  E:  F:  G:  A:  B:  C#:  F#:  Cb:  Db:  Eb:  Gb:  Ab:  Bb:\n" +
                             "Minor Keys\t\ta:  b:  c#:  d:  e:  f#:  g#:  a#:  d#:  ab:  bb:  c:  eb:  f:  g:\n" +
                             "Applied chords\txxx/yyy (e.g. V7/iv or viio65/V)\n" +
                             "Pivots:\t\t\txxx=kkk:yyy (e.g. vi6=c:ii)";
  AddTextBox(document, table, makeDefaultTextStyle());
  AddSpace(document, 0.2);
  AddTextBox(document,
             "Click on a roman numeral to see its keyboard equivalent. Try changing the symbol and then reverting back "
             "to the automatic symbol.",
             MakeItalic(makeDefaultTextStyle()));
  AddSpace(document, 0.1);
  AddNotation(document, "exercises/modulation_phrase.mgf");
}

void MakeSearchingTutorial(Document& document)
{
  setPageLayout(document, 1, 0.75f, false);
  AddTitle(document, GetTutorialTitle(3));
  AddSpace(document, 0.15);
  AddTextBox(document,
             "A score can be searched for Roman numerals, chord symbols, compositional errors and part-writing "
             "conditions. Click on a score and press Ctrl+F to open the Search panel, then give what to look for: "
             "every match is highlighted in the score. The + button adds a search clause; with several clauses a "
             "position is highlighted only when all of them match.",
             makeDefaultTextStyle());
  AddTextBox(document, "Search Targets", MakeCentred(MakeBoldStyle()));
  AddTextBox(document,
             "There are three kinds of targets: Roman numerals, chord symbols and errors. To find composition errors, "
             "choose Errors as the search type, then the error in the second pop-up menu.",
             makeDefaultTextStyle());
  AddSpace(document, 0.1);
  AddTextBox(document,
             "Try searching Chorale 217 below for different targets. Among the errors, look for Voice Spacing, "
             "Unresolved Seventh and Unidentified Chord. You can also drag notes to create other conditions, such as "
             "voice overlaps or parallels, and search for those.",
             makeDefaultTextStyle());
  AddNotation(document, "tulm/217.mgf");
}

void MakeAnalysisAssignmentTutorial(Document& document)
{
  updatePageLayout(document);
  // Only the heading and the metadata carry the word Example; the file name comes from
  // GetTutorialFileName(), which uses the plain title.
  const juce::String title = "Example " + GetTutorialTitle(4);
  AddTitle(document, title);
  AddSpace(document, 0.25);
  AddTextBox(document,
             "Complete the roman numeral analysis in the blanks provided, then select Grade Document in the File menu "
             "to grade your work.",
             makeDefaultTextStyle());
  AddSpace(document, 0.25);
  AddNotation(document, "exercises/simple_part_writing.mgf");
  if (NotationFlow* score = lastNotationFlow(document))
  {
    document.setAssignmentType(2);
    document.setAssignmentTime(0);
    score->setAssessmentType(273);
    score->RandomWidth = 4;
    score->RandomAccidentals = 6;
    score->setSpaceHeight(7.0 / 72.0);
    // The first sonority stands answered, as a worked example the student
    // cannot change.
    if (menc::Music* music = score->getMusic())
    {
      prim::Array<graph::AnalysisToken*> tokens;
      graph::MusicNode::collectAnalysisTokens(music->getTop(), tokens);
      if (tokens.n() > 0)
      {
        graph::AnalysisToken* first = tokens[0];
        // The author's entry becomes the student's answer. The annotations are cleared after the
        // assignment, which would otherwise bring them back, and the token is locked last.
        first->studentAnalysis = first->getAuthorEntry();
        first->studentAnalysis.clearAnnotations();
        first->setAnalysisLocked(true);
      }
    }
    score->reflow(false);
  }
  // Set outside the score's block, so the document ends with type 1 even when no score was added.
  document.setAssignmentType(1);
  document.setMetadata(makePublicAssignmentMetadata(
      title, "Example analysis practice sheet. Use the Retake button after grading to practice it again with a "
             "different transposition."));
  refreshWindowControls(document);
}

void MakeCompositionAssignmentTutorial(Document& document)
{
  setZoomAndUpdate(document, 0.75f);
  const juce::String title = "Example " + GetTutorialTitle(5);
  AddTitle(document, title);
  AddSpace(document, 0.25);
  AddTextBox(document,
             "Complete the composition assignment by dragging alto and tenor voices, then select Grade Document in the "
             "File menu to grade your work.",
             makeDefaultTextStyle());
  AddSpace(document, 0.25);
  AddNotation(document, "exercises/aug6_part_writing.mgf");
  if (NotationFlow* score = lastNotationFlow(document))
  {
    score->setAssessmentType(274);
    score->setTheoryLineDisplayStyle(2, false);
    score->RandomWidth = 0;
    score->RandomAccidentals = 0;
    // Each voice is reached through one of its notes, and a voice that is not found is left as it
    // is. The tenor is looked up only after the alto is done, so no node is held across a change
    // to the graph.
    if (menc::Music* music = score->getMusic())
    {
      // The student writes the inner voices: the alto (the lower voice of
      // the upper staff) and the tenor (the upper voice of the lower staff).
      if (graph::NoteNode* alto = FindVoiceNote(*music, 0, 1))
        score->noteVoiceToRests(alto, true);
      if (graph::NoteNode* tenor = FindVoiceNote(*music, 1, 0))
        score->noteVoiceToRests(tenor, true);
    }
    score->reflow(false);
  }
  // Comes after the score has been changed, because lastNotationFlow() needs the score to be the
  // last object.
  AddLineFill(document);
  AddSpace(document, 0.25);
  document.setAssignmentType(1);
  document.setMetadata(makePublicAssignmentMetadata(title, "Example four-part composition practice sheet."));
  refreshWindowControls(document);
}

namespace
{
// The texts are string literals and are not owned here. An empty explanation means the choice has
// none.
struct Choice
{
  const char* text;
  bool correct;
  const char* explanation;
};

// In the table below a question is worth 3 points when it has several correct choices and 2 when
// it has one. The value is written by hand, so a changed answer may need a changed value.
struct Question
{
  const char* text;
  double points;
  std::vector<Choice> choices;
};

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The questions are asked in this order and carry their number in the text, so moving one means
// renumbering it.
const std::vector<Question>& tutorialQuestions()
{
  static const std::vector<Question> questions = {
      {"1. A Neapolitan chord is most typically found in:",
       2,
       {{"Root position.", false,
         "A Neapolitan in root position is atypical since motion to the dominant chord would then involve the bass to "
         "move an augmented fourth from the lowered second to the dominant scale degree."},
        {"First inversion.", true, ""},
        {"Second inversion.", false, "A Neapolitan in second version is stypical."}}},
      {"2. All augmented 6th chords contain the following scale degrees:",
       3,
       {{"Tonic scale degree.", true, ""},
        {"Raised second scale degree.", false,
         "The raised second scale degree only occurs in the Swiss Augmented 6th, where the tone proceeds upwards to "
         "the third of the I64 chord."},
        {"Lowered third scale degree.", false, "The lowered third degree only occurs in the German Augmented 6th."},
        {"Raised fourth scale degree.", true, ""},
        {"Lowered sixth scale degree.", true, ""},
        {"Lowered seventh scale degree", false,
         "The lowered seventh scale degree does not occur in any Augmented 6th chord."}}},
      {"3. Which chords represent modal borrowing in F# major?",
       3,
       {{"D major.", true, ""},
        {"A# minor.", false, "A# minor is a diatonic chord (iii) in F# major"},
        {"B minor.", true, ""},
        {"G# diminished.", true, ""}}},
      {"4. Voice leading in which the individual parts move primarily by half-step is called:",
       2,
       {{"Chromatic alteration.", false, "Chromatic alteration is not a voice leading term."},
        {"Parsimonious voice leading.", true, ""},
        {"Chromatic scale.", false, "Chromatic scale is not a voice leading term."},
        {"Conjunct motion.", false, "Conjunct motion describes both whole step and half step motion."}}},
      {"5. Given Eb major as the home key, the key F# Minor is the",
       2,
       {{"Diatonic mediant.", false,
         "A diatonic mediant shares two tones in common with its tonic and is built on the diatonic third (or sixth) "
         "scale degree."},
        {"Chromatic mediant.", false,
         "A chromatic mediant shares one tone in common with the tonic; these chords have no tones in common."},
        {"Doubly-chromatic mediant.", true,
         "F# minor is the doubly-chromatic mediant of Eb major. It involves an enharmonic spelling since the alternate "
         "spelling (Gb minor) does not exist as a key."},
        {"None of the above.", false, ""}}},
      {"6. Chords in a chromatic mediant relationhsip have which of the following qualities:",
       3,
       {{"Identical triad quality, e.g. both major or minor chords.", true, ""},
        {"Two common tones.", false, "Chords in a chromatic mediant relation have one tone in common."},
        {"Roots are a major 3rd or minor 3rd apart.", true, ""},
        {"One common tone.", true, ""}}},
      {"7. Which chord is a doubly chromatic mediant to C major?",
       2,
       {{"E minor.", false, "E minor is a diatonic mediant to C major"},
        {"Eb major.", false, "Eb major is a chromatic mediant to C major"},
        {"Ab minor.", true, ""},
        {"A major.", false, "A major is a chromatic mediant to C major"}}}};
  return questions;
}
} // namespace

void MakeMultipleChoiceTutorial(Document& document)
{
  TextStyle questionStyle = makeDefaultTextStyle();
  // Lower-case letters with a closing parenthesis: a), b), c) ...
  questionStyle.bulletStyle = 0x23;
  AddTitle(document, "Example " + GetTutorialTitle(6));
  AddSpace(document, 0.25);
  AddTextBox(document,
             "Test your knowledge of chromatic harmony concepts by answering the following questions. In some "
             "questions more than one answer is correct.",
             makeDefaultTextStyle());
  AddSpace(document, 0.15);
  int asked = 0;
  for (const Question& question : tutorialQuestions())
  {
    // A question that could not be added is skipped but still counted in asked.
    MultipleChoiceFlow* flow = AddMultipleChoice(document, question.text, questionStyle);
    if (flow != nullptr)
    {
      flow->points = question.points;
      for (const Choice& choice : question.choices)
        flow->addChoice(choice.text, choice.correct, choice.explanation, false);
    }
    // The increment is on the left of the ||, so it happens once per question, before asked is
    // compared again. The layout is updated after the second and third questions: at the third, 3
    // == 2 fails and asked == 3 holds.
    if (++asked == 2 || asked == 3)
      updatePageLayout(document);
  }
  // Lays out the flow once more, since the questions from the fourth on were added after the last
  // update.
  if (Flow* flow = document.getFlow())
    flow->layout();
  document.setAssignmentType(2);
  refreshWindowControls(document);
}

// The largest signed field among the chord's notes, used to tell an upper voice from a lower one.
// A null chord, one without notes and one with a rest all give 0.
int GetChordHeight(graph::ChordToken* chord)
{
  if (chord == nullptr)
    return 0;
  prim::Array<graph::NoteNode*> notes;
  graph::Node::collectLinked<graph::NoteNode>(chord, notes, graph::NoteLink, graph::Forward, false);
  int height = 0;
  for (prim::count i = 0; i < notes.n(); ++i)
  {
    // A rest makes the whole chord count as one.
    if (notes[i]->raw.isRest())
      return 0;
    const int field = notes[i]->getSignedField();
    // The first note is taken whatever its sign, so notes at -5 and -2 give -2; comparing with the
    // starting 0 alone would give 0.
    if (i == 0 || field > height)
      height = field;
  }
  return height;
}

// Goes to the first island with a chord, steps down to the staff, and returns a note of the upper
// (0) or lower (1) voice there. No later place in the music is tried. The result is null when the
// voice is not 0 or 1, the staff is negative or not there, or the voice is missing at that place.
graph::NoteNode* FindVoiceNote(graph::Graph& music, int staff, int voice)
{
  if (staff < 0 || voice < 0 || voice > 1)
    return nullptr;
  graph::Node* island = music.getTop();
  int steps = 0;
  // The top island need not hold a chord. The walk ends at the first one that does, at the end of
  // the music, or at the step limit.
  while (island != nullptr && firstChordOf(island) == nullptr)
  {
    if (++steps > walkLimit)
      return nullptr;
    island = island->next(graph::PartWiseLink, graph::Forward);
  }
  // Staff 0 takes no step and staff 1 takes one. Running out of islands means the music has too
  // few staves at this place.
  for (int i = 0; i < staff && island != nullptr; ++i)
    island = island->next(graph::InstantWiseLink, graph::Forward);
  if (island == nullptr)
    return nullptr;
  prim::Array<graph::ChordToken*> chords;
  graph::Node::collectLinked<graph::ChordToken>(island, chords, graph::TokenLink, graph::Forward, false);
  graph::ChordToken* found = nullptr;
  // A lone chord counts as the upper voice, so asking for voice 1 gives null; no chords, or three
  // or more, match neither branch and give null too.
  if (chords.n() == 1)
    found = voice == 0 ? chords[0] : nullptr;
  else if (chords.n() == 2)
  {
    // The higher chord is the upper voice; on equal heights the one linked
    // second.
    const bool firstIsUpper = GetChordHeight(chords[0]) > GetChordHeight(chords[1]);
    // With heights 4 and -2 the first chord is upper; with 3 and 3 the second is. A chord with a
    // rest counts as 0, so it ranks above one whose highest note is at -2.
    graph::ChordToken* upper = firstIsUpper ? chords[0] : chords[1];
    graph::ChordToken* lower = firstIsUpper ? chords[1] : chords[0];
    found = voice == 0 ? upper : lower;
  }
  if (found == nullptr)
    return nullptr;
  graph::NoteNode* note = nullptr;
  graph::Node::findLinked(found, note, graph::NoteLink, graph::Forward);
  return note;
}
