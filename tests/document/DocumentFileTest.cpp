// Document bodies and files: the round trips of the body keys, the
// workspace settings and the flow objects, and hand-built bodies for what no
// writer makes.
#include "document/AssessmentServices.h"
#include "document/Flow.h"
#include "document/FlowArchive.h"
#include "document/FlowBreaks.h"
#include "document/Page.h"
#include "document/TextBox.h"
#include "document/TextStyle.h"
#include "document/DocumentFile.h"
#include "tests/document/DocumentFixture.h"
#include "tests/graph/ArchiveTestUtil.h"
#include "tests/support/document/BoxFlowObject.h"
#include "tests/support/UnansweredFifo.h"

#include <cmath>
#include <limits>

namespace
{
using namespace archive_test;

// The fixture writes and reads a document's body on its own, without the record that a saved file
// wraps around it. The instance helpers go through a real document, while the static ones put
// bodies together byte by byte from the archive_test builders, so a test can hold entries,
// references and numbers that saving a document would not produce.
class DocumentFileTest : public DocumentTest
{
protected:
  DocumentFile saveBody(Document& document)
  {
    // The helper returns a value, which rules out an ASSERT, so a failed write is reported here
    // and the record is still handed back for the test to go on with.
    DocumentFile record;
    EXPECT_TRUE(document.writeBody(record));
    return record;
  }

  bool loadBody(Document& document, const Bytes& container)
  {
    // The stream reads the caller's bytes in place because its last argument is false, so the
    // container must live until readBody returns, which a reference parameter of this call does.
    juce::MemoryInputStream in(container.data(), container.size(), false);
    return document.readBody(in);
  }

  // A body whose document entry (0) holds the fields and whose flow entry
  // (1) holds "Objects" with the elements; more entries follow.
  static Bytes flowBody(const Bytes& documentFields, const Bytes& elements, const std::vector<Bytes>& more)
  {
    // The order of the list fixes the entry numbers that references use: the document is 0, the
    // flow is 1, and the first item of more is 2. Putting another entry ahead of these would shift
    // the Ref numbers written out in the tests below.
    std::vector<Bytes> entries{Field("Flows", Ref(1)) + documentFields, Field("Objects", Bytes(1, '\0') + elements)};
    entries.insert(entries.end(), more.begin(), more.end());
    return Qvm(Body(entries, Root()));
  }

  // An object in the flow takes two entries: this wrapper, with its class name and a reference,
  // and the entry that holds its fields. An element of the flow refers to the wrapper, so a line
  // break whose wrapper is entry 2 usually has its fields in entry 3.
  static Bytes wrapper(const Bytes& className, std::uint32_t object)
  {
    return Field("", className) + Field("", Ref(object));
  }

  static Bytes F64(double v)
  {
    // Copying the bits keeps a NaN or an infinity exactly as it is, which the tests of
    // out-of-range numbers rely on. The result is nine bytes long: one leading byte and the eight
    // of the value.
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return Bytes(1, '\x09') + LE(bits, 8);
  }
};

TEST_F(DocumentFileTest, BodyKeysComeBackAndARunningCountdownWaitsAgain)
{
  // Saving and loading use two separate documents, so a value that was not written cannot pass the
  // checks by still being in memory.
  Document& saved = makeDocument();
  DocumentTestAccess::setAssignmentType(saved, 1);
  DocumentTestAccess::setAssignmentTime(saved, 600);
  DocumentTestAccess::setTimeCounter(saved, 125);
  DocumentTestAccess::setCountingState(saved, 1);
  DocumentTestAccess::setIncrementalGrading(saved, true);
  DocumentTestAccess::setStudentRole(saved, true);
  DocumentTestAccess::setShowGrade(saved, true);
  // Two slots far apart are changed, and the comparison below covers the whole distribution, so a
  // load that stopped early or shifted the slots would show.
  DocumentTestAccess::gradeDistribution(saved)[0] = 2.5;
  DocumentTestAccess::gradeDistribution(saved)[12] = 55;
  DocumentTestAccess::setMetadata(saved, juce::parseXML("<filemetadata type=\"public-tutorial\"><x>y</x></filemetadata>"));
  const DocumentFile record = saveBody(saved);

  Document& loaded = makeDocument();
  ASSERT_TRUE(loaded.readBody(record));
  EXPECT_EQ(loaded.getAssignmentType(), 1);
  EXPECT_EQ(loaded.getAssignmentTime(), 600);
  EXPECT_EQ(loaded.getTimeCounter(), 125);
  // The counting state is the one value here meant to differ after loading: 1 goes in and 0 comes
  // back, while the time counter keeps its 125. A reopened document therefore holds the time that
  // was left but is not counting.
  EXPECT_EQ(loaded.getCountingState(), 0);
  EXPECT_TRUE(loaded.isIncrementalGrading());
  EXPECT_TRUE(loaded.isStudentRole());
  EXPECT_TRUE(loaded.isShowGrade());
  EXPECT_TRUE(loaded.getGradeDistribution() == saved.getGradeDistribution());
  ASSERT_NE(loaded.getMetadata(), nullptr);
  // The false makes the order of attributes count too, so this is the stricter of the two
  // comparisons JUCE offers.
  EXPECT_TRUE(loaded.getMetadata()->isEquivalentTo(saved.getMetadata(), false));
}

TEST_F(DocumentFileTest, AbsentKeysKeepTheirValuesAndTheTimeLeftFollowsTheTimeAllowed)
{
  // No "timeCounter", a counting-state entry without its field, and a grade
  // distribution that claims a million values but holds two.
  const Bytes body = Qvm(Body({Field("AssignmentTime", I32(300)) + Field("GradeDistribution", Ref(1)) +
                                   Field("countingState", Ref(2)),
                               Field("", I32(1000000)) + Field("", F64(3)) + Field("", F64(99)), ""},
                              Root()));
  Document& document = makeDocument();
  // The state is set to 2 beforehand so that the 0 expected below must come from the load. The
  // entry is referred to but holds no field, and that reads as 0 instead of leaving the old value.
  DocumentTestAccess::setCountingState(document, 2);
  ASSERT_TRUE(loadBody(document, body));
  EXPECT_EQ(document.getAssignmentTime(), 300);
  // With no time counter stored, the time left is taken from the time allowed, here 300. A counter
  // left at its earlier value would not match the new assignment time.
  EXPECT_EQ(document.getTimeCounter(), 300);
  EXPECT_EQ(document.getCountingState(), 0);
  EXPECT_EQ(document.getAssignmentType(), 2); // as reset left it
  // The two stored values replace slots 0 and 1, and the slots after them keep their defaults. The
  // claimed count of a million must neither run past the stored values nor fill the rest with
  // zeros.
  GradeDistribution expected = globals.defaultGradeDistribution;
  expected[0] = 3;
  expected[1] = 99;
  EXPECT_TRUE(document.getGradeDistribution() == expected);
}

TEST_F(DocumentFileTest, WorkspaceSettingsComeBackWithTheirPages)
{
  Document& saved = makeDocument();
  PageGroup& group = *saved.getPageGroup();
  group.setPageSize(4);
  group.setPortrait(false);
  // The arguments are the left, right, top and bottom margins, while the box read back has left
  // and top in a, right and bottom in b. So 0.5, 1.5, 1, 2 returns as a = (0.5, 1) and b = (1.5,
  // 2); four different numbers make any swap visible.
  group.setMargins(0.5, 1.5, 1, 2);
  group.setZoomFactor(2.0f);
  group.setLayout(1);
  group.setPageCount(3);
  group.workspaceFocalFraction = {0.25, 0.75};
  group.pageFocalFraction = {0.5, 0.125};
  // The index counts from zero, so 2 is the last of the three pages set above.
  group.focalPageIndex = 2;
  group.workspaceOffset = {-40, 17};
  const DocumentFile record = saveBody(saved);

  Document& loaded = makeDocument();
  ASSERT_TRUE(loaded.readBody(record));
  const PageGroup& back = *loaded.getPageGroup();
  EXPECT_EQ(back.getPageSize(), 4);
  EXPECT_FALSE(back.isPortrait());
  EXPECT_EQ(back.getMargins().a.x, 0.5);
  EXPECT_EQ(back.getMargins().a.y, 1);
  EXPECT_EQ(back.getMargins().b.x, 1.5);
  EXPECT_EQ(back.getMargins().b.y, 2);
  EXPECT_EQ(back.getZoom(), 2.0);
  EXPECT_EQ(back.getLayout(), 1);
  EXPECT_EQ(back.workspaceFocalFraction.x, 0.25);
  EXPECT_EQ(back.workspaceFocalFraction.y, 0.75);
  EXPECT_EQ(back.pageFocalFraction.x, 0.5);
  EXPECT_EQ(back.pageFocalFraction.y, 0.125);
  EXPECT_EQ(back.focalPageIndex, 2);
  ASSERT_EQ(back.getPageCount(), 3);
  for (prim::count i = 0; i < 3; ++i)
  {
    const Page& page = *back.getPage(i);
    // Portrait is off, so the longer side lies along x. The content area starts at the near
    // margins and ends the far margins short of the page's edge: 11.692913 - 1.5 = 10.192913
    // across and 8.267717 - 2 = 6.267717 down.
    EXPECT_NEAR(page.dimensions.x, 11.692913, 1e-6);
    EXPECT_NEAR(page.dimensions.y, 8.267717, 1e-6);
    EXPECT_EQ(page.contentArea.a.x, 0.5);
    EXPECT_EQ(page.contentArea.a.y, 1);
    EXPECT_NEAR(page.contentArea.b.x, page.dimensions.x - 1.5, 1e-12);
    EXPECT_NEAR(page.contentArea.b.y, page.dimensions.y - 2, 1e-12);
  }
}

TEST_F(DocumentFileTest, StoredNumbersThatWouldBreakTheWorkspaceAreHeldInBounds)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case
  {
    const char* what;
    double zoom;
    std::int64_t focalIndex;
    std::int64_t pages;
    double expectedZoom;
  };
  // The limits are read from the program's own list of zoom factors, so the expected values follow
  // if that list changes. The test counts on the first being the smallest and the last the
  // largest.
  const float low = globals.zoomFactors.getFirst(), high = globals.zoomFactors.getLast();
  // A NaN compares false with both limits, so a plain clamp could let it through; it has to fall
  // back to 1 by itself. The other two are ordinary numbers and land on the nearest limit: 1e300
  // on the highest factor, -4 on the lowest.
  const Case cases[] = {{"zoom NaN", nan, 0, 1, 1.0},
                        {"zoom 1e300, 2^40 pages", 1e300, 0, std::int64_t(1) << 40, double(high)},
                        {"zoom -4, focal page -7", -4, -7, 2, double(low)}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Value entries: margins with a NaN, a focal fraction with a NaN.
    const Bytes body = Qvm(Body({Field("Pages", Ref(1)),
                                 Field("newMargins", Ref(2)) + Field("ZoomFactor", F64(c.zoom)) +
                                     Field("WorkspaceFocalFraction", Ref(3)) + Field("FocalPageIndex", I64(c.focalIndex)) +
                                     Field("CanvasesCount", I64(c.pages)),
                                 Field("", F64(nan)) + Field("", F64(1)) + Field("", F64(1)) + Field("", F64(1)),
                                 Field("", F64(0.1)) + Field("", F64(nan))},
                                Root()));
    Document& document = makeDocument();
    ASSERT_TRUE(loadBody(document, body));
    const PageGroup& group = *document.getPageGroup();
    EXPECT_EQ(group.getZoom(), c.expectedZoom);
    // A negative page index is raised to 0, so the stored -7 gives 0, and an index of 0 stays as
    // it is.
    EXPECT_EQ(group.focalPageIndex, std::max<std::int64_t>(c.focalIndex, 0));
    // The page count is held between 1 and 10000: the 2^40 pages of the second case become 10000,
    // and the 2 of the third stay 2. Without the upper limit a few stored bytes could ask for
    // about a trillion pages.
    EXPECT_EQ(group.getPageCount(), std::min<std::int64_t>(std::max<std::int64_t>(c.pages, 1), 10000));
    EXPECT_EQ(group.getMargins().a.x, 1);
    // The stored x was 0.1, a usable number, but its partner y was NaN. The pair is judged as a
    // whole, so x falls back to 0.5 as well.
    EXPECT_EQ(group.workspaceFocalFraction.x, 0.5);
    document.clear(true);
  }
}

TEST_F(DocumentFileTest, BreaksComeBackInOrderAndReplaceWhatTheFlowHeld)
{
  Document& saved = makeDocument();
  saved.getFlow()->addObject(new FlowLineBreak(saved, 2.5, 0.75));
  saved.getFlow()->addObject(new FlowLineSpacer(saved, 0.5));
  saved.getFlow()->addObject(new FlowPageBreak(saved));
  const DocumentFile record = saveBody(saved);

  Document& loaded = makeDocument();
  // These two objects must be gone after the load. If reading appended to the flow, the count
  // below would be 5 and not 3, and the first object would be a page break.
  loaded.getFlow()->addObject(new FlowPageBreak(loaded));
  loaded.getFlow()->addObject(new FlowLineSpacer(loaded, 9));
  ASSERT_TRUE(loaded.readBody(record));
  const Flow& flow = *loaded.getFlow();
  ASSERT_EQ(flow.getObjectCount(), 3);
  auto* lineBreak = dynamic_cast<FlowLineBreak*>(flow.getObject(0));
  auto* spacer = dynamic_cast<FlowLineSpacer*>(flow.getObject(1));
  ASSERT_NE(lineBreak, nullptr);
  ASSERT_NE(spacer, nullptr);
  EXPECT_NE(dynamic_cast<FlowPageBreak*>(flow.getObject(2)), nullptr);
  EXPECT_EQ(lineBreak->size.x, 2.5);
  EXPECT_EQ(lineBreak->size.y, 0.75);
  EXPECT_EQ(spacer->height, 0.5);
  // An object belongs to the document that reads it, not to the one that wrote it. An object still
  // pointing at the saved document would act on the wrong one.
  EXPECT_EQ(&lineBreak->getDocument(), &loaded);
}

TEST_F(DocumentFileTest, ElementsThatReadAsNothingAreDropped)
{
  const Bytes lineBreak = Field("SizeX", F64(1)) + Field("SizeY", F64(2));
  struct Case
  {
    const char* what;
    Bytes elements;
    std::vector<Bytes> entries; // from entry 2
    std::vector<double> heights; // SizeY of the line breaks read
  };
  // Entries count from 2. In the first case the wrappers are 2, 4 and 6 and their fields 3, 5 and
  // 7; the unknown class at 4 is skipped and the breaks on both sides of it stay, giving heights 2
  // and 2. A missing field is milder than a missing class or reference: the break without SizeY is
  // kept with height 0, while the wrapper without a reference yields no object.
  const Case cases[] = {
      {"an unknown class between two line breaks",
       Element(Ref(2)) + Element(Ref(4)) + Element(Ref(6)),
       {wrapper("FlowLineBreak", 3), lineBreak, wrapper("Staff", 5), "", wrapper("FlowLineBreak", 7), lineBreak},
       {2, 2}},
      {"a known name without its class here", Element(Ref(2)), {wrapper("MultipleChoiceFlow", 3), ""}, {}},
      {"every element naming the document's entry", Element(Ref(0)) + Element(Ref(0)), {}, {}},
      {"a line break without SizeY", Element(Ref(2)), {wrapper("FlowLineBreak", 3), Field("SizeX", F64(1))}, {0}},
      {"a wrapper without its reference", Element(Ref(2)) + Element(Ref(3)),
       {Field("", "FlowLineBreak"), wrapper("FlowLineBreak", 4), lineBreak},
       {2}},
      {"an empty element and an empty reference", Element("") + Element(Ref(2)),
       {Field("", "FlowLineBreak") + Field("", "")},
       {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Document& document = makeDocument();
    ASSERT_TRUE(loadBody(document, flowBody("", c.elements, c.entries)));
    const Flow& flow = *document.getFlow();
    // The count is asserted before the loop so that the indices below are valid. It also shows
    // that a dropped element leaves no empty slot behind in the flow.
    ASSERT_EQ(flow.getObjectCount(), prim::count(c.heights.size()));
    for (std::size_t i = 0; i < c.heights.size(); ++i)
    {
      auto* object = dynamic_cast<FlowLineBreak*>(flow.getObject(prim::count(i)));
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(object->size.y, c.heights[i]);
    }
    document.clear(true);
  }
}

TEST_F(DocumentFileTest, DamagedReferencesFailTheLoad)
{
  const Bytes lineBreak = Field("SizeX", F64(1));
  struct Case
  {
    const char* what;
    Bytes elements;
    std::vector<Bytes> entries;
  };
  // The line between dropping and failing is drawn here. In the first two cases wrappers 2 and 4
  // both lead to entry 3, so one stored object would have to stand in the flow twice, or be two
  // classes at once. In the third the wrapper leads to entry 0, which is already the document; an
  // element that names entry 0 directly is merely dropped, as the test above shows.
  const Case cases[] = {
      {"two elements claiming one object", Element(Ref(2)) + Element(Ref(4)),
       {wrapper("FlowLineBreak", 3), lineBreak, wrapper("FlowLineBreak", 3)}},
      {"an entry read as another class", Element(Ref(2)) + Element(Ref(4)),
       {wrapper("FlowLineBreak", 3), lineBreak, wrapper("FlowLineSpacer", 3)}},
      {"a wrapper naming the document's entry", Element(Ref(2)), {wrapper("FlowPageBreak", 0)}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Document& document = makeDocument();
    EXPECT_FALSE(loadBody(document, flowBody("", c.elements, c.entries)));
    document.clear(true);
  }
}

TEST_F(DocumentFileTest, TheFileRecordCarriesMetadataAndTheBody)
{
  DocumentFile record;
  record.metaData = juce::parseXML("<filemetadata type=\"course-assignment\"/>");
  record.document.append("Qvm2", 4);
  juce::MemoryOutputStream out;
  ASSERT_TRUE(DocumentFile::writeTo(out, record));

  DocumentFile back;
  juce::MemoryInputStream in(out.getData(), out.getDataSize(), false);
  EXPECT_TRUE(isArchiveStream(in));
  // Looking at the first bytes must leave the stream at its start, because the same stream is then
  // handed to readFrom, which reads the record from there.
  EXPECT_EQ(in.getPosition(), 0);
  ASSERT_TRUE(DocumentFile::readFrom(in, back));
  EXPECT_EQ(back.version, 0);
  ASSERT_NE(back.getMetaData(), nullptr);
  EXPECT_EQ(back.getMetaData()->getStringAttribute("type"), "course-assignment");
  EXPECT_EQ(back.document, record.document);
  // Releasing the metadata hands its ownership to the caller, so the record must hold none
  // afterwards; otherwise the element would have two owners.
  const std::unique_ptr<juce::XmlElement> released = back.releaseMetaData();
  EXPECT_NE(released, nullptr);
  EXPECT_EQ(back.getMetaData(), nullptr);

  // The first text ends after three characters, and the last shares those three but differs in the
  // fourth, so a partial match does not pass. The position has to be restored even when the stream
  // is too short to decide.
  for (const char* text : {"Qvm", "%PDF-1.4", "Qvm3...."})
  {
    juce::MemoryInputStream other(text, std::strlen(text), false);
    EXPECT_FALSE(isArchiveStream(other)) << text;
    EXPECT_EQ(other.getPosition(), 0);
  }
}
// Scores are boxes here; the calls the set-up makes are counted.
class CountingAssessments : public AssessmentServices
{
public:
  // The pointer from the cast converts to bool, so a box counts as a score and any other object
  // does not. This lets the set-up run its score handling without a real score.
  bool isScore(const FlowObject& object) const override { return dynamic_cast<const BoxFlowObject*>(&object); }
  void refreshAndReanalyze(FlowObject&) override {}
  void analyzeAndReflow(FlowObject&) override { ++analysed; }
  void reflow(FlowObject&, bool) override {}
  void refreshMarkupTokens(FlowObject&) override {}
  void analyze(FlowObject&) override {}
  void randomizeKey(FlowObject&) override { ++transposed; }
  // Every object counts as part of a transposing assignment, so whether a key is changed depends
  // on the document's metadata alone, which is what the test varies.
  bool isTransposingAssignment(const FlowObject&) const override { return true; }
  void useNewHouseStyle(FlowObject&) override {}
  void prepareWithheldHouseStyle(FlowObject&) override {}
  void useWithheldHouseStyle(FlowObject&) override {}
  void clearClickThroughs(FlowObject&) override {}
  FlowObject* makeScore(Document&) override { return nullptr; }
  FlowObject* makeQuestion(Document&) override { return nullptr; }
  FlowObject* makeFlowObject(const juce::String&, Document&) override { return nullptr; }

  int analysed = 0;
  int transposed = 0;
};

TEST_F(DocumentFileTest, TheSetUpAfterLoadingLeavesGradedWorkAsItWas)
{
  CountingAssessments assessments;
  // The program's globals point at a local object from here on, so the pointer has to be set back
  // to null before the test returns. The checks in this test are EXPECT ones, which do not return
  // early when they fail, so the reset at the end is still reached.
  globals.assessments = &assessments;
  struct Case
  {
    const char* what;
    const char* metadata;
    int calls;
  };
  // The two cases differ in nothing but the gradereport element. Its presence must stop both the
  // key change and the analysis, so that work already graded keeps the notes it was graded with.
  const Case cases[] = {
      {"a student's assignment", "<filemetadata type=\"course-assignment\"><assignment/></filemetadata>", 1},
      {"a graded one",
       "<filemetadata type=\"course-assignment\"><assignment/><gradereport/></filemetadata>", 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Document& document = makeDocument();
    document.getFlow()->addObject(new BoxFlowObject(document, {1, 1}, lumo::Color(0, 0, 0)));
    DocumentTestAccess::setMetadata(document, juce::parseXML(juce::String(c.metadata)));
    // The counters start from zero after the box and the metadata are in place, so calls made
    // while building the document are not counted as part of the set-up.
    assessments.analysed = assessments.transposed = 0;
    testing::internal::CaptureStdout();
    document.finishLoading();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(document.isStudentRole());
    EXPECT_EQ(assessments.transposed, c.calls);
    EXPECT_EQ(assessments.analysed, c.calls);
    EXPECT_EQ(printed.find("Notation 1: ") != std::string::npos, c.calls == 1);
    document.clear(true);
  }
  globals.assessments = nullptr;
}
TEST_F(DocumentFileTest, DamagedFilesLeaveTheDocumentAsItWas)
{
  Document& saved = makeDocument();
  saved.getFlow()->addObject(new FlowLineBreak(saved, 1, 2));
  saved.getFlow()->addObject(new FlowPageBreak(saved));
  juce::String path = "saved";
  juce::MemoryBlock file;
  saved.save(path, false, &file);
  ASSERT_GT(file.getSize(), 100u);
  const Bytes good(static_cast<const char*>(file.getData()), file.getSize());

  // A bit flipped in the compressed bytes of the outer or the inner
  // container, each with its digest made right again.
  auto flipped = [](const Bytes& container, std::size_t at) {
    // The first 20 bytes of a container come ahead of its compressed data and are left out here,
    // since ContainerOf builds them anew for the changed bytes. The damage therefore gets past the
    // digest and has to be noticed while the data is inflated or read.
    Bytes compressed = container.substr(20);
    // The remainder keeps the position inside the data however short it is, and the exclusive or
    // with 0x10 changes exactly one bit.
    compressed[at % compressed.size()] ^= 0x10;
    return ContainerOf(compressed);
  };
  DocumentFile record;
  {
    juce::MemoryInputStream in(file, false);
    ASSERT_TRUE(DocumentFile::readFrom(in, record));
  }
  const Bytes body(static_cast<const char*>(record.document.getData()), record.document.getSize());
  std::vector<Bytes> damaged;
  // The first cut has length 0, so an empty file is among the damaged ones, followed by cuts of 97
  // bytes, 194 bytes and so on.
  for (std::size_t n = 0; n < good.size(); n += 97)
    damaged.push_back(good.substr(0, n));
  // The positions are 0, 41, 82, 123 and 164. Each gives two files, one damaged in the outer
  // container and one in the body, the latter wrapped in an intact record.
  for (std::size_t at = 0; at < 200; at += 41)
  {
    damaged.push_back(flipped(good, at));
    DocumentFile copy;
    // The two calls build separate temporaries with the same contents, so the pointer and the size
    // agree, and the first lives until the whole statement has ended, after the bytes were copied.
    copy.document.replaceAll(flipped(body, at).data(), flipped(body, at).size());
    juce::MemoryOutputStream out;
    ASSERT_TRUE(DocumentFile::writeTo(out, copy));
    damaged.emplace_back(static_cast<const char*>(out.getData()), out.getDataSize());
  }

  Document& document = makeDocument();
  document.getFlow()->addObject(new FlowLineSpacer(document, 3));
  const juce::String name = document.getFileName();
  for (std::size_t i = 0; i < damaged.size(); ++i)
  {
    SCOPED_TRACE(i);
    const juce::MemoryBlock bytes(damaged[i].data(), damaged[i].size());
    Document* result = document.load("damaged.snv", true, &bytes);
    if (result != nullptr)
      continue; // a flip that leaves the bytes readable
    // Untouched, or, when the body broke after the document was emptied,
    // empty under its own name.
    EXPECT_EQ(document.getFileName(), name);
    EXPECT_FALSE(document.hasFile());
    // One document serves all the damaged files. Putting the spacer back after it was emptied
    // gives the next file the same starting point and lets the two checks below cover both
    // outcomes.
    if (document.getFlow()->getObjectCount() == 0)
      document.getFlow()->addObject(new FlowLineSpacer(document, 3));
    ASSERT_EQ(document.getFlow()->getObjectCount(), 1);
    EXPECT_NE(dynamic_cast<FlowLineSpacer*>(document.getFlow()->getObject(0)), nullptr);
  }
}

// Text inflates from a small file to characters that each take a few
// hundred bytes once laid out: a file of 4 MB held ten million characters in
// one box and took minutes and gigabytes to open. The text of a document's
// boxes together is bounded, and a file past it leaves the document as it was.
TEST_F(DocumentFileTest, TextPastTheBoundOfADocumentIsRefused)
{
  const int half = int(Archive::MaxTextCharacters / 2);
  struct Case
  {
    const char* what;
    int first, second;
    bool loads;
  };
  // Neither box passes the bound alone, so the limit must be kept over their sum. With an even
  // bound of 1000, the first case would hold 500 + 500 = 1000 and load, and the second 500 + 501 =
  // 1001 and be refused.
  const Case cases[] = {{"two boxes holding the bound together", half, half, true},
                        {"two boxes one character past it", half, half + 1, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Document& saved = makeDocument();
    for (const int n : {c.first, c.second})
      saved.getFlow()->addObject(new TextBox(saved, prim::String(std::string(std::size_t(n), 'a').c_str()),
                                             makeDefaultTextStyle()));
    juce::String path = "long";
    juce::MemoryBlock file;
    saved.save(path, false, &file);
    saved.clear(true);

    Document& document = makeDocument();
    document.getFlow()->addObject(new FlowLineSpacer(document, 3));
    Document* result = document.load("long.snv", true, &file);
    if (c.loads)
    {
      ASSERT_EQ(result, &document);
      ASSERT_EQ(document.getFlow()->getObjectCount(), 2);
      EXPECT_EQ(dynamic_cast<TextBox*>(document.getFlow()->getObject(1))->getPlainText().length(), c.second);
    }
    else
    {
      // Untouched, or emptied when the body broke after it was emptied,
      // as any damaged body leaves it.
      EXPECT_EQ(result, nullptr);
      EXPECT_FALSE(document.hasFile());
      const prim::count objects = document.getFlow()->getObjectCount();
      EXPECT_TRUE(objects == 0 ||
                  (objects == 1 && dynamic_cast<FlowLineSpacer*>(document.getFlow()->getObject(0)) != nullptr));
    }
    document.clear(true);
  }
}

// A document in use opens another file in a new window; a file that cannot
// be read there leaves no window behind, and the document in use stays as
// it was and current.
TEST_F(DocumentFileTest, AFailedOpenBesideADocumentInUseLeavesNoNewWindow)
{
  Document& saved = makeDocument();
  saved.getFlow()->addObject(new FlowLineBreak(saved, 1, 2));
  juce::String path = "saved";
  juce::MemoryBlock file;
  saved.save(path, false, &file);
  // The source document is cleared before the next one is made, because the test counts the open
  // documents and expects to find just the one in use.
  saved.clear(true);
  const Bytes good(static_cast<const char*>(file.getData()), file.getSize());

  Document& inUse = makeDocument();
  inUse.getFlow()->addObject(new FlowLineSpacer(inUse, 3));
  const std::pair<const char*, Bytes> damaged[] = {
      {"truncated archive", good.substr(0, good.size() / 2)},
      {"no archive, no PDF", Bytes("plain text, no document")},
      {"a PDF without a document", Bytes("%PDF-1.4\n%%EOF\n")},
  };
  for (const auto& [what, bytes] : damaged)
  {
    SCOPED_TRACE(what);
    boxes.shown.clear();
    const juce::MemoryBlock block(bytes.data(), bytes.size());
    // With false as the second argument, a document in use opens the file in a new document beside
    // itself. The tests above pass true, which reads the file into the document the call is made
    // on.
    EXPECT_EQ(inUse.load("damaged.snv", false, &block), nullptr);
    // Exactly one message is expected: none would hide the failure, and two would mean that both
    // the inner and the outer step of opening reported it.
    EXPECT_EQ(boxes.shown.size(), 1) << boxes.shown.joinIntoString("\n");
    ASSERT_EQ(globals.documents.size(), 1);
    EXPECT_EQ(globals.getCurrentDocument(), &inUse);
    ASSERT_EQ(inUse.getFlow()->getObjectCount(), 1);
    EXPECT_NE(dynamic_cast<FlowLineSpacer*>(inUse.getFlow()->getObject(0)), nullptr);
  }

  // The same call with the undamaged file shows that the refusals above came from the bytes: now a
  // second document appears and the one in use is not the one returned.
  Document* opened = inUse.load("good.snv", false, &file);
  ASSERT_NE(opened, nullptr);
  EXPECT_NE(opened, &inUse);
  EXPECT_EQ(globals.documents.size(), 2);
  EXPECT_EQ(opened->getFlow()->getObjectCount(), 1);
}

// A name that is no regular file is a load error, shown once, and the
// document in use stays as it was: before, the open of a FIFO waited for a
// writer and the program hung.
TEST_F(DocumentFileTest, ANameThatIsNoRegularFileIsALoadError)
{
  // createTempFile picks an unused name without creating anything, so the folder is made in a
  // separate step.
  const juce::File folder = juce::File::createTempFile("named");
  ASSERT_TRUE(folder.createDirectory());
  const juce::String base = folder.getFullPathName() + "/";
  UnansweredFifo fifo((base + "fifo.snv").toStdString());
  ASSERT_TRUE(fifo.wasMade());

  Document& inUse = makeDocument();
  inUse.getFlow()->addObject(new FlowLineSpacer(inUse, 3));
  Document& empty = makeDocument();
  // Both documents are tried because they open files differently: one in use opens a new document,
  // and an empty one can take the file itself. Neither way may leave an extra document, so the
  // count stays at 2.
  for (Document* document : {&inUse, &empty})
    for (const juce::String& name : {base + "fifo.snv", juce::String("/dev/zero")})
    {
      SCOPED_TRACE(name);
      boxes.shown.clear();
      const bool changed = document->hasUnsavedChanges();
      // Passing no block makes load go to the disk by name. Reading /dev/zero would not come to an
      // end, so the kind of file has to be checked before its contents.
      EXPECT_EQ(document->load(name, false, nullptr), nullptr);
      ASSERT_EQ(boxes.shown.size(), 1);
      EXPECT_TRUE(boxes.shown[0].contains("InfoLoadError")) << boxes.shown[0];
      EXPECT_EQ(globals.documents.size(), 2);
      EXPECT_EQ(document->hasUnsavedChanges(), changed);
    }
  // Getting an error is not enough: the FIFO must not have been opened at all, since opening one
  // for reading waits until something opens it for writing.
  EXPECT_FALSE(fifo.wasOpened());
  ASSERT_EQ(inUse.getFlow()->getObjectCount(), 1);
  EXPECT_EQ(empty.getFlow()->getObjectCount(), 0);
  folder.deleteRecursively();
}

// A record whose body is another kind of container is refused with the
// load error, as a damaged body is: before, it opened as an empty document,
// as though nothing had been saved in it.
TEST_F(DocumentFileTest, ABodyHoldingNoDocumentIsALoadError)
{
  Document& saved = makeDocument();
  saved.getFlow()->addObject(new FlowLineBreak(saved, 1, 2));
  juce::String path = "saved";
  juce::MemoryBlock file;
  saved.save(path, false, &file);
  saved.clear(true);

  // Each body is a well-formed container, so the digest and the inflating raise no objection; what
  // is wrong is the content found at the root. The first one is a complete saved file placed where
  // its inner body belongs.
  const std::pair<const char*, Bytes> bodies[] = {
      {"a whole document file", Bytes(static_cast<const char*>(file.getData()), file.getSize())},
      {"a score file's root", Qvm(Body({Field("scoreInfo", I32(0)) + Field("beamStyle", I32(1))}, Root()))},
      {"a root without fields", Qvm(Body({""}, Root()))},
  };
  Document& document = makeDocument();
  document.getFlow()->addObject(new FlowLineSpacer(document, 3));
  const juce::String name = document.getFileName();
  for (const auto& [what, body] : bodies)
  {
    SCOPED_TRACE(what);
    DocumentFile record;
    record.document.replaceAll(body.data(), body.size());
    juce::MemoryOutputStream out;
    ASSERT_TRUE(DocumentFile::writeTo(out, record));
    const juce::MemoryBlock bytes(out.getData(), out.getDataSize());

    boxes.shown.clear();
    EXPECT_EQ(document.load("other.snv", true, &bytes), nullptr);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].contains("LabelLoadError")) << boxes.shown[0];
    EXPECT_TRUE(boxes.shown[0].contains("other.snv")) << boxes.shown[0];
    EXPECT_EQ(document.getFileName(), name);
    EXPECT_FALSE(document.hasFile());
    // The failed load may have emptied the flow, and the same document is used for the next body,
    // so a spacer is added to have it hold something again.
    document.getFlow()->addObject(new FlowLineSpacer(document, 3));
  }
}

// The extension is added whenever the name does not end in ".snv" exactly,
// letter case included, and a copy leaves the document under its own name.
TEST_F(DocumentFileTest, SavingAddsTheExtensionOnlyWhenItIsMissing)
{
  Document& document = makeDocument();
  const std::pair<const char*, const char*> table[] = {
      {"Lesson.SNV", "Lesson.SNV.snv"}, {"Lesson.snv", "Lesson.snv"}, {"Lesson.Snv", "Lesson.Snv.snv"},
      {"notes.txt", "notes.txt.snv"}, {"Lesson", "Lesson.snv"}, {"Lesson.snv.bak", "Lesson.snv.bak.snv"},
  };
  for (const auto& [given, written] : table)
  {
    // The path is passed by reference and comes back as the name actually used, so it needs a
    // fresh variable for each row of the table.
    juce::String path = given;
    juce::MemoryBlock file;
    document.save(path, false, &file);
    EXPECT_EQ(path, written) << given;
    EXPECT_TRUE(document.getFileName().endsWith(juce::String("/") + written)) << document.getFileName();
    EXPECT_GT(file.getSize(), 0u) << given;
  }
  // At this point the name is that of the last row, ending in Lesson.snv.bak.snv. Saving with true
  // as the second argument must write the file without taking over the new name.
  const juce::String own = document.getFileName();
  juce::String copy = "Lesson [PRE].snv";
  juce::MemoryBlock file;
  document.save(copy, true, &file);
  EXPECT_EQ(copy, "Lesson [PRE].snv");
  EXPECT_EQ(document.getFileName(), own);
}

// Large files: both digests are computed while the containers inflate and
// the body's container is read where the record holds it. A damaged digest
// of either container still leaves the document as it was and says so.
TEST_F(DocumentFileTest, LargeFilesLoadWholeOrNotAtAll)
{
  Document& saved = makeDocument();
  saved.getFlow()->addObject(new FlowLineBreak(saved, 1, 2));
  auto* video = new VideoResource(&saved);
  video->data = std::make_unique<juce::MemoryBlock>(std::size_t(3) << 20);
  // Random bytes hardly compress, so the 3 MB stay about that size in the container and the path
  // for large files is really taken; the size check below confirms it. The fixed seed makes every
  // run use the same bytes.
  juce::Random(5).fillBitsRandomly(video->data->getData(), video->data->getSize());
  saved.getResourceManager()->addResource(video);
  juce::String path = "large";
  juce::MemoryBlock file;
  saved.save(path, false, &file);
  const Bytes good(static_cast<const char*>(file.getData()), file.getSize());
  DocumentFile record;
  {
    juce::MemoryInputStream in(file, false);
    ASSERT_TRUE(DocumentFile::readFrom(in, record));
  }
  const Bytes body(static_cast<const char*>(record.document.getData()), record.document.getSize());
  ASSERT_GT(body.size(), std::size_t(3) << 20);

  {
    juce::MemoryInputStream in(file, false);
    DocumentFileReader reader(in, nullptr);
    ASSERT_TRUE(reader.open());
    // No copy of the body's container was made, and none is left to point to.
    EXPECT_TRUE(reader.record.document.isEmpty());
    EXPECT_EQ(reader.record.getBody().size, 0u);
    EXPECT_EQ(reader.record.version, 0);
  }

  Document& document = makeDocument();
  ASSERT_EQ(document.load("large.snv", true, &file), &document);
  ResourceManager& resources = *document.getResourceManager();
  ASSERT_EQ(resources.getNumResources(), 1);
  ASSERT_NE(resources.getResource(0)->data, nullptr);
  EXPECT_TRUE(*resources.getResource(0)->data == *video->data);

  Bytes outerDigest = good;
  // Byte 7 lies in the 20 bytes ahead of the compressed data, so the data itself still inflates
  // without error. Comparing the digests is the one thing that can reveal this change.
  outerDigest[7] = char(outerDigest[7] ^ 1);
  DocumentFile inner;
  Bytes innerDigest = body;
  innerDigest[7] = char(innerDigest[7] ^ 1);
  inner.document.replaceAll(innerDigest.data(), innerDigest.size());
  juce::MemoryOutputStream out;
  // Writing the damaged body into a new record gives the outer container a digest that matches, so
  // the load gets as far as the body before it fails.
  ASSERT_TRUE(DocumentFile::writeTo(out, inner));
  for (const Bytes& damaged : {outerDigest, Bytes(static_cast<const char*>(out.getData()), out.getDataSize())})
  {
    const juce::MemoryBlock bytes(damaged.data(), damaged.size());
    Document& untouched = makeDocument();
    untouched.getFlow()->addObject(new FlowLineSpacer(untouched, 3));
    testing::internal::CaptureStdout();
    EXPECT_EQ(untouched.load("damaged.snv", true, &bytes), nullptr);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Error: Qvm archive digest mismatch"), std::string::npos) << printed;
    EXPECT_FALSE(untouched.hasFile());
    // Unlike the tests of damaged bodies above, this one allows no emptied document: a digest
    // mismatch has to be found before anything in the flow is replaced.
    ASSERT_EQ(untouched.getFlow()->getObjectCount(), 1);
    EXPECT_NE(dynamic_cast<FlowLineSpacer*>(untouched.getFlow()->getObject(0)), nullptr);
  }
}

// The body's digest is started from the first bytes of a large record, on
// the record as the program writes it; a record laid out otherwise (its
// root in another entry, whose first entry holds a decoy body) is read as
// it is, the decoy never standing in for the body.
TEST_F(DocumentFileTest, ARecordLaidOutOtherwiseLoadsItsOwnBody)
{
  auto bodyOf = [&](double spacer) {
    // A body whose container is large enough for its digest to be computed
    // on a thread of its own.
    Document& source = makeDocument();
    source.getFlow()->addObject(new FlowLineSpacer(source, spacer));
    auto* video = new VideoResource(&source);
    video->data = std::make_unique<juce::MemoryBlock>(std::size_t(2) << 20);
    // The seed comes from the spacer's height, here 2, so the contents are the same on every run,
    // and random bytes keep the container from shrinking below the size wanted.
    juce::Random(int(spacer)).fillBitsRandomly(video->data->getData(), video->data->getSize());
    source.getResourceManager()->addResource(video);
    DocumentFile record = saveBody(source);
    return Bytes(static_cast<const char*>(record.document.getData()), record.document.getSize());
  };
  const auto recordFields = [](const Bytes& body) {
    return Field("version", I32(0)) + Field("metaData", "") + Field("document", body);
  };
  const Bytes real = bodyOf(2);
  // The decoy carries the body's digest over damaged bytes: taken for the
  // body, it would fail the load.
  Bytes decoy = real;
  decoy[decoy.size() / 2] = char(decoy[decoy.size() / 2] ^ 1);
  // In the first file the root is entry 0, the layout a normal save has. In the second, entry 0
  // holds the decoy and the root is entry 1, so a digest begun on the first bytes belongs to the
  // wrong body and must be discarded, and the real one checked by itself.
  for (const Bytes& file : {Qvm(Body({recordFields(real)}, Root(0))),
                            Qvm(Body({recordFields(decoy), recordFields(real)}, Root(1)))})
  {
    const juce::MemoryBlock bytes(file.data(), file.size());
    Document& document = makeDocument();
    testing::internal::CaptureStdout();
    Document* loaded = document.load("laid-out.snv", true, &bytes);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ(loaded, &document) << printed;
    ASSERT_EQ(document.getFlow()->getObjectCount(), 1);
    const auto* spacer = dynamic_cast<FlowLineSpacer*>(document.getFlow()->getObject(0));
    ASSERT_NE(spacer, nullptr);
    EXPECT_EQ(spacer->height, 2);
  }
}
} // namespace
