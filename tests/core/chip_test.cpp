// The chip setting: each chip's configuration word read and written, and a change of chip.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "core/editing/config_word.h"
#include "core/editing/editors.h"
#include "core/records/chip.h"
#include "scripted_prompter.h"
#include "workspace_fixture.h"

using tarnwick::records::Chip;
using tarnwick::records::CodeProtection;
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

// What one configuration word (four hex digits, high byte first) reads as on a chip.
ConfigFacts Read(const std::string &word, Chip chip)
{
    return ReadConfigWord(static_cast<std::uint16_t>(std::stoul(word, nullptr, 16)), chip);
}

// What the configuration controls show for an image whose one configuration record holds it.
ConfigSettings Shown(const ConfigFacts &config)
{
    ImageFacts facts;
    facts.configs.push_back(config);
    return ShownSettings(facts);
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
        // The PIC16F83 takes the PIC16F84's word: gpasm 1.4.0 writes the same word from
        // p16f83.inc as from p16f84.inc for every combination.
        for (const auto &[chip, word] :
            {std::pair{Chip::Pic16C84, entry.pic16c84}, {Chip::Pic16F83, entry.pic16f84},
                {Chip::Pic16F84, entry.pic16f84}, {Chip::Pic16F84A, entry.pic16f84a}}) {
            SCOPED_TRACE(Describe(entry) + " " + word);
            const ConfigFacts config = Read(word, chip);
            EXPECT_EQ(config.word, std::stoul(word, nullptr, 16));
            EXPECT_EQ(OscillatorName(config.oscillator), entry.osc);
            EXPECT_EQ(config.watchdog, entry.wdt);
            EXPECT_EQ(config.powerUpTimer, entry.pwrt);
            EXPECT_EQ(config.protection, entry.cp ? CodeProtection::On : CodeProtection::Off);
            const ConfigSettings shown = Shown(config);
            EXPECT_EQ(shown.CFG_OSC, entry.osc);
            EXPECT_EQ(shown.CFG_WDT, entry.wdt);
            EXPECT_EQ(shown.CFG_PWRT, entry.pwrt);
            EXPECT_EQ(shown.CFG_CP, entry.cp);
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
        EXPECT_EQ(ConfigWord(settings, Chip::Pic16F83), entry.pic16f84);
        EXPECT_EQ(ConfigWord(settings, Chip::Pic16C84), entry.pic16c84Editor);
    }
}

TEST(ChipConfigWord, TheSameWordReadsDifferentlyOnTheTwoKinds)
{
    // The word a PIC16F84A source writes for "XT, power-up timer on, nothing protected".
    const ConfigFacts c84 = Read("3FF1", Chip::Pic16C84);
    const ConfigFacts f84a = Read("3FF1", Chip::Pic16F84A);
    EXPECT_FALSE(c84.powerUpTimer);
    EXPECT_TRUE(f84a.powerUpTimer);
    EXPECT_EQ(c84.protection, CodeProtection::Off);
    EXPECT_EQ(f84a.protection, CodeProtection::Off);
}

TEST(ChipConfigWord, ProtectionBitsThatDisagreeReadAsMixed)
{
    struct Case
    {
        std::string word;
        Chip chip;
        CodeProtection protection;
    };
    const CodeProtection off = CodeProtection::Off, on = CodeProtection::On,
                         mixed = CodeProtection::Mixed;
    const Case cases[] = {
        {"3FF1", Chip::Pic16F84A, off},
        {"000F", Chip::Pic16F84A, on},
        {"3FE1", Chip::Pic16F84A, mixed}, // the PIC16C84's "protected" word
        {"0011", Chip::Pic16F84A, mixed}, // the PIC16C84 editor's "open" word
        {"1FF1", Chip::Pic16F84, mixed},  // bit 13 alone
        {"3FE1", Chip::Pic16F84, mixed},  // bit 4 alone
        {"FFF1", Chip::Pic16F84A, off},   // bits 15-14 lie outside the word
        {"C00F", Chip::Pic16F84A, on},
        {"0011", Chip::Pic16C84, off}, // bit 4 decides alone
        {"3FE1", Chip::Pic16C84, on},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word + " " + std::string(tarnwick::records::RulesOf(c.chip).name));
        const ConfigFacts config = Read(c.word, c.chip);
        EXPECT_EQ(config.protection, c.protection);
        // A half-protected chip is shown protected, so nobody takes it for an open one.
        EXPECT_EQ(Shown(config).CFG_CP, c.protection != off);
    }
}

TEST(ChipConfigWord, AnInhx8mImageIsReadAndWrittenLowByteFirst)
{
    Workspace ws = VerifiedWorkspace({":04000000831603134D", ":084000000100020003000400AE",
        ":02400E00F13F80", ":044200001200340074", ":00000001FF"});
    ASSERT_TRUE(ws.Clean());
    ChooseChip(ws, Chip::Pic16F84A);
    ASSERT_TRUE(ws.Facts.config());
    EXPECT_EQ(ws.Facts.config()->word, 0x3FF1);
    EXPECT_TRUE(ws.Facts.config()->powerUpTimer);
    EXPECT_EQ(ws.Facts.config()->protection, CodeProtection::Off);

    ConfigSettings settings = ShownSettings(ws.Facts);
    settings.CFG_CP = true; // XT, power-up timer on, protected: 0001
    EXPECT_EQ(
        BuildConfigRow(ws.Rows[2], settings, ws.FileFormat, ws.Chip), "0003  :02400E000100AF");
}

TEST(ChooseChip, ReadsTheConfigurationAgainAndChangesNothingElse)
{
    // XT, power-up timer on for a PIC16F84A; for the PIC16C84 it has the timer off.
    Workspace ws = VerifiedWorkspace(ImageWithConfig(":012007003FF1A8"));
    ws.Modified = true;
    ASSERT_TRUE(ws.Facts.config());
    ASSERT_FALSE(ws.Facts.config()->powerUpTimer);
    const tarnwick::records::RowList rows = ws.Rows;
    const ImageFacts before = ws.Facts;
    const Offered offeredBefore = ws.Commands;

    ChooseChip(ws, Chip::Pic16F84A);
    EXPECT_EQ(ws.Chip, Chip::Pic16F84A);
    ASSERT_TRUE(ws.Facts.config());
    EXPECT_TRUE(ws.Facts.config()->powerUpTimer);
    EXPECT_EQ(ws.Facts.config()->protection, CodeProtection::Off);
    EXPECT_EQ(ws.Facts.config()->oscillator, Oscillator::XT);
    EXPECT_EQ(ws.Rows, rows);
    EXPECT_TRUE(ws.Modified);
    EXPECT_TRUE(ws.Clean());
    EXPECT_EQ(ws.Facts.idWords, before.idWords);
    EXPECT_EQ(ws.Facts.lastProgramWord, before.lastProgramWord);
    EXPECT_EQ(ws.Facts.lastEepromAddress, before.lastEepromAddress);
    EXPECT_EQ(ws.Facts.layout, before.layout);
    EXPECT_EQ(ws.Commands, offeredBefore);

    // Back again: the ticks of the other chip do not linger.
    ChooseChip(ws, Chip::Pic16C84);
    EXPECT_FALSE(ws.Facts.config()->powerUpTimer);
    EXPECT_FALSE(ShownSettings(ws.Facts).CFG_PWRT);
    EXPECT_EQ(ws.Facts, before);
    EXPECT_EQ(ws.Rows, rows);

    ws.Modified = false;
    ChooseChip(ws, Chip::Pic16F84);
    EXPECT_TRUE(ws.Facts.config()->powerUpTimer);
    EXPECT_FALSE(ws.Modified);
}

TEST(ChooseChip, ClearsWhatNoConfigurationRecordShows)
{
    Workspace ws = VerifiedWorkspace(ImageWithConfig(":012007000011C7"));
    ChooseChip(ws, Chip::Pic16F84A);
    EXPECT_EQ(ws.Facts.config()->protection, CodeProtection::Mixed);
    EXPECT_TRUE(ShownSettings(ws.Facts).CFG_CP);
    ChooseChip(ws, Chip::Pic16C84);
    EXPECT_EQ(ws.Facts.config()->protection, CodeProtection::Off);
    EXPECT_FALSE(ShownSettings(ws.Facts).CFG_CP);

    // Without a file, or in a file without a configuration record, nothing is shown.
    Workspace empty = LoadedWorkspace({});
    ChooseChip(empty, Chip::Pic16F84A);
    EXPECT_TRUE(empty.Facts.configs.empty());
    EXPECT_EQ(ShownSettings(empty.Facts).CFG_OSC, "");
    EXPECT_FALSE(ShownSettings(empty.Facts).CFG_CP);
    Workspace bare = VerifiedWorkspace({":00000001FF"});
    ChooseChip(bare, Chip::Pic16F84A);
    EXPECT_TRUE(bare.Facts.configs.empty());
    const ConfigSettings shown = ShownSettings(bare.Facts);
    EXPECT_EQ(shown.CFG_OSC, "");
    EXPECT_FALSE(shown.CFG_PWRT);
    EXPECT_FALSE(shown.CFG_CP);
}

TEST(ChooseChip, SurvivesOpeningAnotherFile)
{
    Workspace ws = VerifiedWorkspace({":00000001FF"});
    ChooseChip(ws, Chip::Pic16F84A);
    Reset(ws);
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
        settings.CpKeptFrom.reset(); // the protection set as the case says, mixed or not
        settings.CFG_PWRT = c.pwrt;
        ConfirmConfigEdit(ws, frontEnd, edit, settings);
        AfterEditorClosed(ws, Editor::Config);
        EXPECT_EQ(ws.Rows[2], "0003  " + c.after);
        EXPECT_TRUE(ws.Clean());
        ASSERT_TRUE(ws.Facts.config());
        EXPECT_EQ(ws.Facts.config()->protection, c.cp ? CodeProtection::On : CodeProtection::Off);
        EXPECT_EQ(ws.Facts.config()->powerUpTimer, c.pwrt);
        EXPECT_EQ(ShownSettings(ws.Facts).CFG_CP, c.cp);
    }
}

TEST(ConfigEditor, AMixedProtectionFieldIsWrittenBackBitForBit)
{
    // A PicBasic Pro image's word 3F75 (XT, watchdog on, power-up timer on, bits
    // 13-4 disagreeing) read with the PIC16F84A rules.
    Workspace ws = VerifiedWorkspace(ImageWithConfig(":012007003F7524"));
    ChooseChip(ws, Chip::Pic16F84A);
    ASSERT_TRUE(ws.Clean());
    ASSERT_EQ(ws.Facts.config()->protection, CodeProtection::Mixed);
    const ConfigSettings shown = ShownSettings(ws.Facts);
    EXPECT_TRUE(shown.CFG_CP);
    EXPECT_EQ(shown.CpKeptFrom, std::optional<std::uint16_t>(0x3F75));
    EXPECT_EQ(ConfigWord(shown, Chip::Pic16F84A), "3F75"); // unchanged settings keep the word

    ConfigSettings watchdogOff = shown;
    watchdogOff.CFG_WDT = false;
    EXPECT_EQ(ConfigWord(watchdogOff, Chip::Pic16F84A), "3F71"); // only bit 2 differs

    ConfigSettings on = shown, off = shown;
    on.CpKeptFrom.reset();
    off.CpKeptFrom.reset();
    off.CFG_CP = false;
    EXPECT_EQ(ConfigWord(on, Chip::Pic16F84A), "0005");
    EXPECT_EQ(ConfigWord(off, Chip::Pic16F84A), "3FF5");

    // The PIC16C84 protects with bit 4 alone: never mixed, and its editor clears bits 13-5.
    ChooseChip(ws, Chip::Pic16C84);
    const ConfigSettings c84 = ShownSettings(ws.Facts);
    EXPECT_FALSE(c84.CpKeptFrom);
    EXPECT_EQ(ConfigWord(c84, Chip::Pic16C84), "0015");
}
