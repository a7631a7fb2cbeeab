// The image's memory: every word the data records fill, by address, with the record holding it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/records/memory_layout.h"
#include "core/workspace/workspace.h"

namespace tarnwick::workspace {

// Where a word stands in the rows: its row and its place in that record's data field.
struct WordSource
{
    int rowIndex = -1;
    int wordIndex = 0; // 0 for the first word of the data field

    bool operator==(const WordSource &) const = default;
};

struct MemoryWord
{
    std::uint16_t value = 0; // high byte first
    WordSource source;       // the last record in file order that fills the word
    int fills = 0;           // how many records fill it; 0: none

    bool filled() const { return fills > 0; }
};

// A word that a later record fills again: the earlier record's place, whose value gave way.
struct Overlap
{
    std::int64_t address = 0;
    WordSource overwritten;
    WordSource kept;

    bool operator==(const Overlap &) const = default;
};

class MemoryModel
{
public:
    // A record's word addresses stay below this: the largest address field plus its count.
    static constexpr std::int64_t kAddresses = 0x10100;

    MemoryModel() : m_words(static_cast<std::size_t>(kAddresses)) { }

    // nullptr past every address a record can reach; otherwise the word, filled or not.
    const MemoryWord *at(std::int64_t address) const
    {
        if (address < 0 || address >= kAddresses)
            return nullptr;
        return &m_words[static_cast<std::size_t>(address)];
    }

    // Records that failed verification and so fill no word, by list index.
    std::vector<int> faultyRows;
    // Words filled again, in file order of the later record: the first kMaxOverlapsNamed of
    // them, since an image of repeated records refills its words millions of times; each
    // word's fills count them all.
    static constexpr std::size_t kMaxOverlapsNamed = 65536;
    std::vector<Overlap> overlaps;
    std::size_t overlapCount = 0; // all of them, named or not

    void fill(std::int64_t address, std::uint16_t value, WordSource source);

private:
    std::vector<MemoryWord> m_words;
};

// Where the words of a data record (type 00) go: the word address of the first (the address
// field in INHX16 and an unknown layout, half of it in INHX8M) and how many whole words its data
// field holds, up to the count. nullopt for a record of any other type or too short for data.
struct PlacedWords
{
    std::int64_t first = 0;
    std::int64_t count = 0;
};
std::optional<PlacedWords> PlaceDataWords(std::string_view record, records::Layout layout);

// Places every word of every sound data record (type 00) at its own word address: the address
// field in INHX16 and an unknown layout, half of it in INHX8M, plus the word's place in the
// record. Only the words the data field really holds are placed, up to the count. The rows'
// faults come from facts, read of the same rows.
MemoryModel BuildMemoryModel(
    const records::RowList &rows, records::Layout layout, const std::vector<Fault> &faults);
MemoryModel BuildMemoryModel(const Workspace &ws);

// The chip's regions of the model, as the memory map draws them.
enum class CellFill { Empty, Once, MoreThanOnce };

struct MemoryCell
{
    CellFill fill = CellFill::Empty;
    unsigned word = 0; // as the last record that fills it gives it, high byte first
    int rowNumber = 0; // the last row that fills it; 0 when empty
};

struct MemoryMap
{
    std::array<MemoryCell, records::kProgramMemory.words> program;
    std::array<MemoryCell, records::kIdLocations.words> idWords;
    MemoryCell config;
    std::array<MemoryCell, records::kEepromData.words> eeprom;
    // The chosen chip's program memory: program cells from here on stand beyond the chip (the
    // PIC16F83 has 200 hex words of the family's 400), drawn outside it and counted outside.
    std::int64_t programWords = records::kProgramMemory.words;
    int wordsOutside = 0; // words of data records at addresses the chip does not have

    bool beyondChip(std::int64_t address) const
    {
        return records::kProgramMemory.holds(address) && address >= programWords;
    }

    // The cell of a word address, nullptr when the chip has no such word.
    MemoryCell *cellAt(std::int64_t address);
    const MemoryCell *cellAt(std::int64_t address) const;
};

MemoryMap BuildMemoryMap(const MemoryModel &model, records::Chip chip = records::Chip::Pic16C84);
MemoryMap BuildMemoryMap(const Workspace &ws);

} // namespace tarnwick::workspace
