// Record text helpers: worked examples and round trips.
#include <gtest/gtest.h>

#include "core/records/hex_text.h"
#include "core/records/layout.h"
#include "core/records/port_b.h"
#include "core/records/row.h"
#include "core/records/row_list.h"

using namespace tarnwick::records;

TEST(RecordChecksum, MatchesWorkedExamples)
{
    // The checksum is the two's complement of the byte sum, e.g. "0200000001" sums to 02+01=03,
    // giving FD. A lone last digit counts as a byte ("A" gives F6, minus 0x0A). A pair is read up
    // to its first non-hex character, so "1G" counts as 01 and "G1" as 00.
    const std::pair<std::string, std::string> cases[] = {{"00000001", "FF"}, {"0200000001", "FD"},
        {"02400E00F13F", "80"}, {"FF01", "00"}, {"0a0b", "EB"}, {"0A0B", "EB"}, {"ABC", "49"},
        {"G1", "00"}, {"", "00"}, {"0F", "F1"}, {"1G", "FF"}, {"A", "F6"}, {"0g0a", "F6"},
        {"zz10\x80\xff", "F0"},
        // Long enough to be read sixteen digits at a time, with a character that is no hex
        // digit as the last of the first sixteen, the first of the next, among characters from
        // 80 hex, and next to each range of digits.
        {"0123456789abcdefABCDEF0123456789", "80"}, {"0123456789ABCDE/0123456789ABCDEF", "61"},
        {"0123456789ABCDEF:123456789ABCDEF", "81"}, {"01234\200789ABCDEF0123", "27"},
        {"0123456789ABCDE@", "21"}, {"`123456789abcdef", "41"}, {"G123456789abcdef", "41"},
        {"0123456789abcdeg", "21"}, {"1020304050607080901", "2F"},
        {"0123456789abcdef0123456789abcdef0123456789abcdef0a", "B6"}};
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RecordChecksum(text), expected);
    }
}

TEST(SwapWordBytes, SwapsCompleteAndPartialWords)
{
    // With blank true a space follows each word, even a lone trailing byte ("AB" gives "AB "). A
    // tail shorter than a word is kept after the swapped words ("ABCDE" gives "CDABE"), and the
    // three-digit tail "EFG" comes out "GEF".
    const std::tuple<std::string, bool, std::string> cases[] = {{"F13F", false, "3FF1"},
        {"0100020003000400", true, "0001 0002 0003 0004 "}, {"ABCDEF", false, "CDABEF"},
        {"ABCDE", false, "CDABE"}, {"ABCDEFG", false, "CDABGEF"}, {"", false, ""}, {"", true, ""},
        {"AB", true, "AB "}};
    for (const auto &[text, blank, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SwapWordBytes(text, blank), expected);
    }
}

TEST(SwapWordBytes, IsItsOwnInverseOnCompleteWords)
{
    // Twenty digits make five complete words, so swapping twice restores the text, lower-case
    // digits included.
    const std::string text = "0123456789abcdefFEDC";
    EXPECT_EQ(SwapWordBytes(SwapWordBytes(text, false), false), text);
}

TEST(RowLabel, PadsToFourDigitsAndTwoBlanks)
{
    // Up to 9999 a label is six characters, the width at which rows are split into label and
    // record below.
    EXPECT_EQ(RowLabel(1), "0001  ");
    EXPECT_EQ(RowLabel(42), "0042  ");
    EXPECT_EQ(RowLabel(99), "0099  ");
    EXPECT_EQ(RowLabel(123), "0123  ");
    EXPECT_EQ(RowLabel(9999), "9999  ");
    EXPECT_EQ(RowLabel(10000), "10000  "); // written in full past four digits
}

TEST(RowText, LabelAndRecordSplitAtSixCharacters)
{
    EXPECT_EQ(MakeRow(7, ":00000001FF"), "0007  :00000001FF");
    EXPECT_EQ(RecordText("0007  :00000001FF"), ":00000001FF");
    // A row of six characters or fewer yields an empty record rather than failing.
    EXPECT_EQ(RecordText("0007  "), "");
    EXPECT_EQ(RecordText("07"), "");
    EXPECT_EQ(RecordText(""), "");

    std::string row = "0012  :0200000030F7006671";
    ReplaceRecord(row, ":00000001FF");
    EXPECT_EQ(row, "0012  :00000001FF");
    // An empty record leaves just the label, its two blanks included.
    ReplaceRecord(row, "");
    EXPECT_EQ(row, "0012  ");
    ReplaceRecord(row, ":0200000030DF006689"); // longer than the record it replaces
    EXPECT_EQ(row, "0012  :0200000030DF006689");
}

TEST(RowList, ReplacingARowMovesOnlyTheRowsAfterIt)
{
    struct Case
    {
        std::size_t index;
        std::string row;
        std::vector<std::string> expected;
    };
    // Each case starts from the same three rows. Replacing row 1 with "" empties the whole row,
    // label too, while the rows around it keep their text whether the new row is shorter, longer
    // or the same length.
    const Case cases[] = {
        {0, "0001  :00", {"0001  :00", "0002  :0200000030F7006671", "0003  :00000001FF"}},
        {0, "0001  :0200000030F700667100", // longer
            {"0001  :0200000030F700667100", "0002  :0200000030F7006671", "0003  :00000001FF"}},
        {1, "", {"0001  :10", "", "0003  :00000001FF"}},
        {1, "0002  :0200000030DF006689", // same length
            {"0001  :10", "0002  :0200000030DF006689", "0003  :00000001FF"}},
        {2, "0003  :00000001FF00",
            {"0001  :10", "0002  :0200000030F7006671", "0003  :00000001FF00"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.index) + " becomes \"" + c.row + "\"");
        RowList rows = {"0001  :10", "0002  :0200000030F7006671", "0003  :00000001FF"};
        rows.replace(c.index, c.row);
        EXPECT_EQ(rows.strings(), c.expected);
        rows.push_back("0004  ", ":00000001FF"); // rows still append after a change
        EXPECT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows.back(), "0004  :00000001FF");
    }
}

TEST(RowList, RowsRewrittenInPlaceAndRecordsReplacedKeepTheirLabels)
{
    RowList rows = {"0001  :0200000030F7006671", "0002  :00000001FF"};
    const RowList before = rows;
    // The span writes straight into row 0's storage, so changing its last character alters the row
    // held in the list, here the final checksum digit from 1 to 2.
    const std::span<char> characters = rows.characters(0);
    characters[characters.size() - 1] = '2';
    EXPECT_EQ(rows[0], "0001  :0200000030F7006672");
    EXPECT_NE(rows, before);
    // ReplaceRecord on a row list keeps the row's label and puts back the original record, so the
    // list equals the copy again.
    ReplaceRecord(rows, 0, ":0200000030F7006671");
    EXPECT_EQ(rows, before);
    ReplaceRecord(rows, 1, "");
    EXPECT_EQ(rows, (std::vector<std::string>{"0001  :0200000030F7006671", "0002  "}));
    rows.clear();
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(rows, RowList{});
}

TEST(ToHex, PadsToTheLeastDigitsAndWritesWiderValuesInFull)
{
    struct Case
    {
        std::uint64_t value;
        int minDigits;
        const char *expected;
    };
    // minDigits is only a floor: 0x12345 with 4 gives five digits and the 64-bit maximum gives
    // sixteen, while 0x1 with 20 is padded to twenty.
    const Case cases[] = {{0x3FF, 4, "03FF"}, {0xA, 4, "000A"}, {0x2107, 4, "2107"}, {0, 4, "0000"},
        {0, 1, "0"}, {0xAB, 1, "AB"}, {0xF1, 2, "F1"}, {0x7, 2, "07"}, {0x12345, 4, "12345"},
        {0x800000, 6, "800000"}, {0x1FE, 6, "0001FE"}, {0xFFFFFFFFFFFFFFFFu, 1, "FFFFFFFFFFFFFFFF"},
        {0x1, 20, "00000000000000000001"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(ToHex(c.value, c.minDigits), c.expected);
    }
    // AppendHex writes the same padded digits after the text already there.
    std::string text = "L";
    AppendHex(text, 0x1A, 4);
    EXPECT_EQ(text, "L001A");
}

TEST(HalfToEven, RoundsExactHalvesToTheEvenNeighbour)
{
    // (twice, twice / 2 rounded): 2.5 -> 2, 3.5 -> 4, -0.5 -> 0, -1.5 -> -2, -2.5 -> -2.
    const std::pair<std::int64_t, std::int64_t> cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2},
        {5, 2}, {6, 3}, {7, 4}, {-1, 0}, {-2, -1}, {-3, -2}, {-4, -2}, {-5, -2}, {-6, -3},
        {0x1FFFFFF, 0x1000000}, {0xFFFFFF, 0x800000}, {0xFFFFFD, 0x7FFFFE}};
    // The large cases test halves near 24 bits: 0xFFFFFF / 2 is 0x7FFFFF.8, rounded up to the even
    // 0x800000, while 0xFFFFFD / 2 rounds down to the even 0x7FFFFE.
    for (const auto &[twice, expected] : cases) {
        SCOPED_TRACE(twice);
        EXPECT_EQ(HalfToEven(twice), expected);
    }
}

TEST(ReadHex, ReadsLeadingDigitsInAnyCase)
{
    EXPECT_EQ(ReadHex("ff"), 255u);
    EXPECT_EQ(ReadHex("FF"), 255u);
    // Reading stops at the first non-hex character, so "1G" gives 1 and a leading non-digit gives
    // 0.
    EXPECT_EQ(ReadHex("1G"), 1u);
    EXPECT_EQ(ReadHex("G1"), 0u);
    EXPECT_EQ(ReadHex(""), 0u);
    EXPECT_EQ(ReadHex("8000"), 0x8000u);
}

TEST(BinaryStrings, MatchWorkedExamples)
{
    // Only the low bits fit the width: 9 is 1001, so three digits give 001, and 16389 is 16384+5,
    // so fourteen digits give the bits of 5.
    EXPECT_EQ(ToBinaryString(9, 3), "001");
    EXPECT_EQ(ToBinaryString(5, 16), "0000000000000101");
    EXPECT_EQ(ToBinaryString(0, 4), "0000");
    EXPECT_EQ(ToBinaryString(4998, 14), "01001110000110");
    EXPECT_EQ(ToBinaryString(16389, 14), "00000000000101");
    EXPECT_EQ(ToBinaryString(65535, 16), std::string(16, '1'));

    EXPECT_EQ(FromBinaryString("101"), 5);
    EXPECT_EQ(FromBinaryString("0110"), 6);
    EXPECT_EQ(FromBinaryString("0001001110000110"), 4998);
    EXPECT_EQ(FromBinaryString(""), 0);
    // Characters other than 0 and 1 still take part: "1x1" reads as 5, as if the x were 0, and
    // "12" reads as 4.
    EXPECT_EQ(FromBinaryString("12"), 4);
    EXPECT_EQ(FromBinaryString("1x1"), 5);
}

TEST(BinaryStrings, RoundTripEverySixteenBitValue)
{
    // ASSERT stops at the first failing value rather than reporting up to 65536 failures.
    for (int v = 0; v <= 65535; ++v)
        ASSERT_EQ(FromBinaryString(ToBinaryString(v, 16)), v);
}

TEST(PortBBitPin, RecognisesBitInstructionsOnRegisterSix)
{
    // Words that differ only above the low 14 bits give the same pin: 0x5586 and 0xD586 masked
    // with 0x3FFF are 0x1586, pin 3, and 0x9F86 becomes 0x1F86, pin 7. Lower-case digits are read.
    // A non-hex character or fewer than four digits gives no pin.
    const std::pair<std::string, int> cases[] = {{"1586", 3}, {"1006", 0}, {"1F86", 7}, {"1506", 2},
        {"1A06", 4}, {"0086", -1}, {"0186", -1}, {"1007", -1}, {"3586", -1}, {"5586", 3},
        {"15g6", -1}, {"158", -1}, {"", -1}, {"1a86", 5}, {"D586", 3}, {"9F86", 7}, {"1596", -1},
        {"15C6", -1}, {"2586", -1}, {"g586", -1}};
    for (const auto &[word, pin] : cases) {
        SCOPED_TRACE(word);
        const auto found = PortBBitPin(word);
        EXPECT_EQ(found.value_or(-1), pin);
    }
}

TEST(FindIoPin, LetsTheLastWordOfARecordDecide)
{
    // BSF 6,1 then BCF 6,4 in one INHX16 record.
    EXPECT_EQ(FindIoPin(":0400000014861206XX", Layout::Inhx16), 4);
    // BSF 6,3 stored low byte first in INHX8M.
    EXPECT_EQ(FindIoPin(":020000008615XX", Layout::Inhx8m), 3);
    // The same bytes read high byte first are no bit instruction on register 6.
    EXPECT_EQ(FindIoPin(":020000008615XX", Layout::Inhx16), std::nullopt);
    // The cases above end in XX where a checksum would be, so the pin is found without checking
    // it. A record with no data words gives no pin.
    EXPECT_EQ(FindIoPin(":00000001FF", Layout::Inhx16), std::nullopt);
}
