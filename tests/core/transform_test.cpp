// Layout conversion and pin relocation: records, whole images, the refusal and the pin selector.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "core/disasm/listing.h"
#include "core/records/port_b.h"
#include "core/transform/layout_conversion.h"
#include "core/transform/pin_relocation.h"
#include "core/workspace/open_save.h"
#include "sample_images.h"
#include "scripted_prompter.h"
#include "workspace_fixture.h"

using namespace tarnwick::port;
using namespace tarnwick::workspace;
using namespace tarnwick::transform;
using tarnwick::records::Layout;
using tarnwick::records::LayoutName;
using tarnwick::records::RowLabel;
using tarnwick::testing::ExampleRecords;
using tarnwick::testing::LoadedWorkspace;
using tarnwick::testing::VerifiedWorkspace;

using tarnwick::testing::ScriptedPrompter;

namespace {

// The same program in both layouts.
const std::vector<std::string> kBlinkInhx8m = ExampleRecords("blink-inhx8m.hex");
const std::vector<std::string> kBlinkInhx16 = ExampleRecords("blink-inhx16.hex");

std::vector<std::string> Labelled(const std::vector<std::string> &records)
{
    std::vector<std::string> rows;
    for (const std::string &record : records)
        rows.push_back(RowLabel(static_cast<int>(rows.size()) + 1) + record);
    return rows;
}

// An INHX16 record of count words 0000 at address.
std::string WideInhx16Record(int count, const std::string &address)
{
    std::string body = tarnwick::records::ToHex(static_cast<std::uint64_t>(count), 2) + address
        + "00" + std::string(static_cast<std::size_t>(count) * 4, '0');
    return ":" + body + tarnwick::records::RecordChecksum(body);
}

} // namespace

TEST(ConvertRecord, ScalesCountAndAddressAsOneNumber)
{
    struct Case
    {
        Layout format;
        const char *before, *after;
    };
    const Case cases[] = {
        // 16 bytes at byte 0 become 8 words at word 0
        {Layout::Inhx8m, ":10000000052800000000000009008316F730660094",
            ":0800000028050000000000000009168330F700669C"},
        // the configuration record
        {Layout::Inhx8m, ":02400E00F13F80", ":012007003FF1A8"},
        // EEPROM data at byte 4200 become words at 2100
        {Layout::Inhx8m, ":104200001200340056007800120034005600780086",
            ":0821000000120034005600780012003400560078AF"},
        {Layout::Inhx16, ":0800000028050000000000000009168330F700669C",
            ":10000000052800000000000009008316F730660094"},
        {Layout::Inhx16, ":012007003FF1A8", ":02400E00F13F80"},
        // the largest record that still doubles: 7F words at 7FFF become FE bytes at FFFE
        {Layout::Inhx16, ":017FFF0012343B", ":02FFFE003412BB"},
        // other types keep their type: the address records of INHX32 and a segment record,
        // with their one word of data byte-swapped like any other
        {Layout::Inhx8m, ":020000040000FA", ":010000040000FB"},
        {Layout::Inhx16, ":010000040000FB", ":020000040000FA"},
        {Layout::Inhx8m, ":020000040001F9", ":010000040100FA"},
        {Layout::Inhx8m, ":020000021000EC", ":010000020010ED"},
        {Layout::Inhx16, ":010000020010ED", ":020000021000EC"},
        // the type's digits are kept as they stand, lower case included
        {Layout::Inhx8m, ":0200000a0000f4", ":0100000a0000F5"},
        // a part word of three digits comes out as SwapWordBytes writes it, a lone last digit
        // summed as itself
        {Layout::Inhx16, ":01000000ABC12", ":02000000CAB29"},
        // the end-of-file record keeps its exact text
        {Layout::Inhx8m, ":00000001ff", ":00000001ff"},
        {Layout::Inhx16, ":00000001FF", ":00000001FF"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(LayoutName(c.format)) + " " + c.before);
        EXPECT_EQ(ConvertRecord(c.before, c.format), std::optional<std::string>(c.after));
    }
}

TEST(ConvertRecord, Inhx16CountOf80WordsOrMoreCannotBeDoubled)
{
    // 7F words at 7FFF doubles to FEFFFE, the largest value that still fits.
    const auto widest = ConvertRecord(WideInhx16Record(0x7F, "7FFF"), Layout::Inhx16);
    ASSERT_TRUE(widest.has_value());
    EXPECT_EQ(widest->substr(0, 9), ":FEFFFE00");
    EXPECT_EQ(widest->size(), 11u + 0x7F * 4);
    EXPECT_FALSE(ConvertRecord(WideInhx16Record(0x80, "0000"), Layout::Inhx16));
    EXPECT_FALSE(ConvertRecord(WideInhx16Record(0xFF, "0000"), Layout::Inhx16));
    // Halving never overflows.
    EXPECT_TRUE(ConvertRecord(":FE000000" + std::string(508, '0') + "02", Layout::Inhx8m));
}

TEST(ConvertRecord, SwapsTheBytesOfEveryWordWhateverTheRecordsLength)
{
    // Words are swapped several at a time, then one at a time: every count from none to past
    // the widest step, in both directions, against the byte swap of the record text helpers.
    using tarnwick::records::RecordChecksum;
    using tarnwick::records::SwapWordBytes;
    using tarnwick::records::ToHex;
    for (int words = 0; words <= 20; ++words) {
        std::string data;
        for (int word = 0; word < words; ++word)
            data += ToHex(static_cast<std::uint64_t>((0x1234 + word * 0x1111) & 0xFFFF), 4);
        const std::string swapped = SwapWordBytes(data, false);
        const std::string wideBody = ToHex(static_cast<std::uint64_t>(words), 2) + "001000" + data;
        const std::string narrowBody =
            ToHex(static_cast<std::uint64_t>(2 * words), 2) + "002000" + swapped;
        SCOPED_TRACE(std::to_string(words) + " words");
        EXPECT_EQ(ConvertRecord(":" + wideBody + RecordChecksum(wideBody), Layout::Inhx16),
            ":" + narrowBody + RecordChecksum(narrowBody));
        EXPECT_EQ(ConvertRecord(":" + narrowBody + RecordChecksum(narrowBody), Layout::Inhx8m),
            ":" + wideBody + RecordChecksum(wideBody));
    }
}

TEST(CheckRecord, RefusesRecordsWhoseConvertedCountOrAddressWouldNotDescribeThem)
{
    struct Case
    {
        Layout format;
        std::string record;
        Refusal expected;
    };
    const Case cases[] = {
        // 0F bytes at 0010 would become 07 words at 8008: the odd byte lands in the address
        {Layout::Inhx8m, ":0F001000010002000300040005000600070008BD", Refusal::OddCount},
        // an odd byte address is half a word; rounding would move the record, down or up
        {Layout::Inhx8m, ":100001000A000B000C000D000E000F001000110083", Refusal::OddAddress},
        {Layout::Inhx8m, ":100003000A000B000C000D000E000F001000110081", Refusal::OddAddress},
        // both at once: the count is named first
        {Layout::Inhx8m, ":01000100AB53", Refusal::OddCount},
        // 08 words at 8000 would become 11 bytes at 0000: the address carries into the count
        {Layout::Inhx16, ":088000000001000200030004000500060007000854", Refusal::HighAddress},
        {Layout::Inhx16, ":01FFFF001234BB", Refusal::HighAddress},
        {Layout::Inhx16, WideInhx16Record(0x80, "0000"), Refusal::WideCount},
        {Layout::Inhx16, WideInhx16Record(0x80, "8000"), Refusal::WideCount},
        // address records are checked like any other
        {Layout::Inhx8m, ":02000104FFFFFB", Refusal::OddAddress},
        {Layout::Inhx16, ":0180000400007B", Refusal::HighAddress},
        // what converts cleanly, and the end-of-file record whatever its fields
        {Layout::Inhx8m, ":1000FE000A000B000C000D000E000F001000110086", Refusal::None},
        {Layout::Inhx16, ":017FFF0012343B", Refusal::None},
        {Layout::Inhx8m, ":0F000101EF", Refusal::None},
        {Layout::Inhx16, ":00FFFF0101", Refusal::None},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(LayoutName(c.format)) + " " + c.record);
        EXPECT_EQ(CheckRecord(c.record, c.format), c.expected);
        EXPECT_EQ(ConvertRecord(c.record, c.format).has_value(), c.expected == Refusal::None);
    }
}

TEST(ConvertRecord, RecordsTooShortForTheirFieldsComeOutWhole)
{
    // Never offered for such records, but any text gives a defined, well-formed result.
    const std::pair<std::string, std::string> cases[] = {
        {"", ":0000000000"}, {":02000004", ":01000000FF"}, // the checksum's place holds type digits
        {":020000A01", ":010000A05F"}, // one type digit kept, the missing one written as 0
    };
    for (const auto &[before, after] : cases) {
        SCOPED_TRACE(before);
        EXPECT_EQ(ConvertRecord(before, Layout::Inhx8m), std::optional<std::string>(after));
    }
}

TEST(ConvertLayout, RewritesTheWholeImageIntoTheOtherLayout)
{
    Workspace ws = VerifiedWorkspace(kBlinkInhx8m);
    ASSERT_TRUE(ws.Clean());
    ws.SelectedRow = 3;
    ScriptedPrompter prompter;
    Activity statusWhileClearing = Activity::Idle;
    tarnwick::records::RowList rowsWhileClearing;
    prompter.onRowsAboutToChange = [&] {
        statusWhileClearing = ws.Status;
        rowsWhileClearing = ws.Rows;
    };

    const ConversionOutcome outcome = ConvertLayout(ws, prompter);

    ASSERT_FALSE(outcome.refused);
    EXPECT_EQ(outcome.rewritten.first, 0);
    EXPECT_EQ(outcome.rewritten.last, 5);       // the end-of-file record is left as it is
    ASSERT_EQ(prompter.changedRows.size(), 1u); // the window repaints what was rewritten
    EXPECT_EQ(prompter.changedRows[0].first, 0);
    EXPECT_EQ(prompter.changedRows[0].last, 5);
    EXPECT_EQ(ws.Rows, Labelled(kBlinkInhx16));
    EXPECT_EQ(LayoutName(ws.FileFormat), "INHX16");
    EXPECT_EQ(ws.SelectedRow, 0);
    EXPECT_TRUE(ws.Modified);
    EXPECT_EQ(ws.Status, Activity::Idle);
    EXPECT_EQ(statusWhileClearing, Activity::ChangingFormat);
    EXPECT_EQ(rowsWhileClearing, Labelled(kBlinkInhx8m));
    EXPECT_TRUE(prompter.questions.empty());
    // Nothing the conversion does not own is touched.
    EXPECT_EQ(ws.ConfigRow, 5);
    EXPECT_EQ(ws.LastProgramRow, 3);
    EXPECT_EQ(ws.IoPin, 3);
    // The facts are not read again until the window asks; then they show the new layout.
    EXPECT_EQ(ws.Facts.layout, Layout::Inhx8m);
    Reread(ws);
    EXPECT_EQ(ws.Facts.layout, Layout::Inhx16);
    EXPECT_TRUE(ws.Clean());
    EXPECT_EQ(ws.ConfigRow, 5);
    EXPECT_EQ(ws.LastProgramRow, 3);
    EXPECT_EQ(ws.Facts.pin, 3);
}

TEST(ConvertLayout, ConvertingTwiceGivesBackTheRowsApartFromDigitCase)
{
    const std::vector<std::string> before = {":10000000052800000000000009008316f730660094",
        ":0a002000ff308c008c0b1228080042", ":02400e00f93f78", ":084000000100020003000400ae",
        ":0200000a0000f4", ":00000001ff"};
    const std::vector<std::string> after = {":10000000052800000000000009008316f730660094",
        ":0A002000ff308c008c0b1228080042", ":02400E00f93f78", ":084000000100020003000400AE",
        ":0200000a0000F4", ":00000001ff"};
    Workspace ws = VerifiedWorkspace(before);
    ASSERT_TRUE(ws.Clean());
    ScriptedPrompter prompter;
    ASSERT_FALSE(ConvertLayout(ws, prompter).refused);
    EXPECT_EQ(LayoutName(ws.FileFormat), "INHX16");
    EXPECT_EQ(ws.Rows[1], RowLabel(2) + ":0500100030ff008c0b8c2812000857");
    EXPECT_EQ(ws.Rows[4], RowLabel(5) + ":0100000a0000F5");
    ASSERT_FALSE(ConvertLayout(ws, prompter).refused);
    EXPECT_EQ(LayoutName(ws.FileFormat), "INHX8M");
    EXPECT_EQ(ws.Rows, Labelled(after));

    // The example images are each other's conversion, both ways.
    Workspace wide = VerifiedWorkspace(kBlinkInhx16);
    ASSERT_FALSE(ConvertLayout(wide, prompter).refused);
    EXPECT_EQ(wide.Rows, Labelled(kBlinkInhx8m));
    EXPECT_EQ(LayoutName(wide.FileFormat), "INHX8M");
}

TEST(ConvertLayout, RefusesAnImageWithAWideInhx16RecordAndChangesNothing)
{
    const std::vector<std::string> records = {":02000000168313034F", WideInhx16Record(0x7F, "0100"),
        WideInhx16Record(0x80, "0200"), WideInhx16Record(0xFF, "0300"), ":00000001FF"};
    Workspace ws = VerifiedWorkspace(records);
    ASSERT_TRUE(ws.Clean());
    ASSERT_EQ(LayoutName(ws.FileFormat), "INHX16");
    ws.SelectedRow = 1;
    const Workspace untouched = ws;
    const auto unconvertible = FirstUnconvertibleRow(ws);
    ASSERT_TRUE(unconvertible.has_value());
    EXPECT_EQ(unconvertible->rowIndex, 2);
    EXPECT_EQ(unconvertible->why, Refusal::WideCount);

    ScriptedPrompter prompter;
    bool highlightCleared = false;
    prompter.onRowsAboutToChange = [&] { highlightCleared = true; };
    const ConversionOutcome outcome = ConvertLayout(ws, prompter);
    ASSERT_TRUE(outcome.refused);
    EXPECT_EQ(outcome.refused->rowIndex, 2);
    EXPECT_EQ(outcome.refused->why, Refusal::WideCount);
    EXPECT_TRUE(outcome.rewritten.empty());
    EXPECT_TRUE(prompter.changedRows.empty());

    // The front end words the refusal; nothing is asked here.
    EXPECT_TRUE(prompter.questions.empty());
    EXPECT_EQ(RefusalText(*outcome.refused, ws.FileFormat),
        "Row 0003: a count of 80 hex words or more cannot be converted to INHX8M");
    EXPECT_FALSE(highlightCleared);
    EXPECT_EQ(ws.Rows, untouched.Rows);
    EXPECT_EQ(LayoutName(ws.FileFormat), "INHX16");
    EXPECT_FALSE(ws.Modified);
    EXPECT_EQ(ws.SelectedRow, 1);
    EXPECT_EQ(ws.Status, untouched.Status);
}

TEST(ConvertLayout, RefusesAHalfWordOrAHighAddressNamingTheFirstSuchRow)
{
    struct Case
    {
        std::vector<std::string> records;
        const char *layout;
        std::string message;
    };
    const Case cases[] = {
        {{":04000000831603134D", ":1000FE000A000B000C000D000E000F001000110086",
             ":100001000A000B000C000D000E000F001000110083",
             ":0F001000010002000300040005000600070008BD", ":00000001FF"},
            "INHX8M", "Row 0003: an odd byte address (half a word) cannot be converted to INHX16"},
        {{":04000000831603134D", ":0F001000010002000300040005000600070008BD",
             ":100001000A000B000C000D000E000F001000110083", ":00000001FF"},
            "INHX8M",
            "Row 0002: an odd count of bytes (half a word) cannot be converted to INHX16"},
        {{":020000040000FA", ":04000000831603134D", ":02000104FFFFFB", ":00000001FF"}, "INHX8M",
            "Row 0003: an odd byte address (half a word) cannot be converted to INHX16"},
        {{":02000000168313034F", ":017FFF0012343B", ":088000000001000200030004000500060007000854",
             ":00000001FF"},
            "INHX16", "Row 0003: a word address of 8000 hex or more cannot be converted to INHX8M"},
        // the first row to refuse decides, whatever the reason
        {{":02000000168313034F", WideInhx16Record(0x10, "8000"), WideInhx16Record(0x80, "0000"),
             ":00000001FF"},
            "INHX16", "Row 0002: a word address of 8000 hex or more cannot be converted to INHX8M"},
        {{":02000000168313034F", WideInhx16Record(0x80, "8000"), ":00000001FF"}, "INHX16",
            "Row 0002: a count of 80 hex words or more cannot be converted to INHX8M"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        Workspace ws = VerifiedWorkspace(c.records);
        ASSERT_TRUE(ws.Clean());
        ASSERT_EQ(LayoutName(ws.FileFormat), c.layout);
        const Workspace untouched = ws;
        ScriptedPrompter prompter;
        const ConversionOutcome outcome = ConvertLayout(ws, prompter);
        ASSERT_TRUE(outcome.refused);
        EXPECT_EQ(RefusalText(*outcome.refused, ws.FileFormat), c.message);
        EXPECT_TRUE(prompter.questions.empty());
        EXPECT_TRUE(prompter.changedRows.empty());
        EXPECT_EQ(ws.Rows, untouched.Rows);
        EXPECT_EQ(ws.FileFormat, untouched.FileFormat);
        EXPECT_FALSE(ws.Modified);
    }
}

TEST(ConvertLayout, AnAddressRecordAmongProgramRowsKeepsItsTypeBothWays)
{
    // An image as tools writing INHX32 begin it: an extended linear address record first.
    std::vector<std::string> inhx8m = kBlinkInhx8m;
    inhx8m.insert(inhx8m.begin() + 1, ":020000040000FA");
    std::vector<std::string> inhx16 = kBlinkInhx16;
    inhx16.insert(inhx16.begin() + 1, ":010000040000FB");
    Workspace ws = VerifiedWorkspace(inhx8m);
    ASSERT_TRUE(ws.Clean());
    ScriptedPrompter prompter;

    ASSERT_FALSE(ConvertLayout(ws, prompter).refused);
    EXPECT_EQ(ws.Rows, Labelled(inhx16));
    Verify(ws);
    EXPECT_TRUE(ws.Clean()); // what a conversion writes verifies clean in its new layout
    EXPECT_EQ(ws.FileFormat, Layout::Inhx16);

    ASSERT_FALSE(ConvertLayout(ws, prompter).refused);
    EXPECT_EQ(ws.Rows, Labelled(inhx8m));
    EXPECT_EQ(LayoutName(ws.FileFormat), "INHX8M");
    EXPECT_TRUE(prompter.questions.empty());
}

TEST(ConvertLayout, AssembledImagesBecomeTheAssemblersOtherLayoutAndComeBack)
{
    // gpasm's builds of one program with an interrupt vector: each layout converts to gpasm's own
    // build in the other, and the INHX32 style, which starts with an address record, converts
    // there and back to itself.
    const auto open = [](const char *name) {
        Workspace ws;
        ScriptedPrompter prompter;
        EXPECT_TRUE(OpenPath(ws, prompter, std::string(TARNWICK_TEST_DATA_DIR) + "/gpasm/" + name));
        EXPECT_TRUE(ws.Clean());
        return ws;
    };
    struct Case
    {
        const char *image, *otherLayout; // nullptr: gpasm wrote no counterpart
    };
    const Case cases[] = {{"interrupt-vector-inhx8m.hex", "interrupt-vector-inhx16.hex"},
        {"interrupt-vector-inhx16.hex", "interrupt-vector-inhx8m.hex"},
        {"interrupt-vector-inhx32.hex", nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.image);
        Workspace ws = open(c.image);
        const tarnwick::records::RowList original = ws.Rows;
        ScriptedPrompter prompter;
        ASSERT_FALSE(ConvertLayout(ws, prompter).refused);
        if (c.otherLayout) {
            EXPECT_EQ(ws.Rows, open(c.otherLayout).Rows);
        }
        ASSERT_FALSE(ConvertLayout(ws, prompter).refused);
        EXPECT_EQ(ws.Rows, original);
    }
}

TEST(ConvertLayout, EndOfFileRecordsAreNeverRefused)
{
    // A type 01 record is never converted, so its count does not matter.
    Workspace ws =
        LoadedWorkspace({":02000000168313034F", ":80000001" + std::string(512, '0') + "7F"});
    ws.FileFormat = Layout::Inhx16;
    EXPECT_FALSE(FirstUnconvertibleRow(ws).has_value());
}

TEST(ConvertLayout, SelectedRowLeftFromALongerFileDoesNotStopIt)
{
    Workspace ws = VerifiedWorkspace(kBlinkInhx8m);
    ws.SelectedRow = 99;
    ScriptedPrompter prompter;
    ASSERT_FALSE(ConvertLayout(ws, prompter).refused);
    EXPECT_EQ(ws.Rows, Labelled(kBlinkInhx16));
    EXPECT_EQ(ws.SelectedRow, 0);
}

TEST(ConvertLayout, EveryRowGetsTheChecksumAFreshSumGives)
{
    // A clean image's checksums follow from the stored ones; these records are where that could
    // go wrong: digits of either case, fields with characters that read as nothing, and a row
    // whose stored checksum is wrong in an image with faults, which must be summed afresh.
    struct Case
    {
        const char *what;
        std::vector<std::string> records;
        bool clean;
    };
    const Case cases[] = {
        {"lower-case checksum and data", {":02400e00f93f78", ":0800000001ab02cd03ef040087"}, true},
        {"a data pair that reads as nothing", {":020000000G00FE"}, true},
        {"an address digit that is no hex digit", {":020G10000000EE"}, true},
        {"the INHX8M example", ExampleRecords("blink-inhx8m.hex"), true},
        {"the INHX16 example", ExampleRecords("blink-inhx16.hex"), true},
        {"a wrong checksum", {":0400000083160313AA", ":02400e00f93f78"}, false},
        {"a checksum that is no hex number", {":020000000000ZZ"}, false},
    };
    for (const auto &[what, records, clean] : cases) {
        SCOPED_TRACE(what);
        std::vector<std::string> image = records;
        if (image.back() != ":00000001FF")
            image.push_back(":00000001FF");
        Workspace ws = VerifiedWorkspace(image);
        ASSERT_EQ(ws.Clean(), clean) << ErrorLogText(ws.Facts.faults);
        const Layout from = ws.FileFormat;
        ScriptedPrompter prompter;
        const ConversionOutcome outcome = ConvertLayout(ws, prompter);
        if (outcome.refused)
            FAIL() << RefusalText(*outcome.refused, from);
        for (std::size_t row = 0; row < image.size(); ++row) {
            const auto expected = ConvertRecord(image[row], from);
            ASSERT_TRUE(expected.has_value());
            EXPECT_EQ(ws.Rows[row], RowLabel(static_cast<int>(row) + 1) + *expected);
        }
    }
}

namespace {

// A workspace whose program part is its first programRows rows, with fromPin the pin in force,
// the pin a move starts from.
Workspace ProgramOnPin(
    Layout format, const std::vector<std::string> &records, int programRows, int fromPin)
{
    Workspace ws = LoadedWorkspace(records);
    ws.FileFormat = format;
    ws.LastProgramRow = programRows;
    ws.IoPin = fromPin;
    return ws;
}

} // namespace

TEST(MovePin, MovesTheWorkedRecordsInBothLayouts)
{
    ScriptedPrompter nobody;
    struct Case
    {
        std::vector<std::string> before, after;
    };
    const Case cases[] = {
        // MOVLW F7, TRIS 6, BSF 6,3, BCF 6,3 at word 0010, and a lone mask pair
        {{":0400100030F70066158611862D", ":0200080030F7006669", ":00000001FF"},
            {":0400100030DF00661686128643", ":0200080030DF006681", ":00000001FF"}},
        {{":08002000F73066008615861119", ":04001000F73066005F", ":00000001FF"},
            {":08002000DF306600861686122F", ":04001000DF30660077", ":00000001FF"}},
    };
    for (const auto &c : cases) {
        Workspace ws = VerifiedWorkspace(c.before);
        SCOPED_TRACE(std::string(LayoutName(ws.FileFormat)));
        ASSERT_TRUE(ws.Clean());
        ASSERT_EQ(ws.IoPin, 3);
        ASSERT_EQ(ws.LastProgramRow, 2);
        const RowRange changed = MovePin(ws, nobody, 5);
        EXPECT_EQ(ws.Rows, Labelled(c.after));
        EXPECT_EQ(ws.IoPin, 5);
        EXPECT_EQ(ws.PinShown, 5);
        EXPECT_EQ(changed.first, 0);
        EXPECT_EQ(changed.last, 1);
    }
}

TEST(MovePin, MovesEveryPinInstructionAndEverySingleOutputMask)
{
    ScriptedPrompter nobody;
    struct Case
    {
        Layout format;
        const char *before, *after;
    };
    const Case cases[] = {
        // BSF 6,1 and BCF 6,4: both end on the new pin, each keeping its instruction
        {Layout::Inhx16, ":02000000148612064C", ":0200000016861286CA"},
        {Layout::Inhx8m, ":04000000861406124A", ":0400000086168612C8"},
        // every one of the eight masks before TRIS 6
        {Layout::Inhx16, ":0200000030FE00666A", ":0200000030DF006689"},
        {Layout::Inhx16, ":0200000030FD00666B", ":0200000030DF006689"},
        {Layout::Inhx16, ":0200000030FB00666D", ":0200000030DF006689"},
        {Layout::Inhx16, ":0200000030F7006671", ":0200000030DF006689"},
        {Layout::Inhx16, ":0200000030EF006679", ":0200000030DF006689"},
        {Layout::Inhx16, ":0200000030DF006689", ":0200000030DF006689"},
        {Layout::Inhx16, ":0200000030BF0066A9", ":0200000030DF006689"},
        {Layout::Inhx16, ":02000000307F0066E9", ":0200000030DF006689"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before);
        Workspace ws = ProgramOnPin(c.format, {c.before, ":00000001FF"}, 1, 3);
        EXPECT_EQ(MovePin(ws, nobody, 5).last, 0);
        EXPECT_EQ(ws.Rows[0], RowLabel(1) + c.after);
    }
}

TEST(MovePin, MovesTheOldPinsMaskBeforeMovwf6)
{
    // MOVLW mask, MOVWF 6 (0086) makes the old pin the only output from bank 1, or clears its
    // output from bank 0: either way its mask follows the pin. Other masks before MOVWF 6 stay.
    ScriptedPrompter nobody;
    struct Case
    {
        const char *name;
        Layout format;
        int fromPin;
        std::vector<std::string> before, after;
    };
    const Case cases[] = {
        {"the old pin's mask", Layout::Inhx16, 3, {":0200100030F7008641"}, {":0200100030DF008659"}},
        {"the old pin's mask", Layout::Inhx8m, 3, {":04002000F73086002F"}, {":04002000DF30860047"}},
        {"the mask of the pin in force, whichever it is", Layout::Inhx16, 4,
            {":0200100030EF008649"}, {":0200100030DF008659"}},
        {"a keypad scan keeps the other pins' masks", Layout::Inhx16, 3,
            {":0800100030FE008630FD008630FB008630F7008623"},
            {":0800100030FE008630FD008630FB008630DF00863B"}},
        {"a keypad scan keeps the other pins' masks", Layout::Inhx8m, 3,
            {":10002000FE308600FD308600FB308600F73086000B"},
            {":10002000FE308600FD308600FB308600DF30860023"}},
        {"another pin's mask", Layout::Inhx16, 3, {":0200100030EF008649"}, {":0200100030EF008649"}},
        {"another pin's mask", Layout::Inhx8m, 3, {":04002000EF30860037"}, {":04002000EF30860037"}},
        {"MOVWF 7", Layout::Inhx16, 3, {":0200100030F7008740"}, {":0200100030F7008740"}},
        {"MOVWF 7", Layout::Inhx8m, 3, {":04002000F73087002E"}, {":04002000F73087002E"}},
        {"MOVWF 6 in the next record", Layout::Inhx16, 3, {":0100100030F7C8", ":01001100008668"},
            {":0100100030F7C8", ":01001100008668"}},
        {"MOVWF 6 in the next record", Layout::Inhx8m, 3, {":02002000F730B7", ":02002200860056"},
            {":02002000F730B7", ":02002200860056"}},
        {"both kinds of pair in one record", Layout::Inhx16, 3,
            {":0600100030FB006630F7008630FE0086F8"}, {":0600100030DF006630DF008630FE00862C"}},
        {"both kinds of pair in one record", Layout::Inhx8m, 3,
            {":0C002000FB306600F7308600FE308600E2"}, {":0C002000DF306600DF308600FE30860016"}},
        {"MOVWF 6 itself stays", Layout::Inhx16, 3, {":0200100000861586CD"},
            {":0200100000861686CC"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + std::string(LayoutName(c.format)));
        std::vector<std::string> before = c.before, after = c.after;
        before.push_back(":00000001FF");
        after.push_back(":00000001FF");
        Workspace ws = ProgramOnPin(c.format, before, static_cast<int>(c.before.size()), c.fromPin);
        MovePin(ws, nobody, 5);
        EXPECT_EQ(ws.Rows, Labelled(after));
    }
}

TEST(MovePin, MovesTheDirectionSetWithMovwfInAnAssembledProgram)
{
    // gpasm's build of a program that sets TRISB with MOVLW F7, MOVWF TRISB from bank 1 and then
    // drives RB3; moved to RB5, its listing read from gpasm's own by hand.
    const std::vector<std::string> expected = {"Address\tOpCode\tValue", "", "L0000\tGOTO\tL0005",
        "L0004\tRETFIE", "L0005\tBSF\t0x03,5", "L0006\tMOVLW\t0xDF", "L0007\tMOVWF\t0x06",
        "L0008\tBCF\t0x03,5", "L0009\tBSF\t0x06,5", "L000A\tCALL\tL000E", "L000B\tBCF\t0x06,5",
        "L000C\tCALL\tL000E", "L000D\tGOTO\tL0009", "L000E\tMOVLW\t0xFF", "L000F\tMOVWF\t0x0C",
        "L0010\tMOVWF\t0x0D", "L0011\tDECFSZ\t0x0D,1", "L0012\tGOTO\tL0011",
        "L0013\tDECFSZ\t0x0C,1", "L0014\tGOTO\tL0010", "L0015\tRETURN", "     \tCONFIG ROW",
        "     \tID WORDS ROW", "     \tDATA ROW(S)"};
    for (const char *name : {"movwf-trisb-inhx8m.hex", "movwf-trisb-inhx16.hex"}) {
        SCOPED_TRACE(name);
        Workspace ws;
        ScriptedPrompter prompter;
        ASSERT_TRUE(OpenPath(ws, prompter, std::string(TARNWICK_TEST_DATA_DIR) + "/gpasm/" + name));
        ASSERT_TRUE(ws.Clean());
        ASSERT_EQ(ws.IoPin, 3);
        prompter.answers = {Answer::Yes};
        ChoosePin(ws, prompter, 5);
        EXPECT_EQ(tarnwick::disasm::BuildDisassembly(ws), expected);
        Workspace check = ws;
        Verify(check);
        EXPECT_TRUE(check.Clean());
        EXPECT_EQ(check.IoPin, 5);
    }
}

TEST(MovePin, RecordsWithNothingToMoveKeepTheirExactText)
{
    ScriptedPrompter nobody;
    const char *const records[] = {
        ":0200000000860186f1", // MOVWF 6, CLRF 6; a lower-case checksum survives too
        ":0200000030F0006678", // MOVLW F0 clears four bits: no mask
        ":0200000030f7006671", // a mask in lower-case digits is not recognised
        ":03000000000030F7D6", // the TRIS 6 for this mask would be in the next record
        ":0200000030F7006770", // a mask followed by something else
        ":0400000001",         // too short to hold data
        ":00000001FF",
    };
    for (const char *record : records) {
        SCOPED_TRACE(record);
        Workspace ws = ProgramOnPin(Layout::Inhx16, {record}, 1, 3);
        EXPECT_TRUE(MovePin(ws, nobody, 5).empty());
        EXPECT_EQ(ws.Rows[0], RowLabel(1) + record);
    }
}

TEST(MovePin, TouchesOnlyTheProgramRowsAndReportsTheChangedRange)
{
    const std::vector<std::string> before = {":020000000000FE", ":0400100030F70066158611862D",
        ":020000000000FE", ":02000000148612064C", ":0221000015861186AB", ":00000001FF"};
    Workspace ws = ProgramOnPin(Layout::Inhx16, before, 4, 3);
    ws.SelectedRow = 99;
    Activity statusWhileClearing = Activity::Idle;
    ScriptedPrompter prompter;
    prompter.onRowsAboutToChange = [&] { statusWhileClearing = ws.Status; };

    const RowRange changed = MovePin(ws, prompter, 5);

    EXPECT_EQ(changed.first, 1);
    EXPECT_EQ(changed.last, 3);
    EXPECT_EQ(ws.Rows,
        Labelled({":020000000000FE", ":0400100030DF00661686128643", ":020000000000FE",
            ":0200000016861286CA", ":0221000015861186AB", ":00000001FF"}));
    EXPECT_EQ(statusWhileClearing, Activity::ChangingPin);
    EXPECT_EQ(ws.Status, Activity::Idle);
    EXPECT_EQ(ws.SelectedRow, 0);
    EXPECT_TRUE(ws.Modified);
}

TEST(MovePin, SetsModifiedEvenWhenNoRowChanges)
{
    ScriptedPrompter nobody;
    Workspace ws = ProgramOnPin(Layout::Inhx16, {":020000000000FE", ":00000001FF"}, 0, 3);
    EXPECT_TRUE(MovePin(ws, nobody, 5).empty());
    EXPECT_TRUE(ws.Modified);
    EXPECT_EQ(ws.Rows, Labelled({":020000000000FE", ":00000001FF"}));
}

namespace {

struct IoPinSelector : ::testing::Test
{
    void SetUp() override
    {
        ws = VerifiedWorkspace({":0400100030F70066158611862D", ":00000001FF"});
        ASSERT_EQ(ws.IoPin, 3);
        ASSERT_TRUE(ws.Commands.pinSelector);
        ASSERT_EQ(ws.PinShown, 3);
        prompter.onPinSelectorChanged = [this] { shownEnabled.push_back(ws.Commands.pinSelector); };
        prompter.whileAsking = [this](const ScriptedPrompter::Question &) {
            enabledWhileAsking.push_back(ws.Commands.pinSelector);
            shownWhileAsking.push_back(ws.PinShown);
        };
    }

    Workspace ws;
    ScriptedPrompter prompter;
    std::vector<bool> shownEnabled, enabledWhileAsking;
    std::vector<int> shownWhileAsking;
};

} // namespace

TEST_F(IoPinSelector, YesMovesThePin)
{
    prompter.answers = {Answer::Yes};
    const RowRange changed = ChoosePin(ws, prompter, 5);

    ASSERT_EQ(prompter.questions.size(), 1u);
    EXPECT_EQ(prompter.questions[0].text, "Change I/O pin from RB3 to RB5");
    EXPECT_EQ(prompter.questions[0].buttons, Buttons::YesNo);
    EXPECT_EQ(prompter.questions[0].icon, Icon::None);
    EXPECT_EQ(enabledWhileAsking, std::vector<bool>{false});
    EXPECT_EQ(shownEnabled, std::vector<bool>{false});
    EXPECT_EQ(shownWhileAsking, std::vector<int>{5}); // the item picked shows while asked
    EXPECT_EQ(ws.IoPin, 5);
    EXPECT_EQ(ws.PinShown, 5);
    EXPECT_TRUE(ws.Commands.pinSelector);
    EXPECT_EQ(ws.Rows, Labelled({":0400100030DF00661686128643", ":00000001FF"}));
    EXPECT_EQ(changed.first, 0);
    EXPECT_EQ(changed.last, 0);
    EXPECT_TRUE(ws.Modified);
    // Read again as the window does, the facts find the pin moved and keep the offers.
    Reread(ws);
    EXPECT_EQ(ws.Facts.pin, 5);
    EXPECT_EQ(ws.IoPin, 5);
    EXPECT_TRUE(ws.Clean());
    EXPECT_TRUE(ws.Commands.pinSelector);
}

TEST_F(IoPinSelector, NoShowsThePinInForceAgain)
{
    const tarnwick::records::RowList rows = ws.Rows;
    prompter.answers = {Answer::No};
    const RowRange changed = ChoosePin(ws, prompter, 0);

    ASSERT_EQ(prompter.questions.size(), 1u);
    EXPECT_EQ(prompter.questions[0].text, "Change I/O pin from RB3 to RB0");
    EXPECT_EQ(enabledWhileAsking, std::vector<bool>{false});
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(shownWhileAsking, std::vector<int>{0});
    EXPECT_EQ(ws.IoPin, 3);
    EXPECT_EQ(ws.PinShown, 3);
    EXPECT_TRUE(ws.Commands.pinSelector);
    EXPECT_EQ(ws.Rows, rows);
    EXPECT_FALSE(ws.Modified);
    EXPECT_EQ(ws.Status, Activity::Idle);
}

TEST_F(IoPinSelector, ThePinInForceOrADisabledSelectorAsksNothing)
{
    const tarnwick::records::RowList rows = ws.Rows;
    EXPECT_TRUE(ChoosePin(ws, prompter, 3).empty());
    ws.Commands.pinSelector = false;
    EXPECT_TRUE(ChoosePin(ws, prompter, 6).empty());
    EXPECT_TRUE(prompter.questions.empty());
    EXPECT_TRUE(shownEnabled.empty());
    EXPECT_EQ(ws.IoPin, 3);
    EXPECT_EQ(ws.Rows, rows);
    EXPECT_FALSE(ws.Modified);
}
