// The memory map of the rows, built from each data record's own address.
#include "core/workspace/memory_map.h"

#include <algorithm>
#include <string>

#include "core/records/hex_text.h"
#include "core/records/port_b.h"
#include "core/records/row.h"

namespace tarnwick::workspace {

MemoryCell *MemoryMap::cellAt(std::int64_t address)
{
    return const_cast<MemoryCell *>(static_cast<const MemoryMap *>(this)->cellAt(address));
}

const MemoryCell *MemoryMap::cellAt(std::int64_t address) const
{
    if (address >= kProgramFirst && address < kProgramFirst + kProgramWords)
        return &program[static_cast<std::size_t>(address - kProgramFirst)];
    if (address >= kIdFirst && address < kIdFirst + kIdWords)
        return &idWords[static_cast<std::size_t>(address - kIdFirst)];
    if (address == kConfigAddress)
        return &config;
    if (address >= kEepromFirst && address < kEepromFirst + kEepromWords)
        return &eeprom[static_cast<std::size_t>(address - kEepromFirst)];
    return nullptr;
}

MemoryMap BuildMemoryMap(const Workspace &ws)
{
    MemoryMap map;
    if (ws.FileFormat == records::Layout::None)
        return map;
    const records::LayoutRules &rules = records::RulesOf(ws.FileFormat);
    const std::int64_t bytesPerCountUnit = rules.charsPerCountUnit / 2;
    for (int rowIndex = 0; rowIndex < ws.RowCount(); ++rowIndex) {
        const std::string_view record =
            records::RecordText(ws.Rows[static_cast<std::size_t>(rowIndex)]);
        if (record.size() < 11 || record.front() != ':'
            || records::ReadHex(records::Positions(record, 8, 9)) != 0)
            continue;
        const auto count =
            static_cast<std::int64_t>(records::ReadHex(records::Positions(record, 2, 3)));
        const auto address =
            static_cast<std::int64_t>(records::ReadHex(records::Positions(record, 4, 7)));
        const std::string words = records::DataWordsHighByteFirst(record, ws.FileFormat);
        // A count in bytes names half as many words; an odd last byte is no whole word.
        const std::int64_t countedWords = count * bytesPerCountUnit / 2;
        const std::int64_t wordCount =
            std::min<std::int64_t>(countedWords, static_cast<std::int64_t>(words.size() / 4));
        const std::int64_t first = address / rules.addressDivisor;
        for (std::int64_t i = 0; i < wordCount; ++i) {
            MemoryCell *cell = map.cellAt(first + i);
            if (!cell) {
                ++map.wordsOutside;
                continue;
            }
            cell->fill = cell->fill == CellFill::Empty ? CellFill::Once : CellFill::MoreThanOnce;
            cell->word = static_cast<unsigned>(records::ReadHex(
                std::string_view(words).substr(static_cast<std::size_t>(i) * 4, 4)));
            cell->rowNumber = rowIndex + 1;
        }
    }
    return map;
}

} // namespace tarnwick::workspace
