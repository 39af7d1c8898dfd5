#include "assessment/NotationGrading.h"

#include "assessment/AnswerChecks.h"
#include "assessment/NotationFlow.h"
#include "rubric/AssessmentTypes.h"
#include "document/Document.h"
#include "engraving/House.h"
#include "graph/AnalysisToken.h"
#include "graph/MarkupToken.h"
#include "graph/MusicNode.h"
#include "primitives/Math.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr int IncompleteSonorityCode = 969;

// The entry the student is graded on: their own layer, or the author's
// when the position derives it.
menc::TheoryLineEntry& gradedEntry(graph::AnalysisToken& token)
{
  return const_cast<menc::TheoryLineEntry&>(token.getGradedEntry());
}

menc::TheoryLineEntry& authorEntry(graph::AnalysisToken& token)
{
  return const_cast<menc::TheoryLineEntry&>(token.getAuthorEntry());
}

// A course that labels the cadential six-four "V64" (its theory line draws
// it so) takes a student's V64 under one as that chord: the numeral it
// prints for the tonic six-four before the dominant.
bool namesCourseCadentialSixFour(const menc::TheoryLineEntry& gradee, const menc::TheoryLineEntry& authority)
{
  const menc::ChordType chord = gradee.getChordType();
  return authority.getChordUsage() == 1 && gradee.getChordUsage() == 0 && gradee.getScaleDegree() == 0x52 &&
         chord.isTriad() && chord.getTriadQuality() == 3 && chord.getInversion() == 3 &&
         !gradee.isSecondary() && !gradee.isPivot();
}

graph::MarkupTokenContainer* containerOf(graph::AnalysisToken& token)
{
  graph::MarkupTokenContainer* container = nullptr;
  graph::findMarkupTokenContainer(&token, container, graph::TokenLink, graph::Forward);
  return container;
}

void refreshShown(graph::MarkupTokenContainer& container, const modern::House& house)
{
  container.refreshDisplayChoice(house.showErrors, house.showWarnings, house.showRemarks, house.showComments);
}

void addMarking(graph::MarkupTokenContainer* container, const menc::TheoryAnnotation& annotation, int analysisType)
{
  auto marking = std::make_unique<graph::MarkupToken>();
  InitializeAnalysisMarkupToken(marking.get(), container, annotation, analysisType);
  if (container != nullptr)
    marking.release(); // the container owns it now
}

// The engine records a voice-leading finding (parallels, a leap, a tone that
// does not resolve) on the chord the motion leaves. When that chord is given
// (every note locked), it is no item of its own and the motion out of it is
// what the student wrote next: the findings are graded with the student's
// chord, as if recorded there.
void takeOverMotionFindings(const menc::TheoryLineEntry& given, menc::TheoryLineEntry& gradee)
{
  constexpr prim::uint16 voiceLeadingGroup = 0x200;
  for (const menc::TheoryAnnotation& annotation : given.getAnnotations())
    if (annotation.getGroup() == voiceLeadingGroup && !annotation.ignored)
      gradee.addAnnotation(annotation);
}

void compositionPass(NotationFlow& flow, const prim::Array<graph::AnalysisToken*>& tokens, GradedItems& items)
{
  const bool figuredBass = isBothAssessmentType(flow.assessmentType);
  for (int i = 0; i < tokens.n(); ++i)
  {
    graph::AnalysisToken& token = *tokens[i];
    menc::TheoryLineEntry& gradee = token.automaticAnalysis;
    menc::TheoryLineEntry& authority = figuredBass ? token.overrideAnalysis : token.studentAnalysis;
    gradee.setPoints(PointDistribution());
    items[std::size_t(i)] = nullptr;
    if (!isGradablePosition(token) || authority.isEmpty() || authority.getInactive() != 0)
      continue;
    authority.setPoints(flow.pointDistribution);
    if (i > 0 && tokens[i - 1]->sonorityLocked)
      takeOverMotionFindings(tokens[i - 1]->automaticAnalysis, gradee);
    if (!GradeComposition(flow, token, gradee, authority))
      continue;
    if (!GradeAnalysis(gradee, authority, flow.assessmentType, flow.pointDistribution, true,
                       flow.getDocument().isIncrementalGrading()))
      continue;
    items[std::size_t(i)] = &gradee;

    graph::MarkupTokenContainer* container = containerOf(token);
    if (gradee.getNumAnnotations() == 0)
    {
      // Its destructor unlinks it and deletes its markings.
      delete container;
      continue;
    }
    if (container == nullptr)
      container = new graph::MarkupTokenContainer;
    container->attachTo(&token);
    // The fresh analysis already marked the engine's findings: each of them
    // is matched once, and only what grading found is added.
    juce::Array<menc::TheoryAnnotation> marked;
    container->collectAnnotations(marked);
    std::vector<bool> matched(std::size_t(marked.size()), false);
    for (const menc::TheoryAnnotation& annotation : gradee.getAnnotations())
    {
      bool found = false;
      for (int k = 0; k < marked.size() && !found; ++k)
        if (!matched[std::size_t(k)] && marked.getReference(k) == annotation)
          matched[std::size_t(k)] = found = true;
      if (!found)
        addMarking(container, annotation, 0);
    }
    refreshShown(*container, *flow.house);
  }
}

void analysisPass(NotationFlow& flow, const prim::Array<graph::AnalysisToken*>& tokens, GradedItems& items)
{
  const bool figuredBass = isBothAssessmentType(flow.assessmentType);
  for (int i = 0; i < tokens.n(); ++i)
  {
    graph::AnalysisToken& token = *tokens[i];
    menc::TheoryLineEntry& gradee = gradedEntry(token);
    gradee.setPoints(PointDistribution());
    gradee.clearAnnotations();
    items[std::size_t(i)] = nullptr;
    if (!isGradablePosition(token))
      continue;
    // A derived position grades the author's entry against itself; it is
    // read before anything is written into it.
    menc::TheoryLineEntry& authority = figuredBass ? token.overrideAnalysis : authorEntry(token);
    authority.setPoints(flow.pointDistribution);
    // The student's V64 is graded as the cadential six-four it names and
    // stays on the theory line as typed.
    const bool courseCadential =
        flow.cadentialSixFourLabel && !figuredBass && namesCourseCadentialSixFour(gradee, authority);
    const prim::uint16 typedDegree = gradee.getScaleDegree();
    const menc::ChordType typedChord = gradee.getChordType();
    if (courseCadential)
    {
      gradee.setScaleDegree(authority.getScaleDegree());
      gradee.setChordType(authority.getChordType());
      gradee.setChordUsage(authority.getChordUsage());
    }
    if (GradeAnalysis(gradee, authority, flow.assessmentType, flow.pointDistribution, false,
                      flow.getDocument().isIncrementalGrading()))
      items[std::size_t(i)] = &gradee;
    if (courseCadential)
    {
      gradee.setScaleDegree(typedDegree);
      gradee.setChordType(typedChord);
      gradee.setChordUsage(0);
    }

    graph::MarkupTokenContainer* container = containerOf(token);
    const int findings = gradee.getNumAnnotations();
    if (container != nullptr && !figuredBass)
    {
      container->clearMarkupTokens();
      if (findings == 0)
      {
        delete container;
        continue;
      }
    }
    else if (container == nullptr && findings > 0)
      container = new graph::MarkupTokenContainer;
    if (container == nullptr)
      continue;
    container->attachTo(&token);
    for (const menc::TheoryAnnotation& annotation : gradee.getAnnotations())
      addMarking(container, annotation, 1);
    refreshShown(*container, *flow.house);
  }
}
} // namespace

bool isGradablePosition(const graph::AnalysisToken& token)
{
  if (token.sonorityLocked && token.isAnalysisLocked())
    return false;
  return token.isIndependentStudentAnalysis();
}

bool isIncompleteNote(const graph::NoteNode* note)
{
  return note != nullptr && note->raw.isRest() && !note->locked;
}

int countIncompleteNotes(const graph::AnalysisToken& token)
{
  int count = 0;
  for (const graph::NoteNode* note : token.noteNodes)
    if (isIncompleteNote(note))
      ++count;
  return count;
}

bool GradeComposition(NotationFlow& flow, graph::AnalysisToken& token, menc::TheoryLineEntry& gradee,
                      const menc::TheoryLineEntry& authority)
{
  const PointDistribution& points = flow.pointDistribution;
  const int incomplete = countIncompleteNotes(token);
  if (incomplete == 0)
  {
    switch ((flow.assessmentType >> 4) & 0xF)
    {
    case 1:
      compositionDeductions(gradee, authority, points);
      break;
    case 2:
    case 3:
      chordCompositionDeductions(gradee, authority, points);
      break;
    case 5:
      intervalCompositionDeductions(gradee, authority, points);
      break;
    default:
      break;
    }
    return true;
  }
  if (flow.getDocument().isIncrementalGrading())
    return false;
  const double possible = points.getPointsAndErrors(0);
  PointDistribution worth;
  worth.setPointsAndErrors(0, possible);
  for (int slot = 1; slot < PointDistribution::Slots; ++slot)
    worth.setPointsAndErrors(slot, -possible);
  gradee.setPoints(worth);
  prim::String message;
  message << "Sonority contains " << incomplete << " incomplete note"
          << (incomplete > 1 ? "s." : ".");
  gradee.addAnnotation(makeGradingAnnotation(IncompleteSonorityCode, message));
  return true;
}

void InitializeAnalysisMarkupToken(graph::MarkupToken* token, graph::MarkupTokenContainer* container,
                                   const menc::TheoryAnnotation& annotation, int analysisType)
{
  if (token == nullptr || container == nullptr)
  {
    prim::console << "ERROR: InitializeAnalysisMarkupToken() received invalid"
                  << " MarkupToken or MarkupTokenContainer.\n";
    return;
  }
  token->annotation = annotation;
  token->analysisType = analysisType;
  if (graph::AnalysisToken* parent = container->parentAnalysisToken)
    if (!token->mirrorSelectionNodes.contains(parent))
      token->mirrorSelectionNodes.add(parent);
  container->addMarkupToken(token);
}

// -- The report.

juce::String formatReportPoints(double value)
{
  if (!std::isfinite(value))
    value = 0;
  // A sum of zeros and negative zeros must not print as "-0.00".
  value += 0.0;
  char text[64];
  const double hundredths = value * 100.0;
  if (std::fabs(hundredths) < 1e15 && hundredths == std::floor(hundredths))
  {
    // Points are sums of a few simple fractions, so the value is almost
    // always a whole number of hundredths, written here without the
    // general conversion; it lies far from any rounding boundary, so the
    // digits are the ones the general conversion gives.
    const auto whole = static_cast<long long>(hundredths);
    unsigned long long magnitude = whole < 0 ? 0ull - static_cast<unsigned long long>(whole)
                                             : static_cast<unsigned long long>(whole);
    char digits[24];
    int n = 0;
    do
    {
      digits[n++] = char('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0 || n < 3);
    int at = 0;
    if (whole < 0)
      text[at++] = '-';
    while (n > 2)
      text[at++] = digits[--n];
    text[at++] = '.';
    text[at++] = digits[1];
    text[at++] = digits[0];
    text[at] = 0;
  }
  else
    std::snprintf(text, sizeof text, "%.2f", value);
  return juce::String(juce::CharPointer_ASCII(text));
}

juce::int64 percentCorrect(double achieved, double possible)
{
  if (!(possible != 0))
    return 0;
  const double share = achieved / possible * 100.0 + 0.000000015;
  return std::isfinite(share) ? prim::Round(share) : 0;
}

double itemPointsAchieved(const menc::TheoryLineEntry& entry)
{
  double sum = 0;
  for (int slot = 0; slot < PointDistribution::Slots; ++slot)
    sum += entry.getPoints().getPointsAndErrors(slot);
  return sum < 0 ? 0.0 : sum;
}

bool isCountedItem(const menc::TheoryLineEntry& entry) { return entry.getPoints().getPointsAndErrors(0) > 0; }

namespace
{
// The report's names, made once: naming an attribute by text looks the text
// up in the framework's shared pool every time.
struct ReportNames
{
  const juce::Identifier itemCategory{"item-category"}, item{"item"}, deduction{"deduction"};
  const juce::Identifier categoryName{"category-name"}, index{"index"}, pointsPossible{"points-possible"},
      pointsAchieved{"points-achieved"}, type{"type"};
};

const ReportNames& reportNames()
{
  static const ReportNames names;
  return names;
}

// Appends the elements to the parent's children in order. The framework
// appends one child by walking the whole list, which makes a report of many
// items quadratic; here the list is taken apart from its head and rebuilt
// from its end, each step without a walk.
void appendChildren(juce::XmlElement& parent, std::vector<std::unique_ptr<juce::XmlElement>>& fresh)
{
  std::vector<std::unique_ptr<juce::XmlElement>> all;
  all.reserve(std::size_t(parent.getNumChildElements()) + fresh.size());
  while (juce::XmlElement* first = parent.getFirstChildElement())
  {
    parent.removeChildElement(first, false);
    all.emplace_back(first);
  }
  for (auto& element : fresh)
    all.push_back(std::move(element));
  fresh.clear();
  for (auto element = all.rbegin(); element != all.rend(); ++element)
    parent.prependChildElement(element->release());
}
} // namespace

void writeItemCategory(const NotationFlow&, const GradedItems& items, double& pointsPossible, double& pointsAchieved,
                       juce::XmlElement& itemsElement, const juce::String& categoryName)
{
  const ReportNames& names = reportNames();
  std::vector<std::unique_ptr<juce::XmlElement>> written;
  written.reserve(items.size() + 1);
  written.push_back(std::make_unique<juce::XmlElement>(names.itemCategory));
  written.back()->setAttribute(names.categoryName, categoryName);
  for (std::size_t i = 0; i < items.size(); ++i)
  {
    const menc::TheoryLineEntry* entry = items[i];
    if (entry == nullptr || !isCountedItem(*entry))
      continue;
    const double possible = entry->getPoints().getPointsAndErrors(0);
    const double achieved = itemPointsAchieved(*entry);
    pointsPossible += possible;
    pointsAchieved += achieved;
    written.push_back(std::make_unique<juce::XmlElement>(names.item));
    juce::XmlElement* item = written.back().get();
    item->setAttribute(names.index, int(i + 1));
    item->setAttribute(names.pointsPossible, formatReportPoints(possible));
    item->setAttribute(names.pointsAchieved, formatReportPoints(achieved));
    for (const menc::TheoryAnnotation& annotation : entry->getAnnotations())
    {
      if (annotation.getLevel() != 4)
        continue;
      auto deduction = std::make_unique<juce::XmlElement>(names.deduction);
      // The name with its line breaks as blanks (getName), without a copy
      // when it has none.
      const juce::String& label = annotation.label.juceString();
      deduction->setAttribute(names.type, label.containsChar('\n') ? annotation.getName().juceString() : label);
      if (annotation.explanation.isNotEmpty())
        deduction->addTextElement(annotation.explanation.juceString());
      item->addChildElement(deduction.release());
    }
  }
  appendChildren(itemsElement, written);
}

// -- The flow.

void NotationFlow::GradeFlow(juce::XmlElement* report, double& pointsPossible, double& pointsAchieved)
{
  applyAssessmentDisplayFlags();
  const int code = assessmentType;
  const bool both = isBothAssessmentType(code);
  const bool composing = isCompositionAssessmentType(code, false) || both;
  const bool analyzing = isAnalysisAssessmentType(code, false) || both;
  // A composition is graded on the engine's reading of the student's notes
  // as they stand now.
  if (composing)
    analyze();
  prim::Array<graph::AnalysisToken*> tokens;
  collectTokens(tokens);

  GradedItems compositionItems, analysisItems;
  if (composing)
  {
    compositionItems.assign(std::size_t(tokens.n()), nullptr);
    compositionPass(*this, tokens, compositionItems);
  }
  if (analyzing)
  {
    analysisItems.assign(std::size_t(tokens.n()), nullptr);
    analysisPass(*this, tokens, analysisItems);
  }

  double possible = 0, achieved = 0;
  juce::XmlElement scratch("report");
  juce::XmlElement* assessments = nullptr;
  if (report != nullptr)
  {
    assessments = report->getChildByName("assessments");
    if (assessments == nullptr)
      assessments = report->createNewChildElement("assessments");
  }
  else
    assessments = &scratch;
  juce::XmlElement* assessment = assessments->createNewChildElement("assessment");
  assessment->setAttribute("type", juce::String(getAssessmentTypeName(code)));
  juce::XmlElement* items = assessment->createNewChildElement("items");
  if (composing)
    writeItemCategory(*this, compositionItems, possible, achieved, *items, "Composition");
  if (analyzing)
    writeItemCategory(*this, analysisItems, possible, achieved, *items, "Analysis");
  pointsPossible += possible;
  assessment->setAttribute("points-possible", formatReportPoints(possible));
  pointsAchieved += achieved;
  assessment->setAttribute("points-achieved", formatReportPoints(achieved));
  assessment->setAttribute("percent-correct", juce::String(percentCorrect(achieved, possible)));
}
