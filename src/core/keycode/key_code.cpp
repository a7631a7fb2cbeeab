// Key-code arithmetic, done on 16-bit binary digit strings.
#include "core/keycode/key_code.h"

#include <algorithm>

#include "core/records/hex_text.h"

namespace tarnwick::keycode {

namespace {

constexpr int kWidth = 16;

std::size_t ClampShift(int n)
{
    return static_cast<std::size_t>(std::clamp(n, 0, kWidth));
}

} // namespace

std::int32_t ShiftLeft16(std::int32_t value, int n)
{
    const std::size_t shift = ClampShift(n);
    const std::string bits = records::ToBinaryString(value, kWidth);
    return static_cast<std::int32_t>(
        records::FromBinaryString(bits.substr(shift) + std::string(shift, '0')));
}

std::int32_t ShiftRight16(std::int32_t value, int n)
{
    const std::size_t shift = ClampShift(n);
    const std::string bits = records::ToBinaryString(value, kWidth);
    return static_cast<std::int32_t>(
        records::FromBinaryString(std::string(shift, '0') + bits.substr(0, kWidth - shift)));
}

std::string ComputeVantrel(std::string_view Inp, int Pos)
{
    // Only the low 16 bits can reach the shift; a key box holds two digits anyway.
    const auto key = static_cast<std::int32_t>(records::ReadHex(Inp) & 0xFFFF);
    std::int32_t a = ShiftLeft16(key, 8);
    if (a & 0x8000) // b7 goes to the high bit of the third digit
        a += 0x20;
    if (a & 0x0800) // b3 goes to its low bit
        a += 0x10;
    const std::int32_t code = (a & 0x7730) + 0x1100 + Pos;
    return records::ToHex(static_cast<std::uint64_t>(code));
}

std::string ComputeHex(
    std::string_view Inp, int /*Pos: the row digit falls away with the low byte*/)
{
    const auto code = static_cast<std::int32_t>(records::ReadHex(Inp) & 0xFFFF);
    std::int32_t x = code - 0x1100;
    x |= ShiftLeft16(x & 0x20, 10); // high bit of the third digit back to b7
    x |= ShiftLeft16(x & 0x10, 7);  // its low bit back to b3
    x = ShiftRight16(x, 8);
    std::string key = records::ToHex(static_cast<std::uint64_t>(x));
    if (key.size() == 1)
        key.insert(0, 1, '0');
    return key;
}

} // namespace tarnwick::keycode
