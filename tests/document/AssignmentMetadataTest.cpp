// The assignment metadata element: its readers, the refresh of the
// assignment's settings, the course-setting lookup and the public elements.
#include "document/AssignmentMetadata.h"
#include "document/Document.h"

#include <gtest/gtest.h>


namespace
{
// A null result is only recorded as a failure with the text that caused it; the test goes on, so a
// caller that dereferences the result needs well-formed XML.
std::unique_ptr<juce::XmlElement> parse(const char* text)
{
  auto element = juce::parseXML(juce::String(text));
  EXPECT_NE(element, nullptr) << text;
  return element;
}

const char* const settingsAssignment =
    "<assignment><title>T</title><comments>old <b>bold</b> words</comments><assigndate>100</assigndate>"
    "<duedate>200</duedate><acceptsubmitafterdue>0</acceptsubmitafterdue>"
    "<allowmultisubmission>1</allowmultisubmission><delayshowinggrade>0</delayshowinggrade>"
    "<dateshowinggrade>300</dateshowinggrade></assignment>";

// The order is fixed: it follows the children of settingsAssignment, and the eighth text belongs
// to "uploadfiletoserver", which that element lacks. Only the comments and the due date vary, so a
// test changes one setting at a time.
juce::StringArray texts(const juce::String& comments, const juce::String& due)
{
  return {comments, "100", due, "0", "1", "0", "300", "1"};
}

TEST(AssignmentMetadataTest, TheSettingsRefreshReportsAndReplacesChangedTexts)
{
  // Nested content compares by all its text and ends holding the new text.
  auto assignment = parse(settingsAssignment);
  // "old <b>bold</b> words" flattens to "old bold words", so nothing counts as changed, yet the
  // call still rewrites the element and the nested tag goes.
  EXPECT_FALSE(updateAssignmentSettings(assignment.get(), texts("old bold words", "200")));
  EXPECT_EQ(assignment->getChildByName("comments")->getNumChildElements(), 1); // the text alone
  EXPECT_EQ(assignment->getChildByName("comments")->getAllSubText(), "old bold words");

  EXPECT_TRUE(updateAssignmentSettings(assignment.get(), texts("old bold words", "250")));
  // The element holds seconds and juce::Time counts milliseconds, so "250" reads back as 250 ×
  // 1000.
  EXPECT_EQ(getDueDate(assignment.get()).toMilliseconds(), 250000);
  // The element has no "uploadfiletoserver" and gets none.
  EXPECT_EQ(assignment->getChildByName("uploadfiletoserver"), nullptr);

  EXPECT_TRUE(updateAssignmentSettings(assignment.get(), texts("new", "250")));
  EXPECT_EQ(getAssignmentComments(assignment.get()), "new");
  // Without an element there is nothing to replace, and the answer is the same as for no change.
  EXPECT_FALSE(updateAssignmentSettings(nullptr, texts("x", "y")));
}

TEST(AssignmentMetadataTest, FlagsAndNumbersReadFromTheirTexts)
{
  struct Case
  {
    const char* text;
    bool timed;
  };
  // The flag follows the number in the text: words, "0" and an empty text read as false, and a
  // number other than one, such as 600, still reads as true.
  for (const Case& c : {Case{"undefined", false}, Case{"0", false}, Case{"no", false}, Case{"", false},
                        Case{"1", true}, Case{"600", true}})
  {
    auto assignment = parse((juce::String("<assignment><timedassignment>") + c.text +
                             "</timedassignment></assignment>").toRawUTF8());
    EXPECT_EQ(isTimedAssignment(assignment.get()), c.timed) << c.text;
  }

  struct Incremental
  {
    const char* element;
    bool before, after;
  };
  // "undefined" leaves the caller's flag as it was, a number sets it, and an absent element clears
  // it. Each starting value is the one that shows the difference.
  for (const Incremental& c :
       {Incremental{"<assignment><incrementalgrading>undefined</incrementalgrading></assignment>", true, true},
        Incremental{"<assignment><incrementalgrading>1</incrementalgrading></assignment>", false, true},
        Incremental{"<assignment/>", true, false}})
  {
    bool flag = c.before;
    // The parsed element is a temporary that lives until the end of this statement, which is long
    // enough because the result comes back through the flag.
    readIncrementalGrading(parse(c.element).get(), flag);
    EXPECT_EQ(flag, c.after) << c.element;
  }

  auto assignment = parse("<assignment><timedassignmenttime> 600s</timedassignmenttime><filetype>practice</filetype>"
                          "<allowmultisubmission>1</allowmultisubmission><dateshowinggrade>99999999999999999999"
                          "</dateshowinggrade><uuid>u-1</uuid></assignment>");
  // The number is read past the leading blank and stops at the "s", so " 600s" gives 600.
  EXPECT_EQ(getTimedAssignmentTime(assignment.get()), 600);
  EXPECT_EQ(getAssignmentFileType(assignment.get()), "practice");
  EXPECT_TRUE(allowsMultipleSubmission(assignment.get()));
  // This element has no "delayshowinggrade", and an absent flag reads as false.
  EXPECT_FALSE(isGradeDelayed(assignment.get()));
  EXPECT_GT(getGradeReleaseDate(assignment.get()).toMilliseconds(), 0); // held, not wrapped
  EXPECT_EQ(Document::getMetadataValue(assignment.get()), "u-1");
  EXPECT_EQ(getTimedAssignmentTime(nullptr), 0);
}

TEST(AssignmentMetadataTest, CourseReadersAndSettings)
{
  // The second setting sits under the tag "other" to show that the lookup goes by the "name"
  // attribute and not by the tag.
  auto metadata = parse("<filemetadata type=\"course-assignment\"><course><title>Theory I</title>"
                        "<instructors><instructor><name>R. Vale</name></instructor></instructors><settings>"
                        "<setting name=\"Cad64Label\" value=\"1\"/><other name=\"NeapolitanLabel\" value=\"0\"/>"
                        "</settings></course></filemetadata>");
  EXPECT_TRUE(isCourseAssignment(metadata.get()));
  EXPECT_EQ(getCourseTitle(metadata.get()), "Theory I");
  EXPECT_EQ(getInstructorName(metadata.get()), "R. Vale");
  ASSERT_NE(findCourseSetting(metadata.get(), "NeapolitanLabel"), nullptr);
  EXPECT_EQ(findCourseSetting(metadata.get(), "NeapolitanLabel")->getStringAttribute("value"), "0");
  // Names are matched with their case, so the lower-case spelling finds nothing.
  EXPECT_EQ(findCourseSetting(metadata.get(), "cad64label"), nullptr);
  // With no course to search, the lookup gives null instead of failing.
  EXPECT_EQ(findCourseSetting(parse("<filemetadata/>").get(), "Cad64Label"), nullptr);

  auto noInstructors = parse("<filemetadata type=\"course-assignment\"><course/></filemetadata>");
  // The reader prints its warning while it runs, so the capture has to start before the call and
  // end before the text is compared.
  testing::internal::CaptureStdout();
  const juce::String name = getInstructorName(noInstructors.get());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING: No instructor name for this course in the metadata.\n");
  EXPECT_EQ(name, "No Instructor Name");
}

TEST(AssignmentMetadataTest, PublicElements)
{
  const auto assignment = makePublicAssignmentMetadata("T", "C");
  // The whole text is compared, which pins the order of the title and the comments as well as the
  // type and the nesting.
  EXPECT_EQ(assignment->toString(juce::XmlElement::TextFormat().singleLine()),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <filemetadata type=\"public-assignment\"><assignment>"
            "<title>T</title><comments>C</comments></assignment></filemetadata>");
  const auto tutorial = makePublicTutorialMetadata("T", "C");
  EXPECT_EQ(tutorial->getStringAttribute("type"), "public-tutorial");
  EXPECT_NE(tutorial->getChildByName("tutorial"), nullptr);
  EXPECT_FALSE(isCourseAssignment(tutorial.get()));
}
} // namespace
