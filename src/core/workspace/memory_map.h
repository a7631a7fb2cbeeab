// What the image puts where in the chip's memory: one cell per word of each memory region.
#pragma once

#include <array>
#include <cstdint>

#include "core/workspace/workspace.h"

namespace tarnwick::workspace {

enum class CellFill { Empty, Once, MoreThanOnce };

struct MemoryCell
{
    CellFill fill = CellFill::Empty;
    unsigned word = 0; // as the last record that fills it gives it, high byte first
    int rowNumber = 0; // the last row that fills it; 0 when empty
};

struct MemoryMap
{
    static constexpr std::int64_t kProgramFirst = 0x000, kProgramWords = 0x400;
    static constexpr std::int64_t kIdFirst = 0x2000, kIdWords = 4;
    static constexpr std::int64_t kConfigAddress = 0x2007;
    static constexpr std::int64_t kEepromFirst = 0x2100, kEepromWords = 0x40;

    std::array<MemoryCell, kProgramWords> program;
    std::array<MemoryCell, kIdWords> idWords;
    MemoryCell config;
    std::array<MemoryCell, kEepromWords> eeprom;
    int wordsOutside = 0; // words of data records at addresses the chip does not have

    // The cell of a word address, nullptr when the chip has no such word.
    MemoryCell *cellAt(std::int64_t address);
    const MemoryCell *cellAt(std::int64_t address) const;
};

// Places every word of every data record (type 00) at its own word address: the address field
// in INHX16 and an unknown layout, half of it in INHX8M, plus the word's place in the record.
// Only the words the data field really holds are placed, up to the count.
MemoryMap BuildMemoryMap(const Workspace &ws);

} // namespace tarnwick::workspace
