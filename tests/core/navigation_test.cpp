// Finding places in the image: go to a row or address, find text, rows named by the error report,
// and the image captured and put back for undo.
#include <gtest/gtest.h>

#include "core/transform/layout_conversion.h"
#include "core/workspace/error_report.h"
#include "core/workspace/image_state.h"
#include "core/workspace/navigation.h"
#include "workspace_fixture.h"

using namespace tarnwick::workspace;
using tarnwick::testing::LogLine;
using tarnwick::testing::ScriptedPrompter;
using tarnwick::testing::VerifiedWorkspace;

namespace {

// Program words 0000-0001, ID words 2000-2003, configuration word 2007, EEPROM 2100-2101.
const std::vector<std::string> kInhx8m = {":04000000831603134D", ":084000000100020003000400AE",
    ":02400E00F13F80", ":044200001200340074", ":00000001FF"};
const std::vector<std::string> kInhx16 = {":02000000168313034F", ":042000000001000200030004D2",
    ":012007003FF1A8", ":022100000012003497", ":00000001FF"};

} // namespace

TEST(ParseGoTo, ReadsRowNumbersAndWordAddresses)
{
    using Kind = GoToTarget::Kind;
    struct Case
    {
        const char *typed;
        std::optional<Kind> kind; // nullopt: refused
        std::int64_t value;
    };
    const Case cases[] = {{"12", Kind::RowNumber, 12}, {" 9999 ", Kind::RowNumber, 9999},
        {"0x2007", Kind::WordAddress, 0x2007}, {"0X1f", Kind::WordAddress, 0x1F},
        {"2100h", Kind::WordAddress, 0x2100}, {"3FFH", Kind::WordAddress, 0x3FF},
        {"", std::nullopt, 0}, {"0x", std::nullopt, 0}, {"h", std::nullopt, 0},
        {"12 3", std::nullopt, 0}, {"-1", std::nullopt, 0}, {"1f", std::nullopt, 0},
        {"0x123456789", std::nullopt, 0}, {"0xG1", std::nullopt, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const auto target = ParseGoTo(c.typed);
        ASSERT_EQ(target.has_value(), c.kind.has_value());
        if (!target)
            continue;
        EXPECT_EQ(target->kind, *c.kind);
        EXPECT_EQ(target->value, c.value);
    }
}

TEST(RowOfAddress, FindsTheRecordHoldingAWordInBothLayouts)
{
    // Hand-worked from each record's address and count: INHX8M counts bytes at byte addresses.
    const std::pair<std::int64_t, std::optional<int>> cases[] = {{0x0000, 0}, {0x0001, 0},
        {0x0002, std::nullopt}, {0x2000, 1}, {0x2003, 1}, {0x2004, std::nullopt}, {0x2007, 2},
        {0x2100, 3}, {0x2101, 3}, {0x2102, std::nullopt}};
    for (const auto &records : {kInhx8m, kInhx16}) {
        const Workspace ws = VerifiedWorkspace(records);
        SCOPED_TRACE(ws.View.Format);
        for (const auto &[address, rowIndex] : cases) {
            SCOPED_TRACE(address);
            EXPECT_EQ(RowOfAddress(ws, address), rowIndex);
        }
    }
}

TEST(RowOfTarget, RowNumbersCountFromOneAndStayInTheList)
{
    const Workspace ws = VerifiedWorkspace(kInhx8m);
    using Kind = GoToTarget::Kind;
    EXPECT_EQ(RowOfTarget(ws, {Kind::RowNumber, 1}), 0);
    EXPECT_EQ(RowOfTarget(ws, {Kind::RowNumber, 5}), 4);
    EXPECT_EQ(RowOfTarget(ws, {Kind::RowNumber, 6}), std::nullopt);
    EXPECT_EQ(RowOfTarget(ws, {Kind::RowNumber, 0}), std::nullopt);
    EXPECT_EQ(RowOfTarget(ws, {Kind::WordAddress, 0x2007}), 2);
}

TEST(FindRow, SearchesOnwardIgnoringCaseAndGoesRound)
{
    const Workspace ws = VerifiedWorkspace(kInhx8m);
    struct Case
    {
        const char *needle;
        int fromIndex;
        std::optional<int> found;
    };
    const Case cases[] = {
        {"3f", -1, 2},            // lower case finds ":02400E00F13F80"
        {"00", 0, 1},             // the next match after the current row
        {"00", 4, 0},             // from the last row round to the top
        {"F13F", 2, 2},           // the current row itself comes last
        {"0004  ", -1, 3},        // the row label is part of the row
        {"zz", -1, std::nullopt}, // nowhere
        {"", -1, std::nullopt},   // nothing to look for
        {"FF", 99, 4},            // a current row past the end starts from the last
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.needle) + " from " + std::to_string(c.fromIndex));
        EXPECT_EQ(FindRow(ws, c.needle, c.fromIndex), c.found);
    }
    EXPECT_EQ(FindRow(Workspace{}, "00", -1), std::nullopt);
}

TEST(FaultsByRow, GroupsTheReportsMessagesByRow)
{
    const std::string log = LogLine(1, "Crc must be 4D") + LogLine(3, ": expected")
        + LogLine(3, "Wrong line lenght") + LogLine(5, "EOF expected");
    const std::map<int, std::vector<std::string>> expected = {
        {0, {"Crc must be 4D"}}, {2, {": expected", "Wrong line lenght"}}, {4, {"EOF expected"}}};
    EXPECT_EQ(FaultsByRow(log), expected);
    EXPECT_TRUE(FaultsByRow("").empty());
    // The verification's own report of a faulty image says the same.
    const Workspace ws = VerifiedWorkspace({":040000008316031300", ":00000001FF"});
    EXPECT_EQ(FaultsByRow(ws.ErrorLog),
        (std::map<int, std::vector<std::string>>{{0, {"Crc must be 4D"}}}));
}

TEST(RowOfErrorLine, ReadsTheRowNumberOfALine)
{
    const std::pair<std::string, std::optional<int>> cases[] = {
        {"Row 0002  Crc must be 88              ", 1}, {"Row 0001  : expected", 0},
        {"Row 12345  EOF expected", 12344}, // wider than the four-digit label
        {"Row 0000  : expected", std::nullopt}, {"Row ", std::nullopt}, {"Row x", std::nullopt},
        {"row 0002  : expected", std::nullopt}, {"", std::nullopt}, {"  Row 0002", std::nullopt}};
    for (const auto &[line, rowIndex] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(RowOfErrorLine(line), rowIndex);
    }
}

TEST(ImageState, RestoringPutsBackRowsLayoutAndDisplaysButNotTheFile)
{
    Workspace ws = VerifiedWorkspace(kInhx8m);
    ws.CurrentPath = "/images/a.hex";
    ws.View.FileName = "/images/a.hex";
    const ImageState before = CaptureImage(ws);
    const tarnwick::records::RowList rowsBefore = ws.Rows;

    ScriptedPrompter nobody;
    ASSERT_TRUE(tarnwick::transform::ConvertLayout(ws, nobody));
    ASSERT_NE(ws.Rows, rowsBefore);
    ASSERT_EQ(ws.View.Format, "INHX16");
    const ImageState after = CaptureImage(ws);
    EXPECT_NE(after, before);

    ws.CurrentPath = "/images/b.hex"; // saved elsewhere meanwhile
    RestoreImage(ws, before);
    EXPECT_EQ(ws.Rows, rowsBefore);
    EXPECT_EQ(ws.FileFormat, tarnwick::records::Layout::Inhx8m);
    EXPECT_EQ(ws.View.Format, "INHX8M");
    EXPECT_EQ(ws.CurrentPath, "/images/b.hex");
    EXPECT_TRUE(ws.Modified); // the window decides Modified from its history
    EXPECT_EQ(CaptureImage(ws), before);
    RestoreImage(ws, after);
    EXPECT_EQ(ws.View.Format, "INHX16");
    EXPECT_EQ(CaptureImage(ws), after);
}
