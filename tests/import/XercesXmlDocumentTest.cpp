/*
 * Feeds small MusicXML scores to menc::XercesXmlDocument, as text or from temporary files, and
 * compares the result, the messages and the root element with what is expected. The scores come
 * mostly from score(), whose fixed line layout makes the line numbers in messages predictable;
 * tests vary it by replacing pieces of its text. LoopbackServer runs on its own thread, so that
 * the last test can count connections while the parser works. The XML parser library must be
 * running before a document is parsed.
 */
#include "import/ScoreLibrary.h"
#include "import/XercesXmlDocument.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace
{
const char* const partwiseDoctype = "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.0 Partwise//EN\" "
                                    "\"http://www.musicxml.org/dtds/partwise.dtd\">";

// A one-note score under the given DOCTYPE line.
juce::String score(const juce::String& doctype, const juce::String& title = "Minimal")
{
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype +
         "\n<score-partwise version=\"3.0\">\n"
         "<work><work-title>" +
         title +
         "</work-title></work>\n"
         "<part-list><score-part id=\"P1\"><part-name>S</part-name></score-part></part-list>\n"
         "<part id=\"P1\"><measure number=\"1\">\n"
         "<note><pitch><step>G</step><octave>4</octave></pitch><duration>4</duration><type>whole</type></note>\n"
         "</measure></part>\n"
         "</score-partwise>\n";
}

juce::String fixture(const char* name)
{
  return juce::String(SNV_TEST_DATA_DIR "/fixtures/") + name;
}

std::vector<juce::String> messagesOf(const menc::XercesXmlDocument& doc)
{
  // Collecting the list lets a test compare number, order and wording at once, so an extra message
  // fails it as surely as a wrong one.
  std::vector<juce::String> list;
  for (int i = 0; i < doc.getNumMessages(); i++)
    list.push_back(doc.getMessage(i).juceString());
  return list;
}

// Some programs write no DOCTYPE: a part-wise document is validated against
// the built-in grammar all the same, and its messages keep the file's lines.
TEST(XercesXmlDocument, DocumentsWithoutADeclarationAreReadAsPartWise)
{
  const juce::String valid = score("");
  const juce::String invalid = score("").replace("<type>whole</type>", "<type>whole</type><bogus/>");
  juce::TemporaryFile file(".xml");
  for (const bool isFile : {false, true})
  {
    SCOPED_TRACE(isFile ? "file" : "text");
    // EXPECT is used here because the fatal ASSERT form cannot stand in a function that returns a
    // value. The file gets no byte order mark and bare line feeds, so both passes give the parser
    // the same lines.
    auto parse = [&](menc::XercesXmlDocument& doc, const juce::String& text) {
      if (!isFile)
        return doc.parse(text, false);
      EXPECT_TRUE(file.getFile().replaceWithText(text, false, false, "\n"));
      return doc.parse(file.getFile().getFullPathName(), true);
    };
    menc::XercesXmlDocument doc;
    EXPECT_TRUE(parse(doc, valid)) << (doc.getNumMessages() > 0 ? doc.getMessage(0).juceString() : "");
    EXPECT_NE(doc.getRootElement(), nullptr);
    EXPECT_FALSE(parse(doc, invalid));
    EXPECT_EQ(messagesOf(doc), std::vector<juce::String>{"Error: XML validation (line 7): no declaration found for "
                                                         "element 'bogus'"});
  }
}

// The same for a file written in UTF-16 of either byte order; its lines
// are still the file's own.
TEST(XercesXmlDocument, UndeclaredDocumentsInUtf16AreReadAsPartWise)
{
  // The encoding named in the XML declaration has to agree with the bytes written below. Only that
  // name changes; the lines stay as score() laid them out.
  const juce::String text = score("").replace("encoding=\"UTF-8\"", "encoding=\"UTF-16\"");
  const juce::String invalid = text.replace("<type>whole</type>", "<type>whole</type><bogus/>");
  for (const bool little : {true, false})
  {
    SCOPED_TRACE(little ? "little-endian" : "big-endian");
    auto write = [little](const juce::File& file, const juce::String& t) {
      juce::MemoryOutputStream bytes;
      // Writes a character as one 16-bit unit in the chosen byte order. The cast keeps 16 bits,
      // which suits the ASCII text used here.
      auto put = [&](juce::juce_wchar c) {
        little ? bytes.writeShort(short(c)) : bytes.writeShortBigEndian(short(c));
      };
      // The byte order mark comes first: 0xfeff is stored as FF FE in little-endian and as FE FF
      // in big-endian order, which tells a reader how to take the rest.
      put(0xfeff);
      for (const juce::juce_wchar c : t)
        put(c);
      return file.replaceWithData(bytes.getData(), bytes.getDataSize());
    };
    juce::TemporaryFile file(".xml");
    menc::XercesXmlDocument doc;
    ASSERT_TRUE(write(file.getFile(), text));
    EXPECT_TRUE(doc.parse(file.getFile().getFullPathName(), true))
        << (doc.getNumMessages() > 0 ? doc.getMessage(0).juceString() : "");
    EXPECT_NE(doc.getRootElement(), nullptr);
    ASSERT_TRUE(write(file.getFile(), invalid));
    EXPECT_FALSE(doc.parse(file.getFile().getFullPathName(), true));
    EXPECT_EQ(messagesOf(doc), std::vector<juce::String>{"Error: XML validation (line 7): no declaration found for "
                                                         "element 'bogus'"});
  }
}

TEST(XercesXmlDocument, ValidDocumentsParseFromFileAndFromText)
{
  menc::XercesXmlDocument doc;
  EXPECT_TRUE(doc.parse(fixture("minimal.xml"), true));
  EXPECT_EQ(doc.getNumMessages(), 0);
  ASSERT_NE(doc.getRootElement(), nullptr);

  EXPECT_TRUE(doc.parse(score(partwiseDoctype), false));
  EXPECT_EQ(doc.getNumMessages(), 0);
  EXPECT_NE(doc.getRootElement(), nullptr);

  // The part-wise public identifier with a local file name is the same grammar.
  EXPECT_TRUE(doc.parse(score("<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.0 Partwise//EN\" "
                              "\"partwise.dtd\">"),
                        false));
}

// The tree takes about twenty times a file's size: a file beyond a compressed
// score's bound is refused before it is read (the file here is sparse).
TEST(XercesXmlDocument, AFileLargerThanACompressedScoreMayBeIsNotRead)
{
  juce::TemporaryFile xmlFile(".xml");
  ASSERT_TRUE(xmlFile.getFile().replaceWithText(score(partwiseDoctype)));
  // Growing the file to one byte past the bound keeps the valid score at its start and fills the
  // rest with zero bytes. Reading those would give some other error, so the exact message below
  // shows that the size decided.
  std::filesystem::resize_file(xmlFile.getFile().getFullPathName().toStdString(),
                               std::uintmax_t(menc::MaxZipEntryBytes + 1));
  menc::XercesXmlDocument doc;
  EXPECT_FALSE(doc.parse(xmlFile.getFile().getFullPathName(), true));
  EXPECT_EQ(messagesOf(doc), std::vector<juce::String>{"Error: The file is larger than 64 MiB and is not read."});
  EXPECT_EQ(doc.getRootElement(), nullptr);
}

// Exporting programs declare the MusicXML version they write and name the
// DTD's address in many forms; each means the built-in part-wise grammar.
// Another grammar that reuses the file name is still refused.
TEST(XercesXmlDocument, EveryPartwiseDeclarationMeansTheBuiltInGrammar)
{
  // The first four carry a part-wise public identifier, with versions from 1.0 to 4.0, and are
  // accepted even with a Windows path or another file name as the address. The last two have no
  // public identifier, so the file name decides, and PARTWISE.DTD shows that its case does not
  // matter.
  const char* const accepted[] = {
      "PUBLIC \"-//Recordare//DTD MusicXML 3.1 Partwise//EN\" \"http://www.musicxml.org/dtds/partwise.dtd\"",
      "PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" \"http://www.musicxml.org/dtds/4.0/partwise.dtd\"",
      "PUBLIC \"-//Recordare//DTD MusicXML 2.0 Partwise//EN\" \"https://example.org/schema/musicxml.dtd\"",
      "PUBLIC \"-//Recordare//DTD MusicXML 1.0 Partwise//EN\" \"C:\\Program Files\\Notation\\partwise.dtd\"",
      "SYSTEM \"partwise.dtd\"",
      "SYSTEM \"https://www.musicxml.org/dtds/PARTWISE.DTD\"",
  };
  for (const char* ids : accepted)
  {
    SCOPED_TRACE(ids);
    menc::XercesXmlDocument doc;
    EXPECT_TRUE(doc.parse(score(juce::String("<!DOCTYPE score-partwise ") + ids + ">"), false))
        << (doc.getNumMessages() > 0 ? doc.getMessage(0).utf8() : "");
    EXPECT_EQ(doc.getNumMessages(), 0);
    EXPECT_NE(doc.getRootElement(), nullptr);
  }

  menc::XercesXmlDocument doc;
  // The file name alone would be accepted, as the SYSTEM entry above shows, but a public
  // identifier of another owner outweighs it.
  EXPECT_FALSE(doc.parse(score("<!DOCTYPE score-partwise PUBLIC \"-//Other//DTD Partwise//EN\" \"partwise.dtd\">"), false));
  EXPECT_EQ(messagesOf(doc),
            std::vector<juce::String>{"Error: XML validation (line 2): the document names the external resource "
                                      "\"partwise.dtd\", which is not read; only the built-in MusicXML 3.0 part-wise "
                                      "DTD is used"});
}

// A document of a newer MusicXML version may carry attributes the 3.0
// grammar lacks, and new elements in its layout and marks: these are passed
// over with one warning. The 3.0 grammar still holds for the rest, and for
// documents that declare 3.0.
TEST(XercesXmlDocument, NewerVersionsPassOverWhatTheReaderDoesNotRead)
{
  // This must match the note in score() character for character. The replacement below searches
  // for it, and if the two differed it would find nothing and leave the note unchanged.
  const juce::String note = "<note><pitch><step>G</step><octave>4</octave></pitch><duration>4</duration>"
                            "<type>whole</type></note>";
  const auto doc = [&](const char* version, const juce::String& defaults, const juce::String& newNote) {
    return score(partwiseDoctype)
        .replace("version=\"3.0\"", juce::String("version=\"") + version + "\"")
        .replace("<part-list>", defaults + "<part-list>")
        .replace(note, newNote);
  };
  const juce::String noDefaults;
  const juce::String glyph = "<defaults><appearance><line-width type=\"stem\">0.8</line-width>"
                             "<glyph type=\"quarter-rest\">restQuarterZ</glyph></appearance></defaults>\n";
  // Unknown elements nested n deep in the layout.
  const auto nest = [](int n) {
    // With n = 20 the innermost element is at depth 22, counting the root and the defaults
    // element, well under the 64 named in the error. With n = 100000 the tags come to about 700
    // kB, three bytes for an opening one and four for a closing one.
    std::string text = "<defaults>";
    for (int i = 0; i < n; i++)
      text += "<x>";
    for (int i = 0; i < n; i++)
      text += "</x>";
    return juce::String(text + "</defaults>\n");
  };
  struct Case
  {
    const char* what;
    juce::String text;
    const char* message; // the one message: a warning when the parse succeeds
  };
  const Case cases[] = {
      {"an identifier on a note", doc("4.0", noDefaults, juce::String(note).replace("<note>", "<note id=\"n1\">")),
       "Warning: XML validation (line 7): attribute 'id' is not declared for element 'note'; what is newer than "
       "MusicXML 3.0 is passed over."},
      {"a glyph among the layout", doc("3.1", glyph, note),
       "Warning: XML validation (line 5): no declaration found for element 'glyph'; what is newer than MusicXML 3.0 "
       "is passed over."},
      {"a new articulation",
       doc("4.0", noDefaults,
           juce::String(note).replace("</type>", "</type><notations><articulations><soft-accent/></articulations>"
                                                 "</notations>")),
       "Warning: XML validation (line 7): no declaration found for element 'soft-accent'; what is newer than "
       "MusicXML 3.0 is passed over."},
      // The sizes of the layout name grace cue notes since 4.0; the reader
      // takes a tie that lets ring as no tie.
      {"a new value in the layout",
       doc("4.0", "<defaults><appearance><note-size type=\"grace-cue\">49</note-size></appearance></defaults>\n", note),
       "Warning: XML validation (line 5): value 'grace-cue' for attribute 'type' does not match its type's defined "
       "enumeration or notation list; what is newer than MusicXML 3.0 is passed over."},
      {"a new value in a note",
       doc("3.1", noDefaults,
           juce::String(note).replace("</type>", "</type><notations><tied type=\"let-ring\"/></notations>")),
       "Warning: XML validation (line 7): value 'let-ring' for attribute 'type' does not match its type's defined "
       "enumeration or notation list; what is newer than MusicXML 3.0 is passed over."},
      {"3.0 with a value of a newer version",
       doc("3.0", noDefaults,
           juce::String(note).replace("</type>", "</type><notations><tied type=\"let-ring\"/></notations>")),
       "Error: XML validation (line 7): value 'let-ring' for attribute 'type' does not match"},
      {"a player of a part",
       doc("4.0", noDefaults, note)
           .replace("<part-name>S</part-name>", "<part-name>S</part-name><player id=\"PL1\"><player-name>Ann</player-name>"
                                                 "</player>"),
       "Warning: XML validation (line 5): no declaration found for element 'player'; what is newer than MusicXML 3.0 "
       "is passed over."},
      {"new elements nested a little", doc("4.0", nest(20), note),
       "Warning: XML validation (line 5): no declaration found for element 'x'; what is newer than MusicXML 3.0 "
       "is passed over."},
      // The parser's work per element grows with its depth: a hostile nest
      // is refused at the bound instead of keeping it busy for hours.
      {"new elements nested a hundred thousand deep", doc("4.0", nest(100000), note),
       "Error: XML validation (line 5): elements nested more than 64 deep are not read"},
      {"3.0 with an identifier", doc("3.0", noDefaults, juce::String(note).replace("<note>", "<note id=\"n1\">")),
       "Error: XML validation (line 7): attribute 'id' is not declared for element 'note'"},
      // How a note or passage is followed in playback: the reader reads
      // none of it.
      {"a new element in a note",
       doc("4.0", noDefaults,
           juce::String(note).replace("</type>", "</type><staff>1</staff><listen><assess type=\"no\"/></listen>")),
       "Warning: XML validation (line 7): no declaration found for element 'listen'; what is newer than MusicXML 3.0 "
       "is passed over."},
      {"a new element in a direction",
       doc("4.0", noDefaults,
           "<direction><direction-type><words>Allegro</words></direction-type><sound tempo=\"120\"/>"
           "<listening><sync type=\"none\"/></listening></direction>" + note),
       "Warning: XML validation (line 7): no declaration found for element 'listening'; what is newer than "
       "MusicXML 3.0 is passed over."},
      {"a new element in a measure",
       doc("4.0", noDefaults, "<listening><sync type=\"none\"/></listening>" + note),
       "Warning: XML validation (line 7): no declaration found for element 'listening'; what is newer than "
       "MusicXML 3.0 is passed over."},
      {"an unknown element in a pitch",
       doc("4.0", noDefaults, juce::String(note).replace("</octave>", "</octave><cents>10</cents>")),
       "Error: XML validation (line 7): no declaration found for element 'cents'"},
      {"a new element after a lyric",
       doc("4.0", noDefaults, juce::String(note).replace("</type>", "</type><lyric><text>la</text></lyric><listen/>")),
       "Warning: XML validation (line 7): no declaration found for element 'listen'; what is newer than MusicXML 3.0 "
       "is passed over."},
      // The note's own content is still checked in full.
      {"a new element beside a misplaced one",
       doc("4.0", noDefaults, juce::String(note).replace("</type>", "</type><voice>1</voice><listen/>")),
       "Error: XML validation (line 7): element 'voice' is not allowed for content model"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    menc::XercesXmlDocument document;
    const bool warning = juce::String(c.message).startsWith("Warning:");
    EXPECT_EQ(document.parse(c.text, false), warning);
    const std::vector<juce::String> messages = messagesOf(document);
    ASSERT_FALSE(messages.empty());
    // A warning must be the sole message and match in full: the twenty unknown elements of the
    // small nest still give one. For an error the start of the last message is compared, which
    // leaves room for an earlier warning, as a new element beside a misplaced one may draw.
    if (warning)
      EXPECT_EQ(messages, std::vector<juce::String>{c.message});
    else
      EXPECT_TRUE(messages.back().startsWith(c.message)) << messages.back();
    EXPECT_EQ(document.getRootElement() != nullptr, warning);
  }
}

// Namespace declarations and schema hints name vocabularies and carry no
// music: a score that writes them, whatever its version, is read without a
// word. An element of another vocabulary is still refused.
TEST(XercesXmlDocument, NamespaceDeclarationsArePassedOver)
{
  const auto withRoot = [](const char* version, const juce::String& attributes) {
    return score(partwiseDoctype)
        .replace("<score-partwise version=\"3.0\">",
                 "<score-partwise " + attributes + " version=\"" + juce::String(version) + "\">");
  };
  const juce::String xsi = "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                           "xsi:noNamespaceSchemaLocation=\"musicxml.xsd\"";
  struct Case
  {
    const char* what;
    juce::String text;
    const char* error; // the start of the one error, or nothing when read
  };
  const Case cases[] = {
      {"a default namespace", withRoot("3.0", "xmlns=\"http://www.musicxml.org/ns/musicxml\""), nullptr},
      {"a prefix declared", withRoot("3.0", "xmlns:xlink=\"http://www.w3.org/1999/xlink\""), nullptr},
      {"a schema hint", withRoot("3.0", xsi), nullptr},
      {"a schema hint in a newer version", withRoot("4.0", xsi), nullptr},
      {"an element of another vocabulary",
       withRoot("3.0", "xmlns:x=\"urn:x\"").replace("<work>", "<x:info>i</x:info><work>"),
       "Error: XML validation (line 4): no declaration found for element 'x:info'"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    menc::XercesXmlDocument doc;
    EXPECT_EQ(doc.parse(c.text, false), c.error == nullptr);
    if (c.error == nullptr)
    {
      // gtest evaluates the streamed text only when the check fails, so getMessage(0) is not
      // called on an empty list.
      EXPECT_EQ(doc.getNumMessages(), 0) << doc.getMessage(0).utf8();
      EXPECT_NE(doc.getRootElement(), nullptr);
    }
    else
    {
      ASSERT_EQ(doc.getNumMessages(), 1);
      EXPECT_TRUE(doc.getMessage(0).StartsWith(c.error)) << doc.getMessage(0).utf8();
    }
  }
}

TEST(XercesXmlDocument, EachRefusalKeepsOneErrorAndNoTree)
{
  struct Case
  {
    const char* what;
    juce::String text;
    const char* expectedStart;
  };
  const Case cases[] = {
      {"not XML", "this is not xml", "Error: XML validation (line 1): "},
      {"time-wise without DOCTYPE", "<?xml version=\"1.0\"?>\n<score-timewise version=\"3.0\"/>",
       "Error: XML validation (line 2): time-wise MusicXML documents are not read; only part-wise documents are imported"},
      {"grammar violation at line 12", fixture("invalid-line12.xml"), "Error: XML validation (line 12): "},
      {"internal subset", score(juce::String(partwiseDoctype).replace(">", " [ <!ENTITY t \"x\"> ]>"), "&t;"),
       "Error: XML validation (line 2): the document type declaration holds declarations of its own"},
      {"empty internal subset", score(juce::String(partwiseDoctype).replace(">", " [ ]>")),
       "Error: XML validation (line 2): the document type declaration holds declarations of its own"},
      {"foreign public DTD", score("<!DOCTYPE score-partwise PUBLIC \"-//Other//DTD X//EN\" \"other.dtd\">"),
       "Error: XML validation (line 2): the document names the external resource \"other.dtd\""},
      {"time-wise", "<?xml version=\"1.0\"?>\n<!DOCTYPE score-timewise PUBLIC \"-//Recordare//DTD MusicXML 3.1 Timewise//EN\" "
                    "\"http://www.musicxml.org/dtds/timewise.dtd\">\n<score-timewise version=\"3.1\"/>",
       "Error: XML validation (line 2): time-wise MusicXML documents are not read; only part-wise documents are imported"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    menc::XercesXmlDocument doc;
    // The documents in this table start with '<' or a letter, so a leading '/' marks a fixture's
    // path. This needs the test data directory to be an absolute path of that form.
    const bool isFile = c.text.startsWith("/");
    EXPECT_FALSE(doc.parse(c.text, isFile));
    ASSERT_EQ(doc.getNumMessages(), 1);
    EXPECT_TRUE(doc.getMessage(0).StartsWith(c.expectedStart)) << doc.getMessage(0).utf8();
    EXPECT_TRUE(doc.hasError());
    EXPECT_EQ(doc.getRootElement(), nullptr);
  }
}

// A failed parse leaves an error, and the next parse on the same object must drop it, or
// hasError() would be true for a good score. clear() then has to take away the tree of the last
// parse.
TEST(XercesXmlDocument, ANewParseStartsFromNothing)
{
  menc::XercesXmlDocument doc;
  EXPECT_FALSE(doc.parse("<oops", false));
  EXPECT_EQ(doc.getNumMessages(), 1);
  EXPECT_TRUE(doc.parse(score(partwiseDoctype), false));
  EXPECT_EQ(doc.getNumMessages(), 0);
  EXPECT_FALSE(doc.hasError());
  doc.clear(false);
  EXPECT_EQ(doc.getRootElement(), nullptr);
}

// Text with and without a prefix goes through both methods: "plain" gains "Error: ", while "Error:
// prefixed" stays as it is. The second object shows that a warning alone does not make hasError()
// true.
TEST(XercesXmlDocument, MessagesCarryTheirPrefixOnce)
{
  menc::XercesXmlDocument doc;
  doc.addError("plain");
  doc.addError("Error: prefixed");
  doc.addWarning("careful");
  doc.addWarning("Warning: prefixed");
  EXPECT_EQ(messagesOf(doc), (std::vector<juce::String>{"Error: plain", "Error: prefixed", "Warning: careful",
                                                        "Warning: prefixed"}));
  EXPECT_TRUE(doc.hasError());
  // Four messages have the indices 0 to 3, so 4 is the first past the end; it and -1 both give an
  // empty text.
  EXPECT_EQ(doc.getMessage(4), "");
  EXPECT_EQ(doc.getMessage(-1), "");

  menc::XercesXmlDocument warned;
  warned.addWarning("only a warning");
  EXPECT_FALSE(warned.hasError());
}

// A loopback HTTP server that answers every request with a canary text and
// counts the requests; it stops by itself when the test ends.
class LoopbackServer
{
public:
  // Port 0 asks the system for a free port, and url() reads back the one given. The thread starts
  // last, when the members it uses are set. If the listener cannot be opened, no thread starts and
  // isReady() stays false.
  explicit LoopbackServer(const juce::String& answer) : answer(answer)
  {
    ready = listener.createListener(0, "127.0.0.1");
    if (ready)
      thread = std::thread([this] { serve(); });
  }
  // stop must be set before join(), or serve() would keep looping and the join would not return.
  // Joining here, before the members are destroyed, keeps the listener and the answer alive for as
  // long as the thread uses them.
  ~LoopbackServer()
  {
    stop = true;
    if (thread.joinable())
      thread.join();
  }
  bool isReady() const { return ready; }
  juce::String url() const { return "http://127.0.0.1:" + juce::String(listener.getBoundPort()); }
  int getNumRequests() const { return requests; }

private:
  void serve()
  {
    while (!stop)
    {
      // The wait is limited to 20 ms so that the loop soon looks at stop again. The result is 1
      // when a connection is waiting; a timeout or an error starts the next round.
      if (listener.waitUntilReady(true, 20) != 1)
        continue;
      // The caller owns the returned socket. It closes at the end of the round, which also marks
      // the end of the reply, since the HTTP/1.0 header gives no length.
      std::unique_ptr<juce::StreamingSocket> client(listener.waitForNextConnection());
      if (client == nullptr)
        continue;
      // Counting comes before reading, so a connection that sends nothing is counted too.
      requests++;
      char buffer[4096];
      client->waitUntilReady(true, 500);
      client->read(buffer, sizeof(buffer), false);
      const std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + answer.toStdString();
      client->write(reply.data(), static_cast<int>(reply.size()));
    }
  }

  juce::StreamingSocket listener;
  juce::String answer;
  bool ready = false;
  // The flag and the counter are shared by two running threads and are therefore atomic. ready and
  // answer need no such care: they are set before the thread starts and do not change afterwards.
  std::atomic<bool> stop{false};
  std::atomic<int> requests{0};
  std::thread thread;
};

// A document that names any other DTD, or external entities, is refused
// without the parser touching the file system or the network: a loopback
// listener must see no connection and a canary file's text must appear in no
// message.
TEST(XercesXmlDocument, ForeignResourcesAreNeverFetched)
{
  // A grammar under which the test score is valid and whose entity "c"
  // expands to the canary: if it were ever read, the parse would succeed and
  // the canary would show in the title.
  const juce::String canary = "CANARY-" + juce::Uuid().toString();
  juce::String canaryDtd;
  // ANY lets an element hold any declared content, so declaring the elements and attributes that
  // score() uses is enough to make it valid. An element added to score() must be added here too,
  // or the parse could fail for that reason and say nothing about fetching.
  for (const char* element : {"score-partwise", "work", "work-title", "part-list", "score-part", "part-name", "part",
                              "measure", "note", "pitch", "step", "octave", "duration", "type"})
    canaryDtd << "<!ELEMENT " << element << " ANY>\n";
  canaryDtd << "<!ATTLIST score-partwise version CDATA #IMPLIED>\n<!ATTLIST score-part id CDATA #IMPLIED>\n"
               "<!ATTLIST part id CDATA #IMPLIED>\n<!ATTLIST measure number CDATA #IMPLIED>\n"
               "<!ENTITY c \"" << canary << "\">\n";
  LoopbackServer server(canaryDtd);
  ASSERT_TRUE(server.isReady());
  const juce::String url = server.url();

  juce::TemporaryFile canaryFile(".dtd");
  ASSERT_TRUE(canaryFile.getFile().replaceWithText(canaryDtd));
  const juce::String canaryUrl = "file://" + canaryFile.getFile().getFullPathName();
  const juce::String canaryPath = canaryFile.getFile().getFullPathName();
  juce::TemporaryFile canaryTextFile(".txt");
  ASSERT_TRUE(canaryTextFile.getFile().replaceWithText(canary));
  const juce::String canaryTextUrl = "file://" + canaryTextFile.getFile().getFullPathName();

  // The forms reach for the server or the files in different ways: as the DTD itself, through an
  // entity used in the title, and through a parameter entity that would be loaded while the
  // DOCTYPE is still being read. The second carries a public identifier that stands for the
  // built-in grammar, so its refusal has to come from the title's reference to c.
  const juce::String doctypes[] = {
      "<!DOCTYPE score-partwise SYSTEM \"" + url + "/partwise.dtd\">",
      "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.0 Partwise//EN\" \"" + url + "/x.dtd\">",
      "<!DOCTYPE score-partwise SYSTEM \"" + canaryUrl + "\">",
      "<!DOCTYPE score-partwise SYSTEM \"" + canaryPath + "\">",
      "<!DOCTYPE score-partwise SYSTEM \"" + url + "/x.dtd\" [ <!ENTITY c SYSTEM \"" + canaryTextUrl + "\"> ]>",
      juce::String(partwiseDoctype).replace(">", " [ <!ENTITY % p SYSTEM \"" + url + "/p.ent\"> %p; ]>"),
      juce::String(partwiseDoctype).replace(">", " [ <!ENTITY c SYSTEM \"" + canaryTextUrl + "\"> ]>"),
  };
  for (const auto& doctype : doctypes)
  {
    SCOPED_TRACE(doctype.toStdString());
    juce::TemporaryFile xmlFile(".xml");
    ASSERT_TRUE(xmlFile.getFile().replaceWithText(score(doctype, "&c;")));
    // Both ways of reading are tried, because a file has a location against which names could be
    // resolved and a bare text has none.
    for (bool isFile : {true, false})
    {
      menc::XercesXmlDocument doc;
      EXPECT_FALSE(doc.parse(isFile ? xmlFile.getFile().getFullPathName() : score(doctype, "&c;"), isFile));
      ASSERT_EQ(doc.getNumMessages(), 1);
      EXPECT_TRUE(doc.getMessage(0).StartsWith("Error: XML validation")) << doc.getMessage(0).utf8();
      EXPECT_FALSE(doc.getMessage(0).Contains(canary.toRawUTF8()));
      EXPECT_EQ(doc.getRootElement(), nullptr);
      EXPECT_EQ(doc.getRootElement(), nullptr);
    }
  }
  // The counter covers all the declarations, tried both ways: one accepted connection from any of
  // these parses makes this fail.
  EXPECT_EQ(server.getNumRequests(), 0);
}
} // namespace
