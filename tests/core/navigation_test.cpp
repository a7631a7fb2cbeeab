// Finding places in the image: go to a row or address, find text, rows named by the error report,
// and the undo steps and their history.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "core/transform/layout_conversion.h"
#include "core/transform/pin_relocation.h"
#include "core/workspace/error_report.h"
#include "core/workspace/history.h"
#include "core/workspace/navigation.h"
#include "workspace_fixture.h"

using namespace tarnwick::workspace;
using tarnwick::records::Chip;
using tarnwick::records::CodeProtection;
using tarnwick::records::Layout;
using tarnwick::records::RowLabel;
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
        SCOPED_TRACE(std::string(tarnwick::records::LayoutName(ws.FileFormat)));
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
    const std::vector<Fault> faults = {{1, FaultKind::WrongChecksum, "Crc must be 4D", 1},
        {3, FaultKind::NoStartCode, ": expected", 3},
        {3, FaultKind::WrongLength, "Wrong line lenght", 3},
        {5, FaultKind::NoEndRecord, "EOF expected", 5}};
    const std::map<int, std::vector<std::string>> expected = {
        {0, {"Crc must be 4D"}}, {2, {": expected", "Wrong line lenght"}}, {4, {"EOF expected"}}};
    EXPECT_EQ(FaultsByRow(faults), expected);
    EXPECT_TRUE(FaultsByRow({}).empty());
    // The verification's own faults of a faulty image say the same.
    const Workspace ws = VerifiedWorkspace({":040000008316031300", ":00000001FF"});
    EXPECT_EQ(FaultsByRow(ws.Facts.faults),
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

namespace {

// Program with BSF 6,2 at word 0002 (pin RB2), configuration word 3FF1 (XT), in INHX16.
const std::vector<std::string> kPinImage = {
    ":02000000168313034F", ":010002001506E2", ":012007003FF1A8", ":00000001FF"};

} // namespace

TEST(ImageStep, UndoPutsBackRowsLayoutPinAndSelectionButNotTheFile)
{
    Workspace ws = VerifiedWorkspace(kPinImage);
    ws.CurrentPath = "/images/a.hex";
    ws.FileName = "a.hex";
    ws.SelectedRow = 2;
    ASSERT_EQ(ws.IoPin, 2);
    const tarnwick::records::RowList rowsBefore = ws.Rows;
    const ImageFacts factsBefore = ws.Facts;
    const Offered offeredBefore = ws.Commands;
    ScriptedPrompter nobody;

    // Each command makes its own step, as the window records them.
    const ImageSnapshot beforePin = TakeSnapshot(ws);
    tarnwick::transform::MovePin(ws, nobody, 5);
    Reread(ws);
    const ImageStep pinStep = StepSince(beforePin, ws);
    // Only the row that changed, BSF 6,2 become BSF 6,5.
    ASSERT_EQ(pinStep.rows.size(), 1u);
    EXPECT_EQ(pinStep.rows[0].rowIndex, 1);
    EXPECT_EQ(pinStep.rows[0].before, "0002  :010002001506E2");
    EXPECT_EQ(pinStep.rows[0].after, "0002  :01000200168661");
    EXPECT_EQ(pinStep.layoutBefore, Layout::Inhx16);
    EXPECT_EQ(pinStep.layoutAfter, Layout::Inhx16);
    EXPECT_EQ(pinStep.pinBefore, 2);
    EXPECT_EQ(pinStep.pinAfter, 5);
    EXPECT_EQ(pinStep.selectedBefore, 2);
    EXPECT_EQ(pinStep.selectedAfter, 0);
    EXPECT_FALSE(ChangesNothing(pinStep));
    const tarnwick::records::RowList rowsAfterPin = ws.Rows;

    ws.SelectedRow = 3;
    const ImageSnapshot beforeConversion = TakeSnapshot(ws);
    ASSERT_FALSE(tarnwick::transform::ConvertLayout(ws, nobody).refused);
    Reread(ws);
    const ImageStep conversionStep = StepSince(beforeConversion, ws);
    EXPECT_EQ(conversionStep.rows.size(), 3u); // the end-of-file record stays as it is
    EXPECT_EQ(conversionStep.layoutAfter, Layout::Inhx8m);
    const tarnwick::records::RowList rowsAfterConversion = ws.Rows;
    EXPECT_TRUE(ChangesNothing(StepSince(TakeSnapshot(ws), ws)));

    ws.CurrentPath = "/images/b.hex"; // saved elsewhere meanwhile
    UndoStep(ws, conversionStep);
    EXPECT_EQ(ws.Rows, rowsAfterPin);
    EXPECT_EQ(ws.FileFormat, Layout::Inhx16);
    EXPECT_EQ(ws.SelectedRow, 3);
    UndoStep(ws, pinStep);
    EXPECT_EQ(ws.Rows, rowsBefore);
    EXPECT_EQ(ws.FileFormat, Layout::Inhx16);
    EXPECT_EQ(ws.IoPin, 2);
    EXPECT_EQ(ws.PinShown, 2);
    EXPECT_EQ(ws.SelectedRow, 2);
    EXPECT_EQ(ws.Facts, factsBefore);
    EXPECT_EQ(ws.Commands, offeredBefore);
    EXPECT_EQ(ws.CurrentPath, "/images/b.hex");
    EXPECT_EQ(ws.FileName, "a.hex");
    EXPECT_TRUE(ws.Modified); // the window decides Modified from its history

    RedoStep(ws, pinStep);
    EXPECT_EQ(ws.Rows, rowsAfterPin);
    EXPECT_EQ(ws.IoPin, 5);
    EXPECT_EQ(ws.PinShown, 5);
    EXPECT_EQ(ws.SelectedRow, 0);
    EXPECT_EQ(ws.Facts.pin, 5);
    RedoStep(ws, conversionStep);
    EXPECT_EQ(ws.Rows, rowsAfterConversion);
    EXPECT_EQ(ws.FileFormat, Layout::Inhx8m);
    EXPECT_EQ(ws.Facts.layout, Layout::Inhx8m);
    EXPECT_EQ(ws.Facts, ReadFacts(ws.Rows, Layout::Inhx8m, ws.Chip));
    EXPECT_TRUE(ws.Clean());
}

TEST(ImageStep, FactsAfterUndoAndRedoFollowTheChipChosenNow)
{
    Workspace ws = VerifiedWorkspace(kPinImage);
    ASSERT_EQ(ws.Chip, Chip::Pic16C84);
    const ImageSnapshot before = TakeSnapshot(ws);
    // Configuration word 0011: bit 4 alone set, bit 3 clear.
    ws.Rows.replace(2, RowLabel(3) + ":012007000011C7");
    Verify(ws);
    const ImageStep step = StepSince(before, ws);
    ASSERT_EQ(step.rows.size(), 1u);

    // The PIC16F84 enables the power-up timer with a 0 and protects with bits 13-4 together.
    ChooseChip(ws, Chip::Pic16F84);
    UndoStep(ws, step);
    EXPECT_EQ(ws.Chip, Chip::Pic16F84);
    ASSERT_TRUE(ws.Facts.config());
    EXPECT_EQ(ws.Facts.config()->word, 0x3FF1);
    EXPECT_EQ(ws.Facts.config()->oscillator, Oscillator::XT);
    EXPECT_TRUE(ws.Facts.config()->powerUpTimer); // the PIC16C84 would read it off
    EXPECT_EQ(ws.Facts.config()->protection, CodeProtection::Off);
    EXPECT_EQ(ws.Facts, ReadFacts(ws.Rows, Layout::Inhx16, Chip::Pic16F84));

    RedoStep(ws, step);
    ASSERT_TRUE(ws.Facts.config());
    EXPECT_EQ(ws.Facts.config()->word, 0x0011);
    EXPECT_TRUE(ws.Facts.config()->powerUpTimer);
    // Bit 4 set and bits 13-5 clear: the PIC16C84 would read it unprotected.
    EXPECT_EQ(ws.Facts.config()->protection, CodeProtection::Mixed);
    EXPECT_EQ(ws.Facts, ReadFacts(ws.Rows, Layout::Inhx16, Chip::Pic16F84));
}

namespace {

// A step named by one letter; a large one holds long rows.
ImageStep NamedStep(char name, bool large)
{
    const std::size_t length = large ? 4000 : 20;
    ImageStep step;
    step.name = std::string(1, name);
    step.rows.push_back({0, std::string(length, 'a'), std::string(length, 'b')});
    return step;
}

// The names of the history's steps, oldest first, and how many of them can be taken back.
std::pair<std::string, std::size_t> StepNames(History history)
{
    std::size_t undoable = 0;
    while (history.canUndo()) {
        history.undo();
        ++undoable;
    }
    std::string names;
    while (history.canRedo())
        names += history.redo().name;
    return {names, undoable};
}

} // namespace

TEST(History, KeepsStepsWithinItsBudgetAndTracksTheSavedState)
{
    struct Case
    {
        const char *name;
        // A lower-case letter pushes a small step of that name, an upper-case one a large step;
        // '<' undoes, '>' redoes, '*' marks the current state saved.
        const char *script;
        std::size_t budgetInSmallSteps;
        std::string names; // oldest first
        std::size_t undoable;
        bool clean;
    };
    const Case cases[] = {
        {"within the budget every step stays", "abc", 3, "abc", 3, false},
        {"over the budget the oldest go first", "abcd", 2, "cd", 2, false},
        {"the newest stays even larger than the budget", "abC", 2, "C", 1, false},
        {"a push drops what could be redone", "abc<<d", 10, "ad", 2, false},
        {"undo back to the saved state", "a*b<", 10, "ab", 1, true},
        {"redo back to the saved state", "a*b<<>", 10, "ab", 1, true},
        {"away from the saved state by redo", "a*b<>", 10, "ab", 2, false},
        {"away from the saved state by undo", "a*<", 10, "a", 0, false},
        {"the saved start kept", "*abc<<<", 10, "abc", 0, true},
        {"the saved start dropped with the oldest step", "*abc<<", 2, "bc", 0, false},
        {"the saved state dropped with the redo tail", "ab*<c<>", 10, "ac", 2, false},
        {"the saved state kept when only older steps are dropped", "ab*c<", 2, "bc", 1, true},
    };
    const std::size_t smallStep = NamedStep('x', false).bytes();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A little over whole steps, so rounding cannot decide.
        const std::size_t budget = c.budgetInSmallSteps * smallStep + smallStep / 2;
        History history;
        std::size_t expectedBytes = 0;
        for (const char *op = c.script; *op != '\0'; ++op) {
            if (*op == '<')
                history.undo();
            else if (*op == '>')
                history.redo();
            else if (*op == '*')
                history.setClean();
            else
                history.push(
                    NamedStep(*op, std::isupper(static_cast<unsigned char>(*op)) != 0), budget);
        }
        const auto [names, undoable] = StepNames(history);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(undoable, c.undoable);
        EXPECT_EQ(history.size(), c.names.size());
        EXPECT_EQ(history.isClean(), c.clean);
        for (char name : c.names)
            expectedBytes +=
                NamedStep(name, std::isupper(static_cast<unsigned char>(name)) != 0).bytes();
        EXPECT_EQ(history.bytes(), expectedBytes);
    }
}

TEST(History, KeepsAtMostItsStepCount)
{
    History history;
    for (int i = 0; i <= History::kMaxSteps; ++i)
        history.push(NamedStep(static_cast<char>('a' + i % 26), false), 1u << 30);
    EXPECT_EQ(history.size(), static_cast<std::size_t>(History::kMaxSteps));
    // The first step went: the oldest left is the second one pushed.
    while (history.canUndo())
        history.undo();
    EXPECT_EQ(history.redo().name, "b");
}
