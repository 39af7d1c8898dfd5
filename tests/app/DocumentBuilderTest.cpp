// The document builder's styles and appending operations, the tutorials'
// file names and voice search, and the tutorials themselves as they are
// built, saved and read back, in a headless window.
#include "app/DocumentBuilder.h"
#include "app/Translation.h"
#include "app/Tutorials.h"
#include "services/Globals.h"
#include "assessment/MultipleChoiceFlow.h"
#include "assessment/NotationFlow.h"
#include "assessment/NotationServices.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/FlowBreaks.h"
#include "document/ImageFlow.h"
#include "document/Page.h"
#include "document/TextBox.h"
#include "assets/ImageResource.h"
#include "assets/Resource.h"
#include "graph/AnalysisToken.h"
#include "graph/MusicNode.h"
#include "score/Music.h"
#include "scorepanels/ScoreChooser.h"
#include "primitives/TemporaryFolder.h"
#include "tests/engraving/PieceFixture.h"
#include "tests/support/ScoreText.h"
#include "tests/support/document/DocumentTestAccess.h"
#include "tests/support/document/HeadlessWindow.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <memory>

namespace
{
juce::File picture(const char* name)
{
  // The two strings are joined at compile time, so SNV_TEST_DATA_DIR must be a string literal. A
  // name with no file behind it still gives a juce::File, so callers find out only when they load
  // or copy it.
  return juce::File(SNV_TEST_DATA_DIR "/fixtures/pictures").getChildFile(name);
}

// The colour as "r,g,b,a" in 8-bit steps.
std::string rgba(const lumo::Color& c)
{
  // Rounding absorbs the error of keeping a step as a fraction: 128/255 times 255 may come out
  // just under 128, and plain truncation would then print 127.
  return std::to_string(juce::roundToInt(c.red * 255)) + "," + std::to_string(juce::roundToInt(c.green * 255)) + "," +
         std::to_string(juce::roundToInt(c.blue * 255)) + "," + std::to_string(juce::roundToInt(c.alpha * 255));
}

juce::String textOf(const FlowObject* object)
{
  // A null object or one that is not a text box fails the cast and gives an empty string, so
  // comparing with a non-empty text also checks the object's kind.
  juce::String text;
  if (const auto* box = dynamic_cast<const TextBox*>(object))
    for (prim::count i = 0; i < box->characters.n(); ++i)
      text += juce::juce_wchar(box->characters[i].code);
  return text;
}

// Gives each test its own Globals wired to a headless shell, with temporary folders for the
// support and scratch files and one empty document already open. Members are destroyed in reverse
// order of declaration, so the services go before the Globals they were built from, and the JUCE
// initialiser, declared first, goes last.
class BuilderTest : public testing::Test
{
protected:
  // The language, the typefaces and the pointers in globals are set before the Document is
  // constructed, because the document takes globals in its constructor and the builder calls in
  // the tests work through it.
  BuilderTest()
  {
    installInterfaceLanguage(1);
    snvtest::addBoxFaces(globals.typefaces);
    services = std::make_unique<NotationServices>(globals);
    globals.shell = &shell;
    globals.assessments = services.get();
    globals.supportDirectory = juce::File(support.path());
    globals.temporaryFolder = juce::File(temporary.path());
    document = new Document(globals);
  }
  ~BuilderTest() override
  {
    // The content folder is set by a free function and lives outside this fixture, so it is reset
    // here; otherwise a folder deleted at the end of one test would still be in force for the
    // next.
    setTutorialContentFolder({});
    // Tests leave several documents open, such as tutorials and copies read back. The loop ends
    // only because clear(true) stops the document from being the current one, so that
    // getCurrentDocument finally returns null.
    while (Document* open = globals.getCurrentDocument())
      open->clear(true);
  }

  Flow& flow() { return *document->getFlow(); }
  prim::count objects() { return flow().getObjectCount(); }
  // Needs at least one object in the flow: with none the index would be -1. Tests call it straight
  // after an append, which also proves that the new object went to the end.
  FlowObject* last() { return flow().getObject(objects() - 1); }
  prim::int64 resources() { return document->getResourceManager()->getNumResources(); }
  juce::File folder() const { return juce::File(temporary.path()); }

  // A short FLAC sound.
  juce::File writeFlac(const juce::File& file)
  {
    // Callers may name a folder that does not exist yet, such as app/audio under the content
    // folder, and the output stream does not create it.
    file.getParentDirectory().createDirectory();
    juce::AudioBuffer<float> sound(1, 400);
    // A repeating ramp from 0 to 0.49: sample 49 is 0.49 and sample 50 is 0 again, eight ramps in
    // the 400 samples.
    for (int i = 0; i < 400; ++i)
      sound.setSample(0, i, float(i % 50) / 100.0f);
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    // The writer takes over the stream only when it is created successfully. On failure it returns
    // null and the unique_ptr still owns and deletes the stream.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        juce::FlacAudioFormat().createWriterFor(stream.get(), 44100, 1, 16, {}, 0));
    if (writer != nullptr)
    {
      // From here the writer deletes the stream, so keeping it in the unique_ptr as well would
      // delete it twice. The writer is destroyed on return, which finishes the file before the
      // caller uses it.
      stream.release();
      writer->writeFromAudioSampleBuffer(sound, 0, 400);
    }
    return file;
  }

  // Declared first so that JUCE's message manager exists before any other member is built and is
  // still there while they are destroyed.
  juce::ScopedJuceInitialiser_GUI gui;
  prim::TemporaryFolder support, temporary;
  Globals globals;
  HeadlessShell shell;
  ScriptedMessageBoxes boxes;
  std::unique_ptr<NotationServices> services;
  // Not owned through a smart pointer: the destructor closes it along with every other document
  // that globals still lists.
  Document* document = nullptr;
};
} // namespace

// In fontStyle italic is 1, bold is 2 and both together are 3. Applying italic twice must stay 1,
// so the operations set a flag and do not add to the number, and bold and italic give the same 3
// in either order.
TEST(BuilderStyles, EachOperationChangesItsFieldOnly)
{
  // A style built by one or more operations, with the font style, size and justification expected
  // of it. Justification 1 is centred, and 12 points is the size that remains when no operation
  // sets one.
  struct Case
  {
    const char* name;
    TextStyle style;
    prim::int32 fontStyle;
    double size;
    prim::int64 justification;
  } cases[] = {
      {"title", MakeTitleStyle(), 2, 28, 1},
      {"bold", MakeBoldStyle(), 2, 12, 0},
      {"heading", MakeHeadingStyle(), 2, 18, 0},
      {"italic of bold", MakeItalic(MakeBoldStyle()), 3, 12, 0},
      {"italic of italic", MakeItalic(MakeItalic(makeDefaultTextStyle())), 1, 12, 0},
      {"bold of italic", MakeBold(MakeItalic(makeDefaultTextStyle())), 3, 12, 0},
      {"centred heading", MakeCentred(MakeHeadingStyle()), 2, 18, 1},
      {"32-point title", WithTextSize(MakeTitleStyle(), 32), 2, 32, 1},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(c.style.fontStyle, c.fontStyle) << c.name;
    EXPECT_EQ(c.style.size, c.size) << c.name;
    EXPECT_EQ(c.style.justification, c.justification) << c.name;
    EXPECT_EQ(rgba(c.style.textColor), "0,0,0,255") << c.name;
  }
  // The background is applied to the result of the text colour, so this fails if the outer
  // operation starts again from a default style and loses the inner one's colour.
  const TextStyle coloured =
      WithBackgroundColor(WithTextColor(makeDefaultTextStyle(), builderColour(0, 128, 0)), builderColour(250, 250, 210));
  EXPECT_EQ(rgba(coloured.textColor), "0,128,0,255");
  EXPECT_EQ(rgba(coloured.backgroundColor), "250,250,210,255");
  EXPECT_EQ(coloured.fontStyle, 0);
}

TEST_F(BuilderTest, TitlesAndSpacesAreTextBoxesAppendedAtTheEnd)
{
  AddTitle(*document, "Tune");
  const auto* title = dynamic_cast<TextBox*>(last());
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(textOf(title), "Tune");
  // AddTitle does more than apply MakeTitleStyle, which is only bold (2) and black: the title in
  // the document is bold and italic (3) and blue.
  EXPECT_EQ(title->style.fontStyle, 3);
  EXPECT_EQ(title->style.size, 28.0);
  EXPECT_EQ(title->style.justification, 1);
  EXPECT_EQ(rgba(title->style.textColor), "112,149,193,255");
  EXPECT_TRUE(document->hasUnsavedChanges());

  // Inches times 72, truncated toward zero.
  const std::pair<double, double> spaces[] = {{0.01, 0}, {0.1, 7}, {0.15, 10}, {0.25, 18}, {1.5, 108}};
  // For instance 0.15 inch is 10.8 points and becomes 10, not 11, while 0.01 inch is 0.72 and
  // becomes 0. The space is an empty text box whose font size gives it its height.
  for (const auto& [inches, points] : spaces)
  {
    AddSpace(*document, inches);
    const auto* space = dynamic_cast<TextBox*>(last());
    ASSERT_NE(space, nullptr) << inches;
    EXPECT_EQ(space->style.size, points) << inches;
    EXPECT_EQ(space->characters.n(), 0) << inches;
    EXPECT_EQ(space->style.fontStyle, 0) << inches;
  }
  AddLineFill(*document);
  const auto* fill = dynamic_cast<FlowLineBreak*>(last());
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->size.x, 0.0);
  EXPECT_EQ(fill->size.y, 0.0);
  // One title, five spaces and one line fill. Each call must append exactly one object.
  EXPECT_EQ(objects(), 7);
}

TEST_F(BuilderTest, ScoresComeFromTheArchiveAnalysedAndAMissingOneOnlyPrints)
{
  // The null result is checked inside the lambda because the call has to run while its output is
  // being captured.
  const std::string out = snvtest::captured([&] { EXPECT_EQ(AddNotation(*document, "exercises/none.mgf"), nullptr); });
  EXPECT_NE(out.find("Error: AddNotation: file exercises/none.mgf not found."), std::string::npos) << out;
  EXPECT_EQ(objects(), 0);

  // A house with one changed value is passed in, and the same value is looked for on the flow, to
  // show that the argument reaches the score and is not replaced by a default.
  modern::House house;
  house.SpaceHeight = 0.05f;
  NotationFlow* score = AddNotation(*document, "exercises/simple_part_writing.mgf", house);
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(last(), score);
  EXPECT_FLOAT_EQ(score->house->SpaceHeight, 0.05f);
  prim::Array<graph::AnalysisToken*> tokens;
  graph::MusicNode::collectAnalysisTokens(score->getMusic()->getTop(), tokens);
  // An assertion that stops the test, since tokens[0] is read next and an empty array has no such
  // element.
  ASSERT_GT(tokens.n(), 0);
  EXPECT_GE(tokens[0]->getSonorityNumber(), 0) << "analysed";

  // The text box between the two scores must be skipped, and the scores must come back in document
  // order, the earlier one first.
  juce::Array<NotationFlow*> scores;
  AddTextBox(*document, "between", makeDefaultTextStyle());
  AddNotation(*document, "tulm/217.mgf");
  CollectNotationFlows(flow(), scores);
  ASSERT_EQ(scores.size(), 2);
  EXPECT_EQ(scores[0], score);
  EXPECT_EQ(scores[1], last());
}

TEST_F(BuilderTest, PicturesAreStoredOnceAndBadBytesAddNothing)
{
  juce::MemoryBlock bytes;
  ASSERT_TRUE(picture("small.png").loadFileAsData(bytes));
  // The name is the resource's key. The second call with the same name reuses the stored picture
  // but still appends an image flow of its own, so there are two objects with separate scales and
  // one resource.
  AddEmbeddedImage(*document, "res/artwork/a.png", bytes.getData(), int(bytes.getSize()), 1, 0.45);
  AddEmbeddedImage(*document, "res/artwork/a.png", bytes.getData(), int(bytes.getSize()), 1, 0.5);
  EXPECT_EQ(resources(), 1);
  ASSERT_EQ(objects(), 2);
  const auto* first = dynamic_cast<ImageFlow*>(flow().getObject(0));
  const auto* second = dynamic_cast<ImageFlow*>(flow().getObject(1));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->imageId, ResourceId(juce::String("res/artwork/a.png")));
  EXPECT_EQ(second->imageId, first->imageId);
  EXPECT_EQ(first->getScale(), 0.45);
  EXPECT_EQ(second->getScale(), 0.5);
  EXPECT_NE(first->getImageResource(), nullptr);

  // The bytes must be found good before anything is stored: after these failures the counts
  // checked below are still one resource and two objects, so no half-made entry remains in either
  // place.
  for (const char* name : {"corrupt.png", "empty.png", "truncated.png"})
  {
    juce::MemoryBlock bad;
    picture(name).loadFileAsData(bad);
    EXPECT_EQ(AddEmbeddedImage(*document, name, bad.getData(), int(bad.getSize()), 1, 1.0), nullptr) << name;
  }
  // A null pointer must be refused even though the size given with it is not zero.
  EXPECT_EQ(AddEmbeddedImage(*document, "none", nullptr, 100, 1, 1.0), nullptr);
  EXPECT_EQ(resources(), 1);
  EXPECT_EQ(objects(), 2);

  // Image files: once per path; an empty path and a missing file add nothing.
  EXPECT_EQ(snvtest::captured([&] { EXPECT_EQ(AddImage(*document, "", 1, 1.0), nullptr); }), "");
  EXPECT_EQ(AddImage(*document, folder().getChildFile("missing.png").getFullPathName(), 1, 1.0), nullptr);
  // The full path is the key here, so this picture becomes a second resource although its bytes
  // match the embedded one. The next call reuses it: resources go from 1 to 2, objects from 2 to
  // 4.
  AddImage(*document, picture("small.png").getFullPathName(), 2, 0.1);
  // Justification 0 is not applied to the new flow, which is why 1 is expected of it below.
  AddImage(*document, picture("small.png").getFullPathName(), 0, 0.2);
  EXPECT_EQ(resources(), 2);
  ASSERT_EQ(objects(), 4);
  const auto* file = dynamic_cast<ImageFlow*>(last());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->getScale(), 0.2);
  EXPECT_EQ(file->getJustification(), 1) << "the image flow's default";
}

TEST_F(BuilderTest, AttachingAgainKeepsOneAttachmentAndStillRefreshes)
{
  FlowObject* box = AddTextBox(*document, "credit", makeDefaultTextStyle());
  const juce::String sound = writeFlac(folder().getChildFile("tone.flac")).getFullPathName();
  AttachAudio(*document, box, sound);
  AttachVideo(*document, box, "https://video.tavrik.example/a");
  ASSERT_EQ(box->attachments.n(), 2);
  EXPECT_EQ(resources(), 2);
  // Attachments hold identifiers, not pointers, so each is looked up in the resource manager
  // before its type can be checked. They keep the order in which they were attached.
  EXPECT_NE(dynamic_cast<AudioResource*>(document->getResourceManager()->findResource(box->attachments[0])), nullptr);
  EXPECT_NE(dynamic_cast<VideoResource*>(document->getResourceManager()->findResource(box->attachments[1])), nullptr);

  // Marking the document dirty first makes the next check meaningful: the flag can only be cleared
  // by the repeated attach, which adds nothing but must still refresh.
  document->markDirty();
  AttachAudio(*document, box, sound);
  EXPECT_FALSE(DocumentTestAccess::needsRefresh(*document)) << "refreshed";
  document->markDirty();
  AttachVideo(*document, box, "https://video.tavrik.example/a");
  EXPECT_FALSE(DocumentTestAccess::needsRefresh(*document)) << "refreshed";
  EXPECT_EQ(box->attachments.n(), 2);
  EXPECT_EQ(resources(), 2);

  // No object, or nothing that imports: nothing changes.
  AttachAudio(*document, nullptr, folder().getChildFile("other.flac").getFullPathName());
  AttachAudio(*document, box, folder().getChildFile("missing.flac").getFullPathName());
  AttachVideo(*document, box, "");
  // Both counts matter, since a sound imported before the object was checked would leave a
  // resource that nothing is attached to.
  EXPECT_EQ(box->attachments.n(), 2);
  EXPECT_EQ(resources(), 2);
}

TEST(TutorialNames, TitlesAndTheFileNamesMadeFromThem)
{
  // This test does not use the fixture, so it installs the language itself; the titles expected
  // below are the English ones.
  installInterfaceLanguage(1);
  const char* titles[] = {"Introducing Sonavert",   "Typing Roman Numerals",  "Analysis Searching",
                          "Analysis Assignment",    "Composition Assignment", "Multiple Choice Assignment"};
  for (int n = 1; n <= 6; ++n)
    EXPECT_EQ(GetTutorialTitle(n), titles[n - 1]);
  EXPECT_EQ(GetTutorialFileName(1), "IntroducingSonavert.snv");
  EXPECT_EQ(GetTutorialFileName(6), "MultipleChoiceAssignment.snv");
  // The valid numbers are 1 to 6. The values on either side test the bounds, and the two extremes
  // test that no arithmetic on the number overflows before it is checked. An empty title then
  // leads to the default file name.
  for (int n : {0, -1, 7, INT_MAX, INT_MIN})
  {
    EXPECT_EQ(GetTutorialTitle(n), "") << n;
    EXPECT_EQ(GetTutorialFileName(n), "Nofilename.snv") << n;
  }
  // Only ASCII letters and digits are kept, and the first letter of each blank-separated word is
  // raised. A hyphen is dropped without starting a new word, and a letter after a digit stays as
  // it is: "3rd" keeps its small r. The default name is for an empty title only, so "!!!" gives
  // just the extension. The accented literal is split in two because the hex escape would
  // otherwise swallow the "be" that follows it.
  const std::pair<const char*, const char*> names[] = {
      {"Roman: Numerals!", "RomanNumerals.snv"},
      {"Two  Blanks", "TwoBlanks.snv"},
      {"  lead and trail  ", "LeadAndTrail.snv"},
      {"v2 of 3rd", "V2Of3rd.snv"},
      {"\xc3\xbc" "ber-all", "Berall.snv"},
      {"!!!", ".snv"},
      {"", "Nofilename.snv"},
  };
  for (const auto& [title, file] : names)
    EXPECT_EQ(makeTutorialFileName(juce::String::fromUTF8(title)), file) << title;
}

TEST_F(BuilderTest, VoicesAreFoundByHeightAndASingleVoiceHasNoLowerOne)
{
  // The four-part exercise: soprano over alto on the upper staff, tenor over
  // bass on the lower.
  std::unique_ptr<menc::Music> chorale = ScoreChooser::loadScore("exercises/aug6_part_writing.mgf");
  ASSERT_NE(chorale, nullptr);
  // The arguments are the staff, counted from the top, then the voice, with 0 the higher one. An
  // index outside the score gives null, as the checks further down show.
  graph::NoteNode* soprano = FindVoiceNote(*chorale, 0, 0);
  graph::NoteNode* alto = FindVoiceNote(*chorale, 0, 1);
  graph::NoteNode* tenor = FindVoiceNote(*chorale, 1, 0);
  graph::NoteNode* bass = FindVoiceNote(*chorale, 1, 1);
  ASSERT_TRUE(soprano != nullptr && alto != nullptr && tenor != nullptr && bass != nullptr);
  EXPECT_GE(soprano->getSignedField(), alto->getSignedField());
  EXPECT_GE(tenor->getSignedField(), bass->getSignedField());
  // Two voices on a staff are separate chords; two notes of one chord would not count as two
  // voices.
  EXPECT_NE(soprano->getChordToken(), alto->getChordToken());
  EXPECT_EQ(FindVoiceNote(*chorale, 2, 0), nullptr) << "no third staff";
  EXPECT_EQ(FindVoiceNote(*chorale, 0, 2), nullptr);
  EXPECT_EQ(FindVoiceNote(*chorale, -1, 0), nullptr);
  EXPECT_EQ(GetChordHeight(nullptr), 0);
  EXPECT_EQ(GetChordHeight(soprano->getChordToken()), soprano->getSignedField());

  // A staff of one voice: voice 0 is its chord, voice 1 none.
  std::unique_ptr<menc::Music> duet = snvtest::scoreFromText("| C4 E5 | D4 F5");
  ASSERT_NE(duet, nullptr);
  ASSERT_NE(FindVoiceNote(*duet, 0, 0), nullptr);
  EXPECT_EQ(FindVoiceNote(*duet, 0, 1), nullptr);
  // Each note here is on a staff of its own, so the second staff has a voice 0 as well, and it
  // must not be the first staff's note.
  EXPECT_NE(FindVoiceNote(*duet, 1, 0), FindVoiceNote(*duet, 0, 0));

  // A rest counts as height 0, below any note above the staff's middle
  // line, whichever chord is linked first.
  std::unique_ptr<menc::Music> rests = snvtest::scoreFromText("grand | C3 G3 R C5 | C3 G3 R D5");
  ASSERT_NE(rests, nullptr);
  // The upper staff starts with a rest and C5. The note's height is above 0, so it is voice 0 and
  // the rest, at height 0, is voice 1.
  graph::NoteNode* top = FindVoiceNote(*rests, 0, 0);
  graph::NoteNode* rest = FindVoiceNote(*rests, 0, 1);
  ASSERT_TRUE(top != nullptr && rest != nullptr);
  EXPECT_FALSE(top->raw.isRest());
  EXPECT_TRUE(rest->raw.isRest());
  EXPECT_EQ(GetChordHeight(rest->getChordToken()), 0);
}

namespace
{
// One letter per flow object: t text box, s score, q question, i image,
// f line fill.
juce::String kindsOf(Document& document)
{
  juce::String kinds;
  Flow* flow = document.getFlow();
  for (prim::count i = 0; i < flow->getObjectCount(); ++i)
  {
    FlowObject* object = flow->getObject(i);
    // An object of any other kind gives "?", so an unexpected one fails the string comparison
    // instead of going unnoticed.
    kinds += dynamic_cast<TextBox*>(object) != nullptr              ? "t"
             : dynamic_cast<NotationFlow*>(object) != nullptr        ? "s"
             : dynamic_cast<MultipleChoiceFlow*>(object) != nullptr  ? "q"
             : dynamic_cast<ImageFlow*>(object) != nullptr           ? "i"
             : dynamic_cast<FlowLineBreak*>(object) != nullptr       ? "f"
                                                                     : "?";
  }
  return kinds;
}

// Returns null when the flow has no object of type T. Several callers use the result directly, so
// they first compare kindsOf with a string that contains that kind.
template <class T> T* firstOf(Document& document)
{
  Flow* flow = document.getFlow();
  for (prim::count i = 0; i < flow->getObjectCount(); ++i)
    if (auto* object = dynamic_cast<T*>(flow->getObject(i)))
      return object;
  return nullptr;
}

// The kinds of the resources attached to the object, in order.
juce::String attachedKinds(Document& document, FlowObject* object)
{
  juce::String kinds;
  for (int i = 0; i < object->attachments.n(); ++i)
  {
    auto* resource = document.getResourceManager()->findResource(object->attachments[i]);
    // An identifier that finds no resource is null here, fails both casts and is reported as
    // "other".
    kinds += dynamic_cast<AudioResource*>(resource) != nullptr   ? "audio "
             : dynamic_cast<VideoResource*>(resource) != nullptr ? "video "
                                                                 : "other ";
  }
  // Removes the blank after the last word, so that a sound followed by a video reads "audio
  // video".
  return kinds.trim();
}
} // namespace

TEST_F(BuilderTest, TheIntroductionTakesTheArtworkAndRecordingOnlyWhenThere)
{
  const juce::File content = folder().getChildFile("content");
  ASSERT_TRUE(content.createDirectory());
  setTutorialContentFolder(content);
  EXPECT_EQ(GetContentFolder(), content.getChildFile("app"));

  ASSERT_TRUE(MakeTutorial(globals, 1));
  Document* bare = globals.getCurrentDocument();
  EXPECT_EQ(bare->getFileName(), content.getChildFile("app/public/IntroducingSonavert.snv").getFullPathName());
  // With neither picture nor recording in the folder, the tutorial is four text boxes, a score and
  // a line fill. The fourth box, at index 3, then carries the video alone.
  EXPECT_EQ(kindsOf(*bare), "ttttsf");
  EXPECT_EQ(textOf(bare->getFlow()->getObject(0)), "Introducing Sonavert");
  EXPECT_EQ(attachedKinds(*bare, bare->getFlow()->getObject(3)), "video");
  EXPECT_EQ(rgba(dynamic_cast<TextBox*>(bare->getFlow()->getObject(3))->style.textColor), "128,128,128,255");
  EXPECT_EQ(bare->getPageGroup()->getLayout(), 1);
  EXPECT_FLOAT_EQ(bare->getPageGroup()->getZoomFactor(), 0.6f);
  EXPECT_FALSE(bare->getPageGroup()->isPortrait());
  EXPECT_FALSE(bare->isStudentRole());
  auto* piece = firstOf<NotationFlow>(*bare);
  EXPECT_EQ(piece->getMusic()->beamStyle, 3);
  // 3.75 points expressed in inches, about 0.052. The cast matches the float field, as the
  // division is done in double.
  EXPECT_FLOAT_EQ(piece->house->SpaceHeight, float(3.75 / 72.0));
  EXPECT_FLOAT_EQ(piece->house->analysisDistance, 12.0f);
  bare->clear(true);

  ASSERT_TRUE(content.getChildFile("app/artwork").createDirectory());
  // Any readable picture will do, since the tutorial finds its artwork by path; the copy gives the
  // fixture the file name that is looked for.
  ASSERT_TRUE(picture("small.png").copyFileTo(content.getChildFile("app/artwork/vadrel-head.png")));
  writeFlac(content.getChildFile("app/audio/vadrel.flac"));
  ASSERT_TRUE(MakeTutorial(globals, 1));
  Document* full = globals.getCurrentDocument();
  // The picture goes in after the third text box, so the box with the attachments moves from index
  // 3 to 4, and it now has the recording ahead of the video.
  EXPECT_EQ(kindsOf(*full), "tttitsf");
  EXPECT_EQ(firstOf<ImageFlow>(*full)->getScale(), 0.1);
  EXPECT_EQ(attachedKinds(*full, full->getFlow()->getObject(4)), "audio video");
}

TEST_F(BuilderTest, TheAssignmentTutorialsSaveAsExercisesToAnswer)
{
  const juce::File content = folder().getChildFile("content");
  ASSERT_TRUE(content.createDirectory());
  setTutorialContentFolder(content);
  const juce::File publicFolder = content.getChildFile("app/public");
  // Indexed by tutorial number. Entry 0 is only padding, and entry 1 stays empty because the
  // introduction's contents depend on the artwork and have a test of their own.
  const char* const kinds[] = {"", "", "tttttttts", "ttttttts", "tttts", "ttttsft", "ttttqqqqqqq"};
  for (int n = 1; n <= 6; ++n)
  {
    ASSERT_TRUE(MakeTutorial(globals, n)) << n;
    Document* built = globals.getCurrentDocument();
    EXPECT_EQ(built->isStudentRole(), n >= 4) << n;
    EXPECT_FALSE(built->hasUnsavedChanges()) << n;
    // Read back from the file it was saved to.
    Document* read = built->load(publicFolder.getChildFile(GetTutorialFileName(n)).getFullPathName(), false);
    ASSERT_NE(read, nullptr) << n;
    // The loaded document must be a different object from the one just built; otherwise the checks
    // below would look at memory and prove nothing about what the file holds.
    ASSERT_NE(read, built) << n;
    if (n > 1)
    {
      EXPECT_EQ(kindsOf(*read), kinds[n]) << n;
    }
    EXPECT_EQ(read->isStudentRole(), n >= 4) << n;
    if (n == 4)
    {
      EXPECT_EQ(read->getAssignmentType(), 1);
      ASSERT_NE(read->getAssignmentMetadata(), nullptr);
      EXPECT_EQ(read->getMetadata()->getStringAttribute("type"), "public-assignment");
      EXPECT_EQ(read->getMetadata()->getChildByName("assignment")->getChildElementAllSubText("title", ""),
                juce::String("Example Analysis Assignment"));
      auto* score = firstOf<NotationFlow>(*read);
      EXPECT_EQ(score->assessmentType, 273);
      EXPECT_EQ(score->RandomWidth, 4);
      EXPECT_EQ(score->RandomAccidentals, 6);
      prim::Array<graph::AnalysisToken*> tokens;
      graph::MusicNode::collectAnalysisTokens(score->getMusic()->getTop(), tokens);
      // More than one token is needed, as both the first and the second are read. The first is the
      // worked example, locked and already answered, and the second is left open for the student.
      ASSERT_GT(tokens.n(), 1);
      EXPECT_TRUE(tokens[0]->isAnalysisLocked());
      EXPECT_FALSE(tokens[0]->studentAnalysis.isEmpty()) << "answered";
      EXPECT_FALSE(tokens[1]->isAnalysisLocked());
    }
    if (n == 5)
    {
      auto* score = firstOf<NotationFlow>(*read);
      EXPECT_EQ(score->assessmentType, 274);
      EXPECT_EQ(score->TheoryLineDisplayStyle, 2);
      EXPECT_EQ(score->RandomWidth, 0);
      // One voice of each staff (the alto, the tenor) is rests throughout,
      // the other notes.
      menc::Music* music = score->getMusic();
      // Which voice holds the rests is not fixed. Voices are ranked by height and a rest counts as
      // 0, so it ranks below a note above the middle line but above one that lies lower. Either
      // order is accepted, provided one voice is all rests and the other all notes.
      for (int staff = 0; staff < 2; ++staff)
      {
        juce::String restVoices;
        for (int voice = 0; voice < 2; ++voice)
        {
          graph::NoteNode* note = FindVoiceNote(*music, staff, voice);
          ASSERT_NE(note, nullptr) << staff << voice;
          juce::Array<graph::NoteNode*> notes;
          // Starting from the chord of the note that was found, this gathers the notes of that
          // voice, so the count below covers the voice and not just its first chord.
          NotationFlow::collectVoiceNotes(note->getChordToken(), notes);
          int restCount = 0;
          for (graph::NoteNode* each : notes)
            restCount += each->raw.isRest() ? 1 : 0;
          EXPECT_TRUE(restCount == 0 || restCount == notes.size()) << staff << voice;
          restVoices += restCount > 0 ? "r" : "n";
        }
        EXPECT_TRUE(restVoices == "rn" || restVoices == "nr") << staff << restVoices;
      }
      EXPECT_EQ(read->getMetadata()->getStringAttribute("type"), "public-assignment");
    }
    if (n == 6)
    {
      EXPECT_EQ(read->getAssignmentType(), 2);
      const double points[] = {2, 3, 3, 2, 2, 3, 2};
      // One digit for each choice, in order, with 1 for a correct one: "100110" is a question of
      // six choices whose first, fourth and fifth are correct.
      const char* const correct[] = {"010", "100110", "1011", "0100", "0010", "1011", "0010"};
      Flow* flow = read->getFlow();
      for (int q = 0; q < 7; ++q)
      {
        // Four text boxes come before the questions, so question q is object 4 + q: the first is
        // at 4 and the seventh at 10.
        auto* question = dynamic_cast<MultipleChoiceFlow*>(flow->getObject(4 + q));
        ASSERT_NE(question, nullptr) << q;
        EXPECT_EQ(question->points, points[q]) << q;
        EXPECT_EQ(question->styling.bulletStyle, 0x23) << q;
        juce::String flags;
        for (auto* choice : question->items)
          flags += choice->isCorrect ? "1" : "0";
        EXPECT_EQ(flags, correct[q]) << q;
      }
      auto* fifth = dynamic_cast<MultipleChoiceFlow*>(flow->getObject(8));
      // The third choice is the correct one of the fifth question, "0010" above. Its first 22
      // characters are compared, which is the length of the expected text, to show that
      // explanations survive saving and loading.
      EXPECT_EQ(fifth->items[2]->explanation.juceString().substring(0, 22), "F# minor is the doubly");
      EXPECT_TRUE(fifth->text.juceString().startsWith("5. Given Eb major"));
    }
  }

  // Any other number: the line, the empty document left open, no file.
  const int before = globals.documents.size();
  const std::string out = snvtest::captured([&] { EXPECT_FALSE(MakeTutorial(globals, 7)); });
  EXPECT_EQ(out, "MakeTutorial: failed with arg=7");
  EXPECT_EQ(globals.documents.size(), before + 1);
  EXPECT_EQ(globals.getCurrentDocument()->getFlow()->getObjectCount(), 0);
  // This is the name that GetTutorialFileName gives for 7, so a save made in spite of the failure
  // would have left a file here.
  EXPECT_FALSE(publicFolder.getChildFile("Nofilename.snv").exists());
}
