#pragma once
// Fixed-width names used throughout the prim library and the code built on it.
#include <cstdint>

namespace prim
{
using int8 = std::int8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;
using byte = std::uint8_t;
using float32 = float;
using float64 = double;

// Element and byte counts are signed 64-bit throughout.
using count = std::int64_t;
} // namespace prim
