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
        const PinMoveOutcome outcome = MovePin(ws, nobody, 5);
        EXPECT_TRUE(outcome.moved);
        EXPECT_TRUE(outcome.computedWrites.empty());
        const RowRange changed = outcome.changed;
        EXPECT_EQ(ws.Rows, Labelled(c.after));
        EXPECT_EQ(ws.IoPin, 5);
        EXPECT_EQ(ws.PinShown, 5);
        EXPECT_EQ(changed.first, 0);
        EXPECT_EQ(changed.last, 1);
    }
}

TEST(MovePin, ExchangesTheTwoPinsInBitInstructionsAndLiteralsAndLeavesTheOthers)
{
    // A move from RB3 to RB5 exchanges the two pins. A program driving RB3 alone gets what
    // moving its one pin gives; other pins, and literals whose bits 3 and 5 agree, stay.
    ScriptedPrompter nobody;
    struct Case
    {
        const char *name;
        Layout format;
        const char *before, *after; // after "" when the record keeps its text
    };
    const Case cases[] = {
        {"BSF 6,1 and BCF 6,4 are other pins", Layout::Inhx16, ":02000000148612064C", ""},
        {"BSF 6,1 and BCF 6,4 are other pins", Layout::Inhx8m, ":04000000861406124A", ""},
        {"BSF 6,5 and BCF 6,5 go to RB3", Layout::Inhx16, ":0200000016861286CA",
            ":0200000015861186CC"},
        {"BSF 6,5 and BCF 6,5 go to RB3", Layout::Inhx8m, ":0400000086168612C8",
            ":0400000086158611CA"},
        {"RB3's mask before TRIS 6", Layout::Inhx16, ":0200000030F7006671", ":0200000030DF006689"},
        {"RB5's mask becomes RB3's", Layout::Inhx16, ":0200000030DF006689", ":0200000030F7006671"},
        {"RB0's mask stays", Layout::Inhx16, ":0200000030FE00666A", ""},
        {"RB7's mask stays", Layout::Inhx16, ":02000000307F0066E9", ""},
        {"a mask of four outputs, RB3 among them", Layout::Inhx16, ":0200000030F0006678",
            ":0200000030D8006690"},
        {"RB3 alone high", Layout::Inhx16, ":020000003008006660", ":020000003020006648"},
        {"RB3 and RB5 both high", Layout::Inhx16, ":020000003028006640", ""},
        {"no pin high", Layout::Inhx16, ":020000003000006668", ""},
        {"lower-case digits, written back in upper case", Layout::Inhx16, ":0200000030f7006671",
            ":0200000030DF006689"},
        {"IORWF, ANDWF and XORWF 6,f", Layout::Inhx16, ":060010003008048630F7058630080686B2",
            ":060010003020048630DF0586302006869A"},
        {"MOVWF 6 over a bank select", Layout::Inhx16, ":0400100030F716830086128311",
            ":0400100030DF16830086128329"},
        {"MOVWF 6 over a bank select", Layout::Inhx8m, ":08002000F730831686008312FD",
            ":08002000DF3083168600831215"},
        {"MOVWF 6 over two bank selects", Layout::Inhx16, ":0400100030F713031683008690",
            ":0400100030DF130316830086A8"},
        {"both kinds of pair in one record", Layout::Inhx16, ":0600100030FB006630F7008630FE0086F8",
            ":0600100030FB006630DF008630FE008610"},
        {"both kinds of pair in one record", Layout::Inhx8m, ":0C002000FB306600F7308600FE308600E2",
            ":0C002000FB306600DF308600FE308600FA"},
        {"a literal for another file", Layout::Inhx16, ":020010003008008C2A", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + std::string(LayoutName(c.format)));
        const std::string after = *c.after ? c.after : c.before;
        Workspace ws = ProgramOnPin(c.format, {c.before, ":00000001FF"}, 1, 3);
        const PinMoveOutcome outcome = MovePin(ws, nobody, 5);
        EXPECT_TRUE(outcome.moved);
        EXPECT_EQ(outcome.changed.empty(), !*c.after);
        EXPECT_EQ(ws.Rows, Labelled({after, ":00000001FF"}));
        // Moved back, every word is what it was (written in upper case).
        MovePin(ws, nobody, 3);
        const bool lowerCase = std::string(c.before) == ":0200000030f7006671";
        EXPECT_EQ(ws.Rows[0], RowLabel(1) + (lowerCase ? ":0200000030F7006671" : c.before));
    }
}

TEST(MovePin, FollowsTheLiteralIntoTheNextRecordAtTheNextAddress)
{
    // gpasm writes 8 words a record, so one mask pair in eight straddles two records.
    ScriptedPrompter nobody;
    struct Case
    {
        Layout format;
        std::vector<std::string> before, after;
    };
    const Case cases[] = {
        {Layout::Inhx16, {":0100100030F7C8", ":01001100006688"},
            {":0100100030DFE0", ":01001100006688"}},
        {Layout::Inhx8m, {":02002000F730B7", ":02002200660076"},
            {":02002000DF30CF", ":02002200660076"}},
        {Layout::Inhx16, {":0100100030F7C8", ":01001100008668"},
            {":0100100030DFE0", ":01001100008668"}},
        {Layout::Inhx8m, {":02002000F730B7", ":02002200860056"},
            {":02002000DF30CF", ":02002200860056"}},
        // The next record in file order at another address is not the next word.
        {Layout::Inhx16, {":0100100030F7C8", ":01001200008667"},
            {":0100100030F7C8", ":01001200008667"}},
        // The next word's record may come first in the file.
        {Layout::Inhx16, {":01001100006688", ":0100100030F7C8"},
            {":01001100006688", ":0100100030DFE0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before[0] + " " + c.before[1]);
        std::vector<std::string> before = c.before, after = c.after;
        before.push_back(":00000001FF");
        after.push_back(":00000001FF");
        Workspace ws = ProgramOnPin(c.format, before, 2, 3);
        MovePin(ws, nobody, 5, Unproven::Move);
        EXPECT_EQ(ws.Rows, Labelled(after));
    }
}

TEST(MovePin, NamesTheWritesToPortBThatNoLiteralFeedsAndRefusesThem)
{
    ScriptedPrompter nobody;
    struct Case
    {
        const char *name;
        std::vector<std::string> records;
        std::vector<std::int64_t> computed;
    };
    const Case cases[] = {
        {"MOVWF 6 after a table call", {":020010002014008634"}, {0x11}},
        {"MOVWF 6 after MOVF", {":02001000080C008654"}, {0x11}},
        {"a skip between the literal and MOVWF 6", {":0300100030081903008613"}, {0x12}},
        {"INCF, DECF, RLF, RRF, SWAPF, ADDWF, SUBWF, DECFSZ, INCFSZ of file 6",
            {":090010000A8603860D860C860E86078602860B860F86DA"},
            {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18}},
        {"a literal that a skip may pass over", {":030010001C033008008610"}, {0x12}},
        {"MOVWF 6 that a jump reaches", {":03001000300800862811F6"}, {0x11}},
        {"CLRF, COMF and MOVF 6,f, and results of file 6 kept in W",
            {":0500100001860986088608060A0629"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> records = c.records;
        records.push_back(":00000001FF");
        Workspace ws = ProgramOnPin(Layout::Inhx16, records, 1, 3);
        EXPECT_EQ(ComputedPortBWrites(ws), c.computed);
        const PinMoveOutcome refused = MovePin(ws, nobody, 5);
        EXPECT_EQ(refused.computedWrites, c.computed);
        EXPECT_EQ(refused.moved, c.computed.empty());
        if (!c.computed.empty()) {
            EXPECT_EQ(ws.Rows, Labelled(records));
            EXPECT_EQ(ws.IoPin, 3);
            EXPECT_FALSE(ws.Modified);
            const PinMoveOutcome forced = MovePin(ws, nobody, 5, Unproven::Move);
            EXPECT_TRUE(forced.moved);
            EXPECT_EQ(forced.computedWrites, c.computed);
            EXPECT_EQ(ws.IoPin, 5);
        }
    }
}

TEST(MovePin, AsksBeforeAnUnprovenMoveWithTheAddressesInHex)
{
    EXPECT_EQ(UnprovenMoveQuestion({0x12, 0x34}),
        "Port B is also written from computed values at 0012, 0034: the pin may not move "
        "everywhere. Move anyway?");
    std::vector<std::int64_t> many;
    for (std::int64_t a = 0; a < 12; ++a)
        many.push_back(0x100 + a);
    EXPECT_EQ(UnprovenMoveQuestion(many),
        "Port B is also written from computed values at 0100, 0101, 0102, 0103, 0104, 0105, "
        "0106, 0107, 0108, 0109 and 2 more: the pin may not move everywhere. Move anyway?");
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
        ":0200000030FE00666A", // RB0's mask with TRIS 6: bits 3 and 5 agree
        ":03000000000030F7D6", // the TRIS 6 for this mask would be in the next word, not held
        ":0200000030F7006770", // a mask followed by something else
        ":0400000001",         // too short to hold data
        ":00000001FF",
    };
    for (const char *record : records) {
        SCOPED_TRACE(record);
        Workspace ws = ProgramOnPin(Layout::Inhx16, {record}, 1, 3);
        EXPECT_TRUE(MovePin(ws, nobody, 5, Unproven::Move).changed.empty());
        EXPECT_EQ(ws.Rows[0], RowLabel(1) + record);
    }
}

TEST(MovePin, TouchesOnlyTheProgramRowsAndReportsTheChangedRange)
{
    const std::vector<std::string> before = {":020000000000FE", ":0400100030F70066158611862D",
        ":020000000000FE", ":0200000016861286CA", ":0221000015861186AB", ":00000001FF"};
    Workspace ws = ProgramOnPin(Layout::Inhx16, before, 4, 3);
    ws.SelectedRow = 99;
    Activity statusWhileClearing = Activity::Idle;
    ScriptedPrompter prompter;
    prompter.onRowsAboutToChange = [&] { statusWhileClearing = ws.Status; };

    const RowRange changed = MovePin(ws, prompter, 5).changed;

    EXPECT_EQ(changed.first, 1);
    EXPECT_EQ(changed.last, 3);
    EXPECT_EQ(ws.Rows,
        Labelled({":020000000000FE", ":0400100030DF00661686128643", ":020000000000FE",
            ":0200000015861186CC", ":0221000015861186AB", ":00000001FF"}));
    EXPECT_EQ(statusWhileClearing, Activity::ChangingPin);
    EXPECT_EQ(ws.Status, Activity::Idle);
    EXPECT_EQ(ws.SelectedRow, 0);
    EXPECT_TRUE(ws.Modified);
}

TEST(MovePin, SetsModifiedEvenWhenNoRowChanges)
{
    ScriptedPrompter nobody;
    Workspace ws = ProgramOnPin(Layout::Inhx16, {":020000000000FE", ":00000001FF"}, 0, 3);
    EXPECT_TRUE(MovePin(ws, nobody, 5).changed.empty());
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
    const RowRange changed = ChoosePin(ws, prompter, 5).changed;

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
    const RowRange changed = ChoosePin(ws, prompter, 0).changed;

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
    EXPECT_TRUE(ChoosePin(ws, prompter, 3).changed.empty());
    ws.Commands.pinSelector = false;
    EXPECT_TRUE(ChoosePin(ws, prompter, 6).changed.empty());
    EXPECT_TRUE(prompter.questions.empty());
    EXPECT_TRUE(shownEnabled.empty());
    EXPECT_EQ(ws.IoPin, 3);
    EXPECT_EQ(ws.Rows, rows);
    EXPECT_FALSE(ws.Modified);
}

TEST(IoPinSelectorUnproven, AsksAgainBeforeAnUnprovenMoveAndNoKeepsTheImage)
{
    // MOVLW F7, TRIS 6, BSF 6,3, then MOVWF 6 after a table call at 0012.
    const std::vector<std::string> records = {":0500100030F7006615862014008609", ":00000001FF"};
    for (const Answer second : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(second == Answer::Yes ? "Yes" : "No");
        Workspace ws = VerifiedWorkspace(records);
        ASSERT_TRUE(ws.Clean());
        ASSERT_EQ(ws.IoPin, 3);
        const tarnwick::records::RowList rows = ws.Rows;
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Yes, second};
        const PinMoveOutcome outcome = ChoosePin(ws, prompter, 5);

        ASSERT_EQ(prompter.questions.size(), 2u);
        EXPECT_EQ(prompter.questions[0].text, "Change I/O pin from RB3 to RB5");
        EXPECT_EQ(prompter.questions[1].text,
            "Port B is also written from computed values at 0014: the pin may not move "
            "everywhere. Move anyway?");
        EXPECT_EQ(prompter.questions[1].buttons, Buttons::YesNo);
        EXPECT_EQ(prompter.questions[1].icon, Icon::None);
        EXPECT_EQ(outcome.computedWrites, std::vector<std::int64_t>{0x14});
        EXPECT_EQ(outcome.moved, second == Answer::Yes);
        EXPECT_TRUE(ws.Commands.pinSelector);
        if (second == Answer::No) {
            EXPECT_EQ(ws.Rows, rows);
            EXPECT_EQ(ws.IoPin, 3);
            EXPECT_EQ(ws.PinShown, 3);
            EXPECT_FALSE(ws.Modified);
        } else {
            EXPECT_EQ(ws.Rows, Labelled({":0500100030DF006616862014008620", ":00000001FF"}));
            EXPECT_EQ(ws.IoPin, 5);
            EXPECT_EQ(ws.PinShown, 5);
            EXPECT_TRUE(ws.Modified);
        }
    }
}

TEST(MovePin, AssembledProgramsGetTheirPinsExchangedWordForWord)
{
    // gpasm's builds of tests/data/gpasm/pin-*.asm: every listing line a move changes, before
    // and after, read from the sources by hand. gpsim runs them (gpsim_pin_test.sh).
    using Lines = std::vector<std::pair<std::string, std::string>>;
    struct Case
    {
        const char *image;
        int to;
        Lines changed;
        std::vector<std::int64_t> computed;
    };
    const Lines straddle = {{"L0001\tBCF\t0x06,3", "L0001\tBCF\t0x06,5"},
        {"L0007\tMOVLW\t0xF7", "L0007\tMOVLW\t0xDF"}, // TRIS PORTB in the next record
        {"L0009\tBSF\t0x06,3", "L0009\tBSF\t0x06,5"}, {"L000B\tBCF\t0x06,3", "L000B\tBCF\t0x06,5"},
        {"L000F\tMOVLW\t0x08", "L000F\tMOVLW\t0x20"}}; // MOVWF PORTB in the next record
    const Case cases[] = {
        {"pin-straddle-inhx8m.hex", 5, straddle, {}}, {"pin-straddle-inhx16.hex", 5, straddle, {}},
        {"pin-bank-switch-inhx8m.hex", 5,
            {{"L0000\tBCF\t0x06,3", "L0000\tBCF\t0x06,5"},
                {"L0001\tMOVLW\t0xF7", "L0001\tMOVLW\t0xDF"}, // over BSF STATUS,RP0
                {"L0005\tBSF\t0x06,3", "L0005\tBSF\t0x06,5"},
                {"L0007\tBCF\t0x06,3", "L0007\tBCF\t0x06,5"},
                {"L000E\tMOVLW\t0xF7", "L000E\tMOVLW\t0xDF"}}, // over two bank selects
            {}},
        {"pin-multi-direction-inhx8m.hex", 5,
            {{"L0001\tMOVLW\t0xF4", "L0001\tMOVLW\t0xDC"}, // RB0, RB1 and RB3 outputs
                {"L0003\tBSF\t0x06,3", "L0003\tBSF\t0x06,5"},
                {"L0008\tMOVLW\t0x09", "L0008\tMOVLW\t0x21"},
                {"L000B\tBCF\t0x06,3", "L000B\tBCF\t0x06,5"}},
            {}},
        {"pin-second-pin-inhx8m.hex", 5,
            {{"L0001\tMOVLW\t0xF7", "L0001\tMOVLW\t0xDF"},
                {"L0006\tBSF\t0x06,3", "L0006\tBSF\t0x06,5"},
                {"L000B\tBCF\t0x06,3", "L000B\tBCF\t0x06,5"},
                {"L000D\tMOVLW\t0xF5", "L000D\tMOVLW\t0xDD"}, // RB1 stays an output
                {"L0010\tBSF\t0x06,3", "L0010\tBSF\t0x06,5"},
                {"L0012\tMOVLW\t0xF7", "L0012\tMOVLW\t0xDF"}},
            {}},
        {"pin-xorwf-toggle-inhx8m.hex", 6,
            {{"L0000\tBCF\t0x06,3", "L0000\tBCF\t0x06,6"},
                {"L0001\tMOVLW\t0xF7", "L0001\tMOVLW\t0xBF"},
                {"L0003\tMOVLW\t0x08", "L0003\tMOVLW\t0x40"},  // XORWF
                {"L0006\tMOVLW\t0x08", "L0006\tMOVLW\t0x40"},  // XORWF
                {"L0009\tMOVLW\t0x08", "L0009\tMOVLW\t0x40"},  // IORWF
                {"L000C\tMOVLW\t0xF7", "L000C\tMOVLW\t0xBF"}}, // ANDWF
            {}},
        {"pin-keypad-inhx8m.hex", 7,
            {{"L0000\tBCF\t0x06,3", "L0000\tBCF\t0x06,7"},
                // the row literals keep RB3 and RB7 high
                {"L0003\tMOVLW\t0xF0", "L0003\tMOVLW\t0x78"},
                {"L0010\tBCF\t0x06,3", "L0010\tBCF\t0x06,7"},
                {"L0013\tBSF\t0x06,3", "L0013\tBSF\t0x06,7"}},
            {}},
        {"pin-table-inhx8m.hex", 5,
            {{"L0006\tBCF\t0x06,3", "L0006\tBCF\t0x06,5"},
                {"L0007\tMOVLW\t0xF7", "L0007\tMOVLW\t0xDF"}},
            {0x000C}}, // MOVWF PORTB after CALL table
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.image);
        Workspace ws;
        ScriptedPrompter prompter;
        ASSERT_TRUE(
            OpenPath(ws, prompter, std::string(TARNWICK_TEST_DATA_DIR) + "/gpasm/" + c.image));
        ASSERT_TRUE(ws.Clean());
        ASSERT_EQ(ws.IoPin, 3);
        EXPECT_EQ(ComputedPortBWrites(ws), c.computed);
        const std::vector<std::string> before = tarnwick::disasm::BuildDisassembly(ws);
        const PinMoveOutcome outcome = MovePin(ws, prompter, c.to, Unproven::Move);
        EXPECT_TRUE(outcome.moved);
        const std::vector<std::string> after = tarnwick::disasm::BuildDisassembly(ws);
        ASSERT_EQ(before.size(), after.size());
        Lines changed;
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (before[i] != after[i])
                changed.emplace_back(before[i], after[i]);
        }
        EXPECT_EQ(changed, c.changed);
        Workspace check = ws;
        Verify(check);
        EXPECT_TRUE(check.Clean());
        EXPECT_EQ(check.IoPin, c.to);
    }
}
