// Names, labels and explanation sentences of the findings.
#include "checker/ErrorCodes.h"
#include "tests/checker/Checked.h"
#include "tonal/ChordNaming.h"

#include <gtest/gtest.h>

namespace
{
using snvtest::Checked;

// Builds a finding by hand, with the label and abbreviation looked up from the code, so a test can
// explain codes and data that the checked score itself does not produce. The label is the one-line
// form of the name; explainChromaticChord gets nothing but this annotation, so its heading has to
// come from here or from the code.
menc::TheoryAnnotation annotation(int code, int data1 = 0, int data2 = 0)
{
  menc::TheoryAnnotation a;
  a.set(prim::uint16(code), 4, data1, data2);
  a.label = norv::errorCodeName(code, false);
  a.abbreviation = norv::errorCodeLabel(code);
  return a;
}

// Explains a hand-built finding against a real sonority. The text follows the code and data passed
// in, not whether the chord really has the problem. For the two-voice and melodic codes, data1 and
// data2 are voice indices counted from the bass, starting at 0.
juce::String explain(const Checked& k, int sonority, int code, int data1 = 0, int data2 = 0)
{
  return norv::errorCodeExplanation(k.context, annotation(code, data1, data2), k.sonority(sonority)).juceString();
}

TEST(ErrorCodes, NamesAndLabels)
{
  // The second argument chooses between a one-line name and one broken over two lines for display.
  // A short name such as "N6 Motion" has no break even when true is passed, and an unknown code
  // gives a placeholder instead of an empty string.
  EXPECT_EQ(norv::errorCodeName(514, false), "Parallel Fifths");
  EXPECT_EQ(norv::errorCodeName(514, true), "Parallel\nFifths");
  EXPECT_EQ(norv::errorCodeName(527, false), "Unresolved Leading Tone");
  EXPECT_EQ(norv::errorCodeName(522, true), "N6 Motion");
  EXPECT_EQ(norv::errorCodeName(600, false), "<<No Label>>");
  EXPECT_EQ(norv::errorCodeLabel(600), "<NoLbl>");
  // The literal is split after \x95 because a hex escape takes in every hex digit that follows it:
  // "\x958" would be read as one oversized escape. The D in the label of 1334 is a hex digit too
  // and needs the same split.
  EXPECT_EQ(norv::errorCodeLabel(360), juce::String(juce::CharPointer_UTF8("\xE2\x87\x95" "8")));
  EXPECT_EQ(norv::errorCodeLabel(523), juce::String(juce::CharPointer_UTF8("A6\xE2\x86\x92")));
  EXPECT_EQ(norv::errorCodeLabel(1334), juce::String(juce::CharPointer_UTF8("\xE2\x87\x95" "D")));
  // Labels that codes share.
  EXPECT_EQ(norv::errorCodeLabel(527), norv::errorCodeLabel(974));
  // A shared label means the abbreviation cannot identify a finding: 521 and 975 have different
  // explanations (an unresolved and a doubled seventh) under one label. Compare codes instead.
  EXPECT_EQ(norv::errorCodeLabel(521), norv::errorCodeLabel(975));
  EXPECT_EQ(norv::errorCodeLabel(976), norv::errorCodeLabel(978));
  EXPECT_EQ(norv::errorCodeName(1328, false), norv::errorCodeName(1330, false));
}

TEST(ErrorCodes, ParallelsNameTheVoicesAsTheScoreNumbersThem)
{
  // In these four-voice scores the voice number is 4 minus the index, so the bass, written first,
  // is voice 4. The finding belongs to the chord the voices leave, sonority 0.
  const char* expected =
      "Parallel Fifths between voice 4 and voice 3. Parallel fifths occur when two voices, separated by a perfect "
      "fifth, move melodically by the same interval from one chord to the next. In this case voice 4 moves by major "
      "second from C3 to D3 and voice 3 moves by major second from G3 to A3.";
  // Four staves, and a grand staff whose staves list their voices from the
  // last to the first.
  for (const char* score : {"4/4 | C3 G3 E4 C5 | D3 A3 F4 D5", "4/4 grand | C3 G3 E4 C5 | D3 A3 F4 D5"})
  {
    Checked k(score);
    EXPECT_EQ(k.explanation(0, 514), expected) << score;
    // The same pair of chords also has octaves, C3-C5 to D3-D5, so one sonority carries several
    // findings and the code picks the one to explain.
    EXPECT_TRUE(k.explanation(0, 513).startsWith("Parallel Octaves between voice 4 and voice 1.")) << score;
  }

  // Indices 1 and 2 hold the fifths F3-C4 and G3-D4, giving voices 3 and 2, while the bass moves
  // the other way. This shows that the numbering is not tied to the bass.
  Checked inner("4/4 | A2 F3 C4 A4 | G2 G3 D4 B4");
  EXPECT_EQ(inner.explanation(0, 514),
            "Parallel Fifths between voice 3 and voice 2. Parallel fifths occur when two voices, separated by a "
            "perfect fifth, move melodically by the same interval from one chord to the next. In this case voice 3 "
            "moves by major second from F3 to G3 and voice 2 moves by major second from C4 to D4.");

  // Starting notes in symbols, arrival notes in letters.
  Checked sharps("4/4 | E3 B3 G#4 E5 | F#3 C#4 A4 F#5");
  EXPECT_TRUE(sharps.explanation(0, 514).endsWith("voice 4 moves by major second from E3 to Fs3 and voice 3 moves by "
                                                  "major second from B3 to Cs4."));
}

TEST(ErrorCodes, VoicingAndMelodicExplanations)
{
  Checked crossing("4/4 | C3 G3 E4 C4");
  EXPECT_EQ(crossing.explanation(0, 357),
            "Voice Crossing between voice 2 and voice 1. Voice crossing occurs when a lower voice is higher than an "
            "upper voice, or vice versa. In this case the note E4 in voice 2 is above the note C4 in voice 1.");

  Checked overlap("4/4 | C3 C4 G4 E5 | F3 A4 B4 D5");
  // An overlap is filed on the second chord, unlike parallels: A4 is compared with the G4 before
  // it, and within its own chord it still lies below B4. In the hand-built case further down, the
  // order of the indices alone decides the wording: 2, 1 yields "below" although B4 is higher than
  // C4.
  EXPECT_EQ(overlap.explanation(1, 358),
            "Voice Overlap between voice 3 and voice 2. Voice overlap occurs when a lower voice moves above an upper "
            "voice from the previous chord, or vice versa. In this case the note A4 in voice 3 is above the note G4 "
            "in voice 2.");
  // The upper voice falling below: B's index is the smaller one.
  EXPECT_TRUE(explain(overlap, 1, 358, 2, 1).endsWith("the note B4 in voice 2 is below the note C4 in voice 3."));

  Checked spacing("4/4 | C3 G3 E4 G5");
  EXPECT_EQ(spacing.explanation(0, 360),
            "Voice Spacing is more than an octave between the note E4 in voice 2 and the note G5 in voice 1. "
            "Intervals larger than an octave should only occur between the bass and tenor.");

  Checked melodic("4/4 | D3 D4 F4 D5 | E3 D4 G#4 B4");
  EXPECT_EQ(melodic.explanation(0, 520),
            "Augmented Interval in voice 2. In this case an augmented second is formed when voice 2 moves from F4 "
            "to G#4.");
  // The heading comes from the code, but the interval is measured from the notes: D3 to E3 is
  // named a major second even under code 519.
  EXPECT_EQ(explain(melodic, 0, 519, 0),
            "Diminished Interval in voice 4. In this case a major second is formed when voice 4 moves from D3 to E3.");
}

TEST(ErrorCodes, ChordAndLeadingToneExplanations)
{
  Checked k("4/4 | G2 D4 B4 F5 | C3 C4 C5 E5 | C3 G3 B3 C5");
  EXPECT_EQ(explain(k, 0, 521),
            "Unresolved Seventh of chord. Seventh tones typically resolve downward by step to the third or fifth of "
            "the next chord.");
  EXPECT_EQ(explain(k, 2, 969), "Unidentified Chord. The notes C3 G3 B3 C5 are not recognized as a chord.");
  // The chord's name is taken from the sonority's own chordType, so this checks the sentence
  // around it without fixing how the chord is identified.
  EXPECT_EQ(explain(k, 1, 971), "Missing Third of chord. In this case the chord is a " +
                                    menc::chordName(k.sonority(1).chordType).juceString() + ".");
  EXPECT_EQ(explain(k, 0, 974),
            "Doubled Leading Tone in chord.  Doubled leading tones may cause parallel octaves when resolved.");
  EXPECT_EQ(explain(k, 0, 975),
            "Doubled Seventh of chord. Seventh tones should not be doubled since their proper resolution would then "
            "involve parallel octaves.");

  // The leading tone's voice moved to its next new note; on the last
  // sonority the sentence ends after the rule.
  EXPECT_EQ(explain(k, 0, 527, 2),
            "Unresolved Leading Tone in the soprano voice. A leading tone in an outer voice normally resolves up a "
            "minor second to the note of resolution but in this case the soprano moved to C5.");
  EXPECT_TRUE(explain(k, 0, 527, 0).startsWith("Unresolved Leading Tone in the bass voice."));
  EXPECT_TRUE(explain(k, 2, 527, 3).endsWith("to the note of resolution."));
  // B4 lasts a half note and is still held at sonority 1, so the search for the note it moves to
  // must pass over that sonority and reach C5 at sonority 2.
  Checked held("4/4 | G2 D4 B4:1/2 G5 | - - - F5 | C3 C4 C5 E5");
  EXPECT_TRUE(explain(held, 0, 527, 2).endsWith("the soprano moved to C5."));
}

TEST(ErrorCodes, ChromaticChordExplanations)
{
  // These sentences need no score: the code and data1 together select one. The comparison is
  // exact, so any change to the wording, spelling included, must be made here as well.
  EXPECT_EQ(norv::explainChromaticChord(annotation(978, 17)),
            "N6 Doubling. The Neapolitan sixth chord should not contain a doubled root because its proper resolution "
            "(typically by step downward to the first scale degee or by a diminished third to the leading tone) "
            "would then involve parallel octaves.");
  EXPECT_EQ(norv::explainChromaticChord(annotation(523, 5)),
            "Aug6 Motion. When a French Augmented Sixth chord moves to the dominant chord the third above the bass "
            "shuld descend by half-step to the third of the dominant chord.");
  EXPECT_EQ(norv::explainChromaticChord(annotation(977, 2)),
            "Atypical Augmented Sixth. The German Augmented sixth chord should not resolve directly to the dominant "
            "chord because proper voice leading would then involve parallel fifths between the bass and the note a "
            "perfect fifth above that");
  EXPECT_EQ(norv::explainChromaticChord(annotation(979, -1)).juceString().substring(0, 60),
            "Aug6 Doubling. The lowest tone of the Augmented Sixth Chord ");
  // A case without a sentence leaves the name alone.
  EXPECT_EQ(norv::explainChromaticChord(annotation(523, 9)), "Aug6 Motion");
  // Zero, the default for data1, selects no sentence for 979, whereas -1 does, so the sign of
  // data1 has to survive being stored in the annotation.
  EXPECT_EQ(norv::explainChromaticChord(annotation(979, 0)), "Aug6 Doubling");
}

TEST(ErrorCodes, FallbackTexts)
{
  Checked k("4/4 | C3 G3 E4 C5 | D3 A3 F4 D5");
  // Code 359 has a name but no sentence, and 600 has neither, so the fallback for 600 contains the
  // placeholder name.
  EXPECT_EQ(explain(k, 0, 359), "Sorry, no explanation for Voice Range.");
  EXPECT_EQ(explain(k, 0, 600), "Sorry, no explanation for <<No Label>>.");
  // No next note to name on the last sonority.
  EXPECT_EQ(explain(k, 1, 514, 0, 1), "explainParallels: Shouldn't happen: missing a next event");
  EXPECT_EQ(explain(k, 1, 520, 2), "explainMelodic: Shouldn't happen: missing a previous event");
}
} // namespace
