// Verification: error log, layout, facts, pin search and the offered commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "core/editing/config_word.h"
#include "workspace_fixture.h"

using tarnwick::records::CodeProtection;
using tarnwick::records::Layout;
using tarnwick::records::LayoutName;
using tarnwick::records::RowLabel;
using namespace tarnwick::workspace;
using tarnwick::testing::LoadedWorkspace;
using tarnwick::testing::LogLine;
using tarnwick::testing::ScriptedPrompter;
using tarnwick::testing::VerifiedWorkspace;

namespace {

using IdWords = std::array<std::uint16_t, 4>;

const std::vector<std::string> kCleanInhx8m = {":04000000831603134D", ":084000000100020003000400AE",
    ":02400E00F13F80", ":044200001200340074", ":00000001FF"};
const std::vector<std::string> kCleanInhx16 = {":02000000168313034F", ":042000000001000200030004D2",
    ":012007003FF1A8", ":022100000012003497", ":00000001FF"};

} // namespace

TEST(Verify, WorkedExampleGivesFiveLogLines)
{
    const Workspace ws = VerifiedWorkspace({":040000008316031300", ":084000000100020003000400AE",
        "02400E00F13F80", ":044200001200340074"});
    EXPECT_EQ(LayoutName(ws.FileFormat), "INHX8M");
    EXPECT_EQ(ErrorLogText(ws.Facts.faults),
        LogLine(1, "Crc must be 4D") + LogLine(3, ": expected") + LogLine(3, "Wrong line lenght")
            + LogLine(3, "Crc must be CB") + LogLine(5, "EOF expected"));
    ASSERT_TRUE(ws.Facts.idWords);
    EXPECT_EQ(ws.Facts.idWords->words, IdWords({1, 2, 3, 4})); // stored low byte first
    EXPECT_EQ(ws.Facts.idWords->stored, "0100020003000400");
    EXPECT_EQ(ws.Facts.lastEepromAddress, 0x2101);
    EXPECT_EQ(LogLine(3, "Wrong line lenght"), "Row 0003  Wrong line lenght            \r\n");
    // The same faults as data, unpadded, for a front end that lists them apart; the rows were
    // not read from a file, so no line is known.
    EXPECT_EQ(ws.Facts.faults,
        std::vector<Fault>({{1, FaultKind::WrongChecksum, "Crc must be 4D", std::nullopt},
            {3, FaultKind::NoStartCode, ": expected", std::nullopt},
            {3, FaultKind::WrongLength, "Wrong line lenght", std::nullopt},
            {3, FaultKind::WrongChecksum, "Crc must be CB", std::nullopt},
            {5, FaultKind::NoEndRecord, "EOF expected", std::nullopt}}));
}

// Verify can run again on the same workspace, and it replaces the earlier faults rather than
// adding to them. The single record starts with two faults and is clean once row 0 holds an end
// record.
TEST(Verify, VerifyingAgainRebuildsTheFaults)
{
    Workspace ws = VerifiedWorkspace({":0200000000000F"});
    ASSERT_EQ(ws.Facts.faults.size(), 2u);
    // Row text is the four-digit row label, two blanks, then the record. This is the shape that
    // RowLabel plus the record builds in the later tests.
    ws.Rows.replace(0, "0001  :00000001FF"); // mended, as the row editor would
    // VerifiedWorkspace returns a workspace that has already been verified. Here Verify is called
    // directly because the rows were changed after that first pass.
    tarnwick::workspace::Verify(ws);
    EXPECT_TRUE(ws.Clean());
    EXPECT_EQ(ws.Facts.faults, std::vector<Fault>());
}

// The same image in both layouts must give identical facts. Only the layout name and the stored
// ID-word text may differ, because each layout keeps the bytes of a word in its own order.
TEST(Verify, CleanImagesInBothLayoutsShowTheSameSettings)
{
    struct Case
    {
        std::vector<std::string> records;
        std::string format;
        std::string storedIdWords;
    };
    // Each case pairs an image with the layout it should be detected as and the raw ID-word text
    // it stores. The first case stores low byte first and the second stores high byte first.
    const Case cases[] = {
        {kCleanInhx8m, "INHX8M", "0100020003000400"}, {kCleanInhx16, "INHX16", "0001000200030004"}};
    for (const auto &c : cases) {
        // SCOPED_TRACE tags any failure with the layout under test, since both cases run the same
        // expectations.
        SCOPED_TRACE(c.format);
        const Workspace ws = VerifiedWorkspace(c.records);
        EXPECT_TRUE(ws.Clean());
        EXPECT_TRUE(ws.Facts.verified);
        EXPECT_EQ(LayoutName(ws.FileFormat), c.format);
        // The layout is checked twice, in the workspace's own field and in Facts. The workspace
        // copies several facts into its own fields, and each copy must agree with its source.
        EXPECT_EQ(LayoutName(ws.Facts.layout), c.format);
        EXPECT_EQ(ws.Facts.lastProgramWord, 1);
        EXPECT_EQ(ws.Facts.lastEepromAddress, 0x2101);
        ASSERT_TRUE(ws.Facts.idWords);
        EXPECT_EQ(ws.Facts.idWords->words, IdWords({1, 2, 3, 4}));
        EXPECT_EQ(ws.Facts.idWords->stored, c.storedIdWords);
        // Row numbers count from 1. The configuration record is the third entry, so both copies of
        // the configuration row must read 3.
        EXPECT_EQ(ws.ConfigRow, 3);
        EXPECT_EQ(ws.Facts.configRow, 3);
        EXPECT_EQ(ws.LastProgramRow, 1);
        EXPECT_EQ(ws.Facts.lastProgramRow, 1);
        ASSERT_EQ(ws.Facts.configs.size(), 1u);
        // config() gives a pointer to the one configuration entry. The size is asserted just
        // before, so the dereference cannot meet a null pointer.
        const ConfigFacts &config = *ws.Facts.config();
        EXPECT_EQ(config.word, 0x3FF1);
        EXPECT_EQ(config.rowNumber, 3);
        EXPECT_EQ(config.oscillator, Oscillator::XT);
        EXPECT_FALSE(config.watchdog);
        EXPECT_FALSE(config.powerUpTimer);
        EXPECT_EQ(config.protection, CodeProtection::Off);
        // An IoPin of 8 means no pin was found. Facts.pin then stays empty and PinShown stays 0,
        // the same rule the pin search test checks for each of its cases.
        EXPECT_EQ(ws.IoPin, 8); // BSF 3,5 and BCF 3,5 are on STATUS, not port B
        EXPECT_FALSE(ws.Facts.pin);
        // A clean image offers the format change but not the error viewer. The pin selector stays
        // off here only because no instruction drives port B.
        EXPECT_EQ(ws.Commands,
            (Offered{.viewErrors = false, .changeFormat = true, .pinSelector = false}));
    }
}

// An image holding only an end record is clean and is detected as INHX16. Every optional fact is
// empty, and the row fields are 0 where no such row exists.
TEST(Verify, EndOfFileRecordAloneIsInhx16WithNothingToShow)
{
    const Workspace ws = VerifiedWorkspace({":00000001FF"});
    EXPECT_EQ(LayoutName(ws.FileFormat), "INHX16");
    EXPECT_TRUE(ws.Clean());
    EXPECT_FALSE(ws.Facts.lastProgramWord);
    EXPECT_FALSE(ws.Facts.lastEepromAddress);
    EXPECT_FALSE(ws.Facts.idWords);
    EXPECT_FALSE(ws.Facts.config());
    EXPECT_EQ(ws.Facts.configRow, 0);
    EXPECT_EQ(ws.Facts.lastProgramRow, 0);
}

// A record at address 0 still counts as a program row. The last program word is then 0 rather than
// empty, so the optional tells "word 0" apart from "no program".
TEST(Verify, SingleWordAtAddressZeroIsAProgramRowWithoutLocation)
{
    const Workspace ws = VerifiedWorkspace({":020000000000FE", ":00000001FF"});
    EXPECT_EQ(ws.LastProgramRow, 1);
    // Present, and 0: the window words it as it words no program record at all.
    EXPECT_EQ(ws.Facts.lastProgramWord, std::optional<std::int64_t>(0));
}

// Each case compares the whole error log, so both the order and the completeness of the faults
// count. An empty expected string means the image must verify with no faults.
TEST(Verify, ReportsRowFaults)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> records;
        std::string log;
    };
    // These cases establish several rules. Only the final row can satisfy the end-record check. An
    // empty row, or one with a leading blank, gets the start-code and length faults but no
    // checksum fault. Lower-case hex is accepted in data and checksum alike. An empty image
    // reports only the missing end record, on row 1 (count 0 + 1).
    const Case cases[] = {
        {"missing end of file on row count + 1",
            {":00000001FF", ":00000001FF", ":00000001FF", ":0000000000"},
            LogLine(5, "EOF expected")},
        {"all three faults of one row in order", {"X0200000000AA", ":00000001FF"},
            LogLine(1, ": expected") + LogLine(1, "Wrong line lenght")
                + LogLine(1, "Crc must be FE")},
        {"lower-case checksum equal in value", {":02000000000aF4", ":00000001ff"}, ""},
        {"row edited to nothing, last", {":00000001FF", ""},
            LogLine(2, ": expected") + LogLine(2, "Wrong line lenght")
                + LogLine(3, "EOF expected")},
        {"empty image", {}, LogLine(1, "EOF expected")},
        {"leading blank", {" :00000001FF"},
            LogLine(1, ": expected") + LogLine(1, "Wrong line lenght")
                + LogLine(2, "EOF expected")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the faults are compared here. The other facts of these damaged images are left to
        // the tests that build them on purpose.
        EXPECT_EQ(ErrorLogText(VerifiedWorkspace(c.records).Facts.faults), c.log);
    }
}

// A malformed first row makes the layout UNKNOWN. Length is then measured differently, so row 2
// gets a length fault even though it is otherwise well formed. Faults turn on the error viewer and
// turn off the format change.
TEST(Verify, UnknownLayoutMeasuresFourCharactersPerCount)
{
    const Workspace ws = VerifiedWorkspace({":0X", ":02000000000AF4", ":00000001FF"});
    EXPECT_EQ(LayoutName(ws.FileFormat), "UNKNOWN");
    // std::find relies on Fault equality covering all four fields, including the empty line number
    // of rows not read from a file.
    EXPECT_NE(std::find(ws.Facts.faults.begin(), ws.Facts.faults.end(),
                  Fault{2, FaultKind::WrongLength, "Wrong line lenght", std::nullopt}),
        ws.Facts.faults.end());
    EXPECT_EQ(
        ws.Commands, (Offered{.viewErrors = true, .changeFormat = false, .pinSelector = false}));
}

// The cases set the pin rules. Only bit-set and bit-clear instructions on port B count, and the
// first such record decides the pin. Moves to or clears of the port do not count. The port reached
// through bank 1 still counts. In INHX8M each word is read low byte first.
TEST(Verify, PinSearchTakesTheFirstRecordThatDrivesPortB)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> records;
        int pin;
    };
    const Case cases[] = {
        {"BSF 6,1 then BCF 6,4 in one record", {":02000000148612065E", ":00000001FF"}, 4},
        {"two records, first one wins", {":010000001486650", ":010001001606E8", ":00000001FF"}, 1},
        {"MOVWF 6 and CLRF 6 do not count", {":02000000008601866F", ":00000001FF"}, 8},
        {"BSF through bank 1", {":010000001506E4", ":00000001FF"}, 2},
        {"INHX8M word stored low byte first", {":02000000861563", ":00000001FF"}, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Workspace ws = VerifiedWorkspace(c.records);
        EXPECT_EQ(ws.IoPin, c.pin);
        // Facts.pin is empty exactly when IoPin is 8, and PinShown turns that same case into 0.
        EXPECT_EQ(ws.Facts.pin, c.pin == 8 ? std::nullopt : std::optional<int>(c.pin));
        EXPECT_EQ(ws.PinShown, c.pin == 8 ? 0 : c.pin);
    }
}

// Before any image is loaded, StartUp leaves the workspace idle and unverified with all three
// commands off. After that, the offered commands follow the verification result.
TEST(Verify, EnablingFollowsTheResult)
{
    Workspace ws;
    // The prompter has no scripted answers, so starting up is expected to need no questions
    // answered.
    ScriptedPrompter nobody;
    StartUp(ws, nobody);
    EXPECT_EQ(ws.Status, Activity::Idle);
    EXPECT_FALSE(ws.Facts.verified);
    EXPECT_FALSE(ws.Commands.viewErrors || ws.Commands.changeFormat || ws.Commands.pinSelector);

    const Workspace clean = VerifiedWorkspace({":010000001506E4", ":00000001FF"});
    EXPECT_TRUE(clean.Commands.changeFormat);
    EXPECT_TRUE(clean.Commands.pinSelector);
    EXPECT_FALSE(clean.Commands.viewErrors);

    // This is the same program record without an end record. That one missing record is enough to
    // swap the offered commands: the error viewer turns on while format change and pin selection
    // turn off.
    const Workspace faulty = VerifiedWorkspace({":010000001506E4"});
    EXPECT_FALSE(faulty.Commands.changeFormat);
    EXPECT_FALSE(faulty.Commands.pinSelector);
    EXPECT_TRUE(faulty.Commands.viewErrors);
}

// Across these cases, the two low bits pick the oscillator (0 LP, 1 XT, 2 HS, 3 RC). Bit 2 set
// means watchdog on, bit 3 set means power-up timer on, and bit 4 clear means code protection on.
TEST(Verify, ConfigurationWordShowsItsBits)
{
    struct Case
    {
        std::string record;
        std::uint16_t word;
        Oscillator osc;
        bool wdt, pwrt;
        CodeProtection cp;
    };
    const Case cases[] = {
        {":012007000000D8", 0x0000, Oscillator::LP, false, false, CodeProtection::On},
        {":012007003FFF9A", 0x3FFF, Oscillator::RC, true, true, CodeProtection::Off},
        {":012007000016C2", 0x0016, Oscillator::HS, true, false, CodeProtection::Off},
        // 8000 and above: bits 1-0 as usual
        {":01200700800A4E", 0x800A, Oscillator::HS, false, true, CodeProtection::On}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.record);
        // The appended end record keeps each image clean, so only the decoding of the single
        // configuration word is under test.
        const Workspace ws = VerifiedWorkspace({c.record, ":00000001FF"});
        EXPECT_TRUE(ws.Clean());
        ASSERT_TRUE(ws.Facts.config());
        const ConfigFacts &config = *ws.Facts.config();
        EXPECT_EQ(config.word, c.word);
        EXPECT_EQ(config.rowNumber, 1);
        EXPECT_EQ(config.oscillator, c.osc);
        EXPECT_EQ(config.watchdog, c.wdt);
        EXPECT_EQ(config.powerUpTimer, c.pwrt);
        EXPECT_EQ(config.protection, c.cp);
    }
}

// None of these records yields a location or a configuration entry. The direct Classify calls show
// the limit at 0x8000, and show that the second and third arguments change the outcome: 2046 is
// program with 1 and 2, but 2047 is not.
TEST(Verify, AddressesFromEightThousandAreClassifiedNone)
{
    // Count FF at address FFFF: wide arithmetic, no location, no crash.
    const Workspace ws = VerifiedWorkspace({":01FFFF000000", ":012007FF00", ":00000001FF"});
    EXPECT_FALSE(ws.Facts.lastProgramWord);
    EXPECT_FALSE(ws.Facts.lastEepromAddress);
    EXPECT_FALSE(ws.Facts.config());
    EXPECT_EQ(ws.LastProgramRow, 0);
    EXPECT_EQ(Classify(0x8000, 1, 1), AddressClass::None);
    EXPECT_EQ(Classify(0x7FFF, 1, 1), AddressClass::EepromData);
    EXPECT_EQ(Classify(2046, 1, 2), AddressClass::Program);
    EXPECT_EQ(Classify(2047, 1, 2), AddressClass::None);
    EXPECT_EQ(Classify(0, 0, 1), AddressClass::None);
}

TEST(Verify, LastLocationsRoundHalvesToEven)
{
    // INHX8M: (a + b) / 2 - 1 with a + b odd.
    const std::pair<std::string, std::int64_t> cases[] = {
        {":03000100000000FC", 1}, // (1 + 3) / 2 - 1 = 1
        {":03000200000000FB", 2}, // (2 + 3) / 2 - 1 = 1.5 -> 2
        {":03000000000000FD", 0}, // 0.5 -> 0
    };
    for (const auto &[record, location] : cases) {
        SCOPED_TRACE(record);
        const Workspace ws = VerifiedWorkspace({record, ":00000001FF"});
        // The layout is asserted first because the halving formula in the comment above is stated
        // for INHX8M.
        ASSERT_EQ(ws.FileFormat, Layout::Inhx8m);
        EXPECT_EQ(ws.Facts.lastProgramWord, std::optional<std::int64_t>(location));
    }
}

// Each case changes one row of a clean image and verifies again. Every fact, the shown settings
// and the pin must come from the rows as they now stand, not from the first pass.
TEST(Verify, EveryVerificationShowsTheRowsAsTheyAreNow)
{
    // Program, ID words, configuration 3FF5 (XT, watchdog on), data, BSF 6,1 at 0002, end.
    const std::vector<std::string> image = {":02000000168313034F", ":042000000001000200030004D2",
        ":012007003FF5A4", ":022100000012003497", ":01000200148663", ":00000001FF"};
    struct Case
    {
        const char *what;
        int rowIndex;
        std::string record;
        std::string format;
        std::optional<IdWords> idWords;
        std::optional<Oscillator> osc; // none: no configuration record
        bool wdt;
        int configRow, lastProgramRow;
        std::int64_t lastProgramWord;
        int ioPin;
    };
    const Case cases[] = {
        {"nothing changed", 0, ":02000000168313034F", "INHX16", IdWords{1, 2, 3, 4}, Oscillator::XT,
            true, 3, 5, 2, 1},
        {"ID record gone", 1, ":00000001FF", "INHX16", std::nullopt, Oscillator::XT, true, 3, 5, 2,
            1},
        {"ID words changed", 1, ":042000000005000600070008C2", "INHX16", IdWords{5, 6, 7, 8},
            Oscillator::XT, true, 3, 5, 2, 1},
        {"watchdog switched off", 2, ":012007003FF1A8", "INHX16", IdWords{1, 2, 3, 4},
            Oscillator::XT, false, 3, 5, 2, 1},
        {"configuration record made a data record", 2, ":02000400168313034B", "INHX16",
            IdWords{1, 2, 3, 4}, std::nullopt, false, 0, 5, 2, 1},
        {"last program record made a data record", 4, ":022100000012003497", "INHX16",
            IdWords{1, 2, 3, 4}, Oscillator::XT, true, 3, 1, 1, 8},
        // An unknown layout reads the ID words low byte first.
        {"first row emptied", 0, "", "UNKNOWN", IdWords{0x0100, 0x0200, 0x0300, 0x0400},
            Oscillator::XT, true, 3, 5, 2, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Workspace ws = VerifiedWorkspace(image);
        // The case index counts from 0, while RowLabel takes the 1-based row number shown at the
        // start of each row.
        ws.Rows.replace(static_cast<std::size_t>(c.rowIndex), RowLabel(c.rowIndex + 1) + c.record);
        Verify(ws);
        EXPECT_EQ(LayoutName(ws.FileFormat), c.format);
        EXPECT_EQ(LayoutName(ws.Facts.layout), c.format);
        ASSERT_EQ(ws.Facts.idWords.has_value(), c.idWords.has_value());
        if (c.idWords) {
            EXPECT_EQ(ws.Facts.idWords->words, *c.idWords);
        }
        // Turning the configuration record into a data record removes the entry entirely. The
        // configuration row then becomes 0 and the shown oscillator text becomes empty.
        ASSERT_EQ(ws.Facts.configs.size(), c.osc ? 1u : 0u);
        if (c.osc) {
            EXPECT_EQ(ws.Facts.config()->oscillator, *c.osc);
            EXPECT_EQ(ws.Facts.config()->watchdog, c.wdt);
            EXPECT_FALSE(ws.Facts.config()->powerUpTimer);
            EXPECT_EQ(ws.Facts.config()->protection, CodeProtection::Off);
        }
        // ShownSettings derives what a settings view would display from the facts alone. With no
        // configuration entry it shows an empty oscillator and every switch off.
        const tarnwick::editing::ConfigSettings shown = tarnwick::editing::ShownSettings(ws.Facts);
        EXPECT_EQ(shown.CFG_OSC, c.osc ? "XT" : "");
        EXPECT_EQ(shown.CFG_WDT, c.wdt);
        EXPECT_FALSE(shown.CFG_PWRT);
        EXPECT_FALSE(shown.CFG_CP);
        EXPECT_EQ(ws.ConfigRow, c.configRow);
        EXPECT_EQ(ws.LastProgramRow, c.lastProgramRow);
        // If the row with the port B instruction stops being a program record, the last program
        // row falls back to 1 and the pin search finds nothing (8).
        EXPECT_EQ(ws.Facts.lastProgramWord, std::optional<std::int64_t>(c.lastProgramWord));
        EXPECT_EQ(ws.IoPin, c.ioPin);
        EXPECT_EQ(ws.PinShown, c.ioPin == 8 ? 0 : c.ioPin);
    }
}

TEST(Verify, FaultsNameTheFileLineOfTheirRow)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> records;
        std::vector<std::int64_t> lineNumbers; // blank lines in the file make gaps
        std::vector<Fault> faults;
    };
    const Case cases[] = {
        {"checksum fault on the first row", {":020000000000FF", ":00000001FF"}, {3, 7},
            {{1, FaultKind::WrongChecksum, "Crc must be FE", 3}}},
        {"end record missing: the line after the last", {":00000001FF", ":0000000000"}, {1, 4},
            {{3, FaultKind::NoEndRecord, "EOF expected", 5}}},
        {"rows from elsewhere", {":020000000000FF", ":00000001FF"}, {},
            {{1, FaultKind::WrongChecksum, "Crc must be FE", std::nullopt}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Workspace ws = LoadedWorkspace(c.records);
        // ReadFacts is called directly on a loaded, unverified workspace, so the line numbers can
        // be supplied the way reading a file would give them.
        const ImageFacts facts = ReadFacts(ws.Rows, std::nullopt, ws.Chip, c.lineNumbers);
        EXPECT_EQ(facts.faults, c.faults);
    }
}

// Record types follow Intel HEX: 0x00 is data, 0x01 is the end record and 0x04 sets the extended
// address. Only type 0x00 at a program address classifies as Program, so the repeated address
// record leaves the last program word and row unchanged.
TEST(Verify, AddressRecordsAreNoProgramRecords)
{
    // gpasm's INHX32 output with a second address record before its configuration
    // record, as joining two outputs gives, reads the same last program location and row.
    const std::vector<std::string> image = {":020000040000FA", ":020000000728CF",
        ":080008000B118C0A090083169C", ":10001000073081008312A0308B000C0800210D28CE",
        ":0C0200000339820701340234043408344E", ":084000000100020003000400AE", ":02400E00F93F78",
        ":044200005500AA00BB", ":00000001FF"};
    std::vector<std::string> joined = image;
    // The extra address record goes in just before the configuration record, pushing it from row 7
    // to row 8 while every earlier row stays in place.
    joined.insert(joined.begin() + 6, ":020000040000FA");

    const Workspace plain = VerifiedWorkspace(image);
    const Workspace twice = VerifiedWorkspace(joined);
    ASSERT_TRUE(plain.Clean());
    ASSERT_TRUE(twice.Clean());
    // Both images must agree on the last program word and row, which shows that the inserted
    // address record is never taken for program.
    EXPECT_EQ(plain.Facts.lastProgramWord, std::optional<std::int64_t>(0x0105));
    EXPECT_EQ(plain.LastProgramRow, 5);
    EXPECT_EQ(twice.Facts.lastProgramWord, plain.Facts.lastProgramWord);
    EXPECT_EQ(twice.LastProgramRow, plain.LastProgramRow);
    EXPECT_EQ(twice.Facts.lastProgramRow, 5);
    // The configuration record is row 8 now, read as before.
    ASSERT_NE(twice.Facts.config(), nullptr);
    EXPECT_EQ(twice.Facts.config()->word, plain.Facts.config()->word);

    EXPECT_EQ(Classify(0, 2, 2, 0x04), AddressClass::None);
    EXPECT_EQ(Classify(0, 2, 2, 0x00), AddressClass::Program);
    EXPECT_EQ(Classify(0, 2, 2, 0x01), AddressClass::None);
}
