#pragma once
// The drawing layer's points and boxes as value records: each is written as
// an entry of its own every time (never shared), holding its numbers as
// unnamed fields in order. A number missing on reading keeps its value.
#include "graph/Archive.h"
#include "primitives/Planar.h"

template <>
struct ArchiveTracked<prim::planar::Vector> : std::false_type
{
};
template <>
struct ArchiveTracked<prim::planar::IntVector> : std::false_type
{
};
template <>
struct ArchiveTracked<prim::planar::Box> : std::false_type
{
};

namespace prim::planar
{
// x, y as 64-bit floats.
inline void serialize(Archive& archive, Vector& v)
{
  archive.Field("", v.x);
  archive.Field("", v.y);
}

// x, y as 64-bit integers.
inline void serialize(Archive& archive, IntVector& v)
{
  archive.Field("", v.x);
  archive.Field("", v.y);
}

// The first corner's x and y, then the second corner's, as 64-bit floats.
inline void serialize(Archive& archive, Box& box)
{
  archive.Field("", box.a.x);
  archive.Field("", box.a.y);
  archive.Field("", box.b.x);
  archive.Field("", box.b.y);
}
} // namespace prim::planar
