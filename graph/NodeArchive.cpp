/*
 * Moves music graph nodes, analysis records and rationals in and out of an Archive. Each routine
 * hands its fields by reference to Archive::Field, and the archive's direction decides whether
 * they are stored or filled, so one list of keys describes both ways. Code that has to run on
 * loading alone sits behind IsReading: clearing working values, replacing unusable numbers,
 * rebuilding a value from its parts. Node classes are found by name through NodeRegistry, while
 * the records nodes hold by value go through the free functions further down.
 */
#include "graph/NodeArchive.h"

#include <cmath>

#include "rubric/PointDistribution.h"
#include "graph/AnalysisToken.h"
#include "graph/MarkupToken.h"
#include "tonal/TheoryLineEntry.h"

namespace
{
// A packed word (note, chord type, interval) stored bit for bit as a signed
// 32-bit field.
template <class Packed>
void packedField(Archive& archive, const char* key, Packed& value)
{
  // The field works on a local copy because the packed types are reached through getWord and
  // setWord. A word of 0xFFFFFFFE travels as -2, and the cast below turns it back into the same
  // bits.
  auto word = static_cast<prim::int32>(value.getWord());
  // The value changes only when the archive is being read and the field succeeded; otherwise it
  // keeps the word it had, and writing never touches it.
  if (archive.Field(key, word) && archive.IsReading())
    value.setWord(static_cast<menc::Word>(word));
}
} // namespace

namespace graph
{
// The registry is a function-local static, built by the lambda on the first call and shared by all
// later ones. The language makes that first construction safe when several threads arrive
// together.
const ArchiveRegistry<Node>& NodeRegistry()
{
  // Subclasses come before their bases; matching is by exact class anyway.
  static const ArchiveRegistry<Node> registry = [] {
    ArchiveRegistry<Node> r;
    // The null pointers passed to add carry nothing but a type, and none is dereferenced. Names
    // come from ArchiveClassName, so a class added to this list also needs its
    // SNV_GRAPH_CLASS_NAME line in the header; both lists now hold the same 17 classes.
    auto add = [&r](auto* type) {
      using C = std::remove_pointer_t<decltype(type)>;
      r.Add<C>(ArchiveClassName<C>::name);
    };
    add(static_cast<MarkFloat*>(nullptr));
    add(static_cast<TieSpan*>(nullptr));
    add(static_cast<ArticulationMarking*>(nullptr));
    add(static_cast<AnalysisToken*>(nullptr));
    add(static_cast<BarlineToken*>(nullptr));
    add(static_cast<ChordToken*>(nullptr));
    add(static_cast<ClefToken*>(nullptr));
    add(static_cast<KeySignatureToken*>(nullptr));
    add(static_cast<MarkupToken*>(nullptr));
    add(static_cast<MarkupTokenContainer*>(nullptr));
    add(static_cast<MeterToken*>(nullptr));
    add(static_cast<Float*>(nullptr));
    add(static_cast<Island*>(nullptr));
    add(static_cast<Marking*>(nullptr));
    add(static_cast<NoteNode*>(nullptr));
    add(static_cast<Property*>(nullptr));
    add(static_cast<Token*>(nullptr));
    return r;
  }();
  return registry;
}

//------------------------------------------------------------------------------
// Node bodies. The intermediate bases (Float, Marking, Token) add nothing, and
// nothing of graph::Node (label, links) is stored here: the score graph stores
// labels and links itself.

void MusicNode::serialize(Archive& archive) { archive.Field("Properties", properties); }

void MarkFloat::serialize(Archive& archive)
{
  // The call has to stay qualified: a plain serialize(archive) would enter this same function
  // again without end. The other node bodies below follow the same pattern.
  MusicNode::serialize(archive);
  archive.Field("Mark", mark);
}

void ArticulationMarking::serialize(Archive& archive)
{
  MusicNode::serialize(archive);
  archive.Field("Mark", mark);
}

void AnalysisToken::serialize(Archive& archive)
{
  MusicNode::serialize(archive);
  archive.Field("Style", style);
  archive.Field("Role", role);
  archive.Field("AnalysisLocked", analysisLocked);
  archive.Field("SonorityLocked", sonorityLocked);
  archive.Field("IndependentStudentAnalysis", independentStudentAnalysis);
  archive.Field("AutomaticAnalysis", automaticAnalysis);
  archive.Field("OverrideAnalysis", overrideAnalysis);
  archive.Field("StudentAnalysis", studentAnalysis);
  archive.Field("NoteNodes", noteNodes);
  archive.Field("Flags", flags);
}

void BarlineToken::serialize(Archive& archive)
{
  MusicNode::serialize(archive);
  archive.Field("Barline", barline);
}

void ChordToken::serialize(Archive& archive)
{
  MusicNode::serialize(archive);
  archive.Field("Duration", duration);
  archive.Field("Beat", beat);
  archive.Field("InstantDuration", instantDuration);
  // Stored like the other fields despite its name; nothing here recomputes it after a load.
  archive.Field("CachedVoiceID", cachedVoiceID);
  archive.Field("StaffIndexID", staffIndexID);
  archive.Field("Measure", measure);
  archive.Field("Beams", beams);
  archive.Field("startTuplet", startTuplet);
  archive.Field("endTuplet", endTuplet);
  archive.Field("tupletNum1", tupletNum1);
  archive.Field("tupletNum2a", tupletNum2a);
  archive.Field("tupletNum2", tupletNum2);
}

void ClefToken::serialize(Archive& archive)
{
  MusicNode::serialize(archive);
  archive.Field("Clef", clef);
}

void KeySignatureToken::serialize(Archive& archive)
{
  MusicNode::serialize(archive);
  archive.Field("Key", key);
  archive.Field("KeySignature", keySignature);
}

void MeterToken::serialize(Archive& archive)
{
  MusicNode::serialize(archive);
  archive.Field("Meter", meter);
}

void NoteNode::serialize(Archive& archive)
{
  MusicNode::serialize(archive);
  // The raw note is a packed word, so it needs packedField; the two fields after it go to the
  // archive directly.
  packedField(archive, "Raw", raw);
  archive.Field("Locked", locked);
  archive.Field("RestPosition", restPosition);
}

void Property::serialize(Archive& archive)
{
  MusicNode::serialize(archive);
  archive.Field("Value", value);
}

void MarkupToken::serialize(Archive& archive)
{
  MusicNode::serialize(archive);
  archive.Field("mirrorSelectionNodes", mirrorSelectionNodes);
  // Both parent links are restored from what was stored. They are not rebuilt from the container's
  // list, so code that moves a token has to keep the link and the list in step before saving.
  archive.Field("parentAnalysisToken", parentAnalysisToken);
  archive.Field("parentContainer", parentContainer);
  archive.Field("annotation", annotation);
  archive.Field("notes", notes);
  archive.Field("colorizedNotes", colorizedNotes);
  archive.Field("intervalString", intervalString);
  archive.Field("analysisType", analysisType);
}

void MarkupTokenContainer::serialize(Archive& archive)
{
  MusicNode::serialize(archive);
  // The container owns its markings: reading deletes the ones it held and
  // claims each one read, so a marking listed twice fails the load.
  archive.Field("markupTokens", markupTokens);
  archive.Field("parentAnalysisToken", parentAnalysisToken);
  // The spelling of this key belongs to the stored form, so correcting it would change what is
  // written. The indices are not compared with the length of markupTokens here.
  archive.Field("validIndecies", validIndecies);
  archive.Field("indexToDisplay", indexToDisplay);
}
} // namespace graph

//------------------------------------------------------------------------------
// Analysis records

namespace menc
{
void serialize(Archive& archive, TheoryLineEntry& e)
{
  if (archive.IsReading())
  {
    // A loaded entry never carries the working values of an earlier run.
    e.sonorityNumber = -1;
    // These working fields have no key below, so without the reset an entry object that is read
    // into again would keep its old ones.
    e.keyRegion1 = -1;
    e.keyRegion2 = -1;
    e.island = nullptr;
  }
  archive.Field("redundant", e.redundant);
  archive.Field("tonicization", e.tonicization);
  packedField(archive, "chordType", e.chordType);
  archive.Field("keyTonic", e.keyTonic);
  archive.Field("keyMode", e.keyMode);
  archive.Field("keySignature", e.keySignature);
  archive.Field("scaleDegree", e.scaleDegree);
  archive.Field("pitch", e.pitch);
  archive.Field("octave", e.octave);
  packedField(archive, "chordType2", e.chordType2);
  archive.Field("keyTonic2", e.keyTonic2);
  archive.Field("keyMode2", e.keyMode2);
  archive.Field("scaleDegree2", e.scaleDegree2);
  packedField(archive, "interval", e.interval);
  archive.Field("meter", e.meter);
  archive.Field("duration", e.duration);
  archive.Field("text", e.text);
  archive.Field("metricStress", e.metricStress);
  archive.Field("chordFunction", e.chordFunction);
  archive.Field("chordUsage", e.chordUsage);
  archive.Field("figure", e.figure);
  archive.Field("pitch2", e.pitch2);
  archive.Field("octave2", e.octave2);
  archive.Field("inactive", e.inactive);
  archive.Field("figbass", e.figuredBass);
  // The same key occurs on two levels: here it names the whole record, and inside that record's
  // own serialize it names the array of numbers.
  archive.Field("PointDistribution", e.points);
  // Kept in the stored order: the list is not sorted again on reading.
  archive.Field("Annotations", e.annotations);
}

void serialize(Archive& archive, TheoryAnnotation& a)
{
  // Keys need not match member names: "type" holds code, just as "figbass" above holds
  // figuredBass.
  archive.Field("type", a.code);
  archive.Field("level", a.level);
  archive.Field("data1", a.data1);
  archive.Field("data2", a.data2);
  archive.Field("ignored", a.ignored);
  archive.Field("label", a.label);
  archive.Field("explanation", a.explanation);
  archive.Field("abbreviation", a.abbreviation);
}
} // namespace menc

void serialize(Archive& archive, PointDistribution& points)
{
  int count = PointDistribution::Slots;
  // The view lies directly over the record's slots, so reading fills them in place and the loop
  // below can inspect them afterwards.
  Archive::ArrayView<double> view(points.slots, &count);
  archive.Field("PointDistribution", view);
  // A value that is not finite would make every sum of grading and the
  // report's numbers meaningless; it reads as a new record's 0.
  if (archive.IsReading())
    for (double& slot : points.slots)
      if (!std::isfinite(slot))
        slot = 0.0;
}

namespace prim
{
void serialize(Archive& archive, Rational<long>& value)
{
  long numerator = value.Numerator();
  long denominator = value.Denominator();
  if (archive.IsReading())
  {
    // Cleared so that the rational built below takes its parts from the archive alone and never
    // mixes in half of the old value.
    numerator = 0;
    denominator = 0;
  }
  // Both fields use the same key, so their order is what tells them apart: 3/4 is written as 3,
  // then 4, and swapping these two lines would read it back as 4/3.
  archive.Field("", numerator);
  archive.Field("", denominator);
  if (archive.IsReading())
    value = Rational<long>(numerator, denominator);
}
} // namespace prim
