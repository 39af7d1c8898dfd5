#pragma once
// Walks an imported score moment by moment. Each part holds monophonic
// voices; the walker keeps one cursor per voice, decides at each step whether
// the voices stand at notes or at attribute records (clefs, keys, meters,
// tempo marks, barlines), and hands each moment (its duration and the records
// that start at it) to the subclass. The walk fails when some voices stand at
// notes while others stand at attributes: the parts do not line up.
//
// In direct mode every moment goes to scoreWalkerMoment with the score's own
// records. In deferred mode the walk first collects every moment with copies
// of its records, hands them all to scoreWalkerMomentsCollected (which may
// move records between moments or empty slots), then replays what is left.
// The copies belong to the walk: they are deleted when it ends, so a subclass
// keeps no pointer to them (a record it takes out of a list, leaving null,
// becomes its own).
#include "graph/ScoreData.h"
#include "import/Score.h"
#include "primitives/Rational.h"
#include "primitives/String.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace menc
{
class XercesXmlDocument;

class ScoreWalker
{
public:
  using Rational = prim::Rational<long>;
  using Records = juce::Array<ScoreData*>;

  // The walk's view of one voice at one point.
  struct VoiceCursor
  {
    enum Kind
    {
      None = 0,
      Notes = 1,
      Attributes = 2
    };
    int kind = None;
    Rational start = Rational(0);     // onset of the cursor's notes
    Rational remaining = Rational(0); // shortest duration among its notes
    Records items;                    // records of the voice, not owned
    bool fresh = true;                // not yet handed out in a moment
    const Voice* voice = nullptr;
  };

  ScoreWalker() = default;
  ScoreWalker(const ScoreWalker&) = delete;
  ScoreWalker& operator=(const ScoreWalker&) = delete;
  virtual ~ScoreWalker() = default;

  // Walks the whole score; true unless it stopped at a misalignment. Tempo
  // marks, and clefs where no other voice stands at a key or meter, that
  // only some voices have at a point are handed out in a moment of their own.
  bool walk(const Score& score, bool deferred);

  virtual void scoreWalkerBegin(const Score& score) = 0;
  virtual void scoreWalkerMoment(const Score& score, const Rational& duration, const Records& records) = 0;
  // failed: the walk stopped at a misalignment.
  virtual void scoreWalkerFinalize(const Score& score, bool failed) = 0;
  // Deferred mode only, after a complete walk and before the replay.
  virtual void scoreWalkerMomentsCollected(const Score& score, juce::Array<Rational>& durations,
                                           std::vector<Records>& moments);

  // The cursor at an index of a voice: the chord (or single note or rest)
  // that starts there, or the run of clefs, keys or meters, or the single
  // tempo mark or barline.
  static std::unique_ptr<VoiceCursor> makeCursor(const Voice* voice, int index);
  // 1 when the cursors stand at notes, 2 at attributes, 0 when there is no
  // cursor; 3 when they are misaligned (the report is added to message).
  int classifyMoment(const std::vector<std::unique_ptr<VoiceCursor>>& cursors);
  static Records collectMomentData(const std::vector<std::unique_ptr<VoiceCursor>>& cursors);
  static prim::String describeCursor(const VoiceCursor* cursor);
  // 1 + the barlines before the record in the voice; 0 when it is not there.
  static int measureOfRecord(const Voice& voice, const ScoreData* record);
  // One new copy per record (null stays null).
  static Records copyMomentData(const Records& records);

  // Text the walk accumulates: the misalignment report.
  prim::String message;
};

// The import's check: reports what does not line up into the document.
class MusicXmlMomentWalker : public ScoreWalker
{
public:
  explicit MusicXmlMomentWalker(XercesXmlDocument& document) : xmlDocument(document) {}

  void scoreWalkerBegin(const Score& score) override;
  void scoreWalkerMoment(const Score& score, const Rational& duration, const Records& records) override;
  void scoreWalkerFinalize(const Score& score, bool failed) override;

  // "Error: Xml Score Walker: ", "In measure N: " during a walk, the text.
  void reportError(const prim::String& text);
  // The same with "Warning: " in front: a finding that does not fail the import.
  void reportWarning(const prim::String& text);

  int getMeasure() const { return measure; }

private:
  prim::String inMeasure() const;
  // Keys of one moment: other data or another signature is an error; the same
  // signature in another mode only a warning.
  void checkKeys(const Records& records);
  // Reports the first later record of another class than the first record,
  // or of the same class with another code.
  template <class T, class Code, class Name>
  void checkSameCodes(const Records& records, const char* label, const char* noun, Code code, Name name);

  XercesXmlDocument& xmlDocument;
  int measure = -1;
};
} // namespace menc
