// The chip setting: each chip's configuration word read and written, and a change of chip.
#include <gtest/gtest.h>

#include "core/editing/config_word.h"
#include "core/editing/editors.h"
#include "core/records/chip.h"
#include "scripted_prompter.h"
#include "workspace_fixture.h"

using tarnwick::records::Chip;
using tarnwick::records::Layout;
using namespace tarnwick::editing;
using namespace tarnwick::workspace;
using tarnwick::testing::LoadedWorkspace;
using tarnwick::testing::ScriptedPrompter;
using tarnwick::testing::VerifiedWorkspace;

namespace {

struct GpasmWord
{
    const char *osc;
    bool wdt, pwrt, cp;
    const char *pic16c84, *pic16f84, *pic16f84a; // the word gpasm writes for each chip
    const char *pic16c84Editor; // the PIC16C84's word with bits 13-5 at 0, as its editor writes
};

// Every combination of the four settings. The three gpasm columns were made with gputils 1.4.0,
// once per chip and combination:
//   printf '\tlist p=16f84a\n\t#include <p16f84a.inc>\n'
//          '\t__config _XT_OSC & _WDT_OFF & _PWRTE_ON & _CP_OFF\n\tend\n' > t.asm
//   gpasm -a inhx16 t.asm      # the word is characters 10-13 of the :01200700 record
// and the last column from the first with bits 13-5 cleared.
constexpr GpasmWord kGpasmWords[] = {
    {"LP", false, false, false, "3FF0", "3FF8", "3FF8", "0010"},
    {"LP", false, false, true, "3FE0", "0008", "0008", "0000"},
    {"LP", false, true, false, "3FF8", "3FF0", "3FF0", "0018"},
    {"LP", false, true, true, "3FE8", "0000", "0000", "0008"},
    {"LP", true, false, false, "3FF4", "3FFC", "3FFC", "0014"},
    {"LP", true, false, true, "3FE4", "000C", "000C", "0004"},
    {"LP", true, true, false, "3FFC", "3FF4", "3FF4", "001C"},
    {"LP", true, true, true, "3FEC", "0004", "0004", "000C"},
    {"XT", false, false, false, "3FF1", "3FF9", "3FF9", "0011"},
    {"XT", false, false, true, "3FE1", "0009", "0009", "0001"},
    {"XT", false, true, false, "3FF9", "3FF1", "3FF1", "0019"},
    {"XT", false, true, true, "3FE9", "0001", "0001", "0009"},
    {"XT", true, false, false, "3FF5", "3FFD", "3FFD", "0015"},
    {"XT", true, false, true, "3FE5", "000D", "000D", "0005"},
    {"XT", true, true, false, "3FFD", "3FF5", "3FF5", "001D"},
    {"XT", true, true, true, "3FED", "0005", "0005", "000D"},
    {"HS", false, false, false, "3FF2", "3FFA", "3FFA", "0012"},
    {"HS", false, false, true, "3FE2", "000A", "000A", "0002"},
    {"HS", false, true, false, "3FFA", "3FF2", "3FF2", "001A"},
    {"HS", false, true, true, "3FEA", "0002", "0002", "000A"},
    {"HS", true, false, false, "3FF6", "3FFE", "3FFE", "0016"},
    {"HS", true, false, true, "3FE6", "000E", "000E", "0006"},
    {"HS", true, true, false, "3FFE", "3FF6", "3FF6", "001E"},
    {"HS", true, true, true, "3FEE", "0006", "0006", "000E"},
    {"RC", false, false, false, "3FF3", "3FFB", "3FFB", "0013"},
    {"RC", false, false, true, "3FE3", "000B", "000B", "0003"},
    {"RC", false, true, false, "3FFB", "3FF3", "3FF3", "001B"},
    {"RC", false, true, true, "3FEB", "0003", "0003", "000B"},
    {"RC", true, false, false, "3FF7", "3FFF", "3FFF", "0017"},
    {"RC", true, false, true, "3FE7", "000F", "000F", "0007"},
    {"RC", true, true, false, "3FFF", "3FF7", "3FF7", "001F"},
    {"RC", true, true, true, "3FEF", "0007", "0007", "000F"},
};

ConfigSettings SettingsOf(const GpasmWord &entry)
{
    ConfigSettings settings;
    settings.CFG_OSC = entry.osc;
    settings.CFG_CP = entry.cp;
    settings.CFG_PWRT = entry.pwrt;
    settings.CFG_WDT = entry.wdt;
    return settings;
}

std::string Describe(const GpasmWord &entry)
{
    return std::string(entry.osc) + (entry.wdt ? " WDT" : "") + (entry.pwrt ? " PWRT" : "")
        + (entry.cp ? " CP" : "");
}

// What the configuration controls show for one word of an INHX16 image.
MainView Shown(const std::string &word, Chip chip)
{
    Workspace ws;
    ScriptedPrompter nobody;
    StartUp(ws, nobody);
    ws.Chip = chip;
    ws.FileFormat = Layout::Inhx16;
    SetConfig(ws, word);
    return ws.View;
}

// The clean INHX16 image of the worked examples with another configuration record.
std::vector<std::string> ImageWithConfig(const std::string &configRecord)
{
    return {":02000000168313034F", ":042000000001000200030004D2", configRecord,
        ":022100000012003497", ":00000001FF"};
}

} // namespace

TEST(ChipConfigWord, EachChipReadsTheWordGpasmWritesForIt)
{
    for (const GpasmWord &entry : kGpasmWords) {
        for (const auto &[chip, word] : {std::pair{Chip::Pic16C84, entry.pic16c84},
                 {Chip::Pic16F84, entry.pic16f84}, {Chip::Pic16F84A, entry.pic16f84a}}) {
            SCOPED_TRACE(Describe(entry) + " " + word);
            const MainView view = Shown(word, chip);
            EXPECT_EQ(view.CFG_OSC, entry.osc);
            EXPECT_EQ(view.CFG_WDT, entry.wdt);
            EXPECT_EQ(view.CFG_PWRT, entry.pwrt);
            EXPECT_EQ(view.CFG_CP, entry.cp);
            EXPECT_FALSE(view.CpMixed);
        }
    }
}

TEST(ChipConfigWord, TheEditorWritesTheWordGpasmWritesForEachChip)
{
    for (const GpasmWord &entry : kGpasmWords) {
        SCOPED_TRACE(Describe(entry));
        const ConfigSettings settings = SettingsOf(entry);
        EXPECT_EQ(ConfigWord(settings, Chip::Pic16F84A), entry.pic16f84a);
        EXPECT_EQ(ConfigWord(settings, Chip::Pic16F84), entry.pic16f84);
        EXPECT_EQ(ConfigWord(settings, Chip::Pic16C84), entry.pic16c84Editor);
    }
}

TEST(ChipConfigWord, TheSameWordReadsDifferentlyOnTheTwoKinds)
{
    // The word a PIC16F84A source writes for "XT, power-up timer on, nothing protected".
    const MainView c84 = Shown("3FF1", Chip::Pic16C84);
    const MainView f84a = Shown("3FF1", Chip::Pic16F84A);
    EXPECT_FALSE(c84.CFG_PWRT);
    EXPECT_TRUE(f84a.CFG_PWRT);
    EXPECT_FALSE(c84.CFG_CP);
    EXPECT_FALSE(f84a.CFG_CP);
}

TEST(ChipConfigWord, ProtectionBitsThatDisagreeReadAsMixed)
{
    struct Case
    {
        std::string word;
        Chip chip;
        bool cp, mixed;
    };
    const Case cases[] = {
        {"3FF1", Chip::Pic16F84A, false, false},
        {"000F", Chip::Pic16F84A, true, false},
        {"3FE1", Chip::Pic16F84A, true, true},   // the PIC16C84's "protected" word
        {"0011", Chip::Pic16F84A, true, true},   // the PIC16C84 editor's "open" word
        {"1FF1", Chip::Pic16F84, true, true},    // bit 13 alone
        {"3FE1", Chip::Pic16F84, true, true},    // bit 4 alone
        {"FFF1", Chip::Pic16F84A, false, false}, // bits 15-14 lie outside the word
        {"C00F", Chip::Pic16F84A, true, false},
        {"0011", Chip::Pic16C84, false, false}, // bit 4 decides alone
        {"3FE1", Chip::Pic16C84, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word + " " + std::string(tarnwick::records::RulesOf(c.chip).name));
        const MainView view = Shown(c.word, c.chip);
        EXPECT_EQ(view.CFG_CP, c.cp);
        EXPECT_EQ(view.CpMixed, c.mixed);
    }
}

TEST(ChipConfigWord, AnInhx8mImageIsReadAndWrittenLowByteFirst)
{
    Workspace ws = VerifiedWorkspace({":04000000831603134D", ":084000000100020003000400AE",
        ":02400E00F13F80", ":044200001200340074", ":00000001FF"});
    ASSERT_EQ(ws.ErrorLog, "");
    ChooseChip(ws, Chip::Pic16F84A);
    EXPECT_TRUE(ws.View.CFG_PWRT);
    EXPECT_FALSE(ws.View.CFG_CP);

    ConfigSettings settings = ReadSettings(ws.View);
    settings.CFG_CP = true; // XT, power-up timer on, protected: 0001
    EXPECT_EQ(
        BuildConfigRow(ws.Rows[2], settings, ws.FileFormat, ws.Chip), "0003  :02400E000100AF");
}

TEST(ChooseChip, ReadsTheConfigurationAgainAndChangesNothingElse)
{
    // XT, power-up timer on for a PIC16F84A; for the PIC16C84 it has the timer off.
    Workspace ws = VerifiedWorkspace(ImageWithConfig(":012007003FF1A8"));
    ws.Modified = true;
    ASSERT_FALSE(ws.View.CFG_PWRT);
    const tarnwick::records::RowList rows = ws.Rows;
    const MainView before = ws.View;

    ChooseChip(ws, Chip::Pic16F84A);
    EXPECT_EQ(ws.Chip, Chip::Pic16F84A);
    EXPECT_TRUE(ws.View.CFG_PWRT);
    EXPECT_FALSE(ws.View.CFG_CP);
    EXPECT_EQ(ws.View.CFG_OSC, "XT");
    EXPECT_EQ(ws.Rows, rows);
    EXPECT_TRUE(ws.Modified);
    EXPECT_EQ(ws.ErrorLog, "");
    EXPECT_EQ(ws.View.IDWords, before.IDWords);
    EXPECT_EQ(ws.View.LastProgLoc, before.LastProgLoc);
    EXPECT_EQ(ws.View.FormatChangeEnabled, before.FormatChangeEnabled);

    // Back again: the ticks of the other chip do not linger.
    ChooseChip(ws, Chip::Pic16C84);
    EXPECT_FALSE(ws.View.CFG_PWRT);
    EXPECT_EQ(ws.Rows, rows);

    ws.Modified = false;
    ChooseChip(ws, Chip::Pic16F84);
    EXPECT_TRUE(ws.View.CFG_PWRT);
    EXPECT_FALSE(ws.Modified);
}

TEST(ChooseChip, ClearsWhatNoConfigurationRecordShows)
{
    Workspace ws = VerifiedWorkspace(ImageWithConfig(":012007000011C7"));
    ChooseChip(ws, Chip::Pic16F84A);
    EXPECT_TRUE(ws.View.CpMixed);
    ChooseChip(ws, Chip::Pic16C84);
    EXPECT_FALSE(ws.View.CpMixed);
    EXPECT_FALSE(ws.View.CFG_CP);

    // Without a file, or in a file without a configuration record, nothing is shown.
    Workspace empty = LoadedWorkspace({});
    ChooseChip(empty, Chip::Pic16F84A);
    EXPECT_EQ(empty.View.CFG_OSC, "");
    EXPECT_FALSE(empty.View.CFG_CP);
    Workspace bare = VerifiedWorkspace({":00000001FF"});
    ChooseChip(bare, Chip::Pic16F84A);
    EXPECT_EQ(bare.View.CFG_OSC, "");
    EXPECT_FALSE(bare.View.CFG_PWRT);
    EXPECT_FALSE(bare.View.CFG_CP);
}

TEST(ChooseChip, SurvivesOpeningAnotherFile)
{
    Workspace ws = VerifiedWorkspace({":00000001FF"});
    ChooseChip(ws, Chip::Pic16F84A);
    Clear_Disable(ws);
    EXPECT_EQ(ws.Chip, Chip::Pic16F84A);
}

TEST(ConfigEditor, OkWritesTheChipsWordAndVerificationReadsItBack)
{
    struct Case
    {
        std::string before;
        bool cp, pwrt;
        std::string after;
    };
    // XT with the watchdog off throughout.
    const Case cases[] = {
        {":012007003FF1A8", false, true, ":012007003FF1A8"}, // unchanged settings keep the word
        {":012007003FF1A8", true, true, ":012007000001D7"},
        {":012007003FF1A8", false, false, ":012007003FF9A0"},
        {":012007000011C7", false, true, ":012007003FF1A8"}, // a mixed word made whole
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before + " -> " + c.after);
        Workspace ws = VerifiedWorkspace(ImageWithConfig(c.before));
        ChooseChip(ws, Chip::Pic16F84A);
        ScriptedPrompter frontEnd;
        const ConfigEdit edit = LoadConfigEditor(ws, frontEnd, 2);
        ConfigSettings settings = edit.settings;
        settings.CFG_CP = c.cp;
        settings.CFG_PWRT = c.pwrt;
        ConfirmConfigEdit(ws, frontEnd, edit, settings);
        AfterEditorClosed(ws, Editor::Config);
        EXPECT_EQ(ws.Rows[2], "0003  " + c.after);
        EXPECT_EQ(ws.ErrorLog, "");
        EXPECT_EQ(ws.View.CFG_CP, c.cp);
        EXPECT_EQ(ws.View.CFG_PWRT, c.pwrt);
        EXPECT_FALSE(ws.View.CpMixed);
    }
}
