// Hex keys (one byte, two hex digits) to four-digit Vantrel key codes and back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick::keycode {

// (value shifted left by n) AND FFFF hex; value 0 to 65535, n 0 to 16.
std::int32_t ShiftLeft16(std::int32_t value, int n);
// value shifted right by n with zeros coming in from the top.
std::int32_t ShiftRight16(std::int32_t value, int n);

// The key code of hex key Inp in row Pos: four digits, the last being Pos.
// Text that is no hex number converts as its leading hex digits (0 when there are none).
std::string ComputeVantrel(std::string_view Inp, int Pos);
// The hex key, two upper-case digits, of key code Inp; the row digit takes no part.
std::string ComputeHex(std::string_view Inp, int Pos);

} // namespace tarnwick::keycode
