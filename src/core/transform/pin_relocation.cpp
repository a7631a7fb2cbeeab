// Pin relocation over the program rows as a permutation of two pins, confirmed through the pin
// selector.
#include "core/transform/pin_relocation.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <optional>
#include <span>
#include <string>

#include "core/records/hex_text.h"
#include "core/records/memory_layout.h"
#include "core/records/row.h"
#include "core/workspace/memory_map.h"

namespace tarnwick::transform {

namespace {

constexpr std::int64_t kProgramWords = records::kProgramMemory.words;
constexpr unsigned kWordBits = 0x3FFF; // an instruction is the word's low 14 bits

bool IsBankSelect(unsigned word)
{
    // BSF/BCF STATUS,RP0 and BSF/BCF STATUS,RP1
    return word == 0x1683 || word == 0x1283 || word == 0x1703 || word == 0x1303;
}

bool IsMovlw(unsigned word)
{
    return (word & 0x3C00) == 0x3000;
}

// BCF, BSF, BTFSC or BTFSS on file 6.
bool IsPortBBitInstruction(unsigned word)
{
    return (word & 0x3000) == 0x1000 && (word & 0x7F) == 6;
}

// An instruction that may skip the next one: BTFSC, BTFSS, DECFSZ, INCFSZ.
bool IsSkip(unsigned word)
{
    return (word & 0x3800) == 0x1800 || (word & 0x3F00) == 0x0B00 || (word & 0x3F00) == 0x0F00;
}

// CALL or GOTO: where it goes in a program memory of 1K words.
std::optional<std::int64_t> JumpTarget(unsigned word)
{
    if ((word & 0x3000) != 0x2000)
        return std::nullopt;
    return static_cast<std::int64_t>(word & 0x7FF) % kProgramWords;
}

enum class PortBWrite {
    None,    // no write to file 6, or one that treats every pin alike (CLRF, COMF, MOVF)
    FromW,   // MOVWF 6, TRIS 6, IORWF/ANDWF/XORWF 6,f: follows a literal in W
    Computed // anything else into file 6
};

PortBWrite ClassifyWrite(unsigned word)
{
    if (word == 0x0066) // TRIS 6
        return PortBWrite::FromW;
    const bool intoFile6 = (word & 0x3000) == 0 && (word & 0x80) != 0 && (word & 0x7F) == 6;
    if (!intoFile6)
        return PortBWrite::None;
    switch ((word >> 8) & 0xF) {
    case 0x0: // MOVWF
    case 0x4: // IORWF
    case 0x5: // ANDWF
    case 0x6: // XORWF
        return PortBWrite::FromW;
    case 0x1: // CLRF
    case 0x8: // MOVF
    case 0x9: // COMF
        return PortBWrite::None;
    default: // SUBWF, DECF, ADDWF, INCF, DECFSZ, RRF, RLF, SWAPF, INCFSZ
        return PortBWrite::Computed;
    }
}

// How the program uses port B, read from the words the chip would hold.
struct PortBUse
{
    std::vector<bool> literalToPortB; // by address: a MOVLW whose literal reaches file 6
    std::vector<std::int64_t> computedWrites;
};

PortBUse ReadPortBUse(const workspace::MemoryModel &model)
{
    std::array<std::optional<unsigned>, kProgramWords> words;
    std::vector<bool> jumpedTo(kProgramWords, false);
    for (std::int64_t address = 0; address < kProgramWords; ++address) {
        const workspace::MemoryWord &word = *model.at(address);
        if (!word.filled())
            continue;
        words[static_cast<std::size_t>(address)] = word.value & kWordBits;
        if (const auto target = JumpTarget(word.value & kWordBits))
            jumpedTo[static_cast<std::size_t>(*target)] = true;
    }

    PortBUse use;
    use.literalToPortB.assign(kProgramWords, false);
    std::vector<bool> proven(kProgramWords, false);
    for (std::int64_t address = 0; address < kProgramWords; ++address) {
        const auto &word = words[static_cast<std::size_t>(address)];
        if (!word || !IsMovlw(*word))
            continue;
        // Skipped, the literal is not loaded and the words after it run with another W.
        const auto &before = address > 0 ? words[static_cast<std::size_t>(address - 1)] : word;
        bool onlyThisW = !(address > 0 && before && IsSkip(*before));
        for (std::int64_t next = address + 1; next < kProgramWords; ++next) {
            const auto &follower = words[static_cast<std::size_t>(next)];
            if (!follower)
                break;
            if (jumpedTo[static_cast<std::size_t>(next)])
                onlyThisW = false; // a jump brings another W here
            if (IsBankSelect(*follower))
                continue;
            if (ClassifyWrite(*follower) != PortBWrite::FromW)
                break;
            use.literalToPortB[static_cast<std::size_t>(address)] = true;
            if (onlyThisW)
                proven[static_cast<std::size_t>(next)] = true;
        }
    }
    for (std::int64_t address = 0; address < kProgramWords; ++address) {
        const auto &word = words[static_cast<std::size_t>(address)];
        if (!word)
            continue;
        const PortBWrite write = ClassifyWrite(*word);
        if (write == PortBWrite::Computed
            || (write == PortBWrite::FromW && !proven[static_cast<std::size_t>(address)]))
            use.computedWrites.push_back(address);
    }
    return use;
}

// Bits a and b of value exchanged.
unsigned ExchangeBits(unsigned value, int a, int b)
{
    const unsigned bitA = (value >> a) & 1u, bitB = (value >> b) & 1u;
    if (bitA == bitB)
        return value;
    return value ^ (1u << a) ^ (1u << b);
}

// One word of a data field as stored, read and written high byte first.
class StoredWord
{
public:
    StoredWord(char *stored, bool lowByteFirst) : m_stored(stored), m_swap(lowByteFirst ? 2 : 0) { }

    // The word's value; nullopt when its four characters are not all hex digits.
    std::optional<unsigned> value() const
    {
        unsigned value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const char digit = m_stored[at(i)];
            if (!records::IsHexDigit(digit))
                return std::nullopt;
            value = value << 4 | static_cast<unsigned>(records::HexDigitValue(digit));
        }
        return value;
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
};

// Rewrites one record in place for the exchange of pins a and b; false, every character kept,
// when no word changes. The length never changes, so a row is rewritten where it stands.
bool ExchangePinsInRecord(std::span<char> record, records::Layout layout, int a, int b,
    const std::vector<bool> &literalToPortB)
{
    const std::string_view text(record.data(), record.size());
    const std::optional<workspace::PlacedWords> placed = workspace::PlaceDataWords(text, layout);
    if (!placed)
        return false;
    const bool lowByteFirst = records::RulesOf(layout).dataWords == records::ByteOrder::LowFirst;
    char *const data = record.data() + 9; // position 10
    bool changed = false;
    for (std::int64_t i = 0; i < placed->count; ++i) {
        const std::int64_t address = placed->first + i;
        if (!records::kProgramMemory.holds(address))
            continue;
        StoredWord stored(data + 4 * i, lowByteFirst);
        const std::optional<unsigned> value = stored.value();
        if (!value)
            continue; // matches nothing
        const unsigned word = *value & kWordBits;
        unsigned moved = word;
        if (IsPortBBitInstruction(word)) {
            const int pin = static_cast<int>((word >> 7) & 7); // the pin is bits 9-7
            const int movedPin = pin == a ? b : pin == b ? a : pin;
            moved = (word & ~0x380u) | static_cast<unsigned>(movedPin) << 7;
        } else if (IsMovlw(word) && literalToPortB[static_cast<std::size_t>(address)])
            moved = ExchangeBits(word, a, b); // the literal is bits 7-0
        if (moved == word)
            continue;
        stored.write(moved);
        changed = true;
    }
    if (!changed)
        return false;
    const std::string checksum =
        records::RecordChecksum(std::string_view(record.data() + 1, record.size() - 3));
    record[record.size() - 2] = checksum[0];
    record[record.size() - 1] = checksum[1];
    return true;
}

} // namespace

std::vector<std::int64_t> ComputedPortBWrites(const workspace::Workspace &ws)
{
    return ReadPortBUse(workspace::BuildMemoryModel(ws)).computedWrites;
}

PinMoveOutcome MovePin(
    workspace::Workspace &ws, port::FrontEnd &frontEnd, int toPin, Unproven unproven)
{
    assert(toPin >= 0 && toPin < workspace::kNoPin);
    assert(ws.IoPin >= 0 && ws.IoPin < workspace::kNoPin);
    const workspace::MemoryModel model = workspace::BuildMemoryModel(ws);
    PortBUse use = ReadPortBUse(model);
    PinMoveOutcome outcome;
    outcome.computedWrites = std::move(use.computedWrites);
    if (!outcome.computedWrites.empty() && unproven == Unproven::Refuse)
        return outcome;

    const int fromPin = ws.IoPin;
    ws.IoPin = toPin;
    ws.PinShown = toPin;
    workspace::SetStatus(ws, frontEnd, workspace::Activity::ChangingPin);
    ws.Modified = true; // even when no row holds anything to move
    frontEnd.rowsAboutToChange();

    // Rows that failed verification fill no word and are left as they are.
    std::vector<bool> faulty(static_cast<std::size_t>(ws.RowCount()), false);
    for (const int rowIndex : model.faultyRows)
        faulty[static_cast<std::size_t>(rowIndex)] = true;
    const int programRows = std::min(ws.LastProgramRow, ws.RowCount());
    for (int rowIndex = 0; rowIndex < programRows && fromPin != toPin; ++rowIndex) {
        if (faulty[static_cast<std::size_t>(rowIndex)])
            continue;
        const std::span<char> row = ws.Rows.characters(static_cast<std::size_t>(rowIndex));
        if (row.size() <= records::kRowLabelWidth)
            continue; // no record text
        const std::span<char> record = row.subspan(records::kRowLabelWidth);
        if (ExchangePinsInRecord(record, ws.FileFormat, fromPin, toPin, use.literalToPortB))
            outcome.changed.add(rowIndex);
    }
    outcome.moved = true;
    ws.SelectedRow = 0;
    workspace::SetStatus(ws, frontEnd);
    frontEnd.rowsChanged(outcome.changed);
    return outcome;
}

std::string UnprovenMoveQuestion(const std::vector<std::int64_t> &computedWrites)
{
    constexpr std::size_t kNamed = 10; // a longer list names the first ten and counts the rest
    std::string places;
    for (std::size_t i = 0; i < computedWrites.size() && i < kNamed; ++i) {
        if (i)
            places += ", ";
        places += records::ToHex(static_cast<std::uint64_t>(computedWrites[i]), 4);
    }
    if (computedWrites.size() > kNamed)
        places += " and " + std::to_string(computedWrites.size() - kNamed) + " more";
    return "Port B is also written from computed values at " + places
        + ": the pin may not move everywhere. Move anyway?";
}

PinMoveOutcome ChoosePin(workspace::Workspace &ws, port::FrontEnd &frontEnd, int selectedIndex)
{
    if (selectedIndex < 0 || selectedIndex >= workspace::kNoPin)
        return {};
    ws.PinShown = selectedIndex; // what the selector now shows
    // Selections the program makes itself land here too and must start nothing.
    if (selectedIndex == ws.IoPin || !ws.Commands.pinSelector)
        return {};

    ws.Commands.pinSelector = false;
    frontEnd.pinSelectorChanged(); // stays disabled while the questions are open
    const std::string question = "Change I/O pin from RB" + std::to_string(ws.IoPin) + " to RB"
        + std::to_string(selectedIndex);
    PinMoveOutcome outcome;
    if (frontEnd.ask(question, port::Buttons::YesNo, port::Icon::None) == port::Answer::Yes) {
        outcome = MovePin(ws, frontEnd, selectedIndex, Unproven::Refuse);
        if (!outcome.moved
            && frontEnd.ask(UnprovenMoveQuestion(outcome.computedWrites), port::Buttons::YesNo,
                   port::Icon::None)
                == port::Answer::Yes)
            outcome = MovePin(ws, frontEnd, selectedIndex, Unproven::Move);
    }
    if (!outcome.moved)
        ws.PinShown = ws.IoPin; // show the pin in force again
    ws.Commands.pinSelector = true;
    return outcome;
}

} // namespace tarnwick::transform
