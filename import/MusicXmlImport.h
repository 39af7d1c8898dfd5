#pragma once
// The MusicXML import: loads a plain (".xml") or compressed (".mxl") MusicXML
// file, validates and reads it into an imported score, checks that its parts
// line up moment by moment, and on request saves it as a score file in the
// support directory's "Imported Scores" folder and enters it into that
// folder's index table. The import panel shows what a load gives (the
// summary, the header for the user to correct, the messages) and calls
// importScore with what the user entered; the developer tool calls the same.
//
// Loading needs a live menc::XercesPlatform.
#include "import/Score.h"
#include "primitives/String.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace prim
{
class TemporaryFolder;
}

namespace menc
{
class XercesXmlDocument;

class MusicXmlImport
{
public:
  // A ".mxl" file's score is unpacked into the private temporary folder.
  explicit MusicXmlImport(const prim::TemporaryFolder& temporaryFolder);
  ~MusicXmlImport();
  MusicXmlImport(const MusicXmlImport&) = delete;
  MusicXmlImport& operator=(const MusicXmlImport&) = delete;

  // Loads and checks a file; true when a score is loaded. The messages start
  // afresh with the "File:" line and the load's errors and warnings.
  bool loadFile(const juce::File& file);

  // Writes the score of a ".mxl" archive to N.xml in the temporary folder
  // (N the archive's base name) and answers that file; an invalid file when
  // there is none. The score is the first entry among those the container
  // ("META-INF/container.xml") names as rootfiles that holds a part-wise or
  // time-wise score, else the first entry in archive order that does (in
  // UTF-8 or UTF-16). Entries that cannot be read are reported into the
  // document when one is given, and so is an archive without a score found
  // that holds more entries than can be read (over 65535).
  juce::File unpackCompressedMusicXml(const juce::File& file, XercesXmlDocument* report = nullptr);

  const Score* getScore() const { return score.get(); }
  // The XML file of the last load (for a ".mxl", the unpacked file).
  const juce::File& getFile() const { return file; }
  // The lines of the last load and import, in order.
  const juce::StringArray& getMessages() const { return messages; }

  // "Load successful.", then "Score is monophonic with 4 parts, 4 voices
  // and 4 staffs.", each ended by a line break; empty without a score.
  prim::String getSummary() const;
  static int countVoices(const Score& score);
  static int countStaves(const Score& score);
  static bool isMonophonic(const Score& score);

  // What the import takes from the user: as loaded, the header's title (the
  // file's base name when empty), composer, copyright, key and meter, its
  // first analysis type (0 when it names none) and beam style 1.
  struct Header
  {
    prim::String title, composer, copyright;
    short key = 0, meter = 0;
    int analysisType = 0;
    int beamStyle = 1;
  };
  Header getHeader() const;

  // Completes the loaded score with the header, writes it as
  // "Imported Scores/N.mgf" in the support directory and adds or replaces
  // its row in that folder's "index.xml". The row is written only after the
  // score file is in place. False with an error line among the messages when
  // no analysis type is given (nothing written then), no score is loaded, or
  // the folder, the score file or the index cannot be written; the score
  // stays loaded after a failure and is let go after a success.
  bool importScore(const juce::File& supportDirectory, const Header& header);

  static constexpr const char* importedFolderName = "Imported Scores";

private:
  void addMessage(const prim::String& text) { messages.add(text.juceString()); }
  // Whether an entry's bytes hold a score element.
  static bool holdsScore(const juce::MemoryBlock& bytes);
  // The entries the archive's container names as its rootfiles, in the
  // container's order.
  static juce::Array<int> rootfileEntries(juce::ZipFile& zip);

  const prim::TemporaryFolder& temporaryFolder;
  std::unique_ptr<Score> score;
  juce::File file;
  juce::StringArray messages;
};

// Builds the score's graph, removes its analysis tokens and writes it as a
// score file, replacing the target only once the new file is complete. False,
// and nothing written, when the score's voices do not line up or the file
// cannot be written.
bool saveScoreFile(const Score& score, const juce::File& file);
} // namespace menc
