#pragma once
// The engraver's record of a node's graphics, held in the node's typesetting
// slot. The engraver keeps an island's place in the vertical order of the
// staves in index1.
#include "graph/MusicNode.h"

namespace modern
{
class Stamp : public graph::MusicNode::TypesettingInfo
{
public:
  Stamp() = default;
  ~Stamp() override = default;
};
} // namespace modern
