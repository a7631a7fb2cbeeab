// Disassembler: the instruction decoder, the listing, the listing file and its export.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "core/disasm/asm_file.h"
#include "core/disasm/decoder.h"
#include "core/disasm/listing.h"
#include "core/workspace/open_save.h"
#include "gpasm_listing.h"
#include "scripted_prompter.h"
#include "temp_folder.h"
#include "workspace_fixture.h"

using tarnwick::records::Layout;
using tarnwick::records::LayoutName;
using namespace tarnwick::disasm;
using tarnwick::io::IoAction;
using tarnwick::io::IoFailure;
using tarnwick::port::Answer;
using tarnwick::port::Buttons;
using tarnwick::port::FrontEnd;
using tarnwick::port::Icon;
using tarnwick::testing::AssembledWord;
using tarnwick::testing::GpasmListing;
using tarnwick::testing::LoadedWorkspace;
using tarnwick::testing::ReadGpasmListing;
using tarnwick::workspace::Workspace;
namespace fs = std::filesystem;

using tarnwick::testing::ScriptedPrompter;

namespace {

// "L" and an address in four upper-case hex digits, as a listing labels it.
std::string Label(unsigned address)
{
    // %04X pads to at least four digits, so 0x34 gives L0034, while 0x10000 gives L10000, the form
    // the listing uses past FFFF.
    char text[16];
    std::snprintf(text, sizeof text, "L%04X", address);
    return text;
}

// A workspace of program rows only, as verification would leave it.
Workspace ProgramRows(Layout format, const std::vector<std::string> &records)
{
    Workspace ws = LoadedWorkspace(records);
    ws.FileFormat = format;
    // Counting every row as a program row lets BuildDisassembly decode all of them; tests that
    // want only the notes set LastProgramRow back to 0 afterwards.
    ws.LastProgramRow = ws.RowCount();
    return ws;
}

} // namespace

TEST(GetOpcodeName, DecodesEveryRuleAndItsEdges)
{
    // Each word is read from its left: 1283 falls in the BCF range, its bit number comes from the
    // 0x0380 bits (0x280 >> 7 = 5) and its register from the low seven bits (0x03), giving BCF
    // 0x03,5. Both an empty result and None occur (0010 gives empty while 0001 gives None), so a
    // change to the rules must keep each row's exact text, not just which words decode.
    const std::pair<std::string, std::string> cases[] = {
        // The first-match table, row by row.
        {"0000", "NOP"},
        {"0008", "RETURN"},
        {"0009", "RETFIE"},
        {"0001", "None"},
        {"000F", "None"},
        {"0062", "OPTION"},
        {"0065", "TRIS\t0x05"},
        {"0066", "TRIS\t0x06"},
        {"0067", "TRIS\t0x07"},
        {"0063", "SLEEP"},
        {"0064", "CLRWDT"},
        {"0061", "None"},
        {"0068", "None"},
        {"0080", "MOVWF\t0x00"},
        {"0085", "MOVWF\t0x05"},
        {"00FF", "MOVWF\t0x7F"},
        {"0010", ""},
        {"0185", "CLRF\t0x05"},
        {"01A5", "CLRF\t0x25"},
        {"0180", "CLRF\t0x00"},
        {"01FF", "CLRF\t0x7F"},
        {"0100", "CLRW"},
        {"017F", "CLRW"},
        {"0203", "SUBWF\t0x03,0"},
        {"0283", "SUBWF\t0x03,1"},
        {"0300", "DECF\t0x00,0"},
        {"0491", "IORWF\t0x11,1"},
        {"0525", "ANDWF\t0x25,0"},
        {"06FF", "XORWF\t0x7F,1"},
        {"0786", "ADDWF\t0x06,1"},
        {"0803", "MOVF\t0x03,0"},
        {"0900", "COMF\t0x00,0"},
        {"0A8C", "INCF\t0x0C,1"},
        {"0B8C", "DECFSZ\t0x0C,1"},
        {"0C20", "RRF\t0x20,0"},
        {"0D7F", "RLF\t0x7F,0"},
        {"0E83", "SWAPF\t0x03,1"},
        {"0FFF", "INCFSZ\t0x7F,1"},
        {"0a85", ""},
        {"1000", "BCF\t0x00,0"},
        {"1003", "BCF\t0x03,0"},
        {"1283", "BCF\t0x03,5"},
        {"1380", "BCF\t0x00,7"},
        {"1683", "BSF\t0x03,5"},
        {"1786", "BSF\t0x06,7"},
        {"1885", "BTFSC\t0x05,1"},
        {"1B06", "BTFSC\t0x06,6"},
        {"1C00", "BTFSS\t0x00,0"},
        {"1FFF", "BTFSS\t0x7F,7"},
        {"1G00", ""},
        {"2000", "CALL\tL0000"},
        {"2034", "CALL\tL0034"},
        {"27FF", "CALL\tL07FF"},
        {"2800", "GOTO\tL0000"},
        {"2834", "GOTO\tL0034"},
        {"2FFF", "GOTO\tL07FF"},
        {"2a00", ""},
        {"3045", "MOVLW\t0x45"},
        {"3400", "RETLW\t0x00"},
        {"38F0", "IORLW\t0xF0"},
        {"390F", "ANDLW\t0x0F"},
        {"3A55", "XORLW\t0x55"},
        {"3B01", "SUBLW\t0x01"},
        {"3B7F", "SUBLW\t0x7F"},
        {"3C01", "SUBLW\t0x01"},
        {"3DFF", "SUBLW\t0xFF"},
        {"3FFF", "ADDLW\t0xFF"},
        {"3x00", ""},
        {"4000", "None"},
        {"FFFF", "None"},
        {"", "None"},
        // Words the published set reads as NOP.
        {"0020", ""},
        {"0040", ""},
        {"0060", "None"},
        // Lower case never matches a test, but a bit instruction reads its d3 in any case.
        {"01a5", "CLRW"},
        {"10a3", "BCF\t0x23,1"},
        {"a000", "None"},
        // A register field that is no upper-case digit.
        {"02G3", "SUBWF\tNone"},
        // Shorter words are decoded on the characters they have.
        {"30", "MOVLW\t0x30"},
        {"3", ""},
        {"0", ""},
        {"00", ""},
        {"000", "None"},
        {"006", "None"},
        {"008", "MOVWF\t0x0"},
        {"018", "CLRF\t0x08"},
        {"02", "SUBWF\t0x02,0"},
        {"16", "BSF\t0x06,4"},
        {"203", "CALL\tL0203"},
        {"28", "GOTO\tL0028"},
    };
    // One EXPECT_EQ serves every row, so SCOPED_TRACE puts the word into any failure message.
    for (const auto &[word, expected] : cases) {
        SCOPED_TRACE("word \"" + word + "\"");
        EXPECT_EQ(GetOpcodeName(word), expected);
    }
}

TEST(AppendOpcodeName, AgreesWithTheRulesForEveryWord)
{
    // Every word of four upper-case digits, twice, as the table built from the rules gives it;
    // each result goes behind text already there.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // The full sweep of 65536 words runs twice, so a second call for a word must still give the
    // same text as the first and as GetOpcodeName.
    for (int pass = 0; pass < 2; ++pass) {
        for (int value = 0; value < 0x10000; ++value) {
            // Each hex digit is one nibble of value, picked by shifting and masking: 0x1283 gives
            // '1', '2', '8', '3'.
            const std::string word = {kDigits[value >> 12], kDigits[(value >> 8) & 15],
                kDigits[(value >> 4) & 15], kDigits[value & 15]};
            // Starting from a label and a TAB checks that the mnemonic is appended behind the
            // existing text rather than replacing it.
            std::string text = "L0000\t";
            AppendOpcodeName(text, word);
            // ASSERT_EQ stops at the first mismatch, so a wrong rule yields one failure instead of
            // thousands.
            ASSERT_EQ(text, "L0000\t" + GetOpcodeName(word)) << "word " << word << " pass " << pass;
        }
    }
    // Other texts keep the rules' reading: lower case, non-digits, short and long words.
    for (const std::string word : {"1a83", "00g8", "283", "06", "", "28050", "A000", "2805 "}) {
        SCOPED_TRACE("word \"" + word + "\"");
        // From empty text the appended result must equal the rules' reading, for words the sweep
        // never makes: lower case, five characters, a trailing blank.
        std::string text;
        AppendOpcodeName(text, word);
        EXPECT_EQ(text, GetOpcodeName(word));
    }
}

TEST(GetDF, FormatsRegisterAndDestination)
{
    // The first digit carries the destination: 8 or above gives ,1 and drops that bit from the
    // register, so A5 gives 0x25,1 and 80 gives 0x00,1; a lower-case or non-hex first digit, or no
    // digit at all, gives None.
    const std::pair<std::string, std::string> cases[] = {{"25", "0x25,0"}, {"7F", "0x7F,0"},
        {"A5", "0x25,1"}, {"80", "0x00,1"}, {"FF", "0x7F,1"}, {"a5", "None"}, {"G5", "None"},
        {"", "None"}, {"7", "0x7,0"}, {"9", "0x19,1"}};
    for (const auto &[operand, expected] : cases) {
        SCOPED_TRACE("operand \"" + operand + "\"");
        EXPECT_EQ(GetDF(operand), expected);
    }
}

TEST(BuildDisassembly, SwapsInhx8mWordsAndReadsInhx16AsItStands)
{
    // Both records carry the single word 2885: the INHX8M data 8528 is low byte first and gets
    // swapped, while the INHX16 record has a count of 01 and keeps 2885 as written, so each lists
    // GOTO L0085.
    const std::pair<Layout, std::string> cases[] = {
        {Layout::Inhx8m, ":02000000852851"}, {Layout::Inhx16, ":01000000288552"}};
    for (const auto &[format, record] : cases) {
        SCOPED_TRACE(std::string(LayoutName(format)));
        const Workspace ws = ProgramRows(format, {record});
        // The loaded row starts with its four-digit row number and two blanks before the record,
        // none of which reaches the listing.
        EXPECT_EQ(ws.Rows[0], "0001  " + record);
        // Every listing begins with the column header and a blank line; code lines follow from
        // index 2.
        const std::vector<std::string> expected = {
            "Address\tOpCode\tValue", "", "L0000\tGOTO\tL0085"};
        EXPECT_EQ(BuildDisassembly(ws), expected);
    }
}

TEST(BuildDisassembly, LabelsEachWordWithItsOwnAddress)
{
    // In INHX16 the second record's address field 0300 is a word address, so its eight words are
    // labelled L0300 to L0307 rather than continuing from L0008.
    const Workspace ws = ProgramRows(Layout::Inhx16,
        {":0800000030000086168300661283280800003FFF00",
            ":080300000185018630FF00FF00FF00FF00FF00FF00"});
    // The 0000 word at L0006 lists as NOP and 3FFF at L0007 as ADDLW 0xFF, as the single-word
    // rules give them.
    const std::vector<std::string> expected = {"Address\tOpCode\tValue", "", "L0000\tMOVLW\t0x00",
        "L0001\tMOVWF\t0x06", "L0002\tBSF\t0x03,5", "L0003\tTRIS\t0x06", "L0004\tBCF\t0x03,5",
        "L0005\tGOTO\tL0008", "L0006\tNOP", "L0007\tADDLW\t0xFF", "L0300\tCLRF\t0x05",
        "L0301\tCLRF\t0x06", "L0302\tMOVLW\t0xFF", "L0303\tMOVWF\t0x7F", "L0304\tMOVWF\t0x7F",
        "L0305\tMOVWF\t0x7F", "L0306\tMOVWF\t0x7F", "L0307\tMOVWF\t0x7F"};
    EXPECT_EQ(BuildDisassembly(ws), expected);
}

TEST(BuildDisassembly, ListsDataRecordsAtTheirWordAddresses)
{
    struct Case
    {
        const char *name;
        Layout format;
        std::vector<std::string> records, lines;
    };
    // INHX8M addresses count bytes and are halved into word labels: byte address 0008 gives L0004,
    // and the odd 0009 also gives L0004, its next word L0005. Record types 04 and 02 add no line,
    // an unknown layout neither halves nor swaps (0428 reads as IORWF 0x28,0), and records are
    // listed in row order, not sorted by address.
    const Case cases[] = {
        {"a gap before the interrupt vector", Layout::Inhx16,
            {":010000002804D3", ":010004000009F2"}, {"L0000\tGOTO\tL0004", "L0004\tRETFIE"}},
        {"a gap before the interrupt vector", Layout::Inhx8m,
            {":020000000428D2", ":020008000900ED"}, {"L0000\tGOTO\tL0004", "L0004\tRETFIE"}},
        {"an odd byte address starts in the word below", Layout::Inhx8m, {":0400090009000800E2"},
            {"L0004\tRETFIE", "L0005\tRETURN"}},
        {"an extended address record gives no line", Layout::Inhx8m,
            {":020000040000FA", ":020000000428D2"}, {"L0000\tGOTO\tL0004"}},
        {"a segment address record gives no line", Layout::Inhx8m,
            {":020000021000EC", ":020008000900ED"}, {"L0004\tRETFIE"}},
        {"an unknown layout reads the address as it stands", Layout::Unknown, {":020006000428CC"},
            {"L0006\tIORWF\t0x28,0"}},
        {"rows stay in their order", Layout::Inhx16, {":010010000008E7", ":010000000000FF"},
            {"L0010\tRETURN", "L0000\tNOP"}},
        {"labels past FFFF are written in full", Layout::Inhx16, {":03FFFE00000000080009EF"},
            {"LFFFE\tNOP", "LFFFF\tRETURN", "L10000\tRETFIE"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + std::string(LayoutName(c.format)));
        // Every expected listing starts with the header and blank line, so each case gives only
        // its code lines.
        std::vector<std::string> expected = {"Address\tOpCode\tValue", ""};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(BuildDisassembly(ProgramRows(c.format, c.records)), expected);
    }
}

TEST(BuildDisassembly, ShortAndTruncatedDataFields)
{
    // 18 data characters: four words and a fifth of two.
    const Workspace eighteen = ProgramRows(Layout::Inhx16, {":05000000000000080064006330XX"});
    // The data field is what lies between the eight header digits and the last two characters: the
    // 29-character record leaves 18, five words of which the last is only 30, listed as MOVLW
    // 0x30, while XX sits in the checksum place.
    const std::vector<std::string> expected = {"Address\tOpCode\tValue", "", "L0000\tNOP",
        "L0001\tRETURN", "L0002\tCLRWDT", "L0003\tSLEEP", "L0004\tMOVLW\t0x30"};
    EXPECT_EQ(BuildDisassembly(eighteen), expected);

    // Rows too short to hold a data field give no words, and counting goes on after them.
    const Workspace tooShort =
        ProgramRows(Layout::Inhx8m, {":", ":0100000", ":01000000", ":020000000800F6"});
    // ":01000000" has nine characters, too few for a header and a checksum, so it and the two
    // shorter rows give no words; the fourth row's 0800 is swapped to 0008 and starts at L0000.
    const std::vector<std::string> afterShortRows = {"Address\tOpCode\tValue", "", "L0000\tRETURN"};
    EXPECT_EQ(BuildDisassembly(tooShort), afterShortRows);
}

TEST(BuildDisassembly, ListsOnlyNotesWithoutProgramRows)
{
    Workspace ws = ProgramRows(Layout::Inhx8m, {":084000000100020003000400AE"});
    // LastProgramRow 0 means no row is decoded, and ConfigRow 0 means no configuration note.
    ws.LastProgramRow = 0;
    ws.ConfigRow = 0;
    // Once verified, an image has the ID words and data notes, whatever it holds.
    ws.Facts.verified = true;
    const std::vector<std::string> expected = {
        "Address\tOpCode\tValue", "", "     \tID WORDS ROW", "     \tDATA ROW(S)"};
    EXPECT_EQ(BuildDisassembly(ws), expected);

    // Cleared facts drop the ID words and data notes, and ConfigRow 1 alone brings the CONFIG ROW
    // note, five blanks and a TAB in the label column.
    ws.Facts = {}; // never verified
    ws.ConfigRow = 1;
    EXPECT_EQ(BuildDisassembly(ws),
        (std::vector<std::string>{"Address\tOpCode\tValue", "", "     \tCONFIG ROW"}));
}

TEST(ListingLines, MakesEachLineOnItsOwnInAnyOrder)
{
    Workspace notesOnly = ProgramRows(Layout::Inhx8m, {":084000000100020003000400AE"});
    notesOnly.LastProgramRow = 0;
    notesOnly.ConfigRow = 1;
    notesOnly.Facts.verified = true;
    const std::string header = "Address\tOpCode\tValue";
    // In the second case the 17-character record leaves six data characters: 0800 swaps to 0008
    // (RETURN) and the short 30 stays as it is (MOVLW 0x30). In the third, only the two
    // 15-character rows give words, both labelled L0000 because both records start at address
    // 0000.
    const std::pair<Workspace, std::vector<std::string>> cases[] = {
        // Low byte first: 8528 is read as 2885.
        {ProgramRows(Layout::Inhx8m, {":02000000852851"}), {header, "", "L0000\tGOTO\tL0085"}},
        // The last word has two characters; swapping a short word keeps its two.
        {ProgramRows(Layout::Inhx8m, {":03000000080030XX"}),
            {header, "", "L0000\tRETURN", "L0001\tMOVLW\t0x30"}},
        // Rows without words before, between and after rows with words.
        {ProgramRows(Layout::Inhx16,
             {":", ":01000000", ":0100000000007F", ":0100", ":0100000000087F", ":"}),
            {header, "", "L0000\tNOP", "L0000\tRETURN"}},
        {notesOnly, {header, "", "     \tCONFIG ROW", "     \tID WORDS ROW", "     \tDATA ROW(S)"}},
    };
    for (const auto &[ws, expected] : cases) {
        SCOPED_TRACE(ws.Rows.empty() ? std::string() : ws.Rows.front());
        // The listing is built once from the workspace; its size must match before single lines
        // are fetched.
        const ListingLines lines(ws);
        ASSERT_EQ(lines.size(), expected.size());
        EXPECT_EQ(BuildDisassembly(ws), expected); // the streamed route gives the same lines
        // Seeding the text with leftovers checks that lineAt replaces the text rather than
        // appending to it.
        std::string text = "left over";
        // Walking from the last index down to 0 checks that each line is made without the lines
        // before it having been asked for.
        for (std::size_t i = expected.size(); i-- > 0;) {
            lines.lineAt(i, text);
            EXPECT_EQ(text, expected[i]) << "line " << i;
        }
        // An index one past the end yields empty text.
        lines.lineAt(expected.size(), text);
        EXPECT_EQ(text, "");
    }
}

TEST(ListingColumnWidths, WidestFieldBeforeEachTab)
{
    // Every character one unit wide, lower-case letters none and F ten, so the sums show which
    // field was counted.
    std::array<double, 256> advance{};
    // Every character advances one unit, then lower case is set to zero and F to ten, so a width
    // is the count of upper-case letters, digits and blanks with each F as ten: "Address" is 1,
    // "OpCode" 2, the notes' five blanks 5 and L000F 1+1+1+1+10 = 14.
    advance.fill(1);
    for (char c = 'a'; c <= 'z'; ++c)
        advance[static_cast<unsigned char>(c)] = 0;
    advance['F'] = 10;
    // Sixteen 0000 words after the nine-character header, with F0 in the checksum place, list as
    // NOP at L0000 to L000F.
    const std::string sixteenNops = ":10000000" + std::string(64, '0') + "F0";
    struct Case
    {
        const char *what;
        std::vector<std::string> records;
        std::vector<double> expected;
    };
    // In the mnemonics case the record carries 30F7, 1683, 30F7, 1683, listed as MOVLW 0xF7 and
    // BSF 0x03,5; MOVLW counts 5 and BSF 1+1+10 = 12, while the labels up to L0003 (4) stay under
    // the notes' 5.
    const Case cases[] = {
        // Header "Address" (1) and "OpCode" (2); the notes' five blanks (5).
        {"no words", {}, {5, 2}},
        // L000F is the widest label (14); RETURN takes no operand, so column 1 stays the header's.
        {"labels", {sixteenNops, ":0100000000087F"}, {14, 2}},
        // MOVLW (5) and BSF (12, its F ten wide) have operands after a TAB; each word is met
        // twice, the second time from the words already measured.
        {"mnemonics", {":0400000030F7168330F7168300", ":0100000000087F"}, {5, 12}},
        // A word that is no four upper-case digits is measured from its text each time.
        {"short word", {":0100000030XX"}, {5, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Workspace ws = ProgramRows(Layout::Inhx16, c.records);
        // ConfigRow 1 adds the CONFIG ROW note, whose five blanks give the 5 in column 0 of every
        // case.
        ws.ConfigRow = 1;
        // The result holds one width for the label column and one for the mnemonic column; a line
        // with no TAB after its mnemonic adds nothing to the second.
        EXPECT_EQ(ListingColumnWidths(ws, advance), c.expected);
    }
}

TEST(BuildDisassembly, ListsTheSampleImageInBothLayouts)
{
    const std::vector<std::string> expected = {"Address\tOpCode\tValue", "", "L0000\tGOTO\tL0005",
        "L0001\tNOP", "L0002\tNOP", "L0003\tNOP", "L0004\tRETFIE", "L0005\tBSF\t0x03,5",
        "L0006\tMOVLW\t0xF7", "L0007\tTRIS\t0x06", "L0008\tBCF\t0x03,5", "L0009\tBSF\t0x06,3",
        "L000A\tCALL\tL0010", "L000B\tBCF\t0x06,3", "L000C\tCALL\tL0010", "L000D\tGOTO\tL0009",
        "L000E\tNOP", "L000F\tNOP", "L0010\tMOVLW\t0xFF", "L0011\tMOVWF\t0x0C",
        "L0012\tDECFSZ\t0x0C,1", "L0013\tGOTO\tL0012", "L0014\tRETURN", "     \tCONFIG ROW",
        "     \tID WORDS ROW", "     \tDATA ROW(S)"};
    // Both example images must give the same listing, so the layouts differ only in how the words
    // are read.
    for (const char *name : {"blink-inhx8m.hex", "blink-inhx16.hex"}) {
        SCOPED_TRACE(name);
        Workspace ws;
        ScriptedPrompter prompter;
        ASSERT_TRUE(tarnwick::workspace::OpenPath(
            ws, prompter, std::string(TARNWICK_EXAMPLES_DIR) + "/" + name));
        // The opened image has three program rows, the rows BuildDisassembly decodes into code
        // lines.
        EXPECT_EQ(ws.LastProgramRow, 3);
        EXPECT_EQ(BuildDisassembly(ws), expected);
    }
}

TEST(BuildDisassembly, LabelsAreTheAddressesOfTheAssemblersListing)
{
    // One program with an interrupt vector and a table at 0100, assembled by gpasm in each
    // style; the INHX32 one starts with an extended address record.
    for (const std::string name :
        {"interrupt-vector-inhx8m", "interrupt-vector-inhx16", "interrupt-vector-inhx32"}) {
        SCOPED_TRACE(name);
        // The assembler's listing gives each program word's address, mnemonic and operand, plus a
        // symbol table of label addresses.
        const GpasmListing assembled = ReadGpasmListing(name + ".lst");
        ASSERT_EQ(assembled.program.size(), 19u); // gpasm: "Program Memory Words Used: 19"
        Workspace ws;
        ScriptedPrompter prompter;
        ASSERT_TRUE(tarnwick::workspace::OpenPath(
            ws, prompter, std::string(TARNWICK_TEST_DATA_DIR) + "/gpasm/" + name + ".hex"));
        // The assembled file must open with no faults before its listing is compared.
        ASSERT_TRUE(ws.Clean());

        const std::vector<std::string> lines = BuildDisassembly(ws);
        // Two header lines, one line per assembled word and the three notes; a different count
        // would shift every later comparison.
        ASSERT_EQ(lines.size(), 2 + assembled.program.size() + 3);
        // All labels are gathered first, so a jump can be checked against a line that comes after
        // it.
        std::set<std::string> labels;
        for (std::size_t i = 0; i < assembled.program.size(); ++i)
            labels.insert(lines[2 + i].substr(0, lines[2 + i].find('\t')));
        for (std::size_t i = 0; i < assembled.program.size(); ++i) {
            const AssembledWord &word = assembled.program[i];
            const std::string &line = lines[2 + i];
            SCOPED_TRACE(line);
            // The two TAB positions split a line into label, mnemonic and operand; on a line
            // without an operand the second find gives npos and substr takes the rest of the line.
            const std::size_t tab = line.find('\t'), secondTab = line.find('\t', tab + 1);
            EXPECT_EQ(line.substr(0, tab), Label(word.address));
            EXPECT_EQ(line.substr(tab + 1, secondTab - tab - 1), word.mnemonic);
            if (word.mnemonic == "GOTO" || word.mnemonic == "CALL") {
                const std::string target = line.substr(secondTab + 1);
                // The operand is a symbol name whose address from the symbol table, in label form,
                // must be the jump target; at() throws on an unknown name, which fails the test.
                EXPECT_EQ(target, Label(assembled.symbols.at(word.operand)));
                EXPECT_EQ(labels.count(target), 1u) << "no line of the listing is " << target;
            }
        }
        EXPECT_EQ(lines.back(), "     \tDATA ROW(S)");
    }
}

TEST(ForEachAsmFilePiece, GivesTheListingFileInPieces)
{
    Workspace ws;
    ScriptedPrompter prompter;
    ASSERT_TRUE(tarnwick::workspace::OpenPath(
        ws, prompter, std::string(TARNWICK_EXAMPLES_DIR) + "/blink-inhx8m.hex"));
    std::string bytes;
    // Pieces are appended in the order they arrive, so the join is the whole file.
    ForEachAsmFilePiece(ws, [&bytes](std::string_view piece) { bytes += piece; });
    // The file holds the listing without its header and blank line, notes included, each line
    // ended by CR LF.
    EXPECT_EQ(bytes,
        "L0000\tGOTO\tL0005\r\nL0001\tNOP\r\nL0002\tNOP\r\nL0003\tNOP\r\nL0004\tRETFIE\r\n"
        "L0005\tBSF\t0x03,5\r\nL0006\tMOVLW\t0xF7\r\nL0007\tTRIS\t0x06\r\nL0008\tBCF\t0x03,5\r\n"
        "L0009\tBSF\t0x06,3\r\nL000A\tCALL\tL0010\r\nL000B\tBCF\t0x06,3\r\nL000C\tCALL\tL0010\r\n"
        "L000D\tGOTO\tL0009\r\nL000E\tNOP\r\nL000F\tNOP\r\nL0010\tMOVLW\t0xFF\r\n"
        "L0011\tMOVWF\t0x0C\r\nL0012\tDECFSZ\t0x0C,1\r\nL0013\tGOTO\tL0012\r\nL0014\tRETURN\r\n"
        "     \tCONFIG ROW\r\n     \tID WORDS ROW\r\n     \tDATA ROW(S)\r\n");

    // A listing of several pieces: together they are the bytes the window would save.
    std::vector<std::string> records(600, ":10000000830186010508A0000930031C0A284E01BE");
    // 600 records of eight words each, all at address 0000, make a listing long enough to come in
    // more than one piece; each record's 8301 is swapped to 0183, CLRF 0x03.
    Workspace large = ProgramRows(Layout::Inhx8m, records);
    std::vector<std::string> pieces;
    ForEachAsmFilePiece(large, [&pieces](std::string_view piece) { pieces.emplace_back(piece); });
    EXPECT_GT(pieces.size(), 1u);
    std::string joined;
    for (const std::string &piece : pieces)
        joined += piece;
    const std::vector<std::string> lines = BuildDisassembly(large);
    std::string listed;
    // Index 2 skips the header and the blank line, which the file leaves out.
    for (std::size_t index = 2; index < lines.size(); ++index)
        listed += lines[index] + "\r\n";
    EXPECT_EQ(joined, listed);
    // 34 characters are the first two lines, 17 each with their CR LF.
    EXPECT_EQ(joined.substr(0, 34), "L0000\tCLRF\t0x03\r\nL0001\tCLRF\t0x06\r\n");
}

TEST(StartListing, AsksBeforeOpening)
{
    struct Case
    {
        const char *name;
        std::string path;
        bool faulty;
        std::optional<Answer> answer;
        ListingStart start;
        std::vector<std::string> asked;
    };
    // The exact text the prompter must be shown when the image has faults.
    const std::string question =
        "Error in file : disassembled code should be incorrect . Disassemble aniway ?";
    // Without a file the front end words the outcome; nothing is asked.
    const Case cases[] = {
        {"no image", "", false, std::nullopt, ListingStart::NothingToDisassemble, {}},
        {"no image, faulty", "", true, std::nullopt, ListingStart::NothingToDisassemble, {}},
        {"clean image", "/tmp/a.hex", false, std::nullopt, ListingStart::Go, {}},
        {"faulty image, Yes", "/tmp/a.hex", true, Answer::Yes, ListingStart::Go, {question}},
        {"faulty image, No", "/tmp/a.hex", true, Answer::No, ListingStart::Declined, {question}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        ws.CurrentPath = c.path;
        // A single fault is enough for the image to count as faulty.
        if (c.faulty)
            ws.Facts.faults = {{1, tarnwick::workspace::FaultKind::NoStartCode, ": expected", 1}};
        ScriptedPrompter prompter;
        // The prompter holds only the scripted answer; a case without one must ask nothing.
        if (c.answer)
            prompter.answers.push_back(*c.answer);
        EXPECT_EQ(StartListing(ws, prompter), c.start);
        // Only an image with a path and faults is asked about; an empty path gives
        // NothingToDisassemble without a question, even with faults.
        ASSERT_EQ(prompter.questions.size(), c.asked.size());
        for (std::size_t i = 0; i < c.asked.size(); ++i) {
            EXPECT_EQ(prompter.questions[i].text, c.asked[i]);
            EXPECT_EQ(prompter.questions[i].buttons, Buttons::YesNo);
            EXPECT_EQ(prompter.questions[i].icon, Icon::None);
        }
    }
}

TEST(AsmFilePath, ReplacesTheLastExtensionOfTheFileName)
{
    // Only the file name's last extension is replaced, whatever its case: dots in folder names
    // stay, prog.v1.hex keeps .v1, a trailing dot counts as an empty extension, and .hex, a name
    // that starts with its only dot, has no extension and gets .Asm appended.
    const std::pair<std::string, std::string> cases[] = {
        {"/work/HEX/prog.hex", "/work/HEX/prog.Asm"},
        {"/work/HEX/prog", "/work/HEX/prog.Asm"},
        {"/work/HEX/prog.h", "/work/HEX/prog.Asm"},
        {"/data/rev.2/prog.hex", "/data/rev.2/prog.Asm"},
        {"/data/rev.2/prog", "/data/rev.2/prog.Asm"},
        {"/work/prog.v1.hex", "/work/prog.v1.Asm"},
        {"/work/prog.", "/work/prog.Asm"},
        {"/work/.hex", "/work/.hex.Asm"},
        {"prog.HEX", "prog.Asm"},
        {"prog.Asm", "prog.Asm"},
    };
    for (const auto &[image, expected] : cases) {
        SCOPED_TRACE(image);
        EXPECT_EQ(AsmFilePath(image), expected);
    }
}

using AsmFile = tarnwick::testing::TempFolderTest;

TEST_F(AsmFile, WritesEveryLineAfterTheHeaderWithCrLf)
{
    // Low byte first, 8528 swaps to 2885 and 0000 stays NOP.
    Workspace ws = ProgramRows(Layout::Inhx8m, {":04000000852800004F"}); // GOTO 0x085, NOP
    ws.ConfigRow = 2;
    const fs::path path = m_dir / "prog.Asm";
    // SaveAsmFile returns no failure on success, hence ASSERT_FALSE.
    ASSERT_FALSE(SaveAsmFile(ws, path.string()));
    const std::string expected = "L0000\tGOTO\tL0085\r\nL0001\tNOP\r\n     \tCONFIG ROW\r\n";
    EXPECT_EQ(read(path), expected);

    // A second save replaces the file with the same bytes; a bare header gives an empty file.
    ASSERT_FALSE(SaveAsmFile(ws, path.string()));
    EXPECT_EQ(read(path), expected);
    // A default workspace lists only the header and blank line, which are never written, so the
    // file exists but is empty.
    ASSERT_FALSE(SaveAsmFile(Workspace(), path.string()));
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(read(path), "");
    // After three saves nothing but the listing is left in the folder.
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"prog.Asm"});
}

TEST_F(AsmFile, ExportWritesBesideTheImage)
{
    // The folder name rev.2 holds a dot, so the listing name must come from the file name alone.
    const fs::path image = m_dir / "rev.2" / "prog.hex";
    fs::create_directories(image.parent_path());
    std::ofstream(image, std::ios::binary) << ":00000001FF\r\n";
    const Workspace ws = ProgramRows(Layout::Inhx8m, {":020000000000FE"}); // NOP
    // nullopt means no failure; the listing goes to prog.Asm next to the image.
    EXPECT_EQ(ExportAsmFile(ws, image.string()), std::nullopt);
    EXPECT_EQ(read(m_dir / "rev.2" / "prog.Asm"), "L0000\tNOP\r\n");
    // Exporting leaves the image's bytes as they were.
    EXPECT_EQ(read(image), ":00000001FF\r\n");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"rev.2"});
}

TEST_F(AsmFile, FailureReportsTheFileAndLeavesNothing)
{
    // Running as root ignores folder permissions, so the folder is missing or a folder is in
    // the way of the file.
    const Workspace ws = ProgramRows(Layout::Inhx8m, {":020000000000FE"}); // NOP
    const std::string missing = (m_dir / "missing" / "prog.Asm").string();
    // A missing folder makes the save fail with the path tried and the system's error text.
    const auto noFolder = SaveAsmFile(ws, missing);
    ASSERT_TRUE(noFolder);
    EXPECT_EQ(noFolder->path, missing);
    EXPECT_EQ(noFolder->reason, "No such file or directory");

    // A folder named prog.Asm stands where the listing would go.
    fs::create_directory(m_dir / "prog.Asm");
    const std::string image = (m_dir / "prog.hex").string();
    // Export reports the listing path derived from the image, the reason and the Save action.
    EXPECT_EQ(ExportAsmFile(ws, image),
        IoFailure({(m_dir / "prog.Asm").string(), "it is a folder, not a file", IoAction::Save}));
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"prog.Asm"});
    // The folder in the way is left as it was, with nothing written into it.
    EXPECT_TRUE(fs::is_empty(m_dir / "prog.Asm"));
}

TEST_F(AsmFile, RefusesToReplaceTheImageItself)
{
    const Workspace ws = ProgramRows(Layout::Inhx8m, {":020000000000FE"}); // NOP
    const std::string image = ":00000001FF\r\n";
    struct Case
    {
        const char *name;
        fs::path imagePath;
    };
    // An image named like a listing, and a listing name that links to the image.
    const fs::path asmNamed = m_dir / "prog.Asm";
    // An image already named prog.Asm gives its own path as the listing path.
    std::ofstream(asmNamed, std::ios::binary) << image;
    const fs::path linked = m_dir / "other.hex";
    std::ofstream(linked, std::ios::binary) << image;
    // other.Asm links to other.hex, so writing the listing through that name would overwrite the
    // image.
    fs::create_symlink(linked, m_dir / "other.Asm");

    for (const Case &c : {Case{"named like a listing", asmNamed}, Case{"linked", linked}}) {
        SCOPED_TRACE(c.name);
        const std::string asmPath = AsmFilePath(c.imagePath.string());
        const IoFailure expected{
            asmPath, "the listing would replace the image file itself", IoAction::Save};
        // The refusal can be asked for before exporting, and export itself gives the same failure.
        EXPECT_EQ(AsmExportRefusal(c.imagePath.string()), expected);
        EXPECT_EQ(ExportAsmFile(ws, c.imagePath.string()), expected);
        // A refused export leaves the image's bytes untouched.
        EXPECT_EQ(read(c.imagePath), image);
    }
    // With nothing at new.Asm, nothing is refused.
    EXPECT_EQ(AsmExportRefusal((m_dir / "new.hex").string()), std::nullopt);
}
