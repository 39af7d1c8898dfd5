#include "assessment/MultipleChoiceFlow.h"

#include "services/Globals.h"
#include "document/ChoiceLabel.h"
#include "document/Content.h"
#include "document/Document.h"
#include "document/Event.h"
#include "document/Flow.h"
#include "document/ShellServices.h"
#include "graph/Archive.h"
#include "primitives/String.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double tabStop = MultipleChoiceFlow::tabStop;
// The kind of tip an error shows as.
constexpr int errorTip = 4;

const lumo::Color black(0, 0, 0);
const lumo::Color grey(128, 128, 128);
const lumo::Color orangeRed(255, 69, 0);

// A whole number of inches no larger than the width, within 0 and the
// largest 32-bit integer (a width that is no number gives 0).
double wholeInches(double width)
{
  if (!(width > 0))
    return 0;
  if (width >= double(std::numeric_limits<prim::int32>::max()))
    return double(std::numeric_limits<prim::int32>::max());
  return double(prim::int32(width));
}

// Lays the typeset text out again at the width; its height.
double relayout(TextLayout& layout, double width)
{
  layout.clearLines();
  layout.setWidth(width);
  layout.breakLines();
  const double height = layout.getSize().y;
  // A text that takes no room (or a hostile size's negative line) adds none.
  return height > 0 ? height : 0;
}

// Heights closer than this are one place: sums of the same line heights
// taken in another order differ in their last bits.
constexpr double cutTolerance = 1e-9;

// Adds the places where a row of answers may be cut over two pages: between
// lines, where no answer of the row has a line across.
void addRowCuts(const juce::OwnedArray<MultipleChoiceFlow::Choice>& items, prim::int64 first, prim::int64 last,
                double rowBottom, double rowTop, std::vector<double>& cuts)
{
  // Each answer's line bottoms, summed from its last line up as its typeset
  // characters are, so that a cut and the lines it separates compare alike.
  std::vector<std::vector<double>> bottoms;
  for (prim::int64 i = first; i <= last; ++i)
  {
    const MultipleChoiceFlow::Choice& choice = *items.getUnchecked(int(i));
    std::vector<double> lines{choice.textPosition.y};
    double below = 0;
    for (prim::count line = choice.layout.lineHeights.n() - 1; line >= 0; --line)
    {
      below += choice.layout.lineHeights[line];
      lines.push_back(choice.textPosition.y + below);
    }
    std::sort(lines.begin(), lines.end());
    bottoms.push_back(std::move(lines));
  }
  // A place is a cut when it runs through no answer's line: every answer
  // ends below it, starts above it or has a line boundary there.
  const auto clear = [&](double place) {
    for (const std::vector<double>& lines : bottoms)
    {
      if (place <= lines.front() + cutTolerance || place >= lines.back() - cutTolerance)
        continue;
      const auto above = std::lower_bound(lines.begin(), lines.end(), place - cutTolerance);
      if (above == lines.end() || *above > place + cutTolerance)
        return false;
    }
    return true;
  };
  for (const std::vector<double>& lines : bottoms)
    for (double place : lines)
      if (place > rowBottom + cutTolerance && place < rowTop - cutTolerance && clear(place))
        cuts.push_back(place);
}

prim::String numberText(double value)
{
  const prim::NumberText t(value, 0);
  return prim::String(t.c_str());
}

// Doubles of the grade report carry 20 significant digits.
juce::String reportNumber(double value)
{
  const prim::NumberText t(value, 20);
  return juce::String(t.c_str());
}
} // namespace

// -- Choice.

MultipleChoiceFlow::Choice::Choice(MultipleChoiceFlow* owner, const prim::String& text)
    : owner(owner), text(text),
      layout(owner != nullptr ? owner->makeLayout(black) : TextLayout(nullptr, 0, 12.0, 0.0, black, 0, tabStop))
{
  layout.typeset(text);
}

MultipleChoiceFlow::Choice::Choice(const ArchiveConstruction& construction)
    : Choice(static_cast<MultipleChoiceFlow*>(construction.owner), prim::String())
{
}

void MultipleChoiceFlow::Choice::retypeset(lumo::Color colour)
{
  if (owner != nullptr)
    layout = owner->makeLayout(colour);
  layout.typeset(text);
}

// -- Question.

MultipleChoiceFlow::MultipleChoiceFlow(Document& document)
    : FlowObject(document), styling(),
      questionLayout(&document.getGlobals().typefaces, 0, 12.0, 0.0, black, 0, tabStop),
      typefaces(&document.getGlobals().typefaces)
{
}

MultipleChoiceFlow::MultipleChoiceFlow(Document& document, const prim::String& question, TypefaceTable& table,
                                       const TextStyle& style)
    : FlowObject(document), styling(style), text(question),
      questionLayout(&table, style.fontStyle, style.size, 0.0, style.textColor, style.justification, tabStop),
      typefaces(&table)
{
  questionLayout.typeset(text);
}

MultipleChoiceFlow::~MultipleChoiceFlow()
{
  // The region refers to the question; it goes before the choices.
  deleteRegions();
  items.clear(true);
}

TextLayout MultipleChoiceFlow::makeLayout(lumo::Color colour) const
{
  return TextLayout(typefaces, styling.fontStyle, styling.size, 0.0, colour, 0, tabStop);
}

void MultipleChoiceFlow::retypesetAll()
{
  questionLayout = TextLayout(typefaces, styling.fontStyle, styling.size, questionLayout.width, styling.textColor,
                              styling.justification, tabStop);
  questionLayout.typeset(text);
  for (Choice* choice : items)
    choice->retypeset(choice->layout.colour);
}

void MultipleChoiceFlow::setTextStyleId(prim::int32 styleId)
{
  styling.fontStyle = styleId;
  retypesetAll();
}

void MultipleChoiceFlow::setTextSize(double size)
{
  styling.size = size;
  retypesetAll();
}

void MultipleChoiceFlow::setTextColour(lumo::Color colour)
{
  styling.textColor = colour;
  retypesetAll();
  for (Choice* choice : items)
    choice->retypeset(colour);
}

double MultipleChoiceFlow::getFontHeight() const
{
  if (typefaces == nullptr)
    return 0;
  const lumo::Typeface* typeface = typefaces->findTypeface(styling.fontStyle);
  if (typeface == nullptr)
    typeface = typefaces->findTypeface(0);
  return typeface != nullptr ? typeface->height * styling.size / 72.0 : 0;
}

// -- Choices.

MultipleChoiceFlow::Choice* MultipleChoiceFlow::addChoice(const prim::String& answer, bool correct,
                                                          const prim::String& explanation, bool selected)
{
  const prim::String label = makeChoiceLabel(styling, prim::int32(std::min<prim::int64>(items.size() + 1, 0x7FFFFFFF)));
  prim::String shown = label;
  if (label.isNotEmpty())
    shown << " ";
  shown << answer;
  auto* choice = new Choice(this, shown);
  choice->isCorrect = correct;
  choice->isSelected = selected;
  choice->explanation = explanation;
  items.add(choice);
  return choice;
}

MultipleChoiceFlow::Choice* MultipleChoiceFlow::getChoice(prim::int64 index) const
{
  return index >= 0 && index < items.size() ? items.getUnchecked(int(index)) : nullptr;
}

prim::int64 MultipleChoiceFlow::indexOfChoice(const Choice* choice) const
{
  return choice != nullptr ? items.indexOf(choice) : -1;
}

prim::count MultipleChoiceFlow::countCorrectChoices() const
{
  prim::count n = 0;
  for (const Choice* choice : items)
    n += choice->isCorrect ? 1 : 0;
  return n;
}

prim::count MultipleChoiceFlow::countSelectedChoices() const
{
  prim::count n = 0;
  for (const Choice* choice : items)
    n += choice->isSelected ? 1 : 0;
  return n;
}

MultipleChoiceFlow::Choice* MultipleChoiceFlow::findChoiceAt(prim::planar::Vector p) const
{
  for (Choice* choice : items)
  {
    const prim::planar::Box& box = choice->labelBox;
    if (p.x >= box.a.x && p.y >= box.a.y && p.x < box.b.x && p.y < box.b.y)
      return choice;
  }
  return nullptr;
}

void MultipleChoiceFlow::clearCorrectFlags()
{
  for (Choice* choice : items)
    choice->isCorrect = false;
}

// -- Layout and painting.

void MultipleChoiceFlow::makeRegions(prim::planar::Vector, prim::planar::Vector pageSpace)
{
  deleteRegions();

  const double width = wholeInches(pageSpace.x);
  const double inset = styling.getInset();
  const double inner = width - 2 * inset;
  // Files may hold any column count; the editor never writes one below 1.
  const prim::int32 columns = numColumns > 1 ? numColumns : 1;
  const double columnWidth = inner / double(columns);
  const double label = getLabelSize(), gap = getLabelGap();
  const double textWidth = columnWidth - (itemIndent + label + gap);

  // The last row first: the rows grow upwards from the bottom, the first
  // choice at the top left. A row is as high as its tallest text, so an
  // answer that wraps in any column stays in its own row instead of
  // reaching over the row above. Every answer of a row ends on the row's
  // bottom line, where each box stands beside its answer's last line: the
  // boxes of a row stand level whatever their answers' lengths.
  // Where a region may end when the question is taller than a page: between
  // rows and between the question's lines.
  std::vector<double> cuts;
  const Flow* flow = getDocument().getFlow();
  const double pageHeight = flow != nullptr ? flow->getFullPageHeight() : 0;
  double y = inset;
  const prim::int64 count = items.size();
  for (prim::int64 row = count > 0 ? (count - 1) / columns : -1; row >= 0; --row)
  {
    const prim::int64 first = row * columns, last = std::min<prim::int64>(first + columns, count) - 1;
    double rowHeight = 0;
    for (prim::int64 i = first; i <= last; ++i)
      rowHeight = std::max(rowHeight, relayout(items.getUnchecked(int(i))->layout, textWidth));
    const double top = y + rowHeight, bottom = y;
    for (prim::int64 i = first; i <= last; ++i)
    {
      Choice& choice = *items.getUnchecked(int(i));
      const double x = inset + columnWidth * double(i - first);
      choice.labelBox = prim::planar::Box(x + itemIndent, bottom, x + itemIndent + label, bottom + label);
      choice.textPosition = prim::planar::Vector(x + itemIndent + label + gap, bottom);
    }
    // A row taller than a page (a long answer in a narrow column) is cut
    // between lines too, where no answer of the row has a line across.
    if (pageHeight > 0 && rowHeight > pageHeight)
      addRowCuts(items, first, last, y, top, cuts);
    y = top;
    cuts.push_back(y);
  }
  questionPosition = prim::planar::Vector(inset, y);
  const double questionHeight = relayout(questionLayout, inner);
  double below = 0;
  for (prim::count line = questionLayout.lineHeights.n() - 1; line > 0; --line)
  {
    below += questionLayout.lineHeights[line];
    cuts.push_back(y + below);
  }
  y += questionHeight;
  // No inset above: the question reaches the top edge. A question taller
  // than a page would run off its page: it goes on over the pages.
  const std::vector<FlowPiece> pieces = cutIntoPages(y, cuts, pageSpace.y, pageHeight);
  for (const FlowPiece& piece : pieces)
    addRegion(width, piece.bottom, piece.top, piece.top == y);
}

void MultipleChoiceFlow::addRegion(double width, double bottom, double top, bool holdsTop)
{
  auto* region = new MultipleChoiceFlowRegion(getDocument(), this);
  region->bottom = bottom;
  region->top = top;
  region->holdsTop = holdsTop;
  region->continuesObject = regions.size() > 0;
  regions.append(region);
  region->setSize(prim::planar::Vector(width, top - bottom));
}

const MultipleChoiceFlowRegion* MultipleChoiceFlow::findRegionHolding(double y) const
{
  for (prim::count i = 0; i < regions.size(); ++i)
    if (const auto* region = dynamic_cast<const MultipleChoiceFlowRegion*>(regions[i]))
      if (region->holds(y))
        return region;
  return nullptr;
}

MultipleChoiceFlowRegion::MultipleChoiceFlowRegion(Document& document, MultipleChoiceFlow* question)
    : FlowRegion(document), question(question)
{
}

bool MultipleChoiceFlowRegion::holds(double y) const
{
  return y >= bottom && (y < top || (holdsTop && y <= top));
}

bool MultipleChoiceFlowRegion::showsLineAt(double y) const
{
  return holds(y + cutTolerance) || (holdsTop && holds(y));
}

void MultipleChoiceFlowRegion::paint(lumo::Painter& painter)
{
  if (question == nullptr)
    return;
  const MultipleChoiceFlow& q = *question;
  lumo::Path background;
  background.AddBox(prim::planar::Box(prim::planar::Vector(0, 0), getSize()), true);
  painter.SetFill(q.styling.backgroundColor);
  painter.Draw(background);

  // The region shows the question from its bottom up to its top.
  const bool shifted = bottom != 0;
  if (shifted)
    painter.Translate(prim::planar::Vector(0, -bottom));
  const bool whole = q.regions.size() <= 1;
  // The lines of a text this region shows, each whole in one region.
  const auto paintLines = [&](const TextLayout& layout, prim::planar::Vector at) {
    if (whole)
    {
      layout.paint(painter, prim::planar::Affine::Translate(at));
      return;
    }
    painter.Translate(at);
    // Only the words near the region are visited, so that a long question
    // over many pages is not walked whole for every page; the band is an
    // inch wider than the region on each side, and showsLineAt decides.
    layout.paintBetween(painter, bottom - at.y - 1.0, top - at.y + 1.0,
                        [&](double y) { return showsLineAt(at.y + y); });
    painter.Revert(1);
  };
  paintLines(q.questionLayout, q.questionPosition);

  const bool showGrade = q.isGraded && getDocument().canShowGrade();
  // Graded with nothing selected: every box is wrong.
  const bool flagAll = q.isGraded && q.countSelectedChoices() == 0;
  const double shrink = 0.2 * q.getLabelSize();
  for (const MultipleChoiceFlow::Choice* choice : q.items)
  {
    // A long answer may begin on one page and end on the next, its box
    // beside its last line.
    if (whole || showsLineAt(choice->labelBox.a.y))
    {
      lumo::Color colour = choice->isSelected ? black : grey;
      if (showGrade && (flagAll || MultipleChoiceFlow::isWrongAnswer(*choice, q.multiSelection)))
        colour = orangeRed;
      lumo::Path outline;
      outline.AddBox(choice->labelBox, true);
      painter.SetStroke(colour, 0.01);
      painter.Draw(outline);
      if (choice->isSelected)
      {
        const prim::planar::Box& box = choice->labelBox;
        lumo::Path mark;
        mark.AddBox(prim::planar::Box(box.a.x + shrink, box.a.y + shrink, box.b.x - shrink, box.b.y - shrink), true);
        painter.SetFill(colour);
        painter.Draw(mark);
      }
    }
    paintLines(choice->layout, choice->textPosition);
  }
  if (shifted)
    painter.Revert(1);
}

// -- Events.

void MultipleChoiceFlow::showEditor()
{
  if (WindowHost* window = getDocument().getFramework())
    window->showEditor(22);
}

bool MultipleChoiceFlow::respond(const InputEvent& event)
{
  Document& document = getDocument();
  if (Content::isDeleteKey(event) && !document.isStudentRole())
  {
    if (Content* content = document.getContent())
      content->deleteFlowObject(*this);
    return true;
  }
  if (event.type != InputEvent::MouseDown)
    return false;
  document.selectFlowObject(this);
  // The flow gives the position in the region it hit; the question's
  // coordinates start at the bottom of its lowest region.
  prim::planar::Vector p = event.localPosition;
  for (prim::count i = 0; i < regions.size(); ++i)
    if (regions[i] == event.region)
      p.y += static_cast<const MultipleChoiceFlowRegion*>(regions[i])->bottom;
  if (items.isEmpty() || !document.isStudentRole())
    return true;
  Choice* choice = findChoiceAt(p);
  if (choice == nullptr)
    return true;
  if (!isGraded)
  {
    document.beginNewTransaction();
    document.perform(new UndoMultipleChoiceSelect(*this, *choice));
    return true;
  }
  const bool wrong = isWrongAnswer(*choice, multiSelection);
  if (document.canShowGrade() && (wrong || countSelectedChoices() == 0))
  {
    const prim::String feedback = describeAnswer(wrong ? choice : nullptr, true);
    if (WindowHost* window = document.getFramework())
      window->showTip(errorTip, feedback.juceString(),
                      juce::Colour(255, 69, 0).interpolatedWith(juce::Colours::white, 0.5f));
  }
  return true;
}

// -- Answers and score.

bool MultipleChoiceFlow::isWrongAnswer(const Choice& choice, bool multipleSelection)
{
  if (multipleSelection)
    return choice.isSelected != choice.isCorrect;
  return choice.isSelected && !choice.isCorrect;
}

void MultipleChoiceFlow::toggleChoice(Choice& choice)
{
  bool changed = false;
  if (multiSelection)
  {
    choice.isSelected = !choice.isSelected;
    changed = true;
  }
  else if (!choice.isSelected)
  {
    for (Choice* other : items)
      other->isSelected = false;
    choice.isSelected = true;
    changed = true;
  }
  if (changed)
    getDocument().refresh(false);
  updateScore();
}

void MultipleChoiceFlow::restoreSelection(const std::vector<bool>& selected)
{
  const std::size_t n = std::min(selected.size(), std::size_t(items.size()));
  for (std::size_t i = 0; i < n; ++i)
    items.getUnchecked(int(i))->isSelected = selected[i];
  getDocument().refresh(false);
  updateScore();
}

double MultipleChoiceFlow::getAttainablePoints() const
{
  return !items.isEmpty() && countCorrectChoices() > 0 ? points : 0.0;
}

double MultipleChoiceFlow::selectionScore() const
{
  if (items.isEmpty() || countCorrectChoices() == 0)
    return 0;
  double judgedRight = 0;
  for (const Choice* choice : items)
  {
    if (choice->isSelected && choice->isCorrect)
      ++judgedRight;
    else if (multiSelection && !choice->isSelected && !choice->isCorrect)
      ++judgedRight;
  }
  if (multiSelection)
    judgedRight /= double(items.size());
  return getAttainablePoints() * judgedRight;
}

void MultipleChoiceFlow::updateScore()
{
  score = selectionScore();
  if (items.isEmpty() || countCorrectChoices() == 0)
    return;
  prim::console << "Multiple choice (score/points): " << numberText(score) << " / " << numberText(points) << "\n";
}

prim::String MultipleChoiceFlow::feedbackLabel(prim::int64 n) const
{
  if (styling.bulletStyle > 0)
    return makeChoiceLabel(styling, prim::int32(std::min<prim::int64>(n, 0x7FFFFFFF)));
  prim::String label;
  label << n;
  return label;
}

prim::String MultipleChoiceFlow::describeAnswer(const Choice* choice, bool withCorrect) const
{
  prim::String text;
  const prim::int64 index = indexOfChoice(choice);
  if (index >= 0)
  {
    text << "The answer " << feedbackLabel(index + 1) << " is incorrect.";
    if (choice->explanation.isNotEmpty())
      text << "  " << choice->explanation;
  }
  else
    text << "The multiple choice question was not answered.";
  // A question without a correct choice has no correct answer to name.
  const prim::count correct = countCorrectChoices();
  if (!withCorrect || correct == 0)
    return text;
  text << "  The correct answer" << (correct > 1 ? "s are" : " is");
  bool first = true;
  for (int i = 0; i < items.size(); ++i)
    if (items.getUnchecked(i)->isCorrect)
    {
      text << (first ? " " : ", ") << feedbackLabel(i + 1);
      first = false;
    }
  // One full stop, also after a label that ends in one ("D.").
  if (!text.juceString().endsWithChar('.'))
    text << ".";
  return text;
}

// -- Grading.

void MultipleChoiceFlow::GradeFlow(juce::XmlElement* report, double& pointsPossible, double& pointsAchieved)
{
  if (getDocument().isIncrementalGrading() && countSelectedChoices() == 0)
    return;
  // An answered question is weighed against its answers and worth as they
  // stand now: a teacher who tried it in the student role and then marked
  // other answers correct or changed its points left a score of the old
  // question in the file, while the page marks the choices by the new one.
  if (countSelectedChoices() > 0)
    score = selectionScore();
  pointsPossible += points;
  pointsAchieved += score;
  if (report != nullptr)
  {
    juce::XmlElement* assessments = report->getChildByName("assessments");
    if (assessments == nullptr)
      assessments = report->createNewChildElement("assessments");
    juce::XmlElement* element = assessments->createNewChildElement("assessment");
    // A question worth nothing has no share to give; neither has a stored
    // score that would make the share overflow.
    double percent = points != 0 ? score / points * 100.0 : 0.0;
    if (!std::isfinite(percent))
      percent = 0;
    element->setAttribute("type", 176);
    element->setAttribute("points-possible", reportNumber(points));
    element->setAttribute("points-achieved", reportNumber(score));
    element->setAttribute("percent-correct", reportNumber(percent));
    juce::XmlElement* choices = element->createNewChildElement("choices");
    for (int i = 0; i < items.size(); ++i)
    {
      juce::XmlElement* entry = choices->createNewChildElement("choice");
      entry->setAttribute("index", i + 1);
      entry->setAttribute("selected", items.getUnchecked(i)->isSelected ? 1 : 0);
      entry->setAttribute("correct", items.getUnchecked(i)->isCorrect ? 1 : 0);
    }
  }
  isGraded = true;
}

// -- The selection step.

UndoMultipleChoiceSelect::UndoMultipleChoiceSelect(MultipleChoiceFlow& question, MultipleChoiceFlow::Choice& choice)
    : question(question), choice(choice)
{
}

bool UndoMultipleChoiceSelect::perform()
{
  prim::console << "performing MultipleChoiceSelect\n";
  // A graded question keeps the selection it was graded with.
  if (question.isGraded)
    return true;
  if (!recorded)
  {
    for (const MultipleChoiceFlow::Choice* c : question.items)
      selectedBefore.push_back(c->isSelected);
    recorded = true;
  }
  question.toggleChoice(choice);
  return true;
}

bool UndoMultipleChoiceSelect::undo()
{
  prim::console << "undo MultipleChoiceSelect\n";
  if (question.isGraded)
    return true;
  if (question.multiSelection)
    question.toggleChoice(choice);
  else
    question.restoreSelection(selectedBefore);
  return true;
}

// -- Making questions.

FlowObject* makeStoredQuestion(const ArchiveConstruction& construction)
{
  auto* document = static_cast<Document*>(construction.context);
  return document != nullptr ? new MultipleChoiceFlow(*document) : nullptr;
}

MultipleChoiceFlow* makeNewQuestion(Document& document)
{
  auto* question =
      new MultipleChoiceFlow(document, "Question", document.getGlobals().typefaces, makeDefaultTextStyle());
  question->points = 1;
  question->addChoice("Choice 1", false, {}, false);
  question->addChoice("Choice 2", false, {}, false);
  return question;
}
