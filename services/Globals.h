#pragma once
// Globals: the one application-wide object. It holds the application lock,
// lists (without owning) the open documents and the running animations, and
// keeps the tables and constants that layout and painting read.
//
// It sits below the document: the document, its animations and the services
// above it (the shell, the assessments) are only named here. Whoever makes
// the Globals (the shell at start-up, snvtool, a test) installs the services
// it needs; they are not owned.
#include "services/GradeDistribution.h"
#include "services/MarkupShapes.h"
#include "services/QueuedFile.h"
#include "services/TypefaceTable.h"
#include "network/NetworkManager.h"
#include "text/TextCharacter.h"
#include "primitives/Array.h"
#include "primitives/List.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace menc
{
class Music;
}
namespace juce
{
class AudioDeviceManager;
}

class Document;
class Animation;
class ShellServices;
class AssessmentServices;
class MediaServices;
class Archive;
class Globals;
class Flow;
class FlowObject;

// Writes and reads flow objects, which only the document library knows how
// to do; it installs its archiver in the Globals, which keep the bytes.
class FlowObjectArchiver
{
public:
  virtual ~FlowObjectArchiver() = default;
  // The flow's objects from the first index up to, not including, the end
  // index as one archive; false when nothing could be written.
  virtual bool writeFlowObjects(const Flow& flow, prim::int64 from, prim::int64 to, juce::MemoryBlock& bytes) = 0;
  // New objects of the document read from the bytes, in order; the caller
  // owns them. Bytes that do not read give none.
  virtual prim::Array<FlowObject*> readFlowObjects(Document& document, const juce::MemoryBlock& bytes) = 0;
};

// The audio and MIDI service the Globals own; the media library implements it.
class AudioMidiService
{
public:
  virtual ~AudioMidiService() = default;
  virtual void playTestChords() = 0;
  virtual void showAudioSettings() = 0;
  virtual void showSynthesizerSettings() = 0;

  // Playback of a score, which the transport drives: play starts the music
  // from its beginning, resume goes on from where playback stands, rewind
  // stops and forgets the music. A service without playback plays nothing.
  virtual void play(menc::Music*) {}
  virtual void resume(menc::Music*) {}
  virtual void pause() {}
  virtual void rewind() {}
  // Whether the music (never null) is the one being played.
  virtual bool isPlayingSource(const menc::Music*) const { return false; }
  // Every event of the sequence has been handed out (also when it is empty).
  virtual bool isAtEnd() const { return true; }
  virtual bool isPlaying() const { return false; }
  // Beats per minute; 0 or less plays at 60.
  virtual void setTempo(double) {}
  virtual double getTempo() const { return 88; }
  // The factor on note-on velocities, 0 to 1.
  virtual void setLevel(double) {}
  virtual double getLevel() const { return 1; }
  // Whether what is played can be heard at all: a MIDI output is chosen, or
  // an audio device runs the instrument.
  virtual bool canSound() const { return true; }
  // The device manager the audio controls add their callbacks to; none
  // without audio.
  virtual juce::AudioDeviceManager* getDeviceManager() { return nullptr; }
};

// The set-up and teardown steps whose types lie above this library: the shell
// implements them (snvtool and tests may too).
class GlobalsShell
{
public:
  virtual ~GlobalsShell() = default;
  // The folder of the typefaces and built-in files.
  virtual juce::File findResources() = 0;
  // A typeface file that cannot be read: the program shows the box and ends.
  virtual void typefacesFailed(const prim::String& title, const prim::String& text) = 0;
  // The Globals are usable from now on (the running application keeps them).
  virtual void globalsMade(Globals& globals) = 0;
  virtual void installLanguage(int language) = 0;
  virtual std::unique_ptr<juce::MenuBarModel> makeMenu(Globals& globals) = 0;
  virtual std::unique_ptr<AudioMidiService> makeAudioMidiManager(Globals& globals) = 0;
  virtual std::unique_ptr<juce::LookAndFeel> makeSkin(int language) = 0;
  // Fills the 17 markup shapes from the house style and the music typeface.
  virtual void buildMarkupShapes(Globals& globals) = 0;
  // False with the parser's message when it cannot be initialised.
  virtual bool initialiseXmlParser(juce::String& message) = 0;
  virtual void terminateXmlParser() = 0;
  // Closes the document for good (it leaves the documents list).
  virtual void closeDocument(Document& document) = 0;
};

class Globals
{
public:
  // The log: one entry per message line, each line starting with the local
  // time (or, from the second line of a message on, as many blanks), then
  // " [category]: " and the line. The entries are kept in memory; a listener
  // sees each line as it is written together with the width of its time text.
  class Log
  {
  public:
    ~Log();
    void write(const juce::String& category, const juce::String& message);

    // Log files (Log.cpp): open takes the application's crash reports out of
    // the crash folder, drops the log folder's files older than 14 days and
    // starts a new file; from then on every entry also goes to that file,
    // through a 1024-byte buffer. close writes the closing line and closes
    // the file (the destructor closes an open log).
    void open(const juce::File& logFolder, const juce::File& crashFolder);
    void close();
    // Joins the log folder's files of the last 14 days, oldest first, into
    // the destination; logging goes on in the same file afterwards.
    bool joinLogFiles(const juce::File& destination);
    static juce::File defaultCrashFolder();

    // The clock of the entries' time text; the current time when unset.
    std::function<juce::Time()> clock;
    juce::File folder;
    std::unique_ptr<juce::FileOutputStream> stream;

    juce::StringArray getLines() const;
    void setListener(std::function<void(const juce::String& line, int timeWidth)> listener);

    // The entry lines of one message written at the given time text.
    static juce::StringArray formatEntry(const juce::String& timeText, const juce::String& category,
                                         const juce::String& message);

  private:
    juce::CriticalSection lock;
    juce::StringArray lines;
    std::function<void(const juce::String&, int)> listener;
  };

  Globals();
  // After initialise: saves the settings, closes the documents from the last
  // to the first, removes the menu bar, deletes the menu, the audio manager,
  // the command manager and the skin in that order, stops the network
  // manager, shuts the XML parser down; the log closes last.
  ~Globals();
  Globals(const Globals&) = delete;
  Globals& operator=(const Globals&) = delete;

  // The application's set-up (GlobalsSetup.cpp): typefaces, settings of the
  // support directory, translation, log, command manager, menu, audio, skin,
  // tables, markup shapes, XML parser, documents folder, state file and the
  // first server-time request. False when the typefaces could not be read.
  bool initialise(GlobalsShell& shell, const juce::File& supportFolder = defaultSupportDirectory());
  bool isInitialised() const { return setupShell != nullptr; }

  // The last open document, or none.
  Document* getCurrentDocument() const;
  // A new empty document with its window; it lists itself last. Defined by
  // the shell, which knows the document.
  Document* createDocument();
  // A document whose window was activated becomes the current one: it swaps
  // places with the last entry. Fewer than two documents, or a document not
  // listed, change nothing.
  void makeDocumentCurrent(Document* document);
  // The first document whose display name is exactly the name (case counts),
  // brought to the front with its content focused; none when no name
  // matches. Defined by the shell.
  Document* findOpenDocument(const juce::String& name);

  // The styled text clipboard, first brought in line with the system
  // clipboard: when that holds other text, the clipboard becomes that text
  // in the plain style.
  const juce::Array<TextCharacter>& getTextClipboard();
  // Plain size-12 black characters of the text; the flow-object clipboard
  // is emptied.
  void setTextClipboardFromText(const juce::String& text);
  // The system clipboard's text, repaired where it is no well-formed UTF-8;
  // empty, and nothing copied, while the Globals have no system clipboard.
  juce::String getSystemClipboardText() const;
  void copyToSystemClipboard(const juce::String& text) const;
  // Empties both clipboards, then takes count characters from start (a
  // start below 0 counts as 0; a negative count, or one that runs past the
  // end, means up to the end).
  void setTextClipboard(const juce::Array<TextCharacter>& characters, prim::int64 start, prim::int64 count);
  void setTextClipboard(const prim::Array<TextCharacter>& characters, prim::int64 start, prim::int64 count);

  // The flow-object clipboard (FlowObjectClipboard.cpp), shared by every open
  // document and kept apart from the system clipboard. Copying replaces it
  // with the flow's objects from the first index up to, not including, the
  // end index and empties the text clipboard; pasting makes new, independent
  // objects of the document from it (the caller owns them).
  void copyFlowObjects(const Flow& flow, prim::int64 from, prim::int64 to);
  prim::Array<FlowObject*> pasteFlowObjects(Document& document);
  bool hasClipboardObjects() const { return flowObjectClipboard.getSize() > 0; }
  // Empties the text and the flow-object clipboards.
  void clearClipboards();

  void registerAnimation(Animation* animation);
  void unregisterAnimation(Animation* animation);
  // The animation when it is registered, else none.
  Animation* findAnimation(Animation* animation);

  void writeLog(const juce::String& category, const juce::String& text);
  // Opens the log in the support directory's "log" folder and writes the
  // launch lines (Log.cpp).
  void openLog(const juce::File& crashFolder = Log::defaultCrashFolder());
  // Asks for a file ("log.txt" in the documents folder) and joins the recent
  // log files into it; nothing when the dialog is cancelled.
  void saveLogFileAs();

  // Fills codePoints from the loaded typefaces: every code point of 32 or
  // more that a typeface has a glyph for, sorted, without repeats.
  void collectCodePoints();

  // Colour slots and their names.
  static constexpr int numColours = 13;
  juce::Colour getColour(const juce::String& name) const;
  static int slotOfColourName(int nameIndex);
  void setDefaultColours();

  // The settings file (Settings.cpp). openSettings reads the settings file
  // of the support directory into `settings` and the members below;
  // saveSettings writes them back and closes it.
  static juce::File defaultSupportDirectory();
  void openSettings();
  bool saveSettings();
  static void parseGradeDistribution(GradeDistribution& distribution, const juce::String& text);
  static juce::String formatGradeDistribution(const GradeDistribution& distribution);
  void readColours(const juce::XmlElement& element);
  std::unique_ptr<juce::XmlElement> makeColoursElement() const;
  juce::File getSettingsFile() const;

  // The state file (StateFile.cpp): the grade-report queue and the login
  // names that accepted the agreement, kept in ".Sonavert.dat" of the
  // support directory. loadState moves a file that does not read aside.
  // Several processes of the program share the file: a save first takes in
  // what the others changed since this one last read or wrote it, and
  // mergeSavedState takes it in without writing.
  void loadState();
  bool readState(juce::InputStream& input);
  bool saveState();
  void mergeSavedState();
  void serializeState(Archive& archive);
  bool needsAgreement();
  void recordAgreement();
  juce::String getLoginName() const;
  juce::File getStateFile() const;
  // The hidden folder of document copies waiting to go up with their reports.
  juce::File getUploadFolder() const;

  // The grade-report queue (GradeReports.cpp): a report enters with a copy
  // of its document in the upload folder, or none; a submission pass sends
  // every queued report, uploads the copies of accepted ones and answers
  // whether no report is left.
  void queueGradeReport(const juce::XmlElement& metadata, const juce::File& documentFile,
                        const juce::MemoryBlock* documentCopy);
  bool submitQueuedGradeReports(bool showErrors, bool showOldSubmitted, bool lastIsCurrent, Document* document);

  // The course server's time in milliseconds since 1970 (ServerTime.cpp):
  // asked once, then followed on the millisecond counter. Without an answer,
  // the local time when fallbackToLocal is set, else -1.
  prim::int64 getCurrentTime(bool fallbackToLocal, juce::String serverTimeText = {});
  // True when a signed-in account may see the teacher features.
  bool isTeacher() const;

  // The application lock: taken by every command, callback, dispatch, paint
  // and document message. Re-entrant.
  juce::CriticalSection lock;
  juce::Array<Document*> documents;

  Log log;
  std::unique_ptr<juce::ApplicationCommandManager> commandManager;
  // Made by the set-up through the shell; none before.
  std::unique_ptr<juce::MenuBarModel> menu;
  std::unique_ptr<AudioMidiService> audioMidiManager;
  std::unique_ptr<juce::LookAndFeel> skin;
  juce::Array<TextCharacter> textClipboard;
  // Whether an X display carries the system clipboard; a headless tool
  // without one turns it off, and the text clipboard then stands alone.
  bool systemClipboard = true;
  juce::MemoryBlock flowObjectClipboard;
  std::unique_ptr<juce::TooltipWindow> tooltipWindow;
  juce::File resourceDirectory;
  juce::StringArray colourNames;
  juce::Colour colours[numColours];
  juce::Array<float> zoomFactors;
  double actualSizeZoom = 1.0;
  double pixelsPerInch = 110.0;
  prim::int64 workspaceMargin = 10;
  prim::int64 pageGap = 5;
  double attachmentIconSpacing = 0.3;
  double defaultLineBreakHeight = 0.2;
  bool typingEnabled = true;
  double dragThreshold = 4.0;
  prim::int64 windowCount = 0;
  bool modalLoopRunning = false;
  double startTime = 0;
  double firstPaintTime = 0;
  bool showPaintStatistics = false;
  GradeDistribution defaultGradeDistribution;
  juce::RecentlyOpenedFilesList recentFiles;
  // The nine typefaces; whoever makes the Globals loads them
  // (TypefaceTable::loadTypefaces), then collects their code points.
  TypefaceTable typefaces;
  juce::File supportDirectory;
  juce::File documentsDirectory;
  std::unique_ptr<juce::PropertiesFile> settings;
  int language = 1;
  bool cad64IsV64 = false;
  // The program's private temporary folder, made by whoever makes the
  // Globals; pages for the browser are written there. None: nothing is.
  juce::File temporaryFolder;
  juce::String version = "2.6.0 Beta";
  juce::String build = "SVN 1844";
  // Every code point of 32 or more that a loaded typeface can draw, sorted.
  juce::Array<juce::juce_wchar> codePoints;

  // The 17 prebuilt markup shapes (see MarkupShapes.h), built from the
  // application's house-style lengths and the music typeface (key 512) once
  // the typefaces are loaded; the list points into the paths.
  void buildMarkupShapes(const MarkupShapeSizes& sizes);
  std::array<lumo::Path, MarkupShapeCount> markupShapePaths;
  prim::Array<lumo::Path*> markupShapes;
  juce::StringArray machineUserIds;
  juce::OwnedArray<juce::XmlElement> queuedMetadata;
  juce::OwnedArray<QueuedFile> queuedFiles;
  juce::OwnedArray<QueuedFile> queuedFilesToUpload;
  // The login name; the system's password database when unset.
  std::function<juce::String()> loginName;

  // The server time's cache: -1 until the server answered.
  prim::int64 serverTimeAtSync = -1;
  juce::uint32 counterAtSync = 0;
  // The clocks of the server time; the framework's when unset.
  std::function<juce::uint32()> millisecondCounter;
  std::function<prim::int64()> localClock;

  // Installed services; not owned.
  ShellServices* shell = nullptr;
  AssessmentServices* assessments = nullptr;
  MediaServices* media = nullptr;
  // The document library installs its own when a document is first made.
  FlowObjectArchiver* flowObjectArchiver = nullptr;

  // Made last, so that its thread stops first.
  std::unique_ptr<NetworkManager> network = std::make_unique<NetworkManager>();

private:
  // The keys of the queue's reports and pending copies as the state file
  // held them when this process last read or wrote it.
  std::vector<std::string> savedReportKeys, savedUploadKeys;
  bool readSavedState(juce::InputStream& input, std::vector<std::string>& reportKeys,
                      std::vector<std::string>& uploadKeys, juce::OwnedArray<juce::XmlElement>& metadata,
                      juce::OwnedArray<QueuedFile>& files, juce::OwnedArray<QueuedFile>& uploads,
                      juce::StringArray& users);
  bool readLists(juce::InputStream& input);
  bool mergeState(bool write);

  GlobalsShell* setupShell = nullptr;
  bool xmlParserReady = false;

  struct AnimationList
  {
    juce::CriticalSection lock;
    prim::List<Animation*> list;
  };
  AnimationList animations;
};

// A drawing-layer colour as a framework colour: each channel times 255,
// truncated; a colour whose alpha so becomes 0 is transparent white.
namespace lumo
{
struct Color;
}
juce::Colour toJuceColour(const lumo::Color& colour);
