// Record text helpers: worked examples and round trips.
#include <gtest/gtest.h>

#include "core/records/hex_text.h"
#include "core/records/port_b.h"

using namespace tarnwick::records;

TEST(RecordChecksum, MatchesWorkedExamples)
{
    const std::pair<std::string, std::string> cases[] = {{"00000001", "FF"}, {"0200000001", "FD"},
        {"02400E00F13F", "80"}, {"FF01", "00"}, {"0a0b", "EB"}, {"0A0B", "EB"}, {"ABC", "49"},
        {"G1", "00"}, {"", "00"}, {"0F", "F1"}, {"1G", "FF"}, {"A", "F6"}, {"0g0a", "F6"},
        {"zz10\x80\xff", "F0"}};
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RecordChecksum(text), expected);
    }
}

TEST(SwapWordBytes, SwapsCompleteAndPartialWords)
{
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
    const std::string text = "0123456789abcdefFEDC";
    EXPECT_EQ(SwapWordBytes(SwapWordBytes(text, false), false), text);
}

TEST(RowLabel, PadsToFourDigitsAndTwoBlanks)
{
    EXPECT_EQ(RowLabel(1), "0001  ");
    EXPECT_EQ(RowLabel(42), "0042  ");
    EXPECT_EQ(RowLabel(99), "0099  ");
    EXPECT_EQ(RowLabel(123), "0123  ");
    EXPECT_EQ(RowLabel(9999), "9999  ");
    EXPECT_EQ(RowLabel(10000), "10000  "); // written in full past four digits
}

TEST(PadHex4, RightAlignsWithoutChangingCase)
{
    EXPECT_EQ(PadHex4("3FF"), "03FF");
    EXPECT_EQ(PadHex4("A"), "000A");
    EXPECT_EQ(PadHex4("2107"), "2107");
    EXPECT_EQ(PadHex4("0"), "0000");
    EXPECT_EQ(PadHex4("ab"), "00ab");
}

TEST(ReadHex, ReadsLeadingDigitsInAnyCase)
{
    EXPECT_EQ(ReadHex("ff"), 255u);
    EXPECT_EQ(ReadHex("FF"), 255u);
    EXPECT_EQ(ReadHex("1G"), 1u);
    EXPECT_EQ(ReadHex("G1"), 0u);
    EXPECT_EQ(ReadHex(""), 0u);
    EXPECT_EQ(ReadHex("8000"), 0x8000u);
}

TEST(BinaryStrings, MatchWorkedExamples)
{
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
    EXPECT_EQ(FromBinaryString("12"), 4);
    EXPECT_EQ(FromBinaryString("1x1"), 5);
}

TEST(BinaryStrings, RoundTripEverySixteenBitValue)
{
    for (int v = 0; v <= 65535; ++v)
        ASSERT_EQ(FromBinaryString(ToBinaryString(v, 16)), v);
}

TEST(PortBBitPin, RecognisesBitInstructionsOnRegisterSix)
{
    const std::pair<std::string, int> cases[] = {{"1586", 3}, {"1006", 0}, {"1F86", 7}, {"1506", 2},
        {"1A06", 4}, {"0086", -1}, {"0186", -1}, {"1007", -1}, {"3586", -1}, {"5586", 3},
        {"15g6", -1}, {"158", -1}, {"", -1}};
    for (const auto &[word, pin] : cases) {
        SCOPED_TRACE(word);
        const auto found = PortBBitPin(word);
        EXPECT_EQ(found.value_or(-1), pin);
    }
}

TEST(RemapIoPinInRow, FindModeLetsTheLastWordOfARecordDecide)
{
    // BSF 6,1 then BCF 6,4 in one INHX16 record.
    std::string record = ":0400000014861206XX";
    int pin = 8;
    EXPECT_FALSE(RemapIoPinInRow(record, 0, "INHX16", pin));
    EXPECT_EQ(pin, 4);
    EXPECT_EQ(record, ":0400000014861206XX");

    // BSF 6,3 stored low byte first in INHX8M.
    std::string swapped = ":020000008615XX";
    pin = 8;
    RemapIoPinInRow(swapped, 0, "INHX8M", pin);
    EXPECT_EQ(pin, 3);
}
