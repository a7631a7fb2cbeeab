// One walk over a record's data words serves both the pin search and the pin relocation.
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

std::string FourHexDigits(unsigned value)
{
    return PadHex4(ToHex(value));
}

} // namespace

std::string_view DataField(std::string_view record)
{
    return Positions(record, 10, static_cast<std::int64_t>(record.size()) - 2);
}

std::string DataWordsHighByteFirst(std::string_view record, const std::string &fileFormat)
{
    if (fileFormat == "INHX8M")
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

bool RemapIoPinInRow(std::string &record, int mode, const std::string &fileFormat, int &ioPin)
{
    const bool lowByteFirst = fileFormat == "INHX8M";
    std::string data = DataWordsHighByteFirst(record, fileFormat);

    bool changed = false;
    for (std::size_t i = 0; i < data.size(); i += 4) {
        const std::string_view word = std::string_view(data).substr(i, 4);
        if (const auto pin = PortBBitPin(word)) {
            if (mode == 0) {
                ioPin = *pin;
                continue;
            }
            const unsigned value = (static_cast<unsigned>(ReadHex(word)) & 0x3FFF & ~0x380u)
                | (static_cast<unsigned>(ioPin & 7) << 7);
            data.replace(i, 4, FourHexDigits(value));
            changed = true;
        } else if (mode != 0 && IsPinMask(word)
            && std::string_view(data).substr(std::min(i + 4, data.size()), 4) == kTrisPortB) {
            data.replace(i, 4, kPinMasks[static_cast<std::size_t>(ioPin & 7)]);
            changed = true;
        }
    }
    if (!changed)
        return false;

    if (lowByteFirst)
        data = SwapWordBytes(data, false);
    const std::string body = std::string(Positions(record, 2, 9)) + data;
    record = ":" + body + RecordChecksum(body);
    return true;
}

} // namespace tarnwick::records
