// snvtool answer-check: one student entry graded against its answer, as the
// grading of a notation flow grades one analysis position. Prints whether
// the position counts, the gradee's sixteen point slots, its annotations
// and both entries.
#include "assessment/AnswerChecks.h"
#include "rubric/PointDistribution.h"
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "devtools/snvtool/EngraveScore.h"
#include "theory/SymbolParsers.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace
{
const char* const usage =
    "KIND ANSWER GRADEE [--key K] [--composing] [--incremental] [--points LIST]\n"
    "      grades GRADEE (a student's text) against ANSWER (a teacher's) for KIND (roman, chord,\n"
    "      chordtype, interval, pitch, pitchclass, degree); --points: sixteen comma-separated slots";

int usageError()
{
  std::cout << "Error: usage: \nsnvtool answer-check " << "KIND ANSWER GRADEE [--key K] [--composing] "
            << "[--incremental] [--points LIST]\n";
  return 2;
}

// The assessment type whose answer kind the check compares.
int assessmentTypeOf(const std::string& kind)
{
  static const struct
  {
    const char* kind;
    int type;
  } types[] = {{"roman", 0x111},    {"chord", 0x221},      {"chordtype", 0x231}, {"interval", 0x351},
               {"pitch", 0x561},    {"pitchclass", 0x571}, {"degree", 0x681}};
  for (const auto& t : types)
    if (kind == t.kind)
      return t.type;
  return 0;
}

bool readPoints(const std::string& list, PointDistribution& points)
{
  std::size_t start = 0;
  for (int slot = 0; slot < PointDistribution::Slots; ++slot)
  {
    const std::size_t end = list.find(',', start);
    if ((end == std::string::npos) != (slot == PointDistribution::Slots - 1))
      return false;
    const std::string number = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (number.empty())
      return false;
    char* stop = nullptr;
    errno = 0;
    const double value = std::strtod(number.c_str(), &stop);
    if (stop != number.c_str() + number.size() || errno == ERANGE)
      return false;
    points.setPointsAndErrors(slot, value);
    start = end + 1;
  }
  return true;
}

prim::String text(const std::string& bytes) { return prim::String(bytes.data(), prim::count(bytes.size())); }

int run(const snvtool::Args& args)
{
  if (args.size() < 3)
    return usageError();
  const std::string kind = args[0];
  const int assessmentType = assessmentTypeOf(kind);
  if (assessmentType == 0)
    return usageError();
  int keyCode = 0;
  bool composing = false, incremental = false;
  PointDistribution points;
  points.setDefaultPointsAndErrors(assessmentType);
  for (std::size_t i = 3; i < args.size(); ++i)
  {
    if (args[i] == "--composing")
      composing = true;
    else if (args[i] == "--incremental")
      incremental = true;
    else if (args[i] == "--key" && i + 1 < args.size())
    {
      keyCode = snvtool::keyArgument(args[++i]);
      if (keyCode == 0)
        return 2;
    }
    else if (args[i] == "--points")
    {
      PointDistribution given;
      if (i + 1 >= args.size() || !readPoints(args[++i], given))
      {
        std::cout << "Error: --points needs 16 numbers\n";
        return 2;
      }
      points = given;
    }
    else
      return usageError();
  }

  // Both texts are read as the theory line's editor reads what is typed:
  // trimmed first, so that " M3" is the interval the editor makes of it.
  const prim::String answerText = menc::SymbolParsers::trimmedText(text(args[1]));
  const prim::String gradeeText = menc::SymbolParsers::trimmedText(text(args[2]));
  menc::TheoryLineEntry answer, gradee;
  prim::String message;
  if (snvtool::parseEntryArgument(kind, answerText, menc::OverrideLayerOptions, keyCode, answer, message) != 1)
  {
    std::cout << "Error: the answer '" << args[1] << "' does not parse: " << message.utf8() << "\n";
    return 1;
  }
  message = prim::String();
  bool parsed =
      snvtool::parseEntryArgument(kind, gradeeText, menc::StudentLayerOptions, keyCode, gradee, message) == 1;
  // A pitch class may carry an octave, as the engine's reading of a
  // student's notes does in a composition.
  if (!parsed && kind == "pitchclass")
    parsed = snvtool::parseEntryArgument("pitch", gradeeText, menc::StudentLayerOptions, keyCode, gradee,
                                         message) == 1;
  // A Roman numeral that reads as nothing ("#6") is kept as typed too.
  if (!parsed || (kind == "roman" && gradee.isEmpty() && gradeeText.isNotEmpty()))
  {
    // What the token editor keeps of a text it cannot read.
    gradee.clear();
    gradee.setText(gradeeText);
  }

  const bool counts = GradeAnalysis(gradee, answer, assessmentType, points, composing, incremental);
  std::cout << "counts " << (counts ? 1 : 0) << "\n";
  std::cout << "slots";
  for (int slot = 0; slot < PointDistribution::Slots; ++slot)
    std::cout << " " << snvtool::shortestNumber(gradee.getPoints().getPointsAndErrors(slot));
  std::cout << "\n";
  for (const menc::TheoryAnnotation& annotation : gradee.getAnnotations())
    std::cout << "annotation " << annotation.code << " \"" << annotation.abbreviation.utf8() << "\" \""
              << annotation.explanation.utf8() << "\"\n";
  std::cout << "answer: " << TheoryLineEntryToString(answer, true).utf8() << "\n";
  std::cout << "gradee: " << TheoryLineEntryToString(gradee, true).utf8() << "\n";
  return 0;
}

SNVTOOL_COMMAND("answer-check", usage, run);
} // namespace
