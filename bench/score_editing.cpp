// Edit latency in a Letter document holding one chorale (the example
// archive's first), each edit timed from its event to the page painted into
// an image, median and 95th percentile in milliseconds and as a share of one
// 60 Hz frame (16.7 ms):
// - 100 arrow edits of one note (up and down in turn, so that it stays on
//   the staff) by a student in an assessment, which are not analysed;
// - the same by a teacher, each analysed again by the engine;
// - 100 accepted texts typed into the analysis-token editor (the score laid
//   out again without the engine).
// Goals: the student's edit and the token text within one frame, the
// teacher's within three.
#include "bench/Timing.h"

#include "services/Globals.h"
#include "assessment/AnalysisTokenEditor.h"
#include "assessment/NotationFlow.h"
#include "assessment/NotationServices.h"
#include "assessment/ScoreWalks.h"
#include "document/Content.h"
#include "document/Document.h"
#include "document/Event.h"
#include "document/Flow.h"
#include "graph/AnalysisToken.h"
#include "import/ScoreLibrary.h"
#include "import/ScoreLibrary.h"
#include "tests/support/document/DocumentTestAccess.h"
#include "tests/support/document/HeadlessWindow.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
constexpr int edits = 100;
constexpr double frameMs = 1000.0 / 60.0;

double percentile(std::vector<double> values, double p)
{
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

template <class F>
std::vector<double> timesOf(int runs, F&& f)
{
  std::vector<double> times;
  for (int r = 0; r < runs; ++r)
  {
    const auto start = std::chrono::steady_clock::now();
    f(r);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    times.push_back(took.count());
  }
  return times;
}

void paint(Document& document, juce::Image& image)
{
  document.refresh(false);
  juce::Graphics g(image);
  document.getContent()->paint(g);
}

struct Score
{
  Document* document = nullptr;
  NotationFlow* flow = nullptr;
  juce::Image image;
};

Score openChorale(Globals& globals, NotationServices& services)
{
  Score s;
  const auto archive = menc::openExampleScoreArchive();
  auto music = archive != nullptr ? menc::loadLibraryScore(*archive, "tulm/001.mgf") : nullptr;
  if (music == nullptr)
    return s;
  music->beamStyle = 2;
  s.document = new Document(globals);
  s.flow = new NotationFlow(*s.document, std::move(music), services.houseStyle);
  s.flow->analyze();
  s.document->getFlow()->addObject(s.flow);
  s.flow->reflow(false);
  s.document->refresh(true);
  Content* content = s.document->getContent();
  s.image = juce::Image(juce::Image::ARGB, juce::jmax(1, content->getWidth()), juce::jmax(1, content->getHeight()), true);
  paint(*s.document, s.image);
  return s;
}

// An unlocked soprano note in the middle of the chorale.
graph::NoteNode* middleNote(NotationFlow& flow)
{
  prim::Array<graph::AnalysisToken*> tokens;
  graph::MusicNode::collectAnalysisTokens(flow.graph->getTop(), tokens);
  graph::AnalysisToken* token = tokens.n() > 0 ? tokens[tokens.n() / 2] : nullptr;
  if (token == nullptr || token->noteNodes.n() == 0)
    return nullptr;
  graph::NoteNode* note = token->noteNodes[token->noteNodes.n() - 1];
  note->locked = false;
  return note;
}

std::vector<double> arrowEdits(Globals& globals, NotationServices& services, bool student, bool& moved)
{
  moved = true;
  Score s = openChorale(globals, services);
  if (s.document == nullptr)
    return {};
  if (student)
  {
    s.flow->setAssessmentType(0x112); // a Roman-numeral composition
    DocumentTestAccess::setStudentRole(*s.document, true);
  }
  graph::NoteNode* note = middleNote(*s.flow);
  std::vector<double> times;
  if (note != nullptr)
  {
    s.document->selectFlowObject(s.flow);
    s.flow->setSelectedNode(note);
    paint(*s.document, s.image);
    EventStack& stack = *s.document->getEventStack();
    const int start = note->raw.getStaffPosition();
    times = timesOf(edits, [&](int i) {
      stack.dispatch(InputEvent(i % 2 == 0 ? 0xF700 : 0xF701, true, 0));
      paint(*s.document, s.image);
      if (i % 2 == 0 && note->raw.getStaffPosition() != start + 1)
        moved = false;
    });
  }
  s.document->clear(true);
  return times;
}

std::vector<double> tokenTexts(Globals& globals, NotationServices& services)
{
  Score s = openChorale(globals, services);
  if (s.document == nullptr)
    return {};
  prim::Array<graph::AnalysisToken*> tokens;
  graph::MusicNode::collectAnalysisTokens(s.flow->graph->getTop(), tokens);
  std::vector<double> times;
  if (tokens.n() > 2)
  {
    s.document->selectFlowObject(s.flow);
    s.flow->openAnalysisTokenEditor(tokens[tokens.n() / 2], {200, 200});
    const char* const texts[] = {"V7", "IV6", "ii65", "V/V"};
    times = timesOf(edits, [&](int i) {
      if (AnalysisTokenEditor* editor = NotationFlow::findAnalysisTokenEditor(*s.document))
      {
        editor->getField().setText(texts[i % 4], false);
        editor->textEditorTextChanged(editor->getField());
      }
      paint(*s.document, s.image);
    });
  }
  s.document->clear(true);
  return times;
}

void report(const char* what, const std::vector<double>& times, double goalFrames)
{
  const double median = bench::median(times), p95 = percentile(times, 0.95);
  std::printf("%-52s median %7.3f ms (%.2f frames)  p95 %7.3f ms (%.2f frames)  goal %.0f frame%s: %s\n", what,
              median, median / frameMs, p95, p95 / frameMs, goalFrames, goalFrames > 1 ? "s" : "",
              times.empty() ? "not measured" : median <= goalFrames * frameMs ? "met" : "missed");
}
} // namespace

int main()
{
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const juce::ScopedJuceInitialiser_GUI framework;
  Globals globals;
  HeadlessShell shell;
  globals.shell = &shell;
  globals.systemClipboard = false;
  if (!globals.typefaces.loadTypefaces(juce::File(SNV_BENCH_RESOURCES_DIR),
                                       [](const prim::String&, const prim::String&) {}))
  {
    std::printf("Error: no typefaces (build the project first)\n");
    return 1;
  }
  NotationServices services(globals);
  globals.assessments = &services;
  const juce::ScopedLock hold(globals.lock);

  // The engraving's and the actions' console lines are not part of the
  // report.
  std::fflush(stdout);
  const int saved = dup(1);
  if (std::freopen("/dev/null", "w", stdout) == nullptr)
    return 1;
  bool studentMoved = false, teacherMoved = false;
  const std::vector<double> student = arrowEdits(globals, services, true, studentMoved);
  const std::vector<double> teacher = arrowEdits(globals, services, false, teacherMoved);
  const std::vector<double> texts = tokenTexts(globals, services);
  std::fflush(stdout);
  dup2(saved, 1);

  std::printf("edit to painted page in a Letter document holding one chorale, %d edits each\n", edits);
  report("a student's arrow edit in an assessment (no analysis)", student, 1);
  report("a teacher's arrow edit (the engine runs)", teacher, 3);
  report("an accepted text in the token editor (no engine)", texts, 1);
  if (!studentMoved || !teacherMoved)
    std::printf("Error: the arrow keys did not move the note\n");
  return 0;
}
