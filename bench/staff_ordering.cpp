// Staff ordering and grid of the 4-staff chord grid at 20,000 and 40,000
// instants (the ratio should be about 2: the sweep is linear in the
// islands); the closure of a chain of 4, 16 and 64 rows (its repeated
// inference steps grow steeply with the rows, which is why more than 64 rows
// are refused); and painting 10^5 stamp graphics through the PDF painter
// against drawing the same paths straight through the same painter in the
// same run (goal: within 1.3x).
#include "bench/ScoreGrid.h"
#include "bench/Timing.h"
#include "engraving/StaffOrdering.h"
#include "primitives/PDFPainter.h"
#include "primitives/Shapes.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
double orderingSeconds(int instants)
{
  graph::MusicGraph g;
  bench::buildChordGrid(g, 4, instants, [](graph::Island* island, graph::ChordToken*, int, int) {
    island->typesettingInfo = prim::CountedPointer<graph::MusicNode::TypesettingInfo>(new modern::Stamp(island));
  });
  return bench::best(5, [&] {
    modern::StaffOrdering ordering;
    ordering.update(g, false);
    bench::sink = ordering.instantCount;
  });
}

double closureSeconds(prim::int64 rows)
{
  return bench::best(5, [&] {
    modern::TransitiveClosure closure(rows);
    // The rows of a chain given bottom first, so that every pair is inferred.
    for (prim::int64 r = 0; r + 1 < rows; ++r)
      closure.Set(r + 1, r, modern::TransitiveClosure::Above);
    closure.order();
    bench::sink = closure.getMapping()[0];
  });
}

// A page that paints the stamps, or the same paths straight.
class Page : public lumo::Canvas
{
public:
  Page(std::vector<std::unique_ptr<modern::Stamp>>& stamps, bool straight) : stamps(stamps), straight(straight)
  {
    dimensions = prim::planar::Vector(8.5, 11);
  }
  void Paint(lumo::Painter& painter, lumo::Portfolio&) override
  {
    for (auto& stamp : stamps)
    {
      if (!straight)
      {
        stamp->paint(painter, 0);
        continue;
      }
      painter.Transform(stamp->placement);
      for (modern::StampGraphic* g : stamp->graphics)
      {
        painter.SetFill(g->color);
        painter.Draw(g->drawnPath(), g->transform);
      }
      painter.Revert(1);
    }
  }
  std::vector<std::unique_ptr<modern::Stamp>>& stamps;
  bool straight;
};

double paintSeconds(std::vector<std::unique_ptr<modern::Stamp>>& stamps, bool straight)
{
  return bench::best(3, [&] {
    Page page(stamps, straight);
    lumo::Portfolio portfolio;
    portfolio.canvases.append(&page);
    lumo::painters::PDF::Properties properties;
    lumo::painters::PDF painter;
    painter.Paint(portfolio, &properties);
    bench::sink = prim::int64(properties.output.getDataSize());
  });
}
} // namespace

int main()
{
  const double small = orderingSeconds(20000), large = orderingSeconds(40000);
  std::printf("staff ordering, 4 staves: 20,000 instants %.2f ms, 40,000 instants %.2f ms, ratio %.2f\n",
              small * 1e3, large * 1e3, large / small);

  double previous = 0;
  for (prim::int64 rows : {4, 16, 64})
  {
    const double t = closureSeconds(rows);
    if (previous > 0)
      std::printf("closure of %lld rows: %.3f ms (x%.1f for 4x the rows)\n", static_cast<long long>(rows), t * 1e3,
                  t / previous);
    else
      std::printf("closure of %lld rows: %.3f ms\n", static_cast<long long>(rows), t * 1e3);
    previous = t;
  }

  // 10^5 graphics: 10,000 stamps of ten noteheads each.
  lumo::Path notehead;
  lumo::Shapes::AddCircle(notehead, prim::planar::Vector(0, 0), true, 0.1);
  std::vector<std::unique_ptr<modern::Stamp>> stamps;
  for (int s = 0; s < 10000; ++s)
  {
    auto stamp = std::make_unique<modern::Stamp>();
    stamp->placement = prim::planar::Affine::Translate(prim::planar::Vector(0.5 + (s % 70) * 0.1, 0.5 + (s / 70) % 100 * 0.1));
    for (int g = 0; g < 10; ++g)
    {
      modern::StampGraphic* graphic = stamp->addGraphic();
      graphic->glyph = &notehead;
      graphic->transform = prim::planar::Affine::Translate(prim::planar::Vector(0, g * 0.01));
    }
    stamps.push_back(std::move(stamp));
  }
  const double straight = paintSeconds(stamps, true), stamped = paintSeconds(stamps, false);
  std::printf("10^5 graphics to PDF: straight %.1f ms, through stamps %.1f ms, ratio %.2f (goal < 1.3)\n",
              straight * 1e3, stamped * 1e3, stamped / straight);
  return 0;
}
