// The memory model of the rows, built from each data record's own address.
#include "core/workspace/memory_map.h"

#include <algorithm>
#include <string>

#include "core/records/hex_text.h"
#include "core/records/port_b.h"
#include "core/records/row.h"

namespace tarnwick::workspace {

// Counts a fill as an overlap only when the word was already filled before this call, so the first
// record to reach an address adds none. The address is not range-checked here: callers must keep
// it in 0..kAddresses-1, which PlaceDataWords does with a 16-bit address field plus at most a byte
// count.
void MemoryModel::fill(std::int64_t address, std::uint16_t value, WordSource source)
{
    MemoryWord &word = m_words[static_cast<std::size_t>(address)];
    if (word.filled()) {
        if (overlaps.size() < kMaxOverlapsNamed)
            overlaps.push_back({address, word.source, source});
        ++overlapCount;
    }
    // The last record in file order wins: value and source are overwritten, while fills keeps the
    // total.
    word.value = value;
    word.source = source;
    ++word.fills;
}

std::optional<PlacedWords> PlaceDataWords(std::string_view record, records::Layout layout)
{
    // Eleven characters is the shortest possible record: colon, count, address, type and checksum.
    // Only type 00 data records are placed.
    if (layout == records::Layout::None || record.size() < 11 || record.front() != ':'
        || records::ReadHex(records::Positions(record, 8, 9)) != 0)
        return std::nullopt;
    const records::LayoutRules &rules = records::RulesOf(layout);
    // Two hex characters make a byte, so an INHX8M count unit is one byte and an INHX16 unit is
    // two.
    const std::int64_t bytesPerCountUnit = rules.charsPerCountUnit / 2;
    const auto count =
        static_cast<std::int64_t>(records::ReadHex(records::Positions(record, 2, 3)));
    const auto address =
        static_cast<std::int64_t>(records::ReadHex(records::Positions(record, 4, 7)));
    // A count in bytes names half as many words; an odd last byte is no whole word.
    const std::int64_t countedWords = count * bytesPerCountUnit / 2;
    // Four hex characters per word; a data field shorter than its count shrinks the placement to
    // what is really there.
    const auto wholeWords = static_cast<std::int64_t>(records::DataField(record).size() / 4);
    // For example, an INHX8M byte address 0x4010 with divisor 2 places its first word at word
    // address 0x2008.
    return PlacedWords{address / rules.addressDivisor, std::min(countedWords, wholeWords)};
}

MemoryModel BuildMemoryModel(
    const records::RowList &rows, records::Layout layout, const std::vector<Fault> &faults)
{
    MemoryModel model;
    // With no layout the model stays empty, and faultyRows stays empty too.
    if (layout == records::Layout::None)
        return model;
    const auto rowCount = static_cast<std::int64_t>(rows.size());
    std::vector<bool> faulty(rows.size(), false);
    for (const Fault &fault : faults) {
        // Fault rows are 1-based. A fault past the last row, such as a missing end record, marks
        // no row.
        if (fault.rowNumber >= 1 && fault.rowNumber <= rowCount)
            faulty[static_cast<std::size_t>(fault.rowNumber - 1)] = true;
    }
    for (std::int64_t rowIndex = 0; rowIndex < rowCount; ++rowIndex) {
        const std::string_view record =
            records::RecordText(rows[static_cast<std::size_t>(rowIndex)]);
        if (faulty[static_cast<std::size_t>(rowIndex)]) {
            // Faulty rows are stored as 0-based list indexes, and none of their words are placed.
            model.faultyRows.push_back(static_cast<int>(rowIndex));
            continue;
        }
        const std::optional<PlacedWords> placed = PlaceDataWords(record, layout);
        if (!placed)
            continue;
        // The words come high byte first whatever the layout, so each 4-character slice reads
        // directly as the word's value.
        const std::string words = records::DataWordsHighByteFirst(record, layout);
        for (std::int64_t i = 0; i < placed->count; ++i) {
            const auto value = static_cast<std::uint16_t>(records::ReadHex(
                std::string_view(words).substr(static_cast<std::size_t>(i) * 4, 4)));
            model.fill(placed->first + i, value, {static_cast<int>(rowIndex), static_cast<int>(i)});
        }
    }
    return model;
}

MemoryModel BuildMemoryModel(const Workspace &ws)
{
    // The faults come from ws.Facts, so Verify or Reread must have run on the current rows, or the
    // faulty marks fall on the wrong rows.
    return BuildMemoryModel(ws.Rows, ws.FileFormat, ws.Facts.faults);
}

MemoryCell *MemoryMap::cellAt(std::int64_t address)
{
    // Delegates to the const overload; casting the constness away is sound because this object is
    // non-const.
    return const_cast<MemoryCell *>(static_cast<const MemoryMap *>(this)->cellAt(address));
}

const MemoryCell *MemoryMap::cellAt(std::int64_t address) const
{
    using namespace records;
    // Regions are tried in order, and an address in none of them has no cell.
    if (kProgramMemory.holds(address))
        return &program[static_cast<std::size_t>(address - kProgramMemory.first)];
    if (kIdLocations.holds(address))
        return &idWords[static_cast<std::size_t>(address - kIdLocations.first)];
    if (kConfigLocation.holds(address))
        return &config;
    if (kEepromData.holds(address))
        return &eeprom[static_cast<std::size_t>(address - kEepromData.first)];
    return nullptr;
}

MemoryMap BuildMemoryMap(const MemoryModel &model, records::Chip chip)
{
    MemoryMap map;
    map.programWords = records::RulesOf(chip).program.words;
    for (std::int64_t address = 0; address < MemoryModel::kAddresses; ++address) {
        const MemoryWord &word = *model.at(address);
        if (!word.filled())
            continue;
        MemoryCell *cell = map.cellAt(address);
        // A program cell past the chip's size is still filled below so it can be drawn, but all
        // its fills also count toward wordsOutside.
        if (map.beyondChip(address))
            map.wordsOutside += word.fills;
        if (!cell) {
            // Each fill counts, so a word filled by three records adds 3.
            map.wordsOutside += word.fills;
            continue;
        }
        // Only the count of fills is kept for display: 1 shows as Once, and 2 or more as
        // MoreThanOnce.
        cell->fill = word.fills == 1 ? CellFill::Once : CellFill::MoreThanOnce;
        cell->word = word.value;
        // rowNumber is 1-based, so an empty cell's 0 never clashes with a real row.
        cell->rowNumber = word.source.rowIndex + 1;
    }
    return map;
}

MemoryMap BuildMemoryMap(const Workspace &ws)
{
    return BuildMemoryMap(BuildMemoryModel(ws), ws.Chip);
}

} // namespace tarnwick::workspace
