// The port B pin a record's data words drive.
#include "core/records/port_b.h"

#include "core/records/hex_text.h"

namespace tarnwick::records {

namespace {

// PortBBitPin as a plain number, -1 for none. Every word of a relocation passes here, so it reads
// digits rather than converting the word, and returns no optional through memory.
int BitInstructionPin(std::string_view word)
{
    // Register 6 (bits 6-0) is a last digit 6 and a third digit 0 or 8; bits 13-12 are 01 when
    // the first digit is 1, 5, 9 or D. A group of three digits or fewer is below 1000 hex and
    // never a bit instruction.
    if (word.size() != 4 || word[3] != '6' || (word[2] != '0' && word[2] != '8'))
        return -1;
    if (std::string_view("159Dd").find(word[0]) == std::string_view::npos || !IsHexDigit(word[1]))
        return -1;
    // The pin: bits 9-8 are the second digit's low bits, bit 7 the third digit's high bit.
    return (HexDigitValue(word[1]) & 3) << 1 | (word[2] == '8' ? 1 : 0);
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
    const int pin = BitInstructionPin(word);
    return pin < 0 ? std::nullopt : std::optional<int>(pin);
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

} // namespace tarnwick::records
