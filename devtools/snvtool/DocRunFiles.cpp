/*
 * Matches a script line by its first word and its word count, makes the fitting Document call and
 * returns true once the command was recognised, even if it then failed. A known word with the
 * wrong number of words matches no branch and ends in false, like an unknown one, so the caller
 * can try elsewhere. The metadata commands reach into the document through DocumentTestAccess, and
 * describeFileState reads the state back for printing.
 */
#include "devtools/snvtool/DocRunFiles.h"

#include "services/Globals.h"
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/DocGradeReport.h"
#include "devtools/snvtool/DocText.h"
#include "document/Document.h"
#include "primitives/String.h"
#include "tests/support/document/DocumentTestAccess.h"

namespace
{
void say(const juce::String& line)
{
  prim::console << line + "\n";
}
} // namespace

bool snvtool::runFileCommand(Globals& globals, Document& document, const juce::StringArray& words)
{
  // An index past the end of a StringArray gives an empty string, so an empty line matches nothing
  // and returns false.
  const juce::String command = words[0];
  if (command == "save" && (words.size() == 2 || (words.size() == 3 && words[2] == "keep-name")))
  {
    juce::String path = words[1];
    // A third word gets this far only when it is keep-name, so the word count alone gives the
    // flag.
    document.save(path, words.size() == 3);
    say("save \"" + path + "\"");
    return true;
  }
  if (command == "save-memory" && words.size() == 1)
  {
    juce::String path = document.getFileName();
    juce::MemoryBlock block;
    document.save(path, false, &block);
    say("save-memory " + juce::String(juce::int64(block.getSize())) + " bytes");
    return true;
  }
  if (command == "load" && (words.size() == 2 || (words.size() == 3 && words[2] == "into")))
  {
    snvtool::loadDocumentTypefaces(globals);
    Document* result = document.load(words[1], words.size() == 3);
    // The list position is printed counting from 1. A result that is not in globals.documents has
    // index -1 and would print as document 0.
    const int index = globals.documents.indexOf(result);
    say(result != nullptr ? "load -> document " + juce::String(index + 1) : juce::String("load -> none"));
    return true;
  }
  if (command == "export" && words.size() == 2)
  {
    juce::String path = words[1];
    document.exportPdf(path);
    say("export \"" + path + "\"");
    return true;
  }
  if (command == "metadata" && words.size() == 2)
  {
    std::unique_ptr<juce::XmlElement> element = snvtool::readScreenedXml(snvtool::fileArgument(words[1].toStdString()));
    // When nothing could be read, the document keeps the metadata it had.
    if (element == nullptr)
      say("Error: no metadata in " + words[1]);
    else
      DocumentTestAccess::setMetadata(document, std::move(element));
    return true;
  }
  if (command == "recent" && words.size() == 1)
  {
    say("recent \"" + globals.recentFiles.getFile(0).getFullPathName() + "\"");
    return true;
  }
  if (command == "file-state" && words.size() == 1)
  {
    say("file-state" + describeFileState(document));
    return true;
  }
  if (command == "grade-report" && words.size() == 1)
  {
    // The next line dereferences the metadata, so a document without any gets an empty root
    // element first.
    if (document.getMetadata() == nullptr)
      DocumentTestAccess::setMetadata(document, std::make_unique<juce::XmlElement>("filemetadata"));
    document.getMetadata()->createNewChildElement("gradereport");
    return true;
  }
  return false;
}

juce::String snvtool::describeFileState(Document& document)
{
  juce::String line;
  // The text starts with a space because the caller puts it straight after the word file-state.
  line << " file \"" << document.getFileName() << "\" has-file " << (document.hasFile() ? 1 : 0)  //
       << " assignment time " << document.getAssignmentTime() << " left " << document.getTimeCounter() //
       << " counting " << document.getCountingState()                                                 //
       << " incremental " << (document.isIncrementalGrading() ? 1 : 0)                                //
       << " show-grade " << (document.isShowGrade() ? 1 : 0);
  return line;
}
