// The memory model and map: each sound data record's words at their own addresses, in both
// layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/workspace/memory_map.h"
#include "workspace_fixture.h"

using namespace tarnwick::workspace;
using tarnwick::records::Layout;
using tarnwick::testing::VerifiedWorkspace;

namespace {

// One filled cell from the map, with its absolute word address so cells from the map's separate
// regions can be compared against a single flat list.
struct Filled
{
    // The start of the cell's region plus the cell's index within that region.
    std::int64_t address;
    CellFill fill;
    unsigned word;
    // The 1-based number of the row whose word the cell holds: the second record of a case gives
    // 2.
    int rowNumber;
};

// Walks the regions in ascending address order (program, ID words, configuration, EEPROM), so the
// list comes out sorted by address; the cases rely on that order when they compare element by
// element.
std::vector<Filled> FilledCells(const MemoryMap &map)
{
    std::vector<Filled> cells;
    // A generic lambda, so it can take a vector region or a fixed array. Empty cells are skipped,
    // and each cell kept is placed at `first` plus its index.
    const auto collect = [&cells](std::int64_t first, const auto &region) {
        for (std::size_t i = 0; i < region.size(); ++i) {
            if (region[i].fill != CellFill::Empty)
                cells.push_back({first + static_cast<std::int64_t>(i), region[i].fill,
                    region[i].word, region[i].rowNumber});
        }
    };
    collect(tarnwick::records::kProgramMemory.first, map.program);
    collect(tarnwick::records::kIdLocations.first, map.idWords);
    // The configuration location is a single cell, so it is wrapped in a one-element temporary
    // array to go through the same loop; the temporary lives until the call returns.
    collect(tarnwick::records::kConfigLocation.first, std::array<MemoryCell, 1>{map.config});
    collect(tarnwick::records::kEepromData.first, map.eeprom);
    return cells;
}

} // namespace

TEST(BuildMemoryMap, PlacesEachWordAtItsOwnAddress)
{
    struct Case
    {
        const char *name;
        Layout layout;
        std::vector<std::string> records;
        std::vector<Filled> cells;
        // The number of words that landed beyond every region of the chip; these are counted, not
        // placed.
        int wordsOutside;
    };
    // Short names that keep the case table below readable.
    const CellFill once = CellFill::Once, twice = CellFill::MoreThanOnce;
    // Traced example: in the first case byte address 0x0010 halves to word 0x008 and the bytes 83
    // 16 join low byte first into 0x1683. In the fifth case the INHX16 count 02 means two words at
    // 0x0500, which falls outside every region, so wordsOutside is 2 and nothing is placed.
    const Case cases[] = {
        {"INHX8M: byte address 0010 is word 008, words low byte first", Layout::Inhx8m,
            {":040010008316013022", ":00000001FF"},
            {{0x008, once, 0x1683, 1}, {0x009, once, 0x3001, 1}}, 0},
        {"INHX16: word address 0008, words high byte first", Layout::Inhx16,
            {":02000800168330012C"}, {{0x008, once, 0x1683, 1}, {0x009, once, 0x3001, 1}}, 0},
        {"a word filled twice keeps the last row's word", Layout::Inhx16,
            {":02000800168330012C", ":0200080000000000F6"},
            {{0x008, twice, 0x0000, 2}, {0x009, twice, 0x0000, 2}}, 0},
        {"INHX8M configuration word at 400E and EEPROM data at 4200", Layout::Inhx8m,
            {":02400E00F13F80", ":02420000AB0011"},
            {{0x2007, once, 0x3FF1, 1}, {0x2100, once, 0x00AB, 2}}, 0},
        {"words past the chip are counted; other record types place nothing", Layout::Inhx16,
            {":0205000000000000F9", ":02000004000000FA", ":00000001FF"}, {}, 2},
        {"a data field shorter than its count places only the words it holds", Layout::Inhx16,
            {":04000800168330012A"}, {{0x008, once, 0x1683, 1}, {0x009, once, 0x3001, 1}}, 0},
        {"ID words at 2000 in INHX16", Layout::Inhx16, {":0220000000010002DB"},
            {{0x2000, once, 0x0001, 1}, {0x2001, once, 0x0002, 1}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws = tarnwick::testing::LoadedWorkspace(c.records);
        // The layout is set after loading, so each case decides how addresses and byte order are
        // read.
        ws.FileFormat = c.layout;
        const MemoryMap map = BuildMemoryMap(ws);
        const std::vector<Filled> cells = FilledCells(map);
        // A hard stop, so the loop below never indexes past the shorter of the two lists.
        ASSERT_EQ(cells.size(), c.cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(cells[i].address, c.cells[i].address);
            EXPECT_EQ(cells[i].fill, c.cells[i].fill);
            EXPECT_EQ(cells[i].word, c.cells[i].word);
            EXPECT_EQ(cells[i].rowNumber, c.cells[i].rowNumber);
        }
        EXPECT_EQ(map.wordsOutside, c.wordsOutside);
    }
}

// This is the same record as the INHX16 case above, but the layout is left as loading leaves it;
// the map then places no word at all.
TEST(BuildMemoryMap, NoImageNoCells)
{
    const Workspace ws = tarnwick::testing::LoadedWorkspace({":02000800168330012C"});
    EXPECT_TRUE(FilledCells(BuildMemoryMap(ws)).empty());
}

TEST(BuildMemoryMap, ARecordThatFailsVerificationShowsNothing)
{
    // The second record's checksum is wrong (F6 is right): word 0009 keeps the first record's.
    const Workspace ws =
        VerifiedWorkspace({":02000800168330012C", ":010009000000F7", ":00000001FF"});
    // Confirms that verification flagged the second record. Only records that passed are placed.
    ASSERT_FALSE(ws.Clean());
    const std::vector<Filled> cells = FilledCells(BuildMemoryMap(ws));
    // Exactly two cells, and 0x009 still counts as filled once: the faulty record adds no cell and
    // no second fill.
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[1].address, 0x009);
    EXPECT_EQ(cells[1].fill, CellFill::Once);
    EXPECT_EQ(cells[1].word, 0x3001u);
    EXPECT_EQ(cells[1].rowNumber, 1);
}

namespace {

// A flat copy of a MemoryWord for comparison. Its source is the 0-based row index followed by the
// word's position within that record, so {1, 0} is the first word of the second row.
struct ModelWord
{
    std::int64_t address;
    std::uint16_t value;
    WordSource source;
    // The number of records that wrote the word; 2 means it was overwritten once.
    int fills;
};

} // namespace

TEST(BuildMemoryModel, HoldsTheLastRecordsWordAndNamesTheOthers)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> records;
        std::vector<ModelWord> words; // every filled word
        // Each overlap names the address, then the source that was overwritten, then the source
        // that replaced it.
        std::vector<Overlap> overlaps;
        // The 0-based indexes of the rows that failed verification, or that lack the start code.
        std::vector<int> faultyRows;
    };
    const Case cases[] = {
        {"a word filled by two records holds the later one's",
            {":02000800168330012C", ":010009000000F6", ":00000001FF"},
            {{0x008, 0x1683, {0, 0}, 1}, {0x009, 0x0000, {1, 0}, 2}}, {{0x009, {0, 1}, {1, 0}}},
            {}},
        {"a faulty record fills nothing and is listed",
            {":02000800168330012C", ":010009000000F7", ":00000001FF"},
            {{0x008, 0x1683, {0, 0}, 1}, {0x009, 0x3001, {0, 1}, 1}}, {}, {1}},
        {"a record without its start code fills nothing",
            {":02000800168330012C", "X010009000000F6", ":00000001FF"},
            {{0x008, 0x1683, {0, 0}, 1}, {0x009, 0x3001, {0, 1}, 1}}, {}, {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Workspace ws = VerifiedWorkspace(c.records);
        const MemoryModel model = BuildMemoryModel(ws);
        std::vector<ModelWord> filled;
        // Scanning from 0 upward yields the filled words in ascending address order, which matches
        // the order of the expected lists.
        for (std::int64_t address = 0; address < MemoryModel::kAddresses; ++address) {
            // Inside 0 to kAddresses-1, `at` returns the word; the checks after the loop show it
            // gives nullptr just outside that range.
            const MemoryWord &word = *model.at(address);
            if (word.filled())
                filled.push_back({address, word.value, word.source, word.fills});
        }
        ASSERT_EQ(filled.size(), c.words.size());
        for (std::size_t i = 0; i < filled.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(filled[i].address, c.words[i].address);
            EXPECT_EQ(filled[i].value, c.words[i].value);
            EXPECT_EQ(filled[i].source, c.words[i].source);
            EXPECT_EQ(filled[i].fills, c.words[i].fills);
        }
        EXPECT_EQ(model.overlaps, c.overlaps);
        EXPECT_EQ(model.faultyRows, c.faultyRows);
    }
    EXPECT_EQ(MemoryModel().at(-1), nullptr);
    EXPECT_EQ(MemoryModel().at(MemoryModel::kAddresses), nullptr);
}

TEST(BuildMemoryModel, BothLayoutsGiveTheSameWords)
{
    // Program words 0000-0001, ID words 2000-2003, configuration word 2007, EEPROM 2100-2101.
    const std::vector<std::string> inhx8m = {":04000000831603134D", ":084000000100020003000400AE",
        ":02400E00F13F80", ":044200001200340074", ":00000001FF"};
    const std::vector<std::string> inhx16 = {":02000000168313034F", ":042000000001000200030004D2",
        ":012007003FF1A8", ":022100000012003497", ":00000001FF"};
    const std::vector<ModelWord> expected = {{0x0000, 0x1683, {0, 0}, 1},
        {0x0001, 0x1303, {0, 1}, 1}, {0x2000, 0x0001, {1, 0}, 1}, {0x2001, 0x0002, {1, 1}, 1},
        {0x2002, 0x0003, {1, 2}, 1}, {0x2003, 0x0004, {1, 3}, 1}, {0x2007, 0x3FF1, {2, 0}, 1},
        {0x2100, 0x0012, {3, 0}, 1}, {0x2101, 0x0034, {3, 1}, 1}};
    for (const auto &records : {inhx8m, inhx16}) {
        const Workspace ws = VerifiedWorkspace(records);
        // The layout name comes from the workspace as verification left it, so the trace shows
        // which layout was detected.
        SCOPED_TRACE(std::string(tarnwick::records::LayoutName(ws.FileFormat)));
        ASSERT_TRUE(ws.Clean());
        const MemoryModel model = BuildMemoryModel(ws);
        std::size_t filled = 0;
        // Counts every filled address across the whole space, to show that neither layout places
        // anything beyond the nine expected words.
        for (std::int64_t address = 0; address < MemoryModel::kAddresses; ++address)
            filled += model.at(address)->filled() ? 1 : 0;
        EXPECT_EQ(filled, expected.size());
        for (const ModelWord &word : expected) {
            SCOPED_TRACE(word.address);
            const MemoryWord &held = *model.at(word.address);
            EXPECT_EQ(held.value, word.value);
            EXPECT_EQ(held.source, word.source);
            EXPECT_EQ(held.fills, word.fills);
        }
        EXPECT_TRUE(model.overlaps.empty());
        EXPECT_TRUE(model.faultyRows.empty());
    }
}

// An image of repeated records refills its words over and over: the model counts every refill
// but names only so many, so its memory stays bounded.
TEST(MemoryModel, NamesABoundedNumberOfRefills)
{
    // Worked checksum: the count 08 in INHX16 means 8 words, which is 16 zero bytes or 32 hex
    // digits. The only nonzero byte is 0x08, so the checksum is 0x100 - 0x08 = 0xF8.
    const std::string record = ":08000000" + std::string(32, '0') + "F8"; // 8 zero words at 0
    tarnwick::records::RowList rows;
    // Each of the 9000 rows fills the same words 0 to 7.
    for (int rowNumber = 1; rowNumber <= 9000; ++rowNumber)
        rows.push_back(tarnwick::records::MakeRow(rowNumber, record));
    const tarnwick::workspace::MemoryModel model =
        tarnwick::workspace::BuildMemoryModel(rows, tarnwick::records::Layout::Inhx16, {});
    // Every row after the first refills all 8 words: 8 × 8999 = 71992 refills counted.
    EXPECT_EQ(model.overlapCount, 8u * 8999u);
    // Only the first kMaxOverlapsNamed refills are listed; the count above still covers them all.
    EXPECT_EQ(model.overlaps.size(), tarnwick::workspace::MemoryModel::kMaxOverlapsNamed);
    EXPECT_EQ(model.at(7)->fills, 9000);
    // 8999 is the 0-based index of the 9000th row, the last to write the word.
    EXPECT_EQ(model.at(7)->source.rowIndex, 8999); // the last record's word
}
