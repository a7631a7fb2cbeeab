// Record editing: the configuration word builder, the double-click dispatch and both editors.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>

#include "core/editing/config_word.h"
#include "core/editing/editors.h"
#include "scripted_prompter.h"
#include "workspace_fixture.h"

using tarnwick::records::Chip;
using tarnwick::records::CodeProtection;
using tarnwick::records::Layout;
using namespace tarnwick::editing;
using namespace tarnwick::port;
using namespace tarnwick::workspace;
using tarnwick::records::RowLabel;
using tarnwick::testing::LoadedWorkspace;
using tarnwick::testing::ScriptedPrompter;
using tarnwick::testing::VerifiedWorkspace;

namespace {

// Five INHX16 records: program words at 0000, four ID words at 2000, the configuration word 3FF1
// at 2007, data at 2100 and the end record, which puts the configuration record in row 3.
const std::vector<std::string> kCleanInhx16 = {":02000000168313034F", ":042000000001000200030004D2",
    ":012007003FF1A8", ":022100000012003497", ":00000001FF"};
// The same image in INHX8M: byte addresses are doubled (0x2007 × 2 = 0x400E) and each word is
// written low byte first, so 3FF1 becomes F13F.
const std::vector<std::string> kCleanInhx8m = {":04000000831603134D", ":084000000100020003000400AE",
    ":02400E00F13F80", ":044200001200340074", ":00000001FF"};

// Builds the settings as the configuration editor hands them over, with the oscillator name as
// given.
ConfigSettings Settings(const char *osc, bool cp, bool pwrt, bool wdt)
{
    ConfigSettings settings;
    settings.CFG_OSC = osc;
    settings.CFG_CP = cp;
    settings.CFG_PWRT = pwrt;
    settings.CFG_WDT = wdt;
    return settings;
}

// A fault of rows that came from no file.
Fault RowFault(std::int64_t rowNumber, FaultKind kind, std::string message)
{
    return {rowNumber, kind, std::move(message), std::nullopt};
}

} // namespace

TEST(ConfigWord, SpellsTheSettings)
{
    struct Case
    {
        ConfigSettings settings;
        std::string word;
    };
    // Oscillator names give the low two bits (LP 0, XT 1, HS 2, RC 3), a ticked watchdog adds 4
    // and a ticked power-up timer 8, and bit 4 is set unless CP is ticked: RC with all three
    // ticked is 3+4+8 = 000F. Names must match exactly, so "LP ", "xt" and "" add no oscillator
    // bits.
    const Case cases[] = {
        {Settings("LP", false, false, false), "0010"},
        {Settings("XT", false, false, false), "0011"},
        {Settings("HS", false, false, false), "0012"},
        {Settings("RC", false, false, false), "0013"},
        {Settings("XT", false, false, true), "0015"},
        {Settings("RC", true, true, true), "000F"},
        {Settings("HS", true, false, false), "0002"}, // a ticked CP clears bit 4
        {Settings("LP ", true, true, true), "000C"},  // the list's own item names no mode
        {Settings("xt", false, false, false), "0010"},
        {Settings("", false, true, false), "0018"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("'" + c.settings.CFG_OSC + "' -> " + c.word);
        EXPECT_EQ(ConfigWord(c.settings, Chip::Pic16C84), c.word);
    }
}

TEST(BuildConfigRow, RebuildsTheWorkedRecordsInBothLayouts)
{
    const ConfigSettings xtWithWatchdog = Settings("XT", false, false, true);
    // The word becomes 0015 and the checksum is recomputed from the record's bytes:
    // 01+20+07+00+00+15 = 3D, whose two's complement is C3.
    EXPECT_EQ(
        BuildConfigRow("0003  :012007003FF1A8", xtWithWatchdog, Layout::Inhx16, Chip::Pic16C84),
        "0003  :012007000015C3");
    // In INHX8M the word is written 1500, and the checksum covers 02+40+0E+00+15+00 = 65, giving
    // 9B.
    EXPECT_EQ(
        BuildConfigRow("0003  :02400E00F13F80", xtWithWatchdog, Layout::Inhx8m, Chip::Pic16C84),
        "0003  :02400E0015009B");
}

TEST(BuildConfigRow, UnchangedSettingsDropTheUpperBitsAndRenewTheChecksum)
{
    const Workspace ws = VerifiedWorkspace(kCleanInhx16);
    // ConfigRow counts rows from 1, so the configuration record sits at index 2.
    ASSERT_EQ(ws.ConfigRow, 3);
    // Rebuilding 3FF1 from the settings the window shows gives 0011: only the oscillator,
    // watchdog, timer and protection bits are written back, and the checksum becomes C7.
    EXPECT_EQ(BuildConfigRow(ws.Rows[2], ShownSettings(ws.Facts), ws.FileFormat, ws.Chip),
        "0003  :012007000011C7");
    // A stale checksum is not kept either.
    EXPECT_EQ(
        BuildConfigRow("0003  :012007003FF100", ShownSettings(ws.Facts), ws.FileFormat, ws.Chip),
        "0003  :012007000011C7");
}

TEST(BuildConfigRow, KeepsTheOtherWordsOfALongerRecord)
{
    const ConfigSettings xtWithWatchdog = Settings("XT", false, false, true);
    // Words after the first are copied: 1234 stays behind the new 0015 and the checksum covers it,
    // 02+20+07+00+00+15+12+34 = 84, giving 7C.
    EXPECT_EQ(
        BuildConfigRow("0007  :022007003FF1123461", xtWithWatchdog, Layout::Inhx16, Chip::Pic16C84),
        "0007  :02200700001512347C");
    EXPECT_EQ(
        BuildConfigRow("0007  :04400E00F13F341238", xtWithWatchdog, Layout::Inhx8m, Chip::Pic16C84),
        "0007  :04400E001500341253");

    // The rebuilt record still verifies clean.
    std::vector<std::string> records = kCleanInhx16;
    records[2] = ":022007003FF1123461";
    Workspace ws = VerifiedWorkspace(records);
    ASSERT_TRUE(ws.Clean());
    // The rebuilt row replaces the old one, and Verify reads the facts from the rows again.
    ws.Rows.replace(2, BuildConfigRow(ws.Rows[2], xtWithWatchdog, ws.FileFormat, ws.Chip));
    Verify(ws);
    EXPECT_TRUE(ws.Clean());
    ASSERT_TRUE(ws.Facts.config());
    EXPECT_EQ(ws.Facts.config()->word, 0x0015);
}

TEST(BuildConfigRow, LeavesARecordWithoutAWholeWordAlone)
{
    const ConfigSettings settings = Settings("HS", true, true, true);
    // None of these rows has a whole four-digit word before the checksum place, so each comes back
    // unchanged, the empty row included.
    for (const std::string row : {"0003  :012007003FF1A", "0003  :0120070", "0003  ", ""}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(BuildConfigRow(row, settings, Layout::Inhx16, Chip::Pic16C84), row);
    }
}

TEST(ChooseEditor, ConfigurationRowOpensTheConfigurationEditor)
{
    const Workspace ws = VerifiedWorkspace(kCleanInhx16);
    ASSERT_EQ(ws.ConfigRow, 3);
    // Indexes count from 0 while ConfigRow counts from 1, so only index 2 opens the configuration
    // editor; -1 and 5, outside the five rows, open none.
    const std::pair<int, Editor> cases[] = {{0, Editor::Row}, {1, Editor::Row}, {2, Editor::Config},
        {3, Editor::Row}, {4, Editor::Row}, {-1, Editor::None}, {5, Editor::None}};
    for (const auto &[rowIndex, editor] : cases) {
        SCOPED_TRACE(rowIndex);
        EXPECT_EQ(ChooseEditor(ws, rowIndex), editor);
    }
}

TEST(ChooseEditor, WithoutConfigurationRowEveryRowOpensTheRowEditor)
{
    // Without a record at the configuration address, ConfigRow stays 0.
    const Workspace ws =
        VerifiedWorkspace({":02000000168313034F", ":042000000001000200030004D2", ":00000001FF"});
    ASSERT_EQ(ws.ConfigRow, 0);
    for (int rowIndex = 0; rowIndex < ws.RowCount(); ++rowIndex) {
        SCOPED_TRACE(rowIndex);
        EXPECT_EQ(ChooseEditor(ws, rowIndex), Editor::Row);
    }
}

TEST(ChooseEditor, ConfigurationRecordWithoutAWholeWordOpensTheRowEditor)
{
    // A configuration record without a whole word still makes ConfigRow 3 but opens the row
    // editor, as BuildConfigRow could not rebuild it.
    const std::pair<std::string, Editor> cases[] = {{":012007003FF1A8", Editor::Config},
        {":012007003FF1A", Editor::Row}, {":0120070", Editor::Row}};
    for (const auto &[record, editor] : cases) {
        SCOPED_TRACE(record);
        std::vector<std::string> records = kCleanInhx16;
        records[2] = record;
        const Workspace ws = VerifiedWorkspace(records);
        ASSERT_EQ(ws.ConfigRow, 3);
        EXPECT_EQ(ChooseEditor(ws, 2), editor);
    }
}

TEST(RowEditor, CaptionAndLabelNameTheRowByItsNumber)
{
    ScriptedPrompter frontEnd;
    // Eleven program records and the end record, so index 11 is the row numbered 0012.
    std::vector<std::string> records(11, ":02000000168313034F");
    records.push_back(":00000001FF");
    Workspace ws = VerifiedWorkspace(records);

    std::vector<Activity> told;
    // Each status the editor reports is logged, to check the order EditingRow, then Idle.
    frontEnd.onStatusChanged = [&] { told.push_back(ws.Status); };
    // OpenRowEditor returns the record without its row number and keeps the index in EditRow.
    EXPECT_EQ(OpenRowEditor(ws, 11), ":00000001FF");
    EXPECT_EQ(ws.EditRow, 11);
    LoadRowEditor(ws, frontEnd);
    EXPECT_EQ(ws.Status, Activity::EditingRow);

    // Lower case is stored as typed; the row keeps its number 0012, and the row before it is
    // untouched.
    SaveRowEdit(ws, frontEnd, ":00000001ff");
    EXPECT_EQ(told, std::vector<Activity>({Activity::EditingRow, Activity::Idle}));
    EXPECT_EQ(ws.Rows[11], "0012  :00000001ff");
    EXPECT_EQ(ws.Rows[10], "0011  :02000000168313034F");
}

TEST(RowEditor, SaveStoresTheTextAsTypedAndVerificationJudgesIt)
{
    ScriptedPrompter frontEnd;
    struct Case
    {
        std::string typed;
        std::vector<Fault> faults;
    };
    // Save stores any text unchecked; faults appear only once AfterEditorClosed verifies, and a
    // leading blank, a wrong checksum, a trailing blank or empty text each give the faults listed,
    // numbered by row from 1.
    const Case cases[] = {
        {":02000000168313034F", {}}, // unchanged, still a change for Modified
        {" :02000000168313034F",
            {RowFault(1, FaultKind::NoStartCode, ": expected"),
                RowFault(1, FaultKind::WrongLength, "Wrong line lenght"),
                RowFault(1, FaultKind::WrongChecksum, "Crc must be 13")}},
        {":02000000168313034E", {RowFault(1, FaultKind::WrongChecksum, "Crc must be 4F")}},
        {":02000000168313034f ",
            {RowFault(1, FaultKind::WrongLength, "Wrong line lenght"),
                RowFault(1, FaultKind::WrongChecksum, "Crc must be 4B")}},
        {"",
            {RowFault(1, FaultKind::NoStartCode, ": expected"),
                RowFault(1, FaultKind::WrongLength, "Wrong line lenght")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("'" + c.typed + "'");
        Workspace ws = VerifiedWorkspace(kCleanInhx16);
        ASSERT_FALSE(ws.Modified);
        OpenRowEditor(ws, 0);
        LoadRowEditor(ws, frontEnd);
        SaveRowEdit(ws, frontEnd, c.typed);
        EXPECT_EQ(ws.Rows[0], "0001  " + c.typed);
        EXPECT_TRUE(ws.Modified);
        EXPECT_EQ(ws.Status, Activity::Idle);
        // Closing the editor runs verification, which fills the fault list, enables viewing errors
        // only when there are faults and changing the format only when there are none.
        AfterEditorClosed(ws, Editor::Row);
        EXPECT_EQ(ws.Facts.faults, c.faults);
        EXPECT_EQ(ws.Commands.viewErrors, !c.faults.empty());
        EXPECT_EQ(ws.Commands.changeFormat, c.faults.empty());
    }
}

TEST(RowEditor, FixingTheRowClearsTheReport)
{
    ScriptedPrompter frontEnd;
    Workspace ws = VerifiedWorkspace(kCleanInhx16);
    OpenRowEditor(ws, 3);
    // A checksum one below the right one makes verification report row 4, index 3 counted from 1.
    SaveRowEdit(ws, frontEnd, ":022100000012003496");
    AfterEditorClosed(ws, Editor::Row);
    EXPECT_EQ(ws.Facts.faults,
        std::vector<Fault>({RowFault(4, FaultKind::WrongChecksum, "Crc must be 97")}));

    OpenRowEditor(ws, 3);
    // Typing the right checksum and closing again empties the report.
    SaveRowEdit(ws, frontEnd, ":022100000012003497");
    AfterEditorClosed(ws, Editor::Row);
    EXPECT_TRUE(ws.Clean());
    EXPECT_TRUE(ws.Commands.changeFormat);
}

TEST(RowEditor, CancelKeepsRowAndModifiedButVerifiesAgain)
{
    ScriptedPrompter frontEnd;
    Workspace ws = LoadedWorkspace(kCleanInhx16); // listed but not yet verified
    // A fault on a row that does not exist must be gone once verification runs.
    ws.Facts.faults = {RowFault(9, FaultKind::NoStartCode, "stale report")};
    const tarnwick::records::RowList rows = ws.Rows;

    OpenRowEditor(ws, 1);
    LoadRowEditor(ws, frontEnd);
    // Cancelling keeps the rows and Modified as they were, but closing the editor still verifies,
    // which reads the ID words 1 to 4.
    CancelRowEdit(ws, frontEnd);
    EXPECT_EQ(ws.Status, Activity::Idle);
    AfterEditorClosed(ws, Editor::Row);
    EXPECT_EQ(ws.Rows, rows);
    EXPECT_FALSE(ws.Modified);
    EXPECT_TRUE(ws.Clean());
    ASSERT_TRUE(ws.Facts.idWords);
    EXPECT_EQ(ws.Facts.idWords->words, (std::array<std::uint16_t, 4>{1, 2, 3, 4}));
}

TEST(ConfigEditor, OkRebuildsTheRowFromTheCopyKeptAtOpening)
{
    ScriptedPrompter frontEnd;
    struct Case
    {
        std::vector<std::string> records;
        std::string rebuilt;
    };
    const Case cases[] = {
        {kCleanInhx16, "0003  :012007000015C3"}, {kCleanInhx8m, "0003  :02400E0015009B"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rebuilt);
        Workspace ws = VerifiedWorkspace(c.records);
        ASSERT_EQ(ChooseEditor(ws, 2), Editor::Config);

        // Opening keeps a copy of the row and fills the settings from what verification showed,
        // here XT without watchdog.
        ConfigEdit edit = LoadConfigEditor(ws, frontEnd, 2);
        EXPECT_EQ(ws.Status, Activity::EditingConfig);
        EXPECT_EQ(edit.keptRow, "0003  " + c.records[2]);
        EXPECT_EQ(edit.settings.CFG_OSC, "XT");
        EXPECT_FALSE(edit.settings.CFG_WDT);

        // Overwriting the row while the editor is open shows that the rebuild starts from the kept
        // copy, not from the current row.
        ws.Rows.replace(2, "0003  overwritten meanwhile");
        ConfigSettings changed = edit.settings;
        changed.CFG_WDT = true;
        ConfirmConfigEdit(ws, frontEnd, edit, changed);
        EXPECT_EQ(ws.Rows[2], c.rebuilt);
        EXPECT_EQ(ws.Status, Activity::Idle);
        // Confirm writes the row but leaves setting Modified to AfterEditorClosed.
        EXPECT_FALSE(ws.Modified); // set once the editor has closed

        // The verification that follows shows the settings the row now holds.
        AfterEditorClosed(ws, Editor::Config);
        EXPECT_TRUE(ws.Modified);
        EXPECT_TRUE(ws.Clean());
        ASSERT_TRUE(ws.Facts.config());
        EXPECT_EQ(ws.Facts.config()->word, 0x0015);
        EXPECT_EQ(ws.Facts.config()->oscillator, Oscillator::XT);
        EXPECT_TRUE(ws.Facts.config()->watchdog);
        EXPECT_EQ(ShownSettings(ws.Facts).CFG_OSC, "XT");
        EXPECT_TRUE(ShownSettings(ws.Facts).CFG_WDT);
    }
}

TEST(ConfigEditor, ClearedSettingsStayClearedAfterVerification)
{
    ScriptedPrompter frontEnd;
    std::vector<std::string> records = kCleanInhx16;
    records[2] = ":012007003FF5A4"; // XT with the watchdog on
    Workspace ws = VerifiedWorkspace(records);
    ASSERT_TRUE(ws.Facts.config());
    ASSERT_TRUE(ws.Facts.config()->watchdog);

    const ConfigEdit edit = LoadConfigEditor(ws, frontEnd, 2);
    EXPECT_TRUE(edit.settings.CFG_WDT); // the editor starts from what the window shows
    // "LP " names no mode and a ticked CP clears bit 4, so the word becomes 0000 with checksum D8
    // (100 − 01 − 20 − 07); verification then reads oscillator bits 00 as LP, shown without the
    // blank.
    ConfirmConfigEdit(ws, frontEnd, edit, Settings("LP ", true, false, false));
    AfterEditorClosed(ws, Editor::Config);
    EXPECT_EQ(ws.Rows[2], "0003  :012007000000D8");
    ASSERT_TRUE(ws.Facts.config());
    EXPECT_FALSE(ws.Facts.config()->watchdog);
    EXPECT_EQ(ws.Facts.config()->protection, CodeProtection::On);
    EXPECT_EQ(ws.Facts.config()->oscillator, Oscillator::LP);
    const ConfigSettings shown = ShownSettings(ws.Facts);
    EXPECT_FALSE(shown.CFG_WDT);
    EXPECT_TRUE(shown.CFG_CP);
    EXPECT_EQ(shown.CFG_OSC, "LP");
    EXPECT_TRUE(ws.Clean());
}

TEST(ConfigEditor, OkWithoutChangeStillModifies)
{
    ScriptedPrompter frontEnd;
    Workspace ws = VerifiedWorkspace(kCleanInhx16);
    const ConfigEdit edit = LoadConfigEditor(ws, frontEnd, 2);
    // Confirming unchanged settings still rewrites 3FF1 as 0011, so the row differs and Modified
    // is set.
    ConfirmConfigEdit(ws, frontEnd, edit, edit.settings);
    AfterEditorClosed(ws, Editor::Config);
    EXPECT_EQ(ws.Rows[2], "0003  :012007000011C7");
    EXPECT_TRUE(ws.Modified);
    EXPECT_TRUE(ws.Clean());
}
