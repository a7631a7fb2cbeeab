// Verification: error log, layout, displays, pin search and the enabled commands.
#include <gtest/gtest.h>

#include "workspace_fixture.h"

using tarnwick::records::Layout;
using tarnwick::records::LayoutName;
using tarnwick::records::RowLabel;
using namespace tarnwick::workspace;
using tarnwick::testing::LoadedWorkspace;
using tarnwick::testing::LogLine;
using tarnwick::testing::ScriptedPrompter;
using tarnwick::testing::VerifiedWorkspace;

namespace {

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
    EXPECT_EQ(ws.ErrorLog,
        LogLine(1, "Crc must be 4D") + LogLine(3, ": expected") + LogLine(3, "Wrong line lenght")
            + LogLine(3, "Crc must be CB") + LogLine(5, "EOF expected"));
    EXPECT_EQ(ws.View.IDWords, "0001 0002 0003 0004 ");
    EXPECT_EQ(ws.View.LastDataLoc, "2101");
    EXPECT_EQ(LogLine(3, "Wrong line lenght"), "Row 0003  Wrong line lenght            \r\n");
    // The same faults as data, unpadded, for a front end that lists them apart.
    EXPECT_EQ(ws.Faults,
        std::vector<tarnwick::workspace::Fault>({{1, "Crc must be 4D"}, {3, ": expected"},
            {3, "Wrong line lenght"}, {3, "Crc must be CB"}, {5, "EOF expected"}}));
}

TEST(Verify, VerifyingAgainRebuildsTheFaults)
{
    Workspace ws = VerifiedWorkspace({":0200000000000F"});
    ASSERT_EQ(ws.Faults.size(), 2u);
    ws.Rows.replace(0, "0001  :00000001FF"); // mended, as the row editor would
    tarnwick::workspace::Verify(ws);
    EXPECT_EQ(ws.ErrorLog, "");
    EXPECT_EQ(ws.Faults, std::vector<tarnwick::workspace::Fault>());
}

TEST(Verify, CleanImagesInBothLayoutsShowTheSameSettings)
{
    struct Case
    {
        std::vector<std::string> records;
        std::string format, idWords;
    };
    const Case cases[] = {{kCleanInhx8m, "INHX8M", "0001 0002 0003 0004 "},
        {kCleanInhx16, "INHX16", "0001 0002 0003 0004"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        const Workspace ws = VerifiedWorkspace(c.records);
        EXPECT_EQ(ws.ErrorLog, "");
        EXPECT_EQ(LayoutName(ws.FileFormat), c.format);
        EXPECT_EQ(ws.View.Format, c.format);
        EXPECT_EQ(ws.View.LastProgLoc, "0001");
        EXPECT_EQ(ws.View.LastDataLoc, "2101");
        EXPECT_EQ(ws.View.IDWords, c.idWords);
        EXPECT_EQ(ws.ConfigRow, 3);
        EXPECT_EQ(ws.LastProgramRow, 1);
        EXPECT_EQ(ws.View.CFG_OSC, "XT");
        EXPECT_FALSE(ws.View.CFG_WDT);
        EXPECT_FALSE(ws.View.CFG_PWRT);
        EXPECT_FALSE(ws.View.CFG_CP);
        EXPECT_EQ(ws.IoPin, 8); // BSF 3,5 and BCF 3,5 are on STATUS, not port B
        EXPECT_TRUE(ws.View.FormatChangeEnabled);
        EXPECT_FALSE(ws.View.ViewerrorsEnabled);
        EXPECT_FALSE(ws.View.IO_PINEnabled);
    }
}

TEST(Verify, EndOfFileRecordAloneIsInhx16WithNothingToShow)
{
    const Workspace ws = VerifiedWorkspace({":00000001FF"});
    EXPECT_EQ(LayoutName(ws.FileFormat), "INHX16");
    EXPECT_EQ(ws.ErrorLog, "");
    EXPECT_EQ(ws.View.LastProgLoc, "No program words");
    EXPECT_EQ(ws.View.LastDataLoc, "No data words");
    EXPECT_EQ(ws.View.IDWords, "No ID words");
}

TEST(Verify, SingleWordAtAddressZeroIsAProgramRowWithoutLocation)
{
    const Workspace ws = VerifiedWorkspace({":020000000000FE", ":00000001FF"});
    EXPECT_EQ(ws.LastProgramRow, 1);
    EXPECT_EQ(ws.View.LastProgLoc, "No program words");
}

TEST(Verify, ReportsRowFaults)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> records;
        std::string log;
    };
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
        EXPECT_EQ(VerifiedWorkspace(c.records).ErrorLog, c.log);
    }
}

TEST(Verify, UnknownLayoutMeasuresFourCharactersPerCount)
{
    const Workspace ws = VerifiedWorkspace({":0X", ":02000000000AF4", ":00000001FF"});
    EXPECT_EQ(LayoutName(ws.FileFormat), "UNKNOWN");
    EXPECT_NE(ws.ErrorLog.find(LogLine(2, "Wrong line lenght")), std::string::npos);
    EXPECT_TRUE(ws.View.ViewerrorsEnabled);
    EXPECT_FALSE(ws.View.FormatChangeEnabled);
    EXPECT_FALSE(ws.View.IO_PINEnabled);
}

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
        EXPECT_EQ(ws.View.IO_PIN, c.pin == 8 ? 0 : c.pin);
    }
}

TEST(Verify, EnablingFollowsTheResult)
{
    Workspace ws;
    ScriptedPrompter nobody;
    StartUp(ws, nobody);
    EXPECT_EQ(ws.View.StatusText, " Status : Idle");
    EXPECT_FALSE(ws.View.ViewerrorsEnabled || ws.View.FormatChangeEnabled || ws.View.IO_PINEnabled);

    const Workspace clean = VerifiedWorkspace({":010000001506E4", ":00000001FF"});
    EXPECT_TRUE(clean.View.FormatChangeEnabled);
    EXPECT_TRUE(clean.View.IO_PINEnabled);
    EXPECT_FALSE(clean.View.ViewerrorsEnabled);

    const Workspace faulty = VerifiedWorkspace({":010000001506E4"});
    EXPECT_FALSE(faulty.View.FormatChangeEnabled);
    EXPECT_FALSE(faulty.View.IO_PINEnabled);
    EXPECT_TRUE(faulty.View.ViewerrorsEnabled);
}

TEST(Verify, ConfigurationWordShowsItsBits)
{
    struct Case
    {
        std::string record;
        std::string osc;
        bool wdt, pwrt, cp;
    };
    const Case cases[] = {{":012007000000D8", "LP", false, false, true},
        {":012007003FFF9A", "RC", true, true, false}, {":012007000016C2", "HS", true, false, false},
        {":01200700800A4E", "HS", false, true, true}}; // 8000 and above: bits 1-0 as usual
    for (const auto &c : cases) {
        SCOPED_TRACE(c.record);
        const Workspace ws = VerifiedWorkspace({c.record, ":00000001FF"});
        EXPECT_EQ(ws.ErrorLog, "");
        EXPECT_EQ(ws.View.CFG_OSC, c.osc);
        EXPECT_EQ(ws.View.CFG_WDT, c.wdt);
        EXPECT_EQ(ws.View.CFG_PWRT, c.pwrt);
        EXPECT_EQ(ws.View.CFG_CP, c.cp);
    }
}

TEST(Verify, AddressesFromEightThousandAreClassifiedNone)
{
    // Count FF at address FFFF: wide arithmetic, no location, no crash.
    const Workspace ws = VerifiedWorkspace({":01FFFF000000", ":012007FF00", ":00000001FF"});
    EXPECT_EQ(ws.View.LastProgLoc, "No program words");
    EXPECT_EQ(ws.View.LastDataLoc, "No data words");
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
    const std::pair<std::string, std::string> cases[] = {
        {":03000100000000FC", "0001"}, // (1 + 3) / 2 - 1 = 1
        {":03000200000000FB", "0002"}, // (2 + 3) / 2 - 1 = 1.5 -> 2
        {":03000000000000FD", "0000"}, // 0.5 -> 0
    };
    for (const auto &[record, location] : cases) {
        SCOPED_TRACE(record);
        const Workspace ws = VerifiedWorkspace({record, ":00000001FF"});
        ASSERT_EQ(ws.FileFormat, Layout::Inhx8m);
        EXPECT_EQ(ws.View.LastProgLoc, location == "0000" ? "No program words" : location);
    }
}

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
        std::string format, idWords, osc;
        bool wdt;
        int configRow, lastProgramRow;
        std::string lastProgLoc;
        int ioPin;
    };
    const Case cases[] = {
        {"nothing changed", 0, ":02000000168313034F", "INHX16", "0001 0002 0003 0004", "XT", true,
            3, 5, "0002", 1},
        {"ID record gone", 1, ":00000001FF", "INHX16", "No ID words", "XT", true, 3, 5, "0002", 1},
        {"ID words changed", 1, ":042000000005000600070008C2", "INHX16", "0005 0006 0007 0008",
            "XT", true, 3, 5, "0002", 1},
        {"watchdog switched off", 2, ":012007003FF1A8", "INHX16", "0001 0002 0003 0004", "XT",
            false, 3, 5, "0002", 1},
        {"configuration record made a data record", 2, ":02000400168313034B", "INHX16",
            "0001 0002 0003 0004", "", false, 0, 5, "0002", 1},
        {"last program record made a data record", 4, ":022100000012003497", "INHX16",
            "0001 0002 0003 0004", "XT", true, 3, 1, "0001", 8},
        {"first row emptied", 0, "", "UNKNOWN", "0100 0200 0300 0400 ", "XT", true, 3, 5, "0002",
            1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Workspace ws = VerifiedWorkspace(image);
        ws.Rows.replace(static_cast<std::size_t>(c.rowIndex), RowLabel(c.rowIndex + 1) + c.record);
        Verify(ws);
        EXPECT_EQ(LayoutName(ws.FileFormat), c.format);
        EXPECT_EQ(ws.View.Format, c.format);
        EXPECT_EQ(ws.View.IDWords, c.idWords);
        EXPECT_EQ(ws.View.CFG_OSC, c.osc);
        EXPECT_EQ(ws.View.CFG_WDT, c.wdt);
        EXPECT_FALSE(ws.View.CFG_PWRT);
        EXPECT_FALSE(ws.View.CFG_CP);
        EXPECT_EQ(ws.ConfigRow, c.configRow);
        EXPECT_EQ(ws.LastProgramRow, c.lastProgramRow);
        EXPECT_EQ(ws.View.LastProgLoc, c.lastProgLoc);
        EXPECT_EQ(ws.IoPin, c.ioPin);
        EXPECT_EQ(ws.View.IO_PIN, c.ioPin == 8 ? 0 : c.ioPin);
    }
}
