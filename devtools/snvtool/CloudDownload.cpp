// snvtool cloud metadata, download and pdf-insert: the assignment metadata
// of a signed-in account, the file download with the metadata written in,
// and the metadata object appended to a PDF.
#include "cloud/CourseServerClient.h"
#include "devtools/snvtool/CloudCommands.h"
#include "network/CloudRecords.h"
#include "network/PdfMetadata.h"
#include "document/PdfEmbeddedData.h"
#include "primitives/String.h"
#include "services/Globals.h"

#include <juce_events/juce_events.h>

namespace
{
using namespace snvcloud;

// A session signed in to the server of the options.
struct Session
{
  // Passes the client a reference to the globals member, so the declaration order at the end of
  // the struct matters.
  explicit Session(const Options& options) : client(globals, options.settings)
  {
    // The network manager is handed the address of a member, so a Session has to stay in place,
    // and alive, while requests are made through it.
    globals.network->installServer(&client);
  }
  // Takes the pointer out before the members are destroyed. The client goes before the globals,
  // and without this the network manager would be left pointing at a dead server while Globals
  // shuts down.
  ~Session() { globals.network->installServer(nullptr); }

  bool signIn(const juce::String& email)
  {
    // The password is read at this point, so the command waits here for standard input; a caller
    // that skips signIn needs no password at all.
    const int status = globals.network->login(email, textArgument(readPassword()), false, false);
    if (status != 200)
    {
      say("Error: sign-in failed: status " + juce::String(status));
      return false;
    }
    // The courses of a sign-in are in use once the Cloud menu has been
    // built, as when the user opens it.
    juce::ApplicationCommandManager commands;
    // The menu is thrown away unshown; the call is made for what it does to the network manager.
    juce::PopupMenu menu;
    globals.network->addCloudMenuItems(&commands, menu);
    return true;
  }

  // Must stay above client: members are built in this order and destroyed in reverse, and client
  // uses globals from its construction on.
  Globals globals;
  CourseServerClient client;
};

// The menu as a tree: submenus by their title, items by command number and
// title, separators as "----", each level two spaces further in.
void printMenuTree(const juce::PopupMenu& menu, const juce::String& indent)
{
  // Walks one level and calls itself for submenus. A submenu Course holding item 12 Essay prints
  // "Course" and then, two spaces in, "12 Essay".
  for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
  {
    const juce::PopupMenu::Item& item = it.getItem();
    if (item.isSeparator)
      say(indent + "----");
    else if (item.subMenu != nullptr)
    {
      say(indent + item.text);
      printMenuTree(*item.subMenu, indent + "  ");
    }
    else
      say(indent + juce::String(item.itemID) + " " + item.text);
  }
}

// Gives the element without an XML header and with plain "\n" line ends, where JUCE would
// otherwise write "\r\n", so the printed text is the same on each platform.
juce::String indented(const juce::XmlElement& element)
{
  juce::XmlElement::TextFormat format;
  format.addDefaultHeader = false;
  format.lineWrapLength = 60;
  format.newLineChars = "\n";
  return element.toString(format);
}
} // namespace

// The words are the email and the file's UUID. They are counted before JUCE starts and before the
// password is read, so a wrong call ends without waiting for input.
int snvcloud::metadata(const Options& options)
{
  if (!options.haveServer || options.words.size() != 2)
    return usage();
  // Declared before the session so that it is destroyed after it: Globals and the client need JUCE
  // running until they are gone. The other signed-in commands keep the same order.
  const juce::ScopedJuceInitialiser_GUI gui;
  Session session(options);
  if (!session.signIn(textArgument(options.words[0])))
    return 1;
  const juce::String fileUuid = textArgument(options.words[1]);
  const std::unique_ptr<juce::XmlElement> element = session.globals.network->makeFileMetadata(fileUuid);
  if (element == nullptr)
  {
    say("no assignment for " + fileUuid);
    return 1;
  }
  say("---- metadata");
  say(indented(*element));
  return 0;
}

// Takes the email alone. The menu built inside signIn is gone by now, so a second one is built
// here for printing.
int snvcloud::menu(const Options& options)
{
  if (!options.haveServer || options.words.size() != 1)
    return usage();
  const juce::ScopedJuceInitialiser_GUI gui;
  Session session(options);
  if (!session.signIn(textArgument(options.words[0])))
    return 1;
  // Built afresh, as the menu bar builds it each time it opens.
  juce::PopupMenu menu;
  session.globals.network->buildCloudMenu(nullptr, menu);
  printMenuTree(menu, {});
  // Asked for after the build, so the count can be compared with the command numbers just printed.
  say("commands " + juce::String(session.globals.network->countAssignmentEntries()));
  return 0;
}

// Options and plain words may come in any order. The email is required even with --signed-out,
// although no sign-in is made and no password is read then.
int snvcloud::download(const Options& options)
{
  juce::String email, fileUuid;
  juce::File docs, out;
  bool print = false, signedOut = false;
  // A relative path is resolved against this directory; getChildFile takes an absolute path as it
  // is.
  const juce::File here = juce::File::getCurrentWorkingDirectory();
  // Plain words fill the first empty slot. With "--docs work EMAIL UUID" the index steps over
  // "work" together with its option, EMAIL becomes the email and UUID the file; one more plain
  // word would end in the usage text.
  for (size_t i = 0; i < options.words.size(); ++i)
  {
    const std::string& word = options.words[i];
    if ((word == "--docs" || word == "--out") && i + 1 < options.words.size())
      (word == "--docs" ? docs : out) = here.getChildFile(textArgument(options.words[++i]));
    else if (word == "--print")
      print = true;
    else if (word == "--signed-out")
      signedOut = true;
    else if (email.isEmpty())
      email = textArgument(word);
    else if (fileUuid.isEmpty())
      fileUuid = textArgument(word);
    else
      return usage();
  }
  if (!options.haveServer || email.isEmpty() || fileUuid.isEmpty() || docs == juce::File())
    return usage();
  const juce::ScopedJuceInitialiser_GUI gui;
  Session session(options);
  // Signed out, the download is asked for without an account.
  if (!signedOut && !session.signIn(email))
    return 1;
  // Has to be set before fileDownload runs, so that the request sees the --docs directory and not
  // the one Globals was built with.
  session.globals.documentsDirectory = docs;
  NetworkManager& network = *session.globals.network;
  const std::unique_ptr<FileDownloadInformation> result = network.fileDownload(fileUuid);
  NetworkManager::printFileDownloadInformation(*result);
  // The outcome of the request is told by these lines and not by the exit code: a download that
  // fails still returns 0, and a script has to read the status.
  say("status " + juce::String(result->statusType) + " " + juce::String(result->code));
  say("inserted " + juce::String(result->metadataInserted ? 1 : 0));
  // The result may carry no data; it then counts as 0 bytes and nothing is written below.
  const size_t size = result->data != nullptr ? result->data->data.getSize() : 0;
  say("bytes " + juce::String(juce::int64(size)));
  // Without --out the file is still the default juce::File and the write is passed over. For data
  // of zero bytes JUCE's replaceWithData deletes the target instead of leaving an empty file.
  if (result->data != nullptr && out != juce::File() && !out.replaceWithData(result->data->data.getData(), size))
  {
    say("Error: cannot write " + out.getFullPathName());
    return 1;
  }
  if (print)
    network.printNetworkInformation();
  return 0;
}

// The arguments are the PDF, the output and the XML. The work is done in memory and the output
// written last, so a failure before that leaves existing files alone, and input and output may be
// the same file.
int snvcloud::pdfInsert(const snvtool::Args& args)
{
  if (args.size() != 3)
    return usage();
  const juce::File here = juce::File::getCurrentWorkingDirectory();
  const juce::File in = here.getChildFile(textArgument(args[0]));
  const juce::File out = here.getChildFile(textArgument(args[1]));
  const juce::File xml = here.getChildFile(textArgument(args[2]));
  juce::MemoryBlock bytes;
  if (!in.loadFileAsData(bytes))
  {
    say("Error: cannot read " + in.getFullPathName());
    return 1;
  }
  const std::unique_ptr<juce::XmlElement> element = juce::parseXML(xml);
  if (element == nullptr)
  {
    say("Error: not XML: " + xml.getFullPathName());
    return 1;
  }
  juce::XmlElement::TextFormat format;
  format.customEncoding = "UTF-8";
  format.lineWrapLength = 60;
  // A null line end makes JUCE write the whole XML on one line, unlike indented() above.
  format.newLineChars = nullptr;
  pdfmetadata::Insertion details;
  // Changes bytes in place and fills details, which the closing message reports.
  if (!pdfmetadata::insert(element->toString(format), bytes, pdf_embedded::codesignOpening,
                           pdf_embedded::codesignClosing, &details))
  {
    say("Error: not the expected PDF layout: " + textArgument(args[0]));
    return 1;
  }
  if (!out.replaceWithData(bytes.getData(), bytes.getSize()))
  {
    say("Error: cannot write " + out.getFullPathName());
    return 1;
  }
  say("object " + juce::String(details.objectNumber) + " inserted, xref " + juce::String(details.entries) +
      " entries, startxref " + juce::String(juce::int64(details.startxref)));
  return 0;
}
