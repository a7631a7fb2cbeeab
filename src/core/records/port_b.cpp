// The port B pin a record's data words drive: found, and moved to another pin.
#include "core/records/port_b.h"

#include <algorithm>
#include <array>

#include "core/records/hex_text.h"

namespace tarnwick::records {

namespace {

// MOVLW literals with exactly one bit clear: the mask that makes pin k the only output.
constexpr std::array<std::string_view, 8> kPinMasks = {
    "30FE", "30FD", "30FB", "30F7", "30EF", "30DF", "30BF", "307F"};
constexpr std::string_view kTrisPortB = "0066";

bool IsPinMask(std::string_view word)
{
    for (std::string_view mask : kPinMasks) {
        if (word == mask)
            return true;
    }
    return false;
}

} // namespace

std::string_view DataField(std::string_view record)
{
    return Positions(record, 10, static_cast<std::int64_t>(record.size()) - 2);
}

std::string DataWordsHighByteFirst(std::string_view record, Layout layout)
{
    if (RulesOf(layout).dataWords == ByteOrder::LowFirst)
        return SwapWordBytes(DataField(record), false);
    return std::string(DataField(record));
}

std::optional<int> PortBBitPin(std::string_view word)
{
    if (!IsHexNumber(word))
        return std::nullopt;
    const auto value = static_cast<unsigned>(ReadHex(word) & 0x3FFF);
    if ((value >> 12) != 1 || (value & 0x7F) != 6)
        return std::nullopt;
    return static_cast<int>((value >> 7) & 7);
}

std::optional<int> FindIoPin(std::string_view record, Layout layout)
{
    const std::string data = DataWordsHighByteFirst(record, layout);
    std::optional<int> found;
    for (std::size_t i = 0; i < data.size(); i += 4) {
        if (const auto pin = PortBBitPin(std::string_view(data).substr(i, 4)))
            found = pin;
    }
    return found;
}

std::optional<std::string> MoveIoPin(std::string_view record, Layout layout, int ioPin)
{
    std::string data = DataWordsHighByteFirst(record, layout);
    bool changed = false;
    for (std::size_t i = 0; i < data.size(); i += 4) {
        const std::string_view word = std::string_view(data).substr(i, 4);
        if (PortBBitPin(word)) {
            const unsigned value = (static_cast<unsigned>(ReadHex(word)) & 0x3FFF & ~0x380u)
                | (static_cast<unsigned>(ioPin & 7) << 7);
            data.replace(i, 4, ToHex(value, 4));
            changed = true;
        } else if (IsPinMask(word)
            && std::string_view(data).substr(std::min(i + 4, data.size()), 4) == kTrisPortB) {
            data.replace(i, 4, kPinMasks[static_cast<std::size_t>(ioPin & 7)]);
            changed = true;
        }
    }
    if (!changed)
        return std::nullopt;

    if (RulesOf(layout).dataWords == ByteOrder::LowFirst)
        data = SwapWordBytes(data, false);
    std::string moved;
    moved.reserve(record.size());
    moved += ':';
    moved += Positions(record, 2, 9);
    moved += data;
    moved += RecordChecksum(std::string_view(moved).substr(1));
    return moved;
}

} // namespace tarnwick::records
