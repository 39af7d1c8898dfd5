#pragma once
// A painter that records what it is asked to do, for tests of everything
// that paints: each draw with the path, the state and the composed transform
// in force, and how many transforms were pushed and reverted.
#include "primitives/Painter.h"

#include <vector>

namespace snvtest
{
class RecordingPainter : public lumo::Painter
{
public:
  class Properties : public lumo::Painter::Properties
  {
  };

  struct Drawn
  {
    const lumo::Path* path;
    State state;
    prim::planar::Affine transform; // the current transform with the draw's own inside it
  };

  void Paint(lumo::Portfolio& portfolio, lumo::Painter::Properties* properties) override
  {
    if (dynamic_cast<Properties*>(properties) == nullptr)
      return;
    for (prim::int64 i = 0; i < portfolio.canvases.size(); ++i)
      PaintCanvas(*portfolio.canvases[i], portfolio, i);
  }

  void Transform(const prim::planar::Affine& affine) override
  {
    ++pushes;
    lumo::Painter::Transform(affine);
  }

  void Revert(prim::int64 count = 1) override
  {
    reverts += count > 0 ? count : 0;
    lumo::Painter::Revert(count);
  }

  void Draw(const lumo::Path& path, const prim::planar::Affine& affine) override
  {
    lumo::Painter::Transform(affine);
    drawn.push_back({&path, state, GetTransform()});
    lumo::Painter::Revert(1);
  }
  using lumo::Painter::Draw;

  // Sets the page index as painting a portfolio would.
  void SetPageIndex(prim::int64 index) { pageIndex = index; }
  const State& CurrentState() const { return state; }

  std::vector<Drawn> drawn;
  prim::int64 pushes = 0;
  prim::int64 reverts = 0;
};
} // namespace snvtest
