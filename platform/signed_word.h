// The system's integers are 16 bits wide, as the kit's coordinates and the
// Package's words are: s16 gives a value as a 16-bit signed integer holds
// it, its low 16 bits in two's complement.
#pragma once

#include <cstdint>

namespace placard {

constexpr int16_t s16(int v)
{
	return static_cast<int16_t>(static_cast<uint16_t>(v));
}

} // namespace placard
