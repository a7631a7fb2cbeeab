// The port B pin a record's data words drive: found, and moved to another pin.
#include "core/records/port_b.h"

#include <array>

#include "core/records/hex_text.h"

namespace tarnwick::records {

namespace {

// MOVLW literals with exactly one bit clear: the mask that makes pin k the only output.
constexpr std::array<std::string_view, 8> kPinMasks = {
    "30FE", "30FD", "30FB", "30F7", "30EF", "30DF", "30BF", "307F"};
// TRIS 6 copies the mask to port B's directions.
constexpr std::string_view kTrisPortB = "0066";
// MOVWF 6 writes port B's directions from bank 1 (TRISB is register 86) and its outputs from
// bank 0; either way the old pin's bit moves with the pin.
constexpr std::string_view kMovwfPortB = "0086";

// The pin whose mask word is, -1 for any other word.
int MaskPin(std::string_view word)
{
    if (word.size() != 4 || word[0] != '3') // most words fail here
        return -1;
    for (int pin = 0; pin < static_cast<int>(kPinMasks.size()); ++pin) {
        if (word == kPinMasks[static_cast<std::size_t>(pin)])
            return pin;
    }
    return -1;
}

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

// One word of a data field as stored, read and written high byte first.
class StoredWord
{
public:
    StoredWord(char *stored, bool lowByteFirst) : m_stored(stored), m_swap(lowByteFirst ? 2 : 0)
    {
        for (std::size_t i = 0; i < 4; ++i)
            m_highFirst[i] = m_stored[at(i)];
    }

    std::string_view text() const { return {m_highFirst.data(), m_highFirst.size()}; }

    void write(std::string_view highFirst)
    {
        for (std::size_t i = 0; i < 4; ++i)
            m_stored[at(i)] = highFirst[i];
    }

    // A value of 16 bits as four upper-case digits.
    void write(unsigned value)
    {
        for (std::size_t i = 0; i < 4; ++i)
            m_stored[at(i)] = kDigits[(value >> (12 - 4 * i)) & 0xF];
    }

private:
    static constexpr char kDigits[] = "0123456789ABCDEF";

    // Where the i-th digit, counted high byte first, is stored: the bytes of a word stored low
    // byte first trade places.
    std::size_t at(std::size_t i) const { return i ^ m_swap; }

    char *m_stored;
    std::size_t m_swap;
    std::array<char, 4> m_highFirst;
};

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

bool MoveIoPin(std::span<char> record, Layout layout, int fromPin, int toPin)
{
    if (record.size() < 11)
        return false; // no data field
    const bool lowByteFirst = RulesOf(layout).dataWords == ByteOrder::LowFirst;
    // Positions 10 to n-2, in whole words: a shorter group at the end matches nothing.
    char *const data = record.data() + 9;
    const std::size_t wordCount = (record.size() - 11) / 4;
    const std::string_view newMask = kPinMasks[static_cast<std::size_t>(toPin & 7)];

    // Where the first and the last digit of a word, read high byte first, are stored.
    const std::size_t firstDigit = lowByteFirst ? 2 : 0, lastDigit = lowByteFirst ? 1 : 3;
    bool changed = false;
    for (std::size_t w = 0; w < wordCount; ++w) {
        // Only a word on register 6 (last digit 6) or a MOVLW (first digit 3) can change, so
        // most words are passed over here without being read whole.
        if (data[4 * w + lastDigit] != '6' && data[4 * w + firstDigit] != '3')
            continue;
        StoredWord word(data + 4 * w, lowByteFirst);
        if (BitInstructionPin(word.text()) >= 0) {
            // The low 14 bits with bits 9-7 naming toPin: bits 13-12 are 01, bits 11-10 the
            // second digit's high bits, bits 6-0 register 6.
            const unsigned value = 0x1006u
                | static_cast<unsigned>(HexDigitValue(word.text()[1]) & 0xC) << 8
                | static_cast<unsigned>(toPin & 7) << 7;
            word.write(value);
            changed = true;
            continue;
        }
        const int maskPin = MaskPin(word.text());
        if (maskPin < 0 || w + 1 == wordCount)
            continue;
        const StoredWord next(data + 4 * (w + 1), lowByteFirst);
        if (next.text() == kTrisPortB || (next.text() == kMovwfPortB && maskPin == fromPin)) {
            word.write(newMask);
            changed = true;
        }
    }
    if (!changed)
        return false;

    record.front() = ':';
    const std::string checksum =
        RecordChecksum(std::string_view(record.data() + 1, record.size() - 3));
    record[record.size() - 2] = checksum[0];
    record[record.size() - 1] = checksum[1];
    return true;
}

} // namespace tarnwick::records
