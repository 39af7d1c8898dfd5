#pragma once
// modern::House: the house style of a score. Every size, spacing, switch and
// colour the engraving reads, and the display switches the notation flow and
// the analysis display consult. Each field carries the name of its archive
// key; lengths are in staff spaces unless a line says otherwise.
//
// Also here: the archive routines of the style, of its colours, of the
// analysis settings a notation flow keeps beside it (norv::AnalysisSettings)
// and of the flow's list of system widths.
#include "graph/Archive.h"
#include "primitives/Color.h"
#include "primitives/Types.h"
#include "theory/AnalysisSettings.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace modern
{
class House
{
public:
  float SpaceHeight;              // page length of one staff space, in inches
  float StaffDistance;            // adjacent staves of a system, top line to top line
  float DefaultStemHeight;
  prim::int32 MaxDotsToConsider;
  float StaffLineThickness;
  float NoteheadWidth;            // the notehead ellipse before it is tilted
  float NoteheadAngle;            // its tilt, in radians
  float NoteheadWidthPrecise;     // width of the tilted notehead (derived)
  float StemWidth;
  float StemCapHeight;
  prim::int32 StemHeight;         // in staff positions beyond the outermost note
  float LedgerLineExtraInner;     // beyond the right edge of the tilted notehead
  float LedgerLineExtraOuter;     // beyond its left edge; never stored
  float LedgerLineScrunch;
  float LedgerLineGap;
  float AccidentalExtraSpacing;
  float RhythmicDotSize;
  float RhythmicDotNoteheadDistance;
  float RhythmicDotSpacing;
  float BarlineThickness;
  float NonInitialClefSize;
  float systemDistance;
  float analysisDistance;         // staff to theory line
  float topMarginPercentage;
  float instantSpacing;
  float markupTextSize;           // twice sonorityNumberTextSize
  float sonorityNumberTextSize;
  float beamLength;
  float beamAdjRight;             // stem offsets from the notehead centre (derived)
  float beamAdjLeft;
  float beamAdjUp;
  float beamMaxSlope;
  float beamThickness;
  float beamDistance;
  float beamStemThickness;
  bool showInScoreGraphics;
  bool showAbbreviationsAboveScore;
  bool showAnalysisMarkup;
  bool colorizeInScoreMarkup;
  bool colorizeAnalysisMarkup;
  bool showSonorityNumbers;
  float systemTopPadding;
  bool showAllAnalysisSymbols;    // never stored
  bool inStudentRole;
  bool showNHTLabels;
  bool showNHTColor;
  bool showChordMembers;
  bool showErrors;
  bool showWarnings;
  bool showRemarks;
  bool showComments;
  bool engraveTimeSig;
  bool engraveClef;
  // 1: every layout breaks the systems anew; any other value lets stored
  // system widths and lockSystems take effect.
  prim::int32 musicSpacingAlgorithm;
  bool lockSystems;
  lumo::Color errorColor;
  lumo::Color warningColor;
  lumo::Color remarkColor;
  lumo::Color commentColor;
  lumo::Color nonHarmonicColor;
  lumo::Color nonHarmonicTextColor;
  lumo::Color sonorityNumberColor;
  lumo::Color theoryColor;
  lumo::Color draggableColor;
  float tupletBracketSeparation;
  float tupletBracketHSeparation;
  float tupletBracketHeight;
  float tupletFontSize;
  float tupletBracketThickness;
  prim::int16 assessmentType;
  prim::int16 theoryLineDisplayStyle; // copied from the flow at each layout; never stored

  // Every field at its default.
  House();
  House(const House&) = default;
  House& operator=(const House&) = default;
  virtual ~House() = default;

  // Called once, last thing in construction; does nothing here.
  virtual void constructed() {}

  // Sets every field to its default; derived sizes after what they derive from.
  void setDefaults();
  // Copies every field, the unstored ones too.
  void copyFrom(const House& other) { *this = other; }
  // Switches off every display of grading findings: the four severities,
  // the in-score graphics, the abbreviations above the score and the
  // analysis markup (a withheld grade shows none of them).
  void hideGradingMarkup();

  // Both directions, 68 keys. Reading changes only what the archive holds,
  // except that a missing systemTopPadding becomes 13 (12 without sonority
  // numbers), a missing engraveClef true and a missing musicSpacingAlgorithm
  // 1: styles saved before those keys existed were laid out that way.
  void serialize(Archive& archive);

  // One "key=value" line per field: the stored fields in archive order, then
  // the three unstored ones. Floats in their shortest exact form, colours as
  // red,green,blue,alpha.
  juce::String describe() const;
};

// The rightmost point of an ellipse with the horizontal axis a and the
// vertical axis b turned by angle: full axes give the full width, half axes
// the offset from the centre. Computed in double precision.
struct EllipsePoint
{
  float x, y;
};
EllipsePoint rightmostPointOfTiltedEllipse(double a, double b, double angle);

// A style a notation flow may own besides its own ("houseStyleBackup",
// "newHouseStyle"). Writing stores nothing for an absent style. Reading: a
// missing key leaves the style as it was, a key without payload removes it,
// otherwise the style becomes the one the entry holds (read into a new style,
// or the style already read from that entry). When both styles of a flow name
// one entry, the second gets a copy, so that each is owned once.
void serializeOptionalHouse(Archive& archive, ArchiveKey key, std::unique_ptr<House>& style,
                            const House* sibling = nullptr);

// The notation flow's list of system widths under a key: its size, then one
// float per element. On reading, the list holds exactly one element per
// stored float whatever the stored size says; a size that does not match is
// reported as a warning.
void serializeFloatList(Archive& archive, ArchiveKey key, juce::Array<float>& values);

// The shortest text that reads back as exactly this float ("1.3593018", "14").
juce::String shortestFloatText(float value);
} // namespace modern

namespace lumo
{
// "R", "G", "B", "A" in that order; on reading a missing channel, or one that
// is not a finite number, is 0, and such an alpha 1.
void serialize(Archive& archive, Color& color);
} // namespace lumo

namespace norv
{
// The seven switches under their own keys, in the order the files hold them;
// a missing key leaves its switch as it was.
void serialize(Archive& archive, AnalysisSettings& settings);
} // namespace norv
