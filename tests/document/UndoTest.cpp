/*
 * Drives a Document's undo history with an edit that changes nothing, then checks what follows
 * from it: the position, the saved mark, the unsaved state and title, the log lines, the page
 * refresh and the student lock. An edit is performed after beginNewTransaction, which decides how
 * much a single undo takes back. The last test leaves documents aside and checks how a log entry
 * is split into aligned lines.
 */
#include "tests/document/DocumentFixture.h"

#include "document/Content.h"

#include <string>

// A test edit; undo action classes live in the global namespace, which
// names their transactions.
class UndoTestEdit : public juce::UndoableAction
{
public:
  explicit UndoTestEdit(int units = 10, bool succeeds = true) : units(units), succeeds(succeeds) {}
  bool perform() override { return succeeds; }
  bool undo() override { return true; }
  int getSizeInUnits() override { return units; }

private:
  int units;
  bool succeeds;
};

namespace
{
struct UndoCase
{
  const char* script; // e: edit, s: saved, u: undo, r: redo, c: changed
  int position, saved;
  bool changed, unsaved;
};

// In every row, unsaved is true when changed is set or the position differs from the saved mark.
const UndoCase undoCases[] = {
    {"e", 1, 0, false, true},
    {"es", 1, 1, false, false},
    {"esu", 0, 1, false, true},
    {"esur", 1, 1, false, false},
    // An undo with nothing to undo leaves the count: the redone edit stays unsaved.
    {"euur", 1, 0, false, true},
    {"rr", 0, 0, false, false},
    // Undoing below the saved mark and editing again loses the saved state.
    {"esueu", 0, 1, true, true},
    {"c", 0, 0, true, true},
    {"cs", 0, 0, false, false},
};
} // namespace

TEST_F(DocumentTest, EditCountSavedMarkAndTitle)
{
  for (const UndoCase& c : undoCases)
  {
    Document& document = makeDocument();
    for (const char* p = c.script; *p != 0; ++p)
      switch (*p)
      {
      case 'e':
        // Each e opens its own transaction, so one u takes back exactly one e.
        document.beginNewTransaction();
        document.perform(new UndoTestEdit);
        break;
      case 's':
        document.setUnchanged();
        break;
      case 'u':
        document.undo();
        break;
      case 'r':
        document.redo();
        break;
      case 'c':
        document.setChanged();
        break;
      }
    SCOPED_TRACE(c.script);
    EXPECT_EQ(document.getUndoPosition(), c.position);
    EXPECT_EQ(document.getSavedUndoPosition(), c.saved);
    EXPECT_EQ(document.isChanged(), c.changed);
    EXPECT_EQ(document.hasUnsavedChanges(), c.unsaved);
    EXPECT_EQ(host(document).getName(), document.getFileName() + (c.unsaved ? " *" : ""));
    document.clear(true);
  }
}

TEST_F(DocumentTest, TransactionsAreNamedAndLoggedAfterTheActionClass)
{
  Document& document = makeDocument();
  document.beginNewTransaction();
  document.perform(new UndoTestEdit);
  document.perform(new UndoTestEdit);
  // One transaction: one undo takes both back.
  document.undo();
  EXPECT_FALSE(document.canUndo());
  EXPECT_TRUE(document.canRedo());
  document.redo();
  document.undo();
  // Nothing is left to undo here, but the call is still logged, with an empty name after
  // "undoing".
  document.undo();

  const juce::StringArray lines = globals.log.getLines();
  // The names are in the form typeid gives with GCC and Clang, where the length comes first:
  // UndoTestEdit has 12 characters. Inside a namespace the class would have a longer name and
  // these lines would not match.
  const char* expected[] = {"[perform]: performing 12UndoTestEdit", "[perform]: performing 12UndoTestEdit",
                            "[undo]: undoing 12UndoTestEdit",       "[redo]: redoing 12UndoTestEdit",
                            "[undo]: undoing 12UndoTestEdit",       "[undo]: undoing "};
  ASSERT_EQ(lines.size(), 6);
  for (int i = 0; i < lines.size(); ++i)
  {
    // The time text, then the entry.
    EXPECT_TRUE(lines[i].endsWith(expected[i])) << lines[i];
    EXPECT_TRUE(juce::CharacterFunctions::isDigit(lines[i][0])) << lines[i];
  }
}

TEST_F(DocumentTest, FailedActionCountsAsAnEdit)
{
  Document& document = makeDocument();
  document.beginNewTransaction();
  document.perform(new UndoTestEdit(10, false));
  EXPECT_FALSE(document.canUndo());
  // The position counts the attempt although no step was stored, so it can be higher than the
  // number of steps that can be undone.
  EXPECT_EQ(document.getUndoPosition(), 1);
  EXPECT_TRUE(document.hasUnsavedChanges());
}

TEST_F(DocumentTest, UndoAndRedoRefreshThePageWhateverTheStepRefreshed)
{
  Document& document = makeDocument();
  document.beginNewTransaction();
  document.perform(new UndoTestEdit);
  // A refresh sizes the page view's content to the pages.
  Content& content = *host(document).getContent();
  document.refresh(true);
  const juce::Rectangle<int> pages = content.getLocalBounds();
  // The lambda below shrinks the content to 1 by 1, so a page width of 1 could hide a missing
  // refresh.
  ASSERT_GT(pages.getWidth(), 1);

  const auto after = [&](void (Document::*step)()) {
    // The edit itself asks for no refresh, so if the content has its page size back right after
    // the step, undo or redo brought that about.
    content.setSize(1, 1);
    DocumentTestAccess::clearRefresh(document);
    (document.*step)();
    return content.getLocalBounds();
  };
  EXPECT_EQ(after(&Document::undo), pages);
  EXPECT_EQ(after(&Document::redo), pages);
  // With nothing to redo nothing changed, and nothing is refreshed.
  EXPECT_EQ(after(&Document::redo), juce::Rectangle<int>(1, 1));
}

TEST_F(DocumentTest, StudentPracticeNeverHasUnsavedChanges)
{
  Document& document = makeDocument();
  DocumentTestAccess::setAssignmentType(document, 1);
  DocumentTestAccess::setStudentRole(document, true);
  document.beginNewTransaction();
  document.perform(new UndoTestEdit);
  // In an ordinary document the edit and this call would each be enough for unsaved changes, as
  // the rows "e" and "c" above show.
  document.setChanged();
  EXPECT_FALSE(document.hasUnsavedChanges());
  EXPECT_EQ(host(document).getName(), document.getFileName());
  EXPECT_EQ(document.confirmClose(), 1);
}

TEST_F(DocumentTest, AGradedOrTimedOutStudentDocumentNeitherUndoesNorRedoes)
{
  // A graded assignment (its report in the metadata) and a timed one whose
  // time ran out; the teacher's role gives the history back.
  for (const bool graded : {true, false})
  {
    Document& document = makeDocument();
    document.beginNewTransaction();
    document.perform(new UndoTestEdit);
    document.beginNewTransaction();
    document.perform(new UndoTestEdit);
    // Two edits and one undo leave a step in both directions, so without the lock canUndo and
    // canRedo would both be true.
    document.undo();
    DocumentTestAccess::setStudentRole(document, true);
    if (graded)
      DocumentTestAccess::setMetadata(document, juce::parseXML("<filemetadata type=\"local-assignment\">"
                                                               "<gradereport/></filemetadata>"));
    else
      DocumentTestAccess::setCountingState(document, 2);
    ASSERT_TRUE(document.isReadOnlyForStudent());
    SCOPED_TRACE(graded ? "graded" : "timed out");
    EXPECT_FALSE(document.canUndo());
    EXPECT_FALSE(document.canRedo());
    document.undo();
    document.redo();
    EXPECT_EQ(document.getUndoPosition(), 1);

    // The lock only hides the history. With the role switched back the same steps are available,
    // and one undo goes from 1 to 0.
    DocumentTestAccess::setStudentRole(document, false);
    EXPECT_TRUE(document.canUndo());
    EXPECT_TRUE(document.canRedo());
    document.undo();
    EXPECT_EQ(document.getUndoPosition(), 0);
    document.clear(true);
  }
}

TEST_F(DocumentTest, OldestTransactionsGoBeyondThirtyAndTheUnitLimit)
{
  Document& document = makeDocument();
  for (int i = 0; i < 32; ++i)
  {
    document.beginNewTransaction();
    // 32 edits of 2000 units make 64000. juce::UndoManager drops the oldest transactions only
    // while the total is over its unit limit and more than a minimum number are stored, so 30
    // remain here although they still add up to 60000.
    document.perform(new UndoTestEdit(2000));
  }
  int undone = 0;
  while (document.canUndo())
  {
    document.undo();
    ++undone;
  }
  EXPECT_EQ(undone, 30);
}

TEST(LogEntry, LinesAlignUnderTheTimeText)
{
  const juce::StringArray two = Globals::Log::formatEntry("3 Mar 2018 9:05:07", "undo", "a\nb");
  ASSERT_EQ(two.size(), 2);
  EXPECT_EQ(two[0], "3 Mar 2018 9:05:07 [undo]: a");
  // The time text is 18 characters long, and later lines have as many spaces in its place so that
  // the brackets line up.
  EXPECT_EQ(two[1], juce::String::repeatedString(" ", 18) + " [undo]: b");
  EXPECT_TRUE(Globals::Log::formatEntry("t", "c", "").isEmpty());
  // "\r\n" is one break, and "\r" and "\n" alone are one each. The break at the end yields a
  // fourth line with no text, whereas a wholly empty text above yields no lines at all.
  const juce::StringArray breaks = Globals::Log::formatEntry("t", "c", "x\r\ny\rz\n");
  EXPECT_EQ(breaks, juce::StringArray({"t [c]: x", "  [c]: y", "  [c]: z", "  [c]: "}));
}
