#include "assessment/NotationFlow.h"

#include "services/Globals.h"
#include "assessment/AnalysisTokenEditor.h"
#include "assessment/NotationServices.h"
#include "document/Document.h"
#include "graph/AnalysisToken.h"
#include "graph/MusicNode.h"
#include "primitives/String.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
const modern::House& defaultHouse()
{
  static const modern::House house;
  return house;
}

const modern::NotationShapeTable* applicationShapes(Globals& globals)
{
  NotationServices* services = NotationServices::of(globals);
  return services != nullptr ? &services->shapes : nullptr;
}

bool usableLength(double value)
{
  return std::isfinite(value) && value > 0;
}
} // namespace

// -- Region.

NotationFlowRegion::NotationFlowRegion(Document& document, NotationFlow* flow, modern::System* system)
    : FlowRegion(document), flow(flow), system(system)
{
}

void NotationFlowRegion::paint(lumo::Painter& painter)
{
  if (flow == nullptr || system == nullptr || flow->house == nullptr)
    return;
  const double scale = flow->house->SpaceHeight;
  if (!usableLength(scale))
    return;
  modern::paintSystem(*system, painter, prim::planar::Vector(0.1, yOffset), flow, true,
                      getDocument().isStudentRole(), scale);
}

// -- Construction.

const modern::House& NotationFlow::applicationHouse(Globals& globals)
{
  NotationServices* services = NotationServices::of(globals);
  return services != nullptr ? services->houseStyle : defaultHouse();
}

NotationFlow::NotationFlow(Document& document)
    : FlowObject(document),
      modern::Piece(std::make_unique<menc::Music>(), applicationHouse(document.getGlobals()),
                    applicationShapes(document.getGlobals()), document.getGlobals().typefaces.find(512),
                    &document.getGlobals().typefaces)
{
}

NotationFlow::NotationFlow(Document& document, std::unique_ptr<menc::Music> score)
    : NotationFlow(document, std::move(score), applicationHouse(document.getGlobals()))
{
}

NotationFlow::NotationFlow(Document& document, std::unique_ptr<menc::Music> score, const modern::House& style)
    : FlowObject(document),
      modern::Piece(score != nullptr ? std::move(score) : std::make_unique<menc::Music>(), style,
                    applicationShapes(document.getGlobals()), document.getGlobals().typefaces.find(512),
                    &document.getGlobals().typefaces)
{
  adoptScoreSettings();
}

NotationFlow::~NotationFlow()
{
  // An editor open on one of the flow's tokens would outlive them.
  if (AnalysisTokenEditor* editor = findAnalysisTokenEditor(getDocument()); editor != nullptr && &editor->getFlow() == this)
    delete editor;
  // The regions point at the systems; they go first.
  deleteRegions();
}

void NotationFlow::adoptScoreSettings()
{
  if (const menc::Music* music = getMusic())
  {
    const juce::Array<juce::int32>& analyses = music->scoreInfo.analyses;
    if (!analyses.isEmpty() && !analyses.contains(AnalysisType))
      AnalysisType = prim::int16(analyses.getFirst());
  }
  setDefaultTheoryLineDisplayStyle();
}

// -- Data.

menc::Music* NotationFlow::getMusic()
{
  auto* music = dynamic_cast<menc::Music*>(graph.get());
  if (music == nullptr)
    prim::console << "Error: menc::Music not found in dynamic cast\n";
  return music;
}

graph::NoteNode* NotationFlow::getSelectedNote() const
{
  return dynamic_cast<graph::NoteNode*>(selectedNode);
}

void NotationFlow::setSelectedNode(graph::MusicNode* node)
{
  previousSelectedNode = selectedNode;
  selectedNode = node;
  if (node == nullptr)
    ++counter;
}

void NotationFlow::setNoteField(graph::NoteNode& note, int value)
{
  note.raw.setStaffAccidental(value);
}

// -- Layout.

void NotationFlow::refreshHouseStyle()
{
  house->theoryLineDisplayStyle = TheoryLineDisplayStyle;
  lumo::Color* const targets[] = {&house->errorColor,       &house->warningColor,         &house->remarkColor,
                                  &house->commentColor,     &house->nonHarmonicColor,     &house->nonHarmonicTextColor,
                                  &house->sonorityNumberColor, &house->theoryColor,      &house->draggableColor};
  const Globals& globals = getGlobals();
  for (int k = 0; k < 9; ++k)
  {
    const juce::Colour c = globals.colours[4 + k];
    *targets[k] = lumo::Color(c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha());
  }
  house->inStudentRole = getDocument().isStudentRole();
}

bool NotationFlow::readCourseFlag(const juce::String& name) const
{
  const juce::XmlElement* metadata = getDocument().getAssignmentMetadata();
  const juce::XmlElement* course = metadata != nullptr ? metadata->getChildByName("course") : nullptr;
  const juce::XmlElement* settings = course != nullptr ? course->getChildByName("settings") : nullptr;
  if (settings == nullptr)
    return false;
  for (const juce::XmlElement* setting : settings->getChildWithTagNameIterator("setting"))
    if (setting->getStringAttribute("name") == name)
    {
      const juce::String value = setting->getStringAttribute("value").trim();
      return value.equalsIgnoreCase("true") || value.getIntValue() != 0;
    }
  return false;
}

namespace
{
// Whether a system's instants, spaced again, take more room than its width
// leaves them. The breaking fills a line only up to two thirds of its width
// (and the last system is given half as much again as its instants take),
// so that the stretching has room to share out between them; instants that
// grow into that room are placed edge to edge, chords against the meter and
// numerals against each other. A system already past that share when it was
// laid out (a measure wider than it stands alone) counts only when it grows.
bool outgrowsWidths(const prim::List<modern::System>& systems, const juce::Array<float>& widths,
                    const std::vector<double>& before)
{
  constexpr double eps = 1e-3;
  for (prim::count i = 0; i < systems.size() && i < widths.size(); ++i)
  {
    const double width = double(widths[int(i)]);
    if (!(width > 0))
      continue;
    const double natural = systems[i].naturalRight;
    if (natural > width + eps)
      return true;
    const double earlier = std::size_t(i) < before.size() ? before[std::size_t(i)] : 0.0;
    if (natural > std::max(width / 1.5, earlier) + eps)
      return true;
  }
  return false;
}
} // namespace

void NotationFlow::layOutSystems(double firstWidth, double otherWidth)
{
  const modern::LayoutMode mode =
      modern::chooseLayoutMode(*house, !systemWidths.isEmpty(), systems.size() > 0, keepSystemWidths);
  bool laidOut = true;
  if (mode == modern::LayoutMode::StoredRanges)
    laidOut = Piece::layOutSystems(systems, instantsPerSystem, systemWidths);
  else if (mode == modern::LayoutMode::GivenWidths)
  {
    std::vector<double> before;
    before.reserve(std::size_t(systems.size()));
    for (prim::count i = 0; i < systems.size(); ++i)
      before.push_back(systems[i].naturalRight);
    laidOut = layOutWithWidths(systems, instantsPerSystem, systemWidths);
    // The systems are kept while the user types so that the score does not
    // break anew under the text; but long numerals typed on the theory line
    // widened a system past its line, and it ran over the right margin (and
    // off the page), or into the room the stretching spaces it with, where
    // chords and numerals stood edge to edge, until the document was opened
    // again. Such a system is laid out anew, as it will be when the score is
    // next opened. Locked systems stay as they are.
    if (laidOut && !house->lockSystems && outgrowsWidths(systems, systemWidths, before))
      laidOut = false;
  }
  // Stored ranges that give no system break anew rather than show nothing.
  if (mode == modern::LayoutMode::Automatic || !laidOut || systems.size() == 0)
    layOutAutomatically(systems, instantsPerSystem, systemWidths, firstWidth, otherWidth);
}

void NotationFlow::makeRegions(prim::planar::Vector lineSpace, prim::planar::Vector pageSpace)
{
  // Regions of an earlier layout point at the systems about to be replaced.
  deleteRegions();
  double lineWidth = lineSpace.x;
  const double fullWidth = pageSpace.x;
  if (!(lineWidth >= 2))
    lineWidth = fullWidth;
  refreshHouseStyle();
  const menc::Music* music = getMusic();
  scoreKey = music != nullptr ? music->scoreInfo.key : 0;
  cadentialSixFourLabel = readCourseFlag("Cad64Label");
  neapolitanLabel = readCourseFlag("NeapolitanLabel");

  const double s = house->SpaceHeight;
  if (usableLength(s))
    layOutSystems(lineWidth - 0.1, fullWidth - 0.1);
  else
    systems = prim::List<modern::System>();

  const double padding = house->systemTopPadding, distance = house->systemDistance;
  const prim::count n = systems.size();
  for (prim::count i = 0; i < n; ++i)
  {
    modern::System& system = systems[i];
    if (system.staffHeights.n() == 0)
      continue;
    auto* region = new NotationFlowRegion(getDocument(), this, &system);
    regions.append(region);
    const double width = prim::Min(system.box.Width() * s + 0.3, i == 0 ? lineWidth : fullWidth);
    const double top = system.staffHeights[0] + padding + system.topSymbolsRaise;
    // 4.5 spaces under the theory line hold what it draws on its baseline;
    // the figured-bass display puts the numerals under the figures, lower
    // than that, and the region reaches a space under the system's lowest
    // mark so that they neither cross its outline nor meet what follows.
    double bottom = system.staffHeights[system.staffHeights.n() - 1] - 4.5;
    if (!system.box.IsEmpty())
      bottom = prim::Min(bottom, system.box.Bottom() - 1.0);
    bottom -= i == n - 1 ? 0.0 : distance;
    region->yOffset = -bottom * s;
    region->setSize(prim::planar::Vector(width, (top - bottom) * s));
  }
  keepSystemWidths = false;
}
