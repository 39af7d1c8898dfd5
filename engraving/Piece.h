#pragma once
// modern::Piece: the typesetting of one score. It makes, reuses or clears
// the stamp of every island, has each island's tokens engraved into its
// stamp, marks the instants that repeat at the start of a system or allow a
// break, and orders the staff rows and instants.
#include "engraving/EngravingSupport.h"
#include "engraving/House.h"
#include "engraving/NotationShapes.h"
#include "engraving/StaffOrdering.h"
#include "engraving/Stamp.h"
#include "engraving/TokenEngraving.h"
#include "graph/Graph.h"

#include <memory>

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

  // Whether the rows or a row's islands close into a cycle, which no score
  // has and which no walk may follow.
  bool islandsFormCycle() const;
};
} // namespace modern
