#include "checker/AnalysisContext.h"
#include "checker/KeyAnalysis.h"

#include "graph/MusicNode.h"
#include "score/Music.h"
#include "tests/support/ScoreText.h"
#include "theory/SymbolParsers.h"
#include "tonal/DegreeText.h"
#include "tonal/KeyCode.h"
#include "tonal/ScaleDegree.h"

#include <gtest/gtest.h>

using namespace norv;

namespace
{
// Spellings: letter * 8 + accidental (2 natural).
constexpr int C = 2, D = 10, E = 18, F = 26, G = 34, A = 42, B = 50, Bb = 49, Fs = 27;

struct Analysis
{
  std::unique_ptr<menc::Music> music;
  AnalysisContext context;

  explicit Analysis(const char* text, AnalysisSettings settings = AnalysisSettings())
      : music(snvtest::scoreFromText(text)), context(settings)
  {
    context.run(*music, 0);
  }

  std::string numerals()
  {
    testing::internal::CaptureStdout();
    context.printRomanNumerals(true);
    return trimmed(testing::internal::GetCapturedStdout());
  }

  std::string functions()
  {
    testing::internal::CaptureStdout();
    context.printRomanNumerals(false);
    return trimmed(testing::internal::GetCapturedStdout());
  }

  std::string centers(int columns = 40)
  {
    testing::internal::CaptureStdout();
    context.printTonalCenters(columns);
    return testing::internal::GetCapturedStdout();
  }

  const menc::TheoryLineEntry& entry(int i) const { return *context.getEntry(i); }
  const TonalCenter* center(int tonic, int mode) const
  {
    for (const TonalCenter* c : context.tonalCenters)
      if (c->tonic == tonic && c->mode == mode)
        return c;
    return nullptr;
  }

  static std::string trimmed(std::string s)
  {
    if (!s.empty() && s.back() == '\n')
      s.pop_back();
    return s;
  }
};

// Four voices on a grand staff in C major (no accidentals), quarter notes.
std::string inC(const char* chords, const char* options = "grand 4/4 key:0")
{
  return std::string(options) + " " + chords;
}
} // namespace

TEST(KeyAnalysis, RomanNumeralsAndFunctionsOfSimpleProgressions)
{
  struct Case
  {
    const char* chords;
    const char* numerals;
    const char* functions;
  };
  const Case cases[] = {
      // I - IV - V - I
      {"| C3 G3 E4 C5 | F2 F3 A4 C5 | G2 D4 B4 G5 | C3^ E4^ G4^ C5^", "C:I IV V I", "T PD D T"},
      // An applied dominant: V7/V is dominant, and V after it continues its group.
      {"| C3 G3 E4 C5 | D3 F#3 C4 A4 | G2 G3 B3 D5 | C3^ G3^ C4^ E5^", "C:I V7/V V I", "T D D T"},
      // A single triad.
      {"| C3 G3 E4 C5", "C:I", "T"},
      // I - vi - V - I: the submediant before the dominant is predominant.
      {"| C3 G3 E4 C5 | A2 A3 E4 C5 | G2 G3 D4 B4 | C3^ G3^ E4^ C5^", "C:I vi V I", "T PD D T"},
      // V - vi - V: after the dominant the submediant stays tonic.
      {"| G2 G3 D4 B4 | A2 A3 E4 C5 | G2 G3 D4 B4 | C3^ G3^ E4^ C5^", "C:V vi V I", "D T D T"},
      // Rests and unidentified sonorities.
      {"| C3 G3 E4 C5 | R R R R | C3 D3 E3 F3 | C3^ G3^ E4^ C5^", "C:I . . I", "T . . T"},
  };
  for (const Case& c : cases)
  {
    Analysis a(inC(c.chords).c_str());
    EXPECT_EQ(a.numerals(), c.numerals) << c.chords;
    EXPECT_EQ(a.functions(), c.functions) << c.chords;
  }
}

TEST(KeyAnalysis, CadentialSixFourByMetricStress)
{
  // 4/4 stresses: beat 1 5, beat 2 3, beat 3 4, beat 4 3.
  Analysis strong(inC("| C3 G3 E4 C5 | F2 F3 A4 C5 | G2 G3 C4 E5 | G2 G3 B3 D5 | C3^ G3^ C4^ E5^").c_str());
  EXPECT_EQ(strong.numerals(), "C:I IV I64 V I");
  EXPECT_EQ(strong.functions(), "T PD D D T");
  EXPECT_EQ(strong.entry(2).getChordUsage(), 1);
  EXPECT_EQ(strong.entry(3).getChordUsage(), 0);
  // Figured bass in the home key.
  EXPECT_EQ(strong.entry(2).getFiguredBass(), "6\n4");
  EXPECT_EQ(strong.entry(3).getFiguredBass(), "");
  testing::internal::CaptureStdout();
  strong.context.printFiguredBass();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "3\t6,4\n");

  // The six-four on beat 4, the dominant on the next downbeat: not cadential.
  Analysis weak(inC("| C3 G3 E4 C5 | F2 F3 A4 C5 | F2 F3 A4 C5 | G2 G3 C4 E5 | G2 G3 B3 D5 | C3^ G3^ C4^ E5^")
                    .c_str());
  EXPECT_EQ(weak.functions(), "T PD PD T D T");
  EXPECT_EQ(weak.entry(3).getChordUsage(), 0);
}


TEST(KeyAnalysis, RootMotionsAndRepetitionMarks)
{
  Analysis a(inC("| G2 G3 D4 B4 | C3 G3 E4 C5 | C3 G3 E4 C5 | E3 G3 C4 C5 | E3 G3 C4 C5 | C3 G3 Eb4 C5 | G2 D4 G4 B4 "
                 "| R R R R | C3 G3 E4 C5 | G2 F3 D4 B4 | G2 F3 B3 G4")
                 .c_str());
  const AnalysisContext& c = a.context;
  const menc::Interval fourthUp = c.getSonority(0)->getRootMotion();
  EXPECT_TRUE(isPerfectFourth(fourthUp) && fourthUp.isAscending()) << fourthUp.getValue();
  const menc::Interval fourthDown = c.getSonority(5)->getRootMotion(); // C minor to G
  EXPECT_TRUE(isPerfectFourth(fourthDown) && fourthDown.isDescending());
  EXPECT_TRUE(c.getSonority(6)->getRootMotion().isUnset()); // into a rest
  EXPECT_EQ(c.getSonority(10)->getRootMotion().getWord(), menc::Interval(15).getWord()); // the last sonority

  // Same chord: 2; same root and kind in another inversion or with another
  // member missing: 1; another kind: 0; after a rest: never.
  const int marks[] = {0, 0, 2, 1, 2, 0, 0, 0, 0, 0, 1};
  for (int i = 0; i < 11; ++i)
  {
    EXPECT_EQ(c.getSonority(i)->getRedundancy(), marks[i]) << i;
    EXPECT_EQ(a.entry(i).getRedundant(), marks[i]) << i;
  }
  EXPECT_EQ(a.entry(1).getPitch(), C);
  EXPECT_EQ(a.entry(7).getPitch(), -1);
  EXPECT_EQ(a.entry(7).getInactive() & 1, 1);
  EXPECT_EQ(a.entry(0).getMetricStress(), 5);
  EXPECT_EQ(a.entry(3).getIsland(), static_cast<graph::Node*>(c.getSonority(3)->getIsland()));
}

TEST(KeyAnalysis, KeyConfirmations)
{
  struct Case
  {
    const char* score;
    bool dominantTriadConfirms;
    // Tonal centres as the report's first part prints them.
    const char* centers;
  };
  const Case cases[] = {
      // A dominant seventh resolving confirms the home key.
      {"grand 4/4 key:0 | G2 F3 D4 B4 | C3 G3 E4 C5", false, "  1: C 1 confirmation at 2\n"},
      // A dominant triad confirms the home key only with the setting.
      {"grand 4/4 key:0 | G2 G3 D4 B4 | C3 G3 E4 C5", true, "  1: C 1 confirmation at 2\n"},
      {"grand 4/4 key:0 | G2 G3 D4 B4 | C3 G3 E4 C5", false, "  1: C 0 confirmations at \n"},
      // Deceptive resolutions confirm the key of the dominant.
      {"grand 4/4 key:0 | G2 F3 D4 B4 | A2 E3 C4 C5", false, "  1: C 1 confirmation at 2\n"},
      {"grand 4/4 key:0 | G2 F3 D4 B4 | Ab2 Eb3 C4 C5", false, "  1: C 1 confirmation at 2\n"},
      // A leading-tone triad resolving up a minor second.
      {"grand 4/4 key:0 | B2 F3 D4 B4 | C3 G3 E4 C5", false, "  1: C 1 confirmation at 2\n  2: a 0 confirmations at \n"},
      // A major triad with a foreign third confirms a new key; its mode comes
      // from the chord it resolves to.
      {"grand 4/4 key:0 | D3 F#3 D4 A4 | G2 G3 D4 B4", false, "  1: C 0 confirmations at \n  2: G 1 confirmation at 2\n"},
      {"grand 4/4 key:0 | D3 F#3 D4 A4 | G2 G3 D4 Bb4", false, "  1: C 0 confirmations at \n  2: g 1 confirmation at 2\n"},
      // Both resolutions: the mode of the signature nearer C major.
      {"grand 4/4 key:0 | D3 F#3 D4 A4 | G2 G3 D4 B4 | D3 F#3 D4 A4 | G2 G3 D4 Bb4", false,
       "  1: C 0 confirmations at \n  2: G 2 confirmations at 4, 2\n"},
      // Six-four deferral: D7 - C64 - G7 confirms G at the G7, then G7 - C
      // confirms C.
      {"grand 4/4 key:0 | D3 F#3 C4 A4 | G2 G3 C4 E5 | G2 F3 B3 D5 | C3 G3 C4 E5", false,
       "  1: C 1 confirmation at 4\n  2: G 1 confirmation at 3\n"},
      // A dominant seventh as the last chord confirms nothing.
      {"grand 4/4 key:0 | C3 G3 E4 C5 | D3 F#3 C4 A4", false, "  1: C 0 confirmations at \n  2: a 0 confirmations at \n"},
      // Repeated chords on one root count as one chord A; a seventh anywhere
      // in the run makes it a dominant seventh.
      {"grand 4/4 key:0 | G2 G3 D4 B4 | G2 F3 D4 B4 | G2 G3 D4 B4 | C3 G3 E4 C5", false,
       "  1: C 1 confirmation at 4\n"},
  };
  for (const Case& c : cases)
  {
    AnalysisSettings settings;
    settings.allowDominantTriadConfirmsHomeKey = c.dominantTriadConfirms;
    Analysis a(c.score, settings);
    const std::string report = a.centers();
    const std::string centers = report.substr(0, report.find("Tonal theory:"));
    EXPECT_EQ(centers, std::string("Tonal centers:\n") + c.centers) << c.score;
  }
}

TEST(KeyAnalysis, KeyPassCentresBeforePruning)
{
  AnalysisContext c{AnalysisSettings()};
  auto music = snvtest::scoreFromText("grand 4/4 key:1 | B2 F3 D4 B4 | D3 F3 D4 A4");
  c.run(*music, 0);
  // Run the key pass alone on the walked sonorities.
  c.tonalCenters.clear();
  c.confirmations.clear();
  c.computeRootMotions();
  c.findTonalCenters(c.presetKey);
  // G major, E minor, then the implied tonic C of B diminished, which
  // confirms nothing but gets the mode whose signature is nearer G major's,
  // and C major's relative.
  ASSERT_EQ(c.tonalCenters.size(), 4);
  EXPECT_EQ(c.tonalCenters[0]->tonic, G);
  EXPECT_EQ(c.tonalCenters[1]->tonic, E);
  EXPECT_EQ(c.tonalCenters[1]->mode, 6);
  EXPECT_EQ(c.tonalCenters[2]->tonic, C);
  EXPECT_EQ(c.tonalCenters[2]->mode, 1);
  EXPECT_EQ(c.tonalCenters[3]->tonic, A);
  EXPECT_EQ(c.tonalCenters[3]->mode, 6);
  EXPECT_TRUE(c.confirmations.isEmpty());

  // A minor: centre 0 is A minor, centre 1 C major, and the home tonic for a
  // dominant triad is C.
  c.tonalCenters.clear();
  c.findTonalCenters(menc::KeyCode::make(8, 6));
  EXPECT_EQ(c.tonalCenters[0]->tonic, A);
  EXPECT_EQ(c.tonalCenters[1]->tonic, C);
  EXPECT_EQ(c.tonalCenters[1]->mode, 1);
  EXPECT_EQ(homeMajorTonic(menc::KeyCode::make(8, 6)), C);
  EXPECT_EQ(homeMajorTonic(menc::KeyCode::make(7, 2)), Bb); // G dorian
  EXPECT_TRUE(AnalysisContext::isHomeDominant(G, C));
  EXPECT_FALSE(AnalysisContext::isHomeDominant(F, C));
}

TEST(KeyAnalysis, SignatureHelpers)
{
  const int cMajor = menc::KeyCode::make(8, 1), sevenFlats = menc::KeyCode::make(1, 1),
            sevenSharps = menc::KeyCode::make(15, 1);
  EXPECT_TRUE(isDiatonicInSignature(F, cMajor));
  EXPECT_TRUE(isDiatonicInSignature(B, cMajor));
  EXPECT_FALSE(isDiatonicInSignature(Fs, cMajor));
  EXPECT_FALSE(isDiatonicInSignature(Bb, cMajor));
  EXPECT_TRUE(isDiatonicInSignature(25, sevenFlats)); // F flat
  EXPECT_FALSE(isDiatonicInSignature(F, sevenFlats));
  EXPECT_TRUE(isDiatonicInSignature(51, sevenSharps)); // B sharp
  EXPECT_FALSE(isDiatonicInSignature(24, cMajor));     // F double flat
  EXPECT_FALSE(isDiatonicInSignature(F, 0));
  EXPECT_FALSE(isDiatonicInSignature(-1, cMajor));

  const int gMajor = menc::KeyCode::make(9, 1), cMinor = menc::KeyCode::make(5, 6);
  EXPECT_EQ(closestKeyBySignature(gMajor, cMajor, cMinor), cMajor);
  EXPECT_EQ(closestKeyBySignature(menc::KeyCode::make(6, 1), cMajor, cMinor), cMinor); // E flat major
  // A tie goes to the reference key's mode, else to neither.
  const int dMajor = menc::KeyCode::make(10, 1), aMinor = menc::KeyCode::make(8, 6);
  EXPECT_EQ(closestKeyBySignature(gMajor, cMajor, dMajor), cMajor);
  EXPECT_EQ(closestKeyBySignature(menc::KeyCode::make(9, 6), aMinor, menc::KeyCode::make(10, 6)), aMinor);
  EXPECT_EQ(closestKeyBySignature(menc::KeyCode::make(9, 5), cMajor, dMajor), 0);

  EXPECT_EQ(transposePitchClass(B, 0x52), C);
  EXPECT_EQ(transposePitchClass(-1, 0x64), -1);
  EXPECT_EQ(transposePitchClass(4 * 8 + 4, 0x84), -1); // G double sharp up an augmented fourth
}

TEST(KeyAnalysis, ReadingsAndLoweredSeventh)
{
  // A minor: G major moving up a fourth to C reads as V of III.
  const char* score = "grand 4/4 key:0m | A2 E3 C4 A4 | G2 D3 B3 G4 | G2 G3 B3 D5 | C3 G3 E4 C5 | G2 G3 Bb3 D5 | "
                      "G2 G3 B3 D5 | C3 G3 E4 C5";
  Analysis off(score);
  const TonalCenter* aMinor = off.context.getHomeTonalCenter();
  ASSERT_EQ(aMinor->tonic, A);
  const int tonicized[] = {0, 0x31, 0x31, 0, 0, 0x31, 0};
  for (int i = 0; i < 7; ++i)
  {
    const TonalCenter::Reading& r = aMinor->readings[i];
    EXPECT_EQ(r.tonicizedDegree, tonicized[i]) << i;
    EXPECT_EQ(r.tonicizedQuality, tonicized[i] != 0 ? 3 : 0) << i;
    if (tonicized[i] != 0)
    {
      EXPECT_EQ(r.degree, 0) << i;
    }
  }
  EXPECT_EQ(aMinor->readings[0].degree, 0x12);
  EXPECT_EQ(aMinor->readings[3].degree, 0x31);

  AnalysisSettings settings;
  settings.allowLoweredSeventhScaleDegee = true;
  Analysis on(score, settings);
  EXPECT_EQ(on.context.getHomeTonalCenter()->readings[1].degree, 0x71);
  EXPECT_EQ(on.context.getHomeTonalCenter()->readings[1].tonicizedDegree, 0);

  // In C major: G7 reads V, E minor III, a rest nothing.
  Analysis c(inC("| G2 F3 D4 B4 | E3 G3 E4 B4 | R R R R | C3 G3 E4 C5").c_str());
  const TonalCenter* home = c.context.getHomeTonalCenter();
  EXPECT_EQ(home->readings[0].degree, 0x52);
  EXPECT_EQ(home->readings[0].chordType.getKind(), menc::DominantSeventh);
  EXPECT_EQ(home->readings[1].degree, 0x32);
  EXPECT_EQ(home->readings[2].degree, 0);
  EXPECT_EQ(home->readings.size(), 4);
}

TEST(KeyAnalysis, CompareAndPruneCentres)
{
  Analysis a(inC("| C3 G3 E4 C5 | F2 F3 A4 C5 | D3 F#3 D4 A4 | G2 G3 D4 B4").c_str());
  AnalysisContext& c = a.context;
  c.tonalCenters.clear();
  c.confirmations.clear();
  auto add = [&](int tonic, int mode, std::initializer_list<int> degrees, int confirmations = 0) {
    auto* center = c.tonalCenters.add(new TonalCenter(tonic, mode));
    for (int d : degrees)
    {
      TonalCenter::Reading r;
      r.degree = d;
      center->readings.add(r);
    }
    center->confirmations = confirmations;
  };
  add(C, 1, {0x12, 0x42, 0, 0x52});    // 0
  add(A, 6, {0x31, 0x61, 0, 0});       // 1: C reads all it reads and more
  add(D, 0, {0x72, 0x32, 0x12, 0x42}); // 2: no mode
  add(D, 1, {0, 0x32, 0x12, 0x42});    // 3
  add(G, 1, {0x42, 0, 0x52, 0x12}, 2); // 4: confirmed
  add(E, 6, {0x61, 0, 0x72, 0x32});    // 5: reads what G reads
  EXPECT_EQ(c.compareTonalCenters(0, 1), 1);
  EXPECT_EQ(c.compareTonalCenters(1, 0), 1);
  EXPECT_EQ(c.compareTonalCenters(2, 3), 2); // same tonic: the one without a mode
  EXPECT_EQ(c.compareTonalCenters(0, 4), -1);
  EXPECT_EQ(c.compareTonalCenters(4, 5), -2);
  // Every pair is compared before anything is removed: D without a mode
  // still covers E minor, so E minor goes too.
  c.pruneTonalCenters();
  ASSERT_EQ(c.tonalCenters.size(), 3);
  const int kept[][2] = {{C, 1}, {D, 1}, {G, 1}};
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(c.tonalCenters[i]->tonic, kept[i][0]);
    EXPECT_EQ(c.tonalCenters[i]->mode, kept[i][1]);
    EXPECT_EQ(c.tonalCenters[i]->index, i);
  }
}

TEST(KeyAnalysis, AssignmentWithoutConfirmations)
{
  // No confirmation: the home key spreads from both ends as far as it reads;
  // what lies between keeps no key.
  Analysis a(inC("| C3 G3 E4 C5 | F2 F3 A4 C5 | D3 F#3 D4 A4 | E3 G#3 E4 B4 | E3 G3 E4 B4 | R R R R | "
                 "F2 F3 A4 C5 | C3^ G3^ E4^ C5^")
                 .c_str());
  ASSERT_TRUE(a.context.confirmations.isEmpty());
  const int keys[] = {0, 0, -1, -1, 0, -1, 0, 0};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(a.entry(i).getKeyRegion1(), keys[i]) << i;
  EXPECT_EQ(a.numerals(), "C:I IV ? ? iii . IV I");
}

TEST(KeyAnalysis, AppliedChordsAndModulationSetting)
{
  // D7 resolving to G in C major: C does not read D7 but reads G, so D7 and
  // the D7 before it read as applied to V.
  const char* score = "grand 4/4 key:0 | C3 G3 E4 C5 | D3 F#3 C4 A4 | D3 F#3 C4 A4 | G2 G3 B3 D5 | C3^ G3^ C4^ E5^";
  Analysis a(score);
  const TonalCenter* home = a.context.getHomeTonalCenter();
  for (int i : {1, 2})
  {
    EXPECT_EQ(home->readings[i].tonicizedDegree, 0x52) << i;
    EXPECT_EQ(home->readings[i].tonicizedQuality, 3) << i;
  }
  EXPECT_EQ(a.numerals(), "C:I V7/V V7/V V I");
  const menc::TheoryLineEntry& applied = a.entry(1);
  EXPECT_TRUE(applied.isSecondary());
  EXPECT_EQ(applied.getScaleDegree(), 0x52);
  EXPECT_EQ(applied.getScaleDegree2(), 0x52);
  EXPECT_EQ(applied.getChordType2().getKind(), 3);

  // Without modulation every chord the home key reads, directly or as
  // applied, gets the home key and nothing else does.
  AnalysisSettings fixed;
  fixed.allowModulation = false;
  Analysis b("grand 4/4 key:0 | C3 G3 E4 C5 | D3 F#3 C4 A4 | G2 G3 B3 D5 | E3 G#3 B3 E5 | C3^ G3^ C4^ E5^", fixed);
  const int keys[] = {0, 0, 0, -1, 0};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(b.entry(i).getKeyRegion1(), keys[i]) << i;
  EXPECT_EQ(b.context.getHomeTonalCenter()->readings[1].tonicizedDegree, 0x52);

  // A deceptive resolution makes applied readings only with its setting:
  // G7 to A minor, in a score whose centres include A minor (which does not
  // read G7).
  const char* deceptive = "grand 4/4 key:0m | A2 E3 C4 A4 | G2 F3 B3 D5 | A2 E3 C4 C5";
  Analysis without(deceptive);
  AnalysisSettings allow;
  allow.allowDeceptiveSecondaries = true;
  Analysis with(deceptive, allow);
  EXPECT_EQ(without.context.getHomeTonalCenter()->readings[1].tonicizedDegree, 0);
  EXPECT_EQ(with.context.getHomeTonalCenter()->readings[1].tonicizedDegree, 0x12);
  EXPECT_EQ(with.context.getHomeTonalCenter()->readings[1].tonicizedQuality, 2);
}

TEST(KeyAnalysis, AppliedDominantReachedThroughAnotherChordOnItsRoot)
{
  // The key pass takes the chords on one root in a row as one dominant; each
  // of them the home key does not read is applied with it, and a chord the
  // home key reads on that root keeps its own degree.
  struct Case
  {
    const char* chords;
    const char* numerals;
  };
  const Case cases[] = {
      // V/V gains its seventh before V.
      {"| C3 G3 E4 C5 | D3 A3 F#4 D5 | D3 A3 F#4 C5 | G2 G3 D4 B4 | C3^ G3^ E4^ C5^", "C:I V/V V7/V V I"},
      // The same with the applied triad in first inversion.
      {"| C3 G3 E4 C5 | F#3 A3 D4 D5 | D3 A3 F#4 C5 | G2 G3 D4 B4 | C3^ G3^ E4^ C5^", "C:I V6/V V7/V V I"},
      // V7/V then V/V: the confirming chord is the triad.
      {"| C3 G3 E4 C5 | D3 F#3 C4 A4 | D3 F#3 D4 A4 | G2 G3 D4 B4 | C3^ G3^ E4^ C5^", "C:I V7/V V/V V I"},
      // ii then V7/V on the same root.
      {"| C3 G3 E4 C5 | D3 A3 F4 D5 | D3 A3 F#4 C5 | G2 G3 D4 B4 | C3^ G3^ E4^ C5^", "C:I ii V7/V V I"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Analysis(inC(c.chords).c_str()).numerals(), c.numerals) << c.chords;
}

TEST(KeyAnalysis, ModulationWithPivot)
{
  // C major to G major: the chord both keys read before the confirmation
  // becomes the pivot; a direct key change is named after it.
  Analysis a(inC("| C3 G3 E4 C5 | F2 F3 A4 C5 | A2 E3 C4 C5 | D3 F#3 C4 A4 | G2^ G3^ B3^ D5^ | C3 G3 E4 C5 | "
                 "G2 D4 G4 B4 | E3 E4 G4 B4 | A2 E4 A4 C5 | D3 F#4 A4 D5 | G2^ D4^ G4^ B4^")
                 .c_str());
  EXPECT_EQ(a.numerals(), "C:I IV vi=G:ii V7 I IV I vi ii V I");
  const menc::TheoryLineEntry& pivot = a.entry(2);
  EXPECT_TRUE(pivot.isPivot());
  EXPECT_EQ(pivot.getKeyTonic(), C);
  EXPECT_EQ(pivot.getKeyTonic2(), G);
  EXPECT_EQ(pivot.getScaleDegree2(), 0x22);
  EXPECT_EQ(pivot.getRedundant(), 0);
  EXPECT_FALSE(a.entry(3).isDirect()); // after the pivot
}

TEST(KeyAnalysis, OneCadenceInAnotherKeyTonicizesAndASecondModulates)
{
  // A phrase that cadences once in the dominant or the relative major stays
  // in the home key, which reads every chord of it (the dominant of the new
  // tonic as applied); only a second confirmation of the new key gives it a
  // region of its own.
  struct Case
  {
    const char* score;
    const char* numerals;
  };
  const Case cases[] = {
      {"grand 4/4 key:0 | C3 G3 E4 C5 | F3 A3 C4 C5 | G2 F3 B3 D5 | C3 G3 E4 C5 | A2 E3 C4 C5 | D3 F#3 C4 A4 | "
       "G2^ D3^ B3^ G4^",
       "C:I IV V7 I vi V7/V V"},
      {"grand 4/4 key:0m | A2 E3 C4 A4 | D3 F3 A3 D4 | E3 G#3 D4 B4 | A2 E3 C4 A4 | F2 F3 A3 C5 | G2 F3 B3 D5 | "
       "C3^ E3^ G3^ C5^",
       "a:i iv V7 i VI V7/III III"},
      {"grand 4/4 key:0m | A2 E3 C4 A4 | D3 F3 A3 D4 | E3 G#3 D4 B4 | A2 E3 C4 A4 | F2 F3 A3 C5 | G2 F3 B3 D5 | "
       "C3 E3 G3 C5 | F2 F3 A3 C5 | G2 F3 B3 D5 | C3^ E3^ G3^ C5^",
       "a:i iv V7 i VI=C:IV V7 I IV V7 I"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Analysis(c.score).numerals(), c.numerals) << c.score;
}

TEST(KeyAnalysis, AChangeOfModeAloneNamesTheNewKey)
{
  // C major, then C minor: the second entry names its key (c:), so that an
  // answer that writes it matches.
  Analysis a(inC("| C3 G3 E4 C5 | C3 G3 Eb4 C5").c_str());
  AnalysisContext& c = a.context;
  c.tonalCenters.clear();
  for (int mode : {1, 6})
  {
    auto* center = c.tonalCenters.add(new TonalCenter(C, mode));
    for (int i = 0; i < 2; ++i)
    {
      TonalCenter::Reading r;
      r.degree = 0x12;
      r.chordType = c.getSonority(i)->chordType;
      center->readings.add(r);
    }
  }
  c.numberTonalCenters();
  for (int i = 0; i < 2; ++i)
  {
    c.getEntry(i)->setTonicization(0);
    c.getEntry(i)->setKeyRegion1(i);
    c.getEntry(i)->setKeyRegion2(-1);
  }
  c.analyzeSonorityEntry();
  EXPECT_TRUE(a.entry(1).isDirect());
  EXPECT_EQ(a.numerals(), "C:I c:i");
  // A student's "c:i" matches the engine's entry even when tonicization is
  // graded strictly.
  menc::TheoryLineEntry student;
  prim::String message;
  ASSERT_TRUE(menc::SymbolParsers::parseRomanNumeral(student, "c:i", 0, 0, message));
  EXPECT_EQ(menc::TheoryLineEntry::difference(student, a.entry(1), menc::TheoryLineEntry::StrictTonicization), 0);

  // The same key again is not named.
  for (int i = 0; i < 2; ++i)
  {
    c.getEntry(i)->setTonicization(0);
    c.getEntry(i)->setKeyRegion1(0);
  }
  c.analyzeSonorityEntry();
  EXPECT_FALSE(a.entry(1).isDirect());
}

TEST(KeyAnalysis, DegreeIntervals)
{
  for (int degree = 1; degree <= 7; ++degree)
    for (int alteration = 1; alteration <= 3; ++alteration)
    {
      const int code = degree * 16 + alteration;
      const menc::Interval interval = menc::degreeInterval(code);
      EXPECT_TRUE(interval.isAscending());
      EXPECT_EQ(interval.getNumber(), degree);
      EXPECT_EQ(menc::intervalDegree(interval), code) << code;
    }
  EXPECT_EQ(menc::degreeInterval(0x21).getValue(), menc::Interval(menc::Minor, 2, 0, true).getValue());
  EXPECT_EQ(menc::degreeInterval(0x43).getValue(), menc::Interval(menc::Augmented, 4, 0, true).getValue());
  EXPECT_EQ(menc::degreeInterval(0x11).getValue(), menc::Interval(menc::Diminished, 1, 0, true).getValue());
  EXPECT_EQ(menc::degreeInterval(0x84).getWord(), menc::Interval(-128).getWord());
  EXPECT_EQ(menc::degreeInterval(0x10).getWord(), menc::Interval(-128).getWord());
  EXPECT_EQ(menc::intervalDegree(menc::Interval(menc::Perfect, 8, 0, true)), 0);
  EXPECT_EQ(menc::intervalDegree(menc::Interval(menc::Diminished, 2, 0, true)), 0);
  EXPECT_EQ(menc::intervalDegree(menc::Interval(menc::DoublyAugmented, 4, 0, true)), 0);
}

TEST(KeyAnalysis, Names)
{
  struct Case
  {
    int code;
    const char *words, *symbols, *signs;
  };
  const Case cases[] = {
      {0x52, "dominant", "5", "5"},
      {0x73, "raised leading tone", "#7", "+7"},
      {0x71, "subtonic", "b7", "-7"},
      {0x72, "leading tone", "7", "7"},
      {0x21, "lowered supertonic", "b2", "-2"},
      {0x43, "raised subdominant", "#4", "+4"},
      {0x03, "", "#0", "+0"},
      {0x92, "", "9", "9"},
      {0, "", "", ""},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(menc::scaleDegreeName(c.code, 4), c.words) << c.code;
    EXPECT_EQ(menc::scaleDegreeName(c.code, 1), c.symbols) << c.code;
    EXPECT_EQ(menc::scaleDegreeName(c.code, 5), c.signs) << c.code;
  }
  EXPECT_EQ(menc::harmonicFunctionText(4, 4), "predominant");
  EXPECT_EQ(menc::harmonicFunctionText(4, 2), "PD");
  EXPECT_EQ(menc::harmonicFunctionText(5, 1), "D");
  EXPECT_EQ(menc::harmonicFunctionText(1, 0x14), "T"); // words only for exactly 4
  EXPECT_EQ(menc::harmonicFunctionText(2, 4), "");
  EXPECT_EQ(menc::harmonicFunctionText(3, 1), "");

  EXPECT_EQ(tonalCenterName(TonalCenter(A, 6)), "a");
  EXPECT_EQ(tonalCenterName(TonalCenter(Bb, 1)), "Bb");
  EXPECT_EQ(tonalCenterName(TonalCenter(G, 2)), "g");
  EXPECT_EQ(tonalCenterName(TonalCenter(C, 0)), "C?");
  EXPECT_EQ(tonalCenterName(TonalCenter(-1, 0)), "?");
}

namespace
{
std::string captured(const std::function<void()>& print)
{
  testing::internal::CaptureStdout();
  print();
  return testing::internal::GetCapturedStdout();
}
} // namespace

TEST(KeyAnalysis, Reports)
{
  EXPECT_EQ(captured([] { AnalysisContext::printStatistics(1, 2000, 15, 500, 0); }),
            "Statistics:\n  Processed 1 score / 2000 sonorities.\n  Total loading time: 15 msec.\n"
            "  Total analysis time: 500 msec.\n  Analysis rate (sonorities per sec.): 4000 Hz\n");
  EXPECT_EQ(captured([] { AnalysisContext::printStatistics(3, 0, 1, 0, 7); }),
            "Statistics:\n  Processed 3 scores / 0 sonorities.\n  Total loading time: 1 msec.\n"
            "  Total graph time: 7 msec.\n  Total analysis time: 0 msec.\n"
            "  Analysis rate (sonorities per sec.):  0 Hz\n");
  // Sonorities but no measurable time: the line stays open.
  const std::string open = captured([] { AnalysisContext::printStatistics(1, 3, 0, 0, 0); });
  EXPECT_EQ(open.substr(open.rfind('\n')), "\n  Analysis rate (sonorities per sec.): ");
  EXPECT_EQ(captured([] { AnalysisContext::printPadded("7", 3, "_"); }), "__7");
  EXPECT_EQ(captured([] { AnalysisContext::printPadded("long", 2, " "); }), "long");

  Analysis a(inC("| C3 G3 E4 C5 | G2 F3 D4 B4 | C3^ E3^ E4^ C5^").c_str());
  EXPECT_EQ(captured([&] { a.context.printGaps(); }), "Gaps: None.\n");
  EXPECT_EQ(captured([&] { a.context.printAnnotations(false); }), "Annotations: None.\n");
  EXPECT_EQ(a.centers(2), "Tonal centers:\n"
                          "  1: C 1 confirmation at 3\n"
                          "Tonal theory:\n"
                          "     __1__2\n"
                          "   C:  1  5\n"
                          "       1  1\n"
                          "\n"
                          "     __3\n"
                          "   C:  1\n"
                          "       1\n");

  // Findings: the unflagged ones of each entry, by name on one line.
  menc::TheoryAnnotation fifths(0x201, 4, "Parallel\nfifths", "The fifths move in parallel.", "P5");
  menc::TheoryAnnotation spacing(0x101, 3, "Spacing", "Too far apart.", "Sp");
  menc::TheoryAnnotation ignored(0x102, 3, "Overlap", "", "Ov", 0, 0, true);
  a.context.getEntry(1)->addAnnotation(fifths);
  a.context.getEntry(1)->addAnnotation(spacing);
  a.context.getEntry(2)->addAnnotation(ignored);
  EXPECT_EQ(captured([&] { a.context.printAnnotations(false); }),
            "Annotations:\n  Sonority 2:  Parallel fifths,  Spacing");
  EXPECT_EQ(captured([&] { a.context.printAnnotations(true); }),
            "Annotations:\n  Sonority 2:  The fifths move in parallel.\n,  Too far apart.\n");

  // Gaps that matter: keyless chords inside a gap that is not the last one.
  for (int i : {0, 2})
    a.context.getEntry(i)->setKeyRegion1(-1);
  EXPECT_EQ(captured([&] { a.context.printGaps(); }), "Gaps: 0-0, 2-2 (total 2, positions 2, longest 1)\n");
}

TEST(KeyAnalysis, TonalTheoryHeaderCountsModuloHundred)
{
  std::string chords;
  for (int i = 0; i < 101; ++i)
    chords += " | C3 G3 E4 C5";
  Analysis a(inC(chords.c_str()).c_str());
  const std::string report = a.centers(200);
  EXPECT_NE(report.find("_99__0__1\n"), std::string::npos);
}

TEST(KeyAnalysis, ScoresWithoutKeyOrWithoutNotes)
{
  // No key signature: the home centre has no tonic; nothing reads in it and
  // nothing is transposed from it.
  Analysis noKey("grand 4/4 | C3 G3 E4 C5 | F2 F3 A4 C5 | G2 G3 D4 B4 | C3^ G3^ E4^ C5^");
  EXPECT_EQ(noKey.context.presetKey, 0);
  EXPECT_EQ(noKey.context.getHomeTonalCenter()->tonic, -1);
  EXPECT_EQ(noKey.context.getHomeTonalCenter()->mode, 0);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(noKey.context.getHomeTonalCenter()->readings[i].degree, 0);
    EXPECT_TRUE(noKey.entry(i).getFiguredBass().isEmpty());
  }
  // An entry keyed to the home centre gets no key and names none.
  EXPECT_EQ(noKey.entry(0).getKeyRegion1(), 0);
  EXPECT_EQ(noKey.entry(0).getKeyTonic(), -1);
  EXPECT_EQ(noKey.entry(0).getTonicization(), 0);
  for (const TonalCenter* center : noKey.context.tonalCenters)
  {
    if (center->tonic == -1)
    {
      EXPECT_EQ(center->mode, 0);
    }
  }
  noKey.centers();
  EXPECT_EQ(noKey.numerals().substr(0, 2), "? ");

  // Rests only: one empty entry per sonority; the preset key and its relative.
  Analysis rests(inC("| R R R R | R R R R").c_str());
  EXPECT_EQ(rests.context.getNumEntries(), 2);
  EXPECT_EQ(rests.context.getNumTonalCenters(), 2);
  EXPECT_TRUE(rests.context.confirmations.isEmpty());
  EXPECT_EQ(rests.numerals(), ". .");
  EXPECT_EQ(rests.entry(0).getPitch(), -1);
  EXPECT_EQ(rests.entry(0).getInactive() & 1, 1);
  EXPECT_EQ(captured([&] { rests.context.printGaps(); }), "Gaps: None.\n");
}
