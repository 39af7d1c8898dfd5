#pragma once
// modern::Piece: the typesetting of one score. It makes, reuses or clears
// the stamp of every island, has each island's tokens engraved into its
// stamp, marks the instants that repeat at the start of a system or allow a
// break, and orders the staff rows and instants.
#include "engraving/EngravingSupport.h"
#include "engraving/House.h"
#include "engraving/JoinIndex.h"
#include "engraving/Layout.h"
#include "engraving/NotationShapes.h"
#include "engraving/StaffOrdering.h"
#include "engraving/Stamp.h"
#include "engraving/TokenEngraving.h"
#include "graph/Graph.h"

#include <juce_core/juce_core.h>

#include <limits>

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <unordered_set>

class TypefaceTable;

namespace modern
{
class Piece : public ClickThroughManager
{
public:
  std::unique_ptr<graph::MusicGraph> graph;
  std::unique_ptr<House> house;
  const NotationShapeTable* shapes = nullptr; // the application's; not owned
  lumo::Typeface* musicTypeface = nullptr;     // not owned
  TypefaceTable* typefaces = nullptr;          // not owned
  bool restamp = false;
  prim::int16 scoreKey = 0;
  bool cadentialSixFourLabel = false;
  bool neapolitanLabel = false;
  StaffOrdering ordering;

  Piece() = default;
  // Takes the graph; copies the house style.
  Piece(std::unique_ptr<graph::MusicGraph> music, const House& applicationHouse, const NotationShapeTable* shapeTable,
        lumo::Typeface* music512, TypefaceTable* typefaceTable);
  // The graph and the house style go first: their nodes hold stamps.
  ~Piece() override;

  // createStamps, then the staff ordering.
  void prepareTypesetting(bool restampAll);
  void createStamps(bool restampAll);
  void engraveTokens(EngravingContext& context, graph::Island* island, Stamp& stamp);

  // The start-of-score marks kept across the walk of the top row.
  struct StartMarks
  {
    bool atStart = true;
    bool barlineSeen = false;
    bool clefSeen = false;
    bool keySeen = false;
  };
  void markInstantFlags(graph::Island* island, StartMarks& marks);
  // The same for an island whose first token is of that kind.
  void markInstantFlags(int firstTokenKind, graph::Island* island, StartMarks& marks);
  // The flags of an island whose first token is of that kind, the marks
  // moved on past it.
  static InstantFlags startFlags(int firstTokenKind, StartMarks& marks);

  // Whether the rows or a row's islands close into a cycle, which no score
  // has and which no walk may follow. A graph found free of cycles stays so
  // while its top and every list of links stay the same.
  bool islandsFormCycle() const;

  // -- Layout modes. Widths are in the notation flow's units (inches); the
  // stored widths in staff spaces.
  // Breaks the score anew within the two widths.
  void layOutAutomatically(prim::List<System>& systems, juce::Array<juce::Array<int>>& instantRanges,
                           juce::Array<float>& systemWidths, double firstWidth, double otherWidth);
  // Rebuilds the systems from stored ranges and stretches them to their
  // stored widths; false, with the list left empty, when no stored range
  // names instants the score has.
  bool layOutSystems(prim::List<System>& systems, const juce::Array<juce::Array<int>>& instantRanges,
                     const juce::Array<float>& systemWidths);
  // Keeps the instants of the existing systems and places them again. When
  // the score's instants changed since they were laid out (their count, or
  // an island a kept stamp belongs to is gone), rebuilds the systems from
  // the stored ranges as layOutSystems does, with its result.
  bool layOutWithWidths(prim::List<System>& systems, const juce::Array<juce::Array<int>>& instantRanges,
                        const juce::Array<float>& systemWidths);

  // Stacks the rows, measures, stretches to the target width (when above 0)
  // and places every stamp of the system. A width kept from an earlier
  // layout (keepContentWidth) only stretches: a system whose content has
  // grown past it keeps its content's width.
  void engraveSystem(System& system, double staffDistance, double analysisDistance, double targetWidth,
                     bool keepContentWidth = false);
  void justifySystem(System& system, double targetWidth);
  // What spans several stamps of a system (beams, ties, spanning markup).
  void engraveSystemParts(const Sequence<Instant>& instants, double left, double right);

  // Stems and beams of the system's beam groups with their stem directions
  // voted, tuplet numbers and brackets; one line per group and tuplet drawn
  // goes to the log when given.
  void engraveBeamsAndTuplets(const Sequence<Instant>& instants, std::vector<std::string>* log = nullptr);
  // The ties that end at the notes of the instant; right is the right edge
  // of the instant's system box. One line per tie drawn goes to the log.
  // The first half of a tie broken by the system ends where the staff lines
  // of the system before end (the last engraveSystemParts measured them),
  // or at right when no system came before in this layout; the second half
  // starts after the clef and key signature that open the system (when
  // drawn through engraveSystemParts).
  void engraveCurves(const Instant& instant, double right, std::vector<std::string>* log = nullptr);
  // Where the staff lines of a system of these instants end across; a pass
  // other than 0 measures the stamps by their copies of the boxes under it
  // (see Stamp::layoutBounds).
  static double staffEnd(const Sequence<Instant>& instants, std::uint64_t pass = 0);

  // -- Breaking and spacing.
  double placeInstant(const Instant& instant, prim::Array<double>& leadingEdge, double& position, double factor);
  double placeInstantByDuration(const Instant& instant, prim::Array<double>& leadingEdge, double& position,
                                double factor);
  void considerForRepeat(prim::List<Instant>& repeating, const Instant& instant);
  // Breaks the instants into systems no wider than the limits; finished,
  // when given, is called with each system's index once the next system has
  // begun (so never for the last). The signs a system repeats at its start
  // are copied, or taken over from the system at the same place in before
  // (the systems this layout replaces) where that one copied the same stamps
  // and neither stamp has been drawn differently since.
  void breakSystemsWithRepeats(prim::List<System>& systems, juce::Array<juce::Array<int>>& instantRanges,
                               double firstLimit, double otherLimit,
                               const std::function<void(prim::count)>& finished = {},
                               prim::List<System>* before = nullptr);
  void breakSystems(prim::List<System>& systems, const juce::Array<juce::Array<int>>& instantRanges);
  void respaceSystems(prim::List<System>& systems);

private:
  // One island of the walk through the rows that makes the stamps: what it
  // reads of the island's links and tokens.
  struct WalkStep
  {
    graph::Island* island = nullptr;
    bool rowStart = false; // the first island of its row
    bool clef = false;     // a clef token hangs from it
    bool hasToken = false;
    int firstKind = 0; // the kind of its first token
    // The island's place in the staff ordering, which a replay writes to
    // its stamp.
    prim::int64 row = -1;
    prim::int64 instant = -1;
    // For an island whose instant's flags the walk wrote: the instant's top
    // island and the range of its flags' properties in walkFlags.
    bool flagsFound = false;
    graph::Node* flagTop = nullptr;
    std::uint32_t firstFlag = 0, endFlag = 0;
  };
  // The last walk, with the graph, top and count of link changes it was
  // made at; kept only when the links did not change during it.
  std::vector<WalkStep> walk;
  std::vector<graph::Property*> walkFlags;
  bool walkKept = false;
  // Whether the steps hold the places of the kept staff ordering, for every
  // island it orders, and whether they were looked for since the walk was
  // made.
  bool walkPlaced = false;
  bool walkPlacesSought = false;
  // The steps of the kept walk that do anything once every stamp is
  // engraved and stands where the walk puts it: a clef, engraved again at
  // every preparation, and a top-row island with a token, whose instant's
  // flags are written. Each with its row, in the walk's order.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> walkBusySteps;
  // Stamp::placingCount() when the last preparation ended with every stamp
  // of the kept walk engraved and placed; 0 when it did not.
  std::uint64_t settledAt = 0;
  // A preparation that finds the stamps as the last one left them goes
  // through the busy steps alone, without reaching every island and stamp
  // of a long score; false when the links changed on the way.
  bool replaySettledWalk(std::uint64_t changes);
  // A row's engraving state as the walk starts it, and a stamp engraved
  // under it, the state carried on to the row's next island.
  void startStaff(StaffEngravingState& staff) const;
  void engraveStamp(StaffEngravingState& staff, graph::Island* island, Stamp& stamp);
  const graph::Graph* walkGraph = nullptr;
  const graph::Node* walkTop = nullptr;
  std::uint64_t walkChanges = 0;

  // Which grid an array by grid index was made from: it holds while the
  // graph, its top and every list of links are as they were then. The token
  // summaries and the join index are both such arrays.
  struct GridKey
  {
    const graph::Graph* graph = nullptr;
    const graph::Node* top = nullptr;
    std::uint64_t changes = 0;
    prim::int64 columns = 0;
    bool holds(const graph::Graph* now, std::uint64_t nowChanges) const
    {
      return graph != nullptr && graph == now && top == now->getTop() && changes == nowChanges;
    }
    // The grid index of the stamp's place in an array of the size, or -1.
    prim::int64 slot(const Stamp& stamp, std::size_t size) const;
  };
  // Whether an array of the size made under the key still matches the
  // current staff ordering.
  bool gridArrayHolds(const GridKey& key, std::size_t size, std::uint64_t changes) const;

  // What the layout asks of an island's tokens, for every island of the
  // staff ordering's grid, kept while no list of links changes: breaking
  // and placing the systems then read one array instead of the links and
  // tokens of every island. A summary holds what is asked of every stamp,
  // four to a line of memory; the kinds linked, asked of a few instants at
  // the systems' starts, stand apart in summaryLinks.
  struct TokenSummary
  {
    const graph::MusicNode* island = nullptr;
    int firstKind = 0; // the kind of its first token; 0 for none
    bool clefToken = false, chordToken = false;
  };
  std::vector<TokenSummary> summaries;
  // By the same index: bit k for a node of kind 1000 + k hung by a token
  // link, of any class.
  std::vector<std::uint64_t> summaryLinks;
  GridKey summaryKey;
  // Summarises the islands of the grid unless the summaries still hold.
  void summarizeTokens();
  // The summary of the stamp's island, or null when none holds.
  const TokenSummary* summaryOf(const Stamp* stamp) const;
  // The kind of the first token of the stamp's island, or 0.
  int firstTokenKind(const prim::CountedPointer<Stamp>& stamp) const;
  // Whether a node of the kind hangs by a token link from an island of the
  // instant.
  bool instantHasToken(const Instant& instant, int kind) const;
  // Whether a clef token and a chord token hang from the stamp's island.
  void tokenKinds(const Stamp& stamp, bool& clef, bool& chord) const;

  // What joining the chords follows of the links of every island of the
  // grid, made after the staff ordering and kept while no list of links
  // changes, so that a layout's joining step reads arrays instead of the
  // links of every island, chord and note.
  JoinIndex joins;
  std::vector<JoinIsland> joinIslands; // by grid index
  // The analysis token of each instant found down from its top island, by
  // grid column (the top row's grid index).
  std::vector<graph::AnalysisToken*> joinAnalyses;
  GridKey joinKey;
  // Indexes the islands of a current staff ordering unless the index still
  // holds.
  void indexJoins();
  // The joins of the stamp's island, or null when the index does not hold
  // them.
  const JoinIsland* joinsOf(const Stamp* stamp) const;

  // createStamps, true when it replayed the kept walk to its end with the
  // kept staff ordering's places written to the stamps.
  bool createStampsAndPlaces(bool restampAll);
  // Gives the kept walk the places of the kept staff ordering, when both
  // hold the same islands.
  void placeWalk();

  // The graph, top and count of link changes last found free of cycles.
  mutable const graph::Graph* acyclicGraph = nullptr;
  mutable const graph::Node* acyclicTop = nullptr;
  mutable std::uint64_t acyclicChanges = 0;

  // Prepares the typesetting for a layout and clears the restamp flag; the
  // layout measures its stamps under the piece's pass from then on.
  void beginLayout();
  // The pass the stamps are measured under (see Stamp::layoutBounds): the
  // piece's own, set by beginLayout, 0 outside a layout, where they are
  // measured afresh. Every layout of the piece uses the same pass, so a
  // stamp's copy of its boxes stays from one layout to the next, as its
  // graphics do: they change only by being cleared and engraved again (a
  // restamp, an edit, every clef) or by the clef shrink, which drop it.
  std::uint64_t boundsPass = 0;
  std::uint64_t piecePass = 0;
  struct PassEnd
  {
    std::uint64_t& pass;
    ~PassEnd() { pass = 0; }
  };
  // Engraves every system from the given one on at width(i, system) and then
  // its parts; the last system, with lastTwice, first at width 0. Remembers
  // the instant count.
  void engraveSystems(prim::List<System>& systems, const std::function<double(prim::count, const System&)>& width,
                      bool lastTwice, prim::count from = 0, bool keepContentWidth = false);
  // Engraves one system at the width, then its parts.
  void engraveWithParts(System& system, double width, bool keepContentWidth = false);
  bool rebuildFromRanges(prim::List<System>& systems, const juce::Array<juce::Array<int>>& instantRanges,
                         const juce::Array<float>& systemWidths);
  // Whether kept systems still show the score: the same instant count as
  // when laid out, and every stamp's island still in the staff ordering.
  bool systemsStillFit(const prim::List<System>& systems) const;
  // Places an instant against the leading edge: by a fixed step when step
  // is not 0, else by its stamps' width (the edge summed in single
  // precision with singleSum).
  double placeAlongEdge(const Instant& instant, prim::Array<double>& leadingEdge, double& position, double factor,
                        float step, bool singleSum);
  // The instant of the score at an index: the kept one while it stands,
  // else built from the grid.
  Instant instantAt(prim::int64 index) const;
  Instant buildInstant(prim::int64 index) const;
  // Builds the instants of the score anew unless those kept were built since
  // the last change of any list of links, on the same graph and grid: the
  // instants follow the links, the islands' stamps and the stamps' rows,
  // none of which changes while the links stay. Building them reads every
  // island and its links, which on a long score is memory a reflow need not
  // read again.
  void keepInstants();
  std::vector<Instant> keptInstants;
  GridKey keptInstantsKey;
  // What the kept instants hold, side by side: each one's stamps, a slot per
  // row, and the end of its flags in keptFlagValues. A reflow compares the
  // instants of the systems it replaces with these, not with the kept
  // instants, whose slots and flags lie in blocks of their own.
  std::vector<const Stamp*> keptStamps;
  std::vector<prim::int64> keptFlagValues;
  std::vector<std::size_t> keptFlagEnds;
  // The instants being broken into systems (see breakSystemsWithRepeats);
  // empty between layouts.
  std::vector<Instant> layoutInstants;
  // Where the last breaking put the instants of the score: per system, the
  // index of its first instant of the score and how many repeated signs
  // stand before it. The next breaking takes an instant back from the
  // system it replaces when that slot still holds the same stamps and
  // flags, rather than copying it and letting go of the old one.
  struct SystemStart
  {
    prim::int64 first = 0;
    prim::count repeated = 0;
  };
  std::vector<SystemStart> systemStarts;
  // The slot of the replaced systems (placed as the starts say) that shows
  // the instant at the index, when it holds the same stamps and flags as the
  // kept instant; else null. The instants are asked for in order: system is
  // where the search goes on from, moved on past the systems left behind.
  Instant* replacedInstant(prim::List<System>& replaced, const std::vector<SystemStart>& starts, prim::int64 index,
                           std::size_t& system) const;
  // Appends and places an instant: by duration under spacing algorithm 1
  // while breaking, else by width.
  double appendInstant(System& system, Instant&& instant, double factor, bool byDuration);
  // Stamps drawn smaller for a clef change in this layout (each once).
  std::unordered_set<Stamp*> shrunkClefs;
  // The union of the boxes of a system's stamps, each moved to its
  // instant's position and its row's height, as engraveSystem measures it
  // twice per system. A layout keeps each union it measures, by the order in
  // which it measures them, with what it depends on: the system's shape,
  // the copy number of each stamp's boxes (Stamp::layoutCopy), the positions
  // and the heights. A reflow that finds all of these the same takes the
  // kept union, the same doubles, without reaching each stamp's boxes,
  // which on a long score are out of the cache by then.
  struct KeptUnion
  {
    std::vector<std::uint64_t> stamps; // per instant: its slot count, then each slot's copy number (0: empty)
    std::vector<double> positions, heights;
    prim::planar::Box box;
  };
  std::vector<KeptUnion> keptUnions;
  std::size_t unionsMeasured = 0; // in this layout
  std::vector<std::uint64_t> unionStamps; // the key being gathered
  prim::planar::Box systemUnion(System& system, prim::count rows);
  // The instant count of the last layout; -1 before the first.
  prim::int64 laidOutInstants = -1;
  // The lines of what engraveSystemParts drew last.
  std::vector<std::string> partsLog;
  // The staff end of the system engraveSystemParts drew last in this
  // layout; NaN before the first.
  double previousStaffEnd = std::numeric_limits<double>::quiet_NaN();
  // The instants of the system engraveSystemParts is drawing; null outside
  // it. The second half of a broken tie starts after the signs they open
  // the system with.
  const Sequence<Instant>* partsInstants = nullptr;
  // The right edge of the ink of the system's instants placed before x,
  // measured as staffEnd measures (by the layout's copies of the boxes).
  double inkBefore(double x) const;
};

// The layout mode the notation flow takes at each region making.
enum class LayoutMode
{
  Automatic,    // layOutAutomatically
  StoredRanges, // layOutSystems
  GivenWidths   // layOutWithWidths
};
// Spacing by duration always breaks anew; without stored widths there is
// nothing to keep; locked systems are rebuilt from their ranges when none
// exist yet; a reflow that keeps the systems reuses existing ones.
LayoutMode chooseLayoutMode(const House& house, bool haveStoredWidths, bool haveSystems, bool keepSystemWidths);
// Whether the island holds a token of that node kind.
bool islandHasToken(graph::Island* island, int kind);

// A fermata drawn in a stamp, measured from the stamp as engraved: on which
// side of its chords it stands and how far its box stays from the nearest
// box of the stamp's other graphics and overlays within its width on the
// chords' side (beneath it above, over it below), in spaces; negative where
// they overlap. Without anything within its width, `clearance` is infinite.
struct FermataFigure
{
  bool above = true;
  double clearance = 0;
};
std::vector<FermataFigure> measureFermatas(const Stamp& stamp, lumo::Typeface* musicTypeface);
} // namespace modern
