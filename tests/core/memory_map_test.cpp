// The memory map: each data record's words at their own addresses, in both layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/workspace/memory_map.h"
#include "workspace_fixture.h"

using namespace tarnwick::workspace;
using tarnwick::records::Layout;

namespace {

struct Filled
{
    std::int64_t address;
    CellFill fill;
    unsigned word;
    int rowNumber;
};

std::vector<Filled> FilledCells(const MemoryMap &map)
{
    std::vector<Filled> cells;
    const auto collect = [&cells](std::int64_t first, const auto &region) {
        for (std::size_t i = 0; i < region.size(); ++i) {
            if (region[i].fill != CellFill::Empty)
                cells.push_back({first + static_cast<std::int64_t>(i), region[i].fill,
                    region[i].word, region[i].rowNumber});
        }
    };
    collect(MemoryMap::kProgramFirst, map.program);
    collect(MemoryMap::kIdFirst, map.idWords);
    collect(MemoryMap::kConfigAddress, std::array<MemoryCell, 1>{map.config});
    collect(MemoryMap::kEepromFirst, map.eeprom);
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
        int wordsOutside;
    };
    const CellFill once = CellFill::Once, twice = CellFill::MoreThanOnce;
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
        ws.FileFormat = c.layout;
        const MemoryMap map = BuildMemoryMap(ws);
        const std::vector<Filled> cells = FilledCells(map);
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

TEST(BuildMemoryMap, NoImageNoCells)
{
    const Workspace ws = tarnwick::testing::LoadedWorkspace({":02000800168330012C"});
    EXPECT_TRUE(FilledCells(BuildMemoryMap(ws)).empty());
}
