/*
 * Gives a score's style its default values, stores and reads it, and prints it as text. One field
 * list, visitStoredFields, serves two jobs: House::serialize runs it with a visitor that hands the
 * fields to the archive, describe with one that writes text, so both share keys and order. Derived
 * sizes are computed in setDefaults; reading takes them from the archive as stored. The remaining
 * routines archive what is kept beside a style: an optional further style with single ownership, a
 * float list that tolerates a wrong stored size, colours and the analysis switches.
 */
#include "engraving/House.h"

#include <charconv>
#include <cmath>

namespace modern
{
House::House()
{
  // The fields have no initialisers of their own, so this call is what gives them values, and
  // constructed() afterwards finds them set. As a virtual call from a constructor, constructed()
  // reaches House's own version even while a derived object is being built.
  setDefaults();
  constructed();
}

EllipsePoint rightmostPointOfTiltedEllipse(double a, double b, double angle)
{
  // This t is where the derivative of x along the turned ellipse is zero. atan keeps it between
  // -90 and 90 degrees, where cos(t) is not negative, so for a tilt under a quarter turn it gives
  // the right extreme and not the left one. With a 1.4, b 1 and 20 degrees, t is about -0.254 and
  // the point about (1.3593, 0.2270).
  const double t = std::atan(-(b * std::sin(angle)) / (a * std::cos(angle)));
  const double x = a * std::cos(angle) * std::cos(t) - b * std::sin(angle) * std::sin(t);
  const double y = a * std::sin(angle) * std::cos(t) + b * std::cos(angle) * std::sin(t);
  return {float(x), float(y)};
}

// A field added to the class needs a line here too: without one it holds an indeterminate value
// after construction.
void House::setDefaults()
{
  // 5/72 of an inch, about 0.0694.
  SpaceHeight = 5.0f * float(1.0 / 72.0);
  StaffDistance = 12.0f;
  DefaultStemHeight = 7.5f;
  MaxDotsToConsider = 4;
  StaffLineThickness = 0.14f;
  NoteheadWidth = 1.4f;
  NoteheadAngle = float(20.0 * (3.14159265358979323846 / 180.0));
  StemWidth = 0.14f;
  StemCapHeight = 0.8f;
  StemHeight = 7;
  LedgerLineExtraInner = 0.25f;
  LedgerLineExtraOuter = 0.2f;
  LedgerLineScrunch = 0.96f;
  LedgerLineGap = 0.1f;
  AccidentalExtraSpacing = 0.1f;
  RhythmicDotSize = 0.4f;
  RhythmicDotNoteheadDistance = 1.1f;
  RhythmicDotSpacing = 1.0f;
  BarlineThickness = 0.2f;
  NonInitialClefSize = 0.8f;
  systemDistance = 0.0f;
  analysisDistance = 9.0f;
  topMarginPercentage = 0.0f;
  instantSpacing = 1.0f;
  sonorityNumberTextSize = 7.0f;
  beamLength = 1.5f;
  beamMaxSlope = 0.333f;
  beamThickness = 0.65f;
  beamDistance = 1.0f;
  beamStemThickness = 0.14f;
  showInScoreGraphics = true;
  showAbbreviationsAboveScore = true;
  showAnalysisMarkup = false;
  colorizeInScoreMarkup = true;
  colorizeAnalysisMarkup = true;
  showSonorityNumbers = true;
  systemTopPadding = 8.0f;
  showAllAnalysisSymbols = false;
  inStudentRole = false;
  showNHTLabels = true;
  showNHTColor = true;
  showChordMembers = false;
  showErrors = true;
  showWarnings = true;
  showRemarks = true;
  showComments = true;
  engraveTimeSig = true;
  engraveClef = true;
  // Not the 1 that a file without this key reads as: a new style lets stored system widths and
  // lockSystems take effect.
  musicSpacingAlgorithm = 2;
  lockSystems = false;
  tupletBracketSeparation = 1.0f;
  tupletBracketHSeparation = 1.0f;
  tupletBracketHeight = 1.0f;
  tupletFontSize = 160.0f;
  tupletBracketThickness = 0.2f;

  // Derived sizes, after their inputs.
  NoteheadWidthPrecise = rightmostPointOfTiltedEllipse(NoteheadWidth, 1.0, NoteheadAngle).x;
  // 14 with the default of 7. A later change of sonorityNumberTextSize does not carry over to this
  // field.
  markupTextSize = 2.0f * sonorityNumberTextSize;
  // Half axes give distances from the notehead's centre, here about 0.6797 to the right and 0.1135
  // up. Half the stem's thickness, 0.07, is then taken off so that the stem's outer edge, not its
  // middle, meets the edge of the notehead: beamAdjRight is about 0.6097 and beamAdjLeft its
  // mirror image.
  const EllipsePoint half = rightmostPointOfTiltedEllipse(NoteheadWidth / 2.0, 1.0 / 2.0, NoteheadAngle);
  beamAdjRight = half.x - beamStemThickness / 2.0f;
  beamAdjLeft = -half.x + beamStemThickness / 2.0f;
  beamAdjUp = half.y;

  errorColor = lumo::Color(255, 69, 0);       // orangered
  warningColor = lumo::Color(218, 165, 32);   // goldenrod
  remarkColor = lumo::Color(128, 0, 128);     // purple
  commentColor = lumo::Color(0, 0, 0);        // black
  nonHarmonicColor = lumo::Color(100, 149, 237); // cornflowerblue
  nonHarmonicTextColor = lumo::Color(255, 69, 0);
  sonorityNumberColor = lumo::Color(128, 128, 128); // gray
  theoryColor = lumo::Color(0, 102, 0);
  draggableColor = lumo::Color(139, 0, 139);  // darkmagenta
  assessmentType = 0;
  theoryLineDisplayStyle = 1;
}

juce::String shortestFloatText(float value)
{
  // to_chars without a format picks the fewest digits that read back as the same float, whatever
  // the locale. It writes no terminating zero, so the length has to come from result.ptr; 64
  // characters are more than a float needs in this form.
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return juce::String(text, size_t(result.ptr - text));
}

namespace
{
// Collects "key=value" lines in the order of the archive routine.
class Describer
{
public:
  juce::String text;

  // The field's type picks the overload, so a bool prints as true or false rather than as 1 or 0,
  // and a colour as four numbers joined by commas.
  void add(const char* key, float v) { line(key, shortestFloatText(v)); }
  void add(const char* key, prim::int32 v) { line(key, juce::String(v)); }
  void add(const char* key, prim::int16 v) { line(key, juce::String(v)); }
  void add(const char* key, bool v) { line(key, v ? "true" : "false"); }
  void add(const char* key, const lumo::Color& c)
  {
    line(key, shortestFloatText(c.red) + "," + shortestFloatText(c.green) + "," + shortestFloatText(c.blue) + "," +
                  shortestFloatText(c.alpha));
  }

private:
  void line(const char* key, const juce::String& value) { text << key << "=" << value << "\n"; }
};

// The stored fields in archive order. Field and FieldWithDefault are the two
// ways the visitor is asked to handle a key; describing treats both alike.
template <class Visitor>
void visitStoredFields(House& h, Visitor&& v)
{
  // The order of these calls is the order of the archive and of the described text alike. A new
  // stored field needs a line here and a default in setDefaults, which is the value a fresh House
  // keeps when the key is absent.
  v.field("SpaceHeight", h.SpaceHeight);
  v.field("StaffDistance", h.StaffDistance);
  v.field("DefaultStemHeight", h.DefaultStemHeight);
  v.field("MaxDotsToConsider", h.MaxDotsToConsider);
  v.field("StaffLineThickness", h.StaffLineThickness);
  v.field("BarlineThickness", h.BarlineThickness);
  v.field("NoteheadWidth", h.NoteheadWidth);
  v.field("NoteheadAngle", h.NoteheadAngle);
  // Derived, yet stored like its inputs: reading takes the file's value and does not recompute it
  // from the width and angle read just before.
  v.field("NoteheadWidthPrecise", h.NoteheadWidthPrecise);
  v.field("StemWidth", h.StemWidth);
  v.field("StemCapHeight", h.StemCapHeight);
  v.field("StemHeight", h.StemHeight);
  v.field("LedgerLineExtraInner", h.LedgerLineExtraInner);
  v.field("LedgerLineScrunch", h.LedgerLineScrunch);
  v.field("LedgerLineGap", h.LedgerLineGap);
  v.field("AccidentalExtraSpacing", h.AccidentalExtraSpacing);
  v.field("RhythmicDotSize", h.RhythmicDotSize);
  v.field("RhythmicDotNoteheadDistance", h.RhythmicDotNoteheadDistance);
  v.field("RhythmicDotSpacing", h.RhythmicDotSpacing);
  v.field("NonInitialClefSize", h.NonInitialClefSize);
  v.field("systemDistance", h.systemDistance);
  v.field("analysisDistance", h.analysisDistance);
  v.field("topMarginPercentage", h.topMarginPercentage);
  v.field("instantSpacing", h.instantSpacing);
  v.field("markupTextSize", h.markupTextSize);
  v.field("sonorityNumberTextSize", h.sonorityNumberTextSize);
  v.field("showInScoreGraphics", h.showInScoreGraphics);
  v.field("showAbbreviationsAboveScore", h.showAbbreviationsAboveScore);
  v.field("showAnalysisMarkup", h.showAnalysisMarkup);
  v.field("colorizeInScoreMarkup", h.colorizeInScoreMarkup);
  v.field("colorizeAnalysisMarkup", h.colorizeAnalysisMarkup);
  v.field("showSonorityNumbers", h.showSonorityNumbers);
  v.field("beamLength", h.beamLength);
  v.field("beamAdjRight", h.beamAdjRight);
  v.field("beamAdjLeft", h.beamAdjLeft);
  v.field("beamAdjUp", h.beamAdjUp);
  v.field("beamMaxSlope", h.beamMaxSlope);
  v.field("beamThickness", h.beamThickness);
  v.field("beamDistance", h.beamDistance);
  v.field("beamStemThickness", h.beamStemThickness);
  // The fallback depends on showSonorityNumbers as it stands at this moment, so this line must
  // stay after the one that reads that flag.
  v.field("systemTopPadding", h.systemTopPadding, h.showSonorityNumbers ? 13.0f : 12.0f);
  v.field("inStudentRole", h.inStudentRole);
  v.field("showNHTLabels", h.showNHTLabels);
  v.field("showNHTColor", h.showNHTColor);
  v.field("showChordMembers", h.showChordMembers);
  v.field("showErrors", h.showErrors);
  v.field("showWarnings", h.showWarnings);
  v.field("showRemarks", h.showRemarks);
  v.field("showComments", h.showComments);
  v.field("engraveTimeSig", h.engraveTimeSig);
  v.field("engraveClef", h.engraveClef, true);
  v.field("musicSpacingAlgorithm", h.musicSpacingAlgorithm, prim::int32(1));
  v.field("lockSystems", h.lockSystems);
  v.field("errorColor", h.errorColor);
  v.field("warningColor", h.warningColor);
  v.field("remarkColor", h.remarkColor);
  v.field("commentColor", h.commentColor);
  v.field("nonHarmonicColor", h.nonHarmonicColor);
  v.field("nonHarmonicTextColor", h.nonHarmonicTextColor);
  v.field("sonorityNumberColor", h.sonorityNumberColor);
  v.field("assessmentType", h.assessmentType);
  v.field("theoryColor", h.theoryColor);
  v.field("draggableColor", h.draggableColor);
  v.field("tupletBracketSeparation", h.tupletBracketSeparation);
  v.field("tupletBracketHSeparation", h.tupletBracketHSeparation);
  v.field("tupletBracketHeight", h.tupletBracketHeight);
  v.field("tupletFontSize", h.tupletFontSize);
  v.field("tupletBracketThickness", h.tupletBracketThickness);
}

// The number of arguments picks the form: with two, a missing key leaves the field alone; with
// three, the field gets the fallback. Whether this reads or writes is up to the archive.
struct ArchiveVisitor
{
  Archive& archive;
  template <class T>
  void field(const char* key, T& value)
  {
    archive.Field(key, value);
  }
  template <class T, class D>
  void field(const char* key, T& value, const D& missing)
  {
    archive.Field(key, value, missing);
  }
};

// Drops the fallback, since the text shows the field's present value and not what a missing key
// would read as.
struct DescribeVisitor
{
  Describer& out;
  template <class T>
  void field(const char* key, T& value)
  {
    out.add(key, value);
  }
  template <class T, class D>
  void field(const char* key, T& value, const D&)
  {
    out.add(key, value);
  }
};
} // namespace

void House::serialize(Archive& archive)
{
  visitStoredFields(*this, ArchiveVisitor{archive});
}

juce::String House::describe() const
{
  Describer out;
  House& self = const_cast<House&>(*this); // the visitor only reads here
  visitStoredFields(self, DescribeVisitor{out});
  // These three are not in visitStoredFields and would be absent from the text without their own
  // lines.
  out.add("LedgerLineExtraOuter", LedgerLineExtraOuter);
  out.add("showAllAnalysisSymbols", showAllAnalysisSymbols);
  out.add("theoryLineDisplayStyle", theoryLineDisplayStyle);
  return out.text;
}

void serializeOptionalHouse(Archive& archive, ArchiveKey key, std::unique_ptr<House>& style, const House* sibling)
{
  if (archive.IsWriting())
  {
    if (style != nullptr)
      archive.WriteReference(key, style.get());
    return;
  }
  // From here until the entry has been read, each early return leaves the style as it was.
  if (!archive.IsReading() || archive.HasFailed())
    return;
  const ArchiveReadNode node = archive.TakeChild(key);
  if (!node.IsValid())
    return;
  House* read = nullptr;
  if (!archive.ReadReferenceNode(node, read))
    return;
  // The order of the cases guards ownership. An object the style already owns must be left in
  // place, because reset with the same pointer would destroy it. One owned by the sibling is
  // copied before Claim is asked. Any other object is taken over if Claim agrees; otherwise the
  // style keeps what it had.
  if (read == nullptr)
    style.reset();
  else if (read == style.get())
    return;
  else if (read == sibling)
    style = std::make_unique<House>(*read);
  else if (archive.Claim(read))
    style.reset(read);
}

namespace
{
// The notation flow's float list as the archive reads it: the stored size is
// written like any counted array's, but reading appends one element per
// stored float instead of trusting it.
struct FloatLeaves
{
  // A reference, so what the archive appends lands directly in the caller's list.
  juce::Array<float>& values;
};
} // namespace
} // namespace modern

// Tells the archive how to walk, clear and fill the wrapper. It has to stand before
// serializeFloatList, which hands a FloatLeaves to the archive.
template <>
struct ArchiveContainer<modern::FloatLeaves>
{
  static constexpr bool value = true;
  using Container = modern::FloatLeaves;
  using Element = float;
  static constexpr bool counted = false;
  static constexpr bool owning = false;
  static std::size_t Size(const Container& c) { return std::size_t(c.values.size()); }
  template <class F>
  static void ForEach(Container& c, F&& f)
  {
    for (float& v : c.values)
      f(v);
  }
  // clearQuick empties the list but keeps its storage for the elements that follow.
  static void Clear(Container& c) { c.values.clearQuick(); }
  static void Append(Container& c, float&& v) { c.values.add(v); }
};

namespace modern
{
void serializeFloatList(Archive& archive, ArchiveKey key, juce::Array<float>& values)
{
  if (archive.IsWriting())
  {
    archive.Field(key, values);
    return;
  }
  if (!archive.IsReading() || archive.HasFailed())
    return;
  const ArchiveReadNode node = archive.TakeChild(key);
  if (!node.IsValid())
    return;
  // The size the file states, to compare with what it holds.
  std::uint64_t stated = 0;
  ArchiveCursor cursor = node.GetCursor();
  // Below version 2 no size is looked for, and a size that cannot be read counts as absent; in
  // both cases the comparison at the end is skipped.
  const bool hasSize = archive.GetVersion() >= 2 && cursor.ReadVarint(stated);
  FloatLeaves leaves{values};
  if (!archive.ReadContainerNode(node, leaves))
    return;
  // With a stated size of 5 and four stored floats, the list keeps its four elements and the
  // warning is logged; nothing is padded or cut off.
  if (hasSize && stated != std::uint64_t(values.size()))
    prim::console.Line("Warning: the float list \"")
        << prim::TextFromUTF8(key.View().data(), prim::count(key.View().size())) << "\" states "
        << prim::int64(stated) << " elements but holds " << values.size();
}
} // namespace modern

namespace lumo
{
void serialize(Archive& archive, Color& color)
{
  // A channel that is not a finite number reads as a missing one.
  const auto channel = [&archive](ArchiveKey key, float& value, float missing) {
    // The fallback given to Field covers an absent key, the test after it a stored NaN or
    // infinity. The test applies to reading alone, so writing does not alter the colour.
    archive.Field(key, value, missing);
    if (archive.IsReading() && !std::isfinite(value))
      value = missing;
  };
  channel("R", color.red, 0.0f);
  channel("G", color.green, 0.0f);
  channel("B", color.blue, 0.0f);
  channel("A", color.alpha, 1.0f);
}
} // namespace lumo

namespace norv
{
void serialize(Archive& archive, AnalysisSettings& settings)
{
  // The strings are the keys in existing files: a respelled one would count as missing there and
  // leave its switch unread.
  archive.Field("allowModulation", settings.allowModulation);
  archive.Field("classifyNonHarmonicTones", settings.classifyNonHarmonicTones);
  archive.Field("checkUnresolvedLeadingTones", settings.checkUnresolvedLeadingTones);
  archive.Field("consolidateStrongAugmented", settings.consolidateStrongAugmented);
  archive.Field("allowDominantTriadConfirmsHomeKey", settings.allowDominantTriadConfirmsHomeKey);
  archive.Field("allowLoweredSeventhScaleDegee", settings.allowLoweredSeventhScaleDegee);
  archive.Field("allowDeceptiveSecondaries", settings.allowDeceptiveSecondaries);
}
} // namespace norv

namespace modern
{
void House::hideGradingMarkup()
{
  // With showInScoreGraphics and showAnalysisMarkup both off, engraveNonSpanningMarkupTokens
  // returns before it draws or colours anything, selector diamonds included. The former values are
  // not kept, so a caller that wants them back must save them first.
  showErrors = showWarnings = showRemarks = showComments = false;
  showInScoreGraphics = showAbbreviationsAboveScore = showAnalysisMarkup = false;
}
} // namespace modern
